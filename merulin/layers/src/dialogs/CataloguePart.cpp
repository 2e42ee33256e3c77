#include "layers/CataloguePart.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "corelet/CFileSaveLock.h"
#include "corelet/CFileUtility.h"
#include "corelet/FileFailures.h"
#include "guikit/Strings.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/DialogSupport.h"
#include "presetto.h"

using guikit::LoadString;

namespace merulin {

std::string CountryLetter() {
  const auto& country = LayerEnvironment().simCountry;
  return country && country() == "AUSTRIA" ? "A" : "D";
}

namespace {

std::string ProgramFolder() {
  const auto& folder = LayerEnvironment().programFolder;
  return folder ? folder() : std::string();
}

}  // namespace

namespace {

// An entry of a user file: its element as a text of its tags, attributes
// and texts without the layout between the elements (two entries differ
// when these texts differ), and its text as it stands in the file, which
// the part reads back when it takes the entry.
struct Entry {
  std::string canonical;
  QString raw;
};
using Entries = std::map<std::string, Entry>;

// A user file's content: the text before its entries (declarations and
// the root's start tag) and the entries by name.
struct Content {
  QString head;
  Entries entries;
};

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

// The content of the file's text (the root's children with a NAME; of two
// of one name the first, as the catalogue reads them); false when it is
// no readable XML, and then where, when asked.
bool ParseContent(const QByteArray& bytes, Content& content, std::string* where = nullptr) {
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
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) break;
    if (token != QXmlStreamReader::StartElement) continue;
    // The reader stands after the start tag: the entry's text begins at
    // its "<" (no attribute value holds one).
    const qsizetype from = text.lastIndexOf(u'<' + xml.qualifiedName().toString(), xml.characterOffset() - 1);
    const std::string name = xml.attributes().value(QStringLiteral("NAME")).toString().toStdString();
    Entry entry;
    Canonical(xml, entry.canonical);
    if (from >= 0) entry.raw = text.mid(from, xml.characterOffset() - from);
    content.entries.emplace(name, std::move(entry));
  }
  return done();
}

// A file in the user's folder is read as the project reads the small files
// others write: opening does not wait (a named pipe at the name), only a
// regular file is read, at most kUserFileLimit bytes, and one that grows
// past that during the read is not taken. (A symbolic link is followed, as
// the catalogue's own reader follows it.)
constexpr std::size_t kUserFileLimit = std::size_t{64} << 20;

enum class FileRead { Read, Missing, Failed };

FileRead ReadUserFile(const std::string& file, QByteArray& bytes) {
  bytes.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
  struct stat st {};
  FileRead result = FileRead::Failed;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<std::size_t>(st.st_size) <= kUserFileLimit) {
    // One byte more than the file tells a file that grew meanwhile.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    bool failed = false;
    for (;;) {
      if (got == text.size()) {
        if (text.size() > kUserFileLimit) break;
        text.resize(std::min(text.size() * 2, kUserFileLimit + 1));
      }
      const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (!failed && got <= kUserFileLimit) {
      bytes = QByteArray(text.data(), static_cast<qsizetype>(got));
      result = FileRead::Read;
    }
  }
  ::close(fd);
  return result;
}

// The entries this program last read from a user file or wrote into it:
// what the file held then, against which both programs' changes are told.
struct KnownFile {
  Entries entries;
};

std::map<std::string, KnownFile>& KnownFiles() {
  static std::map<std::string, KnownFile> known;
  return known;
}

std::string UserFile(const std::string& part) {
  return ProgramFolder() + "userdata/config/" + CountryLetter() + "/" + part + ".cfg";
}

// User files whose last read into their part failed: the part lacks the
// entries after the fault, so it is not written over such a file until the
// file has been read (or written) again.
std::set<std::string>& UnreadUserFiles() {
  static std::set<std::string> files;
  return files;
}

// The root element of the part's files ("" for a part not known here).
std::string RootTag(const std::string& part) {
  if (part == "WallMaterials") return "WALLMATERIALS";
  if (part == "WallStructures") return "WALLSTRUCTURES";
  return {};
}

