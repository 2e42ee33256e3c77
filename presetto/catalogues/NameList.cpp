/*
 * Lets an entry show a name that differs from the key its list finds it by. The writer,
 * FindWithName and the duplicate check work on the shown name, whereas GetWithName and HasItem go
 * through FindStored. put_Name asks the owning list through Shows before it changes anything, so a
 * refused put leaves the entry as it was.
 */
#include "catalogues/NameList.h"

#include <ostream>

#include "corelet/CMonitor.h"

namespace presetto {

HRESULT CSimpleName::get_Name(BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = com::AllocBstr(shownName());
  return *pVal == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT CSimpleName::put_Name(BSTR newVal) {
  std::string text = ToUtf8(newVal);
  // Before it belongs to a list the entry takes its first name as any entry.
  if (collection() == nullptr && name().empty() && !shown_) return PutName(newVal);
  // Outside a CNameCollection the cast gives null, and the name is then stored without a duplicate
  // check.
  auto* list = dynamic_cast<CNameCollection*>(collection());
  // Passing this leaves the entry itself out of the comparison, so putting the name it already
  // shows succeeds.
  if (list != nullptr && list->Shows(text, this)) return E_FAIL;
  shown_ = std::move(text);
  return S_OK;
}

bool CSimpleName::streamElement(std::ostream& out, const std::string& tag, int depth) {
  const std::string tabs(static_cast<std::size_t>(depth), '\t');
  out << tabs << '<' << tag << " NAME=\"" << escape(shownName()) << "\">\n";
  if (!Description_.streamElement(out, "DESCRIPTION", depth + 1)) return false;
  out << tabs << "</" << tag << ">\n";
  return static_cast<bool>(out);
}

HRESULT CNameCollection::GetWithName(BSTR Name, IZelSimpleName** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  const std::string name = ToUtf8(Name);
  CZelElementImpl* entry = FindStored(name);
  if (entry == nullptr) {
    Log(zel::LEVEL_WARNING, "CNameCollection::GetWithName - Name not found: " + name);
    return E_FAIL;
  }
  // QueryInterface gives the caller a reference of its own, which the caller must release.
  HRESULT h = entry->EntryUnknown()->QueryInterface(IZelSimpleName::iid, reinterpret_cast<void**>(pVal));
  if (FAILED(h)) Log(zel::LEVEL_ERROR, "CNameCollection::GetWithName - interface not got");
  return h;
}

HRESULT CNameCollection::HasItem(BSTR Name, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  SetFlag(pVal, FindStored(ToUtf8(Name)) != nullptr);
  return S_OK;
}

HRESULT CNameCollection::FindWithName(BSTR Name, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  const std::string name = QuoteRule(ToUtf8(Name));
  long found = -1;
  // The loop stops at the first match: a name shown by the second entry gives 1, and one shown by
  // none leaves -1, still with S_OK.
  for (long i = 0; i < Count() && found < 0; ++i)
    if (static_cast<CSimpleName*>(ItemAt(i))->shownName() == name) found = i;
  pVal->vt = VT_I4;
  pVal->lVal = found;
  return S_OK;
}

bool CNameCollection::Shows(const std::string& name, const CSimpleName* except) const {
  for (long i = 0; i < Count(); ++i) {
    auto* entry = static_cast<CSimpleName*>(ItemAt(i));
    if (entry != except && entry->shownName() == name) return true;
  }
  return false;
}

}  // namespace presetto
