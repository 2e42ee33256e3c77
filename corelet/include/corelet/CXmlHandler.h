// Base of every object that reads itself from and writes itself to XML.
//
// Reading: CXmlTreeBuilder keeps a stack of handlers, one per open element.
// When a child element starts, the handler on top gets startElement and
// answers which handler takes that child: a value member, a new child
// object, itself, or gSwallowTagSet / &gNullHandler to skip the element
// with everything inside it. The handler returned is pushed; it receives
// startElement for the child's own children, and when the child ends,
// data (the child's complete text) and then endElement. Then it is popped
// and its parent is on top again. Returning false from endElement stops the
// read, which then fails.
//
// Writing: streamElement writes the object as one element named by the tag,
// every line indented by depth tab characters, and answers false when it
// failed; writers stop at the first false.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "corelet/DataEvent.h"
#include "corelet/StartElementEvent.h"

namespace zel {

class CXmlRefusal;

class CXmlHandler {
 public:
  CXmlHandler() = default;
  CXmlHandler(const CXmlHandler&) = default;
  CXmlHandler& operator=(const CXmlHandler&) = default;

  // The handler of the child element that starts. The default skips it.
  virtual CXmlHandler* startElement(const StartElementEvent& event);
  // Writes the object as the element tag at the given depth.
  virtual bool streamElement(std::ostream& out, const std::string& tag, int depth) = 0;
  // The element this handler took has ended (after data). The default
  // answers true.
  virtual bool endElement();
  // The complete text of the element this handler took, called once at its
  // end (also when empty). The default ignores it.
  virtual void data(const DataEvent& event);
  // The refusal this handler stands for (a CXmlRefusal), null for every
  // other handler. The tree builder asks it of each handler it is handed:
  // one virtual call, where a dynamic_cast walked the handler's class
  // hierarchy and compared type names for every element read.
  virtual const CXmlRefusal* asRefusal() const { return nullptr; }

  virtual ~CXmlHandler();

  // The name of the element that starts.
  static const std::string& getString(const StartElementEvent& event) { return event.name; }
  // The text of a data event.
  static std::string getString(const DataEvent& event) { return std::string(event.text); }
  // The value of the attribute of that name (compared exactly), "" when the
  // element has none.
  static std::string getAttribute(std::string_view name, const StartElementEvent& event);
  static std::string getAttribute(const StartElementEvent& event, std::string_view name) {
    return getAttribute(name, event);
  }
  // Text made safe for element content and double-quoted attribute values.
  static std::string escape(std::string_view text);
};

// Returned by startElement for an element to be skipped with all it holds
// (an element the handler does not know).
extern CXmlHandler* const gSwallowTagSet;

// Returned by startElement for an element the reader refuses outright (a
// structure nested too deep, say): the read stops at that element and
// fails with the reason as the parser's message.
class CXmlRefusal : public CXmlHandler {
 public:
  explicit CXmlRefusal(std::string reason) : reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }
  void setReason(std::string reason) { reason_ = std::move(reason); }
  const CXmlRefusal* asRefusal() const override { return this; }
  // Writes nothing and answers true.
  bool streamElement(std::ostream&, const std::string&, int) override { return true; }

 private:
  std::string reason_;
};

}  // namespace zel
