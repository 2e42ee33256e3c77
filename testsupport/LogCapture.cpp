#include "testsupport/LogCapture.h"

#include <algorithm>

#include "corelet/CMonitor.h"
#include "corelet/CRegistryKey.h"

namespace testsupport {

std::ostream& operator<<(std::ostream& out, const LogLine& line) {
  return out << (line.level < 0 ? "?" : zel::CMonitor::levelName(line.level)) << ' ' << line.text;
}

LogCapture::LogCapture(const std::string& key, const std::string& window) : receiver_(window) {
  zel::CRegistryKey settings = zel::CRegistryKey::FullPath(key + "\\Monitoring");
  settings.set("WindowName", window);
  settings.set("WindowPriority", zel::LEVEL_DEBUG);
  zel::CMonitor::getMonitor()->initialize(key);
}

LogCapture::~LogCapture() { zel::CMonitor::getMonitor()->cleanup(); }

std::vector<LogLine> LogCapture::Lines(int timeoutMs) {
  std::vector<LogLine> out;
  for (const std::string& raw : receiver_.receiveAll(timeoutMs)) {
    // "dd.MM.yyyy HH:mm:ss LEVEL:    text" (CMonitor::composeLine)
    if (raw.size() < 30) continue;
    const std::string word = raw.substr(20, raw.find(':', 20) - 20);
    int level = -1;
    for (int l = zel::LEVEL_EMERGENCY; l <= zel::LEVEL_DEBUG; ++l)
      if (word == zel::CMonitor::levelName(l)) level = l;
    out.push_back({level, raw.substr(30)});
  }
  return out;
}

bool LogCapture::Has(int level, const std::string& text) {
  const std::vector<LogLine> lines = Lines();
  return std::find(lines.begin(), lines.end(), LogLine{level, text}) != lines.end();
}

}  // namespace testsupport
