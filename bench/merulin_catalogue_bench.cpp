// Opening an office's element catalogue: a generated catalogue of 10,000
// elements (external walls, roofs and slab floors, each with two sections
// of three layers, every object with an id of its own; about 120 MB) opened
// by Merulin's document (CVokDoc::OnOpenDocument: the model's read and the
// country noted from every element's usage) against a bare expat parse of
// the same file. Counters:
//   open_ratio        the document's open / the bare parse (target: at
//                     most 2)
//   model_ratio       the model's Open alone / the bare parse
//   open_s            the document's open in seconds of CPU time (the
//                     goal: at most 2 on one core, taskset -c N)
//   kept_MB           BM_MemoryAfterClose: what a freshly started process
//                     keeps resident after it opened the small catalogue,
//                     the large one twice and then the small one again,
//                     above what it held with the small one first (target:
//                     below 20 MB)
//   second_MB         the growth of the second open of the same file over
//                     the first (target: below 20 MB)
//   fill_s            BM_ListFill: the three element lists (walls, slab
//                     floors, roofs) filled from the opened catalogue as the
//                     main page fills them after an open, each row with the
//                     U-value worked out from the element's layers, in
//                     seconds of CPU time
//   whole_s           BM_WholeOpen: the open as the user meets it, in a
//                     freshly started process (this one, run with
//                     --whole-open): Merulin's main window with its document
//                     view shown over the small catalogue, then the large
//                     one opened as the file dialog opens it (the read with
//                     its progress dialog, the views' update with the three
//                     element lists filled) and the window repainted; the
//                     process's CPU seconds (the goal: at most 2 on one
//                     core, taskset -c N), whole_wall_s the same in wall
//                     seconds
//   whole_again_s     the same process then opens the small catalogue
//                     (which hands the large one's memory back to the
//                     system) and the large one again: that open's CPU
//                     seconds, as a user switching catalogues meets it (the
//                     heap as the first open left it, its freed pages to be
//                     faulted in anew; the goal: at most 2), whole_again_wall_s
//                     in wall seconds
// `merulin_catalogue_bench --write=PATH [--elements=N]` writes the
// catalogue only, for walking the program with it; `--open=PATH` opens a
// catalogue once, `--fill=PATH [--cells=OUT]` opens it and fills the lists
// once, for a profiler (writing the lists' cells to OUT);
// `--whole-open=SMALL --whole-open=LARGE` makes the window, opens SMALL,
// LARGE, SMALL and LARGE and prints the seconds of the two opens of LARGE
// (CPU and wall of each).
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <QApplication>
#include <QCoreApplication>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BareExpat.h"
#include "QtBench.h"
#include "CatalogueFile.h"
#include "app/CVokDoc.h"
#include "com/coapi.h"
#include "pages/CTabKatalogDlg.h"
#include "pages/CVokView.h"
#include "pages/ElementView.h"
#include "pages/PageContext.h"
#include "shell/CMainFrame.h"
#include "shell/testsupport/FrameOwner.h"
#include "tabulo.h"
#include "testsupport/Environment.h"
#include "testsupport/Regsvr.h"

