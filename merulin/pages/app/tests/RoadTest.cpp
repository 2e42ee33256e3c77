// The program's own document view end to end, in process on a temporary
// program folder with the real components: the start with its catalogue
// choice, a new wall on the main page with the layer editing's real page,
// four pasted layers, the U-value, the wall diagram's condensate against
// the physics library, saving and reopening in a new application; and the
// report tab (tab 2) with its commands, refills and key figures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <filesystem>

#include "BrickWallLines.h"
#include "TestWalls.h"
#include "app/CStartupDlg.h"
#include "app/CVokApp.h"
#include "StagedProgramFolder.h"
#include "app/CVokDoc.h"
#include "app/CZelSplash.h"
#include "com/Bstr.h"
#include "com/coapi.h"
#include "hmqt/Runners.h"
#include "lamello.h"
#include "lamello/CDIN4108.h"
#include "lamello/CDrawing.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/CWallstructureNewDlg.h"
#include "pages/ApplicationView.h"
#include "pages/CTabKatalogDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokReportPage.h"
#include "pages/CVokView.h"
#include "pages/CZoomDlg.h"
#include "hmqt/ControlHost.h"
#include "pages/LayerPages.h"
#include "reports/CPlantFactorsDlg.h"
#include "reports/CScriptCaller.h"
#include "reports/CVokFormReportDlg.h"
#include "shell/CMainFrame.h"
#include "testsupport/Environment.h"
#include "guikit/AppProfile.h"
#include "guikit/CBlinkStatic.h"
#include "guikit/CResizeDialog.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"
#include "testsupport/Wait.h"

using guikit::AppProfile;
using guikit::CBlinkStatic;
using guikit::CResizeDialog;
using guikit::CZelComboBox;
using guikit::LoadString;

// The web engine's own libraries free some of their objects with a sized
// delete of another size; the check stays on for everything else.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace {

using merulin::CVokFormMainDlg;
using pagestest::kBrickWall;
using pagestest::BrickLayer;

QString Shots() {
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  return shots;
}

// What the user sees of an element on the main page.
struct Seen {
  QString listCode, uText, moistureText;
  QColor uColour, moistureColour;
  std::vector<QStringList> rows;
  std::string verdict2, verdict3, controlText3;
  short state = 0;
  double condensate = 0;
  bool operator==(const Seen&) const = default;
};

class Road : public ::testing::Test, protected merulin::test::ProgramInProcess {
 protected:
  void SetUp() override {
    StageProgram("MerulinRoadTest", "GERMANY");
    hmqt::Profile profile = AppProfile();
    profile.SetDword("UserSettings", "AutoloadReport", 1);
    profile.Remove("WallstructureUnitsDlg", "UnitThickness");
    hmqt::Runners r = ProgramRunners();
    r.execDialog = [this](QDialog& d) {
      d.show();
      dialogs.push_back(d.windowTitle());
      if (!newCatalogue && dynamic_cast<CStartupDlg*>(&d)) return int(QDialog::Rejected);
      const int result = AnswerDialog(d);
      if (auto* element = dynamic_cast<CWallstructureNewDlg*>(&d)) {
        EXPECT_EQ(element->UsageList()->currentText(), QString::fromUtf8("Außenwand gegen Außenluft"));
      }
      return result;
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> { return saveAs; };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
  }
  void TearDown() override { ClearProgram(); }

  // "Neues Bauteil", the shipped structure whose name starts with
  // structure, the description, "Speichern": the new wall saved and shown.
  void NewShippedWall(CVokFormMainDlg& page, const char* structure, const char* description) {
    page.Control<QPushButton>(1000)->click();  // "Neues Bauteil"
    ASSERT_EQ(page.Mode(), 2);
    auto* structures = page.Control<CZelComboBox>(307);
    const int wall = structures->findText(QString::fromUtf8(structure), Qt::MatchStartsWith);
    ASSERT_NE(wall, -1);
    structures->setCurrentIndex(wall);
    page.OnSelchangeListstructures();
    page.Control<QLineEdit>(594)->setText(QString::fromUtf8(description));
    page.Control<QPushButton>(1008)->click();  // "Speichern"
    ASSERT_EQ(page.Mode(), 1) << (messages.empty() ? "" : messages.back());
  }

  // "Neues Bauteil", "<< Freie Eingabe >>" and the four pasted layers.
  void NewBrickWall(CVokFormMainDlg& page) {
    page.Control<QPushButton>(1000)->click();
    ASSERT_EQ(page.Mode(), 2);
    ASSERT_EQ(view->Document().GetCurCfg(), "AW1");
    auto* structures = page.Control<CZelComboBox>(307);
    ASSERT_TRUE(structures->SelectKey(LoadString(61478)));
    page.OnSelchangeListstructures();
    ASSERT_EQ(page.LayerTabs()->GetItemCount(), 1);
    EXPECT_EQ(page.LayerTabs()->GetTabText(0), LoadString(61490) + " (0.00 mm)");
    auto* layers = dynamic_cast<CWallstructureLayerDlg*>(page.LayerTabs()->GetTabWnd(0));
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->GetLayerCount(), 0);
    pagestest::PasteBrickWall(*layers);
    ASSERT_EQ(layers->GetLayerCount(), 4);
  }

