// The document's element configurations: names, kinds, variants, and
// creating, deleting and copying configurations.
#include <cstdio>
#include <unordered_map>

#include "AppSupport.h"

#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "corelet/CMonitor.h"
#include "corelet/CSortStringArray.h"
#include "layers/Usages.h"
#include "quadrel.h"

using merulin_app::Check;
using merulin_app::ComError;
using merulin_app::Flag;
using merulin_app::Log;
using merulin_app::Long;
using merulin_app::Need;

namespace {

// Takes over the string: it is freed here once converted, so a caller hands in a BSTR it owns and
// must not use or free it afterwards.
std::string Text(BSTR b) {
  std::string text = com::BstrToUtf8(b);
  SysFreeString(b);
  return text;
}

// The kinds: kind word, class name.
struct Kind {
  // The word NewCfg takes as its kind and GetCurCfgKind gives back.
  const char* word;
  // The name the model filters by in GetPossibleVariants, and the one IsElementOf compares with.
  const char* className;
};
// The order is relied on: KindOf returns the address of an entry by its index, and
// GetDiffusionSettings tells wall and roof by comparing with the first two addresses and takes
// anything else as a slab or floor. Reorder or extend all three places together.
const Kind kKinds[] = {{"wall", "WallCfg"}, {"roof", "RoofCfg"}, {"ceiling", "SlabFloorCfg"}};

// The kind of the configuration of that name, as the model made it (the
// usage chose it when the element was made; the name has no say); null
// (with its line) when there is none of the three.
const Kind* KindOf(CVokDoc& doc, const std::string& name) {
  // GetElementPtr hands over a reference, so it is attached, not assigned: the pointer releases it
  // at the end. A name that is empty or not found gives null here and ends at the log line below.
  com::ComPtr<IDispatch> disp;
  disp.Attach(doc.GetElementPtr(name));
  com::ComPtr<IZelWallCfg> wall;
  com::ComPtr<IZelRoofCfg> roof;
  com::ComPtr<IZelSlabFloorCfg> floor;
  if (disp && SUCCEEDED(disp.As(wall))) return &kKinds[0];
  if (disp && SUCCEEDED(disp.As(roof))) return &kKinds[1];
  if (disp && SUCCEEDED(disp.As(floor))) return &kKinds[2];
  Log(3, "CVokDoc::IsElementOf - unknown type: " + name);
  return nullptr;
}

// The building configuration's Configurables.
com::ComPtr<IZelConfigurationCollection> Configurables(IZelBuildingCfg* cfg) {
  com::ComPtr<IZelConfigurationCollection> all;
  Check(cfg->get_Configurables(&all));
  if (!all) throw ComError{E_FAIL};
  return all;
}

// The lenient look-up: a failed call counts as not found. Where a name must be proven free, use
// the stricter one below. A missing collection still throws from Configurables, so callers need a
// try around this.
com::ComPtr<IUnknown> Find(IZelBuildingCfg* cfg, const std::string& name) {
  com::ComPtr<IUnknown> found;
  if (FAILED(Configurables(cfg)->GetWithConfigType(com::Bstr(name), &found))) found = nullptr;
  return found;
}

// Whether a configuration has that name (exactly); a failed look-up throws,
// so that a name is never taken as free because the model could not say.
bool Used(IZelBuildingCfg* cfg, const std::string& name) {
  com::ComPtr<IUnknown> found;
  Check(Configurables(cfg)->GetWithConfigType(com::Bstr(name), &found));
  return found != nullptr;
}

// The usage the layer set of a configuration stores; "" for one that is
// no element or has no layer set.
template <class Item>
std::string StoredUsage(const com::ComPtr<Item>& item) {
  // Having no element or no layer set is an ordinary answer and gives an empty text; a layer set
  // or usage that cannot be read throws instead. GetCfgUsage and NoteCatalogueCountry catch that.
  com::ComPtr<IZelElementCfg> element;
  if (!item || FAILED(item.As(element))) return {};
  com::ComPtr<IZelMaterialLayerSet> layers;
  Check(element->get_MaterialLayerSet(&layers));
  if (!layers) return {};
  BSTR usage = nullptr;
  Check(layers->get_UsageType(&usage));
  return Text(usage);
}

// The same of the configuration at that index.
std::string UsageOf(IZelConfigurationCollection* all, const com::Variant& at) {
  com::ComPtr<IUnknown> item;
  if (FAILED(all->GetAt(at, item.GetAddressOf()))) return {};
  return StoredUsage(item);
}

}  // namespace

