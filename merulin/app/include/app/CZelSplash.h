// The splash window: frameless, top-most, covering the whole screen in
// black with the splash picture centred (left = screen width / 2 - picture
// width / 2, top likewise, whole-number divisions). A key or a mouse button
// closes it, after which the main window, when there is one, is raised. Qt
// has one GUI thread, so the window lives on it and start-up goes on
// while it stands; a modal dialog (the country question, the start
// dialog, a message) blocks it from every key and click, so the splash
// closes when one comes up rather than stand over a question that cannot
// be reached.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class CZelSplashWnd : public QWidget {
 public:
  // Null when the picture cannot be had (no window then).
  static CZelSplashWnd* Create(int pictureId, QWidget* mainWindow);

  // Where the picture stands on a screen of that size.
  static QPoint PicturePosition(const QSize& screen, const QSize& picture);
  const QImage& Picture() const { return picture_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  CZelSplashWnd(QImage picture, QWidget* mainWindow);
  QImage picture_;
  QPointer<QWidget> mainWindow_;
};
