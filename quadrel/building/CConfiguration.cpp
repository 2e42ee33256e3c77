/*
 * Keeps the configurations of a building's walls, roofs, windows and other elements, and creates,
 * copies, deletes, finds, counts and streams them. A static table of ConfigKind records carries
 * the tag, names and functions of each configuration class, so the shared code works on
 * CConfigurableImpl pointers and asks KindOf which class it has. CBuildingCfg owns one reference
 * to each configuration in its list and gives it up in deleteCfg or FinalRelease. Building
 * elements are tied to a configuration only by the ConfigType text, so the use checks and area
 * sums walk the building's elements and compare strings. Both lists are made in FinalConstruct,
 * which has to succeed before the other methods run.
 */
#include "CConfiguration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <unordered_set>

#include "corelet/CMathUtility.h"

namespace quadrel {

// ------------------------------------------------------------ layouts
namespace {
constexpr const char* kWallTags[] = {
    "CONFIGTYPE", "TEMPLATEGROUP", "TEMPLATESUBGROUP", "THERMALRATING", "THICKNESS", "REPORTTEXT", "ISPREFACADE",
    "DEFAULTAREA", "DIFFUSIONSETTINGS", "THERMALRATINGFACADE", "ABSORPTIONCOEFFICIENT", "FIRERESISTANCECLASS",
    "SOUNDREDUCTIONINDEX", "INTERNALCONVECTIVESURFACECOEFFICIENT", "INTERNALTOTALSURFACECOEFFICIENT",
    "EXTERNALTOTALSURFACECOEFFICIENT", "INTERNALEMISSIVITY", "EXTERNALEMISSIVITY", "ADJACENTTO"};
// The wall tags in the same order, without ISPREFACADE. A tag common to several kinds is repeated
// in each list, so a change to it has to be made in each of them.
constexpr const char* kRoofTags[] = {
    "CONFIGTYPE", "TEMPLATEGROUP", "TEMPLATESUBGROUP", "THERMALRATING", "THICKNESS", "REPORTTEXT", "DEFAULTAREA",
    "DIFFUSIONSETTINGS", "THERMALRATINGFACADE", "ABSORPTIONCOEFFICIENT", "FIRERESISTANCECLASS",
    "SOUNDREDUCTIONINDEX", "INTERNALCONVECTIVESURFACECOEFFICIENT", "INTERNALTOTALSURFACECOEFFICIENT",
    "EXTERNALTOTALSURFACECOEFFICIENT", "INTERNALEMISSIVITY", "EXTERNALEMISSIVITY", "ADJACENTTO"};
constexpr const char* kOpeningTags[] = {
    "CONFIGTYPE", "TEMPLATEGROUP", "TEMPLATESUBGROUP", "INFILTRATION", "INFILTRATIONFLOW",
    "THERMALTRANSMITTANCECOEFFICIENT", "REPORTTEXT", "HEIGHT", "WIDTH", "FRAMEMATERIAL",
    "FRAMETHERMALTRANSMITTANCECOEFFICIENT", "BUILTINTYPE", "ISPREFACADE", "DEFAULTAREA", "HASMUNTIN", "THICKNESS",
    "INTERNALCONVECTIVESURFACECOEFFICIENT", "INTERNALTOTALSURFACECOEFFICIENT", "EXTERNALTOTALSURFACECOEFFICIENT",
    "INTERNALEMISSIVITY", "EXTERNALEMISSIVITY", "ADJACENTTO"};
constexpr const char* kCoveringTags[] = {
    "CONFIGTYPE", "TEMPLATEGROUP", "TEMPLATESUBGROUP", "THERMALRATING", "REPORTTEXT", "DEFAULTAREA", "THICKNESS",
    "INTERNALCONVECTIVESURFACECOEFFICIENT", "INTERNALTOTALSURFACECOEFFICIENT", "EXTERNALTOTALSURFACECOEFFICIENT",
    "INTERNALEMISSIVITY", "EXTERNALEMISSIVITY", "ADJACENTTO"};
constexpr const char* kThermalBridgeTags[] = {"CONFIGTYPE", "TEMPLATEGROUP", "TEMPLATESUBGROUP",
                                              "LOSSCOEFFICIENT", "REPORTTEXT", "ADJACENTTO"};
// Only the building configuration's own field; its textures and configurations are child elements
// that startElement and streamElement handle themselves.
constexpr const char* kBuildingCfgTags[] = {"CONFIGTYPE"};
}  // namespace

const CfgLayout kWallCfgLayout{kWallTags};
const CfgLayout kRoofCfgLayout{kRoofTags};
const CfgLayout kOpeningCfgLayout{kOpeningTags};
const CfgLayout kCoveringCfgLayout{kCoveringTags};
const CfgLayout kThermalBridgeCfgLayout{kThermalBridgeTags};
const CfgLayout kBuildingCfgLayout{kBuildingCfgTags};

// ------------------------------------------------------------ kinds
namespace {

// Builds the record of one class. The lambdas capture nothing, so they convert to plain function
// pointers with Com fixed inside them. The unknown function doubles as the type test, since it
// answers null for an object of another class, and it adds no reference. The clone and setBuilding
// functions cast to a reference instead, which throws std::bad_cast on the wrong class, so they
// need the record that KindOf found for the object.
template <class Com>
ConfigKind Built(const char* name, const char* tag, const char* member, const char* elementKind,
                 const char* usedBy) {
  return ConfigKind{
      name,
      tag,
      member,
      elementKind,
      usedBy,
      &Com::kLayout,
      [](CConfigurableImpl* cfg) -> IUnknown* {
        auto* p = dynamic_cast<Com*>(cfg);
        return p ? static_cast<typename Com::Interfaces::DefaultInterface*>(p) : nullptr;
      },
      []() -> CConfigurableImpl* { return NewHeld<Com>(); },
      [](CConfigurableImpl* source, CRootImpl* owner) -> CConfigurableImpl* {
        return Com::clone(dynamic_cast<Com&>(*source), owner);
      },
      [](CConfigurableImpl* cfg, CRootImpl* building) { dynamic_cast<Com&>(*cfg).setBuilding(building); },
  };
}

}  // namespace

// The table is a local static, made on the first call and never moved, so a record's address can
// be noted in an object and compared to tell kinds apart. Reading, writing and the lookups by name
// loop over it and pick up a new entry by themselves, but the array length 7 has to grow with it.
// The member text forms method names such as NewWallCfg, and usedBy ends up in the warning of a
// refused deletion.
std::span<const ConfigKind> ConfigKinds() {
  static const std::array<ConfigKind, 7> kinds = {
      Built<CWallCfg>("WallCfg", "WALLCFG", "Wall", "Wall", "a wall"),
      Built<CSlabFloorCfg>("SlabFloorCfg", "SLABFLOORCFG", "SlabFloor", "SlabFloor", "a slab floor"),
      Built<CRoofCfg>("RoofCfg", "ROOFCFG", "Roof", "Roof", "a roof"),
      Built<CWindowCfg>("WindowCfg", "WINDOWCFG", "Window", "Window", "a window"),
      Built<CDoorCfg>("DoorCfg", "DOORCFG", "Door", "Door", "a door"),
      Built<CCoveringCfg>("CoveringCfg", "COVERINGCFG", "Covering", "Covering", "a covering"),
      Built<CThermalBridgeCfg>("ThermalBridgeCfg", "THERMALBRIDGECFG", "ThermalBridge", "ThermalBridge",
                               "a ThermalBridge"),
  };
  return kinds;
}

// Tries each record's cast until one fits and notes the result in the object, so later calls skip
// the casts. Null for a null pointer or a class that is not in the table.
const ConfigKind* KindOf(CConfigurableImpl* cfg) {
  if (cfg == nullptr) return nullptr;
  if (const ConfigKind* known = cfg->knownKind()) return known;
  for (const ConfigKind& kind : ConfigKinds())
    if (IUnknown* unknown = kind.unknown(cfg)) {
      cfg->noteKind(&kind, unknown);
      return &kind;
    }
  return nullptr;
}

// KindOf has to run first: it notes the IUnknown that knownUnknown then reads. No reference is
// added; HandOutItem does that.
IUnknown* CfgUnknown(CConfigurableImpl* cfg) { return KindOf(cfg) != nullptr ? cfg->knownUnknown() : nullptr; }

const ConfigKind* KindNamed(std::string_view name) {
  for (const ConfigKind& kind : ConfigKinds())
    if (name == kind.name) return &kind;
  return nullptr;
}

CRootImpl* RootOf(CConfigurableImpl* cfg) { return dynamic_cast<CRootImpl*>(cfg); }

namespace {

const std::string& TypeOf(CConfigurableImpl* cfg) { return cfg->value_ConfigType().get(); }
// Uses the result of RootOf without a test, so the object must have a CRootImpl. findOwn checks
// this before it asks for the id of an object handed in by a caller.
const std::string& IdOf(CConfigurableImpl* cfg) { return RootOf(cfg)->get_GlobalId().get(); }

// The item's object with a new reference, or null for no kind.
IUnknown* HandOutItem(CConfigurableImpl* cfg) {
  IUnknown* u = CfgUnknown(cfg);
  if (u == nullptr) return nullptr;
  u->AddRef();
  return u;
}

// Gives up one reference through the kind's interface. The pointer may be dead afterwards, so take
// the object out of its list first. An object of no kind is left alone.
void ReleaseCfg(CConfigurableImpl* cfg) {
  if (const ConfigKind* kind = KindOf(cfg)) kind->unknown(cfg)->Release();
}

// Compares byte by byte. The casts are needed because tolower is undefined for negative values,
// which a plain char can hold for UTF-8 bytes above 127.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// "^(.+)[0-9]+$": at least two characters, the last a digit.
bool EndsInNumber(std::string_view text) {
  return text.size() >= 2 && std::isdigit(static_cast<unsigned char>(text.back()));
}

}  // namespace

// ------------------------------------------------------------ collection
void CConfigurationCollection::FinalRelease() { releaseHeld(); }

// Passes an item out with a new reference for the caller. An item of no kind gives the error
// result, with a log line only when log is set; GetAt leaves it unset.
HRESULT CConfigurationCollection::handOut(CConfigurableImpl* cfg, std::string_view method, bool log,
                                          IUnknown** pVal) {
  *pVal = HandOutItem(cfg);
  if (*pVal != nullptr) return S_OK;
  if (log) LogLine(kLevelError, method, "Unknown object type");
  return ReportOnly(method, "Unknown object type!");
}

HRESULT CConfigurationCollection::get_Count(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetI4(pVal, static_cast<long>(size()));
  return S_OK;
}

bool CConfigurationCollection::existConfigType(std::string_view text) const {
  return getWithConfigType(text) != nullptr;
}

// Exact, case-sensitive comparison; the first match in list order wins. Creating and copying do
// not check whether a type is already taken, so several items can share one.
CConfigurableImpl* CConfigurationCollection::getWithConfigType(std::string_view text) const {
  for (CConfigurableImpl* cfg : *this)
    if (TypeOf(cfg) == text) return cfg;
  return nullptr;
}

// Drops only the last character and counts up from 1 until a type is free. With AW1 and AW3 in
// use, "AW1" gives the prefix "AW" and the answer AW2; with AW1 to AW9 in use it gives AW10. For
// "AW12" the prefix is "AW1", so the first candidate is AW11. A text without a final digit is
// logged and answered with an empty string.
std::string CConfigurationCollection::getNextFreeConfigType(std::string_view text) const {
  if (!EndsInNumber(text)) {
    LogLine(kLevelError, "GetNextFreeConfigType", "unknown config type");
    return {};
  }
  const std::string prefix(text.substr(0, text.size() - 1));
  // The types in use, collected once.
  std::unordered_set<std::string> used;
  for (CConfigurableImpl* cfg : *this)
    if (TypeOf(cfg).compare(0, prefix.size(), prefix) == 0) used.insert(TypeOf(cfg));
  for (unsigned long n = 1;; ++n) {
    std::string candidate = prefix + std::to_string(n);
    if (used.count(candidate) == 0) return candidate;
  }
}

// Reads the text in one of three ways. "AW1" ends in a digit and must match a type exactly. "AW",
// two characters without a final digit, matches when it occurs anywhere in a type, as in AW1 or
// XAW2. Other texts are taken as a kind name in any case, so "wallcfg" is true when the list has a
// wall configuration. The digit test comes first, so "A1" is compared exactly although it has two
// characters.
bool CConfigurationCollection::existConfigTypeLoose(std::string_view text) const {
  if (EndsInNumber(text)) return existConfigType(text);
  if (text.size() == 2) {
    for (CConfigurableImpl* cfg : *this)
      if (TypeOf(cfg).find(text) != std::string::npos) return true;
    return false;
  }
  for (const ConfigKind& kind : ConfigKinds()) {
    if (!EqualsIgnoringCase(text, kind.name)) continue;
    for (CConfigurableImpl* cfg : *this)
      if (kind.unknown(cfg) != nullptr) return true;
    return false;
  }
  return false;
}

HRESULT CConfigurationCollection::GetWithConfigType(BSTR ConfigType, IUnknown** pVal) {
  return Guard("GetWithConfigType", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CConfigurableImpl* cfg = getWithConfigType(com::BstrToUtf8(ConfigType));
    // A type that is not found is no error: the result is S_OK with the pointer as NullOut left
    // it. GetWithGlobalId answers a miss the same way.
    return cfg ? handOut(cfg, "GetWithConfigType", true, pVal) : S_OK;
  });
}

