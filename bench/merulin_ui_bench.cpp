// Tree-list grid painting.
//
// BM_TreeScrollMiddle/N: scrolling into the middle of an expanded tree of
// N rows (groups of 100 nodes) and painting the 800 x 600 viewport, beside
// the same in a tree of 100 rows. Counter "ratio" = long / short (target:
// at most 1.3: the cost does not grow with the row count).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "ui/CTreeListCtrl.h"

namespace {

// The painting thread's CPU time: the machine's other load does not enter
// the ratios.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(duration(static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec));
  }
};

std::unique_ptr<CTreeListCtrl> MakeTree(int rows) {
  auto grid = std::make_unique<CTreeListCtrl>();
  grid->SetColumns({"Material", "λ", "ρ", "μ"}, {300, 150, 150, 150});
  grid->SetCheckBoxes(true);
  grid->resize(800, 600);
  const int groups = rows / 101 + 1;
  for (int g = 0; g < groups && grid->GetItemCount() < rows; ++g) {
    auto* data = new CTreeListItemData;
    data->text = "Gruppe " + std::to_string(1000 + g % 100);
    CTreeListNode* group = grid->InsertRootItem(data);
    for (int i = 0; i < 100; ++i) {
      auto* child = new CTreeListItemData;
      child->text = "Material " + std::to_string(1000 + i);
      child->columns = {"0.0" + std::to_string(30 + i % 10), std::to_string(1000 + i), "15"};
      grid->InsertItem(group, child);
    }
    grid->Expand(group, grid->GetItemCount() - 1);
  }
  return grid;
}

void Paint(CTreeListCtrl& grid, QImage& image) { grid.viewport()->render(&image); }

void BM_TreeScrollMiddle(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto longTree = MakeTree(rows);
  auto shortTree = MakeTree(100);
  QImage image(800, 600, QImage::Format_RGB32);
  Clock::duration longTime{}, shortTime{};
  int flip = 0;
  for (auto _ : state) {
    flip ^= 1;
    auto t0 = Clock::now();
    longTree->verticalScrollBar()->setValue(longTree->verticalScrollBar()->maximum() / 2 + flip);
    Paint(*longTree, image);
    auto t1 = Clock::now();
    shortTree->verticalScrollBar()->setValue(shortTree->verticalScrollBar()->maximum() / 2 + flip);
    Paint(*shortTree, image);
    auto t2 = Clock::now();
    longTime += t1 - t0;
    shortTime += t2 - t1;
  }
  state.counters["ratio"] = std::chrono::duration<double>(longTime).count() /
                            std::chrono::duration<double>(shortTime).count();
}
BENCHMARK(BM_TreeScrollMiddle)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
