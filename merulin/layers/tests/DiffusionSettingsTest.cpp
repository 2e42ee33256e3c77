/*
 * Tests the text form of the diffusion conditions, ten values separated by commas, where an empty
 * text stands for the standard conditions. The cases cover writing and splitting, and then three
 * ways of reading: read gives reals with whole durations, readIntegers cuts every part to an
 * integer, and readListEntries accepts temperatures and humidities only if they are entries of the
 * dialog's lists. The last tests cover those lists and a process locale with a decimal comma.
 */
#include "layers/DiffusionSettings.h"

#include <gtest/gtest.h>

#include "testsupport/Locale.h"

#include <clocale>
#include <cstdlib>
#include <locale>
#include <ostream>
#include <string>

using merulin::DiffusionSettings;

namespace {

// The order is inside and outside temperature, inside and outside humidity and duration, first for
// winter and then for summer. Durations carry no decimals.
const char* const kStandardText = "20.00,-10.00,50.00,80.00,1440,12.00,12.00,70.00,70.00,2160";

void expectStandard(const DiffusionSettings& s) {
  EXPECT_TRUE(s.isStandard());
  EXPECT_EQ(s.insideTemperatureWinter, 20.0);
  EXPECT_EQ(s.outsideTemperatureWinter, -10.0);
  EXPECT_EQ(s.insideRelativeHumidityWinter, 50.0);
  EXPECT_EQ(s.outsideRelativeHumidityWinter, 80.0);
  EXPECT_EQ(s.durationWinter, 1440);
  EXPECT_EQ(s.insideTemperatureSummer, 12.0);
  EXPECT_EQ(s.outsideTemperatureSummer, 12.0);
  EXPECT_EQ(s.insideRelativeHumiditySummer, 70.0);
  EXPECT_EQ(s.outsideRelativeHumiditySummer, 70.0);
  EXPECT_EQ(s.durationSummer, 2160);
}

TEST(DiffusionSettings, StandardConditionsAreTheEmptyText) {
  EXPECT_EQ(DiffusionSettings().format(), "");
  // Unlike format, formatAll writes the ten values even when they are the standard ones.
  EXPECT_EQ(DiffusionSettings().formatAll(), kStandardText);
  // Their formatted form read back is stored as the empty text again.
  EXPECT_EQ(DiffusionSettings::read(kStandardText).format(), "");
  expectStandard(DiffusionSettings::read(""));
}

TEST(DiffusionSettings, OneChangedValueWritesAllTen) {
  DiffusionSettings s;
  s.durationWinter = 1441;
  EXPECT_EQ(s.format(), "20.00,-10.00,50.00,80.00,1441,12.00,12.00,70.00,70.00,2160");
  s = DiffusionSettings();
  // The value differs from 12 by about 8e-14 of its size. It still prints as 12.00, so the text
  // written equals the standard text although the settings do not count as standard.
  s.outsideTemperatureSummer = 12.000000000001;  // beyond the relative tolerance
  EXPECT_FALSE(s.isStandard());
  EXPECT_EQ(s.format(), kStandardText);
}

TEST(DiffusionSettings, SplitTrimsAndDropsAnEmptyLastPart) {
  // Only an empty part at the very end is dropped; one in the middle stays, as the next line
  // shows, so that later values keep their positions.
  EXPECT_EQ(DiffusionSettings::split(" a , b,c ,"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(DiffusionSettings::split("a,,b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(DiffusionSettings::split("").empty());
  EXPECT_TRUE(DiffusionSettings::split("  ").empty());
}

struct CountCase {
  const char* text;
  // True when the text is not usable and the standard conditions are expected in its place.
  bool standard;
};

// GoogleTest finds this overload by its parameter type and prints the text of a case instead of
// its raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class DiffusionSettingsParts : public ::testing::TestWithParam<CountCase> {};

// Only exactly ten parts are used; a trailing comma does not add a part.
TEST_P(DiffusionSettingsParts, ExactlyTenParts) {
  const CountCase& c = GetParam();
  const DiffusionSettings s = DiffusionSettings::read(c.text);
  EXPECT_EQ(s.isStandard(), c.standard);
  // The fifth part is the winter duration, 100 in the usable texts and 1440 in the standard. It
  // shows which of the two was taken, here and at index 4 below.
  EXPECT_EQ(s.durationWinter, c.standard ? 1440 : 100);
  const std::array<int, 10> values = DiffusionSettings::readIntegers(c.text);
  EXPECT_EQ(values[4], c.standard ? 1440 : 100);
}

// One trailing comma is harmless, but two leave an empty eleventh part, so the standard applies. A
// lone comma leaves a single empty part and has the same result.
INSTANTIATE_TEST_SUITE_P(
    Table, DiffusionSettingsParts,
    ::testing::Values(CountCase{"1,2,3,4,100,6,7,8,9,10", false},
                      CountCase{"1,2,3,4,100,6,7,8,9,10,", false},
                      CountCase{" 1 , 2,3,4,100 ,6,7,8,9,10 , ", false},
                      CountCase{"1,2,3,4,100,6,7,8,9", true},
                      CountCase{"1,2,3,4,100,6,7,8,9,10,11", true},
                      CountCase{"1,2,3,4,100,6,7,8,9,10,,", true}, CountCase{"", true},
                      CountCase{",", true}));

TEST(DiffusionSettings, ElementViewReadsRealsAndIntegers) {
  // A part that is no number becomes 0 by itself and does not discard the other nine. The duration
  // 2000.9 is cut to 2000.
  const DiffusionSettings s =
      DiffusionSettings::read("21.50,-5.25,55.00,85.00,1000,x,13.00,65.00,75.00,2000.9");
  EXPECT_EQ(s.insideTemperatureWinter, 21.5);
  EXPECT_EQ(s.outsideTemperatureWinter, -5.25);
  EXPECT_EQ(s.insideRelativeHumidityWinter, 55.0);
  EXPECT_EQ(s.outsideRelativeHumidityWinter, 85.0);
  EXPECT_EQ(s.durationWinter, 1000);
  EXPECT_EQ(s.insideTemperatureSummer, 0.0);  // not a number
  EXPECT_EQ(s.outsideTemperatureSummer, 13.0);
  EXPECT_EQ(s.insideRelativeHumiditySummer, 65.0);
  EXPECT_EQ(s.outsideRelativeHumiditySummer, 75.0);
  EXPECT_EQ(s.durationSummer, 2000);
}

// Decimals are cut off and not rounded, so 12.99 gives 12. "abc" gives 0, while an empty text
// gives the standard values and not zeros.
TEST(DiffusionSettings, ReportReadsEveryPartAsInteger) {
  EXPECT_EQ(DiffusionSettings::readIntegers("21.50,-10.00,50.00,80.00,1441,12.99,12.00,70.00,"
                                            "70.00,abc"),
            (std::array<int, 10>{21, -10, 50, 80, 1441, 12, 12, 70, 70, 0}));
  EXPECT_EQ(DiffusionSettings::readIntegers(""),
            (std::array<int, 10>{20, -10, 50, 80, 1440, 12, 12, 70, 70, 2160}));
}

TEST(DiffusionSettings, DialogMatchesListEntriesAsText) {
  // 21.5 and 21.50 are no entries of the warm-side list (whole degrees), 95
  // is none of the condensation warm-side humidity (10 to 90); the value
  // that is no number shows 0 as a duration.
  const DiffusionSettings s = DiffusionSettings::readListEntries(
      "21.50,-12.00,95.00,100.00,abc,21.5,-50.00,100.00,10.00,5000");
  EXPECT_EQ(s.insideTemperatureWinter, 20.0);
  EXPECT_EQ(s.outsideTemperatureWinter, -12.0);
  EXPECT_EQ(s.insideRelativeHumidityWinter, 50.0);
  EXPECT_EQ(s.outsideRelativeHumidityWinter, 100.0);
  EXPECT_EQ(s.durationWinter, 0);
  EXPECT_EQ(s.insideTemperatureSummer, 12.0);
  EXPECT_EQ(s.outsideTemperatureSummer, -50.0);
  EXPECT_EQ(s.insideRelativeHumiditySummer, 100.0);
  EXPECT_EQ(s.outsideRelativeHumiditySummer, 10.0);
  EXPECT_EQ(s.durationSummer, 5000);
  // With the wrong number of parts nothing is matched, and the whole standard applies.
  expectStandard(DiffusionSettings::readListEntries("1,2,3"));
}

// The argument is the position of the value in the text, counted from 0. Whole degrees from 0 to
// 60 make 61 entries, as both ends count.
TEST(DiffusionSettings, ListEntries) {
  const auto warm = DiffusionSettings::listEntries(0);
  ASSERT_EQ(warm.size(), 61u);
  EXPECT_EQ(warm.front(), "0.00");
  EXPECT_EQ(warm.back(), "60.00");
  const auto cold = DiffusionSettings::listEntries(1);
  ASSERT_EQ(cold.size(), 111u);
  EXPECT_EQ(cold.front(), "-50.00");
  EXPECT_EQ(DiffusionSettings::listEntries(2).back(), "90.00");
  EXPECT_EQ(DiffusionSettings::listEntries(3).back(), "100.00");
  EXPECT_EQ(DiffusionSettings::listEntries(7).front(), "10.00");
  // Positions 4 and 9 are the two durations, which have no list.
  EXPECT_TRUE(DiffusionSettings::listEntries(4).empty());
  EXPECT_TRUE(DiffusionSettings::listEntries(9).empty());
}

// A process locale with a decimal comma changes neither the text written
// nor what is read.
TEST(DiffusionSettings, CLocaleUnderGermanProcessLocale) {
  testsupport::LocaleSwitch german;
  german.Enter("de_DE.UTF-8");
  // A fatal failure or a skip inside Enter returns only from Enter, so the test has to stop here
  // itself.
  if (HasFailure() || IsSkipped()) return;
  DiffusionSettings s;
  s.insideTemperatureWinter = 21.5;
  s.outsideTemperatureWinter = -12.25;
  const std::string text = s.format();
  const DiffusionSettings back = DiffusionSettings::read(text);
  // Writing and reading are both done by now, so the former locale can return before the checks
  // run and print.
  german.Restore();
  EXPECT_EQ(text, "21.50,-12.25,50.00,80.00,1440,12.00,12.00,70.00,70.00,2160");
  EXPECT_EQ(back.insideTemperatureWinter, 21.5);
  EXPECT_EQ(back.outsideTemperatureWinter, -12.25);
}

}  // namespace
