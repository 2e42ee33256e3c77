// The staged program folder as the updater sees it: it holds an update
// configuration that Freshet accepts, so Freshet started on it as Merulin
// starts it ("-Merulin3", the folder as "Settings"/"ConfigDir") reaches its
// wizard; a signed update from the tests' FTP server installs into a copy
// of the folder; with the server stopped the wizard says so in German and
// the copy stays as it was. The wizard's pages are driven by their buttons
// and saved as pictures into <build>/tests/freshet-shots/stage-*.png.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <set>

#include "Dialogs.h"
#include "DownloadPage.h"
#include "FreshetApp.h"
#include "TestSets.h"
#include "config/SetupRecord.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "registry/registry.h"
#include "testsupport/Environment.h"
#include "testsupport/Layout.h"
#include "update/SetSignature.h"
#include "update/UpdateRun.h"

namespace freshet {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr const char* kUnreachable = "Der Server ist nicht erreichbar. Freshet wurde abgebrochen";
// A file of the staged folder that the server's set replaces, and one it adds.
constexpr const char* kReplaced = "system/config/buildingelementsmenu.cfg";
constexpr const char* kAdded = "Liesmich.txt";

std::string Stage() { return testsupport::BinaryDir() + "/stage"; }

// What the updater leaves out of an installation or keeps for itself.
bool OwnedByTheUpdaterOrTheUser(const fs::path& relative) {
  const std::string top = relative.begin()->string();
  return top == "userdata" || top == "update" || top == "Freshet.log" || top == ".freshet-journal" ||
         top == ".freshet-lock";
}

// The staged folder's files below the folder (the user's entries and the
// updater's own files left out).
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), root);
    if (OwnedByTheUpdaterOrTheUser(relative)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_directory()) files.insert(relative.string());
  }
  return files;
}

// A copy of the staged folder whose files are hard links to the staged
// ones: an update moves new files into place and never writes into an
// installed one, so a link that stays the staged file shows a file the
// update left alone (and the staged folder itself is never changed).
void CopyStage(const std::string& to) {
  for (const std::string& relative : FilesBelow(Stage())) {
    const fs::path from = fs::path(Stage()) / relative, target = fs::path(to) / relative;
    fs::create_directories(target.parent_path());
    if (fs::is_symlink(from)) {
      fs::copy_symlink(from, target);
      continue;
    }
    std::error_code ec;
    fs::create_hard_link(from, target, ec);
    if (ec) fs::copy_file(from, target);
  }
}

void Shot(QWidget& w, const std::string& name) {
  const std::string dir = testsupport::BinaryDir() + "/tests/freshet-shots";
  fs::create_directories(dir);
  w.adjustSize();
  EXPECT_TRUE(w.grab().save(QString::fromStdString(dir + "/stage-" + name + ".png")));
  EXPECT_TRUE(testsupport::LooksRight(w)) << name;
}

// Freshet as Merulin starts it, on folder, its wizard pages shown and
// answered through their buttons as a user would: "Weiter >" and
// "Fertigstellen" while they are enabled, "Abbrechen" on a page whose run
// ended without enabling "Weiter >" (or on the first page with cancel),
// "OK" on a hint once its countdown has ended.
struct WizardRun {
  std::vector<std::string> pages;  // "welcome", "download", "finish", "hint"
  std::vector<std::string> messages;
  std::string status;  // the download page's last status
  int exitCode = -1;

