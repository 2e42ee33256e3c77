// Log sender benchmarks: how long a single CMonitor::send takes in the two
// cases where the receiver does not take lines, each against what the
// design promises. Figures are reported as counters.
//
// BM_LongestSendWhileTheReceiverIsGone: a queue of MaxPendingLines lines
// waits for a receiver that reads nothing; the receiver ends, 100 sends are
// timed (the lines left behind are dropped, counted), a receiver of the
// same name that reads starts and 100 more are timed. A line without a
// receiver is dropped at once, so no send waits:
//   gone_ratio    the longest single send / the longest single bare
//                 sendto, timed the same way with a plain non-blocking
//                 datagram socket (its receiver's queue full, closed,
//                 bound again)
//   gone_us       the longest single send in microseconds (target: a few
//                 milliseconds at most; on a loaded machine both figures
//                 include waits for the scheduler, in steps of its tick)
//   bare_us       the longest bare sendto in microseconds
//
// BM_LongestSendWhileTheReceiverHangs: a receiver that stays bound but
// reads nothing; sends go on until the queue is full and 200 sends past
// that. A sender whose line finds the queue full waits for room while the
// receiver may still read, but no longer than the stall window (2 s after
// the receiver last took a line); after that, lines are dropped at once:
//   hung_ratio    the longest single send / the stall window (target: at
//                 most 1, plus the scheduler's delays)
//   hung_ms       the longest single send in milliseconds
//   hung_waits    the sends that took longer than 100 ms (target: 1, the
//                 one that found the queue full first)
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "LogLineSender.h"
#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kKey = "Software\\Halvemark\\Bench";
constexpr const char* kName = "Bench Sender";
constexpr int kTimedSends = 100;  // before and again after the restart

struct Folder {
  std::string dir;
  Folder() {
    dir = std::filesystem::temp_directory_path().string() + "/monitor_send_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("HALVEMARK_REGISTRY", (dir + "/registry.sqlite3").c_str(), 1);
  }
  ~Folder() { std::filesystem::remove_all(dir); }
};

std::string Text(int i) { return "CZelCollectionImpl::Open - line " + std::to_string(i); }

template <typename Send>
double Longest(Send&& send, int from) {
  double longest = 0;
  for (int i = from; i < from + kTimedSends; ++i) {
    const auto t0 = Clock::now();
    send(i);
    longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return longest;
}

// One round of our sender with a receiver that is gone; the longest send
// in seconds.
double GoneRound(zel::CMonitor& monitor) {
  auto receiver = std::make_unique<zel::CMonitorReceiver>(kName);
  if (!receiver->isOpen()) return -1;
  int n = 0;
  while (monitor.pendingLines() < zel::CMonitor::MaxPendingLines && n < 100000)
    monitor.send(zel::LEVEL_INFO, Text(n++));
  const auto send = [&](int i) { monitor.send(zel::LEVEL_INFO, Text(i)); };
  receiver.reset();
  double longest = Longest(send, n);
  // A receiver that reads, as a restarted monitor program does.
  receiver = std::make_unique<zel::CMonitorReceiver>(kName);
  std::atomic<bool> reading{true};
  std::thread reader([&] {
    std::string line;
    while (reading.load()) receiver->receive(line, 10);
  });
  longest = std::max(longest, Longest(send, n + kTimedSends));
  monitor.flush(10000);
  reading = false;
  reader.join();
  receiver.reset();
  return longest;
}

// One round of bare sends to a receiver socket at path.
double BareRound(const std::string& path) {
  const sockaddr_un addr = bench::SocketAddress(path);
  auto bind = [&] {
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    return fd;
  };
  const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const auto send = [&](int i) {
    const std::string line = "14.12.2026 17:00:00 INFO:     " + Text(i);
    ::sendto(sender, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr),
             sizeof addr);
  };
  int receiver = bind();
  int n = 0;
  for (; n < 1000; ++n) send(n);  // the receiver's queue is full long before
  ::close(receiver);
  ::unlink(path.c_str());
  double longest = Longest(send, n);
  receiver = bind();
  longest = std::max(longest, Longest(send, n + kTimedSends));
  ::close(receiver);
  ::unlink(path.c_str());
  ::close(sender);
  return longest;
}

// Binds the monitor to the benchmark's key; false without a socket folder.
bool Bind(zel::CMonitor& monitor, std::string& socketFolder) {
  zel::CRegistryKey::FullPath(std::string(kKey) + "\\Monitoring").set("WindowName", kName);
  monitor.initialize(kKey);
  return zel::CMonitor::socketFolder(true, socketFolder);
}

void BM_LongestSendWhileTheReceiverIsGone(benchmark::State& state) {
  Folder folder;
  zel::CMonitor& monitor = *zel::CMonitor::getMonitor();
  std::string socketFolder;
  if (!Bind(monitor, socketFolder)) state.SkipWithError("no socket folder");
  const std::string barePath = socketFolder + "/bare.sock";
  double ours = 0, base = 0;
  for (auto _ : state) {
    const double our = GoneRound(monitor);
    if (our < 0) state.SkipWithError("no receiver");
    ours = std::max(ours, our);
    base = std::max(base, BareRound(barePath));
  }
  state.counters["gone_ratio"] = ours / base;
  state.counters["gone_us"] = ours * 1e6;
  state.counters["bare_us"] = base * 1e6;
  monitor.cleanup();
}
BENCHMARK(BM_LongestSendWhileTheReceiverIsGone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LongestSendWhileTheReceiverHangs(benchmark::State& state) {
  Folder folder;
  zel::CMonitor& monitor = *zel::CMonitor::getMonitor();
  std::string socketFolder;
  if (!Bind(monitor, socketFolder)) state.SkipWithError("no socket folder");
  constexpr double kStallSeconds = 2.0;  // the design's stall window
  double longest = 0;
  int waits = 0;
  for (auto _ : state) {
    zel::CMonitorReceiver receiver(kName);
    if (!receiver.isOpen()) state.SkipWithError("no receiver");
    int n = 0, past = 0;
    while (past < 200 && n < 100000) {
      if (monitor.pendingLines() >= zel::CMonitor::MaxPendingLines) ++past;
      const auto t0 = Clock::now();
      monitor.send(zel::LEVEL_INFO, Text(n++));
      const double took = std::chrono::duration<double>(Clock::now() - t0).count();
      longest = std::max(longest, took);
      if (took > 0.1) ++waits;
    }
    monitor.cleanup();  // the waiting lines go with the receiver
    Bind(monitor, socketFolder);
  }
  state.counters["hung_ratio"] = longest / kStallSeconds;
  state.counters["hung_ms"] = longest * 1e3;
  state.counters["hung_waits"] = static_cast<double>(waits) / static_cast<double>(state.iterations());
  monitor.cleanup();
}
BENCHMARK(BM_LongestSendWhileTheReceiverHangs)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
