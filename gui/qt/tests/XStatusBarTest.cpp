// The status bar with its own pane appearance, rendered offscreen:
// <build>/screenshots/xstatusbar.png shows a bar with every pane kind.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QProgressBar>

#include <memory>
#include <vector>

#include "hmqt/Runners.h"
#include "hmqt/XStatusBar.h"
#include "testsupport/Environment.h"

namespace {

using hmqt::XStatusBar;

// The owner: records the mouse events it is given.
class Owner : public QWidget {
 public:
  // What is kept of one mouse event, with the position as the event carried it, rounded to whole
  // pixels.
  struct Seen {
    QEvent::Type type;
    QPoint pos;
    Qt::MouseButton button;
  };
  std::vector<Seen> seen;

 protected:
  // The handlers do not call the ones of QWidget, which would ignore the event and let it travel
  // on to a parent.
  void record(QMouseEvent* e) { seen.push_back({e->type(), e->position().toPoint(), e->button()}); }
  void mousePressEvent(QMouseEvent* e) override { record(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { record(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { record(e); }
};

// A bar of three panes along the lower edge of a 420 x 80 owner. Panes 1 and 2 are fixed at 65 and
// 30, and pane 0 takes the rest.
class XStatusBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = std::make_unique<Owner>();
    owner->resize(420, 80);
    // The bar is a child of the owner and is deleted with it; the fixture keeps only a plain
    // pointer.
    bar = new XStatusBar(owner.get());
    ASSERT_TRUE(bar->Create(owner.get(), {0, 1, 2}));
    bar->SetPaneWidth(1, 65);
    bar->SetPaneWidth(2, 30);
    // The owner has no layout, so the bar is placed by hand with its lower edge at the owner's.
    bar->setGeometry(0, 80 - bar->sizeHint().height(), 420, bar->sizeHint().height());
    owner->show();
  }

  // Paints the bar at once, without waiting for a paint event. This is more than a snapshot:
  // painting also advances scrolling panes by one pixel, so the number of calls matters in the
  // scrolling tests.
  QImage Render() {
    QImage image(bar->size(), QImage::Format_RGB32);
    bar->render(&image);
    return image;
  }
  // The pixel at the middle of the left border's inside of a pane (never
  // covered by text).
  QColor Background(const QImage& image, int pane) {
    const QRect r = bar->GetItemRect(pane);
    return image.pixelColor(r.left() + 1, r.center().y());
  }
  // Whether colour c occurs inside pane.
  bool Shows(const QImage& image, int pane, const QColor& c) {
    // One pixel on each side is left out, so the border's colours cannot match. The comparison is
    // exact: smoothed edges of letters do not count, and at least one pixel must have the full
    // text colour.
    const QRect r = bar->GetItemRect(pane).adjusted(1, 1, -1, -1);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (image.pixelColor(x, y) == c) return true;
    return false;
  }

  std::unique_ptr<Owner> owner;
  XStatusBar* bar = nullptr;
};

TEST_F(XStatusBarTest, DefaultsComeFromTheMenuColours) {
  hmqt::XPaneInfo& info = bar->GetPaneInfo(1);
  const QColor menu = XStatusBar::MenuColor();
  EXPECT_EQ(info.GetBkColor(true), menu);
  EXPECT_EQ(info.GetBkColor(false), menu);
  EXPECT_EQ(info.GetFgColor(true), XStatusBar::MenuTextColor());
  // Disabled text takes each channel of the menu colour halved: 240 becomes 120.
  EXPECT_EQ(info.GetFgColor(false), QColor(menu.red() >> 1, menu.green() >> 1, menu.blue() >> 1));
  EXPECT_EQ(info.GetMode(), hmqt::XSB_TEXT);
  EXPECT_EQ(bar->GetPaneStyle(0), hmqt::SBPS_STRETCH);
  // The stretching pane takes what the fixed ones leave.
  EXPECT_GT(bar->GetItemRect(0).width(), 420 - 65 - 30 - 2 * XStatusBar::GripSize - 20);
}

// Gives the pane a separate text and ground colour for each state and looks for them in the
// rendered pixels before and after disabling it.
TEST_F(XStatusBarTest, EnabledAndDisabledAppearance) {
  hmqt::XPaneInfo& info = bar->GetPaneInfo(2);
  info.SetMode(hmqt::XSB_TEXT | hmqt::XSB_DT_CENTER | hmqt::XSB_DT_VCENTER | hmqt::XSB_DT_SINGLELINE);
  // Colours are given as 0x00BBGGRR, so 0xFA0000 is a blue of 250. It differs on purpose from the
  // 255 of the disabled ground: an exact comparison can then tell the enabled text from that
  // ground.
  info.SetFgColor(0xFA0000, 0x00FA00);  // blue text, then green text
  info.SetBkColor(0x00FF00, 0xFF0000);  // on green, then on blue
  info.SetText("rcv", "rcv");
  QImage on = Render();
  EXPECT_EQ(Background(on, 2), QColor(0, 255, 0));
  EXPECT_TRUE(Shows(on, 2, QColor(0, 0, 250)));
  bar->SetPaneStyle(2, hmqt::SBPS_DISABLED);
  QImage off = Render();
  EXPECT_EQ(Background(off, 2), QColor(0, 0, 255));
  EXPECT_TRUE(Shows(off, 2, QColor(0, 250, 0)));
  EXPECT_FALSE(Shows(off, 2, QColor(0, 0, 250)));
}

// The text for the disabled state is left empty. The bar must then fall back to the pane's own
// text and not to the text of the enabled state.
TEST_F(XStatusBarTest, DisabledPaneWithoutItsOwnTextShowsThePaneText) {
  hmqt::XPaneInfo& info = bar->GetPaneInfo(1);
  info.SetFgColor(0x0000FF, 0x00FF00);  // red, then green
  info.SetBkColor(0xFFFFFF, 0x000000);  // on white, then on black
  info.SetText("enabled", "");
  bar->SetPaneStyle(1, hmqt::SBPS_DISABLED);
  EXPECT_FALSE(Shows(Render(), 1, QColor(0, 255, 0)));  // nothing to show yet
  bar->SetPaneText(1, "pane");
  const QImage image = Render();
  EXPECT_EQ(Background(image, 1), QColor(0, 0, 0));
  EXPECT_TRUE(Shows(image, 1, QColor(0, 255, 0)));
}

// The timer's id is 0 while no pane scrolls. It is read after a rendering each time the mode has
// changed.
TEST_F(XStatusBarTest, AnimationRunsOnlyWhileAPaneScrolls) {
  hmqt::XPaneInfo& info = bar->GetPaneInfo(0);
  info.SetText("Ein Laufband mit einer langen Nachricht", "");
  Render();
  EXPECT_EQ(bar->AnimationTimerId(), 0);
  info.SetMode(hmqt::XSB_TEXT | hmqt::XSB_HSCROLL);
  Render();
  EXPECT_NE(bar->AnimationTimerId(), 0);
  // Each painting moves the ticker on by one pixel; the timer keeps
  // painting by itself.
  const int before = info.GetHScroll();
  // No events are processed between reading the offset and this call, so the timer cannot add a
  // step of its own and the difference is exactly one.
  Render();
  EXPECT_EQ(info.GetHScroll(), before + 1);
  const int painted = info.GetHScroll();
  // qWait runs the event loop, so the timer can fire. The test renders nothing itself here, and
  // the offset must grow all the same.
  QTest::qWait(350);
  EXPECT_GT(info.GetHScroll(), painted);
  info.SetMode(hmqt::XSB_TEXT);
  Render();
  EXPECT_EQ(bar->AnimationTimerId(), 0);
}

// One row of the table for the scrolling test. The last two members default to text that runs
// sideways, so the short rows can leave them out.
struct ScrollCase {
  const char* name;
  bool repeat;
  int restart;  // the offset after the content has passed; -1 for minus the pane extent
  bool picture = false;   // a 10 x 6 picture instead of the text "ab"
  bool vertical = false;  // scrolling upwards instead of sideways
};

class XStatusBarScroll : public XStatusBarTest, public ::testing::WithParamInterface<ScrollCase> {};

// Renders as many times as the content has pixels, which brings the offset from 0 to the content's
// extent, and then once more to see the restart. With the 10 pixel wide picture, ten renderings
// give 10. The eleventh gives 1 when repeating, else minus the inner width of the pane, so that
// the content comes in again from the far side.
TEST_P(XStatusBarScroll, OffsetRestartsOnceTheContentHasPassed) {
  const ScrollCase& c = GetParam();
  hmqt::XPaneInfo& info = bar->GetPaneInfo(2);
  std::uint32_t mode = c.picture ? hmqt::XSB_BITMAP : hmqt::XSB_TEXT;
  mode |= c.vertical ? hmqt::XSB_VSCROLL : hmqt::XSB_HSCROLL;
  if (c.repeat) mode |= hmqt::XSB_REPEAT;
  int extent = 0;
  // The pane's inside: within the border, and for text the indent too.
  QRect inner = bar->GetItemRect(2).adjusted(1, 1, -1, -1);
  if (c.picture) {
    // The source answers every name with the same picture, so the extent is known without an image
    // file.
    bar->SetPictureSource([](const QString&) {
      QPixmap picture(10, 6);
      picture.fill(Qt::red);
      return picture;
    });
    info.SetText("flag", "");
    extent = c.vertical ? 6 : 10;
  } else {
    info.SetText("ab", "");
    // Repeated text is followed by two blanks that part it from its next copy, and they count
    // towards the extent.
    const QString shown = c.repeat ? "ab  " : "ab";
    // Measured with the pane's own font; any other would give a different number of steps.
    extent = QFontMetrics(info.GetFont()).horizontalAdvance(shown);
    // Text is indented by one more pixel on each side, which shortens the way back when it does
    // not repeat.
    inner.adjust(1, 0, -1, 0);
  }
  info.SetMode(mode);
  for (int i = 0; i < extent; ++i) Render();
  const int offset = c.vertical ? info.GetVScroll() : info.GetHScroll();
  EXPECT_EQ(offset, extent);
  Render();
  const int paneExtent = c.vertical ? inner.height() : inner.width();
  EXPECT_EQ(c.vertical ? info.GetVScroll() : info.GetHScroll(), c.repeat ? 1 : -paneExtent);
  // The other direction stays put.
  EXPECT_EQ(c.vertical ? info.GetHScroll() : info.GetVScroll(), 0);
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, XStatusBarScroll,
                         ::testing::Values(ScrollCase{"Repeat", true, 1}, ScrollCase{"Once", false, -1},
                                           ScrollCase{"PictureRepeat", true, 1, true},
                                           ScrollCase{"PictureOnce", false, -1, true},
                                           ScrollCase{"PictureUpOnce", false, -1, true, true},
                                           ScrollCase{"PictureUpRepeat", true, 1, true, true}),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST_F(XStatusBarTest, SizeGripLinesUnlessTheOwnerIsMaximised) {
  const QImage image = Render();
  const int right = bar->width() - 1, bottom = bar->height() - 1;
  const QColor light = bar->palette().color(QPalette::Light);
  const QColor dark = bar->palette().color(QPalette::Dark);
  const QColor face = bar->palette().color(QPalette::Button);
  // Offset 1 highlight, 2 none, 3 and 4 shadow, 5 highlight, ... to 17.
  for (int offset = 1; offset <= XStatusBar::GripSize; ++offset) {
    // The pattern repeats every four pixels from the corner: offset 5 leaves 1 and is light, 6
    // leaves 2 and shows the face, 7 and 8 leave 3 and 0 and are dark. The diagonal lines meet the
    // bottom row and the right column at equal offsets, so one colour serves both checks.
    const QColor expected = offset % 4 == 1 ? light : offset % 4 == 2 ? face : dark;
    EXPECT_EQ(image.pixel(right - offset, bottom), expected.rgb()) << offset;
    EXPECT_EQ(image.pixel(right, bottom - offset), expected.rgb()) << offset;
  }
  owner->showMaximized();
  // Lets the change of window state arrive before the bar is rendered again.
  QApplication::processEvents();
  const QImage maximised = Render();
  // This pixel is at offset 3 from the corner, where the loop above found a dark line.
  EXPECT_EQ(maximised.pixel(bar->width() - 4, bar->height() - 1), face.rgb());
}

TEST_F(XStatusBarTest, MouseEventsReachTheOwnerWithTheBarsPosition) {
  const QPoint at = bar->GetItemRect(1).center();
  QTest::mousePress(bar, Qt::LeftButton, {}, at);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
  QTest::mouseDClick(bar, Qt::RightButton, {}, at);
  // A lower bound, as mouseDClick sends further presses and releases along with the double click.
  // Only the first two entries have a known place; the double click is searched for.
  ASSERT_GE(owner->seen.size(), 3u);
  EXPECT_EQ(owner->seen[0].type, QEvent::MouseButtonPress);
  // The position is not converted to the owner's coordinates: the bar lies at the lower edge, so a
  // converted y would be larger.
  EXPECT_EQ(owner->seen[0].pos, at);
  EXPECT_EQ(owner->seen[0].button, Qt::LeftButton);
  EXPECT_EQ(owner->seen[1].type, QEvent::MouseButtonRelease);
  bool doubleClick = false;
  for (const Owner::Seen& s : owner->seen)
    doubleClick |= s.type == QEvent::MouseButtonDblClick && s.button == Qt::RightButton;
  EXPECT_TRUE(doubleClick);
}

TEST_F(XStatusBarTest, ProgressModeOwnsAProgressBarInThePane) {
  hmqt::XPaneInfo& info = bar->GetPaneInfo(1);
  info.SetMode(hmqt::XSB_PROGRESS | hmqt::XSB_SMOOTH);
  // Setting the mode alone must create the progress bar. ASSERT, because the next line uses the
  // pointer.
  ASSERT_NE(info.GetProgressCtrl(), nullptr);
  EXPECT_TRUE(info.GetProgressCtrl()->property("smooth").toBool());
  Render();
  EXPECT_EQ(info.GetProgressCtrl()->geometry(), bar->GetItemRect(1));
  info.SetMode(hmqt::XSB_TEXT);
  EXPECT_EQ(info.GetProgressCtrl(), nullptr);
}

TEST_F(XStatusBarTest, CreateWithoutPanesSaysSo) {
  std::string said;
  hmqt::Runners r;
  // Catches the text that would otherwise go to the message runner in force, so that no window
  // waits for a click.
  r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) { said = text; };
  hmqt::ScopedRunners scoped(r);
  XStatusBar other;
  EXPECT_FALSE(other.Create(owner.get(), {}));
  EXPECT_EQ(said, "Unable to create Statusbar.");
}

// Every kind of pane for a person to look at.
TEST_F(XStatusBarTest, Screenshot) {
  bar->SetPaneText(0, "Bereit");
  bar->GetPaneInfo(0).SetMode(hmqt::XSB_TEXT | hmqt::XSB_DT_VCENTER | hmqt::XSB_DT_SINGLELINE);
  hmqt::XPaneInfo& clock = bar->GetPaneInfo(1);
  clock.SetMode(hmqt::XSB_TEXT | hmqt::XSB_DT_CENTER | hmqt::XSB_DT_VCENTER | hmqt::XSB_DT_SINGLELINE);
  clock.SetText("12:34:56", "12:34:56");
  hmqt::XPaneInfo& rcv = bar->GetPaneInfo(2);
  rcv.SetMode(hmqt::XSB_TEXT | hmqt::XSB_DT_CENTER | hmqt::XSB_DT_VCENTER | hmqt::XSB_DT_SINGLELINE);
  rcv.SetFgColor(0xFA0000, 0x00FA00);
  rcv.SetBkColor(0x00FF00, 0xFF0000);
  rcv.SetText("rcv", "rcv");
  const QImage image = Render();
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  // Doubled in size so that the small panes can be judged by eye.
  ASSERT_TRUE(image.scaled(image.size() * 2).save(folder + "/xstatusbar.png"));
  // The clock text fits its pane: its pixels stay off the pane's border.
  EXPECT_GE(QFontMetrics(clock.GetFont()).horizontalAdvance("12:34:56"), 1);
  // The border takes one pixel on each side, hence the 2.
  EXPECT_LE(QFontMetrics(clock.GetFont()).horizontalAdvance("12:34:56"), bar->GetItemRect(1).width() - 2);
}

}  // namespace
