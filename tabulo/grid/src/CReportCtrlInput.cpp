// The grid's input: hit testing, selection, focus, keys, mouse, wheel,
// scroll-bar codes, the cell button and the cell tips; and cell editing.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "corelet/CMonitor.h"
#include "corelet/CRegistryKey.h"
#include "tabulo/grid/CGridInPlaceEdit.h"
#include "tabulo/grid/CReportCtrl.h"
#include "tabulo/grid/CReportTipCtrl.h"

namespace tabulo {

namespace {

// "*" any run of characters, "?" one character, letter case ignored; a
// linear matcher that backtracks only to the last star.
bool WildcardMatch(const std::string& text, const std::string& pattern) {
  // star is the place of the last star in the pattern and mark the text position where its run
  // ends for now. For "abcb" against "a*b" the first b matches too early; the c then sends the
  // matcher back twice, each time with a longer run, until the last b fits.
  size_t t = 0, p = 0, star = std::string::npos, mark = 0;
  auto same = [](char a, char b) {
    // tolower is undefined for negative values, hence the casts. Matching goes byte by byte, so
    // letters outside ASCII are compared as raw bytes.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], text[t])))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string::npos) {
      // Lets the last star swallow one more byte and tries the rest of the pattern again from
      // there.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Gives the Windows virtual-key code for a Qt key, or 0 for a key not covered. Digits and letters
// have the same codes in both systems, and the function keys run on from 0x70, so F5 gives 0x74.
unsigned VirtualKey(int key) {
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F2: return VK_F2;
    default:
      if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<unsigned>(key);
      if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned>(key);
      if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70u + static_cast<unsigned>(key - Qt::Key_F1);
      return 0;
  }
}

}  // namespace

// --- hit testing

int CReportCtrl::HitTest(GridHitInfo* info) {
  // Starts out as no hit. For rows and items -2 means none, because -1 is the edit row; for
  // columns and subitems -1 means none.
  info->flags = 0;
  info->iItem = -2;
  info->iSubItem = -1;
  info->iRow = -2;
  info->iColumn = -1;
  info->rcItem = QRect();
  const QPoint pt = info->point;
  QRect entry = editRowRect_;
  // The lowest 2 * DlgFrame pixels of the edit row's area do not count as part of its cells.
  if (!entry.isEmpty()) entry.setBottom(entry.bottom() - 2 * DlgFrame);
  int rowTop = 0;
  if (!entry.isEmpty() && entry.contains(pt)) {
    info->iRow = -1;
    info->iItem = -1;
    info->flags = GHT_EDITROW;
    rowTop = entry.top();
  } else if (itemsRect_.contains(pt)) {
    int first = vPos_, last = 0;
    if (GetVisibleRows(false, &first, &last) == 0) {
      info->flags = GHT_NOWHERE;
      return -2;
    }
    // A row with a preview is taller, so the row cannot be found by a division. The loop adds up
    // heights from the first visible row. With rows of 20 and a preview of 30 on the second, y =
    // 45 falls in the second row and, being past 40, in its preview.
    int y = itemsRect_.top();
    for (int row = vPos_; row <= last; ++row) {
      GridItem gi = CellRequest(RowToItem(row), -1, 0);
      GetItem(&gi);
      const int h = rowHeight_ + gi.nPreview;
      if (pt.y() >= y && pt.y() < y + h) {
        info->iRow = row;
        info->iItem = gi.iItem;
        if (gi.nPreview && pt.y() >= y + rowHeight_) {
          // The preview belongs to the row and not to a column, so the search ends with iSubItem
          // still at -1.
          info->flags |= GHT_PREVIEW;
          return info->iItem;
        }
        rowTop = y;
        break;
      }
      y += h;
    }
    if (info->iRow == -2) {
      info->flags = GHT_NOWHERE;
      return -2;
    }
  } else {
    // The flags add up: a point beyond the upper left corner gets both GHT_ABOVE and GHT_TOLEFT.
    if (pt.y() < itemsRect_.top()) info->flags |= GHT_ABOVE;
    if (pt.y() > itemsRect_.bottom()) info->flags |= GHT_BELOW;
    if (pt.x() < itemsRect_.left()) info->flags |= GHT_TOLEFT;
    if (pt.x() > itemsRect_.right()) info->flags |= GHT_TORIGHT;
    return -2;
  }
  // The column under the point.
  const int x = pt.x() + hPos_ - itemsRect_.left();
  // x counts from the left edge of the scrolled content. At point 10 with hPos_ 150 it is 160,
  // which lies in the second of two columns 100 and 80 wide; its rectangle then begins at -50,
  // partly scrolled out.
  int left = 0;
  for (int c = 0; c < GetActiveSubItemCount(); ++c) {
    const int w = ColumnWidth(c);
    if (x >= left && x < left + w) {
      info->iColumn = c;
      info->iSubItem = GetSubItemOfColumn(c);
      info->rcItem = QRect(left - hPos_ + itemsRect_.left(), rowTop, w, rowHeight_);
      break;
    }
    left += w;
  }
  if (info->iColumn < 0) {
    // The point is in a row but right of the last column. The item is still returned, so a click
    // there can select the row.
    info->flags = GHT_NOWHERE;
    return info->iItem;
  }
  GridItem cell;
  cell.iItem = info->iItem;
  cell.iSubItem = info->iSubItem;
  GetItem(&cell);
  // Zones run from the left. With margin 4, a 16 pixel image and a 12 pixel check box, the image
  // takes everything below 24, the check box everything below 40 and the text the rest.
  const int m = margin_;
  const int cx = info->rcItem.left();
  if (cell.iImage >= 0 && pt.x() < cx + m + imageWidth_ + m)
    info->flags |= GHT_IMAGE;
  else if (cell.iCheck >= 0 && pt.x() < cx + m + (cell.iImage >= 0 ? imageWidth_ + m : 0) + m + checkWidth_)
    info->flags |= GHT_CHECK;
  else
    info->flags |= GHT_TEXT;
  return info->iItem;
}

// --- selection

int CReportCtrl::SelectRows(int first, int last, bool select, bool keepOthers, bool toggle, bool notify) {
  // The focus moves to the row first in every case, even with select false, so callers pass the
  // row that should get the focus there. anchor_ is left to the callers.
  if (style_ & GS_SINGLESELECT) {
    last = first;
    keepOthers = false;
  }
  if (focusRow_ >= -1 && focusRow_ != first) {
    SetRowState(focusRow_, 0, GIS_FOCUSED);
    RedrawRows(focusRow_);
  }
  focusRow_ = first;
  SetRowState(first, GIS_FOCUSED, GIS_FOCUSED);
  const int a = std::min(first, last), b = std::max(first, last);
  auto change = [&](int row, unsigned newState) -> bool {
    // selection_ lists item numbers and not rows, so each row is translated before it is entered
    // or removed.
    const int item = RowToItem(row);
    // The parent is asked before anything changes; a nonzero answer leaves this row as it was
    // while the others go on.
    if (notify && Notify(RVN_SELECTIONCHANGING, item, -1, newState, 0)) return false;
    auto listed = std::find(selection_.begin(), selection_.end(), item);
    if ((newState & GIS_SELECTED) && listed == selection_.end()) selection_.push_back(item);
    if (!(newState & GIS_SELECTED) && listed != selection_.end()) selection_.erase(listed);
    // The last argument limits the change to the selected bit, so the focus bit carried in
    // newState has no effect.
    SetRowState(row, newState, GIS_SELECTED);
    if (notify) Notify(RVN_SELECTIONCHANGED, item, -1, newState, 0);
    return true;
  };
  if (select) {
    for (int r = a; r <= b; ++r) {
      // The range may include -1, the edit row, but nothing below it and nothing past the last
      // item.
      if (r < -1 || r >= itemCount_) continue;
      const unsigned old = static_cast<unsigned>(GetRowState(r));
      const unsigned now = toggle ? old ^ GIS_SELECTED : old | GIS_SELECTED;
      if (now != old) change(r, now);
    }
    if (a == b)
      RedrawRows(a);
    else
      RedrawRows(a, b);
  } else {
    RedrawRows(focusRow_);
  }
  if (select && !keepOthers) {
    // Works on a copy, because change erases entries from selection_ while the loop runs.
    const std::vector<int> listed = selection_;
    for (int item : listed) {
      const int row = ItemToRow(item);
      if (row >= a && row <= b) continue;
      const unsigned old = static_cast<unsigned>(GetRowState(row));
      if (!(old & GIS_SELECTED)) continue;
      change(row, old & ~GIS_SELECTED);
      RedrawRows(row);
    }
  }
  update();
  return 1;
}

int CReportCtrl::SelectItem(int item, bool keep) {
  const int row = ItemToRow(item);
  if (row == -2) return 0;
  return SelectRows(row, row, true, keep, false, true);
}

int CReportCtrl::SelectItems(const int* items, int count, bool keep) {
  // Only the first item follows keep. The others always add to it, or each would drop the one
  // before.
  for (int i = 0; i < count; ++i) SelectItem(items[i], i == 0 ? keep : true);
  return 1;
}

int CReportCtrl::SelectMatchingItems(int subItem, const std::string& pattern, bool keep) {
  if (!keep) ClearSelection();
  // The pattern must cover the whole text, so finding a part needs stars on both sides. The focus
  // ends on the last row that matched.
  for (int row = 0; row < itemCount_; ++row)
    if (WildcardMatch(GetItemText(RowToItem(row), subItem), pattern)) SelectRows(row, row, true, true, false, true);
  return 1;
}

int CReportCtrl::SelectItemsUpToData(int subItem, LPARAM value, bool keep) {
  (void)subItem;
  if (!keep) ClearSelection();
  // Selects without notifying the parent, unlike the wildcard search above.
  for (int row = 0; row < itemCount_; ++row)
    if (GetItemData(RowToItem(row)) <= value) SelectRows(row, row, true, true, false, false);
  return 1;
}

void CReportCtrl::ClearSelection() {
  for (int item : selection_) {
    const int row = ItemToRow(item);
    SetRowState(row, 0, GIS_SELECTED);
    RedrawRows(row);
  }
  selection_.clear();
}

void CReportCtrl::InvertSelection() {
  const int focus = focusRow_;
  // Toggling all rows moves the focus to row 0 on the way, so the second call, with select false,
  // only puts it back. The parent is not notified.
  SelectRows(0, itemCount_ - 1, true, true, true, false);
  SelectRows(focus, focus, false, false, false, false);
}

void CReportCtrl::SelectAll() {
  ClearSelection();
  // Inverting an empty selection selects every row.
  InvertSelection();
}

// Starting after -2 makes -1, the edit row, the first candidate. The walk goes by item number and
// not by row, and -2 marks its end, so -2 works as both the start and the stop value.
int CReportCtrl::GetFirstSelectedItem() { return GetNextSelectedItem(-2); }

int CReportCtrl::GetNextSelectedItem(int after) {
  for (int item = after + 1; item < itemCount_; ++item) {
    GridItem gi = CellRequest(item, -1, 0);
    if (GetItem(&gi) && (gi.nState & GIS_SELECTED)) return item;
  }
  return -2;
}

// Looks from the given column in steps of 1 or -1 and passes over columns marked GSF_NOFOCUS. -1
// means it ran off the end.
int CReportCtrl::FocusableColumn(int from, int step) const {
  for (int c = from; c >= 0 && c < GetActiveSubItemCount(); c += step) {
    const int sub = GetSubItemOfColumn(c);
    if (sub >= 0 && !(subItems_[static_cast<size_t>(sub)].nFormat & GSF_NOFOCUS)) return c;
  }
  return -1;
}

int CReportCtrl::AdjustFocus(int row, int column) {
  try {
    // Column -1 is allowed and means that no single cell has the focus. Unlike SelectRows, this
    // method leaves the selection alone and refuses a target outside the grid.
    if (row < -1 || row >= itemCount_ || column < -1 || column >= GetActiveSubItemCount()) return 0;
    if (column >= 0) {
      const int sub = GetSubItemOfColumn(column);
      if (sub < 0 || (subItems_[static_cast<size_t>(sub)].nFormat & GSF_NOFOCUS)) return 0;
    }
    if (focusRow_ >= -1 && focusRow_ != row) {
      SetRowState(focusRow_, 0, GIS_FOCUSED);
      RedrawRows(focusRow_);
    }
    focusColumn_ = column;
    focusRow_ = row;
    SetRowState(row, GIS_FOCUSED, GIS_FOCUSED);
    RedrawRows(row);
    return 1;
  } catch (...) {
    zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CReportCtrl::AdjustFocus - unexpected error");
    return 0;
  }
}

// --- cell button

void CReportCtrl::DrawButton(int state) {
  // State 0 is the normal look, 1 pressed, 2 the one for a disabled grid, and -1 elsewhere means
  // no button. Nothing is painted here; the repaint of buttonRect_ shows the new state.
  if (!isEnabled()) state = 2;
  buttonState_ = state;
  update(buttonRect_);
}

void CReportCtrl::HideButton() {
  if (buttonState_ < 0) return;
  // The rectangle is kept until after the reset, as its area must be repainted to remove the
  // button.
  const QRect old = buttonRect_;
  buttonState_ = -1;
  buttonItem_ = buttonSubItem_ = -1;
  buttonRect_ = QRect();
  update(old);
}

int CReportCtrl::ButtonHitTest(const QPoint& global) const {
  return buttonState_ >= 0 && buttonRect_.contains(mapFromGlobal(global)) ? 1 : 0;
}

// --- notifications with the hit form

unsigned CReportCtrl::KeyFlags(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) const {
  unsigned keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// Runs the hit test and reports it in one step. The caller gets the same hit back, so parent and
// grid act on one result. A nonzero return tells the caller to leave the click to the parent.
std::intptr_t CReportCtrl::HitNotify(int code, Qt::KeyboardModifiers keys, Qt::MouseButtons buttons,
                                     const QPoint& point, GridHitInfo& hit) {
  hit.point = point;
  HitTest(&hit);
  GridNotify n;
  n.hdr.code = code;
  n.nKeys = KeyFlags(keys, buttons);
  n.point = point;
  n.nFlags = hit.flags;
  n.iItem = hit.iItem;
  n.iSubItem = hit.iSubItem;
  n.lParam = hit.iItem >= 0 && !(style_ & GS_OWNERDATA) ? GetItemData(hit.iItem) : 0;
  return SendNotify(&n.hdr);
}

// --- mouse

void CReportCtrl::OnLButtonDown(Qt::KeyboardModifiers keys, const QPoint& point) {
  setFocus(Qt::MouseFocusReason);
  // A press on the cell button does not select or report a click; its own notification follows on
  // release.
  if (buttonState_ >= 0 && buttonRect_.contains(point)) {
    buttonPressed_ = true;
    DrawButton(1);
    return;
  }
  GridHitInfo hit;
  if (HitNotify(RVN_ITEMCLICK, keys, Qt::LeftButton, point, hit)) return;
  // Kept from before the click, since SelectRows moves the focus and the test for a second click
  // on the same cell needs the old place.
  const int oldRow = focusRow_, oldColumn = focusColumn_;
  const int sub = hit.iSubItem;
  focusColumn_ = sub >= 0 && !(subItems_[static_cast<size_t>(sub)].nFormat & GSF_NOFOCUS) ? hit.iColumn : -1;
  if (hit.iItem == -2) {
    update();
    return;
  }
  const int r = hit.iRow;
  // With single selection a Shift+click selects the clicked row alone (a
  // range from the anchor would collapse onto the anchor instead).
  const bool shift = (keys & Qt::ShiftModifier) && !(style_ & GS_SINGLESELECT);
  const bool ctrl = keys & Qt::ControlModifier;
  if (shift && !ctrl) {
    // The anchor stays, so another Shift+click stretches or shrinks the range from the same row.
    SelectRows(anchor_, r, true, false, false, true);
  } else if (ctrl && !shift) {
    SelectRows(r, r, true, true, true, true);
    anchor_ = r;
  } else if (shift && ctrl) {
    // With both keys the range is added to the selection, and the clicked row becomes the new
    // anchor.
    SelectRows(anchor_, r, true, true, false, true);
    anchor_ = r;
  } else {
    SelectRows(r, r, true, false, false, true);
    anchor_ = r;
    // A plain click on the cell that already had the focus starts editing. The edit row allows
    // this without further conditions; other rows need GS_CELLFOCUS.
    if (r == oldRow && focusColumn_ == oldColumn && (r == -1 || (style_ & GS_CELLFOCUS)))
      EditItem(r, focusColumn_, 1);
  }
}

void CReportCtrl::OnLButtonDblClk(Qt::KeyboardModifiers keys, const QPoint& point) {
  GridHitInfo hit;
  HitNotify(RVN_ITEMDBLCLICK, keys, Qt::LeftButton, point, hit);
}

void CReportCtrl::OnRButtonDown(Qt::KeyboardModifiers keys, const QPoint& point) {
  setFocus(Qt::MouseFocusReason);
  GridHitInfo hit;
  if (HitNotify(RVN_ITEMRIGHTCLICK, keys, Qt::RightButton, point, hit)) return;
  // With Shift or Ctrl held the selection stays untouched; otherwise the clicked row becomes the
  // only one selected.
  if (hit.iItem != -2 && !(keys & (Qt::ShiftModifier | Qt::ControlModifier))) {
    SelectRows(hit.iRow, hit.iRow, true, false, false, true);
    anchor_ = hit.iRow;
  }
}

void CReportCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  if (event->button() == Qt::LeftButton)
    OnLButtonDown(event->modifiers(), pt);
  else if (event->button() == Qt::RightButton)
    OnRButtonDown(event->modifiers(), pt);
}

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDblClk(event->modifiers(), event->position().toPoint());
}

void CReportCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !buttonPressed_) return;
  buttonPressed_ = false;
  if (buttonState_ == 1) DrawButton(0);
  // Letting go outside the button cancels the press, so the parent hears nothing.
  if (buttonRect_.contains(event->position().toPoint()) && buttonItem_ != -1 && buttonSubItem_ != -1)
    Notify(RVN_BUTTONPRESSED, buttonItem_, buttonSubItem_, 0, 0);
}

void CReportCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  if (buttonPressed_) {
    // During a press the button only changes its look as the pointer leaves and returns. It keeps
    // its cell, so the release still knows what it belongs to.
    DrawButton(buttonRect_.contains(pt) ? 1 : 0);
    return;
  }
  // The button is taken away on each move and set up again below if the pointer is still on a cell
  // that has one.
  HideButton();
  // This test guards the cell button as well as the tip, so without GS_HOVERTIPS neither appears.
  if (event->buttons() != Qt::NoButton || event->modifiers() != Qt::NoModifier || !(style_ & GS_HOVERTIPS) ||
      editor_)
    return;
  GridHitInfo hit;
  hit.point = pt;
  if (HitTest(&hit) == -2 || hit.iSubItem < 0) return;
  char buffer[256] = {};
  GridItem cell;
  cell.mask = GIF_TEXT;
  cell.iItem = hit.iItem;
  cell.iSubItem = hit.iSubItem;
  cell.pszText = buffer;
  cell.cchTextMax = sizeof buffer;
  if (!GetItem(&cell)) return;
  if ((subItems_[static_cast<size_t>(hit.iSubItem)].nFormat & GSF_BUTTON) && hit.iItem != -1 &&
      !Notify(RVN_PREVENTBUTTON, hit.iItem, hit.iSubItem, 0, 0)) {
    const int right = hit.rcItem.right() - 1;  // one pixel inside the cell's right edge
    // Both corners belong to the rectangle, hence the + 1. With right at 198 and a ButtonWidth of
    // 16 it covers 183 to 198.
    buttonRect_ = QRect(QPoint(right - ButtonWidth + 1, hit.rcItem.top() + 1), QPoint(right, hit.rcItem.bottom() - 1));
    buttonItem_ = hit.iItem;
    buttonSubItem_ = hit.iSubItem;
    DrawButton(0);
  }
  if ((cell.mask & GIF_TEXT) && buffer[0])
    tip_->Show(hit.rcItem, buffer, (cell.nState & GIS_BOLD) ? &boldFont_ : &font_);
}

