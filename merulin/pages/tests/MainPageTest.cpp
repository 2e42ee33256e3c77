// The main page against layer pages of its own tests: results, shares,
// the country check, the page commands, the modes; then with the layer
// editing's real pages: the free entry, storing and cancelling, the zoom
// dialog's copies, and the main window's screenshot with the real list and
// wall diagram controls.
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <set>

#include "BrickWallLines.h"
#include "FakeLayerPage.h"
#include "guikit/CPatternEdit.h"
#include "PagesTestSupport.h"
#include "hmqt/Runners.h"
#include "layers/CPercentageAssistantDlg.h"
#include "layers/CWallstructureNewDlg.h"
#include "pages/CVokFormCompareDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CTabKatalogDlg.h"
#include "pages/CVokView.h"
#include "pages/CZoomDlg.h"
#include "pages/ElementView.h"
#include "layers/Usages.h"
#include "layers/LayerValues.h"
#include "presetto.h"
#include "quadrel.h"
#include "corelet/CSortStringArray.h"
#include "guikit/CZelComboBox.h"
#include "com/Bstr.h"
#include "shell/CMainFrame.h"
#include "shell/testsupport/FrameOwner.h"
#include "tabulo.h"
#include "testsupport/Layout.h"
#include "guikit/CBlinkStatic.h"
#include "guikit/Pictures.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/Strings.h"

using guikit::CBlinkStatic;
using guikit::CPatternEdit;
using guikit::CXTabCtrl;
using guikit::CZelComboBox;
using guikit::LoadPicture;
using guikit::LoadString;

