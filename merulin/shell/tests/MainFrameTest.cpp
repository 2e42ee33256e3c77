// The main window with a fake owner in a temporary program folder: the
// updater's replacement and start, placement, minimum size, icon mode,
// title, close, country pane, help and toolbar sizes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <set>
#include <sstream>
#include <functional>
#include <thread>

#include "com/connection.h"
#include "com/oleauto.h"
#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"
#include "hmqt/Profile.h"
#include "hmqt/Runners.h"
#include "hmqt/XStatusBar.h"
#include "shell/CMainFrame.h"
#include "testsupport/Environment.h"
#include "testsupport/LogCapture.h"

namespace {

// The monitor lines of the frame's own test key.
class FrameLog : public testsupport::LogCapture {
 public:
  FrameLog() : LogCapture("SOFTWARE\\Halvemark\\MerulinFrameTest", "Merulin Frame Test") {}
};

struct FakeOwner : CMainFrame::Owner {
  std::string folder;
  std::string country = "GERMANY";
  bool document = true, project = true, saveAnswer = true;
  int savePrompts = 0;
  std::string GetProgramFolder() override { return folder; }
  std::string GetSimCountry(bool) override { return country; }
  IDispatch* GetConfigManager() override { return nullptr; }
  bool HasActiveDocument() override { return document; }
  bool HasProject() override { return project; }
  bool QuerySaveModified() override {
    ++savePrompts;
    if (onSavePrompt) onSavePrompt();
    return saveAnswer;
  }
  bool LeaveFor(const std::function<bool()>& replace) override { return QuerySaveModified() && replace(); }
  std::function<void()> onSavePrompt;
  std::string GetProjectTitle() override { return "unbenannt"; }
  IDispatch* GetAdressManager() override {
    ++booksAsked;
    if (book) book->AddRef();
    return book;
  }
  IDispatch* book = nullptr;
  void ReloadTextures() override {}
  std::vector<std::string> GetRecentFiles() override { return recent; }
  void OpenRecentFile(const std::string& path) override { opened.push_back(path); }
  int booksAsked = 0;
  std::vector<std::string> recent, opened;
};

class Frame : public CMainFrame {
 public:
  using CMainFrame::CMainFrame;
  QRect ScreenGeometry() const override { return QRect(0, 0, 1280, 1024); }
  QRect WorkArea() const override { return work; }
  QRect work{0, 0, 1280, 994};
};

class MainFrame : public ::testing::Test {
 public:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinFrameTest");
    profile.RemoveSection("MainFrame");
    profile.RemoveSection("UserSettings");
    owner.folder = testsupport::CurrentTestDir() + "/";
  }
  void Write(const std::string& name, const std::string& text, mode_t mode) {
    ASSERT_TRUE(testsupport::WriteFile(owner.folder + name, text));
    chmod((owner.folder + name).c_str(), mode);
  }
  bool Exists(const std::string& name) { return access((owner.folder + name).c_str(), F_OK) == 0; }
  mode_t Mode(const std::string& name) {
    struct stat st {};
    lstat((owner.folder + name).c_str(), &st);
    return st.st_mode & 07777;
  }
  hmqt::Profile profile{"Halvemark\\MerulinFrameTest"};
  FakeOwner owner;
};

TEST_F(MainFrame, ADeliveredUpdaterReplacesTheOldOne) {
  Write("Freshet", "old", 0750);
  Write("Freshet.ex_", "new", 0644);
  FrameLog log;
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(testsupport::ReadFile(owner.folder + "Freshet"), "new");
  EXPECT_EQ(Mode("Freshet"), 0750u);
  EXPECT_FALSE(Exists("Freshet.ex_"));
  EXPECT_EQ(frame.UpdaterPath(), owner.folder + "Freshet");
  EXPECT_TRUE(frame.IsCommandEnabled(CMainFrame::ID_START_UPDATER));
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (testsupport::LogLine{6, "CMainFrame::OnCreate - Freshet Update found."}));
}

TEST_F(MainFrame, AnUntrustedDeliveryIsRefused) {
  struct Case {
    const char* name;
    std::function<void(MainFrame&)> make;
  };
  const Case cases[] = {
      {"group-writable", [](MainFrame& t) { t.Write("Freshet.ex_", "bad", 0664); }},
      {"a link", [](MainFrame& t) {
         t.Write("elsewhere", "bad", 0755);
         ASSERT_EQ(symlink((t.owner.folder + "elsewhere").c_str(), (t.owner.folder + "Freshet.ex_").c_str()), 0);
       }},
      // Delivered by an installation that a stop broke off before its
      // commit: the updater's next start rolls it back with the old updater.
      {"an uncommitted installation", [](MainFrame& t) {
         t.Write("Freshet.ex_", "new", 0644);
         t.Write(".freshet-journal", "B Freshet\nN Freshet.ex_\n", 0644);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.folder = testsupport::CurrentTestDir() + "/" + c.name + "/";
    QDir().mkpath(QString::fromStdString(owner.folder));
    Write("Freshet", "old", 0755);
    c.make(*this);
    FrameLog log;
    Frame frame(owner);
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(testsupport::ReadFile(owner.folder + "Freshet"), "old");
    EXPECT_TRUE(Exists("Freshet.ex_"));
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].level, 4);
  }
}

