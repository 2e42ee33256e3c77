// The envelope elements of a building as one template: wall, roof, slab
// floor, window and thermal bridge are each a record with its own values
// (a value table over CEnvelopeRecord) and a COM class over
// CEnvelopeElement<> whose traits row says what differs: class and kind,
// element tag and TYPE attribute, configuration class, the read-through
// texts, the member groups it has, the ConfigType rule, the references of
// a copy and whether it holds openings. The generic CBuildingElement and
// the door's record CDoorImpl live here too.
//
// Accessor rules every kind follows:
// - Name, ExternalId: stored without comparison, nothing marked.
// - Numbers: converted to VT_R8, stored only when different by exact
//   comparison (a NaN is never stored), then the building is marked 2.
//   Azimuth and Inclination are truncated toward zero to an integer first.
// - ConfigType: on a change stored, IsAdjacentToGround follows "AE" (wall),
//   the building marked 2, then OnElementConfigurationChange (not for the
//   thermal bridge).
// - LengthQuantity and HeightQuantity: the stored value when above 0, else
//   the representation's extents (larger of X and Y; Z), else 0 (the
//   thermal bridge's length has no fallback).
// - Read-through: the first configuration of the building configuration
//   whose ConfigType equals the element's decides; when there is none, or
//   it is not exactly the kind's configuration class, the getter sets error
//   information with the kind's text and returns DISP_E_EXCEPTION (no log
//   line, out value untouched). Description and AdjacentTo look at that
//   first configuration whatever its kind.
// "The building" is the owner of the element's building configuration; an
// element without one marks and fires nothing and finds no configuration.
#pragma once

#include <span>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "CBuildingElement.h"
#include "CConfiguration.h"
#include "CProduct.h"
#include "CSpatialElement.h"

namespace quadrel {

// What an element needs of its building beyond the mark; defined with the
// building. Nothing happens for null or another object.
void FireElementConfigurationChange(CRootImpl* building, IUnknown* element);

// The texts of one read-through getter of a kind: the reasons after
// "CKind::get_Member - ".
struct ReadThroughText {
  std::string_view member;
  std::string_view notFound;
  std::string_view wrongType;
};

// The record of a placed envelope element: the building element's values
// and the building configuration it looks its configuration up in.
class CEnvelopeRecord : public CBuildingElementImpl {
 public:
  CBuildingCfg* get_BuildingCfg() const { return buildingCfg_.get(); }
  void set_BuildingCfg(CBuildingCfg* cfg) { buildingCfg_.set(cfg); }
  // The owner of the building configuration (null without one).
  CRootImpl* building() const {
    CBuildingCfg* cfg = get_BuildingCfg();
    return cfg ? cfg->building() : nullptr;
  }
  void markModified(int n) override { MarkBuildingModified(building(), n); }

