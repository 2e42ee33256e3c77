/*
 * Builds and sends the log lines of the model's COM classes and moves values between C++ and
 * automation types. Results are written into out values that are emptied first, and optional
 * arguments pass through one shared conversion before they are read. Nothing here keeps state;
 * each failure goes back to the caller as an HRESULT.
 */
#include "ModelClass.h"

#include "corelet/CMonitor.h"

namespace quadrel {

void SendLog(int level, std::string_view text) { zel::CMonitor::getMonitor()->send(level, text); }

std::string FailureText(std::string_view className, std::string_view method, bool meteringStyle,
                        std::string_view reason, std::string_view detail) {
  std::string text;
  // The 8 covers "::", "()" and " - ", 7 characters together, so the appends need no second
  // allocation.
  text.reserve(className.size() + method.size() + reason.size() + detail.size() + 8);
  text.append(className).append("::").append(method);
  if (meteringStyle) text.append("()");
  // Detail follows reason directly, so any space between them must come with one of the two.
  if (!reason.empty() || !detail.empty()) text.append(" - ").append(reason).append(detail);
  return text;
}

// The view points into the caller's text, which must outlive it; "bad!!" becomes "bad!".
std::string_view WithoutTrailingBang(std::string_view text) {
  if (!text.empty() && text.back() == '!') text.remove_suffix(1);
  return text;
}

HRESULT InitOut(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  // VariantInit releases nothing, so an uninitialised variant may be passed, but one that owns a
  // string would leak it.
  VariantInit(pVal);
  return S_OK;
}

HRESULT InitOut(BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  return S_OK;
}

void SetBool(VARIANT* pVal, bool value) {
  VariantInit(pVal);
  pVal->vt = VT_BOOL;
  pVal->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetI4(VARIANT* pVal, long value) {
  VariantInit(pVal);
  pVal->vt = VT_I4;
  pVal->lVal = static_cast<LONG>(value);
}

bool IsGiven(const VARIANT& v) { return v.vt != VT_EMPTY && v.vt != VT_ERROR; }

namespace {
// The argument stays unchanged, since the converted value goes into a separate variant.
HRESULT Convert(const VARIANT& v, VARTYPE vt, VARIANT& out) {
  VariantInit(&out);
  return VariantChangeType(&out, &v, 0, vt);
}
}  // namespace

HRESULT ArgToI4(const VARIANT& v, LONG& out) {
  VARIANT c;
  HRESULT h = Convert(v, VT_I4, c);
  if (FAILED(h)) return h;
  out = c.lVal;
  return S_OK;
}

HRESULT ArgToBool(const VARIANT& v, bool& out) {
  VARIANT c;
  HRESULT h = Convert(v, VT_BOOL, c);
  if (FAILED(h)) return h;
  out = c.boolVal != VARIANT_FALSE;
  return S_OK;
}

HRESULT ArgToText(const VARIANT& v, std::string& out) {
  VARIANT c;
  HRESULT h = Convert(v, VT_BSTR, c);
  if (FAILED(h)) return h;
  out = com::BstrToUtf8(c.bstrVal);
  // The converted string belongs to c and is freed only after its UTF-8 copy is made.
  VariantClear(&c);
  return S_OK;
}

bool AssignIfChanged(zel::CXmlString& value, std::string_view text) {
  if (value.get() == text) return false;
  value = std::string(text);
  return true;
}

HRESULT MarkProjectModified(IDispatch* project) {
  if (project == nullptr) return S_FALSE;
  OLECHAR name[] = {'I', 's', 'M', 'o', 'd', 'i', 'f', 'i', 'e', 'd', 0};
  LPOLESTR names[] = {name};
  DISPID id = 0;
  HRESULT h = project->GetIDsOfNames(GUID_NULL, names, 1, 0x400, &id);
  if (FAILED(h)) return h;
  VARIANT value;
  SetBool(&value, true);
  // Automation requires the new value of a property put to be named DISPID_PROPERTYPUT.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{};
  params.rgvarg = &value;
  params.cArgs = 1;
  params.rgdispidNamedArgs = &named;
  params.cNamedArgs = 1;
  return project->Invoke(id, GUID_NULL, 0x400, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

}  // namespace quadrel