// Without an updater the command is off; the start's reminder, which can
// still ask for it, is told that it could not be started.
TEST_F(MainFrame, WithoutAnUpdaterTheCommandIsDisabledAndAStartIsTold) {
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(frame.UpdaterPath(), "");
  EXPECT_FALSE(frame.IsCommandEnabled(CMainFrame::ID_START_UPDATER));
  std::vector<std::string> messages;
  hmqt::Runners r;
  r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
    messages.push_back(text);
  };
  hmqt::ScopedRunners scoped(r);
  frame.RunCommand(CMainFrame::ID_START_UPDATER);
  EXPECT_TRUE(messages.empty());
  frame.show();
  EXPECT_FALSE(frame.OnStartUpdater());
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(messages, std::vector<std::string>{"Freshet konnte nicht gestartet werden: " + owner.folder + "Freshet"});
  EXPECT_FALSE(profile.GetString("UserSettings", "LastUpdate"));
}

// The date of the update is the updater's to record, after its check: a
// start of it records nothing (a check that fails must not silence the
// reminder).
TEST_F(MainFrame, TheUpdaterStartsWithItsFlagAndRecordsNoDate) {
  const std::string record = owner.folder + "args.txt";
  Write("Freshet", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" + record + "'\nprintf AR >&3\n", 0755);
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  frame.show();
  frame.RunCommand(CMainFrame::ID_START_UPDATER);
  for (int i = 0; i < 200 && testsupport::ReadFile(record).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The folder to update is named on the command line.
  EXPECT_EQ(testsupport::ReadFile(record), "[-Merulin3]\n[-Ordner=" + owner.folder + "]\n");
  EXPECT_FALSE(profile.GetString("UserSettings", "LastUpdate"));
  EXPECT_FALSE(frame.isVisible());
  // An updater that cannot start: a level-3 line, a message, no date.
  profile.RemoveSection("UserSettings");
  Write("Freshet", "not a program", 0644);
  std::string message;
  hmqt::Runners r;
  r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) { message = text; };
  hmqt::ScopedRunners scoped(r);
  FrameLog log;
  frame.show();
  frame.OnStartUpdater();
  EXPECT_TRUE(frame.isVisible());
  EXPECT_FALSE(message.empty());
  EXPECT_FALSE(profile.GetString("UserSettings", "LastUpdate"));
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 3);
}