 private:
  CLink<CBuildingCfg> buildingCfg_;
};

// A kind's record: its own values (Derived's table) before the building
// element's; the copy takes both.
template <class Derived>
using CEnvelopeImpl = CElementRecord<Derived, CEnvelopeRecord>;

// ------------------------------------------------------------ records
#define QUADREL_WALL_VALUES(QUADREL_PROPERTY)                                      \
  QUADREL_PROPERTY(IsExternalWall, "ISEXTERNALWALL", Bool, ReadOnly, 0, 0)          \
  QUADREL_PROPERTY(IsAdjacentToGround, "ISADJACENTTOGROUND", Bool, Plain, 0, 0)     \
  QUADREL_PROPERTY(WallSpecialType, "WALLSPECIALTYPE", I4, Hidden, 0, 0)            \
  QUADREL_PROPERTY(ThicknessRatio, "THICKNESSRATIO", R8, Exact, 2, 0)               \
  QUADREL_PROPERTY(IsAdjacentToOtherSpace, "ISADJACENTTOOTHERSPACE", Bool, ReadOnly, 0, 0)
class CWallImpl : public CEnvelopeImpl<CWallImpl> {
  QUADREL_VALUES(QUADREL_WALL_VALUES)
 public:
  CWallImpl() { m_ThicknessRatio = 0.5; }
};

#define QUADREL_ROOF_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(TotalRoofSurfaceArea, "TOTALROOFSURFACEAREA", R8, Exact, 2, 0)
class CRoofImpl : public CEnvelopeImpl<CRoofImpl> {
  QUADREL_VALUES(QUADREL_ROOF_VALUES)
};

#define QUADREL_SLAB_FLOOR_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(IsExternalSlabFloor, "ISEXTERNALSLABFLOOR", Bool, ReadOnly, 0, 0)
class CSlabFloorImpl : public CEnvelopeImpl<CSlabFloorImpl> {
  QUADREL_VALUES(QUADREL_SLAB_FLOOR_VALUES)
};

// Window and door: IsExterior first.
#define QUADREL_OPENING_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(IsExterior, "ISEXTERIOR", Bool, ReadOnly, 0, 0)
class CWindowImpl : public CEnvelopeImpl<CWindowImpl> {
  QUADREL_VALUES(QUADREL_OPENING_VALUES)
};
// The door's record (its COM class comes with the building's elements).
class CDoorImpl : public CEnvelopeImpl<CDoorImpl> {
  QUADREL_VALUES(QUADREL_OPENING_VALUES)
};

#define QUADREL_THERMAL_BRIDGE_ELEMENT_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(IsExternalBridge, "ISEXTERNALBRIDGE", Bool, ReadOnly, 0, 0)
class CThermalBridgeImpl : public CEnvelopeImpl<CThermalBridgeImpl> {
  QUADREL_VALUES(QUADREL_THERMAL_BRIDGE_ELEMENT_VALUES)
};

// ------------------------------------------------------------ helpers
// The exact-class test of the read-through: cfg is an object of Cfg itself
// (a class derived from it does not count).
template <class Cfg>
Cfg* ExactConfiguration(CConfigurableImpl* cfg) {
  if (cfg == nullptr || typeid(*cfg) != typeid(com::ComObject<Cfg>)) return nullptr;
  return dynamic_cast<Cfg*>(cfg);
}
// The number a truncating put stores: VT_R8 truncated toward zero (a value
// outside the integer range is refused with DISP_E_OVERFLOW).
HRESULT TruncatedInteger(const VARIANT& v, int& out);
// The double of a getter's result v (h its HRESULT); false when the getter
// failed or v does not convert. v is cleared.
bool ReadDouble(HRESULT h, VARIANT& v, double& out);
// IsRelated and RelatedElement of a window or door: whether it sits in a
// wall or roof, and that element (E_FAIL when none or of another kind).
HRESULT IsRelatedOf(const CBuildingElementImpl& opening, VARIANT* pVal);
HRESULT RelatedElementOf(const CBuildingElementImpl& opening, IUnknown** pVal);
// The wall's ground rule: "AE" anywhere in the text, case-sensitive.
inline bool MeansAdjacentToGround(std::string_view configType) {
  return configType.find("AE") != std::string_view::npos;
}

// ------------------------------------------------------------ template
// Template arguments: the class, its record, coclass and interface, its
// configuration class and that one's interface. A wall or roof holds the
// windows and doors set into it as element relationships (a collection
// made at construction, each relationship holding one reference on its
// opening); every kind answers a space's questions (CSpaceBoundary). The
// rest of the kind's row are static members of Derived:
//   kClassName                     "CWall"
//   kTexts                         the read-through texts of the kind
//   kGroundRule                    ConfigType sets IsAdjacentToGround
//   kConfigTypeEvent               ConfigType fires event 21
//   kGeometry                      placement, representation, length and
//                                  height fallback
//   kHoldsOpenings                 addElement (wall, roof)
//   typeAttribute(record)          the element's TYPE ("" for none)
//   copyReferences(record)         references of a copy (1 or 2)
//   kElementKind                   its name in ElementKinds()
// Each member overrides its interface's member only where the kind's
// interface has it, so clang's consistency check does not apply here.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
template <class Derived, class Impl, class Coclass, class Itf, class Cfg, class CfgItf>
class CEnvelopeElement : public CModelObject<Derived, Impl, Coclass, Itf>,
                         public CProductParts<Derived>,
                         public CRelationshipOwner<Derived>,
                         public CSpaceBoundary {
 public:
  using Base = CModelObject<Derived, Impl, Coclass, Itf>;
  using Base::Guard;

  HRESULT FinalConstruct() {
    if constexpr (Derived::kHoldsOpenings) return this->createRelationships();
    return S_OK;
  }
  // The relationships (each giving back its opening), then the placement
  // and the representation.
  void FinalRelease() {
    this->releaseRelationships();
    this->releaseProductParts();
  }
  IUnknown* unknown() override { return com::detail::DefaultUnknown(static_cast<Derived*>(this)); }
  const char* elementKind() const override { return Derived::kElementKind; }

  // ---------------------------------------------------------- plain members
  HRESULT get_GlobalId(BSTR* pVal) { return values::GetText(this->value_GlobalId(), pVal); }
  HRESULT get_Name(BSTR* pVal) { return values::GetText(this->value_Name(), pVal); }
  HRESULT put_Name(BSTR newVal) { return values::PutText(this, this->value_Name(), newVal, Setter::Plain, 0, 0); }
  HRESULT get_ExternalId(BSTR* pVal) { return values::GetText(this->value_ExternalId(), pVal); }
  HRESULT put_ExternalId(BSTR newVal) {
    return values::PutText(this, this->value_ExternalId(), newVal, Setter::Plain, 0, 0);
  }
  HRESULT get_ConfigType(BSTR* pVal) { return values::GetText(this->value_ConfigType(), pVal); }
  HRESULT put_ConfigType(BSTR newVal);

  // ---------------------------------------------------------- numbers
#define QUADREL_ENVELOPE_NUMBER(Member, Field)                                                 \
  HRESULT get_##Member(VARIANT* pVal) { return values::GetVariant<values::R8>(this->value_##Field(), pVal); } \
  HRESULT put_##Member(VARIANT newVal) { return putNumber(this->value_##Field(), newVal); }
  QUADREL_ENVELOPE_NUMBER(AreaQuantity, AreaQuantity)
  QUADREL_ENVELOPE_NUMBER(VolumeQuantity, VolumeQuantity)
  QUADREL_ENVELOPE_NUMBER(WeightQuantity, WeightQuantity)
  QUADREL_ENVELOPE_NUMBER(bu, Bu)
  QUADREL_ENVELOPE_NUMBER(Fx, Fx)
#undef QUADREL_ENVELOPE_NUMBER
  HRESULT put_LengthQuantity(VARIANT newVal) { return putNumber(this->value_LengthQuantity(), newVal); }
  HRESULT put_HeightQuantity(VARIANT newVal) { return putNumber(this->value_HeightQuantity(), newVal); }
  HRESULT get_LengthQuantity(VARIANT* pVal) { return getWithExtent(this->value_LengthQuantity().get(), 0, pVal); }
  HRESULT get_HeightQuantity(VARIANT* pVal) { return getWithExtent(this->value_HeightQuantity().get(), 2, pVal); }
  HRESULT get_Azimuth(VARIANT* pVal) { return values::GetVariant<values::I4>(this->value_Azimuth(), pVal); }
  HRESULT put_Azimuth(VARIANT newVal) { return putTruncated(this->value_Azimuth(), newVal); }
  HRESULT get_Inclination(VARIANT* pVal) { return values::GetVariant<values::I4>(this->value_Inclination(), pVal); }
  HRESULT put_Inclination(VARIANT newVal) { return putTruncated(this->value_Inclination(), newVal); }
  HRESULT get_Direction(VARIANT* pVal) { return values::GetVariant<values::I4>(this->value_Direction(), pVal); }
  HRESULT put_Direction(VARIANT newVal) {
    return values::PutVariant<values::I4>(this, "put_Direction", this->value_Direction(), newVal, Setter::Marked, 2,
                                          0);
  }
  HRESULT get_SymbolType(BSTR* pVal) { return values::GetText(this->value_SymbolType(), pVal); }
  HRESULT put_SymbolType(BSTR newVal) {
    return values::PutText(this, this->value_SymbolType(), newVal, Setter::Marked, 2, 0);
  }

  // ---------------------------------------------------------- description, adjacency
  HRESULT get_Description(BSTR* pVal);
  HRESULT put_Description(BSTR newVal);
  HRESULT get_AdjacentTo(BSTR* pVal);

  // ---------------------------------------------------------- read-through
  // The kind's own configuration, or the failure with the member's texts.
  // read(cfg) gives the value.
  template <class F>
  HRESULT readThrough(std::string_view member, void* pVal, F&& read) {
    if (pVal == nullptr) return E_POINTER;
    const ReadThroughText* text = nullptr;
    for (const ReadThroughText& t : Derived::kTexts)
      if (t.member == member) text = &t;
    if (text == nullptr) return E_UNEXPECTED;  // a getter without its row in the kind's table
    CConfigurableImpl* found = FirstConfigurationOfType(this->get_BuildingCfg(), this->value_ConfigType().get());
    if (found == nullptr) return Derived::ReportOnly(member, text->notFound);
    auto* cfg = ExactConfiguration<Cfg>(found);
    if (cfg == nullptr) return Derived::ReportOnly(member, text->wrongType);
    return read(*cfg);
  }
#define QUADREL_READ_THROUGH(Member, Type)                                                             \
  HRESULT get_##Member(Type* pVal) {                                                                   \
    return readThrough("get_" #Member, pVal, [&](Cfg& cfg) { return cfg.get_##Member(pVal); }); \
  }
  QUADREL_READ_THROUGH(ThermalRating, VARIANT)
  QUADREL_READ_THROUGH(Thickness, VARIANT)
  QUADREL_READ_THROUGH(ThermalRatingFacade, VARIANT)
  QUADREL_READ_THROUGH(AbsorptionCoefficient, VARIANT)
  QUADREL_READ_THROUGH(IsPreFacade, VARIANT)
  QUADREL_READ_THROUGH(MaterialLayerSet, IZelMaterialLayerSet*)
  QUADREL_READ_THROUGH(ThermalTransmittanceCoefficient, VARIANT)
  QUADREL_READ_THROUGH(Infiltration, VARIANT)
  QUADREL_READ_THROUGH(InfiltrationFlow, VARIANT)
  QUADREL_READ_THROUGH(LossCoefficient, VARIANT)
#undef QUADREL_READ_THROUGH
  // The configuration's property objects: the very objects it owns; a
  // configuration that has lost one gives E_POINTER.
#define QUADREL_READ_THROUGH_PART(Member, Part, Type)                           \
  HRESULT get_##Member(Type** pVal) {                                           \
    return readThrough("get_" #Member, pVal, [&](Cfg& cfg) -> HRESULT { \
      if (cfg.Part() == nullptr) return E_POINTER;                              \
      return cfg.get_##Member(pVal);                                            \
    });                                                                         \
  }
  QUADREL_READ_THROUGH_PART(ShadingProperties, shading, IZelShadingProperties)
  QUADREL_READ_THROUGH_PART(GlazingProperties, glazing, IZelGlazingProperties)
  QUADREL_READ_THROUGH_PART(AcousticProperties, acoustic, IZelAcousticProperties)
