/*
 * Shows the full text of a cell too narrow for it in a small window laid over that cell. While
 * shown, the window holds the mouse grab, so it sees when the pointer leaves the cell and receives
 * clicks meant for what lies below. In both cases it hides itself first and then passes the event
 * on, to the grid directly or to another widget through the event queue.
 */
#include "tabulo/grid/CReportTipCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "tabulo/grid/CReportCtrl.h"

namespace tabulo {

CReportTipCtrl::CReportTipCtrl(CReportCtrl* owner)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      owner_(owner) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
}

CReportTipCtrl::~CReportTipCtrl() { Hide(); }

// Returns true only if the tip was opened: it must not be open already, a widget of the
// application must have the focus, and the text plus both margins must be wider than rect.
bool CReportTipCtrl::Show(const QRect& rect, const std::string& text, const QFont* font) {
  if (rect.isEmpty() || isVisible() || !QApplication::focusWidget()) return false;
  // Holds the cell's area in the tip's own coordinates. The tip is wider than the cell, so its own
  // size cannot tell when the pointer has left.
  hoverRect_ = QRect(QPoint(-1, -1), QPoint(rect.width() + 1, rect.height()));
  font_ = font ? *font : owner_->GetGridFont();
  text_ = QString::fromStdString(text);
  const int needed = QFontMetrics(font_).horizontalAdvance(text_) + 2 * owner_->GetMargin();
  if (rect.width() >= needed) return false;
  setGeometry(QRect(owner_->mapToGlobal(rect.topLeft()), QSize(needed, rect.height())));
  show();
  raise();
  grabMouse();
  return true;
}

bool CReportTipCtrl::Hide() {
  // Only the tip's own grab is released, since Hide is also called when the tip is not open.
  if (QWidget::mouseGrabber() == this) releaseMouse();
  hide();
  return true;
}

void CReportTipCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
  p.setPen(palette().color(QPalette::ToolTipText).lighter(150));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(palette().color(QPalette::ToolTipText));
  p.setFont(font_);
  p.drawText(QRect(owner_->GetMargin() - 1, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             text_);
}

void CReportTipCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (hoverRect_.contains(pos)) return;
  const QPoint global = event->globalPosition().toPoint();
  // Hidden before widgetAt, which would otherwise find the tip itself.
  Hide();
  QWidget* target = QApplication::widgetAt(global);
  if (!target || target == this) target = owner_;
  auto* move = new QMouseEvent(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton,
                               event->buttons(), event->modifiers());
  // The event queue takes ownership of the event and deletes it after delivery.
  QCoreApplication::postEvent(target, move);
}

void CReportTipCtrl::Press(QMouseEvent* event, bool doubleClick) {
  const QPoint global = event->globalPosition().toPoint();
  if (event->button() == Qt::LeftButton) {
    const auto now = std::chrono::steady_clock::now();
    const auto interval = std::chrono::milliseconds(QApplication::doubleClickInterval());
    // The tip times presses itself: with an interval of 400 ms, a left press 300 ms after the last
    // counts as a double click. pressedBefore_ keeps the very first press from counting.
    doubleClick = doubleClick || (pressedBefore_ && now - lastPress_ <= interval);
    lastPress_ = now;
    pressedBefore_ = true;
  } else {
    doubleClick = false;
  }
  Hide();
  QWidget* target = QApplication::widgetAt(global);
  if (!target || target == this) target = owner_;
  if (target == owner_) {
    const QPoint point = owner_->mapFromGlobal(global);
    if (event->button() == Qt::LeftButton) {
      if (doubleClick)
        owner_->OnLButtonDblClk(event->modifiers(), point);
      else
        owner_->OnLButtonDown(event->modifiers(), point);
    } else if (event->button() == Qt::RightButton) {
      owner_->OnRButtonDown(event->modifiers(), point);
    }
    return;
  }
  auto* press = new QMouseEvent(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
                                target->mapFromGlobal(global), global, event->button(), event->buttons(),
                                event->modifiers());
  QCoreApplication::postEvent(target, press);
}

void CReportTipCtrl::mousePressEvent(QMouseEvent* event) { Press(event, false); }

void CReportTipCtrl::mouseDoubleClickEvent(QMouseEvent* event) { Press(event, true); }

}  // namespace tabulo