// The updater inherits nothing of Merulin but its standard streams: no
// socket, no shared memory, no file. So a helper process that waits for
// the end of its socket to Merulin ends when Merulin ends, not when the
// updater does. And Merulin names its own folder as the one to update,
// though another copy started after it has named its own.
TEST_F(MainFrame, TheUpdaterGetsNoDescriptorOfMerulinAndUpdatesItsFolder) {
  const std::string record = owner.folder + "fds.txt";
  // The updater reports its start and takes its standard error back, as
  // Freshet does, and then lists what it holds.
  Write("Freshet",
        "#!/bin/sh\nprintf AR >&3\nexec 3>&- 2>&4 4>&-\nls -l /proc/$$/fd > '" + record +
            ".part'\necho \"pid $$\" >> '" + record + ".part'\necho \"$@\" >> '" + record + ".part'\nmv '" +
            record + ".part' '" + record + "'\nexec sleep 20\n",
        0755);
  profile.SetString("Settings", "ConfigDir", "/the/other/copy/");
  // Descriptors as a web engine and its helpers hold them: a socket whose
  // other end a helper waits on, shared memory, an open file; none of
  // them closed at exec.
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int shared = ::memfd_create("merulin-shared", 0);
  ASSERT_GE(shared, 0);
  Write("catalogue.dat", "data", 0644);
  const int file = ::open((owner.folder + "catalogue.dat").c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  const pid_t helper = ::fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    ::close(pair[0]);
    char c;
    while (::read(pair[1], &c, 1) > 0) {
    }
    ::_exit(0);  // its end of the socket was closed everywhere
  }
  ::close(pair[1]);
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  frame.show();
  frame.RunCommand(CMainFrame::ID_START_UPDATER);
  for (int i = 0; i < 500 && testsupport::ReadFile(record).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string listing = testsupport::ReadFile(record);
  ASSERT_FALSE(listing.empty());
  // The updater's process (the shell becomes its sleep), ended below.
  const pid_t updater = std::atoi(listing.substr(listing.rfind("pid ") + 4).c_str());
  // Merulin ends: its descriptors close.
  ::close(pair[0]);
  ::close(shared);
  ::close(file);
  bool helperEnded = false;
  for (int i = 0; i < 300 && !helperEnded; ++i) {
    helperEnded = ::waitpid(helper, nullptr, WNOHANG) == helper;
    if (!helperEnded) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!helperEnded) {
    ::kill(helper, SIGKILL);
    ::waitpid(helper, nullptr, 0);
  }
  if (updater > 0) ::kill(updater, SIGKILL);
  EXPECT_TRUE(helperEnded) << "the helper stays while the updater runs";
  // Beside the standard streams (and the shell's copies of them) only the
  // shell's own script file.
  std::set<std::string> streams;
  for (int fd = 0; fd < 3; ++fd) {
    char target[512] = {};
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    if (n > 0) streams.insert(std::string(target, static_cast<std::size_t>(n)));
  }
  std::istringstream lines(listing);
  std::string line;
  std::vector<std::string> inherited;
  while (std::getline(lines, line)) {
    const auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::string fd = line.substr(line.rfind(' ', arrow - 1) + 1, arrow - line.rfind(' ', arrow - 1) - 1);
    const std::string target = line.substr(arrow + 4);
    if (fd == "0" || fd == "1" || fd == "2" || target == owner.folder + "Freshet" || streams.count(target)) continue;
    inherited.push_back(fd + " -> " + target);
  }
  EXPECT_EQ(inherited, std::vector<std::string>{}) << listing;
  // The folder goes on the command line; the profile value that another
  // copy wrote is left to it.
  EXPECT_NE(listing.find("\n-Merulin3 -Ordner=" + owner.folder + "\n"), std::string::npos) << listing;
  EXPECT_EQ(profile.GetString("Settings", "ConfigDir", ""), "/the/other/copy/");
  EXPECT_FALSE(frame.isVisible());
}

// The window stays until the updater has started, and says why when it
// could not start: an updater that cannot load (the loader's words on its
// standard error), or that ends before it reports that it goes to work,
// is named with what it wrote; one that ends after telling the user why
// (a folder it cannot write, answered "Nein") leaves the window as it was
// without a word more; one that reports nothing at all (an updater from
// before the report) is taken as started after a while.
TEST_F(MainFrame, TheWindowStaysUntilTheUpdaterHasStarted) {
  const std::string loader =
      "Freshet: error while loading shared libraries: libhm_new.so: cannot open shared object file: No such file "
      "or directory";
  struct Case {
    const char* what;
    std::string script;
    bool closes;
    std::string told;  // after the path and a blank line
  } cases[] = {
      {"starts", "printf A >&3\nsleep 0.3\nprintf R >&3\nexec sleep 2\n", true, ""},
      {"cannot load", "echo '" + loader + "' >&2\nexit 127\n", false, loader},
      {"ends after telling why", "printf AC >&3\nexit 1\n", false, ""},
      {"ends while it starts", "printf A >&3\necho 'Abgebrochen (Speicherabzug)' >&2\nexit 134\n", false,
       "Abgebrochen (Speicherabzug)"},
      {"ends without a word", "exit 0\n", false, "das Programm endete, bevor es bereit war."},
      {"reports nothing", "exec sleep 2\n", true, ""},
  };
  for (const Case& c : cases) {
    Write("Freshet", "#!/bin/sh\n" + c.script, 0755);
    Frame frame(owner);
    ASSERT_TRUE(frame.Create());
    frame.SetUpdaterStartWait(1000);
    frame.show();
    std::vector<std::string> messages;
    hmqt::Runners r;
    r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    hmqt::ScopedRunners scoped(r);
    EXPECT_EQ(frame.OnStartUpdater(), c.closes) << c.what;
    EXPECT_EQ(frame.isVisible(), !c.closes) << c.what;
    EXPECT_TRUE(frame.isEnabled()) << c.what;
    if (c.told.empty()) {
      EXPECT_EQ(messages, std::vector<std::string>{}) << c.what;
    } else {
      EXPECT_EQ(messages, std::vector<std::string>{"Freshet konnte nicht gestartet werden: " + owner.folder +
                                                   "Freshet\n\n" + c.told})
          << c.what;
    }
  }
}

// The updater replaces the program's files: the unsaved work is asked
// about before it starts. "Abbrechen" starts nothing, records no date and
// keeps the window; an answer that lets the catalogue go starts it.
TEST_F(MainFrame, TheUpdaterAsksAboutUnsavedWorkFirst) {
  const std::string record = owner.folder + "args.txt";
  Write("Freshet", "#!/bin/sh\necho started >> '" + record + "'\nprintf AR >&3\n", 0755);
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  frame.show();
  std::vector<std::string> datesAtQuestion;
  owner.onSavePrompt = [&] { datesAtQuestion.push_back(profile.GetString("UserSettings", "LastUpdate", "")); };
  owner.saveAnswer = false;
  frame.RunCommand(CMainFrame::ID_START_UPDATER);
  EXPECT_EQ(datesAtQuestion, std::vector<std::string>{""});
  EXPECT_TRUE(frame.isVisible());
  EXPECT_FALSE(profile.GetString("UserSettings", "LastUpdate"));
  owner.saveAnswer = true;
  datesAtQuestion.clear();
  frame.RunCommand(CMainFrame::ID_START_UPDATER);
  for (int i = 0; i < 200 && testsupport::ReadFile(record).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(testsupport::ReadFile(record), "started\n");
  ASSERT_FALSE(datesAtQuestion.empty());
  EXPECT_EQ(datesAtQuestion.front(), "");
  EXPECT_FALSE(profile.GetString("UserSettings", "LastUpdate"));
  EXPECT_FALSE(frame.isVisible());
}

// A placement kept from an earlier run puts the window there as far as it
// lies on the screen's work area: one kept on a larger or another screen,
// or past an edge, is moved inside it (no title bar above the screen, no
// bottom below it); the window keeps its start size.
TEST_F(MainFrame, PlacementFromTheProfile) {
  const QSize form = CMainFrame::GetDialogTemplateSize();
  struct Case {
    int status, top, left, bottom, right;  // -1: missing
    bool moved;
    QPoint at;
  };
  const Case cases[] = {
      {1, 20, 10, 500, 900, true, {10, 20}},                           // on the screen: there
      {1, 20, 5000, 500, 5600, true, {1280 - form.width(), 20}},        // right of the screen
      {1, 30, -40, 500, 600, true, {0, 30}},                            // past the left edge
      {1, -16, 40, 500, 600, true, {40, 0}},                            // title bar above the screen
      {1, 900, 40, 1400, 600, true, {40, 994 - form.height()}},         // the bottom below the work area
      {1, 30, 40, 500, -1, false, {}},                                  // no "Right"
  };
  for (const Case& c : cases) {
    profile.RemoveSection("MainFrame");
    const int values[5] = {c.status, c.top, c.left, c.bottom, c.right};
    const char* names[5] = {"Status", "Top", "Left", "Bottom", "Right"};
    for (int i = 0; i < 5; ++i)
      if (values[i] != -1) profile.SetDword("MainFrame", names[i], static_cast<std::uint32_t>(values[i]));
    Frame frame(owner);
    frame.move(3, 4);
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(frame.pos(), c.moved ? c.at : QPoint(3, 4)) << c.top << " " << c.left;
    EXPECT_EQ(frame.size(), form);  // the form's size in every case
    if (c.moved) {
      EXPECT_TRUE(frame.work.contains(QRect(frame.pos(), frame.size()))) << c.top << " " << c.left;
    }
  }
}

TEST_F(MainFrame, MinimumSizeHolds) {
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  const QSize form = CMainFrame::GetDialogTemplateSize();
  const QFontMetrics fm(QApplication::font());
  EXPECT_GT(form.width(), 650 * 5 / 4);
  EXPECT_EQ(form.height(), 366 * fm.height() / 8 + 95);
  EXPECT_EQ(frame.size(), form);  // the start, where the screen has room
  // The minimum is what the bars need, far below the form's size: the
  // window fits a notebook's screen.
  const QSize min = frame.minimumSize();
  EXPECT_GE(min.height(), frame.StatusBar()->height());
  EXPECT_LT(min.height(), 400);
  EXPECT_LT(min.width(), 1366);
  frame.show();
  frame.resize(100, 100);
  EXPECT_EQ(frame.size(), min.expandedTo(QSize(100, 100)));
}

TEST_F(MainFrame, StartSizeFitsTheWorkArea) {
  // A notebook's screen of 1366 x 768 less a panel of 40 px.
  Frame frame(owner);
  frame.work = QRect(0, 0, 1366, 728);
  ASSERT_TRUE(frame.Create());
  const QSize form = CMainFrame::GetDialogTemplateSize();
  EXPECT_EQ(frame.size(), QSize(std::min(form.width(), 1366), std::min(form.height(), 728)));
  EXPECT_LE(frame.minimumSize().height(), 728);
}

// The view set before the window shows: the window starts large enough
// for the whole view (its size hint) where the work area has room, and
// never beyond the work area.
TEST_F(MainFrame, StartsWithTheWholeView) {
  struct Pages : QWidget {
    QSize sizeHint() const override { return need; }
    QSize need;
  };
  const QSize form = CMainFrame::GetDialogTemplateSize();
  const struct Case {
    QRect work;
    QSize view;
  } cases[] = {
      {QRect(0, 0, 1400, 960), form + QSize(40, 60)},  // a large screen: the view whole
      {QRect(0, 0, 1366, 728), form + QSize(40, 60)},  // a notebook: the work area
      {QRect(0, 0, 1400, 960), QSize(300, 200)},       // a small view: the form's size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.work.width()) + " x " + std::to_string(c.work.height()));
    Frame frame(owner);
    frame.work = c.work;
    ASSERT_TRUE(frame.Create());
    auto* view = new Pages;
    view->need = c.view;
    frame.SetView(view);
    frame.show();
    QApplication::processEvents();
    EXPECT_LE(frame.width(), c.work.width());
    EXPECT_LE(frame.height(), c.work.height());
    const bool room = frame.sizeHint().width() <= c.work.width() && frame.sizeHint().height() <= c.work.height();
    if (room) {
      EXPECT_GE(view->width(), c.view.width());
      EXPECT_GE(view->height(), c.view.height());
      EXPECT_EQ(frame.size(), form.expandedTo(frame.sizeHint()));
    } else {
      EXPECT_EQ(frame.size(), form.expandedTo(frame.sizeHint()).boundedTo(c.work.size()));
    }
  }
}

// The start size cannot count the title bar and borders, which the window
// manager adds once it frames the shown window: then, once, the framed
// window is held inside the work area; a later size of the user's stays.
TEST_F(MainFrame, TheFramedWindowFitsTheWorkAreaOnce) {
  struct Framed : Frame {
    using Frame::Frame;
    QSize Decoration() const override { return framed ? QSize(2, 24) : QSize(0, 0); }
    bool framed = false;
  };
  struct Pages : QWidget {
    QSize sizeHint() const override { return {1300, 900}; }
  };
  Framed frame(owner);
  frame.work = QRect(0, 0, 1366, 768);
  ASSERT_TRUE(frame.Create());
  frame.SetView(new Pages);
  frame.show();
  QApplication::processEvents();
  EXPECT_EQ(frame.height(), 768);  // the whole work area: no frame known yet
  frame.framed = true;
  QMoveEvent framing(QPoint(0, 24), QPoint(0, 0));
  QApplication::sendEvent(&frame, &framing);
  EXPECT_EQ(frame.height(), 768 - 24);
  EXPECT_LE(frame.width() + 2, 1366);
  frame.resize(frame.width(), 760);
  QApplication::sendEvent(&frame, &framing);
  EXPECT_EQ(frame.height(), 760);
}

TEST_F(MainFrame, IconModeToggles) {
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  const QSize largeLogo = frame.Logo()->size();
  QAction* small = frame.Action(CMainFrame::ID_KLEINE_SYMBOLE);
  EXPECT_FALSE(small->isChecked());
  EXPECT_EQ(frame.ToolBar()->CalcButtonSize().height(), 39 + frame.ToolBar()->TextExtent().height());
  small->trigger();
  EXPECT_EQ(profile.GetDword("MainFrame", "IconMode", 9), 0u);
  EXPECT_TRUE(small->isChecked());
  EXPECT_EQ(frame.ToolBar()->iconSize(), QSize(16, 16));
  EXPECT_NE(frame.Logo()->size(), largeLogo);
  small->trigger();
  EXPECT_EQ(profile.GetDword("MainFrame", "IconMode", 9), 1u);
  EXPECT_FALSE(small->isChecked());
  EXPECT_EQ(frame.ToolBar()->iconSize(), QSize(32, 32));
  EXPECT_EQ(frame.Logo()->size(), largeLogo);
}

TEST_F(MainFrame, ToolbarButtonSizes) {
  COOExToolBar bar;
  ASSERT_TRUE(bar.LoadToolBar({CMainFrame::ID_FILE_NEW, 0, CMainFrame::ID_HILFE}));
  EXPECT_EQ(bar.Button(CMainFrame::ID_FILE_NEW)->text(), "Neuer Katalog");  // the last line
  const std::pair<int, QSize> plain[] = {{0, QSize(24, 23)}, {1, QSize(40, 39)}};
  for (const auto& [mode, size] : plain) {
    bar.SetIconMode(mode);
    EXPECT_EQ(bar.CalcButtonSize(), size);
  }
  bar.SetShowText(true);
  const QSize text = bar.TextExtent();
  EXPECT_GT(text.width(), 40);
  for (const auto& [mode, size] : plain) {
    bar.SetIconMode(mode);
    EXPECT_EQ(bar.CalcButtonSize(), QSize(std::max(size.width(), text.width()), size.height() + text.height()));
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(bar.Button(CMainFrame::ID_HILFE)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), bar.CalcButtonSize());
  }
}

TEST_F(MainFrame, TitleCloseAndCountry) {
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(frame.windowTitle(), "Merulin - unbenannt");
  owner.document = false;
  frame.OnUpdateFrameTitle(true);
  EXPECT_EQ(frame.windowTitle(), "Merulin");
  EXPECT_FALSE(frame.IsCommandEnabled(CMainFrame::ID_KATALOGEIGENSCHAFTEN));
  EXPECT_FALSE(frame.IsCommandEnabled(CMainFrame::ID_MATERIALDATEN));
  int opened = 0;
  frame.ConnectCommand(CMainFrame::ID_MATERIALDATEN, [&] { ++opened; }, true);
  frame.Action(CMainFrame::ID_MATERIALDATEN)->trigger();
  EXPECT_EQ(opened, 1);
  // A cancelled save prompt keeps the window and stores nothing.
  owner.document = true;
  owner.saveAnswer = false;
  frame.show();
  EXPECT_FALSE(frame.close());
  EXPECT_EQ(owner.savePrompts, 1);
  EXPECT_FALSE(profile.GetDword("MainFrame", "Status"));
  owner.saveAnswer = true;
  EXPECT_TRUE(frame.close());
  EXPECT_EQ(profile.GetDword("MainFrame", "Status", 0), 1u);
  EXPECT_TRUE(profile.GetDword("MainFrame", "Right"));
  // Flags for the two countries only.
  for (const char* country : {"GERMANY", "AUSTRIA", "SWITZERLAND"}) {
    owner.country = country;
    Frame f(owner);
    ASSERT_TRUE(f.Create());
    EXPECT_EQ(f.StatusBar()->GetPaneInfo(4).GetText(true).toStdString(),
              std::string(country) == "SWITZERLAND" ? "" : country);
  }
}

TEST_F(MainFrame, ToolbarButtonsFollowTheirMenuCommands) {
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  int help = 0, preview = 0;
  frame.ConnectCommand(CMainFrame::ID_HILFE, [&] { ++help; }, true);
  frame.ConnectCommand(CMainFrame::ID_PREVIEW, [&] { ++preview; }, true);
  // Help is in the menu and on the toolbar: one command, one state.
  QAction* button = frame.ToolBar()->Button(CMainFrame::ID_HILFE);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button, frame.Action(CMainFrame::ID_HILFE));
  button->trigger();
  EXPECT_EQ(help, 1);
  frame.ConnectCommand(CMainFrame::ID_HILFE, nullptr, false);
  EXPECT_FALSE(button->isEnabled());
  frame.RunCommand(CMainFrame::ID_HILFE);
  EXPECT_EQ(help, 1);
  frame.ConnectCommand(CMainFrame::ID_HILFE, nullptr, true);
  EXPECT_TRUE(button->isEnabled());
  // The preview has no menu entry: its button is the command.
  EXPECT_EQ(frame.Action(CMainFrame::ID_PREVIEW), frame.ToolBar()->Button(CMainFrame::ID_PREVIEW));
  frame.ToolBar()->Button(CMainFrame::ID_PREVIEW)->trigger();
  EXPECT_EQ(preview, 1);
}

