// VariantChangeType: a table of conversions run once in the C locale and
// once in a German locale (decimal comma), whose results must not differ.
#include <gtest/gtest.h>

#include "testsupport/Locale.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <ostream>

#include "TestObject.h"
#include "com/oleauto.h"

namespace {

using valuestest::CountedObject;

// A value in the table: its type and either a number or a text.
struct Val {
  VARTYPE vt;
  // Holds the number for types that fit exactly in a double; s is used for BSTR and for the 64-bit
  // integers.
  double n = 0;
  const char* s = nullptr;
};
Val Empty() { return {VT_EMPTY}; }
Val Null() { return {VT_NULL}; }
Val I1(double v) { return {VT_I1, v}; }
Val UI1(double v) { return {VT_UI1, v}; }
Val I2(double v) { return {VT_I2, v}; }
Val UI2(double v) { return {VT_UI2, v}; }
Val I4(double v) { return {VT_I4, v}; }
Val UI4(double v) { return {VT_UI4, v}; }
Val Int(double v) { return {VT_INT, v}; }
Val R4(double v) { return {VT_R4, v}; }
Val R8(double v) { return {VT_R8, v}; }
Val Date(double v) { return {VT_DATE, v}; }
Val Cy(double v) { return {VT_CY, v}; }  // in currency units
// VARIANT_TRUE is -1, not 1, so the number is stored that way from the start.
Val Bool(bool v) { return {VT_BOOL, v ? -1.0 : 0.0}; }
Val Err(double v) { return {VT_ERROR, v}; }
Val Str(const char* s) { return {VT_BSTR, 0, s}; }
// 64-bit values that a double cannot carry exactly come as text.
Val I8(const char* s) { return {VT_I8, 0, s}; }
Val UI8(const char* s) { return {VT_UI8, 0, s}; }

// Builds the VARIANT a table value describes. The caller owns the result and must clear it, as a
// BSTR is allocated here. VT_EMPTY and VT_NULL carry no data and fall through to the default.
VARIANT make(const Val& v) {
  VARIANT r;
  VariantInit(&r);
  r.vt = v.vt;
  switch (v.vt) {
    case VT_I1: r.cVal = static_cast<char>(v.n); break;
    case VT_UI1: r.bVal = static_cast<BYTE>(v.n); break;
    case VT_I2: r.iVal = static_cast<SHORT>(v.n); break;
    case VT_UI2: r.uiVal = static_cast<USHORT>(v.n); break;
    // These three types occupy the same four bytes of the union, so one assignment serves them
    // all.
    case VT_I4: case VT_INT: case VT_ERROR: r.lVal = static_cast<LONG>(v.n); break;
    case VT_UI4: r.ulVal = static_cast<ULONG>(v.n); break;
    case VT_R4: r.fltVal = static_cast<float>(v.n); break;
    case VT_R8: case VT_DATE: r.dblVal = v.n; break;
    // Currency is stored as a whole number of ten-thousandths: 12.34 becomes 123400. Rounding is
    // needed because the product may fall just below the whole number, and a plain cast would then
    // lose one unit.
    case VT_CY: r.cyVal.int64 = std::llround(v.n * 10000); break;
    case VT_BOOL: r.boolVal = static_cast<VARIANT_BOOL>(v.n); break;
    case VT_BSTR: r.bstrVal = com::AllocBstr(v.s); break;
    case VT_I8: r.llVal = std::stoll(v.s); break;
    // The unsigned value goes into the signed field bit for bit, so the largest one is stored as
    // -1; show casts it back before printing.
    case VT_UI8: r.llVal = static_cast<LONGLONG>(std::stoull(v.s)); break;
    default: break;
  }
  return r;
}

// The value as comparable text.
std::string show(const VARIANT& v) {
  char buf[64];
  switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    // Whether plain char is signed depends on the platform; the cast makes -128 print as such
    // everywhere.
    case VT_I1: return "I1 " + std::to_string(static_cast<signed char>(v.cVal));
    case VT_UI1: return "UI1 " + std::to_string(v.bVal);
    case VT_I2: return "I2 " + std::to_string(v.iVal);
    case VT_UI2: return "UI2 " + std::to_string(v.uiVal);
    case VT_I4: return "I4 " + std::to_string(v.lVal);
    case VT_INT: return "INT " + std::to_string(v.lVal);
    case VT_ERROR: return "ERROR " + std::to_string(v.scode);
    case VT_UI4: return "UI4 " + std::to_string(v.ulVal);
    case VT_I8: return "I8 " + std::to_string(v.llVal);
    case VT_UI8: return "UI8 " + std::to_string(static_cast<ULONGLONG>(v.llVal));
    // Hexadecimal floating point loses no digits, so finite values that differ also differ as
    // text. Its decimal point follows the locale, which does no harm as long as both sides of a
    // comparison are shown under the same one.
    case VT_R4: std::snprintf(buf, sizeof buf, "R4 %a", double(v.fltVal)); return buf;
    case VT_R8: std::snprintf(buf, sizeof buf, "R8 %a", v.dblVal); return buf;
    case VT_DATE: std::snprintf(buf, sizeof buf, "DATE %a", v.date); return buf;
    case VT_CY: return "CY " + std::to_string(v.cyVal.int64);
    case VT_BOOL: return "BOOL " + std::to_string(v.boolVal);
    case VT_BSTR: return "BSTR \"" + com::BstrToUtf8(v.bstrVal) + "\"";
    // Arrays, interfaces and references end up here with their type number only, so two such
    // values of one type look alike; tests on them check the fields directly.
    default: return "vt " + std::to_string(v.vt);
  }
}

