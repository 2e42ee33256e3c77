// The element codes of the shipped usages, as "Neues Bauteil" gives them in
// each country, and what the program makes of them: the element's kind,
// the requirement of the U-value field and of its "…" dialog ("Bestand"
// and "Neubau"), the report page's temperature factor and the report's
// requirement. In Germany the ceiling under an unheated attic is held to
// R 0,90 ("Decken unter nicht ausgebauten Dachräumen"), not to a roof's
// R 1,2, a wall against unheated rooms to the walls' R 1,2, the staircase
// rows only to a wall against a staircase, and the ceiling between heated
// storeys and the wall between heated rooms get no verdict at all: no
// requirement, no temperature factor, no moisture or corner verdict, nor
// a Glaser diagram or temperature profile where the element is drawn, and
// its proportional drawing (on screen and in the report) shows the layers
// without moisture curves or amounts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWebEnginePage>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ElementViewPlaces.h"
#include "StagedProgramFolder.h"
#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/ComPtr.h"
#include "guikit/CBlinkStatic.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "layers/CUValuesDlg.h"
#include "layers/CWallstructureNewDlg.h"
#include "pages/CTabKatalogDlg.h"
#include "pages/CVokFormMainDlg.h"
#include "pages/CVokReportPage.h"
#include "pages/CVokView.h"
#include "pages/ElementReport.h"
#include "pages/LayerPages.h"
#include "reports/CVokFormReportDlg.h"
#include "reports/ReportValues.h"
#include "shell/CMainFrame.h"

using guikit::CBlinkStatic;
using guikit::CZelComboBox;

// The sanitizer's options for the web engine are set once for this test
// program (RoadTest.cpp).

