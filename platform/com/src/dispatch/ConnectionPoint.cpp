// Connection points, their enumerators and the generated sinks' base.
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "com/connection.h"
#include "com/object.h"

namespace com {
namespace {

// An enumerator over a snapshot of items it holds references on.
template <class IEnum, class Item>
class Enumerator final : public SimpleObject<IEnum> {
 public:
  // Takes over one reference for each item; the destructor releases them. The caller must have
  // called AddRef before.
  explicit Enumerator(std::vector<Item> items) : items_(std::move(items)) {}


  // Each item handed out gets a reference of its own, which the caller releases. With 3 items,
  // pos_ at 2 and count 2, one item is returned, *fetched is 1 and the result is S_FALSE.
  HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
    if (out == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    ULONG n = 0;
    while (n < count && pos_ < items_.size()) {
      out[n] = items_[pos_++];
      Unknown(out[n])->AddRef();
      ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    std::size_t left = items_.size() - pos_;
    // Compares with what is left before adding, so a large count stops at the end and pos_ never
    // passes items_.size().
    pos_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    pos_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnum** pp) override {
    if (pp == nullptr) return E_POINTER;
    // The copy's destructor will release each item once, so its references are taken first and
    // given back if the allocation fails.
    for (Item& i : items_) Unknown(i)->AddRef();
    Enumerator* e = new (std::nothrow) Enumerator(items_);
    if (e == nullptr) {
      for (Item& i : items_) Unknown(i)->Release();
      *pp = nullptr;
      return E_OUTOFMEMORY;
    }
    e->pos_ = pos_;
    *pp = e;
    return S_OK;
  }

 private:
  ~Enumerator() override {
    for (Item& i : items_) Unknown(i)->Release();
  }
  // These two overloads let the same template code reach the interface in a CONNECTDATA and in a
  // plain pointer.
  static IUnknown* Unknown(CONNECTDATA& d) { return d.pUnk; }
  static IUnknown* Unknown(IConnectionPoint* p) { return p; }

  std::vector<Item> items_;
  std::size_t pos_ = 0;
};

}  // namespace

// Takes over the caller's reference on each point, also on failure. The enumerator gets a copy of
// the list, so points is still intact for the releases below.
HRESULT CreateConnectionPointEnum(std::vector<IConnectionPoint*> points, IEnumConnectionPoints** pp) {
  auto* e = new (std::nothrow) Enumerator<IEnumConnectionPoints, IConnectionPoint*>(points);
  if (e == nullptr) {
    for (IConnectionPoint* p : points) p->Release();
    *pp = nullptr;
    return E_OUTOFMEMORY;
  }
  *pp = e;
  return S_OK;
}

// ------------------------------------------------------------ ConnectionPoint

ConnectionPoint::~ConnectionPoint() {
  // The list is moved out first, so a Release that leads back into this point finds no sinks.
  std::vector<IDispatch*> sinks;
  sinks.swap(sinks_);
  for (IDispatch* s : sinks)
    if (s) s->Release();
}

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// The point has no count of its own: a reference on it keeps the container alive. Without a
// container nothing is counted and 1 is returned.
ULONG ConnectionPoint::AddRef() { return container_ ? container_->AddRef() : 1; }
ULONG ConnectionPoint::Release() { return container_ ? container_->Release() : 1; }

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
  if (pIID == nullptr) return E_POINTER;
  *pIID = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** pp) {
  if (pp == nullptr) return E_POINTER;
  *pp = container_;
  if (container_ == nullptr) return E_UNEXPECTED;
  container_->AddRef();
  return S_OK;
}

// Asks the sink for the event interface first, then for IDispatch, and stores the answer as
// IDispatch*, so iid_ must name an interface derived from IDispatch. The reference from
// QueryInterface stays with the slot until Unadvise or the destructor. The first free slot is
// reused: with {A, null, C} a new sink goes to index 1 and gets cookie 2. Cookie 0 never names a
// connection.
HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (sink == nullptr) return E_POINTER;
  void* p = nullptr;
  if (FAILED(sink->QueryInterface(iid_, &p)) || p == nullptr) {
    p = nullptr;
    if (FAILED(sink->QueryInterface(IID_IDispatch, &p)) || p == nullptr) return CONNECT_E_CANNOTCONNECT;
  }
  auto* disp = static_cast<IDispatch*>(p);
  std::size_t slot = 0;
  while (slot < sinks_.size() && sinks_[slot] != nullptr) ++slot;
  try {
    if (slot == sinks_.size()) sinks_.push_back(nullptr);
  } catch (...) {
    // The list could not grow, so the reference just obtained has no owner and is given back here.
    disp->Release();
    return E_OUTOFMEMORY;
  }
  sinks_[slot] = disp;
  *cookie = static_cast<DWORD>(slot + 1);
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  if (cookie == 0 || cookie > sinks_.size() || sinks_[cookie - 1] == nullptr) return CONNECT_E_NOCONNECTION;
  IDispatch* s = sinks_[cookie - 1];
  sinks_[cookie - 1] = nullptr;  // the slot stays, so other cookies keep their meaning
  // Released after the slot is emptied, as the sink's destruction may call back into this point.
  s->Release();
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** pp) {
  if (pp == nullptr) return E_POINTER;
  *pp = nullptr;
  std::vector<CONNECTDATA> items;
  try {
    for (std::size_t i = 0; i < sinks_.size(); ++i)
      if (sinks_[i]) items.push_back(CONNECTDATA{sinks_[i], static_cast<DWORD>(i + 1)});
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  // References are taken once the list is complete, so a failed push_back above has none to undo.
  for (CONNECTDATA& d : items) d.pUnk->AddRef();
  auto* e = new (std::nothrow) Enumerator<IEnumConnections, CONNECTDATA>(items);
  if (e == nullptr) {
    for (CONNECTDATA& d : items) d.pUnk->Release();
    return E_OUTOFMEMORY;
  }
  *pp = e;
  return S_OK;
}

std::size_t ConnectionPoint::ConnectionCount() const {
  std::size_t n = 0;
  for (IDispatch* s : sinks_)
    if (s) ++n;
  return n;
}

// Calls the sinks in slot order and returns the lVal of the last one's result, or 0 without sinks.
// The HRESULT of Invoke is ignored. The arguments stay the caller's and must be stored last-first,
// as DISPPARAMS wants them.
HRESULT ConnectionPoint::Fire(DISPID id, VARIANT* args, UINT count) {
  DISPPARAMS dp{count ? args : nullptr, nullptr, count, 0};
  VARIANT result;
  std::memset(&result, 0, sizeof result);
  LONG last = 0;
  // By index: a sink may advise or unadvise (itself or others) meanwhile.
  for (std::size_t i = 0; i < sinks_.size(); ++i) {
    IDispatch* sink = sinks_[i];
    if (sink == nullptr) continue;
    // Held during the call, because a sink that unadvises itself drops the point's reference.
    sink->AddRef();
    VariantClear(&result);
    // Starts from zero for each sink, so one that writes no result does not pass on the previous
    // one's.
    std::memset(&result, 0, sizeof result);
    try {
      sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, &result, nullptr, nullptr);
    } catch (...) {
      // a failing sink does not stop the others
    }
    last = result.lVal;
    sink->Release();
  }
  VariantClear(&result);
  return last;
}