// The name an entry of the part has in a question.
std::string EntryNoun(const std::string& part) {
  if (part == "WallMaterials") return "Das Material";
  if (part == "WallStructures") return "Der Aufbau";
  return "Der Eintrag";
}

// Removes the part's entry of that name; false when it has none. The
// master-data parts by their own interfaces.
template <class Collection, class Item>
bool RemoveFrom(const com::ComPtr<Collection>& items, const std::string& name) {
  com::ComPtr<Item> entry;
  if (!items || FAILED(items->GetWithName(com::Bstr(name), &entry)) || !entry) return false;
  com::Variant removed;
  return SUCCEEDED(items->Remove(entry.get(), &removed)) && removed.vt == VT_BOOL && removed.boolVal != VARIANT_FALSE;
}

template <class Collection, class Item>
bool HasIn(const com::ComPtr<Collection>& items, const std::string& name) {
  com::ComPtr<Item> entry;
  return items && SUCCEEDED(items->GetWithName(com::Bstr(name), &entry)) && entry;
}

// What the merge does to the part held in memory.
struct PartAccess {
  std::function<bool(const std::string& name)> remove, has;
};

bool Access(IZelConfigManager* root, const std::string& part, PartAccess& access) {
  if (part == "WallMaterials") {
    com::ComPtr<IZelWallMaterialCollection> items;
    if (FAILED(root->get_WallMaterials(&items)) || !items) return false;
    access.remove = [items](const std::string& name) {
      return RemoveFrom<IZelWallMaterialCollection, IZelWallMaterial>(items, name);
    };
    access.has = [items](const std::string& name) { return HasIn<IZelWallMaterialCollection, IZelWallMaterial>(items, name); };
    return true;
  }
  if (part == "WallStructures") {
    com::ComPtr<IZelWallStructureCollection> items;
    if (FAILED(root->get_WallStructures(&items)) || !items) return false;
    access.remove = [items](const std::string& name) {
      return RemoveFrom<IZelWallStructureCollection, IZelWallStructure>(items, name);
    };
    access.has = [items](const std::string& name) {
      return HasIn<IZelWallStructureCollection, IZelWallStructure>(items, name);
    };
    return true;
  }
  return false;
}

const Entry* Lookup(const Entries& entries, const std::string& name) {
  const auto at = entries.find(name);
  return at == entries.end() ? nullptr : &at->second;
}

bool Same(const Entry* a, const Entry* b) { return a == b || (a && b && a->canonical == b->canonical); }

bool SameEntries(const Entries& a, const Entries& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return x.first == y.first && x.second.canonical == y.second.canonical;
         });
}

