// What the reader hands to CXmlHandler::data when an element ends: the
// element's own text (not that of its child elements), UTF-8, unescaped,
// line ends as line feeds. Valid only for the call.
#pragma once

#include <string_view>

namespace zel {

struct DataEvent {
  std::string_view text;
};

}  // namespace zel
