#include "guikit/Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace guikit {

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
  p.fillRect(4, 4, 84, 114, QColor(0x80, 0x80, 0x80));
  p.fillRect(0, 0, 84, 114, Qt::white);
  p.setPen(Qt::black);
  p.drawRect(0, 0, 83, 113);
  p.setPen(QPen(QColor(0x40, 0x40, 0xC0), 1, Qt::DashLine));
  p.drawLine(0, 18, 83, 18);
  p.drawLine(14, 0, 14, 113);
  for (int y = 26; y < 104; y += 8) p.fillRect(20, y, y % 24 == 2 ? 40 : 56, 3, QColor(0xB0, 0xB0, 0xB0));
  return img;
}

// The seven toolbar pictures side by side (new, open, save, preview,
// print, export, help) at size s; hot pictures brighter, disabled ones grey.
enum class Look { Normal, Hot, Disabled };
QImage ToolbarStrip(int s, Look look) {
  QImage img(7 * s, s, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  auto c = [look](QColor colour) {
    if (look == Look::Hot) return colour.lighter(125);
    if (look == Look::Disabled) return QColor(196, 196, 196);
    return colour;
  };
  const double u = s / 16.0;
  auto r = [u](double x, double y, double w, double h) { return QRectF(x * u, y * u, w * u, h * u); };
  p.setPen(QPen(c(QColor(60, 60, 60)), u));
  // New: a sheet with a folded corner.
  p.setBrush(c(Qt::white));
  p.drawRect(r(3, 1, 10, 14));
  p.setBrush(c(QColor(240, 200, 40)));
  p.drawEllipse(r(9, 1, 5, 5));
  // Open: a folder.
  p.translate(s, 0);
  p.setBrush(c(QColor(232, 192, 80)));
  p.drawRect(r(1, 4, 14, 10));
  p.drawRect(r(1, 2, 6, 2));
  // Save: a disk.
  p.translate(s, 0);
  p.setBrush(c(QColor(40, 80, 160)));
  p.drawRect(r(2, 2, 12, 12));
  p.setBrush(c(Qt::white));
  p.drawRect(r(4, 2, 8, 5));
  // Preview: a sheet and a lens.
  p.translate(s, 0);
  p.setBrush(c(Qt::white));
  p.drawRect(r(2, 1, 9, 13));
  p.setBrush(c(QColor(170, 210, 240)));
  p.drawEllipse(r(7, 7, 6, 6));
  // Print: a printer.
  p.translate(s, 0);
  p.setBrush(c(QColor(150, 150, 150)));
  p.drawRect(r(1, 6, 14, 6));
  p.setBrush(c(Qt::white));
  p.drawRect(r(4, 2, 8, 4));
  p.drawRect(r(4, 11, 8, 4));
  // Export: an arrow out of a box.
  p.translate(s, 0);
  p.setBrush(c(QColor(90, 160, 90)));
  p.drawRect(r(1, 6, 9, 9));
  p.setBrush(c(QColor(200, 60, 40)));
  p.drawPolygon(QPolygonF({QPointF(8 * u, 2 * u), QPointF(15 * u, 2 * u), QPointF(15 * u, 9 * u)}));
  // Help: a question mark on a blue disc.
  p.translate(s, 0);
  p.setBrush(c(QColor(40, 100, 200)));
  p.drawEllipse(r(1, 1, 14, 14));
  p.setPen(c(Qt::white));
  QFont f;
  f.setPixelSize(static_cast<int>(11 * u));
  f.setBold(true);
  p.setFont(f);
  p.drawText(r(1, 1, 14, 14), Qt::AlignCenter, "?");
  return img;
}

// The organisation's logo: a wall section and the name, large or small.
QImage Logo(bool large) {
  const int h = large ? 40 : 22, w = large ? 150 : 84;
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QImage icon = ApplicationIcon().scaled(h - 4, h - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  p.drawImage(2, 2, icon);
  QFont f;
  f.setPixelSize(large ? 14 : 9);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0x30, 0x40, 0x70));
  p.drawText(QRect(h + 2, 0, w - h - 2, h), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
             large ? "Halvemark\nBauphysik" : "Halvemark");
  return img;
}

