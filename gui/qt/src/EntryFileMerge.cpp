#include "hmqt/EntryFileMerge.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "corelet/CFileSaveLock.h"
#include "corelet/CFileUtility.h"
#include "corelet/CMonitor.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"
#include "hmqt/SaveLockWait.h"

namespace hmqt {

namespace {

void Log(int level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text); }

void Canonical(QXmlStreamReader& xml, std::string& out) {
  QString pending;
  const auto flush = [&] {
    const QString text = pending.trimmed();
    pending.clear();
    if (text.isEmpty()) return;
    QString escaped = text;
    escaped.replace('&', "&amp;").replace('<', "&lt;");
    out += escaped.toStdString();
  };
  // At the element's start: its tag with the attributes in name order.
  out += '<' + xml.name().toString().toStdString();
  std::map<std::string, std::string> attributes;
  for (const QXmlStreamAttribute& a : xml.attributes())
    attributes[a.qualifiedName().toString().toStdString()] = a.value().toString().toStdString();
  for (const auto& [name, value] : attributes) out += ' ' + name + "=\"" + value + '"';
  out += '>';
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement:
        flush();
        Canonical(xml, out);
        break;
      case QXmlStreamReader::Characters:
        pending += xml.text();
        break;
      case QXmlStreamReader::EndElement:
        flush();
        out += "</" + xml.name().toString().toStdString() + '>';
        return;
      default:
        break;
    }
  }
}

constexpr std::size_t kFileLimit = std::size_t{64} << 20;

const FileEntry* Lookup(const FileEntries& entries, const std::string& name) {
  const auto at = entries.find(name);
  return at == entries.end() ? nullptr : &at->second;
}

bool Same(const FileEntry* a, const FileEntry* b) { return a == b || (a && b && a->canonical == b->canonical); }

// The values of an entry as the question shows them: each text below the
// entry by its path of tags (a named element by its name), in file order.
std::vector<std::pair<std::string, std::string>> Values(const FileEntry& entry) {
  std::vector<std::pair<std::string, std::string>> values;
  QXmlStreamReader xml(entry.raw);
  std::vector<std::string> path;
  QString text;
  int depth = 0;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement: {
        if (depth++ > 0) {
          const QString name = xml.attributes().value(QStringLiteral("NAME")).toString();
          path.push_back(name.isEmpty() ? xml.name().toString().toStdString() : "\"" + name.toStdString() + "\"");
        }
        text.clear();
        break;
      }
      case QXmlStreamReader::Characters:
        text += xml.text();
        break;
      case QXmlStreamReader::EndElement:
        if (--depth > 0 && !path.empty()) {
          std::string key;
          for (const std::string& step : path) key += (key.empty() ? "" : " / ") + step;
          values.emplace_back(key, text.trimmed().toStdString());
          path.pop_back();
        }
        text.clear();
        break;
      default:
        break;
    }
  }
  return values;
}

// The caption of a value in the question: each step of its path by the
// kind's caption of the tag, else as the file names it.
std::string ValueCaption(const EntryFileKind& kind, const std::string& key) {
  std::string caption;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = key.find(" / ", from);
    const std::string step = key.substr(from, end == std::string::npos ? std::string::npos : end - from);
    const auto at = kind.captions.find(step);
    caption += (caption.empty() ? "" : " / ") + (at == kind.captions.end() ? step : at->second);
    if (end == std::string::npos) return caption;
    from = end + 3;
  }
}

// A figure as the dialogs show it (decimal comma), any other text quoted.
std::string ShownValue(const std::string& value) {
  bool number = !value.empty();
  for (const char c : value)
    number = number && ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+');
  if (!number) return "\"" + value + "\"";
  std::string shown = value;
  std::replace(shown.begin(), shown.end(), '.', ',');
  return shown;
}

