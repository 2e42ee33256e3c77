#include "layers/CataloguePart.h"

#include <QApplication>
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
#include "corelet/CFileUtility.h"
#include "corelet/EntryIdentity.h"
#include "corelet/FileBase.h"
#include "corelet/FileFailures.h"
#include "guikit/Strings.h"
#include "hmqt/EntryFileMerge.h"
#include "hmqt/FileErrors.h"
#include "hmqt/UserDataFolder.h"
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

using hmqt::FileEntries;

// Each user file's base: what this program last read from it or wrote
// into it, against which both programs' changes are told.
std::map<std::string, zel::FileBase>& FileBases() {
  static std::map<std::string, zel::FileBase> bases;
  return bases;
}

std::string UserFile(const std::string& part) {
  return hmqt::UserDataFolder(ProgramFolder()) + "config/" + CountryLetter() + "/" + part + ".cfg";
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

hmqt::EntryFileKind Kind(const std::string& part) { return MasterDataFileKind(part); }

}  // namespace

hmqt::EntryFileKind MasterDataFileKind(const std::string& part) {
  hmqt::EntryFileKind kind;
  kind.rootTag = RootTag(part);
  kind.keyAttribute = "NAME";
  // A material or structure is known by its identity, which a rename does
  // not change; one of an older file without it by the identity the
  // catalogue gives it where it reads it (made of its name). The question
  // names it by its name.
  kind.identityAttribute = "ID";
  kind.identityOf = [](const std::string& name, int attempt) { return zel::EntryIdentityOf(name, attempt); };
  kind.labelAttribute = "NAME";
  // The structures' groups and parts stand in lists without a name.
  kind.lists = {{"WALLSTRUCTUREGROUPS", "Die Gruppe"}, {"WALLPARTS", "Der Teilaufbau"}};
  kind.entryNoun = part == "WallMaterials" ? "Das Material" : part == "WallStructures" ? "Der Aufbau" : "Der Eintrag";
  kind.title = LoadString(57344).toStdString();
  kind.otherAside = " (einem zweiten Merulin)";
  kind.otherWho = "eines zweiten Merulin, ";
  // The captions as the material dialog ("Verwaltung: Materialien", "Neues
  // Material") and the structure dialog label their fields.
  kind.captions = {{"@NAME", "Name"},
                   {"@ID", "Kennung"},
                   {"TYPE", part == "WallMaterials" ? "Gruppe" : "Art"},
                   {"SUBTYPE", "Untergruppe"},
                   {"NUMBER", "Nummer"},
                   {"SOURCE", "Quelle"},
                   {"DESCRIPTION", "Beschreibung"},
                   {"DEFAULT", "mitgeliefert"},
                   {"LAMBDA", "Lambda"},
                   {"MUE", "µ1"},
                   {"MUE2", "µ2"},
                   {"RO", "Ro"},
                   {"DISPLAYTYPE", "Schraffur"},
                   {"SPECIFICHEATCAPACITY", "C"},
                   {"SD", "Sd"},
                   {"ACOUSTICPROPERTIES", "Schallabsorption"},
                   {"A125HZ", "125 Hz"},
                   {"A250HZ", "250 Hz"},
                   {"A500HZ", "500 Hz"},
                   {"A1000HZ", "1000 Hz"},
                   {"A2000HZ", "2000 Hz"},
                   {"A4000HZ", "4000 Hz"},
                   {"AW", "αw"},
                   {"WALLSTRUCTUREGROUP", "Gruppe"},
                   {"IMAGE", "Bild"},
                   {"LAYERNAME", "Name der Hauptschicht"},
                   {"LAYERPART", "Anteil der Hauptschicht"},
                   {"REPORTTEXT", "Text im Bericht"},
                   {"UVALUE", "U-Wert"},
                   {"ISINSIDEFLAT", "Ebene Fläche ist ..."},
                   {"FIRERESISTANCECLASS", "Feuer"},
                   {"SOUNDREDUCTIONINDEX", "Rw"},
                   {"INTERNALCONVECTIVESURFACECOEFFICIENT", "konvektiver Wärmeübergang innen"},
                   {"INTERNALTOTALSURFACECOEFFICIENT", "Wärmeübergang innen"},
                   {"EXTERNALTOTALSURFACECOEFFICIENT", "Wärmeübergang außen"},
                   {"INTERNALEMISSIVITY", "Emissionsgrad innen"},
                   {"EXTERNALEMISSIVITY", "Emissionsgrad außen"},
                   {"ABSORPTIONCOEFFICIENT", "Absorptionsgrad"},
                   {"WALLLAYERS", "Schichten (" + LoadString(61490).toStdString() + ")"},
                   {"WALLSUBLAYERS", "weitere Bereiche"}};
  kind.units = {{"LAMBDA", "W/mK"}, {"RO", "kg/m³"}, {"SD", "m"}, {"SPECIFICHEATCAPACITY", "J/kgK"},
                {"UVALUE", "W/m²K"}, {"SOUNDREDUCTIONINDEX", "dB"}};
  kind.shown = {{"ISINSIDEFLAT", {{"1", "... Innenseite"}, {"0", "... Aussenseite"}}},
                {"DEFAULT", {{"1", "ja"}, {"0", "nein"}}}};
  // A structure's layers (and its further areas with theirs) are merged
  // layer by layer, each layer's values one by one, while both programs
  // keep the layers the structure had; once one of them added, removed or
  // moved a layer and the other changed the layers too, they are one
  // value: merged, two programs' edits would mix into a structure neither
  // made. Shown by material, thickness and λ.
  const auto layers = [](const QString& raw) {
    std::string shown;
    QXmlStreamReader xml(raw);
    std::string area;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == QLatin1String("WALLSUBLAYER")) area = xml.attributes().value(QStringLiteral("NAME")).toString().toStdString();
      if (xml.name() != QLatin1String("WALLLAYER")) continue;
      std::string material, thickness, lambda;
      while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("MATERIAL"))
          material = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toStdString();
        else if (xml.name() == QLatin1String("THICKNESS"))
          thickness = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toStdString();
        else if (xml.name() == QLatin1String("LAMBDA"))
          lambda = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toStdString();
        else
          xml.skipCurrentElement();
      }
      shown += (shown.empty() ? "" : "; ") + (area.empty() ? std::string() : area + ": ") + material +
               (thickness.empty() ? std::string() : " " + thickness + " cm") +
               (lambda.empty() ? std::string() : " (Lambda " + lambda + " W/mK)");
    }
    return shown.empty() ? std::string("keine Schichten") : shown;
  };
  kind.whole = {{"WALLLAYERS", layers}, {"WALLSUBLAYERS", layers}};
  // A value of a layer under the layer's material ("Schicht \"EPS 035\" /
  // Lambda"), a further area's under its name ("Bereich \"Ständer\"").
  kind.captions["WALLSUBLAYER"] = "Bereich";
  kind.captions["SUBLAYERPART"] = "Anteil";
  kind.captions["THICKNESS"] = "Dicke";
  kind.captions["MATERIAL"] = "Material";
  kind.captions["TEXTURE"] = "Textur";
  kind.units["THICKNESS"] = "cm";
  kind.itemCaption = [](const std::string& tag,
                        const std::map<std::string, std::string>& texts) -> std::optional<std::string> {
    if (tag != "WALLLAYER") return std::nullopt;
    const auto material = texts.find("MATERIAL");
    return "Schicht \"" + (material == texts.end() ? std::string() : material->second) + "\"";
  };
  // The catalogue reads the shipped part first and the user's file after
  // it: an identity a shipped entry holds is held for the user's entries
  // too, in the merge as in the catalogue.
  if (!kind.rootTag.empty() && !ProgramFolder().empty()) {
    QByteArray bytes;
    hmqt::EntryFileContent shipped;
    if (hmqt::ReadEntryFileBytes(ProgramFolder() + "system/config/" + CountryLetter() + "/" + part + ".cfg", bytes) ==
            hmqt::EntryFileRead::Read &&
        hmqt::ParseEntryFile(kind, bytes, shipped))
      for (const auto& entry : shipped.entries) {
        std::string list, key;
        hmqt::SplitEntryKey(entry.first, list, key);
        if (list.empty()) kind.heldIdentities.insert(key);
      }
  }
  return kind;
}