namespace {

using namespace pagestest;
using merulin::CVokFormMainDlg;

// A document, the list control and runners noting messages.
class PageFixture : public WithDocument {
 protected:
  void SetUp() override {
    WithDocument::SetUp();
    Register(HM_TABULO_PATH);
    runners = hmqt::CurrentRunners();
    runners.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
  }
  hmqt::Runners runners;
  std::vector<std::string> messages;
};

class MainPage : public PageFixture {
 protected:
  FakePages fakes;
};

// No element: the Info box says nothing (no U-value of 0), and neither
// "..." beside it nor "Vergrößern" offers one.
TEST_F(MainPage, WithoutAConfigurationItIsInModeZeroWithAnEmptyInfoBox) {
  CVokFormMainDlg page(context, nullptr);
  EXPECT_EQ(page.Mode(), 0);
  page.OnUpdateDialog(CVokDoc::kCurrentConfiguration);
  EXPECT_EQ(page.Mode(), 0);
  EXPECT_EQ(page.Control<CBlinkStatic>(1004)->text(), "");
  EXPECT_EQ(page.Control<CBlinkStatic>(1012)->text(), "");
  EXPECT_EQ(page.Control<CBlinkStatic>(1004)->GetBkColor(), merulin::NeutralColour());
  EXPECT_FALSE(page.Control<QWidget>(1037)->isEnabled());
  EXPECT_FALSE(page.Control<QWidget>(1525)->isEnabled());
  EXPECT_EQ(page.Control<QPushButton>(1003)->text(), "Ansicht ...");
}

// "2D - Glaser-Diagramm", "2D - Temperaturverlauf" and the others read
// whole on the view button at the page's default size.
TEST_F(MainPage, TheViewButtonShowsEachViewWhole) {
  CVokFormMainDlg page(context, nullptr);
  page.show();
  ExpectViewTextsWhole(page, "main page");
}

TEST_F(MainPage, ResultFields) {
  CVokFormMainDlg page(context, nullptr);
  page.SetMoisture(2, 0.0123);
  EXPECT_EQ(page.Control<CBlinkStatic>(1012)->text(), QString::fromUtf8("0.012 kg/m²"));
  EXPECT_EQ(page.Control<CBlinkStatic>(1012)->GetBkColor(), merulin::WarningColour());
  EXPECT_TRUE(page.Control<QWidget>(1038)->isEnabled());
  page.SetMoisture(0, 0.5);
  EXPECT_EQ(page.Control<CBlinkStatic>(1012)->text(), "");
  EXPECT_EQ(page.Control<CBlinkStatic>(1012)->GetBkColor(), merulin::NeutralColour());
  EXPECT_FALSE(page.Control<QWidget>(1038)->isEnabled());
  page.SetSoundReduction(52.5);
  EXPECT_EQ(page.Control<QLabel>(1009)->text(), "52.50 dB");
  page.SetUValue(0.2834);
  EXPECT_EQ(page.Control<CBlinkStatic>(1004)->text(), QString::fromUtf8("0.283 W/m²K"));
  EXPECT_DOUBLE_EQ(page.UValue(), 0.283);
}

// AW1 at 0.56: the existing-building table (ZoDI, 0.45) fails it, the
// minimum protection (DIN 4108-2) passes it.
TEST(MainPageJudge, TheUseTypeChoosesTheTable) {
  merulin::ElementInput in;
  in.name = "AW1";
  QColor zodi, minimum;
  ASSERT_TRUE(merulin::JudgeUValue(0.56, "GERMANY", "FGT82", in, zodi, nullptr));
  ASSERT_TRUE(merulin::JudgeUValue(0.56, "GERMANY", "fgt66", in, minimum, nullptr));
  EXPECT_EQ(zodi, merulin::BadColour());
  EXPECT_EQ(minimum, merulin::GoodColour());
}

// DIN 4108-2 sets R: the U-value field judges a light wall, a framed
// wall's bay and its mean on R rounded once to three decimals (the U-value
// the field gets as calculated), not on U rounded to three decimals
// against a limit worked out from R. Just below, at and above each limit.
TEST(MainPageJudge, NewBuildingsAreJudgedOnR) {
  const double rsi = 0.13, rse = 0.04;
  const struct {
    const char* what;
    double r;      // the light wall's R, or the bay's
    double meanR;  // framed: the whole wall's R (0: one section)
    bool met;
  } cases[] = {
      {"light 1,7494", 1.7494, 0, false}, {"light 1,7495", 1.7495, 0, true}, {"light 1,7500", 1.7500, 0, true},
      {"light 1,7506", 1.7506, 0, true},  {"bay 1,7494", 1.7494, 1.3, false}, {"bay 1,7495", 1.7495, 1.3, true},
      {"bay 1,7506", 1.7506, 1.3, true},  {"mean 0,9994", 2.0, 0.9994, false}, {"mean 0,9998", 2.0, 0.9998, true},
      {"mean 1,0002", 2.0, 1.0002, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    merulin::ElementInput in;
    in.name = "AW1";
    in.usage = merulin::UsageOf("GERMANY", "Außenwand", "AW1");
    in.rsi = rsi;
    in.rse = rse;
    if (c.meanR > 0)
      in.build.sections = {{"Gefach", 0.88, c.r, 20.0}, {"Ständer", 0.12, 1.2, 70.0}};
    else
      in.build.sections = {{"Holz", 1.0, c.r, 60.0}};
    const double u = 1.0 / (rsi + rse + (c.meanR > 0 ? c.meanR : c.r));
    QColor colour;
    ASSERT_TRUE(merulin::JudgeUValue(u, "GERMANY", "FGT0", in, colour, nullptr));
    EXPECT_EQ(colour, c.met ? merulin::GoodColour() : merulin::BadColour());
  }
}

// A framed light wall at 32,1 % studs with a correction dU 0,10: the field
// judges its bay's R and its own mean R (RT - Rsi - Rse of the combined
// method, without dU), not 1/U - Rsi - Rse of the U it shows. By hand
// (Rsi 0,13, Rse 0,04): bay 12,5 mm board λ 0,25, 15 mm OSB λ 0,13, 65 mm
// wool λ 0,04: R 1,7904; studs the same with 65 mm wood λ 0,13: R 0,6654;
// R'T = 1,3687, R''T = 1,2789, RT = 1,3238, mean R = 1,1538 ≥ 1,0 (met);
// U = 1/1,3238 + 0,10 = 0,8554, whose 1/U - 0,17 = 0,999 would fail it.
TEST(MainPageJudge, AFramedWallIsJudgedOnItsOwnMeanR) {
  CXTabCtrl tabs;
  struct Stub : CLayerPageHost {
    void OnLayersChanged(bool) override {}
    physics::CCalc6946::HeatFlow GetHeatFlow() override { return physics::CCalc6946::HeatFlow::Horizontal; }
    IZelBuildingCfg* GetBuildingCfg() override { return nullptr; }
    void UpdateView() override {}
    void ClearMainLayers(CWallstructureLayerDlg*) override {}
  } stub;
  const auto fill = [&](const char* name, const char* core, double lambda, double density) {
    auto* page = new FakeLayerPage(stub, name, &tabs);
    page->AddRow({"Gipskartonplatte", 12.5, 0.25, 8, 8, 0, 8});
    page->AddRow({"OSB", 15, 0.13, 200, 200, 0, 5});
    page->AddRow({core, 65, lambda, 1, 1, 0, 2});
    const double densities[] = {800, 600, density};
    for (int row = 0; row < 3; ++row) page->setItem(row, 7, new QTableWidgetItem(QString::number(densities[row])));
    tabs.AddTab(page, name);
    return page;
  };
  fill("Gefach", "Mineralwolle", 0.04, 30);
  fill("Ständer", "Holz", 0.13, 500)->share = 0.321;
  merulin::ElementInput in;
  in.name = "AW1";
  in.usage = merulin::UsageOf("GERMANY", "Außenwand", "AW1");
  in.du = 0.10;
  const std::vector<merulin::ILayerPage*> pages = merulin::PagesOf(tabs);
  const double u = merulin::CalculateUValue(pages, in, true, nullptr);
  EXPECT_NEAR(u, 1 / 1.3238141 + 0.10, 1e-6);
  in.build = merulin::BuildOfPages(pages, merulin::HeatFlowOf(in.usage), in.rsi, in.rse, in.insideFlat);
  EXPECT_NEAR(in.build.meanR, 1.1538141, 1e-6);
  ASSERT_NE(in.build.Bay(), nullptr);
  EXPECT_NEAR(in.build.Bay()->r, 1.7903846, 1e-6);
  EXPECT_EQ(merulin::NewBuildingRuleOf(in.usage, in.build).kind, merulin::NewBuildingRule::kFramed);
  QColor colour;
  ASSERT_TRUE(merulin::JudgeUValue(u, "GERMANY", "FGT0", in, colour, nullptr));
  EXPECT_EQ(colour, merulin::GoodColour());
  EXPECT_EQ(merulin::JudgedResistanceText(in.usage, in.build, u, in.rsi, in.rse),
            "Gefach „Gefach“: R = 1,790 m²K/W; im Mittel R = 1,154 m²K/W");
}

// The condensate total every page shows is the sum of its planes as each
// is printed, as the report prints it: planes of 1.0934 kg/m² each read
// 1.093 + 1.093 = 2.186, not the 2.187 of their unrounded sum; the field
// says so for the least favourable section.
TEST(MainPageMoisture, TheTotalIsTheSumOfThePrintedPlanes) {
  merulin::ElementVerdicts verdicts;
  merulin::SectionVerdict wet;
  wet.name = "Gefach";
  wet.moistureState = 2;
  wet.condensate = 2 * 1.0934;
  wet.layers = {{10, 0.1, 0}, {1, 0.06, 1.0934}, {50, 5.0, 1.0934}};
  verdicts.sections = {wet};
  verdicts.moisture = 0;
  EXPECT_EQ(merulin::MoistureText(merulin::PrintedCondensate(wet)), QString::fromUtf8("2.186 kg/m²"));
  CBlinkStatic field;
  merulin::ShowMoistureVerdict(field, 2, wet.condensate, verdicts, "");
  EXPECT_TRUE(field.text().startsWith(QString::fromUtf8("2.186 kg/m²"))) << field.text().toStdString();
  // Without planes, the amount as it is.
  wet.layers.clear();
  EXPECT_DOUBLE_EQ(merulin::PrintedCondensate(wet), 2 * 1.0934);
}

// The corner field and its "..." give θsi with the report's two decimals:
// a corner that fails just below f 0.70 (12.5 degC) never reads 12.5 degC,
// and screen and paper give one temperature. The factor is rounded as
// every figure, so a reader gets it again from the θsi shown ((7.95 + 5) /
// 25 = 0.518 reads 0.52); where two decimals would read as the least
// factor 0.70 of a failing corner, it shows three (0.699).
TEST(MainPageCorner, TheCornerTemperatureIsShownAsTheReportPrintsIt) {
  const struct {
    double temperature;
    short state;
    const char* field;
    const char* sentence;
  } cases[] = {
      {12.48, 2, "fRsi 0.699 (12.48 °C)", "θsi = 12.48 °C, Temperaturfaktor fRsi = (θsi − θe) / (θi − θe) = 0.699."},
      {12.46, 2, "fRsi 0.698 (12.46 °C)", "θsi = 12.46 °C, Temperaturfaktor fRsi = (θsi − θe) / (θi − θe) = 0.698."},
      {12.36, 2, "fRsi 0.69 (12.36 °C)", "θsi = 12.36 °C, Temperaturfaktor fRsi = (θsi − θe) / (θi − θe) = 0.69."},
      {7.95, 2, "fRsi 0.52 (7.95 °C)", "θsi = 7.95 °C, Temperaturfaktor fRsi = (θsi − θe) / (θi − θe) = 0.52."},
      {13.0, 1, "fRsi 0.72 (13.00 °C)", "θsi = 13.00 °C, Temperaturfaktor fRsi = (θsi − θe) / (θi − θe) = 0.72."},
  };
  for (const auto& c : cases) {
    merulin::CornerResult corner;
    corner.valid = true;
    corner.temperature = c.temperature;
    corner.state = c.state;
    EXPECT_EQ(merulin::CornerText(corner).toStdString(), c.field);
    EXPECT_NE(merulin::CornerSentence(corner).find(c.sentence), std::string::npos) << merulin::CornerSentence(corner);
  }
}

// The roofs whose surface counts as 20 °C in the evaporation period: every
// shipped roof usage of both countries but the ceiling under an attic;
// no wall nor ceiling; without a usage the element's kind decides.
TEST(MainPageRoof, TheRoofRuleTakesTheRoofsAgainstOutsideAir) {
  const std::set<std::string> roofs = {"GERMANY/Steildach", "GERMANY/Flachdach", "AUSTRIA/Dach"};
  for (const char* country : {"GERMANY", "AUSTRIA"}) {
    for (const merulin::Usage& usage : merulin::Usages(country)) {
      const std::string key = std::string(country) + "/" + usage.name;
      EXPECT_EQ(merulin::RoofAgainstOutsideAir(&usage, usage.kind), roofs.count(key) == 1) << key;
    }
  }
  EXPECT_TRUE(merulin::RoofAgainstOutsideAir(nullptr, "roof"));
  EXPECT_FALSE(merulin::RoofAgainstOutsideAir(nullptr, "wall"));
  EXPECT_FALSE(merulin::RoofAgainstOutsideAir(nullptr, "ceiling"));
}

TEST_F(MainPage, SharesAndTheNameCounter) {
  testsupport::FrameOwner owner;
  CXTabCtrl tabs;
  struct Stub : CLayerPageHost {
    void OnLayersChanged(bool) override {}
    physics::CCalc6946::HeatFlow GetHeatFlow() override { return physics::CCalc6946::HeatFlow::Horizontal; }
    IZelBuildingCfg* GetBuildingCfg() override { return nullptr; }
    void UpdateView() override {}
    void ClearMainLayers(CWallstructureLayerDlg*) override {}
  } stub;
  auto* main = new FakeLayerPage(stub, "Hauptschicht", &tabs);
  main->share = 0.3;
  FillBrickWall(*main);
  tabs.AddTab(main, "Hauptschicht");
  merulin::ElementInput in;
  in.name = "AW1";
  hmqt::ScopedRunners scoped(runners);
  // One page counts whole whatever its field held: 1/1.786296.
  const double single = merulin::CalculateUValue(merulin::PagesOf(tabs), in, true, nullptr);
  EXPECT_NEAR(single, 1 / 1.786296, 1e-6);
  EXPECT_DOUBLE_EQ(main->share, 1.0);
  in.du = 0.05;
  EXPECT_NEAR(merulin::CalculateUValue(merulin::PagesOf(tabs), in, true, nullptr), single + 0.05, 1e-9);
  in.du = 0;
  auto* sub = new FakeLayerPage(stub, "Holz", &tabs);
  sub->share = 1.0;
  sub->AddRow({"Holz", 160, 0.13, 40, 40, 0, 5});
  tabs.AddTab(sub, "Holz");
  merulin::CalculateUValue(merulin::PagesOf(tabs), in, true, nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(QString::fromStdString(messages[0]), LoadString(61491));
  EXPECT_DOUBLE_EQ(main->share, 0.0);
  EXPECT_EQ(merulin::FreeCaption(tabs, "Holz"), "Holz (1)");
  EXPECT_EQ(merulin::FreeCaption(tabs, "Stahl"), "Stahl");
}

// "Neuer Aufbau" keeps the share the assistant computes: 8 cm rafters
// every 70 cm are 11.43 % of the roof, not 11 %, and the U-value counts
// with it. By hand (EN ISO 6946, Rsi 0.13, Rse 0.04): bay 12.5 mm board
// (λ 0.25) and 200 mm wool (λ 0.04), rafter the board and 200 mm timber
// (λ 0.13); R'T = 4.2612, R''T = 4.1972, U = 1 / 4.2292 = 0.236 W/m²K
// (with 11 %: 0.235).
TEST_F(MainPage, ANewStructureKeepsTheSharesTheAssistantComputes) {
  CXTabCtrl tabs;
  struct Stub : CLayerPageHost {
    void OnLayersChanged(bool) override {}
    physics::CCalc6946::HeatFlow GetHeatFlow() override { return physics::CCalc6946::HeatFlow::Horizontal; }
    IZelBuildingCfg* GetBuildingCfg() override { return nullptr; }
    void UpdateView() override {}
    void ClearMainLayers(CWallstructureLayerDlg*) override {}
  } stub;
  auto* bay = new FakeLayerPage(stub, "Gefach", &tabs);
  bay->AddRow({"Gipskartonplatte", 12.5, 0.25, 8, 8, 0, 8});
  bay->AddRow({"Mineralwolle", 200, 0.04, 1, 1, 0, 2});
  tabs.AddTab(bay, "Gefach");
  runners.execDialog = [](QDialog& dlg) {
    auto& assistant = dynamic_cast<CPercentageAssistantDlg&>(dlg);
    assistant.show();
    assistant.Control<QLineEdit>(258)->setText("Sparren");
    assistant.Control<CPatternEdit>(1378)->SetText("70");
    assistant.Control<CPatternEdit>(1379)->SetText("8");
    assistant.Control<QRadioButton>(1382)->setChecked(true);
    assistant.findChild<QPushButton*>("1")->click();
    return assistant.result();
  };
  hmqt::ScopedRunners scoped(runners);
  merulin::ILayerPage* rafter = merulin::NewStructure(tabs, stub, false, nullptr);
  ASSERT_NE(rafter, nullptr);
  auto* rafterPage = dynamic_cast<FakeLayerPage*>(rafter);
  ASSERT_NE(rafterPage, nullptr);
  rafterPage->AddRow({"Gipskartonplatte", 12.5, 0.25, 8, 8, 0, 8});
  rafterPage->AddRow({"Konstruktionsholz", 200, 0.13, 40, 40, 0, 5});
  EXPECT_DOUBLE_EQ(rafter->GetLayerPart(), 0.1143);
  merulin::ElementInput in;
  in.name = "DA1";
  const double u = merulin::CalculateUValue(merulin::PagesOf(tabs), in, true, nullptr);
  EXPECT_NEAR(bay->share, 0.8857, 1e-12);
  EXPECT_NEAR(u, 0.236451, 1e-5);
  EXPECT_EQ(merulin::UValueText(u), QString::fromUtf8("0.236 W/m²K"));
}

TEST_F(MainPage, NewStructuresGetFreeNamesInEditMode) {
  ASSERT_TRUE(doc.NewCfg("wall", "AW", "AW1", 0.13, 0.04));
  CVokFormMainDlg page(context, nullptr);
  page.SetMode(2);
  runners.execDialog = [](QDialog& dlg) {
    dlg.findChild<QLineEdit*>("258")->setText("N");
    dynamic_cast<CPercentageAssistantDlg&>(dlg).m_dShare = 0.1;
    return static_cast<int>(QDialog::Accepted);
  };
  hmqt::ScopedRunners scoped(runners);
  for (int i = 0; i < 3; ++i) page.OnNewStructure(false);
  CXTabCtrl* tabs = page.LayerTabs();
  ASSERT_EQ(tabs->GetItemCount(), 3);
  EXPECT_EQ(tabs->GetTabText(0), "N");
  EXPECT_EQ(tabs->GetTabText(1), "N (1)");
  EXPECT_EQ(tabs->GetTabText(2), "N (2)");
  EXPECT_EQ(tabs->GetCurSel(), 2);
  EXPECT_TRUE(page.Control<QWidget>(942)->isEnabled());
}

// "Neues Bauteil" whose code a configuration has come to hold after the
// dialog closed (another client of the model made it): the name is
// reported taken, nothing is made, the page stays in its mode.
TEST_F(MainPage, NewElementWithATakenCodeMakesNothing) {
  ASSERT_TRUE(doc.NewCfg("wall", "AW", "AW1", 0.13, 0.04));
  doc.SetModifiedFlag(false);
  CVokFormMainDlg page(context, nullptr);
  page.OnUpdateDialog(CVokDoc::kConfigurations);
  const int mode = page.Mode();
  ASSERT_NE(mode, 2);
  int shown = 0;
  runners.execDialog = [&shown](QDialog& dlg) {
    auto& choice = dynamic_cast<CWallstructureNewDlg&>(dlg);
    ++shown;
    choice.m_strKind = "wall";
    choice.m_strUsageName = "Außenwand";
    choice.m_strCode = "AW1";
    choice.m_dRsi = 0.13;
    choice.m_dRse = 0.04;
    return static_cast<int>(QDialog::Accepted);
  };
  hmqt::ScopedRunners scoped(runners);
  page.OnNewElement();
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(QString::fromStdString(messages[0]), LoadString(61477));
  EXPECT_EQ(page.Mode(), mode);
  EXPECT_FALSE(doc.IsModified());
  zel::CSortStringArray walls;
  EXPECT_EQ(doc.GetPossibleVariants("AW1", walls), 1);
}

// A "&" in an element's code or description shows as "&" in the title
// over the element ("Zur Ansicht: ", "In Bearbeitung: ") and marks no
// shortcut, also after the description is typed.
TEST_F(MainPage, AnAmpersandInTheElementsNameShowsAsItIs) {
  ASSERT_TRUE(doc.NewCfg("wall", "AW", "A&B", 0.13, 0.04));
  {
    com::ComPtr<IDispatch> disp;
    disp.Attach(doc.GetElementPtr("A&B"));
    com::ComPtr<IZelElementCfg> element;
    ASSERT_EQ(disp.As(element), S_OK);
    ASSERT_EQ(element->put_Description(com::Bstr("Wand & Dach")), S_OK);
  }
  CVokFormMainDlg page(context, nullptr);
  page.OnUpdateDialog(CVokDoc::kConfigurations);
  // What the title shows: "&&" is one "&", a single "&" marks a shortcut.
  const auto shown = [&page] {
    QString title = page.Control<QGroupBox>(1024)->title();
    EXPECT_TRUE(QKeySequence::mnemonic(title).isEmpty()) << title.toStdString();
    return title.replace("&&", "&").toStdString();
  };
  page.ShowElement("A&B", 1);
  EXPECT_EQ(shown(), "Zur Ansicht: A&B - Wand & Dach");
  page.ShowElement("A&B", 2);
  EXPECT_EQ(shown(), "In Bearbeitung: A&B - Wand & Dach");
  page.Control<QLineEdit>(594)->setText("Wand & Dach & Keller");
  page.OnChangeDescription();
  EXPECT_EQ(shown(), "In Bearbeitung: A&B - Wand & Dach & Keller");
}

// The camera and output buttons' pictures: drawn, 16 x 16, each its own.
TEST(ElementViewPictures, EveryButtonHasItsOwnPicture) {
  std::vector<QImage> seen;
  for (int id : {160, 162, 163, 164, 228, 242, 243}) {
    const QImage picture = LoadPicture(id);
    ASSERT_EQ(picture.size(), QSize(16, 16)) << id;
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) drawn += qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 40) << id;
    for (const QImage& other : seen) EXPECT_NE(picture, other) << id;
    seen.push_back(picture);
  }
}

// The main page with the layer editing's real pages (the list control is
// real, the model too).
class RealPages : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    runners.question = [](QWidget*, const std::string&, const std::string&, QMessageBox::StandardButtons,
                          QMessageBox::StandardButton) { return QMessageBox::Ok; };
    runners.execDialog = [this](QDialog& dlg) {
      dlg.findChild<QLineEdit*>("258")->setText(QString::fromStdString(nextName));
      dynamic_cast<CPercentageAssistantDlg&>(dlg).m_dShare = 0.1;
      return static_cast<int>(QDialog::Accepted);
    };
    ASSERT_TRUE(doc.NewCfg("wall", "AW", "AW1", 0.13, 0.04));
  }
  static std::string Name(CVokFormMainDlg& page, int tab) {
    return merulin::PagesOf(*page.LayerTabs()).at(tab)->GetLayerName();
  }
  static CWallstructureLayerDlg* Layers(CVokFormMainDlg& page, int tab) {
    return dynamic_cast<CWallstructureLayerDlg*>(page.LayerTabs()->GetTabWnd(tab));
  }
  // The free entry's main page with the brick wall pasted in.
  void FreeBrickWall(CVokFormMainDlg& page) {
    page.OnUpdateDialog(CVokDoc::kConfigurations);
    ASSERT_TRUE(page.List(0)->SetSelectedConfig("AW1"));
    page.ShowElement("AW1", 2);
    page.OnUpdateListstructures("");  // no catalogue here: the free entry alone
    ASSERT_TRUE(page.Control<CZelComboBox>(307)->SelectKey(LoadString(61478)));
    page.OnSelchangeListstructures();
    ASSERT_EQ(page.LayerTabs()->GetItemCount(), 1);
    ASSERT_NE(Layers(page, 0), nullptr);
    EXPECT_EQ(Layers(page, 0)->GetLayerCount(), 0);
    EXPECT_TRUE(Layers(page, 0)->IsMainLayer());
    PasteBrickWall(*Layers(page, 0));
    ASSERT_EQ(Layers(page, 0)->GetLayerCount(), 4);
  }
  // The names of the stored element's sublayers and its main layer count.
  std::vector<std::string> StoredSublayers(int& mainLayers) {
    com::ComPtr<IDispatch> disp;
    disp.Attach(doc.GetElementPtr("AW1"));
    com::ComPtr<IZelElementCfg> element;
    EXPECT_EQ(disp.As(element), S_OK);
    com::ComPtr<IZelMaterialLayerSet> set;
    element->get_MaterialLayerSet(set.GetAddressOf());
    com::ComPtr<IZelMaterialLayerCollection> own;
    set->get_MaterialLayers(own.GetAddressOf());
    com::Variant count;
    own->get_Count(&count);
    mainLayers = merulin::AsLong(count);
    com::ComPtr<IZelMaterialSublayerCollection> subs;
    set->get_MaterialSublayers(subs.GetAddressOf());
    subs->get_Count(&count);
    std::vector<std::string> names;
    for (LONG i = 0, n = merulin::AsLong(count); i < n; ++i) {
      com::ComPtr<IZelMaterialSublayer> sub;
      subs->GetAt(com::Variant(i), sub.GetAddressOf());
      BSTR name = nullptr;
      sub->get_Name(&name);
      names.push_back(com::BstrToUtf8(name));
      SysFreeString(name);
    }
    return names;
  }
  std::string nextName = "A";
};

