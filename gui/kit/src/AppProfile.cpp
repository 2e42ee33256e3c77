/*
 * The profile and both folder helpers use the Qt application name at each call, so it has to be
 * set beforehand.
 */
#include "guikit/AppProfile.h"

#include <QCoreApplication>

namespace guikit {

hmqt::Profile AppProfile() {
  return hmqt::Profile("Halvemark\\" + QCoreApplication::applicationName().toStdString());
}

hmqt::FileFolder CatalogueFolder() { return hmqt::FileFolder(AppProfile(), "VokDoc", "LastProjectPath"); }

hmqt::FileFolder AppFileFolder(const std::string& purpose) { return hmqt::FileFolder(AppProfile(), "Folders", purpose); }

}  // namespace guikit
