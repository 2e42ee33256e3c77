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
};

}  // namespace zel
