// The grid as a window: children, fonts, styles, options, colours,
// subitem definitions and their header columns, the column layout string
// and the notifications to the parent.
#include "tabulo/grid/CReportCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "corelet/CRegistryKey.h"
#include "tabulo/grid/CColumnChooser.h"
#include "tabulo/grid/CImageList.h"
#include "tabulo/grid/CReportTipCtrl.h"

namespace tabulo {

namespace {
// The separator character of the cell records of every grid of the
// process. Cells are records here, so it is kept for callers and changes
// nothing.
char gSeparator = '\v';

// Translates a Qt slider action into a Windows scroll code. Both bars use it: the horizontal
// handler tests SB_LINELEFT and its kin, which have the same values as the vertical names used
// here. Any other action gives -1, which the callers drop with their code >= 0 test.
int SliderActionToCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
  }
}
}  // namespace

char CReportCtrl::GetSeparator() { return gSeparator; }

// The header, the tip and both bars are created before SetGridFont and Layout run, since
// SetGridFont hands its font straight to header_.
CReportCtrl::CReportCtrl(QWidget* parent, IGridParent* notifyParent, int id)
    : QWidget(parent), notifyParent_(notifyParent), id_(id) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Qt no longer clears the background before a paint, so the paint code has to cover every pixel
  // of the area it is asked to draw.
  setAttribute(Qt::WA_OpaquePaintEvent);
  header_ = new CFlatHeaderCtrl(this, this);
  tip_ = std::make_unique<CReportTipCtrl>(this);
  hBar_ = new QScrollBar(Qt::Horizontal, this);
  vBar_ = new QScrollBar(Qt::Vertical, this);
  hBar_->hide();
  vBar_->hide();
  // Qt emits actionTriggered after it has moved sliderPosition but before it changes the value.
  // The handler uses that gap to take the wanted position, put the slider back and let OnVScroll
  // decide where the grid really goes.
  QObject::connect(vBar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
    const int code = SliderActionToCode(action);
    if (code == SB_THUMBTRACK) {
      // The dragged position has to be saved before the slider is set back to vPos_ below, or the
      // thumb case of OnVScroll would see the old place.
      trackV_ = vBar_->sliderPosition();
    }
    vBar_->setSliderPosition(vPos_);
    if (code >= 0) OnVScroll(code);
  });
  QObject::connect(hBar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
    const int code = SliderActionToCode(action);
    // Same order as for the vertical bar, except that the position travels as an argument instead
    // of through a member.
    const int track = hBar_->sliderPosition();
    hBar_->setSliderPosition(hPos_);
    if (code >= 0) OnHScroll(code, track);
  });
  // -2 stands for no item, while -1 is the edit row and 0 upwards are real items, so a fresh slot
  // matches none of them.
  for (auto& slot : cache_) slot.item = -2;
  wheelLines_ = ReadWheelScrollLines();
  ReadSysColors();
  SetGridFont(parent ? parent->font() : QApplication::font(), false);
  Layout(width(), height());
}

// The editor is deleted at once and not through EndEdit, so its text is not written into items
// that are about to go.
CReportCtrl::~CReportCtrl() {
  if (editor_) delete editor_.data();
  DeleteAllItems();
}

// Derives the row height from the font. With a font height of 16 and no leading the check box is
// 16 by 16 and a row is 18 high, or 19 with GS_HGRID. An image list with 24 pixel images raises
// that to 24.
void CReportCtrl::ApplyFontMetrics() {
  const QFontMetrics fm(font_);
  int h = fm.height() + std::max(0, fm.leading());
  // The check box follows the text height, so a font change replaces a size given earlier through
  // GO_CHECKSIZE.
  checkWidth_ = checkHeight_ = h;
  if (style_ & GS_HGRID) ++h;
  rowHeight_ = h + 2;
  if (imageList_) rowHeight_ = std::max(rowHeight_, imageHeight_);
}

void CReportCtrl::SetGridFont(const QFont& font, bool redraw) {
  // font_ must be assigned before setFont is called: setFont raises FontChange, and changeEvent
  // calls this method again when font() differs from font_.
  font_ = font;
  boldFont_ = font;
  boldFont_.setBold(true);
  setFont(font_);
  ApplyFontMetrics();
  header_->SetHeaderFont(font_);
  if (redraw) Layout(width(), height());
}

