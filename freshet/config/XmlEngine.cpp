/*
 * Reads and writes an XML document through handlers that belong to the caller. For reading, the
 * prolog is matched by hand, the rest is copied with its ampersands escaped, and expat's callbacks
 * drive a stack of handlers: a start tag asks the top handler for a child and pushes it, an end
 * tag pops it, and both first hand over the text gathered so far. For writing, the handlers append
 * themselves to a string with "\n" line ends, which then become "\r\n" and go to disk through a
 * temporary file. Both directions enter through a short-lived wrapper around the root handler.
 */
#include "XmlEngine.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace freshet {

XmlElementHandler* XmlElementHandler::LookupChild(std::string_view) { return nullptr; }
bool XmlElementHandler::EndElement() { return true; }
void XmlElementHandler::SetText(std::string_view) {}

void XmlIndent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth), '\t'); }

namespace {

// Appends the pieces in order.
void Put(std::string& out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view p : pieces) out += p;
}

void WriteLeaf(std::string& out, std::string_view tag, int depth, std::string_view value) {
  XmlIndent(out, depth);
  Put(out, {"<", tag, ">", value, "</", tag, ">\n"});
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Takes an unsigned char so that bytes from 0x80 up compare as 128 to 255 and count as letters; as
// a plain char they could be negative.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 128;
}
bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Matchers of the prolog item: each advances pos past what it matched and
// answers false (pos unspecified) when the text does not match there.
struct Cursor {
  std::string_view s;
  std::size_t pos;
  bool Literal(std::string_view lit) {
    // Near the end of the text substr returns a shorter piece, which cannot equal lit, so no
    // separate length check is needed. It needs pos <= s.size(), which the matchers keep.
    if (s.substr(pos, lit.size()) != lit) return false;
    pos += lit.size();
    return true;
  }
  std::size_t Blanks() {
    const std::size_t start = pos;
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    return pos - start;
  }
  bool Name() {
    if (pos >= s.size() || !IsNameStart(static_cast<unsigned char>(s[pos]))) return false;
    ++pos;
    while (pos < s.size() && IsNameChar(static_cast<unsigned char>(s[pos]))) ++pos;
    return true;
  }
  // The closing quote must be the same character as the opening one, so the other kind may stand
  // inside. An "&" or a missing end quote refuses the text.
  bool Quoted() {
    if (pos >= s.size() || (s[pos] != '"' && s[pos] != '\'')) return false;
    const char q = s[pos++];
    while (pos < s.size() && s[pos] != q) {
      if (s[pos] == '&') return false;
      ++pos;
    }
    if (pos >= s.size()) return false;
    ++pos;
    return true;
  }
  bool Attribute() {
    if (!Name()) return false;
    Blanks();
    if (!Literal("=")) return false;
    Blanks();
    return Quoted();
  }
};

// "<?xml", attributes each after at least one blank, "?>".
std::size_t MatchDeclaration(std::string_view s, std::size_t at) {
  Cursor c{s, at};
  if (!c.Literal("<?xml")) return 0;
  for (;;) {
    // Blanks that no attribute follows are given back, so "?>" must come directly after the last
    // attribute: "<?xml?>" matches, "<?xml ?>" does not.
    const std::size_t mark = c.pos;
    if (c.Blanks() > 0 && c.Attribute()) continue;
    c.pos = mark;
    break;
  }
  if (!c.Literal("?>")) return 0;
  return c.pos - at;
}

// "<!DOCTYPE", blanks, name, blanks, "SYSTEM", blanks, quoted text,
// optionally blanks and a second quoted text, ">".
std::size_t MatchDocType(std::string_view s, std::size_t at) {
  Cursor c{s, at};
  if (!c.Literal("<!DOCTYPE") || c.Blanks() == 0 || !c.Name() || c.Blanks() == 0 ||
      !c.Literal("SYSTEM") || c.Blanks() == 0 || !c.Quoted())
    return 0;
  // The second text is optional as a unit with its blanks. Without one, pos returns to the end of
  // the first text, where ">" has to follow at once.
  const std::size_t mark = c.pos;
  if (!(c.Blanks() > 0 && c.Quoted())) c.pos = mark;
  if (!c.Literal(">")) return 0;
  return c.pos - at;
}

// The UTF-8 that expat reports for ISO-8859-1 input, back to its bytes.
void AppendLatin1(std::string& out, const char* s, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < len) {
      out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
      ++i;
    }
  }
}

