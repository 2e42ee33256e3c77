// Text forms of the typed values and escaping: what a value writes reads
// back equal, whatever the process locale.
#include <gtest/gtest.h>

#include "testsupport/Locale.h"

#include <bit>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <string>

#include "corelet/CXmlBool.h"
#include "corelet/CXmlDateTime.h"
#include "corelet/CXmlDouble.h"
#include "corelet/CXmlInteger.h"
#include "corelet/CXmlString.h"
#include "corelet/CXmlText.h"
#include "corelet/CXmlTreeBuilder.h"

using namespace zel;

namespace {

// Holds one double value element below the root, to send a value through
// the whole writer and reader.
struct OneDouble : CXmlHandler {
  CXmlDouble Value{0.0};
  CXmlHandler* startElement(const StartElementEvent& e) override {
    // Only VALUE reaches the member; the content of other elements is skipped and cannot change
    // it.
    return getString(e) == "VALUE" ? &Value : gSwallowTagSet;
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    out << '<' << tag << ">\n";
    if (!Value.streamElement(out, "VALUE", depth + 1)) return false;
    out << "</" << tag << ">\n";
    return bool(out);
  }
};

// 0.1 and 1.0 / 3 have no exact binary form, so a writer that prints too few digits would bring
// back a neighbouring value. denorm_min and max are the smallest positive and the largest finite
// double. NaN has its own test, since it does not compare equal to itself.
const double kDoubles[] = {0.1,
                           1e-300,
                           1.0 / 3,
                           -2.5,
                           0.0,
                           123456789.125,
                           1e308,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::infinity()};

// Sends each value through a complete write and read. A failed ASSERT leaves only this function,
// at the first value that cannot be written or read.
void expectDoublesSurvive() {
  for (const double d : kDoubles) {
    OneDouble written;
    written.Value = d;
    std::string text;
    ASSERT_TRUE(CXmlTreeBuilder(&written, "1.0").WriteDataString(text, "ROOT"));
    // A comma would show that the locale's number format had reached the document.
    EXPECT_EQ(text.find(','), std::string::npos) << text;
    OneDouble read;
    // 42.0 is not among the tested values, so a read that leaves Value untouched cannot pass. With
    // the default of 0.0 the 0.0 case would.
    read.Value = 42.0;
    ASSERT_TRUE(CXmlTreeBuilder(&read, "1.0").ReadDataString(text)) << text;
    // Compares bits because 0.0 == -0.0 holds, which would hide a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read.Value.get()), std::bit_cast<std::uint64_t>(d)) << text;
  }
}

// Runs under the German locale, whose decimal separator is a comma.
class GermanLocale : public testsupport::GermanLocaleTest {};

}  // namespace

TEST(XmlValue, DoublesComeBackBitIdentical) { expectDoublesSurvive(); }

TEST_F(GermanLocale, DoublesComeBackBitIdentical) { expectDoublesSurvive(); }

TEST_F(GermanLocale, NumbersAreWrittenWithAPoint) {
  std::string line;
  CXmlText::append(line, 0.1);
  CXmlText::append(line, std::string(" "));
  CXmlText::append(line, 1234567);
  // Neither a decimal comma nor digit grouping may appear: German form would give 0,1 and could
  // give 1.234.567.
  EXPECT_EQ(line, "0.1 1234567");
  double d = 0;
  EXPECT_TRUE(CXmlText::parse("2.5", d));
  EXPECT_EQ(d, 2.5);
  // The text is refused as a whole instead of being read as 2 up to the comma, and d keeps the 2.5
  // from the call before.
  EXPECT_FALSE(CXmlText::parse("2,5", d));
  EXPECT_EQ(d, 2.5);
}

TEST_F(GermanLocale, NumbersHandlersStreamThemselvesAreInCForm) {
  struct Streaming : CXmlHandler {
    bool streamElement(std::ostream& out, const std::string& tag, int) override {
      // These numbers go straight into the stream without CXmlText, so the stream that the builder
      // passes in must itself format them in C form.
      out << '<' << tag << " N=\"" << 1234567 << "\" X=\"" << 0.5 << "\"/>\n";
      return bool(out);
    }
  } h;
  std::string text;
  ASSERT_TRUE(CXmlTreeBuilder(&h, "1.0").WriteDataString(text, "R"));
  EXPECT_NE(text.find("<R N=\"1234567\" X=\"0.5\"/>"), std::string::npos) << text;
}

