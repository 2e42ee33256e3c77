// The zoom dialog: the conditions editor, the view kinds, the copied
// pages and their commands, the results, the placement; a screenshot.
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <iterator>
#include <utility>
#include <vector>

#include "guikit/CPatternEdit.h"
#include "BrickWallLines.h"
#include "FakeLayerPage.h"
#include "PagesTestSupport.h"
#include "hmqt/Runners.h"
#include "layers/CPercentageAssistantDlg.h"
#include "pages/CZoomDlg.h"
#include "guikit/AppProfile.h"
#include "guikit/CBlinkStatic.h"
#include "corelet/CSortStringArray.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"

using guikit::AppProfile;
using guikit::CBlinkStatic;
using guikit::CPatternEdit;
using guikit::CXTabCtrl;
using guikit::CZelComboBox;
using guikit::LoadString;

namespace {

using namespace pagestest;
using merulin::CZoomDlg;

class Zoom : public WithDocument, public CLayerPageHost {
 protected:
  void SetUp() override {
    WithDocument::SetUp();
    ASSERT_TRUE(doc.NewCfg("wall", "AW", "AW1", 0.13, 0.04));
    doc.SetCurCfg("AW1");
    for (const char* key : {"ShowTable", "ShowConditions", "X", "Y", "Width", "Height", "InsideWidth", "InsideHeight"})
      AppProfile().Remove("ZoomDlg", key);
    source.document = &doc;
    source.element.name = "AW1";
    source.kind = "wall";
    source.viewType = 1;
    source.pages = &mainTabs;
  }
  FakeLayerPage* AddMainPage(const char* name, double share) {
    auto* page = new FakeLayerPage(*this, name, &mainTabs);
    page->share = share;
    mainTabs.AddTab(page, name, 0);
    return page;
  }
  // The main page with the layer editing's real page holding the brick
  // wall (four rows), the table shown.
  void RealBrickWallPage() {
    Register(HM_LAMELLO_PATH);
    Register(HM_TABULO_PATH);
    merulin::InstalledLayerPages() = merulin::LayerPageMakers::Real();
    merulin::ILayerPage* main = merulin::InstalledLayerPages().empty(*this, true, "Hauptschicht", true, &mainTabs);
    merulin::AddLayerPage(mainTabs, main, "Hauptschicht");
    auto* layers = dynamic_cast<CWallstructureLayerDlg*>(main->Widget());
    ASSERT_NE(layers, nullptr);
    PasteBrickWall(*layers);
    AppProfile().SetDword("ZoomDlg", "ShowTable", 1);
  }
  // CLayerPageHost of the main page's pages.
  void OnLayersChanged(bool) override {}
  physics::CCalc6946::HeatFlow GetHeatFlow() override { return physics::CCalc6946::HeatFlow::Horizontal; }
  IZelBuildingCfg* GetBuildingCfg() override { return nullptr; }
  void UpdateView() override {}
  void ClearMainLayers(CWallstructureLayerDlg*) override {}

