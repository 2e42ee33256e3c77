/*
 * Covers the primary screen with a black window and a centred picture until a key, a click or a
 * modal dialog closes it. Create returns null when the picture cannot be loaded; otherwise the
 * window deletes itself on closing, so the returned pointer must not be used after that. Closing
 * brings the main window to the front.
 */
#include "app/CZelSplash.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "guikit/Pictures.h"

using guikit::LoadPicture;

CZelSplashWnd* CZelSplashWnd::Create(int pictureId, QWidget* mainWindow) {
  QImage picture = LoadPicture(pictureId);
  if (picture.isNull()) return nullptr;
  auto* splash = new CZelSplashWnd(std::move(picture), mainWindow);
  const QScreen* screen = QGuiApplication::primaryScreen();
  splash->setGeometry(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
  splash->show();
  splash->raise();
  splash->activateWindow();
  return splash;
}

CZelSplashWnd::CZelSplashWnd(QImage picture, QWidget* mainWindow)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen),
      picture_(std::move(picture)),
      mainWindow_(mainWindow) {
  setObjectName("CZelSplashWnd");
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::ArrowCursor);
  setFocusPolicy(Qt::StrongFocus);
}

// On a 1920 x 1080 screen a 600 x 400 picture starts at (660, 340); a picture larger than the
// screen gets negative coordinates and is cropped evenly.
QPoint CZelSplashWnd::PicturePosition(const QSize& screen, const QSize& picture) {
  return QPoint(screen.width() / 2 - picture.width() / 2, screen.height() / 2 - picture.height() / 2);
}

// Qt sends WindowBlocked when a modal dialog opens, which this topmost window could otherwise
// hide.
bool CZelSplashWnd::event(QEvent* event) {
  if (event->type() == QEvent::WindowBlocked) {
    close();
    return true;
  }
  return QWidget::event(event);
}

void CZelSplashWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  p.drawImage(PicturePosition(size(), picture_.size()), picture_);
}

void CZelSplashWnd::keyPressEvent(QKeyEvent*) { close(); }
void CZelSplashWnd::mousePressEvent(QMouseEvent*) { close(); }

void CZelSplashWnd::closeEvent(QCloseEvent* event) {
  if (mainWindow_) {
    mainWindow_->raise();
    mainWindow_->activateWindow();
  }
  QWidget::closeEvent(event);
}
