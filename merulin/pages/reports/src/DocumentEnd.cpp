#include "reports/DocumentEnd.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "layers/DialogSupport.h"

namespace merulin::report {

namespace {

// Little-endian fields of the archive's records.
std::uint32_t Get(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + std::size_t(i)]);
  return v;
}

void Put(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i, v >>= 8) s[at + std::size_t(i)] = static_cast<char>(v & 0xff);
}

constexpr std::uint32_t kLocalHeader = 0x04034b50, kCentralHeader = 0x02014b50, kEndRecord = 0x06054b50;
constexpr std::size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22;

// A raw deflate stream (as in an archive) of `data`, or its inflation;
// false when zlib refuses.
bool Deflate(const std::string& data, std::string& out) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&z, uLong(data.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int done = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return done == Z_STREAM_END;
}

bool Inflate(const char* data, std::size_t size, std::size_t expected, std::string& out) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  out.resize(expected);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  z.avail_in = uInt(size);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int done = inflate(&z, Z_FINISH);
  const bool whole = done == Z_STREAM_END && z.total_out == expected;
  inflateEnd(&z);
  return whole;
}

struct Entry {
  std::size_t central = 0;  // its record in the central directory
  std::size_t centralSize = 0;
  std::size_t local = 0;  // its local header
  std::size_t end = 0;    // where the next member (or the directory) begins
  std::string name;
};

// The ODT's hidden last paragraph: an automatic style of its own, hidden,
// 1 pt, without spacing.
constexpr char kHiddenStyleName[] = "style:name=\"HmBerichtsende\"";
constexpr char kHiddenStyle[] =
    "<style:style style:name=\"HmBerichtsende\" style:family=\"paragraph\"><style:paragraph-properties "
    "fo:margin-top=\"0in\" fo:margin-bottom=\"0in\" fo:line-height=\"0.01in\"/><style:text-properties "
    "text:display=\"none\" fo:font-size=\"1pt\" style:font-size-asian=\"1pt\" style:font-size-complex=\"1pt\"/>"
    "</style:style>";
constexpr char kHiddenParagraph[] = "<text:p text:style-name=\"HmBerichtsende\"/>";
// The DOCX's: hidden in Word and LibreOffice alike, its mark and its only
// text, a blank, being hidden (LibreOffice hides a paragraph whose text is
// all hidden, not an empty one); shown, it is 1 pt high.
constexpr char kHiddenDocxParagraph[] =
    "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"20\" w:lineRule=\"exact\"/><w:rPr><w:vanish/>"
    "<w:sz w:val=\"2\"/><w:szCs w:val=\"2\"/></w:rPr></w:pPr><w:r><w:rPr><w:vanish/><w:sz w:val=\"2\"/>"
    "<w:szCs w:val=\"2\"/></w:rPr><w:t xml:space=\"preserve\"> </w:t></w:r></w:p>";
constexpr char kStyles[] = "<office:automatic-styles>";
constexpr char kNoStyles[] = "<office:automatic-styles/>";

}  // namespace

