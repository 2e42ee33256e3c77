// The application object: component registration, command line, the
// split helper, the temporary folder, the main window and an automation
// start as a process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/CVokApp.h"
#include "layers/CWallstructureLayerDlg.h"
#include "app/CVokDoc.h"
#include "app/CZelSplash.h"
#include "presetto.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
#include "hmqt/Runners.h"
#include "hmqt/UserDataFolder.h"
#include "hmqt/XStatusBar.h"
#include "guikit/CPromptDlg.h"
#include "guikit/CZelComboBox.h"
#include "guikit/AppProfile.h"
#include "guikit/CResizeDialog.h"
#include "guikit/Strings.h"
#include "testsupport/Environment.h"
#include "testsupport/Layout.h"
#include "testsupport/LogCapture.h"

using guikit::AppProfile;
using guikit::CSelectListDlg;
using guikit::LoadString;

namespace {

// The name of the first entry of a catalogue part's file.
std::string FirstName(const std::string& file) {
  const std::string text = testsupport::ReadFile(file);
  const std::size_t at = text.find("NAME=\"") + 6;
  return text.substr(at, text.find('"', at) - at);
}

// A user's material file with an own entry (λ 0.5) of each name.
std::string UserMaterials(const std::vector<std::string>& names) {
  std::string xml = "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>\n<WALLMATERIALS>\n";
  for (const std::string& name : names)
    xml += "\t<WALLMATERIAL NAME=\"" + name + "\">\n\t\t<DEFAULT>0</DEFAULT>\n\t\t<LAMBDA>0.5</LAMBDA>\n"
           "\t</WALLMATERIAL>\n";
  return xml + "</WALLMATERIALS>\n";
}

class VokApp : public ::testing::Test {
 public:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinAppTest");
    folder = testsupport::CurrentTestDir() + "/";
    com::SetProgramFolder(folder);
    registered = folder + "registered.txt";
    setenv("MERULIN_STANDIN_LOG", registered.c_str(), 1);
    // A registry of the test's own: the classes that earlier tests of the
    // same process registered (from their folders) would make servers that
    // this test's components cannot.
    testsupport::UseOwnRegistry();
  }
  void TearDown() override {
    faults.reset();
    com::SetProgramFolder("");
    unsetenv("MERULIN_STANDIN_LOG");
    unsetenv("MERULIN_STANDIN_FAIL_ONCE");
    AppProfile().RemoveSection("UserSettings");
    // The servers this test loaded go with their remembered classes.
    CoFreeUnusedLibraries();
    testsupport::UseProcessRegistry();
  }
  // The write path's faults of the test running (none after it).
  std::optional<zel::WriteFaults::Scope> faults;
  // Stand-ins for every component except those given as broken files and
  // the real servers given.
  void Components(const std::vector<std::string>& broken, const std::vector<std::string>& real = {}) {
    for (const std::string& file : CVokApp::ComponentFiles()) {
      if (std::find(broken.begin(), broken.end(), file) != broken.end())
        ASSERT_TRUE(testsupport::WriteFile(folder + file, "not a library"));
      else if (std::find(real.begin(), real.end(), file) != real.end())
        std::filesystem::copy_file(RealServer(file), folder + file);
      else
        std::filesystem::copy_file(STANDIN_PATH, folder + file);
    }
  }
  static std::string RealServer(const std::string& file) {
    if (file == "Quadrel.so") return QUADREL_PATH;
    if (file == "Presetto.so") return PRESETTO_PATH;
    if (file == "Kontakta.so") return KONTAKTA_PATH;
    return PLOTWERK_PATH;
  }
  // The shipped catalogues of the stage folder.
  void ShippedCatalogues() {
    std::filesystem::copy(std::string(STAGE_DIR) + "/system", folder + "system",
                          std::filesystem::copy_options::recursive);
  }
  // Every modal dialog is noted by its title and rejected unless answer
  // says otherwise.
  std::vector<QString> dialogs;
  std::function<int(QDialog&)> answer;
  hmqt::ScopedRunners Runners() {
    hmqt::Runners r;
    r.execDialog = [this](QDialog& d) {
      d.show();
      dialogs.push_back(d.windowTitle());
      return answer ? answer(d) : int(QDialog::Rejected);
    };
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    r.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                        QMessageBox::StandardButton) {
      questions.push_back(text);
      return reply;
    };
    return hmqt::ScopedRunners(r);
  }
  std::vector<std::string> messages, questions;
  QMessageBox::StandardButton reply = QMessageBox::Cancel;
  std::string folder, registered;
};

TEST_F(VokApp, RegistrationStopsAtTheFirstFailure) {
  Components({"Tabulo.so"});
  CVokApp app(folder);
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinAppTest", "Merulin App Test");
  EXPECT_FALSE(app.RegisterUsedComponents());
  EXPECT_EQ(testsupport::ReadFile(registered), "Quadrel.so\nPresetto.so\nPlotwerk.so\n");
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (testsupport::LogLine{6, "CVokApp::RegisterUsedComponents - trying to register components"}));
  EXPECT_EQ(lines[1], (testsupport::LogLine{3, "CVokApp::RegisterUsedComponents - error registering Tabulo.so"}));
}

TEST_F(VokApp, AllComponentsRegisterInOrder) {
  Components({});
  CVokApp app(folder.substr(0, folder.size() - 1));  // the slash is added
  EXPECT_EQ(app.GetProgramFolder(), folder);
  EXPECT_TRUE(app.RegisterUsedComponents());
  std::string order;
  for (const std::string& file : CVokApp::ComponentFiles()) order += file + "\n";
  EXPECT_EQ(testsupport::ReadFile(registered), order);
  // A missing file fails on its own.
  EXPECT_FALSE(app.RegisterComponent("Missing.so"));
}

TEST(CommandLine, SwitchesAndFile) {
  struct Case {
    QStringList args;
    bool automation;
    std::string file;
    bool help = false;
  } cases[] = {
      {{}, false, ""},
      {{"/Automation"}, true, ""},
      {{"-embedding"}, true, ""},
      {{"/AUTOMATION", "a.vep", "b.vep"}, true, "a.vep"},
      {{"-x", "Projekt 1.vep"}, false, "Projekt 1.vep"},
      {{"/tmp/Embedding", "/automation"}, true, "/tmp/Embedding"},
      {{"--help"}, false, "", true},
      {{"a.vep", "-h"}, false, "a.vep", true},
      {{"/?"}, false, "", true},
  };
  for (const Case& c : cases) {
    const CVokApp::CommandLine line = CVokApp::ParseCommandLine(c.args);
    EXPECT_EQ(line.automation, c.automation) << c.args.join(' ').toStdString();
    EXPECT_EQ(line.file, c.file) << c.args.join(' ').toStdString();
    EXPECT_EQ(line.help, c.help) << c.args.join(' ').toStdString();
  }
}

TEST(SplitString, PartsAndEmptyParts) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a,,b", {"a", "", "b"}}, {"a, ,b", {"a", "", "b"}}, {"a,b, ", {"a", "b"}}, {"", {}}, {",a", {"", "a"}},
      {" x ; y ", {"x ; y"}},
  };
  for (const auto& [text, expected] : cases) {
    std::vector<std::string> parts{"old"};
    EXPECT_EQ(SplitString(text, ',', parts), int(expected.size())) << text;
    EXPECT_EQ(parts, expected) << text;
  }
}

TEST_F(VokApp, TempPathIsMadeAndEmptiedAtExit) {
  CVokApp app(folder);
  const std::string temp = app.GetTempPath();
  EXPECT_EQ(temp, folder + "userdata/temp/" + CVokApp::TempFolderName(::getpid()));
  ASSERT_TRUE(std::filesystem::is_directory(temp));
  ASSERT_TRUE(testsupport::WriteFile(temp + "/left.txt", "x"));
  std::filesystem::create_directory(temp + "/sub");
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_FALSE(std::filesystem::exists(temp));
  EXPECT_TRUE(std::filesystem::is_directory(folder + "userdata/temp"));
}

