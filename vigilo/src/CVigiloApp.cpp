#include "CVigiloApp.h"

#include "CMainFrame.h"
#include "corelet/CMonitor.h"

namespace vigilo {

CVigiloApp::CVigiloApp(const std::vector<std::string>& args) : line_(args) {
  // Binds the monitor log, and the "Monitoring" values read below, to the
  // key before the document reads its window priority.
  zel::CMonitor::getMonitor()->initialize(line_.MonitorKey());
  frame_ = std::make_unique<CMainFrame>(line_);
  frame_->show();
}

CVigiloApp::~CVigiloApp() {
  frame_.reset();
  zel::CMonitor::getMonitor()->cleanup();
}

}  // namespace vigilo
