// The monitor lines the address-book tests provoke, each as "LEVEL text"
// (the level word without its colon).
#pragma once

#include <string>
#include <vector>

#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"

class LogCapture {
 public:
  explicit LogCapture(const std::string& name) : receiver_(name) {
    const std::string key = "SOFTWARE\\Halvemark\\" + name;
    zel::CRegistryKey settings = zel::CRegistryKey::FullPath(key + "\\Monitoring");
    settings.set("WindowName", name);
    settings.set("WindowPriority", 7);
    zel::CMonitor::getMonitor()->initialize(key);
  }
  ~LogCapture() { zel::CMonitor::getMonitor()->cleanup(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines since the last call.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const std::string& raw : receiver_.receiveAll(100))
      if (raw.size() > 30) out.push_back(raw.substr(20, raw.find(':', 20) - 20) + " " + raw.substr(30));
    return out;
  }

 private:
  zel::CMonitorReceiver receiver_;
};
