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
#include "corelet/WriteFaults.h"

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

// Plain sleeping: the wait below the windows.
class SleepingWait final : public CFileSaveLock::Wait {
 public:
  void begin(const std::string&, const std::string&) override {}
  bool pass(std::chrono::milliseconds, std::chrono::milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
  }
  void end() override {}
};

CFileSaveLock::Wait*& Installed() {
  static CFileSaveLock::Wait* wait = nullptr;
  return wait;
}

// What the attempt to open and lock the lock file found.
enum class Attempt {
  Locked,     // fd holds the flock of the file at the name
  Moved,      // locked a file that is no longer at the name: try again
  Elsewhere,  // held by another program, or something there that cannot be locked
  NoFile,     // no lock file can be made here (error)
  Failed      // the lock file cannot be locked (error)
};

// Why open refused the lock's name: something this program cannot lock
// stands there (Elsewhere), or no file can be made (NoFile).
Attempt OpenRefusal(int error, const std::string& lockFile) {
  switch (error) {
    case ELOOP:    // a link (never followed)
    case EISDIR:   // a folder
    case ENXIO:    // a FIFO nobody reads, a socket
    case ETXTBSY:  // a running program
    case EWOULDBLOCK:
      return Attempt::Elsewhere;
    case EINTR:
      return Attempt::Moved;
    case EACCES:
    case EPERM: {
      // A lock file this user may not open for writing counts as held by
      // another program, in a folder this user could write into; where the
      // folder itself may not be written, no save can be made there.
      struct stat st {};
      if (::lstat(lockFile.c_str(), &st) != 0) return Attempt::NoFile;
      const std::string folder = fs::path(lockFile).parent_path().string();
      return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0 ? Attempt::Elsewhere
                                                                                 : Attempt::NoFile;
    }
    case ENOENT:
    case ENOTDIR:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
    case ENAMETOOLONG:
      return Attempt::NoFile;
    default:
      return Attempt::Failed;
  }
}

Attempt TryLock(const std::string& lockFile, int& fd, int& error) {
  fd = -1;
  // Opened for writing, as NFS needs for an exclusive flock; never
  // through a link, never waiting on a FIFO. A lock file is made only
  // where there is none (O_EXCL), so that this call knows whether the
  // file at the name is its own.
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  bool made = true;
  int opened = ::open(lockFile.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  if (opened < 0 && errno == EEXIST) {
    made = false;
    opened = ::open(lockFile.c_str(), kFlags);
    // Gone between the two opens (its holder let go): made anew next time.
    if (opened < 0 && errno == ENOENT) return Attempt::Moved;
  }
  if (opened < 0) {
    error = errno;
    return OpenRefusal(error, lockFile);
  }
  struct stat st {};
  if (::fstat(opened, &st) != 0) {
    error = errno;
    ::close(opened);
    return Attempt::Failed;
  }
  // A FIFO with a reader, a device; or a second name of another file (a
  // hard link, perhaps to the data file itself): no lock file of any
  // program, and never changed or removed here.
  if (!S_ISREG(st.st_mode) || st.st_nlink > 1) {
    ::close(opened);
    return Attempt::Elsewhere;
  }
  // A lock file this call made is opened to every user of a shared folder,
  // whatever the umask: the next program may run as another user. A file
  // that was there keeps its mode.
  if (made && (st.st_mode & 0666) != 0666) ::fchmod(opened, (st.st_mode & 07777) | 0666);
  if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    ::close(opened);
    if (error == EWOULDBLOCK) return Attempt::Elsewhere;
    return error == EINTR ? Attempt::Moved : Attempt::Failed;
  }
  // Its holder may have removed it while letting go, and another program
  // may hold the name's new file by now.
  if (!StillAtName(opened, lockFile)) {
    ::close(opened);
    return Attempt::Moved;
  }
  fd = opened;
  return Attempt::Locked;
}

}  // namespace

void CFileSaveLock::InstallWait(Wait* wait) { Installed() = wait; }

CFileSaveLock::Wait& CFileSaveLock::InstalledWait() {
  static SleepingWait sleeping;
  return Installed() ? *Installed() : sleeping;
}

std::chrono::milliseconds CFileSaveLock::Timeout() {
  return writeFaults().lockTimeout.value_or(std::chrono::milliseconds(10000));
}

CFileSaveLock::CFileSaveLock(const std::string& path, Wait* wait) : lockFile_(LockPathFor(path)) {
  const auto start = std::chrono::steady_clock::now();
  const std::chrono::milliseconds limit = Timeout();
  Wait* waiting = nullptr;
  for (;;) {
    int error = 0;
    switch (TryLock(lockFile_, fd_, error)) {
      case Attempt::Locked:
        state_ = State::Held;
        break;
      case Attempt::Moved:
        continue;
      case Attempt::NoFile:
        state_ = State::Unavailable;
        error_ = error;
        break;
      case Attempt::Failed:
        state_ = State::Refused;
        error_ = error;
        break;
      case Attempt::Elsewhere: {
        if (!waiting) {
          if (writeFaults().lockWaiting) writeFaults().lockWaiting(lockFile_);
          waiting = wait ? wait : &InstalledWait();
          waiting->begin(path, lockFile_);
        }
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (waited >= limit) {
          state_ = State::Busy;
          break;
        }
        if (!waiting->pass(waited, limit)) {
          state_ = State::Cancelled;
          break;
        }
        continue;
      }
    }
    break;
  }
  if (waiting) waiting->end();
}

CFileSaveLock::~CFileSaveLock() {
  if (fd_ < 0) return;
  // Removed while still held: whoever opened this file and gets its flock
  // after this finds it gone from the name and takes the name's new one.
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