HRESULT CConfigurationCollection::GetWithGlobalId(BSTR GlobalId, IUnknown** pVal) {
  return Guard("GetWithGlobalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(GlobalId);
    for (CConfigurableImpl* cfg : *this)
      if (IdOf(cfg) == id) return handOut(cfg, "GetWithGlobalId", true, pVal);
    return S_OK;
  });
}

// Type must be a kind name in its exact case, such as "WallCfg"; unlike ExistConfigType, "wallcfg"
// is refused. The answer is a new list, so later changes to this list's membership do not show in
// it.
HRESULT CConfigurationCollection::GetConfigurationAs(BSTR Type, IZelConfigurationCollection** pVal) {
  return Guard("GetConfigurationAs", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const ConfigKind* kind = KindNamed(com::BstrToUtf8(Type));
    if (kind == nullptr) {
      LogLine(kLevelError, "GetElementAs", "Invalid value for type");
      return ReportOnly("GetElementAs", "Invalid value for type!");
    }
    auto* filtered = NewHeld<CConfigurationCollection>();
    if (filtered == nullptr) return E_OUTOFMEMORY;
    // Comparing addresses is enough here because KindNamed and KindOf both point into the one
    // static table.
    filtered->holdFiltered(*this, [&](CConfigurableImpl* cfg) { return KindOf(cfg) == kind; });
    *pVal = filtered;
    return S_OK;
  });
}

