// The running program's profile: HKEY_CURRENT_USER\Software\Halvemark\<the
// application's name>.
#pragma once

#include <string>

#include "hmqt/FileFolders.h"
#include "hmqt/Profile.h"

namespace guikit {

hmqt::Profile AppProfile();

// Where the program's file choosers start, kept in its profile: the
// catalogues' folder ("VokDoc"/"LastProjectPath"), and that of another
// purpose ("Folders"/<purpose>: "Bitmaps", "Textures", "Reports").
hmqt::FileFolder CatalogueFolder();
hmqt::FileFolder AppFileFolder(const std::string& purpose);

}  // namespace guikit
