// The lock that keeps two programs from writing one file at the same time
// (the master-data files, the address book): a writer holds it from its
// last read of the file before a save through the rename that replaces
// the file, so no save of another program lands unseen between the check
// and the rename.
//
// It is an advisory lock (flock) on a file of its own beside the data file
// (".<name>.lock", shortened by FittingFileName for a long name), opened for
// writing (over NFS an exclusive flock needs a descriptor open for writing)
// and taken with a timeout: another program's save holds it only for a
// moment. The holder removes the lock file while it still holds it and
// only then lets go; whoever gets the flock checks that the name still
// leads to the very file it locked, and takes the name's new file when not.
//
// Anything at the lock's name that cannot be locked here (a link, a FIFO,
// a folder, a lock file this user may not open for writing, a file with a
// second name: a hard link, perhaps to the data file itself) counts as a
// lock held by another program: the writer waits, then gives up (Busy) and
// its save tells so. Only a lock file the lock made itself (O_EXCL) has
// its mode set (open to every user); nothing else at the name is changed. Only where no lock file can be made at all (a folder
// that is missing, read-only or full) is the lock Unavailable: the save
// then fails on the same cause and says so. Any other failure to lock is
// Refused: nothing may be written unprotected.
//
// While it waits, the lock hands the time to a Wait: plain sleeping below
// the windows; a window program installs one that keeps its windows
// painted and lets the user stop waiting (Cancelled).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace zel {

class CFileSaveLock {
 public:
  enum class State {
    Held,
    Busy,         // another program held it (or something stood at its name) for longer than Timeout()
    Cancelled,    // the user stopped waiting for another program's save
    Unavailable,  // no lock file can be made here (error()): the save fails on the same cause
    Refused       // the lock file cannot be locked (error()): nothing may be written
  };

  // What a writer does while the lock is held elsewhere.
  class Wait {
   public:
    virtual ~Wait() = default;
    // The wait for the data file at path begins (lockFile is its lock).
    virtual void begin(const std::string& path, const std::string& lockFile) = 0;
    // Passes about 20 ms of the wait (waited so far, of limit at most);
    // false when the user gave up waiting.
    virtual bool pass(std::chrono::milliseconds waited, std::chrono::milliseconds limit) = 0;
    // The wait is over, whichever way.
    virtual void end() = 0;
  };
  // The wait locks use without one of their own: the one a program
  // installed, else plain sleeping. Installing nullptr goes back to that.
  static void InstallWait(Wait* wait);
  static Wait& InstalledWait();

  // Takes the lock of the data file at path (a symbolic link is followed,
  // so that two ways to one file share its lock), waiting up to Timeout()
  // through wait (nullptr: InstalledWait()).
  explicit CFileSaveLock(const std::string& path, Wait* wait = nullptr);
  // Lets go: the lock file is removed, then its flock released.
  ~CFileSaveLock();
  CFileSaveLock(const CFileSaveLock&) = delete;
  CFileSaveLock& operator=(const CFileSaveLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  // Whether the save must not go on: another program's save, the user's
  // stop, or a lock file that cannot be locked.
  bool refusesSave() const { return state_ == State::Busy || state_ == State::Cancelled || state_ == State::Refused; }
  const std::string& lockFile() const { return lockFile_; }
  // The system's error number when Unavailable or Refused, else 0.
  int error() const { return error_; }

  // How long a writer waits for another's save: 10 seconds, unless a
  // test's write faults (WriteFaults::lockTimeout) say otherwise.
  static std::chrono::milliseconds Timeout();

 private:
  std::string lockFile_;
  int fd_ = -1;
  int error_ = 0;
  State state_ = State::Unavailable;
};

// How a lock ended, kept for the message after the lock is let go.
struct SaveLockOutcome {
  CFileSaveLock::State state = CFileSaveLock::State::Held;
  std::string lockFile;
  int error = 0;
  static SaveLockOutcome Of(const CFileSaveLock& lock) { return {lock.state(), lock.lockFile(), lock.error()}; }
};

// prefix + name + suffix as a file name when it fits into limit bytes
// (a file name's 255 by default); else prefix, the name's beginning (whole
// UTF-8 characters), "~", 16 hexadecimal digits of a hash of the whole
// name and suffix, limit bytes at most: two long names that differ
// anywhere get different names, and every program makes the same one.
std::string FittingFileName(const std::string& prefix, const std::string& name, const std::string& suffix,
                            std::size_t limit = 255);

}  // namespace zel
