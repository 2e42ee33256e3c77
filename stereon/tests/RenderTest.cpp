// What the control draws, under Xvfb with Mesa's software renderer, probed
// in the window's framebuffer: the background colour and when it shows,
// textured layer faces, edge lines, missing and unreadable textures, the
// pixel-format trace, and the inclined view for a person to look at.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <cstdio>
#include <filesystem>

#include "StereonTestSupport.h"
#include "testsupport/Layout.h"

namespace {

using namespace stereon::test;

constexpr int kWidth = 400, kHeight = 300;
// Where the front faces' centres of the wall below fall in the front view
// (x = -0.1 and +0.1 at the front, 2.516 in front of the camera).
constexpr int kRedX = 186, kBlueX = 214, kMiddleY = 150;

bool IsNear(const QColor& c, int r, int g, int b, int tolerance = 40) {
  return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
         std::abs(c.blue() - b) <= tolerance;
}
std::string Describe(const QColor& c) {
  return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

class StereonRender : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::CurrentTestDir();
    red_ = dir_ + "/red.bmp";
    blue_ = dir_ + "/blue.bmp";
    ASSERT_TRUE(WriteTexture(red_, 0xFF0000));
    ASSERT_TRUE(WriteTexture(blue_, 0x0000FF));
  }
  // Two components of two layers each (red main layer, blue), one texture
  // per layer, merged through both depths; 0.4 wide.
  void FillWall(Made& m, LONG redId = 1, LONG blueId = 2) {
    ASSERT_EQ(m.AddTexture(1, red_), 0);
    ASSERT_EQ(m.AddTexture(2, blue_), 0);
    for (LONG c = 0; c < 2; ++c) {
      ASSERT_EQ(m.AddComponent(c, 0.5), 0);
      ASSERT_EQ(m.AddLayer(0, c, 0.2, redId, 1), 0);
      ASSERT_EQ(m.AddLayer(1, c, 0.2, blueId, 0), 0);
    }
    m.ctrl->LookAtFront();
  }
  bool Show(Made& m) {
    if (!m.MakeWidget(kWidth, kHeight)) return false;
    return QTest::qWaitForWindowExposed(&m.parent);
  }
  QImage Grab(Made& m) { return m.ctrl->GetScreenshotBitmap(); }

  std::string dir_, red_, blue_;
};

TEST_F(StereonRender, BackColorShowsAtTheNextPaint) {
  Made m;
  ASSERT_TRUE(Show(m));
  QImage before = Grab(m);
  ASSERT_FALSE(before.isNull());
  EXPECT_EQ(before.size(), QSize(kWidth, kHeight));
  EXPECT_TRUE(IsNear(before.pixelColor(10, 10), 255, 255, 255, 0)) << Describe(before.pixelColor(10, 10));

  const int paints = m.ctrl->view()->paintCount();
  m.ctrl->put_BackColor(0x0000FF);  // red
  QTest::qWait(50);
  EXPECT_EQ(m.ctrl->view()->paintCount(), paints) << "BackColor repainted";
  QImage after = Grab(m);
  EXPECT_TRUE(IsNear(after.pixelColor(10, 10), 255, 0, 0, 0)) << Describe(after.pixelColor(10, 10));

  // The other display properties repaint.
  const int painted = m.ctrl->view()->paintCount();
  m.ctrl->put_GlobalCoordinateSystem(TRUE);
  QTRY_VERIFY(m.ctrl->view()->paintCount() > painted);
}

TEST_F(StereonRender, TexturedLayersShowTheirColourInTheFrontView) {
  Made m;
  FillWall(m);
  ASSERT_TRUE(Show(m));
  const QImage image = Grab(m);
  EXPECT_TRUE(IsNear(image.pixelColor(kRedX, kMiddleY), 255, 0, 0)) << Describe(image.pixelColor(kRedX, kMiddleY));
  EXPECT_TRUE(IsNear(image.pixelColor(kBlueX, kMiddleY), 0, 0, 255)) << Describe(image.pixelColor(kBlueX, kMiddleY));
  EXPECT_TRUE(IsNear(image.pixelColor(10, 10), 255, 255, 255, 0));
}

// The count of pixels around the joint of the two layers that are at most
// about half as bright as the red and blue faces there. The joint lies on
// the window's middle, between two pixel columns, so its antialiased line
// covers each of the two by half.
int DarkPixelsAtTheJoint(const QImage& image) {
  int dark = 0;
  for (int x = kWidth / 2 - 4; x <= kWidth / 2 + 4; ++x)
    for (int y = kMiddleY - 20; y <= kMiddleY + 20; ++y) {
      const QColor c = image.pixelColor(x, y);
      dark += c.red() < 140 && c.green() < 140 && c.blue() < 140;
    }
  return dark;
}

