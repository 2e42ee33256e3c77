/*
 * Builds a project in memory and saves it, all in a forked child; the parent learns the outcome
 * from the exit status alone. In the child, Make creates one element configuration per index and
 * passes its layer set to FillSet, which has StoreLayer fill each of the six layers. The names,
 * thicknesses and areas come from the index, so the same n gives the same values on each run. A
 * false from FillSet or StoreLayer ends the work before anything is saved.
 */
#include "CatalogueFile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "CProject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

// One row of kLayers. StoreLayer writes mu1 as the lower and mu2 as the upper moisture resistance
// value.
struct LayerKind {
  const char* type;
  const char* name;
  double thickness, lambda, mu1, mu2, rho;
  LONG display;
  const char* texture;
};
// The order matters: FillSet takes rows 0 to 2 for the main layers and rows 3 down to 1 for the
// sublayer.
const LayerKind kLayers[] = {
    {"Putz", "Kalkzementputz", 0.015, 1.0, 15, 35, 1800, 1, "1_Putz\\Putz_cremeweiß_1.bmp"},
    {"Mauerwerk", "Hochlochziegel 0,9", 0.24, 0.42, 5, 10, 900, 2, "undefined.bmp"},
    {"Dämmung", "Mineralwolle WLG 035", 0.14, 0.035, 1, 1, 30, 3, "undefined.bmp"},
    {"Holz", "Fichte, Kiefer, Tanne", 0.06, 0.13, 20, 50, 450, 4, "5_Bauholz\\Holz_Fichte.bmp"},
};

// Fills a layer and its material from k, with i varying the name and the thickness: row 0 with i =
// 20 becomes "Kalkzementputz (20)" with 0.015 + 0.007 = 0.022. As 97 and 13 share no factor, a
// row's pair of suffix and thickness repeats after 1,261 values of i.
bool StoreLayer(IZelMaterialLayer* layer, const LayerKind& k, int i, bool main) {
  ComPtr<IZelMaterial> m;
  if (FAILED(layer->get_Material(&m)) || !m) return false;
  m->put_Type(Bstr(k.type));
  m->put_Name(Bstr(std::string(k.name) + " (" + std::to_string(i % 97) + ")"));
  layer->put_Thickness(Variant(k.thickness + (i % 13) * 0.001));
  m->put_ThermalConductivityCoefficient(Variant(k.lambda));
  m->put_SpecificHeatCapacity(Variant(1000.0));
  m->put_LowerMoistureResistenceValue(Variant(k.mu1));
  m->put_UpperMoistureResistenceValue(Variant(k.mu2));
  m->put_MassDensity(Variant(k.rho));
  m->put_DisplayType(Variant(k.display));
  m->put_Texture(Bstr(k.texture));
  layer->put_Main(Variant(main));
  return true;
}

bool FillSet(IZelMaterialLayerSet* set, const char* usage, int i) {
  set->put_UsageType(Bstr(usage));
  set->put_InternalThermalResistance(Variant(0.13));
  set->put_ExternalThermalResistance(Variant(0.04));
  set->put_IsInsideFlat(Variant(true));
  set->put_LayerName(Bstr("Gefach"));
  for (int l = 0; l < 3; ++l) {
    ComPtr<IZelMaterialLayer> layer;
    if (FAILED(set->NewMaterialLayer(Bstr(kLayers[l].type), &layer)) || !layer) return false;
    // The second of the three, the masonry, is the main layer here; in the sublayer below it is
    // the first, the wood.
    if (!StoreLayer(layer.get(), kLayers[l], i + l, l == 1)) return false;
  }
  ComPtr<IZelMaterialSublayer> sub;
  if (FAILED(set->NewMaterialSublayer(Bstr("Sparren"), &sub)) || !sub) return false;
  sub->put_SublayerPart(Variant(0.125));
  for (int l = 0; l < 3; ++l) {
    ComPtr<IZelMaterialLayer> layer;
    if (FAILED(sub->NewMaterialLayer(Bstr(kLayers[3 - l].type), &layer)) || !layer) return false;
    // The step of 7 gives these layers other variants than the main ones: element 0 uses 0, 7 and
    // 14 here, but 0, 1 and 2 above.
    if (!StoreLayer(layer.get(), kLayers[3 - l], i + 7 * l, l == 0)) return false;
  }
  return true;
}

bool Make(const std::string& path, int n) {
  ComPtr<IZelProject> p;
  if (FAILED(quadrel::CProject::CreateInstance(&p))) return false;
  p->put_Name(Bstr("Bürogebäude Katalog"));
  ComPtr<IZelBuilding> building;
  if (FAILED(p->NewBuilding(Bstr("IST-Zustand"), &building)) || !building) return false;
  ComPtr<IZelBuildingCfg> cfg;
  if (FAILED(building->get_BuildingCfg(&cfg)) || !cfg) return false;
  for (int i = 0; i < n; ++i) {
    ComPtr<IZelElementCfg> element;
    const char* usage = "Außenwand";
    // The prefix follows the kind and the number starts at 1: "AW 1", "DA 2", "FA 3", "AW 4".
    const Bstr name((i % 3 == 0 ? "AW " : i % 3 == 1 ? "DA " : "FA ") + std::to_string(i + 1));
    if (i % 3 == 0) {
      ComPtr<IZelWallCfg> wall;
      cfg->NewWallCfg(name, &wall);
      if (wall) wall->put_DiffusionSettings(Bstr("Tauperiode: -10 °C / 80 %; 20 °C / 50 %; 1440 h"));
      element = wall.get();
    } else if (i % 3 == 1) {
      ComPtr<IZelRoofCfg> roof;
      cfg->NewRoofCfg(name, &roof);
      if (roof) roof->put_DiffusionSettings(Bstr("Tauperiode: -10 °C / 80 %; 20 °C / 50 %; 1440 h"));
      element = roof.get();
      usage = "Steildach";
    } else {
      ComPtr<IZelSlabFloorCfg> floor;
      cfg->NewSlabFloorCfg(name, &floor);
      if (floor) floor->put_DiffusionSettings(Bstr("Tauperiode: -10 °C / 80 %; 20 °C / 50 %; 1440 h"));
      element = floor.get();
      usage = "Decke gegen Außenluft";
    }
    // The results of the three New calls are not looked at; a configuration that was not made
    // leaves element empty and is caught here for all three kinds.
    if (!element) return false;
    element->put_Description(Bstr("Bauteil " + std::to_string(i + 1) + " aus dem Projekt Bürohaus & Co. <Nord>"));
    // Areas run from 10 to 59 and start again every 50 elements.
    element->put_DefaultArea(Variant(10.0 + i % 50));
    ComPtr<IZelMaterialLayerSet> set;
    if (FAILED(element->get_MaterialLayerSet(&set)) || !set || !FillSet(set.get(), usage, i)) return false;
  }
  VARIANT saved;
  return p->Save(Bstr(path).get(), &saved) == S_OK && saved.boolVal != VARIANT_FALSE;
}

}  // namespace

namespace bench {

bool WriteCatalogue(const std::string& path, int n) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  // _exit ends the child without the exit handlers and stream buffers it inherited from the
  // parent, which would otherwise run or be written twice.
  if (child == 0) ::_exit(Make(path, n) ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit code, so WIFEXITED is asked first and that case counts
  // as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
