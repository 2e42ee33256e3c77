// The logo at the right end of the main window's toolbar: one picture, a
// tooltip, and a status text in the main window's status bar while the
// mouse is over it ("Bereit" again when it leaves). Both texts come from
// the string of its id: the status text before the first line break, the
// tooltip after it (the whole string without one).
#pragma once

#include <QAbstractButton>
#include <QImage>

class QToolBar;

class CHotBitmapButton : public QAbstractButton {
 public:
  static constexpr int kId = 61559;
  explicit CHotBitmapButton(QWidget* parent);

  void SetBitmap(const QImage& image);
  // Moves to the right end of the parent toolbar and shows itself; nothing
  // when the parent is no toolbar.
  void Reposition();
  QToolBar* GetParentToolBar() const;
  QString StatusText() const;
  QString TooltipText() const;
  QSize sizeHint() const override { return image_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QImage image_;
};
