// Filling the list control with bulk AddRow.
//
// BM_BulkAddRow: 10,000 rows of 6 columns through AddRow(values, FALSE) on
// a control with its widget. Counter "ratio" = time per row of the last
// 1,000 / time per row of the first 1,000 (target: at most 1.5: adding a
// row does not grow with the rows already there).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <string>

#include "CTabuloCtrl.h"
#include "QtBench.h"
#include "com/Bstr.h"

namespace {

// The filling thread's CPU time in seconds: the machine's other load does
// not enter the ratio.
double ThreadSeconds() {
  return std::chrono::duration<double>(hmbench::ThreadClock::now().time_since_epoch()).count();
}

com::Variant RowValues(int r) {
  SAFEARRAYBOUND bound{6, 0};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
  for (LONG c = 0; c < 6; ++c) {
    com::Variant v = c % 2 == 0 ? com::Variant("Zeile " + std::to_string(1000 + r % 100))
                                : com::Variant(static_cast<double>(r % 100) + c * 0.25);
    SafeArrayPutElement(array, &c, &v);
  }
  com::Variant result;
  result.vt = VT_ARRAY | VT_VARIANT;
  result.parray = array;
  return result;
}

void BM_BulkAddRow(benchmark::State& state) {
  constexpr int kRows = 10000, kSlice = 1000;
  std::vector<com::Variant> values;
  for (int r = 0; r < 100; ++r) values.push_back(RowValues(r));
  const com::Variant bulk(false);
  double first = 0, last = 0;
  for (auto _ : state) {
    state.PauseTiming();
    com::ComObject<tabulo::CTabuloCtrl>* ctrl = nullptr;
    com::ComObject<tabulo::CTabuloCtrl>::CreateInstance(&ctrl);
    ctrl->AddRef();
    ctrl->InitNew();
    QWidget parent;
    QWidget* widget = nullptr;
    ctrl->CreateWidget(&parent, &widget);
    widget->resize(800, 600);
    for (int c = 0; c < 6; ++c) {
      IDispatch* column = nullptr;
      ctrl->AddColumn(com::Bstr("Spalte " + std::to_string(c)), 90, c % 2 == 0 ? DataType_BStr : DataType_R8,
                      ColumnType_Sort, &column);
      column->Release();
    }
    state.ResumeTiming();
    double sliceStart = ThreadSeconds();
    for (int r = 0; r < kRows; ++r) {
      IDispatch* row = nullptr;
      ctrl->AddRow(values[static_cast<std::size_t>(r % 100)], bulk, &row);
      if (row != nullptr) row->Release();
      if (r == kSlice - 1) first += ThreadSeconds() - sliceStart;
      if (r == kRows - kSlice - 1) sliceStart = ThreadSeconds();
    }
    last += ThreadSeconds() - sliceStart;
    state.PauseTiming();
    ctrl->DestroyWidget();
    ctrl->Release();
    state.ResumeTiming();
  }
  state.counters["ratio"] = first > 0 ? last / first : 0;
}
BENCHMARK(BM_BulkAddRow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
