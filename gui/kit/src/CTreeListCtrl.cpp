/*
 * Shows a tree with columns, check boxes, in-place editing and drag and drop. The nodes own their
 * children, starting from roots_, while rows_ is a flat list of the shown nodes with the state of
 * each row's box. A node's row_ repeats its place in rows_, so code that inserts or deletes rows
 * calls RenumberRows before row_ is relied on again. Mouse input goes through HitTestAt, which
 * turns a point into row, column, button or box. Editors hand their text back through EndEdit when
 * they lose the focus.
 */
#include "guikit/CTreeListCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace guikit {

namespace {
// How long the mouse must rest at an edge or over a collapsed node during a drag before timerEvent
// scrolls or expands. Each move starts the wait anew.
constexpr int kDragTimerMs = 300;

// Sets the wait cursor for a scope.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so these scopes may be nested.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Sets a flag for a scope, also when the scope ends by an exception.
struct FlagScope {
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  // The end sets false, not the former value, so two scopes on the same flag must not be nested.
  ~FlagScope() { flag_ = false; }
  bool& flag_;
};
}  // namespace

// ---- the in-place editor ---------------------------------------------------

CInPlaceEdit::CInPlaceEdit(CTreeListCtrl* grid, int row, int column, const QString& text)
    : QLineEdit(grid->viewport()), grid_(grid), row_(row), column_(column) {
  setObjectName(column == 0 ? "4659" : "4660");
  setFont(grid->font());
  setText(text);
  setFrame(true);
  // textEdited comes only from the user's typing, not from setText, so the field keeps the size of
  // its cell until something is typed.
  connect(this, &QLineEdit::textEdited, this, [this] { Grow(); });
}

// The field only grows, and only up to the viewport's right edge. Text 60 pixels wide needs 73; at
// x 100 in a viewport 160 wide the field gets 60.
void CInPlaceEdit::Grow() {
  const int needed = fontMetrics().horizontalAdvance(text()) + 5 + 2 * 4;
  if (needed <= width()) return;
  const int limit = grid_->viewport()->width() - x();
  resize(std::min(needed, limit), height());
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Must be set before the focus moves: setFocus runs focusOutEvent, and EndEdit reads the flag
    // there.
    cancelled_ = true;
    grid_->setFocus();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Moving the focus is what stores the text. The key is not passed on, so it does not press a
    // dialog's default button.
    grid_->setFocus();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // EndEdit hides the editor, which can take the focus away once more. Without this flag the text
  // could be stored twice. The reason for the loss is not looked at, so a change to another window
  // also ends the edit.
  if (ended_) return;
  ended_ = true;
  grid_->EndEdit(this);
}

// ---- the grid ----------------------------------------------------------------

CTreeListCtrl::CTreeListCtrl(QWidget* parent) : QAbstractScrollArea(parent) {
  headerModel_ = new QStandardItemModel(this);
  header_ = new QHeaderView(Qt::Horizontal, this);
  header_->setModel(headerModel_);
  header_->setSectionsMovable(false);
  header_->setStretchLastSection(false);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(header_, &QHeaderView::sectionResized, this, [this] {
    UpdateScrollBars();
    viewport()->update();
  });
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is held, which is all that dragging needs.
  viewport()->setMouseTracking(false);
  verticalScrollBar()->setSingleStep(1);
}

CTreeListCtrl::~CTreeListCtrl() = default;

void CTreeListCtrl::SetColumns(const QStringList& titles, const std::vector<int>& widths) {
  headerModel_->setColumnCount(static_cast<int>(titles.size()));
  headerModel_->setHorizontalHeaderLabels(titles);
  // Alignments set earlier are lost here, so SetColumnAlignment has to come after SetColumns.
  // DrawRow and EditSubItem index this list by column and need one entry for each.
  alignments_.assign(static_cast<std::size_t>(titles.size()), Qt::AlignLeft);
  for (int i = 0; i < titles.size() && i < static_cast<int>(widths.size()); ++i)
    header_->resizeSection(i, widths[static_cast<std::size_t>(i)]);
  // Keeps a strip free above the viewport; resizeEvent places the header in it.
  setViewportMargins(0, header_->sizeHint().height(), 0, 0);
  UpdateScrollBars();
}

void CTreeListCtrl::SetColumnAlignment(int column, Qt::Alignment alignment) {
  if (column >= 0 && column < static_cast<int>(alignments_.size()))
    alignments_[static_cast<std::size_t>(column)] = alignment;
}

int CTreeListCtrl::GetColumnCount() const { return headerModel_->columnCount(); }

int CTreeListCtrl::GetColumnWidth(int column) const {
  return column >= 0 && column < GetColumnCount() ? header_->sectionSize(column) : 0;
}

int CTreeListCtrl::RowHeight() const {
  if (rowHeight_ > 0) return rowHeight_;
  const QFontMetrics fm(font());
  return fm.height() + fm.leading() + 4;
}

// -- model ---------------------------------------------------------------------

CTreeListNode* CTreeListCtrl::InsertRootItem(CTreeListItemData* data) {
  // The node takes ownership of data; for null it gets an empty record, since the drawing and row
  // code reads data_ without a test.
  auto node = std::make_unique<CTreeListNode>();
  node->data_.reset(data ? data : new CTreeListItemData);
  node->level_ = 1;
  CTreeListNode* raw = node.get();
  roots_.push_back(std::move(node));
  InsertRow(GetItemCount(), raw);
  rows_.back().checked = false;  // a root's box is not set from its record
  // A root goes below all shown rows and moves none of them, so no other row needs a new number.
  raw->row_ = GetItemCount() - 1;
  UpdateScrollBars();
  return raw;
}

