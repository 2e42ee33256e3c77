#include "shell/CHotBitmapButton.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>

#include "ui/Strings.h"

namespace {
constexpr int kEdge = 2;  // the width of a window edge
constexpr int kIdleText = 57345;

QStatusBar* MainStatusBar(const QWidget* w) {
  auto* main = qobject_cast<QMainWindow*>(w->window());
  return main ? main->statusBar() : nullptr;
}
}  // namespace

CHotBitmapButton::CHotBitmapButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QString::number(kId));
  setFocusPolicy(Qt::NoFocus);
  setToolTip(TooltipText());
}

QString CHotBitmapButton::StatusText() const { return LoadString(kId).section('\n', 0, 0); }

QString CHotBitmapButton::TooltipText() const {
  const QString s = LoadString(kId);
  return s.contains('\n') ? s.section('\n', 1) : s;
}

void CHotBitmapButton::SetBitmap(const QImage& image) {
  image_ = image;
  resize(image.size());
  update();
}

QToolBar* CHotBitmapButton::GetParentToolBar() const { return qobject_cast<QToolBar*>(parentWidget()); }

void CHotBitmapButton::Reposition() {
  QToolBar* bar = GetParentToolBar();
  if (!bar) return;
  const QRect t = bar->rect();
  const int x = t.right() + 1 - width() - kEdge, y = t.top();
  if (pos() != QPoint(x, y)) move(x, y);
  if (!isVisible()) show();
  raise();
}

void CHotBitmapButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

void CHotBitmapButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  if (QApplication::mouseButtons() != Qt::NoButton) return;
  if (QStatusBar* bar = MainStatusBar(this)) bar->showMessage(StatusText());
}

void CHotBitmapButton::leaveEvent(QEvent* event) {
  if (QStatusBar* bar = MainStatusBar(this)) bar->showMessage(LoadString(kIdleText));
  QAbstractButton::leaveEvent(event);
}
