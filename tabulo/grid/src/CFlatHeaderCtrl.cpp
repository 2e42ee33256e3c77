/*
 * Draws a row of column headers and lets the user resize, reorder and click them. items_ and
 * extras_ run in parallel by item index, while order_ holds the item index for each display
 * position; insertion and deletion keep the three in step. A press records the hit item, moves
 * then track its divider or drag it, and the release ends what was begun. The owner hears of this
 * through NotifyParent and can stop the default drag handling with a nonzero answer. Two popup
 * windows show the dragged item and the drop marker.
 */
#include "tabulo/grid/CFlatHeaderCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QToolTip>
#include <algorithm>

#include "tabulo/grid/CHeaderMenu.h"
#include "tabulo/grid/CImageList.h"

namespace tabulo {

namespace {

// Half the width of the zone around an item's right edge that counts as
// its divider.
constexpr int kDividerZone = 4;

Qt::WindowFlags PopupFlags() {
  return Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
         Qt::WindowDoesNotAcceptFocus;
}

void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  p.setPen(topLeft);
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.top(), r.left(), r.bottom());
  p.setPen(bottomRight);
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

}  // namespace

CFlatHeaderCtrl::CFlatHeaderCtrl(IHeaderParent* owner, QWidget* parent)
    : QWidget(parent), owner_(owner), font_(QApplication::font()) {
  // Without tracking, moves would arrive only while a button is down, and the resize cursor could
  // not appear on hovering.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  // Qt does not clear the background then, so paintEvent has to fill the whole clip itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  ReadSysColors();
}

CFlatHeaderCtrl::~CFlatHeaderCtrl() = default;

void CFlatHeaderCtrl::ReadSysColors() {
  const QPalette pal = palette();
  colorHighlight_ = pal.color(QPalette::Light);
  colorShadow_ = pal.color(QPalette::Dark);
  colorFace_ = pal.color(QPalette::Button);
  colorText_ = pal.color(QPalette::ButtonText);
}

// With no owner the answer is 0, which the drag code takes as leave to carry on with its default
// handling.
std::intptr_t CFlatHeaderCtrl::NotifyParent(int code, int item, const HeaderItem* record) {
  return owner_ ? owner_->OnHeaderNotify(code, item, record) : 0;
}

// An index past the end appends; a negative one is refused with -1. Example: with order_ {1, 0},
// inserting at index 1 without HDI_ORDER first turns the order into {2, 0}, as old item 1 is now
// item 2, and then appends the new one: {2, 0, 1}.
int CFlatHeaderCtrl::InsertItem(int index, const HeaderItem& item) {
  const int n = GetItemCount();
  if (index < 0) return -1;
  if (index > n) index = n;
  HeaderItem stored = item;
  if (!(item.mask & HDI_WIDTH)) stored.cxy = 0;
  extras_.insert(extras_.begin() + index, HeaderItemExtra{});
  items_.insert(items_.begin() + index, stored);
  for (int& o : order_)
    if (o >= index) ++o;
  // A requested position outside 0..n counts as none, and the item goes to the right end.
  int position = (item.mask & HDI_ORDER) && item.iOrder >= 0 && item.iOrder <= n ? item.iOrder : n;
  order_.insert(order_.begin() + position, index);
  if (sortColumn_ >= index) ++sortColumn_;
  update();
  return index;
}

// Reverses the renumbering of InsertItem: deleting item 0 from order {2, 0, 1} leaves {2, 1},
// which closes up to {1, 0}. The sort mark is dropped with its own column and otherwise follows
// its item.
bool CFlatHeaderCtrl::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  extras_.erase(extras_.begin() + index);
  items_.erase(items_.begin() + index);
  order_.erase(std::find(order_.begin(), order_.end(), index));
  for (int& o : order_)
    if (o > index) --o;
  if (sortColumn_ == index)
    sortColumn_ = -1;
  else if (sortColumn_ > index)
    --sortColumn_;
  if (hotItem_ >= GetItemCount()) hotItem_ = -1;
  update();
  return true;
}

// Fills every field whatever mask the caller passed in. The position is looked up in order_, since
// the iOrder stored with the item is not updated when items move.
bool CFlatHeaderCtrl::GetItem(int index, HeaderItem& item) const {
  if (index < 0 || index >= GetItemCount()) return false;
  item = items_[static_cast<size_t>(index)];
  item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP | HDI_IMAGE | HDI_ORDER;
  item.iOrder = static_cast<int>(std::find(order_.begin(), order_.end(), index) - order_.begin());
  return true;
}