  WizardRun(const std::string& folder, const std::string& home, const std::string& shots, bool cancel = false) {
    registry::Registry::Default().SetString(registry::Hive::CurrentUser, "Software\\Halvemark\\Merulin\\Settings",
                                            "ConfigDir", folder);
    hmqt::Runners r;
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    r.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                        QMessageBox::StandardButton) {
      messages.push_back(text);
      return QMessageBox::No;
    };
    r.execDialog = [&](QDialog& d) {
      d.show();
      QPushButton* button = nullptr;
      std::string name;
      if (auto* page = dynamic_cast<CWelcomePage*>(&d)) {
        pages.push_back(name = "welcome");
        button = cancel ? page->CancelButton() : page->OkButton();
      } else if (auto* page = dynamic_cast<CDownloadPage*>(&d)) {
        pages.push_back(name = "download");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return page->OkButton()->isEnabled() || page->StatusField()->text() == kUnreachable; }, 120000));
        status = page->StatusField()->text().toStdString();
        button = page->OkButton()->isEnabled() ? page->OkButton() : page->CancelButton();
      } else if (auto* page = dynamic_cast<CFinishPage*>(&d)) {
        pages.push_back(name = "finish");
        button = page->OkButton();
      } else if (auto* hint = dynamic_cast<HintDialog*>(&d)) {
        pages.push_back(name = "hint");
        while (!hint->OkButton()->isEnabled()) hint->Tick();
        button = hint->OkButton();
      }
      if (!button) {
        ADD_FAILURE() << "an unexpected window: " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
      }
      Shot(d, shots + "-" + name);
      QTest::mouseClick(button, Qt::LeftButton);
      return d.result();
    };
    hmqt::ScopedRunners scope(r);
    CFreshetApp::Environment env{folder, "Freshet", home};
    CFreshetApp app(env);
    exitCode = app.InitInstance({"-Merulin3"});
  }
};

TEST(StagedFolder, HoldsAnUpdateConfigurationFreshetAccepts) {
  const std::string cfg = Stage() + "/Freshet.cfg";
  CSetupRecord staged;
  std::string error;
  ASSERT_TRUE(ReadSetupFile(staged, cfg, &error)) << error;
  EXPECT_EQ(staged.GetAppName(), "Merulin");
  // Written as the updater writes its configurations.
  EXPECT_EQ(testsupport::ReadFile(cfg), SetupText(staged));

  const std::set<std::string> before = FilesBelow(Stage());
  const WizardRun run(Stage(), testsupport::CurrentTestDir(), "start", true);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.messages, std::vector<std::string>{});
  EXPECT_EQ(run.pages, std::vector<std::string>{"welcome"});
  EXPECT_EQ(FilesBelow(Stage()), before);
}

// Without the flag "s" or a server in the profile, the update server is the
// one the build names.
TEST(StagedFolder, TheBuildNamesTheUpdateServer) {
  CFreshetApp app({Stage(), "FreshetStageTest", ""});
  const RunOptions options = app.MakeRunOptions("");
  std::string host;
  int port = 0;
  ASSERT_TRUE(ParseServer(kDefaultServer, host, port));
  EXPECT_EQ(options.ftp.host, host);
  EXPECT_EQ(options.ftp.port, port);
  EXPECT_EQ(app.MakeRunOptions("example.org:2121").ftp.port, 2121);
}

// A copy of the staged folder, the profile naming the tests' FTP server and
// its user (the password in the user's .netrc), the copy holding the public
// key of the set's signature as a build with HM_UPDATE_PUBLIC_KEY holds it.
class StagedCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // In the build tree, where the copy's regsvr loads the copy's
    // components from when the update registers them; on the staged
    // folder's file system, for the links.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base = testsupport::BinaryDir() + "/tests/freshet-stage/" + info->name();
    fs::remove_all(base);
    copy = base + "/Merulin";
    CopyStage(copy);
    ASSERT_TRUE(fs::exists(copy + "/Freshet.cfg"));
    ASSERT_TRUE(fs::exists(copy + "/" + kReplaced));
    staged = FilesBelow(Stage());
    ASSERT_EQ(FilesBelow(copy), staged);
    replacedBefore = testsupport::ReadFile(Stage() + "/" + kReplaced);

    const std::string source = base + "/root/Merulin3";
    WriteTree(source, {{kReplaced, "<MENU>neu</MENU>\n"}, {kAdded, "Neu in dieser Version.\n"}});
    CUpdateWorker maker;
    BuildSet(source, maker);
    ASSERT_TRUE(GenerateSigningKeys(base + "/secret.key", copy + "/Freshet.pub"));
    std::string error;
    ASSERT_TRUE(SignSet(source + "_z", maker.Config(), base + "/secret.key", error)) << error;
    serverConfig = testsupport::ReadFile(source + "_z/Freshet.cfg");

    home = base + "/home";
    WriteTree(home, {{".netrc", std::string("machine 127.0.0.1 login ") + kUser + " password " + kPassword + "\n"}});
    fs::permissions(home + "/.netrc", fs::perms::owner_read | fs::perms::owner_write);
    hmqt::Profile profile("Halvemark\\Freshet\\Freshet");
    profile.SetString("Settings", "User", kUser);
    profile.SetDword("Settings", "ProxyType", 1);  // a direct connection
  }
  void TearDown() override {
    hmqt::Profile("Halvemark\\Freshet\\Freshet").RemoveSection("Settings");
    if (!HasFailure()) fs::remove_all(base);
  }

  void ServerAt(int port) {
    hmqt::Profile("Halvemark\\Freshet\\Freshet").SetString("Settings", "Server", "127.0.0.1:" + std::to_string(port));
  }
  // Whether the copy's file is still the staged file itself.
  bool Untouched(const std::string& relative) {
    return fs::equivalent(copy + "/" + relative, Stage() + "/" + relative);
  }

  std::string base, copy, home, serverConfig, replacedBefore;
  std::set<std::string> staged;
};

