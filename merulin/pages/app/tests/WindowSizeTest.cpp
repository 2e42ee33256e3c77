// The main window on a notebook screen of 1366 × 768 with a panel of 40 px:
// the window can be given 1366 × 728 (its frame included), and then every
// command of the main page, the layer table with its buttons,
// "Randbedingungen ...", and the status bar can be reached: the status bar
// is in view, and every command is, whole and not covered by another part
// of the window, once the view has scrolled to it; in view and in edit
// mode, on every tab of the view. The picture of the window is kept for a
// person to look at (screenshots/main-window-1366x728.png, and scrolled to
// the end main-window-1366x728-scrolled.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "StagedProgramFolder.h"
#include "app/CVokApp.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "hmqt/XStatusBar.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokView.h"
#include "shell/COOExToolBar.h"
#include "shell/CMainFrame.h"
#include "testsupport/Environment.h"

// The sanitizer's options for the web engine are set once for this test
// program (RoadTest.cpp).

namespace {

using merulin::CVokFormMainDlg;

// The notebook's screen less its panel.
const QSize kScreen(1366, 728);

class WindowSize : public ::testing::Test, protected merulin::test::ProgramInProcess {
 protected:
  void SetUp() override {
    StageProgram("MerulinWindowSizeTest", "GERMANY");
    hmqt::Runners r = ProgramRunners();
    r.execDialog = [this](QDialog& d) {
      d.show();
      return AnswerDialog(d);
    };
    // "Bauteil speichern?" when the new element is left: No.
    r.question = [](QWidget*, const std::string&, const std::string&, QMessageBox::StandardButtons buttons,
                    QMessageBox::StandardButton) { return buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok; };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
  }
  void TearDown() override { ClearProgram(); }

  // Where the widget lies in the window, or why it cannot be seen there:
  // the widget must lie whole inside each of its parents, up to the window.
  static std::string Outside(QWidget& window, QWidget* w, const std::string& name) {
    if (!w) return name + ": missing";
    if (!w->isVisibleTo(&window)) return name + ": hidden";
    const QRect at(w->mapTo(&window, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      const QRect inside(p->mapTo(&window, QPoint(0, 0)), p->size());
      if (at.isEmpty() || !inside.contains(at))
        return name + ": at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " " +
               std::to_string(at.width()) + "x" + std::to_string(at.height()) + " outside its parent " +
               p->metaObject()->className() + " at " + std::to_string(inside.x()) + "," +
               std::to_string(inside.y()) + " " + std::to_string(inside.width()) + "x" +
               std::to_string(inside.height());
      if (p == &window) break;
    }
    return {};
  }
};

TEST_F(WindowSize, EveryCommandIsWithinAWindowOf1366By728) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app, {}, kScreen);
  ASSERT_NE(page, nullptr);
  CMainFrame& frame = *app.MainFrame();
  frame.show();
  // The frame as the window manager sizes it: the title bar and borders
  // (where there is a window manager) are part of the 728 px.
  const QSize decoration = frame.frameGeometry().size() - frame.size();
  frame.resize(kScreen - decoration);
  QApplication::processEvents();
  QTest::qWait(50);
  EXPECT_LE(frame.minimumSize().width() + decoration.width(), kScreen.width());
  EXPECT_LE(frame.minimumSize().height() + decoration.height(), kScreen.height());
  EXPECT_LE(frame.frameGeometry().width(), kScreen.width());
  EXPECT_LE(frame.frameGeometry().height(), kScreen.height());