namespace {

// Whether the collection holds an entry of that name, or (remove) removes
// it; false when it has none. The master-data parts by their own
// interfaces.
template <class Item, class Collection>
bool Touch(const com::ComPtr<Collection>& items, const std::string& name, bool remove) {
  com::ComPtr<Item> entry;
  if (!items || FAILED(items->GetWithName(com::Bstr(name), &entry)) || !entry) return false;
  if (!remove) return true;
  com::Variant removed;
  return SUCCEEDED(items->Remove(entry.get(), &removed)) && removed.vt == VT_BOOL && removed.boolVal != VARIANT_FALSE;
}

// What the merge does to the part held in memory, by an entry's key in
// the merge (an entry of a list by the list's tag and its name): whether
// it holds the entry, or (remove) removes it.
using PartAccess = std::function<bool(const std::string& key, bool remove)>;

bool Access(IZelConfigManager* root, const std::string& part, PartAccess& access) {
  if (part == "WallMaterials") {
    com::ComPtr<IZelWallMaterialCollection> items;
    if (FAILED(root->get_WallMaterials(&items)) || !items) return false;
    access = [items](const std::string& name, bool remove) { return Touch<IZelWallMaterial>(items, name, remove); };
    return true;
  }
  if (part == "WallStructures") {
    com::ComPtr<IZelWallStructureCollection> items;
    com::ComPtr<IZelWallStructureGroupCollection> groups;
    com::ComPtr<IZelWallPartCollection> parts;
    if (FAILED(root->get_WallStructures(&items)) || !items || FAILED(items->get_WallStructureGroups(&groups)) ||
        !groups || FAILED(items->get_WallParts(&parts)) || !parts)
      return false;
    access = [items, groups, parts](const std::string& key, bool remove) {
      std::string list, name;
      hmqt::SplitEntryKey(key, list, name);
      if (list == "WALLSTRUCTUREGROUPS") return Touch<IZelWallStructureGroup>(groups, name, remove);
      if (list == "WALLPARTS") return Touch<IZelWallPart>(parts, name, remove);
      return list.empty() && Touch<IZelWallStructure>(items, name, remove);
    };
    return true;
  }
  return false;
}

// The part's entries as it writes them: its file written into a scratch
// folder and read back. False with the reason when that fails.
bool WrittenForm(IZelConfigManager* root, const std::string& part, QByteArray& bytes, std::string& reason) {
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    reason = "im Ordner für temporäre Dateien (" + QDir::tempPath().toStdString() + ") kann nichts angelegt werden";
    return false;
  }
  com::Variant written;
  if (FAILED(root->SaveEx(com::Bstr(scratch.path().toStdString()), com::Bstr(part), com::Variant(false), &written)) ||
      written.vt != VT_BOOL || written.boolVal == VARIANT_FALSE ||
      hmqt::ReadEntryFileBytes(scratch.path().toStdString() + "/" + part + ".cfg", bytes) !=
          hmqt::EntryFileRead::Read) {
    const std::string why = zel::lastSaveStep() != zel::SaveStep::None ? hmqt::LastSaveFailureReason()
                                                                        : "die Datei wurde nicht geschrieben";
    reason = why + " (beim Schreiben der Einträge zum Vergleich in den Ordner für temporäre Dateien, \"" +
             QDir::tempPath().toStdString() + "\")";
    return false;
  }
  return true;
}

