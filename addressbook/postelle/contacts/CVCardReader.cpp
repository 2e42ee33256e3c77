#include "CVCardReader.h"

#include <cstdlib>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "com/oleauto.h"
#include "com/utf8.h"
#include "corelet/CMonitor.h"
#include "corelet/CStringUtility.h"

namespace postelle {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t n =
        static_cast<unsigned char>(text[i]) < 0x80 ? 1 : zel::CStringUtility::utf8Sequence(text.substr(i), cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// The value as UTF-8. A value of a known CHARSET is read in it (UTF-8 with
// every invalid sequence made U+FFFD). A value without CHARSET, or of one
// not known, stays as it is when it is valid UTF-8 and is read as
// Windows-1252 otherwise: the code page of the mail clients that write
// 8-bit text without naming it. The whole value is read so, since one byte
// that is not UTF-8 shows that the value is not, even where a pair of
// Windows-1252 characters happens to form a UTF-8 sequence ("ß“").
std::string ToUtf8(std::string_view in, const std::string& charset) {
  if (charset == "utf-8" || charset == "utf8") return com::Utf16ToUtf8(com::Utf8ToUtf16(in));
  const bool latin1 = charset == "iso-8859-1" || charset == "iso8859-1" || charset == "latin1";
  const bool cp1252 = charset == "windows-1252" || charset == "cp1252" || charset == "x-cp1252";
  if (!latin1 && !cp1252 && IsUtf8(in)) return std::string(in);
  std::string out;
  out.reserve(in.size() + in.size() / 2);
  for (char ch : in) {
    const auto b = static_cast<unsigned char>(ch);
    com::AppendUtf8(out, latin1 ? char32_t{b} : zel::CStringUtility::windows1252Char(b));
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '=' && i + 2 < in.size()) {
      const int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    if (in[i] == '=' && i + 1 == in.size()) break;  // a soft break left at the end
    out += in[i];
  }
  return out;
}

// One property line taken apart.
struct Property {
  std::string name;               // lower case, group removed
  std::set<std::string> types;    // lower case, "pref" included
  bool pref = false;
  std::string encoding, charset;  // lower case
  std::string value;              // raw
};

void AddTypes(Property& p, std::string_view list) {
  if (list.size() >= 2 && list.front() == '"' && list.back() == '"') list = list.substr(1, list.size() - 2);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string t = LowerText(list.substr(start, end - start));
    if (!t.empty()) p.types.insert(t);
    start = end + 1;
  }
}

bool ParseLine(std::string_view line, Property& p) {
  // The name and parameters end at the first colon outside quotes.
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) return false;
  p.value = std::string(line.substr(colon + 1));
  std::vector<std::string_view> parts;
  quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= colon; ++i) {
    if (i < colon && line[i] == '"') quoted = !quoted;
    if (i == colon || (line[i] == ';' && !quoted)) {
      parts.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string name = LowerText(parts.front());
  if (std::size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
  p.name = name;
  for (std::size_t k = 1; k < parts.size(); ++k) {
    std::string_view param = parts[k];
    const std::size_t eq = param.find('=');
    if (eq == std::string_view::npos) {
      // vCard 2.1: a bare type or encoding.
      const std::string bare = LowerText(param);
      if (bare == "quoted-printable" || bare == "base64" || bare == "8bit" || bare == "7bit")
        p.encoding = bare;
      else
        AddTypes(p, bare);
      continue;
    }
    const std::string key = LowerText(param.substr(0, eq));
    std::string_view value = param.substr(eq + 1);
    if (key == "type") AddTypes(p, value);
    else if (key == "pref") p.pref = true;
    else if (key == "encoding") p.encoding = LowerText(value);
    else if (key == "charset") {
      p.charset = LowerText(value);
      if (p.charset.size() >= 2 && p.charset.front() == '"') p.charset = p.charset.substr(1, p.charset.size() - 2);
    }
  }
  if (p.types.count("pref")) p.pref = true;
  return true;
}

// A value's components at unescaped ";" with backslash escapes resolved.
std::vector<std::string> Components(const std::string& value, bool structured) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char n = value[++i];
      out.back() += (n == 'n' || n == 'N') ? '\n' : n;
    } else if (c == ';' && structured) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

std::string Component(const std::vector<std::string>& parts, std::size_t i) {
  return i < parts.size() ? parts[i] : std::string();
}

// Whether a value holds nothing but spaces and tabs: it gives the book
// nothing, as an empty one.
bool Blank(std::string_view value) { return value.find_first_not_of(" \t") == std::string_view::npos; }

// A stable id for a card without UID: FNV-1a over file name, FN and N.
std::string StableId(const std::string& file, const std::string& fn, const std::string& n) {
  std::uint64_t h = 14695981039346656037ull;
  for (const std::string* s : {&file, &fn, &n}) {
    for (unsigned char c : *s) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xFF) * 1099511628211ull;
  }
  static const char* digits = "0123456789abcdef";
  std::string id = "vcard-";
  for (int shift = 60; shift >= 0; shift -= 4) id += digits[(h >> shift) & 0xF];
  return id;
}

