// The image button's copies and looks, and the page setup dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTest>

#include "guikit/CPageSetupDlg.h"
#include "guikit/CStateImageButton.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/Pictures.h"
#include "hmqt/Runners.h"
#include "testsupport/Environment.h"

using guikit::CPageSetupDlg;
using guikit::CStateImageButton;
using guikit::LoadPicture;

namespace {

// One pixel for each case: a colour, white, black, and a fully transparent one. The last has
// non-zero colour values, so a copy that touches them is noticed.
QImage TestImage() {
  QImage img(2, 2, QImage::Format_ARGB32);
  img.setPixel(0, 0, qRgb(200, 100, 40));
  img.setPixel(1, 0, qRgb(255, 255, 255));
  img.setPixel(0, 1, qRgb(0, 0, 0));
  img.setPixel(1, 1, qRgba(10, 20, 30, 0));  // transparent
  return img;
}

TEST(StateImageButton, GreyAndDarkerCopies) {
  const QImage grey = CStateImageButton::GreyCopy(TestImage());
  // 59.8 + 58.7 + 4.56 = 123.06, and the cast cuts off the fraction.
  const int g = static_cast<int>(0.299 * 200 + 0.587 * 100 + 0.114 * 40);  // 123
  EXPECT_EQ(grey.pixel(0, 0), qRgb(g, g, g));
  EXPECT_EQ(grey.pixel(1, 0), qRgb(255, 255, 255));
  // The transparent pixel must come through unchanged, its hidden colour included.
  EXPECT_EQ(grey.pixel(1, 1), qRgba(10, 20, 30, 0));
  const QImage dark = CStateImageButton::DarkerCopy(TestImage());
  // Three quarters of each channel: 200 gives 150, 100 gives 75, 40 gives 30.
  EXPECT_EQ(dark.pixel(0, 0), qRgb(150, 75, 30));
  // Three quarters of 255 is 191.25, yet 192 is expected, so simply cutting off the fraction would
  // fail here.
  EXPECT_EQ(dark.pixel(1, 0), qRgb(192, 192, 192));
  EXPECT_EQ(dark.pixel(0, 1), qRgb(0, 0, 0));
  CStateImageButton b;
  // A null image is refused with 1; 0 means the images were taken.
  EXPECT_EQ(b.SetImages(QImage()), 1);
  EXPECT_EQ(b.SetImages(TestImage(), CStateImageButton::kGrey), 0);
  // Tooltips from the string table; an empty string leaves the tooltip.
  b.SetTooltipText(61559);
  EXPECT_EQ(b.toolTip(), "Halvemark Bauphysik");
  b.SetTooltipText(1);
  EXPECT_EQ(b.toolTip(), "Halvemark Bauphysik");
  // With false the tooltip is removed, although 61559 has a text.
  b.SetTooltipText(61559, false);
  EXPECT_EQ(b.toolTip(), "");
}

TEST(StateImageButton, AFlatButtonFramesOnlyUnderTheMouse) {
  QWidget window;
  window.resize(200, 80);
  auto* b = new CStateImageButton("Neu", &window);
  b->setGeometry(10, 10, 80, 30);
  auto* other = new QWidget(&window);
  other->setGeometry(120, 10, 60, 30);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QColor face = b->palette().color(QPalette::Button);
  const QColor light = b->palette().color(QPalette::Light);
  // The top left pixel belongs to the frame when there is one, so its colour tells the looks
  // apart: the button face without a frame, the light edge of a raised one, black for a default
  // button.
  auto corner = [&] { return b->grab().toImage().pixelColor(0, 0); };
  EXPECT_EQ(corner(), face);
  // The event is sent directly, without moving the real pointer, and has been handled when
  // sendEvent returns.
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
  QApplication::sendEvent(b, &enter);
  EXPECT_TRUE(b->IsMouseOver());
  EXPECT_EQ(corner(), light);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(b, &leave);
  EXPECT_FALSE(b->IsMouseOver());
  EXPECT_EQ(corner(), face);
  // The classic look always has its raised frame; a default or focused
  // button a black one around it.
  other->setFocusPolicy(Qt::StrongFocus);
  // The focus is moved away first, because a focused button would have a black corner where the
  // light one is expected.
  other->setFocus();
  b->SetFlat(false);
  EXPECT_EQ(corner(), light);
  b->setDefault(true);
  EXPECT_EQ(corner(), QColor(Qt::black));
}

// The widgets the style drew a focus frame for.
struct FocusFrames : QProxyStyle {
  // Notes the widget and then lets the base style draw as usual, so the recorder does not change
  // the picture.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_FrameFocusRect) framed.insert(widget);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
  // Mutable because drawPrimitive is const. Entries pile up over several paints, so a test clears
  // the set before it checks that a frame is missing.
  mutable QSet<const QWidget*> framed;
};

// The style's focus frame is drawn on a button while it has the focus,
// flat or raised, and on no button without it: the keyboard's place can be
// seen.
TEST(StateImageButton, TheFocusedButtonShowsTheFocusFrame) {
  // Declared before the window so that it outlives the buttons using it; setStyle does not take
  // ownership.
  FocusFrames recorder;
  QWidget window;
  window.resize(200, 80);
  auto* flat = new CStateImageButton("Neu", &window);
  flat->setGeometry(10, 10, 80, 30);
  auto* raised = new CStateImageButton("OK", &window);
  raised->setGeometry(100, 10, 80, 30);
  raised->SetFlat(false);
  window.show();
  QApplication::setActiveWindow(&window);
  // A widget has the keyboard focus only in an active window, so without this wait hasFocus()
  // could fail.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (CStateImageButton* b : {flat, raised}) {
    SCOPED_TRACE(b->text().toStdString());
    b->setStyle(&recorder);
    b->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(b->hasFocus());
    recorder.framed.clear();
    // grab() paints the button at once, which fills the recorder without waiting for the event
    // loop.
    b->grab();
    EXPECT_TRUE(recorder.framed.contains(b));
    (b == flat ? raised : flat)->setFocus(Qt::TabFocusReason);
    recorder.framed.clear();
    b->grab();
    EXPECT_FALSE(recorder.framed.contains(b));
    // Back to the application's style, so the button no longer refers to the recorder.
    b->setStyle(nullptr);
  }
}