// The text of the token at pos, quoted in error messages.
std::string TokenAt(std::string_view s, std::size_t pos) {
  std::string token;
  while (pos < s.size() && token.size() < 64) {
    const char c = s[pos];
    // The first byte is taken whatever it is, so a token may begin with "<"; later a blank or "<"
    // ends it, and ">" ends it but is kept.
    if (!token.empty() && (IsBlank(c) || c == '<')) break;
    token += c;
    ++pos;
    if (c == '>') break;
  }
  return token;
}

class XmlDocumentRoot : public XmlElementHandler {
 public:
  XmlDocumentRoot(XmlElementHandler& root, const std::string& version)
      : root_(root), version_(version) {}
  // Any root name is accepted: the tag is not compared with anything, and the caller's root
  // handler takes it.
  XmlElementHandler* LookupChild(std::string_view) override { return &root_; }
  bool Write(std::string& out, std::string_view tag, int) const override {
    Put(out, {"<!DOCTYPE ", tag, " SYSTEM \"", version_, "\" \"", tag, ".DTD\">\n"});
    return root_.Write(out, tag, 0);
  }

 private:
  XmlElementHandler& root_;
  const std::string& version_;
};

// One read: the handler stack over expat's events.
struct Reader {
  XML_Parser parser = nullptr;
  // Not owned. The bottom entry is the document wrapper and stays until the read ends, so back()
  // is valid in every callback.
  std::vector<XmlElementHandler*> stack;
  // Gathered here because expat may deliver one text in several calls.
  std::string text;  // the text run since the last tag
  std::string error;
  std::string_view input;  // what expat reads (for error tokens)
  // Counts open elements apart from the stack's size, which can differ when a handler declines to
  // leave in EndElement.
  int depth = 0;

  // A run of blanks only, such as the indentation between tags, is dropped and leaves an earlier
  // value alone. Any other run is passed on whole, with its outer blanks.
  void FlushText() {
    bool blank = true;
    for (char c : text)
      if (!IsBlank(c)) blank = false;
    if (!blank && !stack.empty()) stack.back()->SetText(text);
    text.clear();
  }

  static void OnStart(void* data, const XML_Char* name, const XML_Char**) {
    auto* r = static_cast<Reader*>(data);
    // Must come before the push, so that text standing before a child goes to the parent.
    r->FlushText();
    std::string bytes;
    AppendLatin1(bytes, name, std::char_traits<char>::length(name));
    if (++r->depth > XmlDocument::kMaxNesting) {
      r->error = "parser stack overflow near \"<" + bytes + "\"";
      // Makes XML_Parse return an error; the text set above is then kept by ParseBytes instead of
      // a general parse error.
      XML_StopParser(r->parser, XML_FALSE);
      return;
    }
    XmlElementHandler* child = r->stack.back()->LookupChild(bytes);
    // The null handler knows no children either, so everything below an unknown element is skipped
    // with it.
    r->stack.push_back(child ? child : &XmlNullHandler::Instance());
  }

  static void OnEnd(void* data, const XML_Char*) {
    auto* r = static_cast<Reader*>(data);
    r->FlushText();
    --r->depth;
    // The size check keeps the document wrapper on the stack.
    if (r->stack.size() > 1 && r->stack.back()->EndElement()) r->stack.pop_back();
  }

  static void OnText(void* data, const XML_Char* s, int len) {
    auto* r = static_cast<Reader*>(data);
    AppendLatin1(r->text, s, static_cast<std::size_t>(len));
  }
};

}  // namespace

bool XmlTextElement::Write(std::string& out, std::string_view tag, int depth) const {
  WriteLeaf(out, tag, depth, value);
  return true;
}

bool XmlIntElement::Write(std::string& out, std::string_view tag, int depth) const {
  WriteLeaf(out, tag, depth, std::to_string(value));
  return true;
}

void XmlIntElement::SetText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (IsBlank(text[i]) || text[i] == '\v' || text[i] == '\f')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Holds v at 2147483648, one above INT_MAX, so the next multiplication cannot overflow and
    // INT_MIN stays reachable: "-99999999999" gives -2147483648, while the same digits without the
    // sign are lowered to 2147483647 below.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  value = static_cast<int>(v);
}

// One instance can stand on any number of stack levels because it holds no state.
XmlNullHandler& XmlNullHandler::Instance() {
  static XmlNullHandler handler;
  return handler;
}

bool XmlRecordHandler::Write(std::string& out, std::string_view tag, int depth) const {
  XmlIndent(out, depth);
  Put(out, {"<", tag, ">\n"});
  // On failure the opening tag and any children already written stay in out; the caller has to
  // discard them.
  if (!WriteChildren(out, depth + 1)) return false;
  XmlIndent(out, depth);
  Put(out, {"</", tag, ">\n"});
  return true;
}

