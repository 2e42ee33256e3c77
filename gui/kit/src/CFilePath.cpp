/*
 * Splits a path into drive, folder, name and extension, and finds some standard places such as the
 * program's folder or a new temporary file. The constructor's kinds go through SetPath or leave
 * the object empty, so the parts follow the same rules throughout.
 */
#include "guikit/CFilePath.h"

#include <stdlib.h>
#include <cctype>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace guikit {

namespace {
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}
}  // namespace

CFilePath::CFilePath(int kind) {
  switch (kind) {
    case ProgramFile:
      SetPath(QCoreApplication::applicationFilePath().toStdString());
      break;
    case ProgramFolder:
      SetPath(QCoreApplication::applicationFilePath().toStdString());
      name_.clear();
      ext_.clear();
      break;
    case TempFolder:
      // Without the closing slash, SetPath would take the last folder for a file name.
      SetPath(WithSlash(QDir::tempPath().toStdString()));
      break;
    case Desktop: {
      const QString desk = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
      if (!desk.isEmpty()) SetPath(WithSlash(desk.toStdString()));
      break;
    }
    case NewTempFile: {
      // The file is made here, so no other process can take the name
      // between choosing and opening it.
      std::string pattern = WithSlash(QDir::tempPath().toStdString()) + "~XXXXXX";
      // mkstemp puts the chosen name into pattern in place of the X characters; on failure the
      // path stays empty.
      const int fd = mkstemp(pattern.data());
      if (fd >= 0) {
        close(fd);
        SetPath(pattern);
      }
      break;
    }
    default:  // 3, 4 and 7 name no folder on this system; 0 is empty
      break;
  }
}

// "C:\docs\plan.txt" gives drive "C:", folder "/docs/", name "plan" and extension ".txt".
void CFilePath::SetPath(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  drive_.clear();
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    drive_ = p.substr(0, 2);
    p.erase(0, 2);
  }
  const std::size_t slash = p.rfind('/');
  dir_ = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  // A leading dot belongs to the name, so ".profile" has no extension.
  if (dot == std::string::npos || dot == 0) {
    name_ = file;
    ext_.clear();
  } else {
    name_ = file.substr(0, dot);
    ext_ = file.substr(dot);
  }
}

// Unlike dir_, the result has no closing separator and keeps its backslashes: "C:\docs\plan.txt"
// gives "C:\docs".
std::string GetDirectoryPart(const std::string& path) {
  const std::size_t sep = path.find_last_of("\\/");
  return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

}  // namespace guikit
