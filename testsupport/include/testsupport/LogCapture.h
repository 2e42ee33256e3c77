// Capturing the monitor lines a test provokes: a receiver of the test's own
// window name, the monitor pointed at it under the test's program key with
// every level switched on, and the lines handed back as (level, text).
// A thread of its own keeps reading, so that no line is lost while the test
// is busy for long (a frame drawing, a loaded machine).
// Library hm_testsupport_log (links corelet).
#pragma once

#include <atomic>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "corelet/CMonitor.h"  // the levels (zel::LEVEL_*)
#include "corelet/CMonitorReceiver.h"

namespace testsupport {

struct LogLine {
  int level = -1;  // zel::LEVEL_*; -1 when the line names no level
  std::string text;
  bool operator==(const LogLine&) const = default;
};
// "LEVEL text", for the messages of failed expectations.
std::ostream& operator<<(std::ostream& out, const LogLine& line);

class LogCapture {
 public:
  // key "SOFTWARE\Halvemark\<program>"; window the receiver's name (each
  // test program its own, as tests run in parallel).
  LogCapture(const std::string& key, const std::string& window);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines that arrived since the last call, waiting until none came for
  // timeoutMs milliseconds and the monitor holds none back.
  std::vector<LogLine> Lines(int timeoutMs = 50);
  // Whether a line of exactly this level and text arrived (takes them all).
  bool Has(int level, const std::string& text);

 private:
  zel::CMonitorReceiver receiver_;
  std::mutex mutex_;
  std::vector<std::string> raw_;
  std::atomic<bool> stop_{false};
  // How often the reader found the socket empty: after the monitor has
  // handed every line over, two more such rounds mean all were read.
  std::atomic<unsigned> idleRounds_{0};
  std::thread reader_;
};

}  // namespace testsupport