HRESULT CConfigurationCollection::GetAt(VARIANT Index, IUnknown** pVal) {
  return Guard("GetAt", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    LONG index = 0;
    if (HRESULT h = ArgToI4(Index, index); FAILED(h)) return h;
    if (index < 0 || static_cast<std::size_t>(index) >= size())
      return ReportOnly("GetAt", "The collection is out of bound!");
    return handOut((*this)[static_cast<std::size_t>(index)], "GetAt", false, pVal);
  });
}

HRESULT CConfigurationCollection::ExistConfigType(BSTR ConfigType, VARIANT* pVal) {
  return Guard("ExistConfigType", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    SetBool(pVal, existConfigTypeLoose(com::BstrToUtf8(ConfigType)));
    return S_OK;
  });
}

HRESULT CConfigurationCollection::GetConfigTypeAt(VARIANT Index, BSTR* pVal) {
  return Guard("GetConfigTypeAt", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    LONG index = 0;
    if (HRESULT h = ArgToI4(Index, index); FAILED(h)) return h;
    if (index < 0 || static_cast<std::size_t>(index) >= size())
      return ReportOnly("GetConfigTypeAt", "The collection is out of bound!");
    *pVal = com::AllocBstr(TypeOf((*this)[static_cast<std::size_t>(index)]));
    return S_OK;
  });
}

