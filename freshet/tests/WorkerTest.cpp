// The file work of an update: the fetch decision, the confinement of
// configuration paths, the staged installation with its rollback, the
// maintainer's sets and their signature.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "config/SetupRecord.h"
#include "TestSets.h"
#include "testsupport/Environment.h"
#include "transfer/ZFrameFile.h"
#include "update/CUpdateWorker.h"
#include "update/FileOps.h"
#include "update/SetSignature.h"

namespace freshet {
namespace {

namespace fs = std::filesystem;
using namespace test;

CFileRecord& Add(CFileListRecord& list, const std::string& path, int size, const std::string& crc) {
  CFileRecord& f = list.AddNew();
  f.SetPath(path);
  f.SetFileSize(size);
  f.SetCrc(crc);
  return f;
}

TEST(Worker, CompareKeepsChangedAndNewFiles) {
  const std::string dir = testsupport::CurrentTestDir();
  CSetupRecord server;
  Add(server.GetFiles(), "\\A", 10, "1a");
  Add(server.GetFiles(), "\\b", 20, "2bb");  // letter case of the path does not matter
  Add(server.GetFiles(), "\\D", 40, "4d");
  ASSERT_TRUE(WriteSetupFile(server, dir + "/server.cfg"));
  CUpdateWorker worker;
  CFileListRecord& mine = worker.Config().GetFiles();
  Add(mine, "\\A", 10, "1a");
  Add(mine, "\\B", 20, "2b");
  Add(mine, "\\E", 30, "3e");
  ASSERT_TRUE(worker.CompareWithServerConfig(dir + "/server.cfg"));
  ASSERT_EQ(mine.GetCount(), 2);
  EXPECT_EQ(mine.At(0).GetPath(), "\\B");
  EXPECT_EQ(mine.At(0).GetCrc(), "2bb");
  EXPECT_EQ(mine.At(1).GetPath(), "\\D");
  EXPECT_FALSE(worker.CompareWithServerConfig(dir + "/missing.cfg"));
  EXPECT_EQ(mine.GetCount(), 2);
}

TEST(Worker, ConfigurationPathsAreConfined) {
  struct Case {
    const char* path;
    const char* rel;  // null: refused
  } cases[] = {
      {"\\bin\\a.dll", "bin/a.dll"}, {"\\a", "a"},        {"\\a/b", "a/b"},
      {"\\..\\x", nullptr},         {"\\a\\..\\..\\x", nullptr}, {"C:\\x", nullptr},
      {"\\\\host\\x", nullptr},     {"/etc/passwd", nullptr},    {"\\a\\.\\b", nullptr},
      {"\\a\\\\b", nullptr},        {"\\", nullptr},             {"", nullptr},
      {"bin\\a", nullptr},          {"\\a\nb", nullptr},         {"\\a\\", nullptr},
  };
  for (const auto& c : cases) {
    const auto rel = RelativeConfigPath(c.path);
    if (c.rel)
      EXPECT_EQ(rel.value_or("<refused>"), c.rel) << c.path;
    else
      EXPECT_FALSE(rel.has_value()) << c.path;
  }
  // A fetched configuration with such a path is refused as a whole.
  const std::string dir = testsupport::CurrentTestDir();
  CSetupRecord server;
  Add(server.GetFiles(), "\\ok", 1, "1");
  Add(server.GetFiles(), "\\a\\..\\..\\x", 1, "1");
  ASSERT_TRUE(WriteSetupFile(server, dir + "/server.cfg"));
  CUpdateWorker worker;
  EXPECT_FALSE(worker.CompareWithServerConfig(dir + "/server.cfg"));
  EXPECT_EQ(worker.Config().GetFiles().GetCount(), 0);
}

TEST(Worker, AlreadyDownloadedNeedsASoundMatchingFile) {
  const std::string dir = testsupport::CurrentTestDir();
  testsupport::WriteFile(dir + "/a", "content");
  std::uint64_t raw = 0, packed = 0;
  std::uint32_t crc = 0;
  ASSERT_TRUE(CompressToFrames(dir + "/a", dir + "/a.z", raw, packed, crc));
  EXPECT_TRUE(CUpdateWorker::IsAlreadyDownloaded(dir + "/a.z", CrcToText(crc)));
  EXPECT_FALSE(CUpdateWorker::IsAlreadyDownloaded(dir + "/a.z", CrcToText(crc + 1)));
  testsupport::WriteFile(dir + "/broken.z", "junk");
  EXPECT_FALSE(CUpdateWorker::IsAlreadyDownloaded(dir + "/broken.z", "0"));
  EXPECT_FALSE(CUpdateWorker::IsAlreadyDownloaded(dir + "/none.z", "0"));
}

TEST(FileOps, DeleteDirectoryTreeRemovesLinksNotTheirTargets) {
  const std::string dir = testsupport::CurrentTestDir();
  WriteTree(dir + "/keep", {{"precious", "x"}});
  WriteTree(dir + "/gone", {{"sub/f", "y"}});
  fs::create_directory_symlink(dir + "/keep", dir + "/gone/link");
  fs::create_symlink(dir + "/keep/precious", dir + "/gone/sub/filelink");
  EXPECT_TRUE(DeleteDirectoryTree(dir + "/gone"));
  EXPECT_FALSE(FileExists(dir + "/gone"));
  EXPECT_EQ(testsupport::ReadFile(dir + "/keep/precious"), "x");
  EXPECT_FALSE(DeleteDirectoryTree(dir + "/gone"));
}

// An installation (A, B, E) and a set on the "server" (A, B changed, D),
// fetched into the download folder as the run would.
struct Staged {
  std::string install, source;
  Files before;
  CUpdateWorker worker;