TEST_F(RealPages, TheFreeEntryGivesOneEmptyMainPageAndPastedLayersTheUValue) {
  hmqt::ScopedRunners scoped(runners);
  CVokFormMainDlg page(context, nullptr);
  FreeBrickWall(page);
  EXPECT_EQ(Name(page, 0), LoadString(61490).toStdString());
  // The tab shows the page's name with its thickness.
  EXPECT_EQ(page.LayerTabs()->GetTabText(0), LoadString(61490) + " (332.50 mm)");
  // 1/1.786296 is above the existing-building limit of a wall (0.45).
  EXPECT_EQ(page.Control<CBlinkStatic>(1004)->text(), QString::fromUtf8("0.560 W/m²K"));
  EXPECT_EQ(page.Control<CBlinkStatic>(1004)->GetBkColor(), merulin::BadColour());
  // The owner reads the rows as the page shows them.
  merulin::ILayerPage* layers = merulin::PagesOf(*page.LayerTabs()).at(0);
  EXPECT_EQ(layers->GetCell(1, 2), "Mineralwolle");
  EXPECT_EQ(layers->GetCell(1, 3).toDouble(), 60.0);
  EXPECT_EQ(layers->GetCell(2, 4).toDouble(), 0.81);
  EXPECT_EQ(layers->GetCell(0, 11), "0");
}

