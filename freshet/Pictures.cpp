/*
 * Paints both pixmaps at run time with fixed coordinates, so changing a picture's size means
 * moving its shapes too. DrawPicture paints in layers from back to front, and the kind decides the
 * background and whether the hint mark is added last.
 */
#include "Pictures.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace freshet {

QPixmap DrawPicture(Picture kind) {
  QPixmap pm(119, 177);
  const QColor tint = kind == Picture::Welcome    ? QColor(40, 90, 160)
                      : kind == Picture::Download ? QColor(30, 120, 90)
                      : kind == Picture::Finish   ? QColor(90, 70, 150)
                                                  : QColor(120, 120, 120);
  pm.fill(tint);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The emblem: a circle with the program's name.
  p.setBrush(QColor(255, 255, 255, 230));
  p.setPen(QPen(QColor(255, 200, 60), 3));
  // Centred across the width: (119 - 80) / 2 = 19.5.
  p.drawEllipse(QRectF(19.5, 10, 80, 80));
  QFont f = p.font();
  f.setPixelSize(15);
  f.setBold(true);
  p.setFont(f);
  p.setPen(tint.darker(150));
  p.drawText(QRectF(19.5, 10, 80, 80), Qt::AlignCenter, "Freshet");
  // The desktop computer.
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(QColor(225, 225, 225));
  p.drawRoundedRect(QRectF(24, 102, 71, 46), 3, 3);
  p.setBrush(QColor(150, 200, 255));
  p.drawRect(QRectF(30, 107, 59, 35));
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(QRectF(52, 148, 15, 7));
  p.drawRoundedRect(QRectF(30, 155, 59, 10), 2, 2);
  if (kind == Picture::Hint) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 20, 20));
    // Covers x 62 to 112 and y 95 to 145, overlapping the screen, so it must be painted after the
    // computer.
    p.drawEllipse(QRectF(62, 95, 50, 50));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(83, 102, 8, 24), 3, 3);
    p.drawEllipse(QRectF(83, 130, 8, 8));
  }
  return pm;
}

QPixmap ProductSymbol() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(0, 0, 128));
  p.setBrush(Qt::white);
  // A one-pixel pen outlines x 1 to 14 and y 2 to 13; the title bar below fills x 2 to 13, just
  // inside it.
  p.drawRect(1, 2, 13, 11);
  p.fillRect(2, 3, 12, 3, QColor(0, 0, 160));
  return pm;
}

}  // namespace freshet