// Takes ownership of data in every case, so a null parent deletes it. With showRow false the
// parent is only marked collapsed and no rows are taken away, so this suits a parent whose
// children are not on show.
CTreeListNode* CTreeListCtrl::InsertItem(CTreeListNode* parent, CTreeListItemData* data, bool showRow) {
  if (!parent) {
    delete data;
    return nullptr;
  }
  auto node = std::make_unique<CTreeListNode>();
  node->data_.reset(data ? data : new CTreeListItemData);
  node->parent_ = parent;
  node->level_ = parent->level_ + 1;
  CTreeListNode* raw = node.get();
  parent->children_.push_back(std::move(node));
  if (!showRow) {
    parent->collapsed_ = true;
    return raw;
  }
  // Searched after the node has joined its parent, so the walk gives the row it should have. If A
  // (row 0) holds B (row 1) and B shows C (row 2), a new child of A gets row 3. The result is -1
  // when a node above it is collapsed; the row is then left for a later Expand.
  const int row = FindItemRow(raw);
  if (row >= 0) {
    InsertRow(row, raw);
    RenumberRows();
  }
  return raw;
}

// The new row's box starts from the record. Row numbers of the nodes are not changed here; the
// callers see to that.
void CTreeListCtrl::InsertRow(int at, CTreeListNode* node) {
  rows_.insert(rows_.begin() + at, RowEntry{node, node->data_->checked != 0});
  // The selection follows its node: with row 4 selected, an insertion at 2 makes it 5.
  if (selected_ >= at) ++selected_;
  UpdateScrollBars();
  viewport()->update();
}

void CTreeListCtrl::DeleteRow(int row) {
  if (row < 0 || row >= GetItemCount()) return;
  // -1 marks a node that is not shown; DrawTreeLines tests for it. The nodes below keep their old
  // numbers until RenumberRows.
  rows_[static_cast<std::size_t>(row)].node->row_ = -1;
  rows_.erase(rows_.begin() + row);
  if (selected_ == row)
    selected_ = -1;
  else if (selected_ > row)
    --selected_;
  UpdateScrollBars();
  viewport()->update();
}

// Gives rows to the direct children only, so a child with children of its own must be collapsed at
// this point. row must be the node's present row. Returns the last row filled, or row itself when
// there was nothing to expand: a node at row 2 with three children gives 5.
int CTreeListCtrl::Expand(CTreeListNode* node, int row) {
  int last = row;
  if (node && !node->children_.empty() && node->collapsed_) {
    node->collapsed_ = false;
    for (const auto& child : node->children_) {
      ++last;
      InsertRow(last, child.get());
    }
  }
  RenumberRows();
  return last;
}

void CTreeListCtrl::CollapseRows(CTreeListNode* node) {
  for (const auto& child : node->children_) {
    if (!child->collapsed_ && !child->children_.empty()) {
      CollapseRows(child.get());
      child->collapsed_ = true;
    }
    DeleteRow(node->row_ + 1);
  }
}

void CTreeListCtrl::Collapse(CTreeListNode* node) {
  // A collapsed node has no child rows to take away.
  if (!node || node->children_.empty() || node->collapsed_) return;
  CollapseRows(node);
  node->collapsed_ = true;
  RenumberRows();
}

void CTreeListCtrl::ExpandAll(CTreeListNode* node, int& lastRow) {
  if (!node || node->children_.empty()) return;
  // The row is looked up anew because expanding earlier siblings has moved this node down. lastRow
  // holds the result of the latest Expand, and a node without children leaves it alone.
  lastRow = Expand(node, FindItemRow(node));
  for (const auto& child : node->children_) ExpandAll(child.get(), lastRow);
}

int CTreeListCtrl::SelectItem(CTreeListNode* node) {
  if (!node) return -1;
  if (!node->parent_) {
    SetSelectedRow(node->row_);
    return node->row_;
  }
  WaitCursor wait;
  std::vector<CTreeListNode*> chain;
  for (CTreeListNode* a = node->parent_; a; a = a->parent_) chain.push_back(a);
  // From the root downwards: Expand needs the row of its node, and a node has one only when
  // everything above it is open.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->collapsed_) Expand(*it, FindItemRow(*it));
  const int row = FindItemRow(node);
  SetSelectedRow(row);
  EnsureRowVisible(row);
  return row;
}

// Expects the node's own row to be gone already, so its first child is at firstRow. Each deletion
// brings the next shown descendant to the same index, which is why the index never changes.
void CTreeListCtrl::RemoveShownDescendants(CTreeListNode* node, int firstRow) {
  if (node->collapsed_) return;
  for (const auto& child : node->children_) {
    DeleteRow(firstRow);
    RemoveShownDescendants(child.get(), firstRow);
  }
}

// For a shown node, row must be its present row. With a wrong one its entry would stay in rows_
// and point to a freed node, which RenumberRows then writes to.
void CTreeListCtrl::RemoveNode(CTreeListNode* node, int row) {
  // The node's rows go when row shows it; the node and its subtree go in
  // any case.
  if (row >= 0 && row < GetItemCount() && rows_[static_cast<std::size_t>(row)].node == node) {
    // The rows go before the node, because DeleteRow still writes to the nodes it takes out.
    DeleteRow(row);
    RemoveShownDescendants(node, row);
  }
  auto& siblings = node->parent_ ? node->parent_->children_ : roots_;
  // Erasing the owning pointer frees the node with its whole subtree, so node must not be used
  // after this.
  siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                              [node](const auto& n) { return n.get() == node; }));
  RenumberRows();
}

