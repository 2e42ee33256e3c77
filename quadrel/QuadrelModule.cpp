// The server module: the application object with the load and unload
// duties, the object map (QuadrelObjectMap.h) and the four exported entry
// points.
#include <string>
#include <vector>

#include "CRootImpl.h"
#include "QuadrelObjectMap.h"
#include "com/module.h"
#include "corelet/CMonitor.h"
#include "quadrel.h"

namespace {

// The parts of the object map joined in their order, made at the first call
// (the module's): before the module, so that it outlives it.
const std::vector<com::ObjectEntry>& ObjectMap() {
  static const std::vector<com::ObjectEntry> map = [] {
    std::vector<com::ObjectEntry> all;
    for (std::span<const com::ObjectEntry> part :
         {quadrel::ObjectMapPart1(), quadrel::ObjectMapPart2(), quadrel::ObjectMapPart3(),
          quadrel::ObjectMapPart4(), quadrel::ObjectMapPart5()})
      all.insert(all.end(), part.begin(), part.end());
    return all;
  }();
  return map;
}

}  // namespace

HM_COM_MODULE(ObjectMap(), (com::TypeLibRegistration{LIBID_QUADRELLib, "QUADRELLib",
                                                      "Quadrel 1.0 Type Library"}))

namespace {

constexpr const char* kMonitorKey = "SOFTWARE\\Draftlex\\Draftlex";

// The application object of the library: built when the library is loaded,
// destroyed when it is unloaded.
class CQuadrelApp {
 public:
  CQuadrelApp() { InitInstance(); }
  ~CQuadrelApp() { ExitInstance(); }
  CQuadrelApp(const CQuadrelApp&) = delete;
  CQuadrelApp& operator=(const CQuadrelApp&) = delete;

 private:
  // Sets up the module and the id generator, then binds the process's
  // monitor to the server's key. The monitor is the host's too: the key it
  // had is kept and given back at unload.
  void InitInstance() {
    HmComThisModule();
    quadrel::IdGenerator();
    zel::CMonitor* monitor = zel::CMonitor::getMonitor();
    hostKey_ = monitor->currentKey();
    monitor->initialize(kMonitorKey);
  }
  // Releases the class factories; the monitor goes back to the host's key
  // (cleaned up only when the host had none). A host that bound the monitor
  // to a key of its own meanwhile keeps it.
  void ExitInstance() {
    HmComThisModule().Term();
    zel::CMonitor* monitor = zel::CMonitor::getMonitor();
    if (monitor->currentKey() != kMonitorKey) return;
    if (hostKey_.empty())
      monitor->cleanup();
    else
      monitor->initialize(hostKey_);
  }

  std::string hostKey_;
};

CQuadrelApp theApp;

}  // namespace
