// The list view's cell editing, entry row, row commands and keys: what
// happens between the grid's begin- and end-edit notifications, how the
// entry row becomes a row on Enter, the five commands of the button bar
// (each asked of the host first, reported after) and the keys the view
// takes before the grid.
#include <algorithm>

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include "CTabuColumn.h"
#include "CTabuListFrame.h"
#include "CTabuListView.h"
#include "CTabuRow.h"
#include "CTabuloCtrl.h"
#include "CTabuloExportDialog.h"
#include "com/Bstr.h"
#include "guikit/CPatternEdit.h"
#include "hmqt/Runners.h"
#include "tabulo/grid/CGridInPlaceEdit.h"
#include "tabulo/grid/CReportCtrl.h"

using guikit::CPatternEdit;

namespace tabulo {

namespace {
bool IsReadOnlyColumn(CTabuColumn* column) {
  BOOL readOnly = TRUE;
  column->IsReadOnly(&readOnly);
  return readOnly != FALSE;
}
bool IsRequired(const CTabuColumn* column) { return (column->rules().columnType() & ColumnType_Required) != 0; }
bool IsBool(const CTabuColumn* column) { return column->rules().dataType() == DataType_Bool; }

// The text of an edit notification: a check box's state, else the
// editor's text.
std::string EditText(const CTabuListView& view, const CTabuColumn* column, const GridEditNotify& n) {
  if (IsBool(column)) return view.CellText(n.iItem, n.iSubItem);
  return n.pszText != nullptr ? n.pszText : "";
}


// A column limit as a number; fallback when it is empty or not a number.
template <class T>
T Limit(const VARIANT& limit, VARTYPE vt, T fallback) {
  if (limit.vt == VT_EMPTY || limit.vt == VT_NULL) return fallback;
  com::Variant v;
  if (FAILED(v.ChangeType(vt, &limit))) return fallback;
  if constexpr (std::is_same_v<T, double>)
    return v.dblVal;
  else
    return static_cast<T>(v.lVal);
}

// The validating edit's input type and limits for the column's data type.
void ConfigureEdit(CPatternEdit& edit, const CColumnRules& rules) {
  constexpr int kIntMin = -2147483647 - 1, kIntMax = 2147483647;
  switch (rules.dataType()) {
    case DataType_I2:
    case DataType_I4:
      edit.SetType(8);
      edit.SetIntRange(Limit(rules.minValue(), VT_I4, kIntMin), Limit(rules.maxValue(), VT_I4, kIntMax));
      break;
    case DataType_Number:
      edit.SetType(1);
      edit.SetIntRange(0, Limit(rules.maxValue(), VT_I4, kIntMax));
      break;
    case DataType_R4:
    case DataType_R8:
      edit.SetType(4, static_cast<int>(rules.decimals()));
      edit.SetDoubleRange(Limit(rules.minValue(), VT_R8, -3.4028234663852886e+38),
                          Limit(rules.maxValue(), VT_R8, 3.4028234663852886e+38));
      break;
    case DataType_Date: edit.SetType(16); break;
    case DataType_Time: edit.SetType(32); break;
    default:
      if (const int limit = Limit(rules.maxValue(), VT_I4, 0); limit > 0) edit.setMaxLength(limit);
      break;
  }
}
}  // namespace

int CTabuListView::PositionOfItem(int item) const { return item >= 0 ? GetGrid()->ItemToRow(item) : item; }

int CTabuListView::FirstEditableColumn() const {
  for (int c = 0; c < GetColumnCount(); ++c)
    if (!IsReadOnlyColumn(GetColumn(c))) return c;
  return -1;
}

// ------------------------------------------------------------ editing

std::intptr_t CTabuListView::OnBeginEdit(GridEditNotify& n) {
  CReportCtrl* grid = GetGrid();
  CTabuColumn* column = GetColumn(n.iSubItem);
  if (column == nullptr) return 0;
  const CColumnRules& rules = column->rules();
  std::string text = EditText(*this, column, n);
  if (!IsBool(column) && IsRequired(column) && text == CColumnRules::kRequiredMarker) {
    text.clear();
    n.pszText = "";
  }
  const std::string shown = text;
  com::Variant value = rules.TextToValue(rules.StripUnit(text));
  BOOL answer = FALSE;
  if (control_ != nullptr) control_->Fire_ItemEditBegin(PositionOfItem(n.iItem), n.iSubItem, value, &answer);
  // A veto, or a read-only column outside the entry row: the non-zero
  // answer without an editor tells the grid to edit nothing.
  if (answer != FALSE || (n.iItem != -1 && IsReadOnlyColumn(column))) return 1;

  switch (rules.dataType()) {
    case DataType_Bool: {
      // No editor: the box toggles, and stays toggled whatever the host
      // answers to ItemEditEnd.
      const bool wasSet = grid->GetItemCheck(n.iItem, n.iSubItem) == 1;
      grid->SetItemCheck(n.iItem, n.iSubItem, wasSet ? 0 : 1);
      com::Variant toggled;
      toggled.vt = VT_BOOL;
      toggled.boolVal = wasSet ? 0 : 1;
      BOOL ignored = FALSE;
      if (control_ != nullptr) control_->Fire_ItemEditEnd(PositionOfItem(n.iItem), n.iSubItem, toggled, &ignored);
      return 1;
    }
    case DataType_Option:
    case DataType_StrictOption: {
      QRect rect;
      if (!grid->GetItemRect(n.iItem, n.iSubItem, rect, 0)) return 1;
      auto* combo = new CGridInPlaceCombo(n.iItem, n.iSubItem, grid);
      combo->setEditable(rules.dataType() == DataType_Option);
      LONG minWidth = -1;
      column->get_MinListWidth(&minWidth);
      combo->SetMinListWidth(minWidth);
      int match = -1;
      for (const std::string& option : column->options()) {
        combo->addItem(QString::fromStdString(option));
        if (match < 0 && QString::fromStdString(option).startsWith(QString::fromStdString(shown), Qt::CaseInsensitive))
          match = combo->count() - 1;
      }
      combo->setCurrentIndex(match);
      if (combo->isEditable()) combo->setEditText(QString::fromStdString(shown));
      combo->setFont(grid->GetGridFont());
      combo->setGeometry(rect);
      combo->show();
      combo->StartWithKey(n.nKey);
      n.hWnd = combo;
      break;
    }
    default: {
      QRect rect;
      if (!grid->GetItemRect(n.iItem, n.iSubItem, rect, 3)) return 1;
      auto* edit = new CGridInPlaceEdit(n.iItem, n.iSubItem, grid);
      ConfigureEdit(*edit, rules);
      // The text as shown, unit included, when the input type takes it; a
      // numeric cell with a unit therefore opens empty.
      if (edit->IsValid(shown)) edit->setText(QString::fromStdString(shown));
      edit->setFont(grid->GetGridFont());
      edit->setGeometry(rect);
      edit->show();
      edit->StartWithKey(n.nKey);
      n.hWnd = edit;
      break;
    }
  }
  openEditor_ = n.hWnd;
  n.hWnd->installEventFilter(this);
  return 1;
}

std::intptr_t CTabuListView::OnEndEdit(GridEditNotify& n) {
  openEditor_ = nullptr;
  CReportCtrl* grid = GetGrid();
  CTabuColumn* column = GetColumn(n.iSubItem);
  if (column == nullptr) return 0;
  // Escape discards the edit: the cell keeps its text and the host hears
  // nothing.
  if (n.nKey == VK_ESCAPE) return 1;
  const CColumnRules& rules = column->rules();
  std::string text = EditText(*this, column, n);
  // A formula ("=2*3,5") ends as its value.
  if (auto* edit = dynamic_cast<CPatternEdit*>(n.hWnd); edit != nullptr && !IsBool(column) && edit->IsFormula())
    text = edit->EvaluateFormula();
  com::Variant value = rules.TextToValue(rules.StripUnit(text));
  BOOL answer = FALSE;
  if (control_ != nullptr) control_->Fire_ItemEditEnd(PositionOfItem(n.iItem), n.iSubItem, value, &answer);
  if (answer != FALSE) return 1;
  std::string normalised;
  if (!rules.ValueToText(value, normalised)) normalised.clear();
  // A required cell refuses an empty text (the entry row takes it).
  if (n.iItem == -1 || !IsRequired(column) || !normalised.empty()) {
    if (rules.columnType() & ColumnType_Autowidth) AutoSizeColumn(n.iSubItem, normalised);
    if (IsBool(column))
      grid->SetItemCheck(n.iItem, n.iSubItem, normalised == "true" ? 1 : 0);
    else
      grid->SetItemText(n.iItem, n.iSubItem, normalised.c_str());
  }
  return 1;
}

bool CTabuListView::EditCell(int row, int place, unsigned key) {
  CReportCtrl* grid = GetGrid();
  const int item = grid->RowToItem(row);
  const int subItem = grid->GetSubItemOfColumn(place);
  CTabuColumn* column = GetColumn(subItem);
  if (column == nullptr || item < -1) return false;
  if (!IsBool(column)) return grid->EditItem(row, place, key) != 0;
  // The grid never edits a cell with a check box; the view runs the same
  // begin-edit steps for it, which toggle the box.
  GridEditNotify n;
  n.hdr.hwndFrom = grid;
  n.hdr.code = RVN_ITEMEDITBEGIN;
  n.iItem = item;
  n.iSubItem = subItem;
  n.nKey = key;
  OnBeginEdit(n);
  return true;
}

bool CTabuListView::EditEmptyRequiredCell(int row) {
  CReportCtrl* grid = GetGrid();
  const int item = grid->RowToItem(row);
  for (int c = 0; c < GetColumnCount(); ++c) {
    const CTabuColumn* column = GetColumn(c);
    const int place = grid->GetColumnOfSubItem(c);
    if (!IsRequired(column) || IsBool(column) || place < 0 || !grid->GetItemText(item, c).empty()) continue;
    grid->AdjustFocus(row, place);
    grid->EditItem(row, place, VK_RETURN);
    return true;
  }
  return false;
}

std::intptr_t CTabuListView::OnEntryRowEnter() {
  // An empty required cell of the entry row is edited first.
  if (EditEmptyRequiredCell(-1)) return 1;
  const int position = GetRowCount();
  CTabuRow* row = InsertRow(position, true);
  if (row == nullptr) return 1;
  for (int c = 0; c < GetColumnCount(); ++c) {
    const CTabuColumn* column = GetColumn(c);
    const std::string text = CellText(-1, c);
    com::Variant value = column->rules().TextToValue(column->rules().StripUnit(text));
    row->put_Value(c, value);
  }
  BOOL answer = FALSE;
  if (control_ != nullptr) control_->Fire_RowInserted(position, &answer);
  return 1;
}

std::intptr_t CTabuListView::OnKeyDown(GridNotify& n) {
  CReportCtrl* grid = GetGrid();
  if (n.nKeys == VK_RETURN && n.iItem == -1 && (grid->GetStyle() & GS_EDITROW)) return OnEntryRowEnter();
  if (n.nKeys == VK_DELETE && n.iItem >= 0 && !readOnly_) DeleteRows();
  return 0;
}

void CTabuListView::OnDrawPreview(GridPreviewNotify& n) {
  CReportCtrl* grid = GetGrid();
  if (n.pDC == nullptr) return;
  const QRect area = n.rcItem.adjusted(40, 2, 0, -2);
  const bool active = (n.nState & GIS_SELECTED) && grid->HasFocus();
  n.pDC->save();
  n.pDC->setPen(active ? grid->Colors().highlightText : grid->Colors().highlight);
  n.pDC->setFont(grid->GetGridFont());
  const QString text = QFontMetrics(grid->GetGridFont()).elidedText(QStringLiteral("Preview"), Qt::ElideRight,
                                                                     std::max(area.width(), 0));
  n.pDC->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs, text);
  n.pDC->restore();
}