// The tab control takes the focus (Ctrl+Left and Ctrl+Right change its
// tab): with it, it frames its selected tab.
TEST(XTabCtrl, TheFocusedControlFramesItsTab) {
  FocusFrames recorder;
  QWidget window;
  window.resize(300, 200);
  auto* tabs = new guikit::CXTabCtrl(&window);
  tabs->setGeometry(0, 0, 300, 150);
  tabs->AddTab(new QWidget, "Eins");
  tabs->AddTab(new QWidget, "Zwei");
  auto* other = new QLineEdit(&window);
  other->setGeometry(0, 160, 100, 24);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  tabs->setStyle(&recorder);
  tabs->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(tabs->hasFocus());
  tabs->grab();
  EXPECT_TRUE(recorder.framed.contains(tabs));
  other->setFocus(Qt::TabFocusReason);
  // The set still holds the control from the first grab and would hide a missing change.
  recorder.framed.clear();
  tabs->grab();
  EXPECT_FALSE(recorder.framed.contains(tabs));
  tabs->setStyle(nullptr);
}

// The pages' controls follow the tab row in the focus order: Tab from the
// tab control goes to the shown page's first control, from its last one on
// to what follows the tab control, Shift+Tab back the same way; also for
// pages added after the window was shown and for a control made on a page
// later (both would otherwise come last in the window).
TEST(XTabCtrl, PagesFollowTheTabRowInTheFocusOrder) {
  QWidget window;
  window.resize(400, 300);
  auto* before = new QLineEdit(&window);
  before->setObjectName("before");
  before->setGeometry(0, 0, 100, 24);
  auto* tabs = new guikit::CXTabCtrl(&window);
  tabs->setGeometry(0, 30, 400, 200);
  auto* after = new QLineEdit(&window);
  after->setObjectName("after");
  after->setGeometry(0, 240, 100, 24);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Builds a page with one control per name, 30 pixels apart: a push button if the name begins
  // with "button", otherwise a line edit. The object name is what walk reports later.
  auto page = [](std::initializer_list<const char*> names) {
    auto* p = new QWidget;
    p->resize(300, 150);
    int y = 0;
    for (const char* name : names) {
      QWidget* w = std::string(name).rfind("button", 0) == 0 ? static_cast<QWidget*>(new QPushButton(name, p))
                                                             : new QLineEdit(p);
      w->setObjectName(name);
      w->setGeometry(0, y, 100, 24);
      y += 30;
    }
    return p;
  };
  QWidget* first = page({"a1", "button a2"});
  tabs->AddTab(first, "Eins");
  tabs->AddTab(page({"b1"}), "Zwei");
  auto* late = new QLineEdit(first);
  late->setObjectName("a3");
  late->setGeometry(0, 60, 100, 24);
  // A child created on a page that is already visible stays hidden until it is shown, and Tab
  // skips hidden widgets.
  late->show();
  // Presses the key on whatever has the focus and notes the name of the widget it moved to. Each
  // step starts where the last one ended, so some widget must have the focus throughout.
  auto walk = [](Qt::Key key, Qt::KeyboardModifiers modifiers, int steps) {
    std::vector<std::string> seen;
    for (int i = 0; i < steps; ++i) {
      QTest::keyClick(QApplication::focusWidget(), key, modifiers);
      seen.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    return seen;
  };
  tabs->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(walk(Qt::Key_Tab, Qt::NoModifier, 4), (std::vector<std::string>{"a1", "button a2", "a3", "after"}));
  // Starts from "after", where the forward walk ended. The empty name at the end is the tab
  // control itself, which was given none; the next check confirms it.
  EXPECT_EQ(walk(Qt::Key_Backtab, Qt::ShiftModifier, 4), (std::vector<std::string>{"a3", "button a2", "a1", ""}));
  EXPECT_EQ(QApplication::focusWidget(), tabs);
  QTest::keyClick(tabs, Qt::Key_Right, Qt::ControlModifier);  // the second tab
  ASSERT_EQ(tabs->GetCurSel(), 1);
  // The first page is hidden now, so its controls must no longer turn up on the way.
  EXPECT_EQ(walk(Qt::Key_Tab, Qt::NoModifier, 2), (std::vector<std::string>{"b1", "after"}));
}

TEST(StateImageButton, ImagePlacementAndDisabledLook) {
  QImage red(10, 10, QImage::Format_ARGB32);
  red.fill(qRgb(255, 0, 0));
  CStateImageButton alone;
  alone.resize(40, 30);
  alone.SetImages(red);
  const QImage centred = alone.grab().toImage();
  // The same sum for the height gives (30 - 10) / 2 = 10, so (15, 10) is the image's first pixel
  // and x = 14 lies just outside it.
  EXPECT_EQ(centred.pixelColor(15, 10), QColor(255, 0, 0));  // (40 - 10) / 2
  EXPECT_NE(centred.pixelColor(14, 10), QColor(255, 0, 0));
  CStateImageButton captioned("Text");
  captioned.resize(80, 30);
  captioned.SetImages(red);
  const QImage left = captioned.grab().toImage();
  // With a caption the image moves to the left edge: it starts at x = 3 and is still centred
  // vertically at y = 10.
  EXPECT_EQ(left.pixelColor(3, 10), QColor(255, 0, 0));
  EXPECT_NE(left.pixelColor(2, 10), QColor(255, 0, 0));
  captioned.setEnabled(false);
  // (5, 12) lies well inside the 10 x 10 image, which covers x 3 to 12 and y 10 to 19, so the
  // image itself must look different when disabled.
  EXPECT_NE(captioned.grab().toImage().pixelColor(5, 12), QColor(255, 0, 0));
}

TEST(PageSetupDlg, DefaultsRangeAndResult) {
  {
    // Shown without exec(), so the test can drive the fields and buttons itself and then read
    // result().
    CPageSetupDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.TopField()->value(), 115);
    EXPECT_EQ(dlg.LeftField()->value(), 60);
    EXPECT_EQ(dlg.windowTitle(), "Seite einrichten");
    dlg.TopField()->selectAll();
    QTest::keyClicks(dlg.TopField(), "301");  // no value outside 0 ... 300 can be typed
    EXPECT_LE(dlg.TopField()->value(), 300);
    dlg.TopField()->selectAll();
    QTest::keyClicks(dlg.TopField(), "250");
    dlg.LeftField()->setValue(0);
    // The buttons are found by object name: "1" accepts the dialog and "2" rejects it.
    QTest::mouseClick(dlg.findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nTop, 250);
    EXPECT_EQ(dlg.m_nLeft, 0);
  }
  CPageSetupDlg again;  // nothing was kept
  EXPECT_EQ(again.m_nTop, 115);
  again.show();
  again.TopField()->setValue(10);
  QTest::mouseClick(again.findChild<QPushButton*>("2"), Qt::LeftButton);
  EXPECT_EQ(again.result(), QDialog::Rejected);
  // The field was set to 10, but a rejected dialog must leave its result members as they were.
  EXPECT_EQ(again.m_nTop, 115);
}