HRESULT CConfigurationCollection::FindWithGlobalId(BSTR GlobalId, VARIANT* pVal) {
  return Guard("FindWithGlobalId", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(GlobalId);
    // The answer is a zero-based index that GetAt accepts, or -1 when no item has the id. It holds
    // only until the list changes.
    long found = -1;
    for (std::size_t i = 0; i < size() && found < 0; ++i)
      if (IdOf((*this)[i]) == id) found = static_cast<long>(i);
    SetI4(pVal, found);
    return S_OK;
  });
}

// ------------------------------------------------------------ building configuration
HRESULT CBuildingCfg::FinalConstruct() {
  if (HRESULT h = configurations_.Create(); FAILED(h)) return h;
  if (HRESULT h = textures_.Create(); FAILED(h)) return h;
  textures_->set_Owner(static_cast<IZelBuildingCfg*>(this));
  return S_OK;
}

void CBuildingCfg::FinalRelease() {
  // takeAll empties the list before the references are released, so a caller who still holds the
  // collection finds it empty rather than full of dead pointers. The tests cover an object whose
  // FinalConstruct stopped before both lists were made.
  if (configurations_)
    for (CConfigurableImpl* cfg : configurations_->takeAll()) ReleaseCfg(cfg);
  configurations_.reset();
  if (textures_) textures_->releaseAll();
  textures_.reset();
}

