// The element configurations of a building: the behaviour every
// configuration kind shares (CElementCfg over IZelElementCfg), the
// element-configuration layouts, the door and covering configurations, the
// configuration collection and the building configuration with its table
// of the seven kinds.
//
// Change notification: a setter with a code (1 descriptive, 2 value)
// that changes its value calls notifyConfigurationChange(code): while the
// configuration observes, its building fires OnConfigurationChange(building,
// ConfigType) and is marked with the code; while it does not, the change is
// only noted (ChangePending) and announced once when observing is switched
// on again. The surface coefficients mark the building 2 without event;
// AdjacentTo marks 2 and tells the configuration's dependants. A
// configuration without building stores its values and tells nobody.
#pragma once

#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "CMaterial.h"
#include "CParameter.h"

namespace quadrel {

// What a configuration needs of its building; defined with the building.
// Each does nothing (or hands out null) for null or another object.
void FireConfigurationChange(CRootImpl* building, std::string_view configType);
void FireBuildingElementEvent(CRootImpl* building, bool isNew, IUnknown* element, std::string_view globalId);
HRESULT HandOutBuilding(CRootImpl* building, IZelBuilding** pVal);
// The stored AreaQuantity of an envelope element (0 for another object).
double StoredElementArea(CRootImpl* element);
// The building's element list, or null.
CCollectionImpl<CRootImpl*>* BuildingElementsOf(CRootImpl* building);

// ------------------------------------------------------------ layouts
// The fields of a configuration kind in writing order; its reader accepts
// exactly these tags. A tag names a value of the kind's own table or of the
// mix-in.
using CfgLayout = std::span<const char* const>;
extern const CfgLayout kWallCfgLayout;
extern const CfgLayout kRoofCfgLayout;  // also the slab floor's
extern const CfgLayout kOpeningCfgLayout;  // window and door
extern const CfgLayout kCoveringCfgLayout;
extern const CfgLayout kThermalBridgeCfgLayout;
extern const CfgLayout kBuildingCfgLayout;

// The handler of a layout tag of impl (its own values first, then the
// mix-in's), or null for a tag outside the layout.
template <class Impl>
zel::CXmlHandler* ReadLayoutField(Impl& impl, CfgLayout layout, const std::string& tag) {
  for (const char* t : layout) {
    if (tag != t) continue;
    if constexpr (requires { impl.Impl::readOwnValue(tag); })
      if (zel::CXmlHandler* h = impl.readOwnValue(tag)) return h;
    return static_cast<CConfigurableImpl&>(impl).readValue(tag);
  }
  return nullptr;
}
// Writes the layout's fields at depth + 1; false at the first that fails.
template <class Impl>
bool WriteLayoutFields(Impl& impl, CfgLayout layout, std::ostream& out, int depth) {
  for (const char* t : layout) {
    zel::CXmlHandler* field = ReadLayoutField(impl, layout, t);
    if (field == nullptr || !field->streamElement(out, t, depth + 1)) return false;
  }
  return true;
}

// ------------------------------------------------------------ common behaviour
inline constexpr int kCodeDescriptive = 1;
inline constexpr int kCodeValue = 2;
inline constexpr int kAdjacency = 3;  // AdjacentTo's follow-up

// The IZelElementCfg members every kind shares (ThermalRating, Thickness
// and MaterialLayerSet are the kind's).
#define QUADREL_ELEMENT_CFG_VALUES(QUADREL_PROPERTY)                                                              \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Exact, 0, 2)                                                   \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Exact, 0, 1)                                                 \
  QUADREL_PROPERTY(TemplateGroup, "TEMPLATEGROUP", Text, Exact, 0, 1)                                             \
  QUADREL_PROPERTY(TemplateSubgroup, "TEMPLATESUBGROUP", Text, Exact, 0, 1)                                       \
  QUADREL_PROPERTY(ReportText, "REPORTTEXT", Text, Exact, 0, 1)                                                   \
  QUADREL_PROPERTY(DefaultArea, "DEFAULTAREA", R8, Exact, 0, 2)                                                   \
  QUADREL_PROPERTY(InternalConvectiveSurfaceCoefficient, "INTERNALCONVECTIVESURFACECOEFFICIENT", R8, Exact, 2, 0) \
  QUADREL_PROPERTY(InternalTotalSurfaceCoefficient, "INTERNALTOTALSURFACECOEFFICIENT", R8, Exact, 2, 0)           \
  QUADREL_PROPERTY(ExternalTotalSurfaceCoefficient, "EXTERNALTOTALSURFACECOEFFICIENT", R8, Exact, 2, 0)           \
  QUADREL_PROPERTY(InternalEmissivity, "INTERNALEMISSIVITY", R8, Exact, 2, 0)                                     \
  QUADREL_PROPERTY(ExternalEmissivity, "EXTERNALEMISSIVITY", R8, Exact, 2, 0)                                     \
  QUADREL_PROPERTY(AdjacentTo, "ADJACENTTO", Text, Exact, 0, 3)

// The automation class of a configuration kind: Impl is its implementation
// (CConfigurableImpl and CRootImpl in the kind's order), Itf its interface
// over IZelElementCfg. CCfgObject holds what every kind shares (the
// observing switch, the building, the notification); CElementCfg adds the
// setters of the kinds that notify. Derived may set kMarksWhenObserving
// (switching observing on with a pending change also marks the building 2)
// and override setChildrenBuilding (children that take the building too).
template <class Derived, class Impl, class Coclass, class Itf>
class CCfgObject : public CModelObject<Derived, Impl, Coclass, Itf> {
 public:
  using Interfaces =
      com::InterfaceMap<Itf, com::Via<IZelElementCfg, Itf>, com::Via<IZelRoot, Itf>, ISupportErrorInfo>;

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;

