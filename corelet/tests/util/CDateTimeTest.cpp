/*
 * Pins down how CDateTime maps calendar parts, text and the clock to a DATE number, whose whole
 * part counts days from 30.12.1899 and whose fraction is the time of day. Tables drive the checks
 * of parts, format, parse and calendar; single tests cover rounding, refusal, order, copying and
 * the clock. Expected numbers are written out rather than computed by the class, apart from round
 * trips. One test changes the TZ variable of the whole process and puts it back before it checks
 * its results.
 */
#include "corelet/CDateTime.h"

#include <gtest/gtest.h>

#include <ostream>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "GermanLocale.h"

using zel::CDateTime;

namespace {

// One moment in both forms; the test goes from number to parts and back.
struct PartsCase {
  double date;
  int year, month, day, hour, minute, second;
};

// GoogleTest finds this by argument lookup and prints the date instead of the struct's raw bytes
// when a row fails.
void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.date; }

class CoreletDateParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(CoreletDateParts, DecomposesAndComposes) {
  const PartsCase& c = GetParam();
  CDateTime d(c.date);
  EXPECT_EQ(d.GetYear(), c.year);
  EXPECT_EQ(d.GetMonth(), c.month);
  EXPECT_EQ(d.GetDay(), c.day);
  EXPECT_EQ(d.GetHour(), c.hour);
  EXPECT_EQ(d.GetMinute(), c.minute);
  EXPECT_EQ(d.GetSecond(), c.second);
  CDateTime made(c.year, c.month, c.day, c.hour, c.minute, c.second);
  ASSERT_TRUE(made.IsValid());
  // The time is a binary fraction, so the comparison allows 1e-9 days, about 0.09 milliseconds,
  // far less than the one second the parts resolve.
  EXPECT_NEAR(made.GetDATE(), c.date, 1e-9);
}

// In -1.25 the whole part -1 means 29.12.1899 and the fraction 0.25 means 06:00. The last row adds
// 13:05:09 as 47109 of the day's 86400 seconds.
INSTANTIATE_TEST_SUITE_P(Table, CoreletDateParts,
    ::testing::Values(PartsCase{0.0, 1899, 12, 30, 0, 0, 0},
                      PartsCase{1.0, 1899, 12, 31, 0, 0, 0},
                      PartsCase{2.5, 1900, 1, 1, 12, 0, 0},
                      // Before the epoch the fraction still counts forward.
                      PartsCase{-1.25, 1899, 12, 29, 6, 0, 0},
                      PartsCase{39413.0, 2007, 11, 27, 0, 0, 0},
                      PartsCase{36950.0, 2001, 2, 28, 0, 0, 0},
                      PartsCase{36585.0, 2000, 2, 29, 0, 0, 0},
                      PartsCase{2958465.0, 9999, 12, 31, 0, 0, 0},
                      PartsCase{39413.0 + (13 * 3600 + 5 * 60 + 9) / 86400.0, 2007, 11, 27, 13, 5,
                                9}));

TEST(CoreletCDateTime, PartsRoundToTheNearestSecond) {
  // One tick before midnight is the next day's midnight, not 23:59:60.
  CDateTime d(39413.0 - 1e-9);
  EXPECT_EQ(d.GetDay(), 27);
  EXPECT_EQ(d.GetHour(), 0);
  EXPECT_EQ(d.GetSecond(), 0);
}

TEST(CoreletCDateTime, InvalidPartsGiveAnInvalidZeroDate) {
  // Each value breaks one rule: month 13, 31 April, 29 February outside a leap year, hour 24,
  // minute 60, and a year below the accepted range.
  for (auto bad : {CDateTime(2007, 13, 1), CDateTime(2007, 4, 31), CDateTime(2007, 2, 29),
                   CDateTime(2007, 1, 1, 24, 0, 0), CDateTime(2007, 1, 1, 0, 60, 0),
                   CDateTime(99, 1, 1)}) {
    EXPECT_FALSE(bad.IsValid());
    EXPECT_EQ(bad.GetDATE(), 0.0);
    EXPECT_EQ(bad.Format(1031, 0), "");
  }
  // A number that is no date must be caught too, not only impossible parts.
  EXPECT_FALSE(CDateTime(std::nan("")).IsValid());
}

