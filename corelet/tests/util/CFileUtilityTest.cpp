/*
 * Exercises CFileUtility on real files and folders: existence checks, creating, cleaning, copying,
 * cleaning names, saving and keeping backups. Each fixture test asks for a folder by its own test
 * name, and the sorted listing from entries then shows exactly what a call left behind. The save
 * tests mostly put an old file in place, save over it and compare content, mode and listing.
 * Failures come from real conditions, such as a missing folder, a killed process or a read-only
 * target, or from a write fault that lasts as long as its Scope object.
 */
#include "corelet/CFileUtility.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
#include "testsupport/Environment.h"

namespace fs = std::filesystem;
using zel::CFileUtility;
using zel::lastSaveErrno;

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;


// Names in the folder other than the expected ones (left-over temporaries).
std::vector<std::string> entries(const std::string& dir) {
  // Lists files, folders and links of the top level by bare name. The iterator promises no order,
  // so the names are sorted to let tests compare them with a literal list.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class CoreletFileUtility : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current test info is null outside a running test, so this belongs in SetUp, which gtest
    // runs as part of the test.
    dir = testsupport::MakeTestDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string dir;
};

TEST_F(CoreletFileUtility, ExistenceTests) {
  WriteFile(dir + "/a.txt", "x");
  EXPECT_TRUE(CFileUtility::existFile(dir + "/a.txt"));
  // The path exists but is a folder, so existFile has to look at the kind of entry and not only at
  // its presence.
  EXPECT_FALSE(CFileUtility::existFile(dir));
  EXPECT_FALSE(CFileUtility::existFile(dir + "/missing"));
  EXPECT_FALSE(CFileUtility::existFile(""));
  EXPECT_TRUE(CFileUtility::existDirectory(dir));
  EXPECT_FALSE(CFileUtility::existDirectory(dir + "/a.txt"));
}

TEST_F(CoreletFileUtility, CreateCleanAndDelete) {
  const std::string sub = dir + "/x/y/z";
  EXPECT_TRUE(CFileUtility::createDirectory(sub));
  EXPECT_TRUE(CFileUtility::createDirectory(sub));  // already there
  WriteFile(sub + "/f", "1");
  WriteFile(dir + "/x/g", "2");
  // Cleaning removes the nested folders and both files, x/y/z/f and x/g, but keeps x itself.
  EXPECT_TRUE(CFileUtility::cleanDirectory(dir + "/x"));
  EXPECT_TRUE(CFileUtility::existDirectory(dir + "/x"));
  EXPECT_TRUE(fs::is_empty(dir + "/x"));
  EXPECT_FALSE(CFileUtility::cleanDirectory(dir + "/missing"));

  WriteFile(dir + "/f", "1");
  EXPECT_TRUE(CFileUtility::deleteFile(dir + "/f"));
  EXPECT_FALSE(CFileUtility::existFile(dir + "/f"));
  // The folder x is empty since it was cleaned above, so a plain remove() would succeed on it. The
  // refusal has to come from its being a folder.
  EXPECT_FALSE(CFileUtility::deleteFile(dir + "/x"));  // a folder is no file
  EXPECT_TRUE(CFileUtility::existDirectory(dir + "/x"));
}

TEST_F(CoreletFileUtility, CopyHonoursOverwrite) {
  WriteFile(dir + "/src", "new content");
  WriteFile(dir + "/dst", "old");
  // Without the overwrite flag an existing destination makes the copy fail and keeps its old
  // content; a destination not yet there is fine, as the copy to fresh shows.
  EXPECT_FALSE(CFileUtility::copyFile(dir + "/src", dir + "/dst", false));
  EXPECT_EQ(ReadFile(dir + "/dst"), "old");
  EXPECT_TRUE(CFileUtility::copyFile(dir + "/src", dir + "/dst", true));
  EXPECT_EQ(ReadFile(dir + "/dst"), "new content");
  EXPECT_TRUE(CFileUtility::copyFile(dir + "/src", dir + "/fresh", false));
  EXPECT_EQ(ReadFile(dir + "/fresh"), "new content");
  // A missing source must not leave an empty destination behind, even when overwriting is allowed.
  EXPECT_FALSE(CFileUtility::copyFile(dir + "/missing", dir + "/other", true));
  EXPECT_FALSE(CFileUtility::existFile(dir + "/other"));
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"dst", "fresh", "src"}));
}

