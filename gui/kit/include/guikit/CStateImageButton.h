// The program's image push button: an image (a second one for the hover
// and pressed state if wanted) beside its caption, the classic raised look
// or a flat look whose frame shows only under the mouse, a tooltip, a
// toggle mode (checkable), a black frame around a non-flat default button,
// the style's focus frame while it has the focus (flat or not), and its own
// grey and darker copies of an image.
#pragma once

#include <QImage>
#include <QPushButton>

namespace guikit {

class CStateImageButton : public QPushButton {
 public:
  // Second-image kinds besides an own image.
  static constexpr int kNone = 0, kGrey = -2, kDarker = -3;

  explicit CStateImageButton(QWidget* parent = nullptr);
  explicit CStateImageButton(const QString& caption, QWidget* parent = nullptr);

  // Image 0 shows while hovered or pressed (always without image 1);
  // image 1 otherwise: none, a grey or darker copy of image 0, or an own
  // image. 0 on success, 1 (and no images) when image 0 is empty.
  int SetImages(const QImage& image0, int secondKind = kNone);
  int SetImages(const QImage& image0, const QImage& image1);
  // A string of the program's table; an empty one leaves the tooltip.
  void SetTooltipText(int stringId, bool activate = true);
  void SetTooltipText(const QString& text, bool activate = true);
  void SetFlat(bool flat, bool repaint = true);
  bool IsFlat() const { return flat_; }
  bool IsMouseOver() const { return mouseOver_; }

  // Every pixel (but the transparent ones) to 0.299 R + 0.587 G + 0.114 B.
  static QImage GreyCopy(const QImage& image);
  // Every channel less a quarter.
  static QImage DarkerCopy(const QImage& image);

  QSize sizeHint() const override;

 protected:
  virtual void OnDrawBackground(QPainter& p, QRect& r, bool pressed);
  virtual void OnDrawBorder(QPainter& p, const QRect& r, bool pressed);
  virtual void DrawTheImage(QPainter& p, const QRect& r, bool pressed, QRect& captionArea);
  virtual void DrawTheText(QPainter& p, const QRect& captionArea, bool pressed);

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SetMouseOver(bool over);
  QImage image0_, image1_;
  bool flat_ = true;
  bool mouseOver_ = false;
  QPoint pressedOffset_{1, 1};
  int imageMargin_ = 3;
};

}  // namespace guikit
