// The report page in a real web view (Xvfb): the globals a template sees
// (numbers, hostile texts, customer, climate), a template without
// "fktGenerateReport", automatic loading, the stored plant and economy
// values, the published objects, PDF output and the HTML export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "CProject.h"
#include "com/Bstr.h"
#include "com/coapi.h"
#include "guikit/AppProfile.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "hmqt/Runners.h"
#include "quadrel.h"
#include "reports/CScriptCaller.h"
#include "reports/CVokFormReportDlg.h"
#include "reports/DispatchCall.h"
#include "reports/PdfFinish.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"
#include "testsupport/PrintPreview.h"
#include "testsupport/Wait.h"

using guikit::AppProfile;
using guikit::CPatternEdit;
using guikit::CZelComboBox;

// The web engine's own libraries free some of their objects with a sized
// delete of another size; the check stays on for everything else.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace {

namespace disp = merulin::disp;

// A value typed into a field of the page and taken: the field left.
void Take(CPatternEdit* edit, const char* text) {
  edit->setText(text);
  emit edit->editingFinished();
}

// The document and application as the page sees them, over a real
// project with one wall.
class Host : public ReportHost {
 public:
  Host() {
    quadrel::CProject::CreateInstance(&project);
    project->NewBuilding(com::Bstr("B"), &building);
    com::ComPtr<IZelBuildingCfg> cfg;
    building->get_BuildingCfg(&cfg);
    cfg->NewWallCfg(com::Bstr("AW1"), &wall);
    disp::Put(Dispatch(wall.get()), "ThermalRating", com::Variant(0.56));
    disp::Put(Dispatch(wall.get()), "Description", com::Variant("Außenwand Ziegel"));
  }
  static IDispatch* Dispatch(IUnknown* object) {
    IDispatch* d = nullptr;
    object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
    return d ? (d->Release(), d) : nullptr;
  }
  static IDispatch* Ref(IDispatch* d) {
    if (d) d->AddRef();
    return d;
  }
  bool GetCurSystem(System& s) override { return s = system, true; }
  bool SaveCurSystem(const System& s, Store why) override {
    if (refuse) return false;
    return system = s, ++systemSaves, lastStore = why, true;
  }
  bool GetCurInvest(Invest& i) override { return i = invest, true; }
  bool SaveCurInvest(const Invest& i, Store why) override {
    if (refuse) return false;
    return invest = i, lastStore = why, true;
  }
  bool SaveElementArea(double a) override {
    if (refuse) return false;
    disp::Put(Dispatch(wall.get()), "DefaultArea", com::Variant(a));
    return ++areaSaves, true;
  }
  std::string GetCurCfg() override { return cfg; }
  int GetFGT() override { return 75; }
  std::string GetDiffusionSettings() override { return diffusion; }
  std::vector<std::pair<std::string, std::string>> Templates() override { return templates; }
  IDispatch* GetElementActive() override { return Ref(Dispatch(wall.get())); }
  IDispatch* GetElementVariant() override { return variant ? Ref(Dispatch(variant.get())) : nullptr; }
  IDispatch* GetProject() override { return Ref(Dispatch(project.get())); }
  IDispatch* GetBuilding() override { return Ref(Dispatch(building.get())); }
  IDispatch* GetConfigManager() override { return nullptr; }
  IDispatch* GetChartGenerator() override { return nullptr; }
  std::string GetSimCountry() override { return "GERMANY"; }
  std::string GetTempPath() override { return folder + "userdata/temp"; }
  std::string GetProgramFolder() override { return folder; }
  std::string GetAppVersion() override { return "3.0.0.0"; }
  std::string GetElementReport(IDispatch* element, const std::string&) override {
    if (computing) computing();
    if (variant && element == Dispatch(variant.get())) return variantReport;
    return element == Dispatch(wall.get()) ? activeReport : std::string();
  }

  com::ComPtr<IZelProject> project;
  com::ComPtr<IZelBuilding> building;
  com::ComPtr<IZelWallCfg> wall;
  com::ComPtr<IZelWallCfg> variant;  // the comparison's, when made
  std::string cfg = "AW1";            // the current element's short name ("": none)
  std::string activeReport, variantReport;  // the program's values of each ("": none)
  std::function<void()> computing;           // runs as the program's values are asked for
  System system;
  Invest invest;
  int systemSaves = 0;
  int areaSaves = 0;
  bool refuse = false;  // the catalogue refuses every value stored
  Store lastStore = Store::Change;
  std::string diffusion;
  std::string folder;
  std::vector<std::pair<std::string, std::string>> templates;
};