// Copies just the fields named in the mask; display positions are changed through SetOrderArray
// instead. The owner is notified only when the width or format really differs, and only after all
// fields are stored, so it sees the finished item. A negative width becomes 0.
bool CFlatHeaderCtrl::SetItem(int index, const HeaderItem& item) {
  if (index < 0 || index >= GetItemCount()) return false;
  HeaderItem& it = items_[static_cast<size_t>(index)];
  bool changed = false;
  if ((item.mask & HDI_WIDTH) && it.cxy != std::max(0, item.cxy)) {
    it.cxy = std::max(0, item.cxy);
    changed = true;
  }
  if ((item.mask & HDI_FORMAT) && it.fmt != item.fmt) {
    it.fmt = item.fmt;
    changed = true;
  }
  if (item.mask & HDI_TEXT) it.text = item.text;
  if (item.mask & HDI_LPARAM) it.lParam = item.lParam;
  if (item.mask & HDI_IMAGE) it.iImage = item.iImage;
  if (item.mask & HDI_BITMAP) it.bitmap = item.bitmap;
  update();
  if (changed) NotifyParent(HDN_ITEMCHANGED, index, &it);
  return true;
}

// Adds up the widths in display order until the item turns up. An unknown index gives a null
// rectangle.
QRect CFlatHeaderCtrl::GetItemRect(int index) const {
  int left = 0;
  for (int idx : order_) {
    const int w = items_[static_cast<size_t>(idx)].cxy;
    if (idx == index) return QRect(left, 0, w, height());
    left += w;
  }
  return QRect();
}

int CFlatHeaderCtrl::TotalWidth() const {
  int total = 0;
  for (const HeaderItem& it : items_) total += it.cxy;
  return total;
}

bool CFlatHeaderCtrl::SetOrderArray(const std::vector<int>& order) {
  if (order.size() != items_.size()) return false;
  std::vector<int> seen(order.size(), 0);
  for (int o : order) {
    // The sizes match, so values that are in range and free of duplicates must form a full
    // permutation. The old order stays untouched if the check fails.
    if (o < 0 || o >= GetItemCount() || seen[static_cast<size_t>(o)]++) return false;
  }
  order_ = order;
  update();
  return true;
}

int CFlatHeaderCtrl::OrderToIndex(int order) const {
  return order >= 0 && order < GetItemCount() ? order_[static_cast<size_t>(order)] : -1;
}

// Dividers win over item bodies, and the zone reaches kDividerZone pixels to both sides of an
// item's right edge. A zero-width item shares that edge with its left neighbour: with widths 100,
// 0, 50, x = 97 gives the divider of the first item, while x = 102 gives HHT_ONDIVOPEN for the
// hidden second one, so that it can be pulled open.
int CFlatHeaderCtrl::HitTest(HeaderHitInfo& info) const {
  info.flags = 0;
  info.item = -1;
  const QPoint pt = info.point;
  if (pt.y() < 0 || pt.y() >= height()) {
    info.flags = HHT_NOWHERE;
    return -1;
  }
  if (pt.x() < 0) {
    info.flags = HHT_TOLEFT;
    return -1;
  }
  int left = 0;
  int onItem = -1;
  int divider = -1;
  unsigned dividerFlags = 0;
  for (int idx : order_) {
    const int w = items_[static_cast<size_t>(idx)].cxy;
    const int right = left + w;
    if (pt.x() >= left && pt.x() < right) onItem = idx;
    if (pt.x() >= right - kDividerZone && pt.x() < right + kDividerZone) {
      if (w == 0 && pt.x() >= right && divider >= 0) {
        divider = idx;
        dividerFlags = HHT_ONDIVOPEN;
      } else if (divider < 0 || w > 0) {
        divider = idx;
        dividerFlags = HHT_ONDIVIDER;
      }
    }
    left = right;
  }
  if (divider >= 0) {
    info.flags = dividerFlags;
    info.item = divider;
  } else if (onItem >= 0) {
    info.flags = HHT_ONHEADER;
    info.item = onItem;
  } else {
    info.flags = HHT_NOWHERE;
  }
  return info.item;
}

