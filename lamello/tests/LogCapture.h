// Captures the monitor lines a test provokes: binds a receiver, points the
// monitor at it with every level switched on, and hands back the lines as
// (level, text) pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"

namespace lamello::test {

struct LogLine {
  int level = -1;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

class LogCapture {
 public:
  LogCapture() : receiver_(kWindow) {
    std::string path = kKey;
    path += "\\Monitoring";
    zel::CRegistryKey settings = zel::CRegistryKey::FullPath(path);
    settings.set("WindowName", kWindow);
    settings.set("WindowPriority", 7);
    zel::CMonitor::getMonitor()->initialize(kKey);
  }
  ~LogCapture() { zel::CMonitor::getMonitor()->cleanup(); }

  // The lines that arrived since the last call.
  std::vector<LogLine> Lines() {
    std::vector<LogLine> out;
    for (const std::string& raw : receiver_.receiveAll(50)) {
      // "dd.MM.yyyy HH:mm:ss LEVEL:    text"
      if (raw.size() < 30) continue;
      const std::string word = raw.substr(20, raw.find(':', 20) - 20);
      int level = -1;
      for (int l = 0; l < 8; ++l)
        if (word + ":" == std::string(zel::CMonitor::levelName(l)) + ":") level = l;
      out.push_back({level, raw.substr(30)});
    }
    return out;
  }
  // Whether a line with exactly this level and text arrived (consumes all).
  bool Has(int level, const std::string& text) {
    for (const LogLine& l : Lines())
      if (l.level == level && l.text == text) return true;
    return false;
  }

 private:
  static constexpr const char* kKey = "SOFTWARE\\Halvemark\\Lamello";
  static constexpr const char* kWindow = "Lamello Test";
  zel::CMonitorReceiver receiver_;
};

}  // namespace lamello::test
