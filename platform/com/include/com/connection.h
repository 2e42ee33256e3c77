// Connection points: how a source object hands its events to the sinks
// of its hosts. A source derives from the generated CProxy_<Events> (one
// ConnectionPoint each) and from ConnectionPointContainerImpl listing
// them; a host advises a sink (a generated <Events>Sink) on the point.
#pragma once

#include <array>
#include <vector>

#include "com/dispatch.h"
#include "com/unknown.h"

struct IConnectionPoint;
struct IConnectionPointContainer;

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
  COM_IID(0xB196B287, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
  virtual HRESULT Next(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched) = 0;
  virtual HRESULT Skip(ULONG cConnections) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections** ppEnum) = 0;

 protected:
  ~IEnumConnections() = default;
};

struct IConnectionPoint : IUnknown {
  COM_IID(0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
  virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
  virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
  virtual HRESULT Unadvise(DWORD dwCookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IEnumConnectionPoints : IUnknown {
  COM_IID(0xB196B285, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
  virtual HRESULT Next(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;
  virtual HRESULT Skip(ULONG cConnections) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints** ppEnum) = 0;

 protected:
  ~IEnumConnectionPoints() = default;
};

struct IConnectionPointContainer : IUnknown {
  COM_IID(0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

constexpr IID IID_IConnectionPoint = IConnectionPoint::iid;
constexpr IID IID_IConnectionPointContainer = IConnectionPointContainer::iid;
constexpr IID IID_IEnumConnections = IEnumConnections::iid;
constexpr IID IID_IEnumConnectionPoints = IEnumConnectionPoints::iid;

namespace com {

// One connection point, embedded in its source object: its reference
// count is the object's (through the container). The sink list keeps
// empty slots after Unadvise, so cookies (slot index + 1) stay valid; a
// new sink takes the first empty slot.
class ConnectionPoint final : public IConnectionPoint {
 public:
  explicit ConnectionPoint(const IID& iid) : iid_(iid) {}
  ~ConnectionPoint();
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  // The container the point belongs to (set by ConnectionPointContainerImpl).
  void Bind(IConnectionPointContainer* container) { container_ = container; }
  const IID& eventIid() const { return iid_; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetConnectionInterface(IID* pIID) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
  HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
  HRESULT Unadvise(DWORD dwCookie) override;
  HRESULT EnumConnections(IEnumConnections** ppEnum) override;

  // Calls Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD) on every connected
  // sink in slot order, each held by a reference during its call; empty
  // slots are skipped, failures ignored, the result VARIANT is cleared
  // before each call. Returns the 32-bit value of the last sink's result
  // (0 with no sink). args are in reverse order, as in DISPPARAMS.
  HRESULT Fire(DISPID id, VARIANT* args, UINT count);

  std::size_t SlotCount() const { return sinks_.size(); }
  // The sink in slot i (null for an empty slot), not referenced.
  IDispatch* SinkAt(std::size_t i) const { return sinks_[i]; }
  std::size_t ConnectionCount() const;

 private:
  IID iid_;
  IConnectionPointContainer* container_ = nullptr;
  std::vector<IDispatch*> sinks_;
};

HRESULT CreateConnectionPointEnum(std::vector<IConnectionPoint*> points, IEnumConnectionPoints** pp);

// IConnectionPointContainer over the connection points of the proxies
// the class T derives from: class CFoo : ..., public CProxy__FooEvents,
// public com::ConnectionPointContainerImpl<CFoo, CProxy__FooEvents>.
template <class T, class... Proxies>
class ConnectionPointContainerImpl : public IConnectionPointContainer {
 public:
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
    if (!ppEnum) return E_POINTER;
    std::vector<IConnectionPoint*> v;
    for (ConnectionPoint* p : points()) {
      p->AddRef();
      v.push_back(p);
    }
    return CreateConnectionPointEnum(std::move(v), ppEnum);
  }
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    for (ConnectionPoint* p : points()) {
      if (p->eventIid() == riid) {
        p->AddRef();
        *ppCP = p;
        return S_OK;
      }
    }
    return CONNECT_E_NOCONNECTION;
  }

 protected:
  ~ConnectionPointContainerImpl() = default;

 private:
  std::array<ConnectionPoint*, sizeof...(Proxies)> points() {
    T* self = static_cast<T*>(this);
    std::array<ConnectionPoint*, sizeof...(Proxies)> a{&static_cast<Proxies*>(self)->connectionPoint()...};
    for (ConnectionPoint* p : a) p->Bind(this);
    return a;
  }
};

// Base of the generated event sinks: a self-contained COM object (its own
// reference count, deleted by the last Release) answering IUnknown,
// IDispatch and the event interface, whose Invoke dispatches to the
// handlers through the generated table.
class SinkBase : public IDispatch {
 public:
  SinkBase(const IID& eventIid, const DispTable& table) : iid_(eventIid), table_(table) {}
  SinkBase(const SinkBase&) = delete;
  SinkBase& operator=(const SinkBase&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                        DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  // Connects this sink to the source's connection point for the event
  // interface (one source at a time); Unadvise disconnects it.
  HRESULT Advise(IUnknown* source);
  HRESULT Unadvise();
  DWORD cookie() const { return cookie_; }

 protected:
  virtual ~SinkBase();

 private:
  IID iid_;
  const DispTable& table_;
  ULONG refs_ = 0;
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
};

}  // namespace com