// The list is kept by pointer and must live as long as it is set here. Without a list, or when it
// reports no size, the previous image size stays in force for measuring.
void CFlatHeaderCtrl::SetImageList(const CImageList* list) {
  imageList_ = list;
  int w = 0, h = 0;
  if (list && list->GetImageSize(w, h)) {
    imageWidth_ = w;
    imageHeight_ = h;
  }
  update();
}

// A fixed height above 0 overrides the height derived from the font.
int CFlatHeaderCtrl::LayoutHeight() const {
  if (fixedHeight_ > 0) return fixedHeight_;
  return QFontMetrics(font_).height() + 8 + (widenLayout_ ? 2 : 0);
}

// Option 2 packs two sizes into one value, width in the low word and height in the high word:
// 0x00060009 means 9 wide and 6 high. Option 5 carries a widget pointer as an integer. An unknown
// option changes nothing and returns false.
bool CFlatHeaderCtrl::SetHeaderOption(int option, std::intptr_t value) {
  switch (option) {
    case 1:
      margin_ = static_cast<int>(value);
      break;
    case 2:
      arrowWidth_ = static_cast<int>(value & 0xFFFF);
      arrowHeight_ = static_cast<int>((value >> 16) & 0xFFFF);
      break;
    case 3:
      widenLayout_ = value != 0;
      break;
    case 4:
      removeCursorId_ = static_cast<int>(value & 0xFFFF);
      break;
    case 5:
      dropTarget_ = reinterpret_cast<QWidget*>(value);
      break;
    case 6:
      tooltips_ = value != 0;
      break;
    default:
      return false;
  }
  update();
  return true;
}

bool CFlatHeaderCtrl::SetSortColumn(int item, bool ascending) {
  sortColumn_ = item;
  sortAscending_ = ascending;
  update();
  return true;
}

int CFlatHeaderCtrl::GetSortColumn(bool* ascending) const {
  if (ascending) *ascending = sortAscending_;
  return sortColumn_;
}

// Settles the width in two steps: HIE_AUTOWIDTH replaces the current width by the natural one,
// then the limits apply unless the item has a fixed width. A natural width of 130 with limits 40
// to 120 ends at 120. A minimum above the maximum means no limits.
bool CFlatHeaderCtrl::SetItemExtra(int index, const HeaderItemExtra& extra) {
  if (index < 0 || index >= static_cast<int>(extras_.size()) || index >= GetItemCount()) return false;
  const HeaderItem& it = items_[static_cast<size_t>(index)];
  int width = it.cxy;
  if (extra.flags & HIE_AUTOWIDTH) {
    HeaderItem measured = it;
    measured.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE | HDI_BITMAP;
    width = GetNaturalItemWidth(measured, (extra.flags & HIE_SORTARROWWIDTH) != 0);
  }
  if (!(extra.flags & HIE_FIXEDWIDTH) && extra.minWidth <= extra.maxWidth) {
    width = std::clamp(width, extra.minWidth, extra.maxWidth);
  }
  // Stored before the width changes, because SetItem notifies the owner, who may then already ask
  // for the new extras.
  extras_[static_cast<size_t>(index)] = extra;
  if (width != it.cxy) {
    HeaderItem change;
    change.mask = HDI_WIDTH;
    change.cxy = width;
    SetItem(index, change);
  }
  return true;
}

bool CFlatHeaderCtrl::GetItemExtra(int index, HeaderItemExtra& extra) const {
  if (index < 0 || index >= static_cast<int>(extras_.size())) return false;
  extra = extras_[static_cast<size_t>(index)];
  return true;
}

// Adds one margin at the start and one for each part present. With margin 6, a 16-pixel image and
// a text 40 pixels wide, this gives 6 + 22 + 46 = 74. The format decides which parts count; the
// text also needs its mask bit.
int CFlatHeaderCtrl::GetNaturalItemWidth(const HeaderItem& item, bool withArrow) const {
  int width = margin_;
  if (item.fmt & HDF_IMAGE) width += margin_ + imageWidth_;
  if (item.fmt & HDF_BITMAP) width += margin_ + item.bitmap.width();
  if (withArrow) width += margin_ + arrowWidth_;
  if ((item.mask & HDI_TEXT) && (item.fmt & HDF_STRING))
    width += QFontMetrics(font_).horizontalAdvance(QString::fromStdString(item.text)) + margin_;
  return width;
}