  Seen Look(CVokFormMainDlg& page) {
    Seen seen;
    if (merulin::CTabKatalogDlg* list = page.List(0)) seen.listCode = QString::fromStdString(list->GetSelectedCfg());
    for (merulin::ILayerPage* layers : merulin::PagesOf(*page.LayerTabs()))
      for (int r = 0; r < layers->GetLayerCount(); ++r) {
        QStringList row;
        for (int c : {2, 3, 4, 5, 9}) row << layers->GetCell(r, c);
        seen.rows.push_back(row);
      }
    seen.uText = page.Control<CBlinkStatic>(1004)->text();
    seen.uColour = page.Control<CBlinkStatic>(1004)->GetBkColor();
    page.SetView(2);
    seen.moistureText = page.Control<CBlinkStatic>(1012)->text();
    seen.moistureColour = page.Control<CBlinkStatic>(1012)->GetBkColor();
    IDispatch* lamello = page.Host().Lamello();
    if (lamello) {
      _DLamelloClient c(lamello);
      c.get_State(&seen.state);
      c.get_DewInWall(&seen.condensate);
      // Plasterboard (display type 8) is a layer like the others.
      short kind = -1;
      c.get_Kind(1, &kind);
      EXPECT_EQ(kind, 0);
      lamello->AddRef();  // the verdict releases the reference it gets
      seen.verdict2 = view->Document().GetAnalyseText(lamello);
    }
    page.SetView(3);
    if (IDispatch* corner = page.Host().Lamello()) {
      BSTR text = nullptr;
      _DLamelloClient(corner).get_AnalyseText(&text);
      seen.controlText3 = com::BstrToUtf8(text);
      SysFreeString(text);
      corner->AddRef();
      seen.verdict3 = view->Document().GetAnalyseText(corner);
    }
    page.SetView(1);
    return seen;
  }

  std::optional<std::string> saveAs;
  bool newCatalogue = true;
  std::vector<QString> dialogs;
};

