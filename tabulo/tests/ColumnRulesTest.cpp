// The column's conversions between cell texts and values, the unit, the
// sort comparison (in the C locale and under de_DE.UTF-8), and the column
// layout in the profile.
#include <gtest/gtest.h>

#include <cmath>

#include "CColumnRules.h"
#include "CTabuColumn.h"
#include "CTabuRow.h"
#include "ColumnProfile.h"
#include "com/ComPtr.h"
#include "com/Bstr.h"
#include "testsupport/Locale.h"

namespace {

using tabulo::CColumnRules;

// One conversion from cell text to variant. The variant type decides which expectation counts:
// textValue for VT_BSTR, otherwise number unless it is NaN.
struct ToValue {
  ::DataType type;
  LONG columnType;
  const char* text;
  VARTYPE vt;
  double number;  // the value as a double (VT_BOOL: 1 or 0), or NaN for a text
  const char* textValue;
};

// A plain function rather than a test, so that the same table runs under both locales and has to
// give the same values in each.
void CheckToValue() {
  const double kText = std::nan("");
  // Numbers are read from the front of the text: "12abc" gives 12, "abc" gives 0, and a value too
  // large for 32 bits stops at 2147483647. Dates count days from 30.12.1899, so 31.12.1899 is 1.0
  // and noon is 0.5; a text that is no date gives -700000 instead of an error. "<!>" becomes an
  // empty text only in a required column.
  const ToValue cases[] = {
      {DataType_R8, 0, "3,5", VT_R8, 3.5, ""},
      {DataType_R4, 0, "3,5", VT_R4, 3.0, ""},  // only R8 reads a comma
      {DataType_R8, 0, "1.5 m", VT_R8, 1.5, ""},
      {DataType_I4, 0, "12abc", VT_I4, 12, ""},
      {DataType_I4, 0, "abc", VT_I4, 0, ""},
      {DataType_I2, 0, "-7", VT_I2, -7, ""},
      {DataType_Number, 0, "99999999999", VT_I4, 2147483647, ""},
      {DataType_Bool, 0, "TRUE", VT_BOOL, 1, ""},  // 1, not -1
      {DataType_Bool, 0, "yes", VT_BOOL, 0, ""},
      {DataType_BStr, 0, "Wand", VT_BSTR, kText, "Wand"},
      {DataType_BStr, ColumnType_Required, "<!>", VT_BSTR, kText, ""},
      {DataType_BStr, 0, "<!>", VT_BSTR, kText, "<!>"},
      {DataType_Date, 0, "kein Datum", VT_DATE, -700000.0, ""},
      {DataType_Date, 0, "31.12.1899", VT_DATE, 1.0, ""},
      {DataType_Time, 0, "12:00:00", VT_DATE, 0.5, ""},
      {DataType_Empty, 0, "x", VT_EMPTY, kText, ""},
      {static_cast<::DataType>(3), 0, "x", VT_ERROR, kText, ""},
  };
  for (const ToValue& c : cases) {
    CColumnRules rules(c.type, c.columnType);
    com::Variant v = rules.TextToValue(c.text);
    SCOPED_TRACE(std::string(c.text) + " as type " + std::to_string(c.type));
    // Must hold before the checks below, since the type tells which member of the variant's union
    // may be read.
    ASSERT_EQ(v.vt, c.vt);
    if (c.vt == VT_BSTR) {
      EXPECT_EQ(com::BstrToUtf8(v.bstrVal), c.textValue);
    } else if (c.vt == VT_ERROR) {
      EXPECT_EQ(v.scode, DISP_E_BADVARTYPE);
    } else if (!std::isnan(c.number)) {
      if (c.vt == VT_BOOL) {
        // Compared without a conversion, so that the stored 1 is not confused with VARIANT_TRUE,
        // which is -1.
        EXPECT_EQ(v.boolVal, static_cast<VARIANT_BOOL>(c.number));
      } else {
        // Integers, floats and dates are all brought to a double, so one expected number serves
        // every such type. The empty variant has NaN there and ends with the type check.
        com::Variant d;
        ASSERT_EQ(d.ChangeType(VT_R8, &v), S_OK);
        EXPECT_DOUBLE_EQ(d.dblVal, c.number);
      }
    }
  }
}

struct ToText {
  ::DataType type;
  const char* unit;
  com::Variant value;
  // The expected return value of ValueToText; when it is false, the text is not compared.
  bool ok;
  const char* text;
};

void CheckToText() {
  // Without a call to SetDecimals a column shows two decimals, so 12.345 becomes 12.35 and 1.5
  // becomes 1.50. The unit follows after one space.
  const ToText cases[] = {
      {DataType_R8, "mm", com::Variant(12.345), true, "12.35 mm"},
      {DataType_R8, "", com::Variant(1.5), true, "1.50"},
      {DataType_R8, "m", com::Variant(2.5), true, "2.50 m"},
      // Rounded as the figures read, not by their binary values: 0.075
      // (0.07499... in binary) like 0.125; a value rounding to 0 has no sign.
      {DataType_R8, "m", com::Variant(0.075), true, "0.08 m"},
      {DataType_R8, "m", com::Variant(0.125), true, "0.13 m"},
      {DataType_R8, "", com::Variant(-0.001), true, "0.00"},
      {DataType_I4, "", com::Variant("Wand"), false, ""},
      {DataType_I4, "", com::Variant(LONG{42}), true, "42"},
      {DataType_Bool, "", com::Variant(true), true, "true"},
      {DataType_Bool, "kg", com::Variant(true), true, "true"},  // no unit on a check box
      {DataType_Date, "", com::Variant("2026-12-13"), true, "13.12.2026"},
      {DataType_BStr, "", com::Variant(LONG{7}), true, "7"},
  };
  for (const ToText& c : cases) {
    CColumnRules rules(c.type, 0);
    rules.SetUnit(c.unit);
    std::string text;
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rules.ValueToText(c.value, text), c.ok);
    if (c.ok) {
      EXPECT_EQ(text, c.text);
    }
  }
}

