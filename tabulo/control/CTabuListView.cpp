/*
 * Turns the grid's bare items and sub-items into row and column objects and reports what happens
 * in the grid as events. OnInitialUpdate comes first, since it hooks the view into the grid;
 * columns follow, and rows are refused until there is a column. Changes from the control's side
 * alter the grid and the objects together and then renumber the objects behind the change. In the
 * other direction the grid calls Notify, which handles a code itself or passes it to OnNotify,
 * where item numbers become display positions and an event is fired. For a sort the grid asks
 * CompareItems about pairs of items and then reports the end, upon which the rows are renumbered.
 */
#include "CTabuListView.h"

#include <algorithm>

#include <QtGui/QFontMetrics>

#include "CTabuColumn.h"
#include "CTabuRow.h"
#include "CTabuloCtrl.h"
#include "corelet/CMonitor.h"
#include "hmqt/Profile.h"
#include "com/Bstr.h"
#include "tabulo/grid/CReportCtrl.h"

namespace tabulo {

namespace {
void LogError(const char* text) { zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, text); }
// The grid styles the list always has: hover tips, cell focus, entry row,
// both grid lines and the selection shown without focus.
constexpr unsigned kListStyles =
    GS_HOVERTIPS | GS_CELLFOCUS | GS_EDITROW | GS_VGRID | GS_HGRID | GS_SHOWSELALWAYS;
}  // namespace

CTabuListView::CTabuListView(QWidget* parent) : CReportView(parent) {}

// The grid's pointers back to the view are cleared first, so neither sorting nor the header menu
// can call into a half-destroyed view. Each object is detached before its release because somebody
// else may still hold a reference; it then lives on without pointing at this view.
CTabuListView::~CTabuListView() {
  if (CReportCtrl* grid = GetGrid()) {
    grid->SetSortHandler(nullptr);
    grid->GetHeaderCtrl()->SetMenuOwner(nullptr);
  }
  ReleaseAllRows();
  for (CTabuColumn* column : columns_) {
    column->Detach();
    column->Release();
  }
  columns_.clear();
}

void CTabuListView::OnInitialUpdate() {
  // A second call ends here, so the handlers, styles and event filter are set up once per grid.
  if (IsGridCreated()) return;
  CReportView::OnInitialUpdate();
  CReportCtrl* grid = GetGrid();
  grid->SetSortHandler(this);
  grid->GetHeaderCtrl()->SetMenuOwner(this);
  grid->ModifyProperty(0, kListStyles);
  // The header: the cursor of a column being dragged off (102) and tool
  // tips on.
  grid->GetHeaderCtrl()->SetHeaderOption(4, 102);
  grid->GetHeaderCtrl()->SetHeaderOption(6, 1);
  // The view's keys come before the grid's.
  grid->installEventFilter(this);
}

// ------------------------------------------------------------ columns

CTabuColumn* CTabuListView::InsertColumn(int position, const std::string& name, int width, ::DataType type,
                                         LONG columnType) {
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr) return nullptr;
  // Clamping makes the position a valid insertion point: with 3 columns, 7 becomes 3 (append) and
  // -2 becomes 0.
  position = std::clamp(position, 0, GetColumnCount());
  com::ComObject<CTabuColumn>* column = nullptr;
  if (FAILED(com::ComObject<CTabuColumn>::CreateInstance(&column))) return nullptr;
  // This is the view's own reference, given back in DeleteColumn or the destructor. The pointer
  // returned below carries no extra reference for the caller.
  column->AddRef();
  column->Init(name, width, type, columnType);
  column->Attach(this, position);
  columns_.insert(columns_.begin() + position, column);
  // The columns behind the new one move up by one: inserting at 1 among three columns gives the
  // former 1 and 2 the indexes 2 and 3.
  for (int i = position + 1; i < GetColumnCount(); ++i) columns_[static_cast<std::size_t>(i)]->SetIndex(i);
  column->DefineSubItem(true);
  // A column of negative width is defined but not activated, which keeps it hidden. The display
  // place cannot lie beyond the shown columns: appending at position 4 when only 2 of the 4
  // existing columns are shown gives min(4, 2) = 2, the place after the last shown one.
  if (width >= 0) grid->ActivateSubItem(position, std::min(position, grid->GetActiveSubItemCount()));
  // The entry row's cell of the new column starts empty.
  if (type == DataType_Bool)
    grid->SetItemCheck(-1, position, 0);
  else
    grid->SetItemText(-1, position, "");
  return column;
}

