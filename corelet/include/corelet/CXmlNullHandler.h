// A handler that takes an element and drops it with all it holds. Its one
// instance gNullHandler is what a reader returns for an element it refuses,
// e.g. a child object it could not create.
#pragma once

#include "corelet/CXmlHandler.h"

namespace zel {

class CXmlNullHandler : public CXmlHandler {
 public:
  CXmlHandler* startElement(const StartElementEvent& event) override;
  // Writes nothing and answers true.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
};

extern CXmlNullHandler gNullHandler;

}  // namespace zel
