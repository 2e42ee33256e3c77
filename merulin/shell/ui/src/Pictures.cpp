/*
 * Paints two fixed pictures with QPainter into fresh ARGB images and hands one out by id, drawing
 * it anew on each call.
 */
#include "ui/Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A wall in section: plaster, masonry and insulation layers.
QImage ApplicationIcon() {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.fillRect(3, 2, 4, 28, QColor(0xE8, 0xD8, 0xB8));
  p.fillRect(7, 2, 12, 28, QColor(0xB0, 0x50, 0x38));
  for (int y = 6; y < 30; y += 6) p.fillRect(7, y, 12, 1, QColor(0xE0, 0xE0, 0xD8));
  p.fillRect(19, 2, 9, 28, QColor(0xF0, 0xD0, 0x30));
  p.setPen(QColor(0x50, 0x50, 0x50));
  p.drawRect(3, 2, 25, 27);
  return img;
}

// A sheet of paper with lines of text inside its margins.
QImage Page() {
  QImage img(90, 120, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  // The grey shadow goes first, four pixels down and right, so the white sheet then covers all but
  // its edge.
  p.fillRect(4, 4, 84, 114, QColor(0x80, 0x80, 0x80));
  p.fillRect(0, 0, 84, 114, Qt::white);
  p.setPen(Qt::black);
  p.drawRect(0, 0, 83, 113);
  p.setPen(QPen(QColor(0x40, 0x40, 0xC0), 1, Qt::DashLine));
  p.drawLine(0, 18, 83, 18);
  p.drawLine(14, 0, 14, 113);
  // From y = 26 in steps of 8, y % 24 is 2 at 26, 50, 74 and 98, so every third line is short.
  for (int y = 26; y < 104; y += 8) p.fillRect(20, y, y % 24 == 2 ? 40 : 56, 3, QColor(0xB0, 0xB0, 0xB0));
  return img;
}

}  // namespace

QImage LoadPicture(int id) {
  switch (id) {
    case 128: return ApplicationIcon();
    case 685: return Page();
    default: return QImage();
  }
}
