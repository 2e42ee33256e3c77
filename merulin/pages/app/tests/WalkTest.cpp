// The main program walked as a user clicks through it, in each country:
// with a loaded catalogue holding a wall, a slab floor and a roof, every
// enabled command of the menu and the toolbar, every entry of the view
// menus of the main page, the comparison page and the zoom dialog, the
// page buttons that open dialogs, every tab of the view and of each dialog.
// Each dialog is looked at (testsupport/Layout.h) and closed with Cancel,
// and where OK changes nothing harmful once more with OK. Pass: no crash,
// no sanitizer report, no dialog left open, no layout fault, and none of
// it counts as a change of the catalogue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWebEnginePage>

#include <QWindow>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "PagesTestSupport.h"
#include "app/CVokApp.h"
#include "StagedProgramFolder.h"
#include "app/CVokDoc.h"
#include "app/CZelSplash.h"
#include "hmqt/Runners.h"
#include "pages/ApplicationView.h"
#include "pages/CTabKatalogDlg.h"
#include "pages/CVokFormCompareDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokReportPage.h"
#include "pages/CVokView.h"
#include "pages/CZoomDlg.h"
#include "layers/CMaterialListDlg.h"
#include "layers/CUValuesDlg.h"
#include "layers/ComValues.h"
#include "layers/CWallstructureLayerDlg.h"
#include "guikit/CListCtrlEx.h"
#include "guikit/CPatternEdit.h"
#include "com/Variant.h"
#include "reports/CBasicSettingsDlg.h"
#include "reports/CProjectPropertiesDlg.h"
#include "reports/DispatchCall.h"
#include "reports/CVokFormReportDlg.h"
#include "app/CStartupDlg.h"
#include "presetto.h"
#include "quadrel.h"
#include "tabulo.h"
#include "guikit/Strings.h"
#include "shell/CMainFrame.h"
#include "testsupport/Environment.h"
#include "testsupport/Layout.h"
#include "guikit/AppProfile.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "guikit/CZelPopupMenu.h"
#include "testsupport/Wait.h"

using guikit::AppProfile;
using guikit::CDropMenuButton;
using guikit::CPatternEdit;
using guikit::CXTabCtrl;
using guikit::CZelComboBox;
using guikit::CZelPopupMenu;
using guikit::LoadString;

// The sanitizer's options for the web engine are set once for this test
// program (RoadTest.cpp).

