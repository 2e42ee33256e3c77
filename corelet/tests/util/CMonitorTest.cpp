#include "corelet/CMonitor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cstdio>

#include <filesystem>
#include <future>
#include <regex>
#include <thread>

#include "com/coapi.h"
#include "corelet/CDateTime.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"

namespace fs = std::filesystem;
using zel::CDateTime;
using zel::CMonitor;
using zel::CMonitorReceiver;
using zel::CRegistryKey;

namespace {

constexpr const char* kKey = "SOFTWARE\\Halvemark\\Merulin";
constexpr int kWait = 5000;  // generous: a line normally arrives at once

// A registry with the monitor settings of the main program and a monitor
// initialised with them; cleaned up after each test. Every test starts
// from the same settings: the window name and no priority (a priority
// that an earlier test of the same process stored stays in the registry).
class CoreletMonitor : public ::testing::Test {
 protected:
  void SetUp() override {
    settings().set("WindowName", "Vigilo Test");
    settings().remove("WindowPriority");
  }
  void TearDown() override {
    CMonitor::getMonitor()->setSendFault(nullptr);
    CMonitor::getMonitor()->cleanup();
  }

  static CRegistryKey settings() {
    return CRegistryKey::FullPath(std::string(kKey) + "\\Monitoring");
  }
  static CMonitor& monitor() { return *CMonitor::getMonitor(); }
};

TEST(CoreletMonitorLine, ColumnsForEveryLevel) {
  const CDateTime when(2007, 11, 27, 13, 5, 9);
  const char* words[] = {"EMERGENCY:", "ALERT:    ", "CRITICAL: ", "ERROR:    ",
                         "WARNING:  ", "NOTICE:   ", "INFO:     ", "DEBUG:    "};
  for (int level = 0; level < 8; ++level)
    EXPECT_EQ(CMonitor::composeLine(level, "text", when),
              std::string("27.11.2007 13:05:09 ") + words[level] + "text");
  EXPECT_EQ(CMonitor::composeLine(42, "x", when), "27.11.2007 13:05:09 DEBUG:    x");
  EXPECT_EQ(CMonitor::composeLine(3, std::string_view("a\0b", 3), when),
            "27.11.2007 13:05:09 ERROR:    a");
  const std::string longText(100000, 'x');
  EXPECT_EQ(CMonitor::composeLine(3, longText, when).size(), CMonitor::MaxLineLength);
}

TEST_F(CoreletMonitor, LineReachesTheReceiverNamedByTheRegistry) {
  CMonitorReceiver receiver("Vigilo Test");
  ASSERT_TRUE(receiver.isOpen());
  monitor().initialize(kKey);
  EXPECT_EQ(monitor().windowName(), "Vigilo Test");
  EXPECT_EQ(monitor().windowPriority(), CMonitor::DefaultPriority);

  monitor().send(zel::LEVEL_ERROR, "CBuilding::DeleteBuildingStorey - Wärme");
  std::string line;
  ASSERT_TRUE(receiver.receive(line, kWait));
  ASSERT_EQ(line.size(), 30u + std::string("CBuilding::DeleteBuildingStorey - Wärme").size());
  EXPECT_TRUE(std::regex_match(line.substr(0, 20),
                               std::regex("[0-3][0-9]\\.[01][0-9]\\.20[0-9]{2} "
                                          "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] ")))
      << line;
  CDateTime date;
  EXPECT_TRUE(date.ParseDateTime(line.substr(0, 19), 0, 1031)) << line;
  EXPECT_EQ(line.substr(20, 10), "ERROR:    ");
  EXPECT_EQ(line.substr(30), "CBuilding::DeleteBuildingStorey - Wärme");
}

TEST_F(CoreletMonitor, LinesAbovePriorityAreDropped) {
  settings().set("WindowPriority", 4);
  CMonitorReceiver receiver("Vigilo Test");
  monitor().initialize(kKey);
  monitor().send(zel::LEVEL_INFO, "dropped info");
  monitor().send(zel::LEVEL_DEBUG, "dropped debug");
  // A level outside 0-7 is shown as DEBUG, so it is filtered as DEBUG too.
  monitor().send(-1, "dropped out of range");
  monitor().send(zel::LEVEL_WARNING, "warning");
  monitor().send(zel::LEVEL_CRITICAL, "critical");
  std::string first, second, extra;
  ASSERT_TRUE(receiver.receive(first, kWait));
  ASSERT_TRUE(receiver.receive(second, kWait));
  EXPECT_EQ(first.substr(20), "WARNING:  warning");
  EXPECT_EQ(second.substr(20), "CRITICAL: critical");
  EXPECT_FALSE(receiver.receive(extra, 0));  // lines keep their order
}

TEST_F(CoreletMonitor, MissingPriorityMeansInfo) {
  CMonitorReceiver receiver("Vigilo Test");
  monitor().initialize(kKey);
  monitor().send(zel::LEVEL_DEBUG, "dropped");
  monitor().send(zel::LEVEL_INFO, "shown");
  std::string line, extra;
  ASSERT_TRUE(receiver.receive(line, kWait));
  EXPECT_EQ(line.substr(30), "shown");
  EXPECT_FALSE(receiver.receive(extra, 0));
}

TEST_F(CoreletMonitor, SetWindowPriorityTakesEffectAndPersists) {
  CMonitorReceiver receiver("Vigilo Test");
  monitor().initialize(kKey);
  monitor().setWindowPriority(2);
  int stored = -1;
  EXPECT_TRUE(settings().get("WindowPriority", stored));
  EXPECT_EQ(stored, 2);
  monitor().send(zel::LEVEL_ERROR, "dropped");
  monitor().send(zel::LEVEL_CRITICAL, "kept");
  std::string line, extra;
  ASSERT_TRUE(receiver.receive(line, kWait));
  EXPECT_EQ(line.substr(30), "kept");
  EXPECT_FALSE(receiver.receive(extra, 0));

  monitor().cleanup();
  monitor().initialize(kKey);  // as the next start reads it
  EXPECT_EQ(monitor().windowPriority(), 2);
}

struct NameCase {
  const char* windowName;
  const char* fileName;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.fileName << '"'; }

class CoreletSocketName : public ::testing::TestWithParam<NameCase> {};

TEST_P(CoreletSocketName, PlainFileName) {
  EXPECT_EQ(CMonitor::socketFileName(GetParam().windowName), GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(Table, CoreletSocketName,
                         ::testing::Values(NameCase{"Vigilo", "Vigilo"},
                                           NameCase{"Merulin Monitor", "Merulin Monitor"},
                                           NameCase{"../x", "_._x"}, NameCase{"..", "_."},
                                           NameCase{".", "_"}, NameCase{"/etc/passwd", "_etc_passwd"},
                                           NameCase{"a\\b", "a_b"}, NameCase{"a\nb\x7f", "a_b_"},
                                           NameCase{"", ""}));

TEST(CoreletSocketNameLength, BoundedAtACharacterBoundary) {
  EXPECT_EQ(CMonitor::socketFileName(std::string(200, 'a')).size(), CMonitor::MaxSocketNameLength);
  // 63 ASCII bytes and a two-byte "ä": the "ä" does not fit and is left out whole.
  const std::string name = std::string(63, 'a') + "äb";
  EXPECT_EQ(CMonitor::socketFileName(name), std::string(63, 'a'));
}

TEST_F(CoreletMonitor, HostileWindowNameStaysInsideTheFolder) {
  std::string folder;
  ASSERT_TRUE(CMonitor::socketFolder(true, folder));
  for (const char* hostile : {"../escape", "/tmp/escape", "sub/dir"}) {
    settings().set("WindowName", hostile);
    CMonitorReceiver receiver(hostile);
    ASSERT_TRUE(receiver.isOpen()) << hostile;
    EXPECT_EQ(fs::path(receiver.path()).parent_path(), fs::path(folder)) << hostile;
    monitor().initialize(kKey);
    monitor().send(zel::LEVEL_ERROR, hostile);
    std::string line;
    ASSERT_TRUE(receiver.receive(line, kWait)) << hostile;
    EXPECT_EQ(line.substr(30), hostile);
  }
  EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "escape"));
}

TEST_F(CoreletMonitor, WithoutReceiverSendReturnsAndNothingArrivesLater) {
  monitor().initialize(kKey);
  const unsigned long long droppedBefore = monitor().droppedLines();
  for (int i = 0; i < 100; ++i) monitor().send(zel::LEVEL_ERROR, "nobody listens");
  EXPECT_EQ(monitor().droppedLines() - droppedBefore, 100u);  // each counted
  EXPECT_EQ(monitor().pendingLines(), 0u);
  CMonitorReceiver late("Vigilo Test");
  ASSERT_TRUE(late.isOpen());
  std::string line;
  EXPECT_FALSE(late.receive(line, 0));
}

// A send that fails has not delivered its line. A passing failure (the
// receiver's queue full, the system short of buffers or memory) keeps the
// line waiting, in order, until a send goes through; only a receiver that
// is gone (nobody bound to the socket, no socket file) loses it, counted.
TEST_F(CoreletMonitor, AFailedSendKeepsTheLineWaitingUnlessTheReceiverIsGone) {
  struct Case {
    int error;
    bool waits;
  };
  const Case cases[] = {
      {EAGAIN, true}, {ENOBUFS, true}, {ENOMEM, true}, {ECONNREFUSED, false}, {ENOENT, false},
  };
  CMonitorReceiver receiver("Vigilo Test");
  ASSERT_TRUE(receiver.isOpen());
  monitor().initialize(kKey);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    auto fault = std::make_shared<std::atomic<int>>(c.error);
    monitor().setSendFault([fault] { return fault->load(); });
    const unsigned long long droppedBefore = monitor().droppedLines();
    for (int i = 0; i < 3; ++i) monitor().send(zel::LEVEL_ERROR, "line " + std::to_string(i));
    EXPECT_EQ(monitor().pendingLines(), c.waits ? 3u : 0u);
    EXPECT_EQ(monitor().droppedLines() - droppedBefore, c.waits ? 0u : 3u);

    fault->store(0);  // the failure passes, or a receiver is there again
    monitor().send(zel::LEVEL_ERROR, "after");
    ASSERT_TRUE(monitor().flush(kWait));
    monitor().setSendFault(nullptr);
    std::vector<std::string> texts;
    std::string line;
    while (receiver.receive(line, texts.empty() || texts.back() != "after" ? kWait : 0))
      texts.push_back(line.substr(30));
    const std::vector<std::string> expected =
        c.waits ? std::vector<std::string>{"line 0", "line 1", "line 2", "after"} : std::vector<std::string>{"after"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(monitor().droppedLines() - droppedBefore, c.waits ? 0u : 3u);
  }
}

// A send error that never passes (the socket refused, the wrong kind, a
// line too long for it, ...) loses the line like a receiver that is gone:
// each line is dropped and counted at once, none waits in the queue (so no
// later send waits for room), and lines that were waiting when the error
// began go the same way, at the next try. Once the error is over, lines arrive again.
TEST_F(CoreletMonitor, ASendErrorThatNeverPassesDropsTheLineAtOnce) {
  const int errors[] = {EACCES, EPERM, ENOTSOCK, EPROTOTYPE, EMSGSIZE, EINVAL, EBADF, EDESTADDRREQ, ENOTDIR};
  CMonitorReceiver receiver("Vigilo Test");
  ASSERT_TRUE(receiver.isOpen());
  monitor().initialize(kKey);
  for (const int error : errors) {
    SCOPED_TRACE(std::strerror(error));
    auto fault = std::make_shared<std::atomic<int>>(EAGAIN);
    monitor().setSendFault([fault] { return fault->load(); });
    for (int i = 0; i < 3; ++i) monitor().send(zel::LEVEL_ERROR, "waits " + std::to_string(i));
    ASSERT_EQ(monitor().pendingLines(), 3u);
    unsigned long long dropped = monitor().droppedLines();
    fault->store(error);
    // The waiting lines are given up at the next try, well before the
    // stall window; the background thread may be the one that tries.
    ASSERT_TRUE(monitor().flush(1000));
    EXPECT_EQ(monitor().droppedLines() - dropped, 3u);
    for (int i = 0; i < 50; ++i) {
      dropped = monitor().droppedLines();
      monitor().send(zel::LEVEL_ERROR, "lost " + std::to_string(i));
      ASSERT_EQ(monitor().pendingLines(), 0u) << "line " << i;
      ASSERT_EQ(monitor().droppedLines() - dropped, 1u) << "line " << i;
    }
    fault->store(0);
    monitor().send(zel::LEVEL_ERROR, "after");
    ASSERT_TRUE(monitor().flush(kWait));
    monitor().setSendFault(nullptr);
    std::vector<std::string> texts;
    std::string line;
    while (receiver.receive(line, texts.empty() ? kWait : 0)) texts.push_back(line.substr(30));
    EXPECT_EQ(texts, std::vector<std::string>{"after"});
  }
}

TEST_F(CoreletMonitor, WithoutWindowNameNothingIsSent) {
  settings().remove("WindowName");
  CMonitorReceiver receiver("Vigilo Test");
  monitor().initialize(kKey);
  monitor().send(zel::LEVEL_EMERGENCY, "no window name");
  std::string line;
  EXPECT_FALSE(receiver.receive(line, 200));
  // The receiver itself works: once the name is there, the next line arrives
  // and the earlier one was never queued.
  settings().set("WindowName", "Vigilo Test");
  monitor().cleanup();
  monitor().initialize(kKey);
  monitor().send(zel::LEVEL_EMERGENCY, "with window name");
  ASSERT_TRUE(receiver.receive(line, kWait));
  EXPECT_EQ(line.substr(30), "with window name");
}

// sends answers as send decides: nothing before a key is bound or without a
// receiver's name, and only levels within the priority (a level outside
// 0-7 counts as DEBUG).
TEST_F(CoreletMonitor, SendsTellsWhetherALineOfThatLevelWouldGo) {
  settings().set("WindowPriority", 4);
  EXPECT_FALSE(monitor().sends(zel::LEVEL_EMERGENCY)) << "no key bound";
  monitor().initialize(kKey);
  const struct {
    int level;
    bool sent;
  } cases[] = {{zel::LEVEL_EMERGENCY, true}, {zel::LEVEL_WARNING, true}, {zel::LEVEL_NOTICE, false},
               {zel::LEVEL_INFO, false},     {zel::LEVEL_DEBUG, false},  {-1, false}};
  for (const auto& c : cases) EXPECT_EQ(monitor().sends(c.level), c.sent) << c.level;
  monitor().cleanup();
  settings().remove("WindowName");
  monitor().initialize(kKey);
  EXPECT_FALSE(monitor().sends(zel::LEVEL_EMERGENCY)) << "no receiver named";
}

TEST_F(CoreletMonitor, BurstLargerThanTheReceiverQueueArrivesInOrder) {
  CMonitorReceiver receiver("Vigilo Test");
  monitor().initialize(kKey);
  // The receiver reads nothing while the lines are sent: send must not
  // block, and the lines beyond the socket's small queue wait in the
  // monitor until the receiver reads.
  constexpr int kLines = 300;
  for (int i = 0; i < kLines; ++i) monitor().send(zel::LEVEL_INFO, "line " + std::to_string(i));
  for (int i = 0; i < kLines; ++i) {
    std::string line;
    ASSERT_TRUE(receiver.receive(line, kWait)) << "line " << i;
    EXPECT_EQ(line.substr(30), "line " + std::to_string(i));
  }
}

TEST_F(CoreletMonitor, SendFromSeveralThreads) {
  CMonitorReceiver receiver("Vigilo Test");
  monitor().initialize(kKey);
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i)
        CMonitor::getMonitor()->send(zel::LEVEL_WARNING,
                                     "thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  std::vector<int> next(kThreads, 0);
  for (int n = 0; n < kThreads * kEach; ++n) {
    std::string line;
    ASSERT_TRUE(receiver.receive(line, kWait));
    std::smatch m;
    const std::string text = line.substr(30);
    ASSERT_TRUE(std::regex_match(text, m, std::regex("thread ([0-9]) line ([0-9]+)"))) << line;
    const int t = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[2]), next[static_cast<std::size_t>(t)]++);  // per thread in order
  }
  for (auto& th : threads) th.join();
}

