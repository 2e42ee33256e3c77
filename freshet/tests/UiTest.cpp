// The updater's windows offscreen: start-up and its messages, the proxy
// dialog, the hint countdown, the finish page, the maintainer dialog and
// the download page over the tests' FTP server. Each window is also saved
// as a picture into <build>/tests/freshet-shots/.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <random>
#include <thread>

#include "Dialogs.h"
#include "DownloadPage.h"
#include "FreshetApp.h"
#include "SetupFileDlg.h"
#include "TestSets.h"
#include "config/SetupRecord.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "registry/registry.h"
#include "testsupport/Environment.h"
#include "testsupport/Layout.h"
#include "transfer/ZFrameFile.h"
#include "update/FileOps.h"
#include "update/SetSignature.h"
#include "update/Startup.h"

namespace freshet {
namespace {

namespace fs = std::filesystem;
using namespace test;

// Runs the updater's start, pages and maintainer mode without a user: hmqt's runners for messages,
// questions and dialogs are replaced, by Capture or by a test's own lambdas, and what they receive
// is compared with the expected texts. A test first lays out folders, configuration and profile
// values, then calls InitInstance or RunMaintainer, or drives a page directly, and last looks at
// the files on disk. The runners must be in place before the call, as the replies steer its path.
// Shot saves a window as a picture and also has its layout checked.
void Shot(QWidget& w, const std::string& name) {
  const std::string dir = testsupport::BinaryDir() + "/tests/freshet-shots";
  fs::create_directories(dir);
  w.adjustSize();
  EXPECT_TRUE(w.grab().save(QString::fromStdString(dir + "/" + name + ".png")));
  EXPECT_TRUE(testsupport::LooksRight(w)) << name;
}

// Records messages, questions and their default buttons; questions answer
// `answer`, dialogs close with `dialogResult`.
struct Capture {
  std::vector<std::string> messages, questions;
  std::vector<QMessageBox::StandardButton> defaults;
  QMessageBox::StandardButton answer = QMessageBox::Yes;
  int dialogResult = QDialog::Rejected;
  std::unique_ptr<hmqt::ScopedRunners> scope;
  Capture() {
    hmqt::Runners r;
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    r.question = [this](QWidget*, const std::string&, const std::string& text,
                        QMessageBox::StandardButtons, QMessageBox::StandardButton standard) {
      questions.push_back(text);
      defaults.push_back(standard);
      return answer;
    };
    r.execDialog = [this](QDialog&) { return dialogResult; };
    scope = std::make_unique<hmqt::ScopedRunners>(r);
  }
};

// Writes the value through the registry's default store, under the key of the given company and
// product, the way a Merulin start leaves it behind.
void SetConfigDir(const char* company, const char* product, const std::string& folder) {
  registry::Registry::Default().SetString(
      registry::Hive::CurrentUser,
      std::string("Software\\") + company + "\\" + product + "\\Settings", "ConfigDir", folder);
}

TEST(StartUp, MessagesOfTheStart) {
  const std::string dir = testsupport::CurrentTestDir();
  CFreshetApp::Environment env{dir, "Freshet", dir};
  {
    Capture c;
    // A folder that does not exist is reported at once; the empty question list shows that the
    // question about missing write rights is not asked for it.
    EXPECT_EQ(CFreshetApp(env).InitInstance({"-Merulin3", "-Ordner=" + dir + "/missing"}), 1);
    EXPECT_EQ(c.messages, std::vector<std::string>{"Anwendung 'Merulin' nicht gefunden.\r\nDer Ordner " + dir +
                                                   "/missing ist nicht vorhanden."});
    EXPECT_TRUE(c.questions.empty());
  }
  fs::create_directories(dir + "/inst");
  env.programFolder = dir + "/inst";
  // The folder exists now but has no Freshet.cfg. The two flags end in different texts, and
  // "/Brix" shows that a slash introduces a flag as well as a dash does.
  for (auto [flag, text] :
       {std::pair<const char*, const char*>{
            "-Merulin3", "Es wurden keine Konfigurationsdaten gefunden.\n\r        Freshet wird abgebrochen."},
        {"/Brix", "Die Freshet Konfiguration konnte nicht gefunden werden.\n\rFreshet wird abgebrochen."}}) {
    Capture c;
    EXPECT_EQ(CFreshetApp(env).InitInstance({flag}), 1);
    EXPECT_EQ(c.messages, std::vector<std::string>{text});
  }
  {
    Capture c;
    // Flags are matched with their case: "-merulin3" counts as no application, while "-Merulin3"
    // above got as far as looking for its configuration.
    EXPECT_EQ(CFreshetApp(env).InitInstance({"-merulin3"}), 1);
    EXPECT_EQ(c.messages, std::vector<std::string>{"Keine Anwendung spezifiziert."});
  }
  {
    // A readable configuration: the wizard starts (its first page is
    // cancelled here) and the profile's proxy is taken.
    CSetupRecord record;
    record.SetAppName("Merulin");
    ASSERT_TRUE(WriteSetupFile(record, dir + "/inst/Freshet.cfg"));
    hmqt::Profile("Halvemark\\Freshet\\Freshet").SetDword("Settings", "ProxyType", 1);
    Capture c;
    CFreshetApp app(env);
    // Capture closes the wizard's page with Rejected, and the result is still 0: a cancelled
    // wizard counts as a normal end, unlike the failed starts above, which return 1.
    EXPECT_EQ(app.InitInstance({"-Merulin3"}), 0);
    EXPECT_TRUE(c.messages.empty());
    EXPECT_EQ(app.ProxyType(), 1);
    ASSERT_EQ(app.Workers().size(), 1u);
    // The folder on the server is formed from the flag, "-Merulin3" giving "/Merulin3_z", and not
    // from the configured name "Merulin". The ending is the one BuildSet gives its output folder.
    EXPECT_EQ(app.Workers()[0]->GetRemoteFolder(), "/Merulin3_z");
  }
}

// The folder updated is the one the command line names (as Merulin starts
// Freshet), else the one Freshet lies in; never the folder that the
// profile value "Settings"/"ConfigDir", which every Merulin start writes,
// names: a Freshet started by hand from folder B updates B though the
// Merulin of folder A started last.
TEST(StartUp, TheFolderUpdatedIsNamedOnTheCommandLineOrFreshetsOwn) {
  const std::string dir = testsupport::CurrentTestDir();
  for (const char* folder : {"/A", "/B"}) {
    fs::create_directories(dir + folder);
    CSetupRecord record;
    // Each folder gets its own application name, "Merulin/A" or "Merulin/B", so the test can tell
    // which configuration was loaded and not just which path was reported.
    record.SetAppName(std::string("Merulin") + folder);
    ASSERT_TRUE(WriteSetupFile(record, dir + folder + "/Freshet.cfg"));
  }
  // The profile points to A while the program's own folder is B. In the first case below, which
  // names no folder, reading this value would give A where B is expected.
  SetConfigDir("Halvemark", "Merulin", dir + "/A/");
  struct Case {
    std::vector<std::string> args;
    std::string updated;
  } cases[] = {
      {{"-Merulin3"}, dir + "/B"},
      {{"-Merulin3", "-Ordner=" + dir + "/A/"}, dir + "/A"},
      {{"-Ordner=" + dir + "/B", "-Merulin3"}, dir + "/B"},
  };
  for (const Case& c : cases) {
    Capture capture;
    CFreshetApp::Environment env{dir + "/B", "Freshet", dir};
    int started = 0;
    // Counts the calls of the callback by which Freshet reports its start; a successful start has
    // to make exactly one.
    env.started = [&started] { ++started; };
    CFreshetApp app(env);
    EXPECT_EQ(app.InitInstance(c.args), 0) << c.args.back();
    EXPECT_EQ(started, 1) << c.args.back();
    ASSERT_EQ(app.Workers().size(), 1u) << c.args.back();
    EXPECT_EQ(app.Workers()[0]->GetInstallDir(), c.updated) << c.args.back();
    // The last two characters of the expected path, "/A" or "/B", complete the application name
    // written above.
    EXPECT_EQ(app.Workers()[0]->Config().GetAppName(), "Merulin" + c.updated.substr(c.updated.size() - 2))
        << c.args.back();
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(capture.messages.empty()) << capture.messages.front();
  }
}

// A folder the user cannot write: Freshet says so, names who can update
// it, and asks with "Nein" as the default; "Nein" ends it before it reports
// its start (Merulin's window stays).
TEST(StartUp, WithoutTheRightToReplaceFilesNoEndsTheProgram) {
  const std::string dir = testsupport::CurrentTestDir();
  // A plain file in the middle of the path makes the folder impossible to create or write to for
  // root too, which a missing permission bit would not.
  ASSERT_TRUE(testsupport::WriteFile(dir + "/file", "x"));
  CFreshetApp::Environment env{dir + "/file/below", "Freshet", dir};
  int started = 0;
  env.started = [&started] { ++started; };
  // The question comes in maintainer mode as well as for an update.
  for (const char* flag : {"-Setup", "-Merulin3"}) {
    Capture c;
    c.answer = QMessageBox::No;
    EXPECT_EQ(CFreshetApp(env).InitInstance({flag}), 1);
    // Ends the test here if no question came, since the next lines read the first entry.
    ASSERT_EQ(c.questions.size(), 1u);
    // The folder is named with the reason, not taken for missing rights.
    EXPECT_EQ(c.questions[0], "Freshet kann im Ordner " + dir +
                                  "/file/below keine Dateien ersetzen: ein Teil des Pfades ist kein "
                                  "Ordner.\r\nDas Update muss ein Administrator ausführen, mit den Rechten, mit "
                                  "denen die Installation eingerichtet wurde.\r\n\r\nWollen Sie trotzdem "
                                  "weitermachen?");
    EXPECT_EQ(c.defaults, std::vector<QMessageBox::StandardButton>{QMessageBox::No});
    EXPECT_TRUE(c.messages.empty());
  }
  // Checked before the run that answers Yes, so the zero stands for the two runs ended with No.
  EXPECT_EQ(started, 0);
  Capture yes;
  // "-x" names no application, so the run stops at the next message. That message proves Yes led
  // past the question without needing a real installation.
  EXPECT_EQ(CFreshetApp(env).InitInstance({"-x"}), 1);  // Yes goes on
  EXPECT_EQ(yes.messages, std::vector<std::string>{"Keine Anwendung spezifiziert."});
}

// A program of the folder to update still runs: Freshet names it and lets
// the user end it first ("Wiederholen") or stop ("Abbrechen"); nothing is
// replaced under it.
TEST(StartUp, AProgramRunningFromTheFolderIsNamedAndCanBeEndedFirst) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string inst = dir + "/inst";
  fs::create_directories(inst);
  // A copy of sleep under the application's name gives a real process whose program file lies in
  // the folder, which is what ProgramsRunningFrom has to find.
  fs::copy_file("/bin/sleep", inst + "/Merulin");
  CSetupRecord record;
  record.SetAppName("Merulin");
  ASSERT_TRUE(WriteSetupFile(record, inst + "/Freshet.cfg"));
  const pid_t merulin = ::fork();
  ASSERT_GE(merulin, 0);
  // The child must not go on into the test's code. If execl fails, _exit ends it without running
  // the exit handlers or flushing the buffers it shares with the test process.
  if (merulin == 0) {
    ::execl((inst + "/Merulin").c_str(), "Merulin", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Until execl has taken effect the child still runs the test's own program, so the process list
  // is asked again for up to 200 times 10 ms, about two seconds, before the start is tried.
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {
    for (const auto& p : ProgramsRunningFrom(inst)) seen = seen || (p.pid == merulin && p.name == "Merulin");
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(seen);
  // The program's own folder is dir, not inst; the process is found because -Ordner names inst as
  // the folder to update.
  CFreshetApp::Environment env{dir, "Freshet", dir};
  env.programEndWait = std::chrono::milliseconds(0);
  const std::string question = "Aus dem Ordner " + inst + "/ läuft noch: Merulin (Prozess " + std::to_string(merulin) +
                               ").\r\nFreshet würde die Dateien des laufenden Programms ersetzen.\r\n\r\n"
                               "Beenden Sie das Programm und wählen Sie dann \"Wiederholen\".";
  std::vector<std::string> questions, pages;
  hmqt::Runners r;
  // No message box is expected in either run, so one that appears fails the test with its text.
  r.message = [](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
    ADD_FAILURE() << text;
  };
  // Switches the reply of the question runner between the two runs. While it is false the runner
  // cancels and the process lives on for the second run. Once it is true the runner ends the
  // process itself, as a user would before choosing "Wiederholen", and waits for it, so that no
  // zombie is left when Freshet looks again.
  bool endIt = false;
  r.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                   QMessageBox::StandardButton) {
    questions.push_back(text);
    if (!endIt) return QMessageBox::Cancel;
    ::kill(merulin, SIGTERM);
    ::waitpid(merulin, nullptr, 0);
    return QMessageBox::Retry;
  };
  r.execDialog = [&](QDialog& d) {
    pages.push_back(d.windowTitle().toStdString());
    return int(QDialog::Rejected);
  };
  hmqt::ScopedRunners scope(r);
  // Abbrechen: the program ends before its wizard.
  const std::vector<std::string> args{"-Merulin3", "-Ordner=" + inst + "/"};
  EXPECT_EQ(CFreshetApp(env).InitInstance(args), 1);
  EXPECT_EQ(questions, std::vector<std::string>{question});
  // No dialog was opened, so the cancel took effect before the first page.
  EXPECT_TRUE(pages.empty());
  // Wiederholen after the program ended: the wizard starts.
  questions.clear();
  endIt = true;
  EXPECT_EQ(CFreshetApp(env).InitInstance(args), 0);
  // Asked only once: after Retry the start looked again, found the program gone and went on.
  EXPECT_EQ(questions, std::vector<std::string>{question});
  EXPECT_EQ(pages, std::vector<std::string>{"Halvemark - Freshet"});
  EXPECT_TRUE(ProgramsRunningFrom(inst).empty());
}

// The start finds the journal of an installation a stop broke off: it rolls
// it back, or keeps it where that is refused, and says which on the first
// page and in "Freshet.log", where the killed run gets its end.
TEST(StartUp, AnInterruptedInstallationIsRolledBackAndTold) {
  // "killed" breaks off a real installation and expects it to be undone. "planted" writes a
  // journal by hand whose path leads outside the folder and expects a refusal.
  struct Case {
    const char* name;
    bool rolledBack;
  };
  for (const Case c : {Case{"killed", true}, Case{"planted", false}}) {
    SCOPED_TRACE(c.name);
    const std::string dir = testsupport::CurrentTestDir() + "/" + c.name;
    const std::string inst = dir + "/inst", source = dir + "/build";
    WriteTree(inst, {{"B", "old b"}});
    CSetupRecord record;
    record.SetAppName("Merulin");
    ASSERT_TRUE(WriteSetupFile(record, inst + "/Freshet.cfg"));
    // The log of a run that has a start but no "Ende" line, as a kill leaves it. The next start
    // has to add that line before its own entry.
    WriteTree(inst, {{"Freshet.log", "Start = 01.12.2026 09:00:00\r\nServer = 127.0.0.1:21\r\n"}});
    if (c.rolledBack) {
      WriteTree(source, {{"B", "new b"}, {"C", "new c"}});
      CUpdateWorker maker;
      BuildSet(source, maker);
      CSetupRecord offered;
      ASSERT_TRUE(ReadSetupFile(offered, source + "_z/Freshet.cfg"));
      // The pack is set in the finished set's configuration. It has to be there before the child
      // compares with it, because the recovery text names it.
      offered.SetServicePack("3.0.2");
      ASSERT_TRUE(WriteSetupFile(offered, source + "_z/Freshet.cfg"));
      // The installation runs in a child process, so that SIGKILL ends only the child and the test
      // can go on with the folder it leaves.
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        CUpdateWorker worker;
        // The folder has to be set first, since both the local configuration and the download
        // folder depend on it.
        worker.SetInstallDir(inst);
        worker.LoadLocalConfig();
        const std::string dl = worker.GetDownloadDir();
        // Copying the set into the download folder takes the place of the FTP transfer; comparing
        // with its configuration then prepares what InstallUpdate installs.
        fs::copy(source + "_z", dl, fs::copy_options::recursive);
        worker.CompareWithServerConfig(dl + "/Freshet.cfg");
        // The hook kills the process at the Moved step of move 1, after move 0 has gone through.
        // SIGKILL cannot be caught, so no destructor or handler tidies up, and files and journal
        // stay as they were at that moment.
        worker.stepHook = [](int move, CUpdateWorker::InstallStep step) {
          if (move == 1 && step == CUpdateWorker::InstallStep::Moved) ::kill(::getpid(), SIGKILL);
        };
        worker.InstallUpdate();
        ::_exit(0);
      }
      ::waitpid(pid, nullptr, 0);
      // Without a journal the installation was not broken off in the middle, and the rest would
      // test nothing.
      ASSERT_TRUE(fs::exists(inst + "/.freshet-journal"));
    } else {
      // A journal naming a file behind a link to a folder outside.
      WriteTree(dir + "/outside", {{"victim", "v"}});
      // inst/sub leads to dir/outside, so the journal's sub/victim is really the file
      // outside/victim. Undoing that entry through the link would change a file that is not part
      // of the installation.
      fs::create_directory_symlink(dir + "/outside", inst + "/sub");
      WriteTree(inst, {{".freshet-journal", "V Merulin Service Pack 3.0.2\nN sub/victim\n"}});
    }
    SetConfigDir("Halvemark", "Merulin", inst);
    std::string shown;
    hmqt::Runners r;
    r.message = [](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) { ADD_FAILURE() << text; };
    r.execDialog = [&](QDialog& d) {
      // The label is looked up by its object name and is absent on other dialogs, so shown keeps
      // the text of the last dialog that had one.
      if (auto* label = d.findChild<QLabel*>("recovery")) shown = label->text().toStdString();
      if (dynamic_cast<CWelcomePage*>(&d)) Shot(d, std::string("welcome-recovery-") + c.name);
      return int(QDialog::Rejected);
    };
    hmqt::ScopedRunners scope(r);
    CFreshetApp::Environment env{inst, "Freshet", dir};
    // A refused rollback does not stop the start: both cases reach the wizard and return 0.
    EXPECT_EQ(CFreshetApp(env).InitInstance({"-Merulin3"}), 0);
    const std::string log = testsupport::ReadFile(inst + "/Freshet.log");
    // rfind with position 0 matches only at the start of the text, so it works as a prefix test.
    // The old lines must stay unchanged, followed by the added end and then the new run's "Start =
    // ".
    EXPECT_EQ(log.rfind("Start = 01.12.2026 09:00:00\r\nServer = 127.0.0.1:21\r\n"
                        "Ende = unbekannt (der Lauf wurde unterbrochen)\r\nStart = ",
                        0),
              0u)
        << log;
    if (c.rolledBack) {
      EXPECT_EQ(shown, "Eine unterbrochene Installation von Merulin Service Pack 3.0.2 wurde gefunden und zurückgenommen.");
      // B has its old content again and C, which only the new set brought, is gone. With the
      // rollback complete the journal is removed too.
      EXPECT_EQ(testsupport::ReadFile(inst + "/B"), "old b");
      EXPECT_FALSE(fs::exists(inst + "/C"));
      EXPECT_FALSE(fs::exists(inst + "/.freshet-journal"));
    } else {
      EXPECT_EQ(shown.rfind("Eine unterbrochene Installation von Merulin Service Pack 3.0.2 wurde gefunden, konnte aber "
                            "nicht zurückgenommen werden: das Protokoll nennt sub/victim, aber " + inst +
                                "/sub ist ein symbolischer Link oder ein Verzeichnis.",
                            0),
                0u)
          << shown;
      // The file behind the link is unchanged, and the journal stays because the interrupted
      // installation has not been undone.
      EXPECT_EQ(testsupport::ReadFile(dir + "/outside/victim"), "v");
      EXPECT_TRUE(fs::exists(inst + "/.freshet-journal"));
    }
    // With an empty text the search below would look for nothing but the word "Wiederherstellung:
    // ".
    EXPECT_FALSE(shown.empty());
    // The first 40 bytes are enough to recognise the message; they end inside "Merulin", before
    // the first umlaut.
    EXPECT_NE(log.find("\r\nWiederherstellung: " + shown.substr(0, 40)), std::string::npos) << log;
  }
}

// What a folder the updater cannot write to is called.
TEST(StartUp, AReadOnlyFolderIsCalledSo) {
  struct Case {
    int error;
    const char* text;
  } cases[] = {{EROFS, "der Ordner ist schreibgeschützt (das Dateisystem ist nur lesbar)"},
               {EACCES, "der Ordner ist schreibgeschützt (keine Schreibrechte)"},
               {EPERM, "der Ordner ist schreibgeschützt (keine Schreibrechte)"},
               {ENOSPC, "auf dem Datenträger ist kein Platz mehr"},
               {ENOENT, "der Ordner fehlt"}};
  // EACCES and EPERM share one text, while a read-only file system, a full disk and a missing
  // folder each have their own.
  for (const auto& c : cases) EXPECT_EQ(ReasonText(c.error), c.text) << c.error;
  // A folder without write permission, where the rights hold (not for root).
  const std::string dir = testsupport::CurrentTestDir() + "/ro";
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  int error = 0;
  // The result is only stored here. The permissions are given back before anything is checked, so
  // the folder can be deleted later whichever way the test ends.
  const bool writable = CanReplaceFilesIn(dir, &error);
  fs::permissions(dir, fs::perms::owner_all);
  // Root passes permission bits, so the call would report a writable folder. The skip comes after
  // the table above, which is therefore checked for root as well.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes to any folder";
  EXPECT_FALSE(writable);
  EXPECT_EQ(error, EACCES);
}

TEST(ProxyDialog, WritesTheProfileOnOkOnly) {
  hmqt::Profile profile("Halvemark\\Freshet\\ProxyTest");
  {
    // Type 3 is the choice that goes with a proxy name: its button is set and the name field is
    // open for input.
    CProxySettingsDlg dlg(profile, "proxy.example:3128", 3);
    EXPECT_TRUE(dlg.Radio(3)->isChecked());
    EXPECT_TRUE(dlg.NameField()->isEnabled());
    EXPECT_EQ(dlg.NameField()->text(), "proxy.example:3128");
    Shot(dlg, "proxy");
    dlg.reject();
    // Asking whether the value exists, not what it is, shows that reject wrote nothing at all, not
    // even an empty name.
    EXPECT_FALSE(profile.GetString("Settings", "Proxy").has_value());
  }
  {
    CProxySettingsDlg dlg(profile, "", 1);
    EXPECT_FALSE(dlg.NameField()->isEnabled());
    EXPECT_TRUE(dlg.NameField()->text().isEmpty());
    // A real click, so the test also covers the connection that opens the name field when the
    // choice changes.
    QTest::mouseClick(dlg.Radio(3), Qt::LeftButton);
    EXPECT_TRUE(dlg.NameField()->isEnabled());
    QTest::keyClicks(dlg.NameField(), "p:8080");
    dlg.accept();
    // The defaults "?" and 9 differ from the expected values, so an entry that was not written
    // cannot pass as a correct one.
    EXPECT_EQ(profile.GetString("Settings", "Proxy", "?"), "p:8080");
    EXPECT_EQ(profile.GetDword("Settings", "ProxyType", 9), 3u);
  }
  {
    CProxySettingsDlg dlg(profile, "p:8080", 3);
    QTest::mouseClick(dlg.Radio(1), Qt::LeftButton);
    // Changing to type 1 empties the field, and accept then stores the empty name over "p:8080",
    // so the old proxy does not stay in the profile.
    EXPECT_TRUE(dlg.NameField()->text().isEmpty());
    dlg.accept();
    EXPECT_EQ(profile.GetString("Settings", "Proxy", "?"), "");
    EXPECT_EQ(profile.GetDword("Settings", "ProxyType", 9), 1u);
  }
}

TEST(HintDialogs, CountDownToOk) {
  for (int round = 0; round < 2; ++round) {  // a second dialog starts again
    HintDialog hint(HintDialog::Kind::NoConnection);
    EXPECT_EQ(hint.OkButton()->text(), "4");
    EXPECT_FALSE(hint.OkButton()->isEnabled());
    EXPECT_EQ(hint.Timer()->interval(), 990);
    if (round == 0) Shot(hint, "hint-noconnection");
    for (const char* expected : {"3", "2", "1", "OK"}) {
      // Tick is called directly instead of waiting for the timer. From "4" it takes four calls,
      // over 3, 2 and 1 to "OK", and the last one both enables the button and stops the timer.
      hint.Tick();
      EXPECT_EQ(hint.OkButton()->text(), expected);
    }
    EXPECT_TRUE(hint.OkButton()->isEnabled());
    EXPECT_FALSE(hint.Timer()->isActive());
  }
  HintDialog hangUp(HintDialog::Kind::HangUp);
  // The other kind starts at 6 and frames the number with dashes, so start value and form of the
  // text depend on the kind.
  EXPECT_EQ(hangUp.OkButton()->text(), "-------- 6 --------");
  hangUp.Tick();
  EXPECT_EQ(hangUp.OkButton()->text(), "-------- 5 --------");
  Shot(hangUp, "hint-hangup");
}

TEST(WizardPages, FinishDeletesTheDownloadFolderAndBackKeepsIt) {
  const std::string dir = testsupport::CurrentTestDir();
  CUpdateWorker worker;
  worker.Config().SetAppName("Merulin");
  worker.SetInstallDir(dir);
  const std::string dl = worker.GetDownloadDir();
  // A file in a subfolder, so that the deletion below has to remove a filled tree and not just an
  // empty folder.
  ASSERT_TRUE(testsupport::WriteFile(dl + "/bin/x.z", "z"));
  {
    CFinishPage page({&worker}, {"Merulin"}, "");
    Shot(page, "finish");
    QTest::mouseClick(page.BackButton(), Qt::LeftButton);
    // Back closes the page with Accepted, like OK, so result() cannot tell them apart; the caller
    // has to read PageResult, -1 for back and 0 for OK.
    EXPECT_EQ(page.PageResult(), -1);
    EXPECT_EQ(page.result(), QDialog::Accepted);
    EXPECT_TRUE(fs::exists(dl + "/bin/x.z"));
  }
  {
    CFinishPage page({&worker}, {"Merulin"}, "");
    QTest::mouseClick(page.OkButton(), Qt::LeftButton);
    EXPECT_EQ(page.PageResult(), 0);
    // Only the download folder goes; the installation folder around it must remain.
    EXPECT_FALSE(fs::exists(dl));
    EXPECT_TRUE(fs::exists(dir));
  }
  hmqt::Profile profile("Halvemark\\Freshet\\PageTest");
  CWelcomePage welcome(profile, "", 0, {&worker});
  EXPECT_FALSE(welcome.BackButton()->isEnabled());
  ASSERT_EQ(welcome.ProductList()->topLevelItemCount(), 1);
  EXPECT_EQ(welcome.ProductList()->topLevelItem(0)->text(0), "Merulin");
  Shot(welcome, "welcome");
}

// The finish page says what the run did: the programs it updated, or that
// nothing was installed and why; the first page names the folder updated.
TEST(WizardPages, TheFinishPageSaysWhatHappenedAndTheWelcomePageNamesTheFolder) {
  const std::string dir = testsupport::CurrentTestDir();
  CUpdateWorker worker;
  worker.Config().SetAppName("Merulin");
  worker.SetInstallDir(dir);
  // An empty installed list is what makes the page say that nothing was installed; why is then
  // shown unchanged as the reason.
  struct Case {
    const char* shot;
    std::vector<std::string> installed;
    const char* why;
  } cases[] = {
      {"finish-installed", {"Merulin"}, ""},
      {"finish-current", {}, "Ihre Installation ist bereits auf dem neuesten Stand."},
      {"finish-refused", {}, "Die Datei \\B stimmt nicht mit der Signatur überein."},
  };
  for (const auto& c : cases) {
    CFinishPage page({&worker}, c.installed, c.why);
    Shot(page, c.shot);
    std::string shown;
    // The separator keeps a search text from matching across the end of one label and the start of
    // the next.
    for (QLabel* l : page.findChildren<QLabel*>()) shown += l->text().toStdString() + "|";
    auto* reason = page.findChild<QLabel*>("reason");
    if (c.installed.empty()) {
      // The word is ruled out in the whole page, so no leftover heading can claim an update that
      // did not happen.
      EXPECT_EQ(shown.find("aktualisiert"), std::string::npos) << c.shot << ": " << shown;
      EXPECT_NE(shown.find("Es wurde nichts installiert."), std::string::npos) << c.shot;
      ASSERT_NE(reason, nullptr) << c.shot;
      EXPECT_EQ(reason->text().toStdString(), c.why);
      // Without installed programs there is no list, so callers of ProductList have to expect
      // null.
      EXPECT_EQ(page.ProductList(), nullptr);
    } else {
      EXPECT_NE(shown.find("Folgende Programme wurden aktualisiert:"), std::string::npos) << c.shot;
      // The reverse holds after an installation: the list is there and the reason label is
      // missing.
      EXPECT_EQ(reason, nullptr);
      auto* list = page.findChild<QTreeWidget*>("productList");
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->topLevelItemCount(), 1);
      EXPECT_EQ(list->topLevelItem(0)->text(0), "Merulin");
    }
  }
  hmqt::Profile profile("Halvemark\\Freshet\\PageTest");
  CWelcomePage welcome(profile, "", 0, {&worker});
  auto* folder = welcome.findChild<QLineEdit*>("folder");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->text().toStdString(), dir);
}