// <build>/screenshots/merulin-pagesetup.png and merulin-buttons.png.
TEST(Screenshot, PageSetupAndButtons) {
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  // Creates missing parent folders too; save() would fail without the folder.
  QDir().mkpath(folder);
  CPageSetupDlg dlg;
  dlg.show();
  // The pictures are meant for looking at: the test checks that they can be written, not what they
  // show.
  ASSERT_TRUE(dlg.grab().save(folder + "/merulin-pagesetup.png"));
  QWidget bar;
  bar.resize(330, 50);
  const QImage icon = LoadPicture(128);
  // The three buttons show the flat look with kGrey, the raised default button and the disabled
  // one side by side.
  auto* flat = new CStateImageButton("Material", &bar);
  flat->SetImages(icon, CStateImageButton::kGrey);
  flat->setGeometry(5, 5, 110, 40);
  auto* raised = new CStateImageButton("Neu", &bar);
  raised->SetFlat(false);
  raised->SetImages(icon);
  raised->setDefault(true);
  raised->setGeometry(120, 5, 90, 40);
  auto* off = new CStateImageButton("Aus", &bar);
  off->SetFlat(false);
  off->SetImages(icon);
  off->setEnabled(false);
  off->setGeometry(215, 5, 90, 40);
  bar.show();
  ASSERT_TRUE(bar.grab().save(folder + "/merulin-buttons.png"));
}

}  // namespace
