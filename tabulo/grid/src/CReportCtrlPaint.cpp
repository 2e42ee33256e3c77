// The grid's layout (header, entry row, items area, scroll bars), row and
// cell geometry, and painting.
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "tabulo/grid/CImageList.h"
#include "tabulo/grid/CReportCtrl.h"
#include "tabulo/grid/CReportTipCtrl.h"

namespace tabulo {

namespace {
// The lowest byte of a COLORREF is red, then green, then blue: 0xFF8000 becomes red 0, green 128,
// blue 255.
QColor FromColorRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

// Places every area for a client size of cx by cy. ScrollTo calls back into Layout when the bars'
// state is out of date, so inLayout_ stops that recursion while the rounds below run.
void CReportCtrl::Layout(int cx, int cy) {
  if (!header_ || inLayout_) return;
  inLayout_ = true;
  tip_->Hide();
  // The scroll bars take space from the client area; whether they show
  // depends on that area, so the layout settles in a few rounds.
  for (int round = 0; round < 3; ++round) {
    // isVisibleTo is asked instead of isVisible, so a bar counts as shown even while the grid
    // itself is still hidden.
    const int barW = vBar_->isVisibleTo(this) ? vBar_->sizeHint().width() : 0;
    const int barH = hBar_->isVisibleTo(this) ? hBar_->sizeHint().height() : 0;
    const int w = std::max(0, cx - barW), h = std::max(0, cy - barH);
    itemsRect_ = QRect(0, 0, w, h);
    int top = 0;
    if (style_ & GS_NOHEADER) {
      headerRect_ = QRect(0, 0, w, 0);
    } else {
      // QRect edges are inclusive: bottom() is top + height - 1. That is why the next area starts
      // at bottom() + 1, here and throughout the geometry code.
      headerRect_ = QRect(0, 0, w, header_->LayoutHeight());
      top = headerRect_.bottom() + 1;
    }
    if (style_ & GS_EDITROW) {
      // The extra 2 * DlgFrame pixels hold the bevelled strip that Paint draws below the entry
      // row.
      editRowRect_ = QRect(0, top, w, rowHeight_ + 2 * DlgFrame);
      top += editRowRect_.height();
    } else {
      editRowRect_ = QRect();
    }
    // setTop keeps the bottom edge in place, so the header and entry row are cut from the items
    // area. In a very low window the height goes negative and is raised to 0.
    itemsRect_.setTop(top);
    if (itemsRect_.height() < 0) itemsRect_.setHeight(0);
    // Both positions are set again because the new area may allow less scrolling. This needs the
    // final itemsRect_ of the round, and it also places the header.
    ScrollTo(SB_HORZ, hPos_);
    ScrollTo(SB_VERT, vPos_);
    int first = vPos_;
    const int page = GetVisibleRows(true, &first);
    // A bar shows only if it is wanted and the content does not fit. Keep this test the same as in
    // BarsNeedChange, or ScrollTo will request layouts that change nothing.
    const bool needV = wantVBar_ && page < itemCount_ && itemCount_ > 0;
    const bool needH = wantHBar_ && itemsRect_.width() < totalWidth_;
    const bool changed = needV != vBar_->isVisibleTo(this) || needH != hBar_->isVisibleTo(this);
    vBar_->setVisible(needV);
    hBar_->setVisible(needH);
    if (!changed) break;
  }
  const int barW = vBar_->isVisibleTo(this) ? vBar_->sizeHint().width() : 0;
  const int barH = hBar_->isVisibleTo(this) ? hBar_->sizeHint().height() : 0;
  // Each bar stops short of the other, which leaves the corner square that paintEvent fills.
  vBar_->setGeometry(cx - barW, 0, barW, std::max(0, cy - barH));
  hBar_->setGeometry(0, cy - barH, std::max(0, cx - barW), barH);
  inLayout_ = false;
  update();
}

// Repeats Layout's test without changing anything. The answer can differ after a mere scroll,
// because previews make rows unequal in height and so change how many fit from vPos_.
bool CReportCtrl::BarsNeedChange() const {
  int first = vPos_;
  const int page = GetVisibleRows(true, &first);
  const bool needV = wantVBar_ && page < itemCount_ && itemCount_ > 0;
  const bool needH = wantHBar_ && itemsRect_.width() < totalWidth_;
  return needV != vBar_->isVisibleTo(this) || needH != hBar_->isVisibleTo(this);
}

// The height is at least 1, since Paint steps by rowHeight_ when it extends the grid lines and
// would never finish with 0. The entry row and the page size depend on it too, hence the full
// layout.
void CReportCtrl::SetRowHeight(int height) {
  rowHeight_ = std::max(1, height);
  Layout(width(), this->height());
}

// With track, the position of the slider is returned, which during a drag can be ahead of the
// stored position.
int CReportCtrl::GetScrollPos(int bar, bool track) const {
  if (bar == SB_HORZ) return track ? hBar_->sliderPosition() : hPos_;
  return track ? vBar_->sliderPosition() : vPos_;
}

// Sets the position, the bar's range and, for SB_HORZ, the header's place. Horizontal positions
// are pixels and get clamped; vertical positions are rows, and one below 0 or above the item count
// is ignored.
void CReportCtrl::ScrollTo(int bar, int position) {
  // Only a missing width ends the call. An area with width but no height goes on, so the header is
  // still placed.
  if (itemsRect_.isEmpty() && itemsRect_.width() <= 0) return;
  tip_->Hide();
  if (bar == SB_HORZ) {
    const int w = itemsRect_.width(), t = totalWidth_;
    // With columns 1000 wide in an area of 300, the last position is 700.
    const int maxPos = w < t ? t - w : 0;
    hPos_ = std::clamp(position, 0, maxPos);
    // setRange and setValue would emit valueChanged, so the bar's signals are held back until
    // hPos_ and the bar agree.
    const QSignalBlocker block(hBar_);
    hBar_->setRange(0, maxPos);
    hBar_->setPageStep(std::max(1, w));
    hBar_->setSingleStep(std::max(1, w / 8));
    hBar_->setValue(hPos_);
    if (style_ & GS_NOHEADER) {
      header_->hide();
    } else {
      // The header moves left by the scrolled distance to stay above its columns. It is at least
      // as wide as the items area, so no gap opens at its right when the columns are narrow.
      header_->setGeometry(-hPos_, headerRect_.top(), std::max(t, w), headerRect_.height());
      header_->show();
    }
  } else {
    const int n = itemCount_;
    if (position < 0 || position > n) return;
    // The page is counted from the requested row, not from row 0, because previews make row
    // heights differ. At position 0 with 100 rows of which 10 fit, maxPos is 99 - 10 + 1 = 90.
    int first = position;
    const int page = GetVisibleRows(true, &first);
    const int maxRow = page < n ? n - 1 : 0;
    const int maxPos = std::max(0, maxRow - page + 1);
    vPos_ = std::clamp(position, 0, maxPos);
    const QSignalBlocker block(vBar_);
    vBar_->setRange(0, maxPos);
    vBar_->setPageStep(std::max(1, page));
    vBar_->setValue(vPos_);
  }
  // A new position can change whether a bar is needed. During a layout this is skipped, as the
  // loop there checks it anyway.
  if (!inLayout_ && BarsNeedChange()) Layout(width(), height());
  update();
}

// Counts the rows that fit, reading forward from *first (or vPos_) and storing the end in *last,
// or backwards from *last (or the last row) and storing the start in *first. With no row counted,
// the stored value lies one beyond the start.
int CReportCtrl::GetVisibleRows(bool completeOnly, int* first, int* last, bool backwards) const {
  auto* self = const_cast<CReportCtrl*>(this);
  int space = itemsRect_.height();
  int count = 0;
  auto heightOf = [self](int row) { return self->RowExtent(row); };
  if (!backwards) {
    const int start = first ? *first : vPos_;
    int lastCounted = start - 1;
    for (int row = start; row < itemCount_ && space > 0; ++row) {
      space -= heightOf(row);
      // A complete row must leave at least one pixel free. In 65 pixels, rows of 20 give 3
      // complete rows, and 4 when a partly shown one counts.
      if (completeOnly && space <= 0) break;
      ++count;
      lastCounted = row;
    }
    if (last) *last = lastCounted;
  } else {
    const int start = last ? *last : itemCount_ - 1;
    int topCounted = start + 1;
    for (int row = start; row >= 0 && space > 0; --row) {
      space -= heightOf(row);
      if (completeOnly && space <= 0) break;
      ++count;
      topCounted = row;
    }
    if (first) *first = topCounted;
  }
  return count;
}

// Height of a row including its preview. A row whose data cannot be fetched counts with the plain
// row height.
int CReportCtrl::RowExtent(int row) {
  GridItem gi = CellRequest(RowToItem(row), -1, 0);
  return rowHeight_ + (GetItem(&gi) ? gi.nPreview : 0);
}

// Finds the top row that makes the given row the last complete one. In 65 pixels with rows of 20,
// ending at row 9 gives row 7.
int CReportCtrl::PageStartEndingAt(int last) const {
  int first = last;
  GetVisibleRows(true, &first, &last, true);
  return first;
}

// Rows are counted from vPos_, so with completeOnly a row cut off at the bottom counts as not
// visible.
int CReportCtrl::IsItemVisible(int item, bool completeOnly) {
  const int r = ItemToRow(item);
  if (r < 0) return 0;
  int first = vPos_, last = 0;
  GetVisibleRows(completeOnly, &first, &last);
  return r >= vPos_ && r <= last ? 1 : 0;
}

// Scrolls as little as needed: a row above the view becomes the top row, a row below it becomes
// the last complete one.
int CReportCtrl::EnsureVisible(int item, bool completeOnly) {
  const int r = ItemToRow(item);
  // Row -2 means the item has no row, which is a failure. Row -1 is the entry row, which lies
  // outside the scrolled area and needs no scrolling.
  if (r == -2) return 0;
  if (r < 0) return 1;
  int first = vPos_, last = 0;
  GetVisibleRows(completeOnly, &first, &last);
  if (r < vPos_)
    ScrollTo(SB_VERT, r);
  else if (r > last)
    ScrollTo(SB_VERT, PageStartEndingAt(r));
  return 1;
}

// Adds up the widths of the columns to the left in display order. The result ignores scrolling, so
// callers subtract hPos_ to get a window position.
int CReportCtrl::ColumnLeft(int column) const {
  int left = 0;
  for (int c = 0; c < column; ++c) left += ColumnWidth(c);
  return left;
}

// Takes a display position, which the header turns into its own index. A column the header does
// not know has width 0 and takes no space in the sums.
int CReportCtrl::ColumnWidth(int column) const {
  HeaderItem hi;
  return header_->GetItem(header_->OrderToIndex(column), hi) ? hi.cxy : 0;
}

// Brings the column's left edge to the left of the area, as far as ScrollTo's clamp allows. In an
// area of 300 at position 0, a column from 250 to 350 leads to position 250.
void CReportCtrl::EnsureColumnVisible(int column) {
  if (column < 0 || column >= GetActiveSubItemCount()) return;
  const int s = ColumnLeft(column), w = ColumnWidth(column);
  if (s + w > hPos_ + itemsRect_.width() || s < hPos_) ScrollTo(SB_HORZ, s);
}

// Gives the rectangle of a cell, or of the row when column is negative, in scrolled window
// coordinates. The height is rowHeight_ without the preview. Returns 0 for rows not even partly in
// view; part asks for a piece of a cell and so needs a column.
int CReportCtrl::GetRowRect(int row, int column, QRect& rect, bool part) const {
  if (column < 0 && part) return 0;
  auto* self = const_cast<CReportCtrl*>(this);
  int top = 0;
  if (row == -1) {
    if (!(style_ & GS_EDITROW)) return 0;
    top = editRowRect_.top();
  } else {
    int first = vPos_, last = 0;
    GetVisibleRows(false, &first, &last);
    if (row < vPos_ || row > last) return 0;
    top = itemsRect_.top();
    // Rows have no fixed height, so the top is found by adding up the rows from vPos_ down.
    for (int r = vPos_; r < row; ++r) top += self->RowExtent(r);
  }
  int left = itemsRect_.left() - hPos_;
  int right = itemsRect_.right() + 1 - hPos_;
  if (column >= 0) {
    left += ColumnLeft(column);
    right = left + ColumnWidth(column);
  }
  rect = QRect(QPoint(left, top), QPoint(right - 1, top + rowHeight_ - 1));
  return 1;
}

// Part 0 is the whole cell, 1 the image, 2 the check box, 3 the text. With margin 4, image 16 and
// check box 13, they start 4, 24 and 41 pixels from the cell's left.
int CReportCtrl::GetItemRect(int item, int subItem, QRect& rect, int part) {
  const int column = GetColumnOfSubItem(subItem);
  if (!GetRowRect(ItemToRow(item), column, rect, part != 0)) return 0;
  if (part == 0) return 1;
  GridItem gi;
  gi.iItem = item;
  gi.iSubItem = subItem;
  if (!GetItem(&gi)) return 0;
  const int m = margin_;
  int left = rect.left();
  int right = rect.right() + 1;
  switch (part) {
    case 1:
      if (gi.iImage < 0) return 0;
      left += m;
      right = left + imageWidth_;
      // An image that would run into the right margin has no rectangle, so the call fails instead
      // of returning a cut one.
      if (right > rect.right() + 1 - m) return 0;
      break;
    case 2:
      if (gi.iCheck < 0) return 0;
      left += m + (gi.iImage >= 0 ? imageWidth_ + m : 0);
      right = left + checkWidth_;
      if (right > rect.right() + 1 - m) return 0;
      break;
    case 3:
      left += (gi.iImage >= 0 ? imageWidth_ + m : 0) + (gi.iCheck >= 0 ? checkWidth_ + m : 0) + m;
      right -= m;
      if (left > right) return 0;
      break;
    default:
      return 0;
  }
  rect = QRect(QPoint(left, rect.top()), QPoint(right - 1, rect.bottom()));
  return 1;
}

// As last, -2 is a marker for a single item and must be passed on without being looked up as an
// item.
void CReportCtrl::RedrawItem(int item, int last) { RedrawRows(ItemToRow(item), last == -2 ? -2 : ItemToRow(last)); }

// Repaints one row exactly, or the whole items area for a range. A single row that is not in view
// ends the call early, even with updateNow.
void CReportCtrl::RedrawRows(int first, int last, bool updateNow) {
  if (first == last || last == -2) {
    QRect r;
    if (!GetRowRect(first, -1, r, false)) return;
    // GetRowRect leaves out the preview, so the height is extended to take it in. The entry row
    // has none.
    if (first >= 0) r.setBottom(r.top() + RowExtent(first) - 1);
    // The whole-row rectangle starts at -hPos_ and is only as wide as the items area. Moving it
    // back makes it cover the visible part of the row.
    r.translate(hPos_, 0);
    update(r);
  } else {
    update(itemsRect_);
  }
  if (updateNow) repaint();
}

void CReportCtrl::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  QRect clip = event->rect();
  p.setClipRect(clip);
  Paint(p, clip);
  // The square between the two scroll bars belongs to neither: it takes
  // the bars' face colour instead of showing what lies under the control.
  if (vBar_->isVisibleTo(this) && hBar_->isVisibleTo(this))
    p.fillRect(QRect(vBar_->x(), hBar_->y(), vBar_->width(), hBar_->height()), palette().color(QPalette::Button));
}

// The opaque mode fills the gaps between the dots with back, so the frame shows on either colour.
// The frame also triggers the focus notification, after the painter has been restored.
void CReportCtrl::DrawFocusRect(QPainter& p, const QRect& r, const QColor& back, const QColor& text) {
  QPen pen(text, 1, Qt::DotLine);
  p.save();
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(back);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.restore();
  CheckFocusNotify();
}

// Reports a focus change once, when a focus frame is drawn. The new position is stored before
// Notify, so a handler that causes another paint does not get the same change again.
void CReportCtrl::CheckFocusNotify() {
  if (focusRow_ == lastFocusRow_ && focusColumn_ == lastFocusColumn_) return;
  lastFocusRow_ = focusRow_;
  lastFocusColumn_ = focusColumn_;
  Notify(RVN_FOCUSCHANGED, focusRow_, focusColumn_, 0, 0);
}

// Draws from back to front: background, entry row, rows with previews, grid lines, empty text, and
// last the frame for a grid without a focused row.
void CReportCtrl::Paint(QPainter& p, const QRect& clipIn) {
  // The header is a widget of its own and the vertical bar lies right of itemsRect_, so both are
  // cut from the area to paint.
  const QRect clip = clipIn.intersected(QRect(0, headerRect_.bottom() + 1, itemsRect_.width(), height()));
  if (clip.isEmpty()) return;
  const QColor back = isEnabled() ? sys_.window : sys_.disabledBack;
  DrawBackground(p, clip, back);
  p.setFont(font_);
  // Must come before the first DrawItem, which goes through the columns in display order.
  if (columnOrderDirty_) UpdateColumnOrder();
  const bool grid = style_ & (GS_HGRID | GS_VGRID);
  const bool editorOpen = editor_ != nullptr;
  char buffer[256];

  if ((style_ & GS_EDITROW) && !editRowRect_.isEmpty()) {
    // The strip takes the lowest 2 * DlgFrame pixels that Layout added. Light lines at top and
    // left and dark ones at bottom and right make it look raised.
    const QRect strip(0, editRowRect_.bottom() + 1 - 2 * DlgFrame, width(), 2 * DlgFrame);
    p.fillRect(strip, sys_.disabledBack);
    p.setPen(sys_.btnHighlight);
    p.drawLine(strip.topLeft(), strip.topRight());
    p.drawLine(strip.topLeft(), strip.bottomLeft());
    p.setPen(sys_.darkShadow3d);
    p.drawLine(strip.bottomLeft(), strip.bottomRight());
    p.drawLine(strip.topRight(), strip.bottomRight());
    GridItem gi;
    gi.mask = GIF_TEXT;
    gi.iItem = -1;
    gi.iSubItem = -1;
    gi.pszText = buffer;
    gi.cchTextMax = sizeof buffer;
    buffer[0] = '\0';
    if (GetItem(&gi)) {
      const QRect band(editRowRect_.left() - hPos_, editRowRect_.top(), totalWidth_, rowHeight_);
      DrawItem(p, band, clip, -1, &gi, false);
      // Here only the row as a whole gets the frame. With a focused column, DrawItem frames that
      // cell instead.
      if (hasFocus_ && !editorOpen && focusRow_ == -1 && focusColumn_ < 0)
        DrawFocusRect(p, grid ? band.adjusted(1, 0, -1, 0) : band, sys_.window, sys_.windowText);
    }
  }

  const int left = itemsRect_.left() - hPos_;
  const int right = left + totalWidth_;
  int y = itemsRect_.top();
  int row = vPos_;
  if (itemCount_ > 0) {
    for (; row < itemCount_ && y < clip.bottom() + 1; ++row) {
      GridItem gi;
      gi.mask = GIF_TEXT;
      gi.iItem = RowToItem(row);
      gi.iSubItem = -1;
      gi.pszText = buffer;
      gi.cchTextMax = sizeof buffer;
      // All rows share one buffer. Emptying it keeps the text of the row before from showing when
      // GetItem writes none.
      buffer[0] = '\0';
      if (!GetItem(&gi)) break;
      const int bottom = y + rowHeight_ + gi.nPreview;
      // Rows above the clip are still fetched, because their heights are needed to place the rows
      // below them.
      if (bottom >= clip.top()) {
        const QRect rowRect(QPoint(left, y), QPoint(right - 1, bottom - 1));
        DrawItem(p, rowRect, clip, row, &gi, row % 2 == 1);
        if (gi.nPreview) {
          GridPreviewNotify n;
          n.hdr.code = RVN_DRAWPREVIEW;
          n.iItem = gi.iItem;
          n.nState = gi.nState;
          n.pDC = &p;
          n.rcItem = QRect(QPoint(left, y + rowHeight_), QPoint(right - 1, bottom - 1));
          n.lParam = gi.lParam;
          // The handler draws with the grid's own painter. Saving its state keeps changed pens,
          // fonts or clips from reaching the next rows.
          p.save();
          SendNotify(&n.hdr);
          p.restore();
        }
        // The line covers the row's last pixel line and comes after the preview, so the preview
        // cannot paint over it.
        if (style_ & GS_HGRID) {
          p.setPen(QPen(sys_.gridLine, 1, gridPen_));
          p.drawLine(left, bottom - 1, right - 1, bottom - 1);
        }
        // With GS_CELLFOCUS and a focused column, DrawItem has already framed the cell, so the row
        // gets no second frame.
        if (hasFocus_ && !editorOpen && row == focusRow_ && (!(style_ & GS_CELLFOCUS) || focusColumn_ < 0)) {
          QRect fr = rowRect;
          // The frame moves inwards to leave the grid lines at the left, right and bottom visible.
          if (grid) fr.adjust(1, 0, -1, -1);
          const bool selected = gi.nState & GIS_SELECTED;
          DrawFocusRect(p, fr, selected ? sys_.highlight : sys_.window,
                        selected ? sys_.highlightText : sys_.windowText);
        }
      }
      y = bottom;
    }
  }
  const int lastBottom = std::min(y, itemsRect_.bottom() + 1);
  // The loop also ends at the clip's lower edge. Only when it got past the last row is the space
  // below really empty and free for extra lines.
  const bool allDrawn = row >= itemCount_;
  if (grid && itemCount_ > 0) {
    p.setPen(QPen(sys_.gridLine, 1, gridPen_));
    const int lineBottom = (style_ & GS_GRIDTOBOTTOM) ? itemsRect_.bottom() : lastBottom - 1;
    p.drawLine(left, itemsRect_.top(), left, lineBottom);
    p.drawLine(right - 1, itemsRect_.top(), right - 1, lineBottom);
    if ((style_ & GS_HGRID) && (style_ & GS_GRIDTOBOTTOM) && allDrawn) {
      // Continues the row lines through the empty space. With the last row ending at 100 and rows
      // of 20, lines follow at 119, 139 and so on; the one at 99 belongs to the last row.
      for (int ly = lastBottom - 1 + rowHeight_; ly < clip.bottom() + 1 && ly <= itemsRect_.bottom(); ly += rowHeight_)
        p.drawLine(left, ly, right - 1, ly);
    }
    if (style_ & GS_VGRID) {
      int x = left;
      for (int c = 0; c < GetActiveSubItemCount() && x < clip.right() + 1; ++c) {
        x += ColumnWidth(c);
        p.drawLine(x - 1, itemsRect_.top(), x - 1, lineBottom);
      }
    }
  }
  if (itemCount_ == 0) {
    // The empty text is centred over the columns, or over the control's width when there are no
    // columns or they are wider than it.
    const int w = totalWidth_ > 0 ? std::min(totalWidth_, width()) : width();
    const QRect strip(itemsRect_.left() - (totalWidth_ > 0 && totalWidth_ < width() ? hPos_ : 0), itemsRect_.top() + 2, w,
                      rowHeight_);
    p.setPen(sys_.windowText);
    const QFontMetrics fm(font_);
    p.drawText(strip, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(QString::fromStdString(emptyText_), Qt::ElideRight, strip.width()));
  }
  // With the focus but no row to show it on (no rows, or none has the
  // focus), the grid frames its items area: the keyboard's place is seen.
  const bool rowShowsFocus =
      (focusRow_ >= 0 && focusRow_ < itemCount_) || (focusRow_ == -1 && (style_ & GS_EDITROW) && !editRowRect_.isEmpty());
  if (hasFocus_ && !editorOpen && !rowShowsFocus && itemsRect_.width() > 4 && itemsRect_.height() > 4) {
    p.save();
    p.setPen(QPen(sys_.windowText, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(itemsRect_.adjusted(1, 1, -2, -2));
    p.restore();
  }
}

// Fills the row, then draws the cells that touch the clip. Returns the right edge of the last cell
// drawn, or the row's left edge if there was none.
int CReportCtrl::DrawItem(QPainter& p, const QRect& rect, const QRect& clip, int row, GridItem* item, bool odd) {
  const bool enabled = isEnabled();
  const bool selected = item->nState & GIS_SELECTED;
  QColor rowColor = enabled ? sys_.window : sys_.disabledBack;
  // The first entry of the colour table serves the odd rows; with an empty table they stay plain.
  // Selection is tested afterwards and so wins over it.
  if ((style_ & GS_ALTERNATEROWS) && odd && !colors_.empty()) rowColor = FromColorRef(colors_[0]);
  if (selected && hasFocus_)
    rowColor = sys_.highlight;
  else if (selected && (style_ & GS_SHOWSELALWAYS))
    rowColor = sys_.btnFace;
  // The row colour shows where no cell is drawn over it: in the preview
  // area and right of the last column, to the items area's edge.
  QRect fill = rect;
  fill.setRight(std::max(rect.right(), itemsRect_.right()));
  // A background picture shows through rows in the plain background.
  if (bkImage_.isNull() || rowColor != sys_.window || row == -1) p.fillRect(fill, rowColor);
  // Set before the cells are drawn, since DrawText measures with the painter's current font.
  if (item->nState & GIS_BOLD) p.setFont(boldFont_);
  char buffer[256];
  int x = rect.left();
  int reached = x;
  const int columns = GetActiveSubItemCount();
  for (int c = 0; c < columns && x < clip.right() + 1; ++c) {
    const int w = ColumnWidth(c);
    const QRect cellRect(x, rect.top(), w, rowHeight_);
    x += w;
    // x has already moved on, so skipping a column does not shift the ones after it.
    if (cellRect.right() < clip.left() || w <= 0) continue;
    GridItem cell;
    cell.mask = GIF_TEXT;
    cell.iItem = item->iItem;
    cell.iSubItem = GetSubItemOfColumn(c);
    cell.pszText = buffer;
    cell.cchTextMax = sizeof buffer;
    buffer[0] = '\0';
    if (!GetItem(&cell)) continue;
    // A negative colour index means the cell has no colour of its own and takes the standard one.
    const bool ownText = cell.iTextColor >= 0, ownBack = cell.iBkColor >= 0;
    QColor text = ownText ? FromColorRef(GetColor(cell.iTextColor)) : sys_.windowText;
    QColor back = ownBack ? FromColorRef(GetColor(cell.iBkColor)) : sys_.window;
    if (selected) {
      // Without focus, the selection's background replaces even the cell's own. With focus, a cell
      // with its own background keeps both its colours. GS_SELKEEPTEXTCOLOR saves an own text
      // colour in either case.
      if (!hasFocus_ && (style_ & GS_SHOWSELALWAYS)) {
        if (!(ownText && (style_ & GS_SELKEEPTEXTCOLOR))) text = sys_.selTextNoFocus;
        back = sys_.btnFace;
      } else if (hasFocus_) {
        if (!ownBack && !(ownText && (style_ & GS_SELKEEPTEXTCOLOR))) text = sys_.highlightText;
        if (!ownBack) back = sys_.highlight;
      }
    }
    // The entry row can have a focused cell under any style; other rows need GS_CELLFOCUS. Such a
    // cell goes back to plain colours, so it stands out in a selected row.
    const bool focusedCell = row == focusRow_ && c == focusColumn_ && (row == -1 || (style_ & GS_CELLFOCUS));
    if (focusedCell && !ownBack) {
      back = sys_.window;
      text = ownText ? FromColorRef(GetColor(cell.iTextColor)) : sys_.windowText;
    }
    p.fillRect(cellRect, back);
    p.setPen(text);
    DrawSubItem(p, cellRect.adjusted(margin_, 0, -margin_, 0), &cell);
    if (hasFocus_ && !editor_ && focusedCell) {
      QRect fr = cellRect;
      if (style_ & (GS_HGRID | GS_VGRID)) fr.adjust(1, 0, -1, -1);
      DrawFocusRect(p, fr, back, text);
    }
    reached = cellRect.right() + 1;
  }
  // Paint sets the font only once for all rows, so bold must not stay on for the next one.
  if (item->nState & GIS_BOLD) p.setFont(font_);
  return reached;
}

// Lays out image, check box and text from left to right, each step moving the left edge by the
// width the one before reports. A part that is set but reports 0 ends the cell.
void CReportCtrl::DrawSubItem(QPainter& p, QRect rect, GridItem* item) {
  if (item->nState & GIS_OWNERDRAW) {
    GridCellDrawNotify n;
    n.hdr.code = RVN_DRAWCELL;
    n.pItem = item;
    n.pDC = &p;
    n.rcItem = rect;
    // A handler that returns nonzero has drawn the cell; with 0 the standard drawing follows.
    if (SendNotify(&n.hdr)) return;
  }
  const int m = margin_;
  const int w1 = DrawImage(p, rect, item);
  if (item->iImage >= 0 && w1 == 0) return;
  QRect r = rect;
  if (w1 > 0) r.setLeft(r.left() + w1 + m);
  const int w2 = DrawCheck(p, r, item);
  if (item->iCheck >= 0 && w2 == 0) return;
  if (w2 > 0) r.setLeft(r.left() + w2 + m);
  DrawText(p, r, item);
}

// Returns the width to keep free, not the width drawn: a cut-off or unknown image still takes
// imageWidth_, so texts in a column stay aligned.
int CReportCtrl::DrawImage(QPainter& p, const QRect& rect, const GridItem* item) {
  const int subFormat = item->iSubItem >= 0 && item->iSubItem < GetSubItemCount()
                            ? static_cast<int>(subItems_[static_cast<size_t>(item->iSubItem)].nFormat)
                            : 0;
  // With GSF_RESERVEIMAGE, cells without an image leave its place free.
  if (item->iImage < 0) return (subFormat & GSF_RESERVEIMAGE) ? imageWidth_ : 0;
  if (rect.width() <= 0) return 0;
  const QPixmap* image = imageList_ ? imageList_->Get(item->iImage) : nullptr;
  if (!image) return imageList_ ? imageWidth_ : 0;
  // Centres the image: in a row from 0 to 19, an image 16 high starts at 10 - 8 = 2.
  const int top = (rect.top() + rect.bottom() + 1) / 2 - imageHeight_ / 2;
  p.drawPixmap(QPoint(rect.left(), top), *image, QRect(0, 0, std::min(rect.width(), imageWidth_), imageHeight_));
  return imageWidth_;
}

int CReportCtrl::DrawCheck(QPainter& p, const QRect& rect, const GridItem* item) {
  const int subFormat = item->iSubItem >= 0 && item->iSubItem < GetSubItemCount()
                            ? static_cast<int>(subItems_[static_cast<size_t>(item->iSubItem)].nFormat)
                            : 0;
  if (item->iCheck < 0) return (subFormat & GSF_RESERVECHECK) ? checkWidth_ : 0;
  // Unlike an image, a check box is not cut off: it must be narrower than the space or it is left
  // out.
  if (checkWidth_ >= rect.width()) return 0;
  const int top = (rect.top() + rect.bottom() + 1) / 2 - checkHeight_ / 2;
  const QRect box(rect.left(), top, checkWidth_, checkHeight_);
  p.save();
  p.fillRect(box, isEnabled() ? sys_.window : sys_.disabledBack);
  p.setPen(sys_.btnShadow);
  p.drawRect(box.adjusted(0, 0, -1, -1));
  if (item->iCheck) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(sys_.windowText, std::max(1.5, checkWidth_ / 8.0)));
    // The tick stays a fifth of the box away from its edges and runs from the middle left to the
    // bottom, then to the top right.
    const QRectF in = QRectF(box).adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2, -box.height() * 0.2);
    const QPointF pts[] = {QPointF(in.left(), in.center().y()), QPointF(in.left() + in.width() * 0.4, in.bottom()),
                           QPointF(in.right(), in.top())};
    p.drawPolyline(pts, 3);
  }
  p.restore();
  return checkWidth_;
}

