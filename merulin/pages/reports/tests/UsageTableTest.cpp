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
     {"0.73 W/m²K", "R-Wert 1,2 m²K/W", 0, 0.7299}, false, 1.0, Flow::Horizontal},
    {"Außenwand gegen Erdreich", "wall", "AE", {"0,4 - 0,5 W/m²K", "Außenwände gegen Erdreich", 0.4, 0.5},
     {"0.75 W/m²K", "R-Wert 1,2 m²K/W", 0, 0.7519}, false, 0.6, Flow::Horizontal},
    {"Wand gegen unbeheizt", "wall", "IW", {"0,5 W/m²K", "an unbeheizte Räume grenzen", 0, 0.5},
     {"0.68 W/m²K", "R-Wert 1,2 m²K/W", 0, 0.6849}, false, 0.5, Flow::Horizontal},
    {"Wand gegen Treppenraum", "wall", "TR", {"0,5 W/m²K", "an unbeheizte Räume grenzen", 0, 0.5},
     {"1.96 - 3.03 W/m²K", "Treppenraumwände", 1.9608, 3.0303}, false, 0.5, Flow::Horizontal},
    {"Innenwand", "wall", "ZW", kNoLimit, kNoLimit, true, 0, Flow::Horizontal},
    {"Steildach", "roof", "DA", {"0,25 - 0,3 W/m²K", "Steildächer", 0.25, 0.3},
     {"0.75 W/m²K", "Dächer nach oben", 0, 0.7463}, false, 1.0, Flow::Upward},
    {"Flachdach", "roof", "DA", {"0,25 - 0,3 W/m²K", "Flachdächer", 0.25, 0.3},
     {"0.75 W/m²K", "Dächer nach oben", 0, 0.7463}, false, 1.0, Flow::Upward},
    {"Oberste Geschossdecke", "ceiling", "DE", {"0,3", "nicht ausgebauten Dachräumen", 0, 0.3},
     {"0.91 W/m²K", "R-Wert 0,90 m²K/W", 0, 0.9091}, false, 0.8, Flow::Upward},
    {"Kellerdecke", "ceiling", "DK", {"0,4 - 0,5 W/m²K", "Kaltseite", 0.4, 0.5},
     {"0.81 W/m²K", "Kellerdecken", 0, 0.8065}, false, 0.6, Flow::Downward},
    {"Bodenplatte", "ceiling", "FB", {"0,5 W/m²K", "an Erdreich grenzen", 0, 0.5},
     {"0.93 W/m²K", "an das Erdreich grenzen", 0, 0.9346}, false, 0.6, Flow::Downward},
    {"Decke gegen Außenluft", "ceiling", "FA", {"0,35 - 0,45 W/m²K", "Außenwände gegen die Außenluft", 0.35, 0.45},
     {"0.51 W/m²K", "R-Wert 1,75 m²K/W", 0, 0.5102}, false, 0.6, Flow::Downward},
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
      {"GERMANY", "", "Wand 1", nullptr},              {"GERMANY", "Grenzwand", "XY1", nullptr},
      {"AUSTRIA", "", "IW3", "Wand gegen Dachraum"},  {"AUSTRIA", "", "DE1", "Trenndecke"},
      {"AUSTRIA", "", "AW2", "Außenwand"},            {"AUSTRIA", "Außenwand gegen Erdreich", "ZW1", nullptr},
      // A catalogue of the other country: what is heated on both sides
      // there stays so here, whatever the short name's letters say.
      {"GERMANY", "Trennwand", "IW1", "Innenwand"},
      {"GERMANY", "Decke zwischen Wohn- oder Betriebseinheiten", "DE1", "Geschossdecke"},
      {"AUSTRIA", "Innenwand", "IW1", "Trennwand"},
      {"AUSTRIA", "Geschossdecke", "ZD1", "Trenndecke"},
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
    }
  }
  EXPECT_TRUE(merulin::Usages("SWITZERLAND").empty());
  EXPECT_EQ(merulin::UsageOf("SWITZERLAND", "Außenwand", "AW1"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Countries, UsageTable,
                         ::testing::Values(Case{"GERMANY", "D", &kGermany}, Case{"AUSTRIA", "A", &kAustria}),
                         [](const auto& info) { return std::string(info.param.country); });

}  // namespace
