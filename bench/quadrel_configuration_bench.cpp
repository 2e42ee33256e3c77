// GetNextFreeConfigType among 10,000 configurations against the same among
// 1,000; the ratio is reported as a counter.
//   config_ratio   time per call at 10,000 / time per call at 1,000
//                  (target: at most 15)
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "CBuilding.h"
#include "CProject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds per GetNextFreeConfigType call on a building configuration with
// n covering configurations typed AW1 ... AWn.
double SecondsPerCall(int n, int calls) {
  com::ComPtr<IZelProject> project;
  quadrel::CProject::CreateInstance(&project);
  com::ComPtr<IZelBuilding> building;
  project->NewBuilding(com::Bstr("B").get(), &building);
  quadrel::CBuildingCfg* cfg = static_cast<quadrel::CBuilding*>(building.get())->buildingCfg();
  const quadrel::ConfigKind& kind = *quadrel::KindNamed("CoveringCfg");
  for (int i = 1; i <= n; ++i) cfg->createCfg(kind, "AW" + std::to_string(i));
  const auto start = Clock::now();
  std::size_t sink = 0;
  for (int i = 0; i < calls; ++i) sink += cfg->configurations().getNextFreeConfigType("AW2").size();
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

void BM_NextFreeConfigType(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    small += SecondsPerCall(1000, 50);
    large += SecondsPerCall(10000, 50);
  }
  state.counters["per_call_1000_s"] = small / static_cast<double>(state.iterations());
  state.counters["per_call_10000_s"] = large / static_cast<double>(state.iterations());
  state.counters["config_ratio"] = large / small;
}
BENCHMARK(BM_NextFreeConfigType)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
