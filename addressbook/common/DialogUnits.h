// The address books' dialogs are laid out in dialog units of their font
// (the application's font at 8 points): 4 units across and 8 down per
// average character, so that texts fit their controls whatever the font.
#pragma once

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QRect>
#include <QSize>
#include <QSizeF>

namespace addressbook {

inline QFont DialogFont() {
  QFont font = QApplication::font();
  font.setPointSizeF(8.0);
  return font;
}

// The average character's width and the line height of the dialog font.
inline const QSizeF& BaseUnits() {
  static const QSizeF units = [] {
    const QFontMetricsF metrics(DialogFont());
    return QSizeF(metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0,
                  metrics.height());
  }();
  return units;
}

inline int DluX(int x) { return qRound(x * BaseUnits().width() / 4.0); }
inline int DluY(int y) { return qRound(y * BaseUnits().height() / 8.0); }
inline QRect Dlu(int x, int y, int width, int height) {
  return QRect(DluX(x), DluY(y), DluX(width), DluY(height));
}
inline QSize DluSize(int width, int height) { return QSize(DluX(width), DluY(height)); }

// A control at its place, widened to the right when its content needs more.
template <class Widget>
inline void PlaceAtLeast(Widget* widget, const QRect& where) {
  QRect r = where;
  if (widget->sizeHint().width() > r.width()) r.setWidth(widget->sizeHint().width());
  widget->setGeometry(r);
}

}  // namespace addressbook