void CTreeListCtrl::DeleteItem(CTreeListNode* node, int row) {
  if (!node) return;
  RemoveNode(node, row);
  // Selects the row that moved up into the gap, or the one above when the end was cut off:
  // deleting row 4 of five rows selects row 3. Deleting row 0 selects nothing new.
  if (row >= 1) SetSelectedRow(row < GetItemCount() ? row : row - 1);
  viewport()->update();
}

// Roots are only ever added at the end, so the first one is at row 0.
void CTreeListCtrl::DeleteAllItems() {
  while (!roots_.empty()) DeleteItem(roots_.front().get(), 0);
  selected_ = -1;
}

// Orders the children by the bytes of their text, so capital letters come before small ones. rows_
// is not reordered, so the node should be collapsed when this is called. The result is 0 on every
// path.
int CTreeListCtrl::SortChildren(CTreeListNode* node, bool recursive) {
  if (!node) return 0;
  if (node->children_.size() > 1)
    std::sort(node->children_.begin(), node->children_.end(),
              [](const auto& a, const auto& b) { return a->data_->text < b->data_->text; });
  int result = 0;
  if (recursive)
    for (const auto& child : node->children_) result = SortChildren(child.get(), true);
  return result;
}

void CTreeListCtrl::RenumberRows() {
  // Reaches the shown nodes only; a node taken out of rows_ keeps the -1 that DeleteRow gave it.
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].node->row_ = static_cast<int>(i);
}

// Counts the nodes in display order and skips what lies under collapsed ones. It does not read
// row_, so it is right even between a change of the tree and RenumberRows. Gives -1 for a hidden
// or null node. The cost grows with the number of shown nodes.
int CTreeListCtrl::FindItemRow(const CTreeListNode* node) const {
  // Walks the shown tree with its own counter (nothing shared between grids).
  int counter = 0;
  std::function<bool(const CTreeListNode*)> walk = [&](const CTreeListNode* n) {
    if (n == node) return true;
    ++counter;
    if (!n->collapsed_)
      for (const auto& c : n->children_)
        if (walk(c.get())) return true;
    return false;
  };
  for (const auto& root : roots_)
    if (walk(root.get())) return counter;
  return -1;
}

CTreeListNode* CTreeListCtrl::GetRootItem(int index) const {
  return index >= 0 && index < GetRootCount() ? roots_[static_cast<std::size_t>(index)].get() : nullptr;
}

int CTreeListCtrl::GetRootIndex(const CTreeListNode* node) const {
  for (int i = 0; i < GetRootCount(); ++i)
    if (roots_[static_cast<std::size_t>(i)].get() == node) return i;
  return -1;
}

// A node counts as part of its own subtree.
bool CTreeListCtrl::IsInSubtree(const CTreeListNode* node, const CTreeListNode* other) {
  for (const CTreeListNode* n = other; n; n = n->parent_)
    if (n == node) return true;
  return false;
}

CTreeListNode* CTreeListCtrl::GetItemAt(int row) const {
  return row >= 0 && row < GetItemCount() ? rows_[static_cast<std::size_t>(row)].node : nullptr;
}

void CTreeListCtrl::SetSelectedRow(int row) {
  // Any row out of range clears the selection, so -1 can be passed for that.
  selected_ = row >= 0 && row < GetItemCount() ? row : -1;
  viewport()->update();
}

bool CTreeListCtrl::GetRowCheck(int row) const {
  return row >= 0 && row < GetItemCount() && rows_[static_cast<std::size_t>(row)].checked;
}

// Changes the box on screen only, not the checked value in the record. If the row is taken away
// and inserted again, the box comes from the record.
void CTreeListCtrl::SetRowCheck(int row, bool checked) {
  if (row < 0 || row >= GetItemCount()) return;
  rows_[static_cast<std::size_t>(row)].checked = checked;
  viewport()->update();
}

QString CTreeListCtrl::GetRowText(int row, int column) const {
  const CTreeListNode* node = GetItemAt(row);
  if (!node) return QString();
  if (column == 0) return QString::fromStdString(node->data_->text);
  const auto& cols = node->data_->columns;
  // Column 0 is the node's text, so cell k belongs to column k + 1. A record may have fewer cells
  // than the grid has columns, and a negative column becomes a huge index; both give empty text.
  const auto k = static_cast<std::size_t>(column - 1);
  return k < cols.size() ? QString::fromStdString(cols[k]) : QString();
}

// -- geometry ------------------------------------------------------------------

int CTreeListCtrl::ColumnLeft(int column) const {
  int left = 0;
  for (int i = 0; i < column; ++i) left += GetColumnWidth(i);
  return left;
}

// In viewport coordinates, so the result is good only until the next scrolling. Both scroll bars
// count in pixels.
QRect CTreeListCtrl::RowBounds(int row) const {
  return QRect(-horizontalScrollBar()->value(), row * RowHeight() - verticalScrollBar()->value(),
               ColumnLeft(GetColumnCount()), RowHeight());
}