// --- wheel and scroll bars

int CReportCtrl::ReadWheelScrollLines() {
  // The setting is tried as text first, then as a number, and last from Qt. Text counts if strtol
  // could read at least one digit from it.
  std::string text;
  const zel::CRegistryKey key = zel::CRegistryKey::FullPath("Control Panel\\Desktop");
  if (key.get("WheelScrollLines", text)) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str()) return static_cast<int>(v);
  }
  int number = 0;
  if (key.get("WheelScrollLines", number)) return number;
  return QApplication::wheelScrollLines();
}

void CReportCtrl::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  int n = 0, up = 0, down = 0;
  // A setting of -1 asks for whole pages per wheel step instead of lines.
  if (wheelLines_ == -1) {
    n = delta / 120;
    up = SB_PAGEUP;
    down = SB_PAGEDOWN;
  } else {
    // One notch is a delta of 120, so with 3 lines it gives 3 steps. Multiplying before dividing
    // keeps parts of a notch: a delta of 40 still gives 1.
    n = delta * wheelLines_ / 120;
    up = SB_LINEUP;
    down = SB_LINEDOWN;
  }
  const int code = n > 0 ? up : down;
  // Each step is queued as its own call, so OnVScroll runs after this handler has returned and
  // sends one RVN_VSCROLL for each step.
  for (int i = 0; i < std::abs(n); ++i)
    QMetaObject::invokeMethod(this, [this, code] { OnVScroll(code); }, Qt::QueuedConnection);
  event->accept();
}