  void SetUp(const Files& set = {{"A", "same"}, {"B", "new b"}, {"sub/D", "new d"}, {"userdata/u", "no"}},
             const Files& installedFiles = {{"A", "same"}, {"B", "old b"}, {"E", "e"}}) {
    const std::string dir = testsupport::CurrentTestDir();
    install = dir + "/inst";
    source = dir + "/build";
    WriteTree(source, set);
    CUpdateWorker maker;
    BuildSet(source, maker);
    WriteTree(install, installedFiles);
    CSetupRecord installed;
    Add(installed.GetFiles(), "\\A", 4, CrcToText(0));
    ASSERT_TRUE(WriteSetupFile(installed, install + "/Freshet.cfg"));
    before = ReadTree(install);
    worker.SetInstallDir(install);
    ASSERT_TRUE(worker.LoadLocalConfig());
    const std::string dl = worker.GetDownloadDir();
    ASSERT_FALSE(dl.empty());
    fs::copy(source + "_z", dl, fs::copy_options::recursive);
    ASSERT_TRUE(worker.CompareWithServerConfig(dl + "/Freshet.cfg"));
  }
};

TEST(Install, MovesTheListedFilesAndTheConfigurationLast) {
  Staged s;
  s.SetUp();
  ASSERT_EQ(s.worker.Config().GetFiles().GetCount(), 3);  // A's CRC text differs
  EXPECT_TRUE(s.worker.CheckDownloadedFiles());
  std::vector<int> moves;
  s.worker.moveHook = [&](int k) {
    moves.push_back(k);
    return true;
  };
  ASSERT_TRUE(s.worker.InstallUpdate());
  EXPECT_EQ(moves.size(), 4u);
  Files after = ReadTree(s.install);
  EXPECT_EQ(after["A"], "same");
  EXPECT_EQ(after["B"], "new b");
  EXPECT_EQ(after["sub/D"], "new d");
  EXPECT_EQ(after["E"], "e");
  EXPECT_EQ(after["Freshet.cfg"], testsupport::ReadFile(s.source + "/Freshet.cfg"));
  EXPECT_EQ(after.count("userdata/u"), 0u);
  EXPECT_FALSE(FileExists(s.install + "/.freshet-journal"));
  EXPECT_FALSE(FileExists(s.install + "/update/.staging"));
  EXPECT_FALSE(FileExists(s.install + "/update/.backup"));
}

TEST(Install, AFailedMoveRollsBack) {
  for (int k = 0; k < 4; ++k) {
    Staged s;
    s.SetUp();
    s.worker.moveHook = [k](int move) { return move != k; };
    EXPECT_FALSE(s.worker.InstallUpdate());
    EXPECT_EQ(InstalledTree(s.install), s.before) << "failing move " << k;
  }
}

TEST(Install, AKilledRunIsRolledBackAtTheNextStart) {
  for (int k = 0; k < 4; ++k) {
    Staged s;
    s.SetUp();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      s.worker.moveHook = [k](int move) {
        if (move == k) ::kill(::getpid(), SIGKILL);
        return true;
      };
      s.worker.InstallUpdate();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(FileExists(s.install + "/.freshet-journal"));
    EXPECT_TRUE(CUpdateWorker::RecoverInterruptedInstall(s.install));
    EXPECT_EQ(InstalledTree(s.install), s.before) << "killed at move " << k;
  }
}

// The process ended at every step of every move, and after the commit:
// each name the installation had stays filled (old or new file), the next
// start rolls back to the old files byte for byte and clears the staging
// and backup folders; after the commit it keeps the new ones.
TEST(Install, EveryStopLeavesEveryNameFilledAndTheNextStartRollsBack) {
  using Step = CUpdateWorker::InstallStep;
  struct Stop {
    int move;
    Step step;
  };
  std::vector<Stop> stops;
  for (int k = 0; k < 4; ++k)
    for (Step step : {Step::Backup, Step::Rename, Step::Moved}) stops.push_back({k, step});
  stops.push_back({4, Step::Committed});
  for (const Stop& stop : stops) {
    const std::string at = "move " + std::to_string(stop.move) + " step " + std::to_string(int(stop.step));
    Staged s;
    s.SetUp();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      s.worker.stepHook = [stop](int move, Step step) {
        if (move == stop.move && step == stop.step) ::kill(::getpid(), SIGKILL);
      };
      s.worker.InstallUpdate();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << at;
    const Files stopped = InstalledTree(s.install);
    for (const auto& [name, bytes] : s.before) EXPECT_EQ(stopped.count(name), 1u) << name << " missing at " << at;
    EXPECT_TRUE(CUpdateWorker::RecoverInterruptedInstall(s.install));
    if (stop.step == Step::Committed) {
      EXPECT_EQ(InstalledTree(s.install).at("B"), "new b");
    } else {
      EXPECT_EQ(InstalledTree(s.install), s.before) << at;
    }
    EXPECT_FALSE(FileExists(s.install + "/.freshet-journal")) << at;
    EXPECT_FALSE(FileExists(s.install + "/update/.staging")) << at;
    EXPECT_FALSE(FileExists(s.install + "/update/.backup")) << at;
  }
}

// Killed after the set's "Freshet.ex_" was moved in, and Merulin's start
// then put it over "Freshet" (as a Merulin does that finds no journal): the
// rollback restores "Freshet" too, so that the updater fits the old files.
TEST(Install, AStopAfterTheUpdatersDeliveryIsRolledBackWithTheUpdater) {
  Staged s;
  s.SetUp({{"B", "new b"}, {"Freshet", "#!/bin/sh\necho new updater\n"}},
          {{"A", "same"}, {"B", "old b"}, {"Freshet", "#!/bin/sh\necho old updater\n"}});
  const std::string delivered = s.install + "/Freshet.ex_";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    s.worker.stepHook = [&](int, CUpdateWorker::InstallStep step) {
      if (step == CUpdateWorker::InstallStep::Moved && FileExists(delivered)) ::kill(::getpid(), SIGKILL);
    };
    s.worker.InstallUpdate();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(testsupport::ReadFile(delivered), "#!/bin/sh\necho new updater\n");
  // Merulin's swap: the delivery renamed over the updater.
  ASSERT_EQ(std::rename(delivered.c_str(), (s.install + "/Freshet").c_str()), 0);
  std::string note;
  EXPECT_TRUE(CUpdateWorker::RecoverInterruptedInstall(s.install, &note));
  EXPECT_EQ(InstalledTree(s.install), s.before);
  EXPECT_EQ(note, "Eine unterbrochene Installation von Merulin Service Pack (keines) wurde gefunden und zurückgenommen.");
}

// A journal planted beside links in a folder that others may write: the
// recovery moves and removes nothing outside the folder, brings nothing
// from outside into it, and keeps the journal.
TEST(Recovery, AJournalNamingAPathThroughALinkChangesNothing) {
  struct Case {
    const char* name;
    const char* journal;
    std::function<void(const std::string& install, const std::string& outside)> plant;
  };
  const Case cases[] = {
      {"a new file behind a linked folder", "N sub/victim\n",
       [](const std::string& install, const std::string& outside) {
         fs::create_directory_symlink(outside, install + "/sub");
       }},
      {"a backup into a linked folder", "B sub/planted\n",
       [](const std::string& install, const std::string& outside) {
         fs::create_directory_symlink(outside, install + "/sub");
         WriteTree(install + "/update/.backup", {{"sub/planted", "planted"}});
       }},
      {"a backup from a linked folder", "B sub/victim\n",
       [](const std::string& install, const std::string& outside) {
         fs::create_directories(install + "/update/.backup");
         fs::create_directories(install + "/sub");
         fs::create_directory_symlink(outside, install + "/update/.backup/sub");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = testsupport::CurrentTestDir() + "/" + c.name;
    const std::string install = dir + "/inst", outside = dir + "/outside";
    WriteTree(install, {{"A", "a"}, {".freshet-journal", c.journal}});
    WriteTree(outside, {{"victim", "not the updater's"}});
    c.plant(install, outside);
    const Files before = ReadTree(install);
    std::string note;
    EXPECT_FALSE(CUpdateWorker::RecoverInterruptedInstall(install, &note));
    EXPECT_EQ(ReadTree(outside), (Files{{"victim", "not the updater's"}}));
    EXPECT_EQ(ReadTree(install), before);
    EXPECT_EQ(note.rfind("Eine unterbrochene Installation wurde gefunden, konnte aber nicht zurückgenommen werden: ", 0), 0u)
        << note;
    EXPECT_NE(note.find("ist ein symbolischer Link"), std::string::npos) << note;
  }
}

// A file new in a set gets the mode its kind needs (a program can be
// started); a replaced one keeps the mode it had.
TEST(Install, ANewProgramCanBeStarted) {
  const std::string elf = testsupport::ReadFile("/bin/true");
  const std::string library = testsupport::ReadFile("/usr/lib/x86_64-linux-gnu/libz.so.1");
  ASSERT_FALSE(elf.empty());
  ASSERT_FALSE(library.empty());
  Staged s;
  s.SetUp({{"tool", elf}, {"run.sh", "#!/bin/sh\nexit 0\n"}, {"libx.so", library}, {"text.txt", "t"},
           {"B", "new b"}},
          {{"A", "same"}, {"B", "old b"}});
  ::chmod((s.install + "/B").c_str(), 0600);
  ASSERT_TRUE(s.worker.InstallUpdate());
  const struct {
    const char* name;
    mode_t mode;
  } expected[] = {{"tool", 0755}, {"run.sh", 0755}, {"libx.so", 0644}, {"text.txt", 0644}, {"B", 0600}};
  for (const auto& e : expected) {
    struct stat st {};
    ASSERT_EQ(::stat((s.install + "/" + e.name).c_str(), &st), 0) << e.name;
    EXPECT_EQ(st.st_mode & 07777, e.mode) << e.name;
  }
  EXPECT_EQ(::access((s.install + "/run.sh").c_str(), X_OK), 0);
}

// A set that carries files named as the installation's lock or journal
// (built from an installed folder) leaves both alone: a new lock file would
// end the lock in the middle of the run.
TEST(Install, TheLockAndTheJournalAreNotASetsFiles) {
  Staged s;
  s.SetUp({{"B", "new b"}, {".freshet-lock", "12345\n"}, {".freshet-journal", "N E\n"}});
  ASSERT_TRUE(s.worker.InstallUpdate());
  const Files after = ReadTree(s.install);
  EXPECT_EQ(after.at(".freshet-lock"), std::to_string(::getpid()) + "\n");
  EXPECT_EQ(after.count(".freshet-journal"), 0u);
  EXPECT_EQ(after.at("B"), "new b");
  EXPECT_EQ(after.at("E"), "e");
}

// What a stopped run left is cleared at the next start: a journal's
// temporary, and downloads that no journal needs; only downloads a run
// kept for the next one (its connection was lost) stay.
TEST(Recovery, TheStartClearsWhatAStoppedRunLeft) {
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept for the next run" : "left by a kill");
    const std::string install = testsupport::CurrentTestDir() + (kept ? "/kept" : "/killed");
    WriteTree(install, {{"A", "a"},
                        {".freshet-journal.Xy12Zq", "N A\n"},
                        {"update/A.z", "fetched"},
                        {"update/.staging/A", "unpacked"}});
    if (kept) WriteTree(install, {{"update/.resume", ""}});
    EXPECT_TRUE(CUpdateWorker::RecoverInterruptedInstall(install));
    Files expected{{"A", "a"}};
    if (kept) expected.insert({{"update/A.z", "fetched"}, {"update/.resume", ""}});
    EXPECT_EQ(ReadTree(install), expected);
  }
}

// A second installation into a folder while a first one moves its files:
// the second changes nothing and the first completes.
TEST(Install, ASecondInstallationWaitsForNone) {
  Staged s;
  s.SetUp();
  int reached[2], goOn[2];
  ASSERT_EQ(::pipe(reached), 0);
  ASSERT_EQ(::pipe(goOn), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    s.worker.stepHook = [&](int move, CUpdateWorker::InstallStep step) {
      if (move != 2 || step != CUpdateWorker::InstallStep::Backup) return;
      char c = 1;
      if (::write(reached[1], &c, 1) != 1 || ::read(goOn[0], &c, 1) != 1) ::_exit(3);
    };
    ::_exit(s.worker.InstallUpdate() ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(reached[0], &c, 1), 1);
  const Files midway = ReadTree(s.install);
  CUpdateWorker second;
  second.SetInstallDir(s.install);
  ASSERT_TRUE(second.LoadLocalConfig());
  ASSERT_TRUE(second.CompareWithServerConfig(s.install + "/update/Freshet.cfg"));
  EXPECT_FALSE(second.InstallUpdate());
  EXPECT_EQ(ReadTree(s.install), midway);
  EXPECT_EQ(second.FailureReason(), "Im Ordner " + s.install + " installiert gerade ein anderes Freshet (Prozess " +
                                        std::to_string(first) +
                                        ").\r\nWarten Sie, bis es beendet ist, und starten Sie Freshet dann erneut.");
  ASSERT_EQ(::write(goOn[1], &c, 1), 1);
  int status = 0;
  ::waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const Files after = InstalledTree(s.install);
  EXPECT_EQ(after.at("B"), "new b");
  EXPECT_EQ(after.at("sub/D"), "new d");
  EXPECT_EQ(after.count(".freshet-journal"), 0u);
  for (int fd : {reached[0], reached[1], goOn[0], goOn[1]}) ::close(fd);
}

TEST(Install, AFlippedByteFailsTheCheck) {
  Staged s;
  s.SetUp();
  const std::string z = s.install + "/update/B.z";
  std::string bytes = testsupport::ReadFile(z);
  bytes[6] ^= 0x10;
  testsupport::WriteFile(z, bytes);
  EXPECT_FALSE(s.worker.CheckDownloadedFiles());
  EXPECT_FALSE(s.worker.InstallUpdate());
  Files after = ReadTree(s.install);
  EXPECT_EQ(after["B"], "old b");
}

TEST(Maintainer, BuildsReproducibleSets) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string source = dir + "/build";
  WriteTree(source, {{"A", "a"},
                     {"bin/x.so", std::string(40000, 'x')},
                     {"Freshet", "program"},
                     {"Freshet.cfg", "old"},
                     {"UserData/u", "u"},
                     {"bin/myuserdata/v", "v"}});
  CUpdateWorker first;
  BuildSet(source, first);
  const Files set1 = ReadTree(source + "_z");
  // No unlisted, unsigned copy of the updater beside its transfer file.
  EXPECT_EQ(set1.count("Freshet.ex_"), 0u);
  EXPECT_EQ(set1.count("bin/x.so.z"), 1u);
  EXPECT_EQ(set1.count("UserData/u.z"), 0u);
  EXPECT_EQ(set1.count("bin/myuserdata/v.z"), 0u);
  // The updater is listed as its delivery "Freshet.ex_", so that a run
  // fetches it with the signature's check like every file.
  EXPECT_EQ(set1.count("Freshet.ex_.z"), 1u);
  const CFileListRecord& files = first.Config().GetFiles();
  ASSERT_EQ(files.GetCount(), 3);
  EXPECT_EQ(files.At(0).GetPath(), "\\A");
  EXPECT_EQ(files.At(1).GetPath(), "\\Freshet.ex_");
  EXPECT_EQ(files.At(1).GetFileSize(), 7);
  EXPECT_EQ(files.At(2).GetPath(), "\\bin\\x.so");
  EXPECT_EQ(files.At(2).GetFileSize(), 40000);
  EXPECT_TRUE(CUpdateWorker::CheckFramesInFolder(source + "_z"));
  CUpdateWorker second;
  BuildSet(source, second);
  EXPECT_EQ(ReadTree(source + "_z"), set1);

  // The check report, last entry first.
  testsupport::WriteFile(source + "/A", "changed");
  EXPECT_EQ(first.CheckSetup(), source + "/bin/x.so\tOK.\n" + source + "/Freshet\tOK.\n" + source +
                                    "/A\t--------------   CRC failed -----------\n");
  fs::remove(source + "/A");
  const std::string report = first.CheckSetup();
  EXPECT_EQ(report.substr(report.rfind('\n', report.size() - 2) + 1), source + "/A\tnot found.\n");
}

// A set built from a program folder that Freshet has run in (as the
// maintainer may build from an installed copy) holds the program's files
// and nothing of the folder's own: not the run log, the key, a delivery
// not yet put in place, the downloads, the journal, the lock or the
// temporaries of saves; a file of such a name below a sub-folder is the
// program's. Nor can such a file be added to a set.
TEST(Maintainer, ASetHoldsTheProgramsFilesAndNothingOfTheFoldersOwn) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string source = dir + "/build";
  WriteTree(source, {{"A", "a"},
                     {"Freshet", "program"},
                     {"docs/Freshet.log", "a product's file"},
                     {"Freshet.log", "Start = 01.01.2026\r\n"},
                     {"Freshet.log.Ab12Cd", "log"},
                     {"Freshet.pub", "key"},
                     {"Freshet.ex_", "stale updater"},
                     {"Freshet.cfg.q9W2eR", "cfg"},
                     {".freshet-journal", "B A\n"},
                     {".freshet-journal.x1Y2z3", "B A\n"},
                     {".freshet-lock", ""},
                     {".freshet-probe-Zz9Yy8", ""},
                     {"update/A.z", "download"},
                     {"update/.staging/A", "staged"},
                     {"update/.backup/A", "backup"}});
  WriteTree(source + "_z", {{"Freshet.ex_", "raw copy of an earlier build"}});
  CUpdateWorker worker;
  BuildSet(source, worker);
  std::vector<std::string> listed;
  const CFileListRecord& files = worker.Config().GetFiles();
  for (int i = 0; i < files.GetCount(); ++i) listed.push_back(files.At(i).GetPath());
  EXPECT_EQ(listed, (std::vector<std::string>{"\\A", "\\Freshet.ex_", "\\docs\\Freshet.log"}));
  Files set;
  for (const auto& [name, bytes] : ReadTree(source + "_z")) set[name] = "";
  EXPECT_EQ(set, (Files{{"A.z", ""}, {"Freshet.cfg", ""}, {"Freshet.ex_.z", ""}, {"docs/Freshet.log.z", ""}}));
  std::vector<std::string> messages;
  worker.onMessage = [&](const std::string& m) { messages.push_back(m); };
  for (const char* own : {"Freshet.log", "Freshet.pub", "update/A.z", ".freshet-lock"}) {
    EXPECT_FALSE(worker.AddFileToSetup(source + "/" + own)) << own;
    EXPECT_EQ(messages.back(), "Die Datei " + source + "/" + own +
                                   " gehört Freshet selbst (Protokoll, Schlüssel, Downloads oder Zwischendateien) "
                                   "und kommt in kein Setup.");
  }
  EXPECT_EQ(files.GetCount(), 3);
  // A set that lists such a file is not compared, let alone installed.
  CSetupRecord server;
  server.GetFiles().AddNew().SetPath("\\Freshet.log");
  ASSERT_TRUE(WriteSetupFile(server, dir + "/server.cfg"));
  EXPECT_EQ(ListedUpdaterRunFile(server), "\\Freshet.log");
  EXPECT_FALSE(worker.CompareWithServerConfig(dir + "/server.cfg"));
  EXPECT_EQ(files.GetCount(), 3);
}

TEST(Maintainer, AddFileToSetup) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string source = dir + "/build";
  WriteTree(source, {{"A", "a"}, {"sub/B", "b"}});
  WriteTree(dir, {{"outside", "o"}});
  CUpdateWorker worker;
  BuildSet(source, worker);
  std::vector<std::string> messages;
  worker.onMessage = [&](const std::string& m) { messages.push_back(m); };
  for (const std::string& bad : {dir + "/outside", source + "/../outside", source + "x/A",
                                 dir + "/BUILD/A"}) {
    EXPECT_FALSE(worker.AddFileToSetup(bad)) << bad;
    EXPECT_EQ(messages.back(), "Die einzufügende Datei muss im angegebenen Programmordner stehen");
  }
  worker.onQuestion = [](const std::string&) { return true; };
  testsupport::WriteFile(source + "/A", "newer");
  ASSERT_TRUE(worker.AddFileToSetup(source + "/A"));
  const CFileListRecord& files = worker.Config().GetFiles();
  ASSERT_EQ(files.GetCount(), 2);
  EXPECT_EQ(files.At(1).GetPath(), "\\A");  // replaced, now last
  EXPECT_EQ(files.At(1).GetFileSize(), 5);
}

TEST(Maintainer, PathsTheFormatCannotCarryAreRefused) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string source = dir + "/build";
  WriteTree(source, {{"a<b", "x"}});
  CUpdateWorker worker;
  worker.SetInstallDir(source);
  worker.SetDownloadDir(source + "_z");
  std::string message;
  worker.onMessage = [&](const std::string& m) { message = m; };
  EXPECT_FALSE(worker.DeepCheckDirectory("", source));
  EXPECT_NE(message.find(source + "/a<b"), std::string::npos);
}

