/*
 * Derives the settings profile from the Qt application name at each call, so the name must be set
 * beforehand.
 */
#include "ui/AppProfile.h"

#include <QCoreApplication>

hmqt::Profile AppProfile() {
  return hmqt::Profile("Halvemark\\" + QCoreApplication::applicationName().toStdString());
}

hmqt::FileFolder CatalogueFolder() { return hmqt::FileFolder(AppProfile(), "VokDoc", "LastProjectPath"); }

hmqt::FileFolder AppFileFolder(const std::string& purpose) { return hmqt::FileFolder(AppProfile(), "Folders", purpose); }