class ReportPage : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinReportsTest");
    AppProfile().RemoveSection("UserSettings");
    CoInitialize(nullptr);
    host = std::make_unique<Host>();
    host->folder = testsupport::CurrentTestDir() + "/";
    const std::string templates = host->folder + "system/template";
    std::filesystem::create_directories(templates);
    std::filesystem::create_directories(host->GetTempPath());
    for (const auto& entry : std::filesystem::directory_iterator(HM_FIXTURE_DIR))
      std::filesystem::copy_file(entry.path(), templates + "/" + entry.path().filename().string());
    for (const auto& entry : std::filesystem::directory_iterator(HM_TEMPLATE_DIR))
      std::filesystem::copy_file(entry.path(), templates + "/" + entry.path().filename().string());
    for (const char* name : {"Bauteilbericht", "Variantenvergleich", "export", "globals", "neverready", "nofunction", "twopages"})
      host->templates.emplace_back(name, templates + "/" + name + ".htm");
  }
  void TearDown() override {
    page.reset();
    host.reset();
    AppProfile().RemoveSection("UserSettings");
    CoUninitialize();
  }
  CVokFormReportDlg& Page() {
    if (!page) {
      page = std::make_unique<CVokFormReportDlg>(*host);
      page->resize(1100, 700);
      page->SetFilledHook([this] { ++filled; });
    }
    return *page;
  }
  // Loads a template and waits until it is filled (and, when it says so,
  // ready).
  void Load(const char* name, bool waitReady = true) {
    const int before = filled;
    Page().SetCurrentReport(QString::fromStdString(host->folder + "system/template/" + name + ".htm"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return filled > before; }, 60000)) << name;
    if (waitReady) {
      ASSERT_TRUE(testsupport::WaitFor([&] { return Eval("document.body.getAttribute('data-ready')").toString() == "1"; },
                                  30000))
          << name;
    }
  }
  QVariant Eval(const QString& script) { return CScriptCaller::Evaluate(Page().Browser()->page(), script); }
  QJsonObject Globals() {
    return QJsonDocument::fromJson(Eval("document.getElementById('out').textContent").toString().toUtf8()).object();
  }
  void SelectReport(const char* name) {
    auto* list = Page().findChild<CZelComboBox*>("1040");
    list->setCurrentIndex(list->findText(name));
  }

  std::unique_ptr<Host> host;
  std::unique_ptr<CVokFormReportDlg> page;
  int filled = 0;
};

TEST_F(ReportPage, TheTemplateSeesEveryGlobalUnchanged) {
  const QString hostile[] = {"it's", "ein \"Zitat\"", "C:\\temp\\", "zwei\nZeilen", QString::fromUtf8("a\u2028b"),
                             "</script><script>window.pwned = 1</script>", "'; window.pwned = 1; '"};
  const char* fields[] = {"UserName", "UserCompany", "UserStreet", "UserCity", "UserState", "UserFax", "UserTitle"};
  hmqt::Profile profile = AppProfile();
  for (int i = 0; i < 7; ++i) profile.SetString("UserSettings", fields[i], hostile[i].toStdString());
  disp::Put(Host::Dispatch(host->project.get()), "Name", com::Variant("Haus am See"));
  host->invest = {1000, 1500, 3.5, 0.0626, 2, "EUR/l"};
  host->diffusion = "20.75,-10.50,50,80,1440,12,12,70,70,2160";
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  Page().show();
  auto* usage = Page().findChild<CZelComboBox*>("1064");
  usage->SelectKey("FX_0_8");
  Load("globals");
  std::setlocale(LC_NUMERIC, saved.c_str());
  const QJsonObject g = Globals();
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(g.value(QString("s") + fields[i]).toString(), hostile[i]) << fields[i];
  EXPECT_TRUE(Eval("typeof window.pwned").toString() == "undefined");
  for (const char* c : {"sCustomerName", "sCustomerStreet", "sCustomerPostalcode", "sCustomerCity"})
    EXPECT_EQ(g.value(c).toString(), "<<nicht gesetzt>>") << c;
  EXPECT_DOUBLE_EQ(g.value("dFx").toDouble(), 0.8);
  EXPECT_DOUBLE_EQ(g.value("dEnergyCost").toDouble(), 0.063);  // three decimals
  EXPECT_DOUBLE_EQ(g.value("dInvest").toDouble(), 1000);
  EXPECT_EQ(g.value("nFGT").toInt(), 75);
  EXPECT_EQ(g.value("nInsideTemperatureWinter").toInt(), 20);
  EXPECT_EQ(g.value("nOutsideTemperatureWinter").toInt(), -10);
  EXPECT_EQ(g.value("sSystemtype").toString(), "POWER_IDEAL");
  EXPECT_EQ(g.value("sSimCountry").toString(), "GERMANY");
  EXPECT_EQ(g.value("projectName").toString(), "Haus am See");
  EXPECT_EQ(Page().findChild<CPatternEdit*>("1469")->GetDouble(), 0.0);  // 1000 - 1500
}