void CVokDoc::SetCurCfg(const std::string& name) {
  // While OnOpenDocument holds openLock_, which includes its update of the views, a view that
  // selects an entry as it refills cannot change the current configuration. Setting the same name
  // again tells no view, so a view answering an update with its own selection starts no endless
  // round.
  if (openLock_ != 0 || name == currentCfg_) return;
  currentCfg_ = name;
  UpdateAllViews(kCurrentConfiguration);
}

void CVokDoc::SetElementActive(const std::string& name) {
  // The variant belongs to the comparison with the active element, so another element drops it;
  // naming the same one again keeps it. The views are not told from here.
  if (name != activeElement_) variant_.clear();
  activeElement_ = name;
}

// The caller owns the returned reference and must release it. Null stands alike for an empty name,
// an unknown one and a failure in the model.
IDispatch* CVokDoc::GetElementPtr(const std::string& name) {
  try {
    com::ComPtr<IZelBuildingCfg> cfg;
    cfg.Attach(GetBuildingCfg());
    if (!cfg || name.empty()) return nullptr;
    com::ComPtr<IUnknown> found = Find(cfg.get(), name);
    IDispatch* disp = nullptr;
    if (!found || FAILED(found->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)))) return nullptr;
    return disp;
  } catch (...) {
    Log(3, "CVokDoc::GetElementPtr - unexpected error");
    return nullptr;
  }
}

bool CVokDoc::HasCfg(const std::string& name) {
  if (!project_) return false;
  try {
    // This goes through GetBuilding, which makes a first building in a project that has none, so
    // even a plain question can add one to the model.
    com::ComPtr<IZelBuildingCfg> cfg;
    cfg.Attach(GetBuildingCfg());
    // Used throws on a failed look-up and the catch turns that into false, so false here does not
    // prove a name free. NewCfg and CopyCfg therefore call Used themselves and give up on such a
    // failure.
    return cfg && Used(cfg.get(), name);
  } catch (...) {
    Log(3, "CVokDoc::HasCfg - unexpected error");
    return false;
  }
}

// As with GetElementPtr, the caller releases the result; with no active element or variant chosen
// the name is empty and the result null.
IDispatch* CVokDoc::GetElementActive1Ptr() { return GetElementPtr(activeElement_); }
IDispatch* CVokDoc::GetElementVariantPtr() { return GetElementPtr(variant_); }

std::string CVokDoc::GetCfgDescription(const std::string& name) {
  if (!project_ || name.empty()) return {};
  com::ComPtr<IDispatch> disp;
  disp.Attach(GetElementPtr(name));
  com::ComPtr<IZelElementCfg> element;
  if (!disp || FAILED(disp.As(element))) return {};
  BSTR description = nullptr;
  // No try surrounds this: a description that cannot be read reaches the caller as an exception,
  // while an unknown name gives an empty text above.
  Check(element->get_Description(&description));
  return Text(description);
}

std::string CVokDoc::GetCfgUsage(const std::string& name) {
  if (!project_ || name.empty()) return {};
  try {
    com::ComPtr<IDispatch> disp;
    disp.Attach(GetElementPtr(name));
    return StoredUsage(disp);
  } catch (...) {
    Log(3, "CVokDoc::GetCfgUsage - unexpected error");
    return {};
  }
}

// 0 stands for no project, no elements and a failed count alike.
long CVokDoc::ElementCount() {
  try {
    com::ComPtr<IZelBuildingCfg> cfg;
    cfg.Attach(GetBuildingCfg());
    if (!project_ || !cfg) return 0;
    com::Variant count;
    Check(Configurables(cfg.get())->get_Count(&count));
    return Long(count);
  } catch (...) {
    Log(3, "CVokDoc::ElementCount - unexpected error");
    return 0;
  }
}