#undef QUADREL_READ_THROUGH_PART
  HRESULT get_Configuration(CfgItf** pVal) {
    return readThrough("get_Configuration", pVal,
                       [&](Cfg& cfg) { return HandOut(&cfg, pVal); });
  }

  // ---------------------------------------------------------- openings
  // Sets a window or door into this wall or roof: true when it is (or
  // already was) related; an element of another kind is logged at level 3
  // and refused. The relationship holds one reference on the element.
  bool addElement(CElementImpl* element);
  // Releases the relationship of the element with this GlobalId.
  bool removeElement(std::string_view globalId);
  std::size_t openingCount() const { return this->relationships() ? this->relationships()->size() : 0; }
  // The windows and doors set into a wall or roof (null for the kinds that
  // hold none).
  HRESULT get_ElementRelationships(IZelSpatialElementElementRelationshipCollection** pVal) {
    return this->handOutRelationships(pVal);
  }

  // ---------------------------------------------------------- space boundary
  bool addOpening(CRootImpl* opening) override {
    if constexpr (Derived::kHoldsOpenings)
      return addElement(dynamic_cast<CElementImpl*>(opening));
    else
      return false;
  }
  bool removeOpening(std::string_view globalId) override { return removeElement(globalId); }
  std::string firstOpeningId() const override {
    if (this->relationships() == nullptr || this->relationships()->empty()) return {};
    CRootImpl* e = this->relationships()->front()->get_Element();
    return e ? e->get_GlobalId().get() : std::string();
  }
  // Through the getters: Thickness read through the configuration (a kind
  // without it, or a missing or wrong configuration, is false), LengthQuantity
  // with its fallback.
  bool thickness(double& out) override {
    if constexpr (requires { Derived::kTexts; }) {
      VARIANT v;
      VariantInit(&v);
      return ReadDouble(get_Thickness(&v), v, out);
    } else {
      return false;
    }
  }
  bool lengthQuantity(double& out) override {
    VARIANT v;
    VariantInit(&v);
    return ReadDouble(get_LengthQuantity(&v), v, out);
  }

  // ---------------------------------------------------------- XML
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if constexpr (Derived::kGeometry)
      if (zel::CXmlHandler* h = this->readProductPart(event)) return h;
    return Impl::startElement(event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    const std::string type = Derived::typeAttribute(*this);
    const std::string& id = CRootImpl::get_GlobalId().get();
    const bool started = type.empty() ? WriteStartTag(out, tag, depth, id) : WriteStartTag(out, tag, depth, id, type);
    if (!started || !Impl::streamElement(out, tag, depth)) return false;
    if constexpr (Derived::kGeometry)
      if (!this->writeProductParts(out, depth + 1)) return false;
    return WriteEndTag(out, tag, depth);
  }

  // A copy of source with its values, placement and representation (no
  // links, no building configuration): the kind's references for the
  // caller, null when it cannot be made.
  static Derived* clone(Derived& source);

 protected:
  HRESULT putNumber(zel::CXmlDouble& field, const VARIANT& newVal) {
    return values::PutVariant<values::R8>(this, "put", field, newVal, Setter::Exact, 2, 0);
  }

 private:
  HRESULT putTruncated(zel::CXmlInteger& field, const VARIANT& newVal) {
    int value = 0;
    if (HRESULT h = TruncatedInteger(newVal, value); FAILED(h)) return h;
    if (field.get() == value) return S_OK;
    field = value;
    this->markModified(2);
    return S_OK;
  }
  // axis 0: the larger of the X and Y extents; 2: the Z extent.
  HRESULT getWithExtent(double stored, int axis, VARIANT* pVal) {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    double value = stored;
    if constexpr (Derived::kGeometry) {
      double x = 0, y = 0, z = 0;
      if (!(stored > 0.0)) value = GetGeometricDimensions(*this, x, y, z) ? (axis == 0 ? std::max(x, y) : z) : 0.0;
    }
    values::R8::Put(pVal, value);
    return S_OK;
  }
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// ------------------------------------------------------------ kinds
class CWall : public CEnvelopeElement<CWall, CWallImpl, ZelWall, IZelWall, CWallCfg, IZelWallCfg> {
 public:
  static constexpr const char* kClassName = "CWall";
  static constexpr const char* kElementKind = "Wall";
  static constexpr bool kGroundRule = true, kConfigTypeEvent = true, kGeometry = true, kHoldsOpenings = true;
  static const ReadThroughText kTexts[7];
  static std::string typeAttribute(const CWallImpl& w) {
    return w.m_IsExternalWall.get() ? "EXTERNAL" : w.m_IsAdjacentToOtherSpace.get() ? "ADJACENT" : "INTERNAL";
  }
  static int copyReferences(const CWallImpl& w) {
    return !w.m_IsExternalWall.get() && w.m_IsAdjacentToOtherSpace.get() ? 2 : 1;
  }

