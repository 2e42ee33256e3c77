/*
 * Adds a centred foot line with the page number to the pages of a finished PDF and sets its title
 * and creator. The input bytes stay as they are: new and changed objects are appended as an
 * incremental update, with a cross-reference table that points back to the old one. PdfReader
 * finds the objects, CollectPages flattens the page tree into a list, and FinishPdf writes the
 * update from it. Dictionaries are handled as plain text, measured by ValueEnd and edited through
 * Value, Without and With. A step that fails gives an empty result and a reason in error.
 */
#include "reports/PdfFinish.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QStringList>

#include "reports/ExportHtml.h"

namespace merulin::report {

namespace {

// A reference "12 0 R".
struct Ref {
  long number = 0;
  long generation = 0;
};

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) {
  return IsSpace(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}

// The PDF's objects as far as the finish needs them: read through the
// cross-reference tables from the last one back along /Prev.
class PdfReader {
 public:
  // Keeps a view, not a copy: the PDF's bytes must outlive the reader.
  explicit PdfReader(std::string_view data) : data_(data) {}

  bool Read(std::string& error) {
    // The last "startxref" is the valid one, as each update of a PDF appends its own.
    const std::size_t at = data_.rfind("startxref");
    if (at == std::string_view::npos) return Fail(error, "kein Querverweis");
    std::size_t pos = SkipSpace(at + 9);
    long offset = 0;
    if (!Number(pos, offset)) return Fail(error, "kein Querverweis");
    // Kept for FinishPdf, whose new trailer names this table as its /Prev.
    lastXref_ = offset;
    // The count ends the walk when damaged /Prev entries point in a circle.
    for (int guard = 0; offset > 0 && guard < 64; ++guard) {
      // An offset past the data (a file cut in the middle) is no table.
      std::size_t p = SkipSpace(std::size_t(offset));
      // Only tables in plain text are read; a cross-reference stream starts with an object number
      // instead of "xref" and is refused here.
      if (p >= data_.size() || data_.compare(p, 4, "xref") != 0) return Fail(error, "Querverweise in einer nicht unterstützten Form");
      p = SkipSpace(p + 4);
      // Subsections "first count" and their 20-byte entries.
      while (p < data_.size() && std::isdigit(static_cast<unsigned char>(data_[p]))) {
        long first = 0, count = 0;
        if (!Number(p, first) || !Number(p, count)) return Fail(error, "beschädigte Querverweise");
        p = SkipSpace(p);
        // An entry is ten digits of offset, a space, five digits of generation, a space and the
        // letter 'n' or 'f', which puts the letter at index 17. The line end fills it up to 20
        // bytes.
        for (long i = 0; i < count; ++i, p += 20) {
          if (p + 18 > data_.size()) return Fail(error, "beschädigte Querverweise");
          const long objectOffset = std::strtol(std::string(data_.substr(p, 10)).c_str(), nullptr, 10);
          const bool used = data_[p + 17] == 'n';
          // The walk goes from the newest table to the oldest, so the first entry seen for a
          // number is the valid one and older ones must not replace it.
          if (used && !offsets_.count(first + i)) offsets_[first + i] = objectOffset;
          // Free objects are recorded too, or an older table would bring a deleted object back.
          if (!used && !offsets_.count(first + i)) offsets_[first + i] = -1;
        }
        p = SkipSpace(p);
      }
      if (p >= data_.size() || data_.compare(p, 7, "trailer") != 0) return Fail(error, "kein Trailer");
      p = SkipSpace(p + 7);
      const std::size_t end = ValueEnd(p);
      if (end == std::string_view::npos) return Fail(error, "beschädigter Trailer");
      const std::string trailer(data_.substr(p, end - p));
      // The newest trailer is the one that counts for /Root, /Info and /Size; the older ones only
      // lead on through /Prev.
      if (trailers_.empty()) trailer_ = trailer;
      trailers_.push_back(trailer);
      offset = 0;
      if (auto prev = Value(trailer, "Prev")) offset = std::strtol(prev->c_str(), nullptr, 10);
    }
    // The first number free for new objects: the larger of the highest number seen plus one and
    // the trailer's /Size. A /Size that is too small therefore cannot make a new object replace an
    // existing one.
    for (const auto& [number, where] : offsets_) size_ = std::max(size_, number + 1);
    if (auto size = Value(trailer_, "Size")) size_ = std::max(size_, std::strtol(size->c_str(), nullptr, 10));
    return true;
  }

  // The object's text between "n g obj" and its end (a dictionary or
  // other value; a stream's dictionary only).
  std::optional<std::string> Object(const Ref& ref) const {
    // An unknown number, a free object and an offset that does not lead to "number generation obj"
    // with the same number all give nullopt.
    const auto it = offsets_.find(ref.number);
    if (it == offsets_.end() || it->second < 0) return std::nullopt;
    std::size_t p = SkipSpace(std::size_t(it->second));
    if (p >= data_.size()) return std::nullopt;
    long number = 0, generation = 0;
    if (!Number(p, number) || !Number(p, generation) || number != ref.number) return std::nullopt;
    p = SkipSpace(p);
    if (p >= data_.size() || data_.compare(p, 3, "obj") != 0) return std::nullopt;
    p = SkipSpace(p + 3);
    // For a stream the value ends with its dictionary, so the stream's data is never parsed.
    const std::size_t end = ValueEnd(p);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(data_.substr(p, end - p));
  }

  // The object's value when text is a reference, else text itself.
  std::optional<std::string> Resolve(const std::string& text) const {
    // Follows one reference only; a reference to a missing object gives nullopt, not the text.
    if (auto ref = AsRef(text)) return Object(*ref);
    return text;
  }

  const std::string& Trailer() const { return trailer_; }
  long Size() const { return size_; }
  long LastXref() const { return lastXref_; }

  // The span of a value starting at pos: a dictionary, array, string,
  // name, number or reference; npos when malformed.
  static std::size_t ValueEnd(std::string_view s, std::size_t pos);
  std::size_t ValueEnd(std::size_t pos) const { return ValueEnd(data_, pos); }

  // The value of key in a dictionary's top level, with its span.
  static std::optional<std::string> Value(const std::string& dict, const char* key, std::size_t* begin = nullptr,
                                          std::size_t* end = nullptr);
  static std::optional<Ref> AsRef(const std::string& text);

 private:
  static bool Fail(std::string& error, const char* what) {
    error = what;
    return false;
  }
  std::size_t SkipSpace(std::size_t p) const { return SkipSpace(data_, p); }
  static std::size_t SkipSpace(std::string_view s, std::size_t p) {
    for (;;) {
      while (p < s.size() && IsSpace(s[p])) ++p;
      // A comment counts as white space up to the end of its line, and the loop goes on because
      // more space or another comment may follow.
      if (p < s.size() && s[p] == '%') {
        while (p < s.size() && s[p] != '\n' && s[p] != '\r') ++p;
        continue;
      }
      return p;
    }
  }
  // Reads a signed integer at p after any space and moves p behind it. Without a digit it returns
  // false and value stays unset.
  bool Number(std::size_t& p, long& value) const {
    p = SkipSpace(p);
    std::size_t q = p;
    if (q < data_.size() && (data_[q] == '-' || data_[q] == '+')) ++q;
    const std::size_t digits = q;
    while (q < data_.size() && std::isdigit(static_cast<unsigned char>(data_[q]))) ++q;
    if (q == digits) return false;
    // The digits are copied first because strtol needs a terminated string, which a view into the
    // data is not.
    value = std::strtol(std::string(data_.substr(p, q - p)).c_str(), nullptr, 10);
    p = q;
    return true;
  }

  std::string_view data_;
  std::map<long, long> offsets_;  // object number: offset, -1 for a free one
  std::string trailer_;           // the last trailer's dictionary
  std::vector<std::string> trailers_;
  long size_ = 0;
  long lastXref_ = 0;
};

// Returns the position just behind the value, calling itself for the members of dictionaries and
// arrays. Leading space and comments are skipped, so callers may pass the end of the previous
// value.
std::size_t PdfReader::ValueEnd(std::string_view s, std::size_t p) {
  p = SkipSpace(s, p);
  if (p >= s.size()) return std::string_view::npos;
  const char c = s[p];
  if (c == '<' && p + 1 < s.size() && s[p + 1] == '<') {
    // Keys and values are passed over alike, as a key is itself a name value.
    p += 2;
    for (;;) {
      p = SkipSpace(s, p);
      if (p + 1 < s.size() && s[p] == '>' && s[p + 1] == '>') return p + 2;
      const std::size_t next = ValueEnd(s, p);
      // A stray brace gives a value of no length; without the test for next == p the loop would
      // never move on.
      if (next == std::string_view::npos || next == p) return std::string_view::npos;
      p = next;
    }
  }
  if (c == '[') {
    ++p;
    for (;;) {
      p = SkipSpace(s, p);
      if (p < s.size() && s[p] == ']') return p + 1;
      const std::size_t next = ValueEnd(s, p);
      if (next == std::string_view::npos || next == p) return std::string_view::npos;
      p = next;
    }
  }
  if (c == '(') {
    // Parentheses may nest in a string, and only the one that brings the depth back to zero ends
    // it. A backslash takes the next character with it, so "(a\\)b)" is one string.
    int depth = 0;
    for (; p < s.size(); ++p) {
      if (s[p] == '\\') {
        ++p;
      } else if (s[p] == '(') {
        ++depth;
      } else if (s[p] == ')' && --depth == 0) {
        return p + 1;
      }
    }
    return std::string_view::npos;
  }
  if (c == '<') {
    // A single '<' opens a hex string, which runs to the next '>'; the dictionary's "<<" was
    // handled above.
    const std::size_t end = s.find('>', p);
    return end == std::string_view::npos ? end : end + 1;
  }
  if (c == '/') {
    ++p;
    while (p < s.size() && !IsDelimiter(s[p])) ++p;
    return p;
  }
  // A closing sign where a value should begin is malformed here. CollectPages relies on it to stop
  // at the ']' of /Kids.
  if (c == ')' || c == '>' || c == ']') return std::string_view::npos;
  // A number, keyword, or "n g R".
  std::size_t q = p;
  while (q < s.size() && !IsDelimiter(s[q])) ++q;
  const std::string_view first = s.substr(p, q - p);
  const bool integer = !first.empty() && first.find_first_not_of("0123456789") == std::string_view::npos;
  // One integer may be the start of a reference. In "12 0 R /X" the span covers "12 0 R", while in
  // "595 842" no R follows and it covers just "595".
  if (integer) {
    std::size_t r = SkipSpace(s, q), r2 = r;
    while (r2 < s.size() && std::isdigit(static_cast<unsigned char>(s[r2]))) ++r2;
    if (r2 > r) {
      const std::size_t k = SkipSpace(s, r2);
      // The R must stand alone, so that a longer word beginning with R is not taken for a
      // reference.
      if (k < s.size() && s[k] == 'R' && (k + 1 == s.size() || IsDelimiter(s[k + 1]))) return k + 1;
    }
  }
  return q;
}

// Steps over whole key and value pairs, so a key of the same name in a nested dictionary is not
// found: in "<< /A << /Size 1 >> /Size 9 >>" the value of Size is "9". A missing key and a
// malformed dictionary both give nullopt.
std::optional<std::string> PdfReader::Value(const std::string& dict, const char* key, std::size_t* begin,
                                            std::size_t* end) {
  std::size_t p = SkipSpace(dict, 0);
  if (dict.compare(p, 2, "<<") != 0) return std::nullopt;
  p += 2;
  const std::string name = std::string("/") + key;
  for (;;) {
    p = SkipSpace(dict, p);
    if (p + 1 >= dict.size() || (dict[p] == '>' && dict[p + 1] == '>')) return std::nullopt;
    const std::size_t keyEnd = ValueEnd(dict, p);
    if (keyEnd == std::string_view::npos) return std::nullopt;
    const std::size_t valueBegin = SkipSpace(dict, keyEnd);
    const std::size_t valueEnd = ValueEnd(dict, valueBegin);
    if (valueEnd == std::string_view::npos) return std::nullopt;
    if (dict.compare(p, keyEnd - p, name) == 0) {
      // The span starts at the key, not at its value, so that Without can cut out the pair in one
      // piece.
      if (begin) *begin = p;
      if (end) *end = valueEnd;
      return dict.substr(valueBegin, valueEnd - valueBegin);
    }
    p = valueEnd;
  }
}

std::optional<Ref> PdfReader::AsRef(const std::string& text) {
  long number = 0, generation = 0;
  char r = 0;
  // All three parts must be read and the third must be R: "12 0 R" gives number 12 and generation
  // 0, while "12" or a dictionary gives nullopt.
  if (std::sscanf(text.c_str(), " %ld %ld %c", &number, &generation, &r) == 3 && r == 'R') return Ref{number, generation};
  return std::nullopt;
}

// The dictionary without key (its key and value), or unchanged.
std::string Without(std::string dict, const char* key) {
  // Repeated until the key is gone, which also removes duplicates.
  std::size_t begin = 0, end = 0;
  while (PdfReader::Value(dict, key, &begin, &end)) dict.erase(begin, end - begin);
  return dict;
}
// The dictionary with "/key value" added before its end.
std::string With(std::string dict, const char* key, const std::string& value) {
  // An old entry is removed first, so the key stands in the result exactly once. The text must be
  // a dictionary, as the new pair goes in before its last ">>", the outermost one.
  dict = Without(dict, key);
  const std::size_t close = dict.rfind(">>");
  return dict.substr(0, close) + " /" + key + " " + value + dict.substr(close);
}

// A text string of the document information: UTF-16 with its byte order
// mark, in hex.
std::string TextString(const QString& text) {
  // Each UTF-16 unit becomes four hex digits, so "ä" gives <FEFF00E4>. In hex nothing needs
  // escaping, whatever the title contains.
  std::string hex = "<FEFF";
  for (const QChar c : text) {
    char unit[8];
    std::snprintf(unit, sizeof unit, "%04X", c.unicode());
    hex += unit;
  }
  return hex + ">";
}

// A character of the foot line as the font's WinAnsi encoding has it
// ('?' for one it lacks) and its width in Helvetica, in thousandths of the
// size.
struct Glyph {
  unsigned char code;
  int width;
};
// Code and width come from one place, so the text that is measured is the text that is drawn,
// including a '?' put in for a missing character.
Glyph HelveticaGlyph(QChar c) {
  static const int kAscii[95] = {
      278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space to /
      556, 556, 556, 556, 556, 556, 556, 556, 556, 556,                                // 0 to 9
      278, 278, 584, 584, 584, 556, 1015,                                              // : to @
      667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,                 // A to M
      722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611,                 // N to Z
      278, 278, 278, 469, 556, 333,                                                    // [ to `
      556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,                 // a to m
      556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500,                 // n to z
      334, 260, 334, 584};                                                             // { to ~
  static const int kLatin1Signs[32] = {278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333,
                                       400, 584, 333, 333, 333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611};
  // Characters whose code differs from their Unicode value, such as the euro sign and the dashes,
  // and those from U+00C0 on that have no base letter to take a width from.
  static const struct {
    char16_t unicode;
    unsigned char code;
    int width;
  } kOthers[] = {{u'\u00c6', 0xC6, 1000}, {u'\u00d0', 0xD0, 722},  {u'\u00d7', 0xD7, 584},  {u'\u00d8', 0xD8, 778},
                 {u'\u00de', 0xDE, 667},  {u'\u00df', 0xDF, 611},  {u'\u00e6', 0xE6, 889},  {u'\u00f0', 0xF0, 556},
                 {u'\u00f7', 0xF7, 584},  {u'\u00f8', 0xF8, 611},  {u'\u00fe', 0xFE, 556},  {u'\u20ac', 0x80, 556},
                 {u'\u201a', 0x82, 222},  {u'\u201e', 0x84, 333},  {u'\u2026', 0x85, 1000}, {u'\u2018', 0x91, 222},
                 {u'\u2019', 0x92, 222},  {u'\u201c', 0x93, 333},  {u'\u201d', 0x94, 333},  {u'\u2022', 0x95, 350},
                 {u'\u2013', 0x96, 556},  {u'\u2014', 0x97, 1000}};
  const char16_t u = c.unicode();
  if (u >= 0x20 && u <= 0x7E) return {static_cast<unsigned char>(u), kAscii[u - 0x20]};
  if (u >= 0xA0 && u <= 0xBF) return {static_cast<unsigned char>(u), kLatin1Signs[u - 0xA0]};
  for (const auto& o : kOthers)
    if (o.unicode == u) return {o.code, o.width};
  // A letter with a mark is as wide as its letter.
  if (u >= 0xC0 && u <= 0xFF) {
    // "Ä" decomposes into "A" and a combining mark, so it gets the 667 of "A" and keeps its own
    // code.
    const QString base = c.decomposition();
    if (!base.isEmpty() && base[0].unicode() >= 0x20 && base[0].unicode() <= 0x7E)
      return {static_cast<unsigned char>(u), kAscii[base[0].unicode() - 0x20]};
  }
  // The width belongs to the question mark.
  return {'?', 556};
}

// The width of a text in Helvetica, in thousandths of its size.
int HelveticaWidth(const QString& text) {
  int width = 0;
  for (const QChar c : text) width += HelveticaGlyph(c).width;
  return width;
}

// The text as a PDF string's bytes in WinAnsi: parentheses and backslash
// escaped, every byte beyond ASCII as an octal escape.
std::string PdfString(const QString& text) {
  std::string out = "(";
  for (const QChar c : text) {
    const unsigned char code = HelveticaGlyph(c).code;
    if (code == '(' || code == ')' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code >= 0x80) {
      char escaped[8];
      // Three octal digits in every case, so a digit that follows in the text cannot be read as
      // part of the escape: "ä" is 0xE4 and becomes \344.
      std::snprintf(escaped, sizeof escaped, "\\%03o", code);
      out += escaped;
    } else {
      out += static_cast<char>(code);
    }
  }
  return out + ")";
}

// The foot line of a page no wider than width (points) at the size: the
// lead cut short with an ellipsis where the whole would be wider.
QString FootLine(QString lead, int page, int pages, double size, double width) {
  QString line = PageFooterText(lead, page, pages);
  // Shortens the lead by one character at a time and measures the whole line again. The page
  // number is never cut. The loop ends at the latest with an empty lead, when the ellipsis alone
  // stands before the number.
  while (!lead.isEmpty() && HelveticaWidth(line) * size / 1000.0 > width) {
    lead.chop(1);
    // Trimming keeps a space at the cut from standing before the ellipsis.
    line = PageFooterText(lead.trimmed() + QChar(0x2026), page, pages);
  }
  return line;
}

struct Page {
  Ref ref;
  // The page object's text, which FinishPdf edits and writes again under the same number.
  std::string dict;
  std::string resources;  // inherited unless its own
  double box[4] = {0, 0, 595.28, 841.89};
};

// Goes down the page tree in reading order and appends its leaves to pages. Resources and box are
// handed down, and a node's own entry replaces them for itself and the nodes below. One unreadable
// node makes the whole collection fail, since the page count would be wrong.
bool CollectPages(const PdfReader& reader, const Ref& node, std::string resources, const double* box,
                  std::vector<Page>& pages, int depth) {
  // Also ends the descent when a damaged tree contains itself.
  if (depth > 32) return false;
  const auto dict = reader.Object(node);
  if (!dict) return false;
  if (auto own = PdfReader::Value(*dict, "Resources")) resources = *own;
  double here[4] = {box[0], box[1], box[2], box[3]};
  if (auto media = PdfReader::Value(*dict, "MediaBox")) {
    // QString reads the point whatever the process locale (a German one
    // would stop at the point and lose the page's size).
    const QStringList text = QString::fromStdString(media->substr(1, media->size() - 2)).simplified().split(' ');
    double v[4];
    bool ok = text.size() == 4;
    for (int i = 0; ok && i < 4; ++i) v[i] = text[i].toDouble(&ok);
    if (ok)
      for (int i = 0; i < 4; ++i) here[i] = v[i];
  }
  const auto kids = PdfReader::Value(*dict, "Kids");
  const auto type = PdfReader::Value(*dict, "Type");
  // A node with /Kids and no /Type is still taken as an inner node. Everything else is a page.
  if (kids && (!type || *type == "/Pages")) {
    // Starts behind the '[' of the array.
    std::size_t p = 1;
    while (p < kids->size()) {
      const std::size_t end = PdfReader::ValueEnd(*kids, p);
      if (end == std::string_view::npos || end <= p) break;
      if (auto ref = PdfReader::AsRef(kids->substr(p, end - p)))
        if (!CollectPages(reader, *ref, resources, here, pages, depth + 1)) return false;
      p = end;
    }
    return true;
  }
  Page page;
  page.ref = node;
  page.dict = *dict;
  page.resources = resources;
  for (int i = 0; i < 4; ++i) page.box[i] = here[i];
  pages.push_back(page);
  return true;
}

}  // namespace

// A hook shared by the whole process: when set, FinishPdf calls it first and fails with the text
// it returns, unless that is empty. Without a function in it, FinishPdf runs as usual.
std::function<QString()>& FinishPdfFault() {
  static std::function<QString()> fault;
  return fault;
}

QByteArray FinishPdf(const QByteArray& pdf, const PdfFinish& finish, QString& error) {
  const std::string_view data(pdf.constData(), std::size_t(pdf.size()));
  PdfReader reader(data);
  std::string why;
  const auto fail = [&](const std::string& what) {
    error = QString::fromUtf8("das PDF ließ sich nicht vervollständigen (%1)").arg(QString::fromStdString(what));
    return QByteArray();
  };
  if (FinishPdfFault())
    if (const QString fault = FinishPdfFault()(); !fault.isEmpty()) return fail(fault.toStdString());
  if (!reader.Read(why)) return fail(why);
  const auto root = PdfReader::AsRef(PdfReader::Value(reader.Trailer(), "Root").value_or(""));
  if (!root) return fail("kein Katalog");
  const auto catalog = reader.Object(*root);
  const auto pagesRef = catalog ? PdfReader::AsRef(PdfReader::Value(*catalog, "Pages").value_or("")) : std::nullopt;
  std::vector<Page> pages;
  // The box for a tree that names none: A4 upright, in points.
  const double a4[4] = {0, 0, 595.28, 841.89};
  if (!pagesRef || !CollectPages(reader, *pagesRef, "<<>>", a4, pages, 0) || pages.empty())
    return fail("keine Seiten");

  // The line break separates the first new object from the old end of the file, which need not
  // have one.
  std::string update = "\n";
  std::map<long, std::pair<long, std::size_t>> written;  // number: generation, offset
  long next = reader.Size();
  // Notes the object's offset before its text is added, counted from the start of the finished
  // file: the old data plus the update so far. Every object has to go through here, as the table
  // at the end is made from these notes.
  const auto put = [&](long number, long generation, const std::string& body) {
    written[number] = {generation, std::size_t(data.size()) + update.size()};
    update += std::to_string(number) + " " + std::to_string(generation) + " obj\n" + body + "\nendobj\n";
  };
  const auto stream = [](const std::string& content) {
    // /Length counts the content alone, without the line breaks around it.
    return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
  };
  // Font and saving stream are written once and shared by all pages.
  const long font = next++;
  put(font, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // The pages' own drawing is kept in a saved graphics state, so that the
  // number is drawn in the page's original coordinates.
  const long save = next++;
  put(save, 0, stream("q"));
  const int count = int(pages.size());
  for (int i = 0; i < count; ++i) {
    const Page& page = pages[std::size_t(i)];
    // The size in points. The line may be as wide as the page less 20 mm on either side: on A4
    // that is 595.28 - 113.39 = 481.89 points.
    const double size = 8;
    // Within the report's margins of 20 mm.
    const QString line =
        FootLine(finish.lead, i + 1, count, size, page.box[2] - page.box[0] - 2 * 20 / 25.4 * 72);
    // Half the line's width left of the middle. A width of 5000 thousandths at 8 points is 40
    // points, so the line starts 20 points before the centre.
    const double x = (page.box[0] + page.box[2]) / 2 - HelveticaWidth(line) * size / 2000.0;
    // Measured from the lower edge of the box, which need not be at zero.
    const double y = page.box[1] + finish.footerBaseline;
    // QString::number writes the C locale's point whatever LC_NUMERIC says.
    const std::string drawing = "Q q BT /HmPageNumber " + QString::number(size, 'f', 0).toStdString() + " Tf 0.33 g " +
                                QString::number(x, 'f', 2).toStdString() + " " + QString::number(y, 'f', 2).toStdString() +
                                " Td " + PdfString(line) + " Tj ET Q";
    // The first Q in the drawing undoes whatever the page's own content changed, matching the q of
    // the shared stream before it. This is why the order saving stream, page content, number must
    // hold in /Contents.
    const long number = next++;
    put(number, 0, stream(drawing));
    // The resources with the number's font beside the page's own.
    const auto resources = reader.Resolve(page.resources);
    // From here on the resources are edited as text, so they must be a dictionary and not a
    // reference.
    if (!resources || resources->compare(0, 2, "<<") != 0) return fail("Seite ohne Ressourcen");
    std::string fonts = "<<>>";
    if (auto own = PdfReader::Value(*resources, "Font"))
      if (auto resolved = reader.Resolve(*own)) fonts = *resolved;
    if (fonts.compare(0, 2, "<<") != 0) return fail("Schriften in unbekannter Form");
    // The page gets a resources dictionary of its own with the added font. Resources shared
    // between pages are thus left alone in their old object.
    const std::string newResources = With(*resources, "Font", With(fonts, "HmPageNumber", std::to_string(font) + " 0 R"));
    std::string contents = PdfReader::Value(page.dict, "Contents").value_or("");
    // An array loses its brackets so that its references can join the new one; a single reference
    // goes in as it is, and a page without content adds nothing.
    if (!contents.empty() && contents.front() == '[') contents = contents.substr(1, contents.size() - 2);
    const std::string all = "[" + std::to_string(save) + " 0 R " + contents + " " + std::to_string(number) + " 0 R]";
    // Written under the page's old number and generation, so the tree's references now lead to
    // this version.
    put(page.ref.number, page.ref.generation, With(With(page.dict, "Resources", newResources), "Contents", all));
  }
  // The document information: the title and the creator replaced, the
  // rest (producer, dates) kept.
  std::string info = "<<>>";
  if (auto old = PdfReader::Value(reader.Trailer(), "Info"))
    if (auto resolved = reader.Resolve(*old); resolved && resolved->compare(0, 2, "<<") == 0) info = *resolved;
  info = With(With(info, "Title", TextString(finish.title)), "Creator", TextString(finish.creator));
  const long infoNumber = next++;
  put(infoNumber, 0, info);

  // Taken before "xref" is appended, as startxref must point at that word.
  const std::size_t xref = std::size_t(data.size()) + update.size();
  update += "xref\n";
  // Each object gets a subsection of its own, since changed pages need not have consecutive
  // numbers. The entry has to be exactly 20 bytes, which the two-byte line end completes.
  for (const auto& [number, where] : written) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "%ld 1\n%010lu %05ld n\r\n", number, static_cast<unsigned long>(where.second),
                  where.first);
    update += entry;
  }
  // The rest of the old trailer, /Root above all, is carried over. /Size is one more than the
  // highest number given out, and the old pointers to earlier tables make way for the new /Prev.
  std::string trailer = With(Without(Without(reader.Trailer(), "Prev"), "XRefStm"), "Size", std::to_string(next));
  // /Prev leads to the table that was the last one until now, through which readers find all the
  // objects not written again.
  trailer = With(With(trailer, "Info", std::to_string(infoNumber) + " 0 R"), "Prev", std::to_string(reader.LastXref()));
  update += "trailer\n" + trailer + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf + QByteArray::fromStdString(update);
}

}  // namespace merulin::report
