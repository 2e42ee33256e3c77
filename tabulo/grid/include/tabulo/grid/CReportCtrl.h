// The report grid: a widget that holds items of cell records (image, check
// box, colours, text) in a display order, draws them below a flat header
// with an optional entry row, lets the user select rows and cells with the
// mouse and the keyboard, opens in-place editors, and tells its parent
// (IGridParent) what happens through the RVN_* notifications.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "tabulo/grid/CFlatHeaderCtrl.h"
#include "tabulo/grid/GridTypes.h"

class QScrollBar;

namespace tabulo {

class CImageList;
class CReportTipCtrl;
class CColumnChooser;

// One cell: image, check box, colours and an optional text.
struct GridCell {
  // In the four numbers -1 means not set, and IsEmpty treats every negative value that way; 0 is a
  // real value, so image 0 or colour 0 makes the cell non-empty.
  int image = -1;
  int check = -1;
  int textColor = -1;
  int bkColor = -1;
  // Kept apart from the text so that an empty string can count as a set text: hasText true with ""
  // makes IsEmpty false, while a filled text with hasText false still reads as empty.
  bool hasText = false;
  std::string text;
  bool IsEmpty() const { return image < 0 && check < 0 && textColor < 0 && bkColor < 0 && !hasText; }
};

// Everything held for one item: its cells, plus the state, preview and host value that belong to
// the item as a whole. GridItem, by contrast, carries one cell per exchange.
struct GridItemRecord {
  std::vector<GridCell> cells;
  unsigned state = 0;
  int preview = 0;
  LPARAM lParam = 0;
};

// The parent of a grid that sorts (the list view).
class IGridSortHandler {
 public:
  virtual ~IGridSortHandler() = default;
  virtual int CompareItems(int subItem, int item1, int item2) = 0;
};

// Three kinds of number run through the interface: an item is a record, a row its place in the
// display order, and a subitem a field that a header column may show. Convert with ItemToRow,
// RowToItem, GetSubItemOfColumn and GetColumnOfSubItem before passing a number on. The class has
// no Q_OBJECT and so no signals of its own; events leave through SendNotify. The header base is
// private, so outside code cannot use the grid as an IHeaderParent.
class CReportCtrl : public QWidget, private IHeaderParent {
 public:
  using CompareFunction = std::function<int(int subItem, int item1, int item2)>;
  static constexpr int DefaultColumnWidth = 200;
  static constexpr int DlgFrame = 3;  // SM_CYDLGFRAME
  static constexpr int ButtonWidth = 18;
  static constexpr int MaxTextBytes = 255;

  // The Qt parent and the receiver of notifications are separate arguments, and either may be left
  // null. The receiver is held as a plain pointer, so it has to outlive the grid or be replaced
  // through SetNotifyParent.
  explicit CReportCtrl(QWidget* parent = nullptr, IGridParent* notifyParent = nullptr, int id = 0);
  // Has to be defined where CReportTipCtrl is a complete type, because tip_ is a unique_ptr to a
  // class that is just forward declared here. Defaulting it inline would break files that include
  // this header alone.
  ~CReportCtrl() override;

  // --- window, columns, options
  void SetNotifyParent(IGridParent* parent) { notifyParent_ = parent; }
  IGridParent* GetNotifyParent() const { return notifyParent_; }
  unsigned GetStyle() const { return style_; }
  // Both arguments are masks of GS_ bits, the ones to clear first, so one call can change several
  // styles: GS_HGRID | GS_VGRID is 0x30.
  int ModifyProperty(unsigned remove, unsigned add);
  int SetOption(int option, std::intptr_t value);
  // A string literal picks this overload, because a pointer does not convert implicitly to the
  // integer of the other one.
  int SetOption(int option, const std::string& text);
  void SetRedrawFlag(bool redraw);
  void ShowScrollBar(int bar, bool show);
  int SetImageList(const CImageList* list);
  // A picture tiled behind the rows in the plain background colour (a
  // file or a Qt resource path); 0 when it cannot be loaded.
  int SetBkImage(const QString& name);
  const CImageList* GetImageList() const { return imageList_; }
  COLORREF GetColor(int index) const;
  int SetColor(int index, COLORREF color);
  int InsertColor(int index, COLORREF color);
  int DeleteColor(int index);
  int DeleteAllColors();
  int GetColorCount() const { return static_cast<int>(colors_.size()); }
  virtual void ReadSysColors();
  int GetLinesHeight(const QFont& font, int lines) const;
  int GetTextHeight(const QFont& font, const std::string& text, const QRect* rect) const;
  CFlatHeaderCtrl* GetHeaderCtrl() { return header_; }
  void SetGridFont(const QFont& font, bool redraw = true);
  const QFont& GetGridFont() const { return font_; }
  const QFont& GetBoldFont() const { return boldFont_; }