TEST(MaintainerDialog, ActionsChecksAndProfile) {
  hmqt::Profile profile("Halvemark\\Freshet\\MaintainerTest");
  const std::string dir = testsupport::CurrentTestDir();
  Capture c;
  CSetupFileDlg dlg(profile);
  // Set before Initialise, which fills the fields from the dialog's members and the profile.
  dlg.sourceFolder = dir;
  dlg.Initialise();
  EXPECT_FALSE(dlg.Field(1020)->isEnabled());
  EXPECT_FALSE(dlg.Field(1022)->isEnabled());
  Shot(dlg, "maintainer");
  // The chosen action decides which fields are open: index 1 opens 1022 and its button 1023 and
  // leaves 1020 closed, while at the start both fields were closed.
  dlg.ActionList()->setCurrentIndex(1);
  EXPECT_FALSE(dlg.Field(1020)->isEnabled());
  EXPECT_TRUE(dlg.Field(1022)->isEnabled());
  EXPECT_TRUE(dlg.Browse(1023)->isEnabled());
  dlg.Field(1004)->clear();
  dlg.accept();
  EXPECT_EQ(c.messages.back(), "Sie wollen ein Setup testen, haben jedoch keine Setupdatei angegeben!");
  // A refused accept leaves the profile untouched; the action is not stored ahead of the check.
  EXPECT_FALSE(profile.GetDword("Settings", "Action").has_value());
  dlg.ActionList()->setCurrentIndex(0);
  dlg.Field(1004)->setText(QString::fromStdString(dir));
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // The list index is stored as the action, and the default 9 would reveal a missing value.
  EXPECT_EQ(profile.GetDword("Settings", "Action", 9), 0u);
  EXPECT_EQ(profile.GetString("Settings", "Path", ""), dir);
  // A folder with a readable configuration shows its name and pack.
  CSetupRecord record;
  record.SetAppName("Merulin");
  record.SetServicePack("SP7");
  ASSERT_TRUE(WriteSetupFile(record, dir + "/Freshet.cfg"));
  CSetupFileDlg again(profile);
  // No source folder is set this time. The path comes from the profile the first dialog wrote, and
  // the Freshet.cfg found there supplies both fields.
  again.Initialise();
  EXPECT_EQ(again.Field(1002)->text(), "Merulin");
  EXPECT_EQ(again.Field(1003)->text(), "SP7");
}

