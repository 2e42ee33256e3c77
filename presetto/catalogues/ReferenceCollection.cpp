/*
 * Keeps names only and resolves them on demand through the bound target. GetAt turns a position
 * into a name and passes it to GetWithName, which checks that the name is listed before it asks
 * the catalogue. The catalogue interface is queried anew for each lookup and released when the
 * call ends, so target_ is the one lasting reference. Reading and writing XML work on names_ and
 * itemTag_ without touching the target.
 */
#include "catalogues/ReferenceCollection.h"

#include <ostream>

#include "com/ComPtr.h"
#include "corelet/CXmlNullHandler.h"

namespace presetto {

void CReferenceCollection::FinalRelease() { SetTarget(nullptr, std::string()); }

void CReferenceCollection::SetTarget(IUnknown* target, const std::string& itemTag) {
  // AddRef comes before the Release below, so that binding the same target again cannot destroy it
  // in between.
  if (target != nullptr) target->AddRef();
  IUnknown* before = target_;
  target_ = target;
  itemTag_ = itemTag;
  if (before != nullptr) before->Release();
}

// Callers must check IsBound first, since target_ is used here without a null test.
HRESULT CReferenceCollection::Catalogue(IZelRoomConfigCollection** catalogue) const {
  *catalogue = nullptr;
  return target_->QueryInterface(IZelRoomConfigCollection::iid, reinterpret_cast<void**>(catalogue));
}

HRESULT CReferenceCollection::get_Count(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  if (!IsBound()) return E_FAIL;
  pVal->vt = VT_I4;
  pVal->lVal = names_.GetSize();
  return S_OK;
}

HRESULT CReferenceCollection::GetAt(VARIANT Index, IUnknown** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  if (!IsBound()) return E_FAIL;
  VARIANT index;
  VariantInit(&index);
  // Converting into a separate variant accepts an index such as the string "2" and leaves the
  // client's argument unchanged.
  HRESULT h = VariantChangeType(&index, &Index, 0, VT_I4);
  if (FAILED(h)) return h;
  if (index.lVal < 0 || index.lVal >= names_.GetSize()) return E_FAIL;
  BSTR name = com::AllocBstr(names_.GetTextAt(index.lVal));
  if (name == nullptr) return E_OUTOFMEMORY;
  h = GetWithName(name, pVal);
  SysFreeString(name);
  return h;
}

HRESULT CReferenceCollection::GetWithName(BSTR Name, IUnknown** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  if (!IsBound()) return E_FAIL;
  if (names_.Find(ToUtf8(Name), true) < 0) return E_FAIL;
  com::ComPtr<IZelRoomConfigCollection> catalogue;
  HRESULT h = Catalogue(&catalogue);
  if (FAILED(h)) return h;
  com::ComPtr<IZelRoomConfig> config;
  h = catalogue->GetWithName(Name, &config);
  if (FAILED(h)) return h;
  return config->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(pVal));
}

HRESULT CReferenceCollection::FindWithName(BSTR Name, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  if (!IsBound()) return E_FAIL;
  // A name that is not listed gives -1 even if the catalogue has it.
  if (names_.Find(ToUtf8(Name), true) < 0) {
    // Clearing first frees whatever the caller's variant held, such as a string, before the number
    // overwrites it.
    HRESULT h = VariantClear(pVal);
    if (FAILED(h)) return h;
    pVal->vt = VT_I4;
    pVal->lVal = -1;
    return S_OK;
  }
  com::ComPtr<IZelRoomConfigCollection> catalogue;
  HRESULT h = Catalogue(&catalogue);
  if (FAILED(h)) return h;
  // The catalogue gives this answer, so a number found refers to its entries and not to the order
  // of names_.
  return catalogue->FindWithName(Name, pVal);
}

zel::CXmlHandler* CReferenceCollection::startElement(const zel::StartElementEvent& event) {
  if (itemTag_.empty() || getString(event) != itemTag_) return zel::gSwallowTagSet;
  names_.Add(getAttribute("HREF", event));
  return &zel::gNullHandler;
}

bool CReferenceCollection::streamElement(std::ostream& out, const std::string& tag, int depth) {
  const std::string tabs(static_cast<std::size_t>(depth), '\t');
  out << tabs << '<' << tag << ">\n";
  // An unbound list has no element name for its references (it is never
  // part of a written catalogue).
  for (long i = 0; !itemTag_.empty() && i < names_.GetSize(); ++i)
    out << tabs << "\t<" << itemTag_ << " HREF=\"" << escape(names_.GetTextAt(i)) << "\"></" << itemTag_
        << ">\n";
  out << tabs << "</" << tag << ">\n";
  return static_cast<bool>(out);
}

}  // namespace presetto