  int InsertSubItem(int index, const GridSubItem& def, bool refresh = true);
  int SetSubItem(int index, const GridSubItem& def, bool refresh = true);
  int DeleteSubItem(int index);
  void DeleteAllSubItems();
  int GetSubItemCount() const { return static_cast<int>(subItems_.size()); }
  bool GetSubItem(int index, GridSubItem& def) const;
  int ActivateSubItem(int subItem, int position);
  int DeactivateSubItem(int subItem);
  int DeactivateAllSubItems();
  int IsActiveSubItem(int subItem) const;
  int GetActiveSubItemCount() const;
  int GetSubItemOfColumn(int column) const;
  int GetColumnOfSubItem(int subItem) const;
  int GetSubItemWidth(int subItem) const;
  int SetSubItemWidth(int subItem, int width);
  int MeasureCell(int item, int subItem, QRect& rect) const;
  void UpdateColumnOrder();
  int GetTotalWidth() const { return totalWidth_; }
  // The column layout string and its storage below the profile key.
  std::string GetColumnLayout();
  int ApplyColumnLayout(const std::string& layout);
  // Set this before SaveColumnLayout or LoadColumnLayout, which work below the key; it starts out
  // empty.
  void SetProfileKey(const std::string& key) { profileKey_ = key; }
  int SaveColumnLayout(const std::string& section, const std::string& entry);
  int LoadColumnLayout(const std::string& section, const std::string& entry);
  int SetColumnChooser(CColumnChooser* chooser);
  CColumnChooser* GetColumnChooser() const { return chooser_; }
  // Callers pass the hdr member of a larger record. The receiver sees from the code which record
  // it heads and casts back, so code and record type must match.
  virtual std::intptr_t SendNotify(GridNmhdr* header);
  // The arguments after the code correspond to iItem, iSubItem, nState and lParam of GridNotify.
  // Mouse keys and position have no argument here; HitNotify takes those.
  std::intptr_t Notify(int code, int item, int subItem, unsigned state, LPARAM data);
  int GetRowHeight() const { return rowHeight_; }
  void SetRowHeight(int height);
  int GetMargin() const { return margin_; }
  int GetCheckWidth() const { return checkWidth_; }
  unsigned GetNotifyMask() const { return notifyMask_; }
  const std::string& GetEmptyText() const { return emptyText_; }
  Qt::PenStyle GetGridPenStyle() const { return gridPen_; }
  // Static, so the separator cannot differ from one grid to another, unlike the options kept in
  // members.
  static char GetSeparator();

  // --- items and cells
  int GetItem(GridItem* item);
  // The mask of the item tells which of its fields count, as a combination of GIF_ bits: text and
  // image together are 0x05.
  int SetItem(const GridItem* item);
  int GetItemText(int item, int subItem, char* buffer, int size);
  std::string GetItemText(int item, int subItem);
  int SetItemText(int item, int subItem, const char* text);
  int GetItemImage(int item, int subItem);
  int SetItemImage(int item, int subItem, int image);
  int GetItemCheck(int item, int subItem);
  int SetItemCheck(int item, int subItem, int check);
  LPARAM GetItemData(int item);
  int SetItemData(int item, LPARAM data);
  int InsertItem(const GridItem* item);
  int InsertItem(int index, const char* text, int image = -1, int check = -1, int textColor = -1);
  // A bare nullptr fits both this overload and the one taking a GridItem, so such a call does not
  // compile; cast it to the type meant.
  int InsertItem(const char* text, int image = -1, int check = -1, int textColor = -1);
  int DeleteItem(int item);
  int DeleteAllItems();
  // Answers from itemCount_, not from the size of items_, so code that changes the records has to
  // keep the counter right as well.
  int GetItemCount() const { return itemCount_; }
  int SetItemCount(int count);
  int ItemToRow(int item);
  int RowToItem(int row) const;
  // Hands out the live vector by reference. Take a copy before calling anything that sorts,
  // inserts, deletes or moves rows while walking it.
  const std::vector<int>& GetRowOrder() const { return order_; }
  int SetRowOrder(const std::vector<int>& order);
  int MoveRowUp(int row);
  int MoveRowDown(int row);
  int FindItem(const GridFindInfo* info, int subItem, int start);
  int SortItems(int subItem, bool ascending);
  int ReSort();
  int SortAllColumns(bool ascending);
  void SetSortHandler(IGridSortHandler* handler) { sortHandler_ = handler; }
  IGridSortHandler* GetSortHandler() const { return sortHandler_; }
  // The function is stored in the grid, so whatever it captures by reference must live until it is
  // replaced or the grid is gone.
  void SetCompareFunction(CompareFunction f) { compare_ = std::move(f); }
  virtual int CompareItems(int subItem, int item1, int item2);
  virtual int CompareItemInfo(const GridItem* a, const GridItem* b);
  int GetRowState(int row);
  int SetRowState(int row, unsigned state, unsigned mask);
  void FlushCachedItem(int item);
  void InvalidateCacheItem(int item);
  // A reference to the live selection. Loops that select, deselect or delete on the way should run
  // over a copy, since those calls can change the vector under them.
  const std::vector<int>& GetSelectionList() const { return selection_; }