// An address book whose window, while open, asks for help once through
// its event OnHtmlHelp (dispatch id 1; context, command), as the book's
// "?" and "Hilfe zu Adressbuch" do; held by the test.
class HelpAskingBook : public IDispatch, public com::ConnectionPointContainerImpl<HelpAskingBook, HelpAskingBook> {
 public:
  // _IZelAddressManagerEvents
  static constexpr IID kEvents = {0xA9A8F08C, 0xD507, 0x4756, {0xB3, 0x5C, 0x56, 0xD7, 0x1B, 0xC1, 0xA4, 0x3C}};
  com::ConnectionPoint& connectionPoint() { return point_; }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *ppv = static_cast<IDispatch*>(this);
    } else if (riid == IID_IConnectionPointContainer) {
      *ppv = static_cast<IConnectionPointContainer*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    if (std::u16string(names[0]) != u"OpenWindow") return DISP_E_UNKNOWNNAME;
    ids[0] = 7;
    return S_OK;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    if (id != 7) return DISP_E_MEMBERNOTFOUND;
    ++windows;
    sinksWhileOpen = point_.ConnectionCount();
    VARIANT args[2];  // reversed: the command, then the context
    args[0].vt = VT_I4;
    args[0].lVal = 1;
    args[1].vt = VT_I4;
    args[1].lVal = 0x2000 + 203;
    point_.Fire(1, args, 2);
    if (result) {
      result->vt = VT_I4;
      result->lVal = 1;
    }
    return S_OK;
  }
  ULONG refs = 1;
  int windows = 0;
  std::size_t sinksWhileOpen = 0;

 private:
  com::ConnectionPoint point_{kEvents};
};

