// The shipped "Bauteilbericht" and "Variantenvergleich" over the program's
// own document view, once per country: two walls (one dry, one with
// condensate that dries out) and a roof are shown on the main page, then
// reported; the report's PDF text and its word-processor export (.odt,
// content.xml and Pictures/) are read back and must hold the values the
// main page shows. One program start and one LibreOffice start per case.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cmath>
#include <filesystem>

#include "app/CStartupDlg.h"
#include "app/CVokApp.h"
#include "StagedProgramFolder.h"
#include "app/CVokDoc.h"
#include "app/CZelSplash.h"
#include "com/Bstr.h"
#include "com/coapi.h"
#include "hmqt/Runners.h"
#include "lamello.h"
#include "pages/ApplicationView.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokReportPage.h"
#include "pages/CVokView.h"
#include "reports/CScriptCaller.h"
#include "reports/CVokFormReportDlg.h"
#include "reports/DispatchCall.h"
#include "reports/WordProcessorDriver.h"
#include "testsupport/Environment.h"
#include "guikit/AppProfile.h"
#include "guikit/CBlinkStatic.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"

using guikit::AppProfile;
using guikit::CBlinkStatic;
using guikit::CZelComboBox;

// The sanitizer's options for the web engine are set in RoadTest.cpp (one
// definition per test program).