// Writes text into a file of its own in the scratch folder (sub/part.cfg).
bool WriteScratch(const QTemporaryDir& scratch, const std::string& sub, const std::string& part,
                  const QByteArray& bytes) {
  const std::string folder = scratch.path().toStdString() + "/" + sub;
  QDir().mkpath(QString::fromStdString(folder));
  QFile out(QString::fromStdString(folder + "/" + part + ".cfg"));
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size() && out.flush();
}

// The NAME of an entry's element.
std::string EntryName(const hmqt::FileEntry& entry) {
  QXmlStreamReader xml(entry.raw);
  return xml.readNextStartElement() ? xml.attributes().value(QStringLiteral("NAME")).toString().toStdString()
                                    : std::string();
}

// The groups the structures among these entries stand in (the text of
// each one's WALLSTRUCTUREGROUP).
std::set<std::string> GroupsInUse(const FileEntries& entries) {
  std::set<std::string> groups;
  for (const auto& [key, entry] : entries) {
    std::string list, name;
    hmqt::SplitEntryKey(key, list, name);
    if (!list.empty()) continue;
    QXmlStreamReader xml(entry.raw);
    if (!xml.readNextStartElement()) continue;  // the structure
    while (xml.readNextStartElement()) {
      if (xml.name() == QLatin1String("WALLSTRUCTUREGROUP"))
        groups.insert(xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toStdString());
      else
        xml.skipCurrentElement();
    }
  }
  return groups;
}