int CReportCtrl::ModifyProperty(unsigned remove, unsigned add) {
  EndEdit(true, nullptr);
  const unsigned old = style_;
  // Bits are removed first and added second, so a bit named in both ends up set. Style 5 with
  // remove 4 and add 2 gives 3.
  const unsigned now = (old & ~remove) | add;
  if (now == old) return 0;
  style_ = now;
  // Adds or takes away the one pixel that ApplyFontMetrics counts for the horizontal grid line,
  // without measuring the font again.
  if (!(old & GS_HGRID) && (now & GS_HGRID)) ++rowHeight_;
  if ((old & GS_HGRID) && !(now & GS_HGRID)) --rowHeight_;
  Layout(width(), height());
  update();
  return 1;
}

// Returns 1 after a new layout and repaint. An unknown option or a pen number outside 0 to 2
// returns 0 and changes nothing.
int CReportCtrl::SetOption(int option, std::intptr_t value) {
  switch (option) {
    case GO_MARGIN:
      margin_ = static_cast<int>(value);
      break;
    case GO_CHECKSIZE:
      // Width and height share one value, width in the low 16 bits. 0x0010000C means 12 wide and
      // 16 high.
      checkWidth_ = static_cast<int>(value & 0xFFFF);
      checkHeight_ = static_cast<int>((value >> 16) & 0xFFFF);
      break;
    case GO_GRIDLINESTYLE: {
      static const Qt::PenStyle pens[] = {Qt::DotLine, Qt::DashLine, Qt::SolidLine};
      if (value < 0 || value > 2) return 0;
      gridPen_ = pens[value];
      break;
    }
    case GO_NOTIFYMASK:
      // Bit k of the mask lets through the notification with the code RVN_FIRST - k; SendNotify
      // does the test.
      notifyMask_ = static_cast<unsigned>(value);
      break;
    case GO_CACHE:
      cacheOn_ = value != 0;
      break;
    case GO_SEPARATOR:
      gSeparator = static_cast<char>(value & 0xFF);
      break;
    default:
      return 0;
  }
  Layout(width(), height());
  update();
  return 1;
}

// ActivateSubItem reads the sort tip format when it creates a header column, so a new format shows
// in columns activated after this call.
int CReportCtrl::SetOption(int option, const std::string& text) {
  if (option == GO_EMPTYTEXT)
    emptyText_ = text;
  else if (option == GO_SORTTIPFORMAT)
    sortTipFormat_ = text;
  else
    return 0;
  Layout(width(), height());
  update();
  return 1;
}

void CReportCtrl::SetRedrawFlag(bool redraw) {
  redraw_ = redraw;
  setUpdatesEnabled(redraw);
  if (redraw) update();
}

void CReportCtrl::ShowScrollBar(int bar, bool show) {
  (bar == SB_HORZ ? wantHBar_ : wantVBar_) = show;
  Layout(width(), height());
}

// The grid and the header keep the pointer, so the list has to outlive its use here. Passing null
// detaches the old list, although the return value is then 0.
int CReportCtrl::SetImageList(const CImageList* list) {
  imageList_ = list;
  header_->SetImageList(list);
  int w = 0, h = 0;
  if (!list || !list->GetImageSize(w, h)) return 0;
  imageWidth_ = w;
  imageHeight_ = h;
  // The row height only grows here. Images smaller than the current row leave it as it is.
  rowHeight_ = std::max(rowHeight_, imageHeight_);
  update();
  return 1;
}

COLORREF CReportCtrl::GetColor(int index) const {
  return index >= 0 && index < GetColorCount() ? colors_[static_cast<size_t>(index)] : 0;
}

int CReportCtrl::SetColor(int index, COLORREF color) {
  if (index < 0 || index >= GetColorCount()) return 0;
  colors_[static_cast<size_t>(index)] = color;
  update();
  return 1;
}

