// The application object: component registration, command line, the
// split helper, the temporary folder, the main window and an automation
// start as a process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <filesystem>

#include "app/CVokApp.h"
#include "com/coapi.h"
#include "hmqt/XStatusBar.h"
#include "ui/AppProfile.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"

namespace {

class VokApp : public ::testing::Test {
 public:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinAppTest");
    folder = testsupport::CurrentTestDir() + "/";
    com::SetProgramFolder(folder);
    registered = folder + "registered.txt";
    setenv("MERULIN_STANDIN_LOG", registered.c_str(), 1);
  }
  void TearDown() override {
    com::SetProgramFolder("");
    unsetenv("MERULIN_STANDIN_LOG");
  }
  // Stand-ins for every component except those given as broken files.
  void Components(const std::vector<std::string>& broken) {
    for (const std::string& file : CVokApp::ComponentFiles()) {
      if (std::find(broken.begin(), broken.end(), file) != broken.end())
        ASSERT_TRUE(testsupport::WriteFile(folder + file, "not a library"));
      else
        std::filesystem::copy_file(STANDIN_PATH, folder + file);
    }
  }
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
  } cases[] = {
      {{}, false, ""},
      {{"/Automation"}, true, ""},
      {{"-embedding"}, true, ""},
      {{"/AUTOMATION", "a.vep", "b.vep"}, true, "a.vep"},
      {{"-x", "Projekt 1.vep"}, false, "Projekt 1.vep"},
      {{"/tmp/Embedding", "/automation"}, true, "/tmp/Embedding"},
  };
  for (const Case& c : cases) {
    const CVokApp::CommandLine line = CVokApp::ParseCommandLine(c.args);
    EXPECT_EQ(line.automation, c.automation) << c.args.join(' ').toStdString();
    EXPECT_EQ(line.file, c.file) << c.args.join(' ').toStdString();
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
  EXPECT_EQ(temp, folder + "userdata/temp");
  ASSERT_TRUE(std::filesystem::is_directory(temp));
  ASSERT_TRUE(testsupport::WriteFile(temp + "/left.txt", "x"));
  std::filesystem::create_directory(temp + "/sub");
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(temp));
  EXPECT_TRUE(std::filesystem::is_empty(temp));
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

// <build>/screenshots/merulin-app.png.
TEST_F(VokApp, StartShowsTheMainWindow) {
  Components({});
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle(), "Merulin");
  EXPECT_EQ(frame->StatusBar()->GetPaneInfo(4).GetText(true), "GERMANY");
  QApplication::processEvents();
  const QString shots = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(shots);
  EXPECT_TRUE(frame->grab().save(shots + "/merulin-app.png"));
  EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(VokApp, AutomationStartEndsWithoutWindow) {
  CVokApp app(folder);
  ASSERT_TRUE(app.InitInstance({"/Automation"}));
  EXPECT_EQ(app.MainFrame(), nullptr);
  // The program itself ends at once with code 0.
  QProcess process;
  process.start(MERULIN_PATH, {"/Automation"});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

}  // namespace