// Two Merulins of one program folder: the one that ends takes only its own
// temporary files, not those of an export the other has in progress, and
// removes only what it can prove an ended instance of this machine left
// behind: a folder whose marker names this host and this boot and whose
// lock nobody holds. A look-alike folder, a folder without a marker, one
// of another host or of an earlier boot, and one whose instance runs (in
// another process namespace its id means nothing here, but it holds the
// lock) all stay.
TEST_F(VokApp, AnInstanceThatEndsKeepsTheTemporaryFilesOfAnotherThatRuns) {
  namespace fs = std::filesystem;
  const std::string temp = folder + "userdata/temp";
  QProcess running;  // stands for the other Merulin
  running.start("/bin/sleep", {"60"});
  ASSERT_TRUE(running.waitForStarted());
  const std::string runningName = CVokApp::TempFolderName(running.processId());
  ASSERT_FALSE(runningName.empty());
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  EXPECT_EQ(CVokApp::TempFolderName(gone), "");
  const std::string runningPid = std::to_string(running.processId());
  const std::string ticks = runningName.substr(runningPid.size() + 1);
  const std::string ended = std::to_string(gone) + "-" + ticks;
  // The marker an instance of this machine writes: its host and the
  // machine's boot id.
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  std::string bootId = testsupport::ReadFile("/proc/sys/kernel/random/boot_id");
  ASSERT_FALSE(bootId.empty());
  if (bootId.back() == '\n') bootId.pop_back();
  const std::string boot = "boot=" + bootId + "\n";
  const std::string thisMachine = "host=" + std::string(host) + "\n" + boot;
  const std::string markerName = ".merulin-instance";
  struct Case {
    std::string folder;  // below userdata/temp
    std::string marker;  // "": none
    bool locked;         // an instance holds the marker's lock
    bool kept;
  } cases[] = {
      {runningName, "", false, true},                                // runs, no marker
      {ended, thisMachine, false, false},                            // ended here
      {runningPid + "-" + ticks + "0", thisMachine, false, false},   // the id, another start, ended
      {std::to_string(gone) + "-1", "", false, true},                // no marker
      {"2024-06", "", false, true},                                  // looks like one
      {std::to_string(gone) + "-2", "host=anderer-rechner\n" + boot, false, true},  // another host
      {std::to_string(gone) + "-3", "host=x\nboot=y\n", false, true},
      {std::to_string(gone) + "-4", "host=" + std::string(host) + "\nboot=0\n", false, true},  // an earlier boot
      {std::to_string(gone) + "-5", thisMachine, true, true},        // runs elsewhere, holds the lock
  };
  std::vector<int> locks;
  for (const Case& c : cases) {
    ASSERT_TRUE(testsupport::WriteFile(temp + "/" + c.folder + "/Bericht.docx", "x")) << c.folder;
    if (c.marker.empty()) continue;
    const std::string marker = temp + "/" + c.folder + "/" + markerName;
    ASSERT_TRUE(testsupport::WriteFile(marker, c.marker)) << c.folder;
    if (!c.locked) continue;
    locks.push_back(::open(marker.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(locks.back(), LOCK_EX | LOCK_NB), 0) << c.folder;
  }
  ASSERT_TRUE(testsupport::WriteFile(temp + "/alt.tmp", "x"));

  CVokApp app(folder);
  const std::string own = app.GetTempPath();
  EXPECT_EQ(own, temp + "/" + CVokApp::TempFolderName(::getpid()));
  ASSERT_TRUE(testsupport::WriteFile(own + "/Export.docx", "x"));
  EXPECT_EQ(testsupport::ReadFile(own + "/" + markerName), thisMachine);
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_FALSE(fs::exists(own));
  for (const Case& c : cases) EXPECT_EQ(fs::exists(temp + "/" + c.folder), c.kept) << c.folder;
  EXPECT_TRUE(fs::exists(temp + "/alt.tmp"));
  for (const int lock : locks) ::close(lock);
  running.kill();
  running.waitForFinished();
}

TEST_F(VokApp, UpdateReminderCountsDays) {
  hmqt::Profile profile = AppProfile();
  const QDate today(2026, 3, 15);
  struct Case {
    std::uint32_t interval;
    std::string last;  // "" = missing
    int asked;
    bool logged;
  } cases[] = {
      {30, today.addDays(-30).toString("dd.MM.yyyy").toStdString(), -1, true},
      {30, today.addDays(-31).toString("d.M.yyyy").toStdString(), 31, true},
      {30, "", int(QDate(2007, 11, 27).daysTo(today)), true},
      {30, "gestern", int(QDate(2007, 11, 27).daysTo(today)), true},
      {0, "", -1, false},
  };
  for (const Case& c : cases) {
    profile.SetDword("UserSettings", "FreshetInterval", c.interval);
    if (c.last.empty())
      profile.Remove("UserSettings", "LastUpdate");
    else
      profile.SetString("UserSettings", "LastUpdate", c.last);
    CVokApp app(folder);
    std::vector<int> asked;
    app.updateReminder = [&](int days) {
      asked.push_back(days);
      return false;
    };
    testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinAppTest", "Merulin App Test");
    EXPECT_EQ(app.CheckUpdateReminder(today), c.asked) << c.last;
    EXPECT_EQ(asked.size(), c.asked < 0 ? 0u : 1u) << c.last;
    const auto lines = log.Lines();
    EXPECT_EQ(lines.size(), c.logged ? 1u : 0u) << c.last;
    if (c.logged && !lines.empty()) {
      EXPECT_EQ(lines[0].text, "CVokApp::InitInstance - Update Interval: 30, Last Update Interval: " +
                                   std::to_string(c.asked < 0 ? 30 : c.asked));
    }
  }
  profile.RemoveSection("UserSettings");
}

// Without a hook of the test's own, the reminder asks through its dialog.
TEST_F(VokApp, UpdateReminderShowsItsDialog) {
  AppProfile().SetDword("UserSettings", "FreshetInterval", 30);
  auto runners = Runners();
  CVokApp app(folder);
  const QDate today(2008, 1, 1);
  EXPECT_EQ(app.CheckUpdateReminder(today), 35);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], "Freshet Erinnerung");
  answer = [](QDialog&) { return int(QDialog::Accepted); };
  AppProfile().SetDword("UserSettings", "FreshetInterval", 40);
  EXPECT_EQ(app.CheckUpdateReminder(today), -1);
  EXPECT_EQ(dialogs.size(), 1u);
}

// "Freshet starten ..." in the reminder at the start closes the window for
// the updater: the program then ends instead of running on without a window.
TEST_F(VokApp, AStartThatStartsTheUpdaterEnds) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  auto runners = Runners();
  const std::string updater = folder + "Freshet";
  // An updater that reports its start as Freshet does.
  ASSERT_TRUE(testsupport::WriteFile(updater, "#!/bin/sh\nprintf AR >&3\nexit 0\n"));
  ASSERT_EQ(chmod(updater.c_str(), 0755), 0);
  AppProfile().SetDword("UserSettings", "FreshetInterval", 30);
  for (const bool start : {false, true}) {
    CVokApp app(folder);
    app.updateReminder = [start](int) { return start; };
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_EQ(app.MainFrame()->isVisible(), !start);
    EXPECT_EQ(app.KeepsRunning(), !start);
    EXPECT_EQ(app.ExitInstance(), 0);
  }
}

// An updater that cannot be started from the reminder at the start is told,
// and the start goes on as without it: the start chooser is offered and the
// window stays.
TEST_F(VokApp, AnUpdaterThatCannotStartLeavesTheStartChooserOffered) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  auto runners = Runners();
  AppProfile().SetDword("UserSettings", "FreshetInterval", 30);
  AppProfile().SetString("UserSettings", "SimCountry", "GERMANY");
  struct Case {
    const char* what;
    bool folder;  // a folder at the updater's name passes the check but cannot be run
  } cases[] = {{"missing", false}, {"a folder", true}};
  for (const Case& c : cases) {
    if (c.folder) {
      ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "Freshet")));
    }
    dialogs.clear();
    messages.clear();
    CVokApp app(folder);
    app.updateReminder = [](int) { return true; };
    ASSERT_TRUE(app.InitInstance({})) << c.what;
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible()) << c.what;
    EXPECT_TRUE(app.KeepsRunning()) << c.what;
    EXPECT_EQ(dialogs, std::vector<QString>{"Merulin"}) << c.what;
    ASSERT_EQ(messages.size(), 1u) << c.what;
    EXPECT_NE(messages[0].find("Freshet konnte nicht gestartet werden"), std::string::npos) << messages[0];
    EXPECT_EQ(app.ExitInstance(), 0);
  }
}