// The address book's help ("?" and "? > Hilfe zu Adressbuch") opens the
// program's guide as the main window's help does, or says why not; the
// book is let go of when its window has closed.
TEST_F(MainFrame, TheAddressBooksHelpOpensTheGuide) {
  std::vector<std::string> opened, messages;
  hmqt::Runners r;
  r.openWithDesktop = [&](const std::string& path) {
    opened.push_back(path);
    return true;
  };
  r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
    messages.push_back(text);
  };
  hmqt::ScopedRunners scoped(r);
  HelpAskingBook book;
  owner.book = &book;
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  const std::string help = owner.folder + "Merulin_ErsteSchritte.pdf";
  // No guide: said, with the file and the reason.
  frame.OnStammdatenAdressen();
  EXPECT_EQ(book.windows, 1);
  EXPECT_EQ(book.sinksWhileOpen, 1u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Die Hilfe \"" + help + "\" konnte nicht geöffnet werden:\n\ndie Datei ist nicht vorhanden.");
  ASSERT_TRUE(testsupport::WriteFile(help, "%PDF-1.4\n"));
  messages.clear();
  frame.OnStammdatenAdressen();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(opened, std::vector<std::string>{help});
  EXPECT_EQ(book.connectionPoint().ConnectionCount(), 0u);
  EXPECT_EQ(book.refs, 1u);
  owner.book = nullptr;
}

