// The monitor lines a test provokes, as (level, text): binds a receiver,
// points the monitor at it with every level switched on, and keeps reading
// on a thread of its own, so that no line is lost while the test is busy
// for long (a frame drawing, say). Header only: the test links corelet.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"

namespace testsupport {

struct LogLine {
  int level = -1;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

class MonitorCapture {
 public:
  // key "SOFTWARE\Halvemark\<program>"; window the receiver's name.
  MonitorCapture(const std::string& key, const std::string& window) : receiver_(window) {
    zel::CRegistryKey settings = zel::CRegistryKey::FullPath(key + "\\Monitoring");
    settings.set("WindowName", window);
    settings.set("WindowPriority", 7);
    zel::CMonitor::getMonitor()->initialize(key);
    reader_ = std::thread([this] {
      std::string line;
      while (!stop_) {
        if (!receiver_.receive(line, 20)) continue;
        std::lock_guard<std::mutex> guard(mutex_);
        raw_.push_back(line);
      }
    });
  }
  ~MonitorCapture() {
    stop_ = true;
    reader_.join();
    zel::CMonitor::getMonitor()->cleanup();
  }
  MonitorCapture(const MonitorCapture&) = delete;
  MonitorCapture& operator=(const MonitorCapture&) = delete;

  // The lines that arrived since the last call, once none came for 100 ms
  // and the monitor holds none back ("dd.MM.yyyy HH:mm:ss LEVEL:    text").
  std::vector<LogLine> Lines() {
    std::size_t seen = static_cast<std::size_t>(-1);
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::lock_guard<std::mutex> guard(mutex_);
      if (raw_.size() == seen && zel::CMonitor::getMonitor()->pendingLines() == 0) break;
      seen = raw_.size();
    }
    std::vector<std::string> taken;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      taken.swap(raw_);
    }
    std::vector<LogLine> out;
    for (const std::string& raw : taken) {
      if (raw.size() < 30) continue;
      const std::string word = raw.substr(20, raw.find(':', 20) - 20);
      int level = -1;
      for (int l = 0; l < 8; ++l)
        if (word == zel::CMonitor::levelName(l)) level = l;
      out.push_back({level, raw.substr(30)});
    }
    return out;
  }

 private:
  zel::CMonitorReceiver receiver_;
  std::mutex mutex_;
  std::vector<std::string> raw_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// How many of lines have exactly this level and text.
inline int Count(const std::vector<LogLine>& lines, int level, const std::string& text) {
  int n = 0;
  for (const LogLine& l : lines) n += l.level == level && l.text == text;
  return n;
}

}  // namespace testsupport
