// Turning the model with the mouse keeps it in place: the model lies round
// the origin and turns about its centre, so after a drag the wall's picture
// stays centred in the view, whatever the view's size and shape, also when
// the view is resized after it was first shown (as the zoom dialog does
// when it restores its placement). Read back from the view's framebuffer
// under Xvfb.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

#include "StereonTestSupport.h"

namespace {

using namespace stereon::test;

// The middle of the box round every pixel that is not the white
// background; (-1, -1) for none.
QPointF PictureCentre(const QImage& image) {
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 245 && c.green() > 245 && c.blue() > 245) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if (right < 0) return {-1, -1};
  return {(left + right) / 2.0, (top + bottom) / 2.0};
}

// A right-button drag from one point to another in the view.
void Drag(QWidget* view, QPoint from, QPoint to) {
  QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(view, &press);
  QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(view, &release);
}

TEST(StereonTurn, TheWallTurnsAboutItsCentreAtAnyViewSize) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string grey = dir + "/grey.bmp";
  ASSERT_TRUE(WriteTexture(grey, 0x808080));
  struct Case {
    QSize first, view;  // shown at first, then resized to view
  } cases[] = {{{400, 300}, {400, 300}}, {{300, 300}, {640, 240}}, {{640, 240}, {260, 420}}};
  for (const Case& c : cases) {
    const std::string at = std::to_string(c.view.width()) + "x" + std::to_string(c.view.height());
    Made m;
    ASSERT_EQ(m.AddTexture(1, grey), 0);
    ASSERT_EQ(m.AddComponent(0, 1.0), 0);
    ASSERT_EQ(m.AddLayer(0, 0, 0.1, 1, 0), 0);
    ASSERT_EQ(m.AddLayer(1, 0, 0.2, 1, 1), 0);
    m.ctrl->LookAtFront();
    if (!m.MakeWidget(c.first.width(), c.first.height())) GTEST_SKIP() << "no OpenGL";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m.parent));
    m.parent.resize(c.view);
    m.ctrl->view()->setGeometry(QRect(QPoint(0, 0), c.view));
    QTest::qWait(50);
    const QPointF middle(c.view.width() / 2.0, c.view.height() / 2.0);
    const QPointF before = PictureCentre(m.ctrl->GetScreenshotBitmap());
    EXPECT_LE((before - middle).manhattanLength(), 4) << at << ": front view at " << before.x() << ", " << before.y();
    // 100 pixels to the right: 70 degrees about the wall's height.
    Drag(m.ctrl->view(), QPoint(50, 100), QPoint(150, 100));
    EXPECT_DOUBLE_EQ(m.ctrl->scene().view.ModelRotation.y, 70.0) << at;
    const QImage turned = m.ctrl->GetScreenshotBitmap();
    ASSERT_EQ(turned.size(), c.view) << at;
    const QPointF after = PictureCentre(turned);
    EXPECT_LE((after - middle).manhattanLength(), 6) << at << ": turned at " << after.x() << ", " << after.y();
    const QString folder = QStringLiteral(HM_TEST_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    turned.save(folder + QString::fromStdString("/stereon-turned-" + at + ".png"));
  }
}

}  // namespace