namespace {

using merulin::CVokFormMainDlg;

// How a dialog is closed: with Cancel, or once with Cancel and once more
// with OK where OK changes nothing harmful.
enum class Close { Cancel, CancelThenOk };

// The commands of the menu and the toolbar in the order the walk takes
// them, with what each does. The last ones end the loaded catalogue.
struct FrameCommand {
  int id;
  const char* does;
  Close close;
  int times;  // a toggle runs twice, so that it ends as it began
};
const FrameCommand kFrameCommands[] = {
    {CMainFrame::ID_FILE_SAVE, "saves the loaded catalogue under its name", Close::Cancel, 1},
    {CMainFrame::ID_FILE_SAVE_AS, "asks for a file name (cancelled, then the same name)", Close::CancelThenOk, 1},
    {CMainFrame::ID_FILE_MRU, "opens the most recent file: the loaded catalogue again", Close::Cancel, 1},
    // OK without a project name asks for one and keeps the dialog.
    {CMainFrame::ID_KATALOGEIGENSCHAFTEN, "the catalogue's data", Close::Cancel, 1},
    {CMainFrame::ID_GRUNDEINSTELLUNGEN, "the basic settings (OK keeps the country)", Close::CancelThenOk, 1},
    {CMainFrame::ID_VIEW_TOOLBAR, "hides and shows the toolbar", Close::Cancel, 2},
    {CMainFrame::ID_KLEINE_SYMBOLE, "small and large symbols", Close::Cancel, 2},
    {CMainFrame::ID_VIEW_STATUS_BAR, "hides and shows the status bar", Close::Cancel, 2},
    {CMainFrame::ID_ADRESSEN, "the address book", Close::Cancel, 1},
    {CMainFrame::ID_MATERIALDATEN, "the material catalogue", Close::Cancel, 1},
    {CMainFrame::ID_BAUTEILE, "the element catalogue", Close::Cancel, 1},
    {CMainFrame::ID_TEXTUREN, "the textures", Close::Cancel, 1},
    {CMainFrame::ID_HILFE, "opens the help document with the desktop", Close::Cancel, 1},
    {CMainFrame::ID_APP_ABOUT, "the program's version", Close::CancelThenOk, 1},
    // The report tab's commands are taken on that tab (kReportCommands).
    {CMainFrame::ID_FILE_OPEN, "the start dialog (cancelled)", Close::Cancel, 1},
    {CMainFrame::ID_FILE_NEW, "a new, empty catalogue", Close::Cancel, 1},
    {CMainFrame::ID_APP_EXIT, "closes the main window", Close::Cancel, 1},
};
// Enabled only on the report tab with a report shown.
const FrameCommand kReportCommands[] = {
    {CMainFrame::ID_FILE_PRINT, "the print dialog (cancelled)", Close::Cancel, 1},
    {CMainFrame::ID_PREVIEW, "the print preview", Close::Cancel, 1},
    {CMainFrame::ID_EXPORT, "asks for the export file (cancelled)", Close::Cancel, 1},
};
// Never enabled in the walk: the updater is not in the test's program
// folder (it would end the program).
const int kDisabledCommands[] = {CMainFrame::ID_START_UPDATER};

// Layout faults known and not yet mended (the start of the fault's text):
// they are shown, not failed. None at present.
const std::array<const char*, 0> kKnownFaults{};

// The elements of the catalogue: list tab of the main page, kind, name.
struct Element {
  int list;
  const char* kind;
  const char* name;
};
const Element kElements[] = {{0, "wall", "AW1"}, {1, "ceiling", "DE1"}, {2, "roof", "DA1"}};

// The main page's buttons that open a dialog or a question, in view mode
// and (after "Bearbeiten") in edit mode.
struct PageButton {
  int id;
  const char* opens;
  Close close;
};
const PageButton kViewButtons[] = {
    {1037, "the U-value details", Close::CancelThenOk},
    {1038, "the moisture details", Close::CancelThenOk},
    {944, "the boundary conditions", Close::CancelThenOk},
    {1525, "the zoom dialog with its own view menu", Close::CancelThenOk},
    {943, "the extended settings", Close::Cancel},
    {1000, "the new element's kind and usage", Close::Cancel},
    {1002, "the delete question (cancelled)", Close::Cancel},
};
const PageButton kEditButtons[] = {
    {941, "a new structure's name", Close::Cancel},
    {945, "the copied structure's name", Close::Cancel},
    {942, "the delete question (cancelled)", Close::Cancel},
    {944, "the boundary conditions", Close::Cancel},
    {1525, "the zoom dialog in edit mode", Close::Cancel},
};

// The view menu's commands: every entry of menu 1122.
std::vector<int> ViewCommands() {
  std::vector<int> ids;
  for (const auto& [id, text] : CDropMenuButton::MenuResource(merulin::kViewMenu))
    if (id) ids.push_back(id);
  return ids;
}

class Walk : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinWalkTest");
    folder = merulin::test::StagedProgramFolder();
    hmqt::Profile profile = AppProfile();
    profile.RemoveSection("Recent File List");
    profile.SetString("UserSettings", "SimCountry", GetParam());
    profile.SetDword("UserSettings", "FreshetInterval", 0);
    merulin::InstallApplicationView();
    hmqt::Runners r;
    r.execDialog = [this](QDialog& d) { return Dialog(d); };
    r.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons buttons,
                        QMessageBox::StandardButton) {
      seen.push_back("question: " + text);
      if (discardChanges && (buttons & QMessageBox::No)) return QMessageBox::No;
      for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort})
        if (buttons & b) return b;
      return QMessageBox::NoButton;
    };
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      seen.push_back("message: " + text);
    };
    r.print = [this](QWidget*, QPrinter&) {
      seen.push_back("print dialog");
      return false;
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice& c) -> std::optional<std::string> {
      seen.push_back("file chooser: " + c.caption);
      return std::exchange(fileName, std::nullopt);
    };
    r.chooseColor = [](QWidget*, unsigned long) -> std::optional<unsigned long> { return std::nullopt; };
    r.openWithDesktop = [this](const std::string& path) {
      seen.push_back("desktop opens " + path);
      return true;
    };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
    tracker = CZelPopupMenu::Tracker();
    CZelPopupMenu::Tracker() = [this](QMenu& menu, const QPoint&) {
      for (QAction* a : menu.actions())
        if (a->data().toInt() == chosenEntry) return chosenEntry;
      ADD_FAILURE() << "the menu has no entry " << chosenEntry;
      return 0;
    };
  }
  void TearDown() override {
    CZelPopupMenu::Tracker() = tracker;
    runners.reset();
    CVokApp::ViewMaker() = nullptr;
    com::SetProgramFolder("");
    AppProfile().RemoveSection("UserSettings");
  }

  // A modal dialog as the walk meets it: looked at, its tabs switched, the
  // zoom dialog's view menu walked; closed as the current step says.
  int Dialog(QDialog& d) {
    d.show();
    seen.push_back("dialog: " + d.windowTitle().toStdString());
    Look(d, "dialog \"" + d.windowTitle().toStdString() + "\"", true);
    // The dialog fits a notebook's screen of 1366 x 768 less a panel of
    // 40 px: as it opens, and at the least size it can be given.
    for (const QSize& size : {d.frameGeometry().size(), d.minimumSize().expandedTo(d.minimumSizeHint())})
      if (size.width() > 1366 || size.height() > 728)
        faults.insert("dialog \"" + d.windowTitle().toStdString() + "\": " + std::to_string(size.width()) + "x" +
                      std::to_string(size.height()) + " does not fit a screen of 1366 x 728");
    SwitchTabs(d, "dialog \"" + d.windowTitle().toStdString() + "\"");
    if (auto* zoom = dynamic_cast<merulin::CZoomDlg*>(&d)) WalkViewMenu(*zoom, "zoom dialog");
    const bool ok = closeWithOk;
    const char* button = ok ? "1" : "2";
    if (auto* b = d.findChild<QPushButton*>(button); b && b->isVisible() && b->isEnabled())
      b->click();
    else if (ok)
      d.accept();
    else
      d.reject();
    if (d.isVisible()) {
      ADD_FAILURE() << "the dialog \"" << d.windowTitle().toStdString() << "\" stays open after "
                    << (ok ? "OK" : "Cancel") << Seen();
      d.hide();
      return QDialog::Rejected;
    }
    return d.result();
  }

  // Each layout fault with where the walk was.
  void Look(QWidget& w, const std::string& where, bool sizes) {
    for (const std::string& f : sizes ? testsupport::LayoutFaultsAtSizes(w) : testsupport::LayoutFaults(w))
      faults.insert(where + ": " + f);
  }

  // Every tab of every tab control inside w, looked at, then the first.
  void SwitchTabs(QWidget& w, const std::string& where) {
    for (auto* tabs : w.findChildren<QTabWidget*>()) {
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        Look(w, where + " tab \"" + tabs->tabText(i).toStdString() + "\"", false);
      }
      tabs->setCurrentIndex(0);
    }
    // The program's own tab control has no meta-object of its own.
    for (QWidget* child : w.findChildren<QWidget*>()) {
      auto* tabs = dynamic_cast<CXTabCtrl*>(child);
      if (!tabs || !tabs->isVisibleTo(&w)) continue;
      const int was = tabs->GetCurSel();
      for (int i = 0; i < tabs->GetItemCount(); ++i) {
        if (!tabs->IsTabEnabled(i)) continue;
        tabs->SelectTab(i);
        Look(w, where + " tab \"" + tabs->GetTabText(i).toStdString() + "\"", false);
      }
      if (was >= 0) tabs->SelectTab(was);
    }
  }

  // Every entry of the view menu behind the page's button 1003.
  template <class Page>
  void WalkViewMenu(Page& page, const std::string& where) {
    auto* button = page.template findChild<QPushButton*>("1003");
    ASSERT_NE(button, nullptr) << where;
    for (int entry : ViewCommands()) {
      chosenEntry = entry;
      button->click();
      QApplication::processEvents();
      Look(page, where + " view " + std::to_string(entry), false);
    }
    chosenEntry = ViewCommands().front();
    button->click();
  }

  // Runs a command as the menu does, and as its toolbar button does when
  // it has one; OK the second time where the table says so.
  void Run(const FrameCommand& c) {
    CMainFrame& frame = *app->MainFrame();
    frame.UpdateCommandStates();  // as when the user opens the menu
    std::vector<QAction*> actions{frame.Action(c.id)};
    for (QAction* a : frame.ToolBar()->actions())
      if (a->objectName().toInt() == c.id && a != actions.front()) actions.push_back(a);
    for (QAction* a : actions) {
      if (!a) continue;
      ASSERT_TRUE(a->isEnabled()) << c.does;
      for (int pass = 0; pass < (c.close == Close::CancelThenOk ? 2 : 1); ++pass)
        for (int time = 0; time < c.times; ++time) {
          closeWithOk = pass == 1;
          if (c.id == CMainFrame::ID_FILE_SAVE_AS && pass == 1)
            fileName = catalogue;  // OK saves over the catalogue's own file
          a->trigger();
          QApplication::processEvents();
          NothingLeftOpen(c.does);
          Unchanged(std::string(c.does) + (closeWithOk ? " (OK)" : " (Cancel)"));
        }
      done.insert(c.id);
    }
    closeWithOk = false;
  }

  // Looking, Cancel and an OK that changes nothing leave the catalogue
  // unchanged: File, New and Exit do not ask to save it. The flag is
  // cleared after a fault so that each step is judged on its own.
  void Unchanged(const std::string& after) {
    CVokDoc* doc = app ? app->GetDocument() : nullptr;
    if (!doc || !doc->IsModified()) return;
    ADD_FAILURE() << "the catalogue counts as changed after " << after;
    doc->SetModifiedFlag(false);
  }

  void NothingLeftOpen(const std::string& after) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w == app->MainFrame() || qobject_cast<QMenu*>(w) || w->inherits("CZelSplashWnd"))
        continue;
      ADD_FAILURE() << Name(*w) << " left open after " << after;
      w->close();
    }
  }
  std::string Seen() const {
    std::string all;
    for (const std::string& s : seen) all += "\n  " + s;
    return all;
  }
  static std::string Name(QWidget& w) {
    return std::string(w.metaObject()->className()) + " \"" + w.windowTitle().toStdString() + "\"";
  }

  // An element of a catalogue the walk makes: kind, name, Rsi, Rse and the
  // main section's layers.
  struct MadeElement {
    const char* kind;
    const char* name;
    double rsi, rse;
    std::vector<pagestest::ModelLayerSpec> layers;
  };

  // A catalogue of those elements in the program folder, saved as a
  // user's file ("Speichern unter").
  std::string MakeCatalogue(const std::string& name, const std::vector<MadeElement>& elements) {
    const std::string file = folder + name;
    CVokApp maker(folder);
    hmqt::Runners start;
    start.execDialog = [](QDialog& d) { return d.reject(), d.result(); };
    hmqt::ScopedRunners scoped(start);
    EXPECT_TRUE(maker.InitInstance({}));
    CVokDoc& doc = *maker.GetDocument();
    for (const MadeElement& e : elements) {
      EXPECT_TRUE(doc.NewCfg(e.kind, "AW", e.name, e.rsi, e.rse)) << e.name;
      com::ComPtr<IDispatch> disp;
      disp.Attach(doc.GetElementPtr(e.name));
      com::ComPtr<IZelElementCfg> element;
      EXPECT_EQ(disp.As(element), S_OK) << e.name;
      if (!element) continue;
      com::ComPtr<IZelMaterialLayerSet> set;
      EXPECT_EQ(element->get_MaterialLayerSet(set.GetAddressOf()), S_OK);
      pagestest::AddModelLayers(set.get(), e.layers);
    }
    fileName = file;
    maker.MainFrame()->RunCommand(CMainFrame::ID_FILE_SAVE_AS);
    EXPECT_TRUE(std::filesystem::exists(file));
    maker.ExitInstance();
    return file;
  }

  // A catalogue with the three elements, saved and opened again from the
  // command line as a user's file.
  std::string MakeCatalogue() {
    std::vector<MadeElement> elements;
    for (const Element& e : kElements)
      elements.push_back({e.kind, e.name, 0.13, 0.04,
                          {{"Putz", 0.015, 0.7, 10, 0, 0, 1, "", "Putz", 1800},
                           {"Ziegel", 0.175, 0.5, 5, 10, 0.2, 3, "", "Ziegel", 1400},
                           {"Mineralwolle", 0.12, 0.04, 1, 0, 0, 5, "", "Dämmstoffe", 30}}});
    return MakeCatalogue("Rundgang.vep", elements);
  }

  // The program started on a catalogue file, the splash clicked away; its
  // main window's view (null when the start failed).
  merulin::CVokView* StartOn(const std::string& file) {
    app = std::make_unique<CVokApp>(folder);
    if (!app->InitInstance({QString::fromStdString(file)})) {
      ADD_FAILURE() << "the program did not start on " << file;
      return nullptr;
    }
    if (QPointer<CZelSplashWnd> splash = app->Splash()) QTest::mouseClick(splash.data(), Qt::LeftButton);
    QApplication::processEvents();
    return dynamic_cast<merulin::CVokView*>(app->MainFrame()->centralWidget());
  }

  // The program started on the walk's catalogue.
  merulin::CVokView* StartOnTheCatalogue() {
    const std::string file = catalogue = MakeCatalogue();
    if (HasFailure()) return nullptr;
    return StartOn(file);
  }

  std::string folder, catalogue;
  std::unique_ptr<CVokApp> app;
  std::optional<std::string> fileName;
  bool closeWithOk = false;
  bool discardChanges = false;  // the save question answered No, else Cancel
  int chosenEntry = 0;
  std::vector<std::string> seen;
  std::set<std::string> faults;
  std::set<int> done;
  std::unique_ptr<hmqt::ScopedRunners> runners;
  std::function<int(QMenu&, const QPoint&)> tracker;
};

