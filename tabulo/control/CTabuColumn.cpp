/*
 * Implements one column of the list as a set of COM-style properties. Type, format, unit and
 * limits live in rules_, the rest in the column itself, and what concerns the display is passed on
 * to the grid reached through view_. Without a view or grid the setters just store their value,
 * and DefineSubItem hands header, width and flags over later. The user can resize and reorder
 * columns in the grid, so width and display place are read back from it before they are used or
 * saved.
 */
#include "CTabuColumn.h"

#include <algorithm>

#include "CTabuListView.h"
#include "CTabuRow.h"
#include "com/Bstr.h"
#include "corelet/CMonitor.h"
#include "tabulo/grid/CReportCtrl.h"

namespace tabulo {

namespace {
// The string is newly allocated and, by the COM rule, belongs to the caller, who frees it.
HRESULT Give(BSTR* out, const std::string& text) {
  if (out == nullptr) return E_POINTER;
  *out = com::AllocBstr(text);
  return S_OK;
}
// T is deduced from both arguments, so the value must have exactly the type out points to;
// get_ColumnType casts for that reason.
template <class T>
HRESULT Give(T* out, T value) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}
// Masked flag bits become a bool first, so callers get TRUE and not the value of the bit.
BOOL Bool(bool b) { return b ? TRUE : FALSE; }
}  // namespace

CReportCtrl* CTabuColumn::Grid() const { return view_ != nullptr ? view_->GetGrid() : nullptr; }

// Packs two sets of flags into one word: the HDF and GSF flags go in unshifted, the HIE flags 16
// bits higher. A right-aligned column with automatic width gives HDF_STRING | HDF_RIGHT below and
// HIE_NOREMOVE | HIE_AUTOWIDTH above. The check mark space follows from the data type, not the
// column type.
unsigned CTabuColumn::GridFlags() const {
  const LONG type = rules_.columnType();
  unsigned flags = HDF_STRING;
  if (type & ColumnType_Right) flags |= HDF_RIGHT;
  if (type & ColumnType_Center) flags |= HDF_CENTER;
  if (type & ColumnType_Button) flags |= GSF_BUTTON;
  if (rules_.dataType() == DataType_Bool) flags |= GSF_RESERVECHECK;
  flags |= ((type & ColumnType_Autowidth) ? (HIE_NOREMOVE | HIE_AUTOWIDTH) : HIE_NOREMOVE) << 16;
  if (type & ColumnType_Fixedwidth) flags |= HIE_FIXEDWIDTH << 16;
  return flags;
}

void CTabuColumn::DefineSubItem(bool insert) {
  CReportCtrl* grid = Grid();
  if (grid == nullptr) return;
  GridSubItem def;
  def.nFormat = GridFlags();
  // Sends the stored width, so on an existing sub-item WidthNow has to run first or a width set by
  // the user is lost.
  def.cxWidth = width_;
  def.strText = header_;
  if (insert)
    grid->InsertSubItem(index_, def);
  else
    grid->SetSubItem(index_, def);
}

// Shows the sub-item at a place of the header's display order (a place
// beyond the shown columns appends).
void CTabuColumn::ShowAt(int place) {
  CReportCtrl* grid = Grid();
  if (grid == nullptr) return;
  if (grid->IsActiveSubItem(index_)) grid->DeactivateSubItem(index_);
  // The count is taken after the column itself was removed: with five shown, one of them moved to
  // place 9 finds four others and lands at 4, the end.
  grid->ActivateSubItem(index_, std::clamp(place, 0, grid->GetActiveSubItemCount()));
}

// A column drawn down to width 0 counts as hidden although visible_ is still true.
bool CTabuColumn::IsVisibleNow() { return visible_ && WidthNow() != 0; }

// Refreshes width_ from the grid as a side effect; without a grid the stored value stands.
LONG CTabuColumn::WidthNow() {
  if (CReportCtrl* grid = Grid()) width_ = grid->GetSubItemWidth(index_);
  return width_;
}

void CTabuColumn::StoreProfile(hmqt::Profile& profile, const std::string& section) {
  ColumnLayout layout;
  layout.visible = IsVisibleNow();
  layout.width = WidthNow();
  CReportCtrl* grid = Grid();
  layout.position = layout.visible && grid != nullptr ? grid->GetColumnOfSubItem(index_) : -1;
  if (!StoreColumnProfile(profile, section, header_, layout))
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CTabuColumn::StoreProfile - unexpected error");
}

