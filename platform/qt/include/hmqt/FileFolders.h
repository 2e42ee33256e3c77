// Where the programs' file choosers start: one folder per purpose (the
// program's catalogues, exported reports, saved pictures ...), kept in
// the program's profile. A chooser starts in the folder last chosen for
// its purpose while that still exists, else in the home folder, and the
// folder of a successful choice is kept for the next time.
#pragma once

#include <optional>
#include <string>

#include "hmqt/Profile.h"
#include "hmqt/Runners.h"

class QWidget;

namespace hmqt {

class FileFolder {
 public:
  // The purpose's folder, kept as the text value entry of section.
  FileFolder(Profile profile, std::string section, std::string entry);

  // The kept folder while it exists, else the home folder.
  std::string Start() const;
  // Keeps the folder of a chosen file, or a chosen folder itself; a path
  // without a folder part changes nothing.
  void Remember(const std::string& chosen, FileChoice::Mode mode);

 private:
  Profile profile_;
  std::string section_, entry_;
};

// The file chooser of the runners in force for a purpose. It starts in
// choice.folder when the caller names one that exists (the folder of the
// file being edited), else in folder.Start(); after a choice the folder
// is kept.
std::optional<std::string> ChooseFile(QWidget* parent, FileChoice choice, FileFolder folder);

}  // namespace hmqt