TEST_F(MainFrame, HelpAndAddressBook) {
  owner.folder = testsupport::CurrentTestDir() + "/Pro gramm \"x\"/";
  std::vector<std::string> opened;
  std::vector<std::string> messages;
  bool viewer = false;
  hmqt::Runners r;
  r.openWithDesktop = [&](const std::string& path) {
    opened.push_back(path);
    return viewer;
  };
  r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
    messages.push_back(text);
  };
  hmqt::ScopedRunners scoped(r);
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  // The help file missing: named, with the reason; nothing to open.
  const std::string help = owner.folder + "Merulin_ErsteSchritte.pdf";
  frame.RunCommand(CMainFrame::ID_HILFE);
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Die Hilfe \"" + help + "\" konnte nicht geöffnet werden:\n\ndie Datei ist nicht vorhanden.");
  // There, but no program for PDF files: named, with the way out.
  ASSERT_TRUE(testsupport::WriteFile(help, "%PDF-1.4\n"));
  messages.clear();
  frame.RunCommand(CMainFrame::ID_HILFE);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], help);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Die Hilfe \"" + help +
                             "\" konnte nicht geöffnet werden:\n\nes ist kein Programm zum Anzeigen von PDF-Dateien "
                             "eingerichtet.\nBitte installieren Sie ein Programm zum Anzeigen von PDF-Dateien.");
  viewer = true;
  messages.clear();
  frame.RunCommand(CMainFrame::ID_HILFE);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_TRUE(messages.empty());
  // Without an address book: a level-3 line and a message.
  FrameLog log;
  frame.OnStammdatenAdressen();
  EXPECT_EQ(messages.size(), 1u);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 3);
}