// The values of an entry as the question shows them: each text below the
// entry by its path of tags (a named element by its name), in file order.
std::vector<std::pair<std::string, std::string>> Values(const Entry& entry) {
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

// The caption of a value in the question: the usual sign of the figures,
// else the tag as the file names it.
std::string ValueCaption(const std::string& key) {
  static const std::map<std::string, std::string> captions = {
      {"LAMBDA", "λ"},       {"RO", "ρ"},       {"MUE", "µ trocken"}, {"MUE2", "µ feucht"},
      {"SD", "sd"},          {"UVALUE", "U"},   {"THICKNESS", "Dicke"}, {"SPECIFICHEATCAPACITY", "c"},
      {"TYPE", "Gruppe"},    {"DESCRIPTION", "Beschreibung"}, {"SOURCE", "Quelle"},
      {"WALLSTRUCTUREGROUP", "Gruppe"}, {"REPORTTEXT", "Text im Bericht"}};
  const std::size_t last = key.rfind(" / ");
  const std::string tag = last == std::string::npos ? key : key.substr(last + 3);
  const auto at = captions.find(tag);
  return at == captions.end() ? key : key.substr(0, last == std::string::npos ? 0 : last + 3) + at->second;
}

// A figure as the dialogs show it (decimal comma), any other text quoted.
std::string ShownValue(const std::string& value) {
  bool number = !value.empty();
  for (const char c : value) number = number && ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+');
  if (!number) return "\"" + value + "\"";
  std::string shown = value;
  std::replace(shown.begin(), shown.end(), '.', ',');
  return shown;
}

// The lines that tell one program's version of the entry where the two
// versions differ ("gelöscht" for none).
std::string Version(const Entry* entry, const Entry* other) {
  if (!entry) return "  gelöscht\n";
  const auto mine = Values(*entry);
  const auto others = other ? Values(*other) : decltype(mine){};
  std::string lines;
  int shown = 0, more = 0;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    const auto same = std::find(others.begin(), others.end(), mine[i]) != others.end();
    if (same) continue;
    if (shown == 8) {
      ++more;
      continue;
    }
    ++shown;
    lines += "  " + ValueCaption(mine[i].first) + ": " + ShownValue(mine[i].second) + "\n";
  }
  for (const auto& value : others) {
    const bool here = std::any_of(mine.begin(), mine.end(), [&](const auto& v) { return v.first == value.first; });
    if (here) continue;
    if (shown == 8) {
      ++more;
      continue;
    }
    ++shown;
    lines += "  " + ValueCaption(value.first) + ": fehlt\n";
  }
  if (more > 0) lines += "  … und " + std::to_string(more) + " weitere Angaben\n";
  if (lines.empty()) lines = "  gleiche Werte, anders geschrieben\n";
  return lines;
}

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
Keep AskWhichToKeep(QWidget* parent, const std::string& part, const std::string& file, const std::string& name,
                    const Entry* mine, const Entry* theirs, bool known) {
  std::string text = EntryNoun(part) + " \"" + name + "\" wurde ";
  std::string yes = "Ja: Ihre Fassung speichern", no = "Nein: die Fassung des anderen Programms übernehmen";
  if (!known)
    text += "hier neu angelegt und inzwischen auch von einem anderen Programm (einem zweiten Merulin), mit anderen "
            "Werten.";
  else if (mine && theirs)
    text += "hier geändert und inzwischen auch von einem anderen Programm (einem zweiten Merulin).";
  else if (mine) {
    text += "hier geändert und inzwischen von einem anderen Programm (einem zweiten Merulin) gelöscht.";
    no = "Nein: wie dort löschen";
  } else {
    text += "hier gelöscht und inzwischen von einem anderen Programm (einem zweiten Merulin) geändert.";
    yes = "Ja: gelöscht lassen";
    no = "Nein: die dort geänderte Fassung übernehmen";
  }
  const std::string at = SavedAt(file);
  text += "\n\nIhre Fassung (in diesem Programm):\n" + Version(mine, theirs) +
          "\nFassung des anderen Programms (eines zweiten Merulin, das \"" + file + "\"" +
          (at.empty() ? std::string() : " am " + at) + " gespeichert hat):\n" + Version(theirs, mine);
  text += "\nWelche Fassung soll gespeichert werden?\n\n" + yes + "\n" + no + "\nAbbrechen: nichts speichern";
  const QMessageBox::StandardButton answer =
      hmqt::AskQuestion(parent, LoadString(57344).toStdString(), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Yes) return Keep::Mine;
  if (answer == QMessageBox::No) return Keep::Theirs;
  return Keep::Cancel;
}

// Unwritable: this program's entries cannot be written for the comparison.
enum class Merge { Done, Cancelled, Failed, Unwritable };

// The three-way merge of result (this program's entries) with theirs (the
// file as another program saved it since base was read or written): an
// entry this program did not change takes the file's state (edited,
// deleted or new there), one it changed keeps its own, one both changed
// differently is asked about, or takes the file's state when ask is false.
// Nothing of the part in memory is touched.
Merge MergeEntries(QWidget* parent, const std::string& part, const std::string& file, const Entries& base,
                   const Entries& theirs, Entries& result, bool ask) {
  std::set<std::string> names;
  for (const Entries* entries : std::array<const Entries*, 3>{&base, &theirs, &result})
    for (const auto& entry : *entries) names.insert(entry.first);
  // Every question first: a cancel leaves result as it was.
  Entries merged = result;
  for (const std::string& name : names) {
    const Entry *b = Lookup(base, name), *m = Lookup(result, name), *t = Lookup(theirs, name);
    if (Same(m, t) || Same(t, b)) continue;  // alike, or changed here only
    if (!Same(m, b) && ask) {
      const Keep keep = AskWhichToKeep(parent, part, file, name, m, t, b != nullptr);
      if (keep == Keep::Cancel) return Merge::Cancelled;
      if (keep == Keep::Mine) continue;
    }
    if (t)
      merged[name] = *t;
    else
      merged.erase(name);
  }
  result = std::move(merged);
  return Merge::Done;
}