TEST_F(RealPages, MainAndTwoSublayersAreStoredExactlyAndCancelRestoresThem) {
  hmqt::ScopedRunners scoped(runners);
  CVokFormMainDlg page(context, nullptr);
  FreeBrickWall(page);
  page.OnNewStructure(true);  // "A", a copy of the main page's rows
  nextName = "B";
  page.OnNewStructure(false);
  ASSERT_EQ(page.LayerTabs()->GetItemCount(), 3);
  EXPECT_EQ(Layers(page, 1)->GetLayerCount(), 4);
  EXPECT_EQ(Layers(page, 2)->GetLayerCount(), 0);
  EXPECT_NEAR(Layers(page, 0)->GetLayerPart(), 0.8, 1e-12);
  page.OnEditSave();  // "Speichern"
  ASSERT_EQ(page.Mode(), 1) << (messages.empty() ? "" : messages.back());
  int mainLayers = 0;
  EXPECT_EQ(StoredSublayers(mainLayers), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(mainLayers, 4);
  ASSERT_EQ(page.LayerTabs()->GetItemCount(), 3);
  EXPECT_EQ(Name(page, 1), "A");
  // "Bearbeiten", one sublayer deleted, then "Abbrechen": the model's
  // pages again, nothing stored.
  page.OnEditSave();
  ASSERT_EQ(page.Mode(), 2);
  page.LayerTabs()->SelectTab(2);
  page.OnDeleteStructure();
  ASSERT_EQ(page.LayerTabs()->GetItemCount(), 2);
  page.OnShowCancel();
  EXPECT_EQ(page.Mode(), 1);
  ASSERT_EQ(page.LayerTabs()->GetItemCount(), 3);
  EXPECT_EQ(Name(page, 2), "B");
  EXPECT_EQ(Layers(page, 1)->GetLayerCount(), 4);
  EXPECT_EQ(StoredSublayers(mainLayers), (std::vector<std::string>{"A", "B"}));
}

// An element shown under the catalogue of the other country keeps its
// group and structure: a group that catalogue has not for the element's
// kind (the Austrian attic ceilings are roofs, the German ones ceilings),
// or a structure it has not, is shown as stored, and "Bearbeiten" then
// "Speichern" without an edit stores them as they were (not the first group
// of the list and the free entry).
TEST_F(RealPages, AnElementOfTheOtherCountryKeepsItsGroupAndStructure) {
  Register(PRESETTO_PATH);
  struct Case {
    const char* country;  // the catalogue shown
    const char* kind;
    const char* code;
    const char* group;
    const char* structure;
  };
  const Case cases[] = {
      {"A", "ceiling", "DE", "Oberste Geschossdecken", "Holzbalkendecke gegen Dachraum, Mineralwolle 20 cm"},
      {"D", "roof", "DA", "Oberste Geschossdecken", "Holzbalkendecke gegen Dachraum, Mineralwolle 20 cm"},
      {"D", "wall", "AW", "Außenwände Mauerwerk", "Ein Aufbau aus einem anderen Katalog"},
      {"A", "wall", "AW", "Eine eigene Gruppe", "Ein eigener Aufbau"},
  };
  hmqt::ScopedRunners scoped(runners);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " " + c.kind + " " + c.structure);
    com::ComPtr<IZelConfigManager> root;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Presetto.ConfigManager.1", &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IZelConfigManager::iid,
                               reinterpret_cast<void**>(root.GetAddressOf())),
              S_OK);
    for (const char* part : {"WallMaterials", "WallStructures"}) {
      com::Variant opened;
      ASSERT_EQ(root->Open(com::Bstr(testsupport::SourceDir() + "/data/system/config/" + c.country),
                           com::Bstr(part), com::Variant(true), &opened),
                S_OK);
      ASSERT_EQ(opened.boolVal, VARIANT_TRUE);
    }
    context.catalogue = [root]() -> IZelConfigManager* {
      root->AddRef();
      return root.get();
    };
    context.country = [&c] { return std::string(c.country) == "A" ? "AUSTRIA" : "GERMANY"; };
    const std::string name = std::string(c.code) + std::to_string(++n);
    ASSERT_TRUE(doc.NewCfg(c.kind, c.code, name, 0.1, 0.04));
    com::ComPtr<IDispatch> disp;
    disp.Attach(doc.GetElementPtr(name));
    com::ComPtr<IZelElementCfg> element;
    ASSERT_EQ(disp.As(element), S_OK);
    ASSERT_EQ(element->put_TemplateGroup(com::Bstr(c.group)), S_OK);
    ASSERT_EQ(element->put_TemplateSubgroup(com::Bstr(c.structure)), S_OK);
    com::ComPtr<IZelMaterialLayerSet> set;
    ASSERT_EQ(element->get_MaterialLayerSet(set.GetAddressOf()), S_OK);
    AddModelLayers(set.get(), {{"Gipsplatte", 0.0125, 0.25, 8, 8, 0, 8, "", "Platten", 900},
                               {"Mineralwolle", 0.2, 0.04, 1, 1, 0, 2, "", "Dämmstoffe", 30}});
    CVokFormMainDlg page(context, nullptr);
    page.OnUpdateDialog(CVokDoc::kConfigurations);
    page.ShowElement(name, 1);
    EXPECT_EQ(page.Control<CZelComboBox>(310)->currentText().toStdString(), c.group);
    QString key;
    ASSERT_TRUE(page.Control<CZelComboBox>(307)->GetCurKey(key));
    EXPECT_EQ(key.toStdString(), c.structure);
    page.ShowElement(name, 2);  // "Bearbeiten"
    page.OnEditSave();          // "Speichern"
    EXPECT_EQ(page.Mode(), 1) << (messages.empty() ? "" : messages.back());
    BSTR text = nullptr;
    ASSERT_EQ(element->get_TemplateGroup(&text), S_OK);
    EXPECT_EQ(com::BstrToUtf8(text), c.group);
    SysFreeString(text);
    ASSERT_EQ(element->get_TemplateSubgroup(&text), S_OK);
    EXPECT_EQ(com::BstrToUtf8(text), c.structure);
    SysFreeString(text);
    int stored = 0;
    com::ComPtr<IZelMaterialLayerCollection> layers;
    ASSERT_EQ(set->get_MaterialLayers(layers.GetAddressOf()), S_OK);
    com::Variant count;
    layers->get_Count(&count);
    stored = merulin::AsLong(count);
    EXPECT_EQ(stored, 2);
  }
}

