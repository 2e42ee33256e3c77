// The address books' dialogs are laid out in dialog units of an 8-point
// dialog font (4 units across, 8 down per character cell); one horizontal
// unit is 1.5 pixels, one vertical unit 1.625 pixels at 96 dots per inch.
#pragma once

#include <QRect>
#include <QSize>

namespace addressbook {

constexpr int DluX(int x) { return x * 3 / 2; }
constexpr int DluY(int y) { return y * 13 / 8; }
inline QRect Dlu(int x, int y, int width, int height) {
  return QRect(DluX(x), DluY(y), DluX(width), DluY(height));
}
inline QSize DluSize(int width, int height) { return QSize(DluX(width), DluY(height)); }

}  // namespace addressbook