  HRESULT put_ObserveChange(VARIANT newVal) override {
    return this->Guard("put_ObserveChange", [&]() -> HRESULT {
      bool on = false;
      if (HRESULT h = ArgToBool(newVal, on); FAILED(h)) return h;
      if (on == this->get_ObserveChange()) return S_OK;
      if (on && this->get_ChangePending()) {
        FireConfigurationChange(building(), this->value_ConfigType().get());
        if constexpr (requires { Derived::kMarksWhenObserving; })
          if (Derived::kMarksWhenObserving) markModified(kCodeValue);
      }
      this->set_ChangePending(false);
      this->set_ObserveChange(on);
      return S_OK;
    });
  }
  HRESULT get_Building(IZelBuilding** pVal) override { return HandOutBuilding(building(), pVal); }

  // The owning building (the mix-in's link), or null.
  CRootImpl* building() const { return CConfigurableImpl::get_Building(); }
  // The owner and the building in one call, and the children that take it.
  void setBuilding(CRootImpl* b) {
    this->set_Owner(b);
    CConfigurableImpl::set_Building(b);
    static_cast<Derived*>(this)->setChildrenBuilding(b);
  }
  void setChildrenBuilding(CRootImpl*) {}

  // While observing: OnConfigurationChange of the building, then its mark
  // with the code; else the change is only noted.
  void notifyConfigurationChange(int code) {
    if (!this->get_ObserveChange()) {
      this->set_ChangePending(true);
      return;
    }
    FireConfigurationChange(building(), this->value_ConfigType().get());
    markModified(code);
  }
  // The follow-ups of the value table's rows.
  void fireValueEvent(int code) {
    if (code == kAdjacency) {
      markModified(kCodeValue);
      this->notifyDependents();
      return;
    }
    notifyConfigurationChange(code);
  }
  void markModified(int n) override { MarkBuildingModified(building(), n); }

  // The mix-in's values, name and description of another configuration.
  void copyCfgValues(const Impl& other) {
    CConfigurableImpl::copyFrom(other);
    this->copyNameAndDescription(other);
    if constexpr (requires { this->Impl::copyValues(other); }) this->Impl::copyValues(other);
  }

 protected:
  // A number put with code 2 into field (exact; not a number is no change).
  HRESULT putValue(const char* method, zel::CXmlDouble& field, const VARIANT& newVal) {
    return this->Guard(method, [&] {
      return values::PutVariant<values::R8>(this, method, field, newVal, Setter::Exact, 0, kCodeValue);
    });
  }
  // The element of a configuration: the layout's fields, the root values,
  // then what children() writes.
  template <class F>
  bool writeCfg(CfgLayout layout, std::ostream& out, const std::string& tag, int depth, F&& children) {
    return WriteObjectElement(out, tag, depth, *this, [&] {
      return WriteLayoutFields(static_cast<Impl&>(*this), layout, out, depth) &&
             CRootImpl::streamElement(out, tag, depth) && children();
    });
  }
  // The layout's tags into the values, every other one to the root reader.
  zel::CXmlHandler* readCfg(CfgLayout layout, const zel::StartElementEvent& event) {
    if (zel::CXmlHandler* h = ReadLayoutField(static_cast<Impl&>(*this), layout, zel::CXmlHandler::getString(event)))
      return h;
    return CRootImpl::startElement(event);
  }
};

template <class Derived, class Impl, class Coclass, class Itf>
class CElementCfg : public CCfgObject<Derived, Impl, Coclass, Itf> {
 public:
  QUADREL_PROPERTIES(QUADREL_ELEMENT_CFG_VALUES)
  using CRootImpl::get_Description;
};

// ------------------------------------------------------------ layered kinds
// The kinds with a material layer set (covering; wall, roof and slab floor
// with their classes): the set made with the configuration and replaced by
// a read or a copy, Thickness read through the layers and locked while
// there are any (kThicknessLock is the kind's warning).
template <class Derived, class Impl, class Coclass, class Itf>
class CLayeredCfg : public CElementCfg<Derived, Impl, Coclass, Itf> {
 public:
  HRESULT FinalConstruct() {
    if (HRESULT h = layerSet_.Create(); FAILED(h)) return h;
    this->set_MaterialLayerSet(layerSet_.get());
    return S_OK;
  }
  void FinalRelease() {
    this->set_MaterialLayerSet(nullptr);
    layerSet_.reset();
  }