// Draws the text on one line, aligned as its subitem's format says, and returns the width used, at
// most that of rect. Without room, text or a drawable alignment it returns 0.
int CReportCtrl::DrawText(QPainter& p, const QRect& rect, const GridItem* item) {
  if (rect.width() <= 0 || !(item->mask & GIF_TEXT) || !item->pszText) return 0;
  const unsigned align = item->iSubItem >= 0 && item->iSubItem < GetSubItemCount()
                             ? subItems_[static_cast<size_t>(item->iSubItem)].nFormat & HDF_JUSTIFYMASK
                             : 0;
  if (align == 3) return 0;
  const QFontMetrics fm(p.font());
  const QString text = QString::fromUtf8(item->pszText);
  const Qt::Alignment a = align == HDF_RIGHT ? Qt::AlignRight : align == HDF_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
  const int full = fm.horizontalAdvance(text);
  // Only a text that does not fit is shortened with an ellipsis.
  p.drawText(rect, static_cast<int>(a | Qt::AlignVCenter | Qt::TextSingleLine),
             full <= rect.width() ? text : fm.elidedText(text, Qt::ElideRight, rect.width()));
  const int w = std::min(full, rect.width());
  return w < 1 ? 0 : w;
}

// The old picture goes first, so a name that cannot be loaded leaves the grid without one and
// returns 0. update() only schedules the paint, which then finds the new picture.
int CReportCtrl::SetBkImage(const QString& name) {
  bkImage_ = QPixmap();
  update();
  QPixmap image(name);
  if (image.isNull()) return 0;
  bkImage_ = image;
  return 1;
}

// Without a picture, fills rect with the colour and returns 0. With one, tiles the items area and
// returns 1, leaving color unused.
int CReportCtrl::DrawBackground(QPainter& p, const QRect& rect, const QColor& color) {
  if (bkImage_.isNull()) {
    p.fillRect(rect, color);
    return 0;
  }
  // Tiles move with horizontal scrolling, not with vertical scrolling.
  const QRect area = rect.intersected(itemsRect_);
  const int w = bkImage_.width(), h = bkImage_.height();
  p.save();
  p.setClipRect(area, Qt::IntersectClip);
  // The first tile starts at or before the area's edge and the clip cuts the excess. With tiles 64
  // wide and hPos_ 100, 100 % 64 = 36, so drawing starts at -36.
  for (int y = area.top() - area.top() % h; y <= area.bottom(); y += h)
    for (int x = area.left() - (area.left() + hPos_) % w; x <= area.right(); x += w) p.drawPixmap(x, y, bkImage_);
  p.restore();
  return 1;
}

}  // namespace tabulo
