/*
 * Paints a progress bar as a ramp of colour bands that stops at the current position. SetRange and
 * SetPos store their values and request a repaint, and paintEvent works out the whole picture from
 * them each time. It is built in a pixmap first and reaches the widget in a single copy.
 */
#include "CGradientBar.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CGradientBar::CGradientBar(QWidget* parent) : QWidget(parent) {
  background_ = palette().color(QPalette::Button);
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted: no erasing, no flicker
  setMinimumHeight(18);
}

void CGradientBar::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  position_ = lower;
  update();
}

void CGradientBar::SetPos(int position) {
  position_ = position;
  update();
}

// The largest change among the three channels sets the count, so no channel moves by more than 1
// between neighbouring bands: from (139, 0, 0) to (0, 85, 0) gives 139 bands.
int CGradientBar::BandCount() const {
  return std::max({std::abs(end_.red() - start_.red()), std::abs(end_.green() - start_.green()),
                   std::abs(end_.blue() - start_.blue())});
}

void CGradientBar::paintEvent(QPaintEvent*) {
  const QRect client = rect();
  QPainter screen(this);
  // An upper end of 0 would divide by zero: such a bar is drawn empty.
  if (!(position_ > lower_ && position_ < upper_) || upper_ == 0) {
    screen.fillRect(client, palette().color(QPalette::Button));
    return;
  }
  const int width = client.width(), height = client.height();
  const int barWidth = static_cast<int>(static_cast<double>(position_) / upper_ * width);

  // Drawn off-screen and copied in one step.
  QPixmap pixmap(client.size());
  QPainter p(&pixmap);
  p.fillRect(client, Qt::white);
  const int dr = end_.red() - start_.red(), dg = end_.green() - start_.green(), db = end_.blue() - start_.blue();
  const int bands = BandCount();
  if (bands > 0) {
    const double bandWidth = static_cast<double>(width) / bands;
    for (int i = 0; i < bands; ++i) {
      // Neighbouring bands cut the same product to whole pixels, so one's right edge is the next
      // one's left and no gap opens. With more bands than pixels some are empty.
      const int left = static_cast<int>(i * bandWidth), right = static_cast<int>((i + 1) * bandWidth);
      p.fillRect(QRect(left, 0, right - left, height + 1),
                 QColor(start_.red() + i * dr / bands, start_.green() + i * dg / bands, start_.blue() + i * db / bands));
      // The band holding the position is still painted whole. With 278 pixels, 139 bands and
      // position 25 of 100, barWidth is 69 and the ramp ends at 70.
      if (barWidth < right) {
        p.fillRect(QRect(right, 0, width - right, height + 1), background_);
        break;
      }
    }
  }
  if (showPercent_) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(position_) * 100 / upper_);
    p.setPen(text_);
    p.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(text));
  }
  p.end();
  screen.drawPixmap(0, 0, pixmap);
}