// The lines that tell one program's version of the entry where the two
// versions differ ("gelöscht" for none).
std::string Version(const EntryFileKind& kind, const FileEntry* entry, const FileEntry* other) {
  if (!entry) return "  gelöscht\n";
  const auto mine = Values(*entry);
  const auto others = other ? Values(*other) : decltype(mine){};
  std::string lines;
  int shown = 0, more = 0;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    const auto same = std::find(others.begin(), others.end(), mine[i]) != others.end();
    // Against a deleted entry the empty values tell nothing.
    if (same || (!other && mine[i].second.empty())) continue;
    if (shown == 8) {
      ++more;
      continue;
    }
    ++shown;
    lines += "  " + ValueCaption(kind, mine[i].first) + ": " + ShownValue(mine[i].second) + "\n";
  }
  for (const auto& value : others) {
    const bool here = std::any_of(mine.begin(), mine.end(), [&](const auto& v) { return v.first == value.first; });
    if (here) continue;
    if (shown == 8) {
      ++more;
      continue;
    }
    ++shown;
    lines += "  " + ValueCaption(kind, value.first) + ": fehlt\n";
  }
  if (more > 0) lines += "  … und " + std::to_string(more) + " weitere Angaben\n";
  if (lines.empty()) lines = "  gleiche Werte, anders geschrieben\n";
  return lines;
}

}  // namespace

// Between a list's tag and an entry's key: no XML name or attribute value
// holds it.
constexpr char kListSeparator = '\x1f';

std::string ListEntryKey(const std::string& list, const std::string& key) {
  return list.empty() ? key : list + kListSeparator + key;
}

void SplitEntryKey(const std::string& entryKey, std::string& list, std::string& key) {
  const std::size_t at = entryKey.find(kListSeparator);
  list = at == std::string::npos ? std::string() : entryKey.substr(0, at);
  key = at == std::string::npos ? entryKey : entryKey.substr(at + 1);
}

std::string EntryLabel(const EntryFileKind& kind, const std::string& key, const FileEntry* mine,
                       const FileEntry* theirs) {
  std::string list, own;
  SplitEntryKey(key, list, own);
  if (!kind.labelTag.empty() && list.empty())
    for (const FileEntry* entry : {mine, theirs}) {
      if (!entry) continue;
      for (const auto& [path, value] : Values(*entry))
        if (path == kind.labelTag && !value.empty()) return value;
    }
  return own;
}

