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

 private:
  void ApplyColours();
  QColor background_;
};

}  // namespace guikit