void CReportCtrl::OnVScroll(int code) {
  // 0 to 7 are the codes from SB_LINEUP to SB_BOTTOM; SB_ENDSCROLL and anything else is ignored.
  if (code < 0 || code > 7) return;
  EndEdit(true, nullptr);
  int p = vPos_;
  int first = p, last = 0;
  const int n = GetVisibleRows(true, &first, &last);
  switch (code) {
    case SB_LINEUP:
      if (p > 0) --p;
      break;
    case SB_LINEDOWN:
      // Stops once the last item is in view: with 10 items, 4 visible and p = 6, p stays.
      if (n + p < itemCount_) ++p;
      break;
    case SB_PAGEUP: {
      const int top = PageStartEndingAt(p);
      p = std::max(0, top - 1);
      break;
    }
    case SB_PAGEDOWN: {
      // Moves on by the visible rows, then takes the page that ends at the last row reached, so
      // the end of the list leaves no gap. With 10 items of equal height, 4 visible and p = 5, p
      // first becomes 9 and then 6.
      p += n;
      int l = p, end = 0;
      GetVisibleRows(true, &l, &end);
      p = std::max(0, PageStartEndingAt(std::min(end, itemCount_ - 1)));
      break;
    }
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      p = std::clamp(trackV_, 0, std::max(0, itemCount_ - 1));
      int l = p, end = 0;
      GetVisibleRows(true, &l, &end);
      p = std::max(0, PageStartEndingAt(std::min(end, itemCount_ - 1)));
      // The page start may pull the top row back but never puts it past the dragged position.
      p = std::min(p, trackV_);
      break;
    }
    case SB_TOP:
      p = 0;
      break;
    case SB_BOTTOM:
      p = std::max(0, PageStartEndingAt(itemCount_ - 1));
      break;
  }
  ScrollTo(SB_VERT, p);
  Notify(RVN_VSCROLL, p, -1, 0, 0);
}

