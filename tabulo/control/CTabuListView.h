// The list control's view: the report view's grid seen as typed columns
// (CTabuColumn) and rows (CTabuRow). The view owns one reference of every
// column (its index in the list is its grid sub-item and its Position) and
// of every row (kept as its grid item's user value). Three numberings
// exist side by side: the display position (what the control's members and
// events call a row number), the item number (the grid's item array) and
// the column index. After every insertion, deletion and sort each row's
// item number equals the index of its item (RenumberRows).
//
// The view answers the grid's notifications by firing the control's events
// and is the grid's sort handler and the header menu's owner.
#pragma once

#include <string>
#include <vector>

#include <QtCore/QPointer>

#include "tabulo.h"
#include "tabulo/grid/CHeaderMenu.h"
#include "tabulo/grid/CReportView.h"

namespace tabulo {

class CTabuColumn;
class CTabuRow;
class CTabuloCtrl;

class CTabuListView : public CReportView, public IHeaderMenuOwner, public IGridSortHandler {
 public:
  explicit CTabuListView(QWidget* parent = nullptr);
  // Lets go of every row and column (they act as ones without item).
  ~CTabuListView() override;

  void OnInitialUpdate() override;
  // The control whose events the view fires (null: none fired).
  void SetControl(CTabuloCtrl* control) { control_ = control; }

  // --- columns
  // A position beyond the count appends; a negative width defines the
  // column hidden with the absolute width.
  CTabuColumn* InsertColumn(int position, const std::string& name, int width, ::DataType type,
                            LONG columnType);
  bool DeleteColumn(int index);
  CTabuColumn* GetColumn(int index) const;
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }

  // --- rows (positions are display positions)
  // Inserts an empty row; with select it becomes the only selected row
  // (without notifications) and is scrolled into view.
  CTabuRow* InsertRow(int position, bool select);
  bool DeleteRow(int position, bool reselect);
  // Appends a copy of the row's values; the new position or -1.
  int CopyRow(int position);
  bool DeleteAll();
  CTabuRow* GetRow(int position) const;
  int GetRowCount() const;
  int GetSelectedCount() const;
  // The display positions of the selected rows in selection order (the
  // entry row left out).
  std::vector<int> SelectedPositions() const;
  // A cell as the column's rules read it: "true"/"false" for a check box,
  // else the grid's text.
  std::string CellText(int item, int subItem) const;
  // Writes each item's index into its row, from the given item on (the
  // items before a change keep their numbers).
  void RenumberRows(int fromItem = 0);
  // Clears the selection, then selects the row with the grid's
  // notifications; false outside the rows.
  bool SelectRow(int position, bool notify);

  // --- focus, switches, widths
  CTabuColumn* GetFocusedColumn() const;
  bool SetFocusedColumn(int index);
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return readOnly_; }
  void AutoSizeColumn(int index, const std::string& text);
  const std::string& ProfileSection() const { return profileSection_; }
  void SetProfileSection(const std::string& section) { profileSection_ = section; }

  // IGridSortHandler
  int CompareItems(int subItem, int item1, int item2) override;
  // IGridParent
  std::intptr_t Notify(GridNmhdr* header) override;

  // IHeaderMenuOwner
  int MenuColumnCount() override { return GetColumnCount(); }
  std::string MenuHeaderText(int column) override;
  bool MenuIsVisible(int column) override;
  void MenuSetVisible(int column, bool visible) override;
  bool MenuIsRequired(int column) override;
  std::string MenuProfileSection() override { return profileSection_; }
  void MenuStoreProfile(int column, const std::string& section) override;
  void MenuResetSettings(int column) override;
  bool MenuExportAvailable() override { return true; }
  bool MenuRunExport() override;

  // --- editing (the grid's begin- and end-edit notifications)
  // The in-place editor while one is open.
  QWidget* OpenEditor() const { return openEditor_; }

  // --- the row commands of the bar and the keys
  bool IsCommandEnabled(int command) const;
  void RunCommand(int command);
  void NewRow();
  void DeleteRows();
  void CopyRows();
  void MoveRow(bool up);
  // The view's keys before the grid's: true when the key was taken.
  bool TakeKey(int key, Qt::KeyboardModifiers modifiers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CTabuRow* RowOfItem(int item) const;
  int PositionOfItem(int item) const;
  std::intptr_t OnBeginEdit(GridEditNotify& n);
  std::intptr_t OnEndEdit(GridEditNotify& n);
  std::intptr_t OnKeyDown(GridNotify& n);
  std::intptr_t OnEntryRowEnter();
  void OnDrawPreview(GridPreviewNotify& n);
  // Starts editing the cell (a check box toggles); false when nothing
  // opened.
  bool EditCell(int row, int place, unsigned key);
  // Opens the editor on the row's first empty required cell (check boxes
  // aside; -1: the entry row); false when there is none.
  bool EditEmptyRequiredCell(int row);
  // Tab: the next editable cell, else the next row's first one; past the
  // last row (with the bar) a new row. Tab again on the row Tab appended,
  // untouched since (no other key, no click in the grid, its cells as
  // made), takes that row back and is not taken (the focus moves on to the
  // next control): false when the key goes on.
  bool TabToNextCell();
  // The focused cell scrolled into view: its row whole, its column from
  // its left edge (a new row's first cell after the list was scrolled to
  // the right or to the top).
  void ScrollToFocusCell();
  // The row's cells as shown.
  std::vector<std::string> RowCells(int position) const;
  // The first column from index 0 that is not read-only, or -1.
  int FirstEditableColumn() const;
  void ReleaseAllRows();
  std::intptr_t OnNotify(GridNotify& n);

  std::vector<CTabuColumn*> columns_;
  CTabuloCtrl* control_ = nullptr;
  bool readOnly_ = false;
  std::string profileSection_;
  QPointer<QWidget> openEditor_;
  // The row Tab appended last and its cells then (null when deleted or
  // touched).
  CTabuRow* tabRow_ = nullptr;
  std::vector<std::string> tabRowCells_;
};

}  // namespace tabulo