TEST_P(Walk, EveryCommandViewDialogAndTab) {
  auto* view = StartOnTheCatalogue();
  ASSERT_FALSE(HasFailure());
  ASSERT_NE(view, nullptr);
  CMainFrame& frame = *app->MainFrame();
  auto* page = dynamic_cast<CVokFormMainDlg*>(view->PageWidget(0));
  ASSERT_NE(page, nullptr);
  NothingLeftOpen("the start");
  Unchanged("the start");
  Look(frame, "main window", true);

  // The commands the menu and the toolbar offer with the catalogue loaded.
  std::set<int> offered;
  frame.UpdateCommandStates();
  for (QAction* menu : frame.menuBar()->actions())
    if (menu->menu())
      for (QAction* a : menu->menu()->actions())
        if (!a->isSeparator() && a->isVisible() && a->isEnabled()) offered.insert(a->objectName().toInt());
  for (QAction* a : frame.ToolBar()->actions())
    if (!a->isSeparator() && a->isEnabled() && a->objectName().toInt()) offered.insert(a->objectName().toInt());

  // The commands that leave the catalogue loaded.
  for (const FrameCommand& c : kFrameCommands)
    if (c.id != CMainFrame::ID_FILE_OPEN && c.id != CMainFrame::ID_FILE_NEW && c.id != CMainFrame::ID_APP_EXIT)
      Run(c);
  EXPECT_EQ(view->Document().GetPathName(), catalogue);

  // The main page: each element, each view, each button's dialog.
  for (const Element& e : kElements) {
    SCOPED_TRACE(e.name);
    ASSERT_NE(page->List(e.list), nullptr);
    page->ListTabs()->SelectTab(e.list);
    ASSERT_TRUE(page->List(e.list)->SetSelectedConfig(e.name));
    page->ShowElement(e.name, 1);
    ASSERT_EQ(page->Mode(), 1);
    Unchanged(std::string("showing ") + e.name);
    Look(*page, std::string("main page ") + e.name, false);
    SwitchTabs(*page, std::string("main page ") + e.name);
    Unchanged(std::string("the tabs of ") + e.name);
    WalkViewMenu(*page, std::string("main page ") + e.name);
    Unchanged(std::string("the view menu of ") + e.name);
    for (const PageButton& b : kViewButtons) {
      auto* button = page->Control<QPushButton>(b.id);
      ASSERT_NE(button, nullptr) << b.opens;
      for (int pass = 0; pass < (b.close == Close::CancelThenOk ? 2 : 1); ++pass) {
        closeWithOk = pass == 1;
        if (button->isEnabled()) button->click();
        QApplication::processEvents();
        NothingLeftOpen(b.opens);
        Unchanged(std::string(b.opens) + (closeWithOk ? " (OK) of " : " (Cancel) of ") + e.name);
      }
      closeWithOk = false;
    }
    page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
    ASSERT_EQ(page->Mode(), 2);
    Look(*page, std::string("main page editing ") + e.name, false);
    for (const PageButton& b : kEditButtons) {
      auto* button = page->Control<QPushButton>(b.id);
      ASSERT_NE(button, nullptr) << b.opens;
      if (button->isEnabled()) button->click();
      QApplication::processEvents();
      NothingLeftOpen(b.opens);
      Unchanged(std::string(b.opens) + " (Cancel) editing " + e.name);
    }
    page->Control<QPushButton>(1011)->click();  // "Abbrechen"
    ASSERT_EQ(page->Mode(), 1);
    Unchanged(std::string("\"Abbrechen\" editing ") + e.name);
  }

  // The comparison page and its view menu.
  CXTabCtrl& tabs = *view->Tabs();
  ASSERT_TRUE(tabs.SelectTab(1));
  Unchanged("the comparison tab");
  auto* compare = dynamic_cast<merulin::CVokFormCompareDlg*>(view->PageWidget(1));
  ASSERT_NE(compare, nullptr);
  Look(*compare, "comparison page", false);
  WalkViewMenu(*compare, "comparison page");
  if (auto* select = compare->findChild<QPushButton*>("1050"); select && select->isEnabled()) select->click();
  NothingLeftOpen("the comparison's choice");
  Unchanged("the comparison's view menu and choice");

  // The report page with a report, and its commands.
  ASSERT_TRUE(tabs.SelectTab(2));
  Unchanged("the report tab");
  auto* report = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
  ASSERT_NE(report, nullptr);
  int filled = 0;
  report->SetFilledHook([&] { ++filled; });
  auto* reports = report->findChild<CZelComboBox*>("1040");
  ASSERT_NE(reports, nullptr);
  reports->setCurrentIndex(reports->findText("Bauteilbericht"));
  report->Report().OnButtonRefresh();
  ASSERT_TRUE(testsupport::WaitFor([&] { return filled > 0; }, 60000));
  Unchanged("the element report");
  ASSERT_TRUE(testsupport::WaitFor([&] { return view->IsReportCommandEnabled(); }, 30000));
  Look(*report, "report page", false);
  for (const FrameCommand& c : kReportCommands) Run(c);
  ASSERT_TRUE(tabs.SelectTab(0));
  Unchanged("the report's commands and the main tab");

  // The commands that end the catalogue, the window last; changes are
  // not saved.
  discardChanges = true;
  for (const FrameCommand& c : kFrameCommands)
    if (c.id == CMainFrame::ID_FILE_OPEN || c.id == CMainFrame::ID_FILE_NEW) Run(c);
  Run(kFrameCommands[std::size(kFrameCommands) - 1]);
  EXPECT_FALSE(frame.isVisible()) << Seen();

  // Every one of them was taken.
  for (int id : kDisabledCommands) {
    EXPECT_FALSE(frame.IsCommandEnabled(id)) << id;
    offered.erase(id);
  }
  for (int id : offered) EXPECT_TRUE(done.count(id)) << "command " << id << " is not in the walk's table";

  std::string all;
  int count = 0;
  for (const std::string& f : faults) {
    const bool known = std::any_of(std::begin(kKnownFaults), std::end(kKnownFaults),
                                   [&](const char* k) { return f.rfind(k, 0) == 0; });
    if (known) {
      std::cout << "known layout fault: " << f << "\n";
      continue;
    }
    all += "\n" + f;
    ++count;
  }
  EXPECT_EQ(count, 0) << " layout faults:" << all;
  app->ExitInstance();
}