namespace {

// When the file was saved last, for the question ("" when unknown).
std::string SavedAt(const std::string& file) {
  const zel::FileStamp stamp = zel::FileStampOf(file);
  if (!stamp.exists) return {};
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(stamp.modified / 1000000);
  return at.toString(QStringLiteral("dd.MM.yyyy 'um' HH:mm:ss")).toStdString();
}

enum class Keep { Mine, Theirs, Cancel };

// The question for an entry both programs changed since the file was read:
// what each version holds where they differ, and which program wrote the
// other's.
Keep AskWhichToKeep(QWidget* parent, const EntryFileKind& kind, const std::string& file, const std::string& name,
                    const FileEntry* mine, const FileEntry* theirs, bool known) {
  const std::string other = "einem anderen Programm" + kind.otherAside;
  std::string list, own;
  SplitEntryKey(name, list, own);
  const auto listed = kind.lists.find(list);
  const std::string noun = listed == kind.lists.end() ? kind.entryNoun : listed->second;
  std::string text = noun + " \"" + EntryLabel(kind, name, mine, theirs) + "\" wurde ";
  std::string yes = "Ja: Ihre Fassung speichern", no = "Nein: die Fassung des anderen Programms übernehmen";
  if (!known)
    text += "hier neu angelegt und inzwischen auch von " + other + ", mit anderen Werten.";
  else if (mine && theirs)
    text += "hier geändert und inzwischen auch von " + other + ".";
  else if (mine) {
    text += "hier geändert und inzwischen von " + other + " gelöscht.";
    no = "Nein: wie dort löschen";
  } else {
    text += "hier gelöscht und inzwischen von " + other + " geändert.";
    yes = "Ja: gelöscht lassen";
    no = "Nein: die dort geänderte Fassung übernehmen";
  }
  const std::string at = SavedAt(file);
  text += "\n\nIhre Fassung (in diesem Programm):\n" + Version(kind, mine, theirs) +
          "\nFassung des anderen Programms (" + kind.otherWho + "das \"" + file + "\"" +
          (at.empty() ? std::string() : " am " + at) + " gespeichert hat):\n" + Version(kind, theirs, mine);
  text += "\nWelche Fassung soll gespeichert werden?\n\n" + yes + "\n" + no + "\nAbbrechen: nichts speichern";
  const QMessageBox::StandardButton answer = AskQuestion(
      parent, kind.title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Yes) return Keep::Mine;
  if (answer == QMessageBox::No) return Keep::Theirs;
  return Keep::Cancel;
}

// The three-way merge of result (this program's entries) with theirs (the
// file as another program saved it since base was read or written): an
// entry this program did not change takes the file's state (edited,
// deleted or new there), one it changed keeps its own, one both changed
// differently is asked about, or takes the file's state when ask is false.
// Nothing in memory is touched.
EntryMerge MergeEntries(QWidget* parent, const EntryFileKind& kind, const std::string& file, const FileEntries& base,
                        const FileEntries& theirs, FileEntries& result, bool ask) {
  std::set<std::string> names;
  for (const FileEntries* entries : std::array<const FileEntries*, 3>{&base, &theirs, &result})
    for (const auto& entry : *entries) names.insert(entry.first);
  // Every question first: a cancel leaves result as it was.
  FileEntries merged = result;
  for (const std::string& name : names) {
    const FileEntry *b = Lookup(base, name), *m = Lookup(result, name), *t = Lookup(theirs, name);
    if (Same(m, t) || Same(t, b)) continue;  // alike, or changed here only
    if (!Same(m, b) && ask) {
      const Keep keep = AskWhichToKeep(parent, kind, file, name, m, t, b != nullptr);
      if (keep == Keep::Cancel) return EntryMerge::Cancelled;
      if (keep == Keep::Mine) continue;
    }
    if (t)
      merged[name] = *t;
    else
      merged.erase(name);
  }
  result = std::move(merged);
  return EntryMerge::Done;
}

// This program's entries as it writes them, parsed.
bool WrittenForm(const EntryFileKind& kind, const EntryHolder& holder, QByteArray& bytes, EntryFileContent& content,
                 std::string& reason) {
  if (!holder.writtenForm(bytes, reason)) return false;
  if (ParseEntryFile(kind, bytes, content)) return true;
  reason = "die Einträge hier lassen sich nicht lesbar schreiben";
  return false;
}

// The file as it stands now; false with the reason when it is there but
// cannot be read (not this kind's file, a folder, damaged).
bool ReadDisk(const EntryFileKind& kind, const std::string& file, EntryFileContent& disk, bool& exists,
              std::string& reason) {
  QByteArray bytes;
  const EntryFileRead read = ReadEntryFileBytes(file, bytes);
  exists = read != EntryFileRead::Missing;
  if (!exists) {
    disk = {};
    return true;
  }
  std::string where;
  reason = XmlFileProblem(file, kind.rootTag);
  if (!reason.empty() || read != EntryFileRead::Read || !ParseEntryFile(kind, bytes, disk, &where)) {
    if (reason.empty())
      reason = where.empty() ? std::string("die Datei kann nicht gelesen werden")
                             : "die Datei ist beschädigt (" + where + ")";
    return false;
  }
  return true;
}

}  // namespace

EntryFileRead ReadEntryFileBytes(const std::string& file, QByteArray& bytes) {
  bytes.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? EntryFileRead::Missing : EntryFileRead::Failed;
  struct stat st {};
  EntryFileRead result = EntryFileRead::Failed;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<std::size_t>(st.st_size) <= kFileLimit) {
    // One byte more than the file tells a file that grew meanwhile.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    bool failed = false;
    for (;;) {
      if (got == text.size()) {
        if (text.size() > kFileLimit) break;
        text.resize(std::min(text.size() * 2, kFileLimit + 1));
      }
      const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (!failed && got <= kFileLimit) {
      bytes = QByteArray(text.data(), static_cast<qsizetype>(got));
      result = EntryFileRead::Read;
    }
  }
  ::close(fd);
  return result;
}