// Collects one card's properties and maps them onto the item.
class CardBuilder {
 public:
  explicit CardBuilder(std::string file) : file_(std::move(file)) {}

  void Add(const Property& p) {
    std::string raw = p.value;
    if (p.encoding == "quoted-printable") raw = DecodeQuotedPrintable(raw);
    if (p.encoding == "b" || p.encoding == "base64") return;  // pictures and keys are not read
    const std::string value = ToUtf8(raw, p.charset);
    const std::string& n = p.name;
    if (n == "fn") Set("FileAs", Components(value, false)[0]), fn_ = value;
    else if (n == "n") {
      nRaw_ = value;
      const auto parts = Components(value, true);
      Set("LastName", Component(parts, 0));
      Set("FirstName", Component(parts, 1));
      Set("MiddleName", Component(parts, 2));
      Set("Title", Component(parts, 3));
    } else if (n == "nickname") Set("NickName", Components(value, false)[0]);
    else if (n == "email") {
      if (item_.Get("Email1Address").empty() || (p.pref && !emailPref_)) {
        Set("Email1Address", Components(value, false)[0]);
        emailPref_ = emailPref_ || p.pref;
      }
    } else if (n == "org") {
      const auto parts = Components(value, true);
      Set("CompanyName", Component(parts, 0));
      Set("Department", Component(parts, 1));
    } else if (n == "title") Set("JobTitle", Components(value, false)[0]);
    else if (n == "note") Set("Body", Components(value, false)[0]);
    else if (n == "tel") Telephone(p, Components(value, false)[0]);
    else if (n == "adr") Address(p, Components(value, true));
    else if (n == "uid") uid_ = Components(value, false)[0];
    else if ((n == "kind" || n == "x-addressbookserver-kind") && zel::CStringUtility::equalsNoCase(value, "group"))
      item_.isContact = false;
  }

  CContactItem Finish() {
    // A card that gives the book nothing (no name, company, address,
    // number, e-mail or title, or only blanks; perhaps only a UID, a photo
    // or a note) is no person: the import passes
    // it over and counts it among those not taken.
    // A note alone names no one: such a card is empty too.
    const bool empty = std::none_of(item_.properties.begin(), item_.properties.end(), [](const auto& property) {
      return !property.second.empty() && property.first != "Body";
    });
    if (empty && item_.isContact) {
      item_.isContact = false;
      leftOut_.push_back("empty card skipped");
      item_.skipReason = "leere Karte (ohne Namen, Firma, Titel, Adresse, Nummer oder E-Mail)";
    }
    if (!item_.isContact && item_.skipReason.empty()) item_.skipReason = "Gruppe, keine Person";
    // Without FN the card is listed by what it has, as mail clients file
    // it: the name of N, else the company, the nickname, the e-mail or the
    // title.
    if (item_.Get("FileAs").empty()) {
      std::string name;
      for (const char* part : {"FirstName", "MiddleName", "LastName"})
        if (!item_.Get(part).empty()) name += (name.empty() ? "" : " ") + item_.Get(part);
      for (const char* other : {"CompanyName", "NickName", "Email1Address", "JobTitle"})
        if (name.empty()) name = item_.Get(other);
      Set("FileAs", name);
    }
    for (const std::string& what : leftOut_)
      zel::CMonitor::getMonitor()->send(zel::LEVEL_INFO,
                                        "CVCardReader - \"" + item_.Get("FileAs") + "\" in " + file_ + ": " + what);
    item_.file = file_;
    Set("OfficeLocation", "");
    if (!item_.properties.count("PrimaryTelephoneNumber")) Set("PrimaryTelephoneNumber", firstPhone_);
    item_.entryId = uid_.empty() ? StableId(file_, fn_, nRaw_) : uid_;
    return std::move(item_);
  }

