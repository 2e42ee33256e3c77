// The save lock two programs take around a save of one file: the other
// process waits while one holds it, and gets it once that one has let go;
// held too long, the waiter gives up; anything at the lock's name that
// cannot be locked counts as held; processes taking it in turn never hold
// it at once; nothing of it is left afterwards; its name fits beside a
// file of any name.
#include "corelet/CFileSaveLock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "corelet/WriteFaults.h"
#include "testsupport/Environment.h"

namespace fs = std::filesystem;
using State = zel::CFileSaveLock::State;
using namespace std::chrono_literals;

namespace {

// The flags of this process's descriptor of path ("" when none is open).
std::string OpenFlagsOf(const std::string& path) {
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(fd.path(), ec) != path) continue;
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    std::string key, flags;
    while (info >> key >> flags)
      if (key == "flags:") return flags;
  }
  return "";
}

// A folder every user may write into, outside the test's own (which only
// its owner may enter): the rows below run as another user under root.
class SharedFolder {
 public:
  SharedFolder() {
    std::string pattern = (fs::temp_directory_path() / "hm-savelock-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
    ::chmod(path.c_str(), 0777);
  }
  ~SharedFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

// Runs body in a child process, as the user nobody when this is root (root
// may open any file; a normal user is refused as the rows mean); its exit
// code, -1 when it did not end normally.
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class SaveLock : public ::testing::Test {
 protected:
  std::optional<zel::WriteFaults::Scope> faults;
};

// A second process asks for the lock this one holds: it waits (and says so
// once), this one lets go, and the other holds it then. With a short
// timeout it gives up instead (Busy). Both ways the lock file is gone once
// nobody holds it.
TEST_F(SaveLock, AnotherProcessWaitsForTheHolderOrGivesUpAfterTheTimeout) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string file = dir + "/Daten.cfg";
  for (const bool letGo : {true, false}) {
    SCOPED_TRACE(letGo ? "let go in time" : "held too long");
    auto mine = std::make_unique<zel::CFileSaveLock>(file);
    ASSERT_TRUE(mine->held());
    EXPECT_EQ(mine->lockFile(), dir + "/.Daten.cfg.lock");
    EXPECT_TRUE(fs::exists(mine->lockFile()));
    int tell[2];
    ASSERT_EQ(::pipe(tell), 0);
    const pid_t other = ::fork();
    if (other == 0) {
      ::close(tell[0]);
      const zel::WriteFaults::Scope faults(
          {.lockTimeout = letGo ? 10000ms : 200ms,
           .lockWaiting = [&](const std::string&) { (void)!::write(tell[1], "w", 1); }});
      int code = 12;
      {
        const zel::CFileSaveLock lock(file);
        code = lock.held() ? 10 : lock.state() == State::Busy ? 11 : code;
      }
      ::_exit(code);
    }
    ASSERT_GT(other, 0);
    ::close(tell[1]);
    char c = 0;
    EXPECT_EQ(::read(tell[0], &c, 1), 1) << "the other process did not wait";
    ::close(tell[0]);
    int status = 0;
    if (letGo) mine.reset();
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), letGo ? 10 : 11);
    mine.reset();
    EXPECT_FALSE(fs::exists(dir + "/.Daten.cfg.lock"));
  }
}