// <build>/screenshots/merulin-app.png and merulin-splash.png.
TEST_F(VokApp, StartShowsTheMainWindow) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  auto runners = Runners();
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle(), "Merulin - unbenannt");
  EXPECT_EQ(frame->StatusBar()->GetPaneInfo(4).GetText(true), "GERMANY");
  // The country question (cancelled), the update reminder (the default
  // last update lies years back), then the start dialog (cancelled).
  EXPECT_EQ(dialogs, (std::vector<QString>{QString::fromUtf8("Auswahl Ländereinstellung"), "Freshet Erinnerung",
                                           "Merulin"}));
  ASSERT_NE(app.GetDocument(), nullptr);
  EXPECT_TRUE(app.HasProject());
  EXPECT_TRUE(app.IsPartLoaded("WallMaterials"));
  EXPECT_TRUE(app.IsPartLoaded("WallStructures"));
  QApplication::processEvents();
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  EXPECT_TRUE(frame->grab().save(shots + "/merulin-app.png"));
  EXPECT_TRUE(testsupport::LooksRight(*frame));
  // The splash stands over everything until a click.
  QPointer<CZelSplashWnd> splash = app.Splash();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(splash->grab().save(shots + "/merulin-splash.png"));
  // The About command shows the program's own version.
  answer = [&](QDialog& d) {
    EXPECT_TRUE(d.grab().save(shots + "/merulin-about.png"));
    EXPECT_TRUE(testsupport::LooksRight(d));
    EXPECT_EQ(d.findChild<QLabel*>("version")->text(), "Merulin Version " PROJECT_VERSION ".0");
    return int(QDialog::Accepted);
  };
  frame->RunCommand(CMainFrame::ID_APP_ABOUT);
  EXPECT_EQ(dialogs.back(), QString::fromUtf8("Info über Merulin"));
  QTest::mouseClick(splash.data(), Qt::LeftButton);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
  EXPECT_EQ(app.ExitInstance(), 0);
}

// The layer pages' environment calls into the running application only:
// once the application has gone, so have its callbacks and its window's;
// one that ends without having started leaves the callbacks of another in
// place.
TEST_F(VokApp, TheLayerPagesCallOnlyTheRunningApplication) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  auto runners = Runners();
  merulin::LayerPageEnvironment& environment = merulin::LayerEnvironment();
  {
    CVokApp app(folder);
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_TRUE(environment.programFolder && environment.configManager && environment.textures &&
                environment.materialList && environment.simCountry && environment.partLoaded &&
                environment.partReadAgain);
    EXPECT_TRUE(environment.partLoaded("WallMaterials"));
    EXPECT_EQ(environment.partReadAgain("WallMaterials"), "");
    EXPECT_EQ(app.ExitInstance(), 0);
  }
  EXPECT_FALSE(environment.programFolder);
  EXPECT_FALSE(environment.configManager);
  EXPECT_FALSE(environment.textures);
  EXPECT_FALSE(environment.materialList);
  EXPECT_FALSE(environment.simCountry);
  EXPECT_FALSE(environment.partLoaded);
  EXPECT_FALSE(environment.partReadAgain);
  environment.partLoaded = [](const std::string&) { return false; };
  { CVokApp never(folder); }
  EXPECT_TRUE(environment.partLoaded);
  environment.partLoaded = nullptr;
}

// The address book from the menu "&Stammdaten", as the project data
// dialog opens it: the document's book and its own window.
TEST_F(VokApp, AddressBookFromTheMainMenu) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so", "Kontakta.so"});
  ShippedCatalogues();
  auto runners = Runners();
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* frame = app.MainFrame();
  QAction* addresses = frame->Action(CMainFrame::ID_ADRESSEN);
  ASSERT_NE(addresses, nullptr);
  EXPECT_TRUE(addresses->isEnabled());
  const std::size_t before = dialogs.size();
  addresses->trigger();
  ASSERT_EQ(dialogs.size(), before + 1);
  EXPECT_EQ(dialogs.back(), "Adressbuch");
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(std::filesystem::exists(folder + "userdata/config/addressbook.cfg"));
  app.ExitInstance();
}

// The real address book's help ("? > Hilfe zu Adressbuch"), from
// "Stammdaten > Adressen" and from the "Name:" button of "Katalogdaten":
// the main window's help runs, which opens the guide or, as here without
// it, says why not.
TEST_F(VokApp, TheAddressBooksHelpIsTheProgramsHelp) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so", "Kontakta.so"});
  ShippedCatalogues();
  auto runners = Runners();
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* frame = app.MainFrame();
  int asked = 0;
  answer = [&](QDialog& d) {
    if (d.windowTitle() == "Katalogdaten") {
      auto* name = d.findChild<QPushButton*>("1042");
      if (name) name->click();
      return int(QDialog::Rejected);
    }
    if (d.windowTitle() != "Adressbuch") return int(QDialog::Rejected);
    for (QAction* a : d.findChildren<QAction*>())
      if (a->text() == "&Hilfe zu Adressbuch") {
        ++asked;
        a->trigger();
      }
    return int(QDialog::Rejected);
  };
  const std::string said = "Die Hilfe \"" + folder + "Merulin_ErsteSchritte.pdf\" konnte nicht geöffnet werden";
  messages.clear();
  frame->Action(CMainFrame::ID_ADRESSEN)->trigger();
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(said, 0), 0u) << messages[0];
  messages.clear();
  frame->RunCommand(CMainFrame::ID_KATALOGEIGENSCHAFTEN);
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(said, 0), 0u) << messages[0];
  app.ExitInstance();
}

// The File menu's recent files: the start dialog's list, most recent
// first; choosing one opens it, one that is gone is taken off with a
// message.
TEST_F(VokApp, RecentFilesInTheFileMenu) {
  AppProfile().RemoveSection("Recent File List");
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  auto runners = Runners();
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* frame = app.MainFrame();
  CVokDoc* doc = app.GetDocument();
  QMenu* file = nullptr;
  for (QAction* a : frame->menuBar()->actions())
    if (a->text() == "&Datei") file = a->menu();
  ASSERT_NE(file, nullptr);
  // The entries between the settings and "&Beenden": the placeholder as
  // shown, a file by its number and the whole path its entry names (the
  // menu shows a long path shortened, ending in the file's name).
  const auto entries = [&] {
    file->popup(QPoint(0, 0));
    QApplication::processEvents();
    file->hide();
    std::vector<std::pair<QString, bool>> shown;
    for (int id = CMainFrame::ID_FILE_MRU; id <= CMainFrame::ID_FILE_MRU_LAST; ++id) {
      QAction* a = frame->Action(id);
      if (!a->isVisible()) continue;
      QString path = a->statusTip();
      if (path.isEmpty()) {
        shown.emplace_back(a->text(), a->isEnabled());
        continue;
      }
      path.replace('&', "&&");
      EXPECT_TRUE(a->text().endsWith(path.mid(path.lastIndexOf('/')))) << a->text().toStdString();
      shown.emplace_back(a->text().left(3) + path, a->isEnabled());
    }
    return shown;
  };
  using Entries = std::vector<std::pair<QString, bool>>;
  EXPECT_EQ(entries(), (Entries{{"Letzte Datei", false}}));
  const std::string one = folder + "Eins.vep", two = folder + "Zwei & Drei.vep";
  ASSERT_TRUE(doc->OnSaveDocument(one));
  ASSERT_TRUE(doc->OnSaveDocument(two));
  // Opened, they go on the list as the start dialog sees it.
  AppProfile().RemoveSection("Recent File List");
  ASSERT_TRUE(doc->OnOpenDocument(one));
  ASSERT_TRUE(doc->OnOpenDocument(two));
  ASSERT_TRUE(doc->OnNewDocument());
  const QString first = QString::fromStdString(two).replace('&', "&&");
  EXPECT_EQ(entries(), (Entries{{"&1 " + first, true}, {"&2 " + QString::fromStdString(one), true}}));
  // Choosing the second opens it, and it moves to the top.
  frame->Action(CMainFrame::ID_FILE_MRU + 1)->trigger();
  EXPECT_EQ(doc->GetPathName(), one);
  EXPECT_EQ(frame->windowTitle(), "Merulin - Eins");
  EXPECT_EQ(app.RecentFiles(), (QStringList{QString::fromStdString(one), QString::fromStdString(two)}));
  EXPECT_TRUE(messages.empty());
  // A file that is gone: a message, the entry taken off, the catalogue kept.
  std::filesystem::remove(two);
  frame->Action(CMainFrame::ID_FILE_MRU + 1)->trigger();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Zwei & Drei.vep\" wurde nicht gefunden"), std::string::npos) << messages[0];
  EXPECT_EQ(doc->GetPathName(), one);
  EXPECT_EQ(app.RecentFiles(), QStringList{QString::fromStdString(one)});
  EXPECT_EQ(entries(), (Entries{{"&1 " + QString::fromStdString(one), true}}));
  AppProfile().RemoveSection("Recent File List");
  app.ExitInstance();
}

