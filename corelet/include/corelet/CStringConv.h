// The same conversions as CStringUtility under the names the model's
// automation layer uses. A null BSTR is the empty text; a returned BSTR is
// new and belongs to the caller.
#pragma once

#include <string>
#include <string_view>

#include "com/oleauto.h"

namespace zel {

class CStringConv {
 public:
  static std::string BSTR2XmlString(const OLECHAR* bstr);
  static BSTR XmlString2BSTR(std::string_view text);
};

}  // namespace zel