TEST_F(CoreletMonitor, UnsafeFolderIsRefused) {
  std::string folder;
  ASSERT_TRUE(CMonitor::socketFolder(true, folder));
  CMonitorReceiver receiver("Vigilo Test");
  ASSERT_TRUE(receiver.isOpen());
  monitor().initialize(kKey);
  ::chmod(folder.c_str(), 0755);
  std::string ignored;
  EXPECT_FALSE(CMonitor::socketFolder(false, ignored));
  EXPECT_FALSE(CMonitorReceiver("Other").isOpen());
  monitor().send(zel::LEVEL_ERROR, "not sent into an open folder");
  ::chmod(folder.c_str(), 0700);
  monitor().send(zel::LEVEL_ERROR, "sent");
  std::string line;
  ASSERT_TRUE(receiver.receive(line, kWait));
  EXPECT_EQ(line.substr(30), "sent");
}

TEST_F(CoreletMonitor, ReceiverRemovesItsSocketAndTakesOverAStaleOne) {
  std::string path;
  {
    CMonitorReceiver first("Vigilo Test");
    ASSERT_TRUE(first.isOpen());
    path = first.path();
    EXPECT_TRUE(fs::exists(path));
    CMonitorReceiver second("Vigilo Test");  // the name is taken
    EXPECT_FALSE(second.isOpen());
  }
  EXPECT_FALSE(fs::exists(path));

  // A socket file whose receiver ended without removing it is taken over.
  const int stale = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::close(stale);
  ASSERT_TRUE(fs::exists(path));
  CMonitorReceiver taker("Vigilo Test");
  ASSERT_TRUE(taker.isOpen());
  monitor().initialize(kKey);
  monitor().send(zel::LEVEL_ERROR, "after takeover");
  std::string line;
  ASSERT_TRUE(taker.receive(line, kWait));
  EXPECT_EQ(line.substr(30), "after takeover");
}

