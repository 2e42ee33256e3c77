// Storing the current configuration: the main page's values into the
// configuration and its material layer set, the layers from the pages.
#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "corelet/CMonitor.h"
#include "quadrel.h"
#include "ui/CXTabCtrl.h"
#include "ui/ILayerPageStore.h"

namespace {

void Log(int level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text); }

struct ComError {};
void Check(HRESULT hr) {
  if (FAILED(hr)) throw ComError{};
}

// The values of the kind's own interface, written the same way for walls,
// roofs and slab floors.
template <class Kind>
void WriteKindValues(Kind* cfg, const CVokDoc::CfgValues& v) {
  Check(cfg->put_FireResistanceClass(com::Bstr(v.fireClass)));
  Check(cfg->put_SoundReductionIndex(com::Variant(v.rw)));
  Check(cfg->put_ThermalRatingFacade(com::Variant(v.dU)));
}

template <class Kind>
void WriteDiffusion(Kind* cfg, const CVokDoc::CfgValues& v) {
  Check(cfg->put_DiffusionSettings(com::Bstr(v.diffusionSettings)));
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
    if (!disp) throw ComError{};
    com::ComPtr<IZelElementCfg> element;
    Check(disp.As(element));
    Check(element->put_ThermalRating(com::Variant(values.uValue)));
    if (kind == 0) {
      com::ComPtr<IZelWallCfg> cfg;
      Check(disp.As(cfg));
      WriteKindValues(cfg.get(), values);
    } else if (kind == 1) {
      com::ComPtr<IZelRoofCfg> cfg;
      Check(disp.As(cfg));
      WriteKindValues(cfg.get(), values);
    } else {
      com::ComPtr<IZelSlabFloorCfg> cfg;
      Check(disp.As(cfg));
      WriteKindValues(cfg.get(), values);
    }
    Check(element->put_TemplateGroup(com::Bstr(values.group)));
    Check(element->put_TemplateSubgroup(com::Bstr(values.structure)));
    Check(element->put_Description(com::Bstr(values.description)));
    if (kind == 0) {
      com::ComPtr<IZelWallCfg> cfg;
      Check(disp.As(cfg));
      WriteDiffusion(cfg.get(), values);
    } else if (kind == 1) {
      com::ComPtr<IZelRoofCfg> cfg;
      Check(disp.As(cfg));
      WriteDiffusion(cfg.get(), values);
    } else {
      com::ComPtr<IZelSlabFloorCfg> cfg;
      Check(disp.As(cfg));
      WriteDiffusion(cfg.get(), values);
    }
    com::ComPtr<IZelMaterialLayerSet> layers;
    Check(element->get_MaterialLayerSet(&layers));
    if (!layers) throw ComError{};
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
    if (!layerSet || pages.empty() || !pages[0]) throw ComError{};
    // Every page reads and checks its rows before anything is changed, so
    // a refusing page leaves the layer set as it was.
    for (ILayerPageStore* page : pages)
      if (!page || !page->Prepare()) return false;
    com::ComPtr<IZelMaterialSublayerCollection> sublayers;
    Check(layerSet->get_MaterialSublayers(&sublayers));
    if (!sublayers) throw ComError{};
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
      if (!sublayer) throw ComError{};
      pages[i]->StoreLayer(sublayer.get());
    }
    return true;
  } catch (...) {
    Log(3, "CVokDoc::StoreMaterialLayerSet - error saving configuration");
    return false;
  }
}
