// The update run against the tests' FTP server: sets built and signed by the
// maintainer code, fetched, checked, installed and registered; connection
// modes, refusals and stopping.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <regex>
#include <thread>

#include "TestSets.h"
#include "config/SetupRecord.h"
#include "registry/registry.h"
#include "testsupport/Environment.h"
#include "transfer/ZFrameFile.h"
#include "update/CUpdateWorker.h"
#include "update/SetSignature.h"
#include "update/Startup.h"
#include "update/UpdateRun.h"

namespace freshet {
namespace {

namespace fs = std::filesystem;
using namespace test;


class Recorder : public RunReporter {
 public:
  void Status(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex);
    statuses.push_back(text);
  }
  void EnableNext() override { nextEnabled = true; }
  void DisableCancel() override { cancelDisabled = true; }
  void Progress(std::int64_t done, std::int64_t total) override {
    std::lock_guard<std::mutex> lock(mutex);
    progress.emplace_back(done, total);
  }
  void NoConnectionHint(const std::string& server) override {
    ++hints;
    hintServer = server;
  }
  bool AskYesNo(const std::string&) override { return false; }
  bool AskRetry(const std::string& text) override {
    retryQuestions.push_back(text);
    return retry ? retry(text) : false;
  }
  std::optional<std::string> AskPassword(const std::string&, const std::string&) override {
    ++passwordQuestions;
    return password;
  }
  void Message(const std::string& text) override { messages.push_back(text); }

  std::string Last() {
    std::lock_guard<std::mutex> lock(mutex);
    return statuses.empty() ? "" : statuses.back();
  }
  std::size_t ProgressCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return progress.size();
  }

  std::mutex mutex;
  std::vector<std::string> statuses;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  std::vector<std::string> messages;
  std::atomic<bool> nextEnabled{false}, cancelDisabled{false};
  int hints = 0, passwordQuestions = 0;
  std::string hintServer;
  std::optional<std::string> password;
  std::function<bool(const std::string&)> retry;  // the answer to "Wiederholen"/"Abbrechen"
  std::vector<std::string> retryQuestions;
};

// An installation (A, B, E) in the build tree (regsvr loads libraries from
// there only) and a signed server set (A, B changed, D = the test server
// library) built from a source folder.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base = testsupport::BinaryDir() + "/tests/freshet-run/" + info->test_suite_name() + "." +
           info->name();
    fs::remove_all(base);
    install = base + "/inst";
    source = base + "/root/Merulin3";  // the set: root/Merulin3_z
    server = source + "_z";
    library = testsupport::ReadFile(HM_TESTSERVER_PATH);
    ASSERT_FALSE(library.empty());
    WriteTree(source, {{"A", "same"}, {"B", "new b"}, {"libhm_testserver.so", library}});
    WriteTree(install, {{"A", "same"}, {"B", "old b"}, {"E", "e"}});
    CUpdateWorker maker;
    BuildSet(source, maker);
    CSetupRecord installed;
    for (const char* p : {"\\A", "\\B", "\\E"}) {
      CFileRecord& f = installed.GetFiles().AddNew();
      f.SetPath(p);
      std::uint32_t crc = 0;
      FileCrc32(install + "/" + (p + 1), crc);
      f.SetCrc(CrcToText(crc));
      f.SetFileSize(static_cast<int>(fs::file_size(install + "/" + (p + 1))));
    }
    ASSERT_TRUE(WriteSetupFile(installed, install + "/Freshet.cfg"));
    before = InstalledTree(install);
    ASSERT_TRUE(GenerateSigningKeys(base + "/secret.key", base + "/Freshet.pub"));
    Sign(maker.Config());
    // The password comes from the user's netrc.
    netrc = base + "/home/.netrc";
    WriteTree(base + "/home", {{".netrc", std::string("machine 127.0.0.1 login ") + kUser +
                                              " password " + kPassword + "\n"}});
    fs::permissions(netrc, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(base + "/program");
    worker.SetInstallDir(install);
    worker.SetRemoteFolder("/Merulin3_z");
    ASSERT_TRUE(worker.LoadLocalConfig());
  }

  void TearDown() override {
    if (!HasFailure()) fs::remove_all(base);
  }

  void Sign(const CSetupRecord& record) {
    std::string error;
    ASSERT_TRUE(SignSet(server, record, base + "/secret.key", error)) << error;
  }

  // Serves the set under /Merulin3_z.
  std::unique_ptr<FtpServer> Serve(FtpServer::Options options = {}) {
    return std::make_unique<FtpServer>(base + "/root", kUser, kPassword, options);
  }

  RunOptions Options(int port) {
    RunOptions o;
    o.ftp.host = "127.0.0.1";
    o.ftp.port = port;
    o.ftp.user = kUser;
    o.ftp.netrcPath = netrc;
    o.ftp.proxyType = 1;
    o.logFolder = base + "/program";
    o.publicKeyPath = base + "/Freshet.pub";
    o.regsvrPath = testsupport::BinaryDir() + "/stage/regsvr";
    o.copyPause = std::chrono::milliseconds(0);
    return o;
  }

  void RunWith(const RunOptions& options) {
    UpdateRun run({&worker}, options, recorder);
    run.Run();
    connected = run.Connected();
    checked = run.Checked();
    installed = run.Installed();
    nothingBecause = run.NothingInstalledBecause();
    if (getenv("FRESHET_TRACE"))
      for (const auto& s : recorder.statuses) std::fprintf(stderr, "status: %s\n", s.c_str());
  }

  std::string base, install, source, server, netrc, library;
  Files before;
  CUpdateWorker worker;
  Recorder recorder;
  bool connected = false;
  bool checked = false;  // the run found the installation current at its end
  std::vector<std::string> installed;
  std::string nothingBecause;
  std::string RunLog() const { return testsupport::ReadFile(base + "/program/Freshet.log"); }
};