// Types into a layer page's cell as a user does: the cell focused, its
// first key opens the editor, Return ends it.
void TypeIntoCell(CWallstructureLayerDlg& page, long row, long column, const QString& text) {
  _DTabuloClient list(page.List());
  BOOL done = FALSE;
  list.SetSelectedRow(row, &done);
  list.SetFocusedColumn(column, &done);
  QWidget* grid = nullptr;
  if (QWidget* control = page.ListHost()->controlWidget())
    for (auto* bar : control->findChildren<QScrollBar*>())
      if (bar->orientation() == Qt::Vertical && bar->parentWidget()) grid = bar->parentWidget();
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  QTest::keyClicks(grid, text.left(1));
  QLineEdit* editor = nullptr;
  for (auto* e : grid->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, text.mid(1));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
}

// "Sd [m]" typed into a retarder's row (µ 75000, 0.2 mm: sd 15 m) sets
// the layer's µ to sd / d, so the Glaser check takes the typed sd, and
// "Speichern" keeps it.
TEST_F(RealPages, ATypedSdIsTheSdTheGlaserCheckUses) {
  hmqt::ScopedRunners scoped(runners);
  CVokFormMainDlg page(context, nullptr);
  FreeBrickWall(page);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  CWallstructureLayerDlg& layers = *Layers(page, 0);
  QGuiApplication::clipboard()->setText(
      QString::fromStdString("Test;Dampfbremse;0.0002;0.17;75000;75000;100;0;" +
                             guikit::CResizeDialog::GetDisplayTypeText(7).toStdString() + ";;0"));
  layers.SetClickedRow(0);
  layers.OnInsertLayer();
  ASSERT_EQ(layers.GetLayerCount(), 5);
  long retarder = -1;
  for (long r = 0; r < 5; ++r)
    if (merulin::PagesOf(*page.LayerTabs()).at(0)->GetCell(static_cast<int>(r), 2) == "Dampfbremse") retarder = r;
  ASSERT_GE(retarder, 0);
  merulin::ILayerPage* owner = merulin::PagesOf(*page.LayerTabs()).at(0);
  const auto used = [&] {
    const merulin::JudgeInput input{0.25, 0.04, nullptr, "", false};
    const auto sections = merulin::SectionsOfPages(merulin::PagesOf(*page.LayerTabs()));
    const auto use = merulin::SectionGlaserUse(sections.at(0), input);
    return use.size() == 5 ? use[static_cast<std::size_t>(retarder)] : merulin::GlaserLayerUse{};
  };
  EXPECT_NEAR(used().sd, 15.0, 1e-9);
  messages.clear();
  TypeIntoCell(layers, retarder, CWallstructureLayerDlg::kSd, "10");
  EXPECT_EQ(messages, std::vector<std::string>{});
  EXPECT_NEAR(owner->GetCell(static_cast<int>(retarder), 8).toDouble(), 10.0, 1e-9);
  EXPECT_EQ(owner->GetCell(static_cast<int>(retarder), 5).toDouble(), 50000);
  EXPECT_EQ(owner->GetCell(static_cast<int>(retarder), 6).toDouble(), 50000);
  EXPECT_NEAR(used().sd, 10.0, 1e-9);
  EXPECT_EQ(used().mue, 50000);
  // An sd that would need a µ above the µ columns' largest is refused,
  // said, and the row keeps its values.
  TypeIntoCell(layers, retarder, CWallstructureLayerDlg::kSd, "1000");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], merulin::RefusedValueText(merulin::TypedSdRule(1000, 0.0002)));
  EXPECT_NEAR(owner->GetCell(static_cast<int>(retarder), 8).toDouble(), 10.0, 1e-9);
  EXPECT_EQ(owner->GetCell(static_cast<int>(retarder), 5).toDouble(), 50000);
  // "Speichern": the page read back from the element shows the same sd.
  page.OnEditSave();
  ASSERT_EQ(page.Mode(), 1) << (messages.empty() ? "" : messages.back());
  owner = merulin::PagesOf(*page.LayerTabs()).at(0);
  EXPECT_NEAR(owner->GetCell(static_cast<int>(retarder), 8).toDouble(), 10.0, 1e-9);
  EXPECT_NEAR(used().sd, 10.0, 1e-9);
}