// Passes the building on to each configuration already in the list; those added later get it from
// the method that adds them. The list is used without a test, so FinalConstruct must have run.
void CBuildingCfg::set_Building(CRootImpl* b) {
  set_Owner(b);
  CConfigurableImpl::set_Building(b);
  for (CConfigurableImpl* cfg : *configurations_)
    if (const ConfigKind* kind = KindOf(cfg)) kind->setBuilding(cfg, b);
}

// Creates a configuration without firing an event, unlike newCfg. The returned pointer is
// borrowed: the reference from creation stays with the list, so the caller must not release it.
CConfigurableImpl* CBuildingCfg::createCfg(const ConfigKind& kind, std::string_view configType) {
  if (kind.create == nullptr) return nullptr;
  CConfigurableImpl* cfg = kind.create();
  if (cfg == nullptr) return nullptr;
  cfg->value_ConfigType() = std::string(configType);
  configurations_->push_back(cfg);
  RootOf(cfg)->set_Owner(building());
  cfg->set_Building(building());
  return cfg;
}

// The new object ends up with two references: the one from creation belongs to the list, the one
// from QueryInterface to the caller. If QueryInterface fails, the first is released and the list
// stays untouched. The event comes last, so a listener finds the configuration in the list with
// its type and building set.
template <class Itf>
HRESULT CBuildingCfg::newCfg(const ConfigKind& kind, BSTR ConfigType, Itf** pVal) {
  const std::string method = std::string("New") + kind.member + "Cfg";
  return Guard(method, [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (kind.create == nullptr) return E_NOTIMPL;
    CConfigurableImpl* cfg = kind.create();
    if (cfg == nullptr) return E_OUTOFMEMORY;
    cfg->value_ConfigType() = com::BstrToUtf8(ConfigType);
    IUnknown* u = kind.unknown(cfg);
    if (HRESULT h = u->QueryInterface(Itf::iid, reinterpret_cast<void**>(pVal)); FAILED(h)) {
      u->Release();
      return h;
    }
    configurations_->push_back(cfg);
    kind.setBuilding(cfg, building());
    FireBuildingElementEvent(building(), true, u, IdOf(cfg));
    return S_OK;
  });
}