  FakePages fakes;
  CXTabCtrl mainTabs;
  CZoomDlg::Source source;
};

TEST_F(Zoom, PresetConditionsAreSelectedAndHandedBackUnchanged) {
  source.diffusionSettings = "18,-5,50,80,1440,12,12,70,70,2160";
  RecordingControls controls;
  CZoomDlg dlg(source);
  dlg.show();
  QString key;
  ASSERT_TRUE(dlg.Control<CZelComboBox>(1266)->GetCurKey(key));
  EXPECT_EQ(key, "18.00");
  dlg.Control<CZelComboBox>(1265)->GetCurKey(key);
  EXPECT_EQ(key, "-5.00");
  EXPECT_EQ(dlg.Control<CZelComboBox>(1269)->FindKey("95.00"), -1);
  EXPECT_NE(dlg.Control<CZelComboBox>(1268)->FindKey("95.00"), -1);
  dlg.accept();
  EXPECT_EQ(dlg.Conditions(), "18,-5,50,80,1440,12,12,70,70,2160");
}

TEST_F(Zoom, TheViewButtonShowsEachViewWhole) {
  RecordingControls controls;
  CZoomDlg dlg(source);
  dlg.show();
  ExpectViewTextsWhole(dlg, "zoom dialog");
}

TEST_F(Zoom, StandardConditionsGiveTheEmptyText) {
  source.diffusionSettings = "18,-5,50,80,1440,12,12,70,70,2160";
  RecordingControls controls;
  CZoomDlg dlg(source);
  dlg.show();
  dlg.Control<QPushButton>(1097)->click();
  dlg.accept();
  EXPECT_EQ(dlg.Conditions(), "");
}

// A value no list offers is kept as an extra entry instead of reading as
// 0 at the next change.
TEST_F(Zoom, AValueOutsideItsListIsKept) {
  source.diffusionSettings = "20,-10,95,80,1440,12,12,70,70,2160";
  RecordingControls controls;
  CZoomDlg dlg(source);
  dlg.show();
  QString key;
  ASSERT_TRUE(dlg.Control<CZelComboBox>(1269)->GetCurKey(key));
  EXPECT_EQ(key, "95.00");
  dlg.Control<CZelComboBox>(1266)->setCurrentIndex(dlg.Control<CZelComboBox>(1266)->FindKey("21.00"));
  EXPECT_EQ(dlg.Conditions(), "21.00,-10.00,95.00,80.00,1440,12.00,12.00,70.00,70.00,2160");
}

TEST_F(Zoom, TypedHoursRedrawAtEveryKeystroke) {
  FillBrickWall(*AddMainPage("Hauptschicht", 1.0));
  RecordingControls controls;
  CZoomDlg dlg(source);
  dlg.show();
  ASSERT_TRUE(controls.lamello);
  auto* hours = dlg.Control<CPatternEdit>(947);
  hours->selectAll();
  QTest::keyClick(hours, Qt::Key_Delete);
  const std::size_t before = controls.lamello->Puts(kDurationWinter).size();
  QTest::keyClicks(hours, "2000");
  const auto puts = controls.lamello->Puts(kDurationWinter);
  EXPECT_EQ(puts.size(), before + 4);
  EXPECT_DOUBLE_EQ(puts.back().Value(), 2000);
  // The page's rows go in with the size first.
  EXPECT_LT(controls.lamello->IndexOf(kSize), controls.lamello->IndexOf(kRi));
}

TEST_F(Zoom, The3DViewStartsOnTheCrossSectionWithoutConditions) {
  FillBrickWall(*AddMainPage("Hauptschicht", 1.0));
  RecordingControls controls;
  CZoomDlg dlg(source);
  dlg.show();
  dlg.SetView(4);
  ASSERT_TRUE(controls.stereon);
  EXPECT_EQ(controls.stereon->Of(kLookAtBottom).size(), 1u);
  EXPECT_EQ(controls.stereon->Of(kAddLayer).size(), 4u);
  for (int id : {1266, 1265, 947, 1097}) EXPECT_FALSE(dlg.Control<QWidget>(id)->isEnabled()) << id;
  EXPECT_TRUE(dlg.Control<QWidget>(1524)->isEnabled());
  dlg.SetView(3);
  EXPECT_TRUE(dlg.Control<QWidget>(1266)->isEnabled());
  EXPECT_FALSE(dlg.Control<QWidget>(1269)->isEnabled());
  EXPECT_EQ(dlg.Control<QPushButton>(1003)->text(), QString::fromUtf8("2D - Temperaturverlauf"));
}

// Choosing the 3D view hands the document's textures to the real control
// through IDispatch, each path by reference; choosing it again hands them
// over again. AddressSanitizer watches the texts.
TEST_F(Zoom, The3DViewHandsEveryTextureToTheRealControl) {
  Register(HM_STEREON_PATH);
  FillBrickWall(*AddMainPage("Hauptschicht", 1.0));
  doc.ReloadTextures();
  const zel::CSortStringArray& textures = doc.Textures();
  ASSERT_GE(textures.GetSize(), 2);
  WindowlessStereon controls;
  CZoomDlg dlg(source);
  dlg.show();
  dlg.SetView(4);
  ASSERT_TRUE(controls.stereon);
  dlg.SetView(1);
  dlg.SetView(4);
  ASSERT_TRUE(controls.stereon);
  controls.ExpectTextures(textures.GetSize());
  merulin::LoadTextures(controls.stereon.get(), textures);
  controls.ExpectTextures(textures.GetSize());
}

// The dialog opens on the main page's view, drawn at once from the copied
// pages: the wall diagram control has the page's four rows, the 3D control
// its four layers.
TEST_F(Zoom, OpensWithThePagesViewDrawn) {
  FillBrickWall(*AddMainPage("Hauptschicht", 1.0));
  for (short kind : {1, 2, 3, 4}) {
    source.viewType = kind;
    RecordingControls controls;
    CZoomDlg dlg(source);
    dlg.show();
    EXPECT_EQ(dlg.ViewType(), kind);
    EXPECT_EQ(dlg.Control<QPushButton>(1003)->text(), merulin::ViewButtonText(kind)) << kind;
    if (kind == 4) {
      ASSERT_TRUE(controls.stereon) << kind;
      EXPECT_EQ(controls.stereon->Of(kAddLayer).size(), 4u);
      continue;
    }
    ASSERT_TRUE(controls.lamello) << kind;
    const auto sizes = controls.lamello->Puts(kSize);
    ASSERT_FALSE(sizes.empty()) << kind;
    EXPECT_DOUBLE_EQ(sizes.back().Value(), 4) << kind;
    EXPECT_GE(controls.lamello->Puts(kName).size(), 4u) << kind;
  }
}

TEST_F(Zoom, PagesAreCopiedAndNewOnesNamedFree) {
  AddMainPage("Hauptschicht", 0.8);
  AddMainPage("Holz", 0.1);
  AddMainPage("Holz (1)", 0.1);
  source.editMode = true;
  RecordingControls controls;
  CZoomDlg dlg(source);
  dlg.show();
  ASSERT_EQ(dlg.Tabs()->GetItemCount(), 3);
  EXPECT_EQ(dlg.Tabs()->GetTabText(2), "Holz (1)");
  EXPECT_EQ(dlg.Tabs()->GetCurSel(), 0);
  EXPECT_FALSE(dlg.Control<QWidget>(942)->isEnabled());
  EXPECT_NE(dlg.Tabs()->GetTabWnd(0), mainTabs.GetTabWnd(0));

  hmqt::Runners runners = hmqt::CurrentRunners();
  std::vector<std::string> messages;
  runners.execDialog = [](QDialog& dlg) {
    auto& assistant = dynamic_cast<CPercentageAssistantDlg&>(dlg);
    assistant.findChild<QLineEdit*>("258")->setText("Holz");
    assistant.m_dShare = 0.5;
    return static_cast<int>(QDialog::Accepted);
  };
  runners.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
    messages.push_back(text);
  };
  hmqt::ScopedRunners scoped(runners);
  dlg.OnNewStructure(false);
  ASSERT_EQ(dlg.Tabs()->GetItemCount(), 4);
  EXPECT_EQ(dlg.Tabs()->GetTabText(3), "Holz (2)");
  EXPECT_EQ(dlg.Tabs()->GetCurSel(), 3);
  // 10 % + 10 % + 50 % leave something; the main page's pages are
  // untouched.
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(mainTabs.GetItemCount(), 3);
  runners.execDialog = [](QDialog& dlg) {
    dlg.findChild<QLineEdit*>("258")->setText("Stahl");
    dynamic_cast<CPercentageAssistantDlg&>(dlg).m_dShare = 0.6;
    return static_cast<int>(QDialog::Accepted);
  };
  hmqt::ScopedRunners again(runners);
  dlg.OnNewStructure(false);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(QString::fromStdString(messages[0]), LoadString(61491));
  EXPECT_DOUBLE_EQ(dynamic_cast<FakeLayerPage*>(dlg.Tabs()->GetTabWnd(0))->share, 0.0);
}

