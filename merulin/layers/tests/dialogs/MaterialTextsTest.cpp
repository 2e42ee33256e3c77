// The material list's texts: order, numbering, sources, images, search.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "layers/MaterialTexts.h"

namespace {

using namespace merulin;

// Calls the functions that order and compose material texts directly, with no dialog involved.
// CompareMaterialTexts is judged by the sign of its result and by whether sorting with it gives
// one fixed order, the other functions by pairs of input and expected result. The tests share no
// state, so their order does not matter.
TEST(MaterialTexts, NumberedFirstByNumbersThenTextsAndAStrictWeakOrder) {
  // The expected order; every permutation sorts into it.
  // "1#m" and "1 Putze" count as numbered with one level ("1" and any one
  // character).
  const std::vector<std::string> ordered{"1 Putze",     "1#m",        "1.2 Mörtel",       "1.2.9 B",
                                         "1.2.10 A",    "1.9 z",      "1!10 c",           "2.1.04. Kalkputz",
                                         "12 Kalkputz", "Beton",      "beton"};
  std::vector<std::string> shuffled = ordered;
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // std::sort requires a strict weak order; a cycle such as a < b < c < a would make its
    // behaviour undefined. It is also not stable, so two different texts that compared equal could
    // end up in either order and fail the comparison below.
    std::sort(shuffled.begin(), shuffled.end(),
              [](const std::string& l, const std::string& r) { return CompareMaterialTexts(l, r) < 0; });
    ASSERT_EQ(shuffled, ordered) << round;
  }
  // The three texts that made a cycle with a plain fallback.
  EXPECT_LT(CompareMaterialTexts("1.9 z", "1!10 c"), 0);
  EXPECT_GT(CompareMaterialTexts("1!10 c", "1#m"), 0);
  EXPECT_GT(CompareMaterialTexts("1.9 z", "1#m"), 0);
  EXPECT_EQ(CompareMaterialTexts("1.2.9 B", "1.2.9 B"), 0);
  // Numbers too long for a number still order.
  EXPECT_LT(CompareMaterialTexts("1.2.3 x", "99999999999999999999999.1.1 y"), 0);
}

TEST(MaterialTexts, StripNumberingAndRowTexts) {
  // The prefix goes only where it has three levels: "1.2.3 Name" loses it, while "1.2 Name" and
  // "12 Kalkputz" stay whole. A tab ends the number as well as a space.
  const std::pair<const char*, const char*> cases[] = {
      {"2.1.04. Kalkputz", "Kalkputz"}, {"1.2.3 Name", "Name"}, {"12 Kalkputz", "12 Kalkputz"},
      {"1.2 Name", "1.2 Name"},         {"Beton", "Beton"},     {"1.2.3\tGips", "Gips"}};
  for (const auto& [text, stripped] : cases) EXPECT_EQ(StripNumbering(text), stripped) << text;
  EXPECT_EQ(MaterialText("2.1.04.", "Kalkputz"), "2.1.04. Kalkputz");
  EXPECT_EQ(MaterialText("", "Kalkputz"), "Kalkputz");
}

TEST(MaterialTexts, SourcesAndImages) {
  EXPECT_EQ(SourceText("common"), "Sonstige");
  EXPECT_EQ(SourceText("UserDefined"), "Benutzerdefiniert");
  EXPECT_EQ(SourceText("DIN 4108-4:2007-06"), "DIN 4108-4:2007-06");
  struct Case {
    bool shipped;
    const char* source;
    int image;
  };
  // The shipped flag outweighs the source: "MASEA" gives 5 when shipped and 3 when not.
  const Case cases[] = {{true, "DIN 4108-4:2007-06", 2}, {true, "en iso 6946:2008-04", 2}, {true, "EN 12524:2000-07", 2},
                        {true, "MASEA", 5},              {true, "Hersteller", 4},          {false, "MASEA", 3},
                        {false, "USERDEFINED", 3}};
  for (const Case& c : cases) EXPECT_EQ(MaterialImage(c.shipped, c.source), c.image) << c.source;
}

TEST(MaterialTexts, KeywordUpperCasedAsUnicode) {
  // The keyword need not occur whole: "Dämmplatte" shares only "DÄMM" with "DÄMMUNG".
  EXPECT_TRUE(MatchesKeyword(QString::fromUtf8("Dämmplatte"), QString::fromUtf8("DÄMMUNG")));
  EXPECT_TRUE(MatchesKeyword(QString::fromUtf8("Holzfaserdämmung"), QString::fromUtf8("dämmung")));
  EXPECT_TRUE(MatchesKeyword(QString::fromUtf8("Kalkputz"), "putz"));
  EXPECT_FALSE(MatchesKeyword(QString::fromUtf8("Kalkputz"), QString::fromUtf8("DÄMMUNG")));
  EXPECT_FALSE(MatchesKeyword(QString::fromUtf8("Dampfbremse"), QString::fromUtf8("DÄMMSTOFF")));
}

}  // namespace
