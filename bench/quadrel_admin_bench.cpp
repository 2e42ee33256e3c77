// GetAt over every chronological position of a channel's counters: the
// time per call with 10,000 counters against the same with 100; the ratio
// is reported as a counter.
//   counter_ratio   time per call at 10,000 / time per call at 100
//                   (target: at most 3)
#include <benchmark/benchmark.h>

#include <chrono>

#include "CProject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds per GetAt call, walking every position `rounds` times, on a
// channel with n counters added in a shuffled date order.
double SecondsPerCall(int n, int rounds) {
  com::ComPtr<IZelProject> project;
  quadrel::CProject::CreateInstance(&project);
  com::ComPtr<IZelDatasourceinfo> source;
  project->NewVirtualDatasourceinfo(com::Bstr("D").get(), &source);
  com::ComPtr<IZelChannelinfo> channel;
  source->NewChannelinfo(com::Bstr("C").get(), &channel);
  for (int i = 0; i < n; ++i) {
    com::ComPtr<IZelCounter> counter;
    // 7919 is prime, so the dates are a permutation of 0 .. n-1 days.
    com::Variant date(30000.0 + static_cast<double>((static_cast<long long>(i) * 7919) % n));
    channel->NewCounter(date, &counter);
  }
  com::ComPtr<IZelCounterCollection> list;
  channel->get_Counters(&list);
  const auto start = Clock::now();
  long calls = 0;
  for (int r = 0; r < rounds; ++r)
    for (LONG k = 0; k < n; ++k) {
      com::ComPtr<IZelCounter> counter;
      list->GetAt(com::Variant(k), &counter);
      benchmark::DoNotOptimize(counter.get());
      ++calls;
    }
  return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(calls);
}

void BM_CounterGetAt(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    small += SecondsPerCall(100, 100);
    large += SecondsPerCall(10000, 1);
  }
  state.counters["per_call_100_s"] = small / static_cast<double>(state.iterations());
  state.counters["per_call_10000_s"] = large / static_cast<double>(state.iterations());
  state.counters["counter_ratio"] = large / small;
}
BENCHMARK(BM_CounterGetAt)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
