// The order of the installation's flushes, and a restore that fails, seen
// through the recording shim: every folder made for a backup or a new file
// has its name flushed (its parent) before the rename that relies on it,
// and the journal's name (the program folder) before the first move; a
// rollback whose restore fails keeps the journal and the backup.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "FlushShim.h"
#include "TestSets.h"
#include "config/SetupRecord.h"
#include "testsupport/Environment.h"
#include "update/CUpdateWorker.h"
#include "update/FileOps.h"

namespace freshet {
namespace {

namespace fs = std::filesystem;
using namespace test;

// An installation (B and lib/X to replace) and a set that also brings
// sub/D, fetched into the download folder; the folders by their real
// paths, as the flushes name them.
struct Installation {
  std::string install;
  Files before;
  CUpdateWorker worker;

  void SetUp() {
    const std::string dir = fs::canonical(testsupport::CurrentTestDir()).string();
    install = dir + "/inst";
    const std::string source = dir + "/build";
    WriteTree(source, {{"B", "new b"}, {"lib/X", "new x"}, {"sub/D", "new d"}});
    CUpdateWorker maker;
    BuildSet(source, maker);
    WriteTree(install, {{"A", "a"}, {"B", "old b"}, {"lib/X", "old x"}});
    ASSERT_TRUE(WriteSetupFile(CSetupRecord(), install + "/Freshet.cfg"));
    before = InstalledTree(install);
    worker.SetInstallDir(install);
    ASSERT_TRUE(worker.LoadLocalConfig());
    const std::string dl = worker.GetDownloadDir();
    ASSERT_FALSE(dl.empty());
    fs::copy(source + "_z", dl, fs::copy_options::recursive);
    ASSERT_TRUE(worker.CompareWithServerConfig(dl + "/Freshet.cfg"));
  }
};

std::size_t Find(const std::vector<std::string>& events, const std::string& event, std::size_t from = 0) {
  for (std::size_t i = from; i < events.size(); ++i)
    if (events[i] == event) return i;
  return events.size();
}

std::string Joined(const std::vector<std::string>& events) {
  std::string text;
  for (const auto& e : events) text += e + "\n";
  return text;
}

TEST(Flushes, EveryNameAMoveReliesOnIsFlushedBeforeIt) {
  Installation s;
  s.SetUp();
  shim::StartRecording();
  const bool done = s.worker.InstallUpdate();
  const std::vector<std::string> events = shim::StopRecording();
  ASSERT_TRUE(done);
  const std::string all = Joined(events);
  const std::string staging = s.install + "/update/.staging/";
  // The moves into the folder: renames out of the staging folder.
  std::vector<std::size_t> moves;
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i].rfind("rename " + staging, 0) == 0) moves.push_back(i);
  ASSERT_EQ(moves.size(), 4u) << all;  // B, lib/X, sub/D, Freshet.cfg

  // The journal reaches its name, the program folder is flushed, and only
  // then does the first file move.
  std::size_t journal = events.size();
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i].rfind("rename " + s.install + "/.freshet-journal.", 0) == 0 &&
        events[i].size() > 0 && events[i].substr(events[i].rfind(' ') + 1) == s.install + "/.freshet-journal")
      journal = i;
  ASSERT_LT(journal, moves.front()) << all;
  EXPECT_LT(Find(events, "fsync " + s.install, journal), moves.front()) << all;

  // Each folder made in the backup folder or the program folder: its
  // parent is flushed before the next move.
  std::vector<std::string> made;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].rfind("mkdir " + s.install + "/", 0) != 0) continue;
    const std::string folder = events[i].substr(6);
    if (folder + "/" == staging || folder.rfind(staging, 0) == 0) continue;
    made.push_back(folder.substr(s.install.size() + 1));
    std::size_t next = events.size();
    for (std::size_t m : moves)
      if (m > i) {
        next = m;
        break;
      }
    EXPECT_LT(Find(events, "fsync " + fs::path(folder).parent_path().string(), i), next) << folder << "\n" << all;
  }
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"sub", "update/.backup", "update/.backup/lib"})) << all;
}

// A restore that fails (here the file system refuses the rename, as a
// busy or read-only one does): the recovery says so and keeps the journal
// and the backup, and a later start rolls back.
TEST(Flushes, ARestoreThatFailsKeepsTheJournalAndTheBackup) {
  Installation s;
  s.SetUp();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    s.worker.stepHook = [&](int, CUpdateWorker::InstallStep step) {
      if (step == CUpdateWorker::InstallStep::Moved && testsupport::ReadFile(s.install + "/B") == "new b")
        ::kill(::getpid(), SIGKILL);
    };
    s.worker.InstallUpdate();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  shim::FailRenamesTo(s.install + "/B", EBUSY);
  std::string note;
  EXPECT_FALSE(CUpdateWorker::RecoverInterruptedInstall(s.install, &note));
  shim::FailRenamesTo("", 0);
  EXPECT_TRUE(FileExists(s.install + "/.freshet-journal"));
  EXPECT_EQ(testsupport::ReadFile(s.install + "/update/.backup/B"), "old b");
  EXPECT_EQ(note, "Eine unterbrochene Installation von Merulin Service Pack (keines) wurde gefunden, konnte aber nicht "
                  "zurückgenommen werden: " +
                      s.install + "/B: die Datei wird gerade verwendet.\r\nDas Installationsprotokoll " + s.install +
                      "/.freshet-journal und die Sicherungen in " + s.install +
                      "/update/.backup bleiben erhalten; Freshet installiert nichts, bis die Rücknahme gelingt.");
  // The next start.
  EXPECT_TRUE(CUpdateWorker::RecoverInterruptedInstall(s.install, &note));
  EXPECT_EQ(InstalledTree(s.install), s.before);
  EXPECT_FALSE(FileExists(s.install + "/.freshet-journal"));
  EXPECT_FALSE(FileExists(s.install + "/update"));
}

}  // namespace
}  // namespace freshet