// An index past the end first pads the palette with zeros: with 2 colours, inserting at 5 leaves 6
// entries, of which 2 to 4 are 0. Colours at or after the index move up by one, so indices kept
// elsewhere then mean another colour.
int CReportCtrl::InsertColor(int index, COLORREF color) {
  if (index < 0) return -1;
  if (index > GetColorCount()) colors_.resize(static_cast<size_t>(index), 0);
  colors_.insert(colors_.begin() + index, color);
  return index;
}

int CReportCtrl::DeleteColor(int index) {
  if (index < 0 || index >= GetColorCount()) return 0;
  colors_.erase(colors_.begin() + index);
  return 1;
}

int CReportCtrl::DeleteAllColors() {
  colors_.clear();
  return 0;  // no palette left
}

// Takes the Active group for every colour, so the grid does not change its shades when its window
// becomes inactive. It runs from the constructor and again on each palette change.
void CReportCtrl::ReadSysColors() {
  const QPalette pal = palette();
  sys_.window = pal.color(QPalette::Active, QPalette::Base);
  sys_.highlight = pal.color(QPalette::Active, QPalette::Highlight);
  sys_.btnFace = pal.color(QPalette::Active, QPalette::Button);
  sys_.windowText = pal.color(QPalette::Active, QPalette::Text);
  sys_.highlightText = pal.color(QPalette::Active, QPalette::HighlightedText);
  sys_.selTextNoFocus = pal.color(QPalette::Active, QPalette::Text);
  // A factor of 110 divides the brightness by 1.1, which sets the grid line slightly apart from
  // light3d, taken from the same role.
  sys_.gridLine = pal.color(QPalette::Active, QPalette::Midlight).darker(110);
  sys_.disabledBack = pal.color(QPalette::Active, QPalette::Button);
  sys_.light3d = pal.color(QPalette::Active, QPalette::Midlight);
  sys_.btnShadow = pal.color(QPalette::Active, QPalette::Dark);
  sys_.btnHighlight = pal.color(QPalette::Active, QPalette::Light);
  sys_.darkShadow3d = pal.color(QPalette::Active, QPalette::Shadow);
}

int CReportCtrl::GetLinesHeight(const QFont& font, int lines) const {
  const QFontMetrics fm(font);
  return lines * (fm.height() + std::max(0, fm.leading()));
}

// Measures the text wrapped to the width of rect, or to the width of all columns together when
// rect is null. The width is kept at 1 or more, so a grid without columns still gives a usable
// box, and the tall box keeps the height from limiting the result.
int CReportCtrl::GetTextHeight(const QFont& font, const std::string& text, const QRect* rect) const {
  const int width = rect ? rect->width() : totalWidth_;
  const QFontMetrics fm(font);
  return fm.boundingRect(QRect(0, 0, std::max(1, width), INT_MAX / 2), Qt::TextWordWrap | Qt::TextExpandTabs,
                         QString::fromStdString(text))
      .height();
}

// --- subitems and columns

int CReportCtrl::InsertSubItem(int index, const GridSubItem& def, bool refresh) {
  // Adds a definition only. No header column appears until ActivateSubItem is called, but every
  // place that stores a subitem index must be shifted here: the header items, the edit row and the
  // stored rows.
  GridSubItem stored = def;
  if (stored.cxWidth < 0) stored.cxWidth = DefaultColumnWidth;
  if (!(stored.nFormat & HDF_IMAGE)) stored.iImage = 0;
  // An index outside the range is moved to the nearest end: with 3 definitions, -1 becomes 0 and 9
  // becomes 3. The caller gets the index really used as the return value.
  if (index < 0) index = 0;
  if (index > GetSubItemCount()) index = GetSubItemCount();
  subItems_.insert(subItems_.begin() + index, stored);
  HeaderItem hi;
  for (int h = 0; h < header_->GetItemCount(); ++h) {
    header_->GetItem(h, hi);
    // lParam of a header item holds its subitem index. After an insert at 1, columns that showed
    // subitems 1 and 2 must point to 2 and 3, or they would show their neighbour's cells.
    if (hi.lParam >= index) {
      HeaderItem change;
      change.mask = HDI_LPARAM;
      change.lParam = hi.lParam + 1;
      header_->SetItem(h, change);
    }
  }
  // A row may hold fewer cells than there are definitions. The position is then cut to the row's
  // size, because inserting past the end of a vector is undefined.
  editRow_.cells.insert(editRow_.cells.begin() + std::min<size_t>(static_cast<size_t>(index), editRow_.cells.size()),
                        GridCell{});
  if (!(style_ & GS_OWNERDATA))
    for (GridItemRecord& r : items_)
      r.cells.insert(r.cells.begin() + std::min<size_t>(static_cast<size_t>(index), r.cells.size()), GridCell{});
  // Cached rows still have their cells under the old indices, so they must not be used again after
  // the shift.
  FlushCachedItem(-2);
  FlushCachedItem(-1);
  if (refresh && chooser_) chooser_->Refill();
  return index;
}

