// The monitor program's start and end: the registry key from the command
// line, the monitor log bound to it ("Software\" and the key) before the
// document exists, the main window shown; at the end the window goes and
// the monitor log is cleaned up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vigilo/core/CCommandLine.h"

namespace vigilo {

class CMainFrame;

class CVigiloApp {
 public:
  // args without the program's own name. A QApplication must exist.
  explicit CVigiloApp(const std::vector<std::string>& args);
  ~CVigiloApp();
  CVigiloApp(const CVigiloApp&) = delete;
  CVigiloApp& operator=(const CVigiloApp&) = delete;

  const CCommandLine& CommandLine() const { return line_; }
  CMainFrame& Frame() { return *frame_; }

 private:
  CCommandLine line_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace vigilo