// One row of the table: a source value, the type asked for, the expected result code, and the
// value expected on success.
struct Case {
  Val from;
  VARTYPE to;
  HRESULT hr;
  Val expected;  // meaningful when hr is S_OK
  USHORT flags = 0;
};
// The target type is taken from the expected value, so the two cannot disagree.
Case ok(Val from, Val expected, USHORT flags = 0) { return {from, expected.vt, S_OK, expected, flags}; }
// The Empty() only fills the field: after a failure the test compares the destination with its
// earlier content.
Case fails(Val from, VARTYPE to, HRESULT h) { return {from, to, h, Empty()}; }

// Text that cannot be read as the target gives DISP_E_TYPEMISMATCH, while a readable number
// outside its range gives DISP_E_OVERFLOW: "abc" against "40000" for VT_I2. Too small is no error,
// so "1e-400" becomes 0. Range is checked after rounding: 32766.5 goes to the even 32766 and fits,
// 32767.5 goes to 32768 and does not. Currency follows the same rule, where -2.5 gives -2 but
// -2.5001 is past the middle and gives -3.
std::vector<Case> conversionTable() {
  // In a negative date the whole part counts days backwards, but the fraction still counts forward
  // from midnight: -1.25 is one day before 1899-12-30, plus a quarter of a day, so 1899-12-29
  // 06:00. Text leaves out the time at midnight. Years need four digits, and 24:00 is not a time.
  // An array type is a known type that does not match, while an unknown, by-reference or decimal
  // target is a bad type.
  return {
      // Text to numbers: C locale, blanks around allowed.
      ok(Str("12.5"), R8(12.5)),
      ok(Str("  12.5\t"), R8(12.5)),
      ok(Str("-2.5E-1"), R8(-0.25)),
      ok(Str("+.5"), R8(0.5)),
      ok(Str("1e3"), I4(1000)),
      ok(Str("12.5"), R4(12.5)),
      ok(Str("-32768"), I2(-32768)),
      ok(Str("255"), UI1(255)),
      ok(Str("9223372036854775807"), I8("9223372036854775807")),
      ok(Str("18446744073709551615"), UI8("18446744073709551615")),
      ok(Str("1e-400"), R8(0)),
      fails(Str("12,5"), VT_R8, DISP_E_TYPEMISMATCH),
      fails(Str("1.234,5"), VT_R8, DISP_E_TYPEMISMATCH),
      fails(Str("abc"), VT_I4, DISP_E_TYPEMISMATCH),
      fails(Str(""), VT_I4, DISP_E_TYPEMISMATCH),
      fails(Str("   "), VT_R8, DISP_E_TYPEMISMATCH),
      fails(Str("12.5x"), VT_R8, DISP_E_TYPEMISMATCH),
      fails(Str("1 2"), VT_I4, DISP_E_TYPEMISMATCH),
      fails(Str("."), VT_R8, DISP_E_TYPEMISMATCH),
      fails(Str("1e"), VT_R8, DISP_E_TYPEMISMATCH),
      fails(Str("0x10"), VT_I4, DISP_E_TYPEMISMATCH),
      fails(Str("inf"), VT_R8, DISP_E_TYPEMISMATCH),
      fails(Str("Grüße"), VT_I4, DISP_E_TYPEMISMATCH),
      fails(Str("True"), VT_I4, DISP_E_TYPEMISMATCH),
      fails(Str("40000"), VT_I2, DISP_E_OVERFLOW),
      fails(Str("1e400"), VT_R8, DISP_E_OVERFLOW),
      fails(Str("-1"), VT_UI1, DISP_E_OVERFLOW),
      fails(Str("-1"), VT_UI8, DISP_E_OVERFLOW),
      fails(Str("99999999999999999999"), VT_I8, DISP_E_OVERFLOW),
      // Rounding half to even, from every fractional source.
      ok(Str("2.5"), I4(2)),
      ok(Str("3.5"), I4(4)),
      ok(Str("-2.5"), I4(-2)),
      ok(R8(2.5), I4(2)),
      ok(R8(3.5), I4(4)),
      ok(R8(-2.5), I4(-2)),
      ok(R8(-3.5), I4(-4)),
      ok(R8(2.4999999), I4(2)),
      ok(R8(2.5000001), I4(3)),
      ok(R8(0.5), UI1(0)),
      ok(R4(1.5), I2(2)),
      ok(Date(45000.5), I4(45000)),
      ok(Cy(2.5), I4(2)),
      ok(Cy(3.5), I4(4)),
      ok(Cy(-2.5), I4(-2)),
      ok(Cy(-2.5001), I4(-3)),
      ok(R8(32766.5), I2(32766)),
      fails(R8(32767.5), VT_I2, DISP_E_OVERFLOW),  // rounds to 32768
      fails(R8(1e300), VT_I4, DISP_E_OVERFLOW),
      fails(R8(-1e300), VT_I8, DISP_E_OVERFLOW),
      fails(R8(1e39), VT_R4, DISP_E_OVERFLOW),
      fails(R8(NAN), VT_I4, DISP_E_OVERFLOW),
      // Integer ranges.
      ok(I4(-32768), I2(-32768)),
      ok(I4(-128), I1(-128)),
      ok(I4(65535), UI2(65535)),
      ok(I2(-5), Int(-5)),
      ok(UI4(4294967295.0), R8(4294967295.0)),
      fails(I4(40000), VT_I2, DISP_E_OVERFLOW),
      fails(I4(128), VT_I1, DISP_E_OVERFLOW),
      fails(I4(-1), VT_UI1, DISP_E_OVERFLOW),
      fails(I4(-1), VT_UI4, DISP_E_OVERFLOW),
      fails(UI4(4294967295.0), VT_I4, DISP_E_OVERFLOW),
      fails(I4(-1), VT_UI2, DISP_E_OVERFLOW),
      // Numbers to text: shortest form that reads back, C locale.
      ok(R8(12.5), Str("12.5")),
      ok(R8(0.1), Str("0.1")),
      ok(R8(-0.035), Str("-0.035")),
      ok(R8(1.0 / 3), Str("0.3333333333333333")),
      ok(R8(1e21), Str("1E+21")),
      ok(R8(100), Str("100")),
      ok(R4(0.1), Str("0.1")),
      ok(I4(-42), Str("-42")),
      ok(UI1(200), Str("200")),
      ok(I8("-9223372036854775808"), Str("-9223372036854775808")),
      ok(UI8("18446744073709551615"), Str("18446744073709551615")),
      ok(Cy(12.5), Str("12.5")),
      ok(Cy(-0.0001), Str("-0.0001")),
      ok(Cy(1234), Str("1234")),
      // Booleans.
      ok(Bool(true), Str("-1")),
      ok(Bool(false), Str("0")),
      ok(Bool(true), Str("True"), VARIANT_ALPHABOOL),
      ok(Bool(false), Str("False"), VARIANT_ALPHABOOL),
      ok(Str("True"), Bool(true)),
      ok(Str(" false "), Bool(false)),
      ok(Str("TRUE"), Bool(true)),
      ok(Str("0"), Bool(false)),
      ok(Str("2.5"), Bool(true)),
      ok(Str("-1"), Bool(true)),
      fails(Str("yes"), VT_BOOL, DISP_E_TYPEMISMATCH),
      fails(Str("Truex"), VT_BOOL, DISP_E_TYPEMISMATCH),
      ok(Bool(true), I4(-1)),
      ok(Bool(true), R8(-1)),
      ok(Bool(false), I2(0)),
      ok(Bool(true), Cy(-1)),
      ok(I4(7), Bool(true)),
      ok(R8(0.1), Bool(true)),
      ok(R8(0), Bool(false)),
      ok(Cy(0.0001), Bool(true)),
      ok(I2(0), Bool(false)),
      // Currency.
      ok(R8(1.23456), Cy(1.2346)),
      ok(Str("12.34"), Cy(12.34)),
      ok(I4(-3), Cy(-3)),
      ok(Cy(1.5), R8(1.5)),
      fails(R8(1e16), VT_CY, DISP_E_OVERFLOW),
      // Dates: days since 1899-12-30, the time as fraction.
      ok(R8(45000.5), Date(45000.5)),
      ok(Date(45000.5), R8(45000.5)),
      ok(Date(0), Str("1899-12-30")),
      ok(Date(45292.5), Str("2024-01-01 12:00:00")),
      ok(Date(-1.25), Str("1899-12-29 06:00:00")),
      ok(Date(1.0 - 1e-9), Str("1899-12-31")),  // rounds to the next midnight
      ok(Str("2024-01-01 12:00:00"), Date(45292.5)),
      ok(Str("2024-01-01T06:00"), Date(45292.25)),
      ok(Str("01.01.2024"), Date(45292)),
      ok(Str("31.12.1899 18:00"), Date(1.75)),
      ok(Str("1899-12-29 06:00"), Date(-1.25)),
      ok(Str("29.02.2024"), Date(45351)),
      ok(Str(" 45292.25 "), Date(45292.25)),
      fails(Str("2023-02-29"), VT_DATE, DISP_E_TYPEMISMATCH),
      fails(Str("2024-13-01"), VT_DATE, DISP_E_TYPEMISMATCH),
      fails(Str("2024-01-01 24:00"), VT_DATE, DISP_E_TYPEMISMATCH),
      fails(Str("01.01.24"), VT_DATE, DISP_E_TYPEMISMATCH),
      fails(Str("gestern"), VT_DATE, DISP_E_TYPEMISMATCH),
      fails(R8(1e7), VT_DATE, DISP_E_OVERFLOW),
      fails(Date(1e7), VT_BSTR, DISP_E_OVERFLOW),
      // VT_EMPTY and VT_NULL.
      ok(Empty(), I4(0)),
      ok(Empty(), R8(0)),
      ok(Empty(), Str("")),
      ok(Empty(), Bool(false)),
      ok(Empty(), Date(0)),
      ok(Empty(), Null()),
      ok(Null(), Null()),
      ok(Null(), Empty()),
      ok(I4(5), Empty()),
      fails(Null(), VT_I4, DISP_E_TYPEMISMATCH),
      fails(Null(), VT_BSTR, DISP_E_TYPEMISMATCH),
      fails(Null(), VT_BOOL, DISP_E_TYPEMISMATCH),
      fails(I4(1), VT_NULL, DISP_E_TYPEMISMATCH),
      // VT_ERROR only to and from the 32-bit integers.
      ok(Err(-2147352572.0), I4(-2147352572.0)),
      ok(I4(5), Err(5)),
      ok(Err(7), Err(7)),
      fails(Err(5), VT_BSTR, DISP_E_TYPEMISMATCH),
      fails(Err(5), VT_R8, DISP_E_TYPEMISMATCH),
      fails(R8(5), VT_ERROR, DISP_E_TYPEMISMATCH),
      fails(Empty(), VT_ERROR, DISP_E_TYPEMISMATCH),
      // Same type: a copy.
      ok(Str("Wärme"), Str("Wärme")),
      ok(I2(3), I2(3)),
      // Targets that do not exist as values.
      fails(I4(1), VT_VARIANT, DISP_E_BADVARTYPE),
      fails(I4(1), VT_I4 | VT_BYREF, DISP_E_BADVARTYPE),
      fails(I4(1), VT_DECIMAL, DISP_E_BADVARTYPE),
      fails(I4(1), 0x0FFF, DISP_E_BADVARTYPE),
      fails(I4(1), VT_ARRAY | VT_I4, DISP_E_TYPEMISMATCH),
  };
}

