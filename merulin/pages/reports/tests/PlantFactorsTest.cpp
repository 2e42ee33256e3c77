// The compiled plant catalogue and "Kennzahlen Anlage".
#include <QLineEdit>

#include "ReportsTestSupport.h"
#include "reports/CPlantFactorsDlg.h"
#include "reports/PlantFactors.h"

namespace {

using namespace merulin::plant;

// Keys are found in either case. An unknown one is no error: its figures are all zero and its text
// is the key itself, as the last row shows.
TEST(PlantFactors, FiguresUnitsAndTextsByKey) {
  struct Case {
    const char* system;
    double primary, final, co2, heat;
    const char* text;
  } cases[] = {
      {"GAS_BRENNWERT", 1.1, 1.18, 254.1, 10.0, "Brennwertkessel (neu)"},
      {"gas_brennwert", 1.1, 1.18, 254.1, 10.0, "Brennwertkessel (neu)"},
      {"POWER_IDEAL", 2.7, 1.0, 682.6, 1.0, "< Ideale Heizungsanlage >"},
      {"WOOD_BOILER", 0.2, 2.4, 20.8, 5.0, "Biomasse-Kessel"},
      {"DISTRICTHEAT_FOSSIL", 1.3, 1.61, 205.1, 1.0, "Fernwärme aus fossilen Energieträgern (HKW)"},
      {"SOLAR_THERMIE", 0, 0, 0, 0, "SOLAR_THERMIE"},
  };
  for (const Case& c : cases) {
    const Figures f = FiguresOf(c.system);
    EXPECT_DOUBLE_EQ(f.primary, c.primary) << c.system;
    EXPECT_DOUBLE_EQ(f.final, c.final) << c.system;
    EXPECT_DOUBLE_EQ(f.co2, c.co2) << c.system;
    EXPECT_DOUBLE_EQ(f.heatValue, c.heat) << c.system;
    EXPECT_EQ(SystemTypeText(c.system), QString::fromUtf8(c.text));
  }
  QString price, energy;
  // The units come back through the two arguments and the result tells whether the source is
  // known.
  ASSERT_TRUE(UnitsOf("gas", price, energy));
  EXPECT_EQ(price, QString::fromUtf8("EUR/m³"));
  EXPECT_EQ(energy, QString::fromUtf8("m³"));
  EXPECT_FALSE(UnitsOf("SOLAR", price, energy));
}

// The lists of the sources together must be as long as the whole catalogue, so a system that
// belongs to no source shows as a shortfall in the total.
TEST(PlantFactors, EverySourceListsItsSystemsIdealFirst) {
  std::size_t total = 0;
  for (const EnergySource& s : EnergySources()) {
    // The key is passed in lower case on purpose, while the system keys in the answer keep the
    // source's own spelling.
    const auto rows = HeatingSystemsOf(QString::fromLatin1(s.key).toLower());
    ASSERT_FALSE(rows.empty()) << s.key;
    EXPECT_EQ(rows.front().first, "< Ideale Heizungsanlage >");
    EXPECT_EQ(rows.front().second, QString(s.key) + "_IDEAL");
    total += rows.size();
  }
  EXPECT_EQ(EnergySources().size(), 7u);
  EXPECT_EQ(total, HeatingSystems().size());
  EXPECT_EQ(HeatingSystemsOf("GAS").size(), 6u);
  EXPECT_TRUE(HeatingSystemsOf("SOLAR").empty());
}

// The fields do not follow the order of the arguments: 1064 shows the second, 1065 the first and
// 1066 the third, each filled up to two decimals, as 682.6 to 682.60.
TEST(PlantFactors, DialogShowsTwoDecimals) {
  CPlantFactorsDlg dlg(2.7, 1.0, 682.6);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Kennzahlen Anlage");
  EXPECT_EQ(reportstest::Child<QLineEdit>(dlg, "1064")->text(), "1.00");
  EXPECT_EQ(reportstest::Child<QLineEdit>(dlg, "1065")->text(), "2.70");
  EXPECT_EQ(reportstest::Child<QLineEdit>(dlg, "1066")->text(), "682.60");
  EXPECT_TRUE(reportstest::Child<QLineEdit>(dlg, "1066")->isReadOnly());
  reportstest::Screenshot(dlg, "plant-factors.png");
  reportstest::Click(dlg, "1");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

}  // namespace
