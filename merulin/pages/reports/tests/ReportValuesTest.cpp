// The report page's value rules: usages by country, their factors, typed
// numbers and formulas, the rest investment and the climate values.
#include <gtest/gtest.h>

#include <cmath>

#include "reports/ReportValues.h"

namespace {

using namespace merulin::report;

// The client's name as written: "Vorname Nachname" from the address
// book's list form and the last name stored with it; any other form, and
// a name stored without a last name, as it stands.
TEST(ReportValues, TheClientsNameAsWritten) {
  const struct {
    const char* listed;
    const char* last;
    const char* written;
  } cases[] = {{"Muster, Hanna", "Muster", "Hanna Muster"},
               {"Lind-Muster, Hanna Maria", "Lind-Muster", "Hanna Maria Lind-Muster"},
               {"van der Berg, Jan", "van der Berg", "Jan van der Berg"},
               {"Muster, Hanna", "", "Muster, Hanna"},
               {"Bauamt Ulm, Abteilung Hochbau", "", "Bauamt Ulm, Abteilung Hochbau"},
               {"Wohnbau Süd eG", "", "Wohnbau Süd eG"},
               {"Muster,", "Muster", "Muster"},
               {"Muster", "Muster", "Muster"},
               {"Bau & Plan GmbH", "", "Bau & Plan GmbH"},
               {"Bau, Plan und Partner", "Muster", "Bau, Plan und Partner"},
               {"  Muster ,  Hanna ", "Muster", "Hanna Muster"},
               {"", "", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(WrittenName(QString::fromUtf8(c.listed), QString::fromUtf8(c.last)).toStdString(), c.written) << c.listed;
}

// A typed number read one way: comma and point alike as the decimal mark,
// the other one, or one that occurs more than once, marking thousands in
// groups of three; no more decimals than the field keeps; nothing for any
// other text.
TEST(ReportValues, ATypedNumberIsReadOneWay) {
  const double no = std::nan("");
  const struct {
    const char* typed;
    int decimals;
    double value;
  } cases[] = {{"12,5", 2, 12.5},       {"12.5", 2, 12.5},        {"1.000,5", 2, 1000.5},   {"1,000.5", 2, 1000.5},
               {"-0,5", 2, -0.5},       {"+3", 2, 3},             {" 7,25 ", 2, 7.25},      {",5", 2, 0.5},
               {"12,", 2, 12},          {"1.000.000", 2, 1e6},    {"1.234.567,89", 2, 1234567.89},
               {"1.000", 3, 1},         {"1.000", 2, no},         {"12,345", 2, no},        {"0,085", 3, 0.085},
               {"abc", 2, no},          {"12,5abc", 2, no},       {"1e400", 2, no},         {"", 2, no},
               {",", 2, no},            {"-", 2, no},             {"1.2.3", 2, no},         {"1.00,5", 2, no},
               {"1,5.000", 2, no},      {"12,5,0", 2, no},        {"1 000", 2, no},         {"- 5", 2, no},
               {"999999999999", 2, 999999999999.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::optional<double> read = ReadNumber(QString::fromUtf8(c.typed), c.decimals);
    if (std::isnan(c.value)) {
      EXPECT_FALSE(read.has_value()) << *read;
    } else {
      ASSERT_TRUE(read.has_value());
      EXPECT_DOUBLE_EQ(*read, c.value);
    }
  }
}

// A formula reads each of its numbers as a typed number is read, with the
// field's decimals, and keeps the evaluator's own syntax around them; one
// that does not compute, or holds a number that does not read, is nothing
// and says why.
TEST(ReportValues, AFormulaReadsItsNumbersAsTypedNumbersAre) {
  const double no = std::nan("");
  const struct {
    const char* typed;
    int decimals;
    double value;
    const char* why;  // a part of the reason given for nothing
  } cases[] = {{"=1.000*12", 2, no, "„1.000“ wurde mit Dezimalpunkt gelesen"},  // as "1.000" alone is
               {"=1.000*12", 3, 12, ""},
               {"=1.000,00*12", 2, 12000, ""},
               {"=1.500,50+200", 2, 1700.5, ""},
               {"= 7,5 - 2", 2, 5.5, ""},
               {"=(2+3)*1,5", 2, 7.5, ""},
               {"=-2,5", 2, -2.5, ""},
               {"=1,5e3", 2, 1500, ""},
               {" =1.234.567,89/1", 2, 1234567.89, ""},
               {"=1500*", 2, no, "die Formel lässt sich nicht ausrechnen"},
               {"=", 2, no, "die Formel lässt sich nicht ausrechnen"},
               {"=10/0", 2, no, "die Formel lässt sich nicht ausrechnen"},
               {"=2*x", 2, no, "die Formel lässt sich nicht ausrechnen"},
               {"=12,345*2", 2, no, "in der Formel ist „12,345“ keine Zahl mit höchstens 2 Nachkommastellen"},
               {"=10.000+1", 2, no, "mit Dezimalpunkt gelesen"},
               {"=1.2.3", 2, no, "„1.2.3“"},
               {"1500", 2, no, "keine Formel"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QString why = "unchanged";
    const std::optional<double> read = ReadFormula(QString::fromUtf8(c.typed), c.decimals, &why);
    if (std::isnan(c.value)) {
      EXPECT_FALSE(read.has_value()) << *read;
      EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
    } else {
      ASSERT_TRUE(read.has_value()) << why.toStdString();
      EXPECT_DOUBLE_EQ(*read, c.value);
      EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
  }
}

// "10.000" in a field of two decimals: read with a decimal point it is
// refused, and the advice says so and how ten thousand is typed.
TEST(ReportValues, APointBeforeThreeDigitsMayMeanThousands) {
  EXPECT_FALSE(ReadNumber("10.000", 2).has_value());
  ASSERT_TRUE(MeantAsThousands("10.000", 2).has_value());
  EXPECT_DOUBLE_EQ(*MeantAsThousands("10.000", 2), 10000);
  EXPECT_EQ(ThousandsAdvice("10.000", 2).toStdString(),
            "„10.000“ wurde mit Dezimalpunkt gelesen, als 10,000 mit drei Nachkommastellen. Für 10000 geben Sie "
            "„10000“ oder „10.000,00“ ein.");
  for (const char* other : {"10,000", "10.00", "1.000.000", "10000", "1.000,5", "abc"})
    EXPECT_FALSE(MeantAsThousands(other, 2).has_value()) << other;
  EXPECT_FALSE(MeantAsThousands("10.000", 3).has_value());  // 10 in a field of three decimals
}

// The building types as "Katalogdaten" lists them, and the text of each
// key (none for an unknown one).
TEST(ReportValues, BuildingTypes) {
  const auto types = BuildingTypes();
  ASSERT_EQ(types.size(), 4u);
  EXPECT_EQ(types[0], std::make_pair(QString::fromUtf8("unsaniertes Gebäude"), QString("FGT82")));
  EXPECT_EQ(types[3], std::make_pair(QString("Neubau"), QString("FGT0")));
  EXPECT_EQ(BuildingTypeText("FGT75"), QString::fromUtf8("teilsaniertes Gebäude"));
  EXPECT_EQ(BuildingTypeText("fgt66"), QString::fromUtf8("saniertes Gebäude"));
  EXPECT_EQ(BuildingTypeText(""), "");
  EXPECT_EQ(BuildingTypeText("FGT1"), "");
}

TEST(ReportValues, UsagesAndFactors) {
  EXPECT_EQ(UsageRows("GERMANY").size(), 4u);
  EXPECT_EQ(UsageRows("AUSTRIA").size(), 10u);
  EXPECT_TRUE(UsageRows("SWITZERLAND").empty());
  EXPECT_EQ(UsageRows("AUSTRIA")[6].second, "FX_0_8_2");
  struct Case {
    const char* key;
    double factor;
  } cases[] = {{"FX_1_0", 1.0}, {"FX_0_8_2", 0.8}, {"FX_0_5_1", 0.5}, {"FX_0_9", 0.9}, {"AW1", 0.3}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(UsageFactor(c.key, 0.3), c.factor) << c.key;
  struct Type {
    const char* country;
    const char* type;
    const char* key;
  // Without a stored usage the short name's letters choose the country's
  // first usage of that code: Austria's IW the wall against the attic, its
  // DE the ceiling between units (both sides heated, no row).
  } types[] = {{"GERMANY", "AW", "FX_1_0"},   {"GERMANY", "DE", "FX_0_8"},   {"GERMANY", "DK", "FX_0_6"},
               {"GERMANY", "IW", "FX_0_5"},   {"AUSTRIA", "DE", ""},         {"AUSTRIA", "AE", "FX_0_8_2"},
               {"AUSTRIA", "FA", "FX_1_0"},   {"AUSTRIA", "IW", "FX_0_9"},   {"GERMANY", "TR1", "FX_0_5"},
               // No row, no usage: never the type itself, which a caller
               // would take for a key (and keep the factor it had).
               {"GERMANY", "XY", ""},         {"GERMANY", "ZD1", ""},        {"GERMANY", "ZW1", ""},
               {"GERMANY", "ZDE1", ""},       {"GERMANY", "aw1", "FX_1_0"},
               {"AUSTRIA", "ZW1", ""},        {"SWITZERLAND", "AW", ""}};
  for (const Type& t : types) EXPECT_EQ(UsageKeyOf(t.country, "", t.type), QString(t.key)) << t.country << t.type;
}

// A chosen usage is kept with its country and read back only there: the
// two countries' lists share keys with other rows ("FX_0_6").
TEST(ReportValues, AChosenUsageIsTheCountrys) {
  EXPECT_EQ(ChosenUsageText("GERMANY", "FX_0_6"), "GERMANY:FX_0_6");
  EXPECT_EQ(ChosenUsageText("GERMANY", ""), "");
  // A choice in one country leaves the other's alone; choosing again
  // replaces the country's own.
  const struct {
    const char* country;
    const char* key;
    const char* kept;
    const char* after;
  } choices[] = {{"AUSTRIA", "FX_0_7", "GERMANY:FX_0_6", "GERMANY:FX_0_6;AUSTRIA:FX_0_7"},
                 {"GERMANY", "FX_0_5", "GERMANY:FX_0_6;AUSTRIA:FX_0_7", "AUSTRIA:FX_0_7;GERMANY:FX_0_5"},
                 {"AUSTRIA", "", "GERMANY:FX_0_6;AUSTRIA:FX_0_7", "GERMANY:FX_0_6"},
                 {"GERMANY", "FX_1_0", "", "GERMANY:FX_1_0"}};
  for (const auto& c : choices)
    EXPECT_EQ(ChosenUsageText(c.country, c.key, c.kept), c.after) << c.country << " " << c.key << " " << c.kept;
  const struct {
    const char* country;
    const char* kept;
    const char* key;
  } cases[] = {{"GERMANY", "GERMANY:FX_0_6", "FX_0_6"}, {"AUSTRIA", "GERMANY:FX_0_6", ""},
               {"AUSTRIA", "AUSTRIA:FX_0_8_1", "FX_0_8_1"}, {"GERMANY", "FX_0_6", ""},
               {"GERMANY", "GERMANY:", ""}, {"", ":FX_1_0", ""}, {"GERMANY", "", ""},
               {"GERMANY", "AUSTRIA:FX_0_7;GERMANY:FX_0_6", "FX_0_6"},
               {"AUSTRIA", "AUSTRIA:FX_0_7;GERMANY:FX_0_6", "FX_0_7"}};
  for (const auto& c : cases)
    EXPECT_EQ(ChosenUsageKey(c.country, c.kept).toStdString(), c.key) << c.country << " " << c.kept;
}

TEST(ReportValues, RestInvestNeverNegative) {
  EXPECT_DOUBLE_EQ(RestInvest(1000, 1500), 0);
  EXPECT_DOUBLE_EQ(RestInvest(1500, 1000), 500);
  EXPECT_DOUBLE_EQ(RestInvest(1000, 1000), 0);
}

TEST(ReportValues, ClimateFromTenPartsElseDefaults) {
  const std::array<int, 10> defaults = {20, -10, 50, 80, 1440, 12, 12, 70, 70, 2160};
  EXPECT_EQ(ClimateValues(""), defaults);
  EXPECT_EQ(ClimateValues("1,2,3,4,5,6,7,8,9"), defaults);
  EXPECT_EQ(ClimateValues("1,2,3,4,5,6,7,8,9,10,11"), defaults);
  EXPECT_EQ(ClimateValues("20.75,-10.50,50,80,1440,12,12,70,70,2160"), defaults);
  const std::array<int, 10> mixed = {21, -5, 0, 80, 1440, 12, 12, 70, 70, 90};
  EXPECT_EQ(ClimateValues("21.9,-5.99,x,80,1440,12,12,70,70,90"), mixed);
}

}  // namespace
