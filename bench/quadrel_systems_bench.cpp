// Copying a heating system into another building: n devices of rotating
// kinds (every sixth a heat pump linked to an exchanger) and a thermal
// model with one device model per benefit or distribution device; the
// copy re-links pumps and device models through its id map. The cost per
// device at 10,000 against that at 100 is reported as a counter.
//   systems_ratio   time per device at 10,000 / time per device at 100
//                   (target: at most 1.5)
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "CBuilding.h"
#include "CHeatingSystem.h"
#include "CProject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"

namespace {

using Clock = std::chrono::steady_clock;

com::ComPtr<IZelBuilding> NewBuilding(com::ComPtr<IZelProject>& project) {
  quadrel::CProject::CreateInstance(&project);
  com::ComPtr<IZelBuilding> building;
  project->NewBuilding(com::Bstr("B").get(), &building);
  return building;
}

// Seconds per device for copying a system of n devices and n device models.
double SecondsPerDevice(int n) {
  com::ComPtr<IZelProject> project, otherProject;
  com::ComPtr<IZelBuilding> building = NewBuilding(project);
  com::ComPtr<IZelBuilding> target = NewBuilding(otherProject);
  com::ComPtr<IZelHeatingSystem> heating;
  building->NewHeatingSystem(com::Bstr("H").get(), &heating);
  com::ComPtr<IZelHeatingSystemThermalModel> model;
  heating->NewHeatingSystemThermalModel(com::Bstr("M").get(), &model);
  const com::Bstr name("D");
  com::ComPtr<IZelHeatExchanger> exchanger;
  for (int i = 0; i < n; ++i) {
    switch (i % 6) {
      case 0: {
        com::ComPtr<IZelRadiator> d;
        heating->NewRadiator(name.get(), nullptr, &d);
        com::ComPtr<IZelHeatBenefitTransferDeviceThermalModel> m;
        model->NewHeatBenefitTransferDeviceThermalModel(name.get(), d.get(), &m);
        break;
      }
      case 1: {
        com::ComPtr<IZelTube> d;
        heating->NewTube(name.get(), nullptr, &d);
        com::ComPtr<IZelHeatDistributionDeviceThermalModel> m;
        model->NewHeatDistributionDeviceThermalModel(name.get(), d.get(), &m);
        break;
      }
      case 2:
        exchanger.reset();
        heating->NewHeatExchanger(name.get(), nullptr, &exchanger);
        break;
      case 3: {
        com::ComPtr<IZelHeatPump> d;
        heating->NewHeatPump(name.get(), nullptr, &d);
        VARIANT added;
        VariantInit(&added);
        d->AddHeatExchanger(exchanger.get(), &added);
        break;
      }
      case 4: {
        com::ComPtr<IZelUnderfloorHeating> d;
        heating->NewUnderfloorHeating(name.get(), nullptr, &d);
        com::ComPtr<IZelHeatBenefitTransferDeviceThermalModel> m;
        model->NewHeatBenefitTransferDeviceThermalModel(name.get(), d.get(), &m);
        break;
      }
      default: {
        com::ComPtr<IZelStorageDevice> d;
        heating->NewHeatStorageDevice(name.get(), nullptr, &d);
        break;
      }
    }
  }
  auto* source = static_cast<quadrel::CHeatingSystem*>(heating.get());
  const auto start = Clock::now();
  quadrel::CHeatingSystem* copy = quadrel::CHeatingSystem::clone(*source, static_cast<quadrel::CBuilding*>(target.get()));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(copy);
  if (copy != nullptr) static_cast<IZelHeatingSystem*>(copy)->Release();
  return seconds / n;
}

void BM_CopyHeatingSystem(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) small += SecondsPerDevice(100) / 20;
    large += SecondsPerDevice(10000);
  }
  state.counters["per_device_100_s"] = small / static_cast<double>(state.iterations());
  state.counters["per_device_10000_s"] = large / static_cast<double>(state.iterations());
  state.counters["systems_ratio"] = large / small;
}
BENCHMARK(BM_CopyHeatingSystem)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
