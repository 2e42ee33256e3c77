// The log lines of one control instance: each begins with the instance's
// prefix "PELQ [0x...] " (the whole address in hex, at least eight digits).
#pragma once

#include <cstdarg>
#include <string>

namespace stereon {

class CStereonLog {
 public:
  explicit CStereonLog(const void* instance);
  const std::string& prefix() const { return prefix_; }
  // One line at level: the prefix, then the printf-formatted text (C locale
  // numbers: only integers and texts are formatted here).
  void operator()(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));

 private:
  std::string prefix_;
};

}  // namespace stereon
