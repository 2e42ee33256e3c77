// What the Qt benchmarks share: the running thread's CPU time as a clock
// (the machine's other load does not enter the ratios) and a benchmark
// loop that times two steps per iteration and reports their ratio. Their
// main (QtBenchMain.cpp) makes the QApplication on the offscreen platform.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace hmbench {

struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadClock, duration>;
  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(duration(static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec));
  }
};

// Runs measured(flip) and baseline(flip) once per iteration (flip
// alternates 0 and 1) and sets the counter "ratio" = measured / baseline.
template <typename Measured, typename Baseline>
void PairedRatio(benchmark::State& state, Measured measured, Baseline baseline) {
  ThreadClock::duration measuredTime{}, baselineTime{};
  int flip = 0;
  for (auto _ : state) {
    flip ^= 1;
    const auto t0 = ThreadClock::now();
    measured(flip);
    const auto t1 = ThreadClock::now();
    baseline(flip);
    const auto t2 = ThreadClock::now();
    measuredTime += t1 - t0;
    baselineTime += t2 - t1;
  }
  state.counters["ratio"] = std::chrono::duration<double>(measuredTime).count() /
                            std::chrono::duration<double>(baselineTime).count();
}

}  // namespace hmbench
