/*
 * Accepts an element and ignores what is in it: children are swallowed and streaming writes
 * nothing.
 */
#include "corelet/CXmlNullHandler.h"

namespace zel {

CXmlNullHandler gNullHandler;

CXmlHandler* CXmlNullHandler::startElement(const StartElementEvent&) { return gSwallowTagSet; }

bool CXmlNullHandler::streamElement(std::ostream&, const std::string&, int) { return true; }

}  // namespace zel
