// What a test puts into the write path of the program's files, as one
// object: a failing write (a full disk, a refused folder, a catalogue's lock
// file that cannot be made), a shorter wait for the save lock, and the points at which a test lets a second program
// in (a file's text just taken, a file checked for the last time before
// its rename, a file just written). The program runs with none.
//
// A test installs its faults for a scope:
//   zel::WriteFaults faults;
//   faults.write = [](const std::string&) { return ENOSPC; };
//   const zel::WriteFaults::Scope scope(std::move(faults));
// and the write path reads them through zel::writeFaults(). When the scope
// ends the faults before it are in force again, whichever way the test
// leaves.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zel {

struct WriteFaults {
  // Asked by the save helper before the content is written (with the
  // target's path), by CFileUtility::keepBackup (with "<file>.bak") and
  // where a missing folder is made (with the folder): a nonzero error
  // number makes that step fail with it.
  std::function<int(const std::string& path)> write{};
  // How long the save lock waits for another program (10 s without).
  std::optional<std::chrono::milliseconds> lockTimeout{};
  // Called once when the save lock is found held elsewhere and the wait
  // begins, with the lock file.
  std::function<void(const std::string& lockFile)> lockWaiting{};
  // A reader has just taken the file's text (the address book's load).
  std::function<void(const std::string& path)> textTaken{};
  // A master-data file holds what was merged, checked right before its
  // temporary file takes its place.
  std::function<void(const std::string& file)> checked{};
  // A master-data file has just been written.
  std::function<void(const std::string& file)> written{};
  // Asked before a catalogue's lock file is made, with its path: a nonzero
  // error number makes the making fail with it, as a full disk would.
  std::function<int(const std::string& lockFile)> catalogueLock{};

  // Puts faults in force until the scope ends. Scopes nest.
  class Scope {
   public:
    explicit Scope(WriteFaults faults);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    const WriteFaults* previous_;
    std::unique_ptr<const WriteFaults> faults_;
  };
};

// The faults in force: those of the innermost scope, else none.
const WriteFaults& writeFaults();

}  // namespace zel