TEST_F(RealPages, TheZoomDialogCopiesThePagesAndOkInEditModeHandsThemBack) {
  hmqt::ScopedRunners scoped(runners);
  CVokFormMainDlg page(context, nullptr);
  FreeBrickWall(page);
  page.OnNewStructure(true);
  merulin::CZoomDlg::Source source;
  source.document = &doc;
  source.element = page.Element();
  source.kind = "wall";
  source.editMode = true;
  source.pages = page.LayerTabs();
  merulin::CZoomDlg zoom(source);
  zoom.show();
  ASSERT_EQ(zoom.Tabs()->GetItemCount(), 2);
  EXPECT_EQ(merulin::PagesOf(*zoom.Tabs()).at(1)->GetLayerName(), "A");
  auto* copy = dynamic_cast<CWallstructureLayerDlg*>(zoom.Tabs()->GetTabWnd(1));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetLayerCount(), 4);
  EXPECT_NEAR(copy->GetLayerPart(), 0.1, 1e-12);
  // A third page in the dialog reaches the main page with OK.
  nextName = "C";
  zoom.OnNewStructure(false);
  ASSERT_EQ(zoom.Tabs()->GetItemCount(), 3);
  page.UpdateTable(*zoom.Tabs());
  ASSERT_EQ(page.LayerTabs()->GetItemCount(), 3);
  EXPECT_EQ(Name(page, 2), "C");
  EXPECT_EQ(Layers(page, 1)->GetLayerCount(), 4);
  EXPECT_EQ(page.LayerTabs()->GetCurSel(), 0);
}

// "3D - Bauteilansicht" from the view menu with the real 3D control: the
// document's textures go in by reference through IDispatch, then the
// element's component and layers (each with its Success by reference).
TEST_F(RealPages, The3DViewHandsTexturesAndLayersToTheRealControl) {
  Register(HM_STEREON_PATH);
  hmqt::ScopedRunners scoped(runners);
  doc.ReloadTextures();
  ASSERT_GE(doc.Textures().GetSize(), 2);
  WindowlessStereon controls;
  CVokFormMainDlg page(context, nullptr);
  FreeBrickWall(page);
  page.SetView(merulin::ViewKindOfCommand(32792));
  ASSERT_TRUE(controls.stereon);
  EXPECT_EQ(page.Control<QPushButton>(1003)->text(), QString::fromUtf8("3D - Bauteilansicht"));
  EXPECT_TRUE(page.Control<QWidget>(1524)->isEnabled());
  controls.ExpectTextures(doc.Textures().GetSize());
  // The component and its four layers are there: adding them again is
  // refused as already defined (3, and 6 for a layer).
  _DStereonClient client(controls.stereon.get());
  com::Variant success;
  ASSERT_EQ(client.AddComponent(com::Variant(LONG{0}), com::Variant(1.0), success), S_OK);
  EXPECT_EQ(merulin::AsLong(success), 3);
  for (LONG layer = 0; layer < 5; ++layer) {
    ASSERT_EQ(client.AddLayer(com::Variant(layer), com::Variant(LONG{0}), com::Variant(0.1), com::Variant(LONG{0}),
                              com::Variant(LONG{0}), success),
              S_OK);
    EXPECT_EQ(merulin::AsLong(success), layer < 4 ? 6 : 0) << layer;
  }
}