bool ParseEntryFile(const EntryFileKind& kind, const QByteArray& bytes, EntryFileContent& content,
                    std::string* where) {
  content = {};
  if (bytes.isEmpty()) return true;
  const QString text = QString::fromUtf8(bytes);
  QXmlStreamReader xml(text);
  while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
  }
  const auto done = [&] {
    if (xml.hasError() && where)
      *where = "Zeile " + std::to_string(xml.lineNumber()) + ", Spalte " + std::to_string(xml.columnNumber());
    return !xml.hasError();
  };
  if (xml.tokenType() != QXmlStreamReader::StartElement) return done();
  content.head = text.left(xml.characterOffset());
  const QString key = QString::fromStdString(kind.keyAttribute);
  // The entries below the root, and those of a list below it.
  std::string list;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) {
      if (list.empty()) break;
      list.clear();
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const std::string tag = xml.name().toString().toStdString();
    if (list.empty() && !xml.attributes().hasAttribute(key) && kind.lists.count(tag) > 0) {
      list = tag;
      continue;
    }
    // The reader stands after the start tag: the entry's text begins at
    // its "<" (no attribute value holds one).
    const qsizetype from = text.lastIndexOf(u'<' + xml.qualifiedName().toString(), xml.characterOffset() - 1);
    const std::string name = xml.attributes().value(key).toString().toStdString();
    FileEntry entry;
    Canonical(xml, entry.canonical);
    if (from >= 0) entry.raw = text.mid(from, xml.characterOffset() - from);
    content.entries.emplace(ListEntryKey(list, name), std::move(entry));
  }
  return done();
}

FileEntries ReadFileEntries(const EntryFileKind& kind, const std::string& file) {
  QByteArray bytes;
  EntryFileContent content;
  if (ReadEntryFileBytes(file, bytes) != EntryFileRead::Read || !ParseEntryFile(kind, bytes, content)) return {};
  return std::move(content.entries);
}

bool SameEntries(const FileEntries& a, const FileEntries& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return x.first == y.first && x.second.canonical == y.second.canonical;
         });
}

bool EntryFileChanged(const EntryFileKind& kind, const std::string& file, const FileEntries& base) {
  QByteArray bytes;
  EntryFileContent disk;
  const EntryFileRead read = ReadEntryFileBytes(file, bytes);
  if (read == EntryFileRead::Missing) return false;
  return read != EntryFileRead::Read || !ParseEntryFile(kind, bytes, disk) || !SameEntries(disk.entries, base);
}

QByteArray EntriesText(const EntryFileKind& kind, const QString& head, const FileEntries& entries) {
  QString text = head.isEmpty() ? "<" + QString::fromStdString(kind.rootTag) + ">" : head;
  for (const auto& [tag, noun] : kind.lists) {
    const QString list = QString::fromStdString(tag);
    QString inside;
    for (const auto& [key, entry] : entries)
      if (key.rfind(tag + kListSeparator, 0) == 0) inside += "\n" + entry.raw;
    if (!inside.isEmpty()) text += "\n<" + list + ">" + inside + "\n</" + list + ">";
  }
  for (const auto& [key, entry] : entries)
    if (key.find(kListSeparator) == std::string::npos) text += "\n" + entry.raw;
  text += "\n</" + QString::fromStdString(kind.rootTag) + ">\n";
  return text.toUtf8();
}

void ChangedKeys(const FileEntries& from, const FileEntries& to, std::vector<std::string>& removes,
                 std::vector<std::string>& adds) {
  removes.clear();
  adds.clear();
  for (const auto& [key, entry] : from)
    if (!Same(&entry, Lookup(to, key))) removes.push_back(key);
  for (const auto& [key, entry] : to)
    if (!Same(Lookup(from, key), &entry)) adds.push_back(key);
}

EntryMerge CatchUpEntryFile(QWidget* parent, const EntryFileKind& kind, const std::string& file, bool ask,
                            const EntryHolder& holder, FileEntries& base, bool& exists, const std::string& who,
                            std::string& reason) {
  QByteArray bytes;
  EntryFileContent mine;
  if (!WrittenForm(kind, holder, bytes, mine, reason)) return EntryMerge::Unwritable;
  FileEntries result = mine.entries, known = base;
  constexpr int kRounds = 10;
  for (int round = 0;; ++round) {
    EntryFileContent disk;
    if (!ReadDisk(kind, file, disk, exists, reason)) {
      Log(3, who + " - " + file + " changed by another program cannot be read");
      return EntryMerge::Failed;
    }
    // A file that is gone is no other program's save: it is written anew.
    if (!exists || SameEntries(disk.entries, known)) break;
    if (round == kRounds) {
      reason = "die Datei wird fortwährend von einem anderen Programm geändert";
      return EntryMerge::Failed;
    }
    const EntryMerge merged = MergeEntries(parent, kind, file, known, disk.entries, result, ask);
    if (merged != EntryMerge::Done) return merged;
    known = std::move(disk.entries);
    Log(4, who + " - " + file + " was saved by another program meanwhile; merged");
  }
  if (!SameEntries(mine.entries, result) && !holder.apply(mine, result, reason)) return EntryMerge::Failed;
  base = std::move(known);
  return EntryMerge::Done;
}