// With w_ and h_ at 16, level 1 and a row 20 high at (0, 0), the centre is (8, 10) and the result
// is an 11 by 11 square at (3, 5). DrawTreeLines computes the same centre for its lines, so the
// two must change together.
QRect CTreeListCtrl::ButtonRect(int row) const {
  const CTreeListNode* node = GetItemAt(row);
  if (!node) return QRect();
  const QRect b = RowBounds(row);
  const int w2 = w_ >> 1, h2 = h_ >> 1, L = node->level_;
  const int cx = L * w_ + b.left() - w2;
  const int cy = b.top() + ((b.height() - h_) >> 1) + w2;
  return QRect(cx - ((w2 + 3) >> 1), cy - ((h2 + 3) >> 1), w2 + 3, h2 + 3);
}

// The text's part of the first column, after indent, image and check box. At level 1 with w_ at 16
// it starts at 32, or at 48 with boxes. If the column is too narrow for that, the width becomes 0
// and not negative.
QRect CTreeListCtrl::LabelRect(int row) const {
  const CTreeListNode* node = GetItemAt(row);
  if (!node) return QRect();
  const QRect b = RowBounds(row);
  const int labelLeft = b.left() + (node->level_ + 1) * w_ + (checkBoxes_ ? w_ : 0);
  const int right = b.left() + Col0();
  return QRect(QPoint(std::min(labelLeft, right), b.top()), QPoint(right - 1, b.bottom()));
}

QRect CTreeListCtrl::CellRect(int row, int column) const {
  if (column == 0) return LabelRect(row);
  const QRect b = RowBounds(row);
  return QRect(b.left() + ColumnLeft(column), b.top(), GetColumnWidth(column), b.height());
}

CTreeListCtrl::HitTest CTreeListCtrl::HitTestAt(const QPoint& pt) const {
  HitTest hit;
  hit.point = pt;
  const int row = (pt.y() + verticalScrollBar()->value()) / RowHeight();
  // The test of y is needed because division rounds towards zero: y = -5 without scrolling would
  // give row 0. A point outside the rows returns with row and column at their initial values.
  if (pt.y() < 0 || row >= GetItemCount()) return hit;
  const QRect b = RowBounds(row);
  if (pt.x() < b.left() || pt.x() >= b.right() + 1) return hit;
  hit.row = row;
  int x = b.left();
  for (int i = 0; i < GetColumnCount(); ++i) {
    x += GetColumnWidth(i);
    if (pt.x() < x) {
      hit.column = i;
      break;
    }
  }
  const CTreeListNode* node = GetItemAt(row);
  const int iconLeft = b.left() + node->level_ * w_;
  // The box reaches from the image's right edge to the label. A narrow first column pulls the
  // label's left edge in, so no box is hit beyond the column.
  hit.onCheckBox = checkBoxes_ && pt.x() >= iconLeft + w_ && pt.x() < LabelRect(row).left();
  hit.onButton = ItemHasChildren(node) && ButtonRect(row).contains(pt);
  return hit;
}

// -- shortening ------------------------------------------------------------------

QString CTreeListCtrl::ShortenText(const QString& text, int available, int offset, const QFontMetrics& fm) {
  // Text that fits comes back unchanged; DrawRow compares the result with the full text to see
  // whether it was cut.
  if (text.isEmpty() || fm.horizontalAdvance(text) + offset < available) return text;
  const int dots = fm.horizontalAdvance("...");
  QString rest = text;
  auto dropLast = [&rest] {
    int n = 1;
    // A character outside the basic plane takes two units; dropping only one would leave a broken
    // half.
    if (rest.size() >= 2 && rest.at(rest.size() - 1).isLowSurrogate() && rest.at(rest.size() - 2).isHighSurrogate())
      n = 2;
    rest.chop(n);
  };
  auto isSingle = [&rest] {
    return rest.size() == 1 || (rest.size() == 2 && rest.at(0).isHighSurrogate());
  };
  while (!isSingle() && offset + dots + fm.horizontalAdvance(rest) >= available) dropLast();
  // With letters 10 wide, dots 9, offset 4 and 50 available, "ABCDEFG" becomes "ABC...": 43 fits,
  // while four letters would need 53. At least one character stays, even when that is too wide.
  return rest + "...";
}

// -- scrolling -------------------------------------------------------------------

