// Every shipped usage of both countries in the running program, one
// program start per country: "Neues Bauteil" offers it with its kind and
// code, and an element made with it (and one of the same usage under a
// short name of other letters) is judged by that usage on the main page
// (U-value field, "Feuchteschutz") and in its report (requirement,
// moisture and corner). An element heated on both sides gets no moisture
// or corner verdict nor a Glaser diagram or temperature profile where the
// element is drawn, and its proportional drawing shows the layers without
// moisture curves or amounts; Germany's have no requirement either,
// Austria's keep their 0,90. What each usage's requirement, factor and
// air-layer heat flow are is held in the unit table
// (merulin/pages/reports/tests/UsageTableTest.cpp); every drawing kind at
// every place is looked at for one element of each sort (judged, both
// sides heated), which is all the places read of the usage.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWebEnginePage>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ElementViewPlaces.h"
#include "StagedProgramFolder.h"
#include "testsupport/Environment.h"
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
#include "quadrel.h"
#include "reports/DispatchCall.h"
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
// the report's limit ("Bestand"; with both sides heated and no
// requirement none), the report page's temperature factor (0: none) and
// whether both sides are heated.
struct Expected {
  const char* text;
  const char* kind;
  const char* code;
  const char* existing;
  double factor;
  bool bothHeated = false;
  bool ground = false;  // against the ground: moisture and corner not judged
};
// The factor a usage key gives when it names none: a value no row has.
constexpr double kNoFactor = -7.0;
// Why an element with both sides heated shows no Glaser diagram nor
// temperature profile (and "..." beside "Feuchteschutz" no analysis).
const std::string kBothSidesHeatedSentence =
    "Für dieses Bauteil wird weder der Tauwasserausfall noch der Mindestwärmeschutz in der Ecke bewertet: "
    "beide Seiten beheizt (Bauteil innerhalb der wärmeübertragenden Umfassungsfläche).";
// Why an element against the ground shows none of them either.
const std::string kAgainstGroundSentence =
    "Für dieses Bauteil wird weder der Tauwasserausfall noch der Mindestwärmeschutz in der Ecke bewertet "
    "(nicht bewertet: erdberührt): es grenzt an das Erdreich, nicht an Außenluft; das Glaser-Verfahren mit dem "
    "Außenklima der Tauperiode und die Ecke mit -5 °C Außenluft gelten für erdberührte Bauteile nicht.";
const std::vector<Expected> kGermany = {
    {"Außenwand gegen Außenluft", "wall", "AW", "0,35 - 0,45 W/m²K", 1.0},
    {"Wand gegen Erdreich", "wall", "AE", "0,4 - 0,5 W/m²K", 0.6, false, true},
    {"Wand gegen unbeheizte Räume", "wall", "IW", "0,5 W/m²K", 0.5},
    {"Wand gegen Treppenraum", "wall", "TR", "0,5 W/m²K", 0.5},
    {"Innenwand zwischen beheizten Räumen", "wall", "ZW", "", 0.0, true},
    {"Dachfläche, Dachschräge", "roof", "DA", "0,25 - 0,3 W/m²K", 1.0},
    {"Flachdach mit Abdichtung", "roof", "DA", "0,25 - 0,3 W/m²K", 1.0},
    {"Decke gegen unbeheizten Dachraum", "ceiling", "DE", "0,3 W/m²K", 0.8},
    {"Decke gegen unbeheizten Keller", "ceiling", "DK", "0,4 - 0,5 W/m²K", 0.6},
    {"Fußboden gegen Erdreich", "ceiling", "FB", "0,5 W/m²K", 0.6, false, true},
    {"Decke nach unten gegen Außenluft", "ceiling", "FA", "0,35 - 0,45 W/m²K", 1.0},
    {"Decke zwischen beheizten Geschossen", "ceiling", "ZD", "", 0.0, true},
};
// Austria: each usage its own OIB line; the elements between dwelling or
// business units keep their 0,90 but have both sides heated.
const std::vector<Expected> kAustria = {
    {"Wand gegen Außenluft", "wall", "AW", "0,35 - 0,70 W/m²K", 1.0},
    {"Erdberührte Wand", "wall", "AE", "0,40 W/m²K", 0.8, false, true},
    {"Wand gegen unbeheizten oder nicht ausgebauten Dachraum", "wall", "IW", "0,35 W/m²K", 0.9},
    {"Wand gegen unbeheizte, frostfrei zu haltende Gebäudeteile", "wall", "IW", "0,60 W/m²K", 0.7},
    {"Wand zwischen Wohn- oder Betriebseinheiten", "wall", "IW", "0,90 W/m²K", 0.0, true},
    {"Wand gegen andere Bauwerke an Grundstücks- bzw. Bauplatzgrenzen", "wall", "AW", "0,50 W/m²K", 1.0},
    {"Decke, Dachschräge gegen Außenluft", "roof", "DA", "0,20 W/m²K", 1.0},
    {"Decke gegen Dachraum (durchlüftet oder ungedämmt)", "roof", "DA", "0,20 W/m²K", 1.0},
    {"Decke gegen unbeheizte Gebäudeteile", "ceiling", "DK", "0,40 W/m²K", 0.7},
    {"Erdberührter Fußboden", "ceiling", "FB", "0,40 W/m²K", 0.7, false, true},
    {"Decke über Außenluft", "ceiling", "FA", "0,20 W/m²K", 1.0},
    {"Decke zwischen Wohn- oder Betriebseinheiten", "ceiling", "DE", "0,90 W/m²K", 0.0, true},
};

