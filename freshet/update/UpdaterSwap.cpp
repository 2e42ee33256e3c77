/*
 * Moves a delivered updater into place in one pass: look at the file, refuse what does not
 * qualify, then set the mode, rename and flush. Each refusal fills reason and falls through to the
 * shared Failed at the end.
 */
#include "UpdaterSwap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "FileOps.h"

namespace freshet {

UpdaterPlacement PlaceDeliveredUpdater(const std::string& folder, std::string& reason) {
  const std::string delivered = JoinPath(folder, "Freshet.ex_"), updater = JoinPath(folder, "Freshet");
  struct stat file {}, dir {}, old {};
  // lstat does not follow links, so a symbolic link fails the S_ISREG test below.
  if (::lstat(delivered.c_str(), &file) != 0) {
    if (errno == ENOENT) return UpdaterPlacement::None;
    reason = ReasonText(errno);
    return UpdaterPlacement::Failed;
  }
  if (!S_ISREG(file.st_mode)) {
    reason = "Freshet.ex_ ist keine gewöhnliche Datei";
  } else if (::stat(folder.c_str(), &dir) != 0 || file.st_uid != dir.st_uid) {
    reason = "Freshet.ex_ gehört nicht dem Besitzer des Ordners";
  } else if (file.st_mode & (S_IWGRP | S_IWOTH)) {
    reason = "Freshet.ex_ ist für andere beschreibbar";
  } else {
    // An old mode of 0100750 gives 0750.
    const mode_t mode = ::lstat(updater.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0755;
    // The mode is set first, so the new file never appears under its final name with the wrong
    // one.
    if (::chmod(delivered.c_str(), mode) == 0 && std::rename(delivered.c_str(), updater.c_str()) == 0) {
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
      }
      return UpdaterPlacement::Placed;
    }
    reason = ReasonText(errno);
  }
  return UpdaterPlacement::Failed;
}

}  // namespace freshet