// A column already in the header takes over only the width from here. Its text, image and format
// are read from the definition when ActivateSubItem builds the column.
int CReportCtrl::SetSubItem(int index, const GridSubItem& def, bool refresh) {
  if (index < 0 || index >= GetSubItemCount()) return 0;
  GridSubItem stored = def;
  if (stored.cxWidth < 0) stored.cxWidth = DefaultColumnWidth;
  if (!(stored.nFormat & HDF_IMAGE)) stored.iImage = 0;
  subItems_[static_cast<size_t>(index)] = stored;
  if (refresh && chooser_) chooser_->Refill();
  // Brings the width within cxMin and cxMax and passes it to the header. Its result is ignored,
  // because 0 also comes back for a subitem that is simply not shown.
  SetSubItemWidth(index, stored.cxWidth);
  return 1;
}

bool CReportCtrl::GetSubItem(int index, GridSubItem& def) const {
  if (index < 0 || index >= GetSubItemCount()) return false;
  def = subItems_[static_cast<size_t>(index)];
  return true;
}

int CReportCtrl::DeleteSubItem(int index) {
  if (index < 0 || index >= GetSubItemCount()) return 0;
  // Must come before the erase and the renumbering, since the column is found through the subitem
  // index still stored in the header.
  DeactivateSubItem(index);
  subItems_.erase(subItems_.begin() + index);
  HeaderItem hi;
  for (int h = 0; h < header_->GetItemCount(); ++h) {
    header_->GetItem(h, hi);
    // Closes the gap: after subitem 1 is deleted, columns for 2 and 3 point to 1 and 2.
    if (hi.lParam > index) {
      HeaderItem change;
      change.mask = HDI_LPARAM;
      change.lParam = hi.lParam - 1;
      header_->SetItem(h, change);
    }
  }
  auto removeCell = [index](GridItemRecord& r) {
    if (index < static_cast<int>(r.cells.size())) r.cells.erase(r.cells.begin() + index);
  };
  removeCell(editRow_);
  if (!(style_ & GS_OWNERDATA))
    for (GridItemRecord& r : items_) removeCell(r);
  FlushCachedItem(-2);
  FlushCachedItem(-1);
  if (chooser_) chooser_->Refill();
  return 1;
}

void CReportCtrl::DeleteAllSubItems() {
  while (GetSubItemCount() > 0) DeleteSubItem(0);
}

int CReportCtrl::IsActiveSubItem(int subItem) const { return GetColumnOfSubItem(subItem) >= 0 ? 1 : 0; }

int CReportCtrl::GetActiveSubItemCount() const { return header_->GetItemCount(); }

// Three numberings meet here. A column is a position counted from the left, the header index names
// the header's own item, and lParam gives the subitem. OrderToIndex leads from the first to the
// second; -1 means no such column.
int CReportCtrl::GetSubItemOfColumn(int column) const {
  if (column < 0) return -1;
  const int index = header_->OrderToIndex(column);
  HeaderItem hi;
  return header_->GetItem(index, hi) ? static_cast<int>(hi.lParam) : -1;
}

// The way back from a subitem to its position on screen, found by searching the header from left
// to right. -1 means the subitem is not shown, and IsActiveSubItem rests on that.
int CReportCtrl::GetColumnOfSubItem(int subItem) const {
  if (subItem < 0) return -1;
  const std::vector<int> order = header_->GetOrderArray();
  HeaderItem hi;
  for (size_t pos = 0; pos < order.size(); ++pos) {
    header_->GetItem(order[pos], hi);
    if (hi.lParam == subItem) return static_cast<int>(pos);
  }
  return -1;
}

