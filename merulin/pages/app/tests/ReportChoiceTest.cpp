// The report page never shows or hands out a report that is not the
// current choice: after another report kind ("Berichtsauswahl"), element,
// variant, country or catalogue (Open, the recent list, New) the report is
// made anew when "Berichte automatisch laden" is set, else the page is
// empty and Druckvorschau, Drucken and Export are off until
// "Aktualisieren". Each report handed out is exported as the user does it
// (the main window's Export, to HTML) and read: it is the chosen one, and
// the name the export offers is the chosen report's.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "StagedProgramFolder.h"
#include "app/CStartupDlg.h"
#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "guikit/AppProfile.h"
#include "guikit/CListCtrlEx.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "hmqt/Runners.h"
#include "pages/CTabKatalogDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokReportPage.h"
#include "pages/CVokView.h"
#include "quadrel.h"
#include "reports/CScriptCaller.h"
#include "reports/CVokFormReportDlg.h"
#include "reports/DispatchCall.h"
#include "shell/CMainFrame.h"

using guikit::AppProfile;
using guikit::CZelComboBox;

// The sanitizer's options for the web engine are set once for this test
// program (RoadTest.cpp).

namespace {

using merulin::CVokFormMainDlg;
namespace disp = merulin::disp;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The start country and whether reports load automatically.
class ReportChoice : public ::testing::TestWithParam<std::tuple<const char*, bool>>,
                     protected merulin::test::ProgramInProcess {
 protected:
  void SetUp() override {
    StageProgram("MerulinReportChoiceTest", std::get<0>(GetParam()));
    for (const auto& entry : std::filesystem::directory_iterator(HM_TEMPLATE_DIR))
      std::filesystem::copy_file(entry.path(), folder + "system/template/" + entry.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
    hmqt::Profile profile = AppProfile();
    profile.SetDword("UserSettings", "FreshetInterval", 0);
    profile.SetDword("UserSettings", "AutoloadReport", std::get<1>(GetParam()) ? 1 : 0);
    hmqt::Runners r = ProgramRunners();
    // Changes of a catalogue left are given up.
    r.question = [](QWidget*, const std::string&, const std::string&, QMessageBox::StandardButtons,
                    QMessageBox::StandardButton) { return QMessageBox::No; };
    // The start dialog opens the file `open` through "Andere Datei ..."
    // (its first row); every other dialog is cancelled.
    r.execDialog = [this](QDialog& d) {
      if (auto* start = dynamic_cast<CStartupDlg*>(&d); start && open) {
        d.show();
        start->OpenButton()->setChecked(true);
        start->List()->SelectRow(0);
        start->accept();
        return d.result();
      }
      return AnswerDialog(d);
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice& choice) -> std::optional<std::string> {
      if (choice.mode == hmqt::FileChoice::Mode::Open) return open;
      if (choice.caption == "Bericht exportieren") {
        offered.push_back(choice.name);
        return exportTo;
      }
      return saveAs;
    };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
  }
  void TearDown() override {
    ClearProgram();
    AppProfile().RemoveSection("UserSettings");
  }

  // A wall of the catalogue with two layers.
  static void MakeWall(CVokDoc& doc, const char* code, const char* description) {
    ASSERT_TRUE(doc.NewCfg("wall", "", code, 0.13, 0.04));
    com::ComPtr<IDispatch> element;
    element.Attach(doc.GetElementPtr(code));
    ASSERT_TRUE(element);
    disp::Put(element.get(), "Description", com::Variant(description));
    const auto set = disp::GetObject(element.get(), "MaterialLayerSet");
    const struct {
      const char* material;
      double m, lambda, mue;
    } layers[] = {{"Kalksandstein 1800", 0.175, 0.99, 20}, {"EPS 035", 0.12, 0.035, 60}};
    for (const auto& l : layers) {
      const auto layer = disp::GetObject(set.get(), "NewMaterialLayer", {com::Variant(l.material)});
      disp::Put(layer.get(), "Thickness", com::Variant(l.m));
      disp::Put(layer.get(), "Main", com::Variant(static_cast<LONG>(1)));
      const auto material = disp::GetObject(layer.get(), "Material");
      disp::Put(material.get(), "Name", com::Variant(l.material));
      disp::Put(material.get(), "ThermalConductivityCoefficient", com::Variant(l.lambda));
      disp::Put(material.get(), "LowerMoistureResistenceValue", com::Variant(l.mue));
      disp::Put(material.get(), "UpperMoistureResistenceValue", com::Variant(l.mue));
      disp::Put(material.get(), "MassDensity", com::Variant(500.0));
    }
  }
  static void Name(CVokDoc& doc, const char* name) {
    com::ComPtr<IZelProject> project;
    project.Attach(doc.GetProject());
    ASSERT_TRUE(project);
    ASSERT_EQ(project->put_Name(com::Bstr(name)), S_OK);
  }

  std::optional<std::string> open, exportTo, saveAs;
  std::vector<std::string> offered;  // the names the export offered
};

// One change of the choice, made as the user makes it, and what the report
// of the new choice holds (and must not hold).
struct Change {
  const char* what;
  int tab;  // the view's tab the change is made on
  std::function<void()> make;
  const char* report;  // the report kind chosen afterwards
  std::vector<std::string> holds, lacks;
  bool element = true;  // false: no element is left to report on
};

TEST_P(ReportChoice, NoReportButTheChosenOne) {
  const std::string country = std::get<0>(GetParam());
  const bool autoload = std::get<1>(GetParam());
  const std::string other = country == "GERMANY" ? "AUSTRIA" : "GERMANY";
  const std::string otherLand = other == "GERMANY" ? "Land: Deutschland" : "Land: Österreich";
  CVokApp app(folder);
  CVokFormMainDlg* page = ProgramInProcess::Start(app, {}, {1280, 900});
  ASSERT_NE(page, nullptr);
  CMainFrame& frame = *app.MainFrame();
  frame.show();
  CVokDoc& doc = view->Document();
  auto* report = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
  ASSERT_NE(report, nullptr);
  int filled = 0;
  report->SetFilledHook([&] { ++filled; });
  auto* reports = report->findChild<CZelComboBox*>("1040");
  auto* refresh = report->findChild<QPushButton*>("1041");
  ASSERT_TRUE(reports && refresh);

  // Two catalogues: B with one wall, A with two; A open, B the recent
  // list's second entry.
  const std::string a = folder + "A.vep", b = folder + "B.vep";
  ASSERT_NO_FATAL_FAILURE(MakeWall(doc, "AW1", "Wand in B"));
  ASSERT_NO_FATAL_FAILURE(Name(doc, "Katalog B"));
  saveAs = b;
  ASSERT_TRUE(doc.OnFileSaveAs());
  ASSERT_TRUE(doc.OnNewDocument());
  ASSERT_NO_FATAL_FAILURE(MakeWall(doc, "AW1", "Wand eins"));
  ASSERT_NO_FATAL_FAILURE(MakeWall(doc, "AW2", "Wand zwei"));
  ASSERT_NO_FATAL_FAILURE(Name(doc, "Katalog A"));
  saveAs = a;
  ASSERT_TRUE(doc.OnFileSaveAs());
  ASSERT_TRUE(doc.OnOpenDocument(a));
  view->Tabs()->SelectTab(0);
  ASSERT_TRUE(page->List(0)->SetSelectedConfig("AW1"));
  page->ShowElement("AW1", 1);

  const auto action = [&](int id) {
    QAction* command = frame.Action(id);
    return command && command->isEnabled();
  };
  const auto text = [&] {
    return CScriptCaller::Evaluate(report->Report().Browser()->page(), "document.body ? document.body.innerText : ''")
        .toString();
  };
  const auto waitFilled = [&](int before) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return filled > before; }, 60000)) << "no report was made";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return CScriptCaller::Evaluate(report->Report().Browser()->page(), "document.body.getAttribute('data-ready')")
                     .toString() == "1";
        },
        60000));
  };
  int exports = 0;
  // The report handed out: exported through the main window's command,
  // read back; the name offered is the report's.
  const auto exported = [&](const char* kind) -> std::string {
    exportTo = folder + "export-" + std::to_string(++exports) + ".htm";
    offered.clear();
    frame.Action(CMainFrame::ID_EXPORT)->trigger();
    EXPECT_EQ(offered.size(), 1u);
    if (!offered.empty()) {
      EXPECT_TRUE(QFileInfo(QString::fromStdString(offered[0])).fileName().startsWith(kind)) << offered[0];
    }
    return FileText(*exportTo);
  };

  const auto chooseReport = [&](const char* name) {
    const int row = reports->findText(name);
    ASSERT_GE(row, 0) << name;
    reports->setCurrentIndex(row);
  };
  // The first report: "Bauteilbericht" of AW1.
  view->Tabs()->SelectTab(2);
  ASSERT_NO_FATAL_FAILURE(chooseReport("Bauteilbericht"));
  if (!report->Report().IsReportLoaded()) {
    const int before = filled;
    refresh->click();
    ASSERT_NO_FATAL_FAILURE(waitFilled(before));
  } else {
    ASSERT_NO_FATAL_FAILURE(waitFilled(0));
  }
  ASSERT_TRUE(action(CMainFrame::ID_EXPORT));
  {
    const std::string html = exported("Bauteilbericht");
    EXPECT_NE(html.find("Wand eins"), std::string::npos);
  }

  const std::vector<Change> changes = {
      {"another element", 0,
       [&] {
         ASSERT_TRUE(page->List(0)->SetSelectedConfig("AW2"));
         page->ShowElement("AW2", 1);
       },
       "Bauteilbericht", {"Wand zwei"}, {"Wand eins"}},
      {"another country", 2, [&] { ASSERT_TRUE(app.SetSimCountry(other)); }, "Bauteilbericht",
       {"Wand zwei", otherLand}, {}},
      {"another report kind", 2, [&] { chooseReport("Variantenvergleich"); }, "Variantenvergleich",
       {"Variantenvergleich", "Wand zwei"}, {"Wand eins"}},
      {"another variant", 1, [&] { doc.SetElementVariant("AW1"); }, "Variantenvergleich",
       {"Wand zwei", "Wand eins"}, {}},
      {"another catalogue (Öffnen)", 2,
       [&] {
         open = b;
         frame.Action(CMainFrame::ID_FILE_OPEN)->trigger();
         open.reset();
         ASSERT_EQ(doc.GetPathName(), b);
       },
       "Variantenvergleich", {"Katalog B"}, {"Katalog A", "Wand eins", "Wand zwei"}},
      {"another catalogue (the recent list)", 2,
       [&] {
         frame.Action(CMainFrame::ID_FILE_MRU + 1)->trigger();
         ASSERT_EQ(doc.GetPathName(), a);
       },
       "Variantenvergleich", {"Katalog A"}, {"Katalog B", "Wand in B"}},
      {"a new catalogue", 2, [&] { frame.Action(CMainFrame::ID_FILE_NEW)->trigger(); }, "Variantenvergleich", {}, {},
       false},
  };

  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    view->Tabs()->SelectTab(c.tab);
    const int before = filled;
    ASSERT_NO_FATAL_FAILURE(c.make());
    QApplication::processEvents();
    view->Tabs()->SelectTab(2);
    QApplication::processEvents();
    if (autoload && c.element) {
      // Made anew at once.
      ASSERT_NO_FATAL_FAILURE(waitFilled(before));
    } else {
      // Empty, and nothing to hand out until "Aktualisieren".
      EXPECT_TRUE(QTest::qWaitFor([&] { return text().trimmed().isEmpty(); }, 10000))
          << "the page shows: " << text().left(200).toStdString();
      EXPECT_FALSE(report->Report().IsReportLoaded());
      for (int id : {CMainFrame::ID_EXPORT, CMainFrame::ID_FILE_PRINT, CMainFrame::ID_PREVIEW})
        EXPECT_FALSE(action(id)) << id;
      offered.clear();
      frame.Action(CMainFrame::ID_EXPORT)->trigger();
      report->Report().OnFileExport();
      EXPECT_EQ(offered.size(), 0u) << "an export was offered";
      EXPECT_FALSE(report->Report().SaveAsPdf(QString::fromStdString(folder + "stale.pdf")));
      if (!c.element) continue;
      const int again = filled;
      refresh->click();
      ASSERT_NO_FATAL_FAILURE(waitFilled(again));
    }
    ASSERT_TRUE(action(CMainFrame::ID_EXPORT));
    const std::string html = exported(c.report);
    for (const std::string& s : c.holds) EXPECT_NE(html.find(s), std::string::npos) << "lacks " << s;
    for (const std::string& s : c.lacks) EXPECT_EQ(html.find(s), std::string::npos) << "holds " << s;
  }
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(CountriesAndLoading, ReportChoice,
                         ::testing::Combine(::testing::Values("GERMANY", "AUSTRIA"), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {
                           return std::string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "Autoload" : "OnRefresh");
                         });

}  // namespace