  // The main page's commands: the element commands, the layer table and
  // its buttons, the view's buttons, the status bar.
  const int commands[] = {1011, 1008, 1000, 1001, 1002, 1037, 1038, 1003, 1521, 1522, 1523, 1524,
                          994,  936,  937,  941,  945,  942,  944,  1525, 943};
  QScrollArea* area = view->PageArea();
  ASSERT_NE(area, nullptr);
  // The view scrolls to the widget (as the focus moving to it does), which
  // then lies whole in the visible part of the view.
  auto reach = [&](QWidget* w, const std::string& name) {
    if (w && w->isVisibleTo(&frame)) area->ensureWidgetVisible(w, 0, 0);
    QApplication::processEvents();
    return Outside(frame, w, name);
  };
  auto check = [&](const std::string& when) {
    QApplication::processEvents();
    if (std::string fault = Outside(frame, frame.StatusBar(), "status bar"); !fault.empty())
      ADD_FAILURE() << when << ": " << fault;
    for (int id : commands)
      if (std::string fault = reach(page->Control<QWidget>(id), "control " + std::to_string(id)); !fault.empty())
        ADD_FAILURE() << when << ": " << fault;
    for (const auto& [w, name] : {std::pair<QWidget*, std::string>{page->LayerTabs(), "layer table"},
                                  {page->ListTabs(), "element list"}})
      if (std::string fault = reach(w, name); !fault.empty()) ADD_FAILURE() << when << ": " << fault;
    // The layer table keeps room for its tab row and some rows.
    EXPECT_GE(page->LayerTabs()->height(), 120) << when;
    area->verticalScrollBar()->setValue(0);
    area->horizontalScrollBar()->setValue(0);
  };
  check("view mode");
  page->Control<QPushButton>(1000)->click();  // "Neues Bauteil": edit mode
  QApplication::processEvents();
  ASSERT_EQ(page->Mode(), 2);
  check("edit mode");

  // Every page of the view has its layout's size (its parts do not
  // overlap) and can be scrolled to whole: its bottom right corner and then
  // its top left corner come into view.
  for (int tab = 0; tab < view->Tabs()->GetItemCount(); ++tab) {
    if (!view->Tabs()->IsTabEnabled(tab)) continue;
    view->Tabs()->SelectTab(tab);
    QApplication::processEvents();
    QWidget* shown = view->PageWidget(tab);
    ASSERT_NE(shown, nullptr);
    const QPoint corner = shown->mapTo(view->Tabs(), QPoint(shown->width(), shown->height()));
    area->ensureVisible(corner.x(), corner.y(), 0, 0);
    QApplication::processEvents();
    const QPoint seen = view->Tabs()->mapTo(area->viewport(), corner);
    EXPECT_TRUE(area->viewport()->rect().adjusted(0, 0, 1, 1).contains(seen))
        << "page " << tab << ": its corner cannot be scrolled into view";
    area->verticalScrollBar()->setValue(0);
    area->horizontalScrollBar()->setValue(0);
    QApplication::processEvents();
    const QPoint origin = shown->mapTo(area->viewport(), QPoint(0, 0));
    EXPECT_TRUE(area->viewport()->rect().contains(origin)) << "page " << tab;
    if (std::string fault = Outside(frame, area, "page area"); !fault.empty()) ADD_FAILURE() << fault;
    const QSize needs = shown->minimumSize().expandedTo(shown->minimumSizeHint());
    EXPECT_LE(needs.height(), shown->height()) << "page " << tab;
    EXPECT_LE(needs.width(), shown->width()) << "page " << tab;
  }
  view->Tabs()->SelectTab(0);
  QApplication::processEvents();

  // The picture as the user sees it: not blank.
  const QImage shot = frame.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  QSet<QRgb> colours;
  for (int y = 0; y < shot.height(); y += 4)
    for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
  EXPECT_GE(colours.size(), 20) << "the window's picture is blank";
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  EXPECT_TRUE(shot.save(shots + "/main-window-1366x728.png"));
  // And scrolled to the end: the layer buttons and the element view's.
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_TRUE(frame.grab().save(shots + "/main-window-1366x728-scrolled.png"));
  area->verticalScrollBar()->setValue(0);
  page->Control<QPushButton>(1011)->click();  // "Abbrechen"
  app.GetDocument()->SetModifiedFlag(false);
  app.ExitInstance();
}

// The main page's commands: the element commands, the layer table's
// buttons, the view's buttons.
const int kCommands[] = {1011, 1008, 1000, 1001, 1002, 1037, 1038, 1003, 1521, 1522, 1523,
                         1524, 994,  936,  937,  941,  945,  942,  944,  1525, 943};