// Adding a file changes the set in the output folder, whichever setup file
// is named: the set's configuration lists the file with its CRC and the
// signature holds for every file again. Without a signing key nothing is
// added.
// Building a set without signing keys offers a pair: the secret key where
// "Settings"/"SigningKey" names it (or at the default place, which the
// profile then names), "Freshet.pub" beside it; the set is signed with it
// and verifies with the public key. An unusable key file is not replaced.
TEST(MaintainerMode, BuildingASetWithoutKeysMakesAPairThatSignsIt) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string source = dir + "/Merulin3", output = source + "_z";
  ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  // The second case relies on XDG_CONFIG_HOME, set just above to a folder of the test, so that the
  // default place of the key does not lie in the user's real configuration.
  struct Case {
    const char* what;
    std::string named;   // the profile's SigningKey before
    std::string secret;  // where the secret key is afterwards ("" none made)
  } cases[] = {
      {"named, missing", dir + "/keys/secret.key", dir + "/keys/secret.key"},
      {"none named", "", dir + "/config/Halvemark/Freshet/Freshet.key"},
      {"named, unusable", dir + "/junk.key", ""},
  };
  ASSERT_TRUE(testsupport::WriteFile(dir + "/junk.key", "junk"));
  for (const Case& c : cases) {
    // Source and output are made anew for each case, so a signature left by one case cannot
    // satisfy the next.
    fs::remove_all(source);
    fs::remove_all(output);
    WriteTree(source, {{"A", "a"}, {"bin/B", "b"}});
    hmqt::Profile profile("Halvemark\\Freshet\\KeyTest");
    profile.SetString("Settings", "SigningKey", c.named);
    std::vector<std::string> messages, questions;
    hmqt::Runners runners;
    runners.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    runners.question = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                           QMessageBox::StandardButton) {
      questions.push_back(text);
      return QMessageBox::Yes;
    };
    runners.execDialog = [&](QDialog& d) {
      // The cast holds only because the setup dialog is the one dialog expected here. Its members
      // are filled directly, as if a user had typed them, and Accepted lets RunMaintainer carry
      // on.
      auto& dlg = static_cast<CSetupFileDlg&>(d);
      dlg.action = 0;
      dlg.appName = "Merulin";
      dlg.sourceFolder = source;
      return static_cast<int>(QDialog::Accepted);
    };
    hmqt::ScopedRunners scope(runners);
    RunMaintainer(profile);
    // An existing but unusable key file is neither overwritten nor does it lead to the offer of a
    // new pair, and the set gets no signature file.
    if (c.secret.empty()) {
      EXPECT_EQ(testsupport::ReadFile(dir + "/junk.key"), "junk");
      EXPECT_TRUE(questions.empty()) << c.what;
      EXPECT_FALSE(fs::exists(output + "/" + kSignatureFile)) << c.what;
      continue;
    }
    ASSERT_EQ(questions.size(), 1u) << c.what;
    // In the second case the profile named no key before, so this shows that the default place was
    // entered for the next run.
    EXPECT_EQ(profile.GetString("Settings", "SigningKey", ""), c.secret) << c.what;
    ASSERT_TRUE(SigningKeyUsable(c.secret)) << c.what;
    // The secret key must be readable and writable by its owner alone, mode 0600. The mask limits
    // the comparison to the permission bits.
    EXPECT_EQ(fs::status(c.secret).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const std::string pub = fs::path(c.secret).parent_path().string() + "/Freshet.pub";
    CSetupRecord set;
    ASSERT_TRUE(ReadSetupFile(set, output + "/Freshet.cfg")) << c.what;
    SetSignature signature;
    std::string error;
    // Loading checks the signature file against the public key; after that, Matches compares
    // single files with the signed list.
    ASSERT_TRUE(signature.Load(output + "/" + kSignatureFile, pub, error)) << c.what << ": " << error;
    EXPECT_TRUE(signature.Matches("Freshet.cfg", output + "/Freshet.cfg"));
    for (int i = 0; i < set.GetFiles().GetCount(); ++i) {
      const std::string& path = set.GetFiles().At(i).GetPath();
      // The signature lists a file under its configuration path plus ".z", with backslashes, as in
      // "\bin\B.z", while on disk it is bin/B.z below the output folder. RelativeConfigPath makes
      // that change.
      EXPECT_TRUE(signature.Matches(path + ".z", output + "/" + *RelativeConfigPath(path) + ".z")) << path;
    }
    // The public half must not pass as a signing key, even though it lies in the same folder as
    // the secret one.
    EXPECT_FALSE(SigningKeyUsable(pub));
  }
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST(MaintainerMode, AddingAFileSignsTheSetAgainOrIsRefused) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string source = dir + "/Merulin3", output = source + "_z";
  const std::string secret = dir + "/secret.key", pub = dir + "/Freshet.pub";
  ASSERT_TRUE(GenerateSigningKeys(secret, pub));
  // setupFile varies to show that the set in the output folder is changed whichever configuration
  // is named. The last case has no key and must change nothing.
  struct Case {
    const char* what;
    std::string setupFile;
    std::string key;
    const char* file;  // added or replaced, below the source folder
    bool added;
  } cases[] = {
      {"a new file, the set's own configuration", output + "/Freshet.cfg", secret, "bin/C", true},
      {"a new file, the source folder's configuration", source + "/Freshet.cfg", secret, "bin/C", true},
      {"a changed file, the source folder's configuration", source + "/Freshet.cfg", secret, "bin/B", true},
      {"no signing key", output + "/Freshet.cfg", "", "bin/C", false},
  };
  for (const Case& c : cases) {
    fs::remove_all(source);
    fs::remove_all(output);
    WriteTree(source, {{"A", "a"}, {"bin/B", "b"}});
    CUpdateWorker maker;
    BuildSet(source, maker);
    std::string error;
    // The set starts out with a valid signature, so a file added later without signing again would
    // show up as a mismatch below.
    ASSERT_TRUE(SignSet(output, maker.Config(), secret, error)) << error;
    const Files setBefore = ReadTree(output);
    // Only the source folder changes here; packing the file into the set is left to RunMaintainer.
    WriteTree(source, {{c.file, "new content"}});
    hmqt::Profile profile("Halvemark\\Freshet\\AddTest");
    profile.SetString("Settings", "SigningKey", c.key);
    std::vector<std::string> messages;
    hmqt::Runners runners;
    runners.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    runners.question = [](QWidget*, const std::string&, const std::string&, QMessageBox::StandardButtons,
                          QMessageBox::StandardButton) { return QMessageBox::Yes; };
    runners.execDialog = [&](QDialog& d) {
      auto& dlg = static_cast<CSetupFileDlg&>(d);
      // Action 2 adds fileToAdd to an existing set, in contrast to action 0 in the test before,
      // which builds one.
      dlg.action = 2;
      dlg.appName = "Merulin";
      dlg.sourceFolder = source;
      dlg.fileToAdd = source + "/" + c.file;
      dlg.setupFile = c.setupFile;
      return static_cast<int>(QDialog::Accepted);
    };
    hmqt::ScopedRunners scope(runners);
    RunMaintainer(profile);

    CSetupRecord set;
    ASSERT_TRUE(ReadSetupFile(set, output + "/Freshet.cfg")) << c.what;
    if (c.added) {
      // Builds the form in which the configuration lists files: "bin/C" becomes "\bin\C".
      std::string configPath = std::string("\\") + c.file;
      std::replace(configPath.begin(), configPath.end(), '/', '\\');
      const CFileRecord* entry = set.GetFiles().FindByPath(configPath);
      ASSERT_NE(entry, nullptr) << c.what;
      std::uint32_t crc = 0;
      // The listed CRC is that of the plain source file and not of the packed .z file. For the
      // replaced bin/B this also shows that the old value is gone.
      ASSERT_TRUE(FileCrc32(source + "/" + c.file, crc));
      EXPECT_EQ(entry->GetCrc(), CrcToText(crc)) << c.what;
    } else {
      // The comparison covers names and contents of the whole output folder, so a packed file left
      // behind by the refused attempt would be noticed too.
      EXPECT_EQ(ReadTree(output), setBefore) << c.what;
      ASSERT_FALSE(messages.empty()) << c.what;
      EXPECT_NE(messages.back().find("nicht hinzugefügt"), std::string::npos) << c.what;
    }
    SetSignature signature;
    // Also holds for the refused case, where the signature made before the attempt has to go on
    // matching the unchanged set.
    ASSERT_TRUE(signature.Load(output + "/" + kSignatureFile, pub, error)) << c.what << ": " << error;
    EXPECT_TRUE(signature.Matches("Freshet.cfg", output + "/Freshet.cfg")) << c.what;
    for (int i = 0; i < set.GetFiles().GetCount(); ++i) {
      const std::string& path = set.GetFiles().At(i).GetPath();
      EXPECT_TRUE(signature.Matches(path + ".z", output + "/" + *RelativeConfigPath(path) + ".z"))
          << c.what << ": " << path;
    }
  }
}