void CReportCtrl::RecomputeTotalWidth() { totalWidth_ = header_->TotalWidth(); }

// Creates the header column for a definition and returns its header index. A subitem that is out
// of range or already shown gives -1, so a subitem never has two columns.
int CReportCtrl::ActivateSubItem(int subItem, int position) {
  if (subItem < 0 || subItem >= GetSubItemCount() || IsActiveSubItem(subItem)) return -1;
  const GridSubItem& def = subItems_[static_cast<size_t>(subItem)];
  HeaderItem hi;
  hi.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_ORDER;
  hi.cxy = def.cxWidth;
  // nFormat packs two things: the low 16 bits are the header format and the next 8 the extra flags
  // taken below. 0x00024000 splits into format 0x4000 and flags 0x02.
  hi.fmt = def.nFormat & 0xFFFF;
  hi.lParam = subItem;
  hi.iOrder = position;
  if (def.nFormat & HDF_IMAGE) {
    hi.mask |= HDI_IMAGE;
    hi.iImage = def.iImage;
  }
  if (def.nFormat & HDF_STRING) {
    hi.mask |= HDI_TEXT;
    hi.text = def.strText;
  }
  // The item goes to the end of the header's index order, so existing indices stay valid; iOrder
  // alone decides where it appears.
  const int index = header_->InsertItem(GetActiveSubItemCount(), hi);
  if (index < 0) return -1;
  HeaderItemExtra extra;
  extra.flags = (def.nFormat >> 16) & 0xFF;
  extra.minWidth = def.cxMin;
  extra.maxWidth = def.cxMax;
  if (extra.flags & HIE_SORTTIP) {
    std::string tip = sortTipFormat_;
    // Only the first %s is replaced, and by plain text search rather than by a printf call, so
    // other percent signs in the format stay as they are.
    const size_t at = tip.find("%s");
    if (at != std::string::npos) tip.replace(at, 2, def.strText);
    extra.tipText = tip;
  }
  header_->SetItemExtra(index, extra);
  // Reads the width back from the header, so that the definition holds what the header really
  // uses.
  HeaderItem now;
  header_->GetItem(index, now);
  subItems_[static_cast<size_t>(subItem)].cxWidth = now.cxy;
  RecomputeTotalWidth();
  UpdateColumnOrder();
  Layout(width(), height());
  update();
  return index;
}

int CReportCtrl::DeactivateSubItem(int subItem) {
  const int column = GetColumnOfSubItem(subItem);
  if (column < 0) return 0;
  const int index = header_->OrderToIndex(column);
  bool ascending = false;
  // Read before the delete, while the sort column and index still refer to the same numbering.
  const int sortItem = header_->GetSortColumn(&ascending);
  int result = header_->DeleteItem(index) ? 1 : 0;
  // The header keeps the arrow on the same column when an item left of it
  // goes, and drops it with its own column.
  if (sortItem == index)
    header_->SetSortColumn(-1, ascending);
  RecomputeTotalWidth();
  UpdateColumnOrder();
  Layout(width(), height());
  update();
  return result;
}

int CReportCtrl::DeactivateAllSubItems() {
  // Walks over definitions and not columns, so removing a column does not disturb the counter. It
  // stops at the first column that cannot be removed.
  for (int s = 0; s < GetSubItemCount(); ++s)
    if (IsActiveSubItem(s) && !DeactivateSubItem(s)) return 0;
  return 1;
}

int CReportCtrl::GetSubItemWidth(int subItem) const {
  return subItem >= 0 && subItem < GetSubItemCount() ? subItems_[static_cast<size_t>(subItem)].cxWidth : -1;
}

