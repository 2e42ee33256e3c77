/*
 * Ties a profile text value to the file chooser. The four-argument flow runs in order: settle the
 * start folder, call the two-argument ChooseFile, then store the result through Remember.
 */
#include "hmqt/FileFolders.h"

#include <QtCore/QDir>

#include <filesystem>
#include <system_error>

namespace hmqt {

namespace {

bool IsFolder(const std::string& path) {
  // With an error_code a failed lookup yields false instead of an exception.
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

FileFolder::FileFolder(Profile profile, std::string section, std::string entry)
    : profile_(std::move(profile)), section_(std::move(section)), entry_(std::move(entry)) {}

std::string FileFolder::Start() const {
  const std::string kept = profile_.GetString(section_, entry_, "");
  return IsFolder(kept) ? kept : QDir::homePath().toStdString();
}

void FileFolder::Remember(const std::string& chosen, FileChoice::Mode mode) {
  std::string folder = chosen;
  // "/a/b.vep" gives "/a", while an existing folder is kept whole. Folder mode takes the path
  // without looking at the disk.
  if (mode != FileChoice::Mode::Folder && !IsFolder(chosen))
    folder = std::filesystem::path(chosen).parent_path().string();
  if (folder.empty()) return;
  profile_.SetString(section_, entry_, folder);
}

std::optional<std::string> ChooseFile(QWidget* parent, FileChoice choice, FileFolder folder) {
  if (!IsFolder(choice.folder)) choice.folder = folder.Start();
  std::optional<std::string> chosen = ChooseFile(parent, choice);
  if (chosen && !chosen->empty()) folder.Remember(*chosen, choice.mode);
  return chosen;
}

}  // namespace hmqt
