// Log receiver benchmark; the ratio is reported as a counter.
//   receive_rate_ratio  datagrams per second taken by CMonitorReceiver /
//                       datagrams per second taken by a bare recv loop into
//                       one buffer (target: at least 0.5)
// A sender thread sends the same log lines in both runs on a blocking
// socket, so it waits for the reader and nothing is lost.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 100000;

sockaddr_un Address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// Sends kLines log lines to path, blocking while the reader's queue is full.
std::thread Sender(const std::string& path) {
  return std::thread([path] {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_un addr = Address(path);
    std::string line = "13.12.2026 17:00:00 INFO:     CZelCollectionImpl::Open - line ";
    const std::size_t base = line.size();
    for (int i = 0; i < kLines; ++i) {
      line.resize(base);
      line += std::to_string(i);
      ::sendto(fd, line.data(), line.size(), 0, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    }
    ::close(fd);
  });
}

void BM_ReceiverVsBareLoop(benchmark::State& state) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/monitor_bench_" +
                          std::to_string(getpid());
  std::filesystem::create_directories(dir);
  ::chmod(dir.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  zel::CMonitorReceiver receiver("Bench Receiver");
  const std::string barePath = dir + "/bare.sock";
  const int bare = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_un bareAddr = Address(barePath);
  if (!receiver.isOpen() || ::bind(bare, reinterpret_cast<const sockaddr*>(&bareAddr), sizeof bareAddr) != 0)
    state.SkipWithError("no socket");
  double ours = 0, base = 0;
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    std::thread sendBare = Sender(barePath);
    const auto t0 = Clock::now();
    std::size_t bytes = 0;
    for (int i = 0; i < kLines; ++i) {
      const ssize_t n = ::recv(bare, buffer.data(), buffer.size(), 0);
      bytes += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    const auto t1 = Clock::now();
    sendBare.join();
    benchmark::DoNotOptimize(bytes);

    std::thread sendOurs = Sender(receiver.path());
    const auto t2 = Clock::now();
    std::string line;
    for (int i = 0; i < kLines; ++i)
      if (!receiver.receive(line, 5000)) state.SkipWithError("line lost");
    const auto t3 = Clock::now();
    sendOurs.join();
    base += std::chrono::duration<double>(t1 - t0).count();
    ours += std::chrono::duration<double>(t3 - t2).count();
  }
  // Rates are lines per second: the ratio of rates is base time / our time.
  state.counters["receive_rate_ratio"] = base / ours;
  ::close(bare);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReceiverVsBareLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