std::string ReplaceZipMember(const std::string& archive, const std::string& member,
                             const std::function<std::string(const std::string&)>& edit) {
  // The end record: the last one, behind which at most its comment stands.
  if (archive.size() < kEndSize) return {};
  std::size_t endAt = std::string::npos;
  for (std::size_t at = archive.size() - kEndSize + 1; at-- > 0 && archive.size() - at <= kEndSize + 0xffff;)
    if (Get(archive, at, 4) == kEndRecord && at + kEndSize + Get(archive, at + 20, 2) == archive.size()) {
      endAt = at;
      break;
    }
  if (endAt == std::string::npos) return {};
  const std::uint32_t count = Get(archive, endAt + 10, 2), directorySize = Get(archive, endAt + 12, 4),
                      directoryAt = Get(archive, endAt + 16, 4);
  if (Get(archive, endAt + 4, 2) != 0 || count == 0xffff || directoryAt == 0xffffffff ||
      std::size_t(directoryAt) + directorySize > endAt)
    return {};
  std::vector<Entry> entries;
  std::size_t at = directoryAt;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + kCentralSize > endAt || Get(archive, at, 4) != kCentralHeader) return {};
    Entry e;
    e.central = at;
    e.centralSize = kCentralSize + Get(archive, at + 28, 2) + Get(archive, at + 30, 2) + Get(archive, at + 32, 2);
    e.local = Get(archive, at + 42, 4);
    if (at + e.centralSize > endAt || e.local >= directoryAt) return {};
    e.name = archive.substr(at + kCentralSize, Get(archive, at + 28, 2));
    entries.push_back(e);
    at += e.centralSize;
  }
  // Each member's span reaches to the next one's header (a data
  // descriptor included); they are written again in that order.
  std::vector<Entry*> byPlace;
  for (Entry& e : entries) byPlace.push_back(&e);
  std::sort(byPlace.begin(), byPlace.end(), [](const Entry* a, const Entry* b) { return a->local < b->local; });
  for (std::size_t i = 0; i < byPlace.size(); ++i)
    byPlace[i]->end = i + 1 < byPlace.size() ? byPlace[i + 1]->local : directoryAt;

  std::string out, directory;
  bool found = false;
  for (const Entry* e : byPlace) {
    std::string record = archive.substr(e->central, e->centralSize);
    const std::size_t placed = out.size();
    Put(record, 42, std::uint32_t(placed), 4);
    if (e->name != member) {
      out.append(archive, e->local, e->end - e->local);
    } else {
      const std::uint32_t flags = Get(record, 8, 2), method = Get(record, 10, 2);
      const std::size_t packed = Get(record, 20, 4), size = Get(record, 24, 4);
      if (e->local + kLocalSize > e->end || Get(archive, e->local, 4) != kLocalHeader || (flags & 1) ||
          (method != 0 && method != 8))
        return {};
      const std::size_t dataAt =
          e->local + kLocalSize + Get(archive, e->local + 26, 2) + Get(archive, e->local + 28, 2);
      // A member's content larger than any document part is not read.
      if (dataAt + packed > e->end || size > (std::size_t(1) << 28)) return {};
      std::string content;
      if (method == 0)
        content = archive.substr(dataAt, packed);
      else if (!Inflate(archive.data() + dataAt, packed, size, content))
        return {};
      const std::string edited = edit(content);
      if (edited == content) return archive;
      std::string deflated;
      if (!Deflate(edited, deflated)) return {};
      const std::uint32_t crc =
          std::uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(edited.data()), uInt(edited.size())));
      // The local header as it was, with the new sizes and without a data
      // descriptor; the directory's record alike.
      std::string header = archive.substr(e->local, dataAt - e->local);
      for (std::string* h : {&header, &record}) {
        const std::size_t base = h == &header ? 6 : 8;
        Put(*h, base, flags & ~std::uint32_t(8), 2);
        Put(*h, base + 2, 8, 2);
        // Deflated: version 2.0 at least is needed to extract it.
        Put(*h, base - 2, std::max<std::uint32_t>(Get(*h, base - 2, 2), 20), 2);
        Put(*h, base + 8, crc, 4);
        Put(*h, base + 12, std::uint32_t(deflated.size()), 4);
        Put(*h, base + 16, std::uint32_t(edited.size()), 4);
      }
      out += header;
      out += deflated;
      found = true;
    }
    directory += record;
  }
  if (!found) return {};
  std::string end = archive.substr(endAt);
  Put(end, 12, std::uint32_t(directory.size()), 4);
  Put(end, 16, std::uint32_t(out.size()), 4);
  return out + directory + end;
}

