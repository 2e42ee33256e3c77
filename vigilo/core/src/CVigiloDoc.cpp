#include "vigilo/core/CVigiloDoc.h"

#include <cstring>
#include <ostream>

#include "corelet/CFileUtility.h"
#include "corelet/CRegistryKey.h"

namespace vigilo {

namespace {

using zel::CRegistryKey;

// Level words by their first two letters; the index is the level.
constexpr const char* kLevelLetters[] = {"EM", "AL", "CR", "ER", "WA", "NO", "IN", "DE"};
constexpr int kUnknownLevel = 7;

constexpr std::size_t kDateColumn = 11;
constexpr std::size_t kTimeColumn = 9;
constexpr std::size_t kLevelColumn = 10;

// The "Properties" values with their defaults.
struct Property {
  const char* name;
  int fallback;
};
constexpr Property kBufferSize{"MessageBufferSize", CVigiloDoc::DefaultBufferSize};
constexpr Property kShowLevel{"ShowFilter", 1};
constexpr Property kShowTime{"ShowTime", 1};
constexpr Property kShowDate{"ShowDate", 0};

int Read(const CRegistryKey& key, const Property& p) {
  int value = p.fallback;
  key.get(p.name, value);
  return value;
}

// The longest prefix of text of at most max bytes that does not end inside
// a UTF-8 character.
std::size_t Utf8Cut(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text.size();
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// Appends text with every control character made visible, so that a
// datagram stays one line of the view and of a saved file whatever its
// sender put in: C0 controls as their pictures (CR "␍", LF "␊",
// tab "␉", ESC "␛", ...), DEL as "␡", the line breaks of
// Unicode (NEL, the line and the paragraph separator), which the view would
// break at, as "␤", and the other C1 controls as "�".
void AppendVisible(std::string& out, std::string_view text) {
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned c = byte(i);
    if (c < 0x20) {
      out += "\xE2\x90";  // U+2400 + c
      out += static_cast<char>(0x80 + c);
    } else if (c == 0x7F) {
      out += "\u2421";
    } else if (c == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) {
      out += byte(i + 1) == 0x85 ? "\u2424" : "\ufffd";
      ++i;
    } else if (c == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) {
      out += "\u2424";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
}

}  // namespace

CVigiloDoc::CVigiloDoc(std::string profileKey) : profileKey_(std::move(profileKey)) {
  lines_.push_back(Banner());
  length_ = lines_.back().size();
  if (profileKey_.empty()) return;
  const CRegistryKey properties = CRegistryKey::FullPath(profileKey_ + "\\Properties");
  bufferSize_ = Read(properties, kBufferSize);
  showLevel_ = Read(properties, kShowLevel) != 0;
  showTime_ = Read(properties, kShowTime) != 0;
  showDate_ = Read(properties, kShowDate) != 0;
  // Resolved below the program key the monitor was initialised with, where
  // the senders read it too; a stored value is taken as it is.
  CRegistryKey("Monitoring").get("WindowPriority", priority_);
}

CVigiloDoc::~CVigiloDoc() { WriteProperties(); }

void CVigiloDoc::WriteProperties() const {
  if (profileKey_.empty()) return;
  CRegistryKey properties = CRegistryKey::FullPath(profileKey_ + "\\Properties");
  properties.set(kBufferSize.name, bufferSize_);
  properties.set(kShowLevel.name, showLevel_ ? 1 : 0);
  properties.set(kShowTime.name, showTime_ ? 1 : 0);
  properties.set(kShowDate.name, showDate_ ? 1 : 0);
}

std::string CVigiloDoc::Banner() {
  return std::string(5, '\n') + std::string(24, ' ') + "Custodia" + "\n\n" + std::string(18, ' ') +
         "Vigilo - Monitor der Protokollmeldungen" + "\n\n" + std::string(20, ' ') + "Version " + Version;
}

int CVigiloDoc::LevelOf(std::string_view line) {
  if (line.size() < 22) return kUnknownLevel;
  const std::string_view letters = line.substr(20, 2);
  for (int level = 0; level < 8; ++level)
    if (letters == kLevelLetters[level]) return level;
  return kUnknownLevel;
}

void CVigiloDoc::TrimLocked() {
  const auto size = static_cast<std::size_t>(bufferSize_ < 0 ? 0 : bufferSize_);
  // The newest size bytes stay; the cut may fall inside the oldest line
  // kept, whose head then stays.
  while (!lines_.empty() && length_ - lines_.front().size() >= size) {
    length_ -= lines_.front().size();
    lines_.pop_front();
  }
  if (length_ > size && !lines_.empty()) {
    std::string& oldest = lines_.front();
    const std::size_t keep = Utf8Cut(oldest, oldest.size() - (length_ - size));
    length_ -= oldest.size() - keep;
    oldest.resize(keep);
  }
}

void CVigiloDoc::AppendMessage(const char* data, std::size_t size) {
  const std::string_view received(data, data ? size : 0);
  if (observer_) observer_(received);
  {
    const auto limit = static_cast<std::size_t>(static_cast<double>(bufferSize_) * 1.2);
    std::lock_guard<std::mutex> guard(lock_);
    if (length_ > limit) TrimLocked();
  }
  // The text ends at a zero byte within the datagram, or with the datagram.
  const std::size_t zero = received.find('\0');
  const std::string_view datagram = received.substr(0, zero);

  std::string shown;
  if (received.size() <= ShortLine) {
    shown.assign(datagram);
  } else {
    if (LevelOf(datagram) > priority_) return;
    // Columns cut short by a zero byte are taken as far as they go.
    auto column = [&](std::size_t from, std::size_t count) {
      return from < datagram.size() ? datagram.substr(from, count) : std::string_view();
    };
    shown.reserve(datagram.size());
    if (showDate_) shown += column(0, kDateColumn);
    if (showTime_) shown += column(kDateColumn, kTimeColumn);
    if (showLevel_) shown += column(kDateColumn + kTimeColumn, kLevelColumn);
    shown += column(ShortLine, std::string_view::npos);
  }
  // Made visible as a whole: a character whose bytes the columns split
  // stands whole again here. CR LF is the only line break of the entry.
  std::string line;
  line.reserve(shown.size() + 8);
  AppendVisible(line, shown);
  line += "\r\n";

  std::lock_guard<std::mutex> guard(lock_);
  ++pending_;
  length_ += line.size();
  lines_.push_back(std::move(line));
}

std::string CVigiloDoc::Text() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::string text;
  text.reserve(length_);
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) text += *it;
  return text;
}

std::size_t CVigiloDoc::Length() const {
  std::lock_guard<std::mutex> guard(lock_);
  return length_;
}

bool CVigiloDoc::RefreshIfPending() {
  if (pending_ <= 0) return false;
  pending_ = 0;
  Refresh();
  return true;
}

void CVigiloDoc::Refresh() {
  if (refresh_) refresh_();
}

void CVigiloDoc::Clear() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.clear();
    length_ = 0;
  }
  Refresh();
}