 private:
  // A blank value is kept as none: the card is filed by what it has and
  // one without anything else counts as empty.
  void Set(const std::string& name, const std::string& value) {
    item_.properties[name] = Blank(value) ? std::string() : value;
  }

  // A number goes to the first free slot of its kind (mobile, car, fax,
  // else a phone) and, when that is taken, of its places (work, home); a
  // number without a free slot, and a pager, are left out. A pager that is
  // also typed as a mobile, car phone or fax is kept as that.
  void Telephone(const Property& p, std::string number) {
    if (zel::CStringUtility::startsWithNoCase(number, "tel:")) number.erase(0, 4);  // vCard 4.0 VALUE=uri
    if (Blank(number)) return;
    const auto has = [&](const char* t) { return p.types.count(t) != 0; };
    const bool fax = has("fax");
    if (has("pager") && !has("cell") && !has("car") && !fax) {
      leftOut_.push_back("pager number left out, the book keeps no pager");
      return;
    }
    std::vector<const char*> slots;
    if (fax) {
      if (has("home")) slots.push_back("HomeFaxNumber");
      if (has("work") || !has("home")) slots.push_back("BusinessFaxNumber");
    } else {
      if (has("cell")) slots.push_back("MobileTelephoneNumber");
      if (has("car")) slots.push_back("CarTelephoneNumber");
      if (has("work")) slots.insert(slots.end(), {"BusinessTelephoneNumber", "Business2TelephoneNumber"});
      if (has("home") || slots.empty()) slots.insert(slots.end(), {"HomeTelephoneNumber", "Home2TelephoneNumber"});
    }
    for (const char* slot : slots) {
      if (!item_.Get(slot).empty()) continue;
      Set(slot, number);
      if (p.pref && !item_.properties.count("PrimaryTelephoneNumber")) Set("PrimaryTelephoneNumber", number);
      if (!fax && firstPhone_.empty()) firstPhone_ = number;
      return;
    }
    leftOut_.push_back("number left out, its slots are taken");
  }

  void Address(const Property& p, const std::vector<std::string>& parts) {
    const bool work = p.types.count("work") != 0;
    const std::string kind = work ? "BusinessAddress" : "HomeAddress";
    if (!item_.Get(kind).empty()) return;
    std::string street = Component(parts, 2);
    if (Blank(street)) street = Component(parts, 0);
    if (Blank(street)) street.clear();
    if (!Blank(Component(parts, 1))) street += (street.empty() ? "" : "\n") + Component(parts, 1);
    const std::string fields[5] = {street, Component(parts, 3), Component(parts, 5), Component(parts, 4),
                                   Component(parts, 6)};
    static const char* names[5] = {"Street", "City", "PostalCode", "State", "Country"};
    std::string whole;
    for (int i = 0; i < 5; ++i) {
      Set(kind + names[i], fields[i]);
      if (!Blank(fields[i])) whole += (whole.empty() ? "" : "\n") + fields[i];
    }
    Set(kind, whole);
  }

  std::string file_, fn_, nRaw_, uid_, firstPhone_;
  std::vector<std::string> leftOut_;  // what the book has no place for, for the log
  bool emailPref_ = false;
  CContactItem item_;
};

bool IsQuotedPrintable(std::string_view line) {
  const std::size_t colon = line.find(':');
  return colon != std::string_view::npos &&
         LowerText(line.substr(0, colon)).find("quoted-printable") != std::string::npos;
}

}  // namespace

