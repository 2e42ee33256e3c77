// Every shipped usage of both countries (the WALLUSAGE rows of
// data/system/config/<D|A>/WallStructures.cfg) and what an element made
// with it gets, read from the usage the element stores: its kind and code,
// the requirement of the "…" dialog ("Bestand" and "Neubau": limit, text,
// the verdict on a U just below and just above each limit), whether both
// sides are heated, the report page's temperature factor and the heat flow
// through its air layers. The same answers with a short name of other
// letters, and with the usage's text stored as older catalogues have it;
// the short name's letters decide only where no usage is stored.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "corelet/CXmlTreeBuilder.h"
#include "layers/CUValuesDlg.h"
#include "layers/Usages.h"
#include "layers/WallDiagram.h"
#include "physics/CCalc6946.h"
#include "reports/ReportValues.h"
#include "testsupport/Environment.h"
#include "testsupport/XmlTree.h"

namespace {

using Flow = physics::CCalc6946::HeatFlow;

using Node = testsupport::XmlNode;

// A shipped usage as its file has it.
struct Shipped {
  std::string name, text, kind, prefix;
  double rsi = 0, rse = 0, kmax = 0;
};

std::vector<Shipped> ShippedUsages(const char* folder) {
  const std::string path = testsupport::SourceDir() + "/data/system/config/" + folder + "/WallStructures.cfg";
  Node root;
  EXPECT_TRUE(zel::CXmlTreeBuilder(&root, "1.0").ReadDataFile(path)) << path;
  std::vector<Shipped> out;
  const Node* usages = root.child("WALLUSAGES");
  EXPECT_NE(usages, nullptr) << path;
  if (!usages) return out;
  for (const auto& u : usages->children)
    out.push_back({u->nameAttribute, u->str("TEXT"), u->str("WALLSTRUCTUREGROUPTYPE"), u->str("PREFIX"),
                   std::stod(u->str("RI")), std::stod(u->str("RA")), std::stod(u->str("KMAX"))});
  return out;
}

// One limit of a button: its field's text, a piece of its paragraphs, and
// the band in W/m²K (lower 0: a single limit; upper 0: none).
struct Limit {
  const char* field;
  const char* paragraph;
  double lower, upper;
};

struct Expected {
  const char* name;  // the usage's name, which an element stores
  const char* kind;
  const char* code;
  Limit existing, newBuilding;
  bool bothHeated;
  double factor;  // 0: no row
  Flow flow;
};

constexpr const char* kBoth = "beide Seiten beheizt";
const Limit kNoLimit{kBoth, kBoth, 0, 0};
// The factor a usage key gives when it names none: a value no row has.
constexpr double kNoFactor = -7.0;

// Germany: "Bestand" the ZoDI values, "Neubau" DIN 4108-2's R with the
// usage's Rsi and Rse (1 / (R + Rsi + Rse)).
const std::vector<Expected> kGermany{
    {"Außenwand", "wall", "AW", {"0,35 - 0,45 W/m²K", "Außenwände gegen die Außenluft", 0.35, 0.45},
     {"R ≥ 1,20 m²K/W", "R-Wert 1,2 m²K/W", 0, 0.7299}, false, 1.0, Flow::Horizontal},
    {"Außenwand gegen Erdreich", "wall", "AE", {"0,4 - 0,5 W/m²K", "Außenwände gegen Erdreich", 0.4, 0.5},
     {"R ≥ 1,20 m²K/W", "R-Wert 1,2 m²K/W", 0, 0.7519}, false, 0.6, Flow::Horizontal},
    {"Wand gegen unbeheizt", "wall", "IW", {"0,5 W/m²K", "an unbeheizte Räume grenzen", 0, 0.5},
     {"R ≥ 1,20 m²K/W", "R-Wert 1,2 m²K/W", 0, 0.6849}, false, 0.5, Flow::Horizontal},
    {"Wand gegen Treppenraum", "wall", "TR", {"0,5 W/m²K", "an unbeheizte Räume grenzen", 0, 0.5},
     {"R ≥ 0,25 m²K/W (Grenzbereich bis R ≥ 0,07 m²K/W)", "Treppenraumwände", 1.9608, 3.0303}, false, 0.5, Flow::Horizontal},
    {"Innenwand", "wall", "ZW", kNoLimit, kNoLimit, true, 0, Flow::Horizontal},
    {"Steildach", "roof", "DA", {"0,25 - 0,3 W/m²K", "Steildächer", 0.25, 0.3},
     {"R ≥ 1,20 m²K/W", "Dächer nach oben", 0, 0.7463}, false, 1.0, Flow::Upward},
    {"Flachdach", "roof", "DA", {"0,25 - 0,3 W/m²K", "Flachdächer", 0.25, 0.3},
     {"R ≥ 1,20 m²K/W", "Dächer nach oben", 0, 0.7463}, false, 1.0, Flow::Upward},
    {"Oberste Geschossdecke", "ceiling", "DE", {"0,3 W/m²K", "nicht ausgebauten Dachräumen", 0, 0.3},
     {"R ≥ 0,90 m²K/W", "R-Wert 0,90 m²K/W", 0, 0.9091}, false, 0.8, Flow::Upward},
    {"Kellerdecke", "ceiling", "DK", {"0,4 - 0,5 W/m²K", "Kaltseite", 0.4, 0.5},
     {"R ≥ 0,90 m²K/W", "Kellerdecken", 0, 0.8065}, false, 0.6, Flow::Downward},
    {"Bodenplatte", "ceiling", "FB", {"0,5 W/m²K", "an Erdreich grenzen", 0, 0.5},
     {"R ≥ 0,90 m²K/W", "an das Erdreich grenzen", 0, 0.9346}, false, 0.6, Flow::Downward},
    // A ceiling over a passage is part of the system boundary (Fx 1,0) and
    // has its own text.
    {"Decke gegen Außenluft", "ceiling", "FA", {"0,35 - 0,45 W/m²K", "Decken, die Räume nach unten gegen die Außenluft", 0.35, 0.45},
     {"R ≥ 1,75 m²K/W", "R-Wert 1,75 m²K/W", 0, 0.5102}, false, 1.0, Flow::Downward},
    {"Geschossdecke", "ceiling", "ZD", kNoLimit, kNoLimit, true, 0, Flow::Upward},
};

// Austria: each usage its own line of OIB-Richtlinie 6 for both buttons;
// a band only for the external wall's two values.
Expected Austrian(const char* name, const char* kind, const char* code, Limit limit, bool both, double factor,
                  Flow flow) {
  return {name, kind, code, limit, limit, both, factor, flow};
}
const std::vector<Expected> kAustria{
    Austrian("Außenwand", "wall", "AW", {"0,35 - 0,70 W/m²K", "kleinflächige WÄNDE gegen Außenluft", 0.35, 0.70},
             false, 1.0, Flow::Horizontal),
    Austrian("Wand erdberührt", "wall", "AE", {"0,40 W/m²K", "ERDBERÜHRTE WÄNDE", 0, 0.40}, false, 0.8,
             Flow::Horizontal),
    Austrian("Wand gegen Dachraum", "wall", "IW", {"0,35 W/m²K", "WÄNDE gegen unbeheizte oder nicht ausgebaute", 0,
                                                   0.35},
             false, 0.9, Flow::Horizontal),
    Austrian("Wand gegen unbeheizt", "wall", "IW", {"0,60 W/m²K", "frostfrei zu haltende", 0, 0.60}, false, 0.7,
             Flow::Horizontal),
    Austrian("Trennwand", "wall", "IW", {"0,90 W/m²K", "TRENNWÄNDE zwischen Wohn- oder Betriebseinheiten", 0, 0.90},
             true, 0, Flow::Horizontal),
    Austrian("Grenzwand", "wall", "AW", {"0,50 W/m²K", "Grundstücks- bzw. Bauplatzgrenzen", 0, 0.50}, false, 1.0,
             Flow::Horizontal),
    Austrian("Dach", "roof", "DA", {"0,20 W/m²K", "DACHSCHRÄGEN gegen Außenluft", 0, 0.20}, false, 1.0, Flow::Upward),
    Austrian("Decke gegen Dachraum", "roof", "DA", {"0,20 W/m²K", "gegen Dachräume (durchlüftet oder ungedämmt)", 0,
                                                    0.20},
             false, 1.0, Flow::Upward),
    Austrian("Decke gegen unbeheizt", "ceiling", "DK", {"0,40 W/m²K", "INNENDECKEN gegen unbeheizte Gebäudeteile", 0,
                                                        0.40},
             false, 0.7, Flow::Downward),
    Austrian("Fußboden erdberührt", "ceiling", "FB", {"0,40 W/m²K", "FUSSBÖDEN", 0, 0.40}, false, 0.7,
             Flow::Downward),
    Austrian("Decke über Außenluft", "ceiling", "FA", {"0,20 W/m²K", "DECKEN gegen Außenluft", 0, 0.20}, false, 1.0,
             Flow::Downward),
    Austrian("Trenndecke", "ceiling", "DE", {"0,90 W/m²K", "INNENDECKEN gegen getrennte Wohn- und Betriebseinheiten",
                                             0, 0.90},
             true, 0, Flow::Upward),
};

// The air layer of 5 cm by heat flow (EN ISO 6946).
double AirLayer(Flow flow) {
  return flow == Flow::Horizontal ? 0.184409 : flow == Flow::Upward ? 0.163326 : 0.214008;
}

struct Case {
  const char* country;
  const char* folder;
  const std::vector<Expected>* table;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.country; }

class UsageTable : public ::testing::TestWithParam<Case> {
 protected:
  // Everything an element with that stored usage and short name gets.
  void Check(const Expected& e, const Shipped& s, const std::string& stored, const std::string& shortName) {
    const std::string country = GetParam().country;
    SCOPED_TRACE("stored \"" + stored + "\", short name \"" + shortName + "\"");
    const merulin::Usage* usage = merulin::UsageOf(country, stored, shortName);
    ASSERT_NE(usage, nullptr);
    EXPECT_STREQ(usage->name, e.name);
    EXPECT_EQ(merulin::BothSidesHeated(usage), e.bothHeated);
    // The "…" dialog's two buttons and its verdict.
    for (const bool newBuilding : {false, true}) {
      SCOPED_TRACE(newBuilding ? "Neubau" : "Bestand");
      const Limit& l = newBuilding ? e.newBuilding : e.existing;
      std::unique_ptr<CUValuesDlg> dlg = CUValuesDlg::ForCountry(country, newBuilding ? 0 : 1, newBuilding ? 1 : 0,
                                                                 shortName, stored, s.rsi, s.rse);
      ASSERT_NE(dlg, nullptr);
      if (newBuilding)
        dlg->OnRadioNeubau();
      else
        dlg->OnRadioBestand();
      EXPECT_EQ(dlg->Control<QLineEdit>(1261)->text().toStdString(), l.field);
      EXPECT_TRUE(dlg->Control<QPlainTextEdit>(244)->toPlainText().contains(QString::fromUtf8(l.paragraph)))
          << dlg->m_strParagraphs.toStdString();
      if (l.upper == 0) {
        for (const double u : {0.05, 0.9, 5.0}) EXPECT_EQ(dlg->CheckUValue(u), CUValuesDlg::kNoRequirement) << u;
        continue;
      }
      const double step = 0.005;
      if (l.lower > 0) {
        EXPECT_EQ(dlg->CheckUValue(l.lower - step), CUValuesDlg::kMet) << "below " << l.lower;
        EXPECT_EQ(dlg->CheckUValue(l.lower + step), CUValuesDlg::kBand) << "above " << l.lower;
        EXPECT_EQ(dlg->CheckUValue(l.upper - step), CUValuesDlg::kBand) << "below " << l.upper;
      } else {
        EXPECT_EQ(dlg->CheckUValue(l.upper - step), CUValuesDlg::kMet) << "below " << l.upper;
      }
      EXPECT_EQ(dlg->CheckUValue(l.upper + step), CUValuesDlg::kExceeded) << "above " << l.upper;
    }
    // The report page's factor: none (the sentinel stays) without a row.
    EXPECT_DOUBLE_EQ(merulin::report::UsageFactor(merulin::report::UsageKeyOf(country, stored, shortName), kNoFactor),
                     e.factor == 0 ? kNoFactor : e.factor);
    // The heat flow through air layers: the U-value's calculator and the
    // diagram's direction.
    physics::CCalc6946 calc(merulin::HeatFlowOf(usage), s.rsi, s.rse, 0);
    EXPECT_NEAR(calc.calcLayerResistance(0.05, 0.025, 6), AirLayer(e.flow), 1e-6);
    EXPECT_EQ(merulin::DiagramDirection(merulin::HeatFlowOf(usage)),
              e.flow == Flow::Horizontal ? 0 : e.flow == Flow::Upward ? 1 : 2);
  }
};

TEST_P(UsageTable, EveryShippedUsageIsJudgedByTheUsageTheElementStores) {
  const Case& c = GetParam();
  const std::vector<Shipped> shipped = ShippedUsages(c.folder);
  const std::vector<merulin::Usage>& table = merulin::Usages(c.country);
  ASSERT_EQ(shipped.size(), c.table->size());
  ASSERT_EQ(table.size(), shipped.size());
  for (std::size_t i = 0; i < shipped.size(); ++i) {
    const Shipped& s = shipped[i];
    const Expected& e = (*c.table)[i];
    SCOPED_TRACE(std::string(c.country) + " \"" + s.name + "\"");
    ASSERT_EQ(s.name, e.name);
    // The program's table is the file's rows.
    EXPECT_EQ(table[i].name, s.name);
    EXPECT_EQ(table[i].text, s.text);
    EXPECT_EQ(table[i].kind, s.kind);
    EXPECT_EQ(table[i].code, s.prefix);
    EXPECT_DOUBLE_EQ(table[i].kmax, s.kmax);
    EXPECT_EQ(s.kind, e.kind);
    EXPECT_EQ(s.prefix, e.code);
    // The file's KMAX is the limit a single-valued usage is judged by.
    if (e.existing.upper > 0 && e.existing.lower == 0 && std::string(c.country) == "AUSTRIA") {
      EXPECT_DOUBLE_EQ(s.kmax, e.existing.upper);
    }
    // As "Neues Bauteil" makes it; with another code's letters; stored as
    // its text (older catalogues).
    const std::string own = std::string(e.code) + "1";
    const std::string other = std::string(e.code) == "AW" ? "DK4" : "AW4";
    Check(e, s, s.name, own);
    Check(e, s, s.name, other);
    Check(e, s, s.name, "Kopie von Bauteil 2");
    Check(e, s, s.text, other);
  }
}

// A file that stores no usage: the short name's letters choose the
// country's first usage of that code; no known letters, no usage at all.
TEST_P(UsageTable, WithoutAStoredUsageTheShortNameChooses) {
  const std::string country = GetParam().country;
  struct Fallback {
    const char* country;
    const char* stored;
    const char* shortName;
    const char* usage;  // nullptr: none
  } cases[] = {
      {"GERMANY", "", "IW3", "Wand gegen unbeheizt"}, {"GERMANY", "", "zw2", "Innenwand"},
      {"GERMANY", "", "DA1", "Steildach"},            {"GERMANY", "Dachraum alt", "DE5", "Oberste Geschossdecke"},
      {"GERMANY", "", "Wand 1", nullptr},              {"GERMANY", "Wintergartenwand", "XY1", nullptr},
      {"AUSTRIA", "", "IW3", "Wand gegen Dachraum"},  {"AUSTRIA", "", "DE1", "Trenndecke"},
      {"AUSTRIA", "", "AW2", "Außenwand"},            {"AUSTRIA", "Kellerwand alt", "ZW1", nullptr},
      {"AUSTRIA", "Außenwand gegen Erdreich", "ZW1", "Wand erdberührt"},
      // A catalogue of the other country: its usage's counterpart here,
      // whatever the short name's letters say (the whole table below).
      {"GERMANY", "Trennwand", "IW1", "Innenwand"},
      {"GERMANY", "Decke zwischen Wohn- oder Betriebseinheiten", "DE1", "Geschossdecke"},
      {"AUSTRIA", "Innenwand", "IW1", "Innenwand"},
      {"AUSTRIA", "Geschossdecke", "ZD1", "Geschossdecke"},
  };
  for (const Fallback& f : cases) {
    if (country != f.country) continue;
    SCOPED_TRACE(std::string(f.stored) + " / " + f.shortName);
    const merulin::Usage* usage = merulin::UsageOf(country, f.stored, f.shortName);
    if (f.usage == nullptr) {
      EXPECT_EQ(usage, nullptr);
      // No usage: no requirement, no factor, no both sides heated, the
      // upward heat flow.
      std::unique_ptr<CUValuesDlg> dlg = CUValuesDlg::ForCountry(country, 1, 0, f.shortName, f.stored, 0.13, 0.04);
      EXPECT_EQ(dlg->CheckUValue(5.0), CUValuesDlg::kNoRequirement);
      EXPECT_DOUBLE_EQ(
          merulin::report::UsageFactor(merulin::report::UsageKeyOf(country, f.stored, f.shortName), kNoFactor),
          kNoFactor);
      EXPECT_FALSE(merulin::BothSidesHeated(usage));
      EXPECT_EQ(merulin::HeatFlowOf(usage), Flow::Upward);
    } else {
      ASSERT_NE(usage, nullptr);
      EXPECT_STREQ(usage->name, f.usage);
      // Where the element stores none of either country's usages, the "…"
      // dialog says which it assumed from the short name.
      bool stored = false;
      for (const char* c : {"GERMANY", "AUSTRIA"})
        for (const merulin::Usage& u : merulin::Usages(c))
          stored = stored || f.stored == std::string(u.name) || f.stored == std::string(u.text);
      std::unique_ptr<CUValuesDlg> dlg = CUValuesDlg::ForCountry(country, 1, 0, f.shortName, f.stored, 0.13, 0.04);
      dlg->OnRadioBestand();
      const QString note = QString::fromUtf8("Verwendung aus dem Kurznamen angenommen: ") + QString::fromUtf8(usage->text);
      EXPECT_EQ(dlg->m_strParagraphs.startsWith(note), !stored) << dlg->m_strParagraphs.toStdString();
    }
  }
  EXPECT_TRUE(merulin::Usages("SWITZERLAND").empty());
  EXPECT_EQ(merulin::UsageOf("SWITZERLAND", "Außenwand", "AW1"), nullptr);
}

// DIN 4108-2 in "Neubau": an external wall, a roof (and a ceiling under an
// unheated attic) with an area mass below 100 kg/m² is held to R 1,75; a
// framed one to R 1,75 in its bay (its section of the largest share) and
// R 1,0 on average; a heavier one to the usage's own R. The "…" dialog's
// limit, its text naming the rule with the area mass, and the verdict on
// U (and on the bay's R) just below and just above each limit.
TEST(UsageRule, LightAndFramedElementsAreHeldToTheirMinimumProtection) {
  using merulin::BuildSection;
  struct Case {
    const char* what;
    const char* usage;
    double rsi, rse;
    std::vector<BuildSection> sections;
    const char* field;    // the limit field
    const char* text;     // a piece of the rule's text
    double limitU;        // the limit on U (framed: the mean's)
    double bayR;          // framed: the bay's R as given (0: none)
  };
  const BuildSection heavyWall{"Mauerwerk", 1.0, 3.0, 300.0};
  const BuildSection lightWall{"Massivholz", 1.0, 3.0, 60.0};
  const BuildSection boundary{"Grenze", 1.0, 3.0, 100.0};  // 100 kg/m² is not light
  const BuildSection studs{"Ständer", 0.12, 1.2, 70.0};
  const Case cases[] = {
      {"heavy wall", "Außenwand", 0.13, 0.04, {heavyWall}, "R ≥ 1,20 m²K/W", "Kein leichtes Bauteil (flächenbezogene Masse 300 kg/m²", 1 / 1.37, 0},
      {"wall of 100 kg/m²", "Außenwand", 0.13, 0.04, {boundary}, "R ≥ 1,20 m²K/W", "Masse 100 kg/m², ab 100 kg/m²", 1 / 1.37, 0},
      {"light wall", "Außenwand", 0.13, 0.04, {lightWall}, "R ≥ 1,75 m²K/W", "Leichtes Bauteil (flächenbezogene Masse 60 kg/m² unter 100 kg/m²)", 1 / 1.92, 0},
      {"timber-frame wall", "Außenwand", 0.13, 0.04, {{"Gefach", 0.88, 1.75, 20.0}, studs}, "Gefach R ≥ 1,75 m²K/W, Mittel R ≥ 1,00 m²K/W",
       "Rahmen- oder Skelettbauart (flächenbezogene Masse 26 kg/m² unter 100 kg/m²)", 1 / 1.17, 1.75},
      {"heavy roof", "Steildach", 0.10, 0.04, {{"Beton", 1.0, 3.0, 400.0}}, "R ≥ 1,20 m²K/W", "Kein leichtes Bauteil", 1 / 1.34, 0},
      {"light roof", "Flachdach", 0.10, 0.04, {{"Trapezblech", 1.0, 3.0, 25.0}}, "R ≥ 1,75 m²K/W", "Leichtes Bauteil (flächenbezogene Masse 25 kg/m²", 1 / 1.89, 0},
      // The bay is the section of the largest share, whichever page.
      {"rafter roof", "Steildach", 0.10, 0.04, {{"Sparren", 0.10, 1.5, 60.0}, {"Zwischensparren", 0.90, 1.75, 15.0}},
       "Gefach R ≥ 1,75 m²K/W, Mittel R ≥ 1,00 m²K/W", "„Zwischensparren“", 1 / 1.14, 1.75},
      {"light attic ceiling", "Oberste Geschossdecke", 0.10, 0.10, {{"Balkenlage", 1.0, 3.0, 40.0}}, "R ≥ 1,75 m²K/W", "Leichtes Bauteil", 1 / 1.95, 0},
      // The rule holds external walls, roofs and attic ceilings only.
      {"light cellar ceiling", "Kellerdecke", 0.17, 0.17, {{"Holzbalken", 1.0, 3.0, 40.0}}, "R ≥ 0,90 m²K/W", "R-Wert 0,90", 1 / 1.24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    merulin::ElementBuild build{c.sections};
    std::unique_ptr<CUValuesDlg> dlg = CUValuesDlg::ForCountry("GERMANY", 0, 1, "XY1", c.usage, c.rsi, c.rse);
    dlg->SetBuild(build);
    dlg->OnRadioNeubau();
    EXPECT_EQ(dlg->Control<QLineEdit>(1261)->text().toStdString(), c.field);
    EXPECT_TRUE(dlg->m_strParagraphs.contains(QString::fromUtf8(c.text))) << dlg->m_strParagraphs.toStdString();
    // The element's own R is judged: an element of one section by its
    // layers' R, a framed one by its mean R, each that of the U given.
    const auto judged = [&](merulin::ElementBuild b, double u) {
      const double r = 1.0 / u - c.rsi - c.rse;
      if (b.sections.size() == 1)
        b.sections.front().r = r;
      else
        b.meanR = r;
      dlg->SetBuild(b);
      return dlg->CheckUValue(u);
    };
    EXPECT_EQ(judged(build, c.limitU - 0.004), CUValuesDlg::kMet);
    EXPECT_EQ(judged(build, c.limitU + 0.004), CUValuesDlg::kExceeded);
    if (c.bayR > 0) {
      // The bay just below its R: not met, however low the mean U.
      for (BuildSection& s : build.sections)
        if (s.r == c.bayR) s.r = c.bayR - 0.006;
      EXPECT_EQ(judged(build, c.limitU - 0.004), CUValuesDlg::kExceeded);
      EXPECT_EQ(judged(build, 0.2), CUValuesDlg::kExceeded);
    }
    // "Bestand" keeps the ZoDI values, whatever the build.
    std::unique_ptr<CUValuesDlg> existing = CUValuesDlg::ForCountry("GERMANY", 1, 0, "XY1", c.usage, c.rsi, c.rse);
    existing->SetBuild(build);
    existing->OnRadioBestand();
    EXPECT_FALSE(existing->m_strParagraphs.contains("Leichtes Bauteil"));
  }
}

// Every shipped usage of each country stored by an element judged under
// the other country (a catalogue made there): the usage here that means
// the same, whatever the short name's letters (those of a usage heated on
// both sides or between units here are tried); a usage without a
// counterpart has no requirement in either building state and the "…"
// dialog says why; its kind, heat flow and heated sides stay its own.
TEST_P(UsageTable, TheOtherCountrysUsagesAreJudgedAsTheirCounterparts) {
  const std::string country = GetParam().country;  // the catalogue's country
  const std::string judged = country == "GERMANY" ? "AUSTRIA" : "GERMANY";
  struct Cross {
    const char* from;
    const char* to;  // nullptr: no counterpart
  };
  const std::vector<Cross> germanyToAustria{
      {"Außenwand", "Außenwand"},
      {"Außenwand gegen Erdreich", "Wand erdberührt"},
      {"Wand gegen unbeheizt", "Wand gegen unbeheizt"},
      {"Wand gegen Treppenraum", "Wand gegen unbeheizt"},
      {"Innenwand", nullptr},
      {"Steildach", "Dach"},
      {"Flachdach", "Dach"},
      {"Oberste Geschossdecke", "Decke gegen Dachraum"},
      {"Kellerdecke", "Decke gegen unbeheizt"},
      {"Bodenplatte", "Fußboden erdberührt"},
      {"Decke gegen Außenluft", "Decke über Außenluft"},
      {"Geschossdecke", nullptr},
  };
  const std::vector<Cross> austriaToGermany{
      {"Außenwand", "Außenwand"},
      {"Wand erdberührt", "Außenwand gegen Erdreich"},
      {"Wand gegen Dachraum", "Wand gegen unbeheizt"},
      {"Wand gegen unbeheizt", "Wand gegen unbeheizt"},
      {"Trennwand", "Innenwand"},
      {"Grenzwand", nullptr},
      {"Dach", "Steildach"},
      {"Decke gegen Dachraum", "Oberste Geschossdecke"},
      {"Decke gegen unbeheizt", "Kellerdecke"},
      {"Fußboden erdberührt", "Bodenplatte"},
      {"Decke über Außenluft", "Decke gegen Außenluft"},
      {"Trenndecke", "Geschossdecke"},
  };
  const std::vector<Cross>& table = country == "GERMANY" ? germanyToAustria : austriaToGermany;
  const std::vector<merulin::Usage>& own = merulin::Usages(country);
  ASSERT_EQ(table.size(), own.size());
  for (std::size_t i = 0; i < own.size(); ++i) {
    const merulin::Usage& from = own[i];
    const Cross& c = table[i];
    ASSERT_STREQ(from.name, c.from);
    const merulin::Usage* expected = nullptr;
    for (const merulin::Usage& u : merulin::Usages(judged))
      if (c.to != nullptr && std::string(u.name) == c.to) expected = &u;
    ASSERT_TRUE(c.to == nullptr || expected != nullptr) << c.to;
    // Stored by name and by text; short names of this country's letters
    // and of the letters that stand for a usage heated on both sides or a
    // wall between units in the judging country.
    for (const std::string& stored : {std::string(from.name), std::string(from.text)}) {
      for (const std::string& shortName : {std::string(from.code) + "1", std::string("IW1"), std::string("DE1"),
                                           std::string("ZW1"), std::string("XY1")}) {
        SCOPED_TRACE(country + " \"" + stored + "\" as " + shortName + " judged in " + judged);
        const merulin::Usage* usage = merulin::UsageOf(judged, stored, shortName);
        ASSERT_NE(usage, nullptr);
        std::unique_ptr<CUValuesDlg> existing = CUValuesDlg::ForCountry(judged, 1, 0, shortName, stored, 0.13, 0.04);
        std::unique_ptr<CUValuesDlg> fresh = CUValuesDlg::ForCountry(judged, 0, 1, shortName, stored, 0.13, 0.04);
        if (expected != nullptr) {
          EXPECT_STREQ(usage->name, expected->name);
          EXPECT_EQ(merulin::BothSidesHeated(usage), expected->bothSidesHeated);
          continue;
        }
        // No counterpart: no requirement, and why; the element keeps its
        // kind, heat flow and heated sides, never a usage of the letters.
        EXPECT_STREQ(usage->name, from.name);
        EXPECT_STREQ(usage->kind, from.kind);
        EXPECT_EQ(usage->heatFlow, from.heatFlow);
        EXPECT_EQ(merulin::BothSidesHeated(usage), from.bothSidesHeated);
        EXPECT_DOUBLE_EQ(merulin::report::UsageFactor(merulin::report::UsageKeyOf(judged, stored, shortName), kNoFactor),
                         kNoFactor);
        for (CUValuesDlg* dlg : {existing.get(), fresh.get()}) {
          for (const double u : {0.05, 0.5, 0.95, 5.0}) EXPECT_EQ(dlg->CheckUValue(u), CUValuesDlg::kNoRequirement) << u;
          dlg->OnRadioBestand();
          EXPECT_EQ(dlg->Control<QLineEdit>(1261)->text().toStdString(), "keine Anforderung");
          EXPECT_TRUE(dlg->m_strParagraphs.startsWith(QString::fromUtf8("Keine Anforderung: keine Entsprechung in ")))
              << dlg->m_strParagraphs.toStdString();
          dlg->OnRadioNeubau();
          EXPECT_EQ(dlg->Control<QLineEdit>(1261)->text().toStdString(), "keine Anforderung");
        }
      }
    }
  }
}

// DIN 4108-2 in "Neubau" sets R, and R is judged: the element's R (a
// framed element's bay R and its mean R) rounded once to three decimals,
// as the report prints it, against the rule's R; the limit is given as
// that R. Just below, at and just above each limit, for a light wall, the
// bay and the mean of a framed wall and a heavy wall.
TEST(UsageRule, NewBuildingRulesAreJudgedOnRRoundedOnce) {
  using merulin::BuildSection;
  const double rsi = 0.13, rse = 0.04;
  struct Case {
    const char* what;
    double r;         // the light or heavy wall's R; framed: the bay's
    double meanR;     // framed: the whole element's R (0: one section)
    double mass;      // kg/m² of the one section
    bool met;
  };
  const Case cases[] = {
      {"light 1,7494", 1.7494, 0, 60, false}, {"light 1,7495", 1.7495, 0, 60, true},
      {"light 1,7500", 1.7500, 0, 60, true},  {"light 1,7506", 1.7506, 0, 60, true},
      {"bay 1,7494", 1.7494, 1.3, 0, false},  {"bay 1,7495", 1.7495, 1.3, 0, true},
      {"bay 1,7500", 1.7500, 1.3, 0, true},   {"bay 1,7506", 1.7506, 1.3, 0, true},
      {"mean 0,9994", 2.0, 0.9994, 0, false}, {"mean 0,9998", 2.0, 0.9998, 0, true},
      {"mean 1,0002", 2.0, 1.0002, 0, true},  {"heavy 1,1994", 1.1994, 0, 300, false},
      {"heavy 1,1995", 1.1995, 0, 300, true}, {"heavy 1,2000", 1.2000, 0, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    merulin::ElementBuild build;
    double r = c.r;
    if (c.meanR > 0) {
      build.sections = {BuildSection{"Gefach", 0.88, c.r, 20.0}, BuildSection{"Ständer", 0.12, 1.2, 70.0}};
      r = c.meanR;
    } else {
      build.sections = {BuildSection{"Wand", 1.0, c.r, c.mass}};
    }
    const double u = 1.0 / (rsi + rse + r);
    std::unique_ptr<CUValuesDlg> dlg = CUValuesDlg::ForCountry("GERMANY", 0, 1, "AW1", "Außenwand", rsi, rse);
    dlg->SetBuild(build);
    dlg->OnRadioNeubau();
    EXPECT_EQ(dlg->CheckUValue(u), c.met ? CUValuesDlg::kMet : CUValuesDlg::kExceeded);
    EXPECT_EQ(merulin::JudgeByUsage(merulin::UsageOf("GERMANY", "Außenwand", "AW1"), true, u, rsi, rse, build),
              c.met ? merulin::kUsageMet : merulin::kUsageExceeded);
    // The R printed is the R judged: it reaches the limit exactly when met.
    const bool bayDecides = c.meanR > 0 && c.r < 2.0;
    const double limit = bayDecides ? 1.75 : c.meanR > 0 ? 1.0 : c.mass >= 100 ? 1.2 : 1.75;
    // (The layers' R of one section; a framed build here gives no mean
    // R of its own, so the R of U stands for it.)
    const std::string text = merulin::ResistanceText(bayDecides || c.meanR == 0 ? c.r : merulin::ResistanceOfU(u, rsi, rse));
    const double printed = QString::fromStdString(text).replace(',', '.').toDouble();
    EXPECT_EQ(printed >= limit, c.met) << printed;
    // The limit is the rule's R with its unit, not a U-value rounded to two
    // decimals.
    const char* field = c.meanR > 0 ? "Gefach R ≥ 1,75 m²K/W, Mittel R ≥ 1,00 m²K/W"
                        : c.mass >= 100 ? "R ≥ 1,20 m²K/W"
                                        : "R ≥ 1,75 m²K/W";
    EXPECT_EQ(dlg->Control<QLineEdit>(1261)->text().toStdString(), field);
  }
}

// DIN 4108-2's minimum R is the element's own R, of its layers: neither
// an unheated space's Ru nor the correction dU enters it, however the U
// the page shows includes them. By hand: an attic ceiling of layers R
// 0,737 (300 kg/m²) under an attic of Ru 0,20, Rsi 0,10, Rse 0,04: U =
// 1/(0,10 + 0,04 + 0,20 + 0,737) = 0,929, whose 1/U - Rsi - Rse is 0,937
// and would meet R ≥ 0,90; the layers' 0,737 does not. A light wall of
// layers R 1,850 (60 kg/m²) with dU 0,03: U = 1/2,020 + 0,03 = 0,525,
// 1/U - 0,17 = 1,735 would fail R ≥ 1,75; 1,850 meets it. A framed wall
// (32,1 % studs) of bay R 1,790 and whole R 1,154 (RT - Rsi - Rse) with dU
// 0,10: U = 0,855, 1/U - 0,17 = 0,999 would fail the mean's 1,0. The "…"
// dialog and the report print the R judged, a framed element's bay and
// mean.
TEST(UsageRule, TheMinimumProtectionJudgesTheLayersOwnR) {
  using merulin::BuildSection;
  struct Case {
    const char* what;
    const char* usage;
    double rsi, rse, ru, du;
    std::vector<BuildSection> sections;
    double meanR;  // framed: RT - Rsi - Rse
    const char* printed;
    bool met;
  };
  const Case cases[] = {
      {"attic ceiling with Ru", "Oberste Geschossdecke", 0.10, 0.04, 0.20, 0, {{"Hauptaufbau", 1.0, 0.737, 300.0}}, 0,
       "R = 0,737 m²K/W", false},
      {"light wall with dU", "Außenwand", 0.13, 0.04, 0, 0.03, {{"Hauptaufbau", 1.0, 1.850, 60.0}}, 0,
       "R = 1,850 m²K/W", true},
      {"framed wall with dU", "Außenwand", 0.13, 0.04, 0, 0.10,
       {{"Gefach", 0.679, 1.7903846, 20.0}, {"Ständer", 0.321, 0.6653846, 70.0}}, 1.1538141,
       "Gefach „Gefach“: R = 1,790 m²K/W; im Mittel R = 1,154 m²K/W", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    merulin::ElementBuild build{c.sections};
    build.meanR = c.meanR;
    const double own = c.meanR > 0 ? c.meanR : c.sections.front().r;
    const double u = 1.0 / (c.rsi + c.rse + c.ru + own) + c.du;  // as the page shows it
    const merulin::Usage* usage = merulin::UsageOf("GERMANY", c.usage, "XY1");
    ASSERT_NE(usage, nullptr);
    EXPECT_EQ(merulin::JudgeByUsage(usage, true, u, c.rsi, c.rse, build),
              c.met ? merulin::kUsageMet : merulin::kUsageExceeded);
    EXPECT_EQ(merulin::JudgedResistanceText(usage, build, u, c.rsi, c.rse), c.printed);
    std::unique_ptr<CUValuesDlg> dlg = CUValuesDlg::ForCountry("GERMANY", 0, 1, "XY1", c.usage, c.rsi, c.rse);
    dlg->SetBuild(build);
    dlg->OnRadioNeubau();
    EXPECT_EQ(dlg->CheckUValue(u), c.met ? CUValuesDlg::kMet : CUValuesDlg::kExceeded);
    EXPECT_TRUE(dlg->m_strParagraphs.contains(QString::fromUtf8(c.printed))) << dlg->m_strParagraphs.toStdString();
  }
}

// One R, rounded once: the R judged and printed is the R every field
// prints ("%.3f" of the same value), at the three decimals' half.
TEST(UsageRule, TheRJudgedIsTheRTheFieldsPrint) {
  for (const double r : {1.7495, 1.74949999999999983302, 1.7505, 0.9995, 1.1994999999, 0.7365}) {
    SCOPED_TRACE(r);
    const QString field = QString::asprintf("%.3f", r).replace(',', '.');
    EXPECT_EQ(QString::fromStdString(merulin::ResistanceText(r)).replace(',', '.'), field);
    merulin::ElementBuild build{{{"Holz", 1.0, r, 60.0}}};
    const merulin::Usage* wall = merulin::UsageOf("GERMANY", "Außenwand", "AW1");
    EXPECT_EQ(merulin::JudgeByUsage(wall, true, 0.5, 0.13, 0.04, build) == merulin::kUsageMet,
              field.toDouble() >= 1.75);
  }
}

// The "…" dialog's limit field holds its limit whole: the framed
// element's "Gefach R ≥ 1,75 m²K/W, Mittel R ≥ 1,00 m²K/W" and every
// limit of every shipped usage of both countries, in either state.
TEST(UsageRule, TheLimitStandsWholeInItsField) {
  const merulin::ElementBuild framed{{{"Gefach", 0.8, 1.8, 20.0}, {"Ständer", 0.2, 0.7, 70.0}}, 1.2};
  for (const char* country : {"GERMANY", "AUSTRIA"})
    for (const merulin::Usage& usage : merulin::Usages(country))
      for (const int existing : {0, 1}) {
        SCOPED_TRACE(std::string(country) + " " + usage.name + (existing ? " Bestand" : " Neubau"));
        std::unique_ptr<CUValuesDlg> dlg =
            CUValuesDlg::ForCountry(country, existing, 1 - existing, usage.code, usage.name, 0.13, 0.04);
        dlg->SetBuild(framed);
        dlg->show();
        if (existing)
          dlg->OnRadioBestand();
        else
          dlg->OnRadioNeubau();
        QApplication::processEvents();
        auto* field = dlg->Control<QLineEdit>(1261);
        // The text's width and the field's frame and margins (2 px each
        // side at least).
        const int needed = field->fontMetrics().horizontalAdvance(field->text()) + 8;
        EXPECT_GE(field->width(), needed) << field->text().toStdString();
        EXPECT_GE(dlg->width(), field->geometry().right()) << field->text().toStdString();
      }
}

// The area mass as the rule's text prints it reads below 100 kg/m² exactly
// where the element was judged light: 99,6 kg/m² is not "100 kg/m² unter
// 100 kg/m²".
TEST(UsageRule, TheAreaMassPrintedAgreesWithTheRuleApplied) {
  const struct {
    double mass;
    const char* printed;
    bool light;
  } cases[] = {{99.6, "99,6", true}, {99.96, "99,96", true}, {99.4, "99", true}, {100.0, "100", false},
               {100.4, "100", false}, {31.2, "31", true}};
  const merulin::Usage* wall = merulin::UsageOf("GERMANY", "Außenwand", "AW1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mass);
    const merulin::ElementBuild build{{{"Holz", 1.0, 2.0, c.mass}}};
    EXPECT_EQ(merulin::AreaMassText(c.mass), c.printed);
    EXPECT_EQ(merulin::NewBuildingRuleOf(wall, build).kind == merulin::NewBuildingRule::kLight, c.light);
    const std::string text = merulin::NewBuildingRuleText(wall, build);
    const std::string said = std::string("flächenbezogene Masse ") + c.printed + " kg/m²";
    EXPECT_NE(text.find(said + (c.light ? " unter 100 kg/m²" : ", kein leichtes Bauteil")), std::string::npos)
        << text;
    EXPECT_NE(merulin::RequirementParagraphs(wall, true, build).find(said), std::string::npos);
  }
}

// An element one of whose layers stores no density (files from before ρ
// was required) has no known area mass: it is not held to the rule for
// light elements but to its usage's own R, and the rule's text and the
// "…" dialog say why, naming the layer.
TEST(UsageRule, AnElementWithoutDensityIsJudgedByItsUsagesOwnR) {
  merulin::ElementBuild build;
  merulin::BuildSection masonry{"Hauptaufbau", 1.0, 1.40, 0.0};
  masonry.layerWithoutDensity = 2;
  build.sections = {masonry};
  const merulin::Usage* wall = merulin::UsageOf("GERMANY", "Außenwand", "AW1");
  const double u = 1.0 / (0.13 + 0.04 + 1.40);
  EXPECT_EQ(merulin::JudgeByUsage(wall, true, u, 0.13, 0.04, build), merulin::kUsageMet);
  EXPECT_EQ(merulin::NewBuildingRuleOf(wall, build).kind, merulin::NewBuildingRule::kUsage);
  const std::string why = "flächenbezogene Masse nicht bestimmbar: Schicht 2 ohne Rohdichte";
  EXPECT_EQ(merulin::UnknownAreaMassText(build), why);
  EXPECT_NE(merulin::NewBuildingRuleText(wall, build).find(why), std::string::npos)
      << merulin::NewBuildingRuleText(wall, build);
  EXPECT_EQ(merulin::NewBuildingRuleText(wall, build).find("0 kg/m²"), std::string::npos);
  std::unique_ptr<CUValuesDlg> dlg = CUValuesDlg::ForCountry("GERMANY", 0, 1, "AW1", "Außenwand", 0.13, 0.04);
  dlg->SetBuild(build);
  dlg->OnRadioNeubau();
  EXPECT_EQ(dlg->Control<QLineEdit>(1261)->text().toStdString(), "R ≥ 1,20 m²K/W");
  EXPECT_TRUE(dlg->m_strParagraphs.contains(QString::fromStdString(why))) << dlg->m_strParagraphs.toStdString();
  EXPECT_EQ(dlg->CheckUValue(u), CUValuesDlg::kMet);
}

// An older element that stores no usage belongs to a catalogue whose
// country is recorded with it, or told by its other elements' usages:
// where that is the other country, its short name is read in that country
// and the usage found there is judged through the counterpart table; in a
// catalogue of this country the letters are read here. A catalogue that
// does not record its country has it assumed, and the note says so and
// names the country the letters were read in: the table's row of a
// catalogue telling no country ("Trenndecke" for a DE ceiling under
// Austria) asserted that guess as if it were known.
TEST(UsageGuess, AnElementWithoutAUsageIsGuessedInItsCataloguesCountry) {
  EXPECT_EQ(merulin::CountryOfStoredUsages({"Oberste Geschossdecke", "Außenwand", ""}), "GERMANY");
  EXPECT_EQ(merulin::CountryOfStoredUsages({"Decke zwischen Wohn- oder Betriebseinheiten"}), "AUSTRIA");
  EXPECT_EQ(merulin::CountryOfStoredUsages({"Außenwand", "Wand gegen unbeheizt"}), "");  // in both countries
  EXPECT_EQ(merulin::CountryOfStoredUsages({"Innenwand", "Trennwand"}), "");
  const struct {
    const char* catalogue;
    bool recorded;  // recorded with the catalogue, else assumed
    const char* judgedIn;
    const char* shortName;
    const char* usage;
    const char* note;  // the note's end after the usage's text
  } cases[] = {
      {"GERMANY", true, "AUSTRIA", "DE9", "Decke gegen Dachraum",
       " (Katalog Deutschland), beurteilt als Decke gegen Dachraum (durchlüftet oder ungedämmt)"},
      {"GERMANY", true, "AUSTRIA", "ZW1", "Innenwand", nullptr},  // no counterpart: the stand-in
      {"GERMANY", true, "GERMANY", "DE9", "Oberste Geschossdecke", ""},
      {"AUSTRIA", true, "GERMANY", "DE9", "Geschossdecke",
       " (Katalog Österreich), beurteilt als Decke zwischen beheizten Geschossen"},
      {"AUSTRIA", true, "GERMANY", "IW1", "Wand gegen unbeheizt", nullptr},
      // Told by the elements' usages, not recorded: assumed, and said.
      {"GERMANY", false, "AUSTRIA", "DE9", "Decke gegen Dachraum",
       " (Land des Katalogs nicht gespeichert, angenommen: Deutschland), beurteilt als Decke gegen Dachraum "
       "(durchlüftet oder ungedämmt)"},
      // Telling nothing: read here, and said so.
      {"", false, "AUSTRIA", "DE9", "Trenndecke", " (Land des Katalogs nicht gespeichert, angenommen: Österreich)"},
      {"", false, "GERMANY", "DE9", "Oberste Geschossdecke",
       " (Land des Katalogs nicht gespeichert, angenommen: Deutschland)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.catalogue) + (c.recorded ? " catalogue, " : " catalogue assumed, ") + c.shortName +
                 " in " + c.judgedIn);
    merulin::SetCatalogueCountry(c.catalogue, c.recorded);
    for (const char* stored : {"", "ceiling"}) {
      const merulin::Usage* usage = merulin::UsageOf(c.judgedIn, stored, c.shortName);
      ASSERT_NE(usage, nullptr);
      EXPECT_STREQ(usage->name, c.usage);
    }
    if (c.note == nullptr) continue;
    const std::string note = merulin::AssumedUsageNote(c.judgedIn, "", c.shortName);
    const std::string head = "Verwendung aus dem Kurznamen angenommen: ";
    EXPECT_EQ(note.rfind(head, 0), 0u) << note;
    EXPECT_TRUE(note.size() >= std::string(c.note).size() &&
                note.compare(note.size() - std::string(c.note).size(), std::string::npos, c.note) == 0)
        << note;
  }
  merulin::SetCatalogueCountry("");
}

// Every limit of every shipped usage of both countries, in either
// building state, is given with its unit.
TEST_P(UsageTable, EveryLimitIsGivenWithItsUnit) {
  for (const merulin::Usage& usage : merulin::Usages(GetParam().country)) {
    for (const int newBuilding : {0, 1}) {
      std::unique_ptr<CUValuesDlg> dlg =
          CUValuesDlg::ForCountry(GetParam().country, 1 - newBuilding, newBuilding, usage.code, usage.name, 0.13, 0.04);
      if (newBuilding) dlg->OnRadioNeubau(); else dlg->OnRadioBestand();
      const std::string limit = dlg->Control<QLineEdit>(1261)->text().toStdString();
      if (!merulin::HasRequirement(&usage, newBuilding != 0)) continue;
      SCOPED_TRACE(std::string(usage.name) + (newBuilding ? " Neubau" : " Bestand"));
      EXPECT_TRUE(limit.size() > 5 && (limit.find("W/m²K") != std::string::npos || limit.find("m²K/W") != std::string::npos))
          << limit;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Countries, UsageTable,
                         ::testing::Values(Case{"GERMANY", "D", &kGermany}, Case{"AUSTRIA", "A", &kAustria}),
                         [](const auto& info) { return std::string(info.param.country); });

}  // namespace