// The part's entries as it writes them: its file written into a scratch
// folder and read back. False with the reason when that fails.
bool WrittenForm(IZelConfigManager* root, const std::string& part, QByteArray& bytes, Content& content,
                 std::string& reason) {
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    reason = "im Ordner für temporäre Dateien (" + QDir::tempPath().toStdString() + ") kann nichts angelegt werden";
    return false;
  }
  com::Variant written;
  if (FAILED(root->SaveEx(com::Bstr(scratch.path().toStdString()), com::Bstr(part), com::Variant(false), &written)) ||
      written.vt != VT_BOOL || written.boolVal == VARIANT_FALSE ||
      ReadUserFile(scratch.path().toStdString() + "/" + part + ".cfg", bytes) != FileRead::Read ||
      !ParseContent(bytes, content)) {
    const std::string why = zel::lastSaveStep() != zel::SaveStep::None ? hmqt::LastSaveFailureReason()
                                                                        : "die Datei wurde nicht geschrieben";
    reason = why + " (beim Schreiben der Einträge zum Vergleich in den Ordner für temporäre Dateien, \"" +
             QDir::tempPath().toStdString() + "\")";
    return false;
  }
  return true;
}

// The user file as it stands now; false with the reason when it is there
// but cannot be read (not this part's file, a folder, damaged).
bool ReadDisk(const std::string& part, const std::string& file, Content& disk, bool& exists, std::string& reason) {
  QByteArray bytes;
  const FileRead read = ReadUserFile(file, bytes);
  exists = read != FileRead::Missing;
  if (!exists) {
    disk = {};
    return true;
  }
  std::string where;
  reason = hmqt::XmlFileProblem(file, RootTag(part));
  if (!reason.empty() || read != FileRead::Read || !ParseContent(bytes, disk, &where)) {
    if (reason.empty())
      reason = where.empty() ? std::string("die Datei kann nicht gelesen werden")
                             : "die Datei ist beschädigt (" + where + ")";
    return false;
  }
  return true;
}

// Writes text into a file of its own in the scratch folder (sub/part.cfg).
bool WriteScratch(const QTemporaryDir& scratch, const std::string& sub, const std::string& part, const QString& text) {
  const std::string folder = scratch.path().toStdString() + "/" + sub;
  QDir().mkpath(QString::fromStdString(folder));
  QFile out(QString::fromStdString(folder + "/" + part + ".cfg"));
  const QByteArray bytes = text.toUtf8();
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size() && out.flush();
}