TEST(Signature, VerifiesTheSetAndRefusesEveryAlteration) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string source = dir + "/build";
  WriteTree(source, {{"A", "a"}, {"bin/B", "b"}});
  CUpdateWorker worker;
  BuildSet(source, worker);
  ASSERT_TRUE(GenerateSigningKeys(dir + "/secret", dir + "/public"));
  ASSERT_TRUE(GenerateSigningKeys(dir + "/other", dir + "/otherpublic"));
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/secret").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  std::string error;
  const std::string set = source + "_z";
  ASSERT_TRUE(SignSet(set, worker.Config(), dir + "/secret", error)) << error;
  SetSignature sig;
  ASSERT_TRUE(sig.Load(set + "/Freshet.sig", dir + "/public", error)) << error;
  EXPECT_TRUE(sig.Matches("Freshet.cfg", set + "/Freshet.cfg"));
  EXPECT_TRUE(sig.Matches("\\bin\\B.z", set + "/bin/B.z"));
  EXPECT_FALSE(sig.Matches("\\bin\\B.z", set + "/A.z"));
  EXPECT_FALSE(sig.Matches("\\C.z", set + "/A.z"));
  // Another key: the set names the key it was signed with.
  EXPECT_FALSE(sig.Load(set + "/Freshet.sig", dir + "/otherpublic", error));
  EXPECT_EQ(error, "other key");
  EXPECT_EQ(sig.SignerKey() + "\n", testsupport::ReadFile(dir + "/public"));
  EXPECT_FALSE(sig.Lists("Freshet.pub"));
  // A changed line.
  std::string text = testsupport::ReadFile(set + "/Freshet.sig");
  std::string altered = text;
  altered[20] = altered[20] == 'a' ? 'b' : 'a';
  testsupport::WriteFile(dir + "/altered.sig", altered);
  EXPECT_FALSE(sig.Load(dir + "/altered.sig", dir + "/public", error));
  EXPECT_EQ(error, "bad signature");
  EXPECT_FALSE(sig.Load(dir + "/altered.sig", dir + "/otherpublic", error));
  EXPECT_EQ(error, "bad signature");
  // A removed signature.
  EXPECT_FALSE(sig.Load(dir + "/none.sig", dir + "/public", error));
  EXPECT_EQ(error, "unsigned");
  // A set with a path the updater refuses is not signed; the old
  // signature stays.
  worker.Config().GetFiles().AddNew().SetPath("\\..\\x");
  EXPECT_FALSE(SignSet(set, worker.Config(), dir + "/secret", error));
  EXPECT_EQ(error, "der Pfad \\..\\x ist nicht zulässig");
  EXPECT_EQ(testsupport::ReadFile(set + "/Freshet.sig"), text);
}

}  // namespace
}  // namespace freshet