TEST_F(ReportPage, TheFirstShowStoresThePlantOfTheFirstRows) {
  Page().show();
  EXPECT_EQ(host->lastStore, ReportHost::Store::Show);  // only looked at
  EXPECT_EQ(host->system.energySource, "POWER");
  EXPECT_EQ(host->system.systemType, "POWER_IDEAL");
  EXPECT_DOUBLE_EQ(host->system.primary, 2.7);
  EXPECT_DOUBLE_EQ(host->system.final, 1.0);
  EXPECT_DOUBLE_EQ(host->system.co2, 682.6);
  EXPECT_DOUBLE_EQ(host->system.heatValue, 1.0);
  // Erdgas, Brennwertkessel (neu).
  auto* sources = Page().findChild<CZelComboBox*>("1062");
  sources->SelectKey("GAS");
  auto* systems = Page().findChild<CZelComboBox*>("1063");
  systems->SelectKey("GAS_BRENNWERT");
  EXPECT_EQ(host->system.energySource, "GAS");
  EXPECT_EQ(host->system.systemType, "GAS_BRENNWERT");
  EXPECT_EQ(host->lastStore, ReportHost::Store::Change);
  EXPECT_DOUBLE_EQ(host->system.final, 1.18);
  EXPECT_EQ(host->invest.energyCostUnit, "EUR/m³");
  // Rest investment.
  Take(Page().findChild<CPatternEdit*>("1463"), "1500");
  Take(Page().findChild<CPatternEdit*>("1467"), "1000");
  EXPECT_DOUBLE_EQ(Page().findChild<CPatternEdit*>("1469")->GetDouble(), 500);
  EXPECT_DOUBLE_EQ(host->invest.sowieso, 1000);
  // The element's area: shown without a store, stored when typed.
  EXPECT_EQ(host->areaSaves, 0);
  Take(Page().findChild<CPatternEdit*>("1059"), "25");
  EXPECT_GT(host->areaSaves, 0);
  EXPECT_EQ(disp::Text(disp::Get(Host::Dispatch(host->wall.get()), "DefaultArea")), "25");
  QDir().mkpath(QString::fromStdString(testsupport::BinaryDir()) + "/screenshots");
  Page().grab().save(QString::fromStdString(testsupport::BinaryDir()) + "/screenshots/report-page.png");
}

TEST_F(ReportPage, ATemplateWithoutTheFunctionGetsNoVariable) {
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinReportsTest", "Merulin Reports Test");
  Load("nofunction", false);
  int warnings = 0;
  for (const auto& line : log.Lines())
    if (line.level == 4 && line.text.find("SetCurrentReport") != std::string::npos) {
      ++warnings;
      EXPECT_EQ(line.text, "CVokFormReportDlg::SetCurrentReport - no support for fktGenerateReport");
    }
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(Eval("typeof sUserName").toString(), "undefined");
  EXPECT_EQ(Eval("document.getElementById('text').textContent").toString(), "Kein Bericht.");
}

TEST_F(ReportPage, AutoloadDecidesWhetherChoosingLoads) {
  Page().show();
  SelectReport("twopages");
  QTest::qWait(200);
  EXPECT_FALSE(Page().IsReportLoaded());
  QTest::mouseClick(Page().findChild<QPushButton*>("1041"), Qt::LeftButton);
  EXPECT_TRUE(Page().LoadedReport().endsWith("twopages.htm"));
  AppProfile().SetDword("UserSettings", "AutoloadReport", 1);
  SelectReport("nofunction");
  EXPECT_TRUE(Page().LoadedReport().endsWith("nofunction.htm"));
  const int before = filled;
  ASSERT_TRUE(testsupport::WaitFor([&] { return filled > before; }, 60000));
  SelectReport("nofunction");  // already loaded: no new load
  QTest::qWait(500);
  EXPECT_EQ(filled, before + 1);
}

// A report asked for again, and again, while its document is still loading
// (automatic loading: the page shown, a usage chosen at once) is made
// whole: the page is filled and says it is ready, and no hand-out takes it
// for made before. Each round asks at other moments of the load: before it
// has started, as it starts, and as its document is made.
TEST_F(ReportPage, AReportAskedForAgainWhileItLoadsIsMadeWhole) {
  disp::Put(Host::Dispatch(host->project.get()), "Name", com::Variant("Haus am See"));
  Page().show();
  const QString path = QString::fromStdString(host->folder + "system/template/globals.htm");
  int started = 0;
  QObject::connect(Page().Browser(), &QWebEngineView::loadStarted, Page().Browser(), [&] { ++started; });
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    Page().SetCurrentReport(path);
    Page().SetCurrentReport(path);
    const int before = started;
    testsupport::WaitFor([&] { return started > before; }, 10000);
    Page().SetCurrentReport(path);
    for (int turn = 0; turn < round % 4; ++turn) QCoreApplication::processEvents();
    Page().SetCurrentReport(path);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !Page().IsMaking(); }, 60000));
    EXPECT_EQ(Eval("document.body.getAttribute('data-ready')").toString(), "1");
    EXPECT_EQ(Globals().value("projectName").toString(), "Haus am See");
  }
}

