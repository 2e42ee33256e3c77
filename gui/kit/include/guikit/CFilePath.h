// A path split into drive, folder, file name and extension, and the
// well-known places of the program. Paths are written with "/" ("\" given
// to SetPath becomes "/"); the folder keeps its trailing "/"; a drive ("C:")
// is kept when a path begins with one.
#pragma once

#include <string>

namespace guikit {

class CFilePath {
 public:
  enum Kind {
    None = 0,
    ProgramFile = 1,    // the running program's file
    ProgramFolder = 2,  // its folder (name and extension empty)
    WindowsFolder = 3,  // names nothing here
    SystemFolder = 4,   // names nothing here
    TempFolder = 5,     // the temporary folder, ending in "/"
    Desktop = 6,        // the user's desktop folder, ending in "/"
    Favorites = 7,      // names nothing here
    NewTempFile = 8,    // a new, empty file (mode 0600) "~XXXXXX" in the temporary folder
  };

  CFilePath() = default;
  explicit CFilePath(const std::string& path) { SetPath(path); }
  explicit CFilePath(int kind);

  void SetPath(const std::string& path);
  std::string GetPath() const { return drive_ + dir_ + name_ + ext_; }
  std::string GetDriveDir() const { return drive_ + dir_; }
  const std::string& Drive() const { return drive_; }
  const std::string& Dir() const { return dir_; }
  const std::string& Name() const { return name_; }
  const std::string& Ext() const { return ext_; }

 private:
  std::string drive_, dir_, name_, ext_;
};

// The part of path before its last "\" or "/", without it; "" when the
// path has neither.
std::string GetDirectoryPart(const std::string& path);

}  // namespace guikit