struct FormatCase {
  double date;
  unsigned long flags;
  const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.date << " flags " << c.flags; }

class CoreletDateFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CoreletDateFormat, GermanForm) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(CDateTime(c.date).Format(1031, c.flags), c.text);
}

// 27.11.2007 13:05:09, shared by the format, parse and locale tests.
constexpr double kAfternoon = 39413.0 + (13 * 3600 + 5 * 60 + 9) / 86400.0;

INSTANTIATE_TEST_SUITE_P(Table, CoreletDateFormat,
    ::testing::Values(FormatCase{39413.0, CDateTime::DateValueOnly, "27.11.2007"},
                      FormatCase{kAfternoon, CDateTime::DateValueOnly, "27.11.2007"},
                      FormatCase{kAfternoon, CDateTime::TimeValueOnly, "13:05:09"},
                      FormatCase{kAfternoon, 0, "27.11.2007 13:05:09"},
                      FormatCase{39413.0, 0, "27.11.2007"},
                      FormatCase{39413.0, CDateTime::TimeValueOnly, "00:00:00"},
                      FormatCase{0.5, 0, "12:00:00"},
                      FormatCase{0.0, CDateTime::DateValueOnly, "30.12.1899"}));

struct ParseCase {
  const char* text;
  unsigned long flags;
  bool ok;
  double date;  // expected when ok
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << "\" flags " << c.flags; }

class CoreletDateParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CoreletDateParse, ReadsOrLeavesUnchanged) {
  const ParseCase& c = GetParam();
  // No row expects 12345.5, so finding it afterwards proves that a refused text wrote nothing.
  CDateTime d(12345.5);
  // The flags come before the language here, but after it in Format.
  EXPECT_EQ(d.ParseDateTime(c.text, c.flags, 1031), c.ok) << c.text;
  if (c.ok)
    EXPECT_NEAR(d.GetDATE(), c.date, 1e-9) << c.text;
  else
    EXPECT_EQ(d.GetDATE(), 12345.5) << c.text;
}

// Accepted are dotted and ISO dates, outer blanks and a two-digit year, where 07 means 2007. A
// flag drops the other part even when the text has it: "27.11.2007 12:00" read as time only gives
// 0.5. Refused are impossible dates, trailing characters, years of three or five digits and a
// minute of one digit.
INSTANTIATE_TEST_SUITE_P(Table, CoreletDateParse,
    ::testing::Values(ParseCase{"27.11.2007", CDateTime::DateValueOnly, true, 39413.0},
                      ParseCase{"27.11.2007", 0, true, 39413.0},
                      ParseCase{" 1.2.2001 ", 0, true, 36923.0},
                      ParseCase{"27.11.07", 0, true, 39413.0},
                      ParseCase{"2007-11-27", 0, true, 39413.0},
                      ParseCase{"27.11.2007 13:05:09", 0, true, kAfternoon},
                      ParseCase{"2007-11-27T13:05:09", 0, true, kAfternoon},
                      ParseCase{"27.11.2007 13:05:09", CDateTime::DateValueOnly, true, 39413.0},
                      ParseCase{"27.11.2007 12:00", CDateTime::TimeValueOnly, true, 0.5},
                      ParseCase{"12:00", 0, true, 0.5},
                      ParseCase{"", 0, false, 0},
                      ParseCase{"31.4.2007", 0, false, 0},
                      ParseCase{"29.2.2007", 0, false, 0},
                      ParseCase{"27/11/2007", 0, false, 0},
                      ParseCase{"27.11.2007x", 0, false, 0},
                      ParseCase{"27.11.200", 0, false, 0},
                      ParseCase{"27.11.2007 25:00", 0, false, 0},
                      ParseCase{"27.11.2007 12:5", 0, false, 0},
                      ParseCase{"123.11.2007", 0, false, 0},
                      ParseCase{"1.1.99999", 0, false, 0},
                      ParseCase{"abc", 0, false, 0}));

