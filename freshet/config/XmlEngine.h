// The update configuration's XML engine: element handlers bound to records,
// a handler stack driven by the reader, and a writer that asks the root
// handler to write itself.
//
// The reader takes exactly what the update sets contain: one prolog item
// (an XML declaration, or a document type line "<!DOCTYPE name SYSTEM" with
// one or two quoted texts; bytes before it are skipped), then one root
// element. Everything after the prolog item is read by expat as ISO-8859-1,
// with every "&" taken literally (the writer writes texts unescaped), and
// every text is handed back as the same bytes. A malformed file fails the
// read with an error text; no input ends the process.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace freshet {

class XmlElementHandler {
 public:
  virtual ~XmlElementHandler() = default;
  // The handler of a child element, or null when the element is skipped.
  virtual XmlElementHandler* LookupChild(std::string_view name);
  // Appends the element (tag, its content, line ends "\n") at the depth.
  virtual bool Write(std::string& out, std::string_view tag, int depth) const = 0;
  // True when the handler may leave the handler stack.
  virtual bool EndElement();
  // A text that stood directly inside the element.
  virtual void SetText(std::string_view text);
};

class XmlTextElement : public XmlElementHandler {
 public:
  bool Write(std::string& out, std::string_view tag, int depth) const override;
  void SetText(std::string_view text) override { value = text; }
  std::string value;
};

class XmlIntElement : public XmlElementHandler {
 public:
  bool Write(std::string& out, std::string_view tag, int depth) const override;
  // Read as atoi reads: blanks, an optional sign, digits up to the first
  // other byte (no digits give 0; an overflow saturates).
  void SetText(std::string_view text) override;
  int value = 0;
};

// Serves every element nobody accepts: writes nothing.
class XmlNullHandler : public XmlElementHandler {
 public:
  bool Write(std::string&, std::string_view, int) const override { return false; }
  static XmlNullHandler& Instance();
};

// Writes "<tag>", the children at depth + 1 (WriteChildren), "</tag>".
class XmlRecordHandler : public XmlElementHandler {
 public:
  bool Write(std::string& out, std::string_view tag, int depth) const override;

 protected:
  virtual bool WriteChildren(std::string& out, int depth) const = 0;
};

// Appends depth tabs.
void XmlIndent(std::string& out, int depth);

class XmlDocument {
 public:
  // Elements nest at most this deep; deeper input fails the read with
  // "parser stack overflow" (the parser's stack holds 10000 entries).
  static constexpr int kMaxNesting = 2499;

  XmlDocument(XmlElementHandler& root, std::string version);
  ~XmlDocument();

  // Reads a file (a file that cannot be opened reads as empty input).
  bool Parse(const std::string& path);
  // Reads a document from bytes.
  bool ParseBytes(std::string_view bytes);
  // The document's text: the document type line, then the root element,
  // every line ended by "\r\n".
  bool WriteText(std::string& out, std::string_view rootTag) const;
  // Writes the text to a temporary file in the same folder and renames it
  // over path; false when the text or the file could not be written.
  bool Write(const std::string& path, std::string_view rootTag) const;

  const std::string& ErrorText() const { return error_; }

 private:
  XmlElementHandler& root_;
  std::string version_;
  std::string error_;
};

// Saves bytes to path through a temporary file in the same folder, flushed
// and renamed over the old file; false (the old file untouched) on failure.
bool SaveFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace freshet