// A catalogue without write permission says so in the window's title
// until it is saved under another name.
TEST_F(VokApp, AReadOnlyCatalogueSaysSoInTheTitle) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  auto runners = Runners();
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* frame = app.MainFrame();
  CVokDoc* doc = app.GetDocument();
  const std::string file = folder + "Vorlage.vep";
  ASSERT_TRUE(doc->OnSaveDocument(file));
  ::chmod(file.c_str(), 0444);
  ASSERT_TRUE(doc->OnOpenDocument(file));
  EXPECT_EQ(frame->windowTitle(), "Merulin - Vorlage (schreibgeschützt)");
  // Speichern offers "Speichern unter …"; the copy is writable.
  hmqt::Runners r;
  r.chooseFile = [this](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> {
    return folder + "Eigene.vep";
  };
  hmqt::ScopedRunners chooser(r);
  reply = QMessageBox::Save;
  doc->SetModifiedFlag();
  EXPECT_TRUE(doc->OnFileSave());
  EXPECT_EQ(frame->windowTitle(), "Merulin - Eigene");
  EXPECT_TRUE(messages.empty());
  AppProfile().RemoveSection("Recent File List");
  app.ExitInstance();
}

// "Merulin <file>": the catalogue opens and no start chooser comes over
// it; a file that cannot be opened is said, and the chooser is offered
// over the new catalogue the program goes on with.
TEST_F(VokApp, AFileOnTheCommandLineOpensWithoutTheStartChooser) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  auto runners = Runners();
  const std::string good = folder + "Kunde.vep", damaged = folder + "kaputt.vep";
  {
    CVokApp first(folder);
    ASSERT_TRUE(first.InitInstance({}));
    ASSERT_TRUE(first.GetDocument()->OnSaveDocument(good));
    first.ExitInstance();
  }
  ASSERT_TRUE(testsupport::WriteFile(damaged, "kein Katalog"));
  const auto chooserShown = [this] { return std::count(dialogs.begin(), dialogs.end(), "Merulin"); };
  dialogs.clear();
  {
    CVokApp app(folder);
    ASSERT_TRUE(app.InitInstance({QString::fromStdString(good)}));
    EXPECT_EQ(app.GetDocument()->GetPathName(), good);
    EXPECT_EQ(chooserShown(), 0);
    app.ExitInstance();
  }
  {
    messages.clear();
    dialogs.clear();
    CVokApp app(folder);
    ASSERT_TRUE(app.InitInstance({QString::fromStdString(damaged)}));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(chooserShown(), 1);
    app.ExitInstance();
  }
}

// A catalogue that cannot be opened, from the command line or the recent
// list, is named with the reason and the program goes on with what it had;
// a save that fails at the exit question's "Ja" says so and the window
// stays.
TEST_F(VokApp, FailedOpensAndSavesAreSaidAndEndNothing) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  auto runners = Runners();
  const std::string damaged = folder + "kaputt.vep";
  ASSERT_TRUE(testsupport::WriteFile(damaged, "<?xml version=\"1.0\"?>\n<PROJECT VERSION=\"1.0\">\n  <BUILDINGS><BUIL"));
  // An updater that passes the check but cannot be run: a folder.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "Freshet")));
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({QString::fromStdString(damaged)}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  CVokDoc* doc = app.GetDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetPathName(), "unbenannt");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("\"" + damaged + "\" konnte nicht geöffnet werden"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("Zeile 3, Spalte "), std::string::npos) << messages[0];

  // From the recent list: said once, the open catalogue stays.
  const std::string good = folder + "gut.vep";
  ASSERT_TRUE(doc->OnSaveDocument(good));
  ASSERT_TRUE(doc->OnOpenDocument(good));
  app.AddRecentFile(damaged);
  messages.clear();
  app.OpenRecentFile(damaged);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("\"" + damaged + "\" konnte nicht geöffnet werden"), std::string::npos) << messages[0];
  EXPECT_EQ(doc->GetPathName(), good);
  // Changes given up ("Nein") for it are still the open catalogue's, unsaved.
  doc->SetModifiedFlag();
  reply = QMessageBox::No;
  app.OpenRecentFile(damaged);
  EXPECT_TRUE(doc->IsModified());
  // And for the updater that then did not start: said, the window stays.
  messages.clear();
  frame->RunCommand(CMainFrame::ID_START_UPDATER);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Freshet konnte nicht gestartet werden"), std::string::npos) << messages[0];
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(doc->IsModified());

  // Closing with changes, "Ja", and the disk is full: the window stays.
  doc->SetModifiedFlag();
  const std::string before = testsupport::ReadFile(good);
  faults.emplace(zel::WriteFaults{.write = [](const std::string&) { return ENOSPC; }});
  reply = QMessageBox::Yes;
  messages.clear();
  EXPECT_FALSE(frame->close());
  faults.reset();
  EXPECT_TRUE(frame->isVisible());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("\"" + good + "\""), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("kein Platz mehr"), std::string::npos) << messages[0];
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(testsupport::ReadFile(good), before);
  // With room again, "Ja" saves and the window closes.
  EXPECT_TRUE(frame->close());
  EXPECT_FALSE(doc->IsModified());
  AppProfile().RemoveSection("Recent File List");
  app.ExitInstance();
}

// A user master-data file that cannot be read is told with the file and
// the reason, at the start and at a change of country (each country's own
// file), and stays as it was.
TEST_F(VokApp, AnUnreadableUserCatalogueIsToldAndKept) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  const std::string damaged = "<?xml version=\"1.0\"?>\n<WALLMATERIALS>\n  <MATERIAL NAME=\"Eigen";
  const std::string german = folder + "userdata/config/D/WallMaterials.cfg";
  const std::string austrian = folder + "userdata/config/A/WallStructures.cfg";
  ASSERT_TRUE(testsupport::WriteFile(german, damaged));
  ASSERT_TRUE(testsupport::WriteFile(austrian, damaged));
  AppProfile().SetString("UserSettings", "SimCountry", "GERMANY");
  auto runners = Runners();
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({}));
  EXPECT_FALSE(app.IsPartLoaded("WallMaterials"));
  EXPECT_TRUE(app.IsPartLoaded("WallStructures"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Die Stammdatendatei \"" + german + "\" konnte nicht geöffnet werden:\n\n"),
            std::string::npos)
      << messages[0];
  EXPECT_NE(messages[0].find("Ihre eigenen Einträge daraus fehlen"), std::string::npos) << messages[0];
  messages.clear();
  ASSERT_TRUE(app.SetSimCountry("AUSTRIA"));
  EXPECT_TRUE(app.IsPartLoaded("WallMaterials"));
  EXPECT_FALSE(app.IsPartLoaded("WallStructures"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("\"" + austrian + "\" konnte nicht geöffnet werden"), std::string::npos) << messages[0];
  EXPECT_EQ(testsupport::ReadFile(german), damaged);
  EXPECT_EQ(testsupport::ReadFile(austrian), damaged);
  app.ExitInstance();
}