void CReportCtrl::OnHScroll(int code, int position) {
  if (code < 0 || code > 7) return;
  EndEdit(true, nullptr);
  const int w = itemsRect_.width(), t = totalWidth_;
  int p = hPos_;
  switch (code) {
    case SB_LINELEFT: p = std::max(0, p - w / 8); break;
    // A step is an eighth of the visible width, cut short at the right edge. For 1000 pixels of
    // columns in a 400 pixel view at 580, only 20 are left, so p becomes 600.
    case SB_LINERIGHT: p = t - (p + w) < w / 8 ? t - w : p + w / 8; break;
    case SB_PAGELEFT: p = std::max(0, p - w); break;
    case SB_PAGERIGHT: p = std::min(t, p + w); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = position; break;
    case SB_LEFT: p = 0; break;
    case SB_RIGHT: p = t; break;
  }
  ScrollTo(SB_HORZ, p);
  Notify(RVN_HSCROLL, p, -1, 0, 0);
}

// --- keys

void CReportCtrl::MoveToTarget(int target, Qt::KeyboardModifiers mods) {
  // Ctrl moves the focus without selecting, Shift selects from the anchor to the target, and a
  // plain key selects the target alone and moves the anchor there.
  if (mods & Qt::ControlModifier) {
    SelectRows(target, target, false, false, false, true);
    anchor_ = focusRow_;
  } else if (mods & Qt::ShiftModifier) {
    // The target comes first because SelectRows gives the focus to its first argument; the order
    // of the two does not matter for the range.
    SelectRows(target, anchor_, true, false, false, true);
  } else {
    anchor_ = target;
    SelectRows(target, target, true, false, false, true);
  }
}