// Brings the part in memory from mine (its entries now) to result: the
// entries that differ are removed and the result's versions read from a
// scratch file. Both scratch files (the result's versions and this
// program's for going back) are written before anything is removed; a read
// that fails puts this program's versions back, so a failed apply leaves
// the part as it was. False with the reason.
bool ApplyEntries(IZelConfigManager* root, const std::string& part, const Content& mine, const Entries& result,
                  const std::string& who, std::string& reason) {
  std::vector<std::string> removes, adds;
  for (const auto& [name, entry] : mine.entries)
    if (!Same(&entry, Lookup(result, name))) removes.push_back(name);
  for (const auto& [name, entry] : result)
    if (!Same(Lookup(mine.entries, name), &entry)) adds.push_back(name);
  if (removes.empty() && adds.empty()) return true;
  reason = "die beiden Fassungen konnten nicht zusammengeführt werden";
  PartAccess access;
  if (!Access(root, part, access)) {
    Log(3, who + " - " + part + " cannot be merged");
    return false;
  }
  // The part's lists without a name (the structures' groups, the usages)
  // are not merged entry by entry.
  for (const std::vector<std::string>* names : {&removes, &adds})
    if (std::find(names->begin(), names->end(), std::string()) != names->end()) {
      reason = "Gruppen oder Verwendungen wurden in beiden Programmen geändert";
      return false;
    }
  const QString end = "\n</" + QString::fromStdString(RootTag(part)) + ">\n";
  QString taken = mine.head, own = mine.head;
  for (const std::string& name : adds) taken += Lookup(result, name)->raw;
  for (const std::string& name : removes) own += Lookup(mine.entries, name)->raw;
  QTemporaryDir scratch;
  if (!scratch.isValid() || !WriteScratch(scratch, "taken", part, taken + end) ||
      !WriteScratch(scratch, "own", part, own + end)) {
    reason = "im Ordner für temporäre Dateien (" + QDir::tempPath().toStdString() + ") kann nichts angelegt werden";
    return false;
  }
  // A name the part holds without this program's entry of it (a shipped
  // one) keeps its place: the read skips the name, nothing removes it.
  std::set<std::string> heldBefore;
  for (const std::string& name : adds)
    if (mine.entries.count(name) == 0 && access.has(name)) heldBefore.insert(name);
  const auto open = [&](const std::string& sub) {
    com::Variant read;
    return SUCCEEDED(root->Open(com::Bstr(scratch.path().toStdString() + "/" + sub), com::Bstr(part),
                                com::Variant(false), &read)) &&
           read.vt == VT_BOOL && read.boolVal != VARIANT_FALSE;
  };
  bool applied = true;
  for (const std::string& name : removes)
    if (applied && !access.remove(name)) {
      Log(3, who + " - " + part + ": " + name + " cannot be replaced");
      applied = false;
    }
  if (applied && !open("taken")) {
    Log(3, who + " - " + part + ": the other program's entries cannot be read");
    reason = "die Einträge des anderen Programms können hier nicht gelesen werden";
    applied = false;
  }
  for (const std::string& name : adds)
    if (applied && !access.has(name)) applied = false;
  if (applied) return true;
  // Back to this program's versions.
  for (const std::string& name : adds)
    if (heldBefore.count(name) == 0 && access.has(name)) access.remove(name);
  bool back = open("own");
  for (const std::string& name : removes) back = back && access.has(name);
  if (!back) {
    Log(2, who + " - " + part + ": own entries could not be put back");
    reason += "; die Einträge hier konnten nicht vollständig wiederhergestellt werden, verwerfen Sie die Änderungen "
              "mit Abbrechen";
  }
  return false;
}

// Merges the part in memory with what another program saved into the
// user file since this program noted it, reading the file again after
// each merge until it holds still, and brings the part to the result. On
// Done base holds the file's entries the part now includes; on Cancelled
// or Failed the part is as it was.
Merge CatchUp(QWidget* parent, IZelConfigManager* root, const std::string& part, const std::string& file, bool ask,
              Entries& base, bool& exists, const std::string& who, std::string& reason) {
  QByteArray bytes;
  Content mine;
  if (!WrittenForm(root, part, bytes, mine, reason)) return Merge::Unwritable;
  Entries result = mine.entries, known = base;
  constexpr int kRounds = 10;
  for (int round = 0;; ++round) {
    Content disk;
    if (!ReadDisk(part, file, disk, exists, reason)) {
      Log(3, who + " - " + file + " changed by another program cannot be read");
      return Merge::Failed;
    }
    // A file that is gone is no other program's save: it is written anew.
    if (!exists || SameEntries(disk.entries, known)) break;
    if (round == kRounds) {
      reason = "die Datei wird fortwährend von einem anderen Programm geändert";
      return Merge::Failed;
    }
    const Merge merged = MergeEntries(parent, part, file, known, disk.entries, result, ask);
    if (merged != Merge::Done) return merged;
    known = std::move(disk.entries);
    Log(4, who + " - " + file + " was saved by another program meanwhile; merged");
  }
  if (!ApplyEntries(root, part, mine, result, who, reason)) return Merge::Failed;
  base = std::move(known);
  return Merge::Done;
}

}  // namespace