TEST(CoreletFileName, CleanReplacesForbiddenCharacters) {
  // Ten characters are replaced, one underscore for each, the tab included, so the length stays
  // the same. The dot before the extension is kept.
  std::string name = "a/b\\c:d*e?f\"g<h>i|j\tk.vep";
  EXPECT_EQ(CFileUtility::cleanFileName(name), "a_b_c_d_e_f_g_h_i_j_k.vep");
  // Blanks and multi-byte letters pass unchanged. Where char is signed their bytes are negative,
  // so a simple "less than 32" test for control characters would wrongly replace them.
  std::string umlaut = "Wand Ä ö.xml";
  EXPECT_EQ(CFileUtility::cleanFileName(umlaut), "Wand Ä ö.xml");
}

TEST_F(CoreletFileUtility, SaveReplacesAndKeepsPermissions) {
  const std::string target = dir + "/project.vep";
  WriteFile(target, "old");
  ::chmod(target.c_str(), 0640);
  EXPECT_TRUE(CFileUtility::saveFile(target, std::string_view("new")));
  EXPECT_EQ(ReadFile(target), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask strips the file type bits, which st_mode holds as well. Mode 0640 was set with chmod,
  // which ignores the umask, so the expected value does not depend on the environment.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(dir), std::vector<std::string>{"project.vep"});
}

TEST_F(CoreletFileUtility, NewFileTakesTheModeOfTheUmaskAndLeavesTheUmask) {
  // The expected modes are 0666 without the mask's bits: 027 gives 0640, 077 gives 0600 and 002
  // gives 0664.
  for (const mode_t mask : {mode_t{027}, mode_t{077}, mode_t{002}}) {
    const mode_t previous = ::umask(mask);
    // The mask is written in decimal, so the names are new-23, new-63 and new-2. They differ,
    // which makes each save create a file instead of taking over the mode of an existing one.
    const std::string target = dir + "/new-" + std::to_string(mask);
    EXPECT_TRUE(CFileUtility::saveFile(target, std::string_view("x")));
    // The umask can only be read by setting it, so one call both restores the old value and
    // returns the one in force after the save. It runs before the ASSERT, which could leave the
    // test early.
    const mode_t during = ::umask(previous);
    EXPECT_EQ(during, mask);  // the save never changed it
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << std::oct << mask;
  }
}

TEST_F(CoreletFileUtility, FailedWriterLeavesOldFileAndNoTemporary) {
  const std::string target = dir + "/project.vep";
  WriteFile(target, "old content");
  // The stream itself is fine here; only the writer's false return says that the content is not to
  // be used. The bytes already written must not reach the target.
  const bool ok = CFileUtility::saveFile(target, [](std::ostream& out) {
    out << "half written";
    return false;
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadFile(target), "old content");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"project.vep"});
}

TEST_F(CoreletFileUtility, FailedRenameLeavesOldTargetAndNoTemporary) {
  // The target is a non-empty folder: the rename fails after the temporary
  // was written.
  const std::string target = dir + "/busy";
  fs::create_directories(target + "/inside");
  EXPECT_FALSE(CFileUtility::saveFile(target, std::string_view("data")));
  EXPECT_TRUE(fs::is_directory(target + "/inside"));
  EXPECT_EQ(entries(dir), std::vector<std::string>{"busy"});
}

TEST_F(CoreletFileUtility, SaveIntoMissingFolderFails) {
  // Saving does not create missing parent folders. The save after it shows that a writer returning
  // true has its output kept.
  EXPECT_FALSE(CFileUtility::saveFile(dir + "/nofolder/f", std::string_view("x")));
  EXPECT_TRUE(CFileUtility::saveFile(dir + "/f", [](std::ostream& out) {
    out << "line\n";
    return true;
  }));
  EXPECT_EQ(ReadFile(dir + "/f"), "line\n");
}