  HRESULT get_ThermalRating(VARIANT* pVal) override {
    return values::GetVariant<values::R8>(this->value_ThermalRating(), pVal);
  }
  HRESULT put_ThermalRating(VARIANT newVal) override {
    return this->putValue("put_ThermalRating", this->value_ThermalRating(), newVal);
  }
  HRESULT get_MaterialLayerSet(IZelMaterialLayerSet** pVal) override { return layerSet_.HandOut(pVal); }
  // The sum of the layers when above 0, else the stored value.
  HRESULT get_Thickness(VARIANT* pVal) override {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    const double sum = layerSet_ ? layerSet_->layerThickness() : 0.0;
    values::R8::Put(pVal, sum > 0.0 ? sum : this->value_Thickness().get());
    return S_OK;
  }
  HRESULT put_Thickness(VARIANT newVal) override {
    if (layerSet_ && layerSet_->layers().size() > 0) {
      SendLog(kLevelWarning, FailureText(Derived::kLockClass, "put_Thickness", false, "MaterialLayerSet is not empty"));
      return S_OK;
    }
    return this->putValue("put_Thickness", this->value_Thickness(), newVal);
  }

  CMaterialLayerSet* layerSet() const { return layerSet_.get(); }
  // Takes over one reference of set (the old one released).
  void replaceLayerSet(CMaterialLayerSet* set) {
    layerSet_.Adopt(set);
    this->set_MaterialLayerSet(set);
  }

  // MATERIALLAYERSET replaces the set; the layout's tags go to the values.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (zel::CXmlHandler::getString(event) == "MATERIALLAYERSET"sv) {
      zel::CXmlHandler* h = ReadOwnedPart(layerSet_, event);
      this->set_MaterialLayerSet(layerSet_.get());
      return h;
    }
    return this->readCfg(Derived::kLayout, event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return this->writeCfg(Derived::kLayout, out, tag, depth,
                          [&] { return layerSet_->streamElement(out, "MATERIALLAYERSET", depth + 1); });
  }

  // The values, name and description of another configuration, and a copy
  // of its layer set owned like this one.
  bool copyFrom(const Derived& other) {
    this->copyCfgValues(other);
    CMaterialLayerSet* set = CMaterialLayerSet::clone(*other.layerSet(), this->get_Owner());
    if (set == nullptr) return false;
    replaceLayerSet(set);
    return true;
  }
  // A new configuration with the source's values, owned by owner, with a
  // copy of the source's layer set; null when it cannot be made.
  static Derived* clone(const Derived& source, CRootImpl* owner) {
    return NewHeldWith<Derived>([&](Derived& p) {
      p.copyCfgValues(source);
      p.setBuilding(owner);
      CMaterialLayerSet* set = CMaterialLayerSet::clone(*source.layerSet(), owner);
      if (set != nullptr) p.replaceLayerSet(set);
      return set != nullptr;
    });
  }

 private:
  Owned<CMaterialLayerSet> layerSet_;
};

// ------------------------------------------------------------ layered kinds
class CWallCfgImpl : public CRootImpl, public CConfigurableImpl {};
class CSlabFloorCfgImpl : public CRootImpl, public CConfigurableImpl {};
class CCoveringCfgImpl : public CRootImpl, public CConfigurableImpl {};
class CRoofCfgImpl : public CConfigurableImpl, public CRootImpl {};

// The mix-in's values the wall, roof and slab floor announce (code 2).
#define QUADREL_COMPONENT_CFG_VALUES(QUADREL_PROPERTY)                                  \
  QUADREL_PROPERTY(DiffusionSettings, "DIFFUSIONSETTINGS", Text, Exact, 0, 2)           \
  QUADREL_PROPERTY(ThermalRatingFacade, "THERMALRATINGFACADE", R8, Exact, 0, 2)         \
  QUADREL_PROPERTY(AbsorptionCoefficient, "ABSORPTIONCOEFFICIENT", R8, Exact, 0, 2)     \
  QUADREL_PROPERTY(FireResistanceClass, "FIRERESISTANCECLASS", Text, Exact, 0, 2)       \
  QUADREL_PROPERTY(SoundReductionIndex, "SOUNDREDUCTIONINDEX", R8, Exact, 0, 2)
