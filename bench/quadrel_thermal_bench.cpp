// CalcAV of a thermal model with 1,000 heated zones of 10 spaces each
// (every space with four external walls, a roof and a wall to its
// neighbour), against the same with 100 zones; the ratio of the times per
// zone is reported as a counter.
//   thermal_ratio   time per zone at 1,000 zones / at 100 zones
//                   (target: at most 2)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "CProject.h"
#include "CSystems.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"

namespace {

using Clock = std::chrono::steady_clock;
using com::Bstr;
using com::ComPtr;
using com::Variant;

// The same at both sizes, so 100 zones hold 1,000 spaces and 1,000 zones hold 10,000, and the
// times per zone stay comparable.
constexpr int kSpacesPerZone = 10;

// The constructor makes the whole building, outside the timed calls; the members then keep the
// project, the building and the thermal model referenced while the measurements run.
struct Model {
  ComPtr<IZelProject> project;
  ComPtr<IZelBuilding> building;
  ComPtr<IZelThermalModel> model;

  explicit Model(int zones) {
    quadrel::CProject::CreateInstance(&project);
    project->NewBuilding(Bstr("B").get(), &building);
    ComPtr<IZelBuildingCfg> cfg;
    building->get_BuildingCfg(&cfg);
    ComPtr<IZelWallCfg> wallCfg;
    // The walls and roofs made further down pass these same names, "W1" and "D1", so a renaming
    // has to be made in both places.
    cfg->NewWallCfg(Bstr("W1").get(), &wallCfg);
    ComPtr<IZelRoofCfg> roofCfg;
    cfg->NewRoofCfg(Bstr("D1").get(), &roofCfg);
    ComPtr<IZelBuildingStorey> storey;
    building->NewBuildingStorey(Bstr("EG").get(), Variant(LONG(0)), &storey);
    building->NewThermalModel(Bstr("M").get(), &model);
    // The last space made, kept across zones, so that the adjacent walls form one chain through
    // the building: 100 zones have 1,000 spaces and 999 such walls, 99 of which join the last
    // space of one zone to the first of the next.
    ComPtr<IZelSpace> previous;
    for (int z = 0; z < zones; ++z) {
      ComPtr<IZelThermalZone> zone;
      model->NewThermalZone(Bstr("Z").get(), &zone);
      ComPtr<IZelThermalZoneUseCase> useCase;
      zone->get_ThermalZoneUseCase(&useCase);
      ComPtr<IZelDataSourceSet> dryBulb;
      useCase->get_DryBulbTemperature(&dryBulb);
      dryBulb->put_ChannelId(Bstr("c").get());
      for (int s = 0; s < kSpacesPerZone; ++s) {
        ComPtr<IZelSpace> space;
        const HRESULT hs = building->NewSpace(Bstr("S").get(), storey.get(), &space);
        if (FAILED(hs)) std::fprintf(stderr, "NewSpace: %08x\n", static_cast<unsigned>(hs));
        space->put_TotalVolume(Variant(50.0));
        for (int w = 0; w < 4; ++w) {
          ComPtr<IZelWall> wall;
          const HRESULT h = building->NewExternalWall(Bstr("AW").get(), Bstr("W1").get(), space.get(), &wall);
          // A wall that could not be made is reported and left out while the building goes on, so
          // after such a message the timings stand for a smaller model.
          if (FAILED(h)) std::fprintf(stderr, "NewExternalWall: %08x\n", static_cast<unsigned>(h));
          if (wall) wall->put_AreaQuantity(Variant(10.0));
        }
        ComPtr<IZelRoof> roof;
        building->NewRoof(Bstr("D").get(), Bstr("D1").get(), space.get(), &roof);
        roof->put_AreaQuantity(Variant(20.0));
        // Empty just for the very first space, which has no neighbour to share a wall with.
        if (previous) {
          ComPtr<IZelWall> wall;
          const HRESULT h =
              building->NewAdjacentWall(Bstr("IW").get(), Bstr("W1").get(), previous.get(), space.get(), &wall);
          if (FAILED(h)) std::fprintf(stderr, "NewAdjacentWall: %08x\n", static_cast<unsigned>(h));
          if (wall) wall->put_AreaQuantity(Variant(12.0));
        }
        VARIANT ok;
        VariantInit(&ok);
        zone->AddSpace(space.get(), &ok);
        // Has to come after the adjacent wall is made; set earlier, it would join the space to
        // itself.
        previous = space;
      }
    }
  }
};

// Times one CalcAV call. zones is used as the divisor alone, so it must be the count m was built
// with: 0.5 s over 1,000 zones gives 0.0005.
double SecondsPerZone(Model& m, int zones) {
  VARIANT av;
  VariantInit(&av);
  const auto start = Clock::now();
  m.model->CalcAV(&av);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(av.dblVal);
  return seconds / zones;
}

void BM_CalcAV(benchmark::State& state) {
  // Both models are made once, before the loop, and used again in every iteration, so making them
  // enters neither the sums nor the benchmark's own time.
  Model small(100);
  Model large(1000);
  double perSmall = 0, perLarge = 0;
  for (auto _ : state) {
    // The two sizes take turns within an iteration, so a slow drift in the machine's speed falls
    // on both sums.
    perSmall += SecondsPerZone(small, 100);
    perLarge += SecondsPerZone(large, 1000);
  }
  state.counters["per_zone_100_s"] = perSmall / static_cast<double>(state.iterations());
  state.counters["per_zone_1000_s"] = perLarge / static_cast<double>(state.iterations());
  // Both sums cover the same number of iterations, so they divide directly: 0.005 and 0.006 give
  // 1.2.
  state.counters["thermal_ratio"] = perLarge / perSmall;
}
// The fixed count also keeps the library from calling BM_CalcAV again with growing counts, which
// would build both models each time.
BENCHMARK(BM_CalcAV)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