TEST(ColumnRules, TextToValue) { CheckToValue(); }
TEST(ColumnRules, ValueToText) { CheckToText(); }

// Runs the same two tables where the C library's decimal sign is a comma. A conversion that relied
// on plain printf or strtod would write "12,35 mm" here, or read "1.5 m" as 1.
class ColumnRulesGerman : public testsupport::GermanLocaleTest {};
TEST_F(ColumnRulesGerman, TextToValue) { CheckToValue(); }
TEST_F(ColumnRulesGerman, ValueToText) { CheckToText(); }

TEST(ColumnRules, FormatsUnitAndComparison) {
  CColumnRules r8(DataType_R8, 0);
  r8.SetDecimals(3);
  // Setting the type again must keep the three decimals chosen before.
  r8.SetDataType(DataType_R8);
  EXPECT_EQ(r8.format(), "%.3f");
  r8.SetDecimals(0);
  EXPECT_EQ(r8.format(), "%.0f");
  r8.SetUnit("mm");
  EXPECT_EQ(r8.StripUnit("12.35 mm"), "12.35");
  EXPECT_EQ(r8.StripUnit("12.35"), "12.35");
  // Numbers that differ by about 1e-14 count as equal, so rounding noise does not decide the sort
  // order.
  EXPECT_EQ(r8.CompareTexts("1.0", "1.00000000000001"), 0);
  EXPECT_EQ(r8.CompareTexts("1.5", "1.50"), 0);
  // Compared as numbers; by bytes "10" would come before "2".
  EXPECT_EQ(r8.CompareTexts("2", "10"), -1);
  CColumnRules text(DataType_BStr, 0);
  EXPECT_EQ(text.CompareTexts("b", "a"), 1);
  CColumnRules flag(DataType_Bool, 0);
  EXPECT_EQ(flag.CompareTexts("False", "true"), -1);
  CColumnRules date(DataType_Date, 0);
  // 2 January comes before 1 February, although the texts compared byte by byte give the opposite
  // order.
  EXPECT_EQ(date.CompareTexts("02.01.2020", "01.02.2020"), -1);
  EXPECT_EQ(date.CompareTexts("x", "y"), -1);  // unparsable: bytes
  CColumnRules i2(DataType_I2, 0);
  EXPECT_EQ(com::Variant(i2.minValue()).lVal, -32768);
}

