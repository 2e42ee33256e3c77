// Refreshing a layer page.
//
// BM_PageRefresh/N: a page over a model layer set of N layers; measured:
// FillLayerList, CalcUValue and the caption (OnChangeName); baseline: the
// same N rows' eleven cells put into the list directly (DeleteAll, AddRow,
// Value). Counters: "ratio" = measured / baseline (target: at most 3),
// "us_per_row" = the measured time per row (flat from 30 to 300 layers:
// no quadratic growth).
//
// BM_StructureGrid/N: a "WallStructures" part of N generated structures;
// measured: opening the part and filling the structure grid from it
// (InsertStructure for each, SortAll); baseline: opening the part alone.
// "ratio" target: at most 3, about the same at 100 and 1,000.
#include <benchmark/benchmark.h>

#include <QWidget>

#include <string>
#include <vector>

#include "CBuilding.h"
#include "CProject.h"
#include "QtBench.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "guikit/CXTabCtrl.h"
#include "layers/CConfigWallstructureDlg.h"
#include "layers/CWallstructureLayerDlg.h"
#include "presetto.h"
#include "quadrel.h"
#include "tabulo.h"
#include "testsupport/Environment.h"
#include "testsupport/Regsvr.h"

using guikit::CXTabCtrl;

namespace {

// Host for the two pages of the refresh benchmark. Its notifications have empty bodies, so no work
// of a surrounding window enters the timing; the pages get a fixed horizontal heat flow and a null
// building configuration.
struct Host : CLayerPageHost {
  void OnLayersChanged(bool) override {}
  physics::CCalc6946::HeatFlow GetHeatFlow() override { return physics::CCalc6946::HeatFlow::Horizontal; }
  IZelBuildingCfg* GetBuildingCfg() override { return nullptr; }
  void UpdateView() override {}
  void ClearMainLayers(CWallstructureLayerDlg*) override {}
};

// Walks down from a new building through its configuration and one wall to that wall's layer set,
// fills the set and hands back its collection. The pointers in between are released on return; the
// caller holds on to the project and the returned collection.
com::ComPtr<IZelMaterialLayerCollection> Layers(IZelProject* project, int n) {
  com::ComPtr<IZelBuilding> building;
  project->NewBuilding(com::Bstr("B"), &building);
  com::ComPtr<IZelBuildingCfg> cfg;
  building->get_BuildingCfg(&cfg);
  com::ComPtr<IZelWallCfg> wall;
  cfg->NewWallCfg(com::Bstr("AW1"), &wall);
  com::ComPtr<IZelMaterialLayerSet> set;
  wall->get_MaterialLayerSet(&set);
  for (int i = 0; i < n; ++i) {
    com::ComPtr<IZelMaterialLayer> layer;
    set->NewMaterialLayer(com::Bstr("Beton"), &layer);
    com::ComPtr<IZelMaterial> material;
    layer->get_Material(&material);
    material->put_Type(com::Bstr("Beton"));
    // The layers share one material type but differ in name and thickness: for n = 300 they run
    // from "Beton 0" with 0.01 to "Beton 299" with 0.309.
    material->put_Name(com::Bstr("Beton " + std::to_string(i)));
    layer->put_Thickness(com::Variant(0.01 + 0.001 * i));
    material->put_ThermalConductivityCoefficient(com::Variant(2.1));
    material->put_LowerMoistureResistenceValue(com::Variant(70.0));
    material->put_UpperMoistureResistenceValue(com::Variant(150.0));
    material->put_MassDensity(com::Variant(2400.0));
    material->put_DisplayType(com::Variant(static_cast<LONG>(4)));
  }
  com::ComPtr<IZelMaterialLayerCollection> layers;
  set->get_MaterialLayers(&layers);
  return layers;
}

// Runs two pages of the same class side by side: one is filled by its own code from the n model
// layers, the other lends only its list control, into which the baseline writes n rows by hand.
// Both sides thus pay for the same kind of list, and the ratio shows what the page adds.
void BM_PageRefresh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Static, so the list control is registered once per process and the runs for 30 and 300 layers
  // share the result.
  static const bool registered = testsupport::RunRegsvr({HM_TABULO_PATH}, "") == 0;
  if (!registered) {
    state.SkipWithError("list control not registered");
    return;
  }
  CoInitialize(nullptr);
  {
    // The block around these objects ends before CoUninitialize, so the COM pointers held here are
    // released while COM is still up.
    com::ComPtr<IZelProject> project;
    quadrel::CProject::CreateInstance(&project);
    com::ComPtr<IZelMaterialLayerCollection> layers = Layers(project.get(), n);
    // Declared ahead of both tab controls and so destroyed after them, because both pages are
    // given its address.
    Host host;
    CXTabCtrl tabs;
    tabs.resize(900, 400);
    auto* page = new CWallstructureLayerDlg(&host, true, layers.get(), 1.0, "Haupt", true);
    tabs.AddTab(page, "Haupt");
    page->Create();
    CXTabCtrl other;
    auto* plain = new CWallstructureLayerDlg(&host, true, "Direkt", true);
    other.AddTab(plain, "Direkt");
    plain->Create();
    // One value for each of the eleven columns; the baseline loop below indexes exactly 0 to 10.
    // The variants are made once here, so the baseline does not pay for building them.
    const std::vector<com::Variant> cells = {com::Variant(static_cast<LONG>(0)),        com::Variant("Beton"), com::Variant("Beton 1"),
                                             com::Variant(12.0),      com::Variant(2.1),     com::Variant(static_cast<LONG>(70)),
                                             com::Variant(static_cast<LONG>(150)),      com::Variant(static_cast<LONG>(2400)),   com::Variant(0.84),
                                             com::Variant("Beton"),   com::Variant("")};
    // An error variant with DISP_E_PARAMNOTFOUND is how Automation passes an omitted optional
    // argument; AddRow gets it for both of its arguments.
    com::Variant missing;
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    // Sums the measured side alone, in CPU time of this thread, for the per-row counter below.
    hmbench::ThreadClock::duration measured{};
    hmbench::PairedRatio(
        state,
        [&](int) {
          const auto t0 = hmbench::ThreadClock::now();
          page->FillLayerList(layers.get());
          page->CalcUValue(0.13, 0.04);
          measured += hmbench::ThreadClock::now() - t0;
        },
        [&](int) {
          _DTabuloClient list(plain->List());
          // Empties the list first, so each call ends with n rows instead of piling them on those
          // of the call before.
          list.DeleteAll();
          for (int r = 0; r < n; ++r) {
            com::ComPtr<IDispatch> added;
            list.AddRow(missing, missing, added.GetAddressOf());
            com::ComPtr<ITabuRow> row;
            if (!added || added.As(row) != S_OK) continue;
            for (LONG c = 0; c < 11; ++c) row->put_Value(c, cells[static_cast<std::size_t>(c)]);
          }
        });
    // Total microseconds over iterations times layers: 30 ms measured in 10 iterations of 300
    // layers gives 30000 / 3000 = 10 us per row.
    state.counters["us_per_row"] = std::chrono::duration<double, std::micro>(measured).count() /
                                   (static_cast<double>(state.iterations()) * n);
  }
  // Pairs with the CoInitialize above; the early return for a missing registration comes before
  // that call and needs no counterpart.
  CoUninitialize();
}
BENCHMARK(BM_PageRefresh)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// Writes a part of n user structures in ten groups (three layers each).
std::string WriteStructures(IZelWallStructureCollection* structures, int n) {
  com::ComPtr<IZelWallStructureGroupCollection> groups;
  structures->get_WallStructureGroups(&groups);
  for (int g = 0; g < 10; ++g) {
    com::ComPtr<IZelWallStructureGroup> group;
    groups->NewItem(com::Bstr("Gruppe " + std::to_string(g)), &group);
    // Groups 0, 3, 6 and 9 become roofs, the other six walls.
    group->put_Type(com::Bstr(g % 3 == 0 ? "roof" : "wall"));
  }
  for (int i = 0; i < n; ++i) {
    com::ComPtr<IZelWallStructure> s;
    // The numbers count down as i rises: with n = 100 the first structure made is "Aufbau 100" and
    // the last "Aufbau 1".
    structures->NewItem(com::Bstr("Aufbau " + std::to_string(n - i)), &s);
    com::ComPtr<IZelWallStructureGroup> group;
    // Deals the structures out in turn, 10 to a group for n = 100 and 100 for n = 1000. The name
    // has to match one given in the group loop above.
    groups->GetWithName(com::Bstr("Gruppe " + std::to_string(i % 10)), &group);
    s->put_WallStructureGroup(group.get());
    s->put_UValue(com::Variant(0.2 + 0.001 * i));
    s->put_ReportText(com::Bstr("Erste Zeile\nZweite Zeile"));
    com::ComPtr<IZelWallLayerCollection> layers;
    s->get_WallLayers(&layers);
    for (int k = 0; k < 3; ++k) {
      com::ComPtr<IZelWallLayer> layer;
      layers->NewItem(com::Bstr("LAYER_" + std::to_string(k)), &layer);
      layer->put_Material(com::Bstr("Beton"));
      layer->put_Thickness(com::Variant(10.0));
      layer->put_Lambda(com::Variant(2.1));
    }
  }
  // The directory name carries n, which tells the parts of different sizes apart.
  const std::string path = testsupport::MakeTestDir("structuregrid" + std::to_string(n)) + "/WallStructures.cfg";
  com::Variant saved;
  structures->Save(com::Bstr(path), &saved);
  return path;
}

