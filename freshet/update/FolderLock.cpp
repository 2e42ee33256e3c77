#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "FileOps.h"

namespace freshet {

FolderLock::FolderLock(const std::string& folder) : folder_(folder) {
  const std::string path = JoinPath(folder, kLockFile);
  // Never through a link: a planted one must not let the lock land on a
  // file elsewhere.
  bool writable = true;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // Another account's lock file still locks against it.
    writable = false;
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
      state_ = State::Unlockable;
      return;
    }
  }
  if (fd_ < 0) {
    error_ = errno;
    state_ = State::Failed;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    error_ = errno;
    state_ = error_ == EWOULDBLOCK ? State::Busy : State::Failed;
    char text[32] = {};
    if (state_ == State::Busy && ::pread(fd_, text, sizeof text - 1, 0) > 0) holder_ = std::atoi(text);
    ::close(fd_);
    fd_ = -1;
    return;
  }
  state_ = State::Held;
  if (writable) {
    // The holder's process id, for the message of a second updater.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
      [[maybe_unused]] const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
    }
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string FolderLock::Refusal() const {
  if (state_ == State::Busy)
    return "Im Ordner " + folder_ + " installiert gerade ein anderes Freshet" +
           (holder_ > 0 ? " (Prozess " + std::to_string(holder_) + ")" : std::string()) +
           ".\r\nWarten Sie, bis es beendet ist, und starten Sie Freshet dann erneut.";
  if (state_ == State::Failed)
    return "Der Ordner " + folder_ + " kann nicht für Freshet gesperrt werden: " +
           JoinPath(folder_, kLockFile) + ": " + ReasonText(error_) + ".";
  return "";
}

}  // namespace freshet
