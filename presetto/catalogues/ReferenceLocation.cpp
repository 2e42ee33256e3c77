/*
 * Treats the entries flagged as default as a numbered subset, worked out afresh on each call, so
 * no stored count has to follow a changed flag. After ResetDefault the entries remain, but the
 * count is 0 and GetDefaultAt finds none.
 */
#include "catalogues/ReferenceLocation.h"

namespace presetto {

HRESULT CReferenceLocationCollection::get_CountDefault(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  long count = 0;
  for (long i = 0; i < Count(); ++i) count += ItemAt(i)->isDefault() ? 1 : 0;
  pVal->vt = VT_I4;
  pVal->lVal = count;
  return S_OK;
}

HRESULT CReferenceLocationCollection::GetDefaultAt(VARIANT Index, IZelReferenceLocation** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  VARIANT index;
  VariantInit(&index);
  HRESULT h = VariantChangeType(&index, &Index, 0, VT_I4);
  if (FAILED(h)) return h;
  // The shipped entries are numbered in position order.
  long number = 0;
  for (long i = 0; i < Count(); ++i) {
    CZelElementImpl* entry = ItemAt(i);
    if (!entry->isDefault()) continue;
    // The number rises only at flagged entries: with flags at positions 1 and 4, index 1 gives the
    // entry at position 4. A negative or too large index matches nothing and ends in E_FAIL.
    if (number++ == index.lVal)
      return entry->EntryUnknown()->QueryInterface(IZelReferenceLocation::iid,
                                                   reinterpret_cast<void**>(pVal));
  }
  return E_FAIL;
}

HRESULT CReferenceLocationCollection::ResetDefault() {
  for (long i = 0; i < Count(); ++i) ItemAt(i)->setDefault(false);
  return S_OK;
}

HRESULT CReferenceLocationCollection::SaveEx(BSTR FileName, VARIANT vDefault, VARIANT* IsSaved) {
  return CZelCollectionImpl::SaveEx(ToUtf8(FileName), tags().rootTag, vDefault, IsSaved);
}

}  // namespace presetto