// What stands at the lock's name decides: nothing, or a lock file left by
// a program that ended, is taken at once, through a descriptor open for
// writing (an exclusive flock over NFS needs one). A link, a FIFO, a
// folder, a lock file this user may not open, or one it may open only for
// reading counts as held by another program: the lock waits for it (and
// says so), then gives up, and leaves it as it was. Where no lock file can
// be made (a missing folder, one this user may not write) it is
// Unavailable at once, with the reason. Each row runs in a process of its
// own, as the user nobody under root.
TEST_F(SaveLock, WhatStandsAtTheLocksNameIsTakenWaitedForOrUnavailable) {
  SharedFolder shared;
  ASSERT_FALSE(shared.path.empty());
  const struct Row {
    const char* what;
    std::function<void(const std::string& lockFile)> place;  // as the test's user
    State state;
    int error;  // when Unavailable
  } rows[] = {
      {"nothing there", [](const std::string&) {}, State::Held, 0},
      {"a left-over lock file",
       [](const std::string& lockFile) {
         ASSERT_TRUE(testsupport::WriteFile(lockFile, ""));
         ::chmod(lockFile.c_str(), 0666);
       },
       State::Held, 0},
      {"a link to the data file",
       [](const std::string& lockFile) {
         fs::create_symlink(fs::path(lockFile).parent_path() / "Daten.cfg", lockFile);
       },
       State::Busy, 0},
      {"a link leading nowhere",
       [](const std::string& lockFile) { fs::create_symlink("/nirgends/.lock", lockFile); }, State::Busy, 0},
      {"a FIFO", [](const std::string& lockFile) { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0666), 0); }, State::Busy,
       0},
      {"a folder", [](const std::string& lockFile) { fs::create_directory(lockFile); }, State::Busy, 0},
      {"a lock file this user may not read",
       [](const std::string& lockFile) {
         ASSERT_TRUE(testsupport::WriteFile(lockFile, ""));
         ::chmod(lockFile.c_str(), ::geteuid() == 0 ? 0600 : 0000);
       },
       State::Busy, 0},
      {"a lock file this user may only read (a read-only descriptor)",
       [](const std::string& lockFile) {
         ASSERT_TRUE(testsupport::WriteFile(lockFile, ""));
         ::chmod(lockFile.c_str(), ::geteuid() == 0 ? 0644 : 0444);
       },
       State::Busy, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string dir = shared.path + "/row";
    fs::remove_all(dir);
    fs::create_directory(dir);
    ::chmod(dir.c_str(), 0777);
    ASSERT_TRUE(testsupport::WriteFile(dir + "/Daten.cfg", "Daten"));
    ::chmod((dir + "/Daten.cfg").c_str(), 0666);
    const std::string lockFile = dir + "/.Daten.cfg.lock";
    ASSERT_NO_FATAL_FAILURE(row.place(lockFile));
    struct stat placed {};
    const bool there = ::lstat(lockFile.c_str(), &placed) == 0;
    const int code = InChild([&] {
      bool told = false;
      const zel::WriteFaults::Scope faults(
          {.lockTimeout = 300ms, .lockWaiting = [&](const std::string&) { told = true; }});
      const auto start = std::chrono::steady_clock::now();
      const zel::CFileSaveLock lock(dir + "/Daten.cfg");
      const auto waited = std::chrono::steady_clock::now() - start;
      if (lock.lockFile() != lockFile) return 20;
      if (lock.state() != row.state) return 30 + static_cast<int>(lock.state());
      if (lock.held()) {
        // Open for writing, and the file at the name.
        const std::string flags = OpenFlagsOf(lockFile);
        if (flags.empty() || (std::strtol(flags.c_str(), nullptr, 8) & O_ACCMODE) == O_RDONLY) return 21;
        struct stat st {};
        if (::lstat(lockFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 22;
        return told ? 23 : 0;
      }
      if (!told) return 24;                // no word of the wait
      if (waited < 300ms) return 25;       // did not wait
      if (lock.refusesSave() != true) return 26;
      return 0;
    });
    EXPECT_EQ(code, 0) << "20 other lock file, 21 not open for writing, 22 no file at the name, 23 told of a "
                          "wait, 24 not told, 25 did not wait, 3x the state x, 100 no user nobody";
    // What stood there is left as it was; a lock taken is gone.
    struct stat after {};
    const bool still = ::lstat(lockFile.c_str(), &after) == 0;
    if (row.state == State::Held) {
      EXPECT_FALSE(still);
    } else {
      ASSERT_TRUE(there && still);
      EXPECT_EQ(after.st_ino, placed.st_ino);
      EXPECT_EQ(after.st_mode, placed.st_mode);
    }
    EXPECT_EQ(testsupport::ReadFile(dir + "/Daten.cfg"), "Daten");
  }
  // No lock file can be made: Unavailable at once with the reason.
  const std::string closed = shared.path + "/zu";
  fs::create_directory(closed);
  ::chmod(closed.c_str(), ::geteuid() == 0 ? 0755 : 0555);
  for (const auto& row : {std::pair<std::string, int>{shared.path + "/fehlt/Daten.cfg", ENOENT},
                          std::pair<std::string, int>{closed + "/Daten.cfg", EACCES}}) {
    const std::string& path = row.first;
    const int error = row.second;
    SCOPED_TRACE(path);
    const int code = InChild([&] {
      const zel::WriteFaults::Scope faults({.lockTimeout = 5000ms});
      const auto start = std::chrono::steady_clock::now();
      const zel::CFileSaveLock lock(path);
      if (std::chrono::steady_clock::now() - start > 1000ms) return 1;
      return lock.state() == State::Unavailable && lock.error() == error && !lock.refusesSave() ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << "1 waited, 2 not Unavailable with the reason";
  }
  ::chmod(closed.c_str(), 0755);
}

// Taking the lock changes the mode of no file it did not make. A second
// name of a file (a hard link to a private file of the user's, or to the
// data file itself), a symbolic link and a FIFO at the lock's name count as
// a lock held elsewhere and are left alone; a left-over lock file of the
// user's is taken with its mode as it was; only a lock file this call made
// is opened to every user (0666 whatever the umask). In each case the mode
// of every file (the data file, the private file, what stands at the name)
// stays as it was.
TEST_F(SaveLock, TakingTheLockChangesTheModeOfNoFileItDidNotMake) {
  const struct Row {
    const char* what;
    std::function<void(const std::string& lockFile, const std::string& data, const std::string& own)> place;
    State state;
  } rows[] = {
      {"nothing there", [](const std::string&, const std::string&, const std::string&) {}, State::Held},
      {"a left-over lock file of the user's",
       [](const std::string& lockFile, const std::string&, const std::string&) {
         ASSERT_TRUE(testsupport::WriteFile(lockFile, ""));
         ::chmod(lockFile.c_str(), 0600);
       },
       State::Held},
      {"a hard link to a private file of the user's",
       [](const std::string& lockFile, const std::string&, const std::string& own) {
         ASSERT_EQ(::link(own.c_str(), lockFile.c_str()), 0);
       },
       State::Busy},
      {"the data file itself linked",
       [](const std::string& lockFile, const std::string& data, const std::string&) {
         ASSERT_EQ(::link(data.c_str(), lockFile.c_str()), 0);
       },
       State::Busy},
      {"a symbolic link to a private file of the user's",
       [](const std::string& lockFile, const std::string&, const std::string& own) {
         ASSERT_EQ(::symlink(own.c_str(), lockFile.c_str()), 0);
       },
       State::Busy},
      {"a FIFO", [](const std::string& lockFile, const std::string&, const std::string&) {
         ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0);
       },
       State::Busy},
  };
  const mode_t savedMask = ::umask(022);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string dir = testsupport::CurrentTestDir() + "/row";
    fs::remove_all(dir);
    fs::create_directory(dir);
    const std::string data = dir + "/Daten.cfg", own = dir + "/privat.txt", lockFile = dir + "/.Daten.cfg.lock";
    ASSERT_TRUE(testsupport::WriteFile(data, "Daten"));
    ASSERT_TRUE(testsupport::WriteFile(own, "privat"));
    ::chmod(data.c_str(), 0640);
    ::chmod(own.c_str(), 0600);
    ASSERT_NO_FATAL_FAILURE(row.place(lockFile, data, own));
    // Every file's mode by path, the lock's name not followed.
    const auto modes = [&] {
      std::map<std::string, mode_t> out;
      for (const std::string& path : {data, own, lockFile}) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) out[path] = st.st_mode;
      }
      return out;
    };
    const std::map<std::string, mode_t> before = modes();
    faults.emplace(zel::WriteFaults{.lockTimeout = 200ms});
    {
      const zel::CFileSaveLock lock(data);
      EXPECT_EQ(lock.state(), row.state);
      std::map<std::string, mode_t> expected = before;
      // A lock file this call made is open to every user.
      if (!before.count(lockFile) && lock.held()) expected[lockFile] = S_IFREG | 0666;
      EXPECT_EQ(modes(), expected);
      EXPECT_EQ(lock.lockFile(), lockFile);
    }
    faults.reset();
    std::map<std::string, mode_t> after = before;
    if (row.state == State::Held) after.erase(lockFile);  // taken and removed when let go
    EXPECT_EQ(modes(), after);
    EXPECT_EQ(testsupport::ReadFile(data), "Daten");
    EXPECT_EQ(testsupport::ReadFile(own), "privat");
  }
  ::umask(savedMask);
}