TEST_F(CoreletMonitor, RuntimeLogHookReachesTheLog) {
  CMonitorReceiver receiver("Vigilo Test");
  monitor().initialize(kKey);
  com::Log(3, "CoCreateInstance - library path refused");
  std::string line;
  ASSERT_TRUE(receiver.receive(line, kWait));
  EXPECT_EQ(line.substr(20), "ERROR:    CoCreateInstance - library path refused");
  monitor().cleanup();
  com::Log(3, "after cleanup");
  EXPECT_FALSE(receiver.receive(line, 200));
}

TEST_F(CoreletMonitor, ServerKeyCanBeUndone) {
  CRegistryKey::FullPath("SOFTWARE\\Draftlex\\Draftlex\\Monitoring").set("WindowName", "Server");
  CMonitorReceiver host("Vigilo Test"), server("Server");
  monitor().initialize(kKey);
  const std::string hostKey = monitor().currentKey();
  EXPECT_EQ(hostKey, kKey);
  monitor().initialize("SOFTWARE\\Draftlex\\Draftlex");
  monitor().send(zel::LEVEL_ERROR, "to server");
  monitor().initialize(hostKey);
  monitor().send(zel::LEVEL_ERROR, "to host");
  std::string line;
  ASSERT_TRUE(server.receive(line, kWait));
  EXPECT_EQ(line.substr(30), "to server");
  ASSERT_TRUE(host.receive(line, kWait));
  EXPECT_EQ(line.substr(30), "to host");
}