namespace {

// The running thread's CPU time (with the system's time for it: page
// faults, reads): the machine's other load does not enter the figures.
using Clock = hmbench::ThreadClock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Files {
  std::string dir = testsupport::MakeTestDir("merulin_catalogue_bench");
  std::string large = dir + "/Katalog10000.vep";
  std::string small = dir + "/Katalog9.vep";
  bool ok = bench::WriteCatalogue(large, 10000) && bench::WriteCatalogue(small, 9);
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

// The model server registered in the benchmark's own registry, COM up.
bool Registered() {
  static const bool registered = [] {
    testsupport::TempDir();
    CoInitialize(nullptr);
    return testsupport::RunRegsvr({HM_QUADREL_PATH}, "") == 0 && testsupport::RunRegsvr({HM_TABULO_PATH}, "") == 0 &&
           testsupport::RunRegsvr({HM_LAMELLO_PATH}, "") == 0;
  }();
  return registered;
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

void BM_OpenVsBareExpat(benchmark::State& state) {
  const Files& files = TheFiles();
  if (!files.ok || !Registered()) {
    state.SkipWithError("no catalogue");
    return;
  }
  double doc = 0, base = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!bench::BareExpatParse(files.large)) state.SkipWithError("bare expat failed");
    const auto t1 = Clock::now();
    {
      CVokDoc document;
      if (!document.OnOpenDocument(files.large)) state.SkipWithError("open failed");
      doc += Seconds(t1, Clock::now());
    }
    base += Seconds(t0, t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(files.large)) / 1e6;
  state.counters["open_ratio"] = doc / base;
  state.counters["open_s"] = doc / n;
  state.counters["expat_s"] = base / n;
}
BENCHMARK(BM_OpenVsBareExpat)->Unit(benchmark::kMillisecond)->Iterations(3);

// The resident memory in KiB after each step as a freshly started program
// (this one, run with --memory-walk) opens the small catalogue, the large
// one twice and the small one again, as a user switches catalogues; empty
// when a step failed.
std::vector<long> MemoryWalk(const Files& files) {
  const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' '--memory-walk=" +
                              files.small + "' '--memory-walk=" + files.large + "'";
  std::vector<long> kb;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    long k = 0;
    while (std::fscanf(pipe, "%ld", &k) == 1) kb.push_back(k);
    if (::pclose(pipe) != 0) kb.clear();
  }
  return kb.size() == 4 ? kb : std::vector<long>{};
}

int RunMemoryWalk(const std::string& small, const std::string& large) {
  CoInitialize(nullptr);
  {
    CVokDoc document;
    for (const std::string* path : {&small, &large, &large, &small}) {
      if (!document.OnOpenDocument(*path)) return 1;
      std::printf("%ld\n", StatusKb("VmRSS:"));
    }
  }
  CoUninitialize();
  return 0;
}

void BM_MemoryAfterClose(benchmark::State& state) {
  const Files& files = TheFiles();
  if (!files.ok || !Registered()) {
    state.SkipWithError("no catalogue");
    return;
  }
  std::vector<long> kb;
  for (auto _ : state) {
    kb = MemoryWalk(files);
    if (kb.empty()) state.SkipWithError("the walk failed");
  }
  if (kb.empty()) return;
  state.counters["small_MB"] = static_cast<double>(kb[0]) / 1024.0;
  state.counters["large_MB"] = static_cast<double>(kb[1]) / 1024.0;
  state.counters["second_MB"] = static_cast<double>(kb[2] - kb[1]) / 1024.0;
  state.counters["kept_MB"] = static_cast<double>(kb[3] - kb[0]) / 1024.0;
}
BENCHMARK(BM_MemoryAfterClose)->Unit(benchmark::kMillisecond)->Iterations(1);

// Fills the three element lists from the opened document, as the main
// page does after an open; the CPU seconds it took, or a negative figure
// when a list could not be made. With cells, every row's cells are written
// to it, one row a line (to compare the lists of two builds).
double FillLists(CVokDoc& document, std::FILE* cells = nullptr) {
  double seconds = 0;
  for (const char* type : {"WallCfg", "SlabFloorCfg", "RoofCfg"}) {
    merulin::CTabKatalogDlg list(document, type);
    if (!list.OnInitDialog()) return -1;
    const auto t0 = Clock::now();
    list.FillConfigList();
    seconds += Seconds(t0, Clock::now());
    if (!cells) continue;
    _DTabuloClient client(list.List()->dispatch());
    LONG rows = 0;
    client.get_RowCount(&rows);
    for (LONG i = 0; i < rows; ++i) {
      com::ComPtr<IDispatch> found;
      client.GetRow(i, found.GetAddressOf());
      com::ComPtr<ITabuRow> row;
      if (!found || found.As(row) != S_OK) return -1;
      for (long column = 0; column < 3; ++column) {
        com::Variant value;
        row->get_Value(column, &value);
        std::fprintf(cells, "%s%c", merulin::AsText(value).c_str(), column < 2 ? '\t' : '\n');
      }
    }
  }
  return seconds;
}

void BM_ListFill(benchmark::State& state) {
  const Files& files = TheFiles();
  if (!files.ok || !Registered()) {
    state.SkipWithError("no catalogue");
    return;
  }
  CVokDoc document;
  if (!document.OnOpenDocument(files.large)) {
    state.SkipWithError("open failed");
    return;
  }
  double fill = 0;
  for (auto _ : state) {
    const double s = FillLists(document);
    if (s < 0) state.SkipWithError("no list control");
    fill += s;
  }
  state.counters["fill_s"] = fill / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ListFill)->Unit(benchmark::kMillisecond)->Iterations(3);

// The process's CPU time, of all its threads, with the system's time for
// them.
double ProcessSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Everything the window has to do: posted events, layouts and paints.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

int RunWholeOpen(const std::string& small, const std::string& large) {
  if (!Registered()) return 1;
  testsupport::FrameOwner owner;
  CMainFrame frame(owner);
  if (!frame.Create()) return 1;
  CVokDoc::Host host;
  host.window = [&frame] { return static_cast<QWidget*>(&frame); };
  CVokDoc document(host);
  merulin::PageContext context;
  context.document = &document;
  context.frame = &frame;
  auto* view = new merulin::CVokView(context, &frame);
  view->OnInitialUpdate();
  frame.SetView(view);
  frame.resize(1400, 950);
  frame.show();
  Settle();
  for (int round = 0; round < 2; ++round) {
    if (!document.OnOpenDocument(small)) return 1;
    Settle();
    const double cpu = ProcessSeconds(), wall = WallSeconds();
    if (!document.OnOpenDocument(large)) return 1;
    Settle();
    std::printf("%.4f %.4f\n", ProcessSeconds() - cpu, WallSeconds() - wall);
  }
  return 0;
}

// The whole open's seconds (CPU, wall) in a freshly started process, then
// those of the open again after the small one; empty when it failed.
std::vector<double> WholeOpen(const Files& files) {
  const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' '--whole-open=" +
                              files.small + "' '--whole-open=" + files.large + "'";
  std::vector<double> seconds;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    double s = 0;
    while (std::fscanf(pipe, "%lf", &s) == 1) seconds.push_back(s);
    if (::pclose(pipe) != 0) seconds.clear();
  }
  return seconds.size() == 4 ? seconds : std::vector<double>{};
}