// Runs each TEST_P below once per locale name. The conversions are meant to ignore the C locale,
// so the expected results are the same in each run.
class ChangeTypeInLocale : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Wrapping the parameter in a string compares the characters; comparing two char pointers
    // would compare addresses. The "C" run changes nothing.
    if (std::string(GetParam()) != "C") locale_.Enter(GetParam());
  }
  // Runs after a failed test too, so a German locale does not carry over into later tests. It is
  // also called in the "C" run, where nothing was entered.
  void TearDown() override { locale_.Restore(); }

 private:
  testsupport::LocaleSwitch locale_;
};

TEST_P(ChangeTypeInLocale, TableOfConversions) {
  for (const Case& c : conversionTable()) {
    VARIANT src = make(c.from);
    // Adds the source value and target type to the message of a failure in this row, as the line
    // number is the same for all of them.
    SCOPED_TRACE(show(src) + " -> vt " + std::to_string(c.to));
    VARIANT dst;
    VariantInit(&dst);
    // Gives the destination a recognisable value that owns no memory, so a failed conversion that
    // writes to it or clears it is noticed.
    dst.vt = VT_I4;
    dst.lVal = 4711;
    const HRESULT h = VariantChangeType(&dst, &src, c.flags, c.to);
    EXPECT_EQ(h, c.hr) << HResultText(h);
    // Both codes are checked so that an unexpected result falls into the other branch: if a
    // conversion fails where success was expected, the destination must still be untouched.
    if (SUCCEEDED(c.hr) && SUCCEEDED(h)) {
      VARIANT want = make(c.expected);
      // Comparing the texts checks type and value together, since each begins with the type name:
      // "I4 5" is not "INT 5".
      EXPECT_EQ(show(dst), show(want));
      VariantClear(&want);
    } else {
      EXPECT_EQ(show(dst), "I4 4711");  // untouched on failure
    }
    // The source, the result and the expected value each own their text and are cleared
    // separately.
    VariantClear(&dst);
    VariantClear(&src);
  }
}