  QUADREL_PRODUCT_MEMBERS(CWall)
  QUADREL_PROPERTIES(QUADREL_WALL_VALUES)
  bool isExternalWall() const override { return m_IsExternalWall.get(); }
  bool isAdjacentToOtherSpace() const override { return m_IsAdjacentToOtherSpace.get(); }
  HRESULT get_SpecialType(VARIANT* pVal) override { return values::GetVariant<values::I4>(m_WallSpecialType, pVal); }
  HRESULT put_SpecialType(VARIANT newVal) override {
    return values::PutVariant<values::I4>(this, "put_SpecialType", m_WallSpecialType, newVal, Setter::Marked, 2, 0);
  }
};

class CRoof : public CEnvelopeElement<CRoof, CRoofImpl, ZelRoof, IZelRoof, CRoofCfg, IZelRoofCfg> {
 public:
  static constexpr const char* kClassName = "CRoof";
  static constexpr const char* kElementKind = "Roof";
  static constexpr bool kGroundRule = false, kConfigTypeEvent = true, kGeometry = true, kHoldsOpenings = true;
  static const ReadThroughText kTexts[6];
  static std::string typeAttribute(const CRoofImpl&) { return {}; }
  static int copyReferences(const CRoofImpl&) { return 1; }

  QUADREL_PRODUCT_MEMBERS(CRoof)
  QUADREL_PROPERTIES(QUADREL_ROOF_VALUES)
};

