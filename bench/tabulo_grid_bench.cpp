// Report grid painting.
//
// BM_PaintViewport: painting the 800 x 600 viewport of a 10,000-row,
// 8-column grid into a QImage, beside plain QPainter::drawText of the same
// visible texts in the same rectangles. Counter "ratio" = grid / plain
// (target: at most 3).
//
// BM_ScrollMiddle/N: ScrollTo into the middle of N rows and a paint,
// beside the same at row 50 of 100 rows. Counter "ratio" = long / short
// (target: at most 1.3: the cost does not grow with the row count).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "QtBench.h"
#include "tabulo/grid/CReportCtrl.h"

namespace {

using tabulo::CReportCtrl;

std::unique_ptr<CReportCtrl> MakeGrid(int rows) {
  auto grid = std::make_unique<CReportCtrl>();
  grid->ModifyProperty(0, tabulo::GS_HGRID | tabulo::GS_VGRID);
  for (int c = 0; c < 8; ++c) {
    tabulo::GridSubItem def;
    def.cxWidth = 95;
    def.strText = "Spalte " + std::to_string(c);
    grid->InsertSubItem(c, def);
    grid->ActivateSubItem(c, c);
  }
  grid->SetRedrawFlag(false);
  for (int r = 0; r < rows; ++r) {
    // Texts of equal length in every list, so that only the row count
    // differs between the lists compared.
    const int k = r % 100;
    const int item = grid->InsertItem(r, ("Zeile " + std::to_string(1000 + k)).c_str());
    for (int c = 1; c < 8; ++c) grid->SetItemText(item, c, std::to_string(10000 + k * 8 + c).c_str());
  }
  grid->SetRedrawFlag(true);
  grid->resize(800, 600);
  grid->Layout(800, 600);
  return grid;
}

void PaintGrid(CReportCtrl& grid, QImage& image) {
  QPainter p(&image);
  grid.Paint(p, image.rect());
}

void BM_PaintViewport(benchmark::State& state) {
  auto grid = MakeGrid(10000);
  grid->ScrollTo(tabulo::SB_VERT, 5000);
  // The texts the grid shows and where.
  std::vector<std::pair<QRect, QString>> cells;
  int first = grid->GetScrollPos(tabulo::SB_VERT), last = 0;
  grid->GetVisibleRows(false, &first, &last);
  for (int row = first; row <= last; ++row)
    for (int c = 0; c < 8; ++c) {
      QRect r;
      grid->GetRowRect(row, c, r, true);
      cells.emplace_back(r.adjusted(grid->GetMargin(), 0, -grid->GetMargin(), 0),
                         QString::fromStdString(grid->GetItemText(grid->RowToItem(row), grid->GetSubItemOfColumn(c))));
    }
  QImage image(800, 600, QImage::Format_RGB32);
  hmbench::PairedRatio(
      state, [&](int) { PaintGrid(*grid, image); },
      [&](int) {
        QPainter p(&image);
        p.setFont(grid->GetGridFont());
        for (const auto& [rect, text] : cells)
          p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
      });
}
BENCHMARK(BM_PaintViewport)->Unit(benchmark::kMicrosecond);

void BM_ScrollMiddle(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto longGrid = MakeGrid(rows);
  auto shortGrid = MakeGrid(100);
  QImage image(800, 600, QImage::Format_RGB32);
  hmbench::PairedRatio(
      state,
      [&](int flip) {
        longGrid->ScrollTo(tabulo::SB_VERT, rows / 2 + flip);
        PaintGrid(*longGrid, image);
      },
      [&](int flip) {
        shortGrid->ScrollTo(tabulo::SB_VERT, 50 + flip);
        PaintGrid(*shortGrid, image);
      });
}
BENCHMARK(BM_ScrollMiddle)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
