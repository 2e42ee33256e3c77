/*
 * Converts between BSTR strings and UTF-8, compares text without regard to ASCII case, and decodes
 * single characters from Windows-1252 bytes or UTF-8 sequences. The case comparison folds A to Z
 * only, so it doesn't depend on the locale, and the bytes of other characters must match exactly.
 */
#include "corelet/CStringUtility.h"

#include <cstdint>

namespace zel {

std::string CStringUtility::bstrToXmlString(const OLECHAR* bstr) { return com::BstrToUtf8(bstr); }
std::string CStringUtility::bstrToStd(const OLECHAR* bstr) { return com::BstrToUtf8(bstr); }
std::string CStringUtility::bstrToCString(const OLECHAR* bstr) { return com::BstrToUtf8(bstr); }
BSTR CStringUtility::xmlStringToBSTR(std::string_view text) { return com::AllocBstr(text); }
BSTR CStringUtility::stdToBSTR(std::string_view text) { return com::AllocBstr(text); }

namespace {
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool CStringUtility::equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

// An empty prefix matches any text, an empty one included.
bool CStringUtility::startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

namespace {
// Windows-1252 at 0x80..0x9F.
constexpr std::uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

// Bytes outside 0x80..0x9F stand for the code point of the same number; 0x80 takes table entry 0,
// U+20AC.
char32_t CStringUtility::windows1252Char(unsigned char byte) {
  return (byte >= 0x80 && byte < 0xA0) ? kWindows1252High[byte - 0x80] : byte;
}

// Returns the length of the multi-byte sequence that text begins with, or 0 if there is none; cp
// may have been overwritten even then. For E2 82 AC, cp goes from 0x02 to 0x82 to 0x20AC and the
// result is 3.
std::size_t CStringUtility::utf8Sequence(std::string_view text, char32_t& cp) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  std::size_t n;
  char32_t min;
  // An ASCII byte gives 0 as well, so a caller has to handle it apart. C0 and C1 could only begin
  // overlong forms, and F5 upwards would pass U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The minimum turns down overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 would
  // give 0x110000, and surrogates are not characters.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace zel