class CSlabFloor : public CEnvelopeElement<CSlabFloor, CSlabFloorImpl, ZelSlabFloor, IZelSlabFloor, CSlabFloorCfg, IZelSlabFloorCfg> {
 public:
  static constexpr const char* kClassName = "CSlabFloor";
  static constexpr const char* kElementKind = "SlabFloor";
  static constexpr bool kGroundRule = false, kConfigTypeEvent = true, kGeometry = true, kHoldsOpenings = false;
  static const ReadThroughText kTexts[6];
  static std::string typeAttribute(const CSlabFloorImpl& s) {
    return s.m_IsExternalSlabFloor.get() ? "EXTERNAL" : "INTERNAL";
  }
  static int copyReferences(const CSlabFloorImpl& s) { return s.m_IsExternalSlabFloor.get() ? 1 : 2; }

  QUADREL_PRODUCT_MEMBERS(CSlabFloor)
  QUADREL_PROPERTIES(QUADREL_SLAB_FLOOR_VALUES)
};

class CWindow : public CEnvelopeElement<CWindow, CWindowImpl, ZelWindow, IZelWindow, CWindowCfg, IZelWindowCfg> {
 public:
  static constexpr const char* kClassName = "CWindow";
  static constexpr const char* kElementKind = "Window";
  static constexpr bool kGroundRule = false, kConfigTypeEvent = true, kGeometry = true, kHoldsOpenings = false;
  static const ReadThroughText kTexts[8];
  static std::string typeAttribute(const CWindowImpl& w) { return w.m_IsExterior.get() ? "EXTERNAL" : "INTERNAL"; }
  static int copyReferences(const CWindowImpl& w) { return w.m_IsExterior.get() ? 1 : 2; }