void CReportCtrl::OnKeyDown(int vk, Qt::KeyboardModifiers mods, QKeyEvent* event) {
  GridNotify n;
  n.hdr.code = RVN_KEYDOWN;
  n.nKeys = static_cast<unsigned>(vk);
  n.nFlags = event && event->isAutoRepeat() ? 0x4000u : 0u;
  n.iItem = RowToItem(focusRow_);
  n.iSubItem = GetSubItemOfColumn(focusColumn_);
  n.lParam = n.iItem >= 0 && !(style_ & GS_OWNERDATA) ? GetItemData(n.iItem) : 0;
  // Cleared before the parent is asked, so when the parent takes the key, the character that
  // follows in keyPressEvent does not start an edit.
  typing_ = false;
  if (SendNotify(&n.hdr)) return;
  const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
  int p = vPos_, l = 0;
  GetVisibleRows(true, &p, &l);
  switch (vk) {
    case VK_ESCAPE:
      break;
    case VK_SPACE:
      // Space keeps the other rows selected: alone it selects the focus row, with Ctrl it toggles
      // it.
      SelectRows(focusRow_, focusRow_, true, true, ctrl, true);
      break;
    case VK_PRIOR: {
      // The first press goes to the top of the visible page. Only when the focus is already there
      // does the grid scroll. VK_NEXT does the same at the bottom.
      if (focusRow_ == vPos_) {
        OnVScroll(SB_PAGEUP);
        p = vPos_;
        GetVisibleRows(true, &p, &l);
      }
      MoveToTarget(l < p ? l : p, mods);
      break;
    }
    case VK_NEXT: {
      if (focusRow_ == l) {
        OnVScroll(SB_PAGEDOWN);
        p = vPos_;
        GetVisibleRows(true, &p, &l);
      }
      MoveToTarget(l, mods);
      break;
    }
    case VK_END:
      if (focusRow_ < itemCount_) OnVScroll(SB_BOTTOM);
      // Without Shift the anchor moves along, which makes the range a single row. Ctrl turns
      // selecting off, so only the focus moves.
      if (!shift) anchor_ = itemCount_ - 1;
      SelectRows(anchor_, itemCount_ - 1, !ctrl, false, false, true);
      break;
    case VK_HOME:
      if (focusRow_ > 0) OnVScroll(SB_TOP);
      if (!shift) anchor_ = 0;
      SelectRows(0, anchor_, !ctrl, false, false, true);
      break;
    case VK_LEFT:
      // Moving left past the last focusable column gives -1, the row without a focus cell, whereas
      // moving right stays where it is when no further column can take the focus.
      focusColumn_ = focusColumn_ <= 0 ? -1 : FocusableColumn(focusColumn_ - 1, -1);
      EnsureColumnVisible(focusColumn_);
      RedrawRows(focusRow_);
      break;
    case VK_RIGHT: {
      const int lastColumn = GetActiveSubItemCount() - 1;
      if (focusColumn_ < lastColumn) {
        const int next = FocusableColumn(focusColumn_ + 1, 1);
        if (next >= 0) focusColumn_ = next;
      } else {
        focusColumn_ = lastColumn;
      }
      EnsureColumnVisible(focusColumn_);
      RedrawRows(focusRow_);
      break;
    }
    case VK_UP:
    case VK_DOWN: {
      const bool up = vk == VK_UP;
      // Up reaches the edit row at -1 only with GS_EDITROW, and Down stops at the last item.
      if (up ? !(focusRow_ > 0 || (focusRow_ >= 0 && (style_ & GS_EDITROW))) : !(focusRow_ < itemCount_ - 1)) break;
      const int target = focusRow_ + (up ? -1 : 1);
      if (ctrl) {
        SelectRows(target, target, false, false, false, true);
        anchor_ = focusRow_;
      } else if (shift) {
        SelectRows(target, anchor_, true, false, false, true);
      } else {
        SelectRows(target, target, true, false, false, true);
        anchor_ = focusRow_;
      }
      // The edit row lies outside the scrolled rows, so there is nothing to bring into view for
      // it.
      if (focusRow_ >= 0) EnsureVisible(RowToItem(focusRow_), true);
      break;
    }
    default:
      // Any other key pressed without Ctrl may start an edit; OnChar reads this flag right after.
      typing_ = !ctrl;
      break;
  }
}