void NoteCataloguePartFile(const std::string& part) { NoteUserCatalogueFile(UserFile(part)); }

void NoteUserCatalogueFile(const std::string& file) {
  UnreadUserFiles().erase(file);
  QByteArray bytes;
  Content content;
  if (ReadUserFile(file, bytes) != FileRead::Read || !ParseContent(bytes, content)) content = {};
  KnownFiles()[file].entries = std::move(content.entries);
}

bool CataloguePartChangedOnDisk(const std::string& part) {
  const std::string file = UserFile(part);
  const auto known = KnownFiles().find(file);
  if (known == KnownFiles().end()) return false;
  QByteArray bytes;
  Content disk;
  const FileRead read = ReadUserFile(file, bytes);
  if (read == FileRead::Missing) return false;
  return read != FileRead::Read || !ParseContent(bytes, disk) || !SameEntries(disk.entries, known->second.entries);
}

std::function<void(const std::string& file)>& UserCatalogueWritten() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

std::function<void(const std::string& file)>& UserCatalogueChecked() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

UserFileWrite WriteUserCatalogue(QWidget* parent, IZelConfigManager* root, const std::string& part,
                                 const std::string& file, bool ask, const std::string& who, std::string& reason) {
  reason.clear();
  Entries& base = KnownFiles()[file].entries;
  for (int attempt = 0; attempt < 10; ++attempt) {
    bool exists = false;
    const Merge merged = CatchUp(parent, root, part, file, ask, base, exists, who, reason);
    if (merged == Merge::Cancelled) return UserFileWrite::Cancelled;
    if (merged == Merge::Failed) return UserFileWrite::NotMerged;
    if (merged == Merge::Unwritable) return UserFileWrite::NotWritten;
    QByteArray bytes;
    Content written;
    if (!WrittenForm(root, part, bytes, written, reason)) return UserFileWrite::NotWritten;
    // A file that holds these entries already is left as it is.
    if (exists && SameEntries(written.entries, base)) return UserFileWrite::Unchanged;
    // From the last read through the rename no other program writes the
    // file: its save waits for this one's, or this one's for it. (The
    // merge and its questions above do not hold the lock.)
    const zel::CFileSaveLock lock(file);
    if (lock.state() == zel::CFileSaveLock::State::Busy) {
      Log(3, who + " - " + file + " is being saved by another program, not saved");
      reason = hmqt::SaveLockBusyReason(lock.lockFile());
      return UserFileWrite::NotWritten;
    }
    // A lock file that cannot be made: the save tells its own failure,
    // which has the same cause (a missing folder, no permission).
    if (!lock.held()) Log(4, who + " - " + file + " saved without its save lock: " + std::strerror(lock.error()));
    // Written only while the file still holds what was merged: a save of
    // the other program meanwhile is merged first.
    bool changedMeanwhile = false;
    const Entries noted = base;
    const bool saved = zel::CFileUtility::saveFile(file, [&](std::ostream& out) {
      Content disk;
      bool there = false;
      std::string ignored;
      if (!ReadDisk(part, file, disk, there, ignored) || (there && !SameEntries(disk.entries, noted))) {
        changedMeanwhile = true;
        return false;
      }
      if (UserCatalogueChecked()) UserCatalogueChecked()(file);
      out.write(bytes.constData(), bytes.size());
      return bool(out);
    });
    if (saved) {
      if (UserCatalogueWritten()) UserCatalogueWritten()(file);
      // The base is what was written, whatever another program saved
      // since.
      base = std::move(written.entries);
      return UserFileWrite::Written;
    }
    if (!changedMeanwhile) return UserFileWrite::NotWritten;
    Log(4, who + " - " + file + " was saved by another program during the write; merged again");
  }
  reason = "die Datei wird fortwährend von einem anderen Programm geändert";
  return UserFileWrite::NotMerged;
}

