// The lock that keeps two programs from writing one file at the same time
// (the master-data files, the address book): a writer holds it from its
// last read of the file before a save through the rename that replaces
// the file, so no save of another program lands unseen between the check
// and the rename.
//
// It is an advisory lock (flock) on a file of its own beside the data file
// (".<name>.lock", shortened by FittingFileName for a long name), taken
// with a timeout: another program's save holds it only for a moment. The
// holder removes the lock file before it lets go of the flock; a waiter
// that got the flock of a file no longer at the name tries again with the
// name's new file. A lock file that cannot be made at all (a folder that
// is missing or may not be written) leaves the writer without the lock:
// its save then fails on the same cause and says so.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace zel {

class CFileSaveLock {
 public:
  enum class State {
    Held,
    Busy,        // another program held it for longer than timeout()
    Unavailable  // the lock file cannot be made or locked (error())
  };
  // Takes the lock of the data file at path (a symbolic link is followed,
  // so that two ways to one file share its lock), waiting up to timeout().
  explicit CFileSaveLock(const std::string& path);
  // Lets go: the lock file is removed, then its flock released.
  ~CFileSaveLock();
  CFileSaveLock(const CFileSaveLock&) = delete;
  CFileSaveLock& operator=(const CFileSaveLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  const std::string& lockFile() const { return lockFile_; }
  // The system's error number when Unavailable, else 0.
  int error() const { return error_; }

  // How long a writer waits for another's save (10 seconds; a test makes
  // it shorter).
  static std::chrono::milliseconds& timeout();
  // Called once when the lock is found held by another and the wait
  // begins, with the lock file: a test's second program tells it there.
  // Empty otherwise.
  static std::function<void(const std::string& lockFile)>& waiting();

 private:
  std::string lockFile_;
  int fd_ = -1;
  int error_ = 0;
  State state_ = State::Unavailable;
};

// prefix + name + suffix as a file name when it fits into limit bytes
// (a file name's 255 by default); else prefix, the name's beginning (whole
// UTF-8 characters), "~", 16 hexadecimal digits of a hash of the whole
// name and suffix, limit bytes at most: two long names that differ
// anywhere get different names, and every program makes the same one.
std::string FittingFileName(const std::string& prefix, const std::string& name, const std::string& suffix,
                            std::size_t limit = 255);

}  // namespace zel