void CFlatHeaderCtrl::SetHeaderFont(const QFont& font) {
  font_ = font;
  setFont(font);
  update();
}

// Returns the width used, or 0 if the arrow does not fit, so the caller knows whether to move its
// edge. QRect::right() is the last pixel inside, hence the + 1. An arrow 9 wide at x = 0 has its
// tip at 4 and its far corner at 8.
int CFlatHeaderCtrl::DrawSortArrow(QPainter& p, const QRect& rect, bool ascending, bool atRight) const {
  const int width = rect.right() + 1 - rect.left();
  if (rect.isEmpty() || width < arrowWidth_) return 0;
  const int x = atRight ? rect.right() + 1 - arrowWidth_ : rect.left();
  const int y = rect.top() + (rect.height() - arrowHeight_ - 1) / 2;
  const int mid = x + (arrowWidth_ - 1) / 2;
  const int bottom = y + arrowHeight_ - 1;
  const int far = x + arrowWidth_ - 1;
  if (ascending) {
    p.setPen(colorHighlight_);
    p.drawLine(mid + 1, y, far, bottom);
    p.drawLine(far, bottom, x, bottom);
    p.setPen(colorShadow_);
    p.drawLine(mid, y, x, bottom);
  } else {
    p.setPen(colorHighlight_);
    p.drawLine(mid + 1, bottom, far, y);
    p.setPen(colorShadow_);
    p.drawLine(mid, bottom, x, y);
    p.drawLine(x, y, far, y);
  }
  return arrowWidth_;
}