bool CTabuListView::DeleteColumn(int index) {
  CTabuColumn* column = GetColumn(index);
  if (column == nullptr) return false;
  // The column lets go of the view before its sub-item disappears, so an outside holder's object
  // no longer acts on a sub-item that now belongs to another column. Do not use the pointer after
  // the release.
  column->Detach();
  column->Release();
  GetGrid()->DeleteSubItem(index);
  columns_.erase(columns_.begin() + index);
  // The column that moved into the gap needs its new number too, so this starts at index itself:
  // after deleting 1 of four columns, the former 2 and 3 become 1 and 2.
  for (int i = index; i < GetColumnCount(); ++i) columns_[static_cast<std::size_t>(i)]->SetIndex(i);
  return true;
}

CTabuColumn* CTabuListView::GetColumn(int index) const {
  return index >= 0 && index < GetColumnCount() ? columns_[static_cast<std::size_t>(index)] : nullptr;
}

// --------------------------------------------------------------- rows

CTabuRow* CTabuListView::RowOfItem(int item) const {
  // Negative items, such as the entry row's -1, have no row object. An item whose user value is 0
  // also gives null.
  return item >= 0 ? reinterpret_cast<CTabuRow*>(GetGrid()->GetItemData(item)) : nullptr;
}

int CTabuListView::GetRowCount() const { return GetGrid() != nullptr ? GetGrid()->GetItemCount() : 0; }

int CTabuListView::GetSelectedCount() const {
  return GetGrid() != nullptr ? static_cast<int>(GetGrid()->GetSelectionList().size()) : 0;
}

std::vector<int> CTabuListView::SelectedPositions() const {
  std::vector<int> positions;
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr) return positions;
  // The selection list holds item numbers, which differ from display positions once the list is
  // sorted, so each one is converted.
  for (int item : grid->GetSelectionList())
    if (item >= 0) positions.push_back(grid->ItemToRow(item));
  return positions;
}

// Needs a created grid, which it does not check. Item -1 reads the entry row. For a check box only
// state 1 counts as "true"; every other state reads as "false".
std::string CTabuListView::CellText(int item, int subItem) const {
  const CTabuColumn* column = GetColumn(subItem);
  if (column != nullptr && column->rules().dataType() == DataType_Bool)
    return GetGrid()->GetItemCheck(item, subItem) == 1 ? "true" : "false";
  return GetGrid()->GetItemText(item, subItem);
}

CTabuRow* CTabuListView::GetRow(int position) const {
  // The range check comes before RowToItem and also covers a missing grid, because the row count
  // is then 0. DeleteRow and CopyRow rely on this null result.
  if (position < 0 || position >= GetRowCount()) return nullptr;
  return RowOfItem(GetGrid()->RowToItem(position));
}

CTabuRow* CTabuListView::InsertRow(int position, bool select) {
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr || columns_.empty()) return nullptr;
  position = std::clamp(position, 0, grid->GetItemCount());
  com::ComObject<CTabuRow>* row = nullptr;
  if (FAILED(com::ComObject<CTabuRow>::CreateInstance(&row))) return nullptr;
  row->AddRef();
  const int item = grid->InsertItem(position, "");
  // When the grid refuses the item, the reference just taken is given back, as no item will hold
  // it.
  if (item < 0) {
    row->Release();
    return nullptr;
  }
  // The cast to CTabuRow* comes before the one to a number because RowOfItem turns the number
  // straight back into that type.
  grid->SetItemData(item, reinterpret_cast<LPARAM>(static_cast<CTabuRow*>(row)));
  // This also attaches the new row itself, giving it its view and item number, so it has to follow
  // SetItemData and precede the colouring below.
  RenumberRows(item);
  for (int c = 0; c < GetColumnCount(); ++c) {
    const CTabuColumn* column = columns_[static_cast<std::size_t>(c)];
    // A negative colour means the column sets none.
    if (column->bkColor() >= 0) row->ApplyColor(true, c, -1);
    if (column->textColor() >= 0) row->ApplyColor(false, c, -1);
    if (c == 0) continue;  // column 0 keeps the text of the insertion
    if (column->rules().dataType() == DataType_Bool)
      grid->SetItemCheck(item, c, 0);
    else
      grid->SetItemText(item, c, (column->rules().columnType() & ColumnType_Required) ? CColumnRules::kRequiredMarker : "");
  }
  if (select) {
    // The display row is asked for again from the item, since that is what SelectRows counts in.
    // Its last argument, false here, keeps the notifications back.
    const int shown = grid->ItemToRow(item);
    grid->ClearSelection();
    grid->SelectRows(shown, shown, true, false, false, false);
    grid->EnsureVisible(item, false);
  }
  return row;
}