TEST_F(MainFrame, LogoAtTheRightEndWithStatusText) {
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  frame.show();
  frame.resize(1000, 600);
  QApplication::processEvents();
  CHotBitmapButton* logo = frame.Logo();
  EXPECT_EQ(logo->x(), frame.ToolBar()->width() - logo->width() - 2);
  EXPECT_EQ(logo->toolTip(), "Halvemark Bauphysik");
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(logo, &enter);
  EXPECT_EQ(frame.MessageText(), "Halvemark Bauphysik");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(logo, &leave);
  EXPECT_EQ(frame.MessageText(), "Bereit");
}

TEST_F(MainFrame, StatusBarPanes) {
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  hmqt::XStatusBar* bar = frame.StatusBar();
  ASSERT_EQ(bar->GetCount(), 5);
  const unsigned ids[] = {0, 59137, 59138, 59139, 61568};
  const std::uint32_t modes[] = {hmqt::XSB_TEXT, 0x100001, 0x100001, 0x100001, 0x20400000};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(bar->GetItemID(i), ids[i]);
    EXPECT_EQ(bar->GetPaneInfo(i).GetMode(), modes[i]) << i;
  }
  EXPECT_EQ(bar->GetPaneText(1), "UF");
  EXPECT_EQ(bar->GetPaneStyle(4), hmqt::SBPS_NORMAL);
  EXPECT_EQ(bar->GetPaneInfo(1).GetFgColor(true), QColor(Qt::black));
  EXPECT_EQ(bar->GetPaneInfo(1).GetBkColor(true), QColor(Qt::white));
  EXPECT_EQ(bar->GetPaneInfo(2).GetBkColor(true), hmqt::XStatusBar::MenuColor());
  EXPECT_EQ(frame.MessageText(), "Bereit");
}

// The menu of that title, opened as the user opens it and closed again.
QMenu* OpenMenu(CMainFrame& frame, const QString& title) {
  for (QAction* a : frame.menuBar()->actions()) {
    if (a->text() != title) continue;
    a->menu()->popup(QPoint(0, 0));
    QApplication::processEvents();
    a->menu()->hide();
    return a->menu();
  }
  return nullptr;
}

TEST_F(MainFrame, AddressBookAndCatalogueFollowTheDocument) {
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  int properties = 0;
  frame.ConnectCommand(CMainFrame::ID_KATALOGEIGENSCHAFTEN, [&] { ++properties; }, true);
  hmqt::Runners r;
  r.message = [](QWidget*, const std::string&, const std::string&, QMessageBox::Icon) {};
  hmqt::ScopedRunners scoped(r);
  struct Case {
    bool document, project;
    bool properties, addresses;
  };
  const Case cases[] = {
      {true, true, true, true},
      {true, false, false, true},
      {false, false, false, false},
      {true, true, true, true},  // back again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "document " << c.document << ", project " << c.project);
    owner.document = c.document;
    owner.project = c.project;
    ASSERT_NE(OpenMenu(frame, "&Datei"), nullptr);
    EXPECT_EQ(frame.IsCommandEnabled(CMainFrame::ID_KATALOGEIGENSCHAFTEN), c.properties);
    ASSERT_NE(OpenMenu(frame, "&Stammdaten"), nullptr);
    EXPECT_EQ(frame.IsCommandEnabled(CMainFrame::ID_ADRESSEN), c.addresses);
    // Sent directly, without the menu opened first, they hold to the same.
    const int propertiesBefore = properties, booksBefore = owner.booksAsked;
    owner.document = !c.document;
    owner.project = !c.project;
    frame.OnUpdateFrameTitle(true);
    owner.document = c.document;
    owner.project = c.project;
    frame.RunCommand(CMainFrame::ID_KATALOGEIGENSCHAFTEN);
    frame.RunCommand(CMainFrame::ID_ADRESSEN);
    EXPECT_EQ(properties - propertiesBefore, c.properties ? 1 : 0);
    EXPECT_EQ(owner.booksAsked - booksBefore, c.addresses ? 1 : 0);
  }
  // Not connected by the program: the catalogue properties stay disabled.
  Frame bare(owner);
  ASSERT_TRUE(bare.Create());
  OpenMenu(bare, "&Datei");
  EXPECT_FALSE(bare.IsCommandEnabled(CMainFrame::ID_KATALOGEIGENSCHAFTEN));
  EXPECT_TRUE(bare.IsCommandEnabled(CMainFrame::ID_ADRESSEN));
}