// Brings the part in memory from mine (its entries now) to result: the
// entries that differ are removed and the result's versions read from a
// scratch file. Both scratch files (the result's versions and this
// program's for going back) are written before anything is removed; a read
// that fails puts this program's versions back, so a failed apply leaves
// the part as it was. False with the reason.
bool ApplyEntries(IZelConfigManager* root, const std::string& part, const hmqt::EntryFileContent& mine,
                  const FileEntries& result, const std::string& who, std::string& reason) {
  std::vector<std::string> removes, adds;
  hmqt::ChangedKeys(mine.entries, result, removes, adds);
  // A group the other program deleted stays while a structure stands in
  // it: the structure would be left in no group.
  const std::set<std::string> inUse = GroupsInUse(result);
  std::erase_if(removes, [&](const std::string& key) {
    std::string list, name;
    hmqt::SplitEntryKey(key, list, name);
    return list == "WALLSTRUCTUREGROUPS" && result.count(key) == 0 && inUse.count(name) > 0;
  });
  if (removes.empty() && adds.empty()) return true;
  // A catalogue holds one entry of a name: two of one name in the result
  // (renamed or made so here and there) cannot be taken.
  std::map<std::string, int> names;
  for (const auto& [key, entry] : result)
    if (key.find('\x1f') == std::string::npos && ++names[EntryName(entry)] == 2) {
      reason = "danach hießen zwei " + CataloguePartNoun(part) + " \"" + EntryName(entry) +
               "\" (hier und im anderen Programm so benannt oder angelegt); benennen Sie hier einen davon um und "
               "speichern Sie erneut";
      Log(3, who + " - " + part + ": two entries named " + EntryName(entry));
      return false;
    }
  reason = "die beiden Fassungen konnten nicht zusammengeführt werden";
  PartAccess access;
  if (!Access(root, part, access)) {
    Log(3, who + " - " + part + " cannot be merged");
    return false;
  }
  // The entries as the part's files hold them: those of a list (the
  // structures' groups and parts) within the list's element, before the
  // entries that name them.
  const auto text = [&](const FileEntries& from, const std::vector<std::string>& keys) {
    FileEntries chosen;
    for (const std::string& key : keys) chosen.emplace(key, from.at(key));
    return hmqt::EntriesText(Kind(part), mine.head, chosen);
  };
  const QByteArray taken = text(result, adds), own = text(mine.entries, removes);
  QTemporaryDir scratch;
  if (!scratch.isValid() || !WriteScratch(scratch, "taken", part, taken) || !WriteScratch(scratch, "own", part, own)) {
    reason = "im Ordner für temporäre Dateien (" + QDir::tempPath().toStdString() + ") kann nichts angelegt werden";
    return false;
  }
  // The part holds its entries by name: a material's or structure's key in
  // the merge is its identity, which a rename does not change.
  const auto byName = [](const FileEntries& from, const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (const std::string& key : keys)
      out.push_back(key.find('\x1f') == std::string::npos ? EntryName(from.at(key)) : key);
    return out;
  };
  removes = byName(mine.entries, removes);
  adds = byName(result, adds);
  // A name the part holds without this program's entry of it (a shipped
  // one) keeps its place: the read skips the name, nothing removes it.
  std::set<std::string> heldBefore;
  for (const std::string& name : adds)
    if (std::find(removes.begin(), removes.end(), name) == removes.end() && access(name, false))
      heldBefore.insert(name);
  const auto open = [&](const std::string& sub) {
    com::Variant read;
    return SUCCEEDED(root->Open(com::Bstr(scratch.path().toStdString() + "/" + sub), com::Bstr(part),
                                com::Variant(false), &read)) &&
           read.vt == VT_BOOL && read.boolVal != VARIANT_FALSE;
  };
  bool applied = true;
  for (const std::string& name : removes)
    if (applied && !access(name, true)) {
      Log(3, who + " - " + part + ": " + name + " cannot be replaced");
      applied = false;
    }
  if (applied && !open("taken")) {
    Log(3, who + " - " + part + ": the other program's entries cannot be read");
    reason = "die Einträge des anderen Programms können hier nicht gelesen werden";
    applied = false;
  }
  for (const std::string& name : adds)
    if (applied && !access(name, false)) applied = false;
  if (applied) return true;
  // Back to this program's versions.
  for (const std::string& name : adds)
    if (heldBefore.count(name) == 0 && access(name, false)) access(name, true);
  bool back = open("own");
  for (const std::string& name : removes) back = back && access(name, false);
  if (!back) {
    Log(2, who + " - " + part + ": own entries could not be put back");
    reason += "; die Einträge hier konnten nicht vollständig wiederhergestellt werden, verwerfen Sie die Änderungen "
              "mit Abbrechen";
  }
  return false;
}