// The data-model server binds the monitor to its own key while it is
// loaded: a key that names no receiver keeps the one the monitor had, so
// the monitor program watching the host's key gets the server's lines too;
// a key that names a receiver takes it; after cleanup nothing is kept.
TEST_F(CoreletMonitor, ARebindingToAKeyWithoutAReceiverKeepsTheReceiver) {
  const std::string serverKey = "SOFTWARE\\Draftlex\\Draftlex";
  CRegistryKey serverSettings = CRegistryKey::FullPath(serverKey + "\\Monitoring");
  CMonitorReceiver host("Vigilo Test"), server("Server");
  const struct {
    const char* what;
    bool serverNamesOne;
    bool cleanedUpBefore;
    CMonitorReceiver* expected;
  } cases[] = {
      {"the server's key names no receiver", false, false, &host},
      {"the server's key names its own", true, false, &server},
      {"after a cleanup", false, true, nullptr},
  };
  for (const auto& c : cases) {
    if (c.serverNamesOne)
      serverSettings.set("WindowName", "Server");
    else
      serverSettings.remove("WindowName");
    monitor().initialize(kKey);
    if (c.cleanedUpBefore) monitor().cleanup();
    monitor().initialize(serverKey);
    monitor().send(zel::LEVEL_ERROR, c.what);
    for (CMonitorReceiver* receiver : {&host, &server}) {
      std::string line;
      const bool arrived = receiver->receive(line, receiver == c.expected ? kWait : 200);
      EXPECT_EQ(arrived, receiver == c.expected) << c.what;
      if (arrived) {
        EXPECT_EQ(line.substr(30), c.what);
      }
    }
    monitor().cleanup();
  }
  serverSettings.remove("WindowName");
}