TEST_F(Road, FromTheCatalogueChoiceToTheReopenedFile) {
  const std::string file = folder + "Strasse.vep";
  Seen before;
  {
    CVokApp app(folder);
    CVokFormMainDlg* page = Start(app, {});
    ASSERT_NE(page, nullptr);
    EXPECT_NE(std::find(dialogs.begin(), dialogs.end(), "Merulin"), dialogs.end());
    NewBrickWall(*page);
    // U = 1/1.786296, above the existing-building limit 0.45 of a wall.
    EXPECT_EQ(page->Control<CBlinkStatic>(1004)->text(), QString::fromUtf8("0.560 W/m²K"));
    EXPECT_EQ(page->Control<CBlinkStatic>(1004)->GetBkColor(), QColor(255, 165, 0));
    page->Control<QPushButton>(1008)->click();  // "Speichern"
    ASSERT_EQ(page->Mode(), 1) << (messages.empty() ? "" : messages.back());
    before = Look(*page);
    // The wall diagram equals the physics library for the same layers, the
    // Glaser check's surface resistances of DIN 4108-3:2001 (not the
    // element's 0.13 of its U-value) and the standard climate.
    std::vector<lamello::test::Layer> layers;
    for (const BrickLayer& l : kBrickWall) layers.push_back({l.material, l.metres * 1000, l.lambda, l.mue});
    lamello::CDrawing wall;
    lamello::test::Fill(wall, layers, 0.25, 0.04);
    ASSERT_TRUE(wall.calculate());
    EXPECT_EQ(before.state, wall.State());
    EXPECT_NEAR(before.condensate, wall.DewInWall(), 1e-9);
    EXPECT_GT(before.condensate, 1.0);
    EXPECT_EQ(before.state, 3);
    EXPECT_EQ(before.verdict2, CVokDoc::VerdictText(3));
    EXPECT_EQ(before.moistureText, QString::asprintf("%.3f kg/m²", wall.DewInWall()));
    EXPECT_EQ(before.moistureColour, QColor(255, 165, 0));
    EXPECT_EQ(before.verdict3, before.verdict2);
    EXPECT_NE(before.controlText3.find("f Rsi"), std::string::npos) << before.controlText3;
    ASSERT_EQ(before.rows.size(), 4u);
    EXPECT_EQ(before.rows[0], (QStringList{"Gipskartonplatte", "12.5", "0.25", "10",
                                           CResizeDialog::GetDisplayTypeText(8)}));
    EXPECT_EQ(before.listCode, "AW1");
    page->SetView(1);
    app.MainFrame()->grab().save(Shots() + "/main-road.png");
    saveAs = file;
    app.MainFrame()->RunCommand(CMainFrame::ID_FILE_SAVE_AS);
    ASSERT_TRUE(std::filesystem::exists(file));
    app.ExitInstance();
  }
  newCatalogue = false;
  CVokApp again(folder);
  CVokFormMainDlg* page = Start(again, {QString::fromStdString(file)});
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(view->Document().GetPathName(), file);
  ASSERT_TRUE(page->List(0)->SetSelectedConfig("AW1"));
  page->ShowElement("AW1", 1);
  EXPECT_EQ(Look(*page), before);
  again.ExitInstance();
}

// The first show of "Berichte" (its web view draws through the graphics
// card) and of the 3D view: the main window stays the window it was, where
// it was; it is not made anew (which moved it).
TEST_F(Road, TheMainWindowStaysWhenATabIsFirstShown) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app, {});
  ASSERT_NE(page, nullptr);
  NewBrickWall(*page);
  page->Control<QPushButton>(1008)->click();
  ASSERT_EQ(page->Mode(), 1);
  CMainFrame* frame = app.MainFrame();
  QTest::qWait(200);
  const QWindow* window = frame->windowHandle();
  ASSERT_NE(window, nullptr);
  const WId id = frame->winId();
  const QPoint at = frame->pos();
  for (int tab : {2, 1, 0}) {
    view->Tabs()->SelectTab(tab);
    QTest::qWait(1500);
    EXPECT_EQ(frame->windowHandle(), window) << "tab " << tab;
    EXPECT_EQ(frame->winId(), id) << "tab " << tab;
    EXPECT_EQ(frame->pos(), at) << "tab " << tab;
  }
  app.ExitInstance();
}

