// The gradient bar rendered offscreen with the contacts window's colours;
// <build>/screenshots/postelle-gradientbar.png shows it halfway.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "CGradientBar.h"
#include "testsupport/Environment.h"

namespace {

// A bar of 278 pixels: 139 bands of two pixels each.
struct Bar {
  CGradientBar bar;
  Bar() {
    bar.resize(278, 20);
    bar.SetStartColor(QColor(139, 0, 0));
    bar.SetEndColor(QColor(0, 85, 0));
    bar.SetBkColor(QColor(127, 127, 127));
    bar.SetTextColor(QColor(255, 255, 255));
    bar.ShowPercent(true);
  }
  // grab() paints the widget without showing it; RGB32 has no alpha, so the pixels compare exactly
  // with opaque colours.
  QImage Render() { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Pixels of the (anti-aliased) white text.
int WhitePixels(const QImage& image, int from, int to) {
  // Counts the columns from "from" up to but without "to". The bar's own colours have no channel
  // above 139, so only text gets past 200 in all three.
  int n = 0;
  for (int x = from; x < to; ++x)
    for (int y = 0; y < image.height(); ++y) {
      const QColor c = image.pixelColor(x, y);
      n += c.red() > 200 && c.green() > 200 && c.blue() > 200;
    }
  return n;
}

}  // namespace

TEST(GradientBar, HalfwayShowsTheRampToTheMiddleBandGreyAfterAndThePercentage) {
  Bar b;
  EXPECT_EQ(b.bar.BandCount(), 139);
  b.bar.SetRange(0, 100);
  b.bar.SetPos(50);
  const QImage image = b.Render();
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  // save() does not create folders. Only the stored picture is doubled in size; the checks below
  // use the image as rendered.
  QDir().mkpath(folder);
  ASSERT_TRUE(image.scaled(image.size() * 2).save(folder + "/postelle-gradientbar.png"));
  EXPECT_EQ(image.pixelColor(0, 1), QColor(139, 0, 0));
  // Pixel 2 begins band 1: red is one step down at 138, green is 85 / 139 and cut to 0. By band 69
  // red is 70 and green 69 * 85 / 139 = 42.
  EXPECT_EQ(image.pixelColor(2, 1), QColor(138, 0, 0));
  // Band 69 (pixels 138 and 139) reaches the middle: the ramp ends with it.
  EXPECT_EQ(image.pixelColor(139, 1), QColor(139 - 69, 69 * 85 / 139, 0));
  EXPECT_EQ(image.pixelColor(140, 1), QColor(127, 127, 127));
  EXPECT_EQ(image.pixelColor(277, 19), QColor(127, 127, 127));
  // "50%" in white in the middle, nowhere near the ends.
  EXPECT_GT(WhitePixels(image, 110, 170), 10);
  EXPECT_EQ(WhitePixels(image, 0, 90) + WhitePixels(image, 190, 278), 0);
}

TEST(GradientBar, EndsAndUpperZeroShowTheButtonFaceOnly) {
  struct Case {
    int lower, upper, pos;
  };
  // Position -1 lies inside -5 to 0, yet an upper end of zero leaves the bar empty as well. The
  // other cases sit at or beyond an end of the range.
  for (const Case& c : {Case{0, 100, 0}, Case{0, 100, 100}, Case{0, 100, 150}, Case{0, 100, -3}, Case{-5, 0, -1}}) {
    Bar b;
    b.bar.SetRange(c.lower, c.upper);
    b.bar.SetPos(c.pos);
    const QImage image = b.Render();
    // The palette's button colour is expected here, not the grey given to SetBkColor, and pixel
    // 139 shows that no percentage is drawn either.
    const QColor face = b.bar.palette().color(QPalette::Button);
    for (int x : {0, 100, 139, 277}) EXPECT_EQ(image.pixelColor(x, 5), face) << c.pos << " " << x;
  }
}

TEST(GradientBar, SetRangeResetsThePositionAndEqualColoursShowTheFillOnly) {
  Bar b;
  b.bar.SetPos(60);
  b.bar.SetRange(10, 20);
  EXPECT_EQ(b.bar.GetPos(), 10);
  // SetRange has to come before SetPos, because it puts the position back to the lower end, as the
  // 10 above shows.
  b.bar.SetRange(0, 100);
  b.bar.SetPos(50);
  b.bar.SetEndColor(QColor(139, 0, 0));
  b.bar.ShowPercent(false);
  EXPECT_EQ(b.bar.BandCount(), 0);
  const QImage image = b.Render();
  for (int x : {0, 139, 200, 277}) EXPECT_EQ(image.pixelColor(x, 5), QColor(255, 255, 255)) << x;
}