void CVokDoc::NoteCatalogueCountry() {
  // Recorded with the catalogue: that country, whatever its elements store.
  if (const std::string recorded = RecordedCatalogueCountry(); recorded == "GERMANY" || recorded == "AUSTRIA") {
    // Just these two values count as recorded. Any other text, or none, falls through to the
    // usages of the elements.
    catalogueCountry_ = recorded;
    catalogueCountryRecorded_ = true;
    merulin::SetCatalogueCountry(catalogueCountry_, true);
    return;
  }
  // One entry for each configuration that has a usage, repeats included, not a set of distinct
  // usages.
  std::vector<std::string> stored;
  try {
    com::ComPtr<IZelBuildingCfg> cfg;
    cfg.Attach(GetBuildingCfg());
    if (project_ && cfg) {
      const com::ComPtr<IZelConfigurationCollection> all = Configurables(cfg.get());
      com::Variant count;
      Check(all->get_Count(&count));
      // Each configuration in turn by its index: a look-up by name walks
      // the collection, which made the pass quadratic in the number of
      // elements. An element sharing its name with an earlier one counts
      // with that one's usage, as a look-up by the name finds the first.
      std::unordered_map<std::string, std::string> usageOf;
      for (long i = 0, n = Long(count); i < n; ++i) {
        const com::Variant at(static_cast<LONG>(i));
        BSTR type = nullptr;
        // An entry whose name cannot be read is passed over; the others still count.
        if (FAILED(all->GetConfigTypeAt(at, &type))) continue;
        // try_emplace leaves an existing entry alone and reports fresh as false, so the usage is
        // read from the model just once for each name. Names A, B, A with usages u, v, w therefore
        // store u, v, u.
        auto [first, fresh] = usageOf.try_emplace(Text(type));
        // An element without a name is found by none (no usage).
        if (fresh && !first->first.empty()) first->second = UsageOf(all.get(), at);
        if (!first->second.empty()) stored.push_back(first->second);
      }
    }
  } catch (...) {
    // The pass ends at the first thrown failure, and the country is then judged from the usages
    // gathered up to there.
    Log(3, "CVokDoc::NoteCatalogueCountry - unexpected error");
  }
  // Derived, not recorded, and possibly empty. OnSaveDocument records it when it is not empty and
  // then calls this method again.
  catalogueCountry_ = merulin::CountryOfStoredUsages(stored);
  catalogueCountryRecorded_ = false;
  merulin::SetCatalogueCountry(catalogueCountry_, false);
}

std::string CVokDoc::GetDiffusionSettings() {
  if (!project_ || currentCfg_.empty()) return {};
  com::ComPtr<IDispatch> disp;
  disp.Attach(GetElementPtr(currentCfg_));
  if (!disp) return {};
  // The kind decides which interface to ask, as the settings are read through the wall, roof or
  // slab interface and not through the common element one.
  const Kind* kind = KindOf(*this, currentCfg_);
  if (!kind) return {};
  BSTR text = nullptr;
  if (kind == &kKinds[0]) {
    com::ComPtr<IZelWallCfg> wall;
    Check(disp.As(wall));
    Check(wall->get_DiffusionSettings(&text));
  } else if (kind == &kKinds[1]) {
    com::ComPtr<IZelRoofCfg> roof;
    Check(disp.As(roof));
    Check(roof->get_DiffusionSettings(&text));
  } else {
    com::ComPtr<IZelSlabFloorCfg> floor;
    Check(disp.As(floor));
    Check(floor->get_DiffusionSettings(&text));
  }
  return Text(text);
}

std::string CVokDoc::GetCurCfgKind() {
  const Kind* kind = KindOf(*this, currentCfg_);
  return kind ? kind->word : "";
}

bool CVokDoc::IsElementOf(const std::string& name, const std::string& className) {
  const Kind* kind = KindOf(*this, name);
  // Compares the class name, not the kind word, and ignores case: "wallcfg" matches a wall, "wall"
  // does not.
  return kind && QString(kind->className).compare(QString::fromStdString(className), Qt::CaseInsensitive) == 0;
}

// The configuration is only borrowed: the caller keeps its reference. An object that is none of
// the three kinds gives an empty name, as does a failure.
std::string CVokDoc::GetConfigTypeOf(IUnknown* configuration) {
  if (!configuration) return {};
  try {
    com::ComPtr<IZelElementCfg> element;
    com::ComPtr<IZelWallCfg> wall;
    com::ComPtr<IZelRoofCfg> roof;
    com::ComPtr<IZelSlabFloorCfg> floor;
    if (SUCCEEDED(configuration->QueryInterface(IZelWallCfg::iid, reinterpret_cast<void**>(&wall))))
      element = wall.get();
    else if (SUCCEEDED(configuration->QueryInterface(IZelRoofCfg::iid, reinterpret_cast<void**>(&roof))))
      element = roof.get();
    else if (SUCCEEDED(configuration->QueryInterface(IZelSlabFloorCfg::iid, reinterpret_cast<void**>(&floor))))
      element = floor.get();
    if (!element) return {};
    BSTR type = nullptr;
    Check(element->get_ConfigType(&type));
    return Text(type);
  } catch (...) {
    Log(3, "CVokDoc::GetConfigTypeOf - unexpected error");
    return {};
  }
}