// A user master-data file that could not be read at the start or at a
// change of country, mended: Cancel with changes in its dialog reads the
// part whole again (the promise of the message at a failed re-read), and
// from then on OK saves the part into the user's file beside the entries
// there, not "until the program ends". Over the shipped catalogues of both
// countries: the German materials at the start, the Austrian structures at
// a change of country.
TEST_F(VokApp, AUserCatalogueMendedAndReadAgainIsSavedAgain) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  const std::string head = "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>\n";
  const struct Row {
    const char* country;
    const char* part;
    int command;
    std::string file, damaged, mended, own;
  } rows[] = {
      {"GERMANY", "WallMaterials", CMainFrame::ID_MATERIALDATEN, folder + "userdata/config/D/WallMaterials.cfg",
       "<?xml version=\"1.0\"?>\n<WALLMATERIALS>\n  <WALLMATERIAL NAME=\"Eigen",
       head + "<WALLMATERIALS>\n\t<WALLMATERIAL NAME=\"Mein Putz\">\n\t\t<DEFAULT>0</DEFAULT>\n\t\t<LAMBDA>0.5</LAMBDA>\n"
              "\t\t<MUE>10</MUE>\n\t\t<RO>1000</RO>\n\t</WALLMATERIAL>\n</WALLMATERIALS>\n",
       "Mein Putz"},
      {"AUSTRIA", "WallStructures", CMainFrame::ID_BAUTEILE, folder + "userdata/config/A/WallStructures.cfg",
       "<?xml version=\"1.0\"?>\n<WALLSTRUCTURES>\n  <WALLSTRUCTURE NAME=\"Eigen",
       head + "<WALLSTRUCTURES>\n</WALLSTRUCTURES>\n", ""},
  };
  for (const Row& row : rows) ASSERT_TRUE(testsupport::WriteFile(row.file, row.damaged));
  AppProfile().SetString("UserSettings", "SimCountry", "GERMANY");
  auto runners = Runners();
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  // A new entry of the row's part in the catalogue, as the dialog's own
  // commands make it.
  const auto add = [&](const Row& row, const std::string& name) {
    com::ComPtr<IZelConfigManager> root;
    root.Attach(app.GetZelConfigManager());
    ASSERT_TRUE(root);
    if (std::string(row.part) == "WallMaterials") {
      com::ComPtr<IZelWallMaterialCollection> materials;
      ASSERT_EQ(root->get_WallMaterials(&materials), S_OK);
      com::ComPtr<IZelWallMaterial> m;
      ASSERT_EQ(materials->NewItem(com::Bstr(name), &m), S_OK);
      m->put_Type(com::Bstr("Testputze"));
      m->put_Source(com::Bstr("USERDEFINED"));
      m->put_Default(com::Variant(false));
      // Values the material master data's OK takes.
      m->put_Lambda(com::Variant(0.5));
      m->put_Mue(com::Variant(10.0));
      m->put_Ro(com::Variant(1000.0));
    } else {
      com::ComPtr<IZelWallStructureCollection> structures;
      ASSERT_EQ(root->get_WallStructures(&structures), S_OK);
      com::ComPtr<IZelWallStructureGroupCollection> groups;
      ASSERT_EQ(structures->get_WallStructureGroups(&groups), S_OK);
      com::ComPtr<IZelWallStructureGroup> group;
      ASSERT_EQ(groups->GetAt(com::Variant(LONG(0)), &group), S_OK);
      com::ComPtr<IZelWallStructure> s;
      ASSERT_EQ(structures->NewItem(com::Bstr(name), &s), S_OK);
      s->put_WallStructureGroup(group.get());
      s->put_Default(com::Variant(false));
    }
  };
  // The dialog of the row's part: an entry added, then Cancel ("Ja" to
  // giving the changes up) or OK.
  const auto edit = [&](const Row& row, const std::string& name, bool ok) {
    answer = [&, name, ok](QDialog& d) {
      add(row, name);
      static_cast<guikit::CResizeDialog&>(d).SetModified(true);
      if (ok)
        d.accept();
      else
        d.reject();
      return d.result();
    };
    reply = QMessageBox::Yes;
    frame->RunCommand(row.command);
    answer = nullptr;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    if (std::string(row.country) != "GERMANY") {
      messages.clear();
      ASSERT_TRUE(app.SetSimCountry(row.country));
    }
    ASSERT_EQ(messages.size(), 1u);  // the file that could not be read
    EXPECT_NE(messages[0].find("\"" + row.file + "\" konnte nicht geöffnet werden"), std::string::npos) << messages[0];
    EXPECT_FALSE(app.IsPartLoaded(row.part));
    ASSERT_TRUE(testsupport::WriteFile(row.file, row.mended));
    messages.clear();
    edit(row, "Verworfen", false);
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(testsupport::ReadFile(row.file), row.mended);
    edit(row, "Neu gespeichert", true);
    EXPECT_TRUE(messages.empty()) << messages[0];
    const std::string saved = testsupport::ReadFile(row.file);
    EXPECT_NE(saved.find("NAME=\"Neu gespeichert\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Verworfen"), std::string::npos) << saved;
    if (!row.own.empty()) {
      EXPECT_NE(saved.find("NAME=\"" + row.own + "\""), std::string::npos) << saved;
    }
  }
  // Mended with an own entry that carries a shipped name, which the part
  // does not take: as at the start, the file is kept in a copy before the
  // part counts as loaded; without the copy it does not, and says why.
  const Row& row = rows[0];
  ASSERT_TRUE(testsupport::WriteFile(row.file, row.damaged));
  messages.clear();
  ASSERT_TRUE(app.SetSimCountry("GERMANY"));
  ASSERT_FALSE(app.IsPartLoaded(row.part));
  const std::string shippedName = FirstName(folder + "system/config/D/WallMaterials.cfg");
  ASSERT_FALSE(shippedName.empty());
  std::string shadowed = row.mended;
  shadowed.insert(shadowed.find("</WALLMATERIALS>"), "\t<WALLMATERIAL NAME=\"" + shippedName +
                                                         "\">\n\t\t<DEFAULT>0</DEFAULT>\n\t\t<LAMBDA>0.7</LAMBDA>\n"
                                                         "\t</WALLMATERIAL>\n");
  ASSERT_TRUE(testsupport::WriteFile(row.file, shadowed));
  faults.emplace(zel::WriteFaults{.write = [](const std::string& path) { return path.find(".bak") != std::string::npos ? ENOSPC : 0; }});
  messages.clear();
  edit(row, "Verworfen", false);
  faults.reset();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Die Sicherungskopie der Stammdatendatei konnte nicht gespeichert werden:\n\"" +
                             row.file + ".bak\""),
            std::string::npos)
      << messages[0];
  messages.clear();
  edit(row, "Nicht gespeichert", true);
  EXPECT_EQ(messages, std::vector<std::string>{LoadString(61621).toStdString()});
  EXPECT_EQ(testsupport::ReadFile(row.file), shadowed);
  // With room for the copy, the next Cancel makes it and the OK after it
  // saves.
  messages.clear();
  edit(row, "Verworfen", false);
  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_EQ(testsupport::ReadFile(row.file + ".bak"), shadowed);
  edit(row, "Wieder gespeichert", true);
  EXPECT_TRUE(messages.empty()) << messages[0];
  const std::string saved = testsupport::ReadFile(row.file);
  EXPECT_NE(saved.find("NAME=\"Wieder gespeichert\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("NAME=\"" + row.own + "\""), std::string::npos) << saved;
  app.ExitInstance();
}

