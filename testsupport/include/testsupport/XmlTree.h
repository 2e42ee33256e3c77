// A small element tree of an XML file read with corelet's tree builder
// (tag, NAME attribute, text, children), for tests that read shipped data
// files. The reading test links corelet.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corelet/CXmlTreeBuilder.h"

namespace testsupport {

struct XmlNode : zel::CXmlHandler {
  std::string name;
  std::string nameAttribute;
  std::string text;
  std::vector<std::unique_ptr<XmlNode>> children;

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    auto child = std::make_unique<XmlNode>();
    child->name = event.name;
    child->nameAttribute = getAttribute("NAME", event);
    children.push_back(std::move(child));
    return children.back().get();
  }
  void data(const zel::DataEvent& event) override { text = getString(event); }
  bool streamElement(std::ostream&, const std::string&, int) override { return false; }

  // The first child of that tag, null when there is none.
  const XmlNode* child(const std::string& tag) const {
    for (const auto& c : children)
      if (c->name == tag) return c.get();
    return nullptr;
  }
  std::vector<const XmlNode*> all(const std::string& tag) const {
    std::vector<const XmlNode*> found;
    for (const auto& c : children)
      if (c->name == tag) found.push_back(c.get());
    return found;
  }
  // The child's text, "" without the child.
  std::string str(const std::string& tag) const {
    const XmlNode* c = child(tag);
    return c ? c->text : std::string();
  }
  // The child's number; a missing child is a test failure (0).
  double num(const std::string& tag) const {
    const XmlNode* c = child(tag);
    EXPECT_NE(c, nullptr) << name << " " << nameAttribute << " lacks " << tag;
    return c ? std::stod(c->text) : 0.0;
  }
};

}  // namespace testsupport