// Works inwards from both ends: every part drawn moves left or right past itself and a margin, and
// the next part gets what remains. A part that returns 0 took no room. The result is how far the
// left edge moved, so parts placed at the right are not in it.
int CFlatHeaderCtrl::DrawHeaderItem(QPainter& p, QRect rect, const HeaderItem& item, bool sortColumn,
                                    bool ascending) const {
  int left = rect.left();
  int right = rect.right() + 1;  // exclusive
  const int top = rect.top(), bottom = rect.bottom() + 1;
  const bool wantsImage = (item.mask & HDI_IMAGE) && (item.fmt & HDF_IMAGE);
  const bool hasBitmap = (item.fmt & HDF_BITMAP) && !item.bitmap.isNull();
  const bool hasText = (item.mask & HDI_TEXT) && (item.fmt & HDF_STRING);
  // Room kept free for the arrow while parts drawn before it are fitted.
  const int reserve = sortColumn ? arrowWidth_ + margin_ : 0;

  auto drawImage = [&]() -> int {
    const QPixmap* image = imageList_ ? imageList_->Get(item.iImage) : nullptr;
    const int space = right - left;
    if (!image || space <= 0 || imageWidth_ <= 0) return 0;
    const int y = top + (bottom - top - imageHeight_) / 2;
    // An image is cut to the space left, whereas a bitmap that does not fit whole is left out. The
    // full image width is still returned, so after a cut nothing further finds room.
    p.drawPixmap(QPoint(left, y), *image, QRect(0, 0, std::min(space, imageWidth_), imageHeight_));
    return imageWidth_;
  };
  auto drawBitmap = [&](bool atRight, int reserveLeft) -> int {
    const int bw = item.bitmap.width();
    if (bw > right - left - reserveLeft) return 0;
    const int x = atRight ? right - bw : left;
    p.drawPixmap(QPoint(x, top + (bottom - top - item.bitmap.height()) / 2), item.bitmap);
    return bw;
  };
  auto drawText = [&](int l, int r, Qt::Alignment align) -> int {
    if (!hasText || r - l < 1) return 0;
    const QFontMetrics fm(p.font());
    const QString full = QString::fromStdString(item.text);
    const QString shown = fm.elidedText(full, Qt::ElideRight, r - l);
    p.setPen(colorText_);
    p.drawText(QRect(l, top, r - l, bottom - top), static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    // Reports the room really taken: a text of 120 pixels in a space of 80 is elided and counts as
    // 80.
    const int w = std::min(fm.horizontalAdvance(full), r - l);
    return w < 1 ? 0 : w;
  };
  auto arrowRect = [&]() { return QRect(left, top, right - left, bottom - top); };

  if (wantsImage) {
    const int w = drawImage();
    // An image that is asked for but cannot be drawn ends the item here.
    if (!w) return 0;
    left += w + margin_;
  }
  switch (item.fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT: {
      if (hasBitmap && !(item.fmt & HDF_BITMAP_ON_RIGHT)) {
        if (int w = drawBitmap(false, 0)) left += w + margin_;
      }
      if (hasBitmap && (item.fmt & HDF_BITMAP_ON_RIGHT)) {
        if (int w = drawBitmap(true, reserve)) right -= w + margin_;
      }
      // The arrow goes to the right end of what the bitmaps left over, and the text is then
      // aligned in the space before it.
      if (sortColumn && DrawSortArrow(p, arrowRect(), ascending, true)) right -= arrowWidth_ + 2 * margin_;
      drawText(left, right, Qt::AlignRight);
      break;
    }
    case HDF_CENTER: {
      if (hasBitmap) {
        if (int w = drawBitmap(true, reserve)) right -= w + margin_;
      }
      if (sortColumn && DrawSortArrow(p, arrowRect(), ascending, true)) right -= arrowWidth_ + 2 * margin_;
      drawText(left, right, Qt::AlignHCenter);
      break;
    }
    default: {
      // Left-aligned text comes first, since the arrow follows directly behind it. In a space of
      // 100 with arrow 9 and margin 6, the text may use 85; if it takes 40, the arrow starts at 46
      // and 39 pixels are left for a bitmap.
      if (int w = drawText(left, right - reserve, Qt::AlignLeft)) left += w + margin_;
      if (sortColumn) {
        if (int w = DrawSortArrow(p, arrowRect(), ascending, false)) left += w + margin_;
      }
      if (hasBitmap) {
        if (int w = drawBitmap(true, 0)) right -= w + margin_;
      }
      break;
    }
  }
  return left - rect.left();
}

void CFlatHeaderCtrl::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect clip = event->rect();
  p.fillRect(clip, colorFace_);
  p.setFont(font_);
  const int n = GetItemCount();
  int left = 0;
  for (int pos = 0; pos < n; ++pos) {
    const int idx = order_[static_cast<size_t>(pos)];
    const HeaderItem& it = items_[static_cast<size_t>(idx)];
    QRect r(left, 0, it.cxy, height());
    // Advanced before the clip test, as skipped items still shift those to their right.
    left += it.cxy;
    if (!r.intersects(clip) && it.cxy > 0) continue;
    if (!(it.fmt & HDF_OWNERDRAW)) {
      QRect inner = r.adjusted(margin_, 0, -margin_, 0);
      if (inner.width() > 0) {
        p.save();
        // Keeps the contents of a narrow item from running into its neighbours.
        p.setClipRect(r);
        DrawHeaderItem(p, inner, it, idx == sortColumn_, sortAscending_);
        p.restore();
      }
      // XOR with white inverts the pressed item. The inversion goes once a drag starts or the
      // button state is cleared and the item is repainted.
      if ((buttonFlags_ & Qt::LeftButton) && idx == hotItem_ && (hitTest_.flags & HHT_ONHEADER) && !dragging_) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(r, Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      }
    }
    if (pos < n - 1) {
      p.setPen(colorShadow_);
      p.drawLine(r.right(), r.top() + 2, r.right(), r.bottom() - 2);
      p.setPen(colorHighlight_);
      p.drawLine(r.right() + 1, r.top() + 2, r.right() + 1, r.bottom() - 2);
    }
  }
  const int total = TotalWidth();
  if (total > 0) Draw3dRect(p, QRect(0, 0, std::min(total, width()), height()), colorHighlight_, colorShadow_);
}

// Refreshes the state that press, move and double-click work on. hotOrder_ and hotResizable_ keep
// their old values when nothing is hit, so hotItem_ has to be tested before they are used.
void CFlatHeaderCtrl::Hover(const QPoint& point) {
  hitTest_.point = point;
  hotItem_ = HitTest(hitTest_);
  if (hotItem_ >= 0) {
    hotOrder_ = static_cast<int>(std::find(order_.begin(), order_.end(), hotItem_) - order_.begin());
    hotResizable_ = !(extras_[static_cast<size_t>(hotItem_)].flags & HIE_FIXEDWIDTH);
  }
}

bool CFlatHeaderCtrl::HotResizableDivider() const {
  return hotItem_ >= 0 && (hitTest_.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) && hotResizable_;
}

void CFlatHeaderCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    if (menuOwner_) ExecHeaderMenu(this, *menuOwner_, event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  Hover(pos);
  buttonFlags_ = event->buttons();
  buttonPoint_ = pos;
  if (hotItem_ < 0) return;
  // Snapshots from the moment of the press; the notifications, the drag window and the no-remove
  // rule use these.
  GetItem(hotItem_, pressedItem_);
  pressedExtra_ = extras_[static_cast<size_t>(hotItem_)];
  if (hitTest_.flags & HHT_ONHEADER) {
    update(GetItemRect(hotItem_));
    return;
  }
  if (!hotResizable_) {
    buttonFlags_ = Qt::NoButton;  // a fixed item's divider is not pressed
    return;
  }
  tracking_ = true;
  // Widths are computed from the starting point rather than step by step, so the divider keeps to
  // the pointer after a limit was hit: a start width of 100 and a move of 30 give 130, or 120 with
  // a maximum of 120.
  trackStartX_ = pos.x();
  trackStartWidth_ = items_[static_cast<size_t>(hotItem_)].cxy;
}

void CFlatHeaderCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // Both the recorded press and the real button must be down. If the release went elsewhere, the
  // recorded state is dropped and the move is plain hovering.
  if (!(buttonFlags_ & Qt::LeftButton) || !(event->buttons() & Qt::LeftButton)) {
    if (!(event->buttons() & Qt::LeftButton)) buttonFlags_ = Qt::NoButton;
    Hover(pos);
    setCursor(HotResizableDivider() ? Qt::SplitHCursor : Qt::ArrowCursor);
    return;
  }
  if (hotItem_ < 0) return;
  if (tracking_) {
    const HeaderItemExtra& ex = extras_[static_cast<size_t>(hotItem_)];
    int width = std::max(0, trackStartWidth_ + pos.x() - trackStartX_);
    if (ex.minWidth <= ex.maxWidth) width = std::clamp(width, ex.minWidth, ex.maxWidth);
    HeaderItem change;
    change.mask = HDI_WIDTH;
    change.cxy = width;
    SetItem(hotItem_, change);
    return;
  }
  if (!(hitTest_.flags & HHT_ONHEADER)) return;
  const QPoint global = event->globalPosition().toPoint();
  if (!dragging_) {
    const int d = QApplication::startDragDistance();
    if (std::abs(pos.x() - buttonPoint_.x()) <= d && std::abs(pos.y() - buttonPoint_.y()) <= d) return;
    // A nonzero answer means no drag window is created and the moves below do nothing. dragging_
    // is set all the same, so the release still sends HDN_ENDDRAG and frees the grabs.
    if (!NotifyParent(HDN_BEGINDRAG, hotItem_, &pressedItem_)) {
      const QRect r = GetItemRect(hotItem_);
      dragWnd_ = std::make_unique<CFlatHeaderDragWnd>(this, hotItem_, pressedItem_,
                                                      QRect(mapToGlobal(r.topLeft()), r.size()));
      dropTargetRect_ = QRect();
      if (dropTarget_ && dropTarget_->isVisible())
        dropTargetRect_ = QRect(dropTarget_->mapToGlobal(QPoint(0, 0)), dropTarget_->size());
    }
    grabMouse();
    // The header does not take the focus, so Escape reaches it during a drag only through the
    // grab.
    grabKeyboard();
    dragging_ = true;
  }
  if (!dragWnd_) return;
  QRect geometry = dragWnd_->geometry();
  geometry.moveCenter(global);
  dragWnd_->setGeometry(geometry);
  dragWnd_->show();
  dragWnd_->raise();
  int candidate = -1;
  if (rect().contains(pos) && (candidate = DropPositionAt(pos)) >= 0) {
    setCursor(Qt::ArrowCursor);
    dropState_ = DropState_Header;
  } else {
    candidate = -1;
    if (pressedExtra_.flags & HIE_NOREMOVE) {
      setCursor(Qt::ForbiddenCursor);
      dropState_ = DropState_Keep;
    } else if (dropTarget_ && dropTargetRect_.contains(global)) {
      setCursor(Qt::ArrowCursor);
      dropState_ = DropState_Target;
    } else {
      // The remove cursor resource (option 4) has no stock Qt shape; the
      // no-entry cursor stands for both.
      setCursor(Qt::ForbiddenCursor);
      dropState_ = DropState_Remove;
    }
  }
  // The slots on both sides of the dragged item would leave it where it is, so they show no marker
  // and move nothing. For an item at position 2 these are slots 2 and 3.
  if (candidate == hotOrder_ || candidate == hotOrder_ + 1) candidate = -1;
  if (candidate != dropPosition_) SetHotDivider(candidate);
}

