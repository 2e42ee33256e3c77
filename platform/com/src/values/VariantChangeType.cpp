// VariantChangeType: OLE Automation's conversion rules between the value
// types, with every number <-> text conversion done in the C locale
// (std::from_chars / std::to_chars), whatever the process locale is.
//
// Rules, briefly:
// - Fractional numbers (R4, R8, DATE, CY) become integers by rounding half
//   to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); a result outside the target's
//   range is DISP_E_OVERFLOW.
// - VT_BOOL is -1 (true) or 0; any non-zero number is true; text "True" /
//   "False" (any case) or a number converts to VT_BOOL. VT_BOOL to text is
//   "-1" / "0", or "True" / "False" with VARIANT_ALPHABOOL.
// - Numeric text may carry blanks around it; anything else in it is
//   DISP_E_TYPEMISMATCH. Numbers become text in their shortest form that
//   reads back to the same value (an exponent is written "E").
// - DATE is days since 1899-12-30 with the time of day as fraction (for
//   days before that, the fraction still counts forward from midnight).
//   DATE becomes text "yyyy-mm-dd hh:mm:ss", or "yyyy-mm-dd" when the time
//   is midnight; text becomes DATE from a plain number, from
//   "yyyy-mm-dd[ hh:mm[:ss]]" (also with "T") and from
//   "dd.mm.yyyy[ hh:mm[:ss]]". Dates run from the year 100 to 9999.
// - VT_EMPTY converts to 0, "", false and null interfaces; VT_NULL converts
//   only to VT_NULL and VT_EMPTY; VT_ERROR only to and from VT_I4 / VT_UI4
//   (and VT_INT / VT_UINT); interfaces only to interfaces, through
//   QueryInterface. Anything converts to VT_EMPTY.
// - Arrays convert only to the very same array type (a copy).
// - VT_BYREF sources are read through; VT_BYREF and VT_VARIANT targets are
//   DISP_E_BADVARTYPE, as is VT_DECIMAL, which this runtime does not carry.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "ValueTypes.h"
#include "com/oleauto.h"
#include "com/unknown.h"

using namespace com::values;