void BM_StructureGrid(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // COM stays initialised for the whole run (the catalogue server is
  // found by its ProgID only in the first apartment).
  static const bool registered = [] {
    testsupport::TempDir();  // the private registry, before anything registers
    CoInitialize(nullptr);
    return testsupport::RunRegsvr({HM_PRESETTO_PATH}, "") == 0;
  }();
  if (!registered) {
    state.SkipWithError("catalogue server not registered");
    return;
  }
  {
    CLSID clsid{};
    // Both results are kept only for the skip message; whether the run goes on is decided by root
    // being null.
    const HRESULT found = CLSIDFromProgID(u"Presetto.ConfigManager.1", &clsid);
    com::ComPtr<IZelConfigManager> root;
    const HRESULT made = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IZelConfigManager::iid,
                                          reinterpret_cast<void**>(root.GetAddressOf()));
    if (!root) {
      state.SkipWithError(("no catalogue " + std::to_string(found) + " " + std::to_string(made)).c_str());
      return;
    }
    com::ComPtr<IZelWallStructureCollection> structures;
    if (root) root->get_WallStructures(&structures);
    if (!structures) {
      state.SkipWithError("no catalogue");
      return;
    }
    // The part is written before any timing starts, through the same collection that later opens
    // it.
    const std::string path = WriteStructures(structures.get(), n);
    // Shared by both sides, so the opening is contained in the measured time too: a ratio of 1
    // would mean a grid that costs nothing, a ratio of 3 a grid that costs twice the opening.
    const auto open = [&] {
      com::Variant opened;
      structures->Open(com::Bstr(path), com::Variant(true), &opened);
    };
    hmbench::PairedRatio(
        state,
        [&](int) {
          open();
          // A new grid for each call starts without rows from the last one; making and destroying
          // it belongs to the measured work.
          CConfigWallstructureGrid grid;
          grid.Initialize(nullptr);
          com::Variant count;
          structures->get_Count(&count);
          for (LONG i = 0; i < count.lVal; ++i) {
            com::ComPtr<IZelWallStructure> s;
            structures->GetAt(com::Variant(i), &s);
            grid.InsertStructure(s.get());
          }
          // Sorts once after the last insert, not after each row.
          grid.SortAll();
        },
        [&](int) { open(); });
  }
}
BENCHMARK(BM_StructureGrid)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
