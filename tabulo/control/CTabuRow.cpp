/*
 * Carries out an automation row's reads and writes against the grid item it is bound to, with the
 * column's rules converting between VARIANT values and cell text. Cell values and colours live in
 * the grid, while the row id and member ids live in the row itself and outlast the binding. The
 * view has to call Attach before cell access has any effect, and after Detach the cell methods
 * stop at their checks of view_ and item_. Most such calls still return S_OK, so success does not
 * prove that a cell was changed.
 */
#include "CTabuRow.h"

#include <algorithm>

#include "CTabuColumn.h"
#include "CTabuListView.h"
#include "com/Bstr.h"
#include "corelet/CStringUtility.h"
#include "tabulo/grid/CReportCtrl.h"

namespace tabulo {

namespace {
// Cell colours are grid colour indexes: ColorType c is index c + 4.
constexpr int kFixedColours = 4;

// Cuts a UTF-8 text after `count` characters (a shorter text stays).
void CutCharacters(std::string& text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so the cut falls on a lead byte and
    // never splits a character. With count 3, "Größe" is cut at byte 4, where the ß starts, and
    // leaves "Grö".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen++ == count) {
      text.resize(i);
      return;
    }
  }
}
}  // namespace

HRESULT CTabuRow::get_Position(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  CReportCtrl* grid = view_ != nullptr ? view_->GetGrid() : nullptr;
  // Without an item the row has no place in the list.
  *pVal = grid != nullptr && item_ >= 0 ? grid->ItemToRow(item_) : -1;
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

HRESULT CTabuRow::get_Value(LONG nColumn, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  // Frees what the caller's variant held, so it must be initialised before the call.
  VariantClear(pVal);
  CTabuColumn* column = view_ != nullptr && item_ >= 0 ? view_->GetColumn(nColumn) : nullptr;
  if (column == nullptr) {
    pVal->vt = VT_ERROR;
    pVal->scode = DISP_E_BADVARTYPE;
    return S_OK;
  }
  com::Variant value = column->rules().TextToValue(view_->CellText(item_, nColumn));
  return value.Detach(pVal);
}

HRESULT CTabuRow::put_Value(LONG nColumn, VARIANT newVal) {
  com::Variant copy;
  if (HRESULT hr = VariantCopy(&copy, &newVal); FAILED(hr)) return hr;
  CTabuColumn* column = view_ != nullptr && item_ >= 0 ? view_->GetColumn(nColumn) : nullptr;
  // Only a failed copy is reported as an error; an unknown column or a value the rules cannot turn
  // into text leaves the cell as it is.
  if (column == nullptr) return S_OK;
  std::string text;
  if (!column->rules().ValueToText(copy, text)) return S_OK;
  CReportCtrl* grid = view_->GetGrid();
  if (column->rules().dataType() == DataType_Bool) {
    grid->SetItemCheck(item_, nColumn, zel::CStringUtility::equalsNoCase(text, "true") ? 1 : 0);
    return S_OK;
  }
  if (column->rules().dataType() == DataType_BStr) {
    com::Variant limit;
    // For text columns the maximum is a length in characters; an empty maximum converts to 0 and
    // means no limit.
    if (SUCCEEDED(limit.ChangeType(VT_I4, &column->rules().maxValue())) && limit.lVal > 0)
      CutCharacters(text, static_cast<std::size_t>(limit.lVal));
  }
  // Runs after the cut, so the width fits the text that is stored, and takes the text as an
  // argument because the grid does not hold it yet.
  if ((column->rules().columnType() & ColumnType_Autowidth) && column->IsVisibleNow())
    view_->AutoSizeColumn(nColumn, text);
  grid->SetItemText(item_, nColumn, text.c_str());
  return S_OK;
}

HRESULT CTabuRow::ReadColor(bool background, LONG nColumn, ::ColorType* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = NoColor;
  if (view_ == nullptr || item_ < 0 || view_->GetColumn(nColumn) == nullptr) return S_OK;
  GridItem cell;
  cell.mask = background ? GIF_BKCOLOR : GIF_TEXTCOLOR;
  cell.iItem = item_;
  cell.iSubItem = nColumn;
  if (!view_->GetGrid()->GetItem(&cell)) return S_OK;
  // Index 6 reads as colour 2; an index below 4, including -1 for none, leaves NoColor.
  const int index = (background ? cell.iBkColor : cell.iTextColor) - kFixedColours;
  if (index >= 0) *pVal = static_cast<::ColorType>(index);
  return S_OK;
}

void CTabuRow::ApplyColor(bool background, LONG nColumn, LONG color) {
  if (view_ == nullptr || item_ < 0) return;
  const LONG first = nColumn == -1 ? 0 : nColumn;
  const LONG last = nColumn == -1 ? view_->GetColumnCount() - 1 : nColumn;
  for (LONG c = first; c <= last; ++c) {
    CTabuColumn* column = view_->GetColumn(c);
    if (column == nullptr) return;
    const LONG own = background ? column->bkColor() : column->textColor();
    // Colour 2 is stored as 6. With colour -1, a column colour of 0 gives 4, and a column without
    // one gives -1.
    const int index = color >= 0 ? color + kFixedColours : own >= 0 ? own + kFixedColours : -1;
    GridItem cell;
    cell.mask = background ? GIF_BKCOLOR : GIF_TEXTCOLOR;
    cell.iItem = item_;
    cell.iSubItem = c;
    (background ? cell.iBkColor : cell.iTextColor) = index;
    view_->GetGrid()->SetItem(&cell);
  }
}

std::string CTabuRow::ExportText(LONG nColumn) {
  CTabuColumn* column = view_ != nullptr && item_ >= 0 ? view_->GetColumn(nColumn) : nullptr;
  if (column == nullptr) return {};
  const ::DataType type = column->rules().dataType();
  if (type == DataType_Bool) return view_->GetGrid()->GetItemCheck(item_, nColumn) == 1 ? "1" : "0";
  std::string text = view_->GetGrid()->GetItemText(item_, nColumn);
  if (type == DataType_R4 || type == DataType_R8) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

HRESULT CTabuRow::get_BkColor(LONG nColumn, ::ColorType* pVal) { return ReadColor(true, nColumn, pVal); }

HRESULT CTabuRow::put_BkColor(LONG nColumn, ::ColorType newVal) {
  ApplyColor(true, nColumn, newVal);
  return S_OK;
}

HRESULT CTabuRow::get_TextColor(LONG nColumn, ::ColorType* pVal) { return ReadColor(false, nColumn, pVal); }

HRESULT CTabuRow::put_TextColor(LONG nColumn, ::ColorType newVal) {
  ApplyColor(false, nColumn, newVal);
  return S_OK;
}

// The list of member ids grows to the position asked for, but only within
// 0..kMaxMemId: a host's index never makes the row allocate without bound.
HRESULT CTabuRow::get_MemId(LONG nPos, BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  if (nPos < 0 || nPos > kMaxMemId) return E_INVALIDARG;
  // Reading grows the list too: position 7 of an empty list creates eight empty ids.
  if (memIds_.size() <= static_cast<std::size_t>(nPos)) memIds_.resize(static_cast<std::size_t>(nPos) + 1);
  *pVal = com::AllocBstr(memIds_[static_cast<std::size_t>(nPos)]);
  return S_OK;
}

HRESULT CTabuRow::put_MemId(LONG nPos, BSTR newVal) {
  if (nPos < 0 || nPos > kMaxMemId) return E_INVALIDARG;
  // The size test keeps a lower position from shrinking the list and losing later ids.
  if (memIds_.size() <= static_cast<std::size_t>(nPos)) memIds_.resize(static_cast<std::size_t>(nPos) + 1);
  memIds_[static_cast<std::size_t>(nPos)] = com::BstrToUtf8(newVal);
  return S_OK;
}

}  // namespace tabulo