// The figures keep the decimal point under a German locale, which a
// desktop session sets for the whole program.
TEST(DownloadPage, ProgressFiguresAreWrittenInTheCLocale) {
  // Copied into a string, because the text setlocale returns may be overwritten by the next call.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  CDownloadPage page(RunOptions{}, {});
  page.ShowProgress(0, 80000);
  // The figures count 1000 bytes to the kByte: 80000 gives 80, and 10000 below gives 10.
  EXPECT_EQ(page.CountField()->text(), "0 / 80 kBytes");
  // Lets some milliseconds pass between the two reports, so that a rate over the elapsed time has
  // an interval to divide by.
  QTest::qWait(5);
  page.ShowProgress(10000, 80000);
  // The texts are fetched while the German locale is set, and the locale is put back before the
  // checks, so the messages of a failure are not written under it.
  const std::string percent = page.PercentField()->text().toStdString();
  const std::string rate = page.RateField()->text().toStdString();
  const std::string counts = page.CountField()->text().toStdString();
  std::setlocale(LC_NUMERIC, saved.c_str());
  // 10000 of 80000 is 12.5 percent, a value with a fraction, so a locale-dependent conversion
  // would show "12,5%".
  EXPECT_EQ(percent, "12.5%");
  EXPECT_EQ(counts, "10 / 80 kBytes");
  // The rate depends on the time really elapsed, so only its decimal sign can be checked and not
  // the number.
  EXPECT_EQ(rate.find(','), std::string::npos) << rate;
  EXPECT_NE(rate.find('.'), std::string::npos) << rate;
}

