// A multi-column list whose rows form a tree: each row shows one node, an
// expanded node's children are shown as rows directly below it. The grid
// keeps the tree as its own model (nodes owning their records and
// children), inserts and removes rows as nodes are expanded and collapsed,
// and draws its rows itself: tree lines and expand buttons in the first
// column, the row's image and check box, texts shortened with "...", row
// and cell colours and a marked current cell. Cells can be edited in place
// (CInPlaceEdit) and nodes moved under other nodes by dragging. What the
// user may do is decided by virtual hooks a derived grid overrides.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QHeaderView;
class QStandardItemModel;

namespace guikit {

struct CTreeListItemData {
  virtual ~CTreeListItemData() = default;
  std::string text;                  // first column, and the sort key (UTF-8)
  std::vector<std::string> columns;  // element k: column k + 1
  int checked = 0;
  int image = -1;
  QColor rowColour;                  // invalid: none
  std::map<int, QColor> cellColours;  // column k (0 = the second column)
  std::map<int, int> cellKinds;       // 1: a drop-down list cell
  std::map<int, std::vector<std::string>> options;
};

class CTreeListNode {
 public:
  CTreeListNode* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<CTreeListNode>>& Children() const { return children_; }
  CTreeListItemData* Data() const { return data_.get(); }
  bool IsCollapsed() const { return collapsed_; }
  int Row() const { return row_; }
  int Level() const { return level_; }

 private:
  friend class CTreeListCtrl;
  std::vector<std::unique_ptr<CTreeListNode>> children_;
  CTreeListNode* parent_ = nullptr;
  std::unique_ptr<CTreeListItemData> data_;
  bool collapsed_ = true;
  int row_ = -1;
  int level_ = 1;
};

class CTreeListCtrl;

// The in-place editor of one cell: Enter ends the edit, Escape cancels it,
// losing the focus reports the text (unless cancelled) to the grid.
class CInPlaceEdit : public QLineEdit {
 public:
  CInPlaceEdit(CTreeListCtrl* grid, int row, int column, const QString& text);
  int Row() const { return row_; }
  int Column() const { return column_; }
  bool IsCancelled() const { return cancelled_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Grow();
  CTreeListCtrl* grid_;
  int row_, column_;
  bool cancelled_ = false;
  bool ended_ = false;
};

class CTreeListCtrl : public QAbstractScrollArea {
 public:
  struct HitTest {
    int row = -1;
    int column = -1;  // header position
    bool onCheckBox = false;
    bool onButton = false;
    QPoint point;
  };

  explicit CTreeListCtrl(QWidget* parent = nullptr);
  ~CTreeListCtrl() override;

  // Columns: titles and widths; alignment of a column's texts.
  void SetColumns(const QStringList& titles, const std::vector<int>& widths);
  void SetColumnAlignment(int column, Qt::Alignment alignment);
  int GetColumnCount() const;
  int GetColumnWidth(int column) const;
  QHeaderView* Header() const { return header_; }
  void SetImageSize(int w, int h) { w_ = w; h_ = h; viewport()->update(); }
  void SetImageList(const QList<QPixmap>& images) { images_ = images; viewport()->update(); }
  void SetCheckBoxes(bool on) { checkBoxes_ = on; viewport()->update(); }
  bool HasCheckBoxes() const { return checkBoxes_; }
  // The font's height and leading plus 4, or a height set here (0: the font's).
  int RowHeight() const;
  void SetRowHeight(int height) { rowHeight_ = height; UpdateScrollBars(); viewport()->update(); }

  // Model and rows.
  CTreeListNode* InsertRootItem(CTreeListItemData* data = nullptr);
  CTreeListNode* InsertItem(CTreeListNode* parent, CTreeListItemData* data = nullptr, bool showRow = false);
  int Expand(CTreeListNode* node, int row);
  void Collapse(CTreeListNode* node);
  void ExpandAll(CTreeListNode* node, int& lastRow);
  int SelectItem(CTreeListNode* node);
  void DeleteItem(CTreeListNode* node, int row);
  void DeleteAllItems();
  virtual int SortChildren(CTreeListNode* node, bool recursive);
  void RenumberRows();
  int FindItemRow(const CTreeListNode* node) const;

  int GetRootCount() const { return static_cast<int>(roots_.size()); }
  CTreeListNode* GetRootItem(int index) const;
  int GetRootIndex(const CTreeListNode* node) const;
  bool IsRootItem(const CTreeListNode* node) const { return node && !node->parent_; }
  int GetChildCount(const CTreeListNode* node) const { return node ? static_cast<int>(node->children_.size()) : 0; }
  bool ItemHasChildren(const CTreeListNode* node) const { return GetChildCount(node) > 0; }
  static bool IsInSubtree(const CTreeListNode* node, const CTreeListNode* other);