  // --- layout and painting
  void Layout(int cx, int cy);
  int GetScrollPos(int bar, bool track = false) const;
  void ScrollTo(int bar, int position);
  // Both output pointers may be null; GetVisibleRowCount relies on that when it asks for the bare
  // number.
  int GetVisibleRows(bool completeOnly, int* first = nullptr, int* last = nullptr, bool backwards = false) const;
  int GetVisibleRowCount(bool completeOnly) const { return GetVisibleRows(completeOnly); }
  int IsItemVisible(int item, bool completeOnly);
  int EnsureVisible(int item, bool completeOnly);
  void EnsureColumnVisible(int column);
  int GetRowRect(int row, int column, QRect& rect, bool part) const;
  int GetItemRect(int item, int subItem, QRect& rect, int part);
  // The default -2 lies outside the item numbers, so the method can tell a missing end from a
  // given one, and -1 stays free for another meaning.
  void RedrawItem(int item, int last = -2);
  void RedrawRows(int first, int last = -2, bool update = false);
  // Painter and clip come in as arguments, so the drawing is not tied to a paint event of the
  // widget.
  void Paint(QPainter& p, const QRect& clip);
  QRect GetItemsRect() const { return itemsRect_; }
  QRect GetEditRowRect() const { return editRowRect_; }
  QRect GetHeaderRect() const { return headerRect_; }
  QScrollBar* HorizontalBar() const { return hBar_; }
  QScrollBar* VerticalBar() const { return vBar_; }

  // --- input, selection, focus
  int HitTest(GridHitInfo* info);
  // Works on rows, while SelectItem and SelectItems take item numbers; after a sort the same
  // number can mean different records in the two. Four bools follow each other here, so check
  // their order at each call.
  int SelectRows(int first, int last, bool select, bool keepOthers, bool toggle, bool notify);
  int SelectItem(int item, bool keep);
  int SelectItems(const int* items, int count, bool keep);
  int SelectMatchingItems(int subItem, const std::string& pattern, bool keep);
  int SelectItemsUpToData(int subItem, LPARAM value, bool keep);
  void ClearSelection();
  void InvertSelection();
  void SelectAll();
  int GetFirstSelectedItem();
  // Continues the walk begun with GetFirstSelectedItem: pass the item found last to get the next
  // one.
  int GetNextSelectedItem(int after);
  int AdjustFocus(int row, int column);
  // Gives display positions, not item and subitem numbers. Both are -1 until a focus has been set.
  void GetFocusedCell(int& row, int& column) const {
    row = focusRow_;
    column = focusColumn_;
  }
  int GetFocusRow() const { return focusRow_; }
  int GetFocusColumn() const { return focusColumn_; }
  bool HasFocus() const { return hasFocus_; }
  int GetAnchor() const { return anchor_; }
  void DrawButton(int state);
  void HideButton();
  int ButtonHitTest(const QPoint& global) const;
  QRect GetButtonRect() const { return buttonRect_; }
  int GetButtonState() const { return buttonState_; }
  virtual int ReadWheelScrollLines();
  // Scroll-bar messages (SB_* codes); what a posted WM_VSCROLL/WM_HSCROLL
  // does.
  virtual void OnVScroll(int code);
  // Takes the position as an argument, whereas OnVScroll has none and the dragged thumb position
  // of the vertical bar is kept in trackV_.
  virtual void OnHScroll(int code, int position = 0);
  // Mouse handlers that the tip window hands presses on to.
  void OnLButtonDown(Qt::KeyboardModifiers keys, const QPoint& point);
  void OnLButtonDblClk(Qt::KeyboardModifiers keys, const QPoint& point);
  void OnRButtonDown(Qt::KeyboardModifiers keys, const QPoint& point);
  // The grid keeps ownership through tip_; callers must not delete the result.
  CReportTipCtrl* GetTipCtrl() const { return tip_.get(); }