TEST(DownloadPage, CancelDuringATransferEndsTheRunAtOnce) {
  const std::string dir = testsupport::CurrentTestDir();
  const std::string root = dir + "/root";
  const std::string source = root + "/Merulin3";
  // 20 MiB of random bytes hardly compress, so about the same amount has to cross the network. At
  // the 4 MiB per second set below, that leaves roughly five seconds in which to cancel.
  std::string big(20u << 20, '\0');
  std::mt19937 gen(9);
  for (auto& ch : big) ch = static_cast<char>(gen());
  WriteTree(source, {{"big.bin", big}});
  CUpdateWorker maker;
  BuildSet(source, maker);
  ASSERT_TRUE(GenerateSigningKeys(dir + "/secret", dir + "/Freshet.pub"));
  std::string error;
  ASSERT_TRUE(SignSet(source + "_z", maker.Config(), dir + "/secret", error)) << error;
  const std::string install = dir + "/inst";
  // The installed file differs from the one in the set, so the run has a reason to download it.
  WriteTree(install, {{"big.bin", "old"}});
  CSetupRecord installed;
  installed.SetAppName("Merulin");
  ASSERT_TRUE(WriteSetupFile(installed, install + "/Freshet.cfg"));
  // Taken without the download folder and the lock, which a cancelled run may leave behind.
  const Files before = InstalledTree(install);
  FtpServer ftp(root, "u", "pw", {.throttle = 4 << 20});

  CUpdateWorker worker;
  worker.SetInstallDir(install);
  // The server's root is the folder above Merulin3, so the set in Merulin3_z is found under this
  // path.
  worker.SetRemoteFolder("/Merulin3_z");
  ASSERT_TRUE(worker.LoadLocalConfig());
  RunOptions o;
  o.ftp.host = "127.0.0.1";
  o.ftp.port = ftp.port();
  o.ftp.user = "u";
  o.ftp.proxyType = 1;
  // The options carry no password; it comes from this netrc file, which is written just below and
  // limited to its owner.
  o.ftp.netrcPath = dir + "/netrc";
  WriteTree(dir, {{"netrc", "machine 127.0.0.1 login u password pw\n"}});
  fs::permissions(dir + "/netrc", fs::perms::owner_read | fs::perms::owner_write);
  o.logFolder = dir;
  o.publicKeyPath = dir + "/Freshet.pub";
  CDownloadPage page(o, {&worker});
  page.show();
  // OK stays closed while the run is under way, so Cancel is the way out.
  EXPECT_FALSE(page.OkButton()->isEnabled());
  // qWait keeps the event loop going, so the page can work while the test waits. The limit of 30
  // seconds ends the wait if the transfer gets stuck, and the check after the loop then fails.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (page.Bar()->value() < 3000 && std::chrono::steady_clock::now() < limit) QTest::qWait(20);
  ASSERT_GE(page.Bar()->value(), 3000);
  EXPECT_TRUE(page.CountField()->text().endsWith(" kBytes"));
  EXPECT_TRUE(page.PercentField()->text().endsWith("%"));
  EXPECT_TRUE(page.RateField()->text().endsWith("kB/s"));
  Shot(page, "download");
  // The transfer takes about five seconds; a cancel that waited for it would
  // leave the bar full.
  QTest::mouseClick(page.CancelButton(), Qt::LeftButton);
  // The click is handled before mouseClick returns, so these lines see the state right after the
  // cancel, with no time for the transfer to finish.
  EXPECT_LT(page.Bar()->value(), page.Bar()->maximum());
  EXPECT_EQ(page.result(), QDialog::Rejected);
  EXPECT_EQ(page.StatusField()->text(), "Beende Transaktion ...");
  EXPECT_TRUE(page.Connected());
  // The old big.bin and the configuration are still there unchanged: a cancelled download must not
  // reach the installed files.
  EXPECT_EQ(InstalledTree(install), before);
}

}  // namespace
}  // namespace freshet