TEST_P(ChangeTypeInLocale, TextOfEveryDoubleReadsBack) {
  // Includes the negative number nearest to zero and the largest finite double, where a text with
  // too few digits would read back as zero, infinity or a neighbour.
  for (double d : {0.1, 1.0 / 3, 2.0 / 3 * 1e-300, 123456789.123, -5e-324, 1.7976931348623157e308, 0.035}) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = d;
    // Source and destination are the same variable, so the number turns into text and back in
    // place. It ends as a double with nothing to free.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
    // A comma would mean that the decimal sign of the German locale had reached the text.
    EXPECT_EQ(com::BstrToUtf8(v.bstrVal).find(','), std::string::npos);
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_R8), S_OK);
    // Exact equality is intended: the text has to carry enough digits to give back the same
    // double.
    EXPECT_EQ(v.dblVal, d);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, ChangeTypeInLocale, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) {
                           // Test names may contain only letters, digits and underscores, so the
                           // locale name with its dot and hyphen cannot be used directly.
                           return std::string(info.param) == "C" ? std::string("C") : std::string("German");
                         });

TEST(ChangeType, InPlaceReplacesTheSource) {
  VARIANT v = make(Str("17"));
  // The text has to be read before it is freed, because clearing the destination here clears the
  // source as well.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_EQ(show(v), "I4 17");
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(show(v), "BSTR \"17\"");
  // A failure in place keeps the text (and frees nothing twice).
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_NULL), DISP_E_TYPEMISMATCH);
  // Text has no conversion to VT_NULL; the refusal must come before the destination is cleared,
  // which in place would destroy the source.
  EXPECT_EQ(show(v), "BSTR \"17\"");
  VariantClear(&v);
}

