// Reading 10,000 energy-source consumption relationship elements against a
// site of 1,000 energy sources, against the same with 10 sources; the
// ratio of the times per element is reported as a counter.
//   site_ratio   time per element at 1,000 sources / at 10 sources
//                (target: at most 2)
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "CProject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;

// A consumer that reads its relationships and nothing else.
class Consumer : public quadrel::CRootImpl, public quadrel::CConsumptionRelationships<Consumer> {
 public:
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (isRelationshipTag(getString(event))) return readRelationship(event);
    return CRootImpl::startElement(event);
  }
};

constexpr int kElements = 10000;

double SecondsPerElement(int sources) {
  com::ComPtr<IZelProject> project;
  quadrel::CProject::CreateInstance(&project);
  com::ComPtr<IZelBuilding> building;
  project->NewBuilding(com::Bstr("B").get(), &building);
  auto* b = static_cast<quadrel::CBuilding*>(building.get());
  std::vector<std::string> ids;
  for (int i = 0; i < sources; ++i)
    ids.push_back(b->site()->newEnergySource("E" + std::to_string(i))->get_GlobalId().get());
  std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n<X>";
  for (int i = 0; i < kElements; ++i)
    text += "<ENERGYSOURCECONSUMPTIONRELATIONSHIP REFERENCE=\"" + ids[static_cast<std::size_t>(i % sources)] +
            "\" CHANNELID=\"\" SINGLEVALUE=\"1.5\" TYPE=\"\"></ENERGYSOURCECONSUMPTIONRELATIONSHIP>";
  text += "</X>";
  Consumer consumer;
  consumer.createRelationships();
  consumer.set_Owner(b);
  const auto start = Clock::now();
  zel::CXmlTreeBuilder builder(&consumer, "1.0");
  builder.ReadDataString(text);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(consumer.relationships()->size());
  consumer.releaseRelationships();
  return seconds / kElements;
}

void BM_ReadRelationships(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    small += SecondsPerElement(10);
    large += SecondsPerElement(1000);
  }
  state.counters["per_element_10_s"] = small / static_cast<double>(state.iterations());
  state.counters["per_element_1000_s"] = large / static_cast<double>(state.iterations());
  state.counters["site_ratio"] = large / small;
}
BENCHMARK(BM_ReadRelationships)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