// The shipped master-data file of the country missing or damaged, the
// backup of a user file that cannot be made, and a user file that cannot
// be written: each is told at the start and at a change of country, in one
// message naming the file and the reason, and the user's file stays as it
// was; a copy another program makes meanwhile is kept beside this one's.
// Over the shipped catalogues of both countries.
TEST_F(VokApp, ShippedCatalogueAndUserFileFaultsAreToldOnceAndKeepTheUserFile) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  const std::string system = folder + "system/config/", user = folder + "userdata/config/";
  // An own material of the user, and one that carries a shipped name.
  const std::string shippedName = FirstName(system + "D/WallMaterials.cfg");
  const std::string own = UserMaterials({"Mein Putz"});
  ASSERT_TRUE(testsupport::WriteFile(user + "D/WallMaterials.cfg", own));
  const std::string shippedD = testsupport::ReadFile(system + "D/WallMaterials.cfg");
  const std::string shippedA = testsupport::ReadFile(system + "A/WallStructures.cfg");
  ASSERT_FALSE(shippedName.empty());

  struct Row {
    const char* what;
    const char* country;               // "" for the start (Germany)
    std::function<void()> fault, mend;
    std::string part;                  // the part whose file failed
    bool loaded;                       // the part may be saved afterwards
    std::vector<std::string> said;     // in the one message
    std::string kept, keptText;        // a file that stays as it was
  };
  const std::vector<Row> rows = {
      {"shipped materials missing", "", [&] { std::filesystem::remove(system + "D/WallMaterials.cfg"); },
       [&] { ASSERT_TRUE(testsupport::WriteFile(system + "D/WallMaterials.cfg", shippedD)); }, "WallMaterials",
       false,
       {"Die mitgelieferte Stammdatendatei \"" + system + "D/WallMaterials.cfg\" konnte nicht geöffnet werden:\n\n"
        "die Datei ist nicht vorhanden.",
        "Die mitgelieferten Materialien fehlen", "\"" + user + "D/WallMaterials.cfg\""},
       user + "D/WallMaterials.cfg", own},
      {"shipped structures cut off", "AUSTRIA",
       [&] { ASSERT_TRUE(testsupport::WriteFile(system + "A/WallStructures.cfg", shippedA.substr(0, 5000))); },
       [&] { ASSERT_TRUE(testsupport::WriteFile(system + "A/WallStructures.cfg", shippedA)); }, "WallStructures",
       false,
       {"Die mitgelieferte Stammdatendatei \"" + system + "A/WallStructures.cfg\" konnte nicht geöffnet werden:",
        "abgeschnitten", "Zeile ", "Die mitgelieferten Aufbauten fehlen"},
       "", ""},
      {"backup of the user's materials on a full disk", "GERMANY",
       [&] {
         ASSERT_TRUE(testsupport::WriteFile(user + "D/WallMaterials.cfg", UserMaterials({"Mein Putz", shippedName})));
         faults.emplace(zel::WriteFaults{.write = [](const std::string& path) {
           return path.find(".bak") != std::string::npos ? ENOSPC : 0;
         }});
       },
       [&] { faults.reset(); }, "WallMaterials", false,
       {"Die Sicherungskopie der Stammdatendatei konnte nicht gespeichert werden:\n\"" + user +
            "D/WallMaterials.cfg.bak\"\n\nauf dem Datenträger ist kein Platz mehr.",
        "\"" + user + "D/WallMaterials.cfg\"", shippedName, "Ohne die Kopie bleibt die Datei, wie sie ist"},
       user + "D/WallMaterials.cfg", UserMaterials({"Mein Putz", shippedName})},
      {"user folder that cannot be made", "AUSTRIA",
       [&] {
         std::filesystem::remove_all(user + "A");
         ASSERT_TRUE(testsupport::WriteFile(user + "A", "a file where the folder belongs"));
       },
       [&] { std::filesystem::remove(user + "A"); }, "WallMaterials", true,
       {"Die Stammdatendatei konnte nicht gespeichert werden:\n\"" + user + "A/WallMaterials.cfg\"\n\n",
        "Die Stammdatendatei konnte nicht gespeichert werden:\n\"" + user + "A/WallStructures.cfg\"\n\n",
        "der Ordner \"" + user + "A\" kann nicht angelegt werden ("},
       user + "A", "a file where the folder belongs"},
  };
  AppProfile().SetString("UserSettings", "SimCountry", "GERMANY");
  auto runners = Runners();
  CVokApp app(folder);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(row.fault());
    if (*row.country == '\0') {
      ASSERT_TRUE(app.InitInstance({}));
    } else {
      ASSERT_TRUE(app.SetSimCountry(row.country));
    }
    faults.reset();
    // One message for everything the start or the change found.
    ASSERT_EQ(messages.size(), 1u);
    for (const std::string& text : row.said) EXPECT_NE(messages[0].find(text), std::string::npos) << messages[0];
    EXPECT_EQ(app.IsPartLoaded(row.part), row.loaded);
    if (!row.kept.empty()) {
      EXPECT_EQ(testsupport::ReadFile(row.kept), row.keptText);
    }
    ASSERT_NO_FATAL_FAILURE(row.mend());
  }
  // Mended: the next change reads everything and says nothing.
  messages.clear();
  ASSERT_TRUE(app.SetSimCountry("GERMANY"));
  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_TRUE(app.IsPartLoaded("WallMaterials"));
  EXPECT_NE(testsupport::ReadFile(user + "D/WallMaterials.cfg").find("Mein Putz"), std::string::npos);
  EXPECT_EQ(testsupport::ReadFile(user + "D/WallMaterials.cfg.bak"), UserMaterials({"Mein Putz", shippedName}));
  // Another program makes its copy of the same file while this one makes
  // its own: both copies stay. (The file differs from the first copy,
  // which would serve again.)
  ASSERT_TRUE(app.SetSimCountry("AUSTRIA"));
  ASSERT_TRUE(testsupport::WriteFile(user + "D/WallMaterials.cfg", UserMaterials({"Mein Estrich", shippedName})));
  const std::string otherCopy = user + "D/WallMaterials.cfg.bak.1";
  faults.emplace(zel::WriteFaults{.write = [&](const std::string& path) {
    if (path.find(".bak") != std::string::npos && !std::filesystem::exists(otherCopy)) {
      EXPECT_TRUE(testsupport::WriteFile(otherCopy, "the other program's copy"));
    }
    return 0;
  }});
  messages.clear();
  ASSERT_TRUE(app.SetSimCountry("GERMANY"));
  faults.reset();
  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_EQ(testsupport::ReadFile(otherCopy), "the other program's copy");
  EXPECT_EQ(testsupport::ReadFile(user + "D/WallMaterials.cfg.bak.2"), UserMaterials({"Mein Estrich", shippedName}));
  app.ExitInstance();
}