TEST(CoreletMonitorLine, ControlCharactersTravelAsBlanks) {
  const CDateTime when(2007, 11, 27, 13, 5, 9);
  EXPECT_EQ(CMonitor::composeLine(3, "a\r\nb\tc\x01" "d\x7f", when), "27.11.2007 13:05:09 ERROR:    a  b c d ");
}

// A receiver that never reads: the lines beyond the socket's queue wait in
// the monitor only up to the byte bound; the rest are counted as dropped.
TEST_F(CoreletMonitor, QueueForAReceiverThatNeverReadsStaysWithinTheByteBound) {
  CMonitorReceiver receiver("Vigilo Test");
  ASSERT_TRUE(receiver.isOpen());
  monitor().initialize(kKey);
  const unsigned long long droppedBefore = monitor().droppedLines();
  const std::string text(20000, 'x');
  std::size_t most = 0;
  for (int i = 0; i < 1000; ++i) {  // 20 MB in all
    monitor().send(zel::LEVEL_ERROR, text);
    most = std::max(most, monitor().pendingBytes());
  }
  EXPECT_LE(most, CMonitor::MaxPendingBytes);
  EXPECT_GT(most, CMonitor::MaxPendingBytes / 2);  // the queue was used
  EXPECT_GT(monitor().droppedLines() - droppedBefore, 500u);
  EXPECT_LE(monitor().pendingLines() * text.size(), CMonitor::MaxPendingBytes);
}

