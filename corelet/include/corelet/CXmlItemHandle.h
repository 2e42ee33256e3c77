// A handle of one element of a CXmlStruct: valid while the tree it comes
// from is neither read again nor destroyed. A default (null) handle stands
// for no element.
#pragma once

#include <cstddef>

namespace zel {

struct CXmlNode;

class CXmlItemHandle {
 public:
  CXmlItemHandle() = default;
  CXmlItemHandle(std::nullptr_t) {}  // NOLINT: null is the empty handle
  explicit CXmlItemHandle(CXmlNode* node) : node_(node) {}

  bool IsNull() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }
  CXmlNode* node() const { return node_; }

  friend bool operator==(const CXmlItemHandle& a, const CXmlItemHandle& b) { return a.node_ == b.node_; }

 private:
  CXmlNode* node_ = nullptr;
};

}  // namespace zel