TEST(ChangeType, DestinationIsClearedBeforeWritten) {
  VARIANT src = make(I4(3));
  VARIANT dst = make(Str("wird freigegeben"));  // LeakSanitizer would see it otherwise
  ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_R8), S_OK);
  // The temporary and dst both hold plain doubles, so neither needs clearing.
  EXPECT_EQ(show(dst), show(make(R8(3))));
}

TEST(ChangeType, ReadsThroughReferences) {
  LONG n = 250;
  VARIANT ref;
  VariantInit(&ref);
  // The variant only points at n and does not own it. That is why ref can be pointed at something
  // else below without being cleared first.
  ref.vt = VT_I4 | VT_BYREF;
  ref.plVal = &n;
  VARIANT dst;
  VariantInit(&dst);
  // The value 250 fits the range 0 to 255 of VT_UI1, so the conversion works on the number
  // referred to, not on the pointer.
  ASSERT_EQ(VariantChangeType(&dst, &ref, 0, VT_UI1), S_OK);
  EXPECT_EQ(show(dst), "UI1 250");

  BSTR text = com::AllocBstr(" 0.5 ");
  ref.vt = VT_BSTR | VT_BYREF;
  ref.pbstrVal = &text;
  ASSERT_EQ(VariantChangeType(&dst, &ref, 0, VT_R8), S_OK);
  EXPECT_EQ(dst.dblVal, 0.5);
  EXPECT_EQ(com::BstrToUtf8(text), " 0.5 ");  // the referenced value is left alone

  VARIANT inner = make(R8(2.5));
  // A reference to a whole variant takes its type from the inner one: a double of 2.5, which
  // rounds to the even 2.
  ref.vt = VT_VARIANT | VT_BYREF;
  ref.pvarVal = &inner;
  ASSERT_EQ(VariantChangeType(&dst, &ref, 0, VT_I2), S_OK);
  EXPECT_EQ(show(dst), "I2 2");

  // In place: the reference becomes the converted value.
  ref.vt = VT_BSTR | VT_BYREF;
  ref.pbstrVal = &text;
  ASSERT_EQ(VariantChangeType(&ref, &ref, 0, VT_BSTR), S_OK);
  EXPECT_EQ(ref.vt, VT_BSTR);
  // The result is a copy, so ref and text now own separate strings and both must be freed. Sharing
  // one would free it twice.
  EXPECT_NE(ref.bstrVal, text);
  VariantClear(&ref);
  SysFreeString(text);
}