#define QUADREL_PREFACADE_CFG_VALUE(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(IsPreFacade, "ISPREFACADE", Bool, Exact, 0, 2)

class CWallCfg : public CLayeredCfg<CWallCfg, CWallCfgImpl, ZelWallCfg, IZelWallCfg> {
 public:
  static constexpr const char* kClassName = "CWallCfg";
  static constexpr const char* kLockClass = "CWallCfgCfg";  // the wall's warning names it so
  static inline const CfgLayout& kLayout = kWallCfgLayout;
  QUADREL_PROPERTIES(QUADREL_PREFACADE_CFG_VALUE)
  QUADREL_PROPERTIES(QUADREL_COMPONENT_CFG_VALUES)
};

class CRoofCfg : public CLayeredCfg<CRoofCfg, CRoofCfgImpl, ZelRoofCfg, IZelRoofCfg> {
 public:
  static constexpr const char* kClassName = "CRoofCfg";
  static constexpr const char* kLockClass = kClassName;
  static inline const CfgLayout& kLayout = kRoofCfgLayout;
  QUADREL_PROPERTIES(QUADREL_COMPONENT_CFG_VALUES)
};

class CSlabFloorCfg : public CLayeredCfg<CSlabFloorCfg, CSlabFloorCfgImpl, ZelSlabFloorCfg, IZelSlabFloorCfg> {
 public:
  static constexpr const char* kClassName = "CSlabFloorCfg";
  static constexpr const char* kLockClass = kClassName;
  static inline const CfgLayout& kLayout = kRoofCfgLayout;
  QUADREL_PROPERTIES(QUADREL_COMPONENT_CFG_VALUES)
};

class CCoveringCfg : public CLayeredCfg<CCoveringCfg, CCoveringCfgImpl, ZelCoveringCfg, IZelCoveringCfg> {
 public:
  static constexpr const char* kClassName = "CCoveringCfg";
  static constexpr const char* kLockClass = kClassName;
  static inline const CfgLayout& kLayout = kCoveringCfgLayout;
};

// ------------------------------------------------------------ thermal bridge
#define QUADREL_THERMAL_BRIDGE_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(LossCoefficient, "LOSSCOEFFICIENT", R8, Exact, 2, 0)

class CThermalBridgeCfgImpl : public CConfigurableImpl, public CRootImpl {
  QUADREL_VALUES(QUADREL_THERMAL_BRIDGE_VALUES)
 public:
  zel::CXmlHandler* readOwnValue(const std::string& tag) { return readValue(tag); }
};

// The thermal bridge's configuration announces nothing: its texts mark the
// building 2, ReportText only stores, the numbers of the other kinds are
// neither stored nor handed out (0).
#define QUADREL_THERMAL_BRIDGE_CFG_VALUES(QUADREL_PROPERTY)                      \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Exact, 2, 0)                  \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Exact, 2, 0)                \
  QUADREL_PROPERTY(TemplateGroup, "TEMPLATEGROUP", Text, Exact, 2, 0)            \
  QUADREL_PROPERTY(TemplateSubgroup, "TEMPLATESUBGROUP", Text, Exact, 2, 0)      \
  QUADREL_PROPERTY(ReportText, "REPORTTEXT", Text, Plain, 0, 0)                  \
  QUADREL_PROPERTY(AdjacentTo, "ADJACENTTO", Text, Exact, 0, 3)
#define QUADREL_IGNORED_CFG_NUMBER(Name)                                                       \
  HRESULT get_##Name(VARIANT* pVal) override {                                                \
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;                                       \
    values::R8::Put(pVal, 0.0);                                                               \
    return S_OK;                                                                              \
  }                                                                                           \
  HRESULT put_##Name(VARIANT) override { return S_OK; }