// Looks for the given object's global id among the configurations of this kind, so the object
// found need not be the one passed in. An object that is no configuration gives E_INVALIDARG; an
// id that is not in the list gives S_OK with *found null, which the callers must test.
HRESULT CBuildingCfg::findOwn(const ConfigKind& kind, IUnknown* given, CConfigurableImpl** found) const {
  *found = nullptr;
  auto* own = dynamic_cast<CConfigurableImpl*>(given);
  if (own == nullptr || RootOf(own) == nullptr) return E_INVALIDARG;
  const std::string& id = IdOf(own);
  for (CConfigurableImpl* cfg : *configurations_)
    if (kind.unknown(cfg) != nullptr && IdOf(cfg) == id) {
      *found = cfg;
      break;
    }
  return S_OK;
}

// Refuses with S_OK and false while an element of the matching kind uses the type. A window with
// type X1 does not keep the wall configuration X1 from being deleted. Without an element list to
// search, nothing counts as a use.
template <class Itf>
HRESULT CBuildingCfg::deleteCfg(const ConfigKind& kind, Itf* given, VARIANT* Deleted) {
  const std::string method = std::string("Delete") + kind.member + "Cfg";
  return Guard(method, [&]() -> HRESULT {
    if (HRESULT h = InitOut(Deleted); FAILED(h)) return h;
    if (given == nullptr) return E_POINTER;
    if (kind.create == nullptr) return E_NOTIMPL;
    CConfigurableImpl* cfg = nullptr;
    if (HRESULT h = findOwn(kind, given, &cfg); FAILED(h)) return h;
    if (cfg == nullptr) {
      LogLine(kLevelError, method, "A given config type doesn't exist");
      return ReportOnly(method, "A given config type doesn't exist!");
    }
    const std::string type = TypeOf(cfg);
    if (CCollectionImpl<CRootImpl*>* elements = BuildingElementsOf(building())) {
      for (CRootImpl* element : *elements) {
        auto* e = dynamic_cast<CElementImpl*>(element);
        // The null test has to stand before the string_view is built, because making one from a
        // null pointer is undefined.
        if (e == nullptr || e->elementKind() == nullptr || std::string_view(e->elementKind()) != kind.elementKind)
          continue;
        if (e->value_ConfigType().get() != type) continue;
        LogLine(kLevelWarning, method,
                std::string("A given config type is used by ") + kind.usedBy + " and therefore can't be deleted.");
        SetBool(Deleted, false);
        return S_OK;
      }
    }
    // The order matters: the event needs the object and its id alive, and the list must drop the
    // pointer before the release that may destroy the object.
    FireBuildingElementEvent(building(), false, kind.unknown(cfg), IdOf(cfg));
    configurations_->remove(cfg);
    ReleaseCfg(cfg);
    SetBool(Deleted, true);
    return S_OK;
  });
}

// Clones this building's own object with the source's id, not the object passed in, and then
// replaces the type with ConfigType. References are shared out as in newCfg: the clone's first one
// goes to the list, the one from QueryInterface to the caller.
template <class Itf>
HRESULT CBuildingCfg::copyCfg(const ConfigKind& kind, BSTR ConfigType, Itf* source, Itf** newVal) {
  const std::string method = std::string("Copy") + kind.member + "Cfg";
  auto fail = [&](std::string_view words) {
    LogLine(kLevelError, method, words);
    return ReportOnly(method, words);
  };
  return Guard(method, [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    if (source == nullptr) return fail("no element given!");
    if (kind.create == nullptr) return E_NOTIMPL;
    CConfigurableImpl* original = nullptr;
    if (HRESULT h = findOwn(kind, source, &original); FAILED(h)) return h;
    if (original == nullptr) return fail("the given config is not part of current building.");
    CConfigurableImpl* copy = kind.clone(original, building());
    if (copy == nullptr) return fail("error create element instance!");
    copy->value_ConfigType() = com::BstrToUtf8(ConfigType);
    IUnknown* u = kind.unknown(copy);
    if (FAILED(u->QueryInterface(Itf::iid, reinterpret_cast<void**>(newVal)))) {
      u->Release();
      return fail("error query element interface!");
    }
    configurations_->push_back(copy);
    FireBuildingElementEvent(building(), true, u, IdOf(copy));
    return S_OK;
  });
}

