// The log monitor's receive path; the ratio is reported as a counter.
//   cost_ratio  time per line through the monitor (the socket read on each
//               wake-up, AppendMessage into the buffer, the view refreshed
//               every 310 ms while lines are pending) / time per line of a
//               bare loop that receives the same datagrams and drops them
//               (target at the default buffer of 30,000: at most 3)
// The second run uses a buffer of 200,000 characters (reported only).
// A sender thread sends the same log lines in both runs on a blocking
// socket, so it waits for the reader and nothing is lost. The main (the
// Qt benchmarks' one) makes the offscreen QApplication the view needs.
#include <benchmark/benchmark.h>
#include <poll.h>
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

#include "CVigiloView.h"
#include "LogLineSender.h"
#include "corelet/CMonitorReceiver.h"
#include "hmqt/Profile.h"
#include "vigilo/core/CVigiloDoc.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 100000;

struct Folder {
  std::string dir;
  Folder() {
    dir = std::filesystem::temp_directory_path().string() + "/vigilo_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("HALVEMARK_REGISTRY", (dir + "/registry.sqlite3").c_str(), 1);
  }
  ~Folder() { std::filesystem::remove_all(dir); }
};

void BM_MonitorVsBareLoop(benchmark::State& state) {
  Folder folder;
  zel::CMonitorReceiver receiver("Bench Monitor");
  const std::string barePath = folder.dir + "/bare.sock";
  const int bare = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_un bareAddr = bench::SocketAddress(barePath);
  if (!receiver.isOpen() || ::bind(bare, reinterpret_cast<const sockaddr*>(&bareAddr), sizeof bareAddr) != 0)
    state.SkipWithError("no socket");
  double ours = 0, base = 0;
  {
    vigilo::CVigiloDoc doc("");
    doc.SetBufferSize(static_cast<int>(state.range(0)));
    vigilo::CVigiloView view(doc, hmqt::Profile("Halvemark\\Bench\\Vigilo"));
    doc.SetRefreshHandler([&] { view.UpdateFromDocument(); });
    for (auto _ : state) {
      base += bench::BareReceiveSeconds(bare, barePath, kLines);

      std::thread sendOurs = bench::SendLogLines(receiver.path(), kLines);
      const auto t2 = Clock::now();
      int received = 0;
      auto refreshed = t2;
      while (received < kLines) {
        pollfd p{receiver.fd(), POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) {
          state.SkipWithError("line lost");
          break;
        }
        received += static_cast<int>(receiver.readDatagrams([&](const char* data, std::size_t size) {
          doc.AppendMessage(data, size);
        }));
        const auto now = Clock::now();
        if (now - refreshed >= std::chrono::milliseconds(310)) {
          doc.RefreshIfPending();
          refreshed = now;
        }
      }
      doc.RefreshIfPending();
      const auto t3 = Clock::now();
      sendOurs.join();
      ours += std::chrono::duration<double>(t3 - t2).count();
    }
  }
  state.counters["cost_ratio"] = ours / base;
  state.counters["lines_per_s"] = benchmark::Counter(double(kLines) * double(state.iterations()) / ours);
  ::close(bare);
}
BENCHMARK(BM_MonitorVsBareLoop)->Arg(30000)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
