#include "CTabuColumn.h"

#include "CTabuRow.h"
#include "com/Bstr.h"

namespace tabulo {

namespace {
HRESULT Give(BSTR* out, const std::string& text) {
  if (out == nullptr) return E_POINTER;
  *out = com::AllocBstr(text);
  return S_OK;
}
template <class T>
HRESULT Give(T* out, T value) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}
BOOL Bool(bool b) { return b ? TRUE : FALSE; }
}  // namespace

void CTabuColumn::Init(const std::string& header, LONG width, ::DataType type, LONG columnType) {
  header_ = header;
  width_ = width < 0 ? -width : width;
  visible_ = width >= 0;
  rules_.SetColumnType(columnType);
  rules_.SetDataType(type);
}

HRESULT CTabuColumn::get_DataType(::DataType* pVal) { return Give(pVal, rules_.dataType()); }
HRESULT CTabuColumn::put_DataType(::DataType newVal) {
  rules_.SetDataType(newVal);
  return S_OK;
}
HRESULT CTabuColumn::get_ColumnType(::ColumnType* pVal) {
  return Give(pVal, static_cast<::ColumnType>(rules_.columnType()));
}
HRESULT CTabuColumn::put_ColumnType(::ColumnType newVal) {
  rules_.SetColumnType(newVal);
  return S_OK;
}
HRESULT CTabuColumn::get_Width(LONG* pVal) { return Give(pVal, width_); }
HRESULT CTabuColumn::put_Width(LONG newVal) {
  width_ = newVal;
  return S_OK;
}

HRESULT CTabuColumn::get_ComboList(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  VariantClear(pVal);
  SAFEARRAYBOUND bound{static_cast<ULONG>(options_.size()), 0};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
  if (array == nullptr) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(options_.size()); ++i) {
    com::Variant v(options_[static_cast<std::size_t>(i)]);
    SafeArrayPutElement(array, &i, &v);
  }
  pVal->vt = VT_ARRAY | VT_VARIANT;
  pVal->parray = array;
  return S_OK;
}

HRESULT CTabuColumn::put_ComboList(VARIANT newVal) {
  options_.clear();
  if (newVal.vt != (VT_ARRAY | VT_VARIANT) || newVal.parray == nullptr ||
      SafeArrayGetDim(newVal.parray) != 1)
    return S_OK;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(newVal.parray, 1, &lo);
  SafeArrayGetUBound(newVal.parray, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    com::Variant element, text;
    if (FAILED(SafeArrayGetElement(newVal.parray, &i, &element))) continue;
    if (FAILED(text.ChangeType(VT_BSTR, &element))) continue;
    options_.push_back(com::BstrToUtf8(text.bstrVal));
  }
  return S_OK;
}

HRESULT CTabuColumn::get_MinValue(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  return VariantCopy(pVal, &rules_.minValue());
}
HRESULT CTabuColumn::put_MinValue(VARIANT newVal) {
  rules_.SetMinValue(newVal);
  return S_OK;
}
HRESULT CTabuColumn::get_MaxValue(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  return VariantCopy(pVal, &rules_.maxValue());
}
HRESULT CTabuColumn::put_MaxValue(VARIANT newVal) {
  rules_.SetMaxValue(newVal);
  return S_OK;
}
HRESULT CTabuColumn::get_FormatString(BSTR* pVal) { return Give(pVal, rules_.format()); }
HRESULT CTabuColumn::put_FormatString(BSTR newVal) {
  rules_.SetFormat(com::BstrToUtf8(newVal));
  return S_OK;
}
HRESULT CTabuColumn::get_Position(LONG* pVal) { return Give(pVal, index_); }
HRESULT CTabuColumn::put_Position(LONG) { return CTL_E_SETNOTSUPPORTED; }
HRESULT CTabuColumn::get_DecimalPlace(LONG* pVal) { return Give(pVal, rules_.decimals()); }
HRESULT CTabuColumn::put_DecimalPlace(LONG newVal) {
  rules_.SetDecimals(newVal);
  return S_OK;
}
HRESULT CTabuColumn::get_BkColor(::ColorType* pVal) { return Give(pVal, bkColor_); }
HRESULT CTabuColumn::put_BkColor(::ColorType newVal) {
  bkColor_ = newVal;
  return S_OK;
}
HRESULT CTabuColumn::get_TextColor(::ColorType* pVal) { return Give(pVal, textColor_); }
HRESULT CTabuColumn::put_TextColor(::ColorType newVal) {
  textColor_ = newVal;
  return S_OK;
}
HRESULT CTabuColumn::get_ColumnId(BSTR* pVal) { return Give(pVal, columnId_); }
HRESULT CTabuColumn::put_ColumnId(BSTR newVal) {
  columnId_ = com::BstrToUtf8(newVal);
  return S_OK;
}
HRESULT CTabuColumn::get_HeaderText(BSTR* pVal) { return Give(pVal, header_); }
HRESULT CTabuColumn::put_HeaderText(BSTR newVal) {
  header_ = com::BstrToUtf8(newVal);
  return S_OK;
}
HRESULT CTabuColumn::get_MinListWidth(LONG* pVal) { return Give(pVal, minListWidth_); }
HRESULT CTabuColumn::put_MinListWidth(LONG newVal) {
  minListWidth_ = newVal;
  return S_OK;
}
HRESULT CTabuColumn::get_Visible(BOOL* pVal) { return Give(pVal, Bool(visible_ && width_ != 0)); }
HRESULT CTabuColumn::put_Visible(BOOL newVal) {
  visible_ = newVal != FALSE;
  return S_OK;
}
HRESULT CTabuColumn::IsResizable(BOOL* pResult) {
  return Give(pResult, Bool(!(rules_.columnType() & ColumnType_Fixedwidth)));
}
HRESULT CTabuColumn::IsDataType(::DataType type, BOOL* pResult) {
  return Give(pResult, Bool(rules_.dataType() == type));
}
HRESULT CTabuColumn::IsColumnType(::ColumnType type, BOOL* pResult) {
  return Give(pResult, Bool((rules_.columnType() & type) != 0));
}
HRESULT CTabuColumn::IsRequired(BOOL* pResult) {
  return Give(pResult, Bool(rules_.columnType() & ColumnType_Required));
}
HRESULT CTabuColumn::IsReadOnly(BOOL* pResult) {
  const bool ro = readOnlySwitch_ || (rules_.columnType() & ColumnType_Readonly) || !visible_ ||
                  width_ == 0;
  return Give(pResult, Bool(ro));
}
HRESULT CTabuColumn::get_Unit(BSTR* pVal) { return Give(pVal, rules_.unit()); }
HRESULT CTabuColumn::put_Unit(BSTR newVal) {
  rules_.SetUnit(com::BstrToUtf8(newVal));
  return S_OK;
}

}  // namespace tabulo