TEST_F(ReportPage, PdfOfTheElementReport) {
  Page().show();
  Load("Bauteilbericht");
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  Page().grab().save(shots + "/report.png");
  ASSERT_TRUE(Page().SaveAsPdf(shots + "/report.pdf"));
  const auto run = [](const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  EXPECT_TRUE(run("pdfinfo", {shots + "/report.pdf"}).contains(QRegularExpression("Pages:\\s+1\\n")));
  const QString text = run("pdftotext", {shots + "/report.pdf", "-"});
  for (const char* word : {"Bauteilbericht", "AW1", "0.560"}) EXPECT_TRUE(text.contains(word)) << word;
  Load("twopages");
  const QString two = QString::fromStdString(host->folder) + "two.pdf";
  ASSERT_TRUE(Page().SaveAsPdf(two));
  EXPECT_TRUE(run("pdfinfo", {two}).contains(QRegularExpression("Pages:\\s+2\\n")));
}

TEST_F(ReportPage, TheHtmlExportHoldsItsPicture) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString(host->folder + "system/template/chart.png"), "PNG"));
  Page().show();
  Load("export");
  const std::string target = host->folder + "Exportbericht.htm";
  std::vector<std::string> filters;
  hmqt::Runners r;
  r.chooseFile = [&](QWidget*, const hmqt::FileChoice& choice) -> std::optional<std::string> {
    filters.push_back(choice.filter);
    return target;
  };
  hmqt::ScopedRunners runners(r);
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinReportsTest", "Merulin Reports Test");
  Page().OnFileExport();
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, 3) << line.text;
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_NE(filters[0].find("PDF-Dokument (*.pdf);;HTML-Seite (*.htm)"), std::string::npos) << filters[0];
  const std::string html = testsupport::ReadFile(target);
  EXPECT_NE(html.find("<TITLE>Exportbericht</TITLE>"), std::string::npos);
  EXPECT_NE(html.find("size: A4 landscape"), std::string::npos);
  EXPECT_NE(html.find("data:image/png;base64,"), std::string::npos) << html;
  EXPECT_EQ(html.find("nur am Bildschirm"), std::string::npos);
  EXPECT_EQ(html.find("IGNORETAG"), std::string::npos);
  EXPECT_NE(html.find("<p>innen</p>"), std::string::npos);
  EXPECT_NE(html.find("<TABLE BORDER=0 CELLSPACING=3 CELLPADDING=0>"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(host->GetTempPath()));
  EXPECT_EQ(Eval("typeof mainApp").toString() == "object" || Eval("typeof mainApp").toString() == "undefined", true);
}

// The messages the page shows, captured.
struct Messages {
  Messages() : scoped(Make()) {}
  hmqt::Runners Make() {
    hmqt::Runners r;
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      texts.push_back(text);
    };
    r.print = [](QWidget*, QPrinter&) { return true; };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> {
      if (chooserFault) throw std::runtime_error(chooserFault);
      return std::nullopt;
    };
    return r;
  }
  const char* chooserFault = nullptr;
  std::vector<std::string> texts;
  hmqt::ScopedRunners scoped;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Values typed that the catalogue refuses are told, naming them as taken
// ("25" as "25.00"), once per kind until one is stored again; values only
// shown are not.
TEST_F(ReportPage, TypedValuesTheCatalogueRefusesAreTold) {
  Messages shown;
  host->refuse = true;
  Page().show();
  EXPECT_EQ(shown.texts, std::vector<std::string>{});
  Take(Page().findChild<CPatternEdit*>("1059"), "25");
  Take(Page().findChild<CPatternEdit*>("1059"), "26");
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_TRUE(Has(shown.texts[0], "Die Bauteilfläche 25.00 m² wurde nicht in den Katalog übernommen.")) << shown.texts[0];
  EXPECT_TRUE(Has(shown.texts[0], "Grund: ")) << shown.texts[0];
  Take(Page().findChild<CPatternEdit*>("1463"), "1500");
  ASSERT_EQ(shown.texts.size(), 2u);
  EXPECT_TRUE(Has(shown.texts[1], "Investitionssumme 1500.00 EUR")) << shown.texts[1];
  EXPECT_TRUE(Has(shown.texts[1], "wurden nicht in den Katalog übernommen.")) << shown.texts[1];
  Page().findChild<CZelComboBox*>("1062")->SelectKey("GAS");
  ASSERT_GE(shown.texts.size(), 3u);
  EXPECT_TRUE(Has(shown.texts[2], "Die Anlagentechnik (Energieträger „Erdgas“")) << shown.texts[2];
  // Stored again, then refused again: told again.
  const std::size_t told = shown.texts.size();
  host->refuse = false;
  Take(Page().findChild<CPatternEdit*>("1059"), "27");
  EXPECT_EQ(shown.texts.size(), told);
  host->refuse = true;
  Take(Page().findChild<CPatternEdit*>("1059"), "28");
  ASSERT_EQ(shown.texts.size(), told + 1);
  EXPECT_TRUE(Has(shown.texts.back(), "Die Bauteilfläche 28.00 m²")) << shown.texts.back();
}

// The PDF the page-number step refuses is written as the engine made it,
// and the user learns what it lacks and why.
TEST_F(ReportPage, APdfWithoutPageNumbersIsTold) {
  Page().show();
  Load("Bauteilbericht");
  Messages shown;
  merulin::report::FinishPdfFault() = [] { return QString::fromUtf8("Testfehler"); };
  const QString path = QString::fromStdString(host->folder) + "ohne.pdf";
  const bool saved = Page().SaveAsPdf(path);
  merulin::report::FinishPdfFault() = nullptr;
  EXPECT_TRUE(saved);
  EXPECT_TRUE(testsupport::ReadFile(path.toStdString()).starts_with("%PDF"));
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_TRUE(Has(shown.texts[0], "Der Bericht wurde ohne Seitenzahlen und ohne Titel gespeichert.")) << shown.texts[0];
  EXPECT_TRUE(Has(shown.texts[0], "Datei: " + path.toStdString())) << shown.texts[0];
  EXPECT_TRUE(Has(shown.texts[0], "Testfehler")) << shown.texts[0];
}

