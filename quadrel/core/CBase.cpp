/*
 * Reads and writes the basic values of a model object as XML: the value members themselves act as
 * handlers for their child elements, and the id from the generator stands until readIdAttribute
 * finds another.
 */
#include "CBase.h"

#include "CRootImpl.h"

namespace quadrel {

CBase::CBase() : icon_(0), globalId_(IdGenerator().CreateId()) {}

CBase::~CBase() = default;

zel::CXmlHandler* CBase::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "NAME"sv) return &name_;
  if (tag == "DESCRIPTION"sv) return &description_;
  if (tag == "ICON"sv) return &icon_;
  return zel::gSwallowTagSet;
}

bool CBase::streamElement(std::ostream& out, const std::string&, int depth) {
  // The chain stops at a failure, but values written before it stay in the stream.
  return name_.streamElement(out, "NAME", depth + 1) &&
         description_.streamElement(out, "DESCRIPTION", depth + 1) &&
         icon_.streamElement(out, "ICON", depth + 1);
}

bool CBase::endElement() { return true; }

void CBase::data(const zel::DataEvent&) {}

void CBase::readIdAttribute(const zel::StartElementEvent& event) {
  std::string id = getAttribute("ID", event);
  // An empty ID counts as absent, so the current id stays.
  if (!id.empty()) globalId_ = std::move(id);
}

}  // namespace quadrel