namespace {

using merulin::CVokFormMainDlg;
namespace disp = merulin::disp;

struct Layer {
  const char* material;
  double mm, lambda, mue, sd;
  const char* shownMm;  // the thickness as the report's table writes it
};
struct Element {
  const char* code;
  const char* kind;
  std::vector<Layer> layers;
};

// Inside to outside. AW1 stays dry; AW2 (timber frame with a vapour
// retarder) collects water that dries out in summer; DA1 is a rafter
// roof insulated between the rafters.
const Element kElements[] = {
    {"AW1", "wall",
     {{"Kalkgipsputz", 15, 0.70, 10, 0, "15"},
      {"Kalksandstein 1800", 175, 0.99, 20, 0, "175"},
      {"EPS 035", 120, 0.035, 60, 0, "120"},
      {"Kalkzementputz", 10, 1.0, 35, 0, "10"}}},
    {"AW2", "wall",
     {{"Gipskartonplatte", 12.5, 0.25, 10, 0, "12.5"},
      {"PE-Folie", 0.2, 0, 0, 20, "0.2"},
      {"Mineralwolle", 160, 0.048, 1, 0, "160"},
      {"OSB", 15, 0.13, 200, 0, "15"}}},
    {"DA1", "roof",
     {{"Gipskartonplatte", 12.5, 0.25, 10, 0, "12.5"},
      {"Dampfbremse", 0.5, 0, 0, 2, "0.5"},
      {"Mineralwolle 035", 200, 0.035, 1, 0, "200"},
      {"Holzfaserplatte", 60, 0.045, 5, 0, "60"}}},
};

// What the main page shows of an element.
struct Seen {
  QString u;            // "0.xyz" of "0.xyz W/m²K"
  QColor uColour;
  QString condensate;   // "x.xyz" of "x.xyz kg/m²"
  QString evaporation;  // the diagram's Evaporated, "%.3f"
  std::string verdict;  // the moisture verdict of the information dialog
  std::string corner;   // the diagram's text in the temperature view
};

QString Program(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(120000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Every run of white space as one blank.
QString Flat(QString text) { return text.replace(QRegularExpression("\\s+"), " ").trimmed(); }

// content.xml's text with a blank for every tag.
QString XmlText(const QString& xml) {
  QString text = xml;
  text.replace(QRegularExpression("<[^>]*>"), " ");
  text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
  return Flat(text);
}

QString Shots() {
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  return shots;
}

class ElementReports : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinElementReportTest");
    folder = merulin::test::StagedProgramFolder();
    // The templates of this tree, not of the staged copy.
    for (const auto& entry : std::filesystem::directory_iterator(HM_TEMPLATE_DIR))
      std::filesystem::copy_file(entry.path(), folder + "system/template/" + entry.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
    hmqt::Profile profile = AppProfile();
    profile.RemoveSection("Recent File List");
    profile.SetString("UserSettings", "SimCountry", GetParam());
    profile.SetDword("UserSettings", "AutoloadReport", 0);
    profile.SetString("UserSettings", "UserFirstname", "Erika");
    profile.SetString("UserSettings", "UserName", "Muster");
    profile.Remove("WallstructureUnitsDlg", "UnitThickness");
    merulin::InstallApplicationView();
    hmqt::Runners r;
    r.execDialog = [](QDialog& d) {
      if (auto* start = dynamic_cast<CStartupDlg*>(&d)) {
        start->NewButton()->setChecked(true);
        start->accept();
        return d.result();
      }
      return int(QDialog::Rejected);
    };
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    r.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                        QMessageBox::StandardButton) {
      messages.push_back(text);
      return QMessageBox::No;
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> { return exportTo; };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
  }
  void TearDown() override {
    runners.reset();
    CVokApp::ViewMaker() = nullptr;
    com::SetProgramFolder("");
    AppProfile().RemoveSection("UserSettings");
  }

  CVokFormMainDlg* Start(CVokApp& app) {
    if (!app.InitInstance({})) return nullptr;
    if (QPointer<CZelSplashWnd> splash = app.Splash()) QTest::mouseClick(splash.data(), Qt::LeftButton);
    QApplication::processEvents();
    app.MainFrame()->resize(1280, 900);
    view = dynamic_cast<merulin::CVokView*>(app.MainFrame()->centralWidget());
    return view ? dynamic_cast<CVokFormMainDlg*>(view->PageWidget(0)) : nullptr;
  }

  // The element in the model, as the main page stores one.
  void Make(const Element& e) {
    CVokDoc& doc = view->Document();
    ASSERT_TRUE(doc.NewCfg(e.kind, "", e.code, 0.13, 0.04));
    com::ComPtr<IDispatch> element;
    element.Attach(doc.GetElementPtr(e.code));
    ASSERT_TRUE(element);
    const auto set = disp::GetObject(element.get(), "MaterialLayerSet");
    for (const Layer& l : e.layers) {
      const auto layer = disp::GetObject(set.get(), "NewMaterialLayer", {com::Variant(l.material)});
      disp::Put(layer.get(), "Thickness", com::Variant(l.mm / 1000.0));
      disp::Put(layer.get(), "Main", com::Variant(static_cast<LONG>(1)));
      const auto material = disp::GetObject(layer.get(), "Material");
      disp::Put(material.get(), "Name", com::Variant(l.material));
      disp::Put(material.get(), "ThermalConductivityCoefficient", com::Variant(l.lambda));
      disp::Put(material.get(), "LowerMoistureResistenceValue", com::Variant(l.mue));
      disp::Put(material.get(), "UpperMoistureResistenceValue", com::Variant(l.mue));
      disp::Put(material.get(), "MassDensity", com::Variant(500.0));
      disp::Put(material.get(), "Sd", com::Variant(l.sd));
    }
  }

  Seen Look(CVokFormMainDlg& page, const Element& e) {
    Seen seen;
    page.ShowElement(e.code, 1);
    const QString u = page.Control<CBlinkStatic>(1004)->text();
    seen.u = u.left(u.indexOf(' '));
    seen.uColour = page.Control<CBlinkStatic>(1004)->GetBkColor();
    page.SetView(2);
    const QString moisture = page.Control<CBlinkStatic>(1012)->text();
    seen.condensate = moisture.left(moisture.indexOf(' '));
    if (IDispatch* lamello = page.Host().Lamello()) {
      double evaporated = 0;
      _DLamelloClient(lamello).get_Evaporated(&evaporated);
      seen.evaporation = QString::asprintf("%.3f", evaporated);
      lamello->AddRef();  // the verdict releases the reference it gets
      seen.verdict = view->Document().GetAnalyseText(lamello);
    }
    page.SetView(3);
    if (IDispatch* lamello = page.Host().Lamello()) {
      BSTR text = nullptr;
      _DLamelloClient(lamello).get_AnalyseText(&text);
      seen.corner = com::BstrToUtf8(text);
      SysFreeString(text);
    }
    page.SetView(1);
    return seen;
  }

  // Loads the chosen report for the active element and waits until its
  // script has finished.
  void Generate(merulin::CVokReportPage& report, const char* name) {
    auto* reports = report.findChild<CZelComboBox*>("1040");
    ASSERT_NE(reports, nullptr);
    reports->setCurrentIndex(reports->findText(name));
    const int before = filled;
    report.Report().OnButtonRefresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return filled > before; }, 60000)) << name;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Eval(report, "document.body.getAttribute('data-ready')") == "1"; },
                                60000))
        << name;
  }
  static QString Eval(merulin::CVokReportPage& report, const QString& script) {
    return CScriptCaller::Evaluate(report.Report().Browser()->page(), script).toString();
  }

  std::string folder;
  std::optional<std::string> exportTo;
  std::vector<std::string> messages;
  std::unique_ptr<hmqt::ScopedRunners> runners;
  merulin::CVokView* view = nullptr;
  int filled = 0;
};