void BM_WholeOpen(benchmark::State& state) {
  const Files& files = TheFiles();
  if (!files.ok) {
    state.SkipWithError("no catalogue");
    return;
  }
  double cpu = 0, wall = 0, cpuAgain = 0, wallAgain = 0;
  for (auto _ : state) {
    const std::vector<double> s = WholeOpen(files);
    if (s.empty()) {
      state.SkipWithError("the open failed");
      return;
    }
    cpu += s[0];
    wall += s[1];
    cpuAgain += s[2];
    wallAgain += s[3];
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["whole_s"] = cpu / n;
  state.counters["whole_wall_s"] = wall / n;
  state.counters["whole_again_s"] = cpuAgain / n;
  state.counters["whole_again_wall_s"] = wallAgain / n;
}
BENCHMARK(BM_WholeOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  std::string write, open, fill, cells;
  std::vector<std::string> walk, whole;
  int elements = 10000;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--memory-walk=", 14) == 0) walk.emplace_back(argv[i] + 14);
    if (std::strncmp(argv[i], "--whole-open=", 13) == 0) whole.emplace_back(argv[i] + 13);
    if (std::strncmp(argv[i], "--open=", 7) == 0) open = argv[i] + 7;
    if (std::strncmp(argv[i], "--fill=", 7) == 0) fill = argv[i] + 7;
    if (std::strncmp(argv[i], "--cells=", 8) == 0) cells = argv[i] + 8;
    if (std::strncmp(argv[i], "--write=", 8) == 0) write = argv[i] + 8;
    if (std::strncmp(argv[i], "--elements=", 11) == 0) elements = std::atoi(argv[i] + 11);
  }
  if (walk.size() == 2) return RunMemoryWalk(walk[0], walk[1]);
  if (!open.empty()) {
    if (!Registered()) return 1;
    const auto t0 = Clock::now();
    bool opened = false;
    {
      CVokDoc document;
      opened = document.OnOpenDocument(open);
      std::printf("open: %.3f s\n", Seconds(t0, Clock::now()));
    }
    return opened ? 0 : 1;
  }
  if (!write.empty()) return bench::WriteCatalogue(write, elements) ? 0 : 1;
  // The lists are widgets: the application on the offscreen platform
  // (unless another is asked for).
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("MerulinCatalogueBench");
  if (whole.size() == 2) return RunWholeOpen(whole[0], whole[1]);
  if (!fill.empty()) {
    if (!Registered()) return 1;
    CVokDoc document;
    if (!document.OnOpenDocument(fill)) return 1;
    std::FILE* out = cells.empty() ? nullptr : std::fopen(cells.c_str(), "w");
    const double s = FillLists(document, out);
    if (out) std::fclose(out);
    std::printf("fill: %.3f s\n", s);
    return s < 0 ? 1 : 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