bool CTabuListView::DeleteRow(int position, bool reselect) {
  CReportCtrl* grid = GetGrid();
  CTabuRow* row = GetRow(position);
  if (row == nullptr) return false;
  const int item = grid->RowToItem(position);
  // A mismatch means that a renumbering was missed. It is only logged; the deletion goes on with
  // the grid's number.
  if (row->itemNumber() != item)
    zel::CMonitor::getMonitor()->send(zel::LEVEL_WARNING,
                                      "CTabuListView::DeleteRow - items numbers different: " + std::to_string(item) +
                                          " - " + std::to_string(row->itemNumber()));
  // tabRow_ holds no reference of its own, so it must be cleared before the release or it would
  // point at a dead row.
  if (row == tabRow_) tabRow_ = nullptr;
  row->Detach();
  row->Release();
  grid->DeleteItem(item);
  // The items behind the deleted one move down: after deleting item 2 of five, items 3 and 4
  // become 2 and 3.
  RenumberRows(item);
  if (reselect && grid->GetItemCount() > 0) {
    // The row that moved up into the gap is selected, or the new last one: deleting position 4 of
    // five rows gives min(4, 3) = 3. An emptied list selects nothing.
    const int now = std::min(position, grid->GetItemCount() - 1);
    grid->EnsureVisible(grid->RowToItem(now), false);
    grid->ClearSelection();
    grid->SelectRows(now, now, true, false, false, true);
  }
  return true;
}

int CTabuListView::CopyRow(int position) {
  CTabuRow* source = GetRow(position);
  if (source == nullptr) return -1;
  const int at = GetRowCount();
  CTabuRow* copy = InsertRow(at, true);
  if (copy == nullptr) return -1;
  for (int c = 0; c < GetColumnCount(); ++c) {
    com::Variant value;
    // The values travel through the rows' own properties, not as raw grid text, so check boxes and
    // typed cells take the same path as values set by the host.
    source->get_Value(c, &value);
    copy->put_Value(c, value);
  }
  CReportCtrl* grid = GetGrid();
  const int shown = grid->ItemToRow(copy->itemNumber());
  grid->EnsureVisible(copy->itemNumber(), false);
  // InsertRow selected the new row silently. Selecting it again with notifications, after the
  // cells are filled, lets a handler read the finished copy.
  grid->SelectRows(shown, shown, true, true, false, true);
  return at;
}

void CTabuListView::ReleaseAllRows() {
  tabRow_ = nullptr;
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr) return;
  for (int item = 0; item < grid->GetItemCount(); ++item) {
    if (CTabuRow* row = RowOfItem(item)) {
      // The user value is cleared before the release, so RowOfItem gives null instead of a dead
      // pointer. The items themselves stay; DeleteAll removes them afterwards.
      grid->SetItemData(item, 0);
      row->Detach();
      row->Release();
    }
  }
}

bool CTabuListView::DeleteAll() {
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr) return false;
  // The result tells whether every item had a row object, and everything is removed either way.
  // The check has to run before ReleaseAllRows, which clears the pointers it looks at. An empty
  // list gives true.
  bool complete = true;
  for (int position = grid->GetItemCount() - 1; position >= 0; --position)
    if (GetRow(position) == nullptr) complete = false;
  ReleaseAllRows();
  grid->DeleteAllItems();
  return complete;
}

void CTabuListView::RenumberRows(int fromItem) {
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr) return;
  // Attach sets the view as well as the number, so repeating it for a row that already fits
  // changes neither.
  for (int item = std::max(fromItem, 0); item < grid->GetItemCount(); ++item)
    if (CTabuRow* row = RowOfItem(item)) row->Attach(this, item);
}

bool CTabuListView::SelectRow(int position, bool notify) {
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr) return false;
  // The selection is cleared before the range check, so a position such as -1 serves to deselect
  // everything and still returns false.
  grid->ClearSelection();
  if (position < 0 || position >= grid->GetItemCount()) return false;
  grid->EnsureVisible(grid->RowToItem(position), false);
  grid->SelectRows(position, position, true, false, false, notify);
  return true;
}

// ------------------------------------------------- focus and switches

CTabuColumn* CTabuListView::GetFocusedColumn() const {
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr || grid->GetFocusColumn() < 0) return nullptr;
  // The grid counts its focus in shown columns, the list in sub-items. With column 0 hidden and
  // the rest in order, focus column 0 is column 1 of the list.
  return GetColumn(grid->GetSubItemOfColumn(grid->GetFocusColumn()));
}