namespace {

__extension__ typedef __int128 Int128;

// ------------------------------------------------------------ numbers

// A number read from any numeric source: exact integers stay integers,
// currency stays scaled, everything else is a double.
struct Number {
  enum Kind { Integer, Real, Currency } kind = Integer;
  Int128 i = 0;  // Integer
  double d = 0;  // Real
  std::int64_t cy = 0;  // Currency, scaled by 10,000
};

double roundHalfEven(double x) {
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff < 0.5) return f;
  if (diff > 0.5) return f + 1;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// Integer division rounding half to even.
std::int64_t divRoundHalfEven(std::int64_t v, std::int64_t by) {
  std::int64_t q = v / by, r = v % by;
  const std::int64_t sign = v < 0 ? -1 : 1;
  const std::int64_t twice = 2 * (r < 0 ? -r : r);
  if (twice > by || (twice == by && (q % 2) != 0)) q += sign;
  return q;
}

// The integer value of a number, rounded half to even; false when it lies
// beyond what 128 bits hold (or is not a number), i.e. surely out of range.
bool toInt128(const Number& n, Int128& out) {
  switch (n.kind) {
    case Number::Integer:
      out = n.i;
      return true;
    case Number::Currency:
      out = divRoundHalfEven(n.cy, 10000);
      return true;
    case Number::Real: {
      const double r = roundHalfEven(n.d);
      if (!(std::fabs(r) < 1e38)) return false;
      out = static_cast<Int128>(r);
      return true;
    }
  }
  return false;
}

double toDouble(const Number& n) {
  switch (n.kind) {
    case Number::Integer:
      return static_cast<double>(n.i);
    case Number::Currency:
      return static_cast<double>(n.cy) / 10000.0;
    case Number::Real:
      return n.d;
  }
  return 0;
}

bool isZero(const Number& n) {
  switch (n.kind) {
    case Number::Integer:
      return n.i == 0;
    case Number::Currency:
      return n.cy == 0;
    case Number::Real:
      return n.d == 0;
  }
  return true;
}

// ------------------------------------------------------------ text in

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The text without surrounding blanks as ASCII; false when it holds any
// other character (no number or date has one).
bool asciiTrimmed(BSTR text, std::string& out) {
  std::u16string_view v = com::BstrView(text);
  while (!v.empty() && isBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && isBlank(v.back())) v.remove_suffix(1);
  out.clear();
  for (char16_t c : v) {
    if (c == 0 || c > 0x7E) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parses "[+-]digits[.digits][(e|E)[+-]digits]" (digits on at least one side
// of the point). DISP_E_TYPEMISMATCH for anything else, DISP_E_OVERFLOW for
// a magnitude beyond double; values too small for a double become 0.
HRESULT parseNumber(const std::string& s, Number& out) {
  std::size_t p = 0;
  const bool negative = p < s.size() && s[p] == '-';
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
  const std::size_t start = p;
  std::size_t intDigits = 0, fracDigits = 0, leadingFracZeros = 0;
  bool seenNonZero = false, seenPoint = false, seenExp = false;
  std::size_t significantIntDigits = 0;
  while (p < s.size() && isDigit(s[p])) {
    if (s[p] != '0') seenNonZero = true;
    if (seenNonZero) ++significantIntDigits;
    ++intDigits;
    ++p;
  }
  if (p < s.size() && s[p] == '.') {
    seenPoint = true;
    ++p;
    while (p < s.size() && isDigit(s[p])) {
      if (s[p] != '0') seenNonZero = true;
      if (!seenNonZero) ++leadingFracZeros;
      ++fracDigits;
      ++p;
    }
  }
  if (intDigits + fracDigits == 0) return DISP_E_TYPEMISMATCH;
  long exponent = 0;
  if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    seenExp = true;
    ++p;
    const bool expNegative = p < s.size() && s[p] == '-';
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    if (p == s.size() || !isDigit(s[p])) return DISP_E_TYPEMISMATCH;
    while (p < s.size() && isDigit(s[p])) {
      if (exponent < 100000) exponent = exponent * 10 + (s[p] - '0');
      ++p;
    }
    if (expNegative) exponent = -exponent;
  }
  if (p != s.size()) return DISP_E_TYPEMISMATCH;

  const char* first = s.data() + start;
  const char* last = s.data() + s.size();
  if (!seenPoint && !seenExp) {
    std::uint64_t u;
    const auto r = std::from_chars(first, last, u);
    if (r.ec == std::errc() && r.ptr == last) {
      out.kind = Number::Integer;
      out.i = negative ? -Int128(u) : Int128(u);
      return S_OK;
    }
  }
  double d;
  const auto r = std::from_chars(first, last, d, std::chars_format::general);
  if (r.ptr != last) return DISP_E_TYPEMISMATCH;
  if (r.ec == std::errc::result_out_of_range) {
    if (!seenNonZero) {
      d = 0;
    } else {
      // Decimal magnitude of the first significant digit decides between
      // overflow and underflow.
      const long magnitude = significantIntDigits > 0 ? static_cast<long>(significantIntDigits) + exponent
                                                      : exponent - static_cast<long>(leadingFracZeros);
      if (magnitude > 0) return DISP_E_OVERFLOW;
      d = 0;
    }
  } else if (r.ec != std::errc()) {
    return DISP_E_TYPEMISMATCH;
  }
  out.kind = Number::Real;
  out.d = negative ? -d : d;
  return S_OK;
}

// ------------------------------------------------------------ dates

constexpr double kMinDate = -657434.0;  // 0100-01-01
constexpr double kMaxDate = 2958466.0;  // 10000-01-01, exclusive

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

const std::int64_t kDateEpoch = daysFromCivil(1899, 12, 30);

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(int y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Reads 1..maxDigits digits at p.
bool readUnsigned(const std::string& s, std::size_t& p, std::size_t minDigits, std::size_t maxDigits,
                  int& value) {
  std::size_t n = 0;
  value = 0;
  while (p < s.size() && isDigit(s[p]) && n < maxDigits) {
    value = value * 10 + (s[p] - '0');
    ++p;
    ++n;
  }
  return n >= minDigits && (p == s.size() || !isDigit(s[p]));
}

bool expect(const std::string& s, std::size_t& p, char c) {
  if (p < s.size() && s[p] == c) {
    ++p;
    return true;
  }
  return false;
}

// "yyyy-mm-dd[( |T)hh:mm[:ss]]" or "dd.mm.yyyy[ hh:mm[:ss]]".
bool parseDateText(const std::string& s, DATE& out) {
  std::size_t p = 0;
  int y, mo, d;
  int first;
  if (!readUnsigned(s, p, 1, 4, first)) return false;
  if (p == 4 && expect(s, p, '-')) {
    y = first;
    if (!readUnsigned(s, p, 1, 2, mo) || !expect(s, p, '-') || !readUnsigned(s, p, 1, 2, d)) return false;
  } else if (p <= 2 && expect(s, p, '.')) {
    d = first;
    if (!readUnsigned(s, p, 1, 2, mo) || !expect(s, p, '.') || !readUnsigned(s, p, 4, 4, y)) return false;
  } else {
    return false;
  }
  int h = 0, mi = 0, sec = 0;
  if (p < s.size()) {
    if (s[p] != ' ' && s[p] != 'T') return false;
    ++p;
    while (p < s.size() && s[p] == ' ') ++p;
    if (!readUnsigned(s, p, 1, 2, h) || !expect(s, p, ':') || !readUnsigned(s, p, 2, 2, mi)) return false;
    if (expect(s, p, ':') && !readUnsigned(s, p, 2, 2, sec)) return false;
    if (p != s.size()) return false;
  }
  if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 ||
      d > static_cast<int>(daysInMonth(y, static_cast<unsigned>(mo))) || h > 23 || mi > 59 || sec > 59)
    return false;
  const auto day = static_cast<double>(
      daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - kDateEpoch);
  const double time = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
  out = day >= 0 ? day + time : day - time;
  return true;
}

HRESULT formatDate(DATE date, std::string& out) {
  if (!(date >= kMinDate && date < kMaxDate)) return DISP_E_OVERFLOW;
  const double whole = std::trunc(date);
  auto days = static_cast<std::int64_t>(whole);
  auto seconds = static_cast<std::int64_t>(std::llround(std::fabs(date - whole) * 86400.0));
  if (seconds >= 86400) {  // rounded up to the next midnight
    seconds -= 86400;
    ++days;
  }
  int y;
  unsigned m, d;
  civilFromDays(kDateEpoch + days, y, m, d);
  char buf[48];
  if (seconds == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", y, m, d, static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  out = buf;
  return S_OK;
}

// ------------------------------------------------------------ text out

template <class T>
std::string shortest(T value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

std::string integerText(Int128 v) {
  if (v >= 0 && v <= Int128(std::numeric_limits<std::uint64_t>::max()))
    return std::to_string(static_cast<std::uint64_t>(v));
  return std::to_string(static_cast<std::int64_t>(v));  // every integer source fits one of both
}

std::string currencyText(std::int64_t cy) {
  const bool negative = cy < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cy) : static_cast<std::uint64_t>(cy);
  std::string s = (negative ? "-" : "") + std::to_string(magnitude / 10000);
  if (std::uint64_t frac = magnitude % 10000) {
    char buf[8];
    std::snprintf(buf, sizeof buf, ".%04u", static_cast<unsigned>(frac));
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    s += f;
  }
  return s;
}

// ------------------------------------------------------------ conversion

// Reads a numeric source value (VT_EMPTY is 0, VT_BOOL -1 / 0, text is
// parsed); DISP_E_TYPEMISMATCH for sources that have no number.
HRESULT readNumber(const VARIANT& s, Number& n) {
  n = Number{};
  switch (s.vt) {
    case VT_EMPTY:
      return S_OK;
    case VT_I1:
      n.i = static_cast<signed char>(s.cVal);
      return S_OK;
    case VT_UI1:
      n.i = s.bVal;
      return S_OK;
    case VT_I2:
      n.i = s.iVal;
      return S_OK;
    case VT_UI2:
      n.i = s.uiVal;
      return S_OK;
    case VT_BOOL:
      n.i = s.boolVal ? -1 : 0;
      return S_OK;
    case VT_I4:
    case VT_INT:
      n.i = s.lVal;
      return S_OK;
    case VT_UI4:
    case VT_UINT:
      n.i = s.ulVal;
      return S_OK;
    case VT_I8:
      n.i = s.llVal;
      return S_OK;
    case VT_UI8:
      n.i = static_cast<std::uint64_t>(s.llVal);
      return S_OK;
    case VT_R4:
      n.kind = Number::Real;
      n.d = s.fltVal;
      return S_OK;
    case VT_R8:
    case VT_DATE:
      n.kind = Number::Real;
      n.d = s.dblVal;
      return S_OK;
    case VT_CY:
      n.kind = Number::Currency;
      n.cy = s.cyVal.int64;
      return S_OK;
    case VT_BSTR: {
      std::string text;
      if (!asciiTrimmed(s.bstrVal, text)) return DISP_E_TYPEMISMATCH;
      return parseNumber(text, n);
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

template <class T>
HRESULT storeInteger(const Number& n, T& slot) {
  Int128 v;
  if (!toInt128(n, v) || v < Int128(std::numeric_limits<T>::min()) || v > Int128(std::numeric_limits<T>::max()))
    return DISP_E_OVERFLOW;
  slot = static_cast<T>(v);
  return S_OK;
}

HRESULT toNumberType(const VARIANT& s, VARTYPE vt, VARIANT& out) {
  Number n;
  if (s.vt == VT_BSTR && vt == VT_DATE) {
    std::string text;
    if (asciiTrimmed(s.bstrVal, text) && parseDateText(text, out.date)) {
      out.vt = VT_DATE;
      return S_OK;
    }
  }
  HRESULT h = readNumber(s, n);
  if (FAILED(h)) return h;
  switch (vt) {
    case VT_I1: {
      std::int8_t v = 0;
      h = storeInteger(n, v);
      out.cVal = static_cast<char>(v);
      break;
    }
    case VT_UI1:
      h = storeInteger(n, out.bVal);
      break;
    case VT_I2:
      h = storeInteger(n, out.iVal);
      break;
    case VT_UI2:
      h = storeInteger(n, out.uiVal);
      break;
    case VT_I4:
    case VT_INT:
      h = storeInteger(n, out.lVal);
      break;
    case VT_UI4:
    case VT_UINT:
      h = storeInteger(n, out.ulVal);
      break;
    case VT_I8:
      h = storeInteger(n, out.llVal);
      break;
    case VT_UI8: {
      std::uint64_t v = 0;
      h = storeInteger(n, v);
      out.llVal = static_cast<LONGLONG>(v);
      break;
    }
    case VT_R4: {
      const double d = toDouble(n);
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
      out.fltVal = static_cast<float>(d);
      break;
    }
    case VT_R8:
      out.dblVal = toDouble(n);
      break;
    case VT_DATE: {
      const double d = toDouble(n);
      if (!(d >= kMinDate && d < kMaxDate)) return DISP_E_OVERFLOW;
      out.date = d;
      break;
    }
    case VT_CY: {
      if (n.kind == Number::Currency) {
        out.cyVal.int64 = n.cy;
      } else if (n.kind == Number::Integer) {
        const Int128 scaled = n.i * 10000;
        if (scaled < std::numeric_limits<std::int64_t>::min() || scaled > std::numeric_limits<std::int64_t>::max())
          return DISP_E_OVERFLOW;
        out.cyVal.int64 = static_cast<std::int64_t>(scaled);
      } else {
        const double scaled = roundHalfEven(n.d * 10000.0);
        // 2^63 is exactly representable; anything at or above it overflows.
        if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) return DISP_E_OVERFLOW;
        out.cyVal.int64 = static_cast<std::int64_t>(scaled);
      }
      break;
    }
    default:
      return DISP_E_BADVARTYPE;
  }
  if (FAILED(h)) return h;
  out.vt = vt;
  return S_OK;
}

bool equalsNoCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

HRESULT toBool(const VARIANT& s, VARIANT& out) {
  if (s.vt == VT_BSTR) {
    std::string text;
    if (!asciiTrimmed(s.bstrVal, text)) return DISP_E_TYPEMISMATCH;
    if (equalsNoCase(text, "true") || equalsNoCase(text, "false")) {
      out.vt = VT_BOOL;
      out.boolVal = equalsNoCase(text, "true") ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
  }
  Number n;
  const HRESULT h = readNumber(s, n);
  if (FAILED(h)) return h;
  out.vt = VT_BOOL;
  out.boolVal = isZero(n) ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT toText(const VARIANT& s, USHORT flags, VARIANT& out) {
  std::string text;
  switch (s.vt) {
    case VT_EMPTY:
      break;
    case VT_BOOL:
      if (flags & VARIANT_ALPHABOOL)
        text = s.boolVal ? "True" : "False";
      else
        text = s.boolVal ? "-1" : "0";
      break;
    case VT_R4:
      text = shortest(s.fltVal);
      break;
    case VT_R8:
      text = shortest(s.dblVal);
      break;
    case VT_DATE: {
      const HRESULT h = formatDate(s.date, text);
      if (FAILED(h)) return h;
      break;
    }
    case VT_CY:
      text = currencyText(s.cyVal.int64);
      break;
    default: {
      Number n;
      const HRESULT h = readNumber(s, n);
      if (FAILED(h)) return h;
      text = integerText(n.i);  // only integer sources are left
      break;
    }
  }
  BSTR b = com::AllocBstr(text);
  if (!b) return E_OUTOFMEMORY;
  out.vt = VT_BSTR;
  out.bstrVal = b;
  return S_OK;
}

HRESULT toInterface(const VARIANT& s, VARTYPE vt, VARIANT& out) {
  IUnknown* from;
  if (s.vt == VT_EMPTY)
    from = nullptr;
  else if (s.vt == VT_UNKNOWN)
    from = s.punkVal;
  else if (s.vt == VT_DISPATCH)
    from = s.pdispVal;
  else
    return DISP_E_TYPEMISMATCH;
  void* result = nullptr;
  if (from) {
    const HRESULT h = from->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &result);
    if (FAILED(h)) return h;
  }
  out.vt = vt;
  if (vt == VT_DISPATCH)
    out.pdispVal = static_cast<IDispatch*>(result);
  else
    out.punkVal = static_cast<IUnknown*>(result);
  return S_OK;
}

HRESULT toError(const VARIANT& s, VARIANT& out) {
  switch (s.vt) {
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
      out.vt = VT_ERROR;
      out.scode = s.lVal;
      return S_OK;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT fromError(const VARIANT& s, VARTYPE vt, VARIANT& out) {
  switch (vt) {
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
      out.vt = vt;
      out.lVal = s.scode;
      return S_OK;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

bool isSupportedTarget(VARTYPE base) {
  switch (base) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_VARIANT:
      return false;
    default:
      return ValueSize(base) != 0;
  }
}

// Converts the plain (not VT_BYREF) value s into `out`, which holds nothing.
HRESULT convert(const VARIANT& s, USHORT flags, VARTYPE vt, VARIANT& out) {
  if (vt == VT_EMPTY) return S_OK;  // anything converts to nothing
  if ((s.vt & VT_ARRAY) || (vt & VT_ARRAY) || s.vt == vt) {
    if (s.vt != vt) return DISP_E_TYPEMISMATCH;
    VariantInit(&out);
    return VariantCopy(&out, &s);
  }
  if (s.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  if (s.vt == VT_ERROR) return fromError(s, vt, out);
  switch (vt) {
    case VT_NULL:
      if (s.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
      out.vt = VT_NULL;
      return S_OK;
    case VT_BSTR:
      return toText(s, flags, out);
    case VT_BOOL:
      return toBool(s, out);
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return toInterface(s, vt, out);
    case VT_ERROR:
      return toError(s, out);
    default:
      return toNumberType(s, vt, out);
  }
}

}  // namespace

HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID /*lcid*/, USHORT wFlags,
                            VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  // Targets: a plain supported type, or an array of a supported element type.
  const VARTYPE base = vt & VT_TYPEMASK;
  const bool arrayTarget = (vt & VT_ARRAY) != 0;
  if ((vt & ~(VT_TYPEMASK | VT_ARRAY)) != 0) return DISP_E_BADVARTYPE;
  if (arrayTarget ? ValueSize(base) == 0 : !isSupportedTarget(base)) return DISP_E_BADVARTYPE;
  if (!IsValidVariantType(pvarSrc->vt)) return DISP_E_BADVARTYPE;

  // Read through a reference into an owned copy first; the conversion then
  // never looks at the source again, so dest may be the source itself.
  VARIANT deref;
  VariantInit(&deref);
  const VARIANT* src = pvarSrc;
  if (pvarSrc->vt & VT_BYREF) {
    const HRESULT h = VariantCopyInd(&deref, pvarSrc);
    if (FAILED(h)) return h;
    src = &deref;
  }

  VARIANT result;
  VariantInit(&result);
  HRESULT h = convert(*src, wFlags, vt, result);
  VariantClear(&deref);
  if (FAILED(h)) {
    VariantClear(&result);
    return h;
  }
  h = VariantClear(pvargDest);
  if (FAILED(h)) {
    VariantClear(&result);
    return h;
  }
  *pvargDest = result;
  return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
  return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}