// A print the printer does not take (here: no printer is set up) is told.
TEST_F(ReportPage, AFailedPrintIsTold) {
  Page().show();
  Load("Bauteilbericht");
  Messages shown;
  Page().OnFilePrint();
  if (shown.texts.empty()) GTEST_SKIP() << "a printer took the report";
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_TRUE(Has(shown.texts[0], "Der Bericht wurde nicht gedruckt.")) << shown.texts[0];
  EXPECT_TRUE(Has(shown.texts[0], "Drucker: ")) << shown.texts[0];
}

// "Druckvorschau" and "Drucken" tell every failure as the export does, in
// German, naming the file and why: the page-number step refusing (the
// pages are shown and printed without numbers and title) and an
// unexpected error in it, in the preview, in a print from the preview (to
// a file, where also a folder that takes no file is told) and in
// "Drucken" (no printer is set up here, so only its failure shows).
TEST_F(ReportPage, PreviewAndPrintFailuresAreTold) {
  Page().show();
  Load("Bauteilbericht");
  const std::string report = Page().LoadedReport().toStdString();
  const std::string folder = host->folder;
  const std::string unfinished = "Grund: das PDF ließ sich nicht vervollständigen (Testfehler)";
  const std::string unexpected = "Grund: ein unerwarteter Fehler ist aufgetreten (Testausnahme)";
  // The printer "Drucken" prints on: the system's default.
  std::string printer = QPrinter().printerName().toStdString();
  if (printer.empty()) printer = "(kein Drucker gewählt)";
  enum class Fault { None, Refused, Thrown };
  const struct {
    const char* name;
    Fault fault;
    std::string printTo;  // "": the preview only; "-": "Drucken"
    std::vector<std::string> told;  // the messages
  } cases[] = {
      {"preview, page numbers refused", Fault::Refused, "",
       {"Die Druckvorschau zeigt den Bericht ohne Seitenzahlen und ohne Titel.\n\nDatei: " + report + "\n" + unfinished}},
      {"printed from the preview, page numbers refused", Fault::Refused, folder + "Vorschau.pdf",
       {"Die Druckvorschau zeigt den Bericht ohne Seitenzahlen und ohne Titel.\n\nDatei: " + report + "\n" + unfinished,
        // Printed into the file as "Drucken" prints into one: the file is
        // written as "Als PDF speichern" writes it, and says so.
        "Der Bericht wurde ohne Seitenzahlen und ohne Titel gespeichert.\n\nDatei: " + folder + "Vorschau.pdf\n" +
            unfinished}},
      {"printed from the preview into a folder that takes no file", Fault::None, "/sys/Vorschau.pdf",
       {"Der Bericht wurde nicht in die Datei gedruckt.\n\nDatei: /sys/Vorschau.pdf\n"
        "Grund: im Ordner /sys darf nicht geschrieben werden"}},
      {"preview, unexpected error", Fault::Thrown, "",
       {"Die Druckvorschau ließ sich nicht erstellen.\n\nDatei: " + report + "\n" + unexpected}},
      {"Drucken, unexpected error", Fault::Thrown, "-",
       {"Der Bericht wurde nicht gedruckt.\n\nDrucker: " + printer + "\n" + unexpected}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Messages shown;
    merulin::report::FinishPdfFault() = [&c]() -> QString {
      if (c.fault == Fault::Thrown) throw std::runtime_error("Testausnahme");
      return c.fault == Fault::Refused ? QString::fromUtf8("Testfehler") : QString();
    };
    int pages = -1;
    {
      hmqt::ScopedRunners scoped(
          testsupport::PreviewRunners(pages, c.printTo == "-" ? QString() : QString::fromStdString(c.printTo)));
      if (c.printTo == "-")
        Page().OnFilePrint();
      else
        Page().OnFilePreview();
    }
    merulin::report::FinishPdfFault() = nullptr;
    EXPECT_EQ(shown.texts, c.told);
    if (c.printTo != "-") {
      EXPECT_EQ(pages, c.fault == Fault::Thrown ? 0 : 1);
    }
    if (c.printTo.starts_with(folder)) {
      EXPECT_TRUE(testsupport::ReadFile(c.printTo).starts_with("%PDF"));
    }
    EXPECT_FALSE(Page().IsBusy());
  }
}

// Printed from the print preview into a PDF file, the report is the same
// text PDF as "Drucken" into a file gives (and "Als PDF speichern"): its
// words are text, not pictures of 300 dpi.
TEST_F(ReportPage, PrintingFromThePreviewGivesATextPdf) {
  Page().show();
  Load("Bauteilbericht");
  const QString file = QString::fromStdString(host->folder) + "Vorschau.pdf";
  Messages shown;
  int pages = -1;
  {
    hmqt::ScopedRunners scoped(testsupport::PreviewRunners(pages, file));
    Page().OnFilePreview();
  }
  EXPECT_TRUE(shown.texts.empty()) << shown.texts.front();
  EXPECT_EQ(pages, 1);
  ASSERT_TRUE(testsupport::ReadFile(file.toStdString()).starts_with("%PDF"));
  QProcess p;
  p.start("pdftotext", {file, "-"});
  p.waitForFinished(30000);
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  for (const char* word : {"Bauteilbericht", "AW1", "0.560"}) EXPECT_TRUE(text.contains(word)) << word << ": " << text.toStdString();
}

// An export that ends by an unexpected error says so instead of only
// giving back the cursor.
TEST_F(ReportPage, AnExceptionDuringTheExportIsTold) {
  Page().show();
  Load("export");
  Messages shown;
  shown.chooserFault = "Dateiauswahl gestört";
  Page().OnFileExport();
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_TRUE(Has(shown.texts[0], "Der Bericht wurde nicht exportiert.")) << shown.texts[0];
  EXPECT_TRUE(Has(shown.texts[0], "Dateiauswahl gestört")) << shown.texts[0];
  EXPECT_FALSE(Page().IsBusy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Values that round to zero, and differences of zero, are written without
// a sign in both shipped reports: never "-0.000 m²K/W" nor "-0.00".
TEST_F(ReportPage, NoNegativeZeroInTheReports) {
  com::ComPtr<IZelBuildingCfg> cfg;
  host->building->get_BuildingCfg(&cfg);
  cfg->NewWallCfg(com::Bstr("AW2"), &host->variant);
  // Two walls whose values differ below the shown decimals, the lower one
  // a little smaller: every difference is a negative zero before rounding.
  const auto report = [](const char* code, double rt, double condensate, double fRsi, double theta) {
    return QString::fromUtf8(R"json({"code": "%1", "description": "Wand",
      "sections": [{"name": "", "share": 1, "layers": [{"nr": 1, "group": "Mauerwerk", "material": "Ziegel",
        "d": 0.24, "lambda": 0.5, "mue1": 5, "mue2": 10, "density": 800, "sd": -0.0001, "r": 0.48}]}],
      "thermal": {"rsi": 0.13, "rse": 0.04, "rt": %2, "u": %3},
      "requirement": {"verdict": "met", "heading": "Außenwand", "limit": "0.24 W/(m²K)"},
      "climate": {"insideTemperatureWinter": 20, "insideHumidityWinter": 50, "outsideTemperatureWinter": -0.0004,
                  "outsideHumidityWinter": 80, "durationWinter": 1440, "insideTemperatureSummer": 12,
                  "insideHumiditySummer": 70, "outsideTemperatureSummer": 12, "outsideHumiditySummer": 70,
                  "durationSummer": 2160},
      "glaser": {"condensate": %4, "evaporation": -0.0001, "planes": [], "state": 1, "verdict": "trocken"},
      "corner": {"temperature": %5, "fRsi": %6, "state": 1, "verdict": "gut"}})json")
        .arg(code)
        .arg(rt, 0, 'g', 17)
        .arg(1 / rt, 0, 'g', 17)
        .arg(condensate, 0, 'g', 17)
        .arg(theta, 0, 'g', 17)
        .arg(fRsi, 0, 'g', 17)
        .toStdString();
  };
  host->activeReport = report("AW1", 0.6500004, 0.00001, 0.501, -0.001);
  host->variantReport = report("AW2", 0.6499996, 0.0, 0.499, -0.002);
  Page().show();
  static const QRegularExpression negativeZero(QString::fromUtf8("(?:^|[^\\w.])[-−]0(?:\\.0+)?(?![\\d.])"));
  for (const char* name : {"Bauteilbericht", "Variantenvergleich"}) {
    SCOPED_TRACE(name);
    Load(name);
    const QString text = Eval("document.body.innerText").toString();
    EXPECT_TRUE(text.contains("AW1")) << text.toStdString();
    EXPECT_FALSE(negativeZero.match(text).hasMatch())
        << negativeZero.match(text).captured(0).toStdString() << "\n" << text.toStdString();
  }
  // The comparison's differences: zero, unsigned.
  const QString rows = Eval("Array.prototype.map.call(document.querySelectorAll('table.comparison tr'), "
                            "function (r) { return r.innerText.replace(/\\s+/g, ' ').trim(); }).join('\\n')")
                           .toString();
  for (const char* row : {"Wärmedurchgangswiderstand RT 0.650 m²K/W 0.650 m²K/W 0.000 m²K/W",
                          "Tauwassermenge 0.000 kg/m² 0.000 kg/m² 0.000 kg/m²",
                          "Temperaturfaktor fRsi 0.50 0.50 0.00"})
    EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row << "\n" << rows.toStdString();
}

// The comparison's difference of a factor printed with two decimals
// against one printed with three (a failing 0.699): the other factor
// counts at three decimals, 0.8244 as 0.824, so 0.699 against 0.82 gives
// +0.125, not the +0.121 of the two decimals shown. And where a new
// building's minimum protection judged R, its band speaks of R.
TEST_F(ReportPage, TheComparisonsDifferenceTakesTheFiguresAtItsDecimals) {
  com::ComPtr<IZelBuildingCfg> cfg;
  host->building->get_BuildingCfg(&cfg);
  cfg->NewWallCfg(com::Bstr("AW2"), &host->variant);
  const auto report = [](const char* code, double theta, const char* fRsiText, const char* requirement) {
    return QString::fromUtf8(R"json({"code": "%1", "description": "Wand",
      "sections": [{"name": "", "share": 1, "layers": [{"nr": 1, "group": "Mauerwerk", "material": "Ziegel",
        "d": 0.24, "lambda": 0.5, "mue1": 5, "mue2": 10, "density": 800, "sd": 1.2, "r": 0.48}]}],
      "thermal": {"rsi": 0.13, "rse": 0.04, "rt": 0.65, "u": 1.538},
      "requirement": %4,
      "climate": {"insideTemperatureWinter": 20, "insideHumidityWinter": 50, "outsideTemperatureWinter": -10,
                  "outsideHumidityWinter": 80, "durationWinter": 1440, "insideTemperatureSummer": 12,
                  "insideHumiditySummer": 70, "outsideTemperatureSummer": 12, "outsideHumiditySummer": 70,
                  "durationSummer": 2160},
      "glaser": {"condensate": 0, "evaporation": 0, "planes": [], "state": 1, "verdict": "trocken"},
      "corner": {"temperature": %2, "insideTemperature": 20, "outsideTemperature": -5, "fRsi": %3,
                 "fRsiText": "%3", "state": 1, "verdict": "gut"}})json")
        .arg(code)
        .arg(theta, 0, 'g', 17)
        .arg(fRsiText)
        .arg(requirement)
        .toStdString();
  };
  const char* band = R"json({"verdict": "band", "heading": "Mindestwärmeschutz", "limit": "R ≥ 0,25 m²K/W",
                             "resistance": "R = 0,120 m²K/W"})json";
  const char* met = R"json({"verdict": "met", "heading": "Außenwand", "limit": "0,24 W/(m²K)"})json";
  host->activeReport = report("AW1", 12.475, "0.699", band);
  host->variantReport = report("AW2", 15.61, "0.82", met);
  Page().show();
  Load("Variantenvergleich");
  const QString rows = Eval("Array.prototype.map.call(document.querySelectorAll('table.comparison tr'), "
                            "function (r) { return r.innerText.replace(/\\s+/g, ' ').trim(); }).join('\\n')")
                           .toString();
  EXPECT_TRUE(rows.contains(QString::fromUtf8("Temperaturfaktor fRsi 0.699 0.82 +0.125"))) << rows.toStdString();
  Load("Bauteilbericht");
  const QString verdict = Eval("document.getElementById('requirement-verdict').innerText").toString();
  EXPECT_EQ(verdict.toStdString(), "Der R-Wert liegt im Grenzbereich der Anforderung.");
  // The verdict on R stands under the R judged, not headed by the U-value.
  const QString line = Eval("document.getElementById('requirement-verdict').parentNode.innerText").toString();
  EXPECT_EQ(line.trimmed().toStdString(), "Der R-Wert liegt im Grenzbereich der Anforderung.");
  EXPECT_EQ(Eval("document.getElementById('requirement-r').innerText").toString().toStdString(), "R = 0,120 m²K/W");
}

