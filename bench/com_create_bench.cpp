// Creating an object of an already loaded class by its class id through
// CoCreateInstance, against making the same class directly (new +
// QueryInterface). The counter "ratio" is the cost of CoCreateInstance in
// units of the direct creation, both measured in this run; the class
// factory is cached after the first lookup, so the ratio should stay at
// most 5.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Counter.h"
#include "TestServer.h"
#include "com/coapi.h"
#include "com/module.h"

namespace {

using Clock = std::chrono::steady_clock;

// A registry of its own in a temporary folder, with the test server
// registered in it (never the user's registry).
struct Setup {
  std::string dir;
  bool ok = false;
  Setup() {
    char pattern[] = "/tmp/hm-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    setenv("HALVEMARK_REGISTRY", (dir + "/registry.sqlite3").c_str(), 1);
    void* h = dlopen(HM_TESTSERVER_PATH, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) return;
    auto reg = reinterpret_cast<com::DllRegisterServerFunc>(dlsym(h, "DllRegisterServer"));
    ok = reg != nullptr && SUCCEEDED(reg());
    dlclose(h);
  }
  ~Setup() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

inline void CreateDirect() {
  com::ComObject<hmtest::CCounter>* p = nullptr;
  com::ComObject<hmtest::CCounter>::CreateInstance(&p);
  ICounter* counter = nullptr;
  p->QueryInterface(ICounter::iid, reinterpret_cast<void**>(&counter));
  benchmark::DoNotOptimize(counter);
  counter->Release();
}

inline void CreateThroughRegistry() {
  ICounter* counter = nullptr;
  CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, ICounter::iid,
                   reinterpret_cast<void**>(&counter));
  benchmark::DoNotOptimize(counter);
  counter->Release();
}

// The baseline alone.
void BM_NewAndQueryInterface(benchmark::State& state) {
  for (auto _ : state) CreateDirect();
}
BENCHMARK(BM_NewAndQueryInterface);

// CoCreateInstance of a loaded class; "ratio" = its time per object over
// that of new + QueryInterface, timed over the same number of objects
// right after it.
void BM_CoCreateInstance(benchmark::State& state) {
  if (!TheSetup().ok) {
    state.SkipWithError("test server not registered");
    return;
  }
  ICounter* warm = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, ICounter::iid,
                              reinterpret_cast<void**>(&warm)))) {
    state.SkipWithError("CoCreateInstance failed");
    return;
  }
  warm->Release();
  const auto start = Clock::now();
  for (auto _ : state) CreateThroughRegistry();
  const auto viaRegistry = Clock::now() - start;
  const auto baseStart = Clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) CreateDirect();
  const auto direct = Clock::now() - baseStart;
  if (direct.count() > 0)
    state.counters["ratio"] = std::chrono::duration<double>(viaRegistry).count() /
                              std::chrono::duration<double>(direct).count();
}
BENCHMARK(BM_CoCreateInstance);

}  // namespace

BENCHMARK_MAIN();