TEST_F(Road, TheReportTabPrintsPreviewsRefillsAndShowsTheKeyFigures) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app, {});
  ASSERT_NE(page, nullptr);
  NewBrickWall(*page);
  page->Control<QPushButton>(1008)->click();
  ASSERT_EQ(page->Mode(), 1);
  auto* report = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(view->Tabs()->GetTabText(2), LoadString(61537));
  QAction* print = app.MainFrame()->Action(CMainFrame::ID_FILE_PRINT);
  ASSERT_NE(print, nullptr);
  EXPECT_FALSE(print->isEnabled());
  int filled = 0;
  report->SetFilledHook([&] { ++filled; });
  view->Tabs()->SelectTab(2);
  auto* reports = report->findChild<CZelComboBox*>("1040");
  ASSERT_NE(reports, nullptr);
  reports->setCurrentIndex(reports->findText("Bauteilbericht"));
  report->Report().OnButtonRefresh();
  ASSERT_TRUE(testsupport::WaitFor([&] { return filled > 0; }, 60000));
  QWebEnginePage* web = report->Report().Browser()->page();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return CScriptCaller::Evaluate(web, "document.body.getAttribute('data-ready')").toString() == "1"; },
      30000));
  // The report holds the road's element.
  const QString text = CScriptCaller::Evaluate(web, "document.body.innerText").toString();
  EXPECT_TRUE(text.contains("AW1")) << text.toStdString();
  EXPECT_TRUE(text.contains("0.560")) << text.toStdString();
  EXPECT_TRUE(view->IsReportCommandEnabled());
  EXPECT_TRUE(print->isEnabled());
  EXPECT_TRUE(app.MainFrame()->Action(CMainFrame::ID_PREVIEW)->isEnabled());
  EXPECT_TRUE(app.MainFrame()->Action(CMainFrame::ID_EXPORT)->isEnabled());
  QTest::qWait(1000);  // the web view shows the finished page
  app.MainFrame()->grab().save(Shots() + "/report-tab.png");

  // Print: the print dialog's printer writes a PDF file.
  const QString printed = QString::fromStdString(folder) + "printed.pdf";
  int asked = 0;
  hmqt::Runners r = hmqt::CurrentRunners();
  r.print = [&](QWidget*, QPrinter& printer) {
    ++asked;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    return true;
  };
  // Preview: the preview dialog draws the report's pages.
  int previewPages = -1;
  r.execDialog = [&](QDialog& d) {
    if (auto* preview = d.findChild<QPrintPreviewWidget*>()) {
      preview->updatePreview();
      previewPages = preview->pageCount();
    }
    return int(QDialog::Rejected);
  };
  {
    hmqt::ScopedRunners scoped(r);
    // Printed to a PDF file, the page writes the file itself (with its text)
    // before the command returns.
    app.MainFrame()->RunCommand(CMainFrame::ID_FILE_PRINT);
    EXPECT_EQ(asked, 1);
    EXPECT_GT(QFileInfo(printed).size(), 1000);
    EXPECT_LT(QFileInfo(printed).size(), 2 * 1024 * 1024);
    app.MainFrame()->RunCommand(CMainFrame::ID_PREVIEW);
    EXPECT_GE(previewPages, 1);
  }
  // Print is cancelled: nothing printed.
  {
    hmqt::Runners cancel = hmqt::CurrentRunners();
    cancel.print = [&](QWidget*, QPrinter&) { return ++asked, false; };
    hmqt::ScopedRunners scoped(cancel);
    app.MainFrame()->RunCommand(CMainFrame::ID_FILE_PRINT);
    EXPECT_EQ(asked, 2);
  }

  // Hint 4 refills the report list (a new template appears), hint 7 the
  // usage list (the country's rows).
  std::filesystem::copy_file(folder + "system/template/Bauteilbericht.htm", folder + "system/template/Neu.htm");
  EXPECT_EQ(reports->findText("Neu"), -1);
  view->Document().ReloadTemplates();
  view->Document().UpdateAllViews(CVokDoc::kTemplates);
  EXPECT_NE(reports->findText("Neu"), -1);
  EXPECT_EQ(reports->currentText(), "Bauteilbericht");
  auto* usages = report->findChild<CZelComboBox*>("1064");
  ASSERT_NE(usages, nullptr);
  EXPECT_EQ(usages->count(), 4);
  AppProfile().SetString("UserSettings", "SimCountry", "AUSTRIA");
  view->Document().UpdateAllViews(CVokDoc::kCountry);
  EXPECT_GT(usages->count(), 4);
  EXPECT_NE(usages->findText(QString::fromUtf8("Außenwand, Außendecke, Dachschräge (Systemgrenze)")), -1);
  AppProfile().SetString("UserSettings", "SimCountry", "GERMANY");

  // The key figures button shows the plant's figures.
  QStringList figures;
  other = [&](QDialog& d) {
    if (dynamic_cast<CPlantFactorsDlg*>(&d))
      for (auto* edit : d.findChildren<QLineEdit*>()) figures << edit->objectName() + "=" + edit->text();
    return int(QDialog::Rejected);
  };
  report->findChild<QPushButton*>("1042")->click();
  other = nullptr;
  EXPECT_EQ(dialogs.back(), "Kennzahlen Anlage");
  // A fresh building's first show of the page stored electricity.
  EXPECT_EQ(figures, (QStringList{"1064=1.00", "1065=2.70", "1066=682.60"}));
  app.ExitInstance();
}