// 100,000 lines as fast as they can be sent, to a reader that reads as fast
// as it can: every line arrives or is counted in a "lines dropped" line.
TEST_F(CoreletMonitor, EveryLineArrivesOrIsCountedAsDropped) {
  CMonitorReceiver receiver("Vigilo Test");
  ASSERT_TRUE(receiver.isOpen());
  monitor().initialize(kKey);
  constexpr unsigned long long kLines = 100000;
  unsigned long long received = 0, dropped = 0, notices = 0;
  std::thread reader([&] {
    const std::regex notice("([0-9]+) lines dropped");
    std::vector<std::string> lines;
    // Ends when all are accounted for, or when nothing came for 30 s (a
    // lost count; the sum below then fails).
    while (received + dropped < kLines && receiver.receiveWaiting(lines, 30000) > 0) {
      for (const std::string& line : lines) {
        std::smatch m;
        const std::string text = line.substr(30);
        if (line.substr(20, 10) == "WARNING:  " && std::regex_match(text, m, notice)) {
          dropped += std::stoull(m[1]);
          ++notices;
        } else {
          ++received;
        }
      }
      lines.clear();
    }
  });
  for (unsigned long long i = 0; i < kLines; ++i) monitor().send(zel::LEVEL_INFO, "line " + std::to_string(i));
  reader.join();
  EXPECT_EQ(received + dropped, kLines) << received << " received, " << dropped << " dropped in " << notices
                                        << " notices";
  EXPECT_GT(received, 0u);
  RecordProperty("dropped", std::to_string(dropped) + " in " + std::to_string(notices) + " notices");
}

