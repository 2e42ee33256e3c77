#include "guikit/CBlinkStatic.h"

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
  if (size > 0) f.setPixelSize(size);
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  setFont(f);
  update();
}

void CBlinkStatic::ApplyColours() {
  QPalette pal = palette();
  const QPalette base = QPalette();
  pal.setColor(QPalette::Window, background_.isValid() ? background_ : base.color(QPalette::Button));
  pal.setColor(QPalette::WindowText, base.color(QPalette::ButtonText));
  setPalette(pal);
}

}  // namespace guikit