// Another program saves the user's materials while the start or a change
// of country writes them (it adds "Fremder Putz" to the file as it was
// read): this program's change of the file (a user entry of a shipped name
// left out, kept in a copy) and the other's entry both reach the file and
// the catalogue. A file that holds what the part would write is not
// written again. Over the shipped catalogues of both countries.
TEST_F(VokApp, TheStartAndAChangeOfCountryMergeTheUserFileAndLeaveItAloneWhenNothingChanged) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  const std::string system = folder + "system/config/", user = folder + "userdata/config/";
  AppProfile().SetString("UserSettings", "SimCountry", "GERMANY");
  auto runners = Runners();
  CVokApp app(folder);
  const auto holds = [&](const std::string& name) {
    com::ComPtr<IZelConfigManager> root;
    root.Attach(app.GetZelConfigManager());
    com::ComPtr<IZelWallMaterialCollection> materials;
    if (!root || root->get_WallMaterials(&materials) != S_OK) return false;
    com::ComPtr<IZelWallMaterial> m;
    return materials->GetWithName(com::Bstr(name), &m) == S_OK && m;
  };
  for (const std::string letter : {"D", "A"}) {
    SCOPED_TRACE(letter);
    const std::string file = user + letter + "/WallMaterials.cfg";
    const std::string shippedName = FirstName(system + letter + "/WallMaterials.cfg");
    ASSERT_FALSE(shippedName.empty());
    ASSERT_TRUE(testsupport::WriteFile(file, UserMaterials({"Mein Putz", shippedName})));
    bool saved = false;
    faults.emplace(zel::WriteFaults{.write = [&](const std::string& path) {
      if (path == file && !saved) {
        saved = true;
        EXPECT_TRUE(testsupport::WriteFile(file, UserMaterials({"Mein Putz", shippedName, "Fremder Putz"})));
      }
      return 0;
    }});
    messages.clear();
    if (letter == "D") {
      ASSERT_TRUE(app.InitInstance({}));
    } else {
      ASSERT_TRUE(app.SetSimCountry("AUSTRIA"));
    }
    faults.reset();
    EXPECT_TRUE(saved);
    EXPECT_TRUE(messages.empty()) << messages[0];
    const std::string text = testsupport::ReadFile(file);
    EXPECT_NE(text.find("NAME=\"Mein Putz\""), std::string::npos) << text;
    EXPECT_NE(text.find("NAME=\"Fremder Putz\""), std::string::npos) << text;
    EXPECT_EQ(text.find("NAME=\"" + shippedName + "\""), std::string::npos) << text;
    EXPECT_TRUE(holds("Mein Putz"));
    EXPECT_TRUE(holds("Fremder Putz"));
  }
  // The German file in another layout but with the same entries: the next
  // change of country reads it and leaves it as it is.
  const std::string file = user + "D/WallMaterials.cfg";
  std::string text = testsupport::ReadFile(file);
  for (std::size_t at = 0; (at = text.find('\t', at)) != std::string::npos;) text.replace(at, 1, "  ");
  ASSERT_TRUE(testsupport::WriteFile(file, text));
  messages.clear();
  ASSERT_TRUE(app.SetSimCountry("GERMANY"));
  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_EQ(testsupport::ReadFile(file), text);
  EXPECT_TRUE(holds("Fremder Putz"));
  app.ExitInstance();
}

TEST(Splash, PictureCentredByWholeNumbers) {
  EXPECT_EQ(CZelSplashWnd::PicturePosition({1025, 769}, {480, 281}), QPoint(512 - 240, 384 - 140));
  EXPECT_EQ(CZelSplashWnd::PicturePosition({300, 200}, {480, 280}), QPoint(150 - 240, 100 - 140));
  // No picture, no window.
  EXPECT_EQ(CZelSplashWnd::Create(4711, nullptr), nullptr);
}

// The splash lives on the one GUI thread: a modal question blocks it from
// the click that would close it, so it gives way to the question instead of
// covering it (under a window manager it stays on top of everything).
TEST(Splash, GivesWayToAModalQuestion) {
  QWidget main;
  main.show();
  QPointer<CZelSplashWnd> splash = CZelSplashWnd::Create(127, &main);
  ASSERT_NE(splash, nullptr);
  ASSERT_TRUE(splash->isVisible());
  QDialog question(&main);
  bool splashUp = true;
  QTimer::singleShot(0, &question, [&] {
    splashUp = splash && splash->isVisible();
    question.reject();
  });
  question.exec();
  EXPECT_FALSE(splashUp);
}

TEST_F(VokApp, CountryQuestionAsksUntilAnswered) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  auto runners = Runners();
  {
    CVokApp app(folder);
    ASSERT_TRUE(app.InitInstance({}));
    app.ExitInstance();
  }
  EXPECT_EQ(AppProfile().GetString("UserSettings", "SimCountry", "unset"), "unset");
  // Country, update reminder, start dialog.
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0], QString::fromUtf8("Auswahl Ländereinstellung"));
  // The next start asks again; choosing Austria sets it and loads its parts.
  answer = [](QDialog& d) {
    if (auto* select = dynamic_cast<CSelectListDlg*>(&d)) {
      select->List()->setCurrentIndex(1);
      select->accept();
      return int(QDialog::Accepted);
    }
    return int(QDialog::Rejected);
  };
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({}));
  ASSERT_EQ(dialogs.size(), 6u);
  EXPECT_EQ(dialogs[3], QString::fromUtf8("Auswahl Ländereinstellung"));
  EXPECT_EQ(AppProfile().GetString("UserSettings", "SimCountry", ""), "AUSTRIA");
  EXPECT_EQ(app.MainFrame()->StatusBar()->GetPaneInfo(4).GetText(true), "AUSTRIA");
  EXPECT_TRUE(std::filesystem::exists(folder + "userdata/config/A/WallStructures.cfg"));
  app.ExitInstance();
}

TEST_F(VokApp, ServersAreCreatedAfterOneMoreRegistrationAtMost) {
  // Quadrel.so fails its first registration, which keeps Presetto.so from
  // being registered: the catalogue root comes after the second pass. The
  // chart generator (a stand-in without classes) still fails: no third.
  Components({}, {"Presetto.so"});
  setenv("MERULIN_STANDIN_FAIL_ONCE", "Quadrel.so", 1);
  ShippedCatalogues();
  CVokApp app(folder);
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinAppTest", "Merulin App Test");
  EXPECT_FALSE(app.RegisterUsedComponents());
  EXPECT_FALSE(app.CreateConfiguration());
  IZelConfigManager* root = app.GetZelConfigManager();
  EXPECT_NE(root, nullptr);
  if (root) root->Release();
  EXPECT_EQ(app.GetChartGenerator(), nullptr);
  EXPECT_EQ(testsupport::ReadFile(registered),
            "Quadrel.so failed\nQuadrel.so\nPlotwerk.so\nTabulo.so\nLamello.so\nStereon.so\nKontakta.so\nPostelle.so\n");
  EXPECT_TRUE(log.Has(2, "CVokApp::CreateConfiguration - Error CoCreateInstance ChartGenerator"));
}

TEST_F(VokApp, FailedServersEndTheStart) {
  Components({});
  auto runners = Runners();
  CVokApp app(folder);
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinAppTest", "Merulin App Test");
  EXPECT_FALSE(app.InitInstance({}));
  EXPECT_EQ(app.MainFrame(), nullptr);
  EXPECT_EQ(messages, std::vector<std::string>{LoadString(61461).toStdString()});
  const auto lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      testsupport::LogLine{2, "CVokApp::CreateConfiguration - Error CoCreateInstance ConfigManager"}),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      testsupport::LogLine{3, "CVokApp::InitInstance - error creating configuration"}),
            lines.end());
}

// Qt's own texts (the file choosers, the standard buttons) speak German
// from the start on, also when the start ends early.
TEST_F(VokApp, TheStartPutsQtsOwnTextsIntoGerman) {
  const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFile::exists(translations + "/qtbase_de.qm"))
    GTEST_SKIP() << "Qt's German translations are not installed (no qtbase_de.qm in " << translations.toStdString()
                 << "; Debian package qt6-translations-l10n, listed in scripts/install-deps)";
  Components({});
  auto runners = Runners();
  CVokApp app(folder);
  app.InitInstance({});  // the stand-ins end it early
  QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), QStringLiteral("Abbrechen"));
  EXPECT_EQ(box.button(QDialogButtonBox::Open)->text().remove('&'), QString::fromUtf8("Öffnen"));
  // The translators belong to the application: here they go with the test.
  qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly));
}