// The log monitor program reads whole datagrams: a zero byte inside does
// not end them, and an empty one is handed out too.
TEST(CoreletMonitorReceiver, DatagramsAreHandedOutWhole) {
  CMonitorReceiver receiver("Vigilo Raw");
  ASSERT_TRUE(receiver.isOpen());
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", receiver.path().c_str());
  const std::string sent[] = {std::string("ab\0cd", 5), std::string(), std::string("xyz")};
  for (const std::string& d : sent)
    ASSERT_EQ(::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&addr), sizeof addr),
              static_cast<ssize_t>(d.size()));
  ::close(fd);
  std::vector<std::string> got;
  EXPECT_EQ(receiver.readDatagrams([&](const char* data, std::size_t size) { got.emplace_back(data, size); }), 3u);
  EXPECT_EQ(got, std::vector<std::string>(std::begin(sent), std::end(sent)));
  EXPECT_EQ(receiver.readDatagrams([](const char*, std::size_t) { FAIL(); }), 0u);
}

// flush waits until the lines that waited for a slow receiver are handed
// over; with nobody reading it gives up after its timeout.
TEST_F(CoreletMonitor, FlushWaitsUntilTheQueueIsHandedOver) {
  CMonitorReceiver receiver("Vigilo Test");
  ASSERT_TRUE(receiver.isOpen());
  monitor().initialize(kKey);
  for (int i = 0; i < 200; ++i) monitor().send(zel::LEVEL_ERROR, "line " + std::to_string(i));
  ASSERT_GT(monitor().pendingLines(), 0u);  // the socket's queue is small
  EXPECT_FALSE(monitor().flush(50));
  std::vector<std::string> lines;
  std::thread reader([&] {
    while (lines.size() < 200 && receiver.receiveWaiting(lines, kWait) > 0) {
    }
  });
  EXPECT_TRUE(monitor().flush(kWait));
  EXPECT_EQ(monitor().pendingLines(), 0u);
  reader.join();
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_EQ(lines.back().substr(30), "line 199");
}

// Holds the monitor's background thread at its hand-over gate while closed
// and records the waiting lines each time the thread comes by.
class HandOverGate {
 public:
  explicit HandOverGate(bool open) : state_(std::make_shared<State>()) {
    state_->open = open;
    CMonitor::getMonitor()->setHandOverGate([state = state_] {
      const std::size_t pending = CMonitor::getMonitor()->pendingLines();
      std::unique_lock<std::mutex> lock(state->mutex);
      state->seen.push_back(pending);
      state->changed.notify_all();
      state->changed.wait(lock, [&] { return state->open; });
    });
  }
  ~HandOverGate() {
    open();
    CMonitor::getMonitor()->setHandOverGate(nullptr);
  }
  void open() {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->open = true;
    }
    state_->changed.notify_all();
  }
  // Waits until the thread stands at the closed gate.
  bool held(int timeoutMs) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return !state_->seen.empty(); });
  }
  std::vector<std::size_t> seen() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->seen;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::vector<std::size_t> seen;
  };
  std::shared_ptr<State> state_;
};