// ------------------------------------------------------------ SinkBase

SinkBase::~SinkBase() {
  if (point_) point_->Release();
}

HRESULT SinkBase::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  // The event interface is answered with the IDispatch pointer, as events arrive through Invoke;
  // ConnectionPoint::Advise relies on this.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == iid_) {
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG SinkBase::AddRef() { return ++refs_; }

ULONG SinkBase::Release() {
  // Kept in a local, since refs_ no longer exists after delete this.
  ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

HRESULT SinkBase::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 1;
  return S_OK;
}

HRESULT SinkBase::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
  return CreateTableTypeInfo(table_, iTInfo, ppTInfo);
}

HRESULT SinkBase::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  return TableGetIDsOfNames(table_, riid, names, count, ids);
}

HRESULT SinkBase::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excepInfo, UINT* argErr) {
  // The sink travels as a void* made from a SinkBase*, so the table's call functions must cast it
  // back to SinkBase* first.
  return TableInvoke(table_, this, id, riid, flags, params, result, excepInfo, argErr);
}

// Connects to one source at a time; a second call needs Unadvise first. With a ConnectionPoint on
// the other side, point_ keeps the source alive while the point keeps this sink alive, and
// Unadvise breaks that ring.
HRESULT SinkBase::Advise(IUnknown* source) {
  if (source == nullptr) return E_POINTER;
  if (point_ != nullptr) return E_UNEXPECTED;
  IConnectionPointContainer* cpc = nullptr;
  HRESULT h = source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc));
  if (FAILED(h)) return h;
  IConnectionPoint* cp = nullptr;
  h = cpc->FindConnectionPoint(iid_, &cp);
  cpc->Release();
  if (FAILED(h)) return h;
  DWORD cookie = 0;
  h = cp->Advise(static_cast<IDispatch*>(this), &cookie);
  if (FAILED(h)) {
    cp->Release();
    return h;
  }
  // Set only after success, so a failed attempt can be repeated. The reference from
  // FindConnectionPoint passes to point_.
  point_ = cp;
  cookie_ = cookie;
  return S_OK;
}

HRESULT SinkBase::Unadvise() {
  if (point_ == nullptr) return CONNECT_E_NOCONNECTION;
  IConnectionPoint* cp = point_;
  DWORD cookie = cookie_;
  // Cleared before the outgoing call, so a nested Unadvise returns CONNECT_E_NOCONNECTION and does
  // not release the point twice.
  point_ = nullptr;
  cookie_ = 0;
  AddRef();  // the point's release of this sink must not end it inside Unadvise
  HRESULT h = cp->Unadvise(cookie);
  cp->Release();
  Release();
  return h;
}

}  // namespace com
