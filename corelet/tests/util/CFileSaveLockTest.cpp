// The save lock two programs take around a save of one file: the other
// process waits while one holds it, and gets it once that one has let go;
// held too long, the waiter gives up; nothing of it is left afterwards;
// its name fits beside a file of any name.
#include "corelet/CFileSaveLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>

#include "testsupport/Environment.h"

namespace fs = std::filesystem;

namespace {

class SaveLock : public ::testing::Test {
 protected:
  void TearDown() override {
    zel::CFileSaveLock::timeout() = std::chrono::seconds(10);
    zel::CFileSaveLock::waiting() = nullptr;
  }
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
      zel::CFileSaveLock::timeout() = std::chrono::milliseconds(letGo ? 10000 : 200);
      zel::CFileSaveLock::waiting() = [&](const std::string&) { (void)!::write(tell[1], "w", 1); };
      int code = 12;
      {
        const zel::CFileSaveLock lock(file);
        code = lock.held() ? 10 : lock.state() == zel::CFileSaveLock::State::Busy ? 11 : code;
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

// Where no lock file can be made (its folder is missing) the lock is
// Unavailable with the reason, at once; the lock file a program that
// ended left behind is taken at once; a link to the file shares the
// file's lock beside the file it leads to.
TEST_F(SaveLock, AMissingFolderIsUnavailableALeftOverFileIsTakenALinkSharesTheLock) {
  const std::string dir = testsupport::CurrentTestDir();
  zel::CFileSaveLock::timeout() = std::chrono::milliseconds(100);
  ASSERT_TRUE(testsupport::WriteFile(dir + "/.Alt.cfg.lock", ""));
  {
    const zel::CFileSaveLock leftOver(dir + "/Alt.cfg");
    EXPECT_TRUE(leftOver.held());
  }
  EXPECT_FALSE(fs::exists(dir + "/.Alt.cfg.lock"));
  const zel::CFileSaveLock none(dir + "/fehlt/Daten.cfg");
  EXPECT_EQ(none.state(), zel::CFileSaveLock::State::Unavailable);
  EXPECT_EQ(none.error(), ENOENT);
  fs::create_directory(dir + "/echt");
  ASSERT_TRUE(testsupport::WriteFile(dir + "/echt/Daten.cfg", "x"));
  fs::create_symlink(dir + "/echt/Daten.cfg", dir + "/Verweis.cfg");
  const zel::CFileSaveLock byLink(dir + "/Verweis.cfg");
  ASSERT_TRUE(byLink.held());
  EXPECT_EQ(byLink.lockFile(), dir + "/echt/.Daten.cfg.lock");
  const zel::CFileSaveLock direct(dir + "/echt/Daten.cfg");
  EXPECT_EQ(direct.state(), zel::CFileSaveLock::State::Busy);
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
