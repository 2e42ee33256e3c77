// Storing the current configuration: the main page's values into the
// configuration and its material layer set, the layers from the pages.
#include "app/CVokDoc.h"

#include <optional>
#include <string>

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

// ---- what a store can change, as text

// A value read from the model, with its type: equal texts are equal values
// (numbers convert in the C locale, doubles in their shortest exact form).
void Put(std::string& out, VARIANT& value) {
  com::Variant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) throw ComError{E_FAIL};
  out += std::to_string(value.vt) + ':' + com::BstrToUtf8(text.bstrVal) + '\n';
}

template <class T, class M>
void Read(std::string& out, T* object, HRESULT (M::*get)(VARIANT*)) {
  com::Variant value;
  Check((Need(object)->*get)(&value));
  Put(out, value);
}

template <class T, class M>
void Read(std::string& out, T* object, HRESULT (M::*get)(BSTR*)) {
  BSTR text = nullptr;
  Check((Need(object)->*get)(&text));
  out += "s:" + com::BstrToUtf8(text) + '\n';
  SysFreeString(text);
}

template <class Kind>
void KindText(std::string& out, IDispatch* disp) {
  com::ComPtr<Kind> cfg;
  Check(com::ComPtr<IDispatch>(disp).As(cfg));
  Read(out, cfg.get(), &Kind::get_FireResistanceClass);
  Read(out, cfg.get(), &Kind::get_SoundReductionIndex);
  Read(out, cfg.get(), &Kind::get_ThermalRatingFacade);
  Read(out, cfg.get(), &Kind::get_DiffusionSettings);
}

// Every layer as a store makes it anew: the layer and its material (all
// but the ids, which a new layer always changes).
void LayersText(std::string& out, IZelMaterialLayerCollection* layers) {
  com::Variant count;
  Check(Need(layers)->get_Count(&count));
  const LONG n = Long(count);
  out += "layers " + std::to_string(n) + '\n';
  for (LONG i = 0; i < n; ++i) {
    com::ComPtr<IZelMaterialLayer> layer;
    Check(layers->GetAt(com::Variant(i), &layer));
    Read(out, layer.get(), &IZelMaterialLayer::get_Name);
    Read(out, layer.get(), &IZelMaterialLayer::get_Thickness);
    Read(out, layer.get(), &IZelMaterialLayer::get_Main);
    com::ComPtr<IZelMaterial> material;
    Check(layer->get_Material(&material));
    IZelMaterial* m = Need(material.get());
    Read(out, m, &IZelMaterial::get_Name);
    Read(out, m, &IZelMaterial::get_Type);
    Read(out, m, &IZelMaterial::get_ThermalConductivityCoefficient);
    Read(out, m, &IZelMaterial::get_SpecificHeatCapacity);
    Read(out, m, &IZelMaterial::get_MassDensity);
    Read(out, m, &IZelMaterial::get_LowerMoistureResistenceValue);
    Read(out, m, &IZelMaterial::get_UpperMoistureResistenceValue);
    Read(out, m, &IZelMaterial::get_DisplayType);
    Read(out, m, &IZelMaterial::get_Sd);
    Read(out, m, &IZelMaterial::get_Texture);
  }
}

// What SaveCurCfg writes into a configuration, read back as text: the
// main page's values, the surface resistances, the main layer and every
// sublayer with their layers. The same text before and after a store
// means the store changed nothing.
std::string StoredText(IDispatch* disp, IZelElementCfg* element, int kind) {
  std::string out;
  Read(out, element, &IZelElementCfg::get_ThermalRating);
  Read(out, element, &IZelElementCfg::get_TemplateGroup);
  Read(out, element, &IZelElementCfg::get_TemplateSubgroup);
  Read(out, element, &IZelElementCfg::get_Description);
  if (kind == 0)
    KindText<IZelWallCfg>(out, disp);
  else if (kind == 1)
    KindText<IZelRoofCfg>(out, disp);
  else
    KindText<IZelSlabFloorCfg>(out, disp);
  com::ComPtr<IZelMaterialLayerSet> set;
  Check(element->get_MaterialLayerSet(&set));
  IZelMaterialLayerSet* s = Need(set.get());
  Read(out, s, &IZelMaterialLayerSet::get_InternalThermalResistance);
  Read(out, s, &IZelMaterialLayerSet::get_ExternalThermalResistance);
  Read(out, s, &IZelMaterialLayerSet::get_UnheatedThermalResistance);
  Read(out, s, &IZelMaterialLayerSet::get_IsInsideFlat);
  Read(out, s, &IZelMaterialLayerSet::get_LayerName);
  Read(out, s, &IZelMaterialLayerSet::get_LayerPart);
  com::ComPtr<IZelMaterialLayerCollection> own;
  Check(s->get_MaterialLayers(&own));
  LayersText(out, own.get());
  com::ComPtr<IZelMaterialSublayerCollection> sublayers;
  Check(s->get_MaterialSublayers(&sublayers));
  com::Variant count;
  Check(Need(sublayers.get())->get_Count(&count));
  const LONG n = Long(count);
  out += "sublayers " + std::to_string(n) + '\n';
  for (LONG i = 0; i < n; ++i) {
    com::ComPtr<IZelMaterialSublayer> sublayer;
    Check(sublayers->GetAt(com::Variant(i), &sublayer));
    Read(out, sublayer.get(), &IZelMaterialSublayer::get_Name);
    Read(out, sublayer.get(), &IZelMaterialSublayer::get_SublayerPart);
    com::ComPtr<IZelMaterialLayerCollection> layers;
    Check(sublayer->get_MaterialLayers(&layers));
    LayersText(out, layers.get());
  }
  return out;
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
  com::ComPtr<IDispatch> disp;
  com::ComPtr<IZelElementCfg> element;
  // The catalogue counts as changed only when the configuration reads
  // differently after the store (also after one that failed half-way);
  // a store of what it holds already changes nothing. A configuration
  // that cannot be read back counts as changed.
  const auto readBack = [&]() -> std::optional<std::string> {
    try {
      return StoredText(disp.get(), element.get(), kind);
    } catch (...) {
      return std::nullopt;
    }
  };
  std::optional<std::string> before;
  const auto markWhenChanged = [&] {
    const std::optional<std::string> after = readBack();
    if (!before || !after || *after != *before) SetModifiedFlag(true);
  };
  try {
    disp.Attach(GetElementPtr(currentCfg_));
    if (!disp) throw ComError{E_FAIL};
    Check(disp.As(element));
    before = readBack();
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
    const bool stored = StoreMaterialLayerSet(pages, layers.get(), values.insideFlat);
    markWhenChanged();
    if (!stored) return false;
    UpdateAllViews(kConfigurations);
    return true;
  } catch (...) {
    Log(3, kLines[kind]);
    if (element) markWhenChanged();  // something may have been written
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
