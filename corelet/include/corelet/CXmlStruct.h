// An XML document held as a tree of elements, for files that are looked
// through rather than mapped onto objects (the menu file). Read with the
// same reader as CXmlTreeBuilder (UTF-8, ISO-8859-1, Windows-1252; no
// external entities). Element and attribute names compare without regard
// to ASCII case, attribute values exactly. Changes stay in memory.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corelet/CXmlItemHandle.h"

namespace zel {

class CXmlStruct {
 public:
  CXmlStruct();
  ~CXmlStruct();
  CXmlStruct(const CXmlStruct&) = delete;
  CXmlStruct& operator=(const CXmlStruct&) = delete;

  // Replaces the tree by the document read; 0 on success, otherwise the
  // tree is empty and the result is 1 (file not readable) or 2 (not a
  // well-formed document). The flags select nothing.
  int ReadDataFile(const std::string& path, int flags = 0);
  int ReadDataString(std::string_view text, int flags = 0);

  CXmlItemHandle GetRootItem() const;
  // The first child element, or the first one of that name.
  CXmlItemHandle GetChildItem(CXmlItemHandle item) const;
  CXmlItemHandle GetChildItem(CXmlItemHandle item, std::string_view name) const;
  CXmlItemHandle GetNextSiblingItem(CXmlItemHandle item) const;
  CXmlItemHandle GetParentItem(CXmlItemHandle item) const;
  bool ItemHasChildren(CXmlItemHandle item) const;

  std::string GetElementName(CXmlItemHandle item) const;
  // The element's own text (not that of its children).
  std::string GetElementValue(CXmlItemHandle item) const;

  bool IsAttribut(CXmlItemHandle item, std::string_view name) const;
  // The attribute's value, "" when the element has none of that name.
  std::string GetAttributValue(CXmlItemHandle item, std::string_view name) const;
  // Adds an attribute; false when the item is null or already has one of
  // that name (left as it is).
  bool AddAttribut(CXmlItemHandle item, std::string_view name, std::string_view value);
  // Sets an existing attribute (an integer as decimal text); false when the
  // item is null or has no attribute of that name.
  bool SetAttributValue(CXmlItemHandle item, std::string_view name, int value);
  bool SetAttributValue(CXmlItemHandle item, std::string_view name, std::string_view value);

  // The first element in document order of that name whose attribute has
  // exactly that value; null when there is none.
  CXmlItemHandle FindItemByAttribute(std::string_view element, std::string_view attribute,
                                     std::string_view value) const;

 private:
  class Builder;
  // In document order; nodes point at each other, none owns another, so a
  // deep document is freed without recursion.
  std::vector<std::unique_ptr<CXmlNode>> nodes_;
};

}  // namespace zel