CVigiloDoc::SaveResult CVigiloDoc::Save(const NamePrompt& askName) {
  if (Length() == 0) return SaveResult::NothingToSave;
  std::string target = fileName_;
  if (target.empty()) {
    std::optional<std::string> chosen = askName ? askName() : std::nullopt;
    if (!chosen || chosen->empty()) return SaveResult::Cancelled;
    target = *chosen;
  }
  return SaveTo(target);
}

// The file name is taken only once the file is written: after a failed
// save the log keeps the last file it was written to.
CVigiloDoc::SaveResult CVigiloDoc::SaveTo(const std::string& target) {
  zel::DString buffer(Text());
  // A failed write keeps the previous file whole and is reported; the
  // buffer stays as it is.
  if (!zel::CFileUtility::saveFile(target, [&](std::ostream& out) { return bool(out << buffer); })) {
    failedFile_ = target;
    return SaveResult::Failed;
  }
  fileName_ = target;
  return SaveResult::Saved;
}

CVigiloDoc::SaveResult CVigiloDoc::SaveAs(const NamePrompt& askName) {
  if (Length() == 0) return SaveResult::NothingToSave;
  std::optional<std::string> chosen = askName ? askName() : std::nullopt;
  if (!chosen || chosen->empty()) return SaveResult::Cancelled;
  return SaveTo(*chosen);
}

}  // namespace vigilo