// Content of round k of the killed saver: long enough that a kill often
// lands inside the write; its header says how long the whole must be.
std::string roundContent(unsigned k) {
  // The content depends on k alone, so the parent can rebuild it without hearing from the child.
  // Round 1 has 160000 times 'b', round 99 has 160000 times 'v'. Neighbouring rounds differ in
  // both length and letter, so a mixture of two would show.
  const std::string body(150000 + (k % 7) * 10000, static_cast<char>('a' + k % 26));
  const std::string head = "<doc round=\"" + std::to_string(k) + "\" size=\"" + std::to_string(body.size()) + "\">";
  return head + body + "</doc>\n";
}

// Reads the round number from the head, rebuilds that round and compares the whole. A cut-off or
// mixed file fails the comparison, and an empty one already fails the scan.
bool isCompleteRound(const std::string& content) {
  unsigned k = 0;
  if (std::sscanf(content.c_str(), "<doc round=\"%u\"", &k) != 1) return false;
  return content == roundContent(k);
}

// Names in the folder that are not the given file.
std::size_t othersThan(const std::string& dir, const std::string& name) {
  std::size_t n = 0;
  for (const std::string& e : entries(dir)) n += e != name;
  return n;
}

// A child saves in a loop and is killed at random points: the target is
// always one complete version, at most one temporary file is left, and the
// next save leaves none.
TEST_F(CoreletFileUtility, SaveKilledAtRandomPointsLeavesTargetWholeAndOneTemporaryAtMost) {
  const std::string target = dir + "/catalogue.cfg";
  ASSERT_TRUE(CFileUtility::saveFile(target, roundContent(0)));
  // The fixed seed repeats the save counts and pauses in each run; where exactly the kill lands
  // still depends on scheduling.
  std::mt19937 random(12345);
  for (int kill = 0; kill < 50; ++kill) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      // The child leaves this loop only by _exit or by the kill, so it never runs on into the
      // parent's test code. _exit also skips exit handlers and the flushing of copied stdio
      // buffers. Codes 3 and 4 tell a failed save from a failed pipe write.
      for (unsigned k = 1;; ++k) {
        if (!CFileUtility::saveFile(target, roundContent(k))) ::_exit(3);
        const char done = 'x';
        if (::write(pipeFds[1], &done, 1) != 1) ::_exit(4);
      }
    }
    ::close(pipeFds[1]);
    // Let a few saves finish, then kill somewhere inside a later one.
    const int saves = 1 + static_cast<int>(random() % 3);
    char byte;
    // Each byte stands for one finished save, so this waits for one to three of them. With the
    // parent's own write end closed, a child that dies early makes read return 0 and fail the test
    // instead of blocking it.
    for (int i = 0; i < saves; ++i) ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1);
    ::usleep(static_cast<useconds_t>(random() % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    // The signal takes effect asynchronously. Only after waitpid is it certain that the child
    // writes no more and the target can be judged.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself, status " << status;
    EXPECT_TRUE(isCompleteRound(ReadFile(target))) << "after kill " << kill;
    // All 50 kills hit the same folder, so the bound of one also shows that left-overs of earlier
    // kills do not add up.
    EXPECT_LE(othersThan(dir, "catalogue.cfg"), 1u) << "after kill " << kill;
  }
  ASSERT_TRUE(CFileUtility::saveFile(target, roundContent(99)));
  EXPECT_EQ(ReadFile(target), roundContent(99));
  EXPECT_EQ(entries(dir), std::vector<std::string>{"catalogue.cfg"});
}

TEST_F(CoreletFileUtility, TargetNameOf255BytesSaves) {
  // 251 letters and the four of ".cfg" give 255 bytes, the usual limit for one name on Linux. A
  // temporary named by adding a suffix to the full name would be too long to create.
  const std::string name = std::string(251, 'n') + ".cfg";
  ASSERT_EQ(name.size(), 255u);
  EXPECT_TRUE(CFileUtility::saveFile(dir + "/" + name, std::string_view("first")));
  EXPECT_TRUE(CFileUtility::saveFile(dir + "/" + name, std::string_view("second")));
  EXPECT_EQ(ReadFile(dir + "/" + name), "second");
  EXPECT_EQ(entries(dir), std::vector<std::string>{name});
}

