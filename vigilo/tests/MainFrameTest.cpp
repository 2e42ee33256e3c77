// The monitor program offscreen: start-up and its registry key, the main
// window with its indicator, clock, view, commands and priority list, and
// lines from other processes. <build>/screenshots/vigilo.png shows the
// window with lines in it.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QStatusTipEvent>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QFontDialog>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolBar>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <regex>
#include <thread>

#include "CBufferSizeDialog.h"
#include "CMainFrame.h"
#include "CVigiloApp.h"
#include "CVigiloView.h"
#include "corelet/CMonitor.h"
#include "corelet/CRegistryKey.h"
#include "hmqt/Runners.h"
#include "hmqt/XStatusBar.h"
#include "testsupport/Environment.h"
#include "testsupport/Layout.h"

namespace {

using vigilo::CMainFrame;
using vigilo::CVigiloApp;
using zel::CRegistryKey;

constexpr const char* kKey = "Halvemark\\Test";
constexpr const char* kMonitorKey = "Software\\Halvemark\\Test";
constexpr const char* kWindowName = "Vigilo Test";

CRegistryKey Monitoring(const std::string& monitorKey = kMonitorKey) {
  return CRegistryKey::FullPath(monitorKey + "\\Monitoring");
}

std::string Line(const char* level, const std::string& text) {
  std::string line = "27.11.2007 13:05:09 ";
  line += level;
  line.resize(30, ' ');
  return line + text;
}

// Sends one datagram to the monitor of a window name, as another process
// would.
void SendDatagram(const std::string& bytes, const char* windowName = kWindowName) {
  std::string folder;
  ASSERT_TRUE(zel::CMonitor::socketFolder(false, folder));
  const std::string path = folder + "/" + zel::CMonitor::socketFileName(windowName);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const ssize_t n =
      ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::close(fd);
  ASSERT_EQ(n, static_cast<ssize_t>(bytes.size()));
}

class VigiloWindow : public ::testing::Test {
 protected:
  // A registry of the test's own: the font, the window placement and the
  // priority that an earlier test of the same process stored are not this
  // test's starting point.
  void SetUp() override {
    testsupport::UseOwnRegistry();
    Monitoring().set("WindowName", kWindowName);
  }
  void TearDown() override {
    app.reset();
    testsupport::UseProcessRegistry();
  }

  CMainFrame& Start(const std::vector<std::string>& args = {"-i", kKey}) {
    app = std::make_unique<CVigiloApp>(args);
    return app->Frame();
  }
  // Sends a line and waits until the window has taken it.
  void Receive(const std::string& bytes) {
    int taken = 0;
    app->Frame().Document().SetAppendObserver([&](std::string_view) { ++taken; });
    SendDatagram(bytes);
    EXPECT_TRUE(QTest::qWaitFor([&] { return taken > 0; }, 5000));
    app->Frame().Document().SetAppendObserver(nullptr);
  }
  bool IndicatorLit() {
    return !(app->Frame().StatusBar().GetPaneStyle(2) & hmqt::SBPS_DISABLED) && app->Frame().ReceiveFlag();
  }
  std::string ViewText() { return app->Frame().View().toPlainText().toStdString(); }