TEST(ColumnRules, HostFormatsAreUsedOnlyWhenSafe) {
  struct Case {
    const char* format;
    const char* text;
  };
  // A format is taken when it holds exactly one conversion for a floating-point number; %% is
  // plain text and does not count. Otherwise the last argument, 2 decimals, gives "2.50". Passed
  // to printf, %s and %n would treat the number as a pointer, and a second %.1f would read an
  // argument that is not there.
  for (const Case c : {Case{"%.1f", "2.5"}, Case{"%08.3e", "2.500e+00"}, Case{"%.1f %%", "2.5 %"},
                       Case{"%s", "2.50"}, Case{"%.1f%.1f", "2.50"}, Case{"%n", "2.50"},
                       Case{"plain", "2.50"}}) {
    EXPECT_EQ(CColumnRules::FormatNumber(c.format, 2.5, 2), c.text) << c.format;
  }
}

TEST(ColumnProfileTest, RoundTripAndCheckedValues) {
  hmqt::Profile profile(tabulo::kTabuloProfileKey);
  EXPECT_EQ(profile.KeyPath("Layers"), "Software\\Halvemark\\Tabulo\\Layers");
  // A column is kept in three entries named after its header text: the text itself for the width,
  // and the text with _visible and _pos added.
  ASSERT_TRUE(tabulo::StoreColumnProfile(profile, "Layers", "Dicke", {true, 80, 2}));
  // The last argument is the number of columns, so positions 0 to 2 are valid here.
  auto r = tabulo::ReadColumnProfile(profile, "Layers", "Dicke", 3);
  EXPECT_EQ(r.visible, true);
  EXPECT_EQ(r.position, 2);
  EXPECT_EQ(r.width, 80);
  EXPECT_EQ(profile.GetDword("Layers", "Dicke_visible"), 1u);

  // Equal header texts share their entries.
  ASSERT_TRUE(tabulo::StoreColumnProfile(profile, "Layers", "Dicke", {true, 60, 0}));
  EXPECT_EQ(tabulo::ReadColumnProfile(profile, "Layers", "Dicke", 3).width, 60);

  // A hidden column takes nothing else.
  ASSERT_TRUE(tabulo::StoreColumnProfile(profile, "Layers", "Name", {false, 120, 1}));
  // The stored position is -1 as an unsigned number. Reading gives no position at all, so the
  // caller cannot mistake it for a real one.
  EXPECT_EQ(profile.GetDword("Layers", "Name_pos"), 0xFFFFFFFFu);
  r = tabulo::ReadColumnProfile(profile, "Layers", "Name", 3);
  EXPECT_EQ(r.visible, false);
  EXPECT_FALSE(r.position.has_value());
  EXPECT_FALSE(r.width.has_value());

  // Edited values outside their range are skipped.
  struct Bad {
    std::uint32_t visible, width, pos;
    bool hasVisible, hasWidth, hasPos;
  };
  // Each entry is checked by itself: a visible value of 2 is dropped while the width and position
  // beside it are taken. Position 3 is just past the last of three columns, and the huge values
  // would be negative if read as signed numbers.
  for (const Bad b : {Bad{1, 40000, 3, true, false, false}, Bad{2, 50, 1, false, true, true},
                      Bad{1, 0xFFFFFFF0u, 0xFFFFFFFEu, true, false, false}}) {
    profile.SetDword("Edit", "X_visible", b.visible);
    profile.SetDword("Edit", "X", b.width);
    profile.SetDword("Edit", "X_pos", b.pos);
    r = tabulo::ReadColumnProfile(profile, "Edit", "X", 3);
    EXPECT_EQ(r.visible.has_value(), b.hasVisible);
    EXPECT_EQ(r.width.has_value(), b.hasWidth);
    EXPECT_EQ(r.position.has_value(), b.hasPos);
  }
  // An absent entry gives no value, which is different from a stored false.
  EXPECT_FALSE(tabulo::ReadColumnProfile(profile, "Missing", "X", 3).visible.has_value());
}

}  // namespace


