// Updater benchmarks; ratios are reported as counters.
//   compress_ratio  CompressToFrames of a 50 MB file / compress2 over the
//                   same 16392-byte blocks in memory (target: at most 1.5)
//   check_ratio     CheckCRC32on of its transfer file / uncompress and crc32
//                   over the same frames in memory (target: at most 1.5)
//   config_ratio    ReadSetupFile of a configuration with 10,000 entries /
//                   a bare expat parse of the same entries (target: at most 3)
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BareExpat.h"
#include "config/SetupRecord.h"
#include "transfer/ZFrameFile.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::string TempDir(const char* what) {
  const std::string dir = fs::temp_directory_path().string() + "/freshet_bench_" + what + "_" +
                          std::to_string(getpid());
  fs::create_directories(dir);
  return dir;
}

// 50 MB of text-like bytes (compressible as program files are).
std::string Content() {
  std::string s(50u << 20, '\0');
  std::mt19937 gen(11);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<char>((gen() % 4 == 0) ? 'a' + gen() % 26 : " etaoinshrd"[i % 11]);
  return s;
}

void BM_TransferVsZlib(benchmark::State& state) {
  const std::string dir = TempDir("transfer");
  const std::string content = Content();
  std::ofstream(dir + "/plain", std::ios::binary) << content;
  std::vector<unsigned char> packed(freshet::kFrameLimit), raw(freshet::kFrameLimit);
  double ours = 0, base = 0, oursCheck = 0, baseCheck = 0;
  for (auto _ : state) {
    // zlib over the blocks in memory: compress, then uncompress and crc32.
    std::vector<std::vector<unsigned char>> frames;
    const auto t0 = Clock::now();
    for (std::size_t at = 0; at < content.size(); at += freshet::kFrameBlock) {
      const std::size_t n = std::min(freshet::kFrameBlock, content.size() - at);
      uLongf len = packed.size();
      compress2(packed.data(), &len, reinterpret_cast<const Bytef*>(content.data() + at), n, -1);
      frames.emplace_back(packed.begin(), packed.begin() + static_cast<long>(len));
    }
    const auto t1 = Clock::now();
    uLong crc = 0;
    for (const auto& f : frames) {
      uLongf len = raw.size();
      uncompress(raw.data(), &len, f.data(), f.size());
      crc = crc32(crc, raw.data(), static_cast<uInt>(len));
    }
    const auto t2 = Clock::now();
    std::uint64_t rawCount = 0, packedCount = 0;
    std::uint32_t ourCrc = 0, checked = 0;
    if (!freshet::CompressToFrames(dir + "/plain", dir + "/plain.z", rawCount, packedCount, ourCrc))
      state.SkipWithError("compress failed");
    const auto t3 = Clock::now();
    if (!freshet::CheckCRC32on(dir + "/plain.z", checked) || checked != crc)
      state.SkipWithError("check failed");
    const auto t4 = Clock::now();
    base += Seconds(t0, t1);
    baseCheck += Seconds(t1, t2);
    ours += Seconds(t2, t3);
    oursCheck += Seconds(t3, t4);
  }
  state.counters["compress_ratio"] = ours / base;
  state.counters["check_ratio"] = oursCheck / baseCheck;
  fs::remove_all(dir);
}
BENCHMARK(BM_TransferVsZlib)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConfigVsBareExpat(benchmark::State& state) {
  const std::string dir = TempDir("config");
  freshet::CSetupRecord record;
  record.SetAppName("Merulin");
  for (int i = 0; i < 10000; ++i) {
    freshet::CFileRecord& f = record.GetFiles().AddNew();
    f.SetPath("\\bin\\sub" + std::to_string(i % 40) + "\\file" + std::to_string(i) + ".so");
    f.SetCrc("1a2b3c" + std::to_string(i));
    f.SetFileSize(i * 13);
  }
  const std::string path = dir + "/Freshet.cfg";
  freshet::WriteSetupFile(record, path);
  // The baseline reads the same elements behind an XML declaration (expat
  // knows no document type line with two texts after SYSTEM).
  std::string text = freshet::SetupText(record);
  text.replace(0, text.find('\n') + 1, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n");
  std::ofstream(dir + "/bare.xml", std::ios::binary) << text;
  double ours = 0, base = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!bench::BareExpatParse(dir + "/bare.xml")) state.SkipWithError("bare expat failed");
    const auto t1 = Clock::now();
    freshet::CSetupRecord read;
    if (!freshet::ReadSetupFile(read, path) || read.GetFiles().GetCount() != 10000)
      state.SkipWithError("read failed");
    const auto t2 = Clock::now();
    base += Seconds(t0, t1);
    ours += Seconds(t1, t2);
  }
  state.counters["config_ratio"] = ours / base;
  fs::remove_all(dir);
}
BENCHMARK(BM_ConfigVsBareExpat)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
