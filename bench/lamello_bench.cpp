// Wall diagram computation.
//
// BM_CornerReuse: a corner calculation of a 300 mm wall on a fresh grid
// (build and relaxation; the fields settled in the process before are
// forgotten first) against a second one with unchanged input, which
// reuses the grid and its solution. Counter "ratio" = second / first
// (target: at most 1/50 = 0.02).
//
// BM_CornerConverged/300 and /500: a fresh corner relaxation of a 300 mm
// wall (52 rows) and a 500 mm wall, run until the largest change of a sweep
// is below 1e-4 K, beside a run of the same grid under the former stop
// rule (plain Gauss-Seidel sweeps until the sum of the changes of a sweep
// differs from the one before by less than 0.025, which stops while the
// field still drifts). Counters: sweeps and ms of each, the corner
// temperature each reads (tc, tc_old), and "ratio" = ms / ms_old.
//
// BM_Glaser30Layers: the whole Glaser check (both periods and the verdict)
// of a 30-layer wall per call, beside a plain loop that sums the thermal
// and diffusion resistances of the same layers. Counter "ratio" = check /
// loop, with both times per call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "lamello/CCornerCalculation.h"
#include "lamello/CDIN4108.h"
#include "lamello/CDrawing.h"

namespace {

using Clock = std::chrono::steady_clock;
using lamello::CDrawing;
using lamello::CLayerRecord;

void FillWall(CDrawing& wall, int thickness = 300) {
  wall.SetSize(3);
  const double d300[] = {100, 100, 100}, d500[] = {20, 300, 180};
  const double* d = thickness == 500 ? d500 : d300;
  const double lambda[] = {0.7, 0.5, 0.04}, mue[] = {10, 10, 1};
  for (int i = 0; i < 3; ++i) {
    CLayerRecord& r = wall.layers[i + 1];
    r.d = d[i];
    r.lambda = lambda[i];
    r.mue1 = r.mue2 = mue[i];
  }
  wall.Ri = 0.25;
  wall.Ra = 0.04;
}

void BM_CornerReuse(benchmark::State& state) {
  Clock::duration fresh{}, reused{};
  double sum = 0;
  for (auto _ : state) {
    CDrawing::ForgetSettledCorners();
    CDrawing wall;
    FillWall(wall);
    wall.calculate();
    const auto t0 = Clock::now();
    wall.CalculateCorner();
    const auto t1 = Clock::now();
    wall.CalculateCorner();
    const auto t2 = Clock::now();
    fresh += t1 - t0;
    reused += t2 - t1;
    sum += wall.GetCornerTemperature();
  }
  benchmark::DoNotOptimize(sum);
  const double n = static_cast<double>(state.iterations());
  const double first = std::chrono::duration<double, std::micro>(fresh).count() / n;
  const double second = std::chrono::duration<double, std::micro>(reused).count() / n;
  state.counters["first_us"] = first;
  state.counters["second_us"] = second;
  state.counters["ratio"] = first > 0 ? second / first : 0;
}
BENCHMARK(BM_CornerReuse)->Unit(benchmark::kMillisecond);

void BM_CornerConverged(benchmark::State& state) {
  CDrawing wall;
  FillWall(wall, static_cast<int>(state.range(0)));
  wall.calculate();
  Clock::duration fresh{}, old{};
  int sweeps = 0, oldSweeps = 0, rows = 0;
  double tc = 0, tcOld = 0;
  for (auto _ : state) {
    {
      const auto t0 = Clock::now();
      lamello::CCornerCalculation corner;
      corner.SetLayers(wall.layers);
      int v = 0;
      corner.Build_FiniteElement_Model(v);
      while (v > 0 && corner.SweepCount() < CDrawing::kMaxSweeps) v = corner.Sweep();
      fresh += Clock::now() - t0;
      sweeps = corner.SweepCount();
      rows = corner.M();
      tc = corner.Nodes()[corner.CornerNode()].T;
    }
    {
      const auto t0 = Clock::now();
      lamello::CCornerCalculation corner;
      corner.SetLayers(wall.layers);
      int v = 0;
      corner.Build_FiniteElement_Model(v);
      corner.SetRelaxation(1);
      double S0 = 0;
      while (corner.SweepCount() < CDrawing::kMaxSweeps) {
        corner.Sweep();
        const double S = corner.LastChangeSum();
        const double value = 70 * std::log(std::fabs(S0 - S) / 0.025) + 1;
        S0 = S;
        if (!(value >= 1)) break;
      }
      old += Clock::now() - t0;
      oldSweeps = corner.SweepCount();
      tcOld = corner.Nodes()[corner.CornerNode()].T;
    }
  }
  const double n = static_cast<double>(state.iterations());
  const double ms = std::chrono::duration<double, std::milli>(fresh).count() / n;
  const double msOld = std::chrono::duration<double, std::milli>(old).count() / n;
  state.counters["rows"] = rows;
  state.counters["sweeps"] = sweeps;
  state.counters["ms"] = ms;
  state.counters["sweeps_old"] = oldSweeps;
  state.counters["ms_old"] = msOld;
  state.counters["tc"] = tc;
  state.counters["tc_old"] = tcOld;
  state.counters["ratio"] = msOld > 0 ? ms / msOld : 0;
}
BENCHMARK(BM_CornerConverged)->Arg(300)->Arg(500)->Unit(benchmark::kMillisecond);

std::vector<CLayerRecord> ThirtyLayers() {
  CDrawing wall;
  wall.SetSize(30);
  for (int i = 1; i <= 30; ++i) {
    CLayerRecord& r = wall.layers[i];
    r.d = 10 + i;
    r.lambda = (i % 3 == 0) ? 0.04 : 0.8;
    r.mue1 = r.mue2 = (i % 3 == 0) ? 1 : 20;
  }
  return wall.layers;
}

void BM_Glaser30Layers(benchmark::State& state) {
  const std::vector<CLayerRecord> layers = ThirtyLayers();
  constexpr int kBatch = 20;
  Clock::duration check{}, loop{};
  double sum = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int k = 0; k < kBatch; ++k) {
      lamello::CDIN4108 glaser;
      glaser.SetLayers(layers, 1);
      glaser.SetRa(0.04);
      glaser.SetRi(0.25);
      glaser.SetClima(-10, 80, 20, 50, 1440);
      glaser.CalculateDewPeriod();
      glaser.SetClima(12, 70, 12, 70, 2160);
      glaser.CalculateEvaporationPeriod();
      sum += glaser.SumOfCondensate() + glaser.Evaporated();
    }
    const auto t1 = Clock::now();
    for (int k = 0; k < kBatch; ++k) {
      double R = 0, Z = 0;
      for (const CLayerRecord& r : layers) {
        if (r.lambda > 0) R += r.d * 0.001 / r.lambda;
        Z += r.mue1 * r.d * 0.001 * 1.5e6;
      }
      benchmark::DoNotOptimize(R);
      benchmark::DoNotOptimize(Z);
      sum += R + Z;
    }
    const auto t2 = Clock::now();
    check += t1 - t0;
    loop += t2 - t1;
  }
  benchmark::DoNotOptimize(sum);
  const double calls = static_cast<double>(state.iterations()) * kBatch;
  const double checkNs = std::chrono::duration<double, std::nano>(check).count() / calls;
  const double loopNs = std::chrono::duration<double, std::nano>(loop).count() / calls;
  state.counters["check_ns"] = checkNs;
  state.counters["loop_ns"] = loopNs;
  state.counters["ratio"] = loopNs > 0 ? checkNs / loopNs : 0;
}
BENCHMARK(BM_Glaser30Layers);

}  // namespace

BENCHMARK_MAIN();
