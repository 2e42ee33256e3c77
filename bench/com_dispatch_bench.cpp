// A property get through IDispatch::Invoke (table lookup, argument frame,
// result VARIANT) against the same get through the vtable. Counter
// "ratio" = Invoke time / vtable time, measured in the same run (target:
// at most 20).
#include <benchmark/benchmark.h>

#include <chrono>

#include "DispatchTest.h"

// Declared here and called directly, so the widget is made without a registry lookup.
extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

namespace {

// Gives the caller one reference to release, or null when a step fails. The factory is needed only
// for the creation and is released at once.
IDtWidget* NewWidget() {
  IClassFactory* factory = nullptr;
  IDtWidget* widget = nullptr;
  if (SUCCEEDED(DllGetClassObject(CLSID_DtWidget, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
    factory->CreateInstance(nullptr, IID_IDtWidget, reinterpret_cast<void**>(&widget));
    factory->Release();
  }
  return widget;
}

void BM_PropertyGetInvokeVsVtable(benchmark::State& state) {
  IDtWidget* widget = NewWidget();
  if (widget == nullptr) {
    state.SkipWithError("no widget");
    return;
  }
  widget->put_Count(42);
  // The same object seen through its base interface, so both loops read the same count. No
  // reference is added, hence the single Release at the end.
  IDispatch* disp = widget;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // One pair of clock readings covers 1000 calls, which keeps the clock's own cost out of the
  // figures.
  constexpr int kBatch = 1000;
  using Clock = std::chrono::steady_clock;
  Clock::duration vtable{}, invoke{};
  long sum = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      LONG v = 0;
      widget->get_Count(&v);
      benchmark::DoNotOptimize(v);
      sum += v;
    }
    auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      VARIANT r;
      r.vt = VT_EMPTY;
      disp->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr);
      benchmark::DoNotOptimize(r.lVal);
      sum += r.lVal;
    }
    auto t2 = Clock::now();
    vtable += t1 - t0;
    invoke += t2 - t1;
  }
  benchmark::DoNotOptimize(sum);
  // Calls made by each loop: 50 iterations, for example, make 50000, and the summed time divided
  // by that gives nanoseconds per call.
  double calls = static_cast<double>(state.iterations()) * kBatch;
  double vt = std::chrono::duration<double, std::nano>(vtable).count() / calls;
  double inv = std::chrono::duration<double, std::nano>(invoke).count() / calls;
  state.counters["vtable_ns"] = vt;
  state.counters["invoke_ns"] = inv;
  state.counters["ratio"] = vt > 0 ? inv / vt : 0;
  widget->Release();
}
BENCHMARK(BM_PropertyGetInvokeVsVtable);

}  // namespace

BENCHMARK_MAIN();