TEST_F(CoreletGermanLocale, DateFormatAndParseIgnoreTheProcessLocale) {
  CDateTime d(kAfternoon);
  EXPECT_EQ(d.Format(1031, 0), "27.11.2007 13:05:09");
  CDateTime back;
  EXPECT_TRUE(back.ParseDateTime(d.Format(1031, 0), 0, 1031));
  // Compared exactly, unlike the tables: the text holds whole seconds, and reading them must give
  // the very same double.
  EXPECT_EQ(back.GetDATE(), d.GetDATE());
}

TEST(CoreletCDateTime, CurrentTimeIsPlausibleAndUtcDiffersByTheZoneOffsetOnly) {
  CDateTime local, utc;
  local.SetCurrentTime(false, false);
  utc.SetCurrentTime(true, false);
  // The difference below would also be small if both clocks were stuck at zero, so the year is
  // checked first.
  EXPECT_GE(local.GetYear(), 2020);
  // No zone is more than 14 hours away from UTC (a second may tick between).
  EXPECT_LE(std::fabs(local.GetDATE() - utc.GetDATE()), 14.0 / 24.0 + 2.0 / 86400.0);
}

struct CalendarCase {
  int year, month, day;
  int dayOfWeek;  // 1 Sunday to 7 Saturday
  int dayOfYear;
};

void PrintTo(const CalendarCase& c, std::ostream* os) { *os << c.day << '.' << c.month << '.' << c.year; }

class CoreletCalendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(CoreletCalendar, DayOfWeekAndDayOfYear) {
  const CalendarCase& c = GetParam();
  // The afternoon time shows that the fraction of a day moves neither the weekday nor the day
  // number.
  const CDateTime date(c.year, c.month, c.day, 13, 5, 9);
  ASSERT_TRUE(date.IsValid());
  EXPECT_EQ(date.GetDayOfWeek(), c.dayOfWeek);
  EXPECT_EQ(date.GetDayOfYear(), c.dayOfYear);
}

// Weekdays and day numbers from the calendar.
INSTANTIATE_TEST_SUITE_P(Table, CoreletCalendar,
                         ::testing::Values(CalendarCase{1899, 12, 30, 7, 364},  // day 0 of the DATE scale
                                           CalendarCase{1900, 12, 31, 2, 365},  // 1900 is no leap year
                                           CalendarCase{1970, 1, 1, 5, 1},
                                           CalendarCase{2000, 2, 29, 3, 60},
                                           CalendarCase{2000, 12, 31, 1, 366},
                                           CalendarCase{2007, 11, 27, 3, 331},
                                           CalendarCase{2026, 12, 24, 5, 358}));

TEST(CoreletCDateTime, SetDateTimeRefusesImpossiblePartsAndKeepsTheDate) {
  CDateTime date(2007, 11, 27);
  const double before = date.GetDATE();
  ASSERT_EQ(before, 39413.0);  // 27.11.2007 is day 39413 after 30.12.1899
  // Covers each part's limit, and with 1900 a year divisible by 4 that is no leap year. Year 10000
  // is one past the last date in the parts table.
  struct Parts {
    int year, month, day, hour, minute, second;
  } refused[] = {{2007, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2007, 13, 1, 0, 0, 0},
                 {2007, 4, 31, 0, 0, 0}, {2007, 1, 1, 24, 0, 0},  {2007, 1, 1, 0, 60, 0},
                 {2007, 1, 1, 0, 0, 60}, {99, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0}};
  for (const Parts& p : refused) {
    EXPECT_FALSE(date.SetDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second))
        << p.day << '.' << p.month << '.' << p.year << ' ' << p.hour << ':' << p.minute << ':' << p.second;
    // Checked after every row, so a refusal that stored some of the parts shows up at the row that
    // caused it.
    EXPECT_EQ(date.GetDATE(), before);
    EXPECT_TRUE(date.IsValid());
  }
  ASSERT_TRUE(date.SetDateTime(2000, 2, 29, 18, 0, 0));
  // 18:00 is 0.75 of a day, which a double holds exactly, so no tolerance is needed.
  EXPECT_EQ(date.GetDATE(), 36585.75);  // 29.2.2000 18:00
  // Built from impossible parts, a date is invalid and 0.
  const CDateTime bad(2007, 2, 29);
  EXPECT_FALSE(bad.IsValid());
  EXPECT_EQ(bad.GetDATE(), 0.0);
}