void CTreeListCtrl::UpdateScrollBars() {
  // Both ranges are in pixels and become 0 when everything fits. They depend on columns, rows and
  // viewport size, so each change of one of these has to end up here.
  const int total = ColumnLeft(GetColumnCount());
  horizontalScrollBar()->setRange(0, std::max(0, total - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setRange(0, std::max(0, GetItemCount() * RowHeight() - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(RowHeight());
}

void CTreeListCtrl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const QRect vp = viewport()->geometry();
  header_->setGeometry(vp.left(), vp.top() - header_->sizeHint().height(), vp.width(),
                       header_->sizeHint().height());
  UpdateScrollBars();
}

void CTreeListCtrl::scrollContentsBy(int dx, int dy) {
  // The header is not part of the viewport and has to be moved along by hand.
  header_->setOffset(horizontalScrollBar()->value());
  // Moves the painted pixels and also the viewport's child widgets, so an open editor stays on its
  // cell.
  viewport()->scroll(dx, dy);
}

bool CTreeListCtrl::viewportEvent(QEvent* event) {
  // Taking the focus also closes an open editor, which stores its text.
  if (event->type() == QEvent::Wheel && !hasFocus()) setFocus();
  return QAbstractScrollArea::viewportEvent(event);
}

void CTreeListCtrl::EnsureColumnVisible(int column) {
  if (column < 0 || column >= GetColumnCount()) return;
  const int left = ColumnLeft(column);
  const int from = horizontalScrollBar()->value();
  // A column not wholly in view is put at the left edge. One wider than the viewport never fits,
  // so its beginning is shown.
  if (left < from || left + GetColumnWidth(column) > from + viewport()->width())
    horizontalScrollBar()->setValue(left);
  viewport()->update();
}

void CTreeListCtrl::EnsureRowVisible(int row) {
  if (row < 0 || row >= GetItemCount()) return;
  // Scrolls no further than needed. With rows 20 high and a viewport of 100, row 7 ends at 160, so
  // scrolling from the top goes to 60.
  const int top = row * RowHeight(), from = verticalScrollBar()->value();
  if (top < from)
    verticalScrollBar()->setValue(top);
  else if (top + RowHeight() > from + viewport()->height())
    verticalScrollBar()->setValue(top + RowHeight() - viewport()->height());
}

// -- drawing ---------------------------------------------------------------------

void CTreeListCtrl::DrawTreeLines(QPainter& p, int row, const QRect& b, int col0) {
  const CTreeListNode* node = GetItemAt(row);
  const int R = row, L = node->level_, w2 = w_ >> 1;
  const int top = b.top(), bottom = b.top() + b.height(), left = b.left();
  const int yMid = top + ((b.height() - h_) >> 1) + w2;
  p.setPen(QColor(192, 192, 192));
  // Lines end before their end point, as the platform's LineTo did.
  auto line = [&p](int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 != y2) p.drawLine(x1, y1, x2, y2 + (y2 > y1 ? -1 : 1));
    else if (y1 == y2 && x1 != x2) p.drawLine(x1, y1, x2 + (x2 > x1 ? -1 : 1), y2);
  };
  // Goes up one level per round, and each round draws at most one vertical line. The children are
  // searched from the last upwards, so the first shown one that matches tells whether the line
  // goes on below this row. Hidden children have row -1 and are passed over. Roots have no parent,
  // so no line joins them.
  for (const CTreeListNode* P = node->parent_; P; P = P->parent_) {
    for (auto it = P->children_.rbegin(); it != P->children_.rend(); ++it) {
      const CTreeListNode* C = it->get();
      const int r = C->row_, l = C->level_;
      const int x = l * w_ + left - w2, xEnd = std::min(l * w_ + left, col0 + left);
      // The row is its parent's last shown child: the line comes from above and turns right at the
      // middle.
      if (r == R && l == L) {
        line(x, top, x, yMid);
        line(x, yMid, xEnd, yMid);
        break;
      }
      // A sibling follows further down, so the line runs through the whole row with a branch to
      // the right.
      if (r > R && l == L) {
        line(x, yMid, xEnd, yMid);
        line(x, top, x, bottom);
        break;
      }
      // A node above this one has a later sibling, whose line only passes through.
      if (r > R && l < L) {
        line(x, top, x, bottom);
        break;
      }
      // On that level nothing follows below this row, so its column stays empty.
      if (r < R && r >= 0 && l < L) break;
    }
  }
  if (ItemHasChildren(node)) {
    const QRect btn = ButtonRect(row);
    p.setPen(QColor(198, 198, 198));
    p.setBrush(Qt::white);
    p.drawRect(btn.adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
    const int cx = L * w_ + left - w2, cy = yMid;
    p.setPen(Qt::black);
    // The end point is left out, so this covers five pixels, from cx - 2 to cx + 2. The upright
    // stroke for a collapsed node makes a plus of it.
    line(cx - 2, cy, cx + 3, cy);
    if (node->collapsed_) {
      line(cx, cy - 2, cx, cy + 3);
    } else {
      p.setPen(QColor(192, 192, 192));
      // The start of the line to the children. Its x is the one the loop above computes for the
      // next level, so it meets the lines of the row below.
      line(cx + w_, top + h_ + (b.height() - h_) / 2, cx + w_, bottom);
    }
  }
}

void CTreeListCtrl::DrawRow(QPainter& p, int row, const QRect& clip) {
  CTreeListNode* node = GetItemAt(row);
  CTreeListItemData* data = node->data_.get();
  const QRect b = RowBounds(row);
  const int left = b.left(), top = b.top(), bottom = b.top() + b.height();
  const int L = node->level_, col0 = Col0();
  const bool selected = row == selected_;
  const QPalette& pal = palette();
  const QColor back = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
  const QColor fore = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
  const int y = bottom - h_ - (bottom - h_ - top) / 2;
  // Image, clipped to the first column; the tree follows when any of it shows.
  bool imageShown = true;
  // How far the image reaches past the first column, less two pixels. At level 1 with w_ at 16 and
  // col0 at 30 it is 4, and 12 pixels of the image are drawn. Below zero width, image and tree
  // lines are both left out.
  const int over = left + (L + 1) * w_ - (col0 - 2 + left);
  int imageWidth = w_;
  if (over > 0) {
    imageWidth = w_ - over;
    imageShown = imageWidth >= 0;
  }
  const int image = GetItemImage(node);
  if (imageShown) {
    if (image >= 0 && image < images_.size()) {
      p.save();
      if (row == dropRow_) p.setOpacity(0.5);
      const QPixmap& pix = images_[image];
      p.drawPixmap(QRect(left + L * w_, y, imageWidth ? imageWidth : w_, h_), pix,
                   QRect(0, 0, imageWidth ? imageWidth : pix.width(), pix.height()));
      p.restore();
    }
    DrawTreeLines(p, row, b, col0);
  }
  // Text area.
  const int textLeft = std::min(left + (L + 1) * w_ + 2, left + col0);
  // From here each layer covers the one before: row background, row colour, cell cursor, text. A
  // row colour therefore hides the selection colour in the first column.
  p.fillRect(QRect(QPoint(textLeft, top), QPoint(b.right(), bottom - 1)), back);
  const QRect label = LabelRect(row);
  if (data->rowColour.isValid()) p.fillRect(QRect(QPoint(textLeft, top), QPoint(label.right(), bottom - 1)), data->rowColour);
  // The cell cursor: the current cell of the selected row, unless dragging.
  const auto drawCellCursor = [&](int column, const QRect& cell) {
    if (!selected || dragging_ || column != currentColumn_) return;
    p.fillRect(cell, GetCellCursorColor());
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = cell;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  };
  drawCellCursor(0, QRect(QPoint(textLeft, top), QPoint(label.right(), bottom - 1)));
  // Check box after the image.
  if (checkBoxes_ && left + (L + 1) * w_ + w_ < left + col0) {
    QStyleOptionButton box;
    box.initFrom(this);
    box.rect = QRect(left + L * w_ + w_, y, w_, h_);
    box.state |= rows_[static_cast<std::size_t>(row)].checked ? QStyle::State_On : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
  }
  const QFontMetrics fm(font());
  p.setPen(fore);
  const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
  // The 4 stands for the two pixels left free on each side below. The other cells do the same with
  // 12 and 6.
  const QString first = ShortenText(QString::fromStdString(data->text), label.width(), 4, fm);
  p.drawText(label.adjusted(2, 0, -2, 0), flags | Qt::AlignLeft, first);
  int x = left + col0;
  for (int i = 1; i < GetColumnCount(); ++i) {
    const int width = GetColumnWidth(i);
    const QRect cell(x, top, width, b.height());
    // Moved on before the test that follows, so a skipped column still counts for the position of
    // the next.
    x += width;
    if (width <= 0 || cell.right() < clip.left() || cell.left() > clip.right()) continue;
    const auto colour = data->cellColours.find(i - 1);
    if (colour != data->cellColours.end() && colour->second.isValid()) p.fillRect(cell, colour->second);
    const QString full = GetRowText(row, i);
    const QString text = ShortenText(full, width, 12, fm);
    // A shortened text is set to the left whatever the column asks for, so that its beginning
    // stays in place.
    Qt::Alignment align = text == full ? alignments_[static_cast<std::size_t>(i)] : Qt::AlignLeft;
    drawCellCursor(i, cell);
    p.setPen(fore);
    if (!text.isEmpty()) p.drawText(cell.adjusted(6, 0, -6, 0), flags | align, text);
    const auto kind = data->cellKinds.find(i - 1);
    if (selected && kind != data->cellKinds.end() && kind->second == 1) {
      const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
      QStyleOption opt;
      opt.initFrom(this);
      opt.rect = QRect(cell.right() - arrow + 1, cell.top(), arrow, cell.height());
      style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &p, this);
    }
  }
}

void CTreeListCtrl::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.fillRect(event->rect(), palette().color(QPalette::Base));
  const int rh = RowHeight();
  // Only rows touched by the damaged area are drawn. With rows 20 high, scrolled by 50, an area
  // from 0 to 39 needs rows 2 to 4. An empty grid gives a last row of -1 and draws none.
  const int first = std::max(0, (event->rect().top() + verticalScrollBar()->value()) / rh);
  const int last = std::min(GetItemCount() - 1, (event->rect().bottom() + verticalScrollBar()->value()) / rh);
  for (int row = first; row <= last; ++row) DrawRow(p, row, event->rect());
}

// -- keys ------------------------------------------------------------------------

void CTreeListCtrl::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  CTreeListNode* node = GetItemAt(selected_);
  switch (key) {
    case Qt::Key_Left:
      if (currentColumn_ > 0) {
        --currentColumn_;
        EnsureColumnVisible(currentColumn_);
      }
      // The key counts as used even in the first column, so it does not reach the parent widget.
      return;
    case Qt::Key_Right:
      if (currentColumn_ < GetColumnCount() - 1) {
        ++currentColumn_;
        EnsureColumnVisible(currentColumn_);
      }
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A read-only grid, or one without a selection, leaves the key to the base class.
      if (!IsReadOnly() && node) {
        if (currentColumn_ == 0)
          EditLabel(selected_);
        else
          EditSubItem(selected_, currentColumn_);
        return;
      }
      break;
    case Qt::Key_Up:
      if (selected_ > 0) SetSelectedRow(selected_ - 1);
      else if (selected_ < 0 && GetItemCount()) SetSelectedRow(0);
      EnsureRowVisible(selected_);
      return;
    case Qt::Key_Down:
      // With nothing selected, selected_ is -1 and this takes row 0.
      if (selected_ + 1 < GetItemCount()) SetSelectedRow(selected_ + 1);
      EnsureRowVisible(selected_);
      return;
    default:
      break;
  }
  // The keys below act on the selected node and need one.
  if (!node) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  if (key == Qt::Key_Space) {
    if (checkBoxes_) {
      auto& entry = rows_[static_cast<std::size_t>(selected_)];
      entry.checked = !entry.checked;
      node->data_->checked = node->data_->checked ? 0 : 1;
      viewport()->update();
    }
  } else if (key == Qt::Key_Delete) {
    if (CanDeleteItem(node, selected_)) DeleteItem(node, selected_);
  } else if (keypad && key == Qt::Key_Plus) {
    WaitCursor wait;
    if (CanExpandItemByKey(node, selected_)) EnsureRowVisible(Expand(node, selected_));
    viewport()->update();
  } else if (keypad && key == Qt::Key_Minus) {
    WaitCursor wait;
    if (CanCollapseItemByKey(node, selected_)) Collapse(node);
    viewport()->update();
  } else if (keypad && key == Qt::Key_Asterisk) {
    WaitCursor wait;
    if (CanExpandAllItems(node, selected_)) {
      // Starts at the selected row, because ExpandAll leaves it unchanged for a node without
      // children.
      int last = selected_;
      ExpandAll(node, last);
      EnsureRowVisible(last);
    }
    viewport()->update();
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

// -- mouse -----------------------------------------------------------------------

void CTreeListCtrl::ToggleNode(CTreeListNode* node, int row) {
  // Stays set while the hooks below run, not just while the rows change.
  FlagScope updating(updating_);
  if (node->collapsed_) {
    if (CanExpandItem(node, row)) {
      EnsureRowVisible(Expand(node, row));
      OnItemExpanded(node, row);
    }
  } else if (CanCollapseItem(node)) {
    Collapse(node);
    OnItemCollapsed(node);
  }
  viewport()->update();
}

// True means that the expand button used up the click. A click on a check box alone gives false,
// so the caller goes on and selects the row as well.
bool CTreeListCtrl::CheckAndButton(const HitTest& hit) {
  if (hit.row < 0) return false;
  CTreeListNode* node = GetItemAt(hit.row);
  if (hit.onCheckBox) {
    auto& entry = rows_[static_cast<std::size_t>(hit.row)];
    entry.checked = !entry.checked;
    node->data_->checked = entry.checked ? 1 : 0;
    OnCheckChanged(hit.row);
    viewport()->update();
  }
  if (hit.onButton) {
    ToggleNode(node, hit.row);
    return true;
  }
  return false;
}

void CTreeListCtrl::mousePressEvent(QMouseEvent* event) {
  // Comes first: an open editor loses the focus and stores its text before the click changes
  // anything.
  setFocus();
  if (event->button() != Qt::LeftButton) return;
  const HitTest hit = HitTestAt(event->position().toPoint());
  if (!OnItemHit(hit) || CheckAndButton(hit) || hit.row < 0) return;
  currentColumn_ = std::max(0, hit.column);
  EnsureColumnVisible(currentColumn_);
  SetSelectedRow(hit.row);
  // Remembered as the possible start of a drag; mouseMoveEvent begins one only after the mouse has
  // moved far enough.
  pressRow_ = hit.row;
  pressPoint_ = event->position().toPoint();
  OnItemClicked(hit);
  viewport()->update();
}

void CTreeListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  setFocus();
  const HitTest hit = HitTestAt(event->position().toPoint());
  if (!OnItemHit(hit) || CheckAndButton(hit) || hit.row < 0) return;
  // The first press of the double click has already selected the row, so the selected node is the
  // one meant.
  CTreeListNode* node = GetItemAt(selected_);
  if (node && ItemHasChildren(node)) ToggleNode(node, selected_);
}

void CTreeListCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  if (!dragging_) {
    if ((event->buttons() & Qt::LeftButton) && pressRow_ >= 0 &&
        (pt - pressPoint_).manhattanLength() >= QApplication::startDragDistance() && CanDragItem(pressRow_)) {
      dragging_ = true;
      dragRow_ = pressRow_;
      // With the mouse grabbed, moves and the release arrive even outside the grid.
      viewport()->grabMouse(Qt::DragMoveCursor);
    }
    return;
  }
  if (timer_) killTimer(timer_);
  timer_ = 0;
  // Another button pressed during the drag calls it off without a drop.
  if (event->buttons() & (Qt::RightButton | Qt::MiddleButton)) {
    EndDrag();
    return;
  }
  lastDragPoint_ = pt;
  const HitTest hit = HitTestAt(pt);
  dropRow_ = hit.row;
  CTreeListNode* target = GetItemAt(dropRow_);
  // The timer runs only where waiting has an effect: near the upper or lower edge, or over a
  // collapsed node with children.
  if (pt.y() < h_ || pt.y() > viewport()->height() - h_ ||
      (target && ItemHasChildren(target) && target->collapsed_))
    timer_ = startTimer(kDragTimerMs);
  viewport()->update();
}