  std::unique_ptr<CVigiloApp> app;
};

TEST_F(VigiloWindow, WithoutArgumentsTheDefaultKeyIsUsed) {
  CMainFrame& frame = Start({});
  EXPECT_EQ(zel::CMonitor::getMonitor()->currentKey(), "Software\\HALVEMARK\\Xq");
  frame.close();
  app.reset();
  int width = 0;
  EXPECT_TRUE(CRegistryKey::FullPath("Software\\HALVEMARK\\Xq\\Vigilo\\WindowSize").get("Width", width));
  EXPECT_TRUE(CRegistryKey::FullPath("Software\\HALVEMARK\\Xq\\Vigilo\\Properties").get("MessageBufferSize", width));
  EXPECT_EQ(zel::CMonitor::getMonitor()->currentKey(), "");  // cleaned up at the end
}

struct StartCase {
  const char* name;
  std::vector<std::string> args;
  const char* profile;
};

class VigiloStart : public VigiloWindow, public ::testing::WithParamInterface<StartCase> {};

TEST_P(VigiloStart, ProfileLiesBelowTheKey) {
  Start(GetParam().args);
  app.reset();
  int size = 0;
  EXPECT_TRUE(CRegistryKey::FullPath(std::string(GetParam().profile) + "\\Properties").get("MessageBufferSize", size));
  EXPECT_EQ(size, 30000);
}

INSTANTIATE_TEST_SUITE_P(Table, VigiloStart,
                         ::testing::Values(StartCase{"KeyFlag", {"-i", "Halvemark\\Merulin"},
                                                     "Software\\Halvemark\\Merulin\\Vigilo"},
                                           StartCase{"UpperCaseIIsNoKeyFlag", {"-I", "Halvemark\\Merulin"},
                                                     "Software\\HALVEMARK\\Xq\\Vigilo"}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Started with -i and no window name below the key, the monitor stores its
// own there, and a program that starts logging under the key afterwards
// has its lines shown: those under its own key and those sent while the
// data-model server, which binds the monitor to the server's key (which
// names no window), is loaded.
TEST_F(VigiloWindow, WithoutAWindowNameItStoresItsOwnAndShowsTheLinesOfBothKeys) {
  constexpr const char* kServerKey = "SOFTWARE\\Draftlex\\Draftlex";
  Monitoring().remove("WindowName");
  Monitoring().set("WindowPriority", zel::LEVEL_INFO);
  Monitoring(kServerKey).remove("WindowName");
  Monitoring(kServerKey).remove("WindowPriority");
  CMainFrame& frame = Start({"-i", kKey});
  std::string stored;
  ASSERT_TRUE(Monitoring().get("WindowName", stored));
  EXPECT_EQ(stored, "Vigilo Halvemark\\Test");
  EXPECT_EQ(frame.windowTitle().toStdString(), stored);
  EXPECT_TRUE(frame.IsReceiving());

  std::vector<std::string> lines;
  frame.Document().SetAppendObserver([&](std::string_view d) { lines.emplace_back(d.substr(30)); });
  QProcess sender;
  sender.start(VIGILO_TEST_SENDER, {"rebind", kMonitorKey, kServerKey});
  ASSERT_TRUE(sender.waitForStarted());
  EXPECT_TRUE(QTest::qWaitFor([&] { return lines.size() >= 3; }, 10000));
  // The sender may have ended while the lines were awaited: waiting for a
  // process that has finished already answers false.
  EXPECT_TRUE(sender.state() == QProcess::NotRunning || sender.waitForFinished(10000));
  EXPECT_EQ(sender.exitCode(), 0);
  frame.Document().SetAppendObserver(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"CVokApp::InitInstance - own key", "CProject::Open - server key",
                                             "CVokApp::ExitInstance - own key again"}));
  // A second start keeps the stored name.
  app.reset();
  Start({"-i", kKey});
  EXPECT_EQ(app->Frame().WindowName(), stored);
}

TEST_F(VigiloWindow, PlacementIsRestoredAfterARestart) {
  CMainFrame& first = Start();
  EXPECT_EQ(first.geometry(), QRect(50, 50, 500, 410));
  EXPECT_EQ(first.windowTitle(), kWindowName);
  first.setGeometry(123, 77, 640, 480);
  QApplication::processEvents();
  first.Action(vigilo::ID_UTC)->trigger();
  first.close();
  app.reset();
  int left = 0;
  EXPECT_TRUE(CRegistryKey::FullPath("Software\\Halvemark\\Test\\Vigilo\\WindowSize").get("VertPos", left));
  EXPECT_EQ(left, 123);
  EXPECT_TRUE(hmqt::Profile("Halvemark\\Test\\Vigilo").GetBinary("ToolBar\\Summary", "State").has_value());
  CMainFrame& second = Start();
  EXPECT_EQ(second.geometry(), QRect(123, 77, 640, 480));
  EXPECT_TRUE(second.Utc());
  EXPECT_TRUE(second.Action(vigilo::ID_UTC)->isChecked());
}

TEST_F(VigiloWindow, StoredPriorityOutsideTheLevelsShowsInfoWhileTheFilterKeepsIt) {
  Monitoring().set("WindowPriority", 9);
  CMainFrame& frame = Start();
  EXPECT_EQ(frame.PriorityList().currentText(), "INFO");
  EXPECT_EQ(frame.Document().WindowPriority(), 9);
  Receive(Line("DEBUG:", "shown at 9"));
  frame.OnTimer();
  EXPECT_EQ(ViewText().substr(0, 29), "13:05:09 DEBUG:    shown at 9");
}

// A datagram with line breaks inside, as any process can send one, is one
// line of the view; the breaks show as their pictures.
TEST_F(VigiloWindow, LineBreaksInADatagramForgeNoLines) {
  CMainFrame& frame = Start();
  frame.Document().Clear();
  Receive(Line("ERROR:", "real\r\n27.11.2007 13:05:10 ERROR:    forged\n13:05:11 ERROR:    forged too"));
  frame.OnTimer();
  EXPECT_EQ(frame.View().document()->blockCount(), 2);  // the line and the empty one after it
  EXPECT_EQ(ViewText(),
            "13:05:09 ERROR:    real\u240d\u240a27.11.2007 13:05:10 ERROR:    forged\u240a13:05:11 ERROR:    "
            "forged too\n");
}

TEST_F(VigiloWindow, EachLineFlipsTheIndicatorAndNineTicksDarkenIt) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(frame.IsReceiving());
  EXPECT_TRUE(IndicatorLit());  // lit at creation
  for (int i = 0; i < 8; ++i) frame.OnTimer();
  EXPECT_TRUE(IndicatorLit());
  frame.OnTimer();
  EXPECT_FALSE(IndicatorLit());  // dark on the ninth tick
  Receive(Line("ERROR:", "one"));
  EXPECT_TRUE(IndicatorLit());  // a single line lights it
  Receive(Line("ERROR:", "two"));
  EXPECT_FALSE(IndicatorLit());  // the next one flips it back
  Receive(Line("ERROR:", "three"));
  for (int i = 0; i < 8; ++i) frame.OnTimer();
  EXPECT_TRUE(IndicatorLit());
  frame.OnTimer();
  EXPECT_FALSE(IndicatorLit());
}

