// A static text painted on a background colour of its own (at first the
// button face, the text in the button-text colour) with an adjustable font
// size: the value displays whose colour their owner sets.
#pragma once

#include <QColor>
#include <QLabel>

namespace guikit {

class CBlinkStatic : public QLabel {
 public:
  explicit CBlinkStatic(QWidget* parent = nullptr);
  explicit CBlinkStatic(const QString& text, QWidget* parent = nullptr);

  // An invalid colour (the default) stands for the button face.
  void SetBkColor(const QColor& colour = QColor());
  QColor GetBkColor() const;
  // Character height in pixels and weight (100 ... 900).
  void SetFontSize(int size, int weight);
  // The text, whole: at the character height of SetFontSize where it fits
  // the field's width, else at the largest smaller height that does (not
  // below 6 pixels); the height is chosen again when the field is resized.
  void SetFittedText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyColours();
  void FitText();
  QColor background_;
  int fontSize_ = 0;  // the height of SetFontSize, 0 before it is called
};

}  // namespace guikit
