// Reads an XML document into a tree of CXmlHandler objects and writes one
// from them.
//
// Reading consumes the root element itself, whatever its name, and calls
// the root handler's startElement for each child of it (see CXmlHandler for
// how handlers hand elements on). Documents in UTF-8, ISO-8859-1 and
// Windows-1252 are read, as declared in their XML declaration; a document
// that declares nothing is UTF-8, and bytes that are not UTF-8 fail the
// read. External entities are never loaded. A document that is not
// well-formed, or truncated, fails the read; what the handlers took until
// then stays with them.
//
// Every document is bounded in depth: an element nested deeper than
// kMaxDepth levels (the root element is level 1) fails the read where it
// starts, and so does an element its reader refuses (CXmlRefusal). Objects
// read from nested elements are written, copied and released by recursion,
// one call or more per level: the bound keeps that within a thread's
// stack, sanitizers included, for any reader. Readers of deep structures
// bound them further themselves.
//
// Writing puts out the header line, then the root handler's streamElement
// with the root tag and depth 0. The header line is the first line of the
// document: an XML declaration in single quotes, followed by the builder's
// version in double quotes, so that the version is the first double-quoted
// number on it:
//   <?xml version='1.0' encoding='UTF-8'?><?halvemark version="2.1"?>
// Files are saved through a temporary file in the same folder that is
// renamed over the target, so a failed write leaves the old file as it was.
//
// The flags of the four calls are taken for the callers' sake and select
// nothing.
#pragma once

#include <string>
#include <string_view>

#include "corelet/CXmlHandler.h"

namespace zel {

class CXmlTreeBuilder {
 public:
  // The deepest level an element may stand at. Real documents stay far
  // below it (a project file needs about a dozen levels).
  static constexpr unsigned kMaxDepth = 1024;

  CXmlTreeBuilder(CXmlHandler* root, std::string version);

  // True when the whole document was read.
  bool ReadDataFile(const std::string& path, bool flag = true);
  bool ReadDataString(std::string_view text, bool flag = true);
  // Reads text the caller took from the file at path (and keeps), noting
  // the outcome for lastFileReadFailure as ReadDataFile does.
  bool ReadDataFileText(const std::string& path, std::string_view text, bool flag = true);

  // True when the whole document was written. A version that cannot stand
  // in the header line (a double quote, "<", ">", "?", "&", a control
  // character, or 1000 bytes and more) fails the write.
  bool WriteDataFile(const std::string& path, const std::string& rootTag, bool flag1 = true,
                     bool flag2 = true);
  // Writes into text; on failure text holds what was written until then.
  bool WriteDataString(std::string& text, const std::string& rootTag, bool flag1 = true,
                       bool flag2 = true);

  const std::string& version() const { return version_; }

  // After a failed read: the line and column (from 1; 0 when the file
  // could not be opened) and the parser's message.
  unsigned long ReadErrorLine() const { return errorLine_; }
  unsigned long ReadErrorColumn() const { return errorColumn_; }
  const std::string& ReadErrorMessage() const { return errorMessage_; }
  // The log text of a failed read of source (a file name, or what stands
  // for a text): "cannot read <source>: line <l>, column <c>: <message>",
  // without line and column when the source could not be opened.
  std::string ReadErrorText(std::string_view source) const;

 private:
  bool writeDocument(std::ostream& out, const std::string& rootTag);
  // Notes the outcome of a read of the file at path for lastFileReadFailure.
  bool noteFileRead(const std::string& path, bool ok);
  template <class Parse>
  bool read(Parse&& parse);

  CXmlHandler* root_;
  std::string version_;
  unsigned long errorLine_ = 0;
  unsigned long errorColumn_ = 0;
  std::string errorMessage_;
};

}  // namespace zel
