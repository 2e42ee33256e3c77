/*
 * Converts cell texts to typed VARIANTs and back by a column's data type, and orders two texts by
 * that type. The data type steers it all: setting it sets the limits of the numeric types and, for
 * R4 and R8, rebuilds the number format from the decimals. ValueToText writes through that format
 * and appends the unit, which StripUnit takes off again. Numbers are read with from_chars and
 * written under the C locale, so the process locale does not matter to them; dates go through the
 * German locale both ways.
 */
#include "CColumnRules.h"

#include "corelet/CMathUtility.h"

#include <locale.h>
#include <strings.h>

#include <cfloat>
#include <charconv>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>

#include "corelet/CDateTime.h"

namespace tabulo {

namespace {

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The text's leading decimal integer (0 when none), clamped to 32 bits.
LONG LeadingInteger(std::string_view s) {
  // from_chars skips no blanks and accepts no plus sign, so both are removed first.
  s = SkipBlanks(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // On overflow from_chars leaves v unchanged, so the sign has to come from the text. There is a
  // first character, as digits were found.
  if (r.ec == std::errc::result_out_of_range) return s.front() == '-' ? INT32_MIN : INT32_MAX;
  if (r.ec != std::errc()) return 0;
  // A number can fit into 64 bits and still not into 32: "3000000000" gives 2147483647.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<LONG>(v);
}

// The text's leading decimal number with a decimal point (0 when none).
double LeadingNumber(std::string_view s) {
  s = SkipBlanks(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  // Reading stops at the first character that does not fit: "12.5 kg" gives 12.5 and "1e3" gives
  // 1000. A number out of range gives 0; it is not clamped as in LeadingInteger.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  return r.ec == std::errc() ? v : 0.0;
}

// The tolerance grows with the larger operand: about 2.2e-11 at 1000. Next to 0 nothing but 0 is
// equal.
bool NearlyEqual(double a, double b) {
  return std::fabs(a - b) <= 2.220446e-14 * std::max(std::fabs(a), std::fabs(b));
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int CompareBytes(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

// out is written only on success; TextToValue relies on this to keep its preset value.
bool ParseDate(std::string_view text, unsigned long flags, double& out) {
  zel::CDateTime d(0.0);
  if (!d.ParseDateTime(text, flags, zel::CDateTime::LocaleGerman)) return false;
  out = d.GetDATE();
  return true;
}

bool IsNumberType(::DataType t) { return t == DataType_R4 || t == DataType_R8; }

// A value outside the enumeration falls through to VT_ERROR, which ValueToText takes as a refusal.
VARTYPE VarTypeOf(::DataType t) {
  switch (t) {
    case DataType_Empty: return VT_EMPTY;
    case DataType_I2: return VT_I2;
    case DataType_I4:
    case DataType_Number: return VT_I4;
    case DataType_R4: return VT_R4;
    case DataType_R8: return VT_R8;
    case DataType_Cy: return VT_CY;
    case DataType_Date:
    case DataType_Time: return VT_DATE;
    case DataType_BStr:
    case DataType_Option:
    case DataType_StrictOption: return VT_BSTR;
    case DataType_Bool: return VT_BOOL;
    case DataType_UI1: return VT_UI1;
  }
  return VT_ERROR;
}

}  // namespace

CColumnRules::CColumnRules(::DataType dataType, LONG columnType)
    : dataType_(dataType), columnType_(columnType) {
  SetDataType(dataType);
}

// Types without a case leave the limits as they were. The limits of the integer types are held as
// LONG and those of R4 and R8 as double, whatever the width of the column's own type.
void CColumnRules::SetDataType(::DataType type) {
  dataType_ = type;
  switch (type) {
    case DataType_I2:
      min_ = com::Variant(LONG{-32768});
      max_ = com::Variant(LONG{32767});
      break;
    case DataType_I4:
      min_ = com::Variant(LONG{INT32_MIN});
      max_ = com::Variant(LONG{INT32_MAX});
      break;
    case DataType_Number:
      min_ = com::Variant(LONG{0});
      max_ = com::Variant(LONG{INT32_MAX});
      break;
    case DataType_R4:
      min_ = com::Variant(-static_cast<double>(FLT_MAX));
      max_ = com::Variant(static_cast<double>(FLT_MAX));
      break;
    case DataType_R8:
      min_ = com::Variant(-DBL_MAX);
      max_ = com::Variant(DBL_MAX);
      break;
    default:
      break;
  }
  // Replaces any format set before with one made from the current decimals.
  if (IsNumberType(type)) SetDecimals(decimals_);
}

// The count is kept for other types too, so a later change to R4 or R8 picks it up. It is not
// clamped here: -1 gives "%.-1f", which IsSafeNumberFormat refuses, and FormatNumber then writes
// with 0 decimals.
void CColumnRules::SetDecimals(LONG decimals) {
  decimals_ = decimals;
  if (IsNumberType(dataType_)) format_ = "%." + std::to_string(decimals) + "f";
}

com::Variant CColumnRules::TextToValue(std::string_view text) const {
  // The marker stands for an empty cell, so it reads as 0 in a number column and as an empty
  // string in a text column.
  if ((columnType_ & ColumnType_Required) && text == kRequiredMarker) text = {};
  com::Variant v;
  switch (dataType_) {
    case DataType_Empty:
      break;
    case DataType_I2:
      v.vt = VT_I2;
      v.iVal = static_cast<SHORT>(LeadingInteger(text));
      break;
    case DataType_I4:
    case DataType_Number:
      v.vt = VT_I4;
      v.lVal = LeadingInteger(text);
      break;
    case DataType_R4:
      v.vt = VT_R4;
      v.fltVal = static_cast<float>(LeadingNumber(text));
      break;
    case DataType_R8: {
      // A comma counts as the decimal point here, so "3,5" and "3.5" both give 3.5. The view
      // cannot be changed, hence the copy.
      std::string point(text);
      for (char& c : point)
        if (c == ',') c = '.';
      v.vt = VT_R8;
      v.dblVal = LeadingNumber(point);
      break;
    }
    case DataType_Cy:
    case DataType_UI1: {
      // The text is converted as automation converts text to the type.
      com::Variant t(text);
      // Text that cannot be converted raises no error; the result still carries the column's type.
      if (FAILED(v.ChangeType(VarTypeOf(dataType_), &t))) {
        v.Clear();
        v.vt = VarTypeOf(dataType_);
      }
      break;
    }
    case DataType_Date:
    case DataType_Time: {
      // Stays as the result when the text is no date or time, so the caller gets a VT_DATE in that
      // case as well.
      double d = -700000.0;
      ParseDate(text, dataType_ == DataType_Date ? zel::CDateTime::DateValueOnly
                                                 : zel::CDateTime::TimeValueOnly,
                d);
      v.vt = VT_DATE;
      v.date = d;
      break;
    }
    case DataType_BStr:
    case DataType_Option:
    case DataType_StrictOption:
      v = com::Variant(text);
      break;
    case DataType_Bool:
      v.vt = VT_BOOL;
      // Only the four letters alone count, in upper or lower case; a blank or a unit behind them
      // makes it false. True is stored as 1, not as VARIANT_TRUE, so compare with VARIANT_FALSE as
      // ValueToText does.
      v.boolVal = text.size() == 4 && strncasecmp(text.data(), "true", 4) == 0 ? 1 : 0;
      break;
    default:
      v.vt = VT_ERROR;
      v.scode = DISP_E_BADVARTYPE;
      break;
  }
  return v;
}

// text is input as well as output: for Cy and Empty the caller's text is kept and only the unit is
// added. When the value cannot be converted the result is false and text is untouched.
bool CColumnRules::ValueToText(const VARIANT& value, std::string& text) const {
  const VARTYPE vt = VarTypeOf(dataType_);
  if (vt == VT_ERROR) return false;
  com::Variant v;
  if (vt == VT_EMPTY) {
    v = value;
  } else if (FAILED(v.ChangeType(vt, &value))) {
    return false;
  }
  switch (dataType_) {
    case DataType_I2: text = std::to_string(v.iVal); break;
    case DataType_I4:
    case DataType_Number: text = std::to_string(v.lVal); break;
    case DataType_R4: text = FormatNumber(format_, v.fltVal, decimals_); break;
    case DataType_R8: text = FormatNumber(format_, v.dblVal, decimals_); break;
    case DataType_Cy:
    case DataType_Empty: break;  // the text stays as given
    case DataType_Date:
      text = zel::CDateTime(v.date).Format(zel::CDateTime::LocaleGerman, zel::CDateTime::DateValueOnly);
      break;
    case DataType_Time:
      text = zel::CDateTime(v.date).Format(zel::CDateTime::LocaleGerman, zel::CDateTime::TimeValueOnly);
      break;
    case DataType_BStr:
    case DataType_Option:
    case DataType_StrictOption: text = com::BstrToUtf8(v.bstrVal); break;
    case DataType_Bool: text = v.boolVal != VARIANT_FALSE ? "true" : "false"; break;
    case DataType_UI1: text = std::string(1, static_cast<char>(v.bVal)); break;
  }
  // A check box shows no unit: "true" with a unit would no longer read as
  // checked.
  if (!text.empty() && !unit_.empty() && dataType_ != DataType_Bool) text += " " + unit_;
  return true;
}

// The search starts one character before the unit's place at the end, so a unit further left is
// not found. For "12 kg" with the unit "kg", from = 5 - 2 - 1 = 2, the unit is found at 3, and the
// first 2 characters remain. The blank goes with the unit; a match at 0 has none before it and
// leaves the text whole.
std::string CColumnRules::StripUnit(std::string_view text) const {
  if (unit_.empty() || text.size() < unit_.size() + 1) return std::string(text);
  const std::size_t from = text.size() - unit_.size() - 1;
  const std::size_t at = text.find(unit_, from);
  if (at == std::string_view::npos || at == 0) return std::string(text);
  return std::string(text.substr(0, at - 1));
}

// Returns -1, 0 or 1. Numbers are compared by value, so "9" comes before "10", while texts go byte
// by byte, where "10" comes first.
int CColumnRules::CompareTexts(std::string_view a, std::string_view b) const {
  switch (dataType_) {
    case DataType_I2:
    case DataType_I4:
    case DataType_Number: {
      const LONG x = LeadingInteger(a), y = LeadingInteger(b);
      return x == y ? 0 : (x < y ? -1 : 1);
    }
    case DataType_R4:
    case DataType_R8: {
      const double x = LeadingNumber(a), y = LeadingNumber(b);
      return NearlyEqual(x, y) ? 0 : (y > x ? -1 : 1);
    }
    case DataType_Date:
    case DataType_Time: {
      const unsigned long flags =
          dataType_ == DataType_Date ? zel::CDateTime::DateValueOnly : zel::CDateTime::TimeValueOnly;
      double x = 0, y = 0;
      // One unreadable side is enough to compare both as bytes, so such texts still get an order.
      if (!ParseDate(a, flags, x) || !ParseDate(b, flags, y)) return CompareBytes(a, b);
      return NearlyEqual(x, y) ? 0 : (y > x ? -1 : 1);
    }
    case DataType_Bool:
      // strcasecmp needs terminated strings, which a view does not promise, hence the copies. Its
      // result can have any size, so Sign brings it to -1, 0 or 1.
      return Sign(strcasecmp(std::string(a).c_str(), std::string(b).c_str()));
    default:
      return CompareBytes(a, b);
  }
}

// FormatNumber passes exactly one double to snprintf, so the format must have exactly one
// conversion and it must take a double. A second one, a "*" width or a "%s" would read an argument
// that was not passed or has another type.
bool CColumnRules::IsSafeNumberFormat(const std::string& format) {
  int conversions = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    // "%%" prints a percent sign and takes no argument, so "%.1f %%" still counts one conversion.
    if (i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
    if (i < format.size() && format[i] == '.') {
      ++i;
      while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
    }
    // "%lf" means the same as "%f" to printf. A capital L would expect a long double and is
    // refused below.
    if (i < format.size() && format[i] == 'l') ++i;
    if (i >= format.size() || std::string_view("feEgG").find(format[i]) == std::string_view::npos)
      return false;
    ++conversions;
  }
  return conversions == 1;
}

std::string CColumnRules::FormatNumber(const std::string& format, double value, LONG decimals) {
  const bool own = IsSafeNumberFormat(format);
  // A refused format falls back to the decimals, held between 0 and 30 to bound the length.
  const std::string used = own ? format : "%." + std::to_string(std::clamp<LONG>(decimals, 0, 30)) + "f";
  // Written with a number of decimals ("%.2f", the column's decimals), the
  // value is rounded as it reads (0.075 gives 0.08 as 0.125 gives 0.13),
  // not by its binary value.
  int places = own ? -1 : static_cast<int>(std::clamp<LONG>(decimals, 0, 30));
  // Only a bare "%.Nf" tells the decimals: "%.2f" gives 2. With "%8.2f", "%.2lf" or text behind
  // it, places stays -1 and snprintf alone does the rounding.
  if (own && used.size() >= 4 && used.compare(0, 2, "%.") == 0 && used.back() == 'f') {
    int n = 0;
    const auto [end, ec] = std::from_chars(used.data() + 2, used.data() + used.size() - 1, n);
    if (ec == std::errc() && end == used.data() + used.size() - 1) places = n;
  }
  if (places >= 0 && places <= 15) {
    value = zel::CMathUtility::RoundDouble(value, places);
    // Minus zero also equals 0, so this drops its sign: -0.001 with two decimals reads "0.00", not
    // "-0.00".
    if (value == 0) value = 0.0;
  }
  // The C locale for this thread only, so a point is written whatever the
  // process locale.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  const locale_t previous = uselocale(cLocale);
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, used.c_str(), value);
  // Restored before the return on failure, or the thread would stay in the C locale.
  uselocale(previous);
  if (n < 0) return {};
  // snprintf returns the length the whole text would have had. A width such as "%600f" exceeds the
  // buffer, and the 511 characters that were written are returned.
  if (static_cast<std::size_t>(n) >= sizeof buf) n = sizeof buf - 1;
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace tabulo