class UsageRequirement : public ::testing::TestWithParam<const char*>, protected merulin::test::ProgramInProcess {
 protected:
  void SetUp() override {
    StageProgram("MerulinUsageRequirementTest", GetParam());
    hmqt::Runners r = ProgramRunners();
    r.execDialog = [this](QDialog& d) {
      d.show();
      if (auto* element = dynamic_cast<CWallstructureNewDlg*>(&d)) return NewElement(*element);
      if (auto* requirement = dynamic_cast<CUValuesDlg*>(&d)) {
        // The "…" dialog as it opens, then as the user reads it:
        // "Bestand", then "Neubau".
        openedOn = requirement->Control<QRadioButton>(1290)->isChecked() ? "Neubau" : "Bestand";
        openedLimit = requirement->m_strLimit.toStdString();
        openedText = requirement->m_strParagraphs.toStdString();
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
  // chosen, "Speichern": the element's name. With a name, the element is
  // made of that name storing the usage (its catalogue name) instead, as a
  // renamed copy or an older catalogue holds it.
  std::string NewElementOf(CVokFormMainDlg& page, const std::string& usage, const char* group,
                           const char* structure, const char* name = "", const char* kind = "",
                           const char* storedUsage = "") {
    if (*name) {
      if (!view->Document().NewCfg(kind, storedUsage, name, 0.13, 0.04)) return "<not made>";
      const int tab = std::string(kind) == "wall" ? 0 : std::string(kind) == "ceiling" ? 1 : 2;
      page.ListTabs()->SelectTab(tab);
      page.List(tab)->SetSelectedConfig(name);
      page.ShowElement(name, 2);
    } else {
      wanted = usage;
      page.Control<QPushButton>(1000)->click();
      QApplication::processEvents();
      wanted.clear();
    }
    if (page.Mode() != 2) return "<no new element>";
    const std::string made = view->Document().GetCurCfg();
    if (!page.Control<CZelComboBox>(310)->SelectKey(QString::fromUtf8(group))) return "<no group " + std::string(group) + ">";
    page.OnSelchangeListgroups();
    if (!page.Control<CZelComboBox>(307)->SelectKey(QString::fromUtf8(structure)))
      return "<no structure " + std::string(structure) + ">";
    page.OnSelchangeListstructures();
    page.Control<QPushButton>(1008)->click();  // "Speichern"
    if (page.Mode() != 1) return "<not saved: " + (messages.empty() ? std::string() : messages.back()) + ">";
    for (int tab = 0; tab < page.ListTabs()->GetItemCount(); ++tab)
      if (page.List(tab)->SetSelectedConfig(made)) page.ListTabs()->SelectTab(tab);
    page.ShowElement(made, 1);
    return made;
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
  std::string openedOn, openedLimit, openedText;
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
  // The first judged, the first heated and the first usage against the
  // ground are looked at in every drawing kind at every place.
  bool placesJudged = false, placesHeated = false, placesGround = false;
  int made = 0;
  for (const Expected& e : table) {
    SCOPED_TRACE(country + " \"" + e.text + "\"");
    ASSERT_EQ(offered.count(e.text), 1u) << "not offered";
    const Offered& o = offered.at(e.text);
    EXPECT_EQ(o.kind, e.kind);
    EXPECT_EQ(o.code, std::string(e.code) + "1");
    const merulin::Usage* usage = merulin::UsageOf(country, "", o.code);
    for (const merulin::Usage& u : merulin::Usages(country))
      if (e.text == std::string(u.text)) usage = &u;
    ASSERT_NE(usage, nullptr);
    const bool wall = o.kind == "wall", roof = o.kind == "roof";
    const char* group = wall ? "Innenwände" : roof ? "Flachdächer" : "Geschossdecken";
    const char* structure = wall   ? "Innenwand Ziegel 24 cm"
                            : roof ? "Flachdach Stahlbeton, EPS 20 cm"
                                   : "Geschossdecke Stahlbeton mit schwimmendem Estrich";
    // As "Neues Bauteil" makes it, and stored with a short name of other
    // letters (a renamed copy): the same answers.
    const std::string shortName = (std::string(e.code) == "AW" ? "DKQ" : "AWQ") + std::to_string(++made);
    for (const bool renamed : {false, true}) {
      SCOPED_TRACE(renamed ? "short name " + shortName : "made by \"Neues Bauteil\"");
      const std::string name = renamed ? NewElementOf(*page, e.text, group, structure, shortName.c_str(), e.kind,
                                                      usage->name)
                                       : NewElementOf(*page, e.text, group, structure);
      ASSERT_EQ(name.rfind('<', 0), std::string::npos) << name;
      EXPECT_EQ(view->Document().GetCurCfgKind(), e.kind);
      EXPECT_EQ(view->Document().GetCfgUsage(name), usage->name);
      EXPECT_EQ(page->Element().usage, usage);
      // The U-value field as the page judges its element: good where met,
      // orange where exceeded, and neither where there is no requirement.
      const bool judged = std::string(e.existing) != "";
      // The U-values given stand for elements of other layers: without
      // the build (which "Neubau" would judge by its layers' own R), the R
      // of the U given.
      merulin::ElementInput element = page->Element();
      element.build = {};
      for (const char* useCode : {"FGT82", "FGT66"}) {
        QColor colour;
        ASSERT_TRUE(merulin::JudgeUValue(5.0, country, useCode, element, colour, nullptr));
        EXPECT_EQ(colour, judged ? merulin::BadColour() : merulin::NeutralColour()) << "U 5.0 " << useCode;
        ASSERT_TRUE(merulin::JudgeUValue(0.1, country, useCode, element, colour, nullptr));
        EXPECT_EQ(colour, judged ? merulin::GoodColour() : merulin::NeutralColour()) << "U 0.1 " << useCode;
      }
      // The report: the usage's limit, or the reason where there is none;
      // with both sides heated or against the ground no moisture or corner
      // verdict.
      const bool withheldAll = e.bothHeated || e.ground;
      const std::string notJudged = e.bothHeated ? "beide Seiten beheizt" : "nicht bewertet: erdberührt";
      const std::string sentence = e.bothHeated ? kBothSidesHeatedSentence : kAgainstGroundSentence;
      bool& placesOfSort = e.bothHeated ? placesHeated : e.ground ? placesGround : placesJudged;
      const bool pictures = !placesOfSort;
      const QJsonObject report = Report(name, pictures && !renamed ? folder + "pictures" : "");
      const QJsonObject requirement = report.value("requirement").toObject();
      EXPECT_EQ(requirement.value("limit").toString().toStdString(), e.existing);
      EXPECT_EQ(requirement.value("verdict").toString() == "none", !judged);
      EXPECT_EQ(requirement.value("reason").toString().toStdString(), judged ? "" : "beide Seiten beheizt");
      EXPECT_EQ(report.value("bothHeated").toString() == "beide Seiten beheizt", e.bothHeated);
      const QJsonObject glaser = report.value("glaser").toObject(), corner = report.value("corner").toObject();
      if (e.bothHeated) {
        EXPECT_EQ(glaser.value("bothHeated").toString().toStdString(), "beide Seiten beheizt");
        EXPECT_FALSE(glaser.contains("verdict") || glaser.contains("condensate"));
        EXPECT_EQ(corner.value("bothHeated").toString().toStdString(), "beide Seiten beheizt");
        EXPECT_FALSE(corner.contains("verdict") || corner.contains("fRsi"));
      } else if (e.ground) {
        // Against the ground: not judged against outside air, and why.
        EXPECT_EQ(glaser.value("notJudged").toString().toStdString(), "nicht bewertet: erdberührt");
        EXPECT_EQ(glaser.value("reason").toString().toStdString(), kAgainstGroundSentence);
        EXPECT_FALSE(glaser.contains("verdict") || glaser.contains("condensate"));
        EXPECT_EQ(corner.value("notJudged").toString().toStdString(), "nicht bewertet: erdberührt");
        EXPECT_FALSE(corner.contains("verdict") || corner.contains("fRsi"));
      } else {
        EXPECT_FALSE(glaser.value("verdict").toString().isEmpty());
        EXPECT_FALSE(corner.value("verdict").toString().isEmpty());
        EXPECT_FALSE(glaser.contains("bothHeated") || corner.contains("bothHeated"));
        EXPECT_FALSE(glaser.contains("notJudged") || corner.contains("notJudged"));
      }
      // The report page's usage factor for the element: none where the
      // usage has no row (the sentinel stays).
      EXPECT_DOUBLE_EQ(merulin::report::UsageFactor(
                           merulin::report::UsageKeyOf(country, view->Document().GetCfgUsage(name), name), kNoFactor),
                       e.factor == 0.0 ? kNoFactor : e.factor);
      // The main page's "Feuchteschutz" beside the element.
      const QString moisture = page->Control<CBlinkStatic>(1012)->text();
      EXPECT_EQ(moisture.toStdString() == notJudged, withheldAll) << moisture.toStdString();
      EXPECT_TRUE(merulin::test::detail::Whole(*page->Control<CBlinkStatic>(1012))) << moisture.toStdString();
      if (withheldAll) {
        // "..." beside "Feuchteschutz" gives the same sentence.
        messages.clear();
        page->Control<QPushButton>(1038)->click();
        EXPECT_EQ(messages, std::vector<std::string>{sentence});
      }
      if (!pictures || renamed) continue;
      placesOfSort = true;
      // The report's pictures: the Glaser diagram only where the element
      // is judged; the proportional one with the moisture curves only
      // there.
      EXPECT_EQ(report.value("pictures").toObject().contains("glaser"), !withheldAll);
      const QString proportional = report.value("pictures").toObject().value("proportional").toString();
      ASSERT_FALSE(proportional.isEmpty());
      const QImage picture(proportional);
      ASSERT_FALSE(picture.isNull()) << proportional.toStdString();
      EXPECT_EQ(merulin::test::HoldsCurves(picture), !withheldAll) << "report's proportional picture";
      // Every drawing kind at every place that draws the element (main
      // page, zoom dialog, comparison): with both sides heated the Glaser
      // diagram and the temperature profile with its corner check show no
      // figure nor curve, but why, and no picture of them goes out; the
      // proportional view draws their layers alone, without moisture
      // curves or amounts; the 3D view draws the element as it does any
      // other.
      for (const int kind : {1, 2, 3, 4}) {
        const bool withheld = withheldAll && (kind == 2 || kind == 3);
        for (const merulin::test::PlaceShown& p : merulin::test::ShowInEveryPlace(*page, *view, other, kind)) {
          SCOPED_TRACE(std::string(p.place) + ", view kind " + std::to_string(kind));
          EXPECT_EQ(p.text, withheld ? sentence : "");
          if (withheld)
            EXPECT_EQ(p.draws, "");
          else if (kind == 4)
            EXPECT_EQ(p.draws, "3D");
          else
            EXPECT_EQ(p.draws.rfind("Size ", 0), 0u) << p.draws;
          if (kind == 1) {
            EXPECT_EQ(p.drawing, withheldAll ? "layers" : "moisture, curves");
          } else if (kind == 2 && !withheld) {
            EXPECT_EQ(p.drawing, "glaser, curves");
          }
          if (std::string(p.place) == "comparison") continue;
          EXPECT_EQ(p.outputs, withheld ? "" : "994 936 937 ");
          EXPECT_EQ(p.moisture.toStdString() == notJudged, withheldAll) << p.moisture.toStdString();
          EXPECT_TRUE(p.moistureWhole) << p.moisture.toStdString();
        }
      }
      page->SetView(1);
    }
  }
  EXPECT_TRUE(placesJudged && placesHeated && placesGround);
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// A German attic ceiling and a ceiling between heated storeys made as the
// user makes them, from the shipped structures: the "…" dialog, the
// U-value field and the report judge the attic ceiling, a light one of
// timber beams, by R 1,75 in the bay and R 1,0 on average (Neubau
// 1 / (1,75 + 0,10 + 0,10) = 0.51 and 1 / (1,0 + 0,20) = 0.83 W/m²K) and
// the ZoDI value 0,30, and give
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
    const char* oldName;  // made as an older catalogue holds it: name,
    const char* oldKind;  // kind and stored usage
    const char* oldUsage;
    const char* reportUsage;  // the report page's usage row ("": none)
    double factor;            // and its factor (0: none)
  };
  const Case cases[] = {
      {"Decke gegen unbeheizten Dachraum", "Oberste Geschossdecken",
       "Holzbalkendecke gegen Dachraum, Mineralwolle 20 cm", "0,3 W/m²K", "Gefach R ≥ 1,75 m²K/W, Mittel R ≥ 1,00 m²K/W", "met", "", "", "",
       "Oberste Geschossdecke, Abseitenwand", 0.8},
      {"Decke zwischen beheizten Geschossen", "Geschossdecken", "Geschossdecke Stahlbeton mit schwimmendem Estrich",
       "beide Seiten beheizt", "beide Seiten beheizt", "none", "", "", "", "", 0.0},
      // An attic ceiling of an older catalogue, made as a roof with the
      // code DA, is judged by the usage it stores: the ceilings' R 0,90
      // (1 / (0,90 + 0,13 + 0,04)) and ZoDI 0,30, the attic's factor.
      {"", "Flachdächer", "Flachdach Stahlbeton, EPS 20 cm", "0,3 W/m²K", "R ≥ 0,90 m²K/W", "met", "DA7", "roof",
       "Oberste Geschossdecke", "Oberste Geschossdecke, Abseitenwand", 0.8},
      // A wall between heated rooms of a catalogue saved before it had a
      // code of its own (IW): its usage "Innenwand" has both sides heated.
      {"", "Innenwände", "Innenwand Ziegel 24 cm", "beide Seiten beheizt", "beide Seiten beheizt", "none", "IW9",
       "wall", "Innenwand", "", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.usage) + c.oldName);
    const std::string name = NewElementOf(*page, c.usage, c.group, c.structure, c.oldName, c.oldKind, c.oldUsage);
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
              std::string(c.existing) == "beide Seiten beheizt" ? "" : c.existing);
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

// The building state and the basis it is judged on, read alike by the
// four places that judge an element: the main page's U-value field, its
// "…" dialog (the button it opens on and that button's limit), the zoom
// dialog's field and "…", and the report ("Grundlage" and verdict). A
// cellar ceiling of U about 0.76 exceeds the ZoDI's 0,5 and meets DIN
// 4108-2's R 0,90 (0.81 W/m²K): "saniertes Gebäude" and "Neubau" are
// judged on "Neubau", the other two on "Bestand"; Austria on its OIB line
// whatever the state. A ceiling between heated storeys has no "Grundlage".
TEST_P(UsageRequirement, OneRuleMapsTheBuildingStateToItsBasisEverywhere) {
  country = std::string(GetParam());
  const bool germany = country == "GERMANY";
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  ReadUsages(*page);
  const std::string name =
      NewElementOf(*page, germany ? "Decke gegen unbeheizten Keller" : "Decke gegen unbeheizte Gebäudeteile",
                   "Geschossdecken", "Geschossdecke Stahlbeton mit schwimmendem Estrich");
  ASSERT_EQ(name.rfind('<', 0), std::string::npos) << name;
  const struct {
    const char* code;
    bool newBuilding;
  } states[] = {{"FGT82", false}, {"FGT75", false}, {"FGT66", true}, {"FGT0", true}};
  for (const auto& st : states) {
    SCOPED_TRACE(st.code);
    com::ComPtr<IZelBuilding> building;
    building.Attach(view->Document().GetBuilding());
    ASSERT_TRUE(building);
    merulin::disp::PutMemberOrAttribute(building.get(), "CodeUseType", com::Variant(st.code));
    const bool neu = germany && st.newBuilding;
    const char* basis = !germany ? "OIB-Richtlinie 6" : neu ? "Neubau nach DIN 4108-2" : "Bestand nach ZoDI";
    const char* limit = !germany ? "0,40 W/m²K" : neu ? "R ≥ 0,90 m²K/W" : "0,4 - 0,5 W/m²K";
    const QColor colour = neu ? merulin::GoodColour() : merulin::BadColour();
    // The main page's field and its "…".
    page->ShowElement(name, 1);
    const QString u = page->Control<CBlinkStatic>(1004)->text();
    EXPECT_EQ(page->Control<CBlinkStatic>(1004)->GetBkColor(), colour) << u.toStdString();
    openedOn = openedLimit = "<not shown>";
    page->Control<QPushButton>(1037)->click();
    if (germany) {
      EXPECT_EQ(openedOn, neu ? "Neubau" : "Bestand");
    }
    EXPECT_EQ(openedLimit, limit);
    // The zoom dialog's field and its "…".
    QColor zoomed;
    std::string zoomOpenedOn, zoomLimit;
    other = [&](QDialog& d) {
      if (auto* zoom = dynamic_cast<merulin::CZoomDlg*>(&d)) {
        zoom->show();
        QApplication::processEvents();
        zoomed = zoom->Control<CBlinkStatic>(1004)->GetBkColor();
        EXPECT_EQ(zoom->Control<CBlinkStatic>(1004)->text(), u);
        openedOn = openedLimit = "<not shown>";
        zoom->Control<QPushButton>(1037)->click();
        zoomOpenedOn = openedOn;
        zoomLimit = openedLimit;
      }
      return int(QDialog::Rejected);
    };
    page->Control<QPushButton>(1525)->click();
    other = nullptr;
    EXPECT_EQ(zoomed, colour);
    if (germany) {
      EXPECT_EQ(zoomOpenedOn, neu ? "Neubau" : "Bestand");
    }
    EXPECT_EQ(zoomLimit, limit);
    // The report.
    const QJsonObject requirement = Report(name).value("requirement").toObject();
    EXPECT_EQ(requirement.value("basis").toString().toStdString(), basis);
    EXPECT_EQ(requirement.value("limit").toString().toStdString(), limit);
    EXPECT_EQ(requirement.value("verdict").toString().toStdString(), neu ? "met" : "exceeded");
  }
  // No requirement, no basis.
  const std::string heated =
      NewElementOf(*page, germany ? "Decke zwischen beheizten Geschossen" : "Wand gegen Außenluft",
                   germany ? "Geschossdecken" : "Innenwände",
                   germany ? "Geschossdecke Stahlbeton mit schwimmendem Estrich" : "Innenwand Ziegel 24 cm",
                   germany ? "" : "WQ1", germany ? "" : "wall", germany ? "" : "Innenwand");
  ASSERT_EQ(heated.rfind('<', 0), std::string::npos) << heated;
  const QJsonObject none = Report(heated).value("requirement").toObject();
  EXPECT_FALSE(none.contains("basis")) << none.value("basis").toString().toStdString();
  EXPECT_EQ(none.value("verdict").toString().toStdString(), "none");
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// The shipped German timber-frame wall and rafter roof in a new building:
// light (below 100 kg/m²) and framed, held to R 1,75 in the bay and R 1,0
// on average, not to the R 1,2 of heavy walls and roofs; a light roof of
// one section to R 1,75; aerated concrete (heavier) to R 1,2. The "…"
// dialog's "Neubau" limit and the report's limit, rule and area mass.
TEST_P(UsageRequirement, LightAndFramedElementsAreHeldToTheirMinimumProtection) {
  country = std::string(GetParam());
  if (country != "GERMANY") GTEST_SKIP() << "DIN 4108-2";
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  ReadUsages(*page);
  com::ComPtr<IZelBuilding> building;
  building.Attach(view->Document().GetBuilding());
  ASSERT_TRUE(building);
  merulin::disp::PutMemberOrAttribute(building.get(), "CodeUseType", com::Variant("FGT0"));
  const struct {
    const char* usage;
    const char* group;
    const char* structure;
    const char* limit;
    const char* rule;  // the rule's beginning
    bool light;
  } cases[] = {
      {"Außenwand gegen Außenluft", "Außenwände Holzbau", "Holzrahmenwand 16 cm, Holzfaser 6 cm",
       "Gefach R ≥ 1,75 m²K/W, Mittel R ≥ 1,00 m²K/W", "Leichtes Bauteil in Rahmen- oder Skelettbauart", true},
      {"Dachfläche, Dachschräge", "Steildächer", "Steildach, Zwischensparrendämmung 20 cm",
       "Gefach R ≥ 1,75 m²K/W, Mittel R ≥ 1,00 m²K/W", "Leichtes Bauteil in Rahmen- oder Skelettbauart", true},
      {"Dachfläche, Dachschräge", "Steildächer", "Steildach, Aufsparrendämmung PUR 16 cm", "R ≥ 1,75 m²K/W",
       "Leichtes Bauteil (flächenbezogene Masse", true},
      {"Außenwand gegen Außenluft", "Außenwände Mauerwerk", "Porenbeton 36,5 cm, einschalig", "R ≥ 1,20 m²K/W",
       "R ≥ 1,20 m²K/W (flächenbezogene Masse", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.structure);
    const std::string name = NewElementOf(*page, c.usage, c.group, c.structure);
    ASSERT_EQ(name.rfind('<', 0), std::string::npos) << name;
    shownNew = "<not shown>";
    page->Control<QPushButton>(1037)->click();
    EXPECT_EQ(shownNew, c.limit);
    const QJsonObject requirement = Report(name).value("requirement").toObject();
    EXPECT_EQ(requirement.value("limit").toString().toStdString(), c.limit);
    EXPECT_TRUE(requirement.value("rule").toString().startsWith(QString::fromUtf8(c.rule)))
        << requirement.value("rule").toString().toStdString();
    const double mass = requirement.value("areaMass").toDouble();
    EXPECT_EQ(mass > 0 && mass < 100, c.light) << mass;
    EXPECT_TRUE(requirement.value("rule").toString().contains(QString::number(mass, 'f', 0) + QString::fromUtf8(" kg/m²")));
    // The field judges as the report does.
    const bool met = requirement.value("verdict").toString() == "met";
    EXPECT_EQ(page->Control<CBlinkStatic>(1004)->GetBkColor(), met ? merulin::GoodColour() : merulin::BadColour());
  }
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// A German catalogue's elements judged under Austria, made as an older
// catalogue holds them (the catalogue records Germany, as one made there
// does; a new catalogue records the country it is made in, so the test
// records Germany for the one it starts with): the attic ceiling is
// Austria's ceiling against the
// attic (0,20, with its moisture, corner and factor), the wall between
// heated rooms has no counterpart (no requirement, and why; not Austria's
// wall between units with 0,90). An element that stores no usage names
// the usage its short name gave, on the field's tip, in the "…" dialog and
// in the report.
TEST_P(UsageRequirement, TheOtherCatalogueIsJudgedThroughItsCounterparts) {
  country = std::string(GetParam());
  if (country != "AUSTRIA") GTEST_SKIP() << "a German catalogue judged in Austria";
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  ReadUsages(*page);
  {
    com::ComPtr<IZelBuilding> building;
    building.Attach(view->Document().GetBuilding());
    ASSERT_TRUE(building);
    merulin::disp::PutMemberOrAttribute(building.get(), "CATALOGUE_COUNTRY", com::Variant("GERMANY"));
    view->Document().NoteCatalogueCountry();
    ASSERT_EQ(view->Document().CatalogueCountry(), "GERMANY");
  }
  const std::string attic = NewElementOf(*page, "", "Geschossdecken", "Geschossdecke Stahlbeton mit schwimmendem Estrich",
                                         "DE7", "ceiling", "Oberste Geschossdecke");
  ASSERT_EQ(attic.rfind('<', 0), std::string::npos) << attic;
  EXPECT_STREQ(page->Element().usage->name, "Decke gegen Dachraum");
  QJsonObject report = Report(attic);
  EXPECT_EQ(report.value("requirement").toObject().value("limit").toString().toStdString(), "0,20 W/m²K");
  EXPECT_FALSE(report.contains("bothHeated"));
  EXPECT_FALSE(report.value("glaser").toObject().value("verdict").toString().isEmpty());
  EXPECT_FALSE(report.value("corner").toObject().value("verdict").toString().isEmpty());
  EXPECT_DOUBLE_EQ(merulin::report::UsageFactor(merulin::report::UsageKeyOf(country, "Oberste Geschossdecke", attic),
                                                kNoFactor),
                   1.0);

  const std::string inner =
      NewElementOf(*page, "", "Innenwände", "Innenwand Ziegel 24 cm", "IW7", "wall", "Innenwand");
  ASSERT_EQ(inner.rfind('<', 0), std::string::npos) << inner;
  EXPECT_EQ(page->Control<CBlinkStatic>(1004)->GetBkColor(), merulin::NeutralColour());
  EXPECT_TRUE(page->Control<CBlinkStatic>(1004)->toolTip().startsWith(QString::fromUtf8("Keine Anforderung: keine Entsprechung in Österreich")))
      << page->Control<CBlinkStatic>(1004)->toolTip().toStdString();
  openedLimit = "<not shown>";
  page->Control<QPushButton>(1037)->click();
  EXPECT_EQ(openedLimit, "keine Anforderung");
  report = Report(inner);
  const QJsonObject requirement = report.value("requirement").toObject();
  EXPECT_EQ(requirement.value("limit").toString().toStdString(), "");
  EXPECT_EQ(requirement.value("verdict").toString().toStdString(), "none");
  EXPECT_TRUE(requirement.value("reason").toString().startsWith(QString::fromUtf8("keine Entsprechung in Österreich")))
      << requirement.value("reason").toString().toStdString();
  EXPECT_FALSE(requirement.contains("basis"));

  // No usage stored: the short name's letters choose, in the catalogue's
  // own country (its other elements store German usages), and the usage
  // they choose there is judged through the counterpart table; both are
  // named.
  const std::string guessed = NewElementOf(*page, "", "Flachdächer", "Flachdach Stahlbeton, EPS 20 cm", "DA8", "roof", "");
  ASSERT_EQ(guessed.rfind('<', 0), std::string::npos) << guessed;
  const std::string note = "Verwendung aus dem Kurznamen angenommen: Dachfläche, Dachschräge (Katalog Deutschland), "
                           "beurteilt als Decke, Dachschräge gegen Außenluft";
  EXPECT_TRUE(page->Control<CBlinkStatic>(1004)->toolTip().startsWith(QString::fromStdString(note)));
  openedText = "<not shown>";
  page->Control<QPushButton>(1037)->click();
  EXPECT_EQ(openedText.rfind(note, 0), 0u) << openedText;
  EXPECT_EQ(Report(guessed).value("requirement").toObject().value("usageNote").toString().toStdString(), note);

  // An older German attic ceiling without a stored usage (the ceiling
  // groups Austria offers give its layers): German DE is the attic
  // ceiling, judged as Austria's ceiling against the attic (0,20, with
  // moisture and corner), not as Austria's DE, the ceiling between units
  // (0,90, both sides heated).
  const std::string beams = NewElementOf(*page, "", "Geschossdecken",
                                         "Geschossdecke Stahlbeton mit schwimmendem Estrich", "DE9", "ceiling", "");
  ASSERT_EQ(beams.rfind('<', 0), std::string::npos) << beams;
  ASSERT_NE(page->Element().usage, nullptr);
  EXPECT_STREQ(page->Element().usage->name, "Decke gegen Dachraum");
  report = Report(beams);
  EXPECT_EQ(report.value("requirement").toObject().value("limit").toString().toStdString(), "0,20 W/m²K");
  EXPECT_EQ(report.value("requirement").toObject().value("usageNote").toString().toStdString(),
            "Verwendung aus dem Kurznamen angenommen: Decke gegen unbeheizten Dachraum (Katalog Deutschland), "
            "beurteilt als Decke gegen Dachraum (durchlüftet oder ungedämmt)");
  EXPECT_FALSE(report.contains("bothHeated"));
  EXPECT_FALSE(report.value("glaser").toObject().value("verdict").toString().isEmpty());
  EXPECT_FALSE(report.value("corner").toObject().value("verdict").toString().isEmpty());
  EXPECT_NE(page->Control<CBlinkStatic>(1012)->text().toStdString(), "beide Seiten beheizt");
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

// A catalogue records its country when it is made: its older elements,
// which store no usage, are read by their short names' letters in that
// country wherever it is opened. Made here with a ceiling "DE9" and saved,
// then opened under the other country: in Germany DE is the ceiling under
// the attic, in Austria the ceiling between units; each is judged as its
// counterpart there and the note names the catalogue. The same file as an
// older program wrote it (no country recorded, no usage stored) opened
// there says that its letters were read in a country assumed, and which;
// saved again there, it records none, the country not being known.
TEST_P(UsageRequirement, AnOlderCatalogueIsReadInItsOwnCountryOrSaysItWasAssumed) {
  country = std::string(GetParam());  // the catalogue's
  const bool germany = country == "GERMANY";
  const std::string other = germany ? "AUSTRIA" : "GERMANY";
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  ReadUsages(*page);
  CVokDoc& doc = view->Document();
  EXPECT_EQ(doc.RecordedCatalogueCountry(), country);
  const std::string ceiling = NewElementOf(*page, "", "Geschossdecken",
                                           "Geschossdecke Stahlbeton mit schwimmendem Estrich", "DE9", "ceiling", "");
  ASSERT_EQ(ceiling, "DE9");
  const std::string file = folder + "aelter.vep";
  ASSERT_TRUE(doc.OnSaveDocument(file)) << (messages.empty() ? "" : messages.back());
  const std::string saved = testsupport::ReadFile(file);
  ASSERT_NE(saved.find("CATALOGUE_COUNTRY"), std::string::npos);

  // Opened under the other country: read in its own.
  ASSERT_TRUE(app.SetSimCountry(other));
  country = other;
  ASSERT_TRUE(doc.OnOpenDocument(file)) << (messages.empty() ? "" : messages.back());
  page->ShowElement(ceiling, 1);
  const merulin::Usage* judged = page->Element().usage;
  ASSERT_NE(judged, nullptr);
  // German DE, the attic ceiling: Austria's ceiling against the attic;
  // Austrian DE, between units: Germany's ceiling between heated storeys.
  EXPECT_STREQ(judged->name, germany ? "Decke gegen Dachraum" : "Geschossdecke");
  const std::string own = germany ? "Decke gegen unbeheizten Dachraum (Katalog Deutschland)"
                                  : "Decke zwischen Wohn- oder Betriebseinheiten (Katalog Österreich)";
  QJsonObject report = Report(ceiling);
  EXPECT_EQ(report.value("requirement").toObject().value("usageNote").toString().toStdString(),
            "Verwendung aus dem Kurznamen angenommen: " + own + ", beurteilt als " + judged->text);

  // The same file from an older program: no country recorded.
  std::string older = saved;
  const std::size_t at = older.find("CATALOGUE_COUNTRY");
  const std::size_t begin = older.rfind("<ADDITIONALATTRIBUTE", at);
  const std::size_t end = older.find("</ADDITIONALATTRIBUTE>", at);
  ASSERT_NE(begin, std::string::npos) << saved.substr(at > 400 ? at - 400 : 0, 800);
  ASSERT_NE(end, std::string::npos);
  older.erase(begin, end + std::string("</ADDITIONALATTRIBUTE>").size() - begin);
  ASSERT_EQ(older.find("CATALOGUE_COUNTRY"), std::string::npos);
  const std::string olderFile = folder + "aelter-ohne-land.vep";
  {
    std::ofstream out(olderFile, std::ios::binary);
    out << older;
  }
  ASSERT_TRUE(doc.OnOpenDocument(olderFile)) << (messages.empty() ? "" : messages.back());
  EXPECT_FALSE(doc.CatalogueCountryRecorded());
  page->ShowElement(ceiling, 1);
  ASSERT_NE(page->Element().usage, nullptr);
  const std::string assumed =
      std::string("Land des Katalogs nicht gespeichert, angenommen: ") + (germany ? "Österreich" : "Deutschland");
  const std::string note = "Verwendung aus dem Kurznamen angenommen: " + std::string(page->Element().usage->text) +
                           " (" + assumed + ")";
  EXPECT_EQ(page->Element().usageNote, note);
  EXPECT_TRUE(page->Control<CBlinkStatic>(1004)->toolTip().startsWith(QString::fromStdString(note)))
      << page->Control<CBlinkStatic>(1004)->toolTip().toStdString();
  report = Report(ceiling);
  EXPECT_EQ(report.value("requirement").toObject().value("usageNote").toString().toStdString(), note);
  ASSERT_TRUE(doc.OnSaveDocument(olderFile)) << (messages.empty() ? "" : messages.back());
  EXPECT_EQ(testsupport::ReadFile(olderFile).find("CATALOGUE_COUNTRY"), std::string::npos);
  doc.SetModifiedFlag(false);
  app.ExitInstance();
}

// The verdict boxes "Feuchteschutz" and "Mindestwärmeschutz Ecke" hold the
// element's verdicts, with their "…" buttons on, in every drawing kind:
// the wall diagram's three, "3D - Bauteilansicht", "Schallschutz" and
// "Brandschutz" (which draw no wall diagram).
TEST_P(UsageRequirement, TheVerdictBoxesKeepTheElementsVerdictsInEveryDrawingKind) {
  country = std::string(GetParam());
  CVokApp app(folder);
  CVokFormMainDlg* page = Start(app);
  ASSERT_NE(page, nullptr);
  ReadUsages(*page);
  const char* usage = country == "GERMANY" ? "Außenwand gegen Außenluft" : "Wand gegen Außenluft";
  const std::string name = NewElementOf(*page, usage, "Außenwände Holzbau", "Holzrahmenwand 16 cm, Holzfaser 6 cm");
  ASSERT_EQ(name.rfind('<', 0), std::string::npos) << name;
  auto* moisture = page->Control<CBlinkStatic>(1012);
  auto* corner = page->Control<CBlinkStatic>(1013);
  QString moistureShown, cornerShown;
  for (const int kind : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE("drawing kind " + std::to_string(kind));
    page->SetView(kind);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !corner->text().isEmpty(); }, 30000));
    QApplication::processEvents();
    EXPECT_FALSE(moisture->text().isEmpty());
    for (const int button : {1038, 1039}) EXPECT_TRUE(page->Control<QWidget>(button)->isEnabled()) << button;
    if (kind == 1) {
      moistureShown = moisture->text();
      cornerShown = corner->text();
      continue;
    }
    EXPECT_EQ(moisture->text().toStdString(), moistureShown.toStdString());
    EXPECT_EQ(corner->text().toStdString(), cornerShown.toStdString());
  }
  page->SetView(1);
  view->Document().SetModifiedFlag(false);
  app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Countries, UsageRequirement, ::testing::Values("GERMANY", "AUSTRIA"));

}  // namespace
