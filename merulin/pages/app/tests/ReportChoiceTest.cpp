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
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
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
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"
#include "hmqt/Runners.h"
#include "layers/CDiagramConditionsDlg.h"
#include "layers/CWallstructureLayerDlg.h"
#include "pages/CTabKatalogDlg.h"
#include "pages/CVokFormCompareDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/LayerPages.h"
#include "pages/CVokReportPage.h"
#include "pages/CVokView.h"
#include "quadrel.h"
#include "reports/CBasicSettingsDlg.h"
#include "reports/CProjectPropertiesDlg.h"
#include "reports/CScriptCaller.h"
#include "reports/CVokFormReportDlg.h"
#include "reports/DispatchCall.h"
#include "reports/PlantFactors.h"
#include "reports/ReportValues.h"
#include "shell/CMainFrame.h"
#include "testsupport/Wait.h"
#include "testsupport/Environment.h"

using guikit::AppProfile;
using guikit::CZelComboBox;

// The sanitizer's options for the web engine are set once for this test
// program (RoadTest.cpp).

namespace {

using merulin::CVokFormMainDlg;
namespace disp = merulin::disp;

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

  // A wall (or an element of another `kind`) of the catalogue with two
  // layers.
  static void MakeWall(CVokDoc& doc, const char* code, const char* description, const char* kind = "wall",
                       const std::string& usage = "") {
    ASSERT_TRUE(doc.NewCfg(kind, usage, code, 0.13, 0.04));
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

  // The report page empty, and nothing to hand out until "Aktualisieren":
  // Druckvorschau, Drucken and Export off, neither the main window's
  // Export nor the page's offers a file, no PDF is written.
  void ExpectNothingHandedOut(CMainFrame& frame, merulin::CVokReportPage& report) {
    const auto text = [&] {
      return CScriptCaller::Evaluate(report.Report().Browser()->page(), "document.body ? document.body.innerText : ''")
          .toString();
    };
    EXPECT_TRUE(testsupport::WaitFor([&] { return text().trimmed().isEmpty(); }, 10000))
        << "the page shows: " << text().left(200).toStdString();
    EXPECT_FALSE(report.Report().IsReportLoaded());
    for (int id : {CMainFrame::ID_EXPORT, CMainFrame::ID_FILE_PRINT, CMainFrame::ID_PREVIEW}) {
      QAction* command = frame.Action(id);
      EXPECT_FALSE(command && command->isEnabled()) << id;
    }
    offered.clear();
    frame.Action(CMainFrame::ID_EXPORT)->trigger();
    report.Report().OnFileExport();
    EXPECT_EQ(offered.size(), 0u) << "an export was offered";
    EXPECT_FALSE(report.Report().SaveAsPdf(QString::fromStdString(folder + "stale.pdf")));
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
  const auto waitFilled = [&](int before) {
    ASSERT_TRUE(testsupport::WaitFor([&] { return filled > before; }, 60000)) << "no report was made";
    ASSERT_TRUE(testsupport::WaitFor(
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
    return testsupport::ReadFile(*exportTo);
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
      ExpectNothingHandedOut(frame, *report);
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

// The report page of a started program: its report made, read and
// exported as the user does it. The web view's loads are counted: a report
// is made when a load started after the change has ended with the
// template's "data-ready" and the report is the page's.
class ReportInputs : public ReportChoice {
 protected:
  // The program started with the wall AW1 ("Wand eins") shown; the
  // report page's commands and lists at hand.
  void Begin(CVokApp& app) {
    page = ProgramInProcess::Start(app, {}, {1280, 900});
    ASSERT_NE(page, nullptr);
    frame = app.MainFrame();
    frame->show();
    report = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
    ASSERT_NE(report, nullptr);
    QWebEngineView* browser = report->Report().Browser();
    QObject::connect(browser, &QWebEngineView::loadStarted, browser, [this] { ++started; });
    QObject::connect(browser, &QWebEngineView::loadFinished, browser, [this] { ++finished; });
    reports = report->findChild<CZelComboBox*>("1040");
    refresh = report->findChild<QPushButton*>("1041");
    sources = report->findChild<CZelComboBox*>("1062");
    systems = report->findChild<CZelComboBox*>("1063");
    usages = report->findChild<CZelComboBox*>("1064");
    ASSERT_TRUE(reports && refresh && sources && systems && usages);
    ASSERT_NO_FATAL_FAILURE(MakeWall(view->Document(), "AW1", "Wand eins"));
    ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
  }
  // The element `code` (a wall or any other) chosen in its list and shown.
  void ShowWall(const char* code) {
    view->Tabs()->SelectTab(0);
    int tab = 0;
    while (tab < page->ListTabs()->GetItemCount() && !page->List(tab)->SetSelectedConfig(code)) ++tab;
    ASSERT_LT(tab, page->ListTabs()->GetItemCount()) << code << " in no list";
    page->ListTabs()->SelectTab(tab);
    page->ShowElement(code, 1);
  }
  bool Enabled(int id) const {
    QAction* command = frame->Action(id);
    return command && command->isEnabled();
  }
  QString Shown() const {
    return CScriptCaller::Evaluate(report->Report().Browser()->page(), "document.body ? document.body.innerText : ''")
        .toString();
  }
  // The page's report made: no load under way nor any report being made
  // (a remake just begun still shows the document before it, ready).
  bool Ready() const {
    return started == finished && refresh->isEnabled() && report->Report().IsReportLoaded() &&
           !report->Report().IsMaking() &&
           CScriptCaller::Evaluate(report->Report().Browser()->page(),
                                   "document.body ? document.body.getAttribute('data-ready') : null")
                   .toString() == "1";
  }
  // No load under way and no report waiting to be made anew; the loads
  // started so far.
  int Settle() {
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return started == finished && (report->Report().LoadedReport().isEmpty() || Ready()); }, 60000))
        << State();
    return started;
  }
  // What the page is at, for a wait that ended without its report.
  std::string State() const {
    return "loads started " + std::to_string(started) + ", finished " + std::to_string(finished) + "; report " +
           report->Report().LoadedReport().toStdString() + (report->Report().IsReportLoaded() ? ", current" : "") +
           (report->Report().IsMaking() ? ", being made" : "") + (refresh->isEnabled() ? "" : ", Aktualisieren off") +
           "; data-ready " +
           CScriptCaller::Evaluate(report->Report().Browser()->page(),
                                   "document.body ? document.body.getAttribute('data-ready') : 'no body'")
               .toString()
               .toStdString();
  }
  // A report made by a load started after `since`, ready, the page's.
  void WaitMade(int since) {
    ASSERT_TRUE(testsupport::WaitFor([&] { return started > since && Ready(); }, 60000))
        << "no report was made: " << State();
  }
  // The report chosen in "Berichtsauswahl" and made: at once with
  // automatic loading, else by "Aktualisieren".
  void MakeReport(const char* name) {
    view->Tabs()->SelectTab(2);
    const int since = Settle();
    const int row = reports->findText(name);
    ASSERT_GE(row, 0) << name;
    const bool another = reports->currentIndex() != row;
    reports->setCurrentIndex(row);
    // The kind chosen anew starts its load with automatic loading.
    const bool loaded = report->Report().LoadedReport() == reports->GetKeyAt(row) && report->Report().IsReportLoaded();
    if (loaded && !another) return;
    if (!loaded) refresh->click();
    ASSERT_NO_FATAL_FAILURE(WaitMade(since));
  }
  // The report as the main window's Export hands it out (to HTML), as
  // text: tags gone, blanks of any kind single.
  QString Exported() {
    exportTo = folder + "export-" + std::to_string(++exports) + ".htm";
    offered.clear();
    frame->Action(CMainFrame::ID_EXPORT)->trigger();
    EXPECT_EQ(offered.size(), 1u);
    QString text = QString::fromStdString(testsupport::ReadFile(*exportTo));
    text.remove(QRegularExpression("<(script|style)\\b.*?</\\1>",
                                   QRegularExpression::DotMatchesEverythingOption |
                                       QRegularExpression::CaseInsensitiveOption));
    text.replace(QRegularExpression("<[^>]*>"), " ");
    text.replace("&nbsp;", " ").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
    text.replace("&amp;", "&").replace(QChar(0xa0), ' ');
    return text.simplified();
  }
  // After a change of the page's inputs (the loads started before it
  // `since`): the report made anew (automatic loading) or the page empty
  // with nothing to hand out until "Aktualisieren", then made. The report
  // handed out then. It is made in the web process that showed the one
  // before: emptying the page does not move it to another (starting one
  // takes seconds).
  void AfterChange(int since, QString& text) {
    const qint64 process = report->Report().Browser()->page()->renderProcessPid();
    if (std::get<1>(GetParam())) {
      ASSERT_NO_FATAL_FAILURE(WaitMade(since));
    } else {
      ASSERT_NO_FATAL_FAILURE(ExpectNothingHandedOut(*frame, *report));
      const int again = Settle();
      refresh->click();
      ASSERT_NO_FATAL_FAILURE(WaitMade(again));
    }
    EXPECT_EQ(report->Report().Browser()->page()->renderProcessPid(), process)
        << "the report was made in a newly started web process";
    EXPECT_TRUE(Enabled(CMainFrame::ID_EXPORT));
    text = Exported();
  }
  // What the report gives for the plant the page shows.
  QStringList PlantShown() const {
    QString price, energy;
    merulin::plant::UnitsOf(sources->GetKeyAt(sources->currentIndex()), price, energy);
    const merulin::plant::Figures f = merulin::plant::FiguresOf(systems->GetKeyAt(systems->currentIndex()));
    return {QString::fromUtf8("Energieträger ") + sources->currentText(),
            "Heizungsanlage " + systems->currentText(),
            QString::fromUtf8("Primärenergiefaktor ep ") + QString::number(f.primary, 'f', 2),
            "Endenergiefaktor e " + QString::number(f.final, 'f', 2),
            "CO2-Faktor " + QString::number(f.co2, 'f', 1) + " g/kWh",
            "Heizwert Hu " + QString::number(f.heatValue, 'f', 2) + " kWh/" + energy};
  }
  // A figure typed over the field's text, key by key, and taken with Enter.
  static void Type(guikit::CPatternEdit* edit, const char* text) {
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // The first row after the current one that `differs` accepts, chosen as
  // the user chooses it.
  static void ChooseOther(CZelComboBox* list, const std::function<bool(int)>& differs) {
    for (int i = 1; i < list->count(); ++i) {
      const int row = (list->currentIndex() + i) % list->count();
      if (differs(row)) {
        list->setCurrentIndex(row);
        return;
      }
    }
    FAIL() << "no other row to choose";
  }

  // The page's six number fields: the name a refusal gives, the decimals
  // shown and the range a refusal names.
  struct Field {
    const char* id;
    const char* name;
    int decimals;
    const char* range;
  };
  static constexpr Field kFields[] = {{"1059", "Die Bauteilfläche", 2, "über 0 bis 100000 m²"},
                                      {"1463", "Die Investitionssumme", 2, "von 0 bis 100000000 EUR"},
                                      {"1467", "Die Sowieso-Kosten", 2, "von 0 bis 100000000 EUR"},
                                      {"1430", "Der Kapitalzins", 2, "von 0 bis 20 % p.a."},
                                      {"1465", "Die Energieträgerkosten", 3, "von 0 bis 100 EUR"},
                                      {"1433", "Die Energiepreissteigerung", 2, "von -10 bis 30 % p.a."}};
  // The value the catalogue stores for a field (of the wall AW1).
  double Stored(const char* field) const {
    CVokDoc& doc = view->Document();
    if (std::string(field) == "1059") {
      com::ComPtr<IDispatch> element;
      element.Attach(doc.GetElementPtr("AW1"));
      com::Variant value = disp::Get(element.get(), "DefaultArea"), real;
      return SUCCEEDED(real.ChangeType(VT_R8, &value)) ? real.dblVal : -1.0;
    }
    double v[5] = {};
    std::string unit;
    EXPECT_TRUE(doc.GetCurInvest(v[0], v[1], v[2], v[3], v[4], unit));
    const std::string f = field;
    return f == "1463" ? v[0] : f == "1467" ? v[1] : f == "1430" ? v[2] : f == "1465" ? v[3] : v[4];
  }
  // Each text typed into each field over a value of 1 and taken with
  // Enter: the value the field takes (in the order of kFields), or none
  // (NaN), when the refusal must name the text and the field's range and
  // hold `told`; the field and the catalogue then keep 1.
  struct Typed {
    const char* typed;
    double value[6];
    const char* told;
  };
  void ExpectTaken(const std::vector<Typed>& texts) {
    CVokDoc& doc = view->Document();
    for (const Field& field : kFields) {
      auto* edit = report->findChild<guikit::CPatternEdit*>(field.id);
      ASSERT_NE(edit, nullptr) << field.id;
      const std::size_t f = static_cast<std::size_t>(&field - kFields);
      for (const Typed& t : texts) {
        SCOPED_TRACE(std::string(field.name) + " „" + t.typed + "“");
        ASSERT_NO_FATAL_FAILURE(Type(edit, "1"));
        ASSERT_EQ(Stored(field.id), 1.0);
        messages.clear();
        const unsigned long revision = doc.Revision();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, t.typed);
        const QString shown = edit->text();
        EXPECT_EQ(shown.toStdString(), t.typed) << "the field does not show what was typed";
        QTest::keyClick(edit, Qt::Key_Return);
        refresh->setFocus();
        QApplication::processEvents();
        const double want = t.value[f];
        if (std::isnan(want)) {
          ASSERT_EQ(messages.size(), 1u) << (messages.empty() ? std::string("no message") : messages.back());
          const QString told = QString::fromStdString(messages.front());
          // The verb agrees with the field's name (this expected "Die
          // Sowieso-Kosten „…“ wurde").
          const bool plural = std::string(field.id) == "1467";
          EXPECT_TRUE(told.startsWith(QString::fromUtf8(field.name) + QString::fromUtf8(" „") + shown +
                                      QString::fromUtf8(plural ? "“ wurden nicht übernommen"
                                                               : "“ wurde nicht übernommen")))
              << messages.front();
          EXPECT_TRUE(told.contains(QString::fromUtf8(field.range))) << messages.front();
          EXPECT_TRUE(told.contains(QString::fromUtf8(t.told))) << messages.front();
          EXPECT_EQ(edit->text().toStdString(), QString::number(1.0, 'f', field.decimals).toStdString());
          EXPECT_EQ(Stored(field.id), 1.0);
          EXPECT_EQ(doc.Revision(), revision) << "the catalogue changed";
        } else {
          EXPECT_EQ(messages, std::vector<std::string>());
          EXPECT_EQ(edit->text().toStdString(), QString::number(want, 'f', field.decimals).toStdString())
              << "not shown formatted";
          EXPECT_DOUBLE_EQ(Stored(field.id), want);
        }
      }
    }
  }

  CVokFormMainDlg* page = nullptr;
  CMainFrame* frame = nullptr;
  merulin::CVokReportPage* report = nullptr;
  CZelComboBox *reports = nullptr, *sources = nullptr, *systems = nullptr, *usages = nullptr;
  QPushButton* refresh = nullptr;
  int started = 0, finished = 0, exports = 0;
};

// Each input the report reads changed as the user changes it: the page's
// own fields, the catalogue's properties ("Katalogeigenschaften": building
// type, project name, client), the author ("Grundeinstellungen"), the
// element's boundary conditions (set on the comparison page, which writes
// them into the element) and a used material's λ (the element edited and
// saved). The report is made anew (automatic loading) or the page empties
// and hands nothing out until "Aktualisieren"; the report handed out then
// holds the new value, which the one before did not.
TEST_P(ReportInputs, EveryInputChangeReachesTheReport) {
  const bool germany = std::string(std::get<0>(GetParam())) == "GERMANY";
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  ASSERT_NO_FATAL_FAILURE(Name(view->Document(), "Projekt Alt"));
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));
  QString previous = Exported();
  const auto edit = [&](const char* id) { return report->findChild<guikit::CPatternEdit*>(id); };
  const auto factor = [&](int row) {
    return merulin::report::UsageFactor(usages->GetKeyAt(row), -1.0);
  };
  const auto finalOf = [&](int row) {
    return merulin::plant::FiguresOf(systems->GetKeyAt(row)).final;
  };
  struct InputChange {
    const char* what;
    std::function<void()> make;
    std::function<QStringList()> holds;  // read after the change
    std::function<QStringList()> lacks = [] { return QStringList(); };
  };
  // A dialog of the main window's menu, answered by `fill` and OK.
  const auto answered = [&](int command, const std::function<void(QDialog&)>& fill) {
    int asked = 0;
    other = [&](QDialog& d) {
      ++asked;
      d.show();
      fill(d);
      d.findChild<QPushButton*>("1")->click();
      EXPECT_FALSE(d.isVisible()) << "the dialog refused OK";
      return d.result();
    };
    frame->Action(command)->trigger();
    other = nullptr;
    EXPECT_EQ(asked, 1);
  };
  // Katalogeigenschaften: the building type that turns the German
  // requirement from the existing buildings' ("nach ZoDI") to the new
  // ones' ("DIN 4108-2") or back; the heading the report gives then.
  QString heading, gone, client;
  const auto special = [](const QString& key) { return key.toUpper() == "FGT66" || key.toUpper() == "FGT0"; };
  const auto otherType = [&](QDialog& d) {
    auto* types = d.findChild<CZelComboBox*>("249");
    ASSERT_NE(types, nullptr);
    QString now;
    if (!types->GetCurKey(now)) now = "FGT82";
    ASSERT_NO_FATAL_FAILURE(ChooseOther(types, [&](int row) { return special(types->GetKeyAt(row)) != special(now); }));
    const bool neu = special(types->GetKeyAt(types->currentIndex()));
    heading = neu ? QString::fromUtf8("Mindestwärmeschutz nach DIN 4108-2") : QString::fromUtf8("nach ZoDI");
    gone = neu ? QString::fromUtf8("nach ZoDI") : QString::fromUtf8("Mindestwärmeschutz nach DIN 4108-2");
  };
  const auto otherClient = [&](QDialog& d) {
    auto* customers = d.findChild<CZelComboBox*>("248");
    ASSERT_NE(customers, nullptr);
    // A person of the address book (the new catalogue has none chosen).
    int row = 0;
    while (row < customers->count() &&
           (customers->GetKeyAt(row).isEmpty() ||
            customers->GetKeyAt(row).compare(CProjectPropertiesDlg::kUnknown, Qt::CaseInsensitive) == 0))
      ++row;
    ASSERT_LT(row, customers->count()) << "no person in the address book";
    customers->setCurrentIndex(row);
    emit customers->activated(row);
    // The report prints the name as written ("Max Mustermann"), not in the
    // list's form: the address book's person is stored with the last name
    // its list form starts with.
    const QString listed = customers->currentText();
    client = merulin::report::WrittenName(listed, listed.section(',', 0, 0));
    ASSERT_NE(client, listed);
  };
  // The element's layer page in the edit ("Bearbeiten" … "Speichern").
  const auto editElement = [&](const std::function<void(merulin::ILayerPage&, CWallstructureLayerDlg&)>& edit) {
    ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
    page->OnEditSave();
    ASSERT_EQ(page->Mode(), 2);
    merulin::ILayerPage* rows = merulin::PagesOf(*page->LayerTabs()).at(0);
    auto* layers = dynamic_cast<CWallstructureLayerDlg*>(rows);
    ASSERT_NE(layers, nullptr);
    edit(*rows, *layers);
    page->OnEditSave();
    ASSERT_EQ(page->Mode(), 1) << (messages.empty() ? "" : messages.back());
    view->Tabs()->SelectTab(2);
  };
  const std::vector<InputChange> changes = {
      {"Bauteilfläche", [&] { Type(edit("1059"), "40"); },
       [] { return QStringList{QString::fromUtf8("Bauteilfläche A 40.00 m²")}; }},
      {"Verwendung",
       [&] {
         const double now = report->Report().UsageFactor();
         ChooseOther(usages, [&](int row) { return factor(row) > 0 && std::abs(factor(row) - now) > 0.005; });
       },
       [&] {
         return QStringList{"Temperatur-Korrekturfaktor Fx " +
                            QString::number(report->Report().UsageFactor(), 'f', 2)};
       }},
      {"Energieträger",
       [&] {
         const QString now = sources->GetKeyAt(sources->currentIndex());
         ChooseOther(sources, [&](int row) {
           const QString key = sources->GetKeyAt(row);
           return merulin::plant::HeatingSystemsOf(key).size() > 0 &&
                  merulin::plant::FiguresOf(merulin::plant::HeatingSystemsOf(key).front().second).primary !=
                      merulin::plant::FiguresOf(merulin::plant::HeatingSystemsOf(now).front().second).primary;
         });
       },
       [&] { return PlantShown(); }},
      {"Heizungsanlage",
       [&] {
         const double now = finalOf(systems->currentIndex());
         ChooseOther(systems, [&](int row) { return std::abs(finalOf(row) - now) > 0.005; });
       },
       [&] { return PlantShown(); }},
      {"Investitionssumme", [&] { Type(edit("1463"), "1234.5"); },
       [] { return QStringList{"Investitionssumme 1234.50 EUR"}; }},
      {"Sowieso-Kosten", [&] { Type(edit("1467"), "234"); },
       [] { return QStringList{"Sowieso-Kosten 234.00 EUR"}; }},
      {"Kapitalzins", [&] { Type(edit("1430"), "4.25"); },
       [] { return QStringList{"Kapitalzins 4.25 % p.a."}; }},
      {"Energieträgerkosten", [&] { Type(edit("1465"), "0.321"); },
       [&] { return QStringList{"Energiepreis 0.321 " + report->findChild<QLabel*>("1466")->text()}; }},
      {"Energiepreissteigerung", [&] { Type(edit("1433"), "3.5"); },
       [] { return QStringList{"Energiepreissteigerung 3.50 % p.a."}; }},
      {"Randbedingungen (Bauteilvergleich)",
       [&] {
         view->Tabs()->SelectTab(1);
         auto* compare = dynamic_cast<merulin::CVokFormCompareDlg*>(view->PageWidget(1));
         ASSERT_NE(compare, nullptr);
         other = [](QDialog& d) {
           auto* conditions = dynamic_cast<CDiagramConditionsDlg*>(&d);
           if (!conditions) return int(QDialog::Rejected);
           d.show();
           conditions->Duration(CDiagramConditionsDlg::kCondensationDuration)->SetInt(1234);
           d.findChild<QPushButton*>("1")->click();
           return d.result();
         };
         // The dialog writes into the element: the catalogue is changed.
         view->Document().SetModifiedFlag(false);
         compare->OnBoundaryConditions();
         other = nullptr;
         EXPECT_TRUE(view->Document().IsModified()) << "the new boundary conditions are not marked as a change";
         view->Tabs()->SelectTab(2);
       },
       [] { return QStringList{"1234 Verdunstungsperiode"}; }},
      {"Gebäudetyp", [&] { answered(CMainFrame::ID_KATALOGEIGENSCHAFTEN, otherType); },
       [&] { return germany ? QStringList{heading} : QStringList(); },
       [&] { return germany ? QStringList{gone} : QStringList(); }},
      {"Projektname",
       [&] {
         answered(CMainFrame::ID_KATALOGEIGENSCHAFTEN,
                  [](QDialog& d) { d.findChild<QLineEdit*>("1083")->setText("Projekt Neu"); });
       },
       [] { return QStringList{"Projekt Neu"}; }, [] { return QStringList{"Projekt Alt"}; }},
      {"Auftraggeber", [&] { answered(CMainFrame::ID_KATALOGEIGENSCHAFTEN, otherClient); },
       [&] { return QStringList{client}; }},
      {"Bearbeiter",
       [&] {
         answered(CMainFrame::ID_GRUNDEINSTELLUNGEN,
                  [](QDialog& d) { d.findChild<QLineEdit*>("1011")->setText("Bearbeiterneu"); });
       },
       [] { return QStringList{"Bearbeiterneu"}; }},
      {"λ eines Baustoffs",
       [&] {
         editElement([](merulin::ILayerPage& rows, CWallstructureLayerDlg& layers) {
           int row = 0;
           while (row < rows.GetLayerCount() && rows.GetCell(row, 2) != "EPS 035") ++row;
           ASSERT_LT(row, rows.GetLayerCount());
           BOOL ok = FALSE;
           layers.OnItemEditEndListmaterials(row, 4, com::Variant(0.031), &ok);
         });
       },
       [] { return QStringList{"0.031"}; }},
  };
  for (const InputChange& c : changes) {
    SCOPED_TRACE(c.what);
    const int since = Settle();
    ASSERT_NO_FATAL_FAILURE(c.make());
    const QStringList holds = c.holds(), lacks = c.lacks();
    // A change the country's report does not show (the building type in
    // Austria) must still make the report anew or empty the page.
    ASSERT_FALSE(!holds.isEmpty() &&
                 std::all_of(holds.begin(), holds.end(), [&](const QString& s) { return previous.contains(s); }))
        << "the report held " << holds.join(" | ").toStdString() << " before the change";
    QString now;
    ASSERT_NO_FATAL_FAILURE(AfterChange(since, now));
    for (const QString& s : holds) EXPECT_TRUE(now.contains(s)) << "lacks " << s.toStdString() << "\n" << now.toStdString();
    for (const QString& s : lacks) EXPECT_FALSE(now.contains(s)) << "holds " << s.toStdString();
    previous = now;
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// The usage chosen on the report page belongs to its element: it stays
// after a look at another tab and at another element, is saved with the
// catalogue and is the element's again after Open; the report gives its
// factor each time.
TEST_P(ReportInputs, TheChosenUsageStaysWithItsElement) {
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  CVokDoc& doc = view->Document();
  ASSERT_NO_FATAL_FAILURE(MakeWall(doc, "AW2", "Wand zwei"));
  ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
  view->Tabs()->SelectTab(2);
  QApplication::processEvents();
  const auto factor = [&](int row) { return merulin::report::UsageFactor(usages->GetKeyAt(row), -1.0); };
  const double before = report->Report().UsageFactor();
  ASSERT_NO_FATAL_FAILURE(
      ChooseOther(usages, [&](int row) { return factor(row) > 0 && std::abs(factor(row) - before) > 0.005; }));
  const QString key = usages->GetKeyAt(usages->currentIndex());
  const QString fx = "Temperatur-Korrekturfaktor Fx " + QString::number(factor(usages->currentIndex()), 'f', 2);
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));
  EXPECT_TRUE(Exported().contains(fx));
  const std::string file = folder + "Verwendung.vep";
  const struct {
    const char* what;
    std::function<void()> make;
  } looks[] = {
      {"another tab", [&] { view->Tabs()->SelectTab(0); }},
      {"another element", [&] { ASSERT_NO_FATAL_FAILURE(ShowWall("AW2")); }},
      {"Save, New, Open",
       [&] {
         saveAs = file;
         ASSERT_TRUE(doc.OnFileSaveAs());
         ASSERT_TRUE(doc.OnNewDocument());
         open = file;
         frame->Action(CMainFrame::ID_FILE_OPEN)->trigger();
         open.reset();
         ASSERT_EQ(doc.GetPathName(), file);
       }},
  };
  for (const auto& l : looks) {
    SCOPED_TRACE(l.what);
    ASSERT_NO_FATAL_FAILURE(l.make());
    ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
    view->Tabs()->SelectTab(2);
    QApplication::processEvents();
    EXPECT_EQ(usages->GetKeyAt(usages->currentIndex()).toStdString(), key.toStdString());
    // A report being made anew (automatic loading) is waited for.
    const int since = Settle();
    if (!report->Report().IsReportLoaded()) {
      refresh->click();
      ASSERT_NO_FATAL_FAILURE(WaitMade(since));
    }
    const QString text = Exported();
    EXPECT_TRUE(text.contains(fx)) << "lacks " << fx.toStdString() << "\n" << text.toStdString();
  }
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// The chosen usage is that of its element in the country it was chosen
// in: a copy of the element carries it (as it carries the area); in the
// other country, whose list has other rows under partly the same keys
// ("FX_0_6" is a cellar ceiling in Germany, a wall in the ground in
// Austria), the element shows the default of its usage there, and its
// choice again back home.
TEST_P(ReportInputs, TheChosenUsageGoesWithACopyAndStaysInItsCountry) {
  const std::string country = std::get<0>(GetParam());
  const std::string other = country == "GERMANY" ? "AUSTRIA" : "GERMANY";
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  CVokDoc& doc = view->Document();
  const auto shownKey = [&](const char* code) {
    ShowWall(code);
    view->Tabs()->SelectTab(2);
    QApplication::processEvents();
    return usages->GetKeyAt(usages->currentIndex()).toStdString();
  };
  const std::string fallback = shownKey("AW1");
  ASSERT_NE(fallback, "FX_0_6");
  // A key both countries' lists have.
  const int row = usages->FindKey("FX_0_6");
  ASSERT_GE(row, 0);
  usages->setCurrentIndex(row);
  const std::string copy = doc.CopyCfg("AW1");
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(shownKey(copy.c_str()), "FX_0_6") << "the copy " << copy;
  EXPECT_EQ(shownKey("AW1"), "FX_0_6");
  ASSERT_TRUE(app.SetSimCountry(other));
  com::ComPtr<IDispatch> element;
  element.Attach(doc.GetElementPtr("AW1"));
  const std::string usage = disp::Text(disp::Get(disp::GetObject(element.get(), "MaterialLayerSet").get(), "UsageType"));
  const std::string otherDefault = merulin::report::UsageKeyOf(other, usage, "AW1").toStdString();
  EXPECT_EQ(shownKey("AW1"), otherDefault) << usages->currentText().toStdString();
  ASSERT_TRUE(app.SetSimCountry(country));
  EXPECT_EQ(shownKey("AW1"), "FX_0_6");
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// Values no catalogue should hold are refused as they are taken (the field
// left or Enter pressed): an area not above 0 or above 100000 m², an
// interest rate outside 0 to 20 %, a text that is no number (a letter
// typed, "1e400" whose "e" the field refuses). Each is told once, naming
// the value and the range; the field shows the stored value again;
// nothing is stored (the catalogue's revision stays); the report stays
// the one made and hands out the stored value.
TEST_P(ReportInputs, ImpossibleValuesAreRefusedAndTold) {
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  CVokDoc& doc = view->Document();
  view->Tabs()->SelectTab(2);
  QApplication::processEvents();
  auto* area = report->findChild<guikit::CPatternEdit*>("1059");
  auto* rate = report->findChild<guikit::CPatternEdit*>("1430");
  ASSERT_TRUE(area && rate);
  ASSERT_NO_FATAL_FAILURE(Type(area, "25"));
  ASSERT_NO_FATAL_FAILURE(Type(rate, "4.25"));
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));
  const auto storedArea = [&] {
    com::ComPtr<IDispatch> element;
    element.Attach(doc.GetElementPtr("AW1"));
    com::Variant value = disp::Get(element.get(), "DefaultArea"), real;
    return SUCCEEDED(real.ChangeType(VT_R8, &value)) ? real.dblVal : -1.0;
  };
  const auto storedRate = [&] {
    double invest = 0, sowieso = 0, rateValue = 0, cost = 0, growth = 0;
    std::string unit;
    EXPECT_TRUE(doc.GetCurInvest(invest, sowieso, rateValue, cost, growth, unit));
    return rateValue;
  };
  ASSERT_EQ(storedArea(), 25.0);
  ASSERT_EQ(storedRate(), 4.25);
  const struct {
    guikit::CPatternEdit* edit;
    const char* typed;
  } bad[] = {{area, "-5"},   {area, "0"},    {area, "1e400"},          {area, "999999999999"}, {area, "abc"},
             {rate, "-5"},   {rate, "21"},   {rate, "999999999999"},   {rate, "1e400"},        {rate, "abc"}};
  for (const auto& b : bad) {
    const bool isArea = b.edit == area;
    SCOPED_TRACE(std::string(isArea ? "Bauteilfläche " : "Kapitalzins ") + b.typed);
    messages.clear();
    const unsigned long revision = doc.Revision();
    ASSERT_NO_FATAL_FAILURE(Type(b.edit, b.typed));
    // Leaving the field afterwards takes and tells nothing more.
    refresh->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(messages.size(), 1u) << (messages.empty() ? std::string("no message") : messages.back());
    const QString told = QString::fromStdString(messages.front());
    EXPECT_TRUE(told.contains(QString::fromUtf8("„") + b.typed + QString::fromUtf8("“"))) << messages.front();
    EXPECT_TRUE(told.contains(isArea ? QString::fromUtf8("über 0 bis 100000 m²") : QString::fromUtf8("von 0 bis 20 % p.a.")))
        << messages.front();
    EXPECT_TRUE(told.contains(isArea ? QString::fromUtf8("Wert 25.00 m²") : QString::fromUtf8("Wert 4.25 % p.a.")))
        << messages.front();
    EXPECT_EQ(b.edit->text().toStdString(), isArea ? "25.00" : "4.25");
    EXPECT_EQ(storedArea(), 25.0);
    EXPECT_EQ(storedRate(), 4.25);
    EXPECT_EQ(doc.Revision(), revision) << "the catalogue changed";
    ASSERT_TRUE(report->Report().IsReportLoaded());
    const QString text = Exported();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Bauteilfläche A 25.00 m²"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Kapitalzins 4.25 % p.a."))) << text.toStdString();
  }
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// Every number field of the page reads a typed text one way: a decimal
// comma and a decimal point alike, a thousands mark before a decimal mark
// ("1.000,5"), no more decimals than the field keeps. A value taken shows
// formatted in its field and is stored; a refused one is told once with
// the text exactly as the field showed it, and the field shows the stored
// value again. The report made afterwards gives the values taken.
TEST_P(ReportInputs, EveryFieldReadsANumberOneWay) {
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  CVokDoc& doc = view->Document();
  view->Tabs()->SelectTab(2);
  QApplication::processEvents();
  // The value each field takes of each text; none: refused.
  const double no = std::nan("");
  ASSERT_NO_FATAL_FAILURE(ExpectTaken({{"12,5", {12.5, 12.5, 12.5, 12.5, 12.5, 12.5}, ""},
                                       {"12.5", {12.5, 12.5, 12.5, 12.5, 12.5, 12.5}, ""},
                                       {"1.000,5", {1000.5, 1000.5, 1000.5, no, no, no}, ""},
                                       {"1,000.5", {1000.5, 1000.5, 1000.5, no, no, no}, ""},
                                       {"-0,5", {no, no, no, no, no, -0.5}, ""},
                                       {"12,345", {no, no, no, no, 12.345, no}, ""},
                                       {"abc", {no, no, no, no, no, no}, ""},
                                       {"12,5abc", {no, no, no, no, no, no}, ""},
                                       {"1e400", {no, no, no, no, no, no}, ""}}));
  // The report made, then every field given a value with a comma: the
  // report made anew gives them.
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));
  const int since = Settle();
  messages.clear();
  for (const auto& f : kFields) ASSERT_NO_FATAL_FAILURE(Type(report->findChild<guikit::CPatternEdit*>(f.id), "7,5"));
  EXPECT_EQ(messages, std::vector<std::string>());
  QString text;
  ASSERT_NO_FATAL_FAILURE(AfterChange(since, text));
  for (const char* given : {"Bauteilfläche A 7.50 m²", "Investitionssumme 7.50 EUR", "Sowieso-Kosten 7.50 EUR",
                            "Kapitalzins 7.50 % p.a.", "Energiepreis 7.500 EUR", "Energiepreissteigerung 7.50 % p.a."})
    EXPECT_TRUE(text.contains(QString::fromUtf8(given))) << given << "\n" << text.toStdString();
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// A formula typed into each of the six fields: its numbers are read as
// typed numbers are ("1.000" refused where the field keeps two decimals, as
// it is alone, and one where it keeps three; "1.500,50" a decimal comma
// after a thousands point);
// one that computes to a value in range is taken, any other is refused
// with a message naming the formula and why, and the field and the
// catalogue keep the value before. "10.000" refused where a thousands
// reading fits says it was read with a decimal point and how to type ten
// thousand.
TEST_P(ReportInputs, AFormulaIsTakenOrRefusedWithItsText) {
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  view->Tabs()->SelectTab(2);
  QApplication::processEvents();
  const double no = std::nan("");
  ASSERT_NO_FATAL_FAILURE(ExpectTaken({{"=1500*", {no, no, no, no, no, no}, "die Formel lässt sich nicht ausrechnen"},
                                       {"=1.500,50+200", {1700.5, 1700.5, 1700.5, no, no, no}, "Formel"},
                                       {"=1.000*12", {no, no, no, no, 12, no}, "Formel"},
                                       {"=1.000,00*12", {12000, 12000, 12000, no, no, no}, "Formel"},
                                       {"=(2+3)*1,5", {7.5, 7.5, 7.5, 7.5, 7.5, 7.5}, ""},
                                       {"=10/0", {no, no, no, no, no, no}, "die Formel lässt sich nicht ausrechnen"},
                                       {"=-2,5*2", {no, no, no, no, no, -5}, "die Formel ergibt"},
                                       {"=2*x", {no, no, no, no, no, no}, "die Formel lässt sich nicht ausrechnen"},
                                       {"10.000", {no, no, no, no, 10, no}, ""}}));
  // "10.000" where ten thousand lies in the range (area, investment,
  // "sowieso" costs): the refusal says how it was read and how ten
  // thousand is typed; where it does not (interest rate), it says nothing
  // of thousands.
  const std::string advice =
      "„10.000“ wurde mit Dezimalpunkt gelesen, als 10,000 mit drei Nachkommastellen. Für 10000 geben Sie "
      "„10000“ oder „10.000,00“ ein.";
  for (const char* id : {"1059", "1463", "1467", "1430"}) {
    auto* edit = report->findChild<guikit::CPatternEdit*>(id);
    ASSERT_NO_FATAL_FAILURE(Type(edit, "1"));
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(Type(edit, "10.000"));
    ASSERT_EQ(messages.size(), 1u) << id;
    EXPECT_EQ(messages[0].find(advice) != std::string::npos, std::string(id) != "1430") << messages[0];
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// An element inside the heated envelope (both sides heated: ZD, ZW) has no
// usage: after an element with one, the "Verwendung" list is disabled with
// no row, a row chosen anyway gives no factor, and the report gives no
// factor and no heat loss, but why. The next envelope element has its
// usage again.
TEST_P(ReportInputs, BothSidesHeatedHasNoUsageNorHeatLoss) {
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  CVokDoc& doc = view->Document();
  const auto withFactor = [&] {
    for (int row = 0; row < usages->count(); ++row)
      if (merulin::report::UsageFactor(usages->GetKeyAt(row), -1.0) > 0) return row;
    return -1;
  };
  // Each made with the country's usage of an element between heated rooms
  // (Austria's between dwelling units).
  const bool germany = std::get<0>(GetParam()) == std::string("GERMANY");
  const struct {
    const char* code;
    const char* description;
    const char* kind;
    const char* usage;
  } elements[] = {{"ZD1", "Decke zwischen beheizten Geschossen", "ceiling", germany ? "Geschossdecke" : "Trenndecke"},
                  {"ZW1", "Innenwand zwischen beheizten Räumen", "wall", germany ? "Innenwand" : "Trennwand"}};
  for (const auto& e : elements) {
    SCOPED_TRACE(e.code);
    ASSERT_NO_FATAL_FAILURE(MakeWall(doc, e.code, e.description, e.kind, e.usage));
    // The envelope wall first: its usage and factor on the page.
    ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
    view->Tabs()->SelectTab(2);
    QApplication::processEvents();
    EXPECT_TRUE(usages->isEnabled());
    EXPECT_GT(report->Report().UsageFactor(), 0.0);

    ASSERT_NO_FATAL_FAILURE(ShowWall(e.code));
    view->Tabs()->SelectTab(2);
    QApplication::processEvents();
    EXPECT_FALSE(usages->isEnabled());
    EXPECT_EQ(usages->currentIndex(), -1);
    EXPECT_EQ(report->Report().UsageFactor(), 0.0);
    // A row chosen all the same (as a program may): still no factor.
    const int row = withFactor();
    ASSERT_GE(row, 0);
    usages->setCurrentIndex(row);
    QApplication::processEvents();
    EXPECT_EQ(report->Report().UsageFactor(), 0.0);
    Type(report->findChild<guikit::CPatternEdit*>("1059"), "20");
    QApplication::processEvents();

    ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));
    if (!report->Report().IsReportLoaded()) {
      const int since = Settle();
      refresh->click();
      ASSERT_NO_FATAL_FAILURE(WaitMade(since));
    }
    const QString text = Exported();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Bauteilfläche A 20.00 m²"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Temperatur-Korrekturfaktor Fx – (beide Seiten beheizt)")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("Wärmeverlust je Kelvin"))) << text.toStdString();
    EXPECT_FALSE(text.contains("keine Verwendung")) << text.toStdString();
  }
  // Back to the envelope wall: its usage can be chosen again.
  ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
  view->Tabs()->SelectTab(2);
  QApplication::processEvents();
  EXPECT_TRUE(usages->isEnabled());
  EXPECT_GE(usages->currentIndex(), 0);
  EXPECT_GT(report->Report().UsageFactor(), 0.0);
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// A catalogue opened while the report page is shown: the page shows the
// catalogue's plant values (those it showed, where the catalogue has none),
// and the report made then gives the figures of the plant the page shows,
// never zeros.
TEST_P(ReportInputs, AReportRightAfterOpenGivesThePlantShown) {
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  CVokDoc& doc = view->Document();
  // B: saved before the report page was ever shown, with no plant values.
  const std::string b = folder + "B.vep", c = folder + "C.vep";
  ASSERT_NO_FATAL_FAILURE(Name(doc, "Katalog B"));
  saveAs = b;
  ASSERT_TRUE(doc.OnFileSaveAs());
  // C: Erdgas chosen on the report page, saved.
  ASSERT_TRUE(doc.OnNewDocument());
  ASSERT_NO_FATAL_FAILURE(MakeWall(doc, "AW1", "Wand in C"));
  ASSERT_NO_FATAL_FAILURE(Name(doc, "Katalog C"));
  ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
  view->Tabs()->SelectTab(2);
  ASSERT_TRUE(sources->SelectKey("GAS"));
  saveAs = c;
  ASSERT_TRUE(doc.OnFileSaveAs());
  // A: Heizöl on the page, a report made.
  ASSERT_TRUE(doc.OnNewDocument());
  ASSERT_NO_FATAL_FAILURE(MakeWall(doc, "AW1", "Wand in A"));
  ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
  view->Tabs()->SelectTab(2);
  ASSERT_TRUE(sources->SelectKey("OIL"));
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));

  const struct {
    const char* what;
    std::string file;
    const char* source;  // the energy source the page shows afterwards
  } opens[] = {{"a catalogue without plant values", b, "OIL"}, {"a catalogue with its own", c, "GAS"}};
  for (const auto& o : opens) {
    SCOPED_TRACE(o.what);
    view->Tabs()->SelectTab(2);
    const int since = Settle();
    open = o.file;
    frame->Action(CMainFrame::ID_FILE_OPEN)->trigger();
    open.reset();
    ASSERT_EQ(doc.GetPathName(), o.file);
    QApplication::processEvents();
    EXPECT_EQ(sources->GetKeyAt(sources->currentIndex()).toStdString(), o.source);
    QString text;
    ASSERT_NO_FATAL_FAILURE(AfterChange(since, text));
    for (const QString& s : PlantShown()) EXPECT_TRUE(text.contains(s)) << "lacks " << s.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("Primärenergiefaktor ep 0.00")));
  }
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// Every report carries its date and the program's name, and its PDF is
// titled with the report and the element it was made for, also after a
// single click on another row of the element list.
TEST_P(ReportInputs, ReportsCarryTheirDateAndElement) {
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  ASSERT_NO_FATAL_FAILURE(MakeWall(view->Document(), "AW2", "Wand zwei"));
  ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
  view->Document().SetElementVariant("AW2");
  const QRegularExpression dated(QRegularExpression::escape(QDate::currentDate().toString("d.M.yyyy") + ", " +
                                                            guikit::LoadString(57344)) +
                                 " \\d+\\.\\d+");
  for (const char* kind : {"Bauteilbericht", "Variantenvergleich"}) {
    SCOPED_TRACE(kind);
    ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
    ASSERT_NO_FATAL_FAILURE(MakeReport(kind));
    EXPECT_TRUE(Shown().contains(dated)) << Shown().left(300).toStdString();
    // A single click on the other row: the list's current row, not the
    // element shown.
    view->Tabs()->SelectTab(0);
    ASSERT_TRUE(page->List(0)->SetSelectedConfig("AW2"));
    QApplication::processEvents();
    ASSERT_EQ(view->Document().GetCurCfg(), "AW2");
    view->Tabs()->SelectTab(2);
    QApplication::processEvents();
    ASSERT_TRUE(report->Report().IsReportLoaded());
    const QString pdf = QString::fromStdString(folder) + kind + ".pdf";
    ASSERT_TRUE(report->Report().SaveAsPdf(pdf)) << report->Report().LastError().toStdString();
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("Title:\\s+" + QString(kind) + " AW1\\n"))) << out.toStdString();
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// A dialog of the main window closed with OK and nothing changed in it
// ("Grundeinstellungen", "Katalogeigenschaften") leaves the report as it
// is: nothing is made anew, the page keeps it and hands it out.
TEST_P(ReportInputs, AnUnchangedDialogKeepsTheReport) {
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  ASSERT_NO_FATAL_FAILURE(Name(view->Document(), "Projekt"));
  const struct {
    const char* what;
    int command;
  } dialogs[] = {{"Grundeinstellungen", CMainFrame::ID_GRUNDEINSTELLUNGEN},
                 {"Katalogeigenschaften", CMainFrame::ID_KATALOGEIGENSCHAFTEN}};
  int asked = 0;
  const auto okUnchanged = [&](int command) {
    other = [&](QDialog& d) {
      ++asked;
      d.show();
      d.findChild<QPushButton*>("1")->click();
      EXPECT_FALSE(d.isVisible()) << "the dialog refused OK";
      return d.result();
    };
    frame->Action(command)->trigger();
    other = nullptr;
  };
  // Once before the report: what a dialog shows for a value not set yet
  // (the building type, the project number) is stored by its OK.
  for (const auto& dialog : dialogs) okUnchanged(dialog.command);
  ASSERT_EQ(asked, 2);
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));
  const QString before = Exported();
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.what);
    const int since = Settle();
    asked = 0;
    okUnchanged(dialog.command);
    EXPECT_EQ(asked, 1);
    QTest::qWait(300);
    EXPECT_EQ(Settle(), since) << "the report was made anew";
    EXPECT_TRUE(report->Report().IsReportLoaded()) << "the report was emptied";
    ASSERT_TRUE(Enabled(CMainFrame::ID_EXPORT));
    EXPECT_EQ(Exported().toStdString(), before.toStdString());
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// The text of a handed-out file: a PDF's text, an ODT's or DOCX's body
// text, blanks of any kind single.
QString HandedOutText(const QString& file) {
  QProcess program;
  if (file.endsWith(".pdf"))
    program.start("pdftotext", {"-layout", file, "-"});
  else
    program.start("unzip", {"-p", file, file.endsWith(".odt") ? "content.xml" : "word/document.xml"});
  if (!program.waitForFinished(60000)) return {};
  QString text = QString::fromUtf8(program.readAllStandardOutput());
  text.replace(QRegularExpression("<[^>]*>"), " ");
  return text.replace(QChar(0xa0), ' ').simplified();
}