bool CReportCtrl::OnChar(const QString& text) {
  if (!typing_ || focusColumn_ == -1 || !(focusRow_ == -1 || (style_ & GS_CELLFOCUS))) return false;
  const QByteArray bytes = text.toUtf8();
  if (bytes.isEmpty()) return false;
  const unsigned key = static_cast<unsigned char>(bytes[0]);
  // A character of one UTF-8 byte is passed as that byte. A longer one is passed as its first
  // UTF-16 unit, so é arrives as 0xE9.
  return EditItem(focusRow_, focusColumn_, bytes.size() == 1 ? key : text.at(0).unicode()) != 0;
}

void CReportCtrl::keyPressEvent(QKeyEvent* event) {
  tip_->Hide();  // a key on a shown tip reaches the grid, which has the focus
  const unsigned vk = VirtualKey(event->key());
  OnKeyDown(static_cast<int>(vk), event->modifiers(), event);
  const QString text = event->text();
  // Enter, Escape and Backspace also carry text, but it is not printable, so they do not open an
  // editor.
  if (!text.isEmpty() && text.at(0).isPrint()) OnChar(text);
}

void CReportCtrl::focusInEvent(QFocusEvent*) {
  hasFocus_ = true;
  update();
}

void CReportCtrl::focusOutEvent(QFocusEvent*) {
  QWidget* now = QApplication::focusWidget();
  // An editor is a child of the grid, so moving the focus into it still counts as the grid having
  // the focus.
  hasFocus_ = now && isAncestorOf(now);
  if (!hasFocus_) tip_->Hide();
  update();
}

bool CReportCtrl::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Arrows stay with the grid (they move the focus cell).
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
        key->key() == Qt::Key_Down) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(event);
}

