#include "TempFolders.h"

#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "AppSupport.h"
#include "InstanceMarks.h"

namespace merulin_app {

namespace {

// This process's temporary folder marker, locked while the process runs
// (-1: none). The folder is the process's, so the lock is too.
int tempLock = -1;

// The marker's value of key ("host", "boot"); "" when it has none.
std::string MarkerValue(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  return {};
}

// True when the folder is provably an ended instance's of this program on
// this machine: its marker names this host and this boot of the machine,
// and nobody holds the marker's lock. The lock, taken here, stays held
// through *marker while the folder is removed.
bool EndedInstanceFolder(const std::string& folder, MarkerFile& marker) {
  marker = MarkerFile(folder + "/" + kTempMarker);
  if (!marker.IsOpen()) return false;
  const std::optional<std::string> text = marker.Text();
  const std::string host = HostName(), boot = BootId();
  return text && !host.empty() && !boot.empty() && MarkerValue(*text, "host") == host &&
         MarkerValue(*text, "boot") == boot && ::flock(marker.Fd(), LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

void RemoveTempLeftovers(const std::string& temp, const std::string& own) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
    const std::string name = entry.path().filename().string();
    const std::size_t dash = name.find('-');
    if (name == own || dash == 0 || dash == std::string::npos || dash + 1 == name.size() ||
        name.find_first_not_of("0123456789-") != std::string::npos || name.find('-', dash + 1) != std::string::npos)
      continue;
    std::error_code kind;
    if (!entry.is_directory(kind) || entry.is_symlink(kind)) continue;
    MarkerFile marker;
    if (!EndedInstanceFolder(entry.path().string(), marker)) continue;
    std::error_code removed;
    std::filesystem::remove_all(entry.path(), removed);
    marker.Close();
    if (removed) Log(4, "CVokApp::GetTempPath - can not remove temporary files of an ended instance: " +
                            entry.path().string());
  }
}

void MarkTempFolder(const std::string& folder) {
  if (tempLock >= 0) return;
  // Locked before it is written and renamed into place, so no sweep ever
  // finds the marker without its lock.
  const std::string marker = folder + "/" + kTempMarker;
  const std::string fresh = marker + ".new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  const std::string text = "host=" + HostName() + "\nboot=" + BootId() + "\n";
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
      ::rename(fresh.c_str(), marker.c_str()) == 0) {
    tempLock = fd;
    return;
  }
  // Without its marker the folder is only never taken for a leftover.
  if (fd >= 0) ::close(fd);
  ::unlink(fresh.c_str());
  Log(4, "CVokApp::GetTempPath - can not mark temp directory as this instance's: " + folder);
}

void ReleaseTempFolderMark() {
  if (tempLock >= 0) ::close(tempLock);
  tempLock = -1;
}

}  // namespace merulin_app