TEST_F(RunTest, FetchesInstallsAndRegistersTheChangedFiles) {
  auto ftp = Serve();
  registry::Registry& reg = registry::Registry::Default();
  EXPECT_FALSE(reg.KeyExists(registry::Hive::ClassesRoot, "HmTest.Counter.1"));
  RunWith(Options(ftp->port()));
  EXPECT_TRUE(connected);
  EXPECT_TRUE(checked);
  EXPECT_EQ(recorder.Last(), kSuccess);
  EXPECT_TRUE(recorder.nextEnabled);
  EXPECT_EQ(recorder.passwordQuestions, 0);
  Files after = InstalledTree(install);
  EXPECT_EQ(after["A"], "same");
  EXPECT_EQ(after["B"], "new b");
  EXPECT_EQ(after["E"], "e");
  EXPECT_TRUE(after["libhm_testserver.so"] == library);
  EXPECT_EQ(after["Freshet.cfg"], testsupport::ReadFile(server + "/Freshet.cfg"));
  EXPECT_TRUE(reg.KeyExists(registry::Hive::ClassesRoot, "HmTest.Counter.1"));
  // Only B and the library were fetched.
  const std::string log = ftp->Log();
  EXPECT_NE(log.find("RETR B.z"), std::string::npos);
  EXPECT_NE(log.find("RETR libhm_testserver.so.z"), std::string::npos);
  EXPECT_EQ(log.find("RETR A.z"), std::string::npos);
  // Active mode where the server allows it.
  EXPECT_NE(log.find("EPRT"), std::string::npos);
  EXPECT_EQ(log.find("PASV"), std::string::npos);
  EXPECT_EQ(log.find("EPSV"), std::string::npos);
  // The run log: the server, the folder, the service packs, the signature
  // and each file installed; no password anywhere.
  const std::string runLog = RunLog();
  EXPECT_EQ(runLog.rfind("Start = ", 0), 0u);
  for (const std::string& line :
       {"Server = 127.0.0.1:" + std::to_string(ftp->port()), "Ordner = " + install,
        std::string("Vorhanden:  Service Pack (keines)"), std::string("Angeboten: Merulin Service Pack (keines)"),
        std::string("Signatur: gültig (Freshet.cfg)"), std::string("Signatur: gültig (2 Dateien)"),
        std::string("Installiert: \\B"), std::string("Installiert: \\libhm_testserver.so"),
        std::string("INTERNET_OPTION_CONNECT_TIMEOUT = 30000"),
        "Registriert mit " + testsupport::BinaryDir() + "/stage/regsvr"})
    EXPECT_NE(runLog.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << runLog;
  EXPECT_EQ(runLog.find("Installiert: \\A"), std::string::npos);
  EXPECT_NE(runLog.find("\r\nEnde = "), std::string::npos);
  EXPECT_EQ(installed, std::vector<std::string>{"Merulin"});
  // Nothing of the run is left in the folder: the downloads, the staging
  // and the backup are gone.
  EXPECT_FALSE(fs::exists(install + "/update"));
  for (const auto& s : recorder.statuses) EXPECT_EQ(s.find(kPassword), std::string::npos);
  EXPECT_EQ(runLog.find(kPassword), std::string::npos);
}

TEST_F(RunTest, ARefusingServerShowsTenDotsThenPassiveModeWorks) {
  auto ftp = Serve({.refuseActive = true});
  RunWith(Options(ftp->port()));
  EXPECT_TRUE(connected);
  EXPECT_EQ(recorder.Last(), kSuccess);
  const std::string dots = "Stelle Verbindung zum Freshet Server her ...";
  EXPECT_NE(std::find(recorder.statuses.begin(), recorder.statuses.end(), dots + ".........."),
            recorder.statuses.end());
  EXPECT_NE(ftp->Log().find("EPSV"), std::string::npos);
  EXPECT_EQ(InstalledTree(install)["B"], "new b");
}

TEST_F(RunTest, AClosedPortGivesTheHintWithoutAPassiveAttempt) {
  RunWith(Options(ClosedPort()));
  EXPECT_FALSE(connected);
  EXPECT_FALSE(checked);  // an unreachable server checked nothing
  EXPECT_EQ(recorder.hints, 1);
  // The hint names the server and port tried.
  EXPECT_EQ(recorder.hintServer.rfind("127.0.0.1:", 0), 0u) << recorder.hintServer;
  EXPECT_EQ(nothingBecause, "Der Server " + recorder.hintServer + " war nicht erreichbar.");
  EXPECT_EQ(recorder.Last(), "Der Server ist nicht erreichbar. Freshet wurde abgebrochen");
  for (const auto& s : recorder.statuses) EXPECT_EQ(s.find("...."), std::string::npos) << s;
  EXPECT_FALSE(recorder.nextEnabled);
}

TEST_F(RunTest, ThePasswordIsAskedWhenNetrcHasNoneOrIsReadableByOthers) {
  auto ftp = Serve();
  fs::permissions(netrc, fs::perms::others_read, fs::perm_options::add);
  recorder.password = kPassword;
  RunWith(Options(ftp->port()));
  EXPECT_EQ(recorder.passwordQuestions, 1);
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_NE(recorder.messages[0].find("für andere lesbar"), std::string::npos);
  EXPECT_EQ(recorder.Last(), kSuccess);
  EXPECT_EQ(testsupport::ReadFile(base + "/program/Freshet.log").find(kPassword), std::string::npos);
}

TEST_F(RunTest, AFlippedByteInstallsNothing) {
  std::string bytes = testsupport::ReadFile(server + "/B.z");
  bytes[6] ^= 0x04;
  testsupport::WriteFile(server + "/B.z", bytes);
  auto ftp = Serve();
  RunWith(Options(ftp->port()));
  EXPECT_TRUE(connected);
  EXPECT_FALSE(checked);
  // The file is named; nothing is installed, the finish page is told
  // why, the log holds the refusal, and the refused download is gone.
  const std::string refusal = "Die Datei \\B stimmt nicht mit der Signatur überein.\r\nFreshet wurde abgebrochen.";
  EXPECT_EQ(recorder.Last(), refusal);
  EXPECT_TRUE(recorder.nextEnabled);
  EXPECT_EQ(InstalledTree(install), before);
  EXPECT_TRUE(installed.empty());
  EXPECT_EQ(nothingBecause, "Die Datei \\B stimmt nicht mit der Signatur überein.");
  EXPECT_NE(RunLog().find("\r\nSignatur: abgelehnt (\\B stimmt nicht mit der Signatur überein)\r\n"), std::string::npos)
      << RunLog();
  EXPECT_FALSE(fs::exists(install + "/update"));
}

// A set whose transfer file is broken but signed as it is: the file is
// named as broken.
TEST_F(RunTest, ABrokenTransferFileIsNamed) {
  std::string bytes = testsupport::ReadFile(server + "/B.z");
  bytes[6] ^= 0x04;
  testsupport::WriteFile(server + "/B.z", bytes);
  CSetupRecord set;
  ASSERT_TRUE(ReadSetupFile(set, server + "/Freshet.cfg"));
  Sign(set);
  auto ftp = Serve();
  RunWith(Options(ftp->port()));
  EXPECT_EQ(recorder.Last(), "Die übertragene Datei \\B ist fehlerhaft.\r\nFühren Sie Freshet erneut aus.");
  EXPECT_EQ(InstalledTree(install), before);
  EXPECT_FALSE(fs::exists(install + "/update"));
}

// A set built from a folder with the updater delivers the updater's new
// version as "Freshet.ex_", fetched and checked against the signature like
// every file, and put in place of "Freshet" after the installation by the
// run that installed it (so also where the user who starts Merulin may not
// write the folder); one that cannot be put in place is told.
TEST_F(RunTest, TheUpdatersNewVersionComesSignedAsItsDeliveryAndIsPutInPlace) {
  WriteTree(source, {{"Freshet", "#!/bin/sh\necho new updater\n"}});
  WriteTree(install, {{"Freshet", "#!/bin/sh\necho old updater\n"}});
  fs::permissions(install + "/Freshet", fs::perms(0750));
  fs::remove_all(server);
  CUpdateWorker maker;
  BuildSet(source, maker);
  Sign(maker.Config());
  SetSignature signature;
  std::string error;
  ASSERT_TRUE(signature.Load(server + "/" + kSignatureFile, base + "/Freshet.pub", error)) << error;
  EXPECT_TRUE(signature.Lists("\\Freshet.ex_.z"));
  auto ftp = Serve();
  RunWith(Options(ftp->port()));
  EXPECT_EQ(recorder.Last(), kSuccess);
  EXPECT_EQ(InstalledTree(install)["Freshet"], "#!/bin/sh\necho new updater\n");
  EXPECT_FALSE(fs::exists(install + "/Freshet.ex_"));
  EXPECT_EQ(fs::status(install + "/Freshet").permissions(), fs::perms(0750));
  EXPECT_NE(RunLog().find("\r\nInstalliert: \\Freshet.ex_\r\n"), std::string::npos);
  EXPECT_NE(RunLog().find("\r\nEingesetzt: Freshet.ex_ als Freshet\r\n"), std::string::npos);
  EXPECT_TRUE(recorder.messages.empty());
  // A tampered delivery is refused by its name.
  Recorder again;
  testsupport::WriteFile(source + "/Freshet", "#!/bin/sh\necho newer\n");
  fs::remove_all(server);
  CUpdateWorker maker2;
  BuildSet(source, maker2);
  Sign(maker2.Config());
  std::string bytes = testsupport::ReadFile(server + "/Freshet.ex_.z");
  bytes[bytes.size() - 3] ^= 0x01;
  testsupport::WriteFile(server + "/Freshet.ex_.z", bytes);
  UpdateRun run({&worker}, Options(ftp->port()), again);
  run.Run();
  EXPECT_EQ(again.Last(), "Die Datei \\Freshet.ex_ stimmt nicht mit der Signatur überein.\r\nFreshet wurde abgebrochen.");
  EXPECT_EQ(InstalledTree(install)["Freshet"], "#!/bin/sh\necho new updater\n");
  EXPECT_FALSE(fs::exists(install + "/Freshet.ex_"));
  // A delivery that cannot be put in place (here a folder stands at the
  // updater's name) stays, and the run says so and that an administrator
  // must put it in place.
  fs::remove(install + "/Freshet");
  fs::create_directories(install + "/Freshet/x");
  Recorder third;
  fs::remove_all(server);
  CUpdateWorker maker3;
  BuildSet(source, maker3);
  Sign(maker3.Config());
  UpdateRun blocked({&worker}, Options(ftp->port()), third);
  blocked.Run();
  EXPECT_EQ(InstalledTree(install)["Freshet.ex_"], "#!/bin/sh\necho newer\n");
  ASSERT_EQ(third.messages.size(), 1u);
  EXPECT_EQ(third.messages[0].rfind("Die neue Version von Freshet (" + install + "/Freshet.ex_) konnte nicht "
                                    "eingesetzt werden: ", 0), 0u) << third.messages[0];
  EXPECT_NE(third.messages[0].find(".\r\nEin Administrator muss sie an die Stelle von Freshet setzen."),
            std::string::npos);
  EXPECT_NE(RunLog().find("\r\nFehler: Die neue Version von Freshet ("), std::string::npos);
}

// A second run finds the installation current: nothing installed, and why.
TEST_F(RunTest, ACurrentInstallationInstallsNothingAndSaysSo) {
  auto ftp = Serve();
  RunWith(Options(ftp->port()));
  ASSERT_EQ(recorder.Last(), kSuccess);
  Recorder second;
  UpdateRun run({&worker}, Options(ftp->port()), second);
  run.Run();
  EXPECT_EQ(second.Last(), "Ihre gegenwärtige Installation ist aktuell.");
  EXPECT_TRUE(run.Installed().empty());
  EXPECT_EQ(run.NothingInstalledBecause(), "Ihre Installation ist bereits auf dem neuesten Stand.");
  EXPECT_FALSE(fs::exists(install + "/update"));
  // Both runs are in the log.
  const std::string log = RunLog();
  std::size_t runs = 0;
  for (std::size_t at = log.find("Start = "); at != std::string::npos; at = log.find("Start = ", at + 1)) ++runs;
  EXPECT_EQ(runs, 2u);
  EXPECT_NE(log.find("Ergebnis: nichts zu installieren, die Installation ist aktuell"), std::string::npos);
}

// Service packs are ordered by their numbers; a label without a number
// has no age.
TEST(ServicePacks, AreOrderedByTheirNumbers) {
  struct Case {
    const char* a;
    const char* b;
    std::optional<int> order;
  } cases[] = {
      {"3.0.1", "3.0.2", -1}, {"3.0.10", "3.0.2", 1}, {"3.0.2", "3.0.2", 0},  {"3.0", "3.0.0", 0},
      {"3.1", "3.0.9", 1},    {"SP 2", "SP 10", -1},  {"", "3.0.2", std::nullopt}, {"neu", "3.0.2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareServicePacks(c.a, c.b), c.order) << c.a << " " << c.b;
}

// A signed set older than the installation (an old release put back on the
// server) installs nothing, and the page and the log name both versions; a
// newer one installs.
TEST_F(RunTest, AnOlderSetIsRefused) {
  auto ftp = Serve();
  CSetupRecord own;
  ASSERT_TRUE(ReadSetupFile(own, install + "/Freshet.cfg"));
  own.SetServicePack("3.0.2");
  ASSERT_TRUE(WriteSetupFile(own, install + "/Freshet.cfg"));
  before = InstalledTree(install);
  const auto offer = [&](const char* pack) {
    CSetupRecord set;
    ASSERT_TRUE(ReadSetupFile(set, server + "/Freshet.cfg"));
    set.SetServicePack(pack);
    ASSERT_TRUE(WriteSetupFile(set, server + "/Freshet.cfg"));
    Sign(set);
  };
  offer("3.0.1");
  RunWith(Options(ftp->port()));
  const std::string refusal =
      "Das Update des Servers (Service Pack 3.0.1) ist älter als Ihre Installation (Service Pack 3.0.2).";
  EXPECT_EQ(recorder.Last(), refusal + "\r\nEs wurde nichts installiert.");
  EXPECT_FALSE(checked);
  EXPECT_TRUE(installed.empty());
  EXPECT_EQ(nothingBecause, refusal);
  EXPECT_EQ(InstalledTree(install), before);
  EXPECT_FALSE(fs::exists(install + "/update"));
  EXPECT_NE(RunLog().find("\r\nErgebnis: " + refusal + " Es wurde nichts installiert.\r\n"), std::string::npos)
      << RunLog();
  EXPECT_EQ(ftp->Log().find(".z"), std::string::npos);
  offer("3.0.10");
  Recorder newer;
  UpdateRun run({&worker}, Options(ftp->port()), newer);
  run.Run();
  EXPECT_EQ(newer.Last(), kSuccess);
  EXPECT_EQ(InstalledTree(install)["B"], "new b");
}

// The log keeps the last runs: older ones are dropped.
TEST_F(RunTest, TheRunLogKeepsTheLastRuns) {
  std::string old;
  for (int i = 0; i < 14; ++i) old += "Start = run " + std::to_string(i) + "\r\nEnde = x\r\n";
  WriteTree(base + "/program", {{"Freshet.log", old}});
  RunWith(Options(ClosedPort()));
  const std::string log = RunLog();
  EXPECT_EQ(log.find("Start = run 4\r\n"), std::string::npos);
  EXPECT_EQ(log.rfind("Start = run 5\r\n", 0), 0u) << log;
  std::size_t runs = 0;
  for (std::size_t at = log.find("Start = "); at != std::string::npos; at = log.find("Start = ", at + 1)) ++runs;
  EXPECT_EQ(runs, static_cast<std::size_t>(UpdateRun::kKeptRuns));
  // The failed connection is recorded with its server and reason.
  EXPECT_NE(log.find("Keine Verbindung zu 127.0.0.1:"), std::string::npos) << log;
  EXPECT_NE(log.find("Ergebnis: Der Server 127.0.0.1:"), std::string::npos) << log;
}

TEST_F(RunTest, RefusedPathsStopTheRunBeforeAnyTransfer) {
  auto ftp = Serve();
  for (const char* path : {"\\..\\x", "\\a\\..\\..\\x", "C:\\x", "\\\\host\\x", "/etc/passwd"}) {
    CSetupRecord bad;
    ASSERT_TRUE(ReadSetupFile(bad, server + "/Freshet.cfg"));
    CFileRecord& f = bad.GetFiles().AddNew();
    f.SetPath(path);
    f.SetCrc("1");
    f.SetFileSize(1);
    ASSERT_TRUE(WriteSetupFile(bad, server + "/Freshet.cfg"));
    CSetupRecord good;
    ASSERT_TRUE(ReadSetupFile(good, source + "/Freshet.cfg"));
    Sign(good);  // the signature vouches for the altered file
    Recorder fresh;
    UpdateRun run({&worker}, Options(ftp->port()), fresh);
    run.Run();
    EXPECT_EQ(fresh.Last(),
              "Die Update-Konfiguration des Servers ist fehlerhaft.\r\nFreshet wurde abgebrochen.")
        << path;
    EXPECT_TRUE(fresh.progress.empty()) << path;
    EXPECT_EQ(InstalledTree(install), before) << path;
  }
  EXPECT_EQ(ftp->Log().find(".z"), std::string::npos);
}

// A signed set that lists one of the updater's own files of the folder
// (its log, key, downloads, journal or lock) is refused by that file's
// name before anything is fetched.
TEST_F(RunTest, ASetListingTheUpdatersOwnFilesIsRefused) {
  auto ftp = Serve();
  for (const char* path : {"\\Freshet.log", "\\Freshet.pub", "\\update\\B.z", "\\.freshet-journal"}) {
    CSetupRecord bad;
    ASSERT_TRUE(ReadSetupFile(bad, source + "/Freshet.cfg"));
    CFileRecord& f = bad.GetFiles().AddNew();
    f.SetPath(path);
    f.SetCrc("1");
    f.SetFileSize(1);
    ASSERT_TRUE(WriteSetupFile(bad, server + "/Freshet.cfg"));
    CSetupRecord good;
    ASSERT_TRUE(ReadSetupFile(good, source + "/Freshet.cfg"));
    Sign(good);  // the signature vouches for the altered file
    Recorder fresh;
    UpdateRun run({&worker}, Options(ftp->port()), fresh);
    run.Run();
    EXPECT_EQ(fresh.Last(), std::string("Die Update-Konfiguration des Servers enthält ") + path +
                                ", eine eigene Datei von Freshet.\r\nFreshet wurde abgebrochen.");
    EXPECT_TRUE(fresh.progress.empty()) << path;
    EXPECT_EQ(InstalledTree(install), before) << path;
  }
  EXPECT_EQ(ftp->Log().find(".z"), std::string::npos);
}

TEST_F(RunTest, UnsignedOrBadlySignedSetsInstallNothing) {
  auto ftp = Serve();
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string status;
  } cases[] = {
      {"signed with another key",
       [&] {
         ASSERT_TRUE(GenerateSigningKeys(base + "/other.key", base + "/other.pub"));
         CSetupRecord record;
         ASSERT_TRUE(ReadSetupFile(record, server + "/Freshet.cfg"));
         std::string error;
         ASSERT_TRUE(SignSet(server, record, base + "/other.key", error));
       },
       "Das Update des Servers wurde mit einem anderen Schlüssel signiert als dem der Datei " + base +
           "/Freshet.pub.\r\nFreshet wurde abgebrochen."},
      {"a spoilt signature",
       [&] {
         std::string text = testsupport::ReadFile(server + "/Freshet.sig");
         text[text.size() - 5] = text[text.size() - 5] == '0' ? '1' : '0';
         testsupport::WriteFile(server + "/Freshet.sig", text);
       },
       "Die Signatur des Updates ist ungültig.\r\nFreshet wurde abgebrochen."},
      {"no key in the program folder", [&] { fs::remove(base + "/Freshet.pub"); },
       "Der Schlüssel zur Prüfung der Updates fehlt: im Ordner " + base +
           " liegt keine Datei Freshet.pub.\r\nFreshet wurde abgebrochen."},
      {"no key in the key file", [&] { testsupport::WriteFile(base + "/Freshet.pub", "kein Schlüssel\n"); },
       "Der Schlüssel zur Prüfung der Updates ist unbrauchbar: die Datei " + base +
           "/Freshet.pub enthält keinen Schlüssel.\r\nFreshet wurde abgebrochen."},
      {"one changed file with its CRC fixed up",
       [&] {
         testsupport::WriteFile(base + "/evil", "new b!");
         std::uint64_t raw = 0, packed = 0;
         std::uint32_t crc = 0;
         ASSERT_TRUE(CompressToFrames(base + "/evil", server + "/B.z", raw, packed, crc));
       },
       "Die Datei \\B stimmt nicht mit der Signatur überein.\r\nFreshet wurde abgebrochen."},
      {"no signature", [&] { fs::remove(server + "/Freshet.sig"); },
       "Das Update des Servers ist nicht signiert.\r\nFreshet wurde abgebrochen."},
  };
  const std::string key = testsupport::ReadFile(base + "/Freshet.pub");
  for (auto& c : cases) {
    testsupport::WriteFile(base + "/Freshet.pub", key);
    fs::remove_all(install + "/update");
    CUpdateWorker maker;
    fs::remove_all(server);
    BuildSet(source, maker);
    Sign(maker.Config());
    c.spoil();
    Recorder fresh;
    UpdateRun run({&worker}, Options(ftp->port()), fresh);
    run.Run();
    EXPECT_EQ(fresh.Last(), c.status) << c.what;
    EXPECT_EQ(InstalledTree(install), before) << c.what;
  }
  // The log tells the two keys apart.
  EXPECT_NE(RunLog().find("als dem der Datei " + base + "/Freshet.pub, Schlüssel des Updates " + testsupport::ReadFile(base + "/other.pub").substr(0, 16) +
                          "..., Schlüssel der Datei " + key.substr(0, 16) + "...)"),
            std::string::npos)
      << RunLog();
}

// A download, staging or backup folder, or a folder below the download
// folder that a transfer file goes into, that is a symbolic link to
// another folder stops the run before anything is written there.
TEST_F(RunTest, ALinkedDownloadFolderStopsTheRunAndNothingIsWritten) {
  WriteTree(source, {{"sub/C", "c"}});
  fs::remove_all(server);
  CUpdateWorker maker;
  BuildSet(source, maker);
  Sign(maker.Config());
  auto ftp = Serve();
  const std::string elsewhere = base + "/elsewhere";
  for (const char* link : {"update", "update/.staging", "update/.backup", "update/sub"}) {
    fs::remove_all(install + "/update");
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    const fs::path at = install + "/" + link;
    fs::create_directories(at.parent_path());
    fs::create_directory_symlink(elsewhere, at);
    const std::string log = ftp->Log();
    const auto transfers = [](const std::string& text) {  // fetched transfer files
      const std::regex retr("RETR [^\\n]*\\.z\\b");
      return std::distance(std::sregex_iterator(text.begin(), text.end(), retr), std::sregex_iterator());
    };
    Recorder fresh;
    UpdateRun run({&worker}, Options(ftp->port()), fresh);
    run.Run();
    EXPECT_EQ(fresh.Last(), "Das Verzeichnis " + at.string() +
                                " ist ein symbolischer Link oder kein Verzeichnis.\r\nFreshet wurde abgebrochen.")
        << link;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << link;
    EXPECT_TRUE(fs::is_symlink(at)) << link;
    EXPECT_EQ(InstalledTree(install), before) << link;
    EXPECT_EQ(transfers(ftp->Log()), transfers(log)) << link;
    EXPECT_TRUE(fresh.progress.empty()) << link;
  }
}

// 20 MB that do not compress, sent at about 4 MB/s.
class LargeRunTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    std::string big(20u << 20, '\0');
    std::mt19937 gen(5);
    for (auto& c : big) c = static_cast<char>(gen());
    WriteTree(source, {{"big.bin", big}});
    fs::remove_all(server);
    CUpdateWorker maker;
    BuildSet(source, maker);
    Sign(maker.Config());
  }
};

