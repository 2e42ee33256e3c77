#include "RecordObjects.h"

#include "com/Bstr.h"
#include "corelet/CStringUtility.h"

namespace addressbook {

namespace {

// Clears the out-VARIANT, then lets set write the value; a failed clearing
// is returned and nothing is written.
template <class F>
HRESULT VariantOut(VARIANT* pVal, VARTYPE vt, F&& set) {
  if (pVal == nullptr) return E_POINTER;
  HRESULT h = VariantClear(pVal);
  if (FAILED(h)) return h;
  pVal->vt = vt;
  set(*pVal);
  return S_OK;
}

}  // namespace

HRESULT IdOut(const std::string& id, BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = com::AllocBstr(id);
  return *pVal == nullptr && !id.empty() ? E_OUTOFMEMORY : S_OK;
}

HRESULT TextOut(const std::string& text, BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = zel::CStringUtility::xmlStringToBSTR(text);
  return S_OK;
}

HRESULT FlagOut(bool value, VARIANT* pVal) {
  return VariantOut(pVal, VT_BOOL, [&](VARIANT& v) { v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; });
}
HRESULT IntOut(int value, VARIANT* pVal) {
  return VariantOut(pVal, VT_I4, [&](VARIANT& v) { v.lVal = value; });
}
HRESULT RealOut(double value, VARIANT* pVal) {
  return VariantOut(pVal, VT_R8, [&](VARIANT& v) { v.dblVal = value; });
}

std::string TextIn(BSTR text) { return zel::CStringUtility::bstrToStd(text); }

HRESULT CPersonCollectionObject::GetWithName(BSTR Name, IZelPerson** pVal) {
  if (pVal == nullptr) return E_POINTER;
  const std::string name = TextIn(Name);
  const CPerson* person = held().FindFirst([&](const CPerson& p) { return p.GetName() == name; });
  if (person == nullptr) return E_FAIL;
  return CPersonObject::HandOut(held().Share(person->GetId()), pVal);
}

HRESULT CPersonCollectionObject::FindWithId(BSTR Id, VARIANT* pVal) {
  return FlagOut(held().Lookup(TextIn(Id)) != nullptr, pVal);
}

// The person last selected in the main window; when that person is gone
// (deleted, or another book loaded) or none was selected, the first person.
HRESULT CPersonCollectionObject::GetLastSelected(IZelPerson** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  std::shared_ptr<CPerson> person;
  if (!held().GetLastSelected().empty()) person = held().Share(held().GetLastSelected());
  if (!person && held().GetCount() > 0) person = held().Share(held().GetItem(0)->GetId());
  if (!person) {
    zel::CMonitor::getMonitor()->send(zel::LEVEL_WARNING,
                                      "CPersonCollection::GetLastSelected - no persons available");
    return S_OK;
  }
  return HandOutLogged(std::move(person), pVal, "GetLastSelected");
}

}  // namespace addressbook
