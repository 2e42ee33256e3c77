// Catalogue server benchmarks; ratios are reported as counters.
//   open_ratio     Open of a part file with 10,000 entries (each with its
//                  Default flag and a nested collection) / a bare expat
//                  parse of the same file with empty callbacks (target: at
//                  most 3)
//   long_token_ratio  reading a part file whose one entry has a 40 MB NAME
//                  attribute through the file reader / reading the same
//                  bytes from memory (target: at most 2; the file reader
//                  grows its chunks while the token stays open)
//   lookup_growth  GetWithName in a catalogue of 10,000 entries / the same
//                  in one of 100 entries (target: about 1, no growth with
//                  the size; what remains is the larger table's cache misses)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BareExpat.h"
#include "catalogues/CatalogueFamilies.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using namespace presetto;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Names of one length, so that lookups differ only by the catalogue's size.
std::string EntryName(int i) {
  std::string digits = std::to_string(i);
  return "Manufacturer " + std::string(6 - digits.size(), '0') + digits;
}

std::string MakePartFile(int entries) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/presetto_bench_" +
                          std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/MBusManufacturers.cfg";
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>\n<MBUSMANUFACTURERS>\n";
  for (int i = 0; i < entries; ++i)
    out << "\t<MBUSMANUFACTURER NAME=\"" << EntryName(i) << "\">\n\t\t<DEFAULT>" << (i % 2)
        << "</DEFAULT>\n\t\t<MBUSDEVICES>\n\t\t</MBUSDEVICES>\n\t</MBUSMANUFACTURER>\n";
  out << "</MBUSMANUFACTURERS>\n";
  return path;
}

void BM_OpenVsBareExpat(benchmark::State& state) {
  const int entries = 10000;
  const std::string path = MakePartFile(entries);
  Owned<CMBusManufacturerCollection> collection;
  if (FAILED(collection.Create())) state.SkipWithError("no collection");
  VARIANT reset, opened;
  SetFlag(&reset, true);
  double ours = 0, base = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!bench::BareExpatParse(path)) state.SkipWithError("bare expat failed");
    const auto t1 = Clock::now();
    collection->CZelCollectionImpl::Open(path, reset, &opened);
    const auto t2 = Clock::now();
    if (!FlagIsTrue(&opened) || collection->Count() != entries) state.SkipWithError("read failed");
    base += Seconds(t0, t1);
    ours += Seconds(t1, t2);
  }
  collection->RemoveAll();
  state.counters["open_ratio"] = ours / base;
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_OpenVsBareExpat)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LongAttributeFileVsMemory(benchmark::State& state) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/presetto_bench_long_" +
                          std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/MBusManufacturers.cfg";
  const std::string text = "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>\n"
                           "<MBUSMANUFACTURERS>\n\t<MBUSMANUFACTURER NAME=\"" +
                           std::string(40u << 20, 'n') +
                           "\">\n\t</MBUSMANUFACTURER>\n</MBUSMANUFACTURERS>\n";
  std::ofstream(path, std::ios::binary) << text;
  Owned<CMBusManufacturerCollection> collection;
  if (FAILED(collection.Create())) state.SkipWithError("no collection");
  double fromFile = 0, fromMemory = 0;
  for (auto _ : state) {
    zel::CXmlTreeBuilder builder(collection.get(), "1.0");
    const auto t0 = Clock::now();
    const bool memoryOk = builder.ReadDataString(text);
    const auto t1 = Clock::now();
    collection->RemoveAll();
    const auto t2 = Clock::now();
    const bool fileOk = builder.ReadDataFile(path);
    const auto t3 = Clock::now();
    if (!memoryOk || !fileOk || collection->Count() != 1) state.SkipWithError("read failed");
    collection->RemoveAll();
    fromMemory += Seconds(t0, t1);
    fromFile += Seconds(t2, t3);
  }
  state.counters["long_token_ratio"] = fromFile / fromMemory;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LongAttributeFileVsMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GetWithNameGrowth(benchmark::State& state) {
  Owned<CMBusManufacturerCollection> small, large;
  if (FAILED(small.Create()) || FAILED(large.Create())) state.SkipWithError("no collection");
  for (int i = 0; i < 100; ++i) small->CreateItem(EntryName(i), false);
  for (int i = 0; i < 10000; ++i) large->CreateItem(EntryName(i), false);
  std::vector<com::Bstr> smallNames, largeNames;
  for (int i = 0; i < 100; ++i) smallNames.emplace_back(EntryName(i));
  for (int i = 0; i < 10000; i += 100) largeNames.emplace_back(EntryName(i + 57));
  double inSmall = 0, inLarge = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const com::Bstr& name : smallNames) {
      IZelMBusManufacturer* entry = nullptr;
      if (small->GetWithName(name, &entry) != S_OK) state.SkipWithError("not found");
      entry->Release();
    }
    const auto t1 = Clock::now();
    for (const com::Bstr& name : largeNames) {
      IZelMBusManufacturer* entry = nullptr;
      if (large->GetWithName(name, &entry) != S_OK) state.SkipWithError("not found");
      entry->Release();
    }
    const auto t2 = Clock::now();
    inSmall += Seconds(t0, t1);
    inLarge += Seconds(t1, t2);
  }
  state.counters["lookup_growth"] = inLarge / inSmall;
}
BENCHMARK(BM_GetWithNameGrowth)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
