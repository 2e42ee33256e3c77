#include "layers/CataloguePart.h"

#include <QApplication>

#include <map>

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

// The user files as this program last read or wrote them: another program
// (a second Merulin) may have saved one since.
std::map<std::string, zel::FileStamp>& KnownFiles() {
  static std::map<std::string, zel::FileStamp> known;
  return known;
}

std::string UserFile(const std::string& part) {
  return ProgramFolder() + "userdata/config/" + CountryLetter() + "/" + part + ".cfg";
}

}  // namespace

void NoteCataloguePartFile(const std::string& part) { NoteUserCatalogueFile(UserFile(part)); }

void NoteUserCatalogueFile(const std::string& file) { KnownFiles()[file] = zel::FileStampOf(file); }

bool CataloguePartChangedOnDisk(const std::string& part) {
  const std::string file = UserFile(part);
  const auto known = KnownFiles().find(file);
  return known != KnownFiles().end() && zel::FileStampOf(file).exists && !(zel::FileStampOf(file) == known->second);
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
  // Another program saved the file since it was read here: its entries
  // are read into the part first (entries of a name the part has keep
  // this program's version), so that this save does not drop them.
  if (root && CataloguePartChangedOnDisk(part)) {
    com::Variant merged;
    if (FAILED(root->Open(com::Bstr(folder), com::Bstr(part), com::Variant(false), &merged)) ||
        merged.vt != VT_BOOL || merged.boolVal == VARIANT_FALSE) {
      Log(3, who + " - " + file + " changed by another program cannot be read, not saved");
      hmqt::ShowMessage(parent, LoadString(57344).toStdString(),
                        "Die Stammdaten wurden nicht gespeichert:\n\"" + file +
                            "\"\n\nDie Datei wurde inzwischen von einem anderen Programm geändert und kann nicht "
                            "gelesen werden; sie wird nicht überschrieben.",
                        QMessageBox::Warning);
      return false;
    }
    Log(4, who + " - " + file + " was saved by another program meanwhile, its entries are kept");
  }
  com::Variant saved;
  if (!root || FAILED(root->SaveEx(com::Bstr(folder), com::Bstr(part), com::Variant(false), &saved)) ||
      saved.vt != VT_BOOL || saved.boolVal == VARIANT_FALSE) {
    Log(4, who + " - problems saving " + part);
    hmqt::ShowMessage(parent, LoadString(57344).toStdString(), hmqt::SaveFailureText("Die Stammdaten", file),
                      QMessageBox::Warning);
    return false;
  }
  NoteCataloguePartFile(part);
  return true;
}

void RestoreCataloguePart(const std::string& part, const std::string& who,
                          const std::function<bool(const std::string& path, bool reset)>& open) {
  const std::string letter = CountryLetter();
  const std::string shipped = ProgramFolder() + "system/config/" + letter + "/" + part + ".cfg";
  const std::string user = ProgramFolder() + "userdata/config/" + letter + "/" + part + ".cfg";
  if (zel::CFileUtility::existFile(shipped)) {
    Log(6, who + " - restore " + part + " (system): " + shipped);
    if (!open(shipped, true)) Log(3, who + " - problems reading " + part + " (system): " + shipped);
  } else {
    Log(3, who + " - can't find " + part + " (system): " + shipped);
  }
  if (zel::CFileUtility::existFile(user)) {
    Log(6, who + " - restore " + part + " (user): " + user);
    if (!open(user, false)) Log(3, who + " - problems reading " + part + " (user): " + user);
  }
  NoteCataloguePartFile(part);
}

int SearchEntries(int start, int count, const std::function<bool(int index)>& match) {
  for (int i = std::max(0, start); i < count; ++i)
    if (match(i)) return i;
  return -1;
}

}  // namespace merulin