TEST_F(LargeRunTest, ProgressRisesToTheTotal) {
  auto ftp = Serve({.throttle = 4 << 20});
  RunWith(Options(ftp->port()));
  EXPECT_EQ(recorder.Last(), kSuccess);
  ASSERT_GT(recorder.progress.size(), 20u);
  const std::int64_t total = recorder.progress.front().second;
  EXPECT_EQ(recorder.progress.front().first, 0);
  for (std::size_t i = 1; i < recorder.progress.size(); ++i)
    EXPECT_GE(recorder.progress[i].first, recorder.progress[i - 1].first);
  EXPECT_EQ(recorder.progress.back().first, total);
  EXPECT_GT(total, 20 << 20);
}

// The transfer takes about five seconds; a stop that waited for it would
// report the whole size before the run ends.
TEST_F(LargeRunTest, StoppingBreaksOffTheTransfer) {
  auto ftp = Serve({.throttle = 4 << 20});
  UpdateRun run({&worker}, Options(ftp->port()), recorder);
  std::thread thread([&] { run.Run(); });
  while (recorder.ProgressCount() < 10) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  run.Stop();
  thread.join();
  ASSERT_FALSE(recorder.progress.empty());
  EXPECT_LT(recorder.progress.back().first, recorder.progress.front().second);
  EXPECT_EQ(InstalledTree(install), before);
  EXPECT_FALSE(recorder.nextEnabled);
}

