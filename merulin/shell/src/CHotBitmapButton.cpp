/*
 * Paints a picture at the right edge of its parent toolbar and borrows the main window's message
 * pane while the mouse is over it. SetBitmap fixes the width from which Reposition computes the
 * place, so the picture has to be set first.
 */
#include "shell/CHotBitmapButton.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QToolBar>

#include "guikit/Strings.h"
#include "hmqt/XStatusBar.h"

using guikit::LoadString;

namespace {
constexpr int kEdge = 2;  // the width of a window edge
constexpr int kIdleText = 57345;

// The main window's message pane (pane 0 of its status bar, id 59393).
void ShowMessage(const QWidget* w, const QString& text) {
  // Looked up by object name on each call; without such a bar the text is dropped.
  if (auto* bar = dynamic_cast<hmqt::XStatusBar*>(w->window()->findChild<QWidget*>("59393")))
    bar->SetPaneText(0, text.toStdString());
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
  // Everything after the first break counts: "a\nb\nc" gives "b\nc".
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
  // QRect::right() is the last pixel inside, hence the 1: a bar 600 wide and a picture 100 wide
  // give x = 498.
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
  // While a mouse button is held, as in a drag, the pane keeps its text.
  if (QApplication::mouseButtons() != Qt::NoButton) return;
  ShowMessage(this, StatusText());
}

void CHotBitmapButton::leaveEvent(QEvent* event) {
  ShowMessage(this, LoadString(kIdleText));
  QAbstractButton::leaveEvent(event);
}