// ------------------------------------------------------------ commands

bool CTabuListView::IsCommandEnabled(int command) const {
  const std::vector<int> selected = SelectedPositions();
  switch (command) {
    case ID_ENTRY_NEW: return openEditor_ == nullptr;
    case ID_ENTRY_DELETE:
    case ID_ENTRY_COPY: return !selected.empty();
    case ID_ENTRY_UP: return selected.size() == 1 && selected[0] > 0;
    case ID_ENTRY_DOWN: return selected.size() == 1 && selected[0] < GetRowCount() - 1;
    default: return false;
  }
}

void CTabuListView::RunCommand(int command) {
  switch (command) {
    case ID_ENTRY_NEW: NewRow(); break;
    case ID_ENTRY_DELETE: DeleteRows(); break;
    case ID_ENTRY_COPY: CopyRows(); break;
    case ID_ENTRY_UP: MoveRow(true); break;
    case ID_ENTRY_DOWN: MoveRow(false); break;
    default: break;
  }
}

void CTabuListView::NewRow() {
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr || openEditor_ != nullptr) return;
  BOOL veto = FALSE;
  if (control_ != nullptr) control_->Fire_EntryNew(&veto);
  if (veto != FALSE) return;
  const int position = GetRowCount();
  if (InsertRow(position, true) == nullptr) return;
  veto = FALSE;
  if (control_ != nullptr) control_->Fire_RowInserted(position, &veto);
  // A veto keeps the row (selected alone, as inserted) without focus.
  if (veto != FALSE) return;
  SelectRow(position, true);
  if (const int first = FirstEditableColumn(); first >= 0) grid->AdjustFocus(position, grid->GetColumnOfSubItem(first));
  ScrollToFocusCell();
  // Only a required first column can be empty here (the later ones show
  // the marker): it opens for editing.
  EditEmptyRequiredCell(position);
}