void CTreeListCtrl::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  killTimer(timer_);
  timer_ = 0;
  if (!dragging_) return;
  const int before = verticalScrollBar()->value();
  if (lastDragPoint_.y() < h_) verticalScrollBar()->setValue(before - RowHeight());
  else if (lastDragPoint_.y() > viewport()->height() - h_) verticalScrollBar()->setValue(before + RowHeight());
  // Scrolling goes before expanding: as long as the view still moves, the timer is set again and
  // nothing opens. At the end of the range the value stays the same and the code goes on.
  if (verticalScrollBar()->value() != before) {
    timer_ = startTimer(kDragTimerMs);
    return;
  }
  dropRow_ = HitTestAt(lastDragPoint_).row;
  CTreeListNode* target = GetItemAt(dropRow_);
  if (target && ItemHasChildren(target) && target->collapsed_ && dragRow_ >= 0) {
    // Kept as a node because expanding can move its row. With row 5 dragged and three children
    // opened at row 2, dragRow_ becomes 8.
    CTreeListNode* dragged = GetItemAt(dragRow_);
    if (CanExpandItem(target, dropRow_)) {
      EnsureRowVisible(Expand(target, dropRow_));
      OnItemExpanded(target, dropRow_);
    }
    dragRow_ = FindItemRow(dragged);
    viewport()->update();
  }
}

