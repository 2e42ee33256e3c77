/*
 * Formats a control's log message, puts the instance prefix in front and sends the line to the
 * process's monitor. The prefix is built once in the constructor.
 */
#include "CStereonLog.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "corelet/CMonitor.h"

namespace stereon {

CStereonLog::CStereonLog(const void* instance) {
  char text[48];
  std::snprintf(text, sizeof text, "PELQ [0x%08" PRIXPTR "] ",
                reinterpret_cast<std::uintptr_t>(instance));
  prefix_ = text;
}

void CStereonLog::operator()(int level, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It uses a copy because vsnprintf consumes its argument list, and
  // the second pass needs args intact; a failed or empty format sends the prefix alone.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line = prefix_;
  if (length > 0) {
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    line.append(text.data(), static_cast<std::size_t>(length));
  }
  va_end(args);
  zel::CMonitor::getMonitor()->send(level, line);
}

}  // namespace stereon