namespace {

using merulin::CVokFormMainDlg;

// A usage as "Neues Bauteil" offers it: kind, text, and what the dialog
// makes of it.
struct Offered {
  std::string kind, code;
  double rsi = 0, rse = 0;
};

// What each shipped usage must give: its kind, its code's first letters,
// the "Bestand" limit, the "Neubau" limit (from R with the usage's Rsi and
// Rse; with both sides heated the "…" dialog's field says why there is
// none), the report page's temperature factor (0: none of the country's
// rows, no usage), and whether both sides are heated (no verdict of the
// envelope: requirement, moisture, corner).
struct Expected {
  const char* text;
  const char* kind;
  const char* code;
  const char* existing;
  const char* newBuilding;
  double factor;
  bool bothHeated = false;
};
// The factor a usage key gives when it names none: a value no row has.
constexpr double kNoFactor = -7.0;
// Why an element with both sides heated shows no Glaser diagram nor
// temperature profile (and "..." beside "Feuchteschutz" no analysis).
const std::string kBothSidesHeatedSentence =
    "Für dieses Bauteil wird weder der Tauwasserausfall noch der Mindestwärmeschutz in der Ecke bewertet: "
    "beide Seiten beheizt (Bauteil innerhalb der wärmeübertragenden Umfassungsfläche).";
const std::vector<Expected> kGermany = {
    {"Außenwand gegen Außenluft", "wall", "AW", "0,35 - 0,45 W/m²K", "0.73 W/m²K", 1.0},
    {"Wand gegen Erdreich", "wall", "AE", "0,4 - 0,5 W/m²K", "0.75 W/m²K", 0.6},
    // R 1,2 with Rsi = Rse = 0,13: 1 / 1,46.
    {"Wand gegen unbeheizte Räume", "wall", "IW", "0,5 W/m²K", "0.68 W/m²K", 0.5},
    // The staircase rows: R 0,25 and 0,07 with Rsi = Rse = 0,13.
    {"Wand gegen Treppenraum", "wall", "TR", "0,5 W/m²K", "1.96 - 3.03 W/m²K", 0.5},
    // A code of its own, a wall's for the calculator and the document.
    {"Innenwand zwischen beheizten Räumen", "wall", "ZW", "beide Seiten beheizt", "beide Seiten beheizt", 0.0, true},
    {"Dachfläche, Dachschräge", "roof", "DA", "0,25 - 0,3 W/m²K", "0.75 W/m²K", 1.0},
    {"Flachdach mit Abdichtung", "roof", "DA", "0,25 - 0,3 W/m²K", "0.75 W/m²K", 1.0},
    // Oberste Geschossdecke: R 0,90 with Rsi = Rse = 0,10 gives 1 / 1,10.
    {"Decke gegen unbeheizten Dachraum", "ceiling", "DE", "0,3", "0.91 W/m²K", 0.8},
    {"Decke gegen unbeheizten Keller", "ceiling", "DK", "0,4 - 0,5 W/m²K", "0.81 W/m²K", 0.6},
    {"Fußboden gegen Erdreich", "ceiling", "FB", "0,5 W/m²K", "0.93 W/m²K", 0.6},
    {"Decke nach unten gegen Außenluft", "ceiling", "FA", "0,35 - 0,45 W/m²K", "0.51 W/m²K", 0.6},
    // Between heated storeys: no requirement and no temperature factor.
    {"Decke zwischen beheizten Geschossen", "ceiling", "ZD", "beide Seiten beheizt", "beide Seiten beheizt", 0.0,
     true},
};
// Austria's table reads DA as "Decken gegen Dachräume": its data is kept.
const std::vector<Expected> kAustria = {
    {"Wand gegen Außenluft", "wall", "AW", "0,35 - 0,70 W/m²K", "0,35 - 0,70 W/m²K", 1.0},
    {"Erdberührte Wand", "wall", "AE", "0,40 W/m²K", "0,40 W/m²K", 0.8},
    {"Wand gegen unbeheizten oder nicht ausgebauten Dachraum", "wall", "IW", "0,35 - 0,90 W/m²K",
     "0,35 - 0,90 W/m²K", 0.7},
    {"Wand gegen unbeheizte, frostfrei zu haltende Gebäudeteile", "wall", "IW", "0,35 - 0,90 W/m²K",
     "0,35 - 0,90 W/m²K", 0.7},
    {"Wand zwischen Wohn- oder Betriebseinheiten", "wall", "IW", "0,35 - 0,90 W/m²K", "0,35 - 0,90 W/m²K", 0.7},
    {"Decke, Dachschräge gegen Außenluft", "roof", "DA", "0,20 W/m²K", "0,20 W/m²K", 1.0},
    {"Decke gegen Dachraum (durchlüftet oder ungedämmt)", "roof", "DA", "0,20 W/m²K", "0,20 W/m²K", 1.0},
    {"Decke gegen unbeheizte Gebäudeteile", "ceiling", "DK", "0,20 - 0,40 W/m²K", "0,20 - 0,40 W/m²K", 0.7},
    {"Erdberührter Fußboden", "ceiling", "FB", "0,40 W/m²K", "0,40 W/m²K", 0.7},
    {"Decke über Außenluft", "ceiling", "FA", "0,20 W/m²K", "0,20 W/m²K", 1.0},
    {"Decke zwischen Wohn- oder Betriebseinheiten", "ceiling", "DE", "0,40 - 0,90 W/m²K", "0,40 - 0,90 W/m²K", 0.9},
};

const char* ClassOf(const std::string& kind) {
  return kind == "wall" ? "WallCfg" : kind == "ceiling" ? "SlabFloorCfg" : kind == "roof" ? "RoofCfg" : "";
}

class UsageRequirement : public ::testing::TestWithParam<const char*>, protected merulin::test::ProgramInProcess {
 protected:
  void SetUp() override {
    StageProgram("MerulinUsageRequirementTest", GetParam());
    hmqt::Runners r = ProgramRunners();
    r.execDialog = [this](QDialog& d) {
      d.show();
      if (auto* element = dynamic_cast<CWallstructureNewDlg*>(&d)) return NewElement(*element);
      if (auto* requirement = dynamic_cast<CUValuesDlg*>(&d)) {
        // The "…" dialog as the user reads it: "Bestand", then "Neubau".
        requirement->OnRadioBestand();
        shownExisting = requirement->m_strLimit.toStdString();
        requirement->OnRadioNeubau();
        shownNew = requirement->m_strLimit.toStdString();
        return int(QDialog::Rejected);
      }
      return AnswerDialog(d);
    };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
  }
  void TearDown() override { ClearProgram(); }