// "Aktualisieren" of a report whose values take long: while the program
// computes them, the page shows that it works (the wait cursor,
// "Aktualisieren" off); afterwards all is as before.
TEST_F(ReportPage, TheReportPageShowsThatItWorksWhileAReportIsMade) {
  Page().show();
  SelectReport("Bauteilbericht");
  auto* refresh = Page().findChild<QPushButton*>("1041");
  ASSERT_NE(refresh, nullptr);
  struct {
    int asked = 0;
    bool waiting = false, refreshOff = false;
  } during;
  host->computing = [&] {
    ++during.asked;
    during.waiting = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    during.refreshOff = !refresh->isEnabled();
    QThread::msleep(300);
  };
  const int before = filled;
  QTest::mouseClick(refresh, Qt::LeftButton);
  ASSERT_TRUE(testsupport::WaitFor([&] { return filled > before; }, 60000));
  ASSERT_TRUE(testsupport::WaitFor([&] { return Eval("document.body.getAttribute('data-ready')").toString() == "1"; }, 30000));
  EXPECT_GE(during.asked, 1);
  EXPECT_TRUE(during.waiting);
  EXPECT_TRUE(during.refreshOff);
  // Made: the cursor and the button as before.
  EXPECT_TRUE(testsupport::WaitFor([&] { return QApplication::overrideCursor() == nullptr; }, 5000));
  EXPECT_TRUE(refresh->isEnabled());
  host->computing = nullptr;
}

