#include "hmqt/EntryFileMerge.h"

#include "corelet/EntryIdentity.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "corelet/CFileSaveLock.h"
#include "corelet/CFileUtility.h"
#include "corelet/CMonitor.h"
#include "corelet/FileFailures.h"
#include "corelet/SharedFileRead.h"
#include "corelet/WriteFaults.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"
#include "hmqt/SaveLockWait.h"

namespace hmqt {

namespace {

void Log(int level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text); }

// The element the reader stands on (after its start tag) in the canonical
// form; set: an attribute given a value as if the element had it so.
void Canonical(QXmlStreamReader& xml, std::string& out,
               const std::pair<std::string, std::string>* set = nullptr) {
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
  if (set) attributes[set->first] = set->second;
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

const FileEntry* Lookup(const FileEntries& entries, const std::string& name) {
  const auto at = entries.find(name);
  return at == entries.end() ? nullptr : &at->second;
}

// raw (an element's text) with the attribute given that value in its
// start tag, which ends at startTagEnd (after its ">"): replaced where the
// tag has it, else added last.
QString WithAttribute(const QString& raw, qsizetype startTagEnd, const std::pair<std::string, std::string>& attribute) {
  QString tag = raw.left(startTagEnd);
  const QString rest = raw.mid(startTagEnd);
  QString value = QString::fromStdString(attribute.second);
  value.replace('&', "&amp;").replace('<', "&lt;").replace('"', "&quot;");
  const QString name = QString::fromStdString(attribute.first);
  const QRegularExpression present("\\s" + QRegularExpression::escape(name) + "\\s*=\\s*(\"[^\"]*\"|'[^']*')");
  const QRegularExpressionMatch match = present.match(tag);
  if (match.hasMatch()) {
    tag.replace(match.capturedStart(), match.capturedLength(), ' ' + name + "=\"" + value + '"');
  } else {
    const qsizetype end = tag.endsWith(QStringLiteral("/>")) ? tag.size() - 2 : tag.size() - 1;
    tag.insert(end, ' ' + name + "=\"" + value + '"');
  }
  return tag + rest;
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
  if (!kind.labelAttribute.empty() && list.empty())
    for (const FileEntry* entry : {mine, theirs}) {
      if (!entry) continue;
      QXmlStreamReader xml(entry->raw);
      if (!xml.readNextStartElement()) continue;
      const std::string value =
          xml.attributes().value(QString::fromStdString(kind.labelAttribute)).toString().toStdString();
      if (!value.empty()) return value;
    }
  if (!kind.labelTag.empty() && list.empty())
    for (const FileEntry* entry : {mine, theirs}) {
      if (!entry) continue;
      // The label's element directly below the entry.
      QXmlStreamReader xml(entry->raw);
      if (!xml.readNextStartElement()) continue;
      while (xml.readNextStartElement()) {
        if (xml.name() != QString::fromStdString(kind.labelTag)) {
          xml.skipCurrentElement();
          continue;
        }
        const std::string value =
            xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toStdString();
        if (!value.empty()) return value;
        break;
      }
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

// The lines of one program's version in the question: each value at
// odds under its caption, or that the program deleted the entry.
std::string Version(const EntryConflict& conflict, bool mine) {
  const bool deleted = mine ? conflict.kind == EntryConflict::Kind::DeletedHere
                            : conflict.kind == EntryConflict::Kind::DeletedThere;
  if (deleted) return "  gelöscht\n";
  std::string lines;
  for (const ValueConflict& value : conflict.values)
    lines += "  " + value.caption + ": " + (mine ? value.mine : value.theirs) + "\n";
  return lines.empty() ? "  gleiche Werte, anders geschrieben\n" : lines;
}

}  // namespace

std::string ConflictQuestion(const EntryFileKind& kind, const std::string& file, const EntryConflict& conflict,
                             const std::string& savedAt) {
  const std::string other = "einem anderen Programm" + kind.otherAside;
  std::string list, own;
  SplitEntryKey(conflict.key, list, own);
  const auto listed = kind.lists.find(list);
  const std::string noun = listed == kind.lists.end() ? kind.entryNoun : listed->second;
  const FileEntry* mine = conflict.keepMine ? &*conflict.keepMine : nullptr;
  const FileEntry* theirs = conflict.keepTheirs ? &*conflict.keepTheirs : nullptr;
  // Named as this program's user knows it (its own version, else as it was
  // read here), and as the other program names it where that differs.
  const FileEntry* base = conflict.base ? &*conflict.base : nullptr;
  const FileEntry* asHere = conflict.asHere ? &*conflict.asHere : mine;
  const FileEntry* asThere = conflict.asThere ? &*conflict.asThere : theirs;
  const std::string here = EntryLabel(kind, conflict.key, asHere ? asHere : base, theirs);
  const std::string there = EntryLabel(kind, conflict.key, asThere ? asThere : base, mine);
  const std::string before = base ? EntryLabel(kind, conflict.key, base) : here;
  std::string text = noun + " \"" + here + "\"";
  // (Renamed in both, the two names are the value asked about.)
  if (there != here && base && before == here)
    text += " (dort umbenannt in \"" + there + "\")";
  else if (there != here && (!base || before == there))
    text += " (im anderen Programm \"" + there + "\")";
  text += " wurde ";
  std::string yes = "Ja: Ihre Fassung speichern", no = "Nein: die Fassung des anderen Programms übernehmen";
  switch (conflict.kind) {
    case EntryConflict::Kind::BothAdded:
      text += "hier neu angelegt und inzwischen auch von " + other + ", mit anderen Werten.";
      break;
    case EntryConflict::Kind::BothChanged:
      text += "hier geändert und inzwischen auch von " + other +
              ", an denselben Angaben mit anderen Werten. Was nur eines der beiden Programme geändert hat, wird "
              "ohne Frage übernommen.";
      yes = "Ja: Ihre Werte speichern";
      no = "Nein: die Werte des anderen Programms übernehmen";
      break;
    case EntryConflict::Kind::DeletedThere:
      text += "hier geändert und inzwischen von " + other + " gelöscht.";
      no = "Nein: wie dort löschen";
      break;
    case EntryConflict::Kind::DeletedHere:
      text += "hier gelöscht und inzwischen von " + other + " geändert.";
      yes = "Ja: gelöscht lassen";
      no = "Nein: die dort geänderte Fassung übernehmen";
      break;
  }
  text += "\n\nIhre Fassung (in diesem Programm):\n" + Version(conflict, true) +
          "\nFassung des anderen Programms (" + kind.otherWho + "das \"" + file + "\"" +
          (savedAt.empty() ? std::string() : " am " + savedAt) + " gespeichert hat):\n" + Version(conflict, false);
  text += "\nWelche Fassung soll gespeichert werden?\n\n" + yes + "\n" + no + "\nAbbrechen: nichts speichern";
  return text;
}

bool AskAboutConflicts(QWidget* parent, const EntryFileKind& kind, const std::string& file,
                       const std::vector<EntryConflict>& conflicts, std::vector<bool>& keepMine) {
  keepMine.clear();
  const std::string at = SavedAt(file);
  for (const EntryConflict& conflict : conflicts) {
    const QMessageBox::StandardButton answer =
        AskQuestion(parent, kind.title, ConflictQuestion(kind, file, conflict, at),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) return false;
    keepMine.push_back(answer == QMessageBox::Yes);
  }
  return true;
}

namespace {

// The three-way merge of result (this program's entries) with theirs (the
// file as another program saved it since base was read or written), value
// by value; what both changed differently is asked about, or takes the
// file's version when ask is false. Nothing in memory is touched.
EntryMerge MergeEntries(QWidget* parent, const EntryFileKind& kind, const std::string& file, const FileEntries& base,
                        const FileEntries& theirs, FileEntries& result, bool ask) {
  const EntryMergeResult merged = MergeEntriesByValue(kind, base, result, theirs);
  // Every question first: a cancel leaves result as it was.
  std::vector<bool> keepMine(merged.conflicts.size(), false);
  if (ask && !AskAboutConflicts(parent, kind, file, merged.conflicts, keepMine)) return EntryMerge::Cancelled;
  result = DecideConflicts(merged, keepMine);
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
  const EntryFileRead read = ReadEntryFileBytes(file, bytes, &reason);
  exists = read != EntryFileRead::Missing;
  if (!exists) {
    disk = {};
    return true;
  }
  if (read != EntryFileRead::Read) return false;
  // What the bytes show before reading (empty, no XML, another root), else
  // the reader's finding.
  std::string where;
  reason = XmlTextProblem(bytes.toStdString(), kind.rootTag);
  if (!reason.empty() || !ParseEntryFile(kind, bytes, disk, &where)) {
    if (reason.empty())
      reason = where.empty() ? std::string("die Datei kann nicht gelesen werden")
                             : "die Datei ist beschädigt (" + where + ")";
    return false;
  }
  return true;
}

}  // namespace

std::string SharedFileReadReason(zel::SharedFileRead read, int error) {
  switch (read) {
    case zel::SharedFileRead::Read: return {};
    case zel::SharedFileRead::Missing: return "die Datei ist nicht vorhanden";
    case zel::SharedFileRead::Refused:
      return error == EACCES || error == EPERM ? std::string("keine Berechtigung, die Datei zu lesen")
                                               : "die Datei kann nicht geöffnet werden (" + FileErrorReason(error) + ")";
    case zel::SharedFileRead::Folder: return "an dieser Stelle steht ein Ordner, keine Datei";
    case zel::SharedFileRead::NotRegular:
      return "das ist keine gewöhnliche Datei (sondern etwa eine benannte Pipe oder ein Gerät)";
    case zel::SharedFileRead::TooLarge:
      return "die Datei ist größer als " + std::to_string(zel::kSharedFileLimit >> 20) +
             " MiB und wird nicht gelesen";
    case zel::SharedFileRead::Failed:
      return "die Datei kann nicht gelesen werden (" + FileErrorReason(error) + ")";
  }
  return {};
}

EntryFileRead ReadEntryFileBytes(const std::string& file, QByteArray& bytes, std::string* why) {
  bytes.clear();
  if (why) why->clear();
  std::string text;
  int error = 0;
  const zel::SharedFileRead read = zel::ReadSharedFile(file, text, error);
  if (read == zel::SharedFileRead::Missing) return EntryFileRead::Missing;
  if (read != zel::SharedFileRead::Read) {
    if (why) *why = SharedFileReadReason(read, error);
    return EntryFileRead::Failed;
  }
  bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
  return EntryFileRead::Read;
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
    const qsizetype startTagEnd = xml.characterOffset();
    const std::string name = xml.attributes().value(key).toString().toStdString();
    // An entry directly below the root of a kind with identities is known
    // by its identity; one without (or with one an entry before it holds)
    // as if written with the identity the catalogue gives it.
    std::string entryKey = ListEntryKey(list, name);
    std::optional<std::pair<std::string, std::string>> identity;
    if (list.empty() && !kind.identityAttribute.empty() && kind.identityOf) {
      const QString attribute = QString::fromStdString(kind.identityAttribute);
      const std::string given = xml.attributes().value(attribute).toString().toStdString();
      entryKey = zel::TakeEntryIdentity(given, name, [&](const std::string& id) {
        return content.entries.count(id) > 0 || kind.heldIdentities.count(id) > 0;
      });
      if (entryKey != given) identity.emplace(kind.identityAttribute, entryKey);
    }
    FileEntry entry;
    Canonical(xml, entry.canonical, identity ? &*identity : nullptr);
    if (from >= 0) {
      entry.raw = text.mid(from, xml.characterOffset() - from);
      if (identity) entry.raw = WithAttribute(entry.raw, startTagEnd - from, *identity);
    }
    content.entries.emplace(entryKey, std::move(entry));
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

FileEntries BaseEntries(const EntryFileKind& kind, const zel::FileBase& base) {
  const std::string& text = base.Text();
  EntryFileContent content;
  if (!ParseEntryFile(kind, QByteArray(text.data(), static_cast<qsizetype>(text.size())), content)) return {};
  return std::move(content.entries);
}

void NoteBaseEntries(const EntryFileKind& kind, const FileEntries& entries, zel::FileBase& base) {
  base.Note(EntriesText(kind, QString(), entries).toStdString());
}

bool EntryFileChanged(const EntryFileKind& kind, const std::string& file, const zel::FileBase& base) {
  QByteArray bytes;
  EntryFileContent disk;
  const EntryFileRead read = ReadEntryFileBytes(file, bytes);
  if (read == EntryFileRead::Missing) return false;
  if (read != EntryFileRead::Read || !ParseEntryFile(kind, bytes, disk)) return true;
  // The very bytes the base was taken from hold its entries.
  if (base.Holds(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) return false;
  return !SameEntries(disk.entries, BaseEntries(kind, base));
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
    if (!SameEntry(&entry, Lookup(to, key))) removes.push_back(key);
  for (const auto& [key, entry] : to)
    if (!SameEntry(Lookup(from, key), &entry)) adds.push_back(key);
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
      Log(3, who + " - " + file + " cannot be read: " + reason);
      return EntryMerge::Unreadable;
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

EntryMerge CatchUpEntryFile(QWidget* parent, const EntryFileKind& kind, const std::string& file, bool ask,
                            const EntryHolder& holder, zel::FileBase& base, bool& exists, const std::string& who,
                            std::string& reason) {
  FileEntries entries = BaseEntries(kind, base);
  const FileEntries before = entries;
  const EntryMerge merged = CatchUpEntryFile(parent, kind, file, ask, holder, entries, exists, who, reason);
  if (!SameEntries(entries, before)) NoteBaseEntries(kind, entries, base);
  return merged;
}

namespace {

// WriteEntryFile; writtenBytes: on Written the bytes written, when asked.
EntryFileWrite WriteEntries(QWidget* parent, const EntryFileKind& kind, const std::string& file, bool ask,
                            const EntryHolder& holder, FileEntries& base, QByteArray* writtenBytes,
                            const std::string& who, std::string& reason) {
  reason.clear();
  for (int attempt = 0; attempt < 10; ++attempt) {
    bool exists = false;
    const EntryMerge merged = CatchUpEntryFile(parent, kind, file, ask, holder, base, exists, who, reason);
    if (merged == EntryMerge::Cancelled) return EntryFileWrite::Cancelled;
    if (merged == EntryMerge::Failed) return EntryFileWrite::NotMerged;
    if (merged == EntryMerge::Unreadable) return EntryFileWrite::Unreadable;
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
      if (writtenBytes) *writtenBytes = std::move(bytes);
      return EntryFileWrite::Written;
    }
    if (!changedMeanwhile) return EntryFileWrite::NotWritten;
    Log(4, who + " - " + file + " was saved by another program during the write; merged again");
  }
  reason = "die Datei wird fortwährend von einem anderen Programm geändert";
  return EntryFileWrite::NotMerged;
}

}  // namespace

EntryFileWrite WriteEntryFile(QWidget* parent, const EntryFileKind& kind, const std::string& file, bool ask,
                              const EntryHolder& holder, FileEntries& base, const std::string& who,
                              std::string& reason) {
  return WriteEntries(parent, kind, file, ask, holder, base, nullptr, who, reason);
}

EntryFileWrite WriteEntryFile(QWidget* parent, const EntryFileKind& kind, const std::string& file, bool ask,
                              const EntryHolder& holder, zel::FileBase& base, const std::string& who,
                              std::string& reason) {
  FileEntries entries = BaseEntries(kind, base);
  const FileEntries before = entries;
  QByteArray bytes;
  const EntryFileWrite written = WriteEntries(parent, kind, file, ask, holder, entries, &bytes, who, reason);
  // What this program wrote is the file's base byte for byte.
  if (written == EntryFileWrite::Written)
    base.TakeFileBytes(bytes.toStdString());
  else if (!SameEntries(entries, before))
    NoteBaseEntries(kind, entries, base);
  return written;
}

std::string EntryFileWriteText(const std::string& notSaved, const std::string& what, const std::string& file,
                               EntryFileWrite result, const std::string& reason, const std::string& after) {
  std::string text;
  switch (result) {
    case EntryFileWrite::Written:
    case EntryFileWrite::Unchanged:
    case EntryFileWrite::Cancelled:
      return {};
    case EntryFileWrite::NotMerged:
      text = notSaved + ":\n\"" + file +
             "\"\n\nDie Datei wurde inzwischen von einem anderen Programm geändert und kann nicht mit den "
             "Änderungen hier zusammengeführt werden: " +
             reason + ". Sie wird nicht überschrieben.";
      break;
    case EntryFileWrite::Unreadable:
      text = notSaved + ":\n\"" + file + "\"\n\nDie Datei kann nicht gelesen werden: " + reason +
             ". Sie wird nicht überschrieben, damit nichts verloren geht, was sie enthält; beheben Sie die Ursache "
             "und speichern Sie erneut.";
      break;
    case EntryFileWrite::NotWritten:
      text = reason.empty() ? SaveFailureText(what, file) : SaveFailureText(what, file, reason);
      break;
  }
  return after.empty() ? text : text + "\n\n" + after;
}

std::string EntryFileCatchUpText(const EntryFileKind& kind, const std::string& file, EntryMerge result,
                                 const std::string& reason) {
  switch (result) {
    case EntryMerge::Done:
    case EntryMerge::Cancelled:
      return {};
    case EntryMerge::Unreadable:
      return "Die Datei \"" + file + "\" kann nicht gelesen werden: " + reason +
             ".\n\nDie Liste zeigt den Stand dieses Programms; beim Speichern wird die Datei erneut gelesen.";
    case EntryMerge::Failed:
    case EntryMerge::Unwritable:
      break;
  }
  // "eines zweiten Merulin, " names the other program in the genitive.
  std::string who = kind.otherWho;
  while (!who.empty() && (who.back() == ' ' || who.back() == ',')) who.pop_back();
  return "Die Änderungen eines anderen Programms" + (who.empty() ? std::string() : " (" + who + ")") + " an \"" + file +
         "\" können hier nicht übernommen werden: " + reason +
         ".\n\nDie Liste zeigt den Stand dieses Programms; beim Speichern wird erneut zusammengeführt.";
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
