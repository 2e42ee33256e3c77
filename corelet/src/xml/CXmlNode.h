// One element of a CXmlStruct tree.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zel {

struct CXmlNode {
  std::string name;
  std::string text;
  std::vector<std::pair<std::string, std::string>> attributes;
  CXmlNode* parent = nullptr;
  CXmlNode* firstChild = nullptr;
  CXmlNode* lastChild = nullptr;
  CXmlNode* nextSibling = nullptr;
};

}  // namespace zel