int CReportCtrl::SetSubItemWidth(int subItem, int width) {
  if (subItem < 0 || subItem >= GetSubItemCount()) return 0;
  GridSubItem& def = subItems_[static_cast<size_t>(subItem)];
  if (width < 0) width = DefaultColumnWidth;
  // The minimum is applied first and the maximum second, with -1 for no maximum. For limits 40 and
  // 200, a width of 10 becomes 40 and 300 becomes 200.
  width = std::max(width, def.cxMin);
  if (def.cxMax != -1) width = std::min(width, def.cxMax);
  def.cxWidth = width;
  const int column = GetColumnOfSubItem(subItem);
  // The width is already stored for a later activation, so 0 here means only that no column was
  // there to resize.
  if (column < 0) return 0;
  HeaderItem change;
  change.mask = HDI_WIDTH;
  change.cxy = width;
  header_->SetItem(header_->OrderToIndex(column), change);
  RecomputeTotalWidth();
  Layout(this->width(), height());
  return 1;
}

int CReportCtrl::MeasureCell(int item, int subItem, QRect& rect) const {
  // The default width stays in rect when the cell cannot be read, and the method returns 1 in
  // either case.
  rect = QRect(0, 0, DefaultColumnWidth, rowHeight_);
  if (subItem < 0) return 1;
  auto* self = const_cast<CReportCtrl*>(this);
  char buffer[256] = {};
  GridItem gi;
  gi.mask = GIF_TEXT;
  gi.iItem = item;
  gi.iSubItem = subItem;
  gi.pszText = buffer;
  gi.cchTextMax = sizeof buffer;
  if (!self->GetItem(&gi)) return 1;
  // Adds up what the cell shows from left to right. With margin 4, a 16 pixel image and text 50
  // wide the sum is 4 + 20 + 54 = 78.
  int right = margin_;
  if (gi.iImage >= 0) right += imageWidth_ + margin_;
  if (gi.iCheck >= 0) right += checkWidth_ + margin_;
  if (gi.mask & GIF_TEXT)
    right += margin_ + QFontMetrics((gi.nState & GIS_BOLD) ? boldFont_ : font_).horizontalAdvance(QString::fromUtf8(buffer));
  // QRect counts its right edge as part of the rectangle, so a width of 78 ends at 77. Callers add
  // the 1 again.
  rect.setRight(right - 1);
  return 1;
}

void CReportCtrl::UpdateColumnOrder() {
  if (header_->GetItemCount() == 0) {
    columnOrder_.clear();
    focusColumn_ = -1;
    columnOrderDirty_ = false;
    if (chooser_) chooser_->Refill();
    return;
  }
  const int oldCount = static_cast<int>(columnOrder_.size());
  // focusColumn_ is a position, so it has to be turned into a subitem through the old order before
  // that is replaced. If a drag changes the order from 0, 1, 2 to 2, 0, 1, a focus on column 2
  // moves to column 0 and stays on the same data.
  if (focusColumn_ >= oldCount) focusColumn_ = oldCount - 1;
  int focusSub = -1;
  if (oldCount > 0 && focusColumn_ >= 0) {
    HeaderItem hi;
    if (header_->GetItem(columnOrder_[static_cast<size_t>(focusColumn_)], hi)) focusSub = static_cast<int>(hi.lParam);
  }
  columnOrder_ = header_->GetOrderArray();
  focusColumn_ = focusSub >= 0 ? GetColumnOfSubItem(focusSub) : -1;
  if (chooser_) chooser_->Refill();
  columnOrderDirty_ = false;
}

// --- the column layout string: "(definitions,active) widths... subitems..."

std::string CReportCtrl::GetColumnLayout() {
  // A drag only marks the order as dirty, so the pending update is done before the string is
  // built.
  if (columnOrderDirty_) UpdateColumnOrder();
  // With 3 definitions of which 2 are shown the result looks like "(3,2) 100 80 60 2 0": a width
  // for every definition, hidden ones included, then the shown subitems from left to right.
  std::string s = "(" + std::to_string(GetSubItemCount()) + "," + std::to_string(GetActiveSubItemCount()) + ")";
  for (const GridSubItem& d : subItems_) s += " " + std::to_string(d.cxWidth);
  for (int pos = 0; pos < GetActiveSubItemCount(); ++pos) s += " " + std::to_string(GetSubItemOfColumn(pos));
  return s;
}

