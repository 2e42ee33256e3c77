/*
 * Shows a small text window at a point of its parent widget once the pointer has rested there for
 * a delay. Show notes the point and starts a timer; when it fires, the tip appears only if the
 * pointer is still at that point. The owner therefore has to report movements through
 * PointerMoved. At most one tip is recorded as shown, and displaying another hides it. All tips
 * share the delay and one key filter, which lives from the first tip to the last.
 */
#include "CDataTip.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

#include <algorithm>

namespace lamello {

namespace {

int g_delay = 500;
int g_instances = 0;
QPointer<CDataTip> g_shown;

// Hides the shown tip on any key event of the application and passes the
// event on.
class KeyWatch : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && g_shown != nullptr)
      g_shown->HideTip();
    return QObject::eventFilter(watched, event);
  }
};
KeyWatch* g_keyWatch = nullptr;

}  // namespace

CDataTip::CDataTip(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), owner_(parent) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(QToolTip::font());
  resize(10, 10);
  if (g_instances++ == 0 && QCoreApplication::instance() != nullptr) {
    g_keyWatch = new KeyWatch;
    QCoreApplication::instance()->installEventFilter(g_keyWatch);
  }
}

CDataTip::~CDataTip() {
  timer_.stop();
  if (g_shown == this) g_shown = nullptr;
  if (--g_instances == 0 && g_keyWatch != nullptr) {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(g_keyWatch);
    delete g_keyWatch;
    g_keyWatch = nullptr;
  }
}

void CDataTip::SetDelay(int ms) { g_delay = std::max(0, ms); }
int CDataTip::Delay() { return g_delay; }
CDataTip* CDataTip::Shown() { return g_shown; }

void CDataTip::Show(QPoint point, const QString& text) {
  if (!enabled_ || owner_ == nullptr || !owner_->rect().contains(point)) return;
  const QPoint screen = owner_->mapToGlobal(point);
  pointer_ = screen;
  // HideTip does not reset position_, so asking again for the same point neither restarts the
  // timer nor brings a hidden tip back.
  if (screen == position_) return;
  lines_ = text.split(QLatin1Char('\n'));
  position_ = screen;
  timer_.start(g_delay, this);
}

void CDataTip::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) {
    QWidget::timerEvent(event);
    return;
  }
  // The timer would repeat; stopping it makes it fire once per Show.
  timer_.stop();
  if (pointer_ == position_) Display();
}

void CDataTip::Display() {
  if (g_shown != nullptr) g_shown->HideTip();
  const QFontMetrics metrics(font());
  int width = 0;
  for (const QString& line : lines_) width = std::max(width, metrics.horizontalAdvance(line));
  // Leaves 4 pixels left and right and 2 above and below, matching where paintEvent puts the text.
  QRect r(position_, QSize(width + 8, static_cast<int>(lines_.size()) * metrics.height() + 4));
  const QScreen* screen = owner_ != nullptr ? owner_->screen() : QGuiApplication::primaryScreen();
  const int screenRight = screen != nullptr ? screen->geometry().right() : INT_MAX;
  // At x 1900 on a screen ending at 1919, a tip 100 wide moves left to 1800.
  if (r.right() > screenRight)
    r.translate(-r.width(), 0);
  else
    r.translate(kOffset);
  setGeometry(r);
  show();
  raise();
  // Both corners are included, so the pointer may stray 2 pixels each way: for x 100, from 98 to
  // 102.
  hot_ = QRect(position_ - QPoint(2, 2), position_ + QPoint(2, 2));
  g_shown = this;
  update();
}

void CDataTip::HideTip() {
  timer_.stop();
  hide();
  if (g_shown == this) g_shown = nullptr;
}

bool CDataTip::PointerMoved(QPoint globalPos) {
  // Stored even while no tip is shown, because timerEvent compares it with the requested point.
  pointer_ = globalPos;
  if (g_shown != this) return false;
  if (hot_.contains(globalPos)) return true;
  HideTip();
  return false;
}

void CDataTip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette palette = QToolTip::palette();
  p.fillRect(rect(), palette.color(QPalette::ToolTipBase));
  p.setPen(palette.color(QPalette::ToolTipText));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const QFontMetrics metrics(font());
  for (int i = 0; i < lines_.size(); ++i)
    p.drawText(QPoint(4, 2 + i * metrics.height() + metrics.ascent()), lines_[i]);
}

// A button pressed at the tip hides it and goes on to the parent.
void CDataTip::mousePressEvent(QMouseEvent* event) {
  HideTip();
  if (owner_ == nullptr) return;
  // The tip is a window with its own coordinates, so the position is mapped through the screen to
  // the owner's.
  const QPointF local = owner_->mapFromGlobal(event->globalPosition());
  QMouseEvent forwarded(event->type(), local, event->globalPosition(), event->button(), event->buttons(),
                        event->modifiers());
  QCoreApplication::sendEvent(owner_, &forwarded);
}

}  // namespace lamello