// With automatic loading and no element (a new catalogue at the start)
// the page stays empty without a word; only "Aktualisieren" asks for an
// element.
TEST_F(ReportPage, AutomaticLoadingWithoutAnElementSaysNothing) {
  Messages said;
  AppProfile().SetDword("UserSettings", "AutoloadReport", 1);
  host->cfg.clear();
  Page().show();
  SelectReport("twopages");
  QTest::qWait(200);
  EXPECT_TRUE(said.texts.empty()) << said.texts.front();
  EXPECT_FALSE(Page().IsReportLoaded());
  QTest::mouseClick(Page().findChild<QPushButton*>("1041"), Qt::LeftButton);
  EXPECT_EQ(said.texts, std::vector<std::string>{"Bitte öffnen Sie zuerst ein Projekt."});
  EXPECT_FALSE(Page().IsReportLoaded());
}

// Without a report nothing is handed out: no print dialog, no file
// chooser, no PDF; Drucken and Export say why and what to do.
TEST_F(ReportPage, NothingHappensWithoutAReport) {
  hmqt::Runners r;
  int asked = 0;
  std::vector<std::string> told;
  r.print = [&](QWidget*, QPrinter&) { return ++asked, false; };
  r.chooseFile = [&](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> { return ++asked, std::nullopt; };
  r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) { told.push_back(text); };
  hmqt::ScopedRunners runners(r);
  Page().OnFilePrint();
  Page().OnFileExport();
  EXPECT_FALSE(Page().SaveAsPdf("/nonexistent/x.pdf"));
  EXPECT_FALSE(Page().LastError().isEmpty());
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(told.size(), 2u);
  for (const std::string& t : told) EXPECT_NE(t.find("„Aktualisieren“"), std::string::npos) << t;
}