  QUADREL_PRODUCT_MEMBERS(CWindow)
  QUADREL_PROPERTIES(QUADREL_OPENING_VALUES)
  // The wall or roof that holds the window.
  HRESULT IsRelated(VARIANT* pVal) override;
  HRESULT get_RelatedElement(IUnknown** pVal) override;
};

class CThermalBridge : public CEnvelopeElement<CThermalBridge, CThermalBridgeImpl, ThermalBridge, IZelThermalBridge, CThermalBridgeCfg, IZelThermalBridgeCfg> {
 public:
  static constexpr const char* kClassName = "CThermalBridge";
  static constexpr const char* kElementKind = "ThermalBridge";
  static constexpr bool kGroundRule = false, kConfigTypeEvent = false, kGeometry = false, kHoldsOpenings = false;
  static const ReadThroughText kTexts[2];
  static std::string typeAttribute(const CThermalBridgeImpl& t) {
    return t.m_IsExternalBridge.get() ? "EXTERNAL" : "INTERNAL";
  }
  static int copyReferences(const CThermalBridgeImpl& t) { return t.m_IsExternalBridge.get() ? 1 : 2; }

  QUADREL_PROPERTIES(QUADREL_THERMAL_BRIDGE_ELEMENT_VALUES)
};

// ------------------------------------------------------------ generic element
// The generic building element: quantities, orientation and ConfigType
// stored without comparison and without marks.
#define QUADREL_GENERIC_ELEMENT_VALUES(QUADREL_PROPERTY)                 \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                       \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)                       \
  QUADREL_PROPERTY(LengthQuantity, "LENGTHQUANTITY", R8, Plain, 0, 0)     \
  QUADREL_PROPERTY(AreaQuantity, "AREAQUANTITY", R8, Plain, 0, 0)         \
  QUADREL_PROPERTY(VolumeQuantity, "VOLUMEQUANTITY", R8, Plain, 0, 0)     \
  QUADREL_PROPERTY(WeightQuantity, "WEIGHTQUANTITY", R8, Plain, 0, 0)     \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Plain, 0, 0)           \
  QUADREL_PROPERTY(HeightQuantity, "HEIGHTQUANTITY", R8, Plain, 0, 0)