// --- editing

int CReportCtrl::EditItem(int row, int column, unsigned key) {
  if (row == -2 || column < 0 || (row == -1 && !(style_ & GS_EDITROW))) return 0;
  const int item = RowToItem(row);
  const int sub = GetSubItemOfColumn(column);
  char buffer[256] = {};
  GridItem cell;
  cell.mask = GIF_TEXT;
  cell.iItem = item;
  cell.iSubItem = sub;
  cell.pszText = buffer;
  cell.cchTextMax = sizeof buffer;
  if (!GetItem(&cell) || cell.iCheck >= 0) return 0;
  // The former editor is closed before the two members change, because EndEdit stores its text in
  // the cell they name.
  EndEdit(true, nullptr);
  editItem_ = item;
  editSubItem_ = sub;
  GridEditNotify n;
  n.hdr.code = RVN_ITEMEDITBEGIN;
  n.iItem = item;
  n.iSubItem = sub;
  QRect cellRect;
  if (GetItemRect(item, sub, cellRect, 0)) n.rect = cellRect;
  n.nKey = key;
  n.pszText = (cell.mask & GIF_TEXT) ? buffer : nullptr;
  n.lParam = cell.lParam;
  // A nonzero answer means the parent decides: with hWnd set, its widget becomes the editor and
  // the grid will delete it in EndEdit; with hWnd null the edit is refused. On 0 the grid opens
  // its own line edit, for text cells only.
  if (notifyParent_ && SendNotify(&n.hdr)) {
    if (!n.hWnd) return 0;
    editor_ = n.hWnd;
  } else {
    QRect textRect;
    if (!(cell.mask & GIF_TEXT) || !GetItemRect(item, sub, textRect, 3)) return 0;
    auto* edit = new CGridInPlaceEdit(item, sub, this);
    edit->setGeometry(textRect);
    edit->setFont((cell.nState & GIS_BOLD) ? boldFont_ : font_);
    edit->setText(QString::fromUtf8(buffer));
    edit->show();
    editor_ = edit;
    edit->StartWithKey(key);
  }
  editor_->setFocus(Qt::OtherFocusReason);
  update();
  return 1;
}

void CReportCtrl::EndEdit(bool store, const GridEditNotify* info) {
  QWidget* editor = editor_;
  if (!editor) return;
  // Cleared first, so that a call back into EndEdit during the steps below finds no editor and
  // returns at once.
  editor_ = nullptr;
  // With GS_OWNERDATA the grid stores nothing, and the parent has to take the text from the end
  // notification. Otherwise text from info goes before what the widget itself shows.
  if (!(style_ & GS_OWNERDATA) && store) {
    std::string text;
    if (info && info->pszText) {
      text = info->pszText;
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      text = line->text().toStdString();
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      text = combo->currentText().toStdString();
    }
    SetItemText(editItem_, editSubItem_, text.c_str());
  }
  if (auto* own = dynamic_cast<CGridInPlaceEdit*>(editor)) own->MarkEnded();
  if (auto* combo = dynamic_cast<CGridInPlaceCombo*>(editor)) combo->MarkEnded();
  // Asked before hide(), since a hidden widget loses the focus. The grid takes the focus back only
  // if the editor had it, so a click into another window's field is not undone.
  const bool hadFocus = editor->hasFocus();
  editor->hide();
  // Deleted later and not now, because this call can come from the editor's own event handling.
  editor->deleteLater();
  if (hadFocus) setFocus(Qt::OtherFocusReason);
  QWidget* now = QApplication::focusWidget();
  if (now != this) hasFocus_ = now && isAncestorOf(now) && now != editor;
  RedrawRows(focusRow_);
  update();
}

void CReportCtrl::OnEditorEnd(const GridEditNotify& info) {
  // A late report from an editor that was already closed or replaced must not end the current one.
  if (!editor_ || info.hWnd != editor_) return;
  GridEditNotify relay = info;
  relay.hdr.code = RVN_ITEMEDITEND;
  // The cell comes from the grid's own members, so the parent gets the right one whatever the
  // editor filled in.
  relay.iItem = editItem_;
  relay.iSubItem = editSubItem_;
  // A nonzero answer closes the editor without storing. Otherwise the text is stored unless Escape
  // ended the edit, and it is taken from relay, so a pszText changed by the parent is the one that
  // counts.
  if (SendNotify(&relay.hdr))
    EndEdit(false, nullptr);
  else
    EndEdit(info.nKey != VK_ESCAPE, &relay);
}

}  // namespace tabulo