// Returns the insertion slot, from 0 before the first item to the item count after the last. The
// middle of an item divides its two slots: for one 100 wide at the left edge, x up to 50 gives
// slot 0 and from 51 on slot 1. Points beyond the last item give -1.
int CFlatHeaderCtrl::DropPositionAt(const QPoint& local) const {
  int left = 0;
  for (int pos = 0; pos < GetItemCount(); ++pos) {
    const int w = items_[static_cast<size_t>(order_[static_cast<size_t>(pos)])].cxy;
    if (local.x() >= left && local.x() < left + w) return pos + (local.x() > left + w / 2 ? 1 : 0);
    left += w;
  }
  return -1;
}

void CFlatHeaderCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Saved because the next lines overwrite it, and the release counts only if the press was
  // recorded.
  const Qt::MouseButtons pressed = buttonFlags_;
  const QPoint pos = event->position().toPoint();
  buttonFlags_ = event->buttons();
  buttonPoint_ = pos;
  if (tracking_) {
    tracking_ = false;
    return;
  }
  if (!(pressed & Qt::LeftButton) || hotItem_ < 0 || !(hitTest_.flags & HHT_ONHEADER)) return;
  if (dragging_) {
    // The owner is asked while order_ and dropPosition_ still hold their values from the drag. A
    // nonzero answer skips the reordering here.
    if (!NotifyParent(HDN_ENDDRAG, hotItem_, &pressedItem_) && dropPosition_ >= 0) {
      std::vector<int> old = order_;
      std::vector<int> moved;
      moved.reserve(old.size());
      for (int pos2 = 0; pos2 < static_cast<int>(old.size()); ++pos2)
        if (pos2 != hotOrder_) moved.push_back(old[static_cast<size_t>(pos2)]);
      // Taking the item out shifts the slots behind it by one. Moving position 0 to slot 3 in {0,
      // 1, 2, 3} inserts at 2 of {1, 2, 3} and gives {1, 2, 0, 3}.
      const int at = hotOrder_ < dropPosition_ ? dropPosition_ - 1 : dropPosition_;
      moved.insert(moved.begin() + std::clamp(at, 0, static_cast<int>(moved.size())), old[static_cast<size_t>(hotOrder_)]);
      order_ = moved;
    }
    EndDragWindows();
    return;
  }
  update(GetItemRect(hotItem_));
  HeaderHitInfo info;
  info.point = pos;
  // It is a click only if the button comes up over the body of the item that was pressed.
  if (HitTest(info) == hotItem_ && (info.flags & HHT_ONHEADER)) NotifyParent(HDN_ITEMCLICK, hotItem_, &pressedItem_);
}

void CFlatHeaderCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Hover(event->position().toPoint());
  if (hotItem_ >= 0 && (hitTest_.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))) {
    buttonFlags_ = Qt::NoButton;
    if (hotResizable_) NotifyParent(HDN_DIVIDERDBLCLICK, hotItem_, nullptr);
    return;
  }
  // Qt sends this event in place of the second press, so it is handed on to let quick clicks count
  // as clicks or start a drag.
  mousePressEvent(event);
}

// Shared end of a drag, whether dropped or cancelled. Removing the marker also resets
// dropPosition_, so a drop must be evaluated before this call.
void CFlatHeaderCtrl::EndDragWindows() {
  dragWnd_.reset();
  if (QWidget::mouseGrabber() == this) releaseMouse();
  if (QWidget::keyboardGrabber() == this) releaseKeyboard();
  dragging_ = false;
  SetHotDivider(-1);
  unsetCursor();
  update();
}

// Does nothing without a drag, so the event handlers may call it freely. Clearing buttonFlags_
// makes the later release be ignored; the order stays as it was and no HDN_ENDDRAG is sent.
void CFlatHeaderCtrl::CancelDrag() {
  if (!dragging_) return;
  buttonFlags_ = Qt::NoButton;
  EndDragWindows();
}