// Flags in their proportions 5 : 3.
QImage Flag(const QColor& top, const QColor& middle, const QColor& bottom) {
  QImage img(40, 24, QImage::Format_ARGB32);
  QPainter p(&img);
  p.fillRect(0, 0, 40, 8, top);
  p.fillRect(0, 8, 40, 8, middle);
  p.fillRect(0, 16, 40, 8, bottom);
  return img;
}

// The start dialog's pictures: a new sheet (969) and an opened folder
// with a sheet in it (970), 32 x 32.
QImage StartPicture(bool open) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  if (open) {
    p.setBrush(QColor(232, 192, 80));
    p.drawRect(QRectF(2.5, 8.5, 27, 19));
    p.drawRect(QRectF(2.5, 5.5, 10, 3));
  }
  p.setBrush(Qt::white);
  p.drawRect(open ? QRectF(8.5, 3.5, 16, 18) : QRectF(6.5, 2.5, 19, 27));
  p.setPen(QPen(QColor(0xB0, 0x50, 0x38), 2));
  for (int y = open ? 8 : 8; y < (open ? 20 : 26); y += 4) p.drawLine(open ? 11 : 10, y, open ? 22 : 22, y);
  if (!open) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 200, 40));
    p.drawEllipse(QRectF(19, 1, 11, 11));
  }
  return img;
}

// The splash picture (127): the logo, the program's name and its maker on
// a light panel, 480 x 280.
QImage Splash() {
  QImage img(480, 280, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, 280);
  fill.setColorAt(0, QColor(0xF4, 0xF1, 0xEA));
  fill.setColorAt(1, QColor(0xD9, 0xD2, 0xC3));
  p.fillRect(img.rect(), fill);
  p.fillRect(0, 230, 480, 50, QColor(0x30, 0x40, 0x70));
  p.drawImage(QRect(36, 60, 96, 96), ApplicationIcon());
  QFont f;
  f.setPixelSize(44);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0x30, 0x40, 0x70));
  p.drawText(QRect(150, 60, 320, 60), Qt::AlignLeft | Qt::AlignVCenter, "Merulin");
  f.setPixelSize(16);
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRect(152, 120, 320, 40), Qt::AlignLeft | Qt::AlignVCenter, "Bauteilkatalog und U-Wert-Berechnung");
  p.setPen(Qt::white);
  p.drawText(QRect(20, 230, 440, 50), Qt::AlignLeft | Qt::AlignVCenter, "Halvemark Bauphysik");
  return img;
}