TEST_F(StagedCopy, AnUpdateFromTheServerInstallsIntoIt) {
  FtpServer ftp(base + "/root", kUser, kPassword, {});
  ServerAt(ftp.port());
  const WizardRun run(copy, home, "update");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.status, kSuccess);
  // The hint at the end of a run that reached the server comes last.
  EXPECT_EQ(run.pages, (std::vector<std::string>{"welcome", "download", "finish", "hint"}));
  EXPECT_EQ(run.messages, std::vector<std::string>{});

  std::set<std::string> expected = staged;
  expected.insert(kAdded);
  expected.insert("Freshet.pub");
  EXPECT_EQ(FilesBelow(copy), expected);
  EXPECT_EQ(testsupport::ReadFile(copy + "/" + kReplaced), "<MENU>neu</MENU>\n");
  EXPECT_EQ(testsupport::ReadFile(copy + "/" + kAdded), "Neu in dieser Version.\n");
  // The set's configuration is the installed one now.
  EXPECT_EQ(testsupport::ReadFile(copy + "/Freshet.cfg"), serverConfig);
  for (const std::string& file : staged) {
    if (file != kReplaced && file != "Freshet.cfg") {
      EXPECT_TRUE(Untouched(file)) << file;
    }
  }
  EXPECT_EQ(testsupport::ReadFile(Stage() + "/" + kReplaced), replacedBefore);
  // "Fertigstellen" took the download folder away.
  EXPECT_FALSE(fs::exists(copy + "/update"));
}

TEST_F(StagedCopy, WithTheServerStoppedTheWizardSaysSoAndNothingChanges) {
  int port = 0;
  {
    FtpServer ftp(base + "/root", kUser, kPassword, {});
    port = ftp.port();
  }
  ServerAt(port);
  const WizardRun run(copy, home, "stopped");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.status, kUnreachable);
  // The hint that no connection could be made comes while the page runs.
  EXPECT_EQ(run.pages, (std::vector<std::string>{"welcome", "download", "hint"}));
  EXPECT_EQ(run.messages, std::vector<std::string>{});
  std::set<std::string> expected = staged;
  expected.insert("Freshet.pub");
  EXPECT_EQ(FilesBelow(copy), expected);
  for (const std::string& file : staged) EXPECT_TRUE(Untouched(file)) << file;
  EXPECT_FALSE(fs::exists(copy + "/update"));
}

// The libraries every program of the folder loads at its start.
const char* const kLibraries[] = {"libhm_registry.so", "libhm_qt.so", "libhm_com.so", "libcorelet.so"};

// Runs program with args (QT_QPA_PLATFORM offscreen) and returns its pid.
pid_t Start(const std::string& program, std::vector<std::string> args, const std::string& output) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