TEST(ChangeType, InterfacesConvertOnlyThroughQueryInterface) {
  CountedObject obj;
  VARIANT src;
  VariantInit(&src);
  src.vt = VT_DISPATCH;
  // No AddRef is made for this pointer, so src must not be cleared; doing so would release the
  // creator's reference.
  src.pdispVal = &obj;  // borrowed
  VARIANT dst;
  VariantInit(&dst);

  ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(dst.vt, VT_UNKNOWN);
  // The reference returned by QueryInterface now belongs to dst: 1 + 1 = 2.
  EXPECT_EQ(obj.refs(), 2u);
  ASSERT_EQ(VariantChangeType(&dst, &dst, 0, VT_DISPATCH), S_OK);
  EXPECT_EQ(dst.vt, VT_DISPATCH);
  EXPECT_EQ(obj.refs(), 2u);  // one reference gained, the other released
  VariantClear(&dst);
  EXPECT_EQ(obj.refs(), 1u);

  // An object is not turned into a plain value, and the result is the same with and without
  // VARIANT_NOVALUEPROP.
  for (VARTYPE vt : {VT_I4, VT_BSTR, VT_BOOL, VT_R8, VT_ERROR}) {
    EXPECT_EQ(VariantChangeType(&dst, &src, 0, vt), DISP_E_TYPEMISMATCH) << vt;
    EXPECT_EQ(VariantChangeType(&dst, &src, VARIANT_NOVALUEPROP, vt), DISP_E_TYPEMISMATCH) << vt;
  }
  // The ten refused conversions left no reference behind.
  EXPECT_EQ(obj.refs(), 1u);

  CountedObject plain(false);  // no IDispatch
  src.vt = VT_UNKNOWN;
  src.punkVal = &plain;
  // The code from QueryInterface is passed on as it is, not replaced by a type mismatch.
  EXPECT_EQ(VariantChangeType(&dst, &src, 0, VT_DISPATCH), E_NOINTERFACE);
  // It was emptied by VariantClear above, and the failure left it that way.
  EXPECT_EQ(dst.vt, VT_EMPTY);
  EXPECT_EQ(plain.refs(), 1u);

  VARIANT empty;
  VariantInit(&empty);
  // An empty variant becomes a null interface pointer, so there is no object to query and no
  // reference to release.
  ASSERT_EQ(VariantChangeType(&dst, &empty, 0, VT_DISPATCH), S_OK);
  EXPECT_EQ(dst.vt, VT_DISPATCH);
  EXPECT_EQ(dst.pdispVal, nullptr);
  EXPECT_EQ(VariantChangeType(&dst, &empty, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(dst.punkVal, nullptr);
}

TEST(ChangeType, ArraysOnlyToTheSameArrayType) {
  VARIANT src;
  VariantInit(&src);
  src.vt = VT_ARRAY | VT_BSTR;
  src.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
  LONG i = 0;
  BSTR b = com::AllocBstr("Beton");
  SafeArrayPutElement(src.parray, &i, b);
  // SafeArrayPutElement stored its own copy, so the local text is freed at once.
  SysFreeString(b);

  VARIANT dst;
  VariantInit(&dst);
  ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_ARRAY | VT_BSTR), S_OK);
  ASSERT_EQ(dst.vt, VT_ARRAY | VT_BSTR);
  // Source and destination own different arrays and can be cleared in either order.
  EXPECT_NE(dst.parray, src.parray);
  BSTR back = nullptr;
  ASSERT_EQ(SafeArrayGetElement(dst.parray, &i, &back), S_OK);
  EXPECT_EQ(com::BstrToUtf8(back), "Beton");
  SysFreeString(back);

  // Variants could hold the strings, but elements are not converted one by one: the element type
  // must match exactly.
  EXPECT_EQ(VariantChangeType(&dst, &src, 0, VT_ARRAY | VT_VARIANT), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&dst, &src, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&dst, &src, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(dst.vt, VT_ARRAY | VT_BSTR);  // still the earlier copy
  VariantClear(&dst);
  VariantClear(&src);
}

TEST(ChangeType, NullArgumentsAndBadSources) {
  VARIANT v = make(I4(1));
  EXPECT_EQ(VariantChangeType(nullptr, &v, 0, VT_R8), E_INVALIDARG);
  EXPECT_EQ(VariantChangeType(&v, nullptr, 0, VT_R8), E_INVALIDARG);
  VARIANT bad;
  VariantInit(&bad);
  bad.vt = 0x0FFF;
  // The source type is checked before the destination is cleared, so v still holds its integer
  // afterwards.
  EXPECT_EQ(VariantChangeType(&v, &bad, 0, VT_R8), DISP_E_BADVARTYPE);
  EXPECT_EQ(show(v), "I4 1");
  // The Ex form takes a locale id and still uses the C rules.
  VARIANT text = make(Str("0.25"));
  EXPECT_EQ(VariantChangeTypeEx(&v, &text, 0x0407, 0, VT_R8), S_OK);
  EXPECT_EQ(v.dblVal, 0.25);
  // Only the source text needs freeing; v ends as a plain double.
  VariantClear(&text);
}

}  // namespace
