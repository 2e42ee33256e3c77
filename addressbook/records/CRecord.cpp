/*
 * Moves a record between XML and its values through the one table fields_. While reading,
 * startElement picks the handler for a child element; while writing, streamElement walks the same
 * table.
 */
#include "CRecord.h"

#include "corelet/CXmlText.h"

namespace addressbook {

zel::CXmlHandler* CRecord::startElement(const zel::StartElementEvent& event) {
  const std::string& name = getString(event);
  // Scans in table order, so the first match wins if a tag was added twice.
  for (const Field& field : fields_)
    if (field.tag == name) return field.value;
  return zel::gSwallowTagSet;
}

bool CRecord::streamElement(std::ostream& out, const std::string& tag, int depth) {
  std::string line(static_cast<std::size_t>(depth), '\t');
  line += '<';
  line += tag;
  line += " ID=\"";
  zel::CXmlText::appendEscaped(line, id_, true);
  line += "\">\n";
  // Built here because WriteTagLine writes a tag without attributes.
  if (!out.write(line.data(), static_cast<std::streamsize>(line.size()))) return false;
  for (const Field& field : fields_)
    if (!field.value->streamElement(out, std::string(field.tag), depth + 1)) return false;
  return WriteTagLine(out, tag, depth, true);
}

bool WriteTagLine(std::ostream& out, std::string_view tag, int depth, bool close) {
  std::string line(static_cast<std::size_t>(depth), '\t');
  line += close ? "</" : "<";
  line += tag;
  line += ">\n";
  return static_cast<bool>(out.write(line.data(), static_cast<std::streamsize>(line.size())));
}

}  // namespace addressbook