void CTreeListCtrl::EndDrag() {
  if (timer_) killTimer(timer_);
  timer_ = 0;
  viewport()->releaseMouse();
  dragging_ = false;
  dropRow_ = -1;
  viewport()->update();
}

void CTreeListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  pressRow_ = -1;
  if (!dragging_) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  // Read before EndDrag, which resets dropRow_.
  const int drag = dragRow_, drop = dropRow_;
  EndDrag();
  dragRow_ = -1;
  DropRow(drag, drop);
}

void CTreeListCtrl::CopySubtree(const CTreeListNode* from, CTreeListNode* toParent, bool showRow) {
  CTreeListNode* copy = InsertItem(toParent, DuplicateItemData(from->data_.get()), showRow);
  // The children are added unshown, so every copied node that has children starts collapsed. The
  // target must not lie inside the copied subtree, or the copy would feed on itself; DropRow rules
  // that out.
  for (const auto& child : from->children_) CopySubtree(child.get(), copy, false);
}

bool CTreeListCtrl::DropRow(int dragRow, int dropRow) {
  CTreeListNode* dragged = GetItemAt(dragRow);
  CTreeListNode* target = GetItemAt(dropRow);
  // Refused are a missing row, a drop on itself, a root as the dragged node, the parent it already
  // has, and a target inside the dragged subtree.
  if (!dragged || !target || dragRow == dropRow || !dragged->parent_ || target == dragged->parent_ ||
      IsInSubtree(dragged, target))
    return false;
  WaitCursor wait;
  CopySubtree(dragged, target, !target->collapsed_);
  SetSelectedRow(FindItemRow(target));
  // Removed only after the copy is complete. Its row is searched again, because the copy's row may
  // have pushed it down.
  RemoveNode(dragged, FindItemRow(dragged));
  SetSelectedRow(FindItemRow(target));
  viewport()->update();
  return true;
}