TEST_F(CoreletFileUtility, SymlinkedTargetKeepsTheLinkAndReplacesTheLinkedFile) {
  fs::create_directories(dir + "/real");
  WriteFile(dir + "/real/parts.cfg", "old");
  ::chmod((dir + "/real/parts.cfg").c_str(), 0600);
  // A relative link is resolved from the folder that holds it, not from the working directory. The
  // chain is again.cfg, parts.cfg, real/parts.cfg; renaming onto either link's own path would turn
  // that link into a plain file.
  fs::create_symlink("real/parts.cfg", dir + "/parts.cfg");
  fs::create_symlink("parts.cfg", dir + "/again.cfg");  // a chain of links
  EXPECT_TRUE(CFileUtility::saveFile(dir + "/again.cfg", std::string_view("new")));
  EXPECT_TRUE(fs::is_symlink(dir + "/parts.cfg"));
  EXPECT_TRUE(fs::is_symlink(dir + "/again.cfg"));
  EXPECT_EQ(fs::read_symlink(dir + "/parts.cfg"), "real/parts.cfg");
  EXPECT_EQ(ReadFile(dir + "/real/parts.cfg"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/real/parts.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"again.cfg", "parts.cfg", "real"}));
  // The folder of the linked file is listed too, since a temporary could be left there as well.
  EXPECT_EQ(entries(dir + "/real"), std::vector<std::string>{"parts.cfg"});
  // A link to a file not yet there makes the file.
  fs::create_symlink("real/fresh.cfg", dir + "/fresh.cfg");
  EXPECT_TRUE(CFileUtility::saveFile(dir + "/fresh.cfg", std::string_view("made")));
  EXPECT_TRUE(fs::is_symlink(dir + "/fresh.cfg"));
  EXPECT_EQ(ReadFile(dir + "/real/fresh.cfg"), "made");
}

// A 0444 file in a folder everyone may write: the rename would replace it,
// a plain write would be refused, and so is the save. As root (who may
// write anything) the test runs in a child that drops to nobody.
TEST_F(CoreletFileUtility, ReadOnlyTargetIsRefusedAndLeftAlone) {
  std::string shared = "/tmp/hm-readonly-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer. It
  // creates the folder for its owner only, hence the wider mode set next.
  ASSERT_NE(::mkdtemp(shared.data()), nullptr);
  ::chmod(shared.c_str(), 0777);
  const std::string target = shared + "/locked.cfg";
  WriteFile(target, "precious");
  ::chmod(target.c_str(), 0444);

  // The result doubles as an exit status, so the same check works in this process and in a child:
  // 0 is refused with a reason, 1 saved anyway, 2 refused without naming the reason.
  auto attempt = [&]() -> int {
    if (CFileUtility::saveFile(target, std::string_view("overwritten"))) return 1;
    if (CFileUtility::lastSaveError().find("read-only") == std::string::npos) return 2;
    return 0;
  };
  int result = -1;
  bool dropped = true;
  if (::geteuid() != 0) {
    result = attempt();
  } else {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The user id goes last, because without root the process could no longer change its groups.
      // Code 42 lies outside the results of attempt and tells the parent that the drop failed.
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(42);
      ::_exit(attempt());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    result = WEXITSTATUS(status);
    dropped = result != 42;
  }
  // Everything needed is collected and the folder removed before the skip and the checks, as
  // GTEST_SKIP returns from the test at once.
  const std::string after = ReadFile(target);
  const std::vector<std::string> left = entries(shared);
  fs::remove_all(shared);
  if (!dropped) GTEST_SKIP() << "cannot drop root's privileges to test a read-only file";
  EXPECT_EQ(result, 0) << "1: saved anyway, 2: no reason given";
  EXPECT_EQ(after, "precious");
  EXPECT_EQ(left, std::vector<std::string>{"locked.cfg"});
}

