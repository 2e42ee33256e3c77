// File work shared by the updater: folders joined with "/", the confinement
// of a configuration's paths, and the small folder operations.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace freshet {

// A configuration's PATH ("\bin\a.dll") as a path relative to the
// installation folder ("bin/a.dll"), or nothing when it is refused: it must
// begin with one "\" and consist of components separated by "\" or "/",
// none empty, "." or "..", and hold no control character. So "\..\x",
// "C:\x", "\\host\x" and "/abs/x" never reach outside the folder.
std::optional<std::string> RelativeConfigPath(std::string_view configPath);
// Whether a path relative to the installation folder ("bin/a.so") is one of
// the updater's own files there, which belong to that installation and to
// no update set: its log, key and signature ("Freshet.log", "Freshet.pub",
// "Freshet.sig") and the temporaries of their and the configuration's
// saves ("<name>.XXXXXX"), the download folder "update" with everything
// below it, and its journal, lock and probe files (".freshet-*").
bool UpdaterRunFile(std::string_view relative);
// folder + "/" + relative.
std::string JoinPath(std::string_view folder, std::string_view relative);

// The first folder on the way from base down to base + "/" + rel that is
// a symbolic link or anything else but a folder, looked at without
// following links; "" when there is none (folders not there yet pass, and
// base itself is not looked at). With lastIsFolder the last component of
// rel is such a folder too; else it is a file's name and not looked at.
// So whatever is written below base + "/" + rel stays below base.
std::string LinkOnTheWay(const std::string& base, std::string_view rel, bool lastIsFolder);
inline bool NoLinkOnTheWay(const std::string& base, std::string_view rel, bool lastIsFolder = false) {
  return LinkOnTheWay(base, rel, lastIsFolder).empty();
}

bool FileExists(const std::string& path);       // any entry, links not followed
bool DirectoryExists(const std::string& path);  // an existing folder
// Creates the folder and every folder above it; true when it exists after.
// error (when given) is set to the errno of a failure.
bool CreateDirectoryPath(const std::string& path, int* error = nullptr);
// The same, making one folder at a time and flushing the parent of each
// folder made to the disk: a power cut never keeps a file whose folder's
// name was lost.
bool CreateDirectoryPathDurably(const std::string& path, int* error = nullptr);
// Flushes a file or folder to the disk, so that a rename that follows it
// never reaches the disk before the data it names.
void SyncPath(const std::string& path);
// Why a file operation failed, in German, for errno err.
std::string ReasonText(int err);
// Deletes the folder with everything in it; a symbolic link inside is
// removed itself, never what it points to. False when it did not exist or
// something could not be deleted.
bool DeleteDirectoryTree(const std::string& path);
// Copies source over target; true when the copy was made.
bool CopyFileChecked(const std::string& target, const std::string& source, bool overwrite);
// The folder of the running program.
std::string ProgramFolder();

}  // namespace freshet
