// Conversions between automation strings (BSTR, UTF-16) and the text of the
// library and the model (UTF-8 std::string; an "XML string" and a "CString"
// are that text too). A null BSTR is the empty text. Every BSTR returned is
// new and belongs to the caller, who frees it with SysFreeString.
#pragma once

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
};

}  // namespace zel