bool CTabuListView::SetFocusedColumn(int index) {
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr || GetColumn(index) == nullptr) return false;
  grid->AdjustFocus(grid->GetFocusRow(), grid->GetColumnOfSubItem(index));
  return true;
}

void CTabuListView::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  for (CTabuColumn* column : columns_) column->SetReadOnlySwitch(readOnly);
}

void CTabuListView::AutoSizeColumn(int index, const std::string& text) {
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr || GetColumn(index) == nullptr) return;
  // The text's width in pixels plus 4 is a lower limit, and the column only ever grows: a 96-pixel
  // text needs 100, so a width of 80 becomes 100 while 120 stays.
  const int needed = QFontMetrics(grid->GetGridFont()).horizontalAdvance(QString::fromStdString(text)) + 4;
  if (grid->GetSubItemWidth(index) < needed) grid->SetSubItemWidth(index, needed);
}

// ------------------------------------------------------------ sorting

int CTabuListView::CompareItems(int subItem, int item1, int item2) {
  // Both arguments are item numbers, not display positions. An unknown column makes every pair
  // equal.
  const CTabuColumn* column = GetColumn(subItem);
  if (column == nullptr) {
    LogError("CTabuListView::CompareItems - column not found");
    return 0;
  }
  // Both texts are cut to the grid's text limit first, so a difference beyond MaxTextBytes does
  // not affect the order.
  return column->rules().CompareTexts(CellText(item1, subItem).substr(0, CReportCtrl::MaxTextBytes),
                                     CellText(item2, subItem).substr(0, CReportCtrl::MaxTextBytes));
}

// ------------------------------------------------------ notifications

std::intptr_t CTabuListView::Notify(GridNmhdr* header) {
  if (header == nullptr) return 0;
  // The code decides which larger structure the header starts, so each cast must match the
  // structure the grid sends with that code.
  switch (header->code) {
    case RVN_COLUMNCLICK: {
      // Sorting by a header click only for sortable columns.
      const CTabuColumn* column = GetColumn(reinterpret_cast<GridColumnNotify*>(header)->iSubItem);
      // The answer 1 holds the sort back and 0 lets the grid go on; an unknown column also gives
      // 0.
      return column != nullptr && !(column->rules().columnType() & ColumnType_Sort) ? 1 : 0;
    }
    case RVN_ITEMEDITBEGIN: return OnBeginEdit(*reinterpret_cast<GridEditNotify*>(header));
    case RVN_ITEMEDITEND: return OnEndEdit(*reinterpret_cast<GridEditNotify*>(header));
    case RVN_KEYDOWN: return OnKeyDown(*reinterpret_cast<GridNotify*>(header));
    case RVN_DRAWPREVIEW: OnDrawPreview(*reinterpret_cast<GridPreviewNotify*>(header)); return 0;
    case RVN_ITEMCLICK: case RVN_ITEMDBLCLICK: case RVN_ITEMRIGHTCLICK: case RVN_SELECTIONCHANGING:
    case RVN_SELECTIONCHANGED: case RVN_FOCUSCHANGED: case RVN_HSCROLL: case RVN_VSCROLL: case RVN_ENDSORT:
    case RVN_PREVENTBUTTON: case RVN_BUTTONPRESSED:
      return OnNotify(*reinterpret_cast<GridNotify*>(header));
    default:
      return 0;
  }
}

