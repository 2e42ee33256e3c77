// Outgoing calls through IDispatch: the arguments of client wrappers and
// of event firing.
#include <cstring>
#include <memory>
#include <utility>

#include "com/connection.h"
#include "com/dispatch.h"

namespace com {
namespace detail {
void Zero(VARIANT& v);
std::size_t ValueSize(ArgType t);
bool IsInterface(ArgType t);
const IID& InterfaceIid(ArgType t, const IID* iid);
bool InterfaceOf(const VARIANT& v, IUnknown** out);
}  // namespace detail

ArgList::ArgList(unsigned count) : count_(count < kMaxParams ? count : kMaxParams) {
  for (unsigned i = 0; i < count_; ++i) {
    detail::Zero(args_[i]);
    boolTarget_[i] = nullptr;
    bstrTemp_[i] = nullptr;
    bstrTarget_[i] = nullptr;
  }
}

ArgList::~ArgList() {
  if (!finished_) finish();
}

void ArgList::add(ArgType type, const void* value) {
  if (next_ >= count_) return;
  unsigned i = count_ - 1 - next_++;
  VARIANT& v = args_[i];
  if (type == ArgType::Variant) {
    v = *static_cast<const VARIANT*>(value);  // shallow: the caller's value outlives the call
    return;
  }
  v.vt = WireType(type);
  if (type == ArgType::WinBool) {
    v.boolVal = *static_cast<const BOOL*>(value) ? VARIANT_TRUE : VARIANT_FALSE;
    return;
  }
  std::memcpy(&v.llVal, value, detail::ValueSize(type));
  if (detail::IsInterface(type) && v.punkVal != nullptr) {
    v.punkVal->AddRef();  // each interface argument is held for the call
    held_ |= 1u << i;
  }
}

void ArgList::addRef(ArgType type, void* value) {
  if (next_ >= count_) return;
  unsigned i = count_ - 1 - next_++;
  VARIANT& v = args_[i];
  if (type == ArgType::Bstr || type == ArgType::Variant) {
    // Whose the text or VARIANT behind a bare pointer is cannot be told:
    // these go through addInOut/addOut with their holder.
    refused_ = true;
    return;
  }
  if (type == ArgType::WinBool) {
    boolTemp_[i] = *static_cast<BOOL*>(value) ? VARIANT_TRUE : VARIANT_FALSE;
    boolTarget_[i] = static_cast<BOOL*>(value);
    v.vt = VT_BYREF | VT_BOOL;
    v.pboolVal = &boolTemp_[i];
    return;
  }
  v.vt = static_cast<VARTYPE>(VT_BYREF | WireType(type));
  v.byref = value;
}

void ArgList::addInOut(Bstr& value) {
  if (next_ >= count_) return;
  unsigned i = count_ - 1 - next_++;
  VARIANT& v = args_[i];
  bstrTemp_[i] = value.Detach();
  bstrTarget_[i] = std::addressof(value);  // Bstr's own & would empty it
  v.vt = VT_BYREF | VT_BSTR;
  v.pbstrVal = &bstrTemp_[i];
}

void ArgList::addInOut(Variant& value) {
  if (next_ >= count_) return;
  VARIANT& v = args_[count_ - 1 - next_++];
  v.vt = VT_BYREF | VT_VARIANT;
  v.pvarVal = std::addressof(value);  // the holder's own value: the callee clears it before writing
}

void ArgList::addOut(Bstr& value) {
  value.reset();
  addInOut(value);
}

void ArgList::addOut(Variant& value) {
  value.Clear();
  addInOut(value);
}

void ArgList::finish() {
  for (unsigned i = 0; i < count_; ++i) {
    VARIANT& v = args_[i];
    if (v.vt == (VT_BYREF | VT_BOOL) && boolTarget_[i] != nullptr) {
      *boolTarget_[i] = boolTemp_[i] != 0 ? TRUE : FALSE;
    } else if (v.vt == (VT_BYREF | VT_BSTR) && bstrTarget_[i] != nullptr) {
      bstrTarget_[i]->Attach(std::exchange(bstrTemp_[i], nullptr));
    } else if (held_ & (1u << i)) {
      v.punkVal->Release();
    }
    boolTarget_[i] = nullptr;
    bstrTarget_[i] = nullptr;
  }
  held_ = 0;
  finished_ = true;
}

HRESULT ArgList::fire(ConnectionPoint& point, DISPID id) {
  if (refused_) {
    finish();
    return E_INVALIDARG;
  }
  HRESULT r = point.Fire(id, args_, count_);
  finish();
  return r;
}

namespace {

// Stores a call's result, converted to the declared type, at out.
HRESULT StoreResult(ArgType type, const IID* iid, VARIANT& r, void* out) {
  if (type == ArgType::Variant) {
    *static_cast<VARIANT*>(out) = r;
    detail::Zero(r);
    return S_OK;
  }
  if (detail::IsInterface(type)) {
    IUnknown* p = nullptr;
    HRESULT h = S_OK;
    void* q = nullptr;
    if (!detail::InterfaceOf(r, &p))
      h = DISP_E_TYPEMISMATCH;
    else if (p != nullptr && FAILED(p->QueryInterface(detail::InterfaceIid(type, iid), &q)))
      h = DISP_E_TYPEMISMATCH;
    VariantClear(&r);
    if (SUCCEEDED(h)) std::memcpy(out, &q, sizeof q);
    return h;
  }
  if (type == ArgType::Array) {
    if (r.vt != (VT_ARRAY | VT_VARIANT) && r.vt != VT_EMPTY) {
      VariantClear(&r);
      return DISP_E_TYPEMISMATCH;
    }
    SAFEARRAY* a = r.vt == VT_EMPTY ? nullptr : r.parray;
    detail::Zero(r);
    std::memcpy(out, &a, sizeof a);
    return S_OK;
  }
  VARIANT c;
  detail::Zero(c);
  HRESULT h = VariantChangeType(&c, &r, 0, WireType(type));
  VariantClear(&r);
  if (FAILED(h)) return h == DISP_E_OVERFLOW ? h : DISP_E_TYPEMISMATCH;
  if (type == ArgType::WinBool) {
    *static_cast<BOOL*>(out) = c.boolVal ? TRUE : FALSE;
    return S_OK;
  }
  std::memcpy(out, &c.llVal, detail::ValueSize(type));  // a BSTR moves to the caller
  return S_OK;
}

// Gives a result slot that owns what it holds (a VARIANT, a text, an
// interface, an array) a defined empty value after a failed call. The slot
// is written, never read: by COM's rule an out slot may hold anything, and
// what it held stays the caller's.
void EmptyResult(ArgType type, void* out) {
  if (type == ArgType::Variant) {
    detail::Zero(*static_cast<VARIANT*>(out));
  } else if (type == ArgType::Bstr || type == ArgType::Array || detail::IsInterface(type)) {
    void* none = nullptr;
    std::memcpy(out, &none, sizeof none);
  }
}

}  // namespace

HRESULT ArgList::invoke(IDispatch* disp, DISPID id, WORD flags, ArgType resultType, const IID* resultIid,
                        void* result) {
  if (disp == nullptr || refused_) {
    finish();
    if (result != nullptr) EmptyResult(resultType, result);
    return disp == nullptr ? E_POINTER : E_INVALIDARG;
  }
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS dp{count_ ? args_ : nullptr, nullptr, count_, 0};
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    dp.rgdispidNamedArgs = &putId;
    dp.cNamedArgs = 1;
  }
  VARIANT r;
  detail::Zero(r);
  EXCEPINFO ei;
  std::memset(&ei, 0, sizeof ei);
  UINT argErr = 0;
  HRESULT h = disp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp,
                           resultType == ArgType::Void ? nullptr : &r, &ei, &argErr);
  finish();
  if (h == DISP_E_EXCEPTION) {
    if (ei.pfnDeferredFillIn) ei.pfnDeferredFillIn(&ei);
    SetErrorTexts(BstrToUtf8(ei.bstrSource), BstrToUtf8(ei.bstrDescription));
  }
  SysFreeString(ei.bstrSource);
  SysFreeString(ei.bstrDescription);
  SysFreeString(ei.bstrHelpFile);
  if (FAILED(h)) {
    VariantClear(&r);
    if (result != nullptr) EmptyResult(resultType, result);
    return h;
  }
  if (resultType == ArgType::Void) return h;
  if (result == nullptr) {
    VariantClear(&r);
    return h;
  }
  HRESULT s = StoreResult(resultType, resultIid, r, result);
  if (FAILED(s)) EmptyResult(resultType, result);
  return FAILED(s) ? s : h;
}

}  // namespace com