// Under a zone of fixed offset (two hours east of UTC, no summer time) the
// local clock is exactly two hours ahead, in local and in standard time.
TEST(CoreletCDateTime, LocalTimeIsUtcShiftedByAFixedZoneOffset) {
  const char* old = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  // POSIX counts the offset westward, so -2 means two hours ahead of UTC.
  setenv("TZ", "XST-2", 1);
  tzset();
  CDateTime local, standard, utc;
  utc.SetCurrentTime(true, false);
  local.SetCurrentTime(false, false);
  standard.SetCurrentTime(false, true);
  // An unset TZ and an empty one can mean different zones, so a variable that was not there is
  // removed again.
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  constexpr double kTwoHours = 2.0 / 24.0, kSlack = 2.0 / 86400.0;  // a second may tick between
  EXPECT_NEAR(local.GetDATE() - utc.GetDATE(), kTwoHours, kSlack);
  // Without summer time, standard time must equal local time.
  EXPECT_NEAR(standard.GetDATE() - utc.GetDATE(), kTwoHours, kSlack);
}

TEST(CoreletCDateTime, OrderFollowsTimeAlsoBeforeTheEpoch) {
  // Comparing the raw numbers would give the opposite answer, since -1.25 is less than -1.0.
  EXPECT_TRUE(CDateTime(-1.0) < CDateTime(-1.25));  // 29.12. 00:00 before 06:00
  EXPECT_TRUE(CDateTime(-1.25) < CDateTime(0.0));
  EXPECT_TRUE(CDateTime(1.0) < CDateTime(1.5));
}

TEST(CoreletCDateTime, CopyAndAssignment) {
  CDateTime a(2007, 11, 27, 13, 5, 9);
  CDateTime b(a);
  CDateTime c;
  c = b;
  EXPECT_EQ(c, a);
  c = 1.0;
  EXPECT_EQ(c.GetDATE(), 1.0);
  c.SetDATE(2.0);
  // DATE 2.0 is 1.1.1900, so the day is 1.
  EXPECT_EQ(c.GetDay(), 1);
}

// Numbers are padded with zeros, "%%" gives one percent sign, and an unknown field or a percent
// sign at the end stays as written.
TEST(CoreletCDateTime, SpecialFormatWritesItsFieldsInTheCLocale) {
  const CDateTime when(2007, 3, 4, 5, 6, 7);
  const struct {
    const char* pattern;
    const char* expected;
  } cases[] = {{"%H:%M:%S", "05:06:07"},
               {"%d.%m.%Y", "04.03.2007"},
               {"%Y-%m-%dT%H%M", "2007-03-04T0506"},
               {"100%% %q%", "100% %q%"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(when.Format_special(c.pattern), c.expected) << c.pattern;
}

TEST(CoreletCDateTime, SpecialFormatOfAnInvalidValueIsEmpty) {
  // The invalid date holds 0, so without a check "%H" would give "00".
  EXPECT_EQ(CDateTime(2007, 13, 1).Format_special("%H"), "");
}

}  // namespace
