/*
 * Converts values to XML text and back, and builds one element's line at a time. The append and
 * parse overloads mirror each other for each type; a date travels as its DATE number through the
 * pair for double. An element is written by beginElement, then appends to the string it returns,
 * then endElement, all on one thread, because both ends share a thread-local buffer. Escaping also
 * replaces characters that XML 1.0 cannot hold.
 */
#include "corelet/CXmlText.h"
#include "corelet/CStringUtility.h"

#include <array>
#include <charconv>

#include "com/utf8.h"

namespace zel {
namespace {

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// A number's text without blanks and without a leading "+", which
// from_chars does not take.
std::string_view numberText(std::string_view text) {
  text = trim(text);
  // "+5" becomes "5", but "+-5" keeps its plus so that from_chars refuses it instead of reading
  // -5. A lone "+" also stays and is refused.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
    text.remove_prefix(1);
  return text;
}

constexpr char32_t kReplacement = 0xFFFD;

// Bytes copied as they are in element content.
constexpr std::array<bool, 256> kPlainText = [] {
  // Bytes from 0x80 up stay false, so escaping stops at them and checks them as UTF-8.
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[c] = true;
  t['&'] = t['<'] = t['>'] = t['"'] = false;
  t['\t'] = t['\n'] = true;
  return t;
}();

// The line an element is built in before its one write. The initial-exec
// model keeps each access a plain offset from the thread pointer instead of
// a call into the dynamic loader, which cost a tenth of a large save.
__attribute__((tls_model("initial-exec"))) thread_local std::string tLine;

}  // namespace

void CXmlText::append(std::string& out, const std::string& value) { appendEscaped(out, value); }

void CXmlText::append(std::string& out, int value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void CXmlText::append(std::string& out, double value) {
  char buffer[32];
  // to_chars ignores the locale and gives the shortest text that reads back as the same double,
  // such as "0.1". The longest takes 24 characters, so the buffer is large enough.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void CXmlText::append(std::string& out, bool value) { out.push_back(value ? '1' : '0'); }

void CXmlText::append(std::string& out, const CDateTime& value) { append(out, value.GetDATE()); }

bool CXmlText::parse(std::string_view text, std::string& value) {
  value.assign(text);
  return true;
}

bool CXmlText::parse(std::string_view text, int& value) {
  text = numberText(text);
  if (text.empty()) return false;
  int v = 0;
  // Reading into v keeps value untouched on failure. An overflow such as "2147483648" sets ec;
  // "12x" leaves ptr short of the end.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), v);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  value = v;
  return true;
}

bool CXmlText::parse(std::string_view text, double& value) {
  text = numberText(text);
  if (text.empty()) return false;
  double v = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), v);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  value = v;
  return true;
}

bool CXmlText::parse(std::string_view text, bool& value) {
  text = trim(text);
  if (text == "1" || CStringUtility::equalsNoCase(text, "true")) {
    value = true;
    return true;
  }
  if (text == "0" || CStringUtility::equalsNoCase(text, "false")) {
    value = false;
    return true;
  }
  return false;
}

bool CXmlText::parse(std::string_view text, CDateTime& value) {
  double date = 0;
  if (!parse(text, date)) return false;
  value.SetDATE(date);
  return true;
}

void CXmlText::appendEscaped(std::string& out, std::string_view text, bool attribute) {
  std::size_t i = 0;
  const std::size_t size = text.size();
  while (i < size) {
    // Plain stretches go out in one append: "a<b" gives the run "a", then "&lt;", then the run
    // "b".
    std::size_t run = i;
    while (run < size && kPlainText[static_cast<unsigned char>(text[run])]) ++run;
    if (attribute) {
      // Tab and line feed would come back as blanks from an attribute.
      std::size_t j = i;
      while (j < run && text[j] != '\t' && text[j] != '\n') ++j;
      run = j;
    }
    out.append(text.data() + i, run - i);
    i = run;
    if (i == size) break;
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      case '"': out += "&quot;"; ++i; continue;
      case '\t': out += "&#9;"; ++i; continue;
      case '\n': out += "&#10;"; ++i; continue;
      // An XML parser turns a plain carriage return into a line feed, so only the reference brings
      // it back.
      case '\r': out += "&#13;"; ++i; continue;
      default: break;
    }
    // XML 1.0 does not allow the remaining control characters, not even as references.
    if (c < 0x20) {
      com::AppendUtf8(out, kReplacement);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = CStringUtility::utf8Sequence(text.substr(i), cp);
    if (n == 0) {
      // Not UTF-8: the byte is most likely a Windows-1252 character.
      com::AppendUtf8(out, CStringUtility::windows1252Char(c));
      ++i;
    } else if (cp == 0xFFFE || cp == 0xFFFF) {
      com::AppendUtf8(out, kReplacement);
      i += n;
    } else {
      out.append(text.data() + i, n);
      i += n;
    }
  }
}

std::string CXmlText::escape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text, attribute);
  return out;
}

// The returned line is the thread's shared buffer: a second call before endElement drops the first
// element. The tag goes in as it is, without escaping.
std::string& CXmlText::beginElement(const std::string& tag, int depth) {
  std::string& line = tLine;
  line.clear();
  // A negative depth must not reach the cast, which would make it a huge count.
  if (depth > 0) line.append(static_cast<std::size_t>(depth), '\t');
  line += '<';
  line += tag;
  line += '>';
  return line;
}

bool CXmlText::endElement(std::ostream& out, const std::string& tag) {
  std::string& line = tLine;
  line += "</";
  line += tag;
  line += ">\n";
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  return !out.fail();
}

}  // namespace zel