// A screen of 1400 × 1000 less a panel of 40 px: the window starts large
// enough for the whole main page, which needs no scrolling then; on the
// notebook's screen the start stays within the work area.
TEST_F(WindowSize, StartsLargeEnoughForTheWholePageWhereTheScreenAllows) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app, {}, kScreen);
  ASSERT_NE(page, nullptr);
  CMainFrame& frame = *app.MainFrame();
  const QRect large(0, 0, 1400, 960);
  const QSize start = frame.StartSize(large);
  EXPECT_LE(start.width(), large.width());
  EXPECT_LE(start.height(), large.height());
  frame.resize(start);
  frame.show();
  QApplication::processEvents();
  QTest::qWait(50);
  QScrollArea* area = view->PageArea();
  EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << start.width() << " x " << start.height();
  EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << start.width() << " x " << start.height();
  for (int id : kCommands)
    if (std::string fault = Outside(frame, page->Control<QWidget>(id), "control " + std::to_string(id));
        !fault.empty())
      ADD_FAILURE() << fault;
  const QSize decoration = frame.frameGeometry().size() - frame.size();
  const QSize small = frame.StartSize(QRect(QPoint(0, 0), kScreen)) + decoration;
  EXPECT_LE(small.width(), kScreen.width());
  EXPECT_LE(small.height(), kScreen.height());
  app.GetDocument()->SetModifiedFlag(false);
  app.ExitInstance();
}

// The program on the notebook's screen with a new wall of a shipped
// structure, shown (not edited): the view scrolls.
class ShownWall : public WindowSize {
 protected:
  CVokFormMainDlg* StartWithWall(CVokApp& app) {
    CVokFormMainDlg* page = Start(app, {}, kScreen);
    if (!page) return nullptr;
    CMainFrame& frame = *app.MainFrame();
    frame.show();
    frame.resize(kScreen - (frame.frameGeometry().size() - frame.size()));
    QApplication::setActiveWindow(&frame);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
    page->Control<QPushButton>(1000)->click();  // "Neues Bauteil"
    QApplication::processEvents();
    EXPECT_EQ(page->Mode(), 2);
    EXPECT_TRUE(page->Control<guikit::CZelComboBox>(310)->SelectKey(QString::fromUtf8("Außenwände Mauerwerk")));
    page->OnSelchangeListgroups();
    EXPECT_TRUE(page->Control<guikit::CZelComboBox>(307)->SelectKey(
        QString::fromUtf8("Ziegel 24 cm mit WDVS Mineralwolle 14 cm")));
    page->OnSelchangeListstructures();
    page->Control<QPushButton>(1008)->click();  // "Speichern"
    QApplication::processEvents();
    EXPECT_EQ(page->Mode(), 1) << (messages.empty() ? "" : messages.back());
    return page;
  }
};

