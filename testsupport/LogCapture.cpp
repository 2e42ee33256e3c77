#include "testsupport/LogCapture.h"

#include <algorithm>
#include <chrono>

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
  reader_ = std::thread([this] {
    std::string line;
    while (!stop_) {
      if (!receiver_.receive(line, 20)) {
        ++idleRounds_;
        continue;
      }
      std::lock_guard<std::mutex> guard(mutex_);
      raw_.push_back(line);
    }
  });
}

LogCapture::~LogCapture() {
  stop_ = true;
  reader_.join();
  zel::CMonitor::getMonitor()->cleanup();
}

std::vector<LogLine> LogCapture::Lines(int timeoutMs) {
  std::size_t seen = static_cast<std::size_t>(-1);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    // A line the monitor has handed over may still wait on the socket while
    // the reader is not scheduled (a loaded machine): with the monitor's
    // queue empty, wait until the reader has found the socket empty after
    // that, so that every line sent so far is in raw_.
    if (zel::CMonitor::getMonitor()->pendingLines() != 0) continue;
    const unsigned idle = idleRounds_;
    while (idleRounds_ - idle < 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> guard(mutex_);
    if (raw_.size() == seen) break;
    seen = raw_.size();
  }
  std::vector<std::string> taken;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    taken.swap(raw_);
  }
  std::vector<LogLine> out;
  for (const std::string& raw : taken) {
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