// Three processes take the lock in turn, many times, each removing the
// lock file as it lets go, so the next makes it anew while others may
// still hold a descriptor of the old one: never do two hold it at once
// (each marks its turn with a file only one can make), and every turn is
// had. Nothing is left afterwards.
TEST_F(SaveLock, ThreeProcessesTakingItInTurnNeverHoldItAtOnce) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string file = dir + "/Daten.cfg", turn = dir + "/turn", count = dir + "/count";
  constexpr int kTurns = 60;
  std::vector<pid_t> children;
  for (int p = 0; p < 3; ++p) {
    const pid_t child = ::fork();
    if (child == 0) {
      int overlaps = 0, missed = 0;
      for (int i = 0; i < kTurns; ++i) {
        const zel::CFileSaveLock lock(file);
        if (!lock.held()) {
          ++missed;
          continue;
        }
        const int mark = ::open(turn.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (mark < 0) {
          ++overlaps;
          continue;
        }
        ::close(mark);
        std::ofstream(count, std::ios::app) << p;
        if (i % 3 == p) std::this_thread::sleep_for(1ms);
        ::unlink(turn.c_str());
      }
      ::_exit(overlaps > 0 ? 1 : missed > 0 ? 2 : 0);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: two held the lock at once, 2: a turn was not had";
  }
  EXPECT_EQ(testsupport::ReadFile(count).size(), 3u * kTurns);
  EXPECT_FALSE(fs::exists(dir + "/.Daten.cfg.lock"));
  EXPECT_FALSE(fs::exists(turn));
}

// The time of a wait goes to the wait given: it begins once, passes the
// time until the lock is free or the wait ends it (Cancelled, nothing
// held), and ends once. Without a wait of its own a lock uses the one the
// program installed.
TEST_F(SaveLock, TheWaitPassesTheTimeAndCanEndIt) {
  const std::string file = testsupport::CurrentTestDir() + "/Daten.cfg";
  struct Counting final : zel::CFileSaveLock::Wait {
    int begun = 0, passed = 0, ended = 0, stopAt = 0;
    std::function<void()> atPass;
    void begin(const std::string&, const std::string&) override { ++begun; }
    bool pass(std::chrono::milliseconds, std::chrono::milliseconds) override {
      ++passed;
      if (atPass) atPass();
      std::this_thread::sleep_for(5ms);
      return passed != stopAt;
    }
    void end() override { ++ended; }
  };
  auto holder = std::make_unique<zel::CFileSaveLock>(file);
  ASSERT_TRUE(holder->held());
  {
    Counting wait;
    wait.stopAt = 3;
    const zel::CFileSaveLock lock(file, &wait);
    EXPECT_EQ(lock.state(), State::Cancelled);
    EXPECT_TRUE(lock.refusesSave());
    EXPECT_EQ(wait.begun, 1);
    EXPECT_EQ(wait.passed, 3);
    EXPECT_EQ(wait.ended, 1);
  }
  {
    Counting wait;
    wait.atPass = [&] {
      if (wait.passed == 2) holder.reset();
    };
    zel::CFileSaveLock::InstallWait(&wait);
    const zel::CFileSaveLock lock(file);
    zel::CFileSaveLock::InstallWait(nullptr);
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(wait.begun, 1);
    EXPECT_EQ(wait.passed, 2);
    EXPECT_EQ(wait.ended, 1);
  }
  // Free at once: no wait at all.
  Counting wait;
  const zel::CFileSaveLock free(file + "2", &wait);
  EXPECT_TRUE(free.held());
  EXPECT_EQ(wait.begun + wait.passed + wait.ended, 0);
}

// A link to the data file shares the file's lock beside the file it leads
// to.
TEST_F(SaveLock, ALinkToTheDataFileSharesItsLock) {
  const std::string dir = testsupport::CurrentTestDir();
  faults.emplace(zel::WriteFaults{.lockTimeout = 100ms});
  fs::create_directory(dir + "/echt");
  ASSERT_TRUE(testsupport::WriteFile(dir + "/echt/Daten.cfg", "x"));
  fs::create_symlink(dir + "/echt/Daten.cfg", dir + "/Verweis.cfg");
  const zel::CFileSaveLock byLink(dir + "/Verweis.cfg");
  ASSERT_TRUE(byLink.held());
  EXPECT_EQ(byLink.lockFile(), dir + "/echt/.Daten.cfg.lock");
  const zel::CFileSaveLock direct(dir + "/echt/Daten.cfg");
  EXPECT_EQ(direct.state(), State::Busy);
}

// A name that fits stays as it is; a longer one is cut to 255 bytes at a
// character's end and keeps the prefix, the suffix and a hash of the whole
// name, so two names that differ only at their end differ.
TEST(FittingFileName, FitsAsIsOrIsCutWithAHashOfTheWholeName) {
  EXPECT_EQ(zel::FittingFileName(".~lock.", "Katalog.vep", "#"), ".~lock.Katalog.vep#");
  const std::string fits(247, 'k');
  EXPECT_EQ(zel::FittingFileName(".~lock.", fits, "#"), ".~lock." + fits + "#");
  std::string umlauts;
  while (umlauts.size() < 251) umlauts += "ä";
  for (const std::string& longName : {std::string(255, 'k'), umlauts + ".vep"}) {
    const std::string name = zel::FittingFileName(".~lock.", longName, "#");
    EXPECT_EQ(name.size(), 255u) << name;
    EXPECT_EQ(name.rfind(".~lock." + longName.substr(0, 100), 0), 0u) << name;
    EXPECT_EQ(name.back(), '#');
    const std::size_t tilde = name.rfind('~');
    ASSERT_NE(tilde, std::string::npos);
    EXPECT_EQ(name.size() - tilde, 18u) << name;  // "~", 16 digits, "#"
    // No character cut in two: the part kept is whole UTF-8.
    const std::string kept = name.substr(7, tilde - 7);
    EXPECT_EQ(longName.rfind(kept, 0), 0u);
    EXPECT_NE(static_cast<unsigned char>(longName[kept.size()]) & 0xC0, 0x80);
    std::string changed = longName;
    changed.back() = 'x';
    EXPECT_NE(zel::FittingFileName(".~lock.", changed, "#"), name);
  }
}

}  // namespace
