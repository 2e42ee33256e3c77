// The building's deep copy (Clone) over a generated building of storeys
// of 20 spaces each (two external walls with a window, a wall shared with
// the next space, a slab floor, an occupancy number and a region per
// space; roofs on the top storey); ratios are reported as counters.
//   clone_ratio   Clone of 10 storeys / writing the building's element and
//                 reading it back in the same run (target: at most 1.0)
//   scale_ratio   Clone of 20 storeys / Clone of 10 storeys (target: at
//                 most 2.3)
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "CProject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;
using com::Bstr;
using com::ComPtr;
using com::Variant;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct House {
  ComPtr<IZelProject> project;
  ComPtr<IZelBuilding> building;
};

House MakeHouse(int storeys) {
  House h;
  if (FAILED(quadrel::CProject::CreateInstance(&h.project))) std::abort();
  h.project->NewBuilding(Bstr("Haus").get(), &h.building);
  ComPtr<IZelBuildingCfg> cfg;
  h.building->get_BuildingCfg(&cfg);
  ComPtr<IZelWallCfg> wall;
  cfg->NewWallCfg(Bstr("AW").get(), &wall);
  ComPtr<IZelWindowCfg> window;
  cfg->NewWindowCfg(Bstr("F").get(), &window);
  ComPtr<IZelSlabFloorCfg> floor;
  cfg->NewSlabFloorCfg(Bstr("B").get(), &floor);
  ComPtr<IZelRoofCfg> roof;
  cfg->NewRoofCfg(Bstr("D").get(), &roof);
  for (int s = 0; s < storeys; ++s) {
    ComPtr<IZelBuildingStorey> storey;
    h.building->NewBuildingStorey(Bstr("S" + std::to_string(s)).get(), Variant(s), &storey);
    ComPtr<IZelSpace> previous;
    for (int r = 0; r < 20; ++r) {
      ComPtr<IZelSpace> space;
      h.building->NewSpace(Bstr("R" + std::to_string(r)).get(), storey.get(), &space);
      for (int w = 0; w < 2; ++w) {
        ComPtr<IZelWall> outer;
        h.building->NewExternalWall(Bstr("W").get(), Bstr("AW").get(), space.get(), &outer);
        ComPtr<IZelWindow> opening;
        h.building->NewExternalWindow(Bstr("F").get(), Bstr("F").get(), space.get(),
                                      Variant(static_cast<IDispatch*>(outer.get())), &opening);
      }
      if (previous) {
        ComPtr<IZelWall> shared;
        h.building->NewAdjacentWall(Bstr("N").get(), Bstr("AW").get(), previous.get(), space.get(), &shared);
      }
      ComPtr<IZelSlabFloor> slab;
      h.building->NewExternalSlabFloor(Bstr("B").get(), Bstr("B").get(), space.get(), &slab);
      if (s == storeys - 1) {
        ComPtr<IZelRoof> top;
        h.building->NewRoof(Bstr("D").get(), Bstr("D").get(), space.get(), &top);
      }
      ComPtr<IZelOccupancyNumber> number;
      space->NewOccupancyNumber(Bstr("N").get(), &number);
      ComPtr<IZelRegion> region;
      space->NewRegion(Bstr("G").get(), nullptr, &region);
      previous = space;
    }
  }
  return h;
}

double CloneSeconds(House& h) {
  const auto t0 = Clock::now();
  quadrel::CBuilding* copy = quadrel::CBuilding::clone(*static_cast<quadrel::CBuilding*>(h.building.get()));
  const auto t1 = Clock::now();
  if (copy == nullptr) std::abort();
  com::detail::DefaultUnknown(copy)->Release();
  return Seconds(t0, t1);
}

void BM_CloneVsWriteRead(benchmark::State& state) {
  House ten = MakeHouse(10);
  House twenty = MakeHouse(20);
  double clone10 = 0, clone20 = 0, writeRead = 0;
  for (auto _ : state) {
    clone10 += CloneSeconds(ten);
    clone20 += CloneSeconds(twenty);
    const auto t0 = Clock::now();
    std::string text;
    zel::CXmlTreeBuilder writer(static_cast<quadrel::CBuilding*>(ten.building.get()), "1.0");
    if (!writer.WriteDataString(text, "BUILDING")) state.SkipWithError("write failed");
    quadrel::CBuilding* read = quadrel::NewHeld<quadrel::CBuilding>();
    read->set_Project(static_cast<quadrel::CProject*>(ten.project.get()));
    zel::CXmlTreeBuilder reader(read, "1.0");
    if (!reader.ReadDataString(text)) state.SkipWithError("read failed");
    com::detail::DefaultUnknown(read)->Release();
    writeRead += Seconds(t0, Clock::now());
  }
  state.counters["clone_ratio"] = clone10 / writeRead;
  state.counters["scale_ratio"] = clone20 / clone10;
}
BENCHMARK(BM_CloneVsWriteRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