EntryFileWrite WriteEntryFile(QWidget* parent, const EntryFileKind& kind, const std::string& file, bool ask,
                              const EntryHolder& holder, FileEntries& base, const std::string& who,
                              std::string& reason) {
  reason.clear();
  for (int attempt = 0; attempt < 10; ++attempt) {
    bool exists = false;
    const EntryMerge merged = CatchUpEntryFile(parent, kind, file, ask, holder, base, exists, who, reason);
    if (merged == EntryMerge::Cancelled) return EntryFileWrite::Cancelled;
    if (merged == EntryMerge::Failed) return EntryFileWrite::NotMerged;
    if (merged == EntryMerge::Unwritable) return EntryFileWrite::NotWritten;
    QByteArray bytes;
    EntryFileContent written;
    if (!WrittenForm(kind, holder, bytes, written, reason)) return EntryFileWrite::NotWritten;
    // A file that holds these entries already is left as it is.
    if (exists && SameEntries(written.entries, base)) return EntryFileWrite::Unchanged;
    // A folder that is missing is made; one that cannot be made is told
    // as such (not as a file that is not there).
    reason = MissingFolderReason(std::filesystem::path(file).parent_path().string());
    if (!reason.empty()) {
      Log(4, who + " - cannot save " + file + ": " + reason);
      return EntryFileWrite::NotWritten;
    }
    // From the last read through the rename no other program writes the
    // file: its save waits for this one's, or this one's for it. (The
    // merge and its questions above do not hold the lock.)
    // Waiting for another program's save keeps the windows painted and
    // can be given up.
    SaveLockWait wait(parent);
    const zel::CFileSaveLock lock(file, &wait);
    if (lock.refusesSave()) {
      Log(3, who + " - " + file + " not saved: its save lock is held elsewhere, given up or cannot be locked");
      reason = SaveLockReason(zel::SaveLockOutcome::Of(lock));
      return EntryFileWrite::NotWritten;
    }
    // No lock file can be made: the save tells its own failure, which has
    // the same cause (a missing folder, no permission, a full disk).
    if (!lock.held()) Log(4, who + " - " + file + " saved without its save lock: " + std::strerror(lock.error()));
    // Written only while the file still holds what was merged: a save of
    // the other program meanwhile is merged first.
    bool changedMeanwhile = false;
    const FileEntries noted = base;
    const bool saved = zel::CFileUtility::saveFile(file, [&](std::ostream& out) {
      EntryFileContent disk;
      bool there = false;
      std::string ignored;
      if (!ReadDisk(kind, file, disk, there, ignored) || (there && !SameEntries(disk.entries, noted))) {
        changedMeanwhile = true;
        return false;
      }
      if (zel::writeFaults().checked) zel::writeFaults().checked(file);
      out.write(bytes.constData(), bytes.size());
      return bool(out);
    });
    if (saved) {
      if (zel::writeFaults().written) zel::writeFaults().written(file);
      // The base is what was written, whatever another program saved
      // since.
      base = std::move(written.entries);
      return EntryFileWrite::Written;
    }
    if (!changedMeanwhile) return EntryFileWrite::NotWritten;
    Log(4, who + " - " + file + " was saved by another program during the write; merged again");
  }
  reason = "die Datei wird fortwährend von einem anderen Programm geändert";
  return EntryFileWrite::NotMerged;
}

std::string FolderCreationReason(const std::string& folder, int error) {
  return "der Ordner \"" + folder + "\" kann nicht angelegt werden (" + FileErrorReason(error) + ")";
}

std::string MissingFolderReason(const std::string& folder) {
  if (folder.empty() || zel::CFileUtility::existDirectory(folder)) return {};
  // A test's fault for the folder stands for a folder the user may not make.
  if (zel::writeFaults().write)
    if (const int fault = zel::writeFaults().write(folder)) return FolderCreationReason(folder, fault);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (zel::CFileUtility::existDirectory(folder)) return {};
  return FolderCreationReason(folder, error ? error.value() : ENOENT);
}

}  // namespace hmqt
