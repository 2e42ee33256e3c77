#include "layers/CataloguePart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <array>
#include <map>
#include <set>
#include <vector>

#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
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

// The entries of a user file by name, each as a text that holds its
// element's tags, attributes and texts without the layout between the
// elements: two entries differ when these texts differ.
using Entries = std::map<std::string, std::string>;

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

// The entries of the file's text (the root's children with a NAME; of two
// of one name the first, as the catalogue reads them); false when it is
// no readable XML, and then where, when asked.
bool ParseEntries(const QByteArray& text, Entries& entries, std::string* where = nullptr) {
  entries.clear();
  if (text.isEmpty()) return true;
  QXmlStreamReader xml(text);
  while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
  }
  const auto done = [&] {
    if (xml.hasError() && where)
      *where = "Zeile " + std::to_string(xml.lineNumber()) + ", Spalte " + std::to_string(xml.columnNumber());
    return !xml.hasError();
  };
  if (xml.tokenType() != QXmlStreamReader::StartElement) return done();
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) break;
    if (token != QXmlStreamReader::StartElement) continue;
    const std::string name = xml.attributes().value(QStringLiteral("NAME")).toString().toStdString();
    std::string entry;
    Canonical(xml, entry);
    entries.emplace(name, std::move(entry));
  }
  return done();
}

// The file's bytes; a missing file is empty. False when it cannot be read.
bool ReadBytes(const std::string& file, QByteArray& bytes) {
  bytes.clear();
  QFile in(QString::fromStdString(file));
  if (!in.exists()) return true;
  if (!in.open(QIODevice::ReadOnly)) return false;
  bytes = in.readAll();
  return in.error() == QFileDevice::NoError;
}

// A user file as this program last read or wrote it: the stamp tells
// whether another program (a second Merulin) saved it since, the entries
// what the file held then, against which both programs' changes are told.
struct KnownFile {
  zel::FileStamp stamp;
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
template <class Collection, class Entry>
bool RemoveFrom(const com::ComPtr<Collection>& items, const std::string& name) {
  com::ComPtr<Entry> entry;
  if (!items || FAILED(items->GetWithName(com::Bstr(name), &entry)) || !entry) return false;
  com::Variant removed;
  return SUCCEEDED(items->Remove(entry.get(), &removed)) && removed.vt == VT_BOOL && removed.boolVal != VARIANT_FALSE;
}

template <class Collection, class Entry>
bool HasIn(const com::ComPtr<Collection>& items, const std::string& name) {
  com::ComPtr<Entry> entry;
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

enum class Keep { Mine, Theirs, Cancel };

// The question for an entry both programs changed since the file was read.
Keep AskWhichToKeep(QWidget* parent, const std::string& part, const std::string& name, bool mine, bool theirs,
                    bool known) {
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
  text += "\n\nWelche Fassung soll gespeichert werden?\n\n" + yes + "\n" + no + "\nAbbrechen: nichts speichern";
  const QMessageBox::StandardButton answer =
      hmqt::AskQuestion(parent, LoadString(57344).toStdString(), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Yes) return Keep::Mine;
  if (answer == QMessageBox::No) return Keep::Theirs;
  return Keep::Cancel;
}

const std::string* Lookup(const Entries& entries, const std::string& name) {
  const auto at = entries.find(name);
  return at == entries.end() ? nullptr : &at->second;
}

bool Same(const std::string* a, const std::string* b) { return a == b || (a && b && *a == *b); }

enum class Merge { Done, Cancelled, Failed };

// The three-way merge of the part in memory (this program's state) with
// the user file another program saved since base was read or written:
// an entry this program did not change takes the file's state (edited or
// deleted there), one it changed keeps its own, one both changed is asked
// about. The part in memory is brought to the result; the caller writes it.
// On failure reason says why in the user's words.
Merge MergeWithDisk(QWidget* parent, IZelConfigManager* root, const std::string& part, const std::string& file,
                    const Entries& base, const std::string& who, std::string& reason) {
  reason = "die beiden Fassungen konnten nicht zusammengeführt werden";
  PartAccess access;
  if (!Access(root, part, access)) {
    Log(3, who + " - " + part + " cannot be merged");
    return Merge::Failed;
  }
  QByteArray diskBytes;
  Entries theirs, mine;
  // A file that is not this part's (another program's, a folder) or
  // cannot be read is not merged, nor written over.
  reason = hmqt::XmlFileProblem(file, RootTag(part));
  std::string where;
  if (!reason.empty() || !ReadBytes(file, diskBytes) || !ParseEntries(diskBytes, theirs, &where)) {
    if (reason.empty())
      reason = where.empty() ? std::string("die Datei kann nicht gelesen werden")
                             : "die Datei ist beschädigt (" + where + ")";
    Log(3, who + " - " + file + " changed by another program cannot be read");
    return Merge::Failed;
  }
  reason = "die beiden Fassungen konnten nicht zusammengeführt werden";
  // This program's entries as it would write them.
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    reason = "im Ordner für temporäre Dateien (" + QDir::tempPath().toStdString() + ") kann nichts angelegt werden";
    return Merge::Failed;
  }
  const std::string scratchFolder = scratch.path().toStdString();
  com::Variant written;
  QByteArray mineBytes;
  if (FAILED(root->SaveEx(com::Bstr(scratchFolder), com::Bstr(part), com::Variant(false), &written)) ||
      written.vt != VT_BOOL || written.boolVal == VARIANT_FALSE ||
      !ReadBytes(scratchFolder + "/" + part + ".cfg", mineBytes) || !ParseEntries(mineBytes, mine)) {
    Log(3, who + " - " + part + " cannot be compared with " + file);
    return Merge::Failed;
  }
  std::set<std::string> names;
  for (const Entries* entries : std::array<const Entries*, 3>{&base, &theirs, &mine})
    for (const auto& entry : *entries) names.insert(entry.first);
  // Every question first: a cancel leaves the part as it was.
  std::vector<std::string> takeTheirs;
  for (const std::string& name : names) {
    const std::string *b = Lookup(base, name), *m = Lookup(mine, name), *t = Lookup(theirs, name);
    if (Same(m, t) || Same(t, b)) continue;  // alike, or changed here only
    if (!Same(m, b)) {
      const Keep keep = AskWhichToKeep(parent, part, name, m != nullptr, t != nullptr, b != nullptr);
      if (keep == Keep::Cancel) return Merge::Cancelled;
      if (keep == Keep::Mine) continue;
    }
    takeTheirs.push_back(name);
  }
  if (takeTheirs.empty()) return Merge::Done;
  // The other's state of those entries: this program's are removed, and
  // the file read (as read above) adds every entry of a name the part does
  // not hold; those the result leaves out go again. A shipped entry of a
  // name keeps its place (the read skips the name, nothing removes it).
  std::set<std::string> heldBefore;
  for (const auto& entry : theirs)
    if (access.has(entry.first)) heldBefore.insert(entry.first);
  std::set<std::string> taken(takeTheirs.begin(), takeTheirs.end());
  for (const std::string& name : takeTheirs)
    if (mine.count(name) != 0 && !access.remove(name)) {
      Log(3, who + " - " + part + ": " + name + " cannot be replaced");
      return Merge::Failed;
    }
  const std::string copy = scratchFolder + "/" + part + ".cfg";
  QFile out(QString::fromStdString(copy));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(diskBytes) != diskBytes.size() ||
      !out.flush()) {
    Log(3, who + " - " + copy + " cannot be written");
    return Merge::Failed;
  }
  out.close();
  com::Variant read;
  if (FAILED(root->Open(com::Bstr(scratchFolder), com::Bstr(part), com::Variant(false), &read)) ||
      read.vt != VT_BOOL || read.boolVal == VARIANT_FALSE) {
    Log(3, who + " - " + file + " changed by another program cannot be read");
    return Merge::Failed;
  }
  for (const auto& entry : theirs) {
    const std::string& name = entry.first;
    const bool keepsOwn = mine.count(name) != 0 && taken.count(name) == 0;
    if (taken.count(name) == 0 && !keepsOwn && heldBefore.count(name) == 0) access.remove(name);
  }
  Log(4, who + " - " + file + " was saved by another program meanwhile; " + std::to_string(takeTheirs.size()) +
             " of its entries taken");
  return Merge::Done;
}

}  // namespace