bool SaveCataloguePart(QWidget* parent, const std::string& part, const std::string& who) {
  const LayerPageEnvironment& env = LayerEnvironment();
  if (env.partLoaded && !env.partLoaded(part)) {
    Log(4, who + " - " + part + " not loaded, not saved");
    hmqt::ShowMessage(parent, LoadString(57344).toStdString(), LoadString(61621).toStdString(),
                      QMessageBox::Warning);
    return false;
  }
  com::ComPtr<IZelConfigManager> root;
  if (env.configManager) root.Attach(env.configManager());
  const std::string file = UserFile(part);
  if (UnreadUserFiles().count(file) != 0) {
    Log(4, who + " - " + file + " could not be read again, not saved");
    hmqt::ShowMessage(parent, LoadString(57344).toStdString(),
                      "Die Stammdaten wurden nicht gespeichert:\n\"" + file +
                          "\"\n\nDie Datei konnte zuletzt nicht gelesen werden; Ihre eigenen Einträge daraus fehlen "
                          "hier und würden beim Speichern in der Datei fehlen. Die Datei bleibt, wie sie ist.\n\n"
                          "Beheben Sie die Ursache und verwerfen Sie die Änderungen mit Abbrechen: dann wird die "
                          "Datei erneut gelesen, und Sie können Ihre Änderungen wiederholen.",
                      QMessageBox::Warning);
    return false;
  }
  std::string reason;
  const UserFileWrite written =
      root ? WriteUserCatalogue(parent, root.get(), part, file, true, who, reason) : UserFileWrite::NotWritten;
  switch (written) {
    case UserFileWrite::Written:
    case UserFileWrite::Unchanged:
      return true;
    case UserFileWrite::Cancelled:
      Log(4, who + " - " + file + " changed by another program, not saved (cancelled)");
      return false;
    case UserFileWrite::NotMerged:
      Log(3, who + " - " + file + " changed by another program cannot be merged, not saved");
      hmqt::ShowMessage(parent, LoadString(57344).toStdString(),
                        "Die Stammdaten wurden nicht gespeichert:\n\"" + file +
                            "\"\n\nDie Datei wurde inzwischen von einem anderen Programm geändert und kann nicht "
                            "mit den Änderungen hier zusammengeführt werden: " + reason +
                            ". Sie wird nicht überschrieben; Ihre Änderungen bleiben im Dialog.",
                        QMessageBox::Warning);
      return false;
    case UserFileWrite::NotWritten:
      break;
  }
  Log(4, who + " - problems saving " + part);
  hmqt::ShowMessage(parent, LoadString(57344).toStdString(),
                    (reason.empty() ? hmqt::SaveFailureText("Die Stammdatendatei", file)
                                    : hmqt::SaveFailureText("Die Stammdatendatei", file, reason)) +
                        "\n\nIhre Änderungen sind nicht gespeichert und bleiben im Dialog. Beheben Sie die "
                        "Ursache und wählen Sie erneut OK, oder verwerfen Sie die Änderungen mit Abbrechen.",
                    QMessageBox::Warning);
  return false;
}

void ReadCataloguePartChanges(QWidget* parent, const std::string& part, const std::string& who) {
  const LayerPageEnvironment& env = LayerEnvironment();
  if (env.partLoaded && !env.partLoaded(part)) return;
  const std::string file = UserFile(part);
  const auto known = KnownFiles().find(file);
  if (known == KnownFiles().end() || UnreadUserFiles().count(file) != 0 || !CataloguePartChangedOnDisk(part)) return;
  com::ComPtr<IZelConfigManager> root;
  if (env.configManager) root.Attach(env.configManager());
  if (!root) return;
  std::string reason;
  bool exists = false;
  const Merge merged = CatchUp(parent, root.get(), part, file, true, known->second.entries, exists, who, reason);
  if (merged == Merge::Done || merged == Merge::Cancelled) return;
  Log(3, who + " - " + file + " changed by another program cannot be taken");
  hmqt::ShowMessage(parent, LoadString(57344).toStdString(),
                    "Die Änderungen eines anderen Programms (eines zweiten Merulin) an \"" + file +
                        "\" können hier nicht übernommen werden: " + reason +
                        ".\n\nDie Liste zeigt den Stand dieses Programms; beim Speichern wird erneut "
                        "zusammengeführt.",
                    QMessageBox::Warning);
}

