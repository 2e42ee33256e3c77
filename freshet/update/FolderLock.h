// The lock of a program folder: one updater at a time moves files in a
// folder. It is held from the recovery of an interrupted installation to
// the commit of the next (in the wizard, while Freshet runs), so that a
// second updater never rolls back the moves of a first one in the middle
// of its run. An flock on the file ".freshet-lock" in the folder: the lock
// ends with the process, a killed one too.
#pragma once

#include <string>

namespace freshet {

inline constexpr const char* kLockFile = ".freshet-lock";

class FolderLock {
 public:
  enum class State {
    Held,        // this process holds the lock
    Busy,        // another process holds it (HolderPid() names it when known)
    Unlockable,  // the lock file cannot be made (the folder is read-only
                 // for this user): nothing can be moved here either
    Failed,      // the lock file cannot be opened (Error()), e.g. a link
  };
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State GetState() const { return state_; }
  int HolderPid() const { return holder_; }
  int Error() const { return error_; }
  // Why the folder cannot be locked, in German (empty while held or
  // unlockable).
  std::string Refusal() const;

 private:
  std::string folder_;
  int fd_ = -1;
  State state_ = State::Failed;
  int holder_ = 0;
  int error_ = 0;
};

}  // namespace freshet