class CThermalBridgeCfg
    : public CCfgObject<CThermalBridgeCfg, CThermalBridgeCfgImpl, ThermalBridgeCfg, IZelThermalBridgeCfg> {
 public:
  static constexpr const char* kClassName = "CThermalBridgeCfg";
  static inline const CfgLayout& kLayout = kThermalBridgeCfgLayout;
  QUADREL_PROPERTIES(QUADREL_THERMAL_BRIDGE_CFG_VALUES)
  QUADREL_PROPERTIES(QUADREL_THERMAL_BRIDGE_VALUES)
  using CRootImpl::get_Description;
  QUADREL_IGNORED_CFG_NUMBER(ThermalRating)
  QUADREL_IGNORED_CFG_NUMBER(Thickness)
  QUADREL_IGNORED_CFG_NUMBER(DefaultArea)
  QUADREL_IGNORED_CFG_NUMBER(InternalConvectiveSurfaceCoefficient)
  QUADREL_IGNORED_CFG_NUMBER(InternalTotalSurfaceCoefficient)
  QUADREL_IGNORED_CFG_NUMBER(ExternalTotalSurfaceCoefficient)
  QUADREL_IGNORED_CFG_NUMBER(InternalEmissivity)
  QUADREL_IGNORED_CFG_NUMBER(ExternalEmissivity)
  HRESULT get_MaterialLayerSet(IZelMaterialLayerSet** pVal) override { return NullOut(pVal); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    return readCfg(kThermalBridgeCfgLayout, event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return writeCfg(kThermalBridgeCfgLayout, out, tag, depth, [] { return true; });
  }
  // Values, name and description of another one.
  bool copyFrom(const CThermalBridgeCfg& other) {
    copyCfgValues(other);
    return true;
  }
  static CThermalBridgeCfg* clone(const CThermalBridgeCfg& source, CRootImpl* owner) {
    auto* p = NewHeld<CThermalBridgeCfg>();
    if (p == nullptr) return nullptr;
    p->copyCfgValues(source);
    p->setBuilding(owner);
    return p;
  }
};

// ------------------------------------------------------------ openings
// The values a door (and a window) adds to the mix-in's.
#define QUADREL_OPENING_CFG_VALUES(QUADREL_PROPERTY)                                                             \
  QUADREL_PROPERTY(Infiltration, "INFILTRATION", R8, Exact, 0, 2)                                                \
  QUADREL_PROPERTY(InfiltrationFlow, "INFILTRATIONFLOW", R8, Exact, 0, 2)                                        \
  QUADREL_PROPERTY(ThermalTransmittanceCoefficient, "THERMALTRANSMITTANCECOEFFICIENT", R8, Exact, 0, 2)          \
  QUADREL_PROPERTY(Height, "HEIGHT", R8, Exact, 0, 2)                                                            \
  QUADREL_PROPERTY(Width, "WIDTH", R8, Exact, 0, 2)                                                              \
  QUADREL_PROPERTY(FrameMaterial, "FRAMEMATERIAL", Text, Exact, 0, 2)                                            \
  QUADREL_PROPERTY(FrameThermalTransmittanceCoefficient, "FRAMETHERMALTRANSMITTANCECOEFFICIENT", R8, Exact, 0, 2) \
  QUADREL_PROPERTY(BuiltinType, "BUILTINTYPE", Text, Exact, 0, 2)                                                \
  QUADREL_PROPERTY(Thickness, "THICKNESS", R8, Hidden, 0, 0)
// The mix-in's flags an opening announces.
#define QUADREL_OPENING_CFG_FLAGS(QUADREL_PROPERTY)                 \
  QUADREL_PROPERTY(IsPreFacade, "ISPREFACADE", Bool, Exact, 0, 2)   \
  QUADREL_PROPERTY(HasMuntin, "HASMUNTIN", Bool, Exact, 0, 2)

// The implementation of an opening's configuration: the mix-in first, then
// the root, then its own values.
class COpeningCfgImpl : public CConfigurableImpl, public CRootImpl {
  QUADREL_VALUES(QUADREL_OPENING_CFG_VALUES)
 public:
  zel::CXmlHandler* readOwnValue(const std::string& tag) { return readValue(tag); }
};

// The members and XML form of an opening's configuration (the door's; the
// window's class takes them over): glazing, shading and acoustic children,
// its own Thickness (an unconvertible put is ignored), ThermalRating as the
// ThermalTransmittanceCoefficient and the computed FrameWidth.
template <class Derived, class Coclass, class Itf>
class COpeningCfg : public CElementCfg<Derived, COpeningCfgImpl, Coclass, Itf> {
 public:
  static constexpr bool kMarksWhenObserving = true;
  static inline const CfgLayout& kLayout = kOpeningCfgLayout;

  HRESULT FinalConstruct() {
    if (HRESULT h = glazing_.Create(); FAILED(h)) return h;
    if (HRESULT h = shading_.Create(); FAILED(h)) return h;
    return acoustic_.Create();
  }
  void FinalRelease() {
    glazing_.reset();
    shading_.reset();
    acoustic_.reset();
  }

  QUADREL_PROPERTIES(QUADREL_OPENING_CFG_VALUES)
  QUADREL_PROPERTIES(QUADREL_OPENING_CFG_FLAGS)

  HRESULT get_ThermalRating(VARIANT* pVal) override { return this->get_ThermalTransmittanceCoefficient(pVal); }
  HRESULT put_ThermalRating(VARIANT newVal) override { return this->put_ThermalTransmittanceCoefficient(newVal); }
  HRESULT get_MaterialLayerSet(IZelMaterialLayerSet** pVal) override { return NullOut(pVal); }
  HRESULT get_Thickness(VARIANT* pVal) override { return values::GetVariant<values::R8>(this->m_Thickness, pVal); }
  HRESULT put_Thickness(VARIANT newVal) override {
    HRESULT h = this->putValue("put_Thickness", this->m_Thickness, newVal);
    return FAILED(h) ? S_OK : h;
  }
  HRESULT get_ShadingProperties(IZelShadingProperties** pVal) override { return shading_.HandOut(pVal); }
  HRESULT get_GlazingProperties(IZelGlazingProperties** pVal) override { return glazing_.HandOut(pVal); }
  HRESULT get_AcousticProperties(IZelAcousticProperties** pVal) override { return acoustic_.HandOut(pVal); }
  // The constant frame width w around the glazed share f of the opening:
  // (W - 2w)(H - 2w) = f W H.
  HRESULT get_FrameWidth(VARIANT* pVal) override {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    const double height = this->m_Height.get(), width = this->m_Width.get();
    const double f = glazing_->glazingAreaFraction();
    const double s = height + width;
    values::R8::Put(pVal, (s - std::sqrt(s * s - 4.0 * (1.0 - f) * height * width)) * 0.25);
    return S_OK;
  }

  CGlazingProperties* glazing() const { return glazing_.get(); }
  CShadingProperties* shading() const { return shading_.get(); }
  CAcousticProperties* acoustic() const { return acoustic_.get(); }

  // Glazing and shading take the building as owner and configuration
  // building.
  void setChildrenBuilding(CRootImpl* b) {
    glazing_->set_Parent(b);
    shading_->set_Parent(b);
  }
  // Every shading value back to 0 or empty.
  void resetShadingProperties() { shading_->reset(); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    const std::string& tag = zel::CXmlHandler::getString(event);
    CRootImpl* owner = this->get_Owner();
    if (tag == "GLAZINGPROPERTIES"sv)
      return ReadPartThen(glazing_, event, [&](CGlazingProperties* p) { p->set_Parent(owner); });
    if (tag == "SHADINGPROPERTIES"sv)
      return ReadPartThen(shading_, event, [&](CShadingProperties* p) { p->set_Parent(owner); });
    if (tag == "ACOUSTICPROPERTIES"sv)
      return ReadPartThen(acoustic_, event, [&](CAcousticProperties* p) { p->set_Owner(owner); });
    return this->readCfg(kOpeningCfgLayout, event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return this->writeCfg(kOpeningCfgLayout, out, tag, depth, [&] {
      return glazing_->streamElement(out, "GLAZINGPROPERTIES", depth + 1) &&
             shading_->streamElement(out, "SHADINGPROPERTIES", depth + 1) &&
             acoustic_->streamElement(out, "ACOUSTICPROPERTIES", depth + 1);
    });
  }

  // The values of another opening configuration and copies of its three
  // children owned like this one; false (children kept) when a copy
  // cannot be made.
  bool copyFrom(const Derived& other) {
    this->copyCfgValues(other);
    return copyChildren(other, this->get_Owner());
  }
  // A new configuration with the source's values and copies of its
  // children, owned by building; null when it cannot be made.
  static Derived* clone(const Derived& source, CRootImpl* building) {
    return NewHeldWith<Derived>([&](Derived& p) {
      p.copyCfgValues(source);
      p.set_Owner(building);
      p.CConfigurableImpl::set_Building(building);
      return p.copyChildren(source, building);
    });
  }

 private:
  bool copyChildren(const Derived& other, CRootImpl* owner) {
    CGlazingProperties* glazing = CGlazingProperties::clone(*other.glazing(), owner);
    CShadingProperties* shading = CShadingProperties::clone(*other.shading(), owner);
    CAcousticProperties* acoustic = CAcousticProperties::clone(*other.acoustic(), owner);
    Owned<CGlazingProperties> g;
    Owned<CShadingProperties> s;
    Owned<CAcousticProperties> a;
    g.Adopt(glazing);
    s.Adopt(shading);
    a.Adopt(acoustic);
    if (glazing == nullptr || shading == nullptr || acoustic == nullptr) return false;
    glazing_.swap(g);
    shading_.swap(s);
    acoustic_.swap(a);
    return true;
  }

  Owned<CGlazingProperties> glazing_;
  Owned<CShadingProperties> shading_;
  Owned<CAcousticProperties> acoustic_;
};

class CDoorCfg : public COpeningCfg<CDoorCfg, ZelDoorCfg, IZelDoorCfg> {
 public:
  static constexpr const char* kClassName = "CDoorCfg";
};

// The frame width of a width by height window whose glazing takes the
// share glazed of its area: without muntins the even frame w with
// (W - 2w)(H - 2w) = g W H; with muntins the wider form over 10.25. The
// value passes through single precision and is rounded to three decimals;
// a negative radicand (a nearly square window with muntins and little
// glass) counts as 0, so the result is never NaN.
double WindowFrameWidth(double width, double height, double glazed, bool muntins);

class CWindowCfg : public COpeningCfg<CWindowCfg, ZelWindowCfg, IZelWindowCfg> {
 public:
  static constexpr const char* kClassName = "CWindowCfg";
  HRESULT get_FrameWidth(VARIANT* pVal) override {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    values::R8::Put(pVal, WindowFrameWidth(m_Width.get(), m_Height.get(), glazing()->glazingAreaFraction(),
                                           value_HasMuntin().get()));
    return S_OK;
  }
};

// ------------------------------------------------------------ kinds
// One row per configuration kind.
struct ConfigKind {
  const char* name;         // "DoorCfg": the kind name of the collection
  const char* tag;          // "DOORCFG"
  const char* member;       // "Door": NewDoorCfg, DeleteDoorCfg, CopyDoorCfg
  const char* elementKind;  // the element class that blocks a delete
  const char* usedBy;       // "a door": the in-use warning's words
  const CfgLayout* layout;  // the fields of its element
  // The object's IUnknown (no reference) when it is of exactly this kind.
  IUnknown* (*unknown)(CConfigurableImpl* cfg);
  // A new object with one reference, or null.
  CConfigurableImpl* (*create)();
  // A copy owned by owner with one reference, or null.
  CConfigurableImpl* (*clone)(CConfigurableImpl* source, CRootImpl* owner);
  // Owner, building and the children that take it.
  void (*setBuilding)(CConfigurableImpl* cfg, CRootImpl* building);
};
// The seven kinds in the collection's order: wall, slab floor, roof,
// window, door, covering, thermal bridge.
std::span<const ConfigKind> ConfigKinds();
const ConfigKind* KindOf(CConfigurableImpl* cfg);
const ConfigKind* KindNamed(std::string_view name);
// The root part of a configuration.
CRootImpl* RootOf(CConfigurableImpl* cfg);
// The object of a configuration (no reference), null for one of no kind.
IUnknown* CfgUnknown(CConfigurableImpl* cfg);
struct CfgUnknownOf {
  IUnknown* operator()(CConfigurableImpl* cfg) const { return CfgUnknown(cfg); }
};

// ------------------------------------------------------------ collection
class CConfigurationCollection : public com::ComObjectRoot,
                                 public com::ComCoClass<CConfigurationCollection, ZelConfigurationCollection::clsid>,
                                 public com::DispatchImpl<IZelConfigurationCollection>,
                                 public com::SupportErrorInfo<IZelConfigurationCollection>,
                                 public CModelClass<CConfigurationCollection>,
                                 public CFilterableList<CConfigurableImpl, CfgUnknownOf> {
 public:
  static constexpr const char* kClassName = "CConfigurationCollection";
  using Interfaces = com::InterfaceMap<IZelConfigurationCollection, ISupportErrorInfo>;

  // A filtered list holds one reference per entry, given back here.
  void FinalRelease();

  HRESULT get_Count(VARIANT* pVal) override;
  HRESULT GetWithConfigType(BSTR ConfigType, IUnknown** pVal) override;
  HRESULT GetWithGlobalId(BSTR GlobalId, IUnknown** pVal) override;
  HRESULT GetConfigurationAs(BSTR Type, IZelConfigurationCollection** pVal) override;
  HRESULT GetAt(VARIANT Index, IUnknown** pVal) override;
  HRESULT ExistConfigType(BSTR ConfigType, VARIANT* pVal) override;
  HRESULT GetConfigTypeAt(VARIANT Index, BSTR* pVal) override;
  HRESULT FindWithGlobalId(BSTR GlobalId, VARIANT* pVal) override;

  // The exact test and lookup by ConfigType, and the next free type after
  // text ("" when text has no digit at its end or fewer than two
  // characters).
  bool existConfigType(std::string_view text) const;
  CConfigurableImpl* getWithConfigType(std::string_view text) const;
  std::string getNextFreeConfigType(std::string_view text) const;
  // The three-way test of the interface's ExistConfigType.
  bool existConfigTypeLoose(std::string_view text) const;

 private:
  // The configuration's object for a lookup of method; one of no kind is
  // the method's "Unknown object type!" error (logged when log is set).
  HRESULT handOut(CConfigurableImpl* cfg, std::string_view method, bool log, IUnknown** pVal);
};

// ------------------------------------------------------------ building configuration
class CBuildingCfgImpl : public CRootImpl, public CConfigurableImpl {};

class CBuildingCfg : public CModelObject<CBuildingCfg, CBuildingCfgImpl, ZelBuildingCfg, IZelBuildingCfg> {
 public:
  static constexpr const char* kClassName = "CBuildingCfg";

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  HRESULT get_ConfigType(BSTR* pVal) override { return values::GetText(value_ConfigType(), pVal); }
  HRESULT put_ConfigType(BSTR newVal) override {
    value_ConfigType() = com::BstrToUtf8(newVal);
    return S_OK;
  }
  HRESULT get_Description(BSTR* pVal) override { return values::GetText(value_Description(), pVal); }
  HRESULT put_Description(BSTR newVal) override {
    set_Description(com::BstrToUtf8(newVal));
    return S_OK;
  }
  HRESULT get_Configurables(IZelConfigurationCollection** pVal) override { return configurations_.HandOut(pVal); }
  HRESULT get_Building(IZelBuilding** pVal) override { return HandOutBuilding(building(), pVal); }
  HRESULT CountCfgUse(BSTR ConfigType, VARIANT* Count) override;
  HRESULT CountCfgArea(BSTR ConfigType, VARIANT* pArea) override;
  HRESULT get_Textures(IZelParameterCollection** pVal) override { return textures_.HandOut(pVal); }
  HRESULT NewTexture(BSTR Name, IZelParameter** pVal) override;
  HRESULT DeleteTexture(IZelParameter* pParameter, VARIANT* IsDeleted) override;

#define QUADREL_CFG_KIND_MEMBERS(Kind, Index)                                                     \
  HRESULT New##Kind##Cfg(BSTR ConfigType, IZel##Kind##Cfg** pVal) override {                      \
    return newCfg(ConfigKinds()[Index], ConfigType, pVal);                                         \
  }                                                                                                \
  HRESULT Delete##Kind##Cfg(IZel##Kind##Cfg* pVal, VARIANT* Deleted) override {                   \
    return deleteCfg(ConfigKinds()[Index], pVal, Deleted);                                         \
  }                                                                                                \
  HRESULT Copy##Kind##Cfg(BSTR ConfigType, IZel##Kind##Cfg* orgVal, IZel##Kind##Cfg** newVal) override { \
    return copyCfg(ConfigKinds()[Index], ConfigType, orgVal, newVal);                              \
  }
  QUADREL_CFG_KIND_MEMBERS(Wall, 0)
  QUADREL_CFG_KIND_MEMBERS(SlabFloor, 1)
  QUADREL_CFG_KIND_MEMBERS(Roof, 2)
  QUADREL_CFG_KIND_MEMBERS(Window, 3)
  QUADREL_CFG_KIND_MEMBERS(Door, 4)
  QUADREL_CFG_KIND_MEMBERS(Covering, 5)
  QUADREL_CFG_KIND_MEMBERS(ThermalBridge, 6)