// The view stays where the user scrolled it when a dialog opened from the
// page closes and after a save: the next click lands where the user aims.
TEST_F(ShownWall, TheViewKeepsItsScrollPositionAcrossDialogsAndSaves) {
  CVokApp app(folder);
  CVokFormMainDlg* page = StartWithWall(app);
  ASSERT_NE(page, nullptr);
  CMainFrame& frame = *app.MainFrame();
  QScrollBar* bar = view->PageArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  int dialogs = 0;
  other = [&](QDialog&) {
    ++dialogs;
    return int(QDialog::Rejected);
  };
  // "Bauteil speichern?": Ja; the catalogue's name.
  hmqt::Runners r = hmqt::CurrentRunners();
  r.question = [](QWidget*, const std::string&, const std::string&, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton) { return buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok; };
  r.chooseFile = [this](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> {
    return folder + "Katalog.vep";
  };
  hmqt::ScopedRunners scoped(r);
  auto button = [&](int id) { return page->Control<QPushButton>(id); };
  // Clicked with the mouse, as a user does: the button takes the focus.
  auto click = [&](int id) {
    EXPECT_TRUE(button(id)->isEnabled()) << id;
    QTest::mouseClick(button(id), Qt::LeftButton);
  };
  auto toolbarSave = [&] {
    QTest::mouseClick(frame.ToolBar()->widgetForAction(frame.ToolBar()->Button(CMainFrame::ID_FILE_SAVE)),
                      Qt::LeftButton);
  };
  const struct Step {
    const char* what;
    int mode;          // the page's mode before
    int scroll;        // 0: the top, 1: half way
    int focus;         // the control that has the focus before, 0: none
    std::function<void()> act;
    int after;         // the page's mode after
  } steps[] = {
      {"\"Randbedingungen ...\" clicked and closed", 1, 1, 0, [&] { click(944); }, 1},
      {"\"Bearbeiten\" clicked", 1, 1, 0, [&] { click(1008); }, 2},
      {"\"Randbedingungen ...\" clicked and closed while editing", 2, 1, 0, [&] { click(944); }, 2},
      {"\"Speichern\" clicked", 2, 1, 0, [&] { click(1008); }, 1},
      {"\"Erweitert ...\" clicked and closed", 1, 1, 0, [&] { click(943); }, 1},
      // The description typed, then saved with the toolbar: the description
      // greys while it has the focus.
      {"the toolbar's \"Katalog Speichern\" after typing the description", 2, 0, 594, toolbarSave, 1},
      {"the same half way down", 2, 1, 594, toolbarSave, 1},
      // "Neues Bauteil" with the keyboard: it greys while it has the focus.
      {"\"Neues Bauteil\" with the space bar and its dialog closed",
       1, 0, 1000, [&] { QTest::keyClick(button(1000), Qt::Key_Space); }, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (page->Mode() != step.mode) button(1008)->click();  // "Bearbeiten" / "Speichern"
    QApplication::processEvents();
    ASSERT_EQ(page->Mode(), step.mode);
    if (step.focus) page->Control<QWidget>(step.focus)->setFocus(Qt::TabFocusReason);
    bar->setValue(step.scroll ? bar->maximum() / 2 : 0);
    QApplication::processEvents();
    const int before = bar->value();
    step.act();
    QApplication::processEvents();
    QTest::qWait(20);
    EXPECT_EQ(page->Mode(), step.after);
    EXPECT_EQ(bar->value(), before);
  }
  EXPECT_GE(dialogs, 3);
  button(1011)->click();  // "Abbrechen"
  QApplication::processEvents();
  // Tab still brings the next control into view.
  bar->setValue(0);
  button(1011)->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  for (int i = 0; i < 40 && bar->value() == 0; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_GT(bar->value(), 0);
  app.GetDocument()->SetModifiedFlag(false);
  app.ExitInstance();
}

// Ctrl+Tab and Ctrl+Shift+Tab step through the three main tabs, round,
// from wherever the focus is in the window; while an element is edited
// only the first tab can be chosen.
TEST_F(ShownWall, CtrlTabStepsThroughTheMainTabs) {
  CVokApp app(folder);
  CVokFormMainDlg* page = StartWithWall(app);
  ASSERT_NE(page, nullptr);
  guikit::CXTabCtrl* tabs = view->Tabs();
  ASSERT_EQ(tabs->GetItemCount(), 3);
  page->Control<QPushButton>(1011)->setFocus(Qt::OtherFocusReason);
  auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The keys reach the main window's focus widget (the window stays the
    // active one, as under a window manager).
    CMainFrame* frame = app.MainFrame();
    if (QApplication::activeWindow() != frame) QApplication::setActiveWindow(frame);
    QWidget* focus = frame->focusWidget();
    QTest::keyClick(focus ? focus : frame, key, modifiers);
    QApplication::processEvents();
    return tabs->GetCurSel();
  };
  std::vector<int> forward, backward;
  for (int i = 0; i < 3; ++i) forward.push_back(press(Qt::Key_Tab, Qt::ControlModifier));
  for (int i = 0; i < 3; ++i) backward.push_back(press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(forward, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(backward, (std::vector<int>{2, 1, 0}));
  // The focus on the tab control, which shows it on the chosen tab.
  EXPECT_EQ(app.MainFrame()->focusWidget(), tabs);
  page->Control<QPushButton>(1008)->click();  // "Bearbeiten": the other tabs locked
  QApplication::processEvents();
  ASSERT_EQ(page->Mode(), 2);
  EXPECT_EQ(press(Qt::Key_Tab, Qt::ControlModifier), 0);
  EXPECT_EQ(press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier), 0);
  page->Control<QPushButton>(1011)->click();  // "Abbrechen"
  app.GetDocument()->SetModifiedFlag(false);
  app.ExitInstance();
}

}  // namespace
