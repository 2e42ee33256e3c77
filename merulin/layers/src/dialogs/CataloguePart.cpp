#include "layers/CataloguePart.h"

#include <QApplication>

#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "corelet/CFileUtility.h"
#include "guikit/Strings.h"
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
  com::Variant saved;
  if (!root || FAILED(root->SaveEx(com::Bstr(folder), com::Bstr(part), com::Variant(false), &saved)) ||
      saved.vt != VT_BOOL || saved.boolVal == VARIANT_FALSE) {
    Log(4, who + " - problems saving " + part);
    return false;
  }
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
}

int SearchEntries(int start, int count, const std::function<bool(int index)>& match) {
  for (int i = std::max(0, start); i < count; ++i)
    if (match(i)) return i;
  return -1;
}

}  // namespace merulin
