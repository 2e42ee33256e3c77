// Conversions between automation strings (BSTR, UTF-16) and the text of the
// library and the model (UTF-8 std::string; an "XML string" and a "CString"
// are that text too). A null BSTR is the empty text. Every BSTR returned is
// new and belongs to the caller, who frees it with SysFreeString.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "com/oleauto.h"

namespace zel {

class CStringUtility {
 public:
  static std::string bstrToXmlString(const OLECHAR* bstr);
  static std::string bstrToStd(const OLECHAR* bstr);
  static std::string bstrToCString(const OLECHAR* bstr);
  static BSTR xmlStringToBSTR(std::string_view text);
  static BSTR stdToBSTR(std::string_view text);

  // Equality without regard to the case of ASCII letters, whatever the
  // process locale (names, keywords and encodings in files are ASCII).
  static bool equalsNoCase(std::string_view a, std::string_view b);
  // Whether text begins with prefix, ASCII letters in any case.
  static bool startsWithNoCase(std::string_view text, std::string_view prefix);

  // The character a Windows-1252 byte stands for: 0x80..0x9F through the
  // code page's table (the five bytes it leaves undefined stand for the
  // control character of the same number, as the platform's own conversion
  // has them), every other byte for the character of the same number.
  static char32_t windows1252Char(unsigned char byte);
  // Length of the well-formed UTF-8 sequence of two to four bytes at the
  // start of text, 0 when there is none (ASCII, a stray byte, an overlong
  // form, a surrogate, past U+10FFFF, cut short); cp gets its character.
  static std::size_t utf8Sequence(std::string_view text, char32_t& cp);
  // (The UTF-8 encoder is com::AppendUtf8, com/utf8.h.)
};

}  // namespace zel