TEST_F(RealPages, MainWindowScreenshot) {
  Register(HM_LAMELLO_PATH);
  hmqt::ScopedRunners scoped(runners);
  testsupport::FrameOwner owner;
  CMainFrame frame(owner);
  ASSERT_TRUE(frame.Create());
  context.frame = &frame;
  auto* view = new merulin::CVokView(context, &frame);
  frame.setCentralWidget(view);
  view->OnInitialUpdate();
  frame.resize(1100, 800);
  frame.show();
  doc.UpdateAllViews(CVokDoc::kConfigurations);
  auto* page = dynamic_cast<CVokFormMainDlg*>(view->PageWidget(0));
  ASSERT_NE(page, nullptr);
  FreeBrickWall(*page);
  page->OnEditSave();
  EXPECT_EQ(page->Mode(), 1);
  EXPECT_EQ(page->Control<CBlinkStatic>(1004)->text(), QString::fromUtf8("0.560 W/m²K"));
  EXPECT_TRUE(view->Tabs()->IsTabEnabled(1));
  page->SetView(2);
  Screenshot(frame, "main-window.png");
}

// The main window at the size it opens with, the element being edited:
// the layer page's name field shows a whole name, the outside face's
// legend stands below the list with its four rows in view, and the
// page never gets less than it needs.
TEST_F(RealPages, TheElementAreaFitsTheWindowsDefaultSize) {
  Register(HM_LAMELLO_PATH);
  hmqt::ScopedRunners scoped(runners);
  testsupport::FrameOwner owner;
  CMainFrame frame(owner);
  ASSERT_TRUE(frame.Create());
  context.frame = &frame;
  auto* view = new merulin::CVokView(context, &frame);
  view->OnInitialUpdate();
  frame.SetView(view);
  frame.show();
  QApplication::processEvents();
  doc.UpdateAllViews(CVokDoc::kConfigurations);
  auto* page = dynamic_cast<CVokFormMainDlg*>(view->PageWidget(0));
  ASSERT_NE(page, nullptr);
  FreeBrickWall(*page);
  page->SetView(2);
  QApplication::processEvents();
  EXPECT_GE(page->width(), page->minimumWidth());
  EXPECT_GE(page->height(), page->minimumHeight());
  CWallstructureLayerDlg* layers = Layers(*page, 0);
  ASSERT_TRUE(layers->isVisible());
  auto* name = layers->findChild<QLineEdit*>("258");
  ASSERT_NE(name, nullptr);
  // The text's room: the field less its frame and margins on both sides.
  const int room = name->width() - 2 * 6;
  for (const QString& text : {name->text(), QStringLiteral("Hauptaufbau")})
    EXPECT_LE(name->fontMetrics().horizontalAdvance(text), room) << text.toStdString() << " in " << name->width();
  auto* legend = layers->findChild<QWidget*>("1014");
  auto* rows = layers->findChild<QWidget*>("304");
  ASSERT_NE(legend, nullptr);
  ASSERT_NE(rows, nullptr);
  EXPECT_FALSE(legend->geometry().intersects(rows->geometry()))
      << "legend at " << legend->y() << ", rows " << rows->y() << " to " << rows->geometry().bottom();
  EXPECT_LE(legend->geometry().bottom(), layers->height());
  for (QScrollBar* bar : rows->findChildren<QScrollBar*>())
    if (bar->orientation() == Qt::Vertical) {
      EXPECT_FALSE(bar->isVisible());  // the four rows fit
    }
  Screenshot(frame, "main-window-default-size.png");
}

// The program's main window at the size it opens with, its view over the
// fixture's document.
class MainWindow : public RealPages {
 protected:
  void SetUp() override {
    RealPages::SetUp();
    Register(HM_LAMELLO_PATH);
    scoped = std::make_unique<hmqt::ScopedRunners>(runners);
    ASSERT_TRUE(frame.Create());
    context.frame = &frame;
    view = new merulin::CVokView(context, &frame);
    view->OnInitialUpdate();
    frame.SetView(view);
    frame.show();
    QApplication::processEvents();
    page = dynamic_cast<CVokFormMainDlg*>(view->PageWidget(0));
    ASSERT_NE(page, nullptr);
  }
  // A wall configuration whose layers go straight into the model, as an
  // element of a catalogue made elsewhere: its stored U-value stays 0.
  // The insulation's λ and thickness may have more decimals than the
  // layer page shows.
  void ModelWall(const char* name, double du, double subShare, double lambda = 0.04, double thickness = 0.12) {
    ASSERT_TRUE(doc.NewCfg("wall", "AW", name, 0.13, 0.04)) << name;
    com::ComPtr<IDispatch> disp;
    disp.Attach(doc.GetElementPtr(name));
    com::ComPtr<IZelWallCfg> wall;
    ASSERT_EQ(disp.As(wall), S_OK);
    wall->put_ThermalRatingFacade(com::Variant(du));
    com::ComPtr<IZelElementCfg> element;
    ASSERT_EQ(disp.As(element), S_OK);
    com::ComPtr<IZelMaterialLayerSet> set;
    ASSERT_EQ(element->get_MaterialLayerSet(set.GetAddressOf()), S_OK);
    AddModelLayers(set.get(), {{"Putz", 0.015, 0.7, 10, 0, 0, 1, "", "Putz"},
                               {"Ziegel", 0.175, 0.5, 5, 10, 0.2, 3, "", "Ziegel", 1400},
                               {"Mineralwolle", thickness, lambda, 1, 0, 0, 5, "", "Dämmstoffe", 30}});
    if (subShare == 0) return;
    com::ComPtr<IZelMaterialSublayer> sub;
    ASSERT_EQ(set->NewMaterialSublayer(com::Bstr("Holz").get(), sub.GetAddressOf()), S_OK);
    sub->put_SublayerPart(com::Variant(subShare));
    AddModelLayers(sub.get(), {{"Putz", 0.015, 0.7, 10, 0, 0, 1, "", "Putz"},
                               {"Kantholz", 0.295, 0.13, 40, 0, 0, 5, "", "Bauholz", 500}});
  }
  // The U-value a list row shows: its value with the decimals its column
  // shows it with; "" when the list has no such row.
  // The U-value as the list shows it.
  static std::string ListUText(merulin::CTabKatalogDlg& list, const std::string& name) {
    return list.UValueShown(name);
  }
  // The page's U-value text without its unit.
  std::string PageUText() {
    return page->Control<CBlinkStatic>(1004)->text().remove(QString::fromUtf8(" W/m²K")).toStdString();
  }
  // The element shown on the page as its list row selects it.
  void Show(const std::string& name) {
    page->ListTabs()->SelectTab(0);
    ASSERT_TRUE(page->List(0)->SetSelectedConfig(name)) << name;
    page->ShowElement(name, 1);
  }

  std::unique_ptr<hmqt::ScopedRunners> scoped;
  testsupport::FrameOwner owner;
  CMainFrame frame{owner};
  merulin::CVokView* view = nullptr;
  CVokFormMainDlg* page = nullptr;
};