TEST(XmlValue, NotANumberSurvives) {
  std::string text;
  CXmlText::append(text, std::numeric_limits<double>::quiet_NaN());
  double d = 0;
  ASSERT_TRUE(CXmlText::parse(text, d));
  // NaN is unequal even to itself, so EXPECT_EQ could not pass here.
  EXPECT_TRUE(std::isnan(d));
}

TEST(XmlValue, WrittenForms) {
  std::string s;
  CXmlText::append(s, true);
  CXmlText::append(s, false);
  CXmlText::append(s, -17);
  CXmlText::append(s, CDateTime(39413.5));
  // append adds to the end without a separator: "1", "0", "-17" and "39413.5" run together.
  EXPECT_EQ(s, "10-1739413.5");
}

// A test name for a case text: its letters, digits and signs, "_" for
// anything else, "empty" for nothing.
std::string label(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    // The cast is needed because isalnum is undefined for negative char values. As an example, "
    // -3\n" becomes "_-3_" and "0,5" becomes "0_5".
    out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') ? c : '_';
  }
  return out.empty() ? "empty" : out;
}

// Reading a value element's text: what each text leaves in the value.
struct IntCase {
  const char* text;
  // The cases start from 7, a number that none of the accepted texts holds, so an unchanged value
  // can be told from one that was read.
  int start;
  int expected;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it must stay beside IntCase;
// otherwise a failing case is shown as raw bytes.
void PrintTo(const IntCase& c, std::ostream* os) { *os << label(c.text); }

class IntegerText : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerText, Reads) {
  CXmlInteger value(GetParam().start);
  value.data(DataEvent{GetParam().text});
  EXPECT_EQ(value.get(), GetParam().expected);
}

// Blanks around a number are allowed, but the rest of the text must be the number: "12abc" does
// not give 12. A number out of range is dropped, not clamped, so 99999999999 leaves 7 while
// 2147483647, the largest 32-bit int, is taken.
INSTANTIATE_TEST_SUITE_P(Cases, IntegerText,
                         ::testing::Values(IntCase{"42", 7, 42}, IntCase{" -3\n", 7, -3}, IntCase{"+5", 7, 5},
                                           IntCase{"", 7, 7},              // empty: unchanged
                                           IntCase{"  ", 7, 7},            // blanks only: unchanged
                                           IntCase{"12abc", 7, 7},         // not a number: unchanged
                                           IntCase{"1.5", 7, 7},           // not a whole number
                                           IntCase{"99999999999", 7, 7},   // out of range
                                           IntCase{"2147483647", 7, 2147483647}));

struct DoubleCase {
  const char* text;
  double start;
  double expected;
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << label(c.text); }

class DoubleText : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleText, Reads) {
  CXmlDouble value(GetParam().start);
  value.data(DataEvent{GetParam().text});
  // Exact comparison is fine because the expected values, such as 0.25 and -1000, have exact
  // binary forms.
  EXPECT_EQ(value.get(), GetParam().expected);
}

// "1e999" lies above the largest double, about 1.8e308, and leaves 1.5 instead of becoming
// infinity.
INSTANTIATE_TEST_SUITE_P(Cases, DoubleText,
                         ::testing::Values(DoubleCase{"0.25", 1, 0.25}, DoubleCase{"\t-1e3 ", 1, -1000},
                                           DoubleCase{"+2", 1, 2}, DoubleCase{"7", 1, 7},
                                           DoubleCase{"", 1.5, 1.5},      // empty: unchanged
                                           DoubleCase{"0,5", 1.5, 1.5},   // comma: not ours
                                           DoubleCase{"x", 1.5, 1.5}, DoubleCase{"1e999", 1.5, 1.5}));

struct BoolCase {
  const char* text;
  bool start;
  bool expected;
};

void PrintTo(const BoolCase& c, std::ostream* os) { *os << label(c.text); }

class BoolText : public ::testing::TestWithParam<BoolCase> {};

