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
#include "LogLineSender.h"
#include "corelet/CMonitorReceiver.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 100000;

void BM_ReceiverVsBareLoop(benchmark::State& state) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/monitor_bench_" +
                          std::to_string(getpid());
  std::filesystem::create_directories(dir);
  ::chmod(dir.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  zel::CMonitorReceiver receiver("Bench Receiver");
  const std::string barePath = dir + "/bare.sock";
  const int bare = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_un bareAddr = bench::SocketAddress(barePath);
  if (!receiver.isOpen() || ::bind(bare, reinterpret_cast<const sockaddr*>(&bareAddr), sizeof bareAddr) != 0)
    state.SkipWithError("no socket");
  double ours = 0, base = 0;
  for (auto _ : state) {
    base += bench::BareReceiveSeconds(bare, barePath, kLines);

    std::thread sendOurs = bench::SendLogLines(receiver.path(), kLines);
    const auto t2 = Clock::now();
    std::string line;
    for (int i = 0; i < kLines; ++i)
      if (!receiver.receive(line, 5000)) state.SkipWithError("line lost");
    const auto t3 = Clock::now();
    sendOurs.join();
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