// The copied page filled its list before it had its size: it still opens
// at the first row, with all four rows in view.
TEST_F(Zoom, CopiedLayerListOpensAtTheTop) {
  ASSERT_NO_FATAL_FAILURE(RealBrickWallPage());
  CZoomDlg dlg(source);
  dlg.show();
  QApplication::processEvents();
  ASSERT_EQ(dlg.Tabs()->GetItemCount(), 1);
  QWidget* copy = dlg.Tabs()->GetTabWnd(0);
  ASSERT_TRUE(copy->isVisible());
  std::vector<QScrollBar*> bars;
  for (QScrollBar* bar : copy->findChildren<QScrollBar*>())
    if (bar->orientation() == Qt::Vertical) bars.push_back(bar);
  ASSERT_FALSE(bars.empty());
  for (QScrollBar* bar : bars) {
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(bar->isVisible());  // the four rows fit
  }
}

// With the layer editing's real pages, as the user sees the dialog.
TEST_F(Zoom, ResultsAndScreenshot) {
  ASSERT_NO_FATAL_FAILURE(RealBrickWallPage());
  AppProfile().SetDword("ZoomDlg", "ShowConditions", 1);
  source.viewType = 2;
  CZoomDlg dlg(source);
  dlg.show();
  dlg.Recalculate();
  EXPECT_EQ(dlg.Control<CBlinkStatic>(1004)->text(), QString::fromUtf8("0.560 W/m²K"));
  EXPECT_EQ(dlg.Control<CBlinkStatic>(1004)->GetBkColor(), merulin::BadColour());
  // The Glaser check under Rsi 0.25 / Rse 0.04 of DIN 4108-3:2001, not the
  // element's 0.13 of its U-value (which gave 3.711; by hand 3.767 and
  // 3.708).
  EXPECT_EQ(dlg.Control<CBlinkStatic>(1012)->text(), QString::fromUtf8("3.770 kg/m²"));
  ASSERT_EQ(dlg.Tabs()->GetItemCount(), 1);
  EXPECT_NE(dynamic_cast<CWallstructureLayerDlg*>(dlg.Tabs()->GetTabWnd(0)), nullptr);
  Screenshot(dlg, "zoom.png");
}