// The selected rows are deleted from the bottom up, each asked of the host;
// before the first deletion the user confirms once.
void CTabuListView::DeleteRows() {
  std::vector<int> positions = SelectedPositions();
  if (positions.empty()) return;
  // Deleting from the highest position down keeps the others' positions
  // valid whatever order the rows were selected in.
  std::sort(positions.begin(), positions.end());
  bool asked = false;
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    BOOL veto = FALSE;
    if (control_ != nullptr) control_->Fire_EntryDelete(*it, &veto);
    if (veto != FALSE) continue;
    if (!asked) {
      asked = true;
      const CTabuloStrings german;
      const CTabuloStrings& texts = control_ != nullptr ? control_->strings() : german;
      if (hmqt::AskQuestion(this, texts.Get(IDS_CONFIRM_CAPTION), texts.Get(IDS_CONFIRM_DELETE),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    }
    DeleteRow(*it, false);
    BOOL ignored = FALSE;
    if (control_ != nullptr) control_->Fire_EntryDeleteEnd(*it, &ignored);
  }
  int p = positions.back() + 1 - static_cast<int>(positions.size());
  if (p >= GetRowCount()) --p;
  if (p >= 0) SelectRow(p, true);
}

void CTabuListView::CopyRows() {
  for (int position : SelectedPositions()) {
    BOOL veto = FALSE;
    if (control_ != nullptr) control_->Fire_EntryCopy(position, &veto);
    if (veto != FALSE) continue;
    const int copy = CopyRow(position);
    BOOL ignored = FALSE;
    if (copy >= 0 && control_ != nullptr) control_->Fire_EntryCopyEnd(copy, &ignored);
  }
}

void CTabuListView::MoveRow(bool up) {
  CReportCtrl* grid = GetGrid();
  const std::vector<int> selected = SelectedPositions();
  if (grid == nullptr || selected.size() != 1) return;
  const int p = selected[0];
  if (up ? p <= 0 : p >= GetRowCount() - 1) return;
  BOOL veto = FALSE;
  if (control_ != nullptr) (up ? control_->Fire_EntryUp(p, &veto) : control_->Fire_EntryDown(p, &veto));
  if (veto != FALSE) return;
  if (up)
    grid->MoveRowUp(p);
  else
    grid->MoveRowDown(p);
  grid->EnsureVisible(grid->RowToItem(p), false);
  BOOL ignored = FALSE;
  if (control_ != nullptr) (up ? control_->Fire_EntryUpEnd(p, &ignored) : control_->Fire_EntryDownEnd(p, &ignored));
}

// --------------------------------------------------------------- keys

std::vector<std::string> CTabuListView::RowCells(int position) const {
  std::vector<std::string> cells;
  const int item = GetGrid()->RowToItem(position);
  for (int c = 0; c < GetColumnCount(); ++c) cells.push_back(CellText(item, c));
  return cells;
}

bool CTabuListView::TabToNextCell() {
  CReportCtrl* grid = GetGrid();
  int row = grid->GetFocusRow();
  const int place = grid->GetFocusColumn();
  if (row < -1) return false;
  if (tabRow_ != nullptr && row >= 0 && row == GetRowCount() - 1 && GetRow(row) == tabRow_ &&
      RowCells(row) == tabRowCells_) {
    // Tab again on the empty row Tab appended, nothing done there since:
    // the user is done with the list. The row goes again, as the bar's
    // delete takes it (without the question: nothing was entered), and the
    // focus moves on.
    tabRow_ = nullptr;
    BOOL veto = FALSE;
    if (control_ != nullptr) control_->Fire_EntryDelete(row, &veto);
    if (veto == FALSE && DeleteRow(row, true)) {
      BOOL ignored = FALSE;
      if (control_ != nullptr) control_->Fire_EntryDeleteEnd(row, &ignored);
    }
    return false;
  }
  for (int next = place + 1; next < grid->GetActiveSubItemCount(); ++next) {
    CTabuColumn* column = GetColumn(grid->GetSubItemOfColumn(next));
    if (column != nullptr && !IsReadOnlyColumn(column)) {
      grid->AdjustFocus(row, next);
      grid->EnsureColumnVisible(next);
      return true;
    }
  }
  ++row;
  BOOL bar = FALSE;
  if (control_ != nullptr) control_->get_ButtonBar(&bar);
  if (row >= GetRowCount() && bar != FALSE) {
    NewRow();
    if (GetRowCount() <= row) return true;
    tabRow_ = GetRow(row);
    tabRowCells_ = RowCells(row);
  }
  if (row < GetRowCount()) {
    if (const int first = FirstEditableColumn(); first >= 0) grid->AdjustFocus(row, grid->GetColumnOfSubItem(first));
    SelectRow(row, true);
    ScrollToFocusCell();
    return true;
  }
  return false;
}

void CTabuListView::ScrollToFocusCell() {
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr) return;
  const int row = grid->GetFocusRow(), column = grid->GetFocusColumn();
  if (row >= 0) grid->EnsureVisible(grid->RowToItem(row), true);
  if (column >= 0) grid->EnsureColumnVisible(column);
}