// Returns 0 with nothing changed when the string is malformed or was written for another number of
// definitions. ActivateSubItem refuses subitems already shown, so the stored order takes effect
// for columns hidden before the call.
int CReportCtrl::ApplyColumnLayout(const std::string& layout) {
  // Every number is read and checked before any is applied: the string
  // comes from an editable profile.
  const char* p = layout.c_str();
  auto next = [&p](long& value, char separator) -> bool {
    if (*p != separator) return false;
    ++p;
    // strtol skips leading blanks by itself, so a doubled space or a missing number has to be
    // refused before it is called.
    if (!*p || *p == ' ' || *p == ',' || *p == ')') return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
    // otherwise look like a failure of this number.
    errno = 0;
    value = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    p = end;
    return true;
  };
  long defs = 0, active = 0;
  if (!next(defs, '(') || !next(active, ',') || *p != ')') return 0;
  ++p;
  if (defs != GetSubItemCount() || active <= 0 || active > defs) return 0;
  constexpr long kMaxWidth = 100000;
  std::vector<int> widths, shown;
  for (long i = 0; i < defs; ++i) {
    long w = 0;
    if (!next(w, ' ') || w < 0 || w > kMaxWidth) return 0;
    widths.push_back(static_cast<int>(w));
  }
  std::vector<bool> seen(static_cast<size_t>(defs), false);
  for (long i = 0; i < active; ++i) {
    long s = 0;
    // The seen flags refuse a subitem listed twice, as one subitem cannot fill two columns.
    if (!next(s, ' ') || s < 0 || s >= defs || seen[static_cast<size_t>(s)]) return 0;
    seen[static_cast<size_t>(s)] = true;
    shown.push_back(static_cast<int>(s));
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  // Widths go in before the columns are made, because ActivateSubItem takes the width from the
  // definition.
  for (size_t i = 0; i < widths.size(); ++i) subItems_[i].cxWidth = widths[i];
  for (size_t pos = 0; pos < shown.size(); ++pos) ActivateSubItem(shown[pos], static_cast<int>(pos));
  UpdateColumnOrder();
  update();
  return 1;
}

int CReportCtrl::SaveColumnLayout(const std::string& section, const std::string& entry) {
  const std::string key = profileKey_.empty() ? section : profileKey_ + "\\" + section;
  return zel::CRegistryKey(key).set(entry, GetColumnLayout()) ? 1 : 0;
}

int CReportCtrl::LoadColumnLayout(const std::string& section, const std::string& entry) {
  const std::string key = profileKey_.empty() ? section : profileKey_ + "\\" + section;
  std::string layout;
  if (!zel::CRegistryKey(key).get(entry, layout) || layout.empty()) return 0;
  return ApplyColumnLayout(layout);
}

int CReportCtrl::SetColumnChooser(CColumnChooser* chooser) {
  if (chooser_) {
    header_->SetHeaderOption(5, 0);
    // Without this, destroying the former chooser later would run the handler below and clear the
    // pointer to the new one.
    QObject::disconnect(chooser_, &QObject::destroyed, this, nullptr);
  }
  chooser_ = chooser;
  if (chooser) {
    // The grid holds a plain reference to the chooser, so it forgets it, here and in the header,
    // as soon as the chooser is destroyed.
    QObject::connect(chooser, &QObject::destroyed, this, [this] {
      chooser_ = nullptr;
      header_->SetHeaderOption(5, 0);
    });
    header_->SetHeaderOption(5, reinterpret_cast<std::intptr_t>(static_cast<QWidget*>(chooser)));
    chooser->SetGrid(this);
  }
  return 1;
}

// --- notifications

std::intptr_t CReportCtrl::SendNotify(GridNmhdr* header) {
  // Notification codes count downwards from RVN_FIRST, so RVN_FIRST - 3 gives k = 3 and is tested
  // against bit 3 of the mask. Codes outside the 32 bits pass unfiltered. A missing parent or a
  // masked code returns 0, which callers read as not handled.
  const int k = RVN_FIRST - header->code;
  if (!notifyParent_) return 0;
  if (k >= 0 && k < 32 && !(notifyMask_ & (1u << k))) return 0;
  header->hwndFrom = this;
  header->idFrom = id_;
  return notifyParent_->Notify(header);
}

// The record lives in this call only, so the parent must copy what it wants to keep.
std::intptr_t CReportCtrl::Notify(int code, int item, int subItem, unsigned state, LPARAM data) {
  GridNotify n;
  n.hdr.code = code;
  n.iItem = item;
  n.iSubItem = subItem;
  n.nState = state;
  n.lParam = data;
  return SendNotify(&n.hdr);
}

std::intptr_t CReportCtrl::NotifyColumn(int code, int subItem) {
  GridColumnNotify n;
  n.hdr.code = code;
  n.iSubItem = subItem;
  return SendNotify(&n.hdr);
}

std::intptr_t CReportCtrl::OnHeaderNotify(int code, int item, const HeaderItem* record) {
  HeaderItem hi;
  header_->GetItem(item, hi);
  const int subItem = static_cast<int>(hi.lParam);
  switch (code) {
    case HDN_ITEMCHANGED: {
      EndEdit(true, nullptr);
      if (subItem >= 0 && subItem < GetSubItemCount()) {
        GridSubItem& def = subItems_[static_cast<size_t>(subItem)];
        // Only the alignment bits come from the header. The other format bits, such as the flags
        // in the upper half, stay as defined.
        def.nFormat = (def.nFormat & ~HDF_JUSTIFYMASK) | (hi.fmt & HDF_JUSTIFYMASK);
        def.cxWidth = hi.cxy;
      }
      RecomputeTotalWidth();
      Layout(width(), height());
      update();
      Notify(RVN_COLUMNCHANGED, -1, subItem, 0, 0);
      return 0;
    }
    case HDN_ITEMCLICK: {
      EndEdit(true, nullptr);
      // A nonzero answer from the parent means it has dealt with the click, and the built-in sort
      // is skipped.
      if (NotifyColumn(RVN_COLUMNCLICK, subItem)) return 0;
      if (style_ & (GS_OWNERDATA | GS_NOSORTHEADER)) return 0;
      bool ascending = false;
      const int sorted = header_->GetSortColumn(&ascending);
      // A column that is not the sorted one starts ascending. Clicking the sorted column turns
      // ascending into descending and back.
      SortItems(subItem, sorted != item || !ascending);
      return 0;
    }
    case HDN_BEGINDRAG:
      EndEdit(true, nullptr);
      return 0;
    case HDN_ENDDRAG: {
      const int state = header_->GetDropState();
      if (state == DropState_Remove || state == DropState_Target) {
        if (style_ & GS_ALLOWCOLUMNREMOVAL) {
          const int sub = record ? static_cast<int>(record->lParam) : subItem;
          // The removal is queued because the header is still inside its own drag handling and
          // must not lose an item now. The subitem is captured by value, and with the grid as
          // context the call is dropped if the grid dies first.
          QMetaObject::invokeMethod(this, [this, sub] { DeactivateSubItem(sub); }, Qt::QueuedConnection);
        }
        return 1;
      }
      columnOrderDirty_ = true;
      update();
      return 0;
    }
    case HDN_DIVIDERDBLCLICK: {
      EndEdit(true, nullptr);
      if (NotifyColumn(RVN_DIVIDERDBLCLICK, subItem)) return 0;
      if ((style_ & GS_OWNERDATA) || itemCount_ == 0 || subItem < 0 || subItem >= GetSubItemCount()) return 0;
      if ((subItems_[static_cast<size_t>(subItem)].nFormat >> 16) & HIE_FIXEDWIDTH) return 0;
      // Every row is measured, shown or not, and the widest decides. The time needed grows with
      // the number of items.
      int widest = 0;
      QRect r;
      for (int i = 0; i < itemCount_; ++i) {
        MeasureCell(i, subItem, r);
        widest = std::max(widest, r.right() + 1);
      }
      HeaderItem change;
      change.mask = HDI_WIDTH;
      change.cxy = widest;
      header_->SetItem(item, change);
      return 0;
    }
    default:
      return 0;
  }
}

void CReportCtrl::resizeEvent(QResizeEvent*) {
  // The editor gets its geometry once, when editing starts, so it is closed before the cells
  // beneath it move.
  EndEdit(true, nullptr);
  Layout(width(), height());
}

void CReportCtrl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) ReadSysColors();
  if (event->type() == QEvent::FontChange && font() != font_) SetGridFont(font());
  QWidget::changeEvent(event);
}

}  // namespace tabulo