// The values of one element that every form of its report must hold.
void ExpectValues(const QString& text, const Element& e, const Seen& seen, const char* where) {
  SCOPED_TRACE(std::string(e.code) + " in " + where);
  double r = 0.13 + 0.04;
  for (const Layer& l : e.layers) {
    if (l.lambda > 0) r += l.mm / 1000.0 / l.lambda;
    // The row: material, group, thickness and λ as the page lists them.
    const QString row = QRegularExpression::escape(l.material) + " " + l.shownMm + " " +
                        QString::asprintf("%.3f", l.lambda);
    EXPECT_TRUE(text.contains(QRegularExpression(row))) << row.toStdString() << "\n" << text.toStdString();
  }
  EXPECT_TRUE(text.contains(QString::asprintf("RT %.3f m²K/W", r))) << r;
  EXPECT_NEAR(seen.u.toDouble(), 1.0 / r, 0.0005);
  EXPECT_TRUE(text.contains(QString::fromUtf8("U %1 W/(m²K)").arg(seen.u))) << seen.u.toStdString();
  const char* requirement = seen.uColour == QColor(144, 238, 144)   ? "Die Anforderung ist erfüllt."
                            : seen.uColour == QColor(255, 255, 0)   ? "Grenzbereich der Anforderung"
                            : seen.uColour == QColor(255, 165, 0)   ? "Die Anforderung ist nicht erfüllt."
                                                                    : "keine Anforderung";
  EXPECT_TRUE(text.contains(QString::fromUtf8(requirement))) << requirement;
  EXPECT_TRUE(text.contains(QString::fromUtf8("Tauwassermenge %1 kg/m²").arg(seen.condensate)));
  EXPECT_TRUE(text.contains(QString::fromUtf8("Verdunstungsmenge %1 kg/m²").arg(seen.evaporation)));
  EXPECT_TRUE(text.contains(Flat(QString::fromStdString(seen.verdict)))) << seen.verdict;
  if (!seen.corner.empty()) {
    EXPECT_TRUE(text.contains(Flat(QString::fromStdString(seen.corner)))) << seen.corner;
  }
  for (const char* never : {"undefined", "NaN", "()", "not set", "nicht gesetzt"})
    EXPECT_FALSE(text.contains(never)) << never;
}