// A value typed into a field of the page and not yet taken (the focus
// still in the field) when Drucken (Ctrl+P or the toolbar), Druckvorschau
// or Export (the toolbar) is given: the field is taken first. With
// automatic loading the report is made anew and the new one handed out;
// without, nothing goes out and the user is told to make the report anew.
// A refused value is told and nothing goes out.
TEST_P(ReportInputs, AValueBeingTypedNeverSpoilsAHandOut) {
  const bool autoload = std::get<1>(GetParam());
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  CVokDoc& doc = view->Document();
  auto* area = report->findChild<guikit::CPatternEdit*>("1059");
  ASSERT_NE(area, nullptr);
  view->Tabs()->SelectTab(2);
  QApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(Type(area, "30"));
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  const auto storedArea = [&] {
    com::ComPtr<IDispatch> element;
    element.Attach(doc.GetElementPtr("AW1"));
    com::Variant value = disp::Get(element.get(), "DefaultArea"), real;
    return SUCCEEDED(real.ChangeType(VT_R8, &value)) ? real.dblVal : -1.0;
  };
  // "Drucken" into a PDF file; the preview's report as the page showed it
  // when the preview opened (the preview draws the page's pages).
  const QString printTo = QString::fromStdString(folder) + "gedruckt.pdf";
  QString previewed;
  hmqt::Runners r = hmqt::CurrentRunners();
  r.print = [&](QWidget*, QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printTo);
    return true;
  };
  hmqt::ScopedRunners printing(r);
  other = [&](QDialog& d) {
    if (auto* preview = d.findChild<QPrintPreviewWidget*>()) {
      preview->updatePreview();
      if (preview->pageCount() > 0) previewed = Shown();
    }
    return int(QDialog::Rejected);
  };
  const auto toolbar = [&](int id) {
    for (auto* button : frame->findChildren<QToolButton*>())
      if (button->defaultAction() && button->defaultAction()->objectName() == QString::number(id)) {
        // The focus stays in the field, as with a click of the mouse.
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    ADD_FAILURE() << "no toolbar button " << id;
  };
  const struct {
    const char* what;
    std::function<void()> give;
    QString file;  // "" for the preview
  } handOuts[] = {
      {"Drucken mit Strg+P", [&] { QTest::keyClick(area, Qt::Key_P, Qt::ControlModifier); }, printTo},
      {"Drucken in der Symbolleiste", [&] { toolbar(CMainFrame::ID_FILE_PRINT); }, printTo},
      {"Druckvorschau in der Symbolleiste", [&] { toolbar(CMainFrame::ID_PREVIEW); }, QString()},
      {"Export als PDF", [&] { toolbar(CMainFrame::ID_EXPORT); }, QString::fromStdString(folder) + "Bericht.pdf"},
      {"Export als ODT", [&] { toolbar(CMainFrame::ID_EXPORT); }, QString::fromStdString(folder) + "Bericht.odt"},
      {"Export als DOCX", [&] { toolbar(CMainFrame::ID_EXPORT); }, QString::fromStdString(folder) + "Bericht.docx"},
  };
  int typed = 30;
  for (const auto& h : handOuts) {
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(std::string(h.what) + (refused ? ", a refused value" : ""));
      // A report of the stored area on the page.
      if (!report->Report().IsReportLoaded()) {
        const int since = Settle();
        refresh->click();
        ASSERT_NO_FATAL_FAILURE(WaitMade(since));
      }
      Settle();
      const double before = storedArea();
      ASSERT_TRUE(Shown().contains(QString::number(before, 'f', 2) + QString::fromUtf8(" m²")));
      const QString value = refused ? QString("-5") : QString::number(++typed);
      area->setFocus();
      area->selectAll();
      QTest::keyClicks(area, value);
      ASSERT_TRUE(area->hasFocus());
      QFile::remove(h.file);
      exportTo = h.file.toStdString();
      previewed.clear();
      messages.clear();
      h.give();
      const QString out = h.file.isEmpty() ? previewed : QFileInfo::exists(h.file) ? HandedOutText(h.file) : QString();
      if (refused) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(QString::fromStdString(messages[0]).contains(QString::fromUtf8("„-5“"))) << messages[0];
        EXPECT_TRUE(out.isEmpty()) << "handed out: " << out.left(300).toStdString();
        EXPECT_EQ(storedArea(), before);
        continue;
      }
      EXPECT_EQ(storedArea(), typed) << "the typed value was not taken";
      const QString now = QString::number(typed) + QString::fromUtf8(".00 m²");
      const QString old = QString::number(before, 'f', 2) + QString::fromUtf8(" m²");
      if (autoload) {
        // The report made anew and that one handed out.
        EXPECT_EQ(messages, std::vector<std::string>());
        EXPECT_TRUE(out.contains(now)) << "lacks " << now.toStdString() << ": " << out.left(600).toStdString();
        EXPECT_FALSE(out.contains(old)) << "holds " << old.toStdString();
      } else {
        // Nothing handed out, the user told; the page empty until
        // "Aktualisieren".
        EXPECT_TRUE(out.isEmpty()) << "handed out: " << out.left(600).toStdString();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(QString::fromStdString(messages[0]).contains(QString::fromUtf8("„Aktualisieren“"))) << messages[0];
        EXPECT_FALSE(report->Report().IsReportLoaded());
      }
    }
  }
  other = nullptr;
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// Export given at once after a change of what the report reads (the
// project's name in "Katalogeigenschaften"): with automatic loading the
// report being made anew is waited for and handed out, never the one made
// before; without, Export is off and nothing goes out.
TEST_P(ReportInputs, AHandOutRightAfterAChangeIsTheNewReport) {
  const bool autoload = std::get<1>(GetParam());
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  ASSERT_NO_FATAL_FAILURE(Name(view->Document(), "Projekt Alt"));
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));
  ASSERT_TRUE(Exported().contains("Projekt Alt"));
  Settle();
  other = [&](QDialog& d) {
    d.show();
    d.findChild<QLineEdit*>("1083")->setText("Projekt Neu");
    d.findChild<QPushButton*>("1")->click();
    return d.result();
  };
  frame->Action(CMainFrame::ID_KATALOGEIGENSCHAFTEN)->trigger();
  other = nullptr;
  // No wait: Export given right after the dialog closed.
  exportTo = folder + "sofort.htm";
  offered.clear();
  messages.clear();
  frame->Action(CMainFrame::ID_EXPORT)->trigger();
  if (autoload) {
    ASSERT_EQ(offered.size(), 1u);
    const std::string html = testsupport::ReadFile(*exportTo);
    EXPECT_NE(html.find("Projekt Neu"), std::string::npos);
    EXPECT_EQ(html.find("Projekt Alt"), std::string::npos) << "the report made before was handed out";
  } else {
    EXPECT_EQ(offered.size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(*exportTo));
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// The usage chosen on the page is kept in each country: a choice made in
// the other country leaves this country's alone, and the reverse; the
// report gives the usage and factor chosen in its country.
TEST_P(ReportInputs, TheChosenUsageIsKeptInEachCountry) {
  const std::string country = std::get<0>(GetParam());
  const std::string other = country == "GERMANY" ? "AUSTRIA" : "GERMANY";
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  CVokDoc& doc = view->Document();
  view->Tabs()->SelectTab(2);
  QApplication::processEvents();
  const auto factor = [&](int row) { return merulin::report::UsageFactor(usages->GetKeyAt(row), -1.0); };
  // A row other than the element's default, with a factor of its own.
  const auto choose = [&] {
    const double now = report->Report().UsageFactor();
    ChooseOther(usages, [&](int row) { return factor(row) > 0 && std::abs(factor(row) - now) > 0.005; });
    return std::make_pair(usages->GetKeyAt(usages->currentIndex()), usages->currentText());
  };
  const auto inCountry = [&](const std::string& land) {
    ASSERT_TRUE(app.SetSimCountry(land));
    view->Tabs()->SelectTab(2);
    QApplication::processEvents();
  };
  // The report of the usage the page shows, handed out.
  const auto handedOut = [&] {
    const int since = Settle();
    if (!report->Report().IsReportLoaded()) {
      refresh->click();
      [&] { ASSERT_NO_FATAL_FAILURE(WaitMade(since)); }();
    }
    return Exported();
  };
  const auto expectShown = [&](const std::pair<QString, QString>& chosen) {
    EXPECT_EQ(usages->GetKeyAt(usages->currentIndex()).toStdString(), chosen.first.toStdString());
    const QString text = handedOut();
    const QString fx = "Temperatur-Korrekturfaktor Fx " + QString::number(merulin::report::UsageFactor(chosen.first, 0), 'f', 2);
    EXPECT_TRUE(text.contains("Verwendung " + chosen.second)) << "lacks " << chosen.second.toStdString() << "\n"
                                                               << text.toStdString();
    EXPECT_TRUE(text.contains(fx)) << "lacks " << fx.toStdString();
  };
  std::pair<QString, QString> here, there;
  ASSERT_NO_FATAL_FAILURE(here = choose());
  ASSERT_NO_FATAL_FAILURE(expectShown(here));
  ASSERT_NO_FATAL_FAILURE(inCountry(other));
  ASSERT_NO_FATAL_FAILURE(there = choose());
  ASSERT_NO_FATAL_FAILURE(expectShown(there));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "back home" : "and again");
    ASSERT_NO_FATAL_FAILURE(inCountry(country));
    ASSERT_NO_FATAL_FAILURE(expectShown(here));
    ASSERT_NO_FATAL_FAILURE(inCountry(other));
    ASSERT_NO_FATAL_FAILURE(expectShown(there));
  }
  ASSERT_NO_FATAL_FAILURE(inCountry(country));
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// A choice never reaches another element: an element shown while the
// report page is on screen (the page hears of it before it is the active
// one) has its own usage on the page and in the report, and the chosen
// one stays with the element it was chosen for.
TEST_P(ReportInputs, AChosenUsageStaysWithItsElementWhenAnotherIsShown) {
  const std::string country = std::get<0>(GetParam());
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  CVokDoc& doc = view->Document();
  ASSERT_NO_FATAL_FAILURE(MakeWall(doc, "DA1", "Dach", "roof", country == "GERMANY" ? "Steildach" : "Dach"));
  ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
  view->Tabs()->SelectTab(2);
  QApplication::processEvents();
  const int row = usages->FindKey("FX_0_6");
  ASSERT_GE(row, 0);
  usages->setCurrentIndex(row);
  const QString chosen = usages->currentText();
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));
  ASSERT_TRUE(Exported().contains("Verwendung " + chosen));
  // The roof shown as the main page shows an element, the report page on
  // screen.
  page->ShowElement("DA1", 1);
  QApplication::processEvents();
  com::ComPtr<IDispatch> roof;
  roof.Attach(doc.GetElementPtr("DA1"));
  const std::string usage = disp::Text(disp::Get(disp::GetObject(roof.get(), "MaterialLayerSet").get(), "UsageType"));
  const QString own = merulin::report::UsageKeyOf(country, usage, "DA1");
  ASSERT_NE(own.toStdString(), "FX_0_6");
  // The report made for the roof (by "Aktualisieren" where the page does
  // not make it itself).
  const int since = started;
  if (!report->Report().IsReportLoaded()) {
    refresh->click();
    ASSERT_NO_FATAL_FAILURE(WaitMade(since));
  }
  const auto key = [&] { return usages->currentIndex() < 0 ? QString() : usages->GetKeyAt(usages->currentIndex()); };
  EXPECT_EQ(key().toStdString(), own.toStdString());
  const QString text = Exported();
  EXPECT_TRUE(text.contains("DA1")) << text.toStdString();
  EXPECT_FALSE(text.contains("Verwendung " + chosen)) << text.toStdString();
  EXPECT_FALSE(text.contains("Fx 0.60")) << text.toStdString();
  EXPECT_EQ(doc.GetElementUsage(), "") << "a usage was stored with the roof";
  // The wall keeps its choice.
  ASSERT_NO_FATAL_FAILURE(ShowWall("AW1"));
  view->Tabs()->SelectTab(2);
  QApplication::processEvents();
  EXPECT_EQ(key().toStdString(), "FX_0_6");
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// "Grundeinstellungen": the author changed, OK refused for a value of the
// other page, then "Abbrechen". Nothing was taken, so the report made
// before is still the current one and hands out the author it gave.
TEST_P(ReportInputs, SettingsCancelledAfterARefusalLeaveTheReportCurrent) {
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  AppProfile().SetString("UserSettings", "UserName", "Bearbeiteralt");
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));
  ASSERT_TRUE(Exported().contains("Bearbeiteralt"));
  const int since = Settle();
  int asked = 0;
  other = [&](QDialog& d) {
    ++asked;
    d.show();
    d.findChild<QLineEdit*>("1011")->setText("Bearbeiterneu");
    d.findChild<guikit::CPatternEdit*>("1022")->setText("400");
    d.findChild<QPushButton*>("1")->click();
    EXPECT_TRUE(d.isVisible()) << "OK was taken";
    d.findChild<QPushButton*>("2")->click();
    return d.result();
  };
  messages.clear();
  frame->Action(CMainFrame::ID_GRUNDEINSTELLUNGEN)->trigger();
  other = nullptr;
  ASSERT_EQ(asked, 1);
  ASSERT_EQ(messages.size(), 1u) << "no refusal";
  EXPECT_EQ(AppProfile().GetString("UserSettings", "UserName", ""), "Bearbeiteralt");
  QTest::qWait(300);
  EXPECT_EQ(Settle(), since) << "the report was made anew";
  ASSERT_TRUE(report->Report().IsReportLoaded());
  const QString text = Exported();
  EXPECT_TRUE(text.contains("Bearbeiteralt")) << text.toStdString();
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// A catalogue that cannot be opened leaves the catalogue and its report
// as they were: the report stays current, Export is on and hands it out.
TEST_P(ReportInputs, AFailedOpenLeavesTheReportCurrent) {
  CVokApp app(folder);
  ASSERT_NO_FATAL_FAILURE(Begin(app));
  ASSERT_NO_FATAL_FAILURE(Name(view->Document(), "Katalog bleibt"));
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bauteilbericht"));
  const QString before = Exported();
  const struct {
    const char* what;
    std::string content;
  } broken[] = {{"no catalogue", "<?xml version=\"1.0\"?><PROJECT><BUILDING"},
                {"not XML", "kein Katalog"}};
  for (const auto& b : broken) {
    SCOPED_TRACE(b.what);
    const int since = Settle();
    const std::string file = folder + "kaputt.vep";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << b.content;
    messages.clear();
    open = file;
    frame->Action(CMainFrame::ID_FILE_OPEN)->trigger();
    open.reset();
    ASSERT_EQ(messages.size(), 1u) << "the failure was not told";
    ASSERT_NE(view->Document().GetPathName(), file);
    // The changes given up for the other catalogue are still there, unsaved.
    EXPECT_TRUE(view->Document().IsModified());
    QTest::qWait(300);
    EXPECT_EQ(Settle(), since);
    EXPECT_TRUE(report->Report().IsReportLoaded()) << "the report is no longer current";
    ASSERT_TRUE(Enabled(CMainFrame::ID_EXPORT));
    EXPECT_EQ(Exported().toStdString(), before.toStdString());
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(CountriesAndLoading, ReportInputs,
                         ::testing::Combine(::testing::Values("GERMANY", "AUSTRIA"), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {
                           return std::string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "Autoload" : "OnRefresh");
                         });

INSTANTIATE_TEST_SUITE_P(CountriesAndLoading, ReportChoice,
                         ::testing::Combine(::testing::Values("GERMANY", "AUSTRIA"), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {
                           return std::string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "Autoload" : "OnRefresh");
                         });

}  // namespace