void NoteCataloguePartFile(const std::string& part) { NoteUserCatalogueFile(UserFile(part)); }

void NoteUserCatalogueFile(const std::string& file) {
  UnreadUserFiles().erase(file);
  // The entries that go with the stamp: read again while the file changes
  // under the read.
  KnownFile known;
  for (int attempt = 0; attempt < 3; ++attempt) {
    known.stamp = zel::FileStampOf(file);
    QByteArray bytes;
    if (!ReadBytes(file, bytes) || !ParseEntries(bytes, known.entries)) known.entries.clear();
    if (zel::FileStampOf(file) == known.stamp) break;
  }
  KnownFiles()[file] = std::move(known);
}

bool CataloguePartChangedOnDisk(const std::string& part) {
  const std::string file = UserFile(part);
  const auto known = KnownFiles().find(file);
  return known != KnownFiles().end() && zel::FileStampOf(file).exists && !(zel::FileStampOf(file) == known->second.stamp);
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
  const std::string folder = ProgramFolder() + "userdata/config/" + CountryLetter();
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
  // Another program saved the file since it was read here: both programs'
  // changes are merged into the part before it is written.
  if (root && CataloguePartChangedOnDisk(part)) {
    std::string reason;
    const Merge merged = MergeWithDisk(parent, root.get(), part, file, KnownFiles()[file].entries, who, reason);
    if (merged == Merge::Cancelled) {
      Log(4, who + " - " + file + " changed by another program, not saved (cancelled)");
      return false;
    }
    if (merged == Merge::Failed) {
      Log(3, who + " - " + file + " changed by another program cannot be merged, not saved");
      hmqt::ShowMessage(parent, LoadString(57344).toStdString(),
                        "Die Stammdaten wurden nicht gespeichert:\n\"" + file +
                            "\"\n\nDie Datei wurde inzwischen von einem anderen Programm geändert und kann nicht "
                            "mit den Änderungen hier zusammengeführt werden: " + reason +
                            ". Sie wird nicht überschrieben; Ihre Änderungen bleiben im Dialog.",
                        QMessageBox::Warning);
      return false;
    }
  }
  com::Variant saved;
  if (!root || FAILED(root->SaveEx(com::Bstr(folder), com::Bstr(part), com::Variant(false), &saved)) ||
      saved.vt != VT_BOOL || saved.boolVal == VARIANT_FALSE) {
    Log(4, who + " - problems saving " + part);
    hmqt::ShowMessage(parent, LoadString(57344).toStdString(),
                      hmqt::SaveFailureText("Die Stammdatendatei", file) +
                          "\n\nIhre Änderungen sind nicht gespeichert und bleiben im Dialog. Beheben Sie die "
                          "Ursache und wählen Sie erneut OK, oder verwerfen Sie die Änderungen mit Abbrechen.",
                      QMessageBox::Warning);
    return false;
  }
  NoteCataloguePartFile(part);
  return true;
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
  if (userRead)
    NoteCataloguePartFile(part);
  else
    UnreadUserFiles().insert(user);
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