// The dialog on a notebook's screen of 1366 × 768 less a panel of 40 px.
class NotebookZoom : public CZoomDlg {
 public:
  using CZoomDlg::CZoomDlg;

 protected:
  QRect ScreenArea() const override { return QRect(0, 0, 1366, 728); }
};

// Opened on that screen the dialog fits it with its frame. As opened, at
// its own size and at the height it takes on that screen below a title bar
// (688), with the table and the conditions shown, and at its smallest with
// the table: every control lies whole inside the dialog, none covers
// another, and the results and the name of the section drawn show their
// texts whole (screenshots/zoom-1000x688.png).
TEST_F(Zoom, EveryControlIsWholeOnANotebookScreen) {
  ASSERT_NO_FATAL_FAILURE(RealBrickWallPage());
  AppProfile().SetDword("ZoomDlg", "ShowConditions", 1);
  NotebookZoom dlg(source);
  dlg.show();
  QApplication::processEvents();
  // A frame the platform does not tell counted as a title bar and borders.
  QSize frame = dlg.frameGeometry().size() - dlg.size();
  if (frame.width() <= 0 && frame.height() <= 0) frame = QSize(16, 40);
  EXPECT_LE(dlg.width() + frame.width(), 1366);
  EXPECT_LE(dlg.height() + frame.height(), 728);
  auto* corner = dlg.Control<CBlinkStatic>(1013);
  EXPECT_TRUE(QTest::qWaitFor([&] { return corner && !corner->text().isEmpty(); }, 20000));
  const int conditions[] = {1075, 1076, 1097};
  const int others[] = {1003, 946, 944, 994, 936, 937, 1523, 1521, 1524, 1522, 1040, 1006,
                        1023, 1004, 1037, 1012, 1038, 1013, 1039, 941, 945, 942, 1, 2};
  const int texts[] = {1004, 1012, 1013, 1040};
  const struct {
    QSize size;
    bool conditions;
  } cases[] = {{dlg.size(), true}, {{1000, 720}, true}, {{1000, 688}, true}, {dlg.minimumSize(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.width() << "x" << c.size.height()
                                      << (c.conditions ? " with the conditions" : ""));
    dlg.ShowConditions(c.conditions);
    dlg.resize(c.size);
    QApplication::processEvents();
    ASSERT_EQ(dlg.size(), c.size);
    std::vector<int> regions(std::begin(others), std::end(others));
    if (c.conditions) regions.insert(regions.end(), std::begin(conditions), std::end(conditions));
    std::vector<std::pair<int, QRect>> placed;
    for (int id : regions) {
      QWidget* w = dlg.Control<QWidget>(id);
      if (!w) {
        ADD_FAILURE() << id << " missing";
        continue;
      }
      // The drawing takes the place of the hidden text view.
      if (id != 1006 && !w->isVisibleTo(&dlg)) {
        ADD_FAILURE() << id << " hidden";
        continue;
      }
      const QRect at = w->geometry();
      EXPECT_TRUE(dlg.rect().contains(at)) << id << " at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                           << at.height();
      for (const auto& [other, there] : placed)
        EXPECT_FALSE(at.intersects(there)) << id << " covers " << other;
      placed.emplace_back(id, at);
    }
    for (int id : texts) {
      auto* label = dlg.Control<QLabel>(id);
      if (!label) continue;
      EXPECT_FALSE(label->text().isEmpty()) << id;
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
          << id << ": " << label->text().toStdString();
    }
    if (c.size == QSize(1000, 688)) Screenshot(dlg, "zoom-1000x688.png");
  }
}

// Opened four times on the notebook's screen, closed with OK each time,
// the dialog opens at the size it was closed with: it does not grow by its
// frame at each opening, and with its frame it stays on the screen, OK and
// Abbrechen whole inside it.
TEST_F(Zoom, OpensAtTheSameSizeEachTime) {
  QSize first;
  for (int opening = 1; opening <= 4; ++opening) {
    SCOPED_TRACE(::testing::Message() << "opening " << opening);
    RecordingControls controls;
    NotebookZoom dlg(source);
    dlg.show();
    QApplication::processEvents();
    if (opening == 1)
      first = dlg.size();
    else
      EXPECT_EQ(dlg.size(), first) << dlg.width() << "x" << dlg.height();
    EXPECT_LE(dlg.frameGeometry().height(), 728);
    EXPECT_LE(dlg.frameGeometry().width(), 1366);
    for (const int id : {1, 2}) EXPECT_TRUE(dlg.rect().contains(dlg.Control<QWidget>(id)->geometry())) << id;
    dlg.accept();
  }
}

// Under a window manager (openbox on a screen of 1366 × 768 of its own)
// the dialog opened four times, each time framed by the manager before it
// is closed with OK, opens at the size and place it was closed with, in each of
// four runs of the program: the manager's frame, known only some time
// after the first show, never enters the kept size. The runs are this
// test in a program of its own on that screen (HM_ZOOM_UNDER_WM set).
TEST_F(Zoom, KeepsItsSizeUnderAWindowManager) {
  if (qEnvironmentVariableIsSet("HM_ZOOM_UNDER_WM")) {
    // One run: four openings on the managed screen.
    ASSERT_NE(QGuiApplication::platformName(), "offscreen");
    QSize first;
    QPoint place;
    for (int opening = 1; opening <= 4; ++opening) {
      SCOPED_TRACE(::testing::Message() << "opening " << opening);
      RecordingControls controls;
      CZoomDlg dlg(source);
      dlg.show();
      // As it is shown, before the manager has framed it: the size kept is
      // the inside's, not the frame's the inside would take until a
      // correction that may come too late or never.
      const QSize shown = dlg.size();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 10000));
      // Framed by the manager, and past every placement made once the
      // frame is known.
      ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.frameGeometry().height() > dlg.height(); }, 10000));
      QTest::qWait(1200);
      if (opening == 1) {
        first = dlg.size();
        place = dlg.frameGeometry().topLeft();
      } else {
        EXPECT_EQ(shown, first) << shown.width() << "x" << shown.height() << " after " << first.width() << "x"
                                << first.height();
        EXPECT_EQ(dlg.size(), first) << dlg.width() << "x" << dlg.height() << " after " << first.width() << "x"
                                     << first.height();
        // Nor does it creep by the frame's border at each opening.
        EXPECT_EQ(dlg.frameGeometry().topLeft(), place)
            << dlg.frameGeometry().left() << "," << dlg.frameGeometry().top() << " after " << place.x() << ","
            << place.y();
      }
      EXPECT_LE(dlg.frameGeometry().height(), 768);
      dlg.accept();
      QApplication::processEvents();
    }
    return;
  }
  int display = 0;
  for (int n = 60 + static_cast<int>(QCoreApplication::applicationPid() % 300); n < 1000 && display == 0; ++n)
    if (!QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)) && !QFileInfo::exists(QString("/tmp/.X%1-lock").arg(n)))
      display = n;
  ASSERT_NE(display, 0);
  const QString name = QString(":%1").arg(display);
  QProcess screen, manager;
  screen.start("Xvfb", {name, "-screen", "0", "1366x768x24", "-nolisten", "tcp"});
  ASSERT_TRUE(screen.waitForStarted(10000)) << "Xvfb";
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(display)); }, 10000));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", name);
  manager.setProcessEnvironment(env);
  manager.start("openbox", {});
  ASSERT_TRUE(manager.waitForStarted(10000)) << "openbox";
  QTest::qWait(1000);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("HM_ZOOM_UNDER_WM", "1");
  for (int run = 1; run <= 4; ++run) {
    SCOPED_TRACE(::testing::Message() << "run " << run);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=Zoom.KeepsItsSizeUnderAWindowManager"});
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString said = QString::fromLocal8Bit(program.readAll());
    EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
  }
  manager.terminate();
  manager.waitForFinished(5000);
  screen.terminate();
  screen.waitForFinished(5000);
}

TEST_F(Zoom, APlacementOffTheScreenIsMovedBack) {
  hmqt::Profile profile = AppProfile();
  profile.SetDword("ZoomDlg", "X", 100000);
  profile.SetDword("ZoomDlg", "Y", 100000);
  profile.SetDword("ZoomDlg", "Width", 500);
  profile.SetDword("ZoomDlg", "Height", 450);
  RecordingControls controls;
  CZoomDlg dlg(source);
  dlg.show();
  EXPECT_LT(dlg.frameGeometry().left(), 100000);
  EXPECT_GE(dlg.minimumSize().width(), 400);
}

}  // namespace