// The part in memory as the merge reaches it.
hmqt::EntryHolder Holder(IZelConfigManager* root, const std::string& part, const std::string& who) {
  hmqt::EntryHolder holder;
  holder.writtenForm = [root, part](QByteArray& bytes, std::string& reason) {
    return WrittenForm(root, part, bytes, reason);
  };
  holder.apply = [root, part, who](const hmqt::EntryFileContent& mine, const FileEntries& result,
                                   std::string& reason) { return ApplyEntries(root, part, mine, result, who, reason); };
  return holder;
}

}  // namespace

void NoteCataloguePartFile(const std::string& part) { NoteUserCatalogueFile(UserFile(part)); }

void NoteUserCatalogueFile(const std::string& file) {
  UnreadUserFiles().erase(file);
  int error = 0;
  FileBases()[file].Read(file, error);
}

bool CataloguePartChangedOnDisk(const std::string& part) {
  const std::string file = UserFile(part);
  const auto known = FileBases().find(file);
  return known != FileBases().end() && hmqt::EntryFileChanged(Kind(part), file, known->second);
}

bool CataloguePartUserFileUnread(const std::string& part) { return UnreadUserFiles().count(UserFile(part)) != 0; }

UserFileWrite WriteUserCatalogue(QWidget* parent, IZelConfigManager* root, const std::string& part,
                                 const std::string& file, bool ask, const std::string& who, std::string& reason) {
  return hmqt::WriteEntryFile(parent, Kind(part), file, ask, Holder(root, part, who), FileBases()[file], who,
                              reason);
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
  if (written == UserFileWrite::Written || written == UserFileWrite::Unchanged) return true;
  if (written == UserFileWrite::Cancelled) {
    Log(4, who + " - " + file + " changed by another program, not saved (cancelled)");
    return false;
  }
  Log(3, who + " - " + file + " not saved: " + reason);
  const std::string after =
      written == UserFileWrite::NotWritten
          ? "Ihre Änderungen sind nicht gespeichert und bleiben im Dialog. Beheben Sie die Ursache und wählen Sie "
            "erneut OK, oder verwerfen Sie die Änderungen mit Abbrechen."
          : "Ihre Änderungen bleiben im Dialog.";
  hmqt::ShowMessage(parent, LoadString(57344).toStdString(),
                    hmqt::EntryFileWriteText("Die Stammdaten wurden nicht gespeichert", "Die Stammdatendatei", file,
                                             written, reason, after),
                    QMessageBox::Warning);
  return false;
}

void ReadCataloguePartChanges(QWidget* parent, const std::string& part, const std::string& who) {
  const LayerPageEnvironment& env = LayerEnvironment();
  if (env.partLoaded && !env.partLoaded(part)) return;
  const std::string file = UserFile(part);
  const auto known = FileBases().find(file);
  if (known == FileBases().end() || UnreadUserFiles().count(file) != 0 || !CataloguePartChangedOnDisk(part)) return;
  com::ComPtr<IZelConfigManager> root;
  if (env.configManager) root.Attach(env.configManager());
  if (!root) return;
  std::string reason;
  bool exists = false;
  const hmqt::EntryMerge merged = hmqt::CatchUpEntryFile(parent, Kind(part), file, true, Holder(root.get(), part, who),
                                                         known->second, exists, who, reason);
  if (merged == hmqt::EntryMerge::Done || merged == hmqt::EntryMerge::Cancelled) return;
  Log(3, who + " - " + file + " changed by another program cannot be taken");
  hmqt::ShowMessage(parent, LoadString(57344).toStdString(), hmqt::EntryFileCatchUpText(Kind(part), file, merged, reason),
                    QMessageBox::Warning);
}

void RestoreCataloguePart(QWidget* parent, const std::string& part, const std::string& who,
                          const std::function<bool(const std::string& path, bool reset)>& open) {
  const std::string letter = CountryLetter();
  const std::string shipped = ProgramFolder() + "system/config/" + letter + "/" + part + ".cfg";
  const std::string user = hmqt::UserDataFolder(ProgramFolder()) + "config/" + letter + "/" + part + ".cfg";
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