  // --- editing
  virtual int EditItem(int row, int column, unsigned key);
  virtual void EndEdit(bool store, const GridEditNotify* info);
  // Null when no editor is open. editor_ is a QPointer, which clears itself when the widget is
  // destroyed, so this cannot return a dangling pointer.
  QWidget* GetEditor() const { return editor_; }
  // RVN_ITEMEDITEND from an editor.
  void OnEditorEnd(const GridEditNotify& info);

  // The system colours the grid paints with, read from the widget's palette.
  struct SysColors {
    QColor window, highlight, btnFace, windowText, highlightText, selTextNoFocus, gridLine, disabledBack,
        light3d, btnShadow, btnHighlight, darkShadow3d;
  };
  const SysColors& Colors() const { return sys_; }

 protected:
  virtual int DrawItem(QPainter& p, const QRect& rect, const QRect& clip, int row, GridItem* item, bool odd);
  // The rectangle comes by value, so an override can narrow it while it places the parts of the
  // cell without changing the caller's copy.
  virtual void DrawSubItem(QPainter& p, QRect rect, GridItem* item);
  virtual int DrawImage(QPainter& p, const QRect& rect, const GridItem* item);
  virtual int DrawCheck(QPainter& p, const QRect& rect, const GridItem* item);
  virtual int DrawText(QPainter& p, const QRect& rect, const GridItem* item);
  virtual int DrawBackground(QPainter& p, const QRect& rect, const QColor& color);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  // QWidget::event is what calls the handlers above, so events not dealt with here have to go on
  // to the base version or those handlers fall silent.
  bool event(QEvent* event) override;

 private:
  // Private here, yet the header can still call it, since access is checked against the
  // IHeaderParent type it calls through.
  std::intptr_t OnHeaderNotify(int code, int item, const HeaderItem* record) override;
  // Use the returned pointer at once and do not keep it: items_ may move its records when it
  // grows, and a cache slot can be refilled for another item.
  GridItemRecord* GetItemRecord(int item, int subItem, unsigned mask);
  GridItemRecord* GetCachedItem(int item);
  int FetchItem(GridItemRecord& record, int item, int subItem, unsigned mask);
  GridItemRecord EmptyRecord() const;
  static GridItem CellRequest(int item, int subItem, unsigned mask);
  // Height of a row with its preview.
  int RowExtent(int row);
  std::intptr_t NotifyColumn(int code, int subItem);
  void RebuildRowMap();
  int ReadCell(const GridItemRecord& record, int subItem, GridCell& cell) const;
  void QuickSort(int subItem, int lo, int hi, bool ascending);
  void FinishSort(int focusItem);
  bool BarsNeedChange() const;
  bool inLayout_ = false;
  // Sends the present position through ScrollTo again, so a refresh of the vertical bar takes the
  // same path as a real scroll.
  void UpdateVScroll() { ScrollTo(SB_VERT, GetScrollPos(SB_VERT)); }
  void DrawFocusRect(QPainter& p, const QRect& r, const QColor& back, const QColor& text);
  void CheckFocusNotify();
  // Rows can differ in height through their previews, so the start of a page cannot be found by
  // subtracting a fixed number of rows.
  int PageStartEndingAt(int last) const;
  void MoveToTarget(int target, Qt::KeyboardModifiers mods);
  void OnKeyDown(int vk, Qt::KeyboardModifiers mods, QKeyEvent* event);
  bool OnChar(const QString& text);
  // Turns Qt's modifiers and buttons into the MK_ bits of the notifications; Shift with the left
  // button gives 0x0004 | 0x0001 = 0x0005.
  unsigned KeyFlags(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) const;
  std::intptr_t HitNotify(int code, Qt::KeyboardModifiers keys, Qt::MouseButtons buttons, const QPoint& point,
                          GridHitInfo& hit);
  int ColumnLeft(int column) const;
  int ColumnWidth(int column) const;
  int FocusableColumn(int from, int step) const;
  void RecomputeTotalWidth();
  void ApplyFontMetrics();

