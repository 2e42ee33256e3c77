/*
 * Checks the text helpers: conversion between UTF-8 and UTF-16 BSTR strings, the two string
 * builders, comparison without case, and the decoding of single characters. BSTRs made by the
 * helpers belong to the caller, so the tests hand each to a small owner that frees it. The German
 * fixture serves the number test, where a locale-bound conversion would write a decimal comma.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <clocale>
#include <sstream>

#include "com/utf8.h"

#include "corelet/CStringConv.h"
#include "corelet/CStringUtility.h"
#include "corelet/DString.h"
#include "corelet/ExtendedDString.h"

#include "GermanLocale.h"

using zel::CStringConv;
using zel::CStringUtility;
using zel::DString;
using zel::ExtendedDString;

namespace {

// A BSTR owned by the test.
struct Bstr {
  BSTR b;
  // Takes over the string, which the destructor frees. Wrap a string once only and do not copy the
  // owner, or it is freed twice.
  explicit Bstr(BSTR value) : b(value) {}
  ~Bstr() { SysFreeString(b); }
  // The view points into the string and is valid only as long as its owner.
  std::u16string_view view() const { return com::BstrView(b); }
};

const std::string kUmlauts = "Wärmedämmung Größe ÄÖÜ ß €";
const std::u16string kUmlauts16 = u"Wärmedämmung Größe ÄÖÜ ß €";

TEST(CoreletStringConversion, UmlautsSurviveEveryDirection) {
  Bstr source(SysAllocString(kUmlauts16.c_str()));
  EXPECT_EQ(CStringUtility::bstrToXmlString(source.b), kUmlauts);
  EXPECT_EQ(CStringUtility::bstrToStd(source.b), kUmlauts);
  EXPECT_EQ(CStringUtility::bstrToCString(source.b), kUmlauts);
  EXPECT_EQ(CStringConv::BSTR2XmlString(source.b), kUmlauts);

  // All three strings are made before the first pass; each pass then takes one over, so a failed
  // EXPECT leaks none.
  for (BSTR made : {CStringUtility::xmlStringToBSTR(kUmlauts), CStringUtility::stdToBSTR(kUmlauts),
                    CStringConv::XmlString2BSTR(kUmlauts)}) {
    Bstr owned(made);
    EXPECT_EQ(owned.view(), kUmlauts16);
    // The length counts UTF-16 units, not bytes; every character here takes one unit.
    EXPECT_EQ(SysStringLen(owned.b), kUmlauts16.size());
  }
}

TEST(CoreletStringConversion, NullAndEmpty) {
  EXPECT_EQ(CStringUtility::bstrToCString(nullptr), "");
  EXPECT_EQ(CStringUtility::bstrToStd(nullptr), "");
  EXPECT_EQ(CStringConv::BSTR2XmlString(nullptr), "");
  Bstr empty(CStringUtility::xmlStringToBSTR(""));
  EXPECT_EQ(SysStringLen(empty.b), 0u);
}

TEST_F(CoreletGermanLocale, DStringAppendsNumbersInTheCLocale) {
  DString d;
  d = "U = ";
  // Doubles come out in the short default form: 1e20 as 1e+20 and 2.0 as 2. A char is appended as
  // a character, not as its code.
  d << 0.35 << " W/m²K, n=" << 3 << ',' << 12L << ' ' << -7 << " " << 1e20 << " " << 2.0;
  EXPECT_EQ(d.getstr(), "U = 0.35 W/m²K, n=3,12 -7 1e+20 2");
  EXPECT_EQ(d.laenge(), d.getstr().size());
}

TEST(CoreletDString, InsertTruncateAndStreamOut) {
  DString d("b\r\n");
  d.insert(0, "a\r\n");
  // The text has 6 bytes by now; a position past the end appends.
  d.insert(1000, "c");
  EXPECT_EQ(d.getstr(), "a\r\nb\r\nc");
  d.truncate(3);
  EXPECT_EQ(d.getstr(), "a\r\n");
  std::ostringstream out;
  out << d;
  EXPECT_EQ(out.str(), "a\r\n");
  d.clear();
  EXPECT_EQ(d.laenge(), 0u);
}

struct SplitCase {
  const char* text;
  const char* separator;
  std::vector<std::string> parts;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.text << "\" by " << c.separator; }

class CoreletSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CoreletSplit, Pieces) {
  ExtendedDString d(GetParam().text);
  // The stale entry shows that Split replaces the list's content instead of adding to it.
  std::vector<std::string> parts{"stale"};
  EXPECT_EQ(d.Split(parts, GetParam().separator), GetParam().parts.size());
  EXPECT_EQ(parts, GetParam().parts);
}

// Empty pieces count, also the one after a final separator: "a;;b;" gives four. An empty text is
// the exception and gives none, not one empty piece. A separator of two characters is matched as a
// whole.
INSTANTIATE_TEST_SUITE_P(Table, CoreletSplit,
                         ::testing::Values(SplitCase{"a;b;c", ";", {"a", "b", "c"}},
                                           SplitCase{"a;;b;", ";", {"a", "", "b", ""}},
                                           SplitCase{"", ";", {}},
                                           SplitCase{"abc", ";", {"abc"}},
                                           SplitCase{"x||y", "||", {"x", "y"}},
                                           SplitCase{"Ä;Ö", ";", {"Ä", "Ö"}}));

TEST(CoreletExtendedDString, DetachHandsOverAndEmpties) {
  ExtendedDString d;
  d << kUmlauts;
  // Detaching passes ownership to the caller and leaves the builder empty, ready for new text.
  Bstr b(d.DetachBSTR());
  EXPECT_EQ(b.view(), kUmlauts16);
  EXPECT_EQ(d.laenge(), 0u);
}

// ASCII letters fold, nothing else does (an umlaut is not an "a" with a
// case, and no locale's rules apply).
TEST(CoreletStringUtility, EqualsNoCaseFoldsAsciiOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {{"ROOF", "roof", true},       {"Ceiling", "cEILING", true}, {"", "", true},
               {"roof", "roofs", false},     {"Ä", "ä", false},            {"wall", "w\xc3\xa4ll", false},
               {"windows-1252", "WINDOWS-1252", true}};
  for (const Case& c : cases)
    EXPECT_EQ(CStringUtility::equalsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_TRUE(CStringUtility::startsWithNoCase("SOFTWARE\\X", "software\\"));
  // A text shorter than the prefix must fail, though all its letters match.
  EXPECT_FALSE(CStringUtility::startsWithNoCase("Soft", "software"));
}

// A UTF-8 sequence is taken only whole and in its shortest form; every
// character up to U+10FFFF is written back the same.
TEST(CoreletStringUtility, Utf8SequencesAndWindows1252Bytes) {
  // Length 0 means no sequence was taken, which is also the answer for plain ASCII. The refused
  // rows are overlong forms (C0 AF, E0 80 AF), a surrogate (ED A0 80), a value above U+10FFFF (F4
  // 90 80 80), a sequence cut short, a lead byte followed by a letter, and a lone continuation
  // byte. For the first row, C3 A4 gives 3 * 64 + 0x24 = 0xE4.
  struct Case {
    const char* text;
    std::size_t length;
    char32_t cp;
  } cases[] = {{"\xc3\xa4x", 2, 0xE4},       {"\xe2\x82\xac", 3, 0x20AC}, {"\xf0\x9f\x8f\xa0", 4, 0x1F3E0},
               {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF}, {"a", 0, 0},              {"\xc0\xaf", 0, 0},
               {"\xe0\x80\xaf", 0, 0},         {"\xed\xa0\x80", 0, 0},   {"\xf4\x90\x80\x80", 0, 0},
               {"\xe2\x82", 0, 0},             {"\xdf\x41", 0, 0},        {"\x80", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char32_t cp = 0;
    ASSERT_EQ(CStringUtility::utf8Sequence(c.text, cp), c.length);
    if (c.length == 0) continue;
    EXPECT_EQ(cp, c.cp);
    std::string written;
    com::AppendUtf8(written, cp);
    EXPECT_EQ(written, std::string(c.text, c.length));
  }
  // Only from 0x80 to 0x9F does the code page differ from the first 256 Unicode characters; other
  // bytes, such as 0xE4, keep their value.
  EXPECT_EQ(CStringUtility::windows1252Char(0x80), U'\u20AC');
  EXPECT_EQ(CStringUtility::windows1252Char(0x9F), U'\u0178');
  EXPECT_EQ(CStringUtility::windows1252Char(0x81), char32_t{0x81});  // undefined in the code page
  EXPECT_EQ(CStringUtility::windows1252Char(0xE4), U'\u00E4');
  EXPECT_EQ(CStringUtility::windows1252Char('A'), U'A');
}

}  // namespace
