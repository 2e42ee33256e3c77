// Feeds arbitrary bytes to the XML readers: the tree builder with a small
// set of nested handlers holding every typed value, and the element tree.
// Whatever the tree builder reads must write out and read back again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corelet/CXmlBool.h"
#include "corelet/CXmlDateTime.h"
#include "corelet/CXmlDouble.h"
#include "corelet/CXmlInteger.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlString.h"
#include "corelet/CXmlStruct.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using namespace zel;

// One element of the test document. startElement hands out pointers to its own members, so an Item
// must stay alive and unmoved while a builder reads into it.
struct Item : CXmlHandler {
  CXmlString Id;
  CXmlString Name;
  CXmlInteger Count{0};
  CXmlDouble Value{0.0};
  CXmlBool Flag{false};
  CXmlDateTime Date;
  // Held by pointer, so a child keeps its address when the vector grows.
  std::vector<std::unique_ptr<Item>> Children;

  CXmlHandler* startElement(const StartElementEvent& e) override {
    const std::string& tag = getString(e);
    if (tag == "NAME") return &Name;
    if (tag == "COUNT") return &Count;
    if (tag == "VALUE") return &Value;
    if (tag == "FLAG") return &Flag;
    if (tag == "DATE") return &Date;
    if (tag == "ITEM") {
      // Decided before the child is made: a refused ITEM leaves no entry and is missing from the
      // written text.
      if (getAttribute("REFUSE", e) == "1") return &gNullHandler;
      auto child = std::make_unique<Item>();
      child->Id = getAttribute("ID", e);
      Children.push_back(std::move(child));
      return Children.back().get();
    }
    // Tags inside SELF land on this same item: <SELF><NAME>a</NAME></SELF> sets its Name, and SELF
    // itself is not written.
    if (tag == "SELF") return this;
    return gSwallowTagSet;
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    out << std::string(static_cast<std::size_t>(depth), '\t') << '<' << tag << " ID=\"" << escape(Id.get())
        << "\">\n";
    // These tags must match those in startElement, or the values would be lost on reading back.
    if (!Name.streamElement(out, "NAME", depth + 1) || !Count.streamElement(out, "COUNT", depth + 1) ||
        !Value.streamElement(out, "VALUE", depth + 1) || !Flag.streamElement(out, "FLAG", depth + 1) ||
        !Date.streamElement(out, "DATE", depth + 1))
      return false;
    for (auto& child : Children)
      if (!child->streamElement(out, "ITEM", depth + 1)) return false;
    out << std::string(static_cast<std::size_t>(depth), '\t') << "</" << tag << ">\n";
    return bool(out);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Item root;
  // A text that is refused is not written, since root may then be only partly filled.
  if (CXmlTreeBuilder(&root, "1.0").ReadDataString(text, true)) {
    std::string written;
    if (!CXmlTreeBuilder(&root, "2.1").WriteDataString(written, "ROOT", true, true)) std::abort();
    Item again;
    // Must succeed although the text was written by a builder given "2.1" and this one is given
    // "1.0".
    if (!CXmlTreeBuilder(&again, "1.0").ReadDataString(written, true)) std::abort();
    // Compares the root's name and its number of direct children, not deeper values.
    if (!(again.Name == root.Name) || again.Children.size() != root.Children.size()) std::abort();
  }

  // The element tree gets the same bytes whatever the builder made of them; here 0 means success.
  CXmlStruct tree;
  if (tree.ReadDataString(text, 0) == 0) {
    // Visits only the root's direct children and drops the results: the calls just have to return.
    for (CXmlItemHandle item = tree.GetChildItem(tree.GetRootItem()); item; item = tree.GetNextSiblingItem(item)) {
      tree.GetElementValue(item);
      tree.GetAttributValue(item, "ID");
    }
    tree.FindItemByAttribute("ITEM", "ID", "1");
  }
  return 0;
}