void CVCardReader::ReadText(std::string_view text, const std::string& file, std::vector<CContactItem>& items) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Physical lines, ends at CRLF, LF or CR.
  std::vector<std::string_view> physical;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      physical.push_back(text.substr(start, i - start));
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // Logical lines after unfolding, with the (1-based) physical line each
  // begins in; those that grow too long are dropped.
  std::vector<std::string> logical;
  std::vector<std::size_t> begins;
  std::size_t lastLine = 0;  // the last physical line with text
  bool tooLong = false;
  for (std::size_t i = 0; i < physical.size(); ++i) {
    std::string_view line = physical[i];
    if (!line.empty()) lastLine = i + 1;
    const bool continuation = !line.empty() && (line[0] == ' ' || line[0] == '\t') && !logical.empty();
    const bool softBreak = !logical.empty() && !logical.back().empty() && logical.back().back() == '=' &&
                           IsQuotedPrintable(logical.back());
    if (softBreak) {
      logical.back().pop_back();
      if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
    } else if (continuation) {
      line.remove_prefix(1);
    } else {
      if (tooLong) {
        logical.pop_back();
        begins.pop_back();
      }
      tooLong = false;
      logical.emplace_back();
      begins.push_back(i + 1);
    }
    if (tooLong) continue;
    if (logical.back().size() + line.size() > MaxLineLength) {
      tooLong = true;
      logical.back().clear();
      continue;
    }
    logical.back().append(line);
  }
  if (tooLong) {
    logical.pop_back();
    begins.pop_back();
  }

  std::unique_ptr<CardBuilder> card;
  std::size_t cardBegins = 0;
  int nested = 0;
  for (std::size_t k = 0; k < logical.size(); ++k) {
    const std::string& line = logical[k];
    if (zel::CStringUtility::startsWithNoCase(line, "begin:vcard")) {
      if (card) {
        ++nested;  // an embedded card (2.1 AGENT) is not read
      } else {
        card = std::make_unique<CardBuilder>(file);
        cardBegins = begins[k];
      }
      continue;
    }
    if (!card) continue;
    if (zel::CStringUtility::startsWithNoCase(line, "end:vcard")) {
      if (nested > 0) {
        --nested;
        continue;
      }
      items.push_back(card->Finish());
      card.reset();
      continue;
    }
    if (nested > 0) continue;
    Property p;
    if (ParseLine(line, p)) card->Add(p);
  }
  if (card) {
    // The file ends inside a card (cut off): the card is not taken, as any
    // of its values may be cut too, and the import names the file, where it
    // ends and that whatever followed is missing.
    CContactItem cut = card->Finish();
    cut.isContact = false;
    cut.skipReason = "die Kontaktdatei \"" + file + "\" endet nach Zeile " + std::to_string(lastLine) +
                     " mitten in dieser Karte (begonnen in Zeile " + std::to_string(cardBegins) +
                     ", ohne \"END:VCARD\"); die unvollständige Karte wird nicht übernommen, und was in der Datei "
                     "danach stand, fehlt";
    zel::CMonitor::getMonitor()->send(zel::LEVEL_WARNING, "CVCardReader - " + file + " ends after line " +
                                                              std::to_string(lastLine) + " inside a card begun at line " +
                                                              std::to_string(cardBegins) + "; the card is not taken");
    items.push_back(std::move(cut));
  }
}

bool CVCardReader::ReadFile(const std::string& path, std::vector<CContactItem>& items, std::string& reason) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    reason = ec == std::errc::no_such_file_or_directory ? "Die Kontaktdatei \"" + path + "\" gibt es nicht."
                                                        : "Die Kontaktdatei \"" + path + "\" kann nicht gelesen werden.";
    return false;
  }
  if (size > MaxFileSize) {
    reason = "Die Kontaktdatei \"" + path + "\" ist größer als " +
             std::to_string(MaxFileSize / (1024 * 1024)) + " MiB und wird nicht gelesen.";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
    reason = "Die Kontaktdatei \"" + path + "\" kann nicht gelesen werden.";
    return false;
  }
  ReadText(text, path, items);
  return true;
}

std::string CVCardSource::DefaultLocation() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data != nullptr && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.local/share";
  }
  return base + "/halvemark/contacts";
}

bool CVCardSource::Open(const std::string& requested, std::string& reason) {
  namespace fs = std::filesystem;
  const std::string location = requested.empty() ? DefaultLocation() : requested;
  std::vector<CContactItem> items;
  std::error_code ec;
  if (requested.empty() && !fs::exists(location, ec)) {
    reason = "Den Standardordner \"" + location + "\" gibt es nicht.";
    return false;
  }
  if (fs::is_directory(location, ec)) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(location, ec)) {
      if (entry.is_regular_file(ec) && zel::CStringUtility::equalsNoCase(entry.path().extension().string(), ".vcf"))
        files.push_back(entry.path().string());
    }
    if (ec) {
      reason = "Der Ordner \"" + location + "\" kann nicht gelesen werden.";
      return false;
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
      if (!CVCardReader::ReadFile(file, items, reason)) return false;
  } else if (!CVCardReader::ReadFile(location, items, reason)) {
    return false;
  }
  // Two cards of one id would make one person: later ones get a suffix, the
  // same in every import of the same files.
  std::map<std::string, int> seen;
  for (CContactItem& item : items)
    if (int n = ++seen[item.entryId]; n > 1) item.entryId += "#" + std::to_string(n);
  items_ = std::move(items);
  return true;
}

}  // namespace postelle