bool CTabuListView::TakeKey(int key, Qt::KeyboardModifiers modifiers) {
  CReportCtrl* grid = GetGrid();
  if (grid == nullptr) return false;
  const bool ctrl = modifiers & Qt::ControlModifier;
  if (key == Qt::Key_Tab && !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)))
    return TabToNextCell();
  if (key == Qt::Key_F2 && !ctrl) {
    EditCell(grid->GetFocusRow(), grid->GetFocusColumn(), VK_RETURN);
    return true;
  }
  if (!ctrl) return false;
  switch (key) {
    // The row commands change the list: not in a read-only list.
    case Qt::Key_E: if (!readOnly_) NewRow(); return true;
    case Qt::Key_L: if (!readOnly_) DeleteRows(); return true;
    case Qt::Key_O: if (!readOnly_) MoveRow(true); return true;
    case Qt::Key_U: if (!readOnly_) MoveRow(false); return true;
    case Qt::Key_X: {
      if (control_ == nullptr) return true;
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      BOOL done = FALSE;
      control_->ExportExcel(TRUE, FALSE, com::Bstr("Tabelle"), com::Bstr(""), &done);
      QGuiApplication::restoreOverrideCursor();
      return true;
    }
    default: return false;
  }
}

bool CTabuListView::eventFilter(QObject* watched, QEvent* event) {
  // Any other key or a click in the grid touches the row Tab appended: a
  // Tab then moves on in it as in any row.
  if (watched == GetGrid() && event->type() == QEvent::MouseButtonPress) tabRow_ = nullptr;
  if (event->type() != QEvent::KeyPress) return CReportView::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == GetGrid()) {
    const int k = key->key();
    const bool tab = k == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
    if (!tab && k != Qt::Key_Shift && k != Qt::Key_Control && k != Qt::Key_Alt && k != Qt::Key_Meta) tabRow_ = nullptr;
    return TakeKey(k, key->modifiers());
  }
  if (watched == openEditor_ && key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
    // The editor ends its edit with the Tab first; then the view moves on,
    // out of the list where the Tab is not taken there.
    watched->removeEventFilter(this);
    watched->event(event);
    if (!TabToNextCell()) focusNextChild();
    return true;
  }
  return false;
}

bool CTabuListView::MenuRunExport() {
  if (control_ == nullptr) return false;
  CTabuloExportDialog dialog(this);
  if (hmqt::ExecDialog(dialog) != QDialog::Accepted) return false;
  BOOL done = FALSE;
  control_->ExportExcel(dialog.NewWorkbook() ? TRUE : FALSE, dialog.OnlySelected() ? TRUE : FALSE,
                        com::Bstr(dialog.Title()), com::Bstr(""), &done);
  return done != FALSE;
}

}  // namespace tabulo
