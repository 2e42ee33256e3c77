/*
 * Draws a status bar whose panes show text, pictures, scrolling content or a progress bar. Create
 * fills panes_ and gives each pane an XPaneInfo holding its look; the setters change that state
 * and ask for a repaint. paintEvent takes the rectangles from layoutPanes, draws the frames and
 * leaves the content to drawPane. Scrolling is driven by painting itself: each paint moves the
 * offsets one step, and the timer merely asks for the next paint. Create has to succeed before a
 * pane is addressed by index.
 */
#include "hmqt/XStatusBar.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressBar>

#include "hmqt/Runners.h"

namespace hmqt {

namespace {

// 0x00BBGGRR to a colour.
QColor FromColorRef(long value) {
  const auto v = static_cast<unsigned long>(value);
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The default text colour of a disabled pane is made this way: a menu colour of 240, 240, 240
// gives 120, 120, 120.
QColor Halved(const QColor& c) { return QColor(c.red() >> 1, c.green() >> 1, c.blue() >> 1); }

// Pixels added to a pane's width for its border and the gap inside it.
constexpr int kPaneFrame = 4;
// Gap between two panes and the margin above them.
constexpr int kPaneGap = 2;
constexpr int kTopMargin = 2;
// Time between two scroll steps; at one pixel a step, content moves about ten pixels a second.
constexpr int kAnimationMs = 100;
constexpr int kTextIndent = 1;

// Centre wins where centre and right are both set, and likewise vertical centre over bottom.
Qt::Alignment TextAlignment(std::uint32_t mode) {
  Qt::Alignment a;
  if (mode & XSB_DT_CENTER)
    a |= Qt::AlignHCenter;
  else if (mode & XSB_DT_RIGHT)
    a |= Qt::AlignRight;
  else
    a |= Qt::AlignLeft;
  if (mode & XSB_DT_VCENTER)
    a |= Qt::AlignVCenter;
  else if (mode & XSB_DT_BOTTOM)
    a |= Qt::AlignBottom;
  else
    a |= Qt::AlignTop;
  return a;
}

// One scroll step: the offset moves on by one pixel and starts again once
// the content has passed (at 1 when tiled, from the far edge otherwise).
void ScrollStep(int& offset, int extent, int paneExtent, bool repeat) {
  ++offset;
  // Content 50 wide in a pane of 200: after offset 50 comes -200, which puts it just past the far
  // edge to travel in again. Tiled, 50 is followed by 1, which looks the same as 51 because the
  // copies repeat every 50 pixels.
  if (extent < offset) offset = repeat ? 1 : -paneExtent;
}

// Moves a scrolling pane's offsets on by one step for content of the given
// extent and answers how far the content is shifted.
QPoint ScrollBy(std::uint32_t mode, int& hOffset, int& vOffset, const QSize& content, const QSize& pane) {
  // An axis without its scroll bit keeps a shift of 0 and its offset untouched. The sign is turned
  // because a growing offset moves the content left or up.
  const bool repeat = mode & XSB_REPEAT;
  QPoint shift;
  if (mode & XSB_HSCROLL) {
    ScrollStep(hOffset, content.width(), pane.width(), repeat);
    shift.setX(-hOffset);
  }
  if (mode & XSB_VSCROLL) {
    ScrollStep(vOffset, content.height(), pane.height(), repeat);
    shift.setY(-vOffset);
  }
  return shift;
}

}  // namespace

// ---- XPaneInfo ----------------------------------------------------------

XPaneInfo::XPaneInfo(XStatusBar* bar)
    : bar_(bar),
      fgOff_(Halved(XStatusBar::MenuColor())),
      fgOn_(XStatusBar::MenuTextColor()),
      bkOff_(XStatusBar::MenuColor()),
      bkOn_(XStatusBar::MenuColor()),
      font_(QApplication::font()) {}

void XPaneInfo::SetMode(std::uint32_t mode) {
  const bool wasProgress = mode_ & XSB_PROGRESS;
  const bool isProgress = mode & XSB_PROGRESS;
  mode_ = mode;
  // Acts only when the progress bit changes, so setting the mode again keeps the existing bar and
  // its value.
  if (isProgress && !wasProgress) {
    progress_ = new QProgressBar(bar_);
    progress_->setTextVisible(false);
    progress_->show();
  } else if (!isProgress && wasProgress) {
    delete progress_;
    // drawPane tests this pointer, so it must not outlive the bar.
    progress_ = nullptr;
  }
  // Smooth is a continuous bar; otherwise it steps in chunks of ten.
  if (progress_) progress_->setProperty("smooth", bool(mode & XSB_SMOOTH));
  bar_->update();
}

// -1 asks for the default colour. The palette is read at this moment, so a later palette change
// reaches the pane only through another call.
void XPaneInfo::SetFgColor(long enabled, long disabled) {
  fgOn_ = enabled == -1 ? XStatusBar::MenuTextColor() : FromColorRef(enabled);
  fgOff_ = disabled == -1 ? Halved(XStatusBar::MenuColor()) : FromColorRef(disabled);
  bar_->update();
}

void XPaneInfo::SetBkColor(long enabled, long disabled) {
  bkOn_ = enabled == -1 ? XStatusBar::MenuColor() : FromColorRef(enabled);
  bkOff_ = disabled == -1 ? XStatusBar::MenuColor() : FromColorRef(disabled);
  bar_->update();
}

void XPaneInfo::SetText(const std::string& enabled, const std::string& disabled) {
  textOn_ = QString::fromStdString(enabled);
  textOff_ = QString::fromStdString(disabled);
  bar_->update();
}

void XPaneInfo::SetFont(const std::string& face, int tenthsOfPoint) {
  QFont font(QString::fromStdString(face));
  // A size of 85 gives 8.5 points; zero or less takes the application font's size.
  font.setPointSizeF(tenthsOfPoint > 0 ? tenthsOfPoint / 10.0 : QApplication::font().pointSizeF());
  font_ = font;
  // The bar's height follows its tallest pane font, so the layout has to ask sizeHint again.
  bar_->updateGeometry();
  bar_->update();
}

// ---- XStatusBar ---------------------------------------------------------

XStatusBar::XStatusBar(QWidget* parent) : QWidget(parent) {
  // Without tracking, moves with no button pressed would not arrive and could not be forwarded.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent must cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

XStatusBar::~XStatusBar() {
  timer_.stop();
  // The bar owns the info objects that Create allocated.
  for (Pane& pane : panes_) delete pane.info;
}

QColor XStatusBar::MenuColor() { return QApplication::palette().color(QPalette::Window); }
QColor XStatusBar::MenuTextColor() { return QApplication::palette().color(QPalette::WindowText); }

// An empty id list shows a message and leaves the current panes alone. Otherwise all panes are
// replaced, which invalidates references obtained from GetPaneInfo before.
bool XStatusBar::Create(QWidget* owner, const std::vector<unsigned>& ids, std::uint32_t pane0Style) {
  if (ids.empty()) {
    ShowMessage(owner, QApplication::applicationName().toStdString(), "Unable to create Statusbar.",
                QMessageBox::Warning);
    return false;
  }
  owner_ = owner;
  for (Pane& pane : panes_) delete pane.info;
  panes_.clear();
  for (unsigned id : ids) {
    Pane pane;
    pane.id = id;
    // A new pane has room for eight digits in the bar's own font until SetPaneWidth is called.
    pane.width = fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8;
    pane.info = new XPaneInfo(this);
    panes_.push_back(pane);
  }
  // Only the first pane gets the given style; the others keep the default of Pane.
  panes_[0].style = pane0Style;
  updateGeometry();
  update();
  return true;
}

// An index outside the panes throws from at(), here and in the other indexed methods. The
// reference lasts until the next Create.
XPaneInfo& XStatusBar::GetPaneInfo(int index) { return *panes_.at(index).info; }

// The width is that of the content; layoutPanes adds the frame. A stretching pane ignores it
// there, but it still counts in sizeHint.
void XStatusBar::SetPaneWidth(int index, int width) {
  panes_.at(index).width = width;
  updateGeometry();
  update();
}

void XStatusBar::SetPaneStyle(int index, std::uint32_t style) {
  panes_.at(index).style = style;
  update();
}

void XStatusBar::SetPaneText(int index, const std::string& text) {
  panes_.at(index).text = QString::fromStdString(text);
  update();
}

std::string XStatusBar::GetPaneText(int index) const { return panes_.at(index).text.toStdString(); }

// A maximized window gets no grip, and layoutPanes gives its space to the panes. Without an owner
// the grip stays.
bool XStatusBar::ownerMaximized() const { return owner_ && owner_->window()->isMaximized(); }

std::vector<QRect> XStatusBar::layoutPanes() const {
  std::vector<QRect> rects(panes_.size());
  const int grip = ownerMaximized() ? 0 : GripSize;
  int fixed = 0, stretching = 0;
  for (const Pane& pane : panes_) {
    if (pane.style & SBPS_STRETCH)
      ++stretching;
    else
      fixed += pane.width + kPaneFrame;
  }
  const int gaps = panes_.empty() ? 0 : kPaneGap * (int(panes_.size()) - 1);
  // Example with no grip: a bar 400 wide with fixed panes of 60 and 40 and one stretching pane has
  // 400 - 108 - 4 = 288 left to stretch. In a bar too narrow this is 0 and the fixed panes run
  // past the right edge.
  const int free = std::max(0, width() - grip - fixed - gaps);
  int x = 0;
  for (std::size_t i = 0; i < panes_.size(); ++i) {
    const Pane& pane = panes_[i];
    // The division is reached only for a stretching pane, so the count is at least 1. Its
    // remainder stays unused: 289 shared by two gives 144 each.
    const int w = pane.style & SBPS_STRETCH ? free / stretching : pane.width + kPaneFrame;
    rects[i] = QRect(x, kTopMargin, w, height() - kTopMargin - 1);
    x += w + kPaneGap;
  }
  return rects;
}

QRect XStatusBar::GetItemRect(int index) const { return layoutPanes().at(index); }

QSize XStatusBar::sizeHint() const {
  int h = fontMetrics().height();
  int w = GripSize;
  for (const Pane& pane : panes_) {
    h = std::max(h, QFontMetrics(pane.info->font_).height());
    w += pane.width + kPaneFrame + kPaneGap;
  }
  // A tallest font of 15 pixels makes the bar 15 + 2 + 1 + 6 = 24 high.
  return QSize(w, h + kTopMargin + 1 + 6);
}

QSize XStatusBar::minimumSizeHint() const { return sizeHint(); }

void XStatusBar::paintEvent(QPaintEvent*) {
  // Qt paints widgets into a back buffer already: the bar never flickers.
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  const QColor light = palette().color(QPalette::Light);
  const QColor dark = palette().color(QPalette::Dark);
  const std::vector<QRect> rects = layoutPanes();
  bool scrolling = false;
  for (std::size_t i = 0; i < panes_.size(); ++i) {
    const Pane& pane = panes_[i];
    const QRect r = rects[i];
    // Light above and left makes a pane look raised, the reverse sunken. Popout is tested first
    // and so wins over SBPS_NOBORDERS.
    if (pane.style & SBPS_POPOUT) {
      p.setPen(light);
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(dark);
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
    } else if (!(pane.style & SBPS_NOBORDERS)) {
      p.setPen(dark);
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(light);
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
    }
    const bool enabled = !(pane.style & SBPS_DISABLED);
    // Leaves the one-pixel frame just drawn uncovered.
    const QRect inner = r.adjusted(1, 1, -1, -1);
    p.fillRect(inner, pane.info->GetBkColor(enabled));
    // The clip cuts off scrolling or oversized content at the frame; restoring also drops this
    // pane's font and pen before the next one.
    p.save();
    p.setClipRect(inner);
    drawPane(p, int(i), inner, enabled);
    p.restore();
    if (pane.info->mode_ & XSB_SCROLLMASK) scrolling = true;
  }
  // Decided afresh at every paint, so the timer stops once no pane scrolls. A running timer is not
  // restarted, as frequent repaints would keep putting off its tick.
  if (scrolling && !timer_.isActive())
    timer_.start(kAnimationMs, this);
  else if (!scrolling)
    timer_.stop();
  if (!ownerMaximized()) drawGrip(p);
}

void XStatusBar::drawPane(QPainter& p, int index, const QRect& inner, bool enabled) {
  XPaneInfo& info = *panes_[index].info;
  QString text = info.GetText(enabled);
  // The info's own text for the current state comes first, then the one from SetPaneText. For a
  // bitmap pane the same string names the picture.
  if (text.isEmpty()) text = panes_[index].text;
  if (info.mode_ & XSB_PROGRESS) {
    // The progress bar is a child widget that paints itself; here it is only placed, grown by one
    // pixel to cover the frame too.
    if (info.progress_) info.progress_->setGeometry(inner.adjusted(-1, -1, 1, 1));
    return;
  }
  if (info.mode_ & XSB_BITMAP) {
    drawPicture(p, info, inner, text);
    return;
  }
  p.setFont(info.font_);
  p.setPen(info.GetFgColor(enabled));
  // A little air between the border and the text; the clip stays the pane.
  drawText(p, info, inner.adjusted(kTextIndent, 0, -kTextIndent, 0), text);
}

void XStatusBar::drawText(QPainter& p, XPaneInfo& info, const QRect& r, const QString& shown) {
  const std::uint32_t mode = info.mode_;
  const bool hScroll = mode & XSB_HSCROLL;
  const bool repeat = mode & XSB_REPEAT;
  std::uint32_t format = mode & 0xFFFFF;
  // A ticker starts at the left edge whatever the alignment says.
  if (hScroll) format &= ~std::uint32_t(XSB_DT_CENTER | XSB_DT_RIGHT);
  const Qt::Alignment align = TextAlignment(format);
  // The two spaces keep neighbouring copies of a ticker apart.
  const QString text = repeat ? shown + "  " : shown;
  const QFontMetrics fm(info.font_);
  const int advance = fm.horizontalAdvance(text);
  // The text's height as laid out only matters when it scrolls upwards.
  const int height = mode & XSB_VSCROLL ? fm.boundingRect(r, int(align), text).height() : 0;
  const QPoint shift = ScrollBy(mode, info.hScroll_, info.vScroll_, QSize(advance, height), r.size());
  if (!repeat || !hScroll) {
    p.drawText(r.translated(shift), int(align), text);
    return;
  }
  // Tiled ticker: copies side by side while they start inside the pane.
  const int step = std::max(1, advance);
  // Text 60 wide at offset 10 in a pane from 0 to 199 is drawn at -10, 50, 110 and 170. The step
  // is at least 1, so the loop ends even for text without width.
  for (int x = r.left() + shift.x(); x < r.right(); x += step)
    p.drawText(QRect(x, r.top() + shift.y(), step, r.height()), int(align), text);
}

void XStatusBar::drawPicture(QPainter& p, XPaneInfo& info, const QRect& r, const QString& file) {
  const QPixmap picture = pictureSource_ ? pictureSource_(file) : QPixmap(file);
  // Also protects the divisions by the picture's size below; the scroll offsets stand still
  // meanwhile.
  if (picture.isNull()) return;
  const std::uint32_t mode = info.mode_;
  const bool hScroll = mode & XSB_HSCROLL;
  const bool vScroll = mode & XSB_VSCROLL;
  const bool repeat = mode & XSB_REPEAT;
  const QPoint shift = ScrollBy(mode, info.hScroll_, info.vScroll_, picture.size(), r.size());
  const int dx = shift.x(), dy = shift.y();
  if (repeat) {
    // One row when only scrolling sideways, one column when only scrolling
    // up, the whole pane otherwise.
    const int rows = hScroll && !vScroll ? 1 : r.height() / picture.height() + 2;
    // One extra copy makes up for the rounding and one for the shift: a pane 100 wide and a
    // picture of 30 give 5 columns, 150 pixels, which still reach the right edge when shifted left
    // by 30.
    const int cols = vScroll && !hScroll ? 1 : r.width() / picture.width() + 2;
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < cols; ++col)
        p.drawPixmap(r.left() + dx + col * picture.width(), r.top() + dy + row * picture.height(), picture);
    return;
  }
  // Scrolling content starts from the top left corner; alignment and stretching are not looked at.
  if (hScroll || vScroll) {
    p.drawPixmap(r.left() + dx, r.top() + dy, picture);
    return;
  }
  if (mode & XSB_STRETCH) {
    p.drawPixmap(r, picture);
    return;
  }
  int x = r.left(), y = r.top();
  // A picture larger than the pane is centred too: 140 in a pane of 100 starts 20 pixels left of
  // it, and the clip trims both sides.
  if (mode & 0x1)
    x = r.left() + (r.width() - picture.width()) / 2;
  else if (mode & 0x2)
    x = r.right() + 1 - picture.width();
  // bottom() is the last row inside the pane, hence the + 1 below: rows 0 to 19 and a picture 12
  // high give y = 8.
  if (mode & 0x4)
    y = r.top() + (r.height() - picture.height()) / 2;
  else if (mode & 0x8)
    y = r.bottom() + 1 - picture.height();
  p.drawPixmap(x, y, picture);
}

void XStatusBar::drawGrip(QPainter& p) {
  const int right = width() - 1;
  const int bottom = height() - 1;
  const QColor light = palette().color(QPalette::Light);
  const QColor dark = palette().color(QPalette::Dark);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int offset = 1; offset <= GripSize; ++offset) {
    // The diagonals repeat every four pixels: offset 1 is light, 2 stays bare, 3 and 4 are dark, 5
    // is light again.
    if (offset % 4 == 2) continue;
    p.setPen(offset % 4 == 1 ? light : dark);
    p.drawLine(right - offset, bottom, right, bottom - offset);
  }
}

void XStatusBar::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_.timerId())
    update();
  else
    QWidget::timerEvent(event);
}

void XStatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update();
}

void XStatusBar::forwardMouse(QMouseEvent* event) {
  // An owner that is the bar itself is left out, as sending the event would lead straight back
  // here without end.
  if (owner_ && owner_ != this) {
    // Positions stay in the bar's coordinates, the same ones GetItemRect uses.
    QMouseEvent copy(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                     event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    // sendEvent delivers before it returns and does not take ownership, so a copy on the stack
    // will do.
    QCoreApplication::sendEvent(owner_, &copy);
  }
  // The owner has had it: it must not reach the owner a second time by
  // travelling up the parent chain.
  event->accept();
}

void XStatusBar::mousePressEvent(QMouseEvent* event) { forwardMouse(event); }
void XStatusBar::mouseReleaseEvent(QMouseEvent* event) { forwardMouse(event); }
void XStatusBar::mouseDoubleClickEvent(QMouseEvent* event) { forwardMouse(event); }
void XStatusBar::mouseMoveEvent(QMouseEvent* event) { forwardMouse(event); }

}  // namespace hmqt