// Each wall's list row shows the U-value its page shows: made on the page
// and stored, made in the model alone (stored U-value 0), copied, new and
// empty, with a sublayer and dU; right after each command and again after
// the catalogue is saved and opened anew.
TEST_F(MainWindow, TheListShowsThePagesUValueAlsoAfterReopening) {
  ModelWall("AW2", 0, 0);
  ASSERT_TRUE(doc.NewCfg("wall", "AW", "AW3", 0.13, 0.04));
  ModelWall("AW4", 0.05, 0.2);
  // λ 0.0404 shows (and counts) as 0.040 on the page, 0.120049 m as
  // 120.05 mm, a share of 12.3456 % as 12.35 %.
  ModelWall("AW6", 0, 0.123456, 0.0404, 0.120049);
  doc.UpdateAllViews(CVokDoc::kConfigurations);
  // "Speichern" leaves the edit mode.
  FreeBrickWall(*page);
  page->OnEditSave();
  ASSERT_EQ(page->Mode(), 1);
  EXPECT_EQ(PageUText(), "0.560");
  EXPECT_EQ(ListUText(*page->List(0), "AW1"), PageUText());
  // A new, empty element: no layers, no U-value.
  Show("AW3");
  EXPECT_EQ(PageUText(), "– keine Schichten");
  EXPECT_EQ(ListUText(*page->List(0), "AW3"), PageUText());
  // "Kopiere Bauteil" of the wall made in the model gives AW5, the first
  // free name.
  ASSERT_TRUE(page->List(0)->SetSelectedConfig("AW2"));
  page->OnCopyElement();
  ASSERT_EQ(doc.GetCurCfg(), "AW5");
  EXPECT_EQ(PageUText(), "0.282");
  EXPECT_EQ(ListUText(*page->List(0), "AW5"), PageUText());
  page->OnShowCancel();

  // Each element as its page shows it (nullptr: not known beforehand).
  const struct {
    const char* name;
    const char* shown;
  } walls[] = {{"AW1", "0.560"}, {"AW2", "0.282"}, {"AW3", "– keine Schichten"}, {"AW4", nullptr}, {"AW5", "0.282"},
               {"AW6", nullptr}};
  auto expectRowsAsPages = [&](const char* when) {
    for (const auto& w : walls) {
      SCOPED_TRACE(std::string(w.name) + " " + when);
      Show(w.name);
      if (w.shown) {
        EXPECT_EQ(PageUText(), w.shown);
      }
      EXPECT_EQ(ListUText(*page->List(0), w.name), PageUText());
    }
  };
  expectRowsAsPages("before saving");
  const std::string file = folder + "Waende.vep";
  ASSERT_TRUE(doc.OnSaveDocument(file));
  ASSERT_TRUE(doc.OnOpenDocument(file));
  expectRowsAsPages("after reopening");
  Show("AW2");
  Screenshot(frame, "main-window-reopened-list.png");
}

// The comparison page shows each side's U-value as the element's page
// shows it (with its three decimals), also for walls made in the model alone
// (stored U-value 0), with a sublayer and dU, and with values of more
// decimals than the page counts with.
TEST_F(MainWindow, TheComparisonShowsThePagesUValueOfWallsMadeInTheModel) {
  ModelWall("AW2", 0, 0);
  ModelWall("AW4", 0.05, 0.2);
  ModelWall("AW6", 0, 0.123456, 0.0404, 0.120049);
  doc.UpdateAllViews(CVokDoc::kConfigurations);
  const struct {
    const char* active;
    const char* variant;
  } pairs[] = {{"AW2", "AW4"}, {"AW6", "AW2"}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::string(p.active) + " against " + p.variant);
    view->Tabs()->SelectTab(0);
    Show(p.variant);
    const std::string variantU = PageUText();
    Show(p.active);
    const std::string activeU = PageUText();
    ASSERT_NE(activeU, "0.000");
    ASSERT_NE(variantU, "0.000");
    doc.SetElementVariant(p.variant);
    view->Tabs()->SelectTab(1);
    QApplication::processEvents();
    auto* compare = dynamic_cast<merulin::CVokFormCompareDlg*>(view->PageWidget(1));
    ASSERT_NE(compare, nullptr);
    ASSERT_TRUE(compare->isVisible());
    // The page's figure with its three decimals.
    EXPECT_EQ(compare->Control<CPatternEdit>(1052)->text().toStdString(), activeU);
    EXPECT_EQ(compare->Control<CPatternEdit>(1055)->text().toStdString(), variantU);
    EXPECT_TRUE(testsupport::LooksRight(*compare)) << "the comparison page";
  }
  Screenshot(frame, "main-window-comparison.png");
  view->Tabs()->SelectTab(0);
}

// At the size the window opens with, every list of the element overview
// shows its three headers whole, and its columns fill the list: the last
// one takes what the others leave, beside the vertical scroll bar once
// the rows need one, and no horizontal scroll bar shows.
TEST_F(MainWindow, TheOverviewListsShowWholeHeadersAndFillTheirTabs) {
  const char* const titles[] = {"Kürzel", "U-Wert", "Beschreibung"};
  int walls = 1;  // the fixture's AW1
  for (const int rows : {2, 15}) {
    SCOPED_TRACE(std::to_string(rows) + " walls");
    while (walls < rows) {
      const std::string name = "AW" + std::to_string(++walls);
      ASSERT_TRUE(doc.NewCfg("wall", "AW", name, 0.13, 0.04)) << name;
    }
    doc.UpdateAllViews(CVokDoc::kConfigurations);
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::LooksRight(frame));
    QApplication::processEvents();
    for (int tab = 0; tab < 3; ++tab) {
      page->ListTabs()->SelectTab(tab);
      QApplication::processEvents();
      merulin::CTabKatalogDlg* list = page->List(tab);
      ASSERT_NE(list, nullptr);
      QWidget* control = list->List()->controlWidget();
      ASSERT_NE(control, nullptr);
      ASSERT_TRUE(control->isVisible()) << tab;
      _DTabuloClient c(list->List()->dispatch());
      LONG total = 0;
      for (LONG i = 0; i < 3; ++i) {
        com::ComPtr<IDispatch> found;
        c.GetColumn(i, found.GetAddressOf());
        com::ComPtr<ITabuColumn> column;
        ASSERT_EQ(found.As(column), S_OK);
        BSTR text = nullptr;
        column->get_HeaderText(&text);
        com::Bstr owned;
        owned.Attach(text);
        EXPECT_EQ(owned.str(), titles[i]);
        LONG width = 0;
        column->get_Width(&width);
        total += width;
        // The header draws its text between margins of 6, and a sortable
        // column ("Kürzel", "U-Wert") keeps 8 and a margin for its sort
        // mark.
        const int needed =
            control->fontMetrics().horizontalAdvance(QString::fromUtf8(titles[i])) + 12 + (i < 2 ? 14 : 0);
        EXPECT_GE(width, needed) << titles[i] << " in tab " << tab;
      }
      int bar = 0;
      for (QScrollBar* b : control->findChildren<QScrollBar*>()) {
        if (!b->isVisible()) continue;
        if (b->orientation() == Qt::Horizontal) ADD_FAILURE() << "a horizontal scroll bar in tab " << tab;
        if (b->orientation() == Qt::Vertical) bar = b->width();
      }
      EXPECT_EQ(bar > 0, tab == 0 && rows > 10) << "tab " << tab;
      // The columns reach the rows' right edge (less a frame at most).
      EXPECT_GE(total, control->width() - bar - 4) << "tab " << tab << ", list " << control->width();
      EXPECT_LE(total, control->width() - bar) << "tab " << tab << ", list " << control->width();
      // The list fills its tab page but for the page's insets.
      EXPECT_GE(list->List()->width(), list->width() - 6) << "tab " << tab;
    }
    page->ListTabs()->SelectTab(0);
    Screenshot(frame, ("main-window-overview-list-" + std::to_string(rows) + ".png").c_str());
  }
}

}  // namespace
