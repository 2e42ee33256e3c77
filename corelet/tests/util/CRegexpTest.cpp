#include "corelet/CRegexp.h"

#include <gtest/gtest.h>

#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"

#include <ostream>
#include <string>

using zel::CRegexp;

namespace {

struct RegexCase {
  const char* pattern;
  int flags;
  const char* text;
  bool match;
  std::vector<std::string> groups;  // from group 1 on
};

void PrintTo(const RegexCase& c, std::ostream* os) { *os << c.pattern << " flags " << c.flags << " on " << c.text; }

class CoreletRegexTable : public ::testing::TestWithParam<RegexCase> {};

TEST_P(CoreletRegexTable, MatchAndGroups) {
  const RegexCase& c = GetParam();
  CRegexp re(c.pattern, c.flags);
  ASSERT_TRUE(re.IsValid()) << c.pattern;
  EXPECT_EQ(re.Match(c.text), c.match) << c.pattern << " / " << c.text;
  for (std::size_t i = 0; i < c.groups.size(); ++i)
    EXPECT_EQ(re[static_cast<int>(i + 1)], c.groups[i]) << c.pattern << " group " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Table, CoreletRegexTable,
    ::testing::Values(
        // A thickness with unit, as the layer page reads it.
        RegexCase{"^([0-9]+)(\\.[0-9]*)? *(mm|cm|m)$", 0, "17.5 cm", true, {"17", ".5", "cm"}},
        RegexCase{"^([0-9]+)(\\.[0-9]*)? *(mm|cm|m)$", 0, "17 mm", true, {"17", "", "mm"}},
        RegexCase{"^([0-9]+)(\\.[0-9]*)? *(mm|cm|m)$", 0, "17,5 cm", false, {"", "", ""}},
        RegexCase{"^([a-z]+)-([0-9]?)$", 0, "ab-", true, {"ab", ""}},
        RegexCase{"^wand$", CRegexp::IgnoreCase, "WAND", true, {}},
        RegexCase{"^wand$", 0, "WAND", false, {}},
        // Unanchored patterns search.
        RegexCase{"([A-Z])x", 0, "aaBxcc", true, {"B"}},
        RegexCase{"^\\s*[+-]?[0-9]+$", 0, "  -42", true, {}}));

TEST(CoreletCRegexp, GroupIndexOutsideGivesEmpty) {
  CRegexp re("^(a)(b)$", 0);
  EXPECT_EQ(re.GroupCount(), 2);
  EXPECT_EQ(re[1], "");  // before any match
  ASSERT_TRUE(re.Match("ab"));
  EXPECT_EQ(re[0], "ab");
  EXPECT_EQ(re[2], "b");
  EXPECT_EQ(re[3], "");
  EXPECT_EQ(re[-1], "");
  EXPECT_FALSE(re.Match("ac"));
  EXPECT_EQ(re[1], "");  // a failed match forgets the groups
}

// Long texts match with their groups instead of overflowing the stack;
// there is no length limit (texts over 100,000 characters once never
// matched).
TEST(CoreletCRegexp, LongTextsMatchUpToTheLimitWithoutCrashing) {
  constexpr std::size_t kFormerLimit = 100000;
  CRegexp re("^([0-9]+)(\\.([0-9]+))?$", 0);
  const std::string digits(kFormerLimit - 2, '7');
  ASSERT_TRUE(re.Match(digits + ".5"));
  EXPECT_EQ(re[1], digits);
  EXPECT_EQ(re[3], "5");
  EXPECT_FALSE(re.Match(digits + ".x"));
  EXPECT_TRUE(re.Match(digits + "7.55"));  // over the former limit
  EXPECT_EQ(re[1], digits + "7");
  EXPECT_FALSE(re.Match(digits + "7.5x"));
  EXPECT_EQ(re[1], "");
  CRegexp alternation("^(a|b)*$", 0);
  EXPECT_TRUE(alternation.Match(std::string(50000, 'a') + std::string(40000, 'b')));
  EXPECT_EQ(alternation[1], "b");
}

// A text of 1 MB matches on the calling thread (no helper thread, no
// length cap).
TEST(CoreletCRegexp, MegabyteTextMatchesOnTheCallingThread) {
  const std::string text(1u << 20, 'a');
  CRegexp star("^a*$", 0);
  CRegexp alternation("^(a|b)*$", 0);
  EXPECT_TRUE(star.Match(text));
  EXPECT_EQ(star[0].size(), text.size());
  EXPECT_TRUE(alternation.Match(text));
  EXPECT_EQ(alternation[1], "a");
  EXPECT_FALSE(alternation.Match(text + "c"));
  // The ECMAScript reading of "$" and ".": no match before a final line
  // break, no "." across one.
  EXPECT_FALSE(star.Match(text + "\n"));
  EXPECT_FALSE(CRegexp("^a.b$", 0).Match("a\nb"));
}

TEST(CoreletCRegexp, BadPatternNeverMatches) {
  CRegexp re("([a-", 0);
  EXPECT_FALSE(re.IsValid());
  EXPECT_FALSE(re.Match("([a-"));
  EXPECT_EQ(re[0], "");
  EXPECT_EQ(re.GroupCount(), 0);
  for (const char* bad : {"(a", "a)", "[b-a]", "*a", "a{2,1}"}) EXPECT_FALSE(CRegexp(bad, 0).IsValid()) << bad;
}

// A pattern that backtracks without end on its text stops at the match
// limit: no match, and a warning in the log.
TEST(CoreletCRegexp, PatternOverTheMatchLimitAnswersNoMatchAndWarns) {
  zel::CRegistryKey::FullPath("SOFTWARE\\Halvemark\\RegexTest\\Monitoring").set("WindowName", "Regex Test");
  zel::CMonitorReceiver receiver("Regex Test");
  zel::CMonitor::getMonitor()->initialize("SOFTWARE\\Halvemark\\RegexTest");
  CRegexp re("^(a|aa)+$", 0);
  EXPECT_FALSE(re.Match(std::string(200, 'a') + "b"));
  EXPECT_EQ(re[0], "");
  std::string line;
  ASSERT_TRUE(receiver.receive(line, 5000));
  EXPECT_EQ(line.substr(20), "WARNING:  CRegexp::Match - the match limit was exceeded, no match: ^(a|aa)+$");
  EXPECT_TRUE(re.Match("aaaa"));  // the same pattern on a harmless text
  zel::CMonitor::getMonitor()->cleanup();
}

}  // namespace
