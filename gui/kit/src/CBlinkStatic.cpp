/*
 * Shows a label with its own background colour and shrinks the font until the text fits the width.
 * SetFontSize records the largest size to try; while that is not positive, FitText leaves the font
 * alone.
 */
#include "guikit/CBlinkStatic.h"

#include <QFontMetrics>

#include <algorithm>

namespace guikit {

CBlinkStatic::CBlinkStatic(QWidget* parent) : CBlinkStatic(QString(), parent) {}

CBlinkStatic::CBlinkStatic(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAutoFillBackground(true);
  ApplyColours();
}

void CBlinkStatic::SetBkColor(const QColor& colour) {
  background_ = colour;
  ApplyColours();
  update();
}

QColor CBlinkStatic::GetBkColor() const { return palette().color(QPalette::Window); }

void CBlinkStatic::SetFontSize(int size, int weight) {
  QFont f = font();
  if (size > 0) {
    f.setPixelSize(size);
    fontSize_ = size;
  }
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  setFont(f);
  update();
}

void CBlinkStatic::SetFittedText(const QString& text) {
  setText(text);
  FitText();
}

void CBlinkStatic::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  FitText();
}

void CBlinkStatic::FitText() {
  if (fontSize_ <= 0) return;
  QFont f = font();
  const int room = contentsRect().width() - 2 * margin();
  // Each fit starts again from fontSize_, so the text grows back when the label widens. From 20 it
  // tries 20, 19 and so on; if even 6 is too wide, 6 stays.
  for (int size = fontSize_; size >= 6; --size) {
    f.setPixelSize(size);
    if (QFontMetrics(f).horizontalAdvance(text()) <= room) break;
  }
  if (f != font()) setFont(f);
}

void CBlinkStatic::ApplyColours() {
  QPalette pal = palette();
  const QPalette base = QPalette();
  pal.setColor(QPalette::Window, background_.isValid() ? background_ : base.color(QPalette::Button));
  pal.setColor(QPalette::WindowText, base.color(QPalette::ButtonText));
  setPalette(pal);
}

}  // namespace guikit