TEST_F(StereonRender, HighlightedEdgesAreBlack) {
  Made m;
  FillWall(m);
  ASSERT_TRUE(Show(m));
  EXPECT_GT(DarkPixelsAtTheJoint(Grab(m)), 20);
  m.ctrl->put_HighlightLayerEdges(FALSE);
  EXPECT_EQ(DarkPixelsAtTheJoint(Grab(m)), 0);
}

TEST_F(StereonRender, MissingTexturesDrawUntexturedWithOneLinePerBoxAndFrame) {
  struct Case {
    const char* name;
    LONG textureId;
    std::string file;  // "" for none
    int level;
    std::string line;
  } cases[] = {
      {"no definition", 7, "", 4, "DrawScene() - Missing texture definition ID=7"},
      {"outside the table", 5000, "", 4, "DrawScene() - Missing texture definition ID=5000"},
      {"unreadable file", 3, "/nonexistent/wall.bmp", 3,
       "LoadBMP(): no read access to file '/nonexistent/wall.bmp'"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    Made m;
    m.ctrl->put_BackColor(0);  // black, so the untextured boxes show white
    if (!c.file.empty()) {
      ASSERT_EQ(m.AddTexture(c.textureId, c.file), 0);
    }
    ASSERT_EQ(m.AddComponent(0, 1.0), 0);
    ASSERT_EQ(m.AddLayer(0, 0, 0.2, c.textureId, 1), 0);
    ASSERT_EQ(m.AddLayer(1, 0, 0.2, c.textureId, 0), 0);
    m.ctrl->LookAtFront();
    ASSERT_TRUE(Show(m));
    Grab(m);
    const QImage second = Grab(m);
    const int frames = m.ctrl->view()->paintCount();
    EXPECT_GE(frames, 2);
    EXPECT_EQ(Count(log.Lines(), c.level, m.Prefix() + c.line), 2 * frames) << c.name;
    EXPECT_TRUE(IsNear(second.pixelColor(kRedX, kMiddleY), 255, 255, 255, 10))
        << c.name << " " << Describe(second.pixelColor(kRedX, kMiddleY));
  }
}

TEST_F(StereonRender, TheWindowLogsTheFormatsAndKeepsTheTables) {
  LogCapture log;
  Made m;
  FillWall(m);
  log.Lines();
  ASSERT_TRUE(Show(m));
  const auto lines = log.Lines();
  const std::string p = m.Prefix();
  EXPECT_EQ(Count(lines, 6, p + "SetupPixelFormat() - want pf:"), 1);
  EXPECT_EQ(Count(lines, 6, p + "SetupPixelFormat() - got pf:"), 1);
  EXPECT_EQ(Count(lines, 6, p + "  depth bits = 24"), 1);  // asked for
  EXPECT_EQ(Count(lines, 6, p + "       nSize = 40"), 2);
  EXPECT_EQ(Count(lines, 6, p + "     dwFlags = PFD_DRAW_TO_WINDOW PFD_SUPPORT_OPENGL PFD_DOUBLEBUFFER"), 2);
  EXPECT_EQ(Count(lines, 6, p + "SetupOpenGLProperties() - Texture quality high"), 1);
  // The tables filled before the window are drawn.
  EXPECT_EQ(m.ctrl->scene().tables.components.size(), 2u);
  EXPECT_TRUE(IsNear(Grab(m).pixelColor(kRedX, kMiddleY), 255, 0, 0));
}

TEST_F(StereonRender, InclinedViewScreenshot) {
  // Two components: a thin red and a thin blue skin round a checkered core
  // (the main layer) that runs through both depths, and, in the second
  // component, a blue core instead, so the two cores stay apart.
  const std::string checker = dir_ + "/checker.bmp";
  QImage pattern(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xFFE0C040 : 0xFF806020);
  ASSERT_TRUE(hmqt::WriteBmp(pattern, checker));
  Made m;
  ASSERT_EQ(m.AddTexture(1, red_), 0);
  ASSERT_EQ(m.AddTexture(2, blue_), 0);
  ASSERT_EQ(m.AddTexture(3, checker), 0);
  ASSERT_EQ(m.AddComponent(0, 0.6), 0);
  ASSERT_EQ(m.AddComponent(1, 0.4), 0);
  for (LONG c = 0; c < 2; ++c) {
    ASSERT_EQ(m.AddLayer(0, c, 0.05, 1, 0), 0);
    ASSERT_EQ(m.AddLayer(1, c, 0.25, c == 0 ? 3 : 2, 1), 0);
    ASSERT_EQ(m.AddLayer(2, c, 0.05, 2, 0), 0);
  }
  ASSERT_TRUE(Show(m));
  m.ctrl->LookInclined();
  const QImage image = Grab(m);
  ASSERT_FALSE(image.isNull());
  const QString folder = QStringLiteral(HM_TEST_BINARY_DIR "/screenshots");
  QDir().mkpath(folder);
  const std::string path = (folder + "/stereon-inclined.png").toStdString();
  std::filesystem::remove(path);
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  EXPECT_TRUE(testsupport::LooksRight(m.parent));
}

}  // namespace