TEST_F(VigiloWindow, TheClockShowsHoursMinutesSeconds) {
  CMainFrame& frame = Start();
  hmqt::XPaneInfo& clock = frame.StatusBar().GetPaneInfo(1);
  EXPECT_EQ(clock.GetText(true).toStdString(), "time");
  frame.OnTimer();  // the first tick only remembers the time
  EXPECT_EQ(clock.GetText(true).toStdString(), "time");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  frame.OnTimer();
  EXPECT_TRUE(std::regex_match(clock.GetText(true).toStdString(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
      << clock.GetText(true).toStdString();
  EXPECT_EQ(clock.GetText(false), clock.GetText(true));
}

TEST_F(VigiloWindow, SelectedTextHoldsTheViewUntilTheSelectionIsGone) {
  CMainFrame& frame = Start();
  Receive(Line("ERROR:", "first"));
  frame.OnTimer();
  ASSERT_EQ(ViewText().substr(0, 24), "13:05:09 ERROR:    first");
  QTextCursor cursor = frame.View().textCursor();
  cursor.setPosition(9);
  cursor.setPosition(14, QTextCursor::KeepAnchor);
  frame.View().setTextCursor(cursor);
  Receive(Line("ERROR:", "second"));
  frame.OnTimer();
  EXPECT_EQ(ViewText().substr(0, 24), "13:05:09 ERROR:    first");
  EXPECT_EQ(frame.View().textCursor().selectedText(), "ERROR");
  cursor.clearSelection();
  frame.View().setTextCursor(cursor);
  frame.Action(vigilo::ID_REFRESH)->trigger();
  EXPECT_EQ(ViewText().substr(0, 25), "13:05:09 ERROR:    second");
}

TEST_F(VigiloWindow, ShowDateTwiceLeavesTheFlagAndItsCheckMark) {
  CMainFrame& frame = Start();
  QAction* showDate = frame.Action(vigilo::ID_SHOW_DATE);
  ASSERT_NE(showDate, nullptr);
  EXPECT_EQ(showDate->text(), "Zeige Datum");
  EXPECT_FALSE(frame.Document().ShowDate());
  EXPECT_FALSE(showDate->isChecked());
  showDate->trigger();
  EXPECT_TRUE(frame.Document().ShowDate());
  EXPECT_TRUE(showDate->isChecked());
  showDate->trigger();
  EXPECT_FALSE(frame.Document().ShowDate());
  EXPECT_FALSE(showDate->isChecked());
}

TEST_F(VigiloWindow, PromptsOfTheCommandsShowInTheFirstPane) {
  CMainFrame& frame = Start();
  EXPECT_EQ(frame.StatusBar().GetPaneText(0), "Bereit");
  EXPECT_EQ(frame.Action(vigilo::ID_CLEAR)->statusTip(), "Alle Nachrichten löschen");
  EXPECT_EQ(frame.Action(vigilo::ID_CLEAR)->toolTip(), "Nachrichten Löschen");
  QStatusTipEvent tip(frame.Action(vigilo::ID_SHOW_DATE)->statusTip());
  QApplication::sendEvent(&frame, &tip);
  EXPECT_EQ(frame.StatusBar().GetPaneText(0), "Blendet Datum aus oder ein");
  QStatusTipEvent none("");
  QApplication::sendEvent(&frame, &none);
  EXPECT_EQ(frame.StatusBar().GetPaneText(0), "Bereit");
}

TEST_F(VigiloWindow, FontDialogThenColourAndPrintingTheView) {
  CMainFrame& frame = Start();
  Receive(Line("ERROR:", "gedruckt"));
  frame.OnTimer();
  const std::string pdf = testsupport::CurrentTestDir() + "/view.pdf";
  hmqt::Runners r;
  r.execDialog = [](QDialog& dialog) {
    auto& fonts = static_cast<QFontDialog&>(dialog);
    QFont f("DejaVu Sans Mono");
    f.setPointSize(12);
    f.setItalic(true);
    fonts.setCurrentFont(f);
    fonts.accept();
    return int(QDialog::Accepted);
  };
  r.chooseColor = [](QWidget*, unsigned long initial) -> std::optional<unsigned long> {
    EXPECT_EQ(initial, 8388608u);
    return 0x0000FFul;  // red
  };
  r.print = [&](QWidget*, QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  hmqt::ScopedRunners scoped(r);
  frame.Action(vigilo::ID_FONT)->trigger();
  EXPECT_EQ(frame.View().Font().size, 12);
  EXPECT_TRUE(frame.View().Font().italic);
  EXPECT_EQ(frame.View().Font().color, 0x0000FFul);
  EXPECT_EQ(frame.View().palette().color(QPalette::Text), QColor(255, 0, 0));
  frame.Action(vigilo::ID_FILE_PRINT)->trigger();
  EXPECT_EQ(testsupport::ReadFile(pdf).substr(0, 5), "%PDF-");
}

TEST_F(VigiloWindow, CopyAllCopiesTheViewAndLeavesTheCursorAtTheStart) {
  CMainFrame& frame = Start();
  Receive(Line("ERROR:", "kopiert"));
  frame.OnTimer();
  frame.Action(vigilo::ID_COPY_ALL)->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().left(26), "13:05:09 ERROR:    kopiert");
  EXPECT_FALSE(frame.View().textCursor().hasSelection());
  EXPECT_EQ(frame.View().textCursor().position(), 0);
}

// A second monitor of the same window name finds the socket taken: it says
// so and receives nothing, while the first goes on receiving.
TEST_F(VigiloWindow, ASecondMonitorOfTheSameNameSaysItReceivesNothing) {
  CMainFrame& first = Start();
  vigilo::CMainFrame second(vigilo::CCommandLine({"-i", kKey}));
  EXPECT_TRUE(first.IsReceiving());
  EXPECT_FALSE(second.IsReceiving());
  EXPECT_NE(second.StatusBar().GetPaneText(0).find("Ein anderer Monitor"), std::string::npos);
  Receive(Line("ERROR:", "to the first"));
  first.OnTimer();
  EXPECT_EQ(ViewText().substr(0, 31), "13:05:09 ERROR:    to the first");
}

TEST_F(VigiloWindow, SaveThroughTheFileChooser) {
  CMainFrame& frame = Start();
  const std::string dir = testsupport::CurrentTestDir();
  int asked = 0;
  std::string said;
  std::string answer = dir + "/protokoll";
  hmqt::Runners r;
  r.chooseFile = [&](QWidget*, const hmqt::FileChoice& c) -> std::optional<std::string> {
    ++asked;
    EXPECT_EQ(c.mode, hmqt::FileChoice::Mode::Save);
    EXPECT_EQ(c.filter, "Text Dateien (*.txt);;Alle Dateien (*.*)");
    return answer;
  };
  r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) { said = text; };
  hmqt::ScopedRunners scoped(r);
  frame.Action(vigilo::ID_CLEAR)->trigger();
  frame.Action(vigilo::ID_FILE_SAVE)->trigger();
  EXPECT_EQ(asked, 0);  // nothing to save, no dialog
  Receive(Line("ERROR:", "gespeichert"));
  frame.Action(vigilo::ID_FILE_SAVE_AS)->trigger();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(testsupport::ReadFile(dir + "/protokoll.txt"), "13:05:09 ERROR:    gespeichert\r\n");
  // A file that cannot be written is named in a message, with the reason.
  answer = dir + "/fehlt/protokoll.txt";
  frame.Action(vigilo::ID_FILE_SAVE_AS)->trigger();
  EXPECT_NE(said.find("\"" + answer + "\""), std::string::npos) << said;
  EXPECT_NE(said.find("der Ordner oder die Datei ist nicht (mehr) vorhanden"), std::string::npos) << said;
  EXPECT_EQ(frame.Document().Text(), "13:05:09 ERROR:    gespeichert\r\n");
}

TEST_F(VigiloWindow, BufferSizeDialogAcceptsOnlyTheRange) {
  CMainFrame& frame = Start();
  std::vector<std::string> said;
  std::vector<int> results;
  hmqt::Runners r;
  r.message = [&](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) { said.push_back(text); };
  r.execDialog = [&](QDialog& dialog) {
    auto& d = static_cast<vigilo::CBufferSizeDialog&>(dialog);
    EXPECT_EQ(d.windowTitle(), "Puffergoesse");
    EXPECT_EQ(d.SizeField().text(), "30000");
    for (const char* entry : {"49", "200001", "zehn", "200000"}) {
      d.SizeField().setText(entry);
      d.accept();
      results.push_back(d.result());
    }
    return d.result();
  };
  hmqt::ScopedRunners scoped(r);
  frame.Action(vigilo::ID_BUFFER_SIZE)->trigger();
  EXPECT_EQ(said.size(), 3u);
  EXPECT_EQ(said.at(0), "Geben Sie eine ganze Zahl zwischen 50 und 200000 ein.");
  EXPECT_EQ(results, (std::vector<int>{QDialog::Rejected, QDialog::Rejected, QDialog::Rejected, QDialog::Accepted}));
  EXPECT_EQ(frame.Document().BufferSize(), 200000);
}

TEST_F(VigiloWindow, NormalFontAndTheFontValuesOfTheProfile) {
  hmqt::Profile profile("Halvemark\\Test\\Vigilo");
  {
    CMainFrame& frame = Start();
    EXPECT_EQ(frame.View().Font(), vigilo::ViewFont{});  // arial 10, dark blue
    EXPECT_EQ(frame.View().palette().color(QPalette::Text), QColor(0, 0, 128));
    frame.Action(vigilo::ID_NORMAL_FONT)->trigger();
    EXPECT_EQ(frame.View().palette().color(QPalette::Text), QColor(50, 50, 50));
    app.reset();
  }
  EXPECT_EQ(profile.GetDword("Properties", "FontColor"), 3289650u);
  EXPECT_EQ(profile.GetString("Properties", "FontType"), "arial");
  profile.SetDword("Properties", "FontSize", 14);
  profile.SetDword("Properties", "FontBold", 1);
  CMainFrame& frame = Start();
  EXPECT_EQ(frame.View().font().pointSize(), 14);
  EXPECT_TRUE(frame.View().font().bold());
}

// Picking WARNING stores 4 for the senders; a sender that runs meanwhile
// reads it again within a second and sends no INFO line after that (the
// test allows for a loaded machine: lines arriving 2.5 s after the pick).
TEST_F(VigiloWindow, PickedPriorityReachesARunningSender) {
  CMainFrame& frame = Start();
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> seen;
  frame.Document().SetAppendObserver(
      [&](std::string_view d) { seen.emplace_back(std::chrono::steady_clock::now(), std::string(d)); });
  QProcess sender;
  sender.start(VIGILO_TEST_SENDER, {"ticker", kMonitorKey, "6000"});
  ASSERT_TRUE(sender.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 4; }, 5000));
  frame.PriorityList().setCurrentIndex(4);
  emit frame.PriorityList().activated(4);
  const auto picked = std::chrono::steady_clock::now();
  int stored = 0;
  EXPECT_TRUE(Monitoring().get("WindowPriority", stored));
  EXPECT_EQ(stored, 4);
  EXPECT_EQ(frame.Document().WindowPriority(), 4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sender.state() == QProcess::NotRunning; }, 30000));
  int infoBefore = 0, infoLate = 0, warningsLate = 0;
  for (const auto& [when, line] : seen) {
    const bool info = line.substr(20, 5) == "INFO:";
    const bool late = when - picked > std::chrono::milliseconds(2500);
    if (info && !late && when < picked) ++infoBefore;
    if (info && late) ++infoLate;
    if (!info && late) ++warningsLate;
  }
  EXPECT_GT(infoBefore, 0);
  EXPECT_EQ(infoLate, 0);
  EXPECT_GT(warningsLate, 5);
}