// The grid's notifications become the control's events; the host's answer
// (its pResult) is the notification's result.
std::intptr_t CTabuListView::OnNotify(GridNotify& n) {
  CReportCtrl* grid = GetGrid();
  if (control_ == nullptr || grid == nullptr) return 0;
  // Negative items pass through unchanged, so the host sees the entry row as -1. In the focus,
  // scroll and end-of-sort codes iItem is no item number, and those cases use n.iItem directly
  // instead of this value.
  const LONG position = n.iItem >= 0 ? grid->ItemToRow(n.iItem) : n.iItem;
  BOOL answer = FALSE;
  switch (n.hdr.code) {
    case RVN_ITEMCLICK:
      // A click in the entry row (item -1) fires no event but can still toggle a check box there.
      // For other rows the host is asked first, and an answer of TRUE stops the toggle. EditCell
      // counts in display rows and columns, hence the conversions.
      if (n.iItem >= 0 && n.iSubItem >= 0) control_->Fire_ItemClick(position, n.iSubItem, &answer);
      // A click on a check box edits it (the grid never edits such a cell).
      if (answer == FALSE && n.iItem >= -1 && n.iSubItem >= 0 && (n.nFlags & GHT_CHECK))
        EditCell(n.iItem >= 0 ? position : -1, grid->GetColumnOfSubItem(n.iSubItem), 1);
      break;
    case RVN_ITEMDBLCLICK:
      if (n.iItem < 0 || n.iSubItem < 0) return 0;
      control_->Fire_ItemDblClick(position, n.iSubItem, &answer);
      break;
    case RVN_ITEMRIGHTCLICK: {
      if (n.iItem < 0 || n.iSubItem < 0) {
        control_->Fire_ItemRightClick(-1, -1, n.point.x(), n.point.y(), &answer);
        break;
      }
      const int row = grid->ItemToRow(n.iItem);
      const int place = grid->GetColumnOfSubItem(n.iSubItem);
      // A right click on an unselected row makes it the only selected one; inside an existing
      // selection, the selection stays as it is.
      if (!(grid->GetRowState(row) & GIS_SELECTED)) SelectRow(row, true);
      if (grid->GetFocusRow() != row || grid->GetFocusColumn() != place) grid->AdjustFocus(row, place);
      control_->Fire_ItemRightClick(row, place, n.point.x(), n.point.y(), &answer);
      break;
    }
    case RVN_SELECTIONCHANGING: control_->Fire_SelectionChanging(position, &answer); break;
    case RVN_SELECTIONCHANGED: control_->Fire_SelectionChanged(position, &answer); break;
    case RVN_FOCUSCHANGED: {
      // The grid reports the focus as a display row and column.
      control_->Fire_HScroll(grid->GetScrollPos(SB_HORZ));
      control_->Fire_VScroll(grid->GetScrollPos(SB_VERT));
      const int subItem = n.iSubItem >= 0 ? grid->GetSubItemOfColumn(n.iSubItem) : -1;
      control_->Fire_FocusChanged(n.iItem, subItem, &answer);
      break;
    }
    case RVN_HSCROLL: control_->Fire_HScroll(n.iItem); break;
    case RVN_VSCROLL: control_->Fire_VScroll(n.iItem); break;
    case RVN_ENDSORT:
      // The numbers are put right before the event, so a handler that reads rows finds each one at
      // its new item.
      RenumberRows();
      control_->Fire_SortChanged(n.iItem >= 0 ? grid->GetSubItemOfColumn(n.iItem) : -1);
      break;
    case RVN_PREVENTBUTTON: control_->Fire_PreventButton(position, n.iSubItem, &answer); break;
    case RVN_BUTTONPRESSED: control_->Fire_ButtonPressed(position, n.iSubItem, &answer); break;
    default: break;
  }
  // Any non-zero answer becomes 1. Events without an answer, such as scrolling and the changed
  // sort, leave it FALSE and give 0.
  return answer != FALSE ? 1 : 0;
}

// -------------------------------------------------------- header menu

std::string CTabuListView::MenuHeaderText(int column) {
  CTabuColumn* c = GetColumn(column);
  if (c == nullptr) return {};
  BSTR text = nullptr;
  c->get_HeaderText(&text);
  std::string result = com::BstrToUtf8(text);
  // The getter hands over a string that the caller must free, hence the copy first. If it set
  // nothing, text is still null, which SysFreeString accepts.
  SysFreeString(text);
  return result;
}

bool CTabuListView::MenuIsVisible(int column) {
  CTabuColumn* c = GetColumn(column);
  return c != nullptr && c->IsVisibleNow();
}

void CTabuListView::MenuSetVisible(int column, bool visible) {
  // The menu uses the same property as the host, so both ways of showing or hiding a column behave
  // alike.
  if (CTabuColumn* c = GetColumn(column)) c->put_Visible(visible ? TRUE : FALSE);
}

bool CTabuListView::MenuIsRequired(int column) {
  CTabuColumn* c = GetColumn(column);
  return c != nullptr && (c->rules().columnType() & ColumnType_Required);
}

void CTabuListView::MenuStoreProfile(int column, const std::string& section) {
  // The profile is opened for this one column and closed on return; the section comes from the
  // caller, not from profileSection_.
  hmqt::Profile profile(kTabuloProfileKey);
  if (CTabuColumn* c = GetColumn(column)) c->StoreProfile(profile, section);
}

void CTabuListView::MenuResetSettings(int column) {
  if (CTabuColumn* c = GetColumn(column)) c->ResetSettings();
}

}  // namespace tabulo