// The element view's buttons at 16 x 16: the cameras of the 3D view
// (160 perspective, 162 from outside, 163 cross-section, 164 from inside)
// and the output of the view (228 copy, 242 save as picture, 243 print).
QImage ElementViewButton(int id) {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor line(60, 60, 60), brick(0xB0, 0x50, 0x38), insulation(0xF0, 0xD0, 0x30),
      plaster(0xE8, 0xD8, 0xB8), arrow(0x20, 0x60, 0xC0);
  p.setPen(QPen(line, 1));
  // A wall in section with an arrow looking at one of its faces.
  auto wallWithArrow = [&](bool fromOutside) {
    p.fillRect(QRectF(5, 2, 2, 12), plaster);
    p.fillRect(QRectF(7, 2, 4, 12), brick);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5, 2, 6, 12));
    QPainterPath head;
    if (fromOutside) {
      head.moveTo(12, 8);
      head.lineTo(15.5, 5.5);
      head.lineTo(15.5, 10.5);
    } else {
      head.moveTo(4, 8);
      head.lineTo(0.5, 5.5);
      head.lineTo(0.5, 10.5);
    }
    head.closeSubpath();
    p.fillPath(head, arrow);
  };
  switch (id) {
    case 160: {  // a block in perspective: three faces
      QPolygonF top({{2, 5}, {8, 2}, {14, 5}, {8, 8}}), left({{2, 5}, {8, 8}, {8, 15}, {2, 12}}),
          right({{8, 8}, {14, 5}, {14, 12}, {8, 15}});
      p.setBrush(insulation);
      p.drawPolygon(top);
      p.setBrush(brick);
      p.drawPolygon(left);
      p.setBrush(brick.darker(130));
      p.drawPolygon(right);
      break;
    }
    case 162: wallWithArrow(true); break;
    case 164: wallWithArrow(false); break;
    case 163: {  // the layers cut: bands with the cutting line
      p.fillRect(QRectF(2, 3, 3, 10), plaster);
      p.fillRect(QRectF(5, 3, 5, 10), brick);
      p.fillRect(QRectF(10, 3, 4, 10), insulation);
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(2, 3, 12, 10));
      p.setPen(QPen(arrow, 1.5, Qt::DashLine));
      p.drawLine(QPointF(1, 8), QPointF(15, 8));
      break;
    }
    case 228: {  // copy: two sheets
      p.setBrush(Qt::white);
      p.drawRect(QRectF(1.5, 1.5, 8, 10));
      p.drawRect(QRectF(6.5, 4.5, 8, 10));
      for (double y = 7.5; y < 13; y += 2) p.drawLine(QPointF(8.5, y), QPointF(12.5, y));
      break;
    }
    case 242: {  // save as picture: a framed landscape under a sun
      p.setBrush(QColor(0xD8, 0xEC, 0xFF));
      p.drawRect(QRectF(1.5, 2.5, 13, 11));
      p.fillPath([] {
        QPainterPath hill;
        hill.moveTo(2, 13);
        hill.lineTo(6, 7);
        hill.lineTo(9, 10);
        hill.lineTo(11, 8);
        hill.lineTo(14, 13);
        hill.closeSubpath();
        return hill;
      }(), QColor(0x40, 0x90, 0x40));
      p.setBrush(insulation);
      p.setPen(Qt::NoPen);
      p.drawEllipse(QRectF(9.5, 3.5, 3, 3));
      break;
    }
    case 243: {  // print: a printer with a sheet
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 1.5, 7, 5));
      p.setBrush(QColor(0xA0, 0xA0, 0xA8));
      p.drawRect(QRectF(1.5, 6.5, 13, 6));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 10.5, 7, 4));
      p.fillRect(QRectF(11.5, 8, 2, 1), QColor(0x40, 0xC0, 0x40));
      break;
    }
    default: return QImage();
  }
  return img;
}

}  // namespace

QImage LoadPicture(int id) {
  switch (id) {
    case 127: return Splash();
    case 128: return ApplicationIcon();
    case 136: return ToolbarStrip(16, Look::Normal);
    case 137: return ToolbarStrip(32, Look::Normal);
    case 138: return ToolbarStrip(16, Look::Hot);
    case 139: return ToolbarStrip(32, Look::Hot);
    case 140: return ToolbarStrip(32, Look::Disabled);
    case 141: return ToolbarStrip(16, Look::Disabled);
    case 685: return Page();
    case 969: return StartPicture(false);
    case 970: return StartPicture(true);
    case 975: return Logo(true);
    case 976: return Logo(false);
    case 160: case 162: case 163: case 164: case 228: case 242: case 243: return ElementViewButton(id);
    default: return QImage();
  }
}

QImage LoadNamedPicture(const QString& name) {
  if (name == "GERMANY") return Flag(Qt::black, QColor(221, 0, 0), QColor(255, 206, 0));
  if (name == "AUSTRIA") return Flag(QColor(200, 16, 46), Qt::white, QColor(200, 16, 46));
  return QImage();
}

}  // namespace guikit