TEST_F(MainFrame, TheFileMenuListsTheRecentFiles) {
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  // What the File menu shows, separators as "-", disabled entries in
  // brackets.
  const auto shown = [&frame] {
    QMenu* file = OpenMenu(frame, "&Datei");
    QStringList texts;
    for (QAction* a : file->actions()) {
      if (!a->isVisible()) continue;
      const QString text = a->isSeparator() ? "-" : a->text();
      texts << (a->isEnabled() ? text : "(" + text + ")");
    }
    return texts;
  };
  // The recent-file part of it: the numbered entries or the placeholder.
  const auto files = [](const QStringList& all) {
    QStringList part;
    for (const QString& text : all)
      if (text.contains(QRegularExpression("^\\(?(&\\d |Letzte Datei)"))) part << text;
    return part;
  };
  EXPECT_EQ(files(shown()), QStringList{"(Letzte Datei)"});
  // In its place: after the settings, before the separator and "&Beenden".
  const QStringList all = shown();
  const auto at = all.indexOf("(Letzte Datei)");
  ASSERT_GE(at, 2);
  EXPECT_EQ(all[at - 1], "-");
  EXPECT_EQ(all.mid(at + 1), (QStringList{"-", "&Beenden"}));
  owner.recent = {"/daten/Projekt 1.vep", "/daten/R&D.vep", "/x/Drei.vep", "/x/Vier.vep", "/x/Fünf.vep"};
  EXPECT_EQ(files(shown()), (QStringList{"&1 /daten/Projekt 1.vep", "&2 /daten/R&&D.vep", "&3 /x/Drei.vep",
                                         "&4 /x/Vier.vep"}));
  frame.Action(CMainFrame::ID_FILE_MRU + 1)->trigger();
  frame.RunCommand(CMainFrame::ID_FILE_MRU_LAST);
  EXPECT_EQ(owner.opened, (std::vector<std::string>{"/daten/R&D.vep", "/x/Vier.vep"}));
  // Long paths are shortened in the menu (first folder, "…", the last parts
  // that fit) and still open as they are; the status bar names them whole.
  const std::string deep =
      "/home/anna/Dokumente/Kunden/2026/Mustermann, Erika/Sanierung Einfamilienhaus/Bauteile Bestand.vep";
  const std::string longName = "/daten/" + std::string(80, 'x') + ".vep";
  owner.recent = {deep, "/home/anna/Kunden/Haus am See/Bauteile.vep", longName};
  const QStringList shortened = files(shown());
  EXPECT_EQ(shortened, (QStringList{QString::fromUtf8("&1 /home/…/Bauteile Bestand.vep"),
                                    "&2 /home/anna/Kunden/Haus am See/Bauteile.vep",
                                    QString::fromUtf8("&3 /daten/…/") + QString(20, 'x') + QString::fromUtf8("…") +
                                        QString(16, 'x') + ".vep"}));
  for (const QString& text : shortened) EXPECT_LE(text.size(), 3 + 50) << text.toStdString();
  EXPECT_EQ(frame.Action(CMainFrame::ID_FILE_MRU)->statusTip().toStdString(), deep);
  frame.RunCommand(CMainFrame::ID_FILE_MRU + 2);
  EXPECT_EQ(owner.opened.back(), longName);
  owner.opened = {"/daten/R&D.vep", "/x/Vier.vep"};
  // The title's renewal (after New, Open, Save) brings the list up to date
  // without the menu.
  owner.recent = {"/x/Drei.vep"};
  frame.OnUpdateFrameTitle(true);
  EXPECT_EQ(frame.Action(CMainFrame::ID_FILE_MRU)->text(), "&1 /x/Drei.vep");
  EXPECT_FALSE(frame.Action(CMainFrame::ID_FILE_MRU + 1)->isVisible());
  frame.RunCommand(CMainFrame::ID_FILE_MRU + 1);
  EXPECT_EQ(owner.opened.size(), 2u);
  owner.recent.clear();
  EXPECT_EQ(files(shown()), QStringList{"(Letzte Datei)"});
  frame.RunCommand(CMainFrame::ID_FILE_MRU);
  EXPECT_EQ(owner.opened.size(), 2u);
}

TEST(HelpDocument, IsMadeIntoTheProgramFolder) {
  const std::string pdf = testsupport::ReadFile(testsupport::BinaryDir() + "/stage/Merulin_ErsteSchritte.pdf");
  ASSERT_GT(pdf.size(), 1000u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // It sends the user where the program keeps each input: the consultant's
  // own data under Grundeinstellungen, page Anwenderdaten.
  QProcess text;
  text.start("pdftotext", {QString::fromStdString(testsupport::BinaryDir() + "/stage/Merulin_ErsteSchritte.pdf"), "-"});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString said = QString::fromUtf8(text.readAllStandardOutput()).simplified();
  EXPECT_TRUE(said.contains(QString::fromUtf8("„Datei – Grundeinstellungen“ auf der Seite „Anwenderdaten“")))
      << said.toStdString();
  EXPECT_FALSE(said.contains(QString::fromUtf8("Katalogeigenschaften“ das Projekt und den Bearbeiter")))
      << said.toStdString();
}

// <build>/screenshots/merulin-mainframe.png.
TEST_F(MainFrame, Screenshot) {
  Frame frame(owner);
  ASSERT_TRUE(frame.Create());
  auto* view = new QLabel("Dokumentansicht");
  view->setAlignment(Qt::AlignCenter);
  frame.setCentralWidget(view);
  frame.show();
  QApplication::processEvents();
  frame.RepositionToolbarButton();
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  ASSERT_TRUE(frame.grab().save(folder + "/merulin-mainframe.png"));
}

}  // namespace