TEST_P(BoolText, Reads) {
  CXmlBool value(GetParam().start);
  value.data(DataEvent{GetParam().text});
  EXPECT_EQ(value.get(), GetParam().expected);
}

// Accepted words start from the opposite value, so only a real change passes, and case and outer
// blanks do not matter. "yes" starts from false, so reading it as true would fail; "2" starts from
// true, so reading it as false would fail.
INSTANTIATE_TEST_SUITE_P(Cases, BoolText,
                         ::testing::Values(BoolCase{"1", false, true}, BoolCase{"0", true, false},
                                           BoolCase{"true", false, true}, BoolCase{"FALSE", true, false},
                                           BoolCase{" True ", false, true}, BoolCase{"", true, true},
                                           BoolCase{"yes", false, false}, BoolCase{"2", true, true}));

TEST(XmlValue, StringTakesTextAsItIs) {
  CXmlString value("old");
  value.data(DataEvent{"  two words\n"});
  EXPECT_EQ(value, "  two words\n");
  // Unlike the numbers, a string takes empty text as its new value, and each call replaces the old
  // text instead of adding to it.
  value.data(DataEvent{""});
  EXPECT_EQ(value, "");
}

TEST(XmlValue, DateTakesItsNumber) {
  CXmlDateTime value(CDateTime(1.0));
  value.data(DataEvent{"39413.75"});
  EXPECT_EQ(value.get().GetDATE(), 39413.75);
  // A date follows the rule of the numbers: empty text leaves the value as it was.
  value.data(DataEvent{""});
  EXPECT_EQ(value.get().GetDATE(), 39413.75);
}

TEST(XmlValue, ValuesAreAssignableComparableAndConvertible) {
  CXmlString a = "abc";
  CXmlString b(std::string("abc"));
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == "abc");
  EXPECT_FALSE(a == "abd");
  b = "x";
  EXPECT_FALSE(a == b);
  const std::string plain = a;
  EXPECT_EQ(plain, "abc");
  EXPECT_EQ(a->size(), 3u);
  CXmlDouble d = 2.5;
  const double x = d;
  EXPECT_EQ(x * 2, 5.0);
  CXmlInteger i;
  EXPECT_EQ(i.get(), 0);
  i = 9;
  EXPECT_EQ(static_cast<int>(i) + 1, 10);
}

struct EscapeCase {
  const char* name;
  const char* raw;
  // Selects the stricter form for attributes, where line feeds and tabs are escaped as well.
  bool attribute;
  const char* escaped;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class Escaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, Writes) { EXPECT_EQ(CXmlText::escape(GetParam().raw, GetParam().attribute), GetParam().escaped); }

// An XML parser turns a raw line feed or tab in an attribute into a space, and a raw carriage
// return anywhere into a line feed, hence the character references. Invalid UTF-8 is converted
// byte by byte: in the surrogate case ED gives C3 AD, A0 gives C2 A0 and 80, the euro sign, gives
// E2 82 AC. Literals such as "a\x01" "b" are split because a hex escape would take the following b
// as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Escaping,
    ::testing::Values(EscapeCase{"Markup", "a & b < c > d \"e\" 'f'", false, "a &amp; b &lt; c &gt; d &quot;e&quot; 'f'"},
                      EscapeCase{"LineEndsInText", "line\nnext\ttab\r", false, "line\nnext\ttab&#13;"},
                      EscapeCase{"LineEndsInAttribute", "line\nnext\ttab\r", true, "line&#10;next&#9;tab&#13;"},
                      EscapeCase{"Utf8", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC", false, "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"},
                      // A control character XML cannot hold becomes U+FFFD.
                      EscapeCase{"ControlCharacter", "a\x01" "b", false, "a\xEF\xBF\xBD" "b"},
                      // Stray bytes that are not UTF-8 are Windows-1252.
                      EscapeCase{"Windows1252Bytes", "M\xE4" "rz \x80", false, "M\xC3\xA4rz \xE2\x82\xAC"},
                      // A truncated sequence, an overlong form, a surrogate.
                      EscapeCase{"TruncatedSequence", "\xC3", false, "\xC3\x83"},
                      EscapeCase{"OverlongForm", "\xC0\xAF", false, "\xC3\x80\xC2\xAF"},
                      EscapeCase{"Surrogate", "\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}));