// Counts exact matches over elements of every kind, while deleteCfg looks at one kind only. A
// count above 0 therefore does not mean that a deletion will be refused.
HRESULT CBuildingCfg::CountCfgUse(BSTR ConfigType, VARIANT* Count) {
  return Guard("CountCfgUse", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Count); FAILED(h)) return h;
    const std::string type = com::BstrToUtf8(ConfigType);
    long n = 0;
    if (CCollectionImpl<CRootImpl*>* elements = BuildingElementsOf(building()))
      for (CRootImpl* element : *elements)
        if (auto* e = dynamic_cast<CElementImpl*>(element); e && e->value_ConfigType().get() == type) ++n;
    SetI4(Count, n);
    return S_OK;
  });
}

// A two-character type sums each element whose type contains it, so "AW" takes in AW1 and AW12; a
// longer one must match exactly, and a shorter one gives 0. Here "A1" also matches A12, unlike in
// existConfigTypeLoose. The area is 0 as well while s_elementArea is not set.
HRESULT CBuildingCfg::CountCfgArea(BSTR ConfigType, VARIANT* pArea) {
  if (HRESULT h = InitOut(pArea); FAILED(h)) return h;
  values::R8::Put(pArea, 0.0);
  HRESULT h = Guard("CountCfgArea", [&]() -> HRESULT {
    const std::string type = com::BstrToUtf8(ConfigType);
    double area = 0.0;
    CCollectionImpl<CRootImpl*>* elements = BuildingElementsOf(building());
    if (type.size() >= 2 && elements != nullptr) {
      for (CRootImpl* element : *elements) {
        auto* e = dynamic_cast<CElementImpl*>(element);
        if (e == nullptr) continue;
        const std::string& used = e->value_ConfigType().get();
        const bool counts = type.size() == 2 ? used.find(type) != std::string::npos : used == type;
        if (counts && s_elementArea != nullptr) area += s_elementArea(element);
      }
    }
    values::R8::Put(pArea, area);
    return S_OK;
  });
  if (FAILED(h)) {
    // Unexpected() wrote "… - unexpected error"; the area is 0.
    values::R8::Put(pArea, 0.0);
    return S_OK;
  }
  return h;
}

HRESULT CBuildingCfg::NewTexture(BSTR Name, IZelParameter** pVal) {
  return Guard("NewTexture", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    HRESULT h = S_OK;
    CParameter* p = textures_->newParameter(com::BstrToUtf8(Name), static_cast<IZelBuildingCfg*>(this), &h);
    if (p == nullptr) return h;
    return HandOut(p, pVal);
  });
}