TEST_P(ElementReports, TwoWallsAndARoofInPdfAndWordProcessorForm) {
  const QString country = GetParam();
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  for (const Element& e : kElements) Make(e);
  std::vector<Seen> seen;
  for (const Element& e : kElements) seen.push_back(Look(*page, e));
  // The cases the report must tell apart.
  EXPECT_EQ(seen[0].condensate, "0.000");
  EXPECT_NE(seen[1].condensate, "0.000");
  EXPECT_NE(seen[1].evaporation, "0.000");

  auto* report = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
  ASSERT_NE(report, nullptr);
  report->SetFilledHook([&] { ++filled; });
  std::vector<std::pair<std::string, std::string>> conversions;
  for (std::size_t i = 0; i < std::size(kElements); ++i) {
    const Element& e = kElements[i];
    page->ShowElement(e.code, 1);
    view->Tabs()->SelectTab(2);
    Generate(*report, "Bauteilbericht");
    const QString shown = Flat(Eval(*report, "document.body.innerText"));
    const QString stem = QString::fromStdString(folder) + e.code + "-" + country;
    ASSERT_TRUE(report->Report().SaveAsPdf(stem + ".pdf"));
    const QString pdf = Flat(Program("pdftotext", {stem + ".pdf", "-"}));
    ExpectValues(pdf, e, seen[i], "pdf");
    // Three diagrams in the page, shown from files of the program.
    EXPECT_EQ(Eval(*report, "String(document.querySelectorAll('img.diagram').length)"), "3");
    EXPECT_EQ(Eval(*report, "String(Array.prototype.every.call(document.images, function (i) { "
                            "return i.complete && i.naturalWidth > 100; }))"),
              "true");
    if (i == 1) {
      QTest::qWait(300);
      report->grab().save(Shots() + "/bauteilbericht-" + country + ".png");
      Program("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "2", stem + ".pdf", Shots() + "/bauteilbericht-" + country});
    }
    EXPECT_FALSE(shown.contains("undefined"));
    // The export as the user makes it, to the HTML file; the word
    // processor reads them all at once below.
    exportTo = (stem + ".htm").toStdString();
    report->Report().OnFileExport();
    ASSERT_TRUE(std::filesystem::exists(*exportTo));
    conversions.emplace_back(*exportTo, (stem + ".odt").toStdString());
    view->Tabs()->SelectTab(0);
  }
  auto office = merulin::report::LibreOfficeDriver::Find();
  ASSERT_NE(office, nullptr) << "LibreOffice is needed for the export";
  ASSERT_TRUE(office->ConvertAll(conversions));
  for (std::size_t i = 0; i < std::size(kElements); ++i) {
    const Element& e = kElements[i];
    const QString odt = QString::fromStdString(conversions[i].second);
    const QString xml = Program("unzip", {"-p", odt, "content.xml"});
    ExpectValues(XmlText(xml), e, seen[i], "odt");
    // The layer table is a table, the headings are headings, and each
    // diagram is a picture inside the file.
    const qsizetype table = xml.indexOf(QRegularExpression("<table:table [^>]*>(?:(?!</table:table>).)*Kalk|"
                                                           "<table:table [^>]*>(?:(?!</table:table>).)*Gipskarton"));
    EXPECT_GE(table, 0);
    EXPECT_TRUE(xml.contains(QRegularExpression("<text:h [^>]*>[^<]*Schichtaufbau")));
    EXPECT_EQ(xml.count(QRegularExpression("<draw:image xlink:href=\"Pictures/[^\"]+\\.png\"")), 3);
    const QString listing = Program("unzip", {"-l", odt});
    EXPECT_EQ(listing.count(QRegularExpression("Pictures/\\S+\\.png")), 3) << listing.toStdString();
  }

  // Without an element, and with an element that has no layers, the
  // report says so.
  view->Document().SetElementActive("");
  view->Tabs()->SelectTab(2);
  Generate(*report, "Bauteilbericht");
  QString text = Flat(Eval(*report, "document.body.innerText"));
  EXPECT_TRUE(text.contains(QString::fromUtf8("Es ist kein Bauteil gewählt."))) << text.toStdString();
  ASSERT_TRUE(view->Document().NewCfg("wall", "", "AW3", 0.13, 0.04));
  view->Document().SetElementActive("AW3");
  Generate(*report, "Bauteilbericht");
  text = Flat(Eval(*report, "document.body.innerText"));
  EXPECT_TRUE(text.contains(QString::fromUtf8("Für dieses Bauteil sind keine Schichten gespeichert.")))
      << text.toStdString();
  for (const char* never : {"undefined", "NaN", "()"}) EXPECT_FALSE(text.contains(never)) << never;
  view->Tabs()->SelectTab(0);

  // The comparison: AW2 against AW1.
  page->ShowElement("AW2", 1);
  view->Document().SetElementVariant("AW1");
  view->Tabs()->SelectTab(2);
  Generate(*report, "Variantenvergleich");
  const QString compared = Flat(Eval(*report, "document.body.innerText"));
  EXPECT_TRUE(compared.contains(QString::fromUtf8("U-Wert %1 W/(m²K) %2 W/(m²K)").arg(seen[1].u, seen[0].u)))
      << compared.toStdString();
  const double du = seen[0].u.toDouble() - seen[1].u.toDouble();
  EXPECT_TRUE(compared.contains(QString::asprintf("%s%.3f W/(m²K)", du > 0 ? "+" : "", du))) << du;
  EXPECT_TRUE(compared.contains(QString::fromUtf8("Tauwassermenge %1 kg/m² %2 kg/m²").arg(seen[1].condensate,
                                                                                          seen[0].condensate)));
  for (const char* never : {"undefined", "NaN", "()"}) EXPECT_FALSE(compared.contains(never)) << never;
  const QString stem = QString::fromStdString(folder) + "Variantenvergleich-" + country;
  ASSERT_TRUE(report->Report().SaveAsPdf(stem + ".pdf"));
  QTest::qWait(300);
  report->grab().save(Shots() + "/variantenvergleich-" + country + ".png");
  Program("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", stem + ".pdf", Shots() + "/variantenvergleich-" + country});
  app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Countries, ElementReports, ::testing::Values("GERMANY", "AUSTRIA"));

}  // namespace