  // "Neues Bauteil": every kind's usages read (when `offered` is to be
  // filled, then cancelled), else the kind and usage of `wanted` chosen.
  int NewElement(CWallstructureNewDlg& d) {
    if (wanted.empty()) {
      for (const char* kind : {"wall", "ceiling", "roof"}) {
        d.KindList()->SelectKey(kind);
        for (int i = 0; i < d.UsageList()->count(); ++i) {
          d.UsageList()->setCurrentIndex(i);
          d.OnSelchangeListusage();
          offered[d.UsageList()->currentText().toStdString()] = {kind, d.m_strCode.toStdString(), d.m_dRsi,
                                                                 d.m_dRse};
        }
      }
      d.reject();
      return d.result();
    }
    const Offered& o = offered.at(wanted);
    d.KindList()->SelectKey(QString::fromStdString(o.kind));
    if (!d.UsageList()->SelectKey(QString::fromStdString(wanted))) {
      ADD_FAILURE() << "\"" << wanted << "\" is not a usage of the kind " << o.kind;
      d.reject();
      return d.result();
    }
    d.OnSelchangeListusage();
    d.findChild<QPushButton*>("1")->click();
    return d.result();
  }

  // The usages "Neues Bauteil" offers in the running program.
  void ReadUsages(CVokFormMainDlg& page) {
    wanted.clear();
    offered.clear();
    page.Control<QPushButton>(1000)->click();
    QApplication::processEvents();
  }

  // "Neues Bauteil" with that usage, the shipped structure of that group
  // chosen, "Speichern": the element's name.
  // With oldCode the element is made as an older catalogue holds it: a
  // roof of that name with the attic's surface resistances.
  std::string NewElementOf(CVokFormMainDlg& page, const std::string& usage, const char* group,
                           const char* structure, const char* oldCode) {
    if (*oldCode) {
      if (!view->Document().NewCfg("roof", "Oberste Geschossdecke", oldCode, 0.10, 0.10)) return "<not made>";
      page.List(2)->SetSelectedConfig(oldCode);
      page.ShowElement(oldCode, 2);
    } else {
      wanted = usage;
      page.Control<QPushButton>(1000)->click();
      QApplication::processEvents();
      wanted.clear();
    }
    if (page.Mode() != 2) return "<no new element>";
    const std::string name = view->Document().GetCurCfg();
    if (!page.Control<CZelComboBox>(310)->SelectKey(QString::fromUtf8(group))) return "<no group " + std::string(group) + ">";
    page.OnSelchangeListgroups();
    if (!page.Control<CZelComboBox>(307)->SelectKey(QString::fromUtf8(structure)))
      return "<no structure " + std::string(structure) + ">";
    page.OnSelchangeListstructures();
    page.Control<QPushButton>(1008)->click();  // "Speichern"
    if (page.Mode() != 1) return "<not saved: " + (messages.empty() ? std::string() : messages.back()) + ">";
    for (int tab = 0; tab < page.ListTabs()->GetItemCount(); ++tab)
      if (page.List(tab)->SetSelectedConfig(name)) page.ListTabs()->SelectTab(tab);
    page.ShowElement(name, 1);
    return name;
  }

  // The element's report, its pictures written to pictureFolder ("": none).
  QJsonObject Report(const std::string& name, const std::string& pictureFolder = "") {
    com::ComPtr<IDispatch> element;
    element.Attach(view->Document().GetElementPtr(name));
    return QJsonDocument::fromJson(QByteArray::fromStdString(merulin::ElementReportJson(
                                       view->Document(), element.get(), {country, pictureFolder})))
        .object();
  }