// The picture at the top of the README: a timber-frame wall taken from the
// shipped structures, saved and shown with its Glaser diagram at the size the
// program opens with. scripts/readme-screenshot copies it into docs/.
TEST_F(Road, AShippedTimberFrameWallAsTheReadmeShowsIt) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app, {});
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(NewShippedWall(*page, "Holzrahmenwand 16 cm", "Außenwand Holzrahmenbau, Holzfaser verputzt"));
  page->SetView(1);
  QApplication::processEvents();
  // What a reader of the picture sees: the wall in the list with its U-value,
  // its two sections and the U-value box in the colour of a wall that meets
  // the requirement.
  EXPECT_EQ(page->Control<CBlinkStatic>(1004)->text(), QString::fromUtf8("0.182 W/m²K"));
  EXPECT_EQ(page->Control<CBlinkStatic>(1004)->GetBkColor(), merulin::GoodColour());
  EXPECT_EQ(page->LayerTabs()->GetItemCount(), 2);
  const Seen seen = Look(*page);
  EXPECT_EQ(seen.listCode, "AW1");
  EXPECT_EQ(seen.rows.size(), 10u);
  // The bay condenses on the wood-fibre board once the render beyond it
  // takes its upper μ 35: 0.1012 kg/m² by hand (glaser_hand_values.py),
  // which evaporates.
  EXPECT_EQ(seen.state, lamello::CDIN4108::STATE_ACCEPTABLE);
  EXPECT_NEAR(seen.condensate, 0.1012, 0.0006);
  QApplication::processEvents();
  const QImage shot = app.MainFrame()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(Shots() + "/main-window-wall.png"));
  app.ExitInstance();
}


// The middle of the box round every pixel that is not the background (the
// colour of the top left corner, a frame line of the view left out);
// (-1, -1) for none.
QPointF PictureCentre(const QImage& image) {
  const QColor background = image.pixelColor(image.width() / 2, 3);
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 3; y < image.height() - 3; ++y)
    for (int x = 3; x < image.width() - 3; ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
              std::abs(c.blue() - background.blue()) < 12)
        continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if (right < 0) return {-1, -1};
  return {(left + right) / 2.0, (top + bottom) / 2.0};
}

// A drag with the given button across the view, as a user's mouse makes it.
void Drag(QWidget* view, Qt::MouseButton button, QPoint from, QPoint to) {
  QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &press);
  for (int step = 1; step <= 10; ++step) {
    const QPoint at = from + (to - from) * step / 10;
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, button, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
  }
  QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &release);
  QApplication::processEvents();
}

// The share of the pixels of two pictures of one size that differ visibly.
double ChangedShare(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 1;
  long changed = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor c = a.pixelColor(x, y), d = b.pixelColor(x, y);
      changed += std::abs(c.red() - d.red()) + std::abs(c.green() - d.green()) + std::abs(c.blue() - d.blue()) >= 24;
    }
  return static_cast<double>(changed) / (static_cast<double>(a.width()) * a.height());
}