XmlDocument::XmlDocument(XmlElementHandler& root, std::string version)
    : root_(root), version_(std::move(version)) {}
XmlDocument::~XmlDocument() = default;

bool XmlDocument::Parse(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return ParseBytes(bytes);
}

// Handlers receive their texts while expat runs, so after a failure in the body the records keep
// what was read before it.
bool XmlDocument::ParseBytes(std::string_view bytes) {
  error_.clear();
  // The prolog item: blanks and any other byte before it are skipped.
  std::size_t pos = 0, length = 0;
  for (; pos < bytes.size(); ++pos) {
    if (bytes[pos] != '<') continue;
    // The two openings differ, so at most one length is above 0.
    length = std::max(MatchDeclaration(bytes, pos), MatchDocType(bytes, pos));
    if (length > 0) break;
  }
  if (length == 0) {
    error_ = "parse error near \"\"";
    return false;
  }
  std::size_t body = pos + length;
  // Only blanks may stand between the prolog item and the root element: a
  // second prolog item or a processing instruction there is refused.
  std::size_t first = body;
  while (first < bytes.size() && IsBlank(bytes[first])) ++first;
  if (first >= bytes.size() || bytes.substr(first, 2) == "<?" ||
      (bytes.substr(first, 2) == "<!" && bytes.substr(first, 4) != "<!--")) {
    error_ = "parse error near \"" + TokenAt(bytes, first) + "\"";
    return false;
  }

  // Every "&" is a plain character of the text.
  std::string input;
  input.reserve(bytes.size() - body + 64);
  // A text "&amp;" becomes "&amp;amp;" here, and expat hands back the five original characters.
  for (std::size_t i = body; i < bytes.size(); ++i) {
    if (bytes[i] == '&')
      input += "&amp;";
    else
      input += bytes[i];
  }

  XmlDocumentRoot docRoot(root_, version_);
  Reader reader;
  // The given encoding decides how bytes are read; the prolog is not part of input, so an encoding
  // named there has no effect.
  reader.parser = XML_ParserCreate("ISO-8859-1");
  if (reader.parser == nullptr) {
    error_ = "parse error near \"\"";
    return false;
  }
  reader.input = input;
  reader.stack.push_back(&docRoot);
  XML_SetUserData(reader.parser, &reader);
  XML_SetElementHandler(reader.parser, &Reader::OnStart, &Reader::OnEnd);
  XML_SetCharacterDataHandler(reader.parser, &Reader::OnText);
  const XML_Status status =
      XML_Parse(reader.parser, input.data(), static_cast<int>(input.size()), XML_TRUE);
  bool ok = status == XML_STATUS_OK;
  if (!ok && reader.error.empty()) {
    // This index counts in the escaped copy, so the token is cut from input, not from bytes, and
    // its ampersands are turned back for the message.
    const XML_Index at = XML_GetCurrentByteIndex(reader.parser);
    std::string token =
        at >= 0 ? TokenAt(input, static_cast<std::size_t>(at)) : std::string();
    for (std::size_t p; (p = token.find("&amp;")) != std::string::npos;) token.replace(p, 5, "&");
    reader.error = "parse error near \"" + token + "\"";
  }
  XML_ParserFree(reader.parser);
  error_ = reader.error;
  return ok && error_.empty();
}

bool XmlDocument::WriteText(std::string& out, std::string_view rootTag) const {
  XmlDocumentRoot docRoot(root_, version_);
  std::string text;
  const bool ok = docRoot.Write(text, rootTag, 0);
  // out is replaced even when a handler failed, and then holds the partial text.
  out.clear();
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return ok;
}

bool XmlDocument::Write(const std::string& path, std::string_view rootTag) const {
  std::string text;
  // The file is not touched until the whole text exists.
  if (!WriteText(text, rootTag)) return false;
  return SaveFileAtomically(path, text);
}

bool SaveFileAtomically(const std::string& path, std::string_view bytes) {
  // The same folder keeps the rename within one file system, where it replaces the old file in one
  // step.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // The mask can only be read by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // mkstemp creates the file for its owner only; this gives it the mode of an ordinary new file,
  // such as 0644 with mask 022.
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    // write may take fewer bytes than offered, so the loop goes on from done.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // The contents must reach the disk before the rename, or a crash could leave the final name on
  // an incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released after an earlier failure too.
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace freshet