std::string HideEmptyParagraphAfterLastTable(const std::string& xml, bool docx) {
  const auto endsAt = [&](std::size_t at, const char* tag) {
    const std::size_t n = std::strlen(tag);
    return at >= n && xml.compare(at - n, n, tag) == 0;
  };
  if (docx) {
    // The body's last paragraph: behind it at most the body's section
    // properties; before it the table; in it no text, picture, break or
    // field.
    const std::size_t bodyEnd = xml.rfind("</w:body>");
    if (bodyEnd == std::string::npos) return xml;
    std::size_t paraEnd = bodyEnd;
    const std::size_t section = xml.rfind("<w:sectPr", bodyEnd);
    const std::size_t lastClose = xml.rfind("</w:p>", bodyEnd);
    if (section != std::string::npos && lastClose != std::string::npos && section > lastClose) paraEnd = section;
    if (!endsAt(paraEnd, "</w:p>")) return xml;
    const std::size_t plain = xml.rfind("<w:p>", paraEnd), attributed = xml.rfind("<w:p ", paraEnd);
    const std::size_t paraAt = plain == std::string::npos ? attributed
                               : attributed == std::string::npos ? plain
                                                                 : std::max(plain, attributed);
    // One paragraph: the one that ends there (none inside it, as in a text
    // box), right after the table.
    if (paraAt == std::string::npos || !endsAt(paraAt, "</w:tbl>") ||
        xml.find("</w:p>", paraAt) + std::strlen("</w:p>") != paraEnd)
      return xml;
    const std::string paragraph = xml.substr(paraAt, paraEnd - paraAt);
    for (const char* content : {"<w:t>", "<w:t ", "<w:drawing", "<w:pict", "<w:object", "<w:br", "<w:tab/>",
                                "<w:sym", "<w:fldChar", "<w:fldSimple", "<w:instrText", "<w:sectPr"})
      if (paragraph.find(content) != std::string::npos) return xml;
    std::string out = xml.substr(0, paraAt);
    out += kHiddenDocxParagraph;
    out.append(xml, paraEnd);
    return out;
  }
  // ODT: <text:p text:style-name="…"/> (or with its end tag and nothing
  // in it) between the last table and the end of the text, inside the
  // sections the text ends with (a division of the page becomes one).
  std::size_t paraEnd = xml.rfind("</office:text>"), paraAt = std::string::npos;
  if (paraEnd == std::string::npos) return xml;
  while (endsAt(paraEnd, "</text:section>")) paraEnd -= std::strlen("</text:section>");
  if (endsAt(paraEnd, "/>")) {
    // The element that ends there is the paragraph.
    paraAt = xml.rfind("<text:p ", paraEnd);
    if (paraAt == std::string::npos || xml.find('>', paraAt) + 1 != paraEnd) return xml;
  } else if (endsAt(paraEnd, "</text:p>")) {
    paraAt = xml.rfind("<text:p ", paraEnd);
    const std::size_t tagEnd = paraAt == std::string::npos ? paraAt : xml.find('>', paraAt);
    if (tagEnd == std::string::npos || tagEnd + 1 != paraEnd - std::strlen("</text:p>")) return xml;
  } else {
    return xml;
  }
  if (paraAt == std::string::npos || !endsAt(paraAt, "</table:table>")) return xml;
  // Only a paragraph that carries nothing but its style: no list, no
  // page break rides on it.
  const std::string styled = "<text:p text:style-name=\"";
  const std::size_t quote = xml.find('"', paraAt + styled.size());
  if (xml.compare(paraAt, styled.size(), styled) != 0 || quote == std::string::npos ||
      xml.find('>', paraAt) != quote + (xml[quote + 1] == '/' ? 2 : 1))
    return xml;
  if (xml.find(kHiddenStyleName) != std::string::npos) return xml;
  std::string out = xml.substr(0, paraAt);
  out += kHiddenParagraph;
  out.append(xml, paraEnd);
  if (const std::size_t styles = out.find(kStyles); styles != std::string::npos) {
    out.insert(styles + std::strlen(kStyles), kHiddenStyle);
  } else if (const std::size_t none = out.find(kNoStyles); none != std::string::npos) {
    out.replace(none, std::strlen(kNoStyles), "<office:automatic-styles></office:automatic-styles>");
    out.insert(none + std::strlen(kStyles), kHiddenStyle);
  } else {
    return xml;
  }
  return out;
}

std::string WithoutEmptyLastPage(const std::string& document, const std::string& extension) {
  const bool docx = extension == "docx";
  if (!docx && extension != "odt") return document;
  const std::string edited = ReplaceZipMember(document, docx ? "word/document.xml" : "content.xml",
                                              [docx](const std::string& xml) {
                                                return HideEmptyParagraphAfterLastTable(xml, docx);
                                              });
  if (edited.empty()) {
    merulin::Log(3, "WithoutEmptyLastPage - the " + extension + " document could not be read or has no text part; left as written");
    return document;
  }
  return edited;
}

}  // namespace merulin::report