void CFlatHeaderCtrl::keyPressEvent(QKeyEvent* event) {
  if (dragging_ && event->key() == Qt::Key_Escape) {
    CancelDrag();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CFlatHeaderCtrl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) CancelDrag();
  if (event->type() == QEvent::PaletteChange) ReadSysColors();
  QWidget::changeEvent(event);
}

bool CFlatHeaderCtrl::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // A separate hit record, so that showing a tip does not disturb the item being pressed or
    // dragged.
    HeaderHitInfo info;
    info.point = help->pos();
    const int item = HitTest(info);
    if (tooltips_ && item >= 0 && !extras_[static_cast<size_t>(item)].tipText.empty())
      QToolTip::showText(help->globalPos(), QString::fromStdString(extras_[static_cast<size_t>(item)].tipText),
                         this, GetItemRect(item));
    else
      QToolTip::hideText();
    return true;
  }
  if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) CancelDrag();
  return QWidget::event(event);
}

// Takes screen coordinates because the column chooser calls it while its own window receives the
// mouse. A point outside the header removes the marker.
int CFlatHeaderCtrl::SetHotDividerAt(const QPoint& globalPoint) {
  const QPoint local = mapFromGlobal(globalPoint);
  return SetHotDivider(rect().contains(local) ? DropPositionAt(local) : -1);
}

int CFlatHeaderCtrl::SetHotDivider(int position) {
  dropPosition_ = position;
  const int n = GetItemCount();
  if (position < 0 || position > n + 1) {
    dropWnd_.reset();
    return dropPosition_;
  }
  if (!dropWnd_) dropWnd_ = std::make_unique<CFlatHeaderDropWnd>(dropColor_, height());
  int x = 0;
  // With widths 100 and 50, slot 1 puts the marker at x = 99 and slot 2, after the last item, at x
  // = 150.
  if (position < n) {
    x = GetItemRect(OrderToIndex(position)).left() - 1;
  } else {
    x = n ? GetItemRect(OrderToIndex(n - 1)).right() + 1 : 0;
  }
  const QPoint at = mapToGlobal(QPoint(x, height() / 2));
  dropWnd_->move(at.x() - CFlatHeaderDropWnd::Width / 2, at.y() - dropWnd_->height() / 2);
  dropWnd_->show();
  dropWnd_->raise();
  return dropPosition_;
}

// The window paints with the header's colours, font and drawing code, so the header must outlive
// it. Being transparent to the mouse, it does not block the events of the drag beneath it.
CFlatHeaderDragWnd::CFlatHeaderDragWnd(const CFlatHeaderCtrl* header, int item, const HeaderItem& record,
                                       const QRect& screenRect)
    : QWidget(nullptr, PopupFlags()), header_(header), item_(item), record_(record) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setEnabled(false);
  setGeometry(screenRect);
}

void CFlatHeaderDragWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), header_->ColorFace());
  Draw3dRect(p, rect(), header_->ColorHighlight(), header_->ColorShadow());
  p.setFont(header_->GetHeaderFont());
  bool ascending = false;
  const bool sorted = header_->GetSortColumn(&ascending) == item_;
  header_->DrawHeaderItem(p, rect().adjusted(header_->Margin(), 0, -header_->Margin(), 0), record_, sorted,
                          ascending);
}

CFlatHeaderDropWnd::CFlatHeaderDropWnd(const QColor& color, int headerHeight)
    : QWidget(nullptr, PopupFlags()), color_(color) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setEnabled(false);
  // Ten pixels stick out above and below the header. For a height of 24 the window is 44 high, the
  // upper arrow's tip lies at y = 9 and the lower one's at 34, just outside the header's rows 10
  // to 33.
  const int h = headerHeight + 20;
  setFixedSize(Width, h);
  QPolygon down({QPoint(8, 0), QPoint(8, 4), QPoint(11, 4), QPoint(6, 9), QPoint(1, 4), QPoint(4, 4), QPoint(4, 0)});
  QPolygon up({QPoint(4, h), QPoint(4, h - 4), QPoint(0, h - 4), QPoint(6, h - 10), QPoint(12, h - 4),
               QPoint(8, h - 4), QPoint(8, h)});
  // The mask cuts the window down to the two arrows, so painting can simply fill the whole
  // rectangle.
  setMask(QRegion(down).united(QRegion(up)));
}

void CFlatHeaderDropWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), color_);
}

}  // namespace tabulo
