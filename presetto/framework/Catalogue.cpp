/*
 * Carries values between typed XML fields and automation arguments; the accessors that
 * PRESETTO_PROPERTY generates end here. The getters test the out pointer before writing through
 * it. The numeric and flag setters assign the field only once they hold a converted value, so an
 * early return leaves it untouched.
 */
#include "framework/Catalogue.h"

namespace presetto {

std::string ToUtf8(BSTR text) { return text == nullptr ? std::string() : com::BstrToUtf8(text); }

namespace {
template <class T>
HRESULT Convert(const VARIANT& value, VARTYPE vt, VARIANT* out) {
  // VariantChangeType clears its destination before filling it, so the destination must be
  // initialised first.
  VariantInit(out);
  return VariantChangeType(out, &value, 0, vt);
}
}  // namespace

HRESULT GetValue(const zel::CXmlString& value, BSTR* pVal) {
  // On success the caller owns the new BSTR and has to free it.
  if (pVal == nullptr) return E_POINTER;
  *pVal = com::AllocBstr(value.get());
  return *pVal == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT PutValue(zel::CXmlString& value, BSTR newVal) {
  value = ToUtf8(newVal);
  return S_OK;
}

HRESULT GetValue(const zel::CXmlDouble& value, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  // The VARIANT is overwritten without being cleared, so it must not own a string or an interface
  // pointer on entry.
  pVal->vt = VT_R8;
  pVal->dblVal = value.get();
  return S_OK;
}

HRESULT PutValue(zel::CXmlDouble& value, const VARIANT& newVal) {
  if (newVal.vt == VT_R8) {
    value = newVal.dblVal;
    return S_OK;
  }
  VARIANT converted;
  HRESULT h = Convert<double>(newVal, VT_R8, &converted);
  if (FAILED(h)) return h;
  value = converted.dblVal;
  return S_OK;
}

HRESULT GetValue(const zel::CXmlInteger& value, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  pVal->vt = VT_I4;
  pVal->lVal = value.get();
  return S_OK;
}

HRESULT PutValue(zel::CXmlInteger& value, const VARIANT& newVal) {
  if (newVal.vt == VT_I4) {
    value = static_cast<int>(newVal.lVal);
    return S_OK;
  }
  // Other types go through conversion: the text "12" is stored as 12.
  VARIANT converted;
  HRESULT h = Convert<int>(newVal, VT_I4, &converted);
  if (FAILED(h)) return h;
  value = static_cast<int>(converted.lVal);
  return S_OK;
}

HRESULT GetValue(const zel::CXmlBool& value, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  SetFlag(pVal, value.get());
  return S_OK;
}

HRESULT PutValue(zel::CXmlBool& value, const VARIANT& newVal) {
  bool flag = false;
  HRESULT h = VariantToBool(newVal, &flag);
  if (FAILED(h)) return h;
  value = flag;
  return S_OK;
}

}  // namespace presetto