int CVokDoc::GetPossibleVariants(const std::string& name, zel::CSortStringArray& list) {
  if (!project_) return 0;
  // Emptied only once a project is there; without one the caller's list keeps its old entries
  // although 0 is returned.
  list.RemoveAll();
  try {
    com::ComPtr<IZelBuildingCfg> cfg;
    cfg.Attach(GetBuildingCfg());
    if (!cfg) return 0;
    const Kind* kind = KindOf(*this, name);
    if (!kind) throw ComError{E_FAIL};
    com::ComPtr<IZelConfigurationCollection> same;
    // The candidates are all configurations of the same class, so the named one is itself in the
    // list.
    Check(Configurables(cfg.get())->GetConfigurationAs(com::Bstr(kind->className), &same));
    if (!same) throw ComError{E_FAIL};
    com::Variant count;
    Check(same->get_Count(&count));
    const LONG n = Long(count);
    for (LONG i = 0; i < n; ++i) {
      com::ComPtr<IUnknown> item;
      Check(same->GetAt(com::Variant(i), &item));
      const std::string type = GetConfigTypeOf(item.get());
      com::ComPtr<IZelElementCfg> element;
      Check(item.As(element));
      BSTR description = nullptr;
      Check(element->get_Description(&description));
      // The shown text carries name and description, the key the name alone: a configuration W1
      // described as Altbau is listed as "W1 - Altbau" with key "W1".
      list.AddTextKey(type + " - " + Text(description), type);
    }
    list.Sort(true, true);
  } catch (...) {
    Log(3, "CVokDoc::GetPossibleVariants - unexpected error");
  }
  // After a failure this is the number of entries added before it, which are then unsorted.
  return static_cast<int>(list.GetSize());
}

bool CVokDoc::NewCfg(const std::string& kind, const std::string& usageType, const std::string& configType,
                     double rsi, double rse) {
  if (!project_) return false;
  try {
    com::ComPtr<IZelBuildingCfg> cfg;
    cfg.Attach(GetBuildingCfg());
    if (!cfg) throw ComError{E_FAIL};
    // Two configurations of one name could not be told apart: the name
    // stays with the one that has it.
    if (Used(cfg.get(), configType)) {
      Log(4, "CVokDoc::NewCfg - name already in use: " + configType);
      return false;
    }
    com::ComPtr<IZelElementCfg> element;
    const com::Bstr name(configType);
    if (kind == "wall") {
      com::ComPtr<IZelWallCfg> made;
      Check(cfg->NewWallCfg(name, &made));
      element = made.get();
    } else if (kind == "ceiling") {
      com::ComPtr<IZelSlabFloorCfg> made;
      Check(cfg->NewSlabFloorCfg(name, &made));
      element = made.get();
    } else if (kind == "roof") {
      com::ComPtr<IZelRoofCfg> made;
      Check(cfg->NewRoofCfg(name, &made));
      element = made.get();
    }
    // A kind word other than the three above made nothing and ends here as a failure.
    if (!element) throw ComError{E_FAIL};
    com::ComPtr<IZelMaterialLayerSet> layers;
    Check(element->get_MaterialLayerSet(&layers));
    if (!layers) throw ComError{E_FAIL};
    // The usage has to be stored before the views are updated below: that update first runs
    // NoteCatalogueCountry, which reads the usages of the elements.
    Check(layers->put_UsageType(com::Bstr(usageType)));
    Check(layers->put_InternalThermalResistance(com::Variant(rsi)));
    Check(layers->put_ExternalThermalResistance(com::Variant(rse)));
    // Set directly and not through SetCurCfg, so that the views get one update, for the changed
    // list, with the new configuration already current.
    currentCfg_ = configType;
    UpdateAllViews(kConfigurations);
    SetModifiedFlag(true);
    return true;
  } catch (...) {
    Log(3, "CVokDoc::NewCfg - unexpected error");
    return false;
  }
}

