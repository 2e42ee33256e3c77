// Log sender benchmark; the ratio is reported as a counter.
//   longest_send_ratio  the longest single CMonitor::send / the longest
//                       single bare sendto, both while their receiver ends
//                       and starts again
//   longest_send_us     the longest single CMonitor::send in microseconds
//                       (target: a few milliseconds at most; on a loaded
//                       machine both figures include waits for the
//                       scheduler, in steps of its tick)
//   longest_bare_us     the longest bare sendto in microseconds
// Each round fills the monitor's queue for a receiver that reads nothing
// (MaxPendingLines lines wait), ends the receiver, times 100 sends, starts
// a receiver of the same name and times 100 more. The bare run does the
// same with a plain non-blocking datagram socket: it fills the receiver's
// socket queue, closes it, times 100 sendto calls, binds a new one and
// times 100 more.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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

// One round of our sender; the longest send in seconds.
double OurRound(zel::CMonitor& monitor) {
  auto receiver = std::make_unique<zel::CMonitorReceiver>(kName);
  if (!receiver->isOpen()) return -1;
  int n = 0;
  while (monitor.pendingLines() < zel::CMonitor::MaxPendingLines && n < 100000)
    monitor.send(zel::LEVEL_INFO, Text(n++));
  const auto send = [&](int i) { monitor.send(zel::LEVEL_INFO, Text(i)); };
  receiver.reset();
  double longest = Longest(send, n);
  receiver = std::make_unique<zel::CMonitorReceiver>(kName);
  longest = std::max(longest, Longest(send, n + kTimedSends));
  receiver.reset();
  monitor.flush(10000);  // nobody receives: the rest is dropped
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

void BM_LongestSendWhileTheReceiverRestarts(benchmark::State& state) {
  Folder folder;
  zel::CRegistryKey::FullPath(std::string(kKey) + "\\Monitoring").set("WindowName", kName);
  zel::CMonitor& monitor = *zel::CMonitor::getMonitor();
  monitor.initialize(kKey);
  std::string socketFolder;
  if (!zel::CMonitor::socketFolder(true, socketFolder)) state.SkipWithError("no socket folder");
  const std::string barePath = socketFolder + "/bare.sock";
  double ours = 0, base = 0;
  for (auto _ : state) {
    const double our = OurRound(monitor);
    if (our < 0) state.SkipWithError("no receiver");
    ours = std::max(ours, our);
    base = std::max(base, BareRound(barePath));
  }
  state.counters["longest_send_ratio"] = ours / base;
  state.counters["longest_send_us"] = ours * 1e6;
  state.counters["longest_bare_us"] = base * 1e6;
  monitor.cleanup();
}
BENCHMARK(BM_LongestSendWhileTheReceiverRestarts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