// The 3D view in a page or dialog: a right-button drag turns the wall (the
// picture changes, in the framebuffer and in what the window shows), and
// before and after it the wall's picture lies in the middle of the view.
void TurnsInPlace(merulin::ElementHost& host, QWidget& window, const QString& name) {
  ASSERT_NE(host.Host(), nullptr) << name.toStdString();
  QWidget* view = host.Host()->controlWidget();
  ASSERT_NE(view, nullptr) << name.toStdString();
  QApplication::processEvents();
  QTest::qWait(50);
  const QPointF middle(view->width() / 2.0, view->height() / 2.0);
  const QRect inWindow(view->mapTo(&window, QPoint(0, 0)), view->size());
  auto check = [&](const QString& when) {
    const QImage frame = view->grab().toImage();
    const QImage shown = window.grab().toImage().copy(inWindow);
    frame.save(Shots() + "/3d-" + name + "-" + when + "-frame.png");
    window.grab().save(Shots() + "/3d-" + name + "-" + when + "-window.png");
    const std::string at = name.toStdString() + " " + when.toStdString() + " view " +
                           std::to_string(view->width()) + "x" + std::to_string(view->height()) + " frame " +
                           std::to_string(frame.width()) + "x" + std::to_string(frame.height());
    const QPointF c = PictureCentre(frame), s = PictureCentre(shown);
    const QPointF frameMiddle(frame.width() / 2.0, frame.height() / 2.0);
    // The perspective makes the box round a turned wall a little lopsided:
    // one hundredth of the view's size is allowed, a model at the edge is
    // hundreds of pixels off.
    const double allowed = std::max(8.0, (view->width() + view->height()) / 100.0);
    EXPECT_LE((c - frameMiddle).manhattanLength(), allowed * frame.width() / view->width()) << at << ": frame centre " << c.x() << ", " << c.y();
    EXPECT_LE((s - middle).manhattanLength(), allowed) << at << ": shown centre " << s.x() << ", " << s.y();
    return std::pair{frame, shown};
  };
  const auto before = check("before");
  const QPoint from(view->width() / 2 - 50, view->height() / 2);
  Drag(view, Qt::RightButton, from, from + QPoint(100, 0));
  const auto turned = check("turned");
  // A turn of a quarter of the view's width moves the wall's faces over a
  // good part of the picture; a view that stayed still changes nothing.
  const double frameChanged = ChangedShare(before.first, turned.first);
  const double shownChanged = ChangedShare(before.second, turned.second);
  EXPECT_GE(frameChanged, 0.02) << name.toStdString() << ": the drag turned nothing in the framebuffer";
  EXPECT_GE(shownChanged, 0.02) << name.toStdString() << ": the drag turned nothing on the screen";
}

// A shipped timber-frame wall in "3D - Bauteilansicht" turns in place on
// the main page and in the zoom dialog.
TEST_F(Road, TheWallTurnsInPlaceInThe3DView) {
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app, {});
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(NewShippedWall(*page, "Holzrahmenwand 16 cm, Holzfaser 6 cm", "Außenwand 3D"));
  app.MainFrame()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app.MainFrame()));
  page->SetView(4);
  QApplication::processEvents();
  TurnsInPlace(page->Host(), *app.MainFrame(), "page");
  bool zoomed = false;
  other = [&](QDialog& d) {
    if (auto* zoom = dynamic_cast<merulin::CZoomDlg*>(&d)) {
      zoomed = true;
      EXPECT_TRUE(QTest::qWaitForWindowExposed(zoom));
      const QRect screen = zoom->screen()->availableGeometry();
      EXPECT_TRUE(screen.contains(zoom->frameGeometry()))
          << "zoom dialog at " << zoom->frameGeometry().x() << "," << zoom->frameGeometry().y() << " "
          << zoom->frameGeometry().width() << "x" << zoom->frameGeometry().height() << " on " << screen.width() << "x"
          << screen.height();
      TurnsInPlace(zoom->Host(), *zoom, "zoom");
    }
    return int(QDialog::Rejected);
  };
  // A placement kept from a larger screen.
  hmqt::Profile profile = AppProfile();
  for (const auto& [name, value] : {std::pair{"X", 300}, {"Y", 200}, {"Width", 1700}, {"Height", 1200}})
    profile.SetDword("ZoomDlg", name, value);
  page->Control<QPushButton>(1525)->click();  // "Vergrößern"
  EXPECT_TRUE(zoomed);
  AppProfile().RemoveSection("ZoomDlg");
  other = nullptr;
  app.ExitInstance();
}

}  // namespace