// A write that fails (here a full disk, through the write fault) leaves the
// target as it was, no temporary file, and the system's error number for
// the message; a save that succeeds clears it.
TEST_F(CoreletFileUtility, FailedWriteKeepsTheFileAndTellsTheErrorNumber) {
  const std::string target = dir + "/full.cfg";
  WriteFile(target, "precious");
  {
    // The fault answers ENOSPC for the target's own path and 0, no fault, for other paths. It ends
    // with this block, so the later saves write normally.
    const zel::WriteFaults::Scope faults({.write = [&](const std::string& path) { return path == target ? ENOSPC : 0; }});
    EXPECT_FALSE(CFileUtility::saveFile(target, std::string_view("overwritten")));
  }
  EXPECT_EQ(lastSaveErrno(), ENOSPC);
  EXPECT_NE(CFileUtility::lastSaveError().find(target), std::string::npos) << CFileUtility::lastSaveError();
  EXPECT_EQ(ReadFile(target), "precious");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"full.cfg"});
  // A second failure of another kind replaces the stored number: ENOSPC becomes ENOENT, and the
  // successful save then sets it to 0.
  EXPECT_FALSE(CFileUtility::saveFile(dir + "/gone/x.cfg", std::string_view("x")));
  EXPECT_EQ(lastSaveErrno(), ENOENT);
  EXPECT_TRUE(CFileUtility::saveFile(target, std::string_view("saved")));
  EXPECT_EQ(lastSaveErrno(), 0);
  EXPECT_EQ(ReadFile(target), "saved");
}

TEST_F(CoreletFileUtility, BackupNeverOverwritesAnEarlierOne) {
  const std::string file = dir + "/Parts.cfg";
  WriteFile(file, "first damaged");
  std::string backup;
  ASSERT_TRUE(CFileUtility::keepBackup(file, backup));
  EXPECT_EQ(backup, file + ".bak");
  WriteFile(file, "second damaged");
  ASSERT_TRUE(CFileUtility::keepBackup(file, backup));
  EXPECT_EQ(backup, file + ".bak.1");
  // The file has not changed since the last backup, yet it gets a new number: names are chosen by
  // what is free, not by comparing content.
  ASSERT_TRUE(CFileUtility::keepBackup(file, backup));
  EXPECT_EQ(backup, file + ".bak.2");
  EXPECT_EQ(ReadFile(file + ".bak"), "first damaged");
  EXPECT_EQ(ReadFile(file + ".bak.1"), "second damaged");
  EXPECT_FALSE(CFileUtility::keepBackup(dir + "/missing.cfg", backup));
  // The name still held ".bak.2" from the call before, so a failed backup clears it.
  EXPECT_EQ(backup, "");
  EXPECT_FALSE(CFileUtility::keepBackup(dir, backup));  // a folder
}

// A copy that cannot be written says why in errno and leaves no file.
TEST_F(CoreletFileUtility, AFailedBackupSaysWhyAndLeavesNothing) {
  const std::string file = dir + "/Parts.cfg";
  WriteFile(file, "damaged");
  std::string backup = "x";
  errno = 0;
  EXPECT_FALSE(CFileUtility::keepBackup(dir + "/missing.cfg", backup));
  EXPECT_EQ(errno, ENOENT);
  // Held in an optional so that reset can end the fault at a chosen point, before the checks.
  std::optional<zel::WriteFaults::Scope> faults(
      std::in_place, zel::WriteFaults{.write = [&](const std::string& path) { return path == file + ".bak" ? ENOSPC : 0; }});
  errno = 0;
  const bool kept = CFileUtility::keepBackup(file, backup);
  // errno is copied at once, because ending the fault or a gtest macro may change it.
  const int error = errno;
  faults.reset();
  EXPECT_FALSE(kept);
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(backup, "");
  EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
  EXPECT_EQ(ReadFile(file), "damaged");
}

}  // namespace