#undef QUADREL_CFG_KIND_MEMBERS

  CRootImpl* building() const { return CConfigurableImpl::get_Building(); }
  // Owner and building of this configuration and of every configuration
  // it holds.
  void set_Building(CRootImpl* b);
  CConfigurationCollection& configurations() const { return *configurations_; }
  CParameterCollection& textures() const { return *textures_; }
  // A new configuration of kind typed configType, owned by the building and
  // appended (no event); null for a kind without class or on failure.
  CConfigurableImpl* createCfg(const ConfigKind& kind, std::string_view configType);

  // The area of an element for CountCfgArea: the stored AreaQuantity of an
  // envelope element, 0 for anything else.
  static inline double (*s_elementArea)(CRootImpl* element) = &StoredElementArea;

  // A copy of source (textures and configurations copied in order) owned
  // by owner; one reference for the caller, null when it cannot be made.
  static CBuildingCfg* clone(const CBuildingCfg& source, CRootImpl* owner);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // CONFIGTYPE, the root values, every TEXTURE, every configuration.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  template <class Itf>
  HRESULT newCfg(const ConfigKind& kind, BSTR ConfigType, Itf** pVal);
  template <class Itf>
  HRESULT deleteCfg(const ConfigKind& kind, Itf* cfg, VARIANT* Deleted);
  template <class Itf>
  HRESULT copyCfg(const ConfigKind& kind, BSTR ConfigType, Itf* source, Itf** newVal);
  // The configuration of kind with the GlobalId of the given object of this
  // server (null when none; E_INVALIDARG for a foreign object).
  HRESULT findOwn(const ConfigKind& kind, IUnknown* given, CConfigurableImpl** found) const;

  Owned<CConfigurationCollection> configurations_;
  Owned<CParameterCollection> textures_;
};

// The first configuration of the building configuration whose ConfigType
// equals the element's exactly, of whatever kind (null when none): what an
// element's read-through properties resolve.
CConfigurableImpl* FirstConfigurationOfType(const CBuildingCfg* buildingCfg, std::string_view configType);

}  // namespace quadrel
