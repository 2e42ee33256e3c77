// The base dialog (modified state, placement, first paint, display types)
// and the layout engine's arithmetic.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "guikit/CResizeDialog.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"

using guikit::CDialogLayout;
using guikit::CResizeDialog;
using guikit::LayoutEdges;
using guikit::LayoutRule;

namespace {

// The object name carries the control's id as text; the layout and the dialog's button handling
// are tested with controls named this way. The parent owns the button.
QPushButton* Button(QWidget* parent, const char* id) {
  auto* b = new QPushButton(id, parent);
  b->setObjectName(id);
  return b;
}

// A dialog with one control of each kind that can mark it as modified. The edit is named "1035" so
// that a layout rule can place it, and the screen area is a plain member, so the placement tests
// do not depend on the real screen.
class TestDialog : public CResizeDialog {
 public:
  TestDialog() : CResizeDialog(4711) {
    edit = new QLineEdit(this);
    edit->setObjectName("1035");
    combo = new QComboBox(this);
    combo->addItems({"Holz", "Beton"});
    editable = new QComboBox(this);
    editable->setEditable(true);
    for (const char* id : {"1", "2", "9", "1040"}) Button(this, id);
    resize(400, 300);
  }
  // Changes the edit and the combo during initialisation, when a change must not count as the
  // user's. The combo ends at index 1, so a later change to 0 is a real one.
  void OnInitDialog() override {
    CResizeDialog::OnInitDialog();
    edit->setText("während der Initialisierung");
    combo->setCurrentIndex(1);
  }
  void OnFirstPaint() override { ++firstPaints; }
  QRect ScreenArea() const override { return area; }
  QRect area{0, 0, 1280, 1024};
  QPushButton* B(const char* id) { return findChild<QPushButton*>(id); }
  QLineEdit* edit;
  QComboBox* combo;
  QComboBox* editable;
  int firstPaints = 0;
};

// The state is 0 until the first show and -1 once shown without changes. SetModified has no effect
// while it is 0, so filling the controls beforehand leaves no mark.
TEST(ResizeDialog, OnlyChangesAfterTheFirstShowMark) {
  TestDialog dlg;
  EXPECT_EQ(dlg.ModifiedState(), 0);
  dlg.SetModified(true);  // ignored while not yet shown
  EXPECT_EQ(dlg.ModifiedState(), 0);
  dlg.show();
  EXPECT_EQ(dlg.ModifiedState(), -1);
  EXPECT_FALSE(dlg.IsModified());
  // Clicks on these three ids leave the dialog unmodified, while 1040 in the list below marks it.
  for (const char* id : {"1", "2", "9"}) {
    QTest::mouseClick(dlg.B(id), Qt::LeftButton);
    EXPECT_FALSE(dlg.IsModified()) << id;
  }
  const std::function<void()> marks[] = {
      [&] { QTest::mouseClick(dlg.B("1040"), Qt::LeftButton); },
      [&] { dlg.edit->setText("nachher"); },
      [&] { dlg.combo->setCurrentIndex(0); },
      [&] { QTest::keyClicks(dlg.editable, "F9"); },
  };
  for (const auto& mark : marks) {
    // Cleared before each step, since a mark left by the step before would make the check pass by
    // itself.
    dlg.SetModified(false);
    ASSERT_FALSE(dlg.IsModified());
    mark();
    EXPECT_TRUE(dlg.IsModified());
  }
}

TEST(ResizeDialog, FirstPaintOnceAndMinimumSize) {
  TestDialog dlg;
  dlg.SetMinTrackSize(350, 250);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  dlg.repaint();
  // Lets posted or delayed events run, so that a second call of OnFirstPaint would have come
  // before the count is read.
  QTest::qWait(20);
  dlg.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.firstPaints, 1);
  EXPECT_TRUE(dlg.isSizeGripEnabled());
  // The minimum is enforced on a resize by the program too: 100 x 100 becomes 350 x 250. Without a
  // minimum there is no size grip and small sizes stay.
  dlg.resize(100, 100);
  EXPECT_EQ(dlg.size(), QSize(350, 250));
  TestDialog free;
  EXPECT_FALSE(free.isSizeGripEnabled());
  free.resize(60, 40);
  EXPECT_EQ(free.size(), QSize(60, 40));
}

