#include "CTabuRow.h"

#include "com/Bstr.h"

namespace tabulo {

HRESULT CTabuRow::get_Position(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = -1;  // without an item: no place in the list
  return S_OK;
}

HRESULT CTabuRow::put_Position(LONG) { return CTL_E_SETNOTSUPPORTED; }

HRESULT CTabuRow::get_RowId(BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = com::AllocBstr(rowId_);
  return S_OK;
}

HRESULT CTabuRow::put_RowId(BSTR newVal) {
  rowId_ = com::BstrToUtf8(newVal);
  return S_OK;
}

HRESULT CTabuRow::get_Value(LONG, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  VariantClear(pVal);
  pVal->vt = VT_ERROR;
  pVal->scode = DISP_E_BADVARTYPE;
  return S_OK;
}

HRESULT CTabuRow::put_Value(LONG, VARIANT) { return S_OK; }

HRESULT CTabuRow::get_BkColor(LONG, ::ColorType* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = NoColor;
  return S_OK;
}

HRESULT CTabuRow::put_BkColor(LONG, ::ColorType) { return S_OK; }

HRESULT CTabuRow::get_TextColor(LONG, ::ColorType* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = NoColor;
  return S_OK;
}

HRESULT CTabuRow::put_TextColor(LONG, ::ColorType) { return S_OK; }

// The list of member ids grows to the position asked for, but only within
// 0..kMaxMemId: a host's index never makes the row allocate without bound.
HRESULT CTabuRow::get_MemId(LONG nPos, BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  if (nPos < 0 || nPos > kMaxMemId) return E_INVALIDARG;
  if (memIds_.size() <= static_cast<std::size_t>(nPos)) memIds_.resize(static_cast<std::size_t>(nPos) + 1);
  *pVal = com::AllocBstr(memIds_[static_cast<std::size_t>(nPos)]);
  return S_OK;
}

HRESULT CTabuRow::put_MemId(LONG nPos, BSTR newVal) {
  if (nPos < 0 || nPos > kMaxMemId) return E_INVALIDARG;
  if (memIds_.size() <= static_cast<std::size_t>(nPos)) memIds_.resize(static_cast<std::size_t>(nPos) + 1);
  memIds_[static_cast<std::size_t>(nPos)] = com::BstrToUtf8(newVal);
  return S_OK;
}

}  // namespace tabulo