  std::string country;
  std::map<std::string, Offered> offered;
  std::string wanted;
  std::string shownExisting, shownNew;
};

// Every shipped usage of the country, after a change to the other country
// and back (the lists hold this country's usages alone): the code "Neues
// Bauteil" gives it, the kind that code stands for, the requirement as the
// U-value field and its dialog judge it, the report page's temperature
// factor; and for an element made with it from a shipped structure, the
// report's requirement, moisture and corner sections and the page's
// "Feuchteschutz" field, which judge it unless both sides are heated; and
// every drawing kind of it at every place that draws it.
TEST_P(UsageRequirement, EveryShippedUsageGetsTheRequirementOfItsTable) {
  country = std::string(GetParam());
  const std::vector<Expected>& table = country == "GERMANY" ? kGermany : kAustria;
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(app.SetSimCountry(country == "GERMANY" ? "AUSTRIA" : "GERMANY"));
  ASSERT_TRUE(app.SetSimCountry(country));
  ReadUsages(*page);
  EXPECT_EQ(offered.size(), table.size());
  for (const Expected& e : table) {
    SCOPED_TRACE(country + " \"" + e.text + "\"");
    ASSERT_EQ(offered.count(e.text), 1u) << "not offered";
    const Offered& o = offered.at(e.text);
    EXPECT_EQ(o.kind, e.kind);
    EXPECT_EQ(o.code, std::string(e.code) + "1");
    // The element's kind as the document reads it from the name.
    EXPECT_TRUE(CVokDoc::IsElementOf(o.code, ClassOf(o.kind))) << o.code;
    const bool judged = !e.bothHeated;
    for (const int newBuilding : {0, 1}) {
      std::unique_ptr<CUValuesDlg> requirement =
          CUValuesDlg::ForCountry(country, newBuilding ? 0 : 1, newBuilding, o.code, o.rsi, o.rse);
      ASSERT_NE(requirement, nullptr);
      if (newBuilding)
        requirement->OnRadioNeubau();
      else
        requirement->OnRadioBestand();
      EXPECT_EQ(requirement->m_strLimit.toStdString(), newBuilding ? e.newBuilding : e.existing);
      // The dialog's limit field and its text: with both sides heated they
      // say why there is no requirement.
      EXPECT_EQ(requirement->Control<QLineEdit>(1261)->text(), requirement->m_strLimit);
      EXPECT_EQ(requirement->Control<QPlainTextEdit>(244)->toPlainText().contains("beide Seiten beheizt"),
                e.bothHeated)
          << requirement->m_strParagraphs.toStdString();
      EXPECT_FALSE(requirement->m_strParagraphs.isEmpty());
      EXPECT_EQ(requirement->CheckUValue(0.1) == CUValuesDlg::kNoRequirement, !judged);
      EXPECT_EQ(requirement->CheckUValue(5.0), judged ? CUValuesDlg::kExceeded : CUValuesDlg::kNoRequirement);
      // The U-value field: good where met, red where exceeded, and neither
      // where the element has no requirement.
      QColor colour;
      merulin::ElementInput in;
      in.name = o.code;
      in.rsi = o.rsi;
      in.rse = o.rse;
      ASSERT_TRUE(merulin::JudgeUValue(5.0, country, newBuilding ? "FGT66" : "FGT82", in, colour, nullptr));
      EXPECT_EQ(colour, judged ? merulin::BadColour() : merulin::NeutralColour()) << "U 5.0";
      ASSERT_TRUE(merulin::JudgeUValue(0.1, country, newBuilding ? "FGT66" : "FGT82", in, colour, nullptr));
      EXPECT_EQ(colour, judged ? merulin::GoodColour() : merulin::NeutralColour()) << "U 0.1";
    }
    // The report page's usage and factor for the element: none where the
    // country has no row for it.
    const QString usage = merulin::report::UsageOfConfigType(country, QString::fromStdString(o.code));
    EXPECT_EQ(usage.isEmpty(), e.factor == 0.0) << usage.toStdString();
    EXPECT_DOUBLE_EQ(merulin::report::UsageFactor(usage, kNoFactor), e.factor == 0.0 ? kNoFactor : e.factor)
        << usage.toStdString();

    // An element of that usage from a shipped structure of its kind.
    const bool wall = o.kind == "wall", roof = o.kind == "roof";
    const std::string name =
        NewElementOf(*page, e.text, wall ? "Innenwände" : roof ? "Flachdächer" : "Geschossdecken",
                     wall   ? "Innenwand Ziegel 24 cm"
                     : roof ? "Flachdach Stahlbeton, EPS 20 cm"
                            : "Geschossdecke Stahlbeton mit schwimmendem Estrich",
                     "");
    ASSERT_EQ(name.rfind('<', 0), std::string::npos) << name;
    const QJsonObject report = Report(name, folder + "pictures");
    const QJsonObject requirement = report.value("requirement").toObject();
    // The report gives the reason, no limit, where there is no requirement.
    EXPECT_EQ(requirement.value("limit").toString().toStdString(), e.bothHeated ? "" : e.existing);
    EXPECT_EQ(requirement.value("verdict").toString() == "none", !judged);
    EXPECT_EQ(requirement.value("reason").toString().toStdString(), e.bothHeated ? "beide Seiten beheizt" : "");
    const QJsonObject glaser = report.value("glaser").toObject(), corner = report.value("corner").toObject();
    if (e.bothHeated) {
      EXPECT_EQ(glaser.value("bothHeated").toString().toStdString(), "beide Seiten beheizt");
      EXPECT_FALSE(glaser.contains("verdict") || glaser.contains("condensate"));
      EXPECT_EQ(corner.value("bothHeated").toString().toStdString(), "beide Seiten beheizt");
      EXPECT_FALSE(corner.contains("verdict") || corner.contains("fRsi"));
      EXPECT_FALSE(report.value("pictures").toObject().contains("glaser"));
    } else {
      EXPECT_TRUE(report.value("pictures").toObject().contains("glaser"));
      EXPECT_FALSE(glaser.value("verdict").toString().isEmpty());
      EXPECT_FALSE(corner.value("verdict").toString().isEmpty());
      EXPECT_FALSE(glaser.contains("bothHeated") || corner.contains("bothHeated"));
    }
    // The report's proportional picture: the layers, and the moisture
    // curves only where the element is judged against the outside climate.
    const QString proportional = report.value("pictures").toObject().value("proportional").toString();
    ASSERT_FALSE(proportional.isEmpty());
    const QImage picture(proportional);
    ASSERT_FALSE(picture.isNull()) << proportional.toStdString();
    EXPECT_EQ(merulin::test::HoldsCurves(picture), !e.bothHeated) << "report's proportional picture";

    // The main page's "Feuchteschutz" beside the element.
    const QString moisture = page->Control<CBlinkStatic>(1012)->text();
    EXPECT_EQ(moisture == "beide Seiten beheizt", e.bothHeated) << moisture.toStdString();
    EXPECT_TRUE(merulin::test::detail::Whole(*page->Control<CBlinkStatic>(1012))) << moisture.toStdString();

    // Every drawing kind at every place that draws the element (main page,
    // zoom dialog, comparison): with both sides heated the Glaser diagram
    // and the temperature profile with its corner check show no figure nor
    // curve, but why, and no picture of them goes out; the proportional
    // view draws their layers alone, without moisture curves or amounts;
    // the 3D view draws the element as it does any other.
    for (const int kind : {1, 2, 3, 4}) {
      const bool withheld = e.bothHeated && (kind == 2 || kind == 3);
      for (const merulin::test::PlaceShown& p : merulin::test::ShowInEveryPlace(*page, *view, other, kind)) {
        SCOPED_TRACE(std::string(p.place) + ", view kind " + std::to_string(kind));
        EXPECT_EQ(p.text, withheld ? kBothSidesHeatedSentence : "");
        if (withheld)
          EXPECT_EQ(p.draws, "");
        else if (kind == 4)
          EXPECT_EQ(p.draws, "3D");
        else
          EXPECT_EQ(p.draws.rfind("Size ", 0), 0u) << p.draws;
        if (kind == 1) {
          EXPECT_EQ(p.drawing, e.bothHeated ? "layers" : "moisture, curves");
        } else if (kind == 2 && !withheld) {
          EXPECT_EQ(p.drawing, "glaser, curves");
        }
        if (std::string(p.place) == "comparison") continue;
        EXPECT_EQ(p.outputs, withheld ? "" : "994 936 937 ");
        EXPECT_EQ(p.moisture == "beide Seiten beheizt", e.bothHeated) << p.moisture.toStdString();
        EXPECT_TRUE(p.moistureWhole) << p.moisture.toStdString();
      }
    }
    page->SetView(1);
    if (e.bothHeated) {
      // "..." beside "Feuchteschutz" gives the same sentence.
      messages.clear();
      page->Control<QPushButton>(1038)->click();
      EXPECT_EQ(messages, std::vector<std::string>{kBothSidesHeatedSentence});
    }
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// A German attic ceiling and a ceiling between heated storeys made as the
// user makes them, from the shipped structures: the "…" dialog, the
// U-value field and the report judge the attic ceiling by R 0,90 (Neubau
// 1 / (0,90 + 0,10 + 0,10) = 0.91 W/m²K) and the ZoDI value 0,30, and give
// the ceiling between heated storeys no verdict. The report page, looked
// at after each, shows the element's own usage and factor: none for the
// ceiling between heated storeys shown after the attic ceiling.
TEST_P(UsageRequirement, AnAtticCeilingIsHeldToTheCeilingsRequirement) {
  country = std::string(GetParam());
  if (country != "GERMANY") GTEST_SKIP() << "the German usages";
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  app.MainFrame()->show();
  auto* reportPage = dynamic_cast<merulin::CVokReportPage*>(view->PageWidget(2));
  ASSERT_NE(reportPage, nullptr);
  auto* usages = reportPage->findChild<CZelComboBox*>("1064");
  ASSERT_NE(usages, nullptr);
  ReadUsages(*page);
  struct Case {
    const char* usage;
    const char* group;
    const char* structure;
    const char* existing;
    const char* newBuilding;
    const char* verdict;
    const char* oldCode;
    const char* reportUsage;  // the report page's usage row ("": none)
    double factor;            // and its factor (0: none)
  };
  const Case cases[] = {
      {"Decke gegen unbeheizten Dachraum", "Oberste Geschossdecken",
       "Holzbalkendecke gegen Dachraum, Mineralwolle 20 cm", "0,3", "0.91 W/m²K", "met", "",
       "Oberste Geschossdecke, Abseitenwand", 0.8},
      {"Decke zwischen beheizten Geschossen", "Geschossdecken", "Geschossdecke Stahlbeton mit schwimmendem Estrich",
       "beide Seiten beheizt", "beide Seiten beheizt", "none", "", "", 0.0},
      // An attic ceiling of an older catalogue keeps its stored code DA and
      // with it a roof's requirement (R 1,2: 1 / (1,2 + 0,10 + 0,10)).
      {"", "Flachdächer", "Flachdach Stahlbeton, EPS 20 cm", "0,25 - 0,3 W/m²K", "0.71 W/m²K", "met", "DA7",
       "Wand, Dach (Systemgrenze)", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.usage) + c.oldCode);
    const std::string name = NewElementOf(*page, c.usage, c.group, c.structure, c.oldCode);
    ASSERT_EQ(name.rfind('<', 0), std::string::npos) << name;
    // The "…" beside the U-value.
    shownExisting = shownNew = "<not shown>";
    page->Control<QPushButton>(1037)->click();
    EXPECT_EQ(shownExisting, c.existing);
    EXPECT_EQ(shownNew, c.newBuilding);
    const QColor field = page->Control<CBlinkStatic>(1004)->GetBkColor();
    EXPECT_EQ(field, std::string(c.verdict) == "met" ? merulin::GoodColour() : merulin::NeutralColour())
        << page->Control<CBlinkStatic>(1004)->text().toStdString();
    const QJsonObject requirement = Report(name).value("requirement").toObject();
    EXPECT_EQ(requirement.value("limit").toString().toStdString(),
              CVokDoc::BothSidesHeated(name) ? "" : c.existing);
    EXPECT_EQ(requirement.value("verdict").toString().toStdString(), c.verdict);
    // The report page takes the element's usage and factor as it is shown.
    view->Tabs()->SelectTab(2);
    QApplication::processEvents();
    EXPECT_EQ(usages->currentText().toStdString(), c.reportUsage);
    EXPECT_DOUBLE_EQ(reportPage->Report().UsageFactor(), c.factor);
    view->Tabs()->SelectTab(0);
    QApplication::processEvents();
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Countries, UsageRequirement, ::testing::Values("GERMANY", "AUSTRIA"));

}  // namespace
