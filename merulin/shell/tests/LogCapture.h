// The monitor lines a test provokes, as (level, text), received under the
// test's own monitor key.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"

class LogCapture {
 public:
  // key "SOFTWARE\Halvemark\<program>"; window the receiver's name.
  LogCapture(const std::string& key, const std::string& window) : receiver_(window) {
    zel::CRegistryKey settings = zel::CRegistryKey::FullPath(key + "\\Monitoring");
    settings.set("WindowName", window);
    settings.set("WindowPriority", 7);
    zel::CMonitor::getMonitor()->initialize(key);
  }
  // The body runs before receiver_ is destroyed, so the monitor is cleaned up while the receiver
  // still exists.
  ~LogCapture() { zel::CMonitor::getMonitor()->cleanup(); }
  std::vector<std::pair<int, std::string>> Lines() {
    std::vector<std::pair<int, std::string>> out;
    for (const std::string& raw : receiver_.receiveAll(50)) {
      // On a shorter line substr(30) would throw; one of exactly 30 characters gives an empty
      // text.
      if (raw.size() < 30) continue;
      // The level's word runs from offset 20 to the next colon and the text starts at offset 30; a
      // word that matches none of the eight names leaves the level at -1.
      const std::string word = raw.substr(20, raw.find(':', 20) - 20) + ":";
      int level = -1;
      for (int l = 0; l < 8; ++l)
        if (word == zel::CMonitor::levelName(l) + std::string(":")) level = l;
      out.emplace_back(level, raw.substr(30));
    }
    return out;
  }

 private:
  zel::CMonitorReceiver receiver_;
};