namespace {

TEST(TabuRowAlone, ActsAsARowWithoutItem) {
  com::ComObject<tabulo::CTabuRow>* p = nullptr;
  ASSERT_EQ(com::ComObject<tabulo::CTabuRow>::CreateInstance(&p), S_OK);
  com::ComPtr<ITabuRow> row(p);
  LONG pos = 0;
  EXPECT_EQ(row->get_Position(&pos), S_OK);
  // A row that belongs to no list has position -1, and a host cannot set the position.
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(row->put_Position(3), tabulo::CTL_E_SETNOTSUPPORTED);
  com::Variant v;
  row->get_Value(0, &v);
  // The missing cell value is reported inside the variant, as an error type with its code.
  EXPECT_EQ(v.vt, VT_ERROR);
  EXPECT_EQ(v.scode, DISP_E_BADVARTYPE);
  EXPECT_EQ(row->put_RowId(com::Bstr("r-1")), S_OK);
  com::Bstr id;
  row->get_RowId(&id);
  EXPECT_EQ(id.str(), "r-1");

  // Member ids: read extends with empty texts; indexes outside 0..4096 touch nothing.
  com::Bstr m;
  EXPECT_EQ(row->get_MemId(3, &m), S_OK);
  EXPECT_EQ(m.str(), "");
  EXPECT_EQ(row->put_MemId(1, com::Bstr("a")), S_OK);
  // One below the range, one above it, and the largest LONG, for which a size computed as index +
  // 1 would overflow.
  for (LONG bad : {-1, 4097, 0x7FFFFFFF}) {
    EXPECT_EQ(row->put_MemId(bad, com::Bstr("x")), E_INVALIDARG) << bad;
    EXPECT_EQ(row->get_MemId(bad, &m), E_INVALIDARG) << bad;
  }
  // The upper limit itself is allowed, and growing the list that far must keep the text stored at
  // index 1.
  EXPECT_EQ(row->put_MemId(4096, com::Bstr("last")), S_OK);
  row->get_MemId(1, &m);
  EXPECT_EQ(m.str(), "a");
}

}  // namespace

namespace {

TEST(TabuColumnAlone, KeepsItsValues) {
  com::ComObject<tabulo::CTabuColumn>* p = nullptr;
  ASSERT_EQ(com::ComObject<tabulo::CTabuColumn>::CreateInstance(&p), S_OK);
  com::ComPtr<ITabuColumn> column(p);
  // A negative width means a hidden column that remembers its size: -75 reads back as not visible
  // with width 75.
  p->Init("Dicke", -75, DataType_R8, ColumnType_Sort);
  BOOL b = TRUE;
  LONG n = 0;
  column->get_Visible(&b);
  EXPECT_EQ(b, FALSE);
  column->get_Width(&n);
  EXPECT_EQ(n, 75);
  column->IsReadOnly(&b);
  EXPECT_EQ(b, TRUE);
  column->put_DecimalPlace(3);
  com::Bstr format;
  column->get_FormatString(&format);
  EXPECT_EQ(format.str(), "%.3f");
  EXPECT_EQ(column->put_Position(2), tabulo::CTL_E_SETNOTSUPPORTED);

  // Options: texts in order, unconvertible elements skipped; any other
  // value empties the list.
  SAFEARRAYBOUND bound{3, 0};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
  // A text, a number that converts to the text "5", and an element set to VT_ERROR below, which
  // has no text and is skipped.
  com::Variant items[3] = {com::Variant("Holz"), com::Variant(LONG{5}), com::Variant()};
  items[2].vt = VT_ERROR;
  // SafeArrayPutElement stores a copy, so items keeps its own values.
  for (LONG i = 0; i < 3; ++i) SafeArrayPutElement(array, &i, &items[i]);
  com::Variant list;
  list.vt = VT_ARRAY | VT_VARIANT;
  list.parray = array;
  column->put_ComboList(list);
  EXPECT_EQ(p->options(), (std::vector<std::string>{"Holz", "5"}));
  column->put_ComboList(com::Variant("x"));
  EXPECT_TRUE(p->options().empty());
}

}  // namespace