void CTabuColumn::RestoreProfile(const hmqt::Profile& profile, const std::string& section) {
  const int count = view_ != nullptr ? view_->GetColumnCount() : 0;
  const RestoredLayout layout = ReadColumnProfile(profile, section, header_, count);
  // Visibility comes first, because place and width are applied only to a column that is visible
  // by then. Values the profile does not give leave the column as it is.
  if (layout.visible) put_Visible(Bool(*layout.visible));
  if (layout.position && IsVisibleNow()) ShowAt(*layout.position);
  if (layout.width && IsVisibleNow()) put_Width(*layout.width);
}

// Returns to the state given to Init. The width is set for a hidden column too, so it is right
// when the column is shown again.
void CTabuColumn::ResetSettings() {
  put_Visible(Bool(createVisible_));
  if (createVisible_) ShowAt(index_);
  put_Width(createWidth_);
}

void CTabuColumn::Init(const std::string& header, LONG width, ::DataType type, LONG columnType) {
  header_ = header;
  // A negative width means hidden at creation: -80 stores the width 80 and visible_ false, and
  // ResetSettings returns to just that.
  width_ = width < 0 ? -width : width;
  visible_ = width >= 0;
  createWidth_ = width_;
  createVisible_ = visible_;
  rules_.SetColumnType(columnType);
  rules_.SetDataType(type);
}

HRESULT CTabuColumn::get_DataType(::DataType* pVal) { return Give(pVal, rules_.dataType()); }
HRESULT CTabuColumn::put_DataType(::DataType newVal) {
  // For number types this also resets minimum, maximum and format, so a host that wants its own
  // must set them after the type.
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
HRESULT CTabuColumn::get_Width(LONG* pVal) { return Give(pVal, WidthNow()); }
HRESULT CTabuColumn::put_Width(LONG newVal) {
  width_ = newVal;
  if (CReportCtrl* grid = Grid()) grid->SetSubItemWidth(index_, newVal);
  return S_OK;
}

HRESULT CTabuColumn::get_ComboList(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  // Frees what the caller's variant held, so it must be initialised before the call.
  VariantClear(pVal);
  // Element count first, then the lower bound 0. Without options the result is an array of no
  // elements, not an empty variant.
  SAFEARRAYBOUND bound{static_cast<ULONG>(options_.size()), 0};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
  if (array == nullptr) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(options_.size()); ++i) {
    com::Variant v(options_[static_cast<std::size_t>(i)]);
    // Stores a copy, so v may be destroyed at the end of each round.
    SafeArrayPutElement(array, &i, &v);
  }
  pVal->vt = VT_ARRAY | VT_VARIANT;
  pVal->parray = array;
  return S_OK;
}

HRESULT CTabuColumn::put_ComboList(VARIANT newVal) {
  // The old list goes first: anything but a one-dimensional array of variants therefore empties
  // the list and still returns S_OK.
  options_.clear();
  if (newVal.vt != (VT_ARRAY | VT_VARIANT) || newVal.parray == nullptr ||
      SafeArrayGetDim(newVal.parray) != 1)
    return S_OK;
  // These start values make an empty range, so the loop does not run if the bounds cannot be read.
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(newVal.parray, 1, &lo);
  SafeArrayGetUBound(newVal.parray, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    com::Variant element, text;
    // Unreadable or unconvertible elements are left out and the rest close up: three elements with
    // a bad second one give two options.
    if (FAILED(SafeArrayGetElement(newVal.parray, &i, &element))) continue;
    if (FAILED(text.ChangeType(VT_BSTR, &element))) continue;
    options_.push_back(com::BstrToUtf8(text.bstrVal));
  }
  return S_OK;
}