  int GetItemCount() const { return static_cast<int>(rows_.size()); }
  CTreeListNode* GetItemAt(int row) const;
  int GetSelectedRow() const { return selected_; }
  void SetSelectedRow(int row);
  bool GetRowCheck(int row) const;
  // Sets a shown row's check box (the record is left as it is).
  void SetRowCheck(int row, bool checked);
  QString GetRowText(int row, int column) const;
  int GetCurrentColumn() const { return currentColumn_; }
  bool IsUpdating() const { return updating_; }
  bool IsDragging() const { return dragging_; }
  int GetDropRow() const { return dropRow_; }
  void EnsureColumnVisible(int column);
  void EnsureRowVisible(int row);

  // Geometry of a row as drawn (viewport coordinates).
  QRect RowBounds(int row) const;
  QRect ButtonRect(int row) const;
  QRect LabelRect(int row) const;
  QRect CellRect(int row, int column) const;
  HitTest HitTestAt(const QPoint& viewportPoint) const;

  // A text shortened to a width: unchanged when its width plus offset is
  // less than the width, else characters (never parts of one) come off its
  // end, at least one staying, until it fits with "...".
  static QString ShortenText(const QString& text, int available, int offset, const QFontMetrics& fm);

  // In-place editing: the label of a row, or another column's cell.
  CInPlaceEdit* EditLabel(int row);
  CInPlaceEdit* EditSubItem(int row, int column);
  CInPlaceEdit* Editor() const { return editor_; }

  // Moves the dragged row's node with its subtree under the target row's
  // node, unless that is meaningless; true when something moved.
  bool DropRow(int dragRow, int dropRow);

  // Hooks.
  virtual CTreeListItemData* DuplicateItemData(const CTreeListItemData*) { return nullptr; }
  virtual int GetItemImage(const CTreeListNode*) { return 0; }
  virtual QColor GetCellCursorColor() { return QColor(192, 0, 0); }
  virtual void StoreEditedText(CTreeListNode* node, int row, int column, const QString& text);
  virtual void OnItemClicked(const HitTest& hit);
  virtual bool CanExpandItem(CTreeListNode*, int) { return true; }
  virtual void OnItemExpanded(CTreeListNode*, int) {}
  virtual bool CanCollapseItem(CTreeListNode*) { return true; }
  virtual void OnItemCollapsed(CTreeListNode*) {}
  virtual bool CanDeleteItem(CTreeListNode*, int) { return true; }
  virtual bool CanExpandAllItems(CTreeListNode*, int) { return true; }
  virtual bool CanCollapseItemByKey(CTreeListNode*, int) { return true; }
  virtual bool CanExpandItemByKey(CTreeListNode*, int) { return true; }
  virtual bool IsReadOnly() { return false; }
  virtual bool OnItemHit(const HitTest&) { return true; }
  virtual bool CanDragItem(int) { return true; }
  virtual void OnCheckChanged(int) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  friend class CInPlaceEdit;
  struct RowEntry {
    CTreeListNode* node;
    bool checked;
  };
  void InsertRow(int at, CTreeListNode* node);
  void DeleteRow(int row);
  void RemoveShownDescendants(CTreeListNode* node, int firstRow);
  // Takes node with its subtree out of the tree (and its rows, when row
  // is the row showing it).
  void RemoveNode(CTreeListNode* node, int row);
  CInPlaceEdit* ShowEditor(CInPlaceEdit* editor, const QRect& cell);
  void CollapseRows(CTreeListNode* node);
  bool CheckAndButton(const HitTest& hit);
  void ToggleNode(CTreeListNode* node, int row);
  void EndEdit(CInPlaceEdit* editor);
  void EndDrag();
  void CopySubtree(const CTreeListNode* from, CTreeListNode* toParent, bool showRow);
  void DrawRow(QPainter& p, int row, const QRect& clip);
  void DrawTreeLines(QPainter& p, int row, const QRect& bounds, int col0);
  void UpdateScrollBars();
  int Col0() const { return GetColumnWidth(0); }
  // The summed widths of the columns before column (all columns: the
  // row's width).
  int ColumnLeft(int column) const;

  std::vector<std::unique_ptr<CTreeListNode>> roots_;
  std::vector<RowEntry> rows_;
  QHeaderView* header_;
  QStandardItemModel* headerModel_;
  std::vector<Qt::Alignment> alignments_;
  QList<QPixmap> images_;
  int w_ = 16, h_ = 16;
  int rowHeight_ = 0;
  bool checkBoxes_ = false;
  int selected_ = -1;
  int currentColumn_ = 0;
  bool updating_ = false;
  QPointer<CInPlaceEdit> editor_;
  // Dragging.
  int pressRow_ = -1;
  QPoint pressPoint_;
  bool dragging_ = false;
  int dragRow_ = -1;
  int dropRow_ = -1;
  int timer_ = 0;
  QPoint lastDragPoint_;
};

}  // namespace guikit