// A kept placement is held on the screen's available area at every edge:
// on a screen of 1280 x 1024, and on one whose panels take the left 60 and
// the top 30 pixels.
TEST(ResizeDialog, PlacementHeldInsideTheScreensAvailableArea) {
  QCoreApplication::setApplicationName("UiKitTest");
  hmqt::Profile profile("Halvemark\\UiKitTest");
  struct Case {
    QRect area;
    int x, y, width, height;  // -1: missing
    QPoint expected;
  };
  const QRect screen(0, 0, 1280, 1024), panels(60, 30, 1220, 994);
  // A position past the right edge is pulled back by the dialog's width, 1280 - 600 = 680, and one
  // past the bottom by its height, 1024 - 300 = 724. The second area also ends at 1280 and 1024
  // but starts at 60 and 30, which become the least x and y. A size larger than the area is cut to
  // it first, so the dialog then starts at its corner.
  const Case cases[] = {
      {screen, 5000, 10, 600, 300, {680, 10}},
      {screen, -50, 900, 600, 300, {0, 724}},  // partly off the left edge
      {screen, 300, -40, 600, 300, {300, 0}},  // partly off the top
      {screen, 20, 30, 600, -1, {7, 8}},  // not moved
      {screen, 300, 200, 1700, 1200, {0, 0}},  // kept on a larger screen: fitted to this one
      {panels, -50, 10, 600, 300, {60, 30}},
      {panels, 5000, 5000, 600, 300, {680, 724}},
      {panels, 300, 200, 1700, 1200, {60, 30}},
  };
  for (const Case& c : cases) {
    const std::string at = std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) + "x" +
                           std::to_string(c.height) + " on " + std::to_string(c.area.left()) + "," +
                           std::to_string(c.area.top());
    // Values of the case before would otherwise stand in for those this case leaves out.
    profile.RemoveSection("TestDlg");
    const int values[4] = {c.x, c.y, c.width, c.height};
    const char* names[4] = {"X", "Y", "Width", "Height"};
    // Negative positions go through an unsigned value: -50 is stored as 4294967246 and must be
    // read back as -50.
    for (int i = 0; i < 4; ++i)
      if (values[i] != -1) profile.SetDword("TestDlg", names[i], static_cast<std::uint32_t>(values[i]));
    TestDialog dlg;
    // Has to be set before the placement is restored, which asks ScreenArea for the limits.
    dlg.area = c.area;
    // Where the height is missing the whole placement is ignored, and the dialog must still stand
    // here.
    dlg.move(7, 8);
    static const LayoutRule rules[] = {{1035, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {4, 0, 0}}};
    dlg.edit->setGeometry(10, 10, 100, 20);
    dlg.Layout().Init(&dlg, nullptr, rules, 1);
    dlg.edit->move(200, 200);  // the layout puts it back
    dlg.RestoreWindowPlacement("TestDlg");
    EXPECT_EQ(dlg.pos(), c.expected) << at;
    if (c.height != -1) {
      EXPECT_EQ(dlg.size(), QSize(c.width, c.height).boundedTo(c.area.size())) << at;
      // Every edge on the area.
      EXPECT_TRUE(c.area.contains(dlg.frameGeometry())) << at;
    } else {
      EXPECT_EQ(dlg.edit->pos(), QPoint(10, 10));  // the layout applied once
    }
    dlg.move(11, 12);
    dlg.SaveWindowPlacement("TestDlg");
    EXPECT_EQ(profile.GetDword("TestDlg", "X", 0), 11u);
    // The height the dialog has now is saved, so a kept 1200 that was fitted to the screen is
    // stored as fitted.
    EXPECT_EQ(profile.GetDword("TestDlg", "Height", 0), static_cast<std::uint32_t>(dlg.height()));
  }
}

TEST(ResizeDialog, DisplayTypeTextsAndIndexes) {
  // Indexes outside the list, such as 14 and -1, give the same text as 0.
  const std::pair<int, const char*> texts[] = {
      {0, "Sonstiges"}, {2, "Dämmstoffe"}, {10, "Holzwerkstoffe"}, {11, "Dachziegel, -steine"},
      {13, "Bodenbeläge"}, {14, "Sonstiges"}, {-1, "Sonstiges"}};
  for (const auto& [index, text] : texts) EXPECT_EQ(CResizeDialog::GetDisplayTypeText(index), text);
  // The whole text is compared, with regard to case: "holz" is unknown and gives 0, and
  // "Holzwerkstoffe" is not taken for "Holz". An unknown text cannot be told from the entry 0 by
  // its index.
  const std::pair<const char*, int> indexes[] = {
      {"Holz", 5}, {"holz", 0}, {"Holzwerkstoffe", 10}, {"Bodenbeläge", 13}, {"", 0}};
  for (const auto& [text, index] : indexes) EXPECT_EQ(CResizeDialog::GetDisplayTypeIndex(text), index) << text;
}

