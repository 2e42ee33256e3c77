// A small persistent model written the way the suite's classes are: each
// object is a CXmlHandler, its values are typed members, its children are
// created by its startElement. Used by the tree builder tests.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "corelet/CXmlBool.h"
#include "corelet/CXmlDateTime.h"
#include "corelet/CXmlDouble.h"
#include "corelet/CXmlHandler.h"
#include "corelet/CXmlInteger.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlString.h"

namespace xmltest {

using namespace zel;

// Turns nested XML elements into a tree of Building, Wall and Layer objects and writes such a tree
// back as indented XML. On reading, startElement picks the handler for each child element: a typed
// member, a new object appended to the parent's vector, or gSwallowTagSet for an unknown tag. On
// writing, streamElement walks the tree depth first with depth + 1 for the children, and the first
// false ends the output at every level above. Parents own their children, and two flags let a test
// force a refused layer or a failed write.
inline bool writeIndent(std::ostream& out, int depth) {
  for (int i = 0; i < depth; ++i) out << '\t';
  return bool(out);
}

struct Layer : CXmlHandler {
  CXmlString Id;
  CXmlString Name;
  // A missing element, or one whose text is empty or not a number, leaves this start value in
  // place.
  CXmlDouble Thickness{0.0};
  CXmlInteger Count{0};
  CXmlBool Active{false};
  CXmlDateTime Changed;

  CXmlHandler* startElement(const StartElementEvent& e) override {
    const std::string& tag = getString(e);
    if (tag == "NAME") return &Name;
    if (tag == "THICKNESS") return &Thickness;
    if (tag == "COUNT") return &Count;
    if (tag == "ACTIVE") return &Active;
    if (tag == "CHANGED") return &Changed;
    return gSwallowTagSet;
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    writeIndent(out, depth);
    out << '<' << tag << " ID=\"" << escape(Id.get()) << "\">\n";
    // The chain stops at the first member that fails, so the end tag is then missing and the text
    // written so far stays in the stream.
    if (!Name.streamElement(out, "NAME", depth + 1) || !Thickness.streamElement(out, "THICKNESS", depth + 1) ||
        !Count.streamElement(out, "COUNT", depth + 1) || !Active.streamElement(out, "ACTIVE", depth + 1) ||
        !Changed.streamElement(out, "CHANGED", depth + 1))
      return false;
    writeIndent(out, depth);
    out << "</" << tag << ">\n";
    // Also catches a stream failure in the indentation and tags, whose results are not checked one
    // by one.
    return bool(out);
  }
};

struct Wall : CXmlHandler {
  CXmlString Id;
  CXmlString Name;
  // Held by pointer so that a Layer keeps its address when the vector grows; startElement hands
  // that address out as a handler.
  std::vector<std::unique_ptr<Layer>> Layers;
  bool failCreate = false;  // the next LAYER cannot be created

  CXmlHandler* startElement(const StartElementEvent& e) override {
    const std::string& tag = getString(e);
    if (tag == "NAME") return &Name;
    if (tag == "LAYER") {
      // The refused element is dropped without adding a Layer, and the wall's later children are
      // still read. The flag is not cleared here.
      if (failCreate) return &gNullHandler;
      auto layer = std::make_unique<Layer>();
      layer->Id = getAttribute("ID", e);
      Layers.push_back(std::move(layer));
      // Taken from the vector because the local pointer is null after the move.
      return Layers.back().get();
    }
    return gSwallowTagSet;
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    writeIndent(out, depth);
    out << '<' << tag << " ID=\"" << escape(Id.get()) << "\">\n";
    if (!Name.streamElement(out, "NAME", depth + 1)) return false;
    for (auto& layer : Layers)
      if (!layer->streamElement(out, "LAYER", depth + 1)) return false;
    writeIndent(out, depth);
    out << "</" << tag << ">\n";
    return bool(out);
  }
};

struct Building : CXmlHandler {
  CXmlString Name;
  CXmlString Description;
  std::vector<std::unique_ptr<Wall>> Walls;
  bool failWrite = false;  // the writer fails after the name

  CXmlHandler* startElement(const StartElementEvent& e) override {
    const std::string& tag = getString(e);
    if (tag == "NAME") return &Name;
    if (tag == "DESCRIPTION") return &Description;
    if (tag == "WALL") {
      auto wall = std::make_unique<Wall>();
      wall->Id = getAttribute(e, "ID");
      Walls.push_back(std::move(wall));
      return Walls.back().get();
    }
    return gSwallowTagSet;
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    writeIndent(out, depth);
    out << '<' << tag << ">\n";
    if (!Name.streamElement(out, "NAME", depth + 1)) return false;
    // By now the start tag and NAME are in the stream, so a failed write leaves partial text
    // behind.
    if (failWrite) return false;
    if (!Description.streamElement(out, "DESCRIPTION", depth + 1)) return false;
    for (auto& wall : Walls)
      if (!wall->streamElement(out, "WALL", depth + 1)) return false;
    writeIndent(out, depth);
    out << "</" << tag << ">\n";
    return bool(out);
  }
};

}  // namespace xmltest