bool CVokDoc::DeleteCfg(const std::string& configType) {
  if (!project_) return false;
  try {
    com::ComPtr<IZelBuildingCfg> cfg;
    cfg.Attach(GetBuildingCfg());
    if (!cfg) throw ComError{E_FAIL};
    com::ComPtr<IUnknown> found = Find(cfg.get(), configType);
    // The usage chosen for it goes with the element.
    const std::string usage = found ? ElementUsageName(found.get()) : std::string();
    com::ComPtr<IZelWallCfg> wall;
    com::ComPtr<IZelRoofCfg> roof;
    com::ComPtr<IZelSlabFloorCfg> floor;
    com::Variant deleted;
    if (found && SUCCEEDED(found.As(wall))) {
      Check(cfg->DeleteWallCfg(wall.get(), &deleted));
    } else if (found && SUCCEEDED(found.As(roof))) {
      Check(cfg->DeleteRoofCfg(roof.get(), &deleted));
    } else if (found && SUCCEEDED(found.As(floor))) {
      Check(cfg->DeleteSlabFloorCfg(floor.get(), &deleted));
    } else {
      Log(4, "CVokDoc::DeleteCfg - unknown CfgType");
      return false;
    }
    // A refused delete leaves the catalogue as it was.
    if (deleted.vt != VT_BOOL && FAILED(VariantChangeType(&deleted, &deleted, 0, VT_BOOL))) throw ComError{E_FAIL};
    // boolVal is valid only because any other type was converted to VT_BOOL in place just before:
    // a numeric 0 becomes VARIANT_FALSE and counts as refused, a 1 becomes VARIANT_TRUE.
    if (deleted.boolVal == VARIANT_FALSE) {
      Log(4, "CVokDoc::DeleteCfg - configuration not deleted: " + configType);
      return false;
    }
    // The usage was read while the element still existed, and is forgotten only after the model
    // confirmed the delete, so a refused one keeps it.
    ForgetElementUsage(usage);
    com::ComPtr<IZelConfigurationCollection> all = Configurables(cfg.get());
    com::Variant count;
    Check(all->get_Count(&count));
    // The first remaining configuration becomes current, whichever was current before; after the
    // last one is deleted the name stays empty.
    currentCfg_.clear();
    if (Long(count) > 0) {
      com::ComPtr<IUnknown> first;
      Check(all->GetAt(com::Variant(LONG{0}), &first));
      currentCfg_ = GetConfigTypeOf(first.get());
    }
    UpdateAllViews(kConfigurations);
    SetModifiedFlag(true);
    return true;
  } catch (...) {
    Log(3, "CVokDoc::DeleteCfg - unexpected error");
    return false;
  }
}

std::string CVokDoc::CopyCfg(const std::string& configType) {
  if (!project_) return {};
  try {
    com::ComPtr<IZelBuildingCfg> cfg;
    cfg.Attach(GetBuildingCfg());
    if (!cfg) throw ComError{E_FAIL};
    // The new name is the first two characters of the old one plus the lowest free number from 1
    // up. With AW1 and AW3 in use, a copy of AW3 is called AW2; with AW2 also taken, AW4. A
    // shorter name is used whole.
    const std::string prefix = configType.substr(0, 2);
    std::string name;
    for (int n = 1;; ++n) {
      name = prefix + std::to_string(n);
      // A look-up that fails throws out of the loop, so the copy is abandoned and no doubtful name
      // is used.
      if (!Used(cfg.get(), name)) break;
    }
    com::ComPtr<IUnknown> source = Find(cfg.get(), configType);
    com::ComPtr<IZelWallCfg> wall, newWall;
    com::ComPtr<IZelRoofCfg> roof, newRoof;
    com::ComPtr<IZelSlabFloorCfg> floor, newFloor;
    const com::Bstr newName(name);
    if (source && SUCCEEDED(source.As(wall))) {
      Check(cfg->CopyWallCfg(newName, wall.get(), &newWall));
    } else if (source && SUCCEEDED(source.As(roof))) {
      Check(cfg->CopyRoofCfg(newName, roof.get(), &newRoof));
    } else if (source && SUCCEEDED(source.As(floor))) {
      Check(cfg->CopySlabFloorCfg(newName, floor.get(), &newFloor));
    } else {
      Log(4, "CVokDoc::CopyCfg - unknown CfgType");
      return {};
    }
    // The copy keeps the usage chosen for the original, as it keeps its area.
    IUnknown* copy = newWall ? static_cast<IUnknown*>(newWall.get())
                     : newRoof ? static_cast<IUnknown*>(newRoof.get())
                               : static_cast<IUnknown*>(newFloor.get());
    // Done before the views are updated, so that they find the copy with its usage. The plain
    // pointer holds no reference; the new configuration's own pointer keeps the object alive until
    // the method returns.
    CopyElementUsage(source.get(), copy);
    currentCfg_ = name;
    UpdateAllViews(kConfigurations);
    SetModifiedFlag(true);
    return name;
  } catch (...) {
    Log(3, "CVokDoc::CopyCfg - unexpected error");
    return {};
  }
}
