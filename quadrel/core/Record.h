// Records with a value table (Values.h) over a base record, and the element
// of a model object that holds nothing but its record.
#pragma once

#include <ostream>
#include <string>

#include "CRootImpl.h"
#include "Values.h"

namespace quadrel {

// A record with a value table over a base record: its reader takes its
// values first, its writer writes them before the base's.
template <class Derived, class Base = CRootImpl>
class CRecordImpl : public Base {
 public:
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (zel::CXmlHandler* h = static_cast<Derived*>(this)->readValue(this->getString(event))) return h;
    return Base::startElement(event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return static_cast<Derived*>(this)->streamValues(out, depth) && Base::streamElement(out, tag, depth);
  }
};

// A record that keeps its GlobalId and its value table only: its element
// holds the values (Derived's readValue and streamValues), every other
// child, the root values included, is skipped.
template <class Derived>
class CValueElementImpl : public CRootImpl {
 public:
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (zel::CXmlHandler* h = static_cast<Derived*>(this)->readValue(getString(event))) return h;
    return zel::gSwallowTagSet;
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
};

// The element of an object: start tag with its GlobalId, what inner writes,
// end tag; false (and no end tag) at the first failure.
template <class F>
bool WriteObjectElement(std::ostream& out, const std::string& tag, int depth, const CRootImpl& object, F&& inner) {
  return WriteStartTag(out, tag, depth, object.get_GlobalId().get()) && inner() && WriteEndTag(out, tag, depth);
}

template <class Derived>
bool CValueElementImpl<Derived>::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this,
                            [&] { return static_cast<Derived*>(this)->streamValues(out, depth); });
}

// A model object whose element holds its record only (Impl's values and
// the root values).
template <class Impl>
class CRecordElement : public Impl {
 public:
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteObjectElement(out, tag, depth, *this, [&] { return Impl::streamElement(out, tag, depth); });
  }
};

}  // namespace quadrel
