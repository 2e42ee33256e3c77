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

#include "QtBench.h"
#include "guikit/CTreeListCtrl.h"

using guikit::CTreeListCtrl;
using guikit::CTreeListItemData;
using guikit::CTreeListNode;

namespace {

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
  auto scrollAndPaint = [&image](CTreeListCtrl& tree, int flip) {
    tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->maximum() / 2 + flip);
    Paint(tree, image);
  };
  hmbench::PairedRatio(
      state, [&](int flip) { scrollAndPaint(*longTree, flip); },
      [&](int flip) { scrollAndPaint(*shortTree, flip); });
}
BENCHMARK(BM_TreeScrollMiddle)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
