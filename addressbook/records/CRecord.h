// Base of the address-book records (person, address, telecommunication
// entry, contact note): an id and a table of typed values, each the XML
// handler of its own element. The table gives the order in which the
// values are written; reading looks an element up in it by exact name.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "corelet/CXmlHandler.h"

namespace addressbook {

class CRecord : public zel::CXmlHandler {
 public:
  CRecord() = default;
  CRecord(const CRecord&) = delete;
  CRecord& operator=(const CRecord&) = delete;

  const std::string& GetId() const { return id_; }
  void SetId(const std::string& id) { id_ = id; }

  // The value (or list) of the child element of that name; any other
  // element is skipped with what it holds.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // The open line with the ID attribute (escaped), every value in table
  // order at depth + 1, the close line. A value that fails ends the write
  // with false, so the file that was being saved is not replaced.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 protected:
  struct Field {
    std::string_view tag;
    zel::CXmlHandler* value;
  };
  // Called by the derived constructor, in the order the values are written.
  void addField(std::string_view tag, zel::CXmlHandler& value) { fields_.push_back({tag, &value}); }

 private:
  std::string id_;
  std::vector<Field> fields_;
};

// Depth tabs, "<tag>" or "</tag>" and a line feed; true when the stream took it.
bool WriteTagLine(std::ostream& out, std::string_view tag, int depth, bool close);

}  // namespace addressbook
