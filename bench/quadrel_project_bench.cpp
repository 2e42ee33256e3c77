// Project file benchmarks over a project of about 50 MB made through the
// model (buildings with configuration parameters and additional
// attributes, team members, datasource infos with channel infos); ratios
// are reported as counters.
//   open_ratio         Open of the file / a bare expat parse of it (target:
//                      at most 3)
//   save_ratio         Save / one ofstream write of the same bytes with
//                      fsync and rename (target: at most 3)
//   save_ratio_nosync  the same against the write without fsync
//   open_memory        growth of a forked child's peak resident memory
//                      while it opens the file / the file size (target:
//                      below 10)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BareExpat.h"
#include "CProject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"

namespace {

using Clock = std::chrono::steady_clock;
using com::Bstr;
using com::ComPtr;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The benchmark's folder, removed when the program ends.
struct Folder {
  std::string path =
      std::filesystem::temp_directory_path().string() + "/quadrel_bench_" + std::to_string(getpid());
  const pid_t owner = getpid();
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() {
    std::error_code ignored;
    if (getpid() == owner) std::filesystem::remove_all(path, ignored);
  }
};

std::string Dir() {
  static const Folder folder;
  return folder.path;
}

ComPtr<IZelProject> NewProject() {
  ComPtr<IZelProject> p;
  if (FAILED(quadrel::CProject::CreateInstance(&p))) std::abort();
  return p;
}

// About 50 MB: 1,600 buildings with 20 configuration parameters and 80
// additional attributes each, and a datasource info with 10 channel infos
// per building.
ComPtr<IZelProject> MakeProject() {
  ComPtr<IZelProject> p = NewProject();
  for (int b = 0; b < 1600; ++b) {
    ComPtr<IZelBuilding> building;
    p->NewBuilding(Bstr("Gebäude " + std::to_string(b)).get(), &building);
    auto* impl = static_cast<quadrel::CBuilding*>(building.get());
    for (int i = 0; i < 20; ++i) {
      quadrel::CParameter* c = impl->configParameters()->newParameter("P" + std::to_string(i), nullptr);
      c->m_Value = std::to_string(i * 0.125);
      c->m_Type = "REAL";
    }
    for (int i = 0; i < 80; ++i) {
      ComPtr<IZelParameter> a;
      building->NewAdditionalAttribute(Bstr("Attribut " + std::to_string(i)).get(), &a);
      a->put_Value(Bstr("Wert <" + std::to_string(b * 100 + i) + ">").get());
      a->put_Type(Bstr("STRING").get());
    }
    ComPtr<IZelDatasourceinfo> info;
    p->NewDatasourceinfo(Bstr("Daten " + std::to_string(b)).get(), building.get(), &info);
    for (int c = 0; c < 10; ++c) {
      ComPtr<IZelChannelinfo> channel;
      info->NewChannelinfo(Bstr("Kanal " + std::to_string(c)).get(), &channel);
    }
  }
  return p;
}

// The file is made by a forked child, so that the benchmark process's own
// heap does not grow by the project it measures.
const std::string& ProjectFile() {
  static const std::string path = [] {
    const std::string file = Dir() + "/gross.vep";
    const pid_t child = ::fork();
    if (child == 0) {
      ComPtr<IZelProject> p = MakeProject();
      VARIANT saved;
      const bool ok = p->Save(Bstr(file).get(), &saved) == S_OK && saved.boolVal != VARIANT_FALSE;
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    return file;
  }();
  return path;
}

double FileMegabytes() { return static_cast<double>(std::filesystem::file_size(ProjectFile())) / 1e6; }

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

// A forked child resets its peak, opens the file and reports the growth of
// its peak resident memory in KiB through its pipe.
void BM_OpenMemory(benchmark::State& state) {
  const std::string& file = ProjectFile();
  double growth = 0;
  for (auto _ : state) {
    ::malloc_trim(0);
    int fds[2];
    if (::pipe(fds) != 0) state.SkipWithError("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      { std::ofstream("/proc/self/clear_refs") << "5"; }
      const long before = StatusKb("VmRSS:");
      ComPtr<IZelProject> p = NewProject();
      VARIANT opened;
      p->Open(Bstr(file).get(), &opened);
      long kb = StatusKb("VmHWM:") - before;
      if (opened.boolVal == VARIANT_FALSE) kb = -1;
      (void)!::write(fds[1], &kb, sizeof kb);
      ::_exit(0);
    }
    ::close(fds[1]);
    long kb = -1;
    (void)!::read(fds[0], &kb, sizeof kb);
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    if (kb < 0) state.SkipWithError("child failed");
    growth = static_cast<double>(kb) * 1024.0 / 1e6;
  }
  state.counters["open_memory"] = growth / FileMegabytes();
}
BENCHMARK(BM_OpenMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenVsBareExpat(benchmark::State& state) {
  const std::string& file = ProjectFile();
  double ours = 0, base = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!bench::BareExpatParse(file)) state.SkipWithError("bare expat failed");
    const auto t1 = Clock::now();
    {
      ComPtr<IZelProject> p = NewProject();
      VARIANT opened;
      p->Open(Bstr(file).get(), &opened);
      if (opened.boolVal == VARIANT_FALSE) state.SkipWithError("open failed");
      const auto t2 = Clock::now();
      ours += Seconds(t1, t2);
    }
    base += Seconds(t0, t1);
  }
  state.counters["file_MB"] = FileMegabytes();
  state.counters["open_ratio"] = ours / base;
}
BENCHMARK(BM_OpenVsBareExpat)->Unit(benchmark::kMillisecond)->Iterations(3);

// One write of the bytes through a temporary file, with or without fsync.
void PlainSave(const std::string& bytes, const std::string& target, bool sync) {
  const std::string temp = target + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (sync) {
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
  }
  std::rename(temp.c_str(), target.c_str());
}

void BM_SaveVsPlainWrite(benchmark::State& state) {
  ComPtr<IZelProject> p = NewProject();
  VARIANT opened;
  p->Open(Bstr(ProjectFile()).get(), &opened);
  std::ifstream in(ProjectFile(), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string bytes = buffer.str();
  const std::string ourFile = Dir() + "/saved.vep", plainFile = Dir() + "/plain.vep";
  double ours = 0, plain = 0, nosync = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    PlainSave(bytes, plainFile, true);
    const auto t1 = Clock::now();
    VARIANT saved;
    p->Save(Bstr(ourFile).get(), &saved);
    const auto t2 = Clock::now();
    PlainSave(bytes, plainFile, false);
    const auto t3 = Clock::now();
    if (saved.boolVal == VARIANT_FALSE) state.SkipWithError("save failed");
    plain += Seconds(t0, t1);
    ours += Seconds(t1, t2);
    nosync += Seconds(t2, t3);
  }
  state.counters["save_ratio"] = ours / plain;
  state.counters["save_ratio_nosync"] = ours / nosync;
}
BENCHMARK(BM_SaveVsPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3);


}  // namespace

BENCHMARK_MAIN();