void RestoreCataloguePart(QWidget* parent, const std::string& part, const std::string& who,
                          const std::function<bool(const std::string& path, bool reset)>& open) {
  const std::string letter = CountryLetter();
  const std::string shipped = ProgramFolder() + "system/config/" + letter + "/" + part + ".cfg";
  const std::string user = ProgramFolder() + "userdata/config/" + letter + "/" + part + ".cfg";
  std::vector<std::string> problems;
  // The shipped file empties the part also when it is missing: what was
  // given up must not stay.
  Log(6, who + " - restore " + part + " (system): " + shipped);
  const bool shippedRead = open(shipped, true);
  if (!shippedRead) {
    Log(3, who + " - problems reading " + part + " (system): " + shipped);
    problems.push_back(ShippedCatalogueProblemText(part, shipped));
  }
  // Noted before the read: a save by another program meanwhile counts as
  // that program's at the next save here.
  NoteCataloguePartFile(part);
  bool userRead = true;
  if (zel::CFileUtility::existFile(user)) {
    Log(6, who + " - restore " + part + " (user): " + user);
    userRead = open(user, false);
    if (!userRead) {
      Log(3, who + " - problems reading " + part + " (user): " + user);
      problems.push_back(UserCatalogueProblemText(part, user) + "\n\nÄnderungen an den " +
                         CataloguePartNoun(part) +
                         " werden nicht gespeichert, bis die Datei wieder gelesen werden kann (beim nächsten "
                         "Abbrechen mit Änderungen, beim Wechsel des Landes oder beim nächsten Start).");
    }
  }
  if (!userRead) UnreadUserFiles().insert(user);
  // Read whole: a part the application could not load (at the start or a
  // change of country) may be written from now on.
  const LayerPageEnvironment& env = LayerEnvironment();
  if (shippedRead && userRead && env.partReadAgain) {
    const std::string problem = env.partReadAgain(part);
    if (!problem.empty()) problems.push_back(problem);
  }
  if (problems.empty()) return;
  std::string text;
  for (const std::string& problem : problems) text += (text.empty() ? "" : "\n\n") + problem;
  hmqt::ShowMessage(parent, LoadString(57344).toStdString(), text, QMessageBox::Warning);
}

std::string CataloguePartNoun(const std::string& part) {
  if (part == "WallMaterials") return "Materialien";
  if (part == "WallStructures") return "Aufbauten";
  return "Einträge";
}

std::string CatalogueFileProblem(const std::string& part, const std::string& file) {
  std::string reason = hmqt::XmlFileProblem(file, RootTag(part));
  if (reason.empty()) reason = hmqt::LastXmlReadFailureReason(file);
  if (reason.empty()) reason = "ihr Inhalt passt nicht zu diesem Teil der Stammdaten";
  return reason;
}

std::string ShippedCatalogueProblemText(const std::string& part, const std::string& shippedFile) {
  return hmqt::OpenFailureText("Die mitgelieferte Stammdatendatei", shippedFile,
                               CatalogueFileProblem(part, shippedFile)) +
         "\n\nDie mitgelieferten " + CataloguePartNoun(part) +
         " fehlen ganz oder zum Teil, bis die Datei wieder gelesen werden kann; installieren Sie das Programm "
         "gegebenenfalls neu.";
}

std::string UserCatalogueProblemText(const std::string& part, const std::string& userFile) {
  return hmqt::OpenFailureText("Die Stammdatendatei", userFile, CatalogueFileProblem(part, userFile)) +
         "\n\nIhre eigenen Einträge daraus fehlen, bis die Datei wieder gelesen werden kann. Die Datei bleibt, "
         "wie sie ist.";
}

int SearchEntries(int start, int count, const std::function<bool(int index)>& match) {
  for (int i = std::max(0, start); i < count; ++i)
    if (match(i)) return i;
  return -1;
}

}  // namespace merulin