// The staged Freshet, started as Merulin starts it (the report pipe as
// FRESHET_READY_FD, its folder on the command line), reports that it runs
// and, the folder found and writable, that it goes to work, then closes the
// pipe: Merulin ends on that. "--help" prints the usage without a display.
TEST(StagedFolder, FreshetReportsItsStartAndPrintsItsUsage) {
  const std::string output = testsupport::CurrentTestDir() + "/help.out";
  const pid_t help = ::fork();
  ASSERT_GE(help, 0);
  if (help == 0) {
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::execl((Stage() + "/Freshet").c_str(), "Freshet", "--help", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(help, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(testsupport::ReadFile(output).rfind("Aufruf: Freshet -Merulin3 [-Ordner=Programmordner]", 0), 0u)
      << testsupport::ReadFile(output);

  int report[2];
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  const pid_t freshet = ::fork();
  ASSERT_GE(freshet, 0);
  if (freshet == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("FRESHET_READY_FD", "3", 1);
    ::dup2(report[1], 3);
    const std::string folder = "-Ordner=" + Stage() + "/";
    ::execl((Stage() + "/Freshet").c_str(), "Freshet", "-Merulin3", folder.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(report[1]);
  std::string words;
  for (;;) {
    pollfd p{report[0], POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) break;
    char c[8];
    const ssize_t n = ::read(report[0], c, sizeof c);
    if (n <= 0) break;
    words.append(c, static_cast<std::size_t>(n));
  }
  ::close(report[0]);
  // Freshet runs on (its first page is open) after it closed the pipe.
  EXPECT_EQ(::waitpid(freshet, nullptr, WNOHANG), 0);
  ::kill(freshet, SIGKILL);
  ::waitpid(freshet, nullptr, 0);
  EXPECT_EQ(words, "AR");
}

// Waits at most limit for pid; its exit status, or -1 when it still runs.
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    if (std::chrono::steady_clock::now() >= until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The copy's installed files (the updater's own left out) by name: "staged" for a file
// whose bytes are those of the staged file of that name, else its bytes. Two
// such trees are equal when their files are byte for byte; a file still the
// staged file itself (a hard link) is not read, so that the comparison does
// not read the whole program folder after every step.
Files CopyTree(const std::string& copy) {
  Files files;
  for (const auto& e : fs::recursive_directory_iterator(copy)) {
    if (!e.is_regular_file()) continue;
    const std::string relative = fs::relative(e.path(), copy).string();
    // The updater's own files: its downloads, its lock and its log (which
    // tells the rollback).
    if (relative.rfind("update/", 0) == 0 || relative == ".freshet-lock" || relative == "Freshet.log") continue;
    const fs::path staged = fs::path(Stage()) / relative;
    std::error_code ec;
    if (fs::equivalent(e.path(), staged, ec)) {
      files[relative] = "staged";
      continue;
    }
    std::string bytes = testsupport::ReadFile(e.path());
    files[relative] = fs::exists(staged) && bytes == testsupport::ReadFile(staged.string()) ? "staged" : std::move(bytes);
  }
  return files;
}

// The names whose files differ between two trees (or that one lacks).
std::string Differences(const Files& a, const Files& b) {
  std::string names;
  for (const auto& [name, bytes] : a)
    if (b.count(name) == 0 || b.at(name) != bytes) names += name + " ";
  for (const auto& [name, bytes] : b)
    if (a.count(name) == 0) names += name + " ";
  return names;
}

// An update of the libraries every program loads, stopped at every step of
// its moves (the process killed in the step's hook): at each stop every
// name the installation had holds a file, a new Freshet started on the
// folder runs and rolls the installation back to the old files byte for
// byte, and Merulin starts from the folder afterwards.
TEST_F(StagedCopy, AnUpdateStoppedAtAnyStepLeavesAFolderThatStartsAndIsRolledBack) {
  // The new libraries: the staged ones with bytes appended (they load as
  // before, and differ).
  const std::string source = base + "/root/Merulin3";
  fs::remove_all(source);
  fs::remove_all(source + "_z");
  for (const char* lib : kLibraries)
    WriteTree(source, {{lib, testsupport::ReadFile(Stage() + "/" + lib) + "\nnew version\n"}});
  CUpdateWorker maker;
  BuildSet(source, maker);
  const Files before = CopyTree(copy);
  using Step = CUpdateWorker::InstallStep;
  const int moves = static_cast<int>(std::size(kLibraries)) + 1;  // and Freshet.cfg
  registry::Registry::Default().SetString(registry::Hive::CurrentUser, "Software\\Halvemark\\Merulin\\Settings",
                                          "ConfigDir", copy + "/");
  for (int move = 0; move < moves; ++move) {
    for (Step step : {Step::Backup, Step::Rename, Step::Moved}) {
      const std::string at = "move " + std::to_string(move) + " step " + std::to_string(int(step));
      CUpdateWorker worker;
      worker.SetInstallDir(copy);
      ASSERT_TRUE(worker.LoadLocalConfig());
      const std::string dl = worker.GetDownloadDir();
      fs::remove_all(dl);
      fs::copy(source + "_z", dl, fs::copy_options::recursive);
      ASSERT_TRUE(worker.CompareWithServerConfig(dl + "/Freshet.cfg"));
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        worker.stepHook = [move, step](int k, Step s) {
          if (k == move && s == step) ::kill(::getpid(), SIGKILL);
        };
        worker.InstallUpdate();
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status)) << at;
      const Files stopped = CopyTree(copy);
      for (const auto& [name, bytes] : before) EXPECT_EQ(stopped.count(name), 1u) << name << " missing at " << at;
      ASSERT_TRUE(fs::exists(copy + "/.freshet-journal")) << at;
      // Freshet starts and rolls back before its first page.
      const std::string output = base + "/freshet.out";
      const pid_t freshet = Start(copy + "/Freshet", {"-Merulin3"}, output);
      for (int i = 0; i < 1000 && fs::exists(copy + "/.freshet-journal"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const int ended = WaitFor(freshet, std::chrono::milliseconds(300));
      if (ended == -1) {
        ::kill(freshet, SIGKILL);
        ::waitpid(freshet, nullptr, 0);
      }
      EXPECT_EQ(ended, -1) << at << ": Freshet ended: " << testsupport::ReadFile(output);
      EXPECT_FALSE(fs::exists(copy + "/.freshet-journal")) << at;
      EXPECT_TRUE(CopyTree(copy) == before) << at;
      for (const char* lib : kLibraries)
        EXPECT_TRUE(testsupport::ReadFile(copy + "/" + lib) == testsupport::ReadFile(Stage() + "/" + lib)) << lib << " " << at;
      EXPECT_FALSE(fs::exists(copy + "/update/.backup")) << at;
      EXPECT_FALSE(fs::exists(copy + "/update/.staging")) << at;
      // Merulin starts from the folder (its libraries load).
      const pid_t merulin = Start(copy + "/Merulin", {"--help"}, base + "/merulin.out");
      const int merulinEnded = WaitFor(merulin, std::chrono::seconds(30));
      EXPECT_TRUE(merulinEnded != -1 && WIFEXITED(merulinEnded) && WEXITSTATUS(merulinEnded) == 0)
          << at << ": " << testsupport::ReadFile(base + "/merulin.out");
      if (merulinEnded == -1) ::kill(merulin, SIGKILL), ::waitpid(merulin, nullptr, 0);
    }
  }
}

// A stop after the set's "Freshet.ex_" was moved in (an updater that cannot
// start, as one needing a library the rollback takes away), then Merulin's
// start, then Freshet's: Merulin leaves the delivery alone while the
// journal stands, Freshet starts and rolls every file back, the updater
// included, byte for byte.
TEST_F(StagedCopy, AStopAfterTheUpdatersDeliveryThenMerulinThenFreshetRestoresTheOldFolder) {
  const std::string source = base + "/root/Merulin3";
  fs::remove_all(source);
  fs::remove_all(source + "_z");
  for (const char* lib : kLibraries)
    WriteTree(source, {{lib, testsupport::ReadFile(Stage() + "/" + lib) + "\nnew version\n"}});
  WriteTree(source, {{"Freshet", "#!/bin/sh\nexit 127\n"}});
  CUpdateWorker maker;
  BuildSet(source, maker);
  const Files before = CopyTree(copy);
  registry::Registry::Default().SetString(registry::Hive::CurrentUser, "Software\\Halvemark\\Merulin\\Settings",
                                          "ConfigDir", copy + "/");
  CUpdateWorker worker;
  worker.SetInstallDir(copy);
  ASSERT_TRUE(worker.LoadLocalConfig());
  const std::string dl = worker.GetDownloadDir();
  fs::copy(source + "_z", dl, fs::copy_options::recursive);
  ASSERT_TRUE(worker.CompareWithServerConfig(dl + "/Freshet.cfg"));
  const std::string delivered = copy + "/Freshet.ex_";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    worker.stepHook = [&](int, CUpdateWorker::InstallStep step) {
      if (step == CUpdateWorker::InstallStep::Moved && fs::exists(delivered)) ::kill(::getpid(), SIGKILL);
    };
    worker.InstallUpdate();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(fs::exists(copy + "/.freshet-journal"));

  // Merulin starts: its window is made (where a delivered updater is put in
  // place) and shown.
  const std::string merulinOut = base + "/merulin.out";
  const pid_t merulin = Start(copy + "/Merulin", {}, merulinOut);
  bool shown = false;
  for (int i = 0; i < 3000 && !shown && fs::exists(delivered); ++i) {
    shown = testsupport::ReadFile(merulinOut).find("raise()") != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(merulin, SIGKILL);
  ::waitpid(merulin, nullptr, 0);
  EXPECT_TRUE(fs::exists(delivered));
  EXPECT_TRUE(Untouched("Freshet"));

  // Freshet starts and rolls back before its first page.
  const std::string output = base + "/freshet.out";
  const pid_t freshet = Start(copy + "/Freshet", {"-Merulin3"}, output);
  for (int i = 0; i < 1000 && fs::exists(copy + "/.freshet-journal"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int ended = WaitFor(freshet, std::chrono::milliseconds(500));
  if (ended == -1) {
    ::kill(freshet, SIGKILL);
    ::waitpid(freshet, nullptr, 0);
  }
  EXPECT_EQ(ended, -1) << "Freshet ended: " << testsupport::ReadFile(output);
  EXPECT_FALSE(fs::exists(copy + "/.freshet-journal"));
  // Merulin's start wrote the user's entries, which no update touches.
  const auto installed = [](Files files) {
    for (auto it = files.begin(); it != files.end();)
      it = it->first.rfind("userdata/", 0) == 0 ? files.erase(it) : std::next(it);
    return files;
  };
  EXPECT_EQ(Differences(installed(CopyTree(copy)), installed(before)), "");
  EXPECT_TRUE(testsupport::ReadFile(copy + "/Freshet") == testsupport::ReadFile(Stage() + "/Freshet"));
  EXPECT_FALSE(fs::exists(delivered));
  EXPECT_NE(testsupport::ReadFile(copy + "/Freshet.log")
                .find("Wiederherstellung: Eine unterbrochene Installation von Merulin Service Pack (keines) wurde "
                      "gefunden und zurückgenommen."),
            std::string::npos);
}

// Freshet started from another program folder (the copy started last)
// updates the folder named in "Settings"/"ConfigDir" and registers there
// with that folder's own regsvr: its options name no regsvr of its own.
TEST_F(StagedCopy, TheFolderUpdatedRegistersWithItsOwnRegsvr) {
  CFreshetApp app({Stage(), "Freshet", home});
  EXPECT_EQ(app.MakeRunOptions("").regsvrPath, "");
  CUpdateWorker worker;
  worker.SetInstallDir(copy);
  EXPECT_EQ(worker.RegsvrPath(), copy + "/regsvr");
}

}  // namespace
}  // namespace freshet