// The steps that counted as a change of the catalogue although they only
// look at it or store what is stored already, and the changes that do
// count.
TEST_P(Walk, LookingLeavesTheCatalogueUnchangedAndAnEditChangesIt) {
  auto* view = StartOnTheCatalogue();
  ASSERT_FALSE(HasFailure());
  ASSERT_NE(view, nullptr);
  auto* page = dynamic_cast<CVokFormMainDlg*>(view->PageWidget(0));
  auto* report = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
  ASSERT_TRUE(page && report);
  CVokDoc& doc = *app->GetDocument();
  ASSERT_FALSE(doc.IsModified());
  CXTabCtrl& tabs = *view->Tabs();
  auto* sources = report->findChild<CZelComboBox*>("1062");
  auto* invest = report->findChild<CPatternEdit*>("1463");
  ASSERT_TRUE(sources && invest);
  // The report tab is offered with an element shown.
  page->ListTabs()->SelectTab(0);
  ASSERT_TRUE(page->List(0)->SetSelectedConfig("AW1"));
  page->ShowElement("AW1", 1);
  ASSERT_FALSE(doc.IsModified());

  struct Step {
    const char* what;
    std::function<void()> run;
    bool changes;
  };
  const Step steps[] = {
      // The catalogue has no plant or economy values yet: the page stores
      // the ones it shows.
      {"the report tab shown", [&] { ASSERT_TRUE(tabs.SelectTab(2)); }, false},
      {"the main tab and the report tab again",
       [&] {
         ASSERT_TRUE(tabs.SelectTab(0));
         ASSERT_TRUE(tabs.SelectTab(2));
       },
       false},
      {"the investment typed again as it is",
       [&] {
         const QString was = invest->text();
         invest->setText("0.000");
         ASSERT_NE(invest->text(), was);
         emit invest->editingFinished();  // the field left
       },
       false},
      {"another energy source", [&] { sources->setCurrentIndex((sources->currentIndex() + 1) % sources->count()); },
       true},
      {"another investment",
       [&] {
         invest->setText("1500");
         emit invest->editingFinished();
       },
       true},
      {"a layer's thickness edited and stored",
       [&] {
         ASSERT_TRUE(tabs.SelectTab(0));
         page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
         ASSERT_EQ(page->Mode(), 2);
         ASSERT_FALSE(doc.IsModified());
         auto* layers = dynamic_cast<CWallstructureLayerDlg*>(page->LayerTabs()->GetTabWnd(0));
         ASSERT_NE(layers, nullptr);
         BOOL accepted = FALSE;
         layers->OnItemEditEndListmaterials(1, CWallstructureLayerDlg::kThickness, com::Variant(240.0), &accepted);
         double thickness = 0, lambda = 0;
         int type = 0;
         ASSERT_TRUE(layers->GetLayerValue(1, thickness, lambda, type));
         ASSERT_NEAR(thickness, 0.24, 1e-9);
         page->Control<QPushButton>(1008)->click();  // "Speichern"
         ASSERT_EQ(page->Mode(), 1) << Seen();
       },
       true},
  };
  for (const Step& step : steps) {
    doc.SetModifiedFlag(false);
    step.run();
    QApplication::processEvents();
    EXPECT_EQ(doc.IsModified(), step.changes) << step.what;
  }
  doc.SetModifiedFlag(false);
  app->ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Countries, Walk, ::testing::Values("GERMANY", "AUSTRIA"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Unsaved work of each kind, left or replaced each way, the questions
// answered each way: the catalogue file read again holds what the answer
// promised, and "Abbrechen" (or "Nein" where it keeps the work) leaves the
// program where it was.
using merulin::test::Answer;
using merulin::test::kAnswerNames;
enum class Work { Element, Area, CatalogueData, MasterData, Layers, Zoom };
enum class Way {
  Exit, WindowClose, NewCatalogue, Open, RecentFile, AnotherElement, Country, AnotherGroup, AnotherStructure,
  ZoomEsc, ZoomCloseButton, ZoomCancelButton
};
const char* const kWayNames[] = {"Beenden", "the window's close button", "Neuer Katalog", "Öffnen",
                                 "a recent file", "another element", "another country in \"Grundeinstellungen\"",
                                 "another \"Gruppe\"", "another \"Aufbau\"", "Esc",
                                 "the dialog's close button", "the dialog's \"Abbrechen\""};
struct LeaveRow {
  Work work;
  const char* what;
  std::vector<Way> ways;
  std::vector<Answer> answers;
};
const std::vector<Way> kLeavingTheCatalogue = {Way::Exit, Way::WindowClose, Way::NewCatalogue, Way::Open,
                                               Way::RecentFile};
const std::vector<Answer> kAllAnswers = {Answer::Ja, Answer::Nein, Answer::Abbrechen};
const LeaveRow kLeaveTable[] = {
    // Another country reloads the element from the country's catalogues:
    // it leaves the edit, not the catalogue.
    {Work::Element, "an element edited (\"Bearbeiten\", a new description)",
     {Way::Exit, Way::WindowClose, Way::NewCatalogue, Way::Open, Way::RecentFile, Way::AnotherElement, Way::Country},
     kAllAnswers},
    // Another catalogue structure replaces the layer pages of the element
    // being edited; the question (replace the edited layers?) has Ja and
    // Nein, and Nein puts the previous choice back.
    {Work::Layers, "a layer's thickness edited", {Way::AnotherGroup, Way::AnotherStructure},
     {Answer::Ja, Answer::Nein}},
    // "Vergrößern" while editing: its changes are taken over into the edit
    // (Ja), dropped (Nein) or kept in the open dialog (Abbrechen, then left
    // once more with Nein).
    {Work::Zoom, "a layer's thickness edited in \"Vergrößern\"",
     {Way::ZoomEsc, Way::ZoomCloseButton, Way::ZoomCancelButton}, kAllAnswers},
    // Choosing another element leaves neither the area (it is the
    // catalogue's at once) nor the catalogue: no question is due.
    {Work::Area, "the element area \"Bauteilfläche\" on the report page", kLeavingTheCatalogue, kAllAnswers},
    // The catalogue data belong to no element.
    {Work::CatalogueData, "the catalogue data (a new name)", kLeavingTheCatalogue, kAllAnswers},
    // The master-data dialog is modal: the main window cannot be left while
    // it is open. It is left by its own window close, whose question
    // (give the changes up?) has only Ja and Nein.
    {Work::MasterData, "a new material in \"Materialdaten\"", {Way::WindowClose}, {Answer::Ja, Answer::Nein}},
};

class LeaveWalk : public Walk {};

// The thickness of a row of a page's first layer tab; -1 without it.
double Thickness(const CXTabCtrl& tabs, int row) {
  auto* layers = dynamic_cast<CWallstructureLayerDlg*>(tabs.GetTabWnd(0));
  double thickness = 0, lambda = 0;
  int type = 0;
  return layers && layers->GetLayerValue(row, thickness, lambda, type) ? thickness : -1;
}

// Types a thickness (in the pages' unit, mm) into a row of the first tab.
void TypeThickness(const CXTabCtrl& tabs, int row, double mm) {
  auto* layers = dynamic_cast<CWallstructureLayerDlg*>(tabs.GetTabWnd(0));
  ASSERT_NE(layers, nullptr);
  BOOL accepted = FALSE;
  layers->OnItemEditEndListmaterials(row, CWallstructureLayerDlg::kThickness, com::Variant(mm), &accepted);
  ASSERT_NEAR(Thickness(tabs, row), mm / 1000, 1e-9);
}

// The U-value an element list shows for name; -1 without its row.
double ListU(merulin::CTabKatalogDlg& list, const std::string& name) {
  // The U column holds the shown text ("0.258", or a dash and the reason).
  bool ok = false;
  const double value = QString::fromStdString(list.UValueShown(name)).toDouble(&ok);
  return ok ? value : -1;
}

// A choice in a combo box as the user makes it.
void Choose(CZelComboBox& combo, int index) {
  combo.setCurrentIndex(index);
  emit combo.activated(index);
  QApplication::processEvents();
}

QString Key(const CZelComboBox& combo) {
  QString key;
  combo.GetCurKey(key);
  return key;
}

TEST_P(LeaveWalk, EveryUnsavedWorkEveryWayOfLeavingEveryAnswer) {
  auto* view = StartOnTheCatalogue();
  ASSERT_FALSE(HasFailure());
  ASSERT_NE(view, nullptr);
  CMainFrame& frame = *app->MainFrame();
  CVokDoc& doc = *app->GetDocument();
  auto* page = dynamic_cast<CVokFormMainDlg*>(view->PageWidget(0));
  auto* report = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
  ASSERT_TRUE(page && report);
  CXTabCtrl& tabs = *view->Tabs();
  auto* area = report->findChild<CPatternEdit*>("1059");
  ASSERT_NE(area, nullptr);

  // The program's questions, answered as the case says; the dialogs met.
  Answer answer = Answer::Abbrechen;
  bool editCatalogueData = false;
  std::vector<std::string> asked;
  std::function<int(QDialog&)> masterData;
  std::function<int(merulin::CZoomDlg&)> zoomWork;
  bool changeCountry = false, settingsStayed = false;
  int startDialogs = 0;
  hmqt::Runners r;
  r.question = merulin::test::AnswerQuestionsWith(asked, answer);
  r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
    ADD_FAILURE() << "message: " << text;
  };
  r.execDialog = [&](QDialog& d) {
    if (auto* data = dynamic_cast<CProjectPropertiesDlg*>(&d); data && editCatalogueData) {
      d.show();
      d.findChild<QLineEdit*>("1083")->setText(QString::fromUtf8("Geänderter Katalog"));
      d.accept();
    } else if (dynamic_cast<CMaterialListDlg*>(&d) && masterData) {
      return masterData(d);
    } else if (auto* zoom = dynamic_cast<merulin::CZoomDlg*>(&d); zoom && zoomWork) {
      return zoomWork(*zoom);
    } else if (dynamic_cast<CBasicSettingsDlg*>(&d) && changeCountry) {
      d.show();
      auto* countries = d.findChild<CZelComboBox*>("1048");
      EXPECT_TRUE(countries && countries->SelectKey("AUSTRIA"));
      d.findChild<QPushButton*>("1")->click();
      settingsStayed = d.isVisible();
      if (settingsStayed) {
        // The country kept is the one the page shows again.
        EXPECT_EQ(Key(*countries).toStdString(), "GERMANY");
        d.findChild<QPushButton*>("2")->click();
      }
    } else if (auto* made = dynamic_cast<CNewMaterialDlg*>(&d)) {
      made->show();
      made->findChild<QLineEdit*>("258")->setText("Mein Putz");
      made->findChild<QLineEdit*>("444")->setText("0.7");
      made->findChild<QLineEdit*>("448")->setText("10");
      made->findChild<QLineEdit*>("446")->setText("1400");
      made->findChild<QPushButton*>("1")->click();
    } else {
      if (dynamic_cast<CStartupDlg*>(&d)) ++startDialogs;
      d.reject();  // the start dialog of "Öffnen", a new catalogue's data
    }
    return d.result();
  };
  r.chooseFile = [](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> { return std::nullopt; };
  runners.reset();
  runners = std::make_unique<hmqt::ScopedRunners>(r);

  // The catalogue of every case: named, with a second wall to choose.
  ASSERT_TRUE(doc.NewCfg("wall", "AW", "AW2", 0.13, 0.04));
  {
    com::ComPtr<IZelProject> project;
    project.Attach(doc.GetProject());
    ASSERT_EQ(project->put_Name(com::Bstr("Rundgang")), S_OK);
  }
  ASSERT_TRUE(doc.OnFileSave());
  const std::string original = testsupport::ReadFile(catalogue);
  const std::string catalogueQuestion = LoadString(61473).toStdString();
  const std::string elementQuestion = "Bauteil speichern?";
  const std::string layersQuestion =
      "Die bearbeiteten Schichten werden durch die des gewählten Aufbaus ersetzt, Ihre Änderungen an den "
      "Schichten gehen dabei verloren. Schichten ersetzen?";
  const std::string zoomQuestion =
      "Sie haben in der Ausschnittsvergrößerung Änderungen vorgenommen. Sollen die Änderungen übernommen werden?";

  // The value each kind of work changes, as the document holds it.
  const auto valueOf = [&](Work work) -> std::string {
    com::ComPtr<IDispatch> disp;
    disp.Attach(doc.GetElementPtr("AW1"));
    com::ComPtr<IZelElementCfg> element;
    if (!disp || disp.As(element) != S_OK) return "no AW1";
    switch (work) {
      case Work::Element: return doc.GetCfgDescription("AW1");
      case Work::Area: {
        com::Variant a;
        element->get_DefaultArea(&a);
        return merulin::disp::Text(a);
      }
      case Work::CatalogueData: {
        com::ComPtr<IZelProject> project;
        project.Attach(doc.GetProject());
        BSTR name = nullptr;
        project->get_Name(&name);
        const std::string text = com::BstrToUtf8(name);
        SysFreeString(name);
        return text;
      }
      case Work::MasterData:
      case Work::Layers:
      case Work::Zoom: break;
    }
    return {};
  };
  // The catalogue opened again from its file, AW1 shown on the main tab.
  const auto reopen = [&] {
    if (page->Mode() == 2) page->OnShowCancel();
    ASSERT_TRUE(doc.OnOpenDocument(catalogue));
    if (!frame.isVisible()) frame.show();
    ASSERT_TRUE(tabs.SelectTab(0));
    page->ListTabs()->SelectTab(0);
    ASSERT_TRUE(page->List(0)->SetSelectedConfig("AW1"));
    page->ShowElement("AW1", 1);
    ASSERT_FALSE(doc.IsModified());
  };
  ASSERT_NO_FATAL_FAILURE(reopen());
  std::string before[6];
  for (Work w : {Work::Element, Work::Area, Work::CatalogueData}) before[static_cast<int>(w)] = valueOf(w);
  const std::string changed[] = {"geändert", "25", "Geänderter Katalog", "", "", ""};
  const std::string materials = folder + "userdata/config/D/WallMaterials.cfg";
  const std::string materialsBefore = testsupport::ReadFile(materials);

  for (const LeaveRow& row : kLeaveTable)
    for (Way way : row.ways)
      for (Answer a : row.answers) {
        const int work = static_cast<int>(row.work);
        SCOPED_TRACE(std::string(row.what) + ", left by " + kWayNames[static_cast<int>(way)] + ", answered " +
                     kAnswerNames[static_cast<int>(a)]);
        std::ofstream(catalogue, std::ios::binary | std::ios::trunc) << original;
        ASSERT_NO_FATAL_FAILURE(reopen());
        asked.clear();
        startDialogs = 0;
        answer = a;

        if (row.work == Work::MasterData) {
          // Made and left inside the modal dialog.
          bool stayed = false;
          masterData = [&](QDialog& d) {
            d.show();
            auto& list = dynamic_cast<CMaterialListDlg&>(d);
            d.findChild<QPushButton*>("1291")->click();  // "&Neu"
            EXPECT_TRUE(list.IsModified());
            d.windowHandle()->close();
            QApplication::processEvents();
            stayed = d.isVisible();
            if (stayed) {
              EXPECT_EQ(merulin::GetText(list.CurrentMaterial(), &IZelWallMaterial::get_Name), "Mein Putz");
              answer = Answer::Ja;  // now given up
              d.windowHandle()->close();
            }
            EXPECT_FALSE(d.isVisible());
            return d.result();
          };
          frame.RunCommand(CMainFrame::ID_MATERIALDATEN);
          masterData = nullptr;
          EXPECT_EQ(stayed, a == Answer::Nein);
          EXPECT_EQ(asked, std::vector<std::string>(stayed ? 2 : 1, LoadString(61476).toStdString()));
          EXPECT_EQ(testsupport::ReadFile(materials), materialsBefore) << "the part was written";
          continue;
        }

        if (row.work == Work::Layers) {
          page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
          ASSERT_EQ(page->Mode(), 2);
          CXTabCtrl& layers = *page->LayerTabs();
          auto& groups = *page->Control<CZelComboBox>(310);
          auto& structures = *page->Control<CZelComboBox>(307);
          ASSERT_GE(groups.count(), 2);
          ASSERT_GE(structures.count(), 3);
          // A catalogue structure for the element: AW1 was stored with
          // layers that are no structure's, so replacing them asks (Ja).
          answer = Answer::Ja;
          Choose(structures, 1);
          EXPECT_EQ(asked, std::vector<std::string>{layersQuestion}) << "the stored layers are the user's";
          asked.clear();
          answer = a;
          ASSERT_NO_FATAL_FAILURE(TypeThickness(layers, 0, 333));
          // The element's list row shows the edited element's U-value.
          EXPECT_NEAR(ListU(*page->List(0), "AW1"), page->UValue(), 5e-4);
          EXPECT_NE(ListU(*page->List(0), "AW1"), 0.0);
          const QString group = Key(groups), structure = Key(structures);
          if (way == Way::AnotherGroup)
            Choose(groups, (groups.currentIndex() + 1) % groups.count());
          else
            Choose(structures, 2);
          EXPECT_EQ(asked, std::vector<std::string>{layersQuestion});
          EXPECT_EQ(page->Mode(), 2);
          if (a == Answer::Nein) {
            // The edited layers and the choice they were made from.
            EXPECT_NEAR(Thickness(layers, 0), 0.333, 1e-9);
            EXPECT_EQ(Key(groups), group);
            EXPECT_EQ(Key(structures), structure);
          } else {
            EXPECT_NE(Thickness(layers, 0), 0.333);
            EXPECT_NE(way == Way::AnotherGroup ? Key(groups) : Key(structures),
                      way == Way::AnotherGroup ? group : structure);
          }
          EXPECT_FALSE(doc.IsModified());
          EXPECT_EQ(testsupport::ReadFile(catalogue), original);
          continue;
        }

        if (row.work == Work::Zoom) {
          page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
          ASSERT_EQ(page->Mode(), 2);
          const double thickness = Thickness(*page->LayerTabs(), 1);
          ASSERT_GT(thickness, 0);
          bool stayed = false;
          zoomWork = [&](merulin::CZoomDlg& d) {
            d.show();
            QApplication::processEvents();
            TypeThickness(*d.Tabs(), 1, 333);
            const auto leave = [&] {
              switch (way) {
                case Way::ZoomEsc: QTest::keyClick(&d, Qt::Key_Escape); break;
                case Way::ZoomCloseButton: d.windowHandle()->close(); break;
                default: d.findChild<QPushButton*>("2")->click(); break;
              }
              QApplication::processEvents();
            };
            leave();
            stayed = d.isVisible();
            if (stayed) {
              EXPECT_NEAR(Thickness(*d.Tabs(), 1), 0.333, 1e-9);
              answer = Answer::Nein;
              leave();
            }
            EXPECT_FALSE(d.isVisible());
            return d.result();
          };
          page->Control<QPushButton>(1525)->click();  // "Vergrößern"
          zoomWork = nullptr;
          EXPECT_EQ(stayed, a == Answer::Abbrechen);
          EXPECT_EQ(asked, std::vector<std::string>(stayed ? 2 : 1, zoomQuestion));
          // Taken over into the edit, not stored.
          EXPECT_EQ(page->Mode(), 2);
          EXPECT_NEAR(Thickness(*page->LayerTabs(), 1), a == Answer::Ja ? 0.333 : thickness, 1e-9);
          EXPECT_FALSE(doc.IsModified());
          EXPECT_EQ(testsupport::ReadFile(catalogue), original);
          continue;
        }

        // The work.
        switch (row.work) {
          case Work::Element:
            page->Control<QPushButton>(1008)->click();  // "Bearbeiten"
            ASSERT_EQ(page->Mode(), 2);
            page->Control<QLineEdit>(594)->setText(QString::fromStdString(changed[work]));
            break;
          case Work::Area:
            ASSERT_TRUE(tabs.SelectTab(2));
            area->setText(QString::fromStdString(changed[work]));
            emit area->editingFinished();  // the field left
            break;
          case Work::CatalogueData:
            editCatalogueData = true;
            frame.RunCommand(CMainFrame::ID_KATALOGEIGENSCHAFTEN);
            editCatalogueData = false;
            break;
          case Work::MasterData:
          case Work::Layers:
          case Work::Zoom: break;
        }
        QApplication::processEvents();
        EXPECT_EQ(doc.IsModified(), row.work != Work::Element) << "the work marks the catalogue changed";

        // Leaving.
        frame.UpdateCommandStates();
        switch (way) {
          case Way::Exit: frame.Action(CMainFrame::ID_APP_EXIT)->trigger(); break;
          case Way::WindowClose: frame.windowHandle()->close(); break;
          case Way::NewCatalogue: frame.Action(CMainFrame::ID_FILE_NEW)->trigger(); break;
          case Way::Open: frame.Action(CMainFrame::ID_FILE_OPEN)->trigger(); break;
          case Way::RecentFile:
            ASSERT_FALSE(app->GetRecentFiles().empty());
            ASSERT_EQ(app->GetRecentFiles().front(), catalogue);
            frame.Action(CMainFrame::ID_FILE_MRU)->trigger();
            break;
          case Way::AnotherElement: {
            // The list's own selection, as a click on the row makes it.
            BOOL done = FALSE;
            _DTabuloClient(page->List(0)->List()->dispatch()).SetSelectedRow(1, &done);
            break;
          }
          case Way::Country:
            changeCountry = true;
            frame.RunCommand(CMainFrame::ID_GRUNDEINSTELLUNGEN);
            changeCountry = false;
            break;
          default: break;
        }
        QApplication::processEvents();

        // The questions: the element's first, the catalogue's when it is
        // left with changes.
        std::vector<std::string> questions;
        if (row.work == Work::Element) questions.push_back(elementQuestion);
        const bool staysInCatalogue = way == Way::AnotherElement || way == Way::Country;
        if (row.work != Work::Element || (a == Answer::Ja && !staysInCatalogue))
          questions.push_back(catalogueQuestion);
        EXPECT_EQ(asked, questions);
        if (way == Way::Country) {
          EXPECT_EQ(settingsStayed, a == Answer::Abbrechen);
          EXPECT_EQ(app->GetSimCountry(false), a == Answer::Abbrechen ? "GERMANY" : "AUSTRIA");
        }

        if (a == Answer::Abbrechen) {
          // Where the user was, with the work intact and nothing written.
          EXPECT_TRUE(frame.isVisible());
          EXPECT_EQ(doc.GetPathName(), catalogue);
          EXPECT_EQ(testsupport::ReadFile(catalogue), original);
          EXPECT_EQ(valueOf(row.work), row.work == Work::Element ? before[work] : changed[work]);
          EXPECT_EQ(doc.IsModified(), row.work != Work::Element);
          if (row.work == Work::Element) {
            EXPECT_EQ(page->Mode(), 2);
            EXPECT_EQ(page->Control<QLineEdit>(594)->text().toStdString(), changed[work]);
            EXPECT_EQ(page->List(0)->GetSelectedCfg(), "AW1");
            EXPECT_EQ(doc.GetCurCfg(), "AW1");
          }
          if (row.work == Work::Area) {
            EXPECT_EQ(tabs.GetCurSel(), 2);
            // The area typed, shown as taken.
            EXPECT_EQ(area->text().toStdString(), changed[work] + ".00");
          }
          continue;
        }
        // Gone where the way leads.
        switch (way) {
          case Way::Exit:
          case Way::WindowClose: EXPECT_FALSE(frame.isVisible()); break;
          case Way::NewCatalogue: EXPECT_EQ(doc.GetPathName(), "unbenannt"); break;
          case Way::Open:
          case Way::RecentFile: EXPECT_EQ(doc.GetPathName(), catalogue); break;
          case Way::AnotherElement:
            EXPECT_EQ(page->Mode(), 1);
            EXPECT_EQ(doc.GetCurCfg(), "AW2");
            EXPECT_EQ(page->List(0)->GetSelectedCfg(), "AW2");
            // The catalogue is not left: Ja stored the element in it.
            EXPECT_EQ(doc.IsModified(), a == Answer::Ja);
            EXPECT_EQ(valueOf(row.work), a == Answer::Ja ? changed[work] : before[work]);
            // The page shows the element chosen, also after Ja.
            EXPECT_EQ(page->Control<QGroupBox>(1024)->title().toStdString(),
                      "Zur Ansicht: AW2 - " + doc.GetCfgDescription("AW2"));
            EXPECT_EQ(page->Control<QLineEdit>(594)->text().toStdString(), doc.GetCfgDescription("AW2"));
            if (doc.IsModified()) {
              EXPECT_TRUE(doc.OnFileSave());
            }
            break;
          case Way::Country:
            // The element shown again from the new country's catalogues,
            // as stored or given up.
            EXPECT_EQ(page->Mode(), 1);
            EXPECT_EQ(doc.GetCurCfg(), "AW1");
            EXPECT_EQ(doc.IsModified(), a == Answer::Ja);
            EXPECT_EQ(valueOf(row.work), a == Answer::Ja ? changed[work] : before[work]);
            EXPECT_EQ(page->Control<QGroupBox>(1024)->title().toStdString(),
                      "Zur Ansicht: AW1 - " + valueOf(row.work));
            if (doc.IsModified()) {
              EXPECT_TRUE(doc.OnFileSave());
            }
            app->SetSimCountry("GERMANY");
            EXPECT_EQ(app->GetSimCountry(false), "GERMANY");
            break;
          default: break;
        }
        EXPECT_EQ(startDialogs, way == Way::Open ? 1 : 0);
        ASSERT_NO_FATAL_FAILURE(reopen());
        EXPECT_EQ(valueOf(row.work), a == Answer::Ja ? changed[work] : before[work]);
      }
  answer = Answer::Nein;
  app->ExitInstance();
}

// One country: the questions do not depend on it.
INSTANTIATE_TEST_SUITE_P(Germany, LeaveWalk, ::testing::Values("GERMANY"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// ---------------------------------------------------------------- one element on the screen

// An element as the model holds it: its description, Rsi and Rse, the
// thicknesses of its main section's layers and the U-value the pages work
// out from it.
struct ModelElement {
  bool found = false;
  std::string description;
  double rsi = 0, rse = 0;
  std::vector<double> thicknesses;
  std::optional<merulin::ElementU> u;
};

ModelElement ReadModel(CVokDoc& doc, const std::string& name) {
  ModelElement m;
  com::ComPtr<IDispatch> disp;
  disp.Attach(doc.GetElementPtr(name));
  com::ComPtr<IZelElementCfg> element;
  if (!disp || disp.As(element) != S_OK) return m;
  com::ComPtr<IZelMaterialLayerSet> set;
  com::ComPtr<IZelMaterialLayerCollection> layers;
  com::Variant ri, ra, count;
  if (FAILED(element->get_MaterialLayerSet(set.GetAddressOf())) || !set ||
      FAILED(set->get_InternalThermalResistance(&ri)) || FAILED(set->get_ExternalThermalResistance(&ra)) ||
      FAILED(set->get_MaterialLayers(layers.GetAddressOf())) || !layers || FAILED(layers->get_Count(&count)))
    return m;
  for (long i = 0, n = merulin::AsLong(count); i < n; ++i) {
    com::ComPtr<IZelMaterialLayer> layer;
    com::Variant d;
    if (FAILED(layers->GetAt(com::Variant(static_cast<LONG>(i)), layer.GetAddressOf())) || !layer ||
        FAILED(layer->get_Thickness(&d)))
      return m;
    m.thicknesses.push_back(merulin::AsDouble(d));
  }
  m.found = true;
  m.description = doc.GetCfgDescription(name);
  m.rsi = merulin::AsDouble(ri);
  m.rse = merulin::AsDouble(ra);
  m.u = merulin::ElementUValue(disp.get());
  return m;
}

// The names of the model's elements.
std::vector<std::string> ModelNames(CVokDoc& doc) {
  std::vector<std::string> names;
  com::ComPtr<IZelBuildingCfg> cfg;
  cfg.Attach(doc.GetBuildingCfg());
  com::ComPtr<IZelConfigurationCollection> all;
  com::Variant count;
  if (!cfg || FAILED(cfg->get_Configurables(all.GetAddressOf())) || !all || FAILED(all->get_Count(&count)))
    return names;
  for (long i = 0, n = merulin::AsLong(count); i < n; ++i) {
    BSTR type = nullptr;
    if (SUCCEEDED(all->GetConfigTypeAt(com::Variant(static_cast<LONG>(i)), &type))) names.push_back(com::BstrToUtf8(type));
    SysFreeString(type);
  }
  return names;
}

// The ways the model under the main page changes, and the user's clicks
// that lead there.
enum class Step {
  Open,            // "Datei > Öffnen" of the other catalogue (start dialog, file chooser)
  Recent,          // the other catalogue from the recent list
  FailedOpen,      // "Datei > Öffnen" of a damaged file
  New,             // "Datei > Neu"
  Country,         // another country in "Grundeinstellungen"
  EditAnotherNein, // "Bearbeiten", a thickness typed, another element chosen, "Bauteil speichern?" Nein
  ShowRoof,        // the roof's tab, its row, "Anzeigen"
  ClickWall,       // the walls' tab, a single click on a wall's row
  CompareTab,      // the tab "Bauteilvergleich"
};
struct ShownRow {
  const char* what;
  std::vector<Step> steps;
  bool otherCatalogue;  // the catalogue open at the end: the other one
  const char* shown;    // the element the page shows then ("" none)
};
// Each row starts with the first catalogue open and its wall AW1 shown.
// Its AW1 has a brick layer of 220 mm; the other catalogue's AW1 one of
// 100 mm, and the other catalogue has no roof.
const ShownRow kShownTable[] = {
    {"another catalogue opened", {Step::Open}, true, "AW1"},
    {"another catalogue from the recent list", {Step::Recent}, true, "AW1"},
    {"a damaged file after another catalogue", {Step::Open, Step::FailedOpen}, true, "AW1"},
    {"a damaged file", {Step::FailedOpen}, false, "AW1"},
    {"a new catalogue", {Step::New}, false, ""},
    {"a new catalogue, then another country", {Step::New, Step::Country}, false, ""},
    {"another country", {Step::Country}, false, "AW1"},
    {"the roof shown, another country", {Step::ShowRoof, Step::Country}, false, "DA1"},
    {"the roof shown, another catalogue, another country", {Step::ShowRoof, Step::Open, Step::Country}, true, "AW1"},
    {"an edit given up for another element", {Step::EditAnotherNein}, false, "AW2"},
    {"the roof shown, a wall clicked", {Step::ShowRoof, Step::ClickWall}, false, "DA1"},
    {"the roof shown, a wall clicked, another country", {Step::ShowRoof, Step::ClickWall, Step::Country}, false,
     "DA1"},
    {"the comparison shown, another catalogue opened", {Step::CompareTab, Step::Open}, true, "AW1"},
};

class ShownWalk : public Walk {
 protected:
  // What the "..." beside U-Wert showed.
  struct Requirement {
    bool shown = false;
    std::string code;
    QString limit, paragraphs, calculation;
  };
  // What "Vergrößern" showed, and its own "..." beside the U-value.
  struct Zoom {
    bool shown = false;
    QString u;
    std::vector<double> thicknesses;
    Requirement requirement;
  };

  void Answering() {
    hmqt::Runners r;
    r.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons buttons,
                        QMessageBox::StandardButton) {
      questions.push_back(text);
      return buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Cancel;
    };
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice&) { return std::exchange(chosenFile, std::nullopt); };
    r.execDialog = [this](QDialog& d) {
      d.show();
      QApplication::processEvents();
      if (auto* start = dynamic_cast<CStartupDlg*>(&d)) {
        // "Vorhandenen Katalog öffnen:", the file chooser's entry.
        start->OpenButton()->setChecked(true);
        start->List()->setCurrentRow(0);
        d.findChild<QPushButton*>("1")->click();
      } else if (auto* u = dynamic_cast<CUValuesDlg*>(&d)) {
        requirement = {true, u->Code(), u->m_strLimit, u->m_strParagraphs, u->m_strCalculation};
      } else if (auto* zoomed = dynamic_cast<merulin::CZoomDlg*>(&d)) {
        zoom.shown = true;
        zoom.u = zoomed->Control<QLabel>(1004)->text();
        auto* layers = dynamic_cast<CWallstructureLayerDlg*>(zoomed->Tabs()->GetTabWnd(0));
        for (int row = 0; layers && row < layers->GetLayerCount(); ++row)
          zoom.thicknesses.push_back(Thickness(*zoomed->Tabs(), row));
        const Requirement page = std::exchange(requirement, Requirement{});
        zoomed->Control<QPushButton>(1037)->click();
        zoom.requirement = std::exchange(requirement, page);
      } else if (dynamic_cast<CBasicSettingsDlg*>(&d)) {
        auto* countries = d.findChild<CZelComboBox*>("1048");
        EXPECT_TRUE(countries && countries->SelectKey(OtherCountry()));
        d.findChild<QPushButton*>("1")->click();
      }
      if (d.isVisible()) d.reject();
      return d.result();
    };
    runners.reset();
    runners = std::make_unique<hmqt::ScopedRunners>(r);
  }

  static const char* OtherCountry() { return std::string(GetParam()) == "GERMANY" ? "AUSTRIA" : "GERMANY"; }

  merulin::CVokView& View() { return *dynamic_cast<merulin::CVokView*>(app->MainFrame()->centralWidget()); }
  CVokFormMainDlg& Page() { return *dynamic_cast<CVokFormMainDlg*>(View().PageWidget(0)); }

  // The list's own selection of a row, as a click on it makes it.
  static void Click(merulin::CTabKatalogDlg& list, const std::string& name) {
    _DTabuloClient rows(list.List()->dispatch());
    LONG count = 0;
    rows.get_RowCount(&count);
    for (LONG i = 0; i < count; ++i) {
      com::ComPtr<IDispatch> row;
      com::ComPtr<ITabuRow> cells;
      com::Variant code;
      if (FAILED(rows.GetRow(i, row.GetAddressOf())) || !row || row.As(cells) != S_OK ||
          FAILED(cells->get_Value(0, &code)) || merulin::AsText(code) != name)
        continue;
      BOOL done = FALSE;
      rows.SetSelectedRow(i, &done);
      QApplication::processEvents();
      return;
    }
    ADD_FAILURE() << "no row " << name;
  }

  void Run(Step step, const std::string& other, const std::string& damaged) {
    CMainFrame& frame = *app->MainFrame();
    CVokFormMainDlg& page = Page();
    switch (step) {
      case Step::Open:
        chosenFile = other;
        frame.RunCommand(CMainFrame::ID_FILE_OPEN);
        break;
      case Step::Recent: {
        const std::vector<std::string> files = app->GetRecentFiles();
        const auto at = std::find(files.begin(), files.end(), other);
        ASSERT_NE(at, files.end());
        ASSERT_NE(at, files.begin()) << "the other catalogue is not open";
        frame.RunCommand(CMainFrame::ID_FILE_MRU + static_cast<int>(at - files.begin()));
        break;
      }
      case Step::FailedOpen:
        chosenFile = damaged;
        frame.RunCommand(CMainFrame::ID_FILE_OPEN);
        break;
      case Step::New: frame.RunCommand(CMainFrame::ID_FILE_NEW); break;
      case Step::Country: frame.RunCommand(CMainFrame::ID_GRUNDEINSTELLUNGEN); break;
      case Step::EditAnotherNein:
        page.Control<QPushButton>(1008)->click();  // "Bearbeiten"
        ASSERT_EQ(page.Mode(), 2);
        ASSERT_NO_FATAL_FAILURE(TypeThickness(*page.LayerTabs(), 1, 333));
        Click(*page.List(0), "AW2");
        ASSERT_EQ(questions, std::vector<std::string>{"Bauteil speichern?"});
        break;
      case Step::ShowRoof:
        ASSERT_TRUE(page.ListTabs()->SelectTab(2));
        ASSERT_TRUE(page.List(2)->SetSelectedConfig("DA1"));
        page.Control<QPushButton>(1011)->click();  // "Anzeigen"
        break;
      case Step::ClickWall:
        ASSERT_TRUE(page.ListTabs()->SelectTab(0));
        Click(*page.List(0), "AW1");
        break;
      case Step::CompareTab: ASSERT_TRUE(View().Tabs()->SelectTab(1)); break;
    }
    QApplication::processEvents();
  }

  // The page, its Info box, every list row, the "..." beside U-Wert and
  // "Vergrößern" against the model: they show the element name as the
  // model holds it, or nothing when name is "".
  void ExpectShows(const std::string& name) {
    CVokDoc& doc = *app->GetDocument();
    CVokFormMainDlg& page = Page();
    for (const std::string& element : ModelNames(doc)) {
      const ModelElement m = ReadModel(doc, element);
      ASSERT_TRUE(m.found && m.u) << element;
      int rows = 0;
      for (int i = 0; i < page.ListTabs()->GetItemCount(); ++i) {
        const std::string shown = page.List(i)->UValueShown(element);
        if (shown.empty()) continue;
        ++rows;
        EXPECT_EQ(shown, merulin::UValueCellText(*m.u).toStdString()) << "the list row of " << element;
      }
      EXPECT_EQ(rows, 1) << element;
    }
    const std::string title = page.Control<QGroupBox>(1024)->title().toStdString();
    const QString u = page.Control<QLabel>(1004)->text();
    auto* details = page.Control<QPushButton>(1037);
    // The comparison, where it is on the screen: the element shown on its
    // left, nothing on its right.
    auto* compare = dynamic_cast<merulin::CVokFormCompareDlg*>(View().PageWidget(1));
    if (compare && compare->isVisible()) {
      const ModelElement m = ReadModel(doc, name);
      EXPECT_EQ(compare->Control<CPatternEdit>(1048)->GetText(), name.empty() ? "" : name + " - " + m.description);
      EXPECT_NEAR(compare->Control<CPatternEdit>(1052)->GetDouble(), m.u ? m.u->u : 0.0, 0.006);
      EXPECT_EQ(compare->Control<CPatternEdit>(1063)->GetText(),
                name.empty() ? "" : QString::asprintf("%.2f / %.2f", m.rsi, m.rse).toStdString());
      EXPECT_EQ(compare->Control<CPatternEdit>(1049)->GetText(), "");
    }
    if (name.empty()) {
      EXPECT_EQ(page.Mode(), 0);
      EXPECT_EQ(title, "");
      EXPECT_EQ(page.LayerTabs()->GetItemCount(), 0);
      EXPECT_EQ(u.toStdString(), "") << "the Info box's U-value";
      EXPECT_EQ(page.Control<QLabel>(1012)->text().toStdString(), "") << "the Info box's moisture";
      EXPECT_FALSE(details->isEnabled()) << "the \"...\" beside U-Wert";
      EXPECT_EQ(doc.GetElementActive(), "");
      return;
    }
    const ModelElement m = ReadModel(doc, name);
    ASSERT_TRUE(m.found) << name << " is not in the model";
    ASSERT_TRUE(m.u && m.u->check.Computable()) << name;
    EXPECT_EQ(page.Mode(), 1);
    EXPECT_EQ(title, "Zur Ansicht: " + name + " - " + m.description);
    EXPECT_EQ(doc.GetElementActive(), name);
    auto* layers = dynamic_cast<CWallstructureLayerDlg*>(page.LayerTabs()->GetTabWnd(0));
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->GetLayerCount(), static_cast<int>(m.thicknesses.size()));
    for (std::size_t row = 0; row < m.thicknesses.size(); ++row)
      EXPECT_NEAR(Thickness(*page.LayerTabs(), static_cast<int>(row)), m.thicknesses[row], 1e-6) << "layer " << row;
    EXPECT_EQ(u, merulin::UValueText(m.u->u)) << "the Info box's U-value";

    // "...": the requirement of the element's kind, its Rsi, Rse and U.
    requirement = {};
    ASSERT_TRUE(details->isEnabled());
    details->click();
    QApplication::processEvents();
    ASSERT_TRUE(requirement.shown);
    std::string use;
    const bool existing = !(doc.GetCodeUseType(use) && merulin::NewBuildingBasis(use));
    std::unique_ptr<CUValuesDlg> expected =
        CUValuesDlg::ForCountry(app->GetSimCountry(true), existing ? 1 : 0, 1, name, doc.GetCfgUsage(name), m.rsi,
                                m.rse);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(requirement.code, expected->Code());
    expected->show();
    QApplication::processEvents();
    EXPECT_EQ(requirement.limit, expected->m_strLimit);
    EXPECT_EQ(requirement.paragraphs, expected->m_strParagraphs);
    expected->hide();
    const QString parts[] = {QString::asprintf("Rsi = %.2f ", m.rsi), QString::asprintf("Rse = %.2f ", m.rse),
                             QString::asprintf("U = %.3f ", m.u->u)};
    for (const QString& part : parts)
      EXPECT_TRUE(requirement.calculation.contains(part))
          << part.toStdString() << " in " << requirement.calculation.toStdString();

    // "Vergrößern": the same layers and U-value.
    zoom = {};
    page.Control<QPushButton>(1525)->click();
    QApplication::processEvents();
    ASSERT_TRUE(zoom.shown);
    EXPECT_EQ(zoom.u, merulin::UValueText(m.u->u)) << "the zoom dialog's U-value";
    ASSERT_EQ(zoom.thicknesses.size(), m.thicknesses.size());
    for (std::size_t row = 0; row < m.thicknesses.size(); ++row)
      EXPECT_NEAR(zoom.thicknesses[row], m.thicknesses[row], 1e-6) << "the zoom dialog's layer " << row;
    EXPECT_TRUE(zoom.requirement.shown) << "the zoom dialog's \"...\" beside its U-value";
    EXPECT_EQ(zoom.requirement.code, expected->Code());
    EXPECT_EQ(zoom.requirement.limit, expected->m_strLimit);
    for (const QString& part : parts)
      EXPECT_TRUE(zoom.requirement.calculation.contains(part))
          << part.toStdString() << " in the zoom's " << zoom.requirement.calculation.toStdString();
  }

  Requirement requirement;
  Zoom zoom;
  std::optional<std::string> chosenFile;
  std::vector<std::string> questions, messages;
};

TEST_P(ShownWalk, AfterEveryChangeOfTheModelThePageShowsOneElementOfIt) {
  using Layers = std::vector<pagestest::ModelLayerSpec>;
  const auto wall = [](double brick) {
    return Layers{{"Putz", 0.015, 0.7, 10, 0, 0, 1, "", "Putz"},
                  {"Ziegel", brick, 0.5, 5, 10, 0.2, 3, "", "Ziegel", 1400},
                  {"Mineralwolle", 0.12, 0.04, 1, 0, 0, 5, "", "Dämmstoffe", 30}};
  };
  const std::string first =
      MakeCatalogue("Anzeige.vep", {{"wall", "AW1", 0.13, 0.04, wall(0.22)},
                                    {"wall", "AW2", 0.13, 0.04,
                                     {{"Putz", 0.015, 0.7, 10, 0, 0, 1, "", "Putz"},
                                      {"Ziegel", 0.30, 0.25, 5, 10, 0.2, 3, "", "Ziegel", 900}}},
                                    {"roof", "DA1", 0.10, 0.04,
                                     {{"Gipskarton", 0.0125, 0.25, 8, 0, 0, 1, "", "Gipsbauplatten"},
                                      {"Mineralwolle", 0.2, 0.035, 1, 0, 0, 5, "", "Dämmstoffe", 30},
                                      {"Holz", 0.024, 0.13, 40, 0, 0, 1, "", "Holz", 500}}}});
  const std::string other = MakeCatalogue(
      "Anzeige2.vep", {{"wall", "AW1", 0.13, 0.04, wall(0.10)},
                       {"ceiling", "DE1", 0.10, 0.10, {{"Beton", 0.18, 2.3, 80, 0, 0, 4, "", "Beton", 2400}}}});
  ASSERT_FALSE(HasFailure());
  const std::string damaged = folder + "Anzeige_kaputt.vep";
  {
    const std::string bytes = testsupport::ReadFile(first);
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  }
  auto* view = StartOn(first);
  ASSERT_NE(view, nullptr);
  Answering();
  CVokDoc& doc = *app->GetDocument();
  // Both catalogues on the recent list, the first one open.
  ASSERT_TRUE(doc.OnOpenDocument(other));
  ASSERT_TRUE(doc.OnOpenDocument(first));
  ASSERT_NE(ReadModel(doc, "AW1").thicknesses, std::vector<double>{});

  for (const ShownRow& row : kShownTable) {
    SCOPED_TRACE(row.what);
    CVokFormMainDlg& page = Page();
    if (page.Mode() == 2) page.OnShowCancel();
    if (app->GetSimCountry(false) != GetParam()) {
      ASSERT_TRUE(app->SetSimCountry(GetParam()));
    }
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnOpenDocument(first));
    ASSERT_TRUE(view->Tabs()->SelectTab(0));
    ASSERT_TRUE(page.ListTabs()->SelectTab(0));
    ASSERT_TRUE(page.List(0)->SetSelectedConfig("AW1"));
    page.Control<QPushButton>(1011)->click();  // "Anzeigen"
    ASSERT_NO_FATAL_FAILURE(ExpectShows("AW1"));
    questions.clear();
    messages.clear();
    for (Step step : row.steps) ASSERT_NO_FATAL_FAILURE(Run(step, other, damaged));
    const auto failed = std::count(row.steps.begin(), row.steps.end(), Step::FailedOpen);
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(failed));
    if (std::count(row.steps.begin(), row.steps.end(), Step::New) == 0) {
      EXPECT_EQ(doc.GetPathName(), row.otherCatalogue ? other : first);
    }
    ExpectShows(row.shown);
  }
  app->ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Countries, ShownWalk, ::testing::Values("GERMANY", "AUSTRIA"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
