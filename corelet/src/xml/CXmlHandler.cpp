/*
 * Gives handlers their default behaviour: text is ignored, the end of an element is accepted, and
 * each child element is answered with the shared swallow handler, which skips it. A derived
 * handler overrides just the events it cares about.
 */
#include "corelet/CXmlHandler.h"

#include <cstring>

#include "corelet/CXmlText.h"

namespace zel {
namespace {

// Stands for "skip this element": the tree builder never hands it an event.
class CXmlSwallowHandler : public CXmlHandler {
 public:
  bool streamElement(std::ostream&, const std::string&, int) override { return true; }
};

CXmlSwallowHandler swallowHandler;

}  // namespace

CXmlHandler* const gSwallowTagSet = &swallowHandler;

CXmlHandler* CXmlHandler::startElement(const StartElementEvent&) { return gSwallowTagSet; }

bool CXmlHandler::endElement() { return true; }

void CXmlHandler::data(const DataEvent&) {}

CXmlHandler::~CXmlHandler() = default;

std::string CXmlHandler::getAttribute(std::string_view name, const StartElementEvent& event) {
  if (!event.attributes) return {};
  // Names and values alternate up to a null pointer. An absent attribute and an empty one both
  // give an empty string.
  for (const char* const* a = event.attributes; a[0] && a[1]; a += 2) {
    if (name == a[0]) return a[1];
  }
  return {};
}

std::string CXmlHandler::escape(std::string_view text) { return CXmlText::escape(text, true); }

}  // namespace zel