TEST_F(VokApp, BothServersAndTheCataloguesAtStart) {
  Components({}, {"Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  CVokApp app(folder);
  testsupport::LogCapture log("SOFTWARE\\Halvemark\\MerulinAppTest", "Merulin App Test");
  ASSERT_TRUE(app.RegisterUsedComponents());
  EXPECT_TRUE(app.CreateConfiguration());
  IDispatch* chart = app.GetChartGenerator();
  ASSERT_NE(chart, nullptr);
  chart->Release();
  EXPECT_TRUE(app.IsPartLoaded("WallMaterials"));
  EXPECT_TRUE(std::filesystem::exists(folder + "userdata/config/D/WallStructures.cfg"));
  EXPECT_TRUE(log.Has(6, "CVokApp::CreateConfiguration - ConfigManager succeeded"));
}

// "Merulin --help" prints a German usage text and ends at once with code 0,
// without a window (there is no display here), and prints nothing else.
TEST(CommandLine, HelpPrintsTheUsageAndEnds) {
  for (const char* help : {"--help", "-h", "/?"}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    process.start(MERULIN_PATH, {help});
    ASSERT_TRUE(process.waitForFinished(30000)) << help;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << help;
    EXPECT_EQ(process.exitCode(), 0) << help;
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith("Aufruf: Merulin [KATALOG]\n")) << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8("zeigt diesen Text und endet"))) << out.toStdString();
    EXPECT_EQ(process.readAllStandardError().toStdString(), "") << help;
  }
}

TEST_F(VokApp, AutomationStartEndsWithoutWindow) {
  Components({}, {"Presetto.so", "Plotwerk.so"});
  ShippedCatalogues();
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({"/Automation"}));
  EXPECT_EQ(app.MainFrame(), nullptr);
  EXPECT_EQ(app.Splash(), nullptr);
  EXPECT_TRUE(app.IsPartLoaded("WallStructures"));
  // The program itself ends at once with code 0. It starts from a copy in
  // the test's folder, beside these components and catalogues: a start
  // writes the user's data (userdata/) into the folder it lies in, and the
  // staged program folder is the user's, which `./run` starts.
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::directory_iterator(STAGE_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name != "Merulin" && !(name.rfind("lib", 0) == 0 && name.find(".so") != std::string::npos)) continue;
    // A link where the file system allows one: the libraries are large.
    std::error_code linked;
    fs::create_hard_link(entry.path(), folder + name, linked);
    if (linked) fs::copy_file(entry.path(), folder + name);
  }
  const bool stagedUserData = fs::exists(std::string(STAGE_DIR) + "/userdata");
  QProcess process;
  process.start(QString::fromStdString(folder + "Merulin"), {"/Automation"});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_EQ(fs::exists(std::string(STAGE_DIR) + "/userdata"), stagedUserData)
      << "the start wrote into the staged program folder " << STAGE_DIR;
}

}  // namespace

// An install whose "userdata" cannot be written (an administrator's, owned
// by root): the user's master data and address book are kept in the user's
// own data folder, seeded from the program folder's the first time and
// named once; the next start reads them from there without a word.
TEST_F(VokApp, AnInstallThatCannotBeWrittenKeepsTheUsersDataInTheirOwnFolder) {
  Components({}, {"Quadrel.so", "Presetto.so", "Plotwerk.so", "Kontakta.so"});
  ShippedCatalogues();
  const std::string shippedUser = folder + "userdata/config/D/WallMaterials.cfg";
  ASSERT_TRUE(testsupport::WriteFile(shippedUser, UserMaterials({"Büro Putz"})));
  const std::string own = folder + "home/data/halvemark/userdata/";
  setenv("XDG_DATA_HOME", (folder + "home/data").c_str(), 1);
  struct Restore {
    ~Restore() {
      hmqt::SetFolderWritableCheck({});
      unsetenv("XDG_DATA_HOME");
    }
  } restore;
  AppProfile().SetString("UserSettings", "SimCountry", "GERMANY");
  auto runners = Runners();
  const auto holds = [](CVokApp& app, const std::string& name) {
    com::ComPtr<IZelConfigManager> root;
    root.Attach(app.GetZelConfigManager());
    com::ComPtr<IZelWallMaterialCollection> materials;
    if (!root || root->get_WallMaterials(&materials) != S_OK) return false;
    com::ComPtr<IZelWallMaterial> m;
    return materials->GetWithName(com::Bstr(name), &m) == S_OK && m;
  };
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    // A new process decides anew.
    hmqt::SetFolderWritableCheck([](const std::string&) { return false; });
    messages.clear();
    CVokApp app(folder);
    ASSERT_TRUE(app.InitInstance({}));
    if (start == 1) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], "Der Programmordner \"" + folder +
                                 "userdata\" kann nicht beschrieben werden. Ihre eigenen Stammdaten (Materialien "
                                 "und Schichtaufbauten) und Ihr Adressbuch werden deshalb in Ihrem Ordner \"" +
                                 own + "\" gespeichert.");
      EXPECT_TRUE(holds(app, "Büro Putz"));
      // The address book is made in the user's folder.
      app.MainFrame()->Action(CMainFrame::ID_ADRESSEN)->trigger();
      EXPECT_TRUE(std::filesystem::exists(own + "config/addressbook.cfg"));
    } else {
      EXPECT_TRUE(messages.empty()) << messages[0];
      EXPECT_TRUE(holds(app, "Mein Putz"));
    }
    app.ExitInstance();
    // A material kept by the user between the starts.
    if (start == 1) {
      ASSERT_TRUE(
          testsupport::WriteFile(own + "config/D/WallMaterials.cfg", UserMaterials({"Büro Putz", "Mein Putz"})));
    }
  }
  // The program folder's files are as shipped.
  EXPECT_EQ(testsupport::ReadFile(shippedUser), UserMaterials({"Büro Putz"}));
  EXPECT_FALSE(std::filesystem::exists(folder + "userdata/config/addressbook.cfg"));
  EXPECT_FALSE(std::filesystem::exists(folder + "userdata/temp"));
}

// The same choice for real: a program folder owned by root, asked by
// another user (nobody, in a child process, where this test runs as root;
// else the folder is made read-only for the user running it). The folder
// either ships user data to start from or, as the staged folder does, none.
TEST(UserDataFolder, ARootOwnedInstallIsNotWrittenByAnotherUser) {
  for (const bool shipsUserData : {true, false}) {
    SCOPED_TRACE(shipsUserData ? "ships userdata" : "ships no userdata");
    // A folder every user can reach (the test's own folder may not be).
    char base[] = "/tmp/hm-userdata-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    ::chmod(base, 0755);
    struct Remove {
      std::string folder;
      ~Remove() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
      }
    } remove{base};
    const std::string program = std::string(base) + "/install/";
    const std::string data = std::string(base) + "/home";
    std::filesystem::create_directories(shipsUserData ? program + "userdata/config/D" : program);
    std::filesystem::create_directories(data);
    if (shipsUserData) {
      ASSERT_TRUE(testsupport::WriteFile(program + "userdata/config/D/WallMaterials.cfg", "shipped"));
    }
    const std::vector<std::string> readOnly =
        shipsUserData ? std::vector<std::string>{"", "userdata", "userdata/config", "userdata/config/D"}
                      : std::vector<std::string>{""};
    const auto check = [&]() -> int {
      hmqt::SetFolderWritableCheck({});
      setenv("XDG_DATA_HOME", data.c_str(), 1);
      const std::string own = data + "/halvemark/userdata/";
      if (hmqt::UserDataFolder(program) != own) return 1;
      if (shipsUserData && testsupport::ReadFile(own + "config/D/WallMaterials.cfg") != "shipped") return 2;
      if (!std::filesystem::is_directory(own + "config")) return 5;
      if (hmqt::TakeUserDataNote().empty()) return 3;
      hmqt::SetFolderWritableCheck({});
      if (hmqt::UserDataFolder(program) != own || !hmqt::TakeUserDataNote().empty()) return 4;
      return 0;
    };
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        ::_exit(check());
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
      for (const std::string& f : readOnly)
        std::filesystem::permissions(program + f, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
      EXPECT_EQ(check(), 0);
      for (const std::string& f : readOnly)
        std::filesystem::permissions(program + f, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
    hmqt::SetFolderWritableCheck({});
    unsetenv("XDG_DATA_HOME");
    // The program folder's own data stays as it is, and none is made there.
    if (shipsUserData) {
      EXPECT_EQ(testsupport::ReadFile(program + "userdata/config/D/WallMaterials.cfg"), "shipped");
    } else {
      EXPECT_FALSE(std::filesystem::exists(program + "userdata"));
    }
  }
}