TEST(ResizeDialog, MessageBoxCarriesTheApplicationsName) {
  QCoreApplication::setApplicationName("Merulin");
  std::string caption, text;
  hmqt::Runners r;
  // Takes the place of the real message box, which would wait for a person. It records what it was
  // asked and answers Yes, which MessageBox has to pass on.
  r.question = [&](QWidget*, const std::string& c, const std::string& t, QMessageBox::StandardButtons,
                   QMessageBox::StandardButton) {
    caption = c;
    text = t;
    return QMessageBox::Yes;
  };
  hmqt::ScopedRunners scoped(r);
  TestDialog dlg;
  EXPECT_EQ(dlg.MessageBox("Änderungen speichern?", QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes);
  EXPECT_EQ(caption, "Merulin");
  EXPECT_EQ(text, "Änderungen speichern?");
}

// A page shown inside another window: Escape there belongs to the window
// (the zoom dialog asks about its changes; the main page has nothing to
// cancel). A QDialog would reject itself and leave an empty space where
// the page was.
TEST(PageDialog, EscapeGoesToTheWindowHoldingThePage) {
  struct Page : guikit::CPageDialog {
    Page() : CPageDialog(4711) { edit = new QLineEdit(this); }
    bool AddMaterial(const QString&) override { return false; }
    QLineEdit* edit;
  };
  QDialog window;
  auto* page = new Page;
  // Makes the page a child inside the window; without a parent the dialog would be a window of its
  // own.
  page->setParent(&window);
  page->setGeometry(0, 0, 300, 200);
  window.resize(300, 240);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  page->edit->setFocus();
  QTest::keyClick(page->edit, Qt::Key_Escape);
  // isVisibleTo asks whether the page would show if the window did. The window is closed by now,
  // so isVisible would be false even for a page that had not been hidden.
  EXPECT_TRUE(page->isVisibleTo(&window));
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Rejected);
}

// A window with controls named by their ids at given rectangles.
struct LayoutWindow {
  // Creates plain widgets whose object names are their ids, which is how the layout finds them.
  // The window is never shown: a test resizes it and calls Apply itself.
  LayoutWindow(int w, int h, std::initializer_list<std::pair<int, QRect>> controls) {
    window.resize(w, h);
    for (const auto& [id, rect] : controls) {
      auto* c = new QWidget(&window);
      c->setObjectName(QString::number(id));
      c->setGeometry(rect);
    }
  }
  // The id has to be one given to the constructor, as the widget found is used without a check.
  QRect At(int id) { return window.findChild<QWidget*>(QString::number(id))->geometry(); }
  QWidget window;
  CDialogLayout layout;
};