// The server ends during a transfer: the run says that the connection to
// that server and port was lost, in German, and lets the user finish
// ("Weiter >"); the part fetched stays for the next run.
TEST_F(LargeRunTest, ALostServerIsNamedAndTheRunCanBeFinished) {
  auto ftp = Serve({.throttle = 4 << 20});
  const int port = ftp->port();
  UpdateRun run({&worker}, Options(port), recorder);
  std::thread thread([&] { run.Run(); });
  for (int i = 0; i < 2000 && recorder.ProgressCount() < 10; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ftp.reset();
  thread.join();
  const std::string server = "127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(recorder.Last(), "Die Verbindung zum Server " + server +
                                 " wurde unterbrochen.\r\nEs wurde nichts installiert. Mit \"Weiter >\" beenden "
                                 "Sie Freshet.");
  EXPECT_TRUE(recorder.nextEnabled);
  EXPECT_TRUE(run.Installed().empty());
  EXPECT_EQ(run.NothingInstalledBecause(), "Die Verbindung zum Server " + server + " wurde unterbrochen.");
  EXPECT_EQ(InstalledTree(install), before);
  const std::string log = RunLog();
  // The log names the file being fetched and what became of its transfer,
  // not what libcurl tried after the connection was gone.
  EXPECT_NE(log.find("\r\nFehler: Verbindung zum Server " + server +
                     " unterbrochen beim Laden von \\big.bin (Transferred a partial file)\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("inet_ntop"), std::string::npos) << log;
}

// A program started from the folder while the wizard was open, after the
// start's check: the run asks right before the first file moves. After
// "Abbrechen" nothing is installed; after "Wiederholen" with the program
// ended the set is installed.
TEST_F(RunTest, AProgramStartedDuringTheWizardIsAskedAboutBeforeAnyFileMoves) {
  auto ftp = Serve();
  fs::copy_file("/bin/sleep", install + "/Lamello");
  const Files withProgram = InstalledTree(install);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    ::execl((install + "/Lamello").c_str(), "Lamello", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 500 && ProgramsRunningFrom(install).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string question = "Aus dem Ordner " + install + " läuft noch: Lamello (Prozess " +
                               std::to_string(program) +
                               ").\r\nFreshet würde die Dateien des laufenden Programms ersetzen.\r\n\r\n"
                               "Beenden Sie das Programm und wählen Sie dann \"Wiederholen\".";
  RunWith(Options(ftp->port()));
  EXPECT_EQ(recorder.retryQuestions, std::vector<std::string>{question});
  EXPECT_EQ(recorder.Last(), "Aus dem Ordner " + install +
                                 " läuft noch ein Programm.\r\nEs wurde nichts installiert. Starten Sie Freshet "
                                 "erneut, wenn es beendet ist.");
  EXPECT_TRUE(InstalledTree(install) == withProgram);
  EXPECT_TRUE(installed.empty());
  EXPECT_NE(RunLog().find("\r\nErgebnis: Aus dem Ordner " + install + " läuft noch ein Programm. Es wurde nichts"),
            std::string::npos);

  recorder.retryQuestions.clear();
  recorder.retry = [&](const std::string&) {
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    return true;
  };
  RunWith(Options(ftp->port()));
  EXPECT_EQ(recorder.retryQuestions, std::vector<std::string>{question});
  EXPECT_EQ(recorder.Last(), kSuccess);
  EXPECT_EQ(InstalledTree(install).at("B"), "new b");
  if (::waitpid(program, nullptr, WNOHANG) == 0) ::kill(program, SIGKILL), ::waitpid(program, nullptr, 0);
}

}  // namespace
}  // namespace freshet
