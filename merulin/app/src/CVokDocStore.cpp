// Storing the current configuration: the main page's values into the
// configuration and its material layer set, the layers from the pages.
#include "app/CVokDoc.h"

#include "AppSupport.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "corelet/CMonitor.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/ILayerPageStore.h"
#include "quadrel.h"

using guikit::CXTabCtrl;
using guikit::ILayerPageStore;

using merulin_app::Check;
using merulin_app::ComError;
using merulin_app::Flag;
using merulin_app::Log;
using merulin_app::Long;
using merulin_app::Need;

namespace {

// The configuration's values in their order, the kind's own interface
// and the element's taking turns; the same for walls, roofs and slab
// floors.
template <class Kind>
void WriteValues(Kind* cfg, IZelElementCfg* element, const CVokDoc::CfgValues& v) {
  Check(element->put_ThermalRating(com::Variant(v.uValue)));
  Check(cfg->put_FireResistanceClass(com::Bstr(v.fireClass)));
  Check(cfg->put_SoundReductionIndex(com::Variant(v.rw)));
  Check(cfg->put_ThermalRatingFacade(com::Variant(v.dU)));
  Check(element->put_TemplateGroup(com::Bstr(v.group)));
  Check(element->put_TemplateSubgroup(com::Bstr(v.structure)));
  Check(element->put_Description(com::Bstr(v.description)));
  Check(cfg->put_DiffusionSettings(com::Bstr(v.diffusionSettings)));
}

template <class Kind>
void WriteValuesAs(IDispatch* disp, IZelElementCfg* element, const CVokDoc::CfgValues& v) {
  com::ComPtr<Kind> cfg;
  Check(com::ComPtr<IDispatch>(disp).As(cfg));
  WriteValues(cfg.get(), element, v);
}

}  // namespace

std::vector<ILayerPageStore*> CVokDoc::PagesOf(CXTabCtrl& tabs) {
  std::vector<ILayerPageStore*> pages;
  for (int i = 0; i < tabs.GetItemCount(); ++i) pages.push_back(dynamic_cast<ILayerPageStore*>(tabs.GetTabWnd(i)));
  return pages;
}

bool CVokDoc::SaveCurCfg(const std::vector<ILayerPageStore*>& pages, const CfgValues& values) {
  if (currentCfg_.empty()) return false;
  static const char* const kLines[] = {"CVokDoc::SaveWallConfig - error saving configuration",
                                       "CVokDoc::SaveRoofConfig - error saving configuration",
                                       "CVokDoc::SaveCeilingConfig - error saving configuration"};
  int kind = -1;
  if (IsElementOf(currentCfg_, "WallCfg"))
    kind = 0;
  else if (IsElementOf(currentCfg_, "RoofCfg"))
    kind = 1;
  else if (IsElementOf(currentCfg_, "SlabFloorCfg"))
    kind = 2;
  if (kind < 0) {
    Log(3, "CVokDoc::SaveCurCfg - unknown type: " + currentCfg_);
    return false;
  }
  if (!project_) return false;
  try {
    com::ComPtr<IDispatch> disp;
    disp.Attach(GetElementPtr(currentCfg_));
    if (!disp) throw ComError{E_FAIL};
    com::ComPtr<IZelElementCfg> element;
    Check(disp.As(element));
    if (kind == 0)
      WriteValuesAs<IZelWallCfg>(disp.get(), element.get(), values);
    else if (kind == 1)
      WriteValuesAs<IZelRoofCfg>(disp.get(), element.get(), values);
    else
      WriteValuesAs<IZelSlabFloorCfg>(disp.get(), element.get(), values);
    com::ComPtr<IZelMaterialLayerSet> layers;
    Check(element->get_MaterialLayerSet(&layers));
    if (!layers) throw ComError{E_FAIL};
    Check(layers->put_InternalThermalResistance(com::Variant(values.rsi)));
    Check(layers->put_ExternalThermalResistance(com::Variant(values.rse)));
    Check(layers->put_UnheatedThermalResistance(com::Variant(values.ru)));
    if (!StoreMaterialLayerSet(pages, layers.get(), values.insideFlat)) return false;
    UpdateAllViews(kConfigurations);
    SetModifiedFlag(true);
    return true;
  } catch (...) {
    Log(3, kLines[kind]);
    return false;
  }
}

bool CVokDoc::StoreMaterialLayerSet(const std::vector<ILayerPageStore*>& pages, IZelMaterialLayerSet* layerSet,
                                    int insideFlat) {
  try {
    if (!layerSet || pages.empty() || !pages[0]) throw ComError{E_FAIL};
    // Every page reads and checks its rows before anything is changed, so
    // a refusing page leaves the layer set as it was.
    for (ILayerPageStore* page : pages)
      if (!page || !page->Prepare()) return false;
    com::ComPtr<IZelMaterialSublayerCollection> sublayers;
    Check(layerSet->get_MaterialSublayers(&sublayers));
    if (!sublayers) throw ComError{E_FAIL};
    com::Variant count;
    Check(sublayers->get_Count(&count));
    Check(VariantChangeType(&count, &count, 0, VT_I4));
    for (LONG i = count.lVal - 1; i >= 0; --i) {
      com::ComPtr<IZelMaterialSublayer> sublayer;
      Check(sublayers->GetAt(com::Variant(i), &sublayer));
      com::Variant deleted;
      Check(layerSet->DeleteMaterialSublayer(sublayer.get(), &deleted));
    }
    Check(layerSet->put_IsInsideFlat(com::Variant(insideFlat == 1)));
    if (!pages[0]->StoreMainLayer(layerSet)) return false;
    for (std::size_t i = 1; i < pages.size(); ++i) {
      com::ComPtr<IZelMaterialSublayer> sublayer;
      Check(layerSet->NewMaterialSublayer(com::Bstr(pages[i]->GetLayerName()), &sublayer));
      if (!sublayer) throw ComError{E_FAIL};
      pages[i]->StoreLayer(sublayer.get());
    }
    return true;
  } catch (...) {
    Log(3, "CVokDoc::StoreMaterialLayerSet - error saving configuration");
    return false;
  }
}