TEST(DialogLayout, CornerButtonStretchedListAndProportionalEdges) {
  // After the control's id come its left, top, right and bottom edge, each as kind, reference and
  // edge. Reference 0 is the window, another number a control's id; edges 1 to 4 are left, top,
  // right and bottom. Kind 1 keeps the distance to that edge and kind 2 scales it, while 3 and 4
  // keep the width and the height.
  static const LayoutRule rules[] = {
      {1, {1, 0, 3}, {1, 0, 4}, {3, 0, 0}, {4, 0, 0}},    // OK in the lower right corner
      {1000, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}},  // the list grows
      {1001, {2, 0, 1}, {1, 0, 2}, {2, 0, 3}, {4, 0, 0}},  // proportional left and right
      {1002, {1, 1, 1}, {1, 1, 2}, {3, 0, 0}, {4, 0, 0}},  // follows OK
  };
  LayoutWindow w(400, 300, {{1, QRect(310, 260, 80, 25)}, {1000, QRect(10, 10, 380, 240)},
                            {1001, QRect(200, 5, 180, 20)}, {1002, QRect(250, 260, 50, 25)}});
  ASSERT_TRUE(w.layout.Init(&w.window, nullptr, rules, 4));
  w.window.resize(500, 350);
  w.layout.Apply();
  LayoutEdges ok;
  ASSERT_TRUE(w.layout.GetComputedRect(1, ok));
  // The window grew by 100 and 50, so 310 becomes 410 and 260 becomes 310. Right and bottom are
  // left plus width and top plus height, 410 + 80 = 490, and not one less as in QRect::right().
  EXPECT_EQ(ok, (LayoutEdges{410, 310, 490, 335}));
  EXPECT_EQ(w.At(1000), QRect(10, 10, 480, 290));
  EXPECT_EQ(w.At(1002), QRect(350, 310, 50, 25));
  w.window.resize(600, 300);
  w.layout.Apply();
  // Reckoned from the initial 400 and not from the 500 in between: 200 * 600 / 400 = 300, and on
  // the right 600 + (380 - 400) * 600 / 400 = 570.
  EXPECT_EQ(LayoutEdges::Of(w.At(1001)).left, 300);
  EXPECT_EQ(LayoutEdges::Of(w.At(1001)).right, 570);
  // A changed initial rectangle moves only that control.
  ASSERT_TRUE(w.layout.SetInitialRect(1000, {20, 20, 390, 250}));
  w.layout.Apply();
  // The new rectangle counts as belonging to the initial window of 400 x 300: the right edge is
  // 390 + 200 = 590, which gives a width of 570, and the bottom stays at 250.
  EXPECT_EQ(w.At(1000), QRect(20, 20, 570, 230));
  EXPECT_EQ(w.At(1), QRect(510, 260, 80, 25));
}

TEST(DialogLayout, DivisionTruncatesTowardZero) {
  struct Case {
    int nowRef, own, thenRef, extentNow, extentThen, expected;
  };
  // The distance from the old reference is scaled and added to the new one. -1 * 3 / 2 is -1.5 and
  // gives -1, where rounding down would give -2. In the last row the old extent 0 counts as 1: 10
  // + 5 * 7 / 1 = 45.
  const Case cases[] = {
      {0, -20, 0, 600, 400, -30},
      {0, -1, 0, 3, 2, -1},
      {600, 380, 400, 600, 400, 570},
      {10, 5, 0, 7, 0, 45},  // an extent of 0 counts as 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(CDialogLayout::Proportional(c.nowRef, c.own, c.thenRef, c.extentNow, c.extentThen), c.expected);
}

TEST(DialogLayout, ARuleNamingALaterControlIsRefused) {
  static const LayoutRule rules[] = {
      {1, {1, 2, 1}, {1, 0, 2}, {3, 0, 0}, {4, 0, 0}},
      {2, {1, 0, 1}, {1, 0, 2}, {3, 0, 0}, {4, 0, 0}},
  };
  LayoutWindow w(200, 100, {{1, QRect(10, 10, 20, 20)}, {2, QRect(50, 10, 20, 20)}});
  // The first rule refers to control 2, whose own rule comes after it, so its new edges would not
  // be known yet. Init refuses the whole table, and Apply then moves nothing.
  EXPECT_FALSE(w.layout.Init(&w.window, nullptr, rules, 2));
  w.window.resize(300, 200);
  w.layout.Apply();  // nothing to do
  EXPECT_EQ(w.At(1), QRect(10, 10, 20, 20));
  // A missing control is computed, not moved; centres and unknown kinds.
  static const LayoutRule more[] = {
      {7, {1, 0, 5}, {1, 0, 6}, {9, 0, 0}, {4, 0, 0}},
      {2, {1, 7, 1}, {1, 7, 2}, {3, 0, 0}, {4, 0, 0}},
  };
  // Init takes the window's current size as the starting one, so the size is put back first.
  w.window.resize(200, 100);
  ASSERT_TRUE(w.layout.Init(&w.window, nullptr, more, 2));
  w.window.resize(201, 101);
  w.layout.Apply();
  LayoutEdges seven;
  ASSERT_TRUE(w.layout.GetComputedRect(7, seven));
  // Edges 5 and 6 are the window's centres. 200 / 2 and 201 / 2 both give 100 in whole numbers, so
  // nothing shifts; the missing control starts from an empty rectangle and the unknown kind 9
  // leaves 0.
  EXPECT_EQ(seven, (LayoutEdges{0, 0, 0, 0}));
  // Control 2 follows control 7, which has no widget but still has computed edges to refer to; as
  // those did not move, neither does this one.
  EXPECT_EQ(w.At(2), QRect(50, 10, 20, 20));
}

}  // namespace