  // This pointer and id_ have no default value here, so any further constructor must set both.
  IGridParent* notifyParent_;
  int id_;
  unsigned style_ = 0;
  QFont font_, boldFont_;
  int rowHeight_ = 10;
  int margin_ = 6;
  int checkWidth_ = 8, checkHeight_ = 8;
  int imageWidth_ = 0, imageHeight_ = 0;
  int totalWidth_ = 0;
  // Not owned. The list has to outlive the grid or be replaced through SetImageList first.
  const CImageList* imageList_ = nullptr;
  QPixmap bkImage_;
  SysColors sys_;
  // Red sits in the low byte, the reverse of Qt's QRgb: RGB(255, 0, 0) is 0x000000FF, which QColor
  // would read as blue. Convert channel by channel before painting.
  std::vector<COLORREF> colors_;
  // The umlaut takes two bytes in UTF-8, so these 15 characters fill 16 bytes; byte lengths are
  // not character counts.
  std::string emptyText_ = "Keine Einträge.";
  std::string sortTipFormat_ = "Sortiert nach %s";
  Qt::PenStyle gridPen_ = Qt::SolidLine;
  // All bits set, so every notification starts enabled. RVN_ITEMCLICK is RVN_FIRST - 1, hence bit
  // 1; clearing 0x2 turns it off.
  unsigned notifyMask_ = 0xFFFFFFFFu;
  bool cacheOn_ = true;
  bool redraw_ = true;
  bool wantHBar_ = true, wantVBar_ = true;
  std::vector<GridSubItem> subItems_;
  std::vector<int> columnOrder_;  // header position -> header item index
  bool columnOrderDirty_ = false;
  CFlatHeaderCtrl* header_ = nullptr;
  // As a member it is destroyed before the QWidget base deletes the remaining children, and a
  // widget leaves its parent's child list when it dies, so there is no double deletion even if the
  // tip is a child.
  std::unique_ptr<CReportTipCtrl> tip_;
  CColumnChooser* chooser_ = nullptr;  // not owned; forgotten when destroyed
  IGridSortHandler* sortHandler_ = nullptr;
  CompareFunction compare_;
  std::string profileKey_;

  // items
  std::vector<GridItemRecord> items_;
  // The record of the entry row, kept outside items_ so that it does not take up an item number
  // there.
  GridItemRecord editRow_;
  int itemCount_ = 0;
  // The item shown on each row; rowOfItem_ is the inverse. With order_ {2, 0, 1} item 2 is on row
  // 0, and rowOfItem_ is {1, 2, 0}. A change to one makes the other stale until RebuildRowMap
  // runs.
  std::vector<int> order_;
  std::vector<int> rowOfItem_;
  bool orderChanged_ = true;
  std::vector<int> selection_;
  struct CacheSlot {
    int item = -2;
    GridItemRecord record;
  };
  // A fixed number of slots inside the grid object itself. Each slot carries its item number
  // because it can serve different items over time; -2 marks one that holds none yet.
  std::array<CacheSlot, 128> cache_;
  CacheSlot editRowSlot_;
  // The entry row's slot has its own flag, so its validity does not hang on the item number as in
  // the other slots.
  bool editRowSlotValid_ = false;

  // layout
  QRect headerRect_, editRowRect_, itemsRect_;
  QScrollBar* hBar_ = nullptr;
  QScrollBar* vBar_ = nullptr;
  int hPos_ = 0, vPos_ = 0;
  int trackV_ = 0;  // thumb position of the vertical bar while dragged
  int lastFocusRow_ = -1, lastFocusColumn_ = -1;

  // input
  int focusRow_ = -1;
  int focusColumn_ = -1;
  int anchor_ = 0;
  bool hasFocus_ = false;
  bool typing_ = false;
  int buttonState_ = -1;
  int buttonItem_ = -1, buttonSubItem_ = -1;
  QRect buttonRect_;
  bool buttonPressed_ = false;
  int wheelLines_ = 3;

  // editing
  QPointer<QWidget> editor_;
  // -2 means that no item is being edited, the same starting value as in the cache slots and in
  // GridHitInfo; the subitem uses -1 for none.
  int editItem_ = -2, editSubItem_ = -1;
};

}  // namespace tabulo
