#include "corelet/CFileSaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

#include "corelet/CFileUtility.h"

namespace zel {

namespace {

namespace fs = std::filesystem;

// The lock file's path for the data file: beside the file a link leads to.
std::string LockPathFor(const std::string& path) {
  fs::path target(path);
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    const fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  const fs::path folder = target.parent_path();
  const std::string name = FittingFileName(".", target.filename().string(), ".lock");
  return folder.empty() ? name : (folder / name).string();
}

// Whether fd is the file that stands at path now.
bool StillAtName(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::chrono::milliseconds& CFileSaveLock::timeout() {
  static std::chrono::milliseconds wait{10000};
  return wait;
}

std::function<void(const std::string& lockFile)>& CFileSaveLock::waiting() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

CFileSaveLock::CFileSaveLock(const std::string& path) : lockFile_(LockPathFor(path)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout();
  bool told = false;
  for (;;) {
    // Opened for reading only: another user's lock file is not writable
    // for this one, and a flock needs no more. Never through a link, never
    // waiting on a FIFO.
    const int fd = ::open(lockFile_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      error_ = st.st_mode == 0 ? errno : EINVAL;
      ::close(fd);
      return;
    }
    // Readable for the other users of a shared folder, whatever the umask.
    if (st.st_uid == ::geteuid() && (st.st_mode & 0444) != 0444) ::fchmod(fd, st.st_mode | 0444);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (StillAtName(fd, lockFile_)) {
        fd_ = fd;
        state_ = State::Held;
        return;
      }
      // Its holder removed it while letting go: the name's new file.
      ::close(fd);
      continue;
    }
    const int error = errno;
    ::close(fd);
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK) {
      error_ = error;
      return;
    }
    if (!told) {
      told = true;
      if (waiting()) waiting()(lockFile_);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      state_ = State::Busy;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

CFileSaveLock::~CFileSaveLock() {
  if (fd_ < 0) return;
  // Removed while still held: a waiter that opened this file finds it gone
  // from the name and takes the name's new one.
  if (StillAtName(fd_, lockFile_)) ::unlink(lockFile_.c_str());
  ::flock(fd_, LOCK_UN);  // also for a copy of the descriptor a child inherited
  ::close(fd_);
}

std::string FittingFileName(const std::string& prefix, const std::string& name, const std::string& suffix,
                            std::size_t limit) {
  if (prefix.size() + name.size() + suffix.size() <= limit) return prefix + name + suffix;
  const std::string hash = "~" + CFileUtility::nameHash(name);
  const std::size_t fixed = prefix.size() + suffix.size() + 17;
  std::size_t keep = fixed < limit ? limit - fixed : 0;
  if (keep > name.size()) keep = name.size();
  // Not in the middle of a character.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return prefix + name.substr(0, keep) + hash + suffix;
}

}  // namespace zel