// Lines numbered 0 to n-1 among the received ones ("lines dropped" notices
// left out), in the order received.
std::vector<long> Numbers(const std::vector<std::string>& lines) {
  std::vector<long> numbers;
  for (const std::string& line : lines)
    if (line.size() > 35 && line.compare(30, 5, "line ") == 0) numbers.push_back(std::stol(line.substr(35)));
  return numbers;
}

struct SenderRun {
  std::vector<std::string> lines;
  unsigned long long dropped = 0;
};

// The sender sends 10,000 lines; the window's event loop is held for
// holdMs first.
SenderRun Receive10000(CMainFrame& frame, int holdMs) {
  SenderRun run;
  frame.Document().SetAppendObserver([&](std::string_view d) { run.lines.emplace_back(d); });
  QProcess sender;
  // The sender runs at the lowest priority, as the monitor is the
  // interactive program; it outruns the window all the same, and its full
  // queue holds it to the window's pace.
  sender.start("/usr/bin/nice", {"-n", "19", VIGILO_TEST_SENDER, "lines", kMonitorKey, "10000"});
  EXPECT_TRUE(sender.waitForStarted());
  if (holdMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
  // The window's own event loop, as the program runs it: it wakes the
  // moment lines arrive (QTest::qWaitFor would sleep between its looks).
  QEventLoop loop;
  QObject::connect(&sender, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  if (sender.state() != QProcess::NotRunning) loop.exec();
  EXPECT_EQ(sender.state(), QProcess::NotRunning);
  EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
  QTest::qWait(100);  // what is still on the socket
  frame.ReadWaiting();
  run.dropped = std::stoull(sender.readAllStandardOutput().toStdString());
  frame.Document().SetAppendObserver(nullptr);
  return run;
}

TEST_F(VigiloWindow, TenThousandLinesFromAnotherProcessArriveInOrder) {
  CMainFrame& frame = Start();
  const SenderRun run = Receive10000(frame, 0);
  const std::vector<long> numbers = Numbers(run.lines);
  EXPECT_EQ(run.dropped, 0u);
  ASSERT_EQ(numbers.size(), 10000u);
  for (long i = 0; i < 10000; ++i) ASSERT_EQ(numbers[i], i);
}

TEST_F(VigiloWindow, WhileTheWindowIsBusyLinesAreQueuedOrCountedNeverLost) {
  CMainFrame& frame = Start();
  const SenderRun run = Receive10000(frame, 1000);
  const std::vector<long> numbers = Numbers(run.lines);
  for (std::size_t i = 1; i < numbers.size(); ++i) ASSERT_LT(numbers[i - 1], numbers[i]) << i;
  EXPECT_GE(numbers.size(), zel::CMonitor::MaxPendingLines);
  EXPECT_EQ(numbers.size() + run.dropped, 10000u);
  RecordProperty("received", std::to_string(numbers.size()));
}

TEST_F(VigiloWindow, Screenshot) {
  CMainFrame& frame = Start();
  const char* levels[] = {"INFO:", "WARNING:", "ERROR:", "NOTICE:", "CRITICAL:"};
  const char* texts[] = {"CZelCollectionImpl::Open - Katalog BoilerConfigs geöffnet",
                         "CBuilding::DeleteBuildingStorey - Geschoss ist nicht leer",
                         "CGlaserCheck::Run - Tauwassermenge überschreitet 0.5 kg/m²",
                         "CProject::Save - Projekt gespeichert", "CRegistry::Open - Datenbank gesperrt"};
  for (int i = 0; i < 12; ++i) Receive(Line(levels[i % 5], texts[i % 5]));
  frame.OnTimer();
  frame.StatusBar().GetPaneInfo(1).SetText("12:34:56", "12:34:56");
  QApplication::processEvents();
  const QImage image = frame.grab().toImage();
  const QString folder = QString::fromStdString(testsupport::BinaryDir()) + "/screenshots";
  QDir().mkpath(folder);
  ASSERT_TRUE(image.save(folder + "/vigilo.png"));
  EXPECT_TRUE(testsupport::LooksRight(frame));
  // Nothing is cut off: the tool bar shows the priority list whole and the
  // status bar stands at the bottom at its full height.
  EXPECT_TRUE(frame.PriorityList().isVisible());
  EXPECT_EQ(frame.PriorityList().width(), 140);
  const QRect bar = frame.StatusBar().geometry();
  EXPECT_EQ(bar.height(), frame.StatusBar().sizeHint().height());
  EXPECT_GE(frame.View().height(), 200);
}

}  // namespace