HRESULT CBuildingCfg::DeleteTexture(IZelParameter* pParameter, VARIANT* IsDeleted) {
  return Guard("DeleteTexture", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (pParameter == nullptr) return ReportFailure("DeleteTexture", "invalid pointer!");
    BSTR id = nullptr;
    if (HRESULT h = pParameter->get_GlobalId(&id); FAILED(h)) return h;
    // The id is copied before SysFreeString, since the BSTR belongs to this method and must be
    // freed on both the found and the not found path. The texture is removed by id, not by
    // pointer.
    const std::string text = com::BstrToUtf8(id);
    SysFreeString(id);
    if (!textures_->removeParameter(text, static_cast<IZelBuildingCfg*>(this)))
      return ReportFailure("DeleteTexture", "unknown pointer!");
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

CBuildingCfg* CBuildingCfg::clone(const CBuildingCfg& source, CRootImpl* owner) {
  auto* p = NewHeld<CBuildingCfg>();
  if (p == nullptr) return nullptr;
  p->copyNameAndDescription(source);
  p->CConfigurableImpl::copyFrom(source);
  // Runs while the new list is still empty, so it sets only p itself; each copied configuration
  // gets the owner from kind->clone below. A texture or configuration that cannot be copied is
  // left out and the rest still goes on.
  p->set_Building(owner);
  for (auto* texture : *source.textures_) {
    CParameter* copy = CParameter::clone(*texture);
    if (copy != nullptr) p->textures_->append(copy);
  }
  for (CConfigurableImpl* cfg : *source.configurations_) {
    const ConfigKind* kind = KindOf(cfg);
    if (kind == nullptr || kind->clone == nullptr) continue;
    if (CConfigurableImpl* copy = kind->clone(cfg, owner)) p->configurations_->push_back(copy);
  }
  return p;
}

// Picks the handler by tag: a texture, then a configuration kind, then the own fields, then the
// base class. A new configuration joins the list at once and is returned as the handler, so the
// content of its element is read by the configuration itself. No event is fired while reading.
zel::CXmlHandler* CBuildingCfg::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "TEXTURE"sv) return textures_->readParameter(event);
  for (const ConfigKind& kind : ConfigKinds()) {
    if (tag != kind.tag) continue;
    if (kind.create == nullptr) return zel::gSwallowTagSet;
    CConfigurableImpl* cfg = nullptr;
    {
      // The inner block ends CIdFromElement's life right after the create call; the id attribute
      // is read further down, through readIdAttribute.
      CIdFromElement fromElement;
      cfg = kind.create();
    }
    if (cfg == nullptr) return &zel::gNullHandler;
    configurations_->push_back(cfg);
    CRootImpl* root = RootOf(cfg);
    root->readIdAttribute(event);
    kind.setBuilding(cfg, building());
    return root;
  }
  if (zel::CXmlHandler* h = ReadLayoutField(static_cast<CBuildingCfgImpl&>(*this), kBuildingCfgLayout, tag)) return h;
  return CRootImpl::startElement(event);
}

// Writes the own field, the base values, the textures and then the configurations in list order,
// under the same kind tags that startElement looks for. The first failure ends the writing with
// false. A configuration of no kind counts as a failure here, whereas clone skips it.
bool CBuildingCfg::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!WriteLayoutFields(static_cast<CBuildingCfgImpl&>(*this), kBuildingCfgLayout, out, depth) ||
        !CRootImpl::streamElement(out, tag, depth) || !textures_->streamParameters(out, "TEXTURE", depth + 1))
      return false;
    for (CConfigurableImpl* cfg : *configurations_) {
      const ConfigKind* kind = KindOf(cfg);
      if (kind == nullptr || !RootOf(cfg)->streamElement(out, kind->tag, depth + 1)) return false;
    }
    return true;
  });
}

// The pointer is borrowed from the building configuration's list, with no reference added. Null
// for a null buildingCfg or a type not in the list.
CConfigurableImpl* FirstConfigurationOfType(const CBuildingCfg* buildingCfg, std::string_view configType) {
  if (buildingCfg == nullptr) return nullptr;
  return buildingCfg->configurations().getWithConfigType(configType);
}

}  // namespace quadrel

namespace quadrel {

// Solves for the frame width f whose area equals the part of the window that is not glazed.
// Without muntins that is 2df - 4f² = opaque with d = width + height, and the smaller root is
// taken: a 1 by 1 window with glazed 0.64 has opaque 0.36, the square root of 4 - 1.44 is 1.6, and
// f is 0.4 * 0.25 = 0.1. With muntins the equation is 2.25df - 5.125f² = opaque, and the long
// factor is 1 / 10.25.
double WindowFrameWidth(double width, double height, double glazed, bool muntins) {
  const double d = width + height;
  const double opaque = width * height * (1.0 - glazed);
  // max keeps the square root from a negative argument, which would give NaN. It takes effect for
  // a 1 by 1 window with muntins and glazed 0, where 20.25 - 20.5 is below zero.
  const double frame =
      muntins ? (2.25 * d - std::sqrt(std::max(0.0, 5.0625 * d * d - 20.5 * opaque))) * 0.0975609756097561
              : (d - std::sqrt(std::max(0.0, d * d - 4.0 * opaque))) * 0.25;
  return zel::CMathUtility::Round(static_cast<float>(frame), 3);
}

}  // namespace quadrel