// A receiver that ends leaves up to a full queue behind. The next send
// hands over only a slice of it (the lines go nowhere now and are dropped
// one by one); the rest waits for the background thread and reaches a
// receiver that starts again, in order, before the new line.
TEST_F(CoreletMonitor, ASendHandsOverAtMostASliceOfTheWaitingLines) {
  auto receiver = std::make_unique<CMonitorReceiver>("Vigilo Test");
  ASSERT_TRUE(receiver->isOpen());
  monitor().initialize(kKey);
  HandOverGate gate(false);  // the background thread hands nothing over
  constexpr int kLines = 1000;
  for (int i = 0; i < kLines; ++i) monitor().send(zel::LEVEL_INFO, "line " + std::to_string(i));
  ASSERT_TRUE(gate.held(kWait));
  receiver.reset();
  const std::size_t before = monitor().pendingLines();
  ASSERT_GT(before, 10 * CMonitor::MaxHandOverPerCall);
  monitor().send(zel::LEVEL_INFO, "after");
  const std::size_t after = monitor().pendingLines();
  EXPECT_LE(before + 1 - after, CMonitor::MaxHandOverPerCall);
  ASSERT_GT(after, 0u);  // the new line waits behind the rest

  CMonitorReceiver again("Vigilo Test");
  ASSERT_TRUE(again.isOpen());
  gate.open();
  std::vector<std::string> texts;
  std::string line;
  while (texts.size() < after && again.receive(line, kWait)) texts.push_back(line.substr(30));
  ASSERT_EQ(texts.size(), after);
  EXPECT_EQ(texts.back(), "after");
  const int first = kLines - static_cast<int>(after) + 1;
  for (std::size_t i = 0; i + 1 < texts.size(); ++i)
    ASSERT_EQ(texts[i], "line " + std::to_string(first + static_cast<int>(i)));
}

// A sender has filled the queue, and the background thread, which makes
// room, does not get its turn for a while (as on a busy machine whose
// receiver reads, only later). The next line waits for room rather than
// being dropped, and every line arrives, in order.
TEST_F(CoreletMonitor, ALineThatFindsTheQueueFullWaitsForRoomWhileTheReceiverReads) {
  CMonitorReceiver receiver("Vigilo Test");
  ASSERT_TRUE(receiver.isOpen());
  monitor().initialize(kKey);
  const unsigned long long droppedBefore = monitor().droppedLines();
  HandOverGate gate(false);
  int lines = 0;
  while (monitor().pendingLines() < CMonitor::MaxPendingLines)
    monitor().send(zel::LEVEL_INFO, "line " + std::to_string(lines++));
  ASSERT_TRUE(gate.held(kWait));
  std::promise<void> sent;
  std::future<void> returned = sent.get_future();
  std::thread sender([&, last = lines++] {
    monitor().send(zel::LEVEL_INFO, "line " + std::to_string(last));
    sent.set_value();
  });
  // The thread stays held a while longer, or until the send gave up.
  returned.wait_for(std::chrono::milliseconds(100));
  gate.open();
  std::vector<std::string> texts;
  std::string line;
  while (texts.size() < static_cast<std::size_t>(lines) && receiver.receive(line, kWait))
    texts.push_back(line.substr(30));
  sender.join();
  EXPECT_EQ(monitor().droppedLines(), droppedBefore);
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(lines));
  for (int i = 0; i < lines; ++i) ASSERT_EQ(texts[i], "line " + std::to_string(i));
}

// The background thread too works through a long queue in slices, and
// leaves the lock between two of them.
TEST_F(CoreletMonitor, TheBackgroundThreadHandsOverInSlices) {
  auto receiver = std::make_unique<CMonitorReceiver>("Vigilo Test");
  ASSERT_TRUE(receiver->isOpen());
  monitor().initialize(kKey);
  HandOverGate gate(true);
  for (int i = 0; i < 1000; ++i) monitor().send(zel::LEVEL_INFO, "line " + std::to_string(i));
  ASSERT_GT(monitor().pendingLines(), 10 * CMonitor::MaxHandOverPerCall);
  receiver.reset();
  ASSERT_TRUE(monitor().flush(kWait));
  std::vector<std::size_t> seen = gate.seen();
  seen.push_back(monitor().pendingLines());
  ASSERT_EQ(seen.back(), 0u);
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_LE(static_cast<long long>(seen[i - 1]) - static_cast<long long>(seen[i]),
              static_cast<long long>(CMonitor::MaxHandOverPerCall))
        << "between passes " << i - 1 << " and " << i;
}

}  // namespace