// -- in-place editing ------------------------------------------------------------

CInPlaceEdit* CTreeListCtrl::EditLabel(int row) {
  if (!GetItemAt(row)) return nullptr;
  // Before the cell is measured, since LabelRect depends on the scroll position.
  EnsureRowVisible(row);
  return ShowEditor(new CInPlaceEdit(this, row, 0, GetRowText(row, 0)), LabelRect(row));
}

CInPlaceEdit* CTreeListCtrl::ShowEditor(CInPlaceEdit* editor, const QRect& cell) {
  editor->setGeometry(cell);
  // Shown before it gets the focus, because a hidden widget cannot take the focus at once.
  editor->show();
  editor->setFocus();
  editor->setCursorPosition(0);
  editor_ = editor;
  return editor;
}

CInPlaceEdit* CTreeListCtrl::EditSubItem(int row, int column) {
  if (!GetItemAt(row) || column < 1 || column >= GetColumnCount()) return nullptr;
  EnsureRowVisible(row);
  QRect cell = CellRect(row, column);
  if (cell.left() < 0 || cell.left() > viewport()->width()) {
    // Brings the cell's left edge to the viewport's left. The bar stops at its range: a cell at
    // 500 with a maximum of 400 ends up at 100, so it is measured again.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left());
    cell = CellRect(row, column);
    cell.moveLeft(std::max(cell.left(), 0));
  }
  // Cut at the viewport's right edge; the -1 is there because QRect counts its right side as part
  // of the rectangle.
  cell.setRight(std::min(cell.left() + GetColumnWidth(column), viewport()->width()) - 1);
  auto* editor = new CInPlaceEdit(this, row, column, GetRowText(row, column));
  const Qt::Alignment a = alignments_[static_cast<std::size_t>(column)];
  editor->setAlignment(a & Qt::AlignRight ? Qt::AlignRight : a & Qt::AlignHCenter ? Qt::AlignHCenter : Qt::AlignLeft);
  return ShowEditor(editor, cell);
}

void CTreeListCtrl::EndEdit(CInPlaceEdit* editor) {
  const int row = editor->Row(), column = editor->Column();
  const bool cancelled = editor->IsCancelled();
  const QString text = editor->text();
  editor->hide();
  // This runs inside the editor's own focusOutEvent, so the editor may be freed only after that
  // has returned.
  editor->deleteLater();
  // The text goes to the node that is at this row now, so rows must not be moved while an editor
  // is open. If the row is gone, the text is dropped.
  if (!cancelled && GetItemAt(row)) StoreEditedText(GetItemAt(row), row, column, text);
}

void CTreeListCtrl::StoreEditedText(CTreeListNode* node, int, int column, const QString& text) {
  if (column == 0) {
    node->data_->text = text.toStdString();
  } else {
    auto& cols = node->data_->columns;
    const auto k = static_cast<std::size_t>(column - 1);
    // Missing cells before this one are filled with empty text: with one cell stored, an edit in
    // column 3 makes it three.
    if (cols.size() <= k) cols.resize(k + 1);
    cols[k] = text.toStdString();
  }
  viewport()->update();
}

void CTreeListCtrl::OnItemClicked(const HitTest& hit) {
  if (hit.row < 0 || hit.column < 0) return;
  if (hit.column == 0)
    EditLabel(hit.row);
  else
    EditSubItem(hit.row, hit.column);
}

}  // namespace guikit
