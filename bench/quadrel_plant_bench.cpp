// Writing and reading n plant devices of rotating kinds in a building
// with spaces and energy sources, each with an additional attribute, a
// space link and (where the kind has them) a consumption relationship; the
// cost per device at 10,000 against that at 100 is reported as a counter.
//   plant_ratio   time per device at 10,000 / time per device at 100
//                 (target: at most 1.5)
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "CProject.h"
#include "CSpace.h"
#include "Devices.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;
using quadrel::CRootImpl;

struct Kind {
  const char* tag;
  CRootImpl* (*make)();
  void (*release)(CRootImpl*);
  void (*relate)(CRootImpl*, quadrel::CEnergySourceImpl*);
};
template <class T>
CRootImpl* Make() {
  return quadrel::NewHeld<T>();
}
template <class T>
void Release(CRootImpl* device) {
  quadrel::ReleaseItem<T>(device);
}
template <class T>
void Relate(CRootImpl* device, quadrel::CEnergySourceImpl* source) {
  if constexpr (quadrel::DeviceRow<T>::kRelationships)
    static_cast<T*>(device)->relationships()->push_back(quadrel::CEnergySourceConsumptionRelationship::make(source));
}
const Kind kKinds[] = {
    {"RADIATOR", &Make<quadrel::CRadiator>, &Release<quadrel::CRadiator>, &Relate<quadrel::CRadiator>},
    {"SOLIDFUELBOILER", &Make<quadrel::CSolidFuelBoiler>, &Release<quadrel::CSolidFuelBoiler>, &Relate<quadrel::CSolidFuelBoiler>},
    {"TUBE", &Make<quadrel::CTube>, &Release<quadrel::CTube>, &Relate<quadrel::CTube>},
    {"HALLHEATING", &Make<quadrel::CHallHeating>, &Release<quadrel::CHallHeating>, &Relate<quadrel::CHallHeating>},
    {"STORAGEDEVICE", &Make<quadrel::CStorageDevice>, &Release<quadrel::CStorageDevice>, &Relate<quadrel::CStorageDevice>},
    {"HEATPUMP", &Make<quadrel::CHeatPump>, &Release<quadrel::CHeatPump>, &Relate<quadrel::CHeatPump>},
};

// The devices of a system (owned by the building): made by their tag when
// read, released at the end.
class Devices : public CRootImpl {
 public:
  explicit Devices(CRootImpl* building) { set_Owner(building); }
  ~Devices() override {
    for (auto& [kind, device] : items) kind->release(device);
  }
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    const std::string& tag = getString(event);
    for (const Kind& kind : kKinds) {
      if (tag != kind.tag) continue;
      CRootImpl* device = kind.make();
      dynamic_cast<quadrel::CDistributionFlowElementImpl&>(*device).setParentSystem(this);
      device->readIdAttribute(event);
      items.emplace_back(&kind, device);
      return device;
    }
    return zel::gSwallowTagSet;
  }
  std::vector<std::pair<const Kind*, CRootImpl*>> items;
};

// Seconds per device for writing n devices and reading them back.
double SecondsPerDevice(int n) {
  com::ComPtr<IZelProject> project;
  quadrel::CProject::CreateInstance(&project);
  com::ComPtr<IZelBuilding> building;
  project->NewBuilding(com::Bstr("B").get(), &building);
  auto* b = static_cast<quadrel::CBuilding*>(building.get());
  std::vector<quadrel::CEnergySourceImpl*> sources;
  for (int i = 0; i < 5; ++i) sources.push_back(b->site()->newEnergySource("E" + std::to_string(i)));
  std::vector<quadrel::CSpace*> spaces;
  for (int i = 0; i < 20; ++i) {
    com::ComObject<quadrel::CSpace>* space = nullptr;
    quadrel::CreateHeld(&space);  // the building's list holds this reference
    space->set_Parent(b);
    b->spaces()->push_back(space);
    spaces.push_back(space);
  }
  Devices source(b);
  for (int i = 0; i < n; ++i) {
    const Kind& kind = kKinds[i % std::size(kKinds)];
    CRootImpl* device = kind.make();
    auto& element = dynamic_cast<quadrel::CDistributionFlowElementImpl&>(*device);
    element.setParentSystem(&source);
    element.set_Space(spaces[static_cast<std::size_t>(i) % spaces.size()]);
    kind.relate(device, sources[static_cast<std::size_t>(i) % sources.size()]);
    if (auto* list = dynamic_cast<quadrel::CParameterCollection*>(device->get_AdditionalAttributes()))
      list->newParameter("Hersteller", nullptr);
    source.items.emplace_back(&kind, device);
  }
  const auto start = Clock::now();
  std::ostringstream out;
  out << "<?xml version='1.0' encoding='UTF-8'?>\n<HEATINGSYSTEM>\n";
  for (auto& [kind, device] : source.items) device->streamElement(out, kind->tag, 1);
  out << "</HEATINGSYSTEM>\n";
  Devices back(b);
  zel::CXmlTreeBuilder builder(&back, "1.0");
  builder.ReadDataString(out.str());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(back.items.size());
  return seconds / n;
}

void BM_WriteAndReadDevices(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) small += SecondsPerDevice(100) / 20;
    large += SecondsPerDevice(10000);
  }
  state.counters["per_device_100_s"] = small / static_cast<double>(state.iterations());
  state.counters["per_device_10000_s"] = large / static_cast<double>(state.iterations());
  state.counters["plant_ratio"] = large / small;
}
BENCHMARK(BM_WriteAndReadDevices)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
