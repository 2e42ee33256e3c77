// Another process that logs through the monitor log, for the monitor's
// tests:
//   vigilo_test_sender lines <monitor key> <count>
//     sends count lines "line <n>" (level ERROR) as fast as it can;
//   vigilo_test_sender ticker <monitor key> <milliseconds>
//     sends "info <n>" (INFO) and "warning <n>" (WARNING) every 50 ms;
//   vigilo_test_sender rebind <monitor key> <server key>
//     logs as Merulin does: a line under its own key, one after binding the
//     monitor to the server's key (as the data-model server does when it is
//     loaded) and one after the key is given back (when it is unloaded).
// Then it waits until its queue is handed over and prints the number of
// lines it dropped.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "corelet/CMonitor.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string mode = argv[1];
  const long amount = mode == "rebind" ? 0 : std::strtol(argv[3], nullptr, 10);
  zel::CMonitor& monitor = *zel::CMonitor::getMonitor();
  monitor.initialize(argv[2]);
  if (mode == "lines") {
    for (long i = 0; i < amount; ++i) monitor.send(zel::LEVEL_ERROR, "line " + std::to_string(i));
  } else if (mode == "ticker") {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(amount);
    for (long i = 0; std::chrono::steady_clock::now() < end; ++i) {
      monitor.send(zel::LEVEL_INFO, "info " + std::to_string(i));
      monitor.send(zel::LEVEL_WARNING, "warning " + std::to_string(i));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  } else if (mode == "rebind") {
    const std::string own = monitor.currentKey();
    monitor.send(zel::LEVEL_INFO, "CVokApp::InitInstance - own key");
    monitor.initialize(argv[3]);
    monitor.send(zel::LEVEL_ERROR, "CProject::Open - server key");
    monitor.initialize(own);
    monitor.send(zel::LEVEL_INFO, "CVokApp::ExitInstance - own key again");
  } else {
    return 2;
  }
  const bool flushed = monitor.flush(20000);
  std::printf("%llu\n", monitor.droppedLines());
  std::fflush(stdout);
  monitor.cleanup();
  return flushed ? 0 : 1;
}