HRESULT CTabuColumn::get_MinValue(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  // The caller gets a copy of its own; VariantCopy first frees what pVal held, so that must be a
  // valid variant.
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
// The fixed index of the sub-item, not its display place, which the user can change; hence the
// setter refuses.
HRESULT CTabuColumn::get_Position(LONG* pVal) { return Give(pVal, index_); }
HRESULT CTabuColumn::put_Position(LONG) { return CTL_E_SETNOTSUPPORTED; }
HRESULT CTabuColumn::get_DecimalPlace(LONG* pVal) { return Give(pVal, rules_.decimals()); }
HRESULT CTabuColumn::put_DecimalPlace(LONG newVal) {
  // Rebuilds the format for R4 and R8, so a FormatString of the host's own has to be set after the
  // decimals.
  rules_.SetDecimals(newVal);
  return S_OK;
}
HRESULT CTabuColumn::get_BkColor(::ColorType* pVal) { return Give(pVal, bkColor_); }
HRESULT CTabuColumn::put_BkColor(::ColorType newVal) {
  bkColor_ = newVal;
  if (view_ != nullptr)
    for (int r = 0; r < view_->GetRowCount(); ++r) view_->GetRow(r)->ApplyColor(true, index_, -1);
  return S_OK;
}
HRESULT CTabuColumn::get_TextColor(::ColorType* pVal) { return Give(pVal, textColor_); }
HRESULT CTabuColumn::put_TextColor(::ColorType newVal) {
  textColor_ = newVal;
  if (view_ != nullptr)
    for (int r = 0; r < view_->GetRowCount(); ++r) view_->GetRow(r)->ApplyColor(false, index_, -1);
  return S_OK;
}
HRESULT CTabuColumn::get_ColumnId(BSTR* pVal) { return Give(pVal, columnId_); }
HRESULT CTabuColumn::put_ColumnId(BSTR newVal) {
  columnId_ = com::BstrToUtf8(newVal);
  return S_OK;
}
HRESULT CTabuColumn::get_HeaderText(BSTR* pVal) { return Give(pVal, header_); }
// The header item of the column is found through its display place, so
// the text lands on the right item after the user reordered the header.
HRESULT CTabuColumn::put_HeaderText(BSTR newVal) {
  header_ = com::BstrToUtf8(newVal);
  CReportCtrl* grid = Grid();
  if (grid == nullptr) return S_OK;
  // Fetches the user's current width, which DefineSubItem is about to send back to the grid.
  WidthNow();
  DefineSubItem(false);
  const int place = grid->GetColumnOfSubItem(index_);
  // A hidden column has no header item. Its definition was updated above, so the new text is there
  // once it is shown.
  if (place >= 0) {
    HeaderItem item;
    item.mask = HDI_TEXT;
    item.text = header_;
    grid->GetHeaderCtrl()->SetItem(grid->GetHeaderCtrl()->OrderToIndex(place), item);
  }
  return S_OK;
}
HRESULT CTabuColumn::get_MinListWidth(LONG* pVal) { return Give(pVal, minListWidth_); }
HRESULT CTabuColumn::put_MinListWidth(LONG newVal) {
  minListWidth_ = newVal;
  return S_OK;
}
HRESULT CTabuColumn::get_Visible(BOOL* pVal) { return Give(pVal, Bool(IsVisibleNow())); }
HRESULT CTabuColumn::put_Visible(BOOL newVal) {
  visible_ = newVal != FALSE;
  CReportCtrl* grid = Grid();
  if (grid == nullptr) return S_OK;
  if (visible_) {
    // A column already shown keeps the place the user gave it; a hidden one comes back at its
    // index, or at the end if fewer are shown.
    if (!grid->IsActiveSubItem(index_)) ShowAt(index_);
    // At width 0 the column would still count as hidden in IsVisibleNow.
    if (grid->GetSubItemWidth(index_) == 0) put_Width(10);
  } else if (grid->IsActiveSubItem(index_)) {
    grid->DeactivateSubItem(index_);
  }
  return S_OK;
}
HRESULT CTabuColumn::IsResizable(BOOL* pResult) {
  return Give(pResult, Bool(!(rules_.columnType() & ColumnType_Fixedwidth)));
}
HRESULT CTabuColumn::IsDataType(::DataType type, BOOL* pResult) {
  return Give(pResult, Bool(rules_.dataType() == type));
}
HRESULT CTabuColumn::IsColumnType(::ColumnType type, BOOL* pResult) {
  // With several bits in type, one match is enough; a type of 0 gives FALSE.
  return Give(pResult, Bool((rules_.columnType() & type) != 0));
}
HRESULT CTabuColumn::IsRequired(BOOL* pResult) {
  return Give(pResult, Bool(rules_.columnType() & ColumnType_Required));
}
HRESULT CTabuColumn::IsReadOnly(BOOL* pResult) {
  // A hidden column reports itself read-only, whatever its flags say.
  const bool ro = readOnlySwitch_ || (rules_.columnType() & ColumnType_Readonly) || !IsVisibleNow();
  return Give(pResult, Bool(ro));
}
HRESULT CTabuColumn::get_Unit(BSTR* pVal) { return Give(pVal, rules_.unit()); }
HRESULT CTabuColumn::put_Unit(BSTR newVal) {
  rules_.SetUnit(com::BstrToUtf8(newVal));
  return S_OK;
}

}  // namespace tabulo