// A template that never says it is ready: its report is not made. Until
// its time is up (two minutes, a few seconds here) it is being made; then
// no hand-out gives it out, each says why, and "Aktualisieren" that asked
// for it is told. A report ready in time is handed out again afterwards.
TEST_F(ReportPage, AReportThatNeverSaysItIsReadyIsNeverHandedOut) {
  const QString notReady = QString::fromUtf8("Der Bericht war nach zwei Minuten noch nicht fertig erstellt.");
  hmqt::Runners r;
  int offered = 0;  // print dialogs, file choosers and previews opened
  std::vector<std::string> told;
  r.print = [&](QWidget*, QPrinter&) { return ++offered, true; };
  r.chooseFile = [&](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> {
    ++offered;
    return host->folder + "hinaus.pdf";
  };
  r.execDialog = [&](QDialog&) { return ++offered, int(QDialog::Accepted); };
  r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) { told.push_back(text); };
  hmqt::ScopedRunners runners(r);
  Page().show();
  // Long enough that a loaded machine (the sanitizer build, tests side by
  // side) still finds the report being made two seconds after the load.
  Page().SetMakingLimit(20000);
  Load("neverready", false);
  EXPECT_EQ(Eval("document.getElementById('text').textContent").toString(), QString::fromUtf8("Begonnen, nie fertig."));
  QTest::qWait(2000);
  EXPECT_TRUE(Page().IsMaking()) << "made without saying it is ready";
  // SaveAsPdf waits for the making, which gives up.
  const QString pdf = QString::fromStdString(host->folder) + "nie.pdf";
  EXPECT_FALSE(Page().SaveAsPdf(pdf));
  EXPECT_EQ(Page().LastError(), notReady);
  EXPECT_FALSE(QFileInfo::exists(pdf));
  EXPECT_FALSE(Page().IsMaking());
  Page().OnFilePrint();
  Page().OnFilePreview();
  Page().OnFileExport();
  EXPECT_EQ(offered, 0);
  EXPECT_FALSE(std::filesystem::exists(host->folder + "hinaus.pdf"));
  ASSERT_EQ(told.size(), 3u);
  for (const std::string& t : told) EXPECT_TRUE(QString::fromStdString(t).contains(notReady)) << t;
  // Asked for with "Aktualisieren": told when its time is up.
  told.clear();
  SelectReport("neverready");
  QTest::mouseClick(Page().findChild<QPushButton*>("1041"), Qt::LeftButton);
  ASSERT_TRUE(testsupport::WaitFor([&] { return !told.empty(); }, 60000));
  EXPECT_TRUE(QString::fromStdString(told[0]).startsWith(notReady)) << told[0];
  EXPECT_TRUE(QString::fromStdString(told[0]).contains("neverready.htm")) << told[0];
  EXPECT_FALSE(Page().IsMaking());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // A report that says it is ready goes out again.
  Load("twopages");
  ASSERT_TRUE(testsupport::WaitFor([&] { return !Page().IsMaking(); }, 30000));
  EXPECT_TRUE(Page().SaveAsPdf(pdf)) << Page().LastError().toStdString();
}

// The report page closes while the page's answer to a test for a function
// is pending: the caller goes first (the dialog's members before its web
// view), and the answer comes later, or as the page itself goes. The
// answer still reaches done, and nothing of the caller is written then.
// The caller lives in storage the test owns, zeroed once it is destroyed
// (all zeros is an empty QString, QPointer and shared_ptr): any write into
// the destroyed caller shows there.
TEST(ScriptCaller, AnAnswerAfterTheCallerHasGoneTouchesNothingOfIt) {
  // The engine refuses to start as root unless its sandbox is off (the
  // report page does the same).
  if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  for (const bool pageGoesToo : {false, true}) {
    SCOPED_TRACE(pageGoesToo ? "the page goes before it answers" : "the page answers");
    auto page = std::make_unique<QWebEnginePage>();
    bool loaded = false;
    QObject::connect(page.get(), &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    page->setHtml("<html><body><script>function fktGenerateReport() {}</script></body></html>");
    ASSERT_TRUE(testsupport::WaitFor([&] { return loaded; }, 60000));
    alignas(CScriptCaller) std::byte storage[sizeof(CScriptCaller)];
    auto* caller = new (storage) CScriptCaller;
    ASSERT_TRUE(caller->SetDocument(page.get()));
    int answers = 0;
    bool exists = true;
    caller->FunctionExists("noSuchFunction", [&](bool e) {
      ++answers;
      exists = e;
    });
    caller->~CScriptCaller();
    std::memset(storage, 0, sizeof storage);
    if (pageGoesToo) page.reset();
    ASSERT_TRUE(testsupport::WaitFor([&] { return answers > 0; }, 30000));
    QTest::qWait(100);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(exists);
    const std::byte zeros[sizeof storage] = {};
    EXPECT_EQ(std::memcmp(storage, zeros, sizeof storage), 0) << "the destroyed caller was written";
  }
}

}  // namespace
