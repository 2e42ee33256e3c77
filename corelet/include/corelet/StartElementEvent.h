// What the reader hands to CXmlHandler::startElement when an element starts:
// its name and its attributes. The event lives only for the call; a handler
// that wants a value later copies it (CXmlHandler::getString and
// CXmlHandler::getAttribute do).
#pragma once

#include <string>

namespace zel {

struct StartElementEvent {
  // The element name, UTF-8, as written in the document.
  std::string name;
  // The attributes as alternating name and value, UTF-8 and unescaped,
  // ended by a null pointer; null when the event carries none.
  const char* const* attributes = nullptr;
};

}  // namespace zel