class CBuildingElement : public CModelObject<CBuildingElement, CRecordElement<CBuildingElementImpl>,
                                             ZelBuildingElement, IZelBuildingElement> {
 public:
  static constexpr const char* kClassName = "CBuildingElement";
  QUADREL_PROPERTIES(QUADREL_GENERIC_ELEMENT_VALUES)
  HRESULT get_Azimuth(VARIANT* pVal) override { return values::GetVariant<values::I4>(m_Azimuth, pVal); }
  HRESULT put_Azimuth(VARIANT newVal) override { return putTruncated(m_Azimuth, newVal); }
  HRESULT get_Inclination(VARIANT* pVal) override { return values::GetVariant<values::I4>(m_Inclination, pVal); }
  HRESULT put_Inclination(VARIANT newVal) override { return putTruncated(m_Inclination, newVal); }

 private:
  static HRESULT putTruncated(zel::CXmlInteger& field, const VARIANT& v) {
    int value = 0;
    if (HRESULT h = TruncatedInteger(v, value); FAILED(h)) return h;
    field = value;
    return S_OK;
  }
};

// ------------------------------------------------------------ template members
#define QUADREL_ENVELOPE_TEMPLATE \
  template <class Derived, class Impl, class Coclass, class Itf, class Cfg, class CfgItf>
#define QUADREL_ENVELOPE CEnvelopeElement<Derived, Impl, Coclass, Itf, Cfg, CfgItf>

