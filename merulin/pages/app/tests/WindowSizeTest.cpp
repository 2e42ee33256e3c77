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

#include <string>

#include "StagedProgramFolder.h"
#include "app/CVokApp.h"
#include "guikit/CXTabCtrl.h"
#include "hmqt/XStatusBar.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokView.h"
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

}  // namespace