QUADREL_ENVELOPE_TEMPLATE
HRESULT QUADREL_ENVELOPE::put_ConfigType(BSTR newVal) {
  std::string text = com::BstrToUtf8(newVal);
  if (this->value_ConfigType().get() == text) return S_OK;
  if constexpr (Derived::kGroundRule) this->m_IsAdjacentToGround = MeansAdjacentToGround(text);
  this->value_ConfigType() = std::move(text);
  this->markModified(2);
  if constexpr (Derived::kConfigTypeEvent) FireElementConfigurationChange(this->building(), unknown());
  return S_OK;
}

QUADREL_ENVELOPE_TEMPLATE
HRESULT QUADREL_ENVELOPE::get_Description(BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  if (!this->value_Description().get().empty()) return values::GetText(this->value_Description(), pVal);
  CConfigurableImpl* cfg = FirstConfigurationOfType(this->get_BuildingCfg(), this->value_ConfigType().get());
  if (cfg == nullptr) return S_OK;  // out value as the caller passed it
  return values::GetText(RootOf(cfg)->value_Description(), pVal);
}

QUADREL_ENVELOPE_TEMPLATE
HRESULT QUADREL_ENVELOPE::put_Description(BSTR newVal) {
  std::string text = com::BstrToUtf8(newVal);
  if (this->value_Description().get() == text) return S_OK;
  CConfigurableImpl* cfg = FirstConfigurationOfType(this->get_BuildingCfg(), this->value_ConfigType().get());
  if (cfg != nullptr && RootOf(cfg)->get_Description().get() == text) {
    // Equal to the configuration's: the element shows that one again.
    this->value_Description() = std::string();
    return S_OK;
  }
  this->value_Description() = std::move(text);
  this->markModified(2);
  return S_OK;
}

QUADREL_ENVELOPE_TEMPLATE
HRESULT QUADREL_ENVELOPE::get_AdjacentTo(BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  CConfigurableImpl* cfg = FirstConfigurationOfType(this->get_BuildingCfg(), this->value_ConfigType().get());
  if (cfg == nullptr) return S_OK;  // out value as the caller passed it
  return values::GetText(cfg->value_AdjacentTo(), pVal);
}

QUADREL_ENVELOPE_TEMPLATE
bool QUADREL_ENVELOPE::addElement(CElementImpl* element) {
  if (element == nullptr || this->relationships() == nullptr) return false;
  if (this->relationshipOf(element->get_GlobalId().get()) != nullptr) return true;
  const int kind = ElementKindOf(element);
  if (kind != ElementKindIndex("Window") && kind != ElementKindIndex("Door")) {
    Derived::LogLine(kLevelError, "addElement", "unknown Bbuilding element");
    return false;
  }
  IUnknown* opening = element->unknown();
  opening->AddRef();
  if (FAILED(this->relate(element))) {
    opening->Release();
    return false;
  }
  if (auto* e = dynamic_cast<CBuildingElementImpl*>(element)) e->set_RelatedElement(this);
  return true;
}

QUADREL_ENVELOPE_TEMPLATE
bool QUADREL_ENVELOPE::removeElement(std::string_view globalId) {
  CElementRelationshipImpl* r = this->relationshipOf(globalId);
  if (r == nullptr) return false;
  this->releaseRelationship(r);
  return true;
}

QUADREL_ENVELOPE_TEMPLATE
Derived* QUADREL_ENVELOPE::clone(Derived& source) {
  com::ComObject<Derived>* copy = NewHeld<Derived>();
  if (copy == nullptr) return nullptr;
  copy->copyFrom(source);
  if (Derived::copyReferences(*copy) == 2) copy->AddRef();
  if constexpr (Derived::kGeometry) {
    if (CPlacement* p = source.placement()) copy->setPlacement(CPlacement::clone(*p));
    CopyGeometricRepresentation(source, *copy);
  }
  return copy;
}

#undef QUADREL_ENVELOPE
#undef QUADREL_ENVELOPE_TEMPLATE

}  // namespace quadrel
