// The devices a space-device system holds (the electrical system: fixtures,
// appliances, light fixtures and meters; the furniture collection: pieces
// of furniture).
//
// Fixture, appliance and light fixture are one template over
// CElectricalFixtureImpl (RatedPower and SensibleLoadToRadiative, both
// marking the building with 2 on a change); a row per class gives its
// interface, coclass, element tag and whether it has NewPlacementEx (the
// appliance answers "not implemented"). The furniture is the same template
// over CFurnitureImpl (four quantities, acoustic properties). Every device:
//  - stands in a space: a space of its building, or the system's private
//    (default) space; Space fails with E_FAIL and HasSpace is FALSE in the
//    default space (a space the building does not list);
//  - keeps a link (no reference) to its system, which fires OnRenameDevice
//    (OnRenameFurniture) when a put_Name changes the name; without a system
//    the name is stored and "CFoo::put_Name - ElectricalSystem not set"
//    ("FurnitureCollection not set") is logged at level 4;
//  - marks the building with 1 when put_ExternalId changes the id.
// The meter is a distribution flow element with consumption relationships
// (piece of the plant device base), Name and Description plain.
#pragma once

#include <ostream>
#include <string>

#include "CConsumptionRelationship.h"
#include "CDeviceImpl.h"
#include "CMaterial.h"
#include "CModelObject.h"
#include "CProduct.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

// What a device asks of the system that holds it: the rename event.
class CSpaceDeviceHost {
 public:
  // Fires the system's OnRenameDevice (OnRenameFurniture) for device.
  virtual void fireRenameDevice(IUnknown* device, BSTR newName) = 0;

 protected:
  ~CSpaceDeviceHost() = default;
};

// ------------------------------------------------------------ records
#define QUADREL_ELECTRICAL_FIXTURE_VALUES(QUADREL_PROPERTY)                              \
  QUADREL_PROPERTY(RatedPower, "RATEDPOWER", R8, Marked, 2, 0)                           \
  QUADREL_PROPERTY(SensibleLoadToRadiative, "SENSIBLELOADTORADIATIVE", R8, Marked, 2, 0)

class CElectricalFixtureImpl : public CRecordImpl<CElectricalFixtureImpl, CElementImpl> {
  QUADREL_VALUES(QUADREL_ELECTRICAL_FIXTURE_VALUES)
 public:
  // The element's values, then the fixture's own (no GlobalId, external
  // id, owner, space, profile or relationships).
  void copyFrom(const CElectricalFixtureImpl& other) {
    const std::string externalId = get_ExternalId().get();
    CElementImpl::copyFrom(other);
    set_ExternalId(externalId);
    copyValues(other);
  }
};
class CElectricalApplianceImpl : public CElectricalFixtureImpl {};

// The light fixture's own values, written before the fixture's. The share
// to the return air marks like the power values; the others store only.
#define QUADREL_LIGHT_FIXTURE_VALUES(QUADREL_PROPERTY)                                                  \
  QUADREL_PROPERTY(LightingPercentLoadToReturnAir, "LIGHTINGPERCENTLOADTORETURNAIR", R8, Marked, 2, 0) \
  QUADREL_PROPERTY(LightninglevelHeight, "LIGHTNINGLEVELHEIGHT", R8, Plain, 0, 0)                      \
  QUADREL_PROPERTY(MaintenanceFactor, "MAINTENANCEFACTOR", R8, Plain, 0, 0)                            \
  QUADREL_PROPERTY(LightEfficency, "LIGHTEFFICIENCY", R8, Plain, 0, 0)                                 \
  QUADREL_PROPERTY(OperatingEfficency, "OPERATINGEFFICIENCY", R8, Plain, 0, 0)                         \
  QUADREL_PROPERTY(LigthingType, "LIGHTINGTYPE", Text, Plain, 0, 0)                                    \
  QUADREL_PROPERTY(LampType, "LAMPTYPE", Text, Plain, 0, 0)                                            \
  QUADREL_PROPERTY(SpecificInstalledPower, "SPECIFICINSTALLEDPOWER", R8, Plain, 0, 0)

class CLightFixtureImpl : public CRecordImpl<CLightFixtureImpl, CElectricalFixtureImpl> {
  QUADREL_VALUES(QUADREL_LIGHT_FIXTURE_VALUES)
 public:
  // The fixture's values, then the eight of the light fixture.
  void copyFrom(const CLightFixtureImpl& other) {
    CElectricalFixtureImpl::copyFrom(other);
    copyValues(other);
  }
};

#define QUADREL_FURNITURE_VALUES(QUADREL_PROPERTY)                         \
  QUADREL_PROPERTY(VolumeQuantity, "VOLUMEQUANTITY", R8, Plain, 0, 0)      \
  QUADREL_PROPERTY(SurfaceQuantity, "SURFACEQUANTITY", R8, Plain, 0, 0)    \
  QUADREL_PROPERTY(FloorCoverage, "FLOORCOVERAGE", R8, Plain, 0, 0)        \
  QUADREL_PROPERTY(WallCoverage, "WALLCOVERAGE", R8, Plain, 0, 0)

class CFurnitureImpl : public CRecordImpl<CFurnitureImpl, CElementImpl> {
  QUADREL_VALUES(QUADREL_FURNITURE_VALUES)
 public:
  void copyFrom(const CFurnitureImpl& other) {
    const std::string externalId = get_ExternalId().get();
    copyValues(other);
    CElementImpl::copyFrom(other);
    set_ExternalId(externalId);
  }
};

// ------------------------------------------------------------ shared parts
// The start tag of a space device: ID, then REFERENCE (its space's GlobalId
// when the building lists that space, else empty).
bool WriteDeviceStartTag(std::ostream& out, const std::string& tag, int depth, std::string_view id,
                         std::string_view reference);
// The space of a device as its building sees it: the linked space when the
// building lists it (a device without a building: the linked space), else
// null (the system's default space).
CRootImpl* BuildingSpaceOfDevice(const CElementImpl& device);
// Reads five VARIANTs as doubles in order; the index of the first that does
// not convert, or -1.
int ConvertPlacementArgs(const VARIANT* const (&args)[5], double (&out)[5]);

// The row of a space device class (the template's parameters).
template <class Device>
struct SpaceDeviceRow;

// ------------------------------------------------------------ template
// Categorie and ConfigType are in the dispatch tables of some of the
// interfaces only, so they override there and are plain members elsewhere.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
template <class Derived, class Impl, class Itf>
class CSpaceDevice : public com::ComObjectRoot,
                     public com::ComCoClass<Derived, SpaceDeviceRow<Derived>::Coclass::clsid>,
                     public Impl,
                     public com::DispatchImpl<Itf>,
                     public CModelClass<Derived>,
                     public CProductParts<Derived> {
 public:
  using Row = SpaceDeviceRow<Derived>;
  using Impl_ = Impl;
  // Error information is set, but ISupportErrorInfo not answered.
  using Interfaces = com::InterfaceMap<Itf>;
  using CModelClass<Derived>::Guard;
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  using CElementImpl::get_Space;
  using CElementImpl::get_Count;
  using CElementImpl::get_Categorie;

  const char* elementKind() const override { return Row::kKind; }
  const char* productKind() const override { return Row::kKind; }
  IUnknown* unknown() override { return com::detail::DefaultUnknown(static_cast<Derived*>(this)); }

  // The system that holds the device (no reference; null once it ended).
  // system is the system's root object, which is a CSpaceDeviceHost.
  CRootImpl* getSystem() const { return system_.get(); }
  void setSystem(CRootImpl* system) { system_.set(system); }

  // ---- members every space device has
  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(this->value_GlobalId(), pVal); }
  HRESULT get_Name(BSTR* pVal) override { return values::GetText(this->value_Name(), pVal); }
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_Description(BSTR* pVal) override { return values::GetText(this->value_Description(), pVal); }
  HRESULT put_Description(BSTR newVal) override {
    this->set_Description(com::BstrToUtf8(newVal));
    return S_OK;
  }
  HRESULT get_ExternalId(BSTR* pVal) override { return values::GetText(this->value_ExternalId(), pVal); }
  HRESULT put_ExternalId(BSTR newVal) override {
    return values::PutText(this, this->value_ExternalId(), newVal, Setter::Marked, 1, 0);
  }
  HRESULT get_Categorie(BSTR* pVal) { return values::GetText(CElementImpl::get_Categorie(), pVal); }
  HRESULT put_Categorie(BSTR newVal) {
    CElementImpl::set_Categorie(com::BstrToUtf8(newVal));
    return S_OK;
  }
  // (The furniture's ConfigType is outside its dispatch table.)
  HRESULT get_ConfigType(BSTR* pVal) { return values::GetText(this->value_ConfigType(), pVal); }
  HRESULT put_ConfigType(BSTR newVal) {
    this->value_ConfigType() = com::BstrToUtf8(newVal);
    return S_OK;
  }
  HRESULT get_GraphicRepresentation(BSTR* pVal) override {
    return values::GetText(this->value_GraphicRepresentation(), pVal);
  }
  HRESULT put_GraphicRepresentation(BSTR newVal) override {
    this->value_GraphicRepresentation() = com::BstrToUtf8(newVal);
    return S_OK;
  }
  HRESULT get_Count(VARIANT* pVal) override {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    SetI4(pVal, CElementImpl::get_Count());
    return S_OK;
  }
  HRESULT put_Count(VARIANT newVal) override {
    LONG count = 0;
    if (HRESULT h = ArgToI4(newVal, count); FAILED(h)) return h;
    CElementImpl::set_Count(count);
    return S_OK;
  }
  // The building's space, or null and E_FAIL in the default space (null
  // and S_OK for a device that stands in no space).
  HRESULT get_Space(IZelSpace** pVal) override;
  HRESULT HasSpace(VARIANT* pVal) override {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    SetBool(pVal, BuildingSpaceOfDevice(*this) != nullptr);
    return S_OK;
  }
  QUADREL_PRODUCT_MEMBERS(Derived)
  QUADREL_PRODUCT_DELETE_MEMBER(Derived)
  HRESULT DeletePlacement(VARIANT* pVal) override {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    const bool had = this->placement() != nullptr;
    this->setPlacement(nullptr);
    SetBool(pVal, had);
    return S_OK;
  }
  HRESULT NewPlacementEx(VARIANT X, VARIANT Y, VARIANT ScaleX, VARIANT ScaleY, VARIANT Angle,
                         VARIANT TransformationType, IZelPlacement** pVal) override;

  HRESULT FinalConstruct() { return static_cast<Derived*>(this)->createParts(); }
  void FinalRelease() {
    static_cast<Derived*>(this)->releaseParts();
    this->releaseProductParts();
  }

  // Reader: the class's own parts (Derived::readPart), PLACEMENT with an
  // ID, GEOMETRICREPRESENTATION, then the record's values.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // Start tag with ID and REFERENCE, the values, placement and
  // representation, the class's own parts (Derived::streamParts), end tag.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A copy of source's values and parts owned by building; no space,
  // system link or relationships (the caller sets them). One reference for
  // the caller, null when it cannot be made.
  static Derived* clone(const Derived& source, CRootImpl* building);

 private:
  CLink<CRootImpl> system_;
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// ------------------------------------------------------------ fixtures
// Profile and consumption relationships of the three fixture kinds.
template <class Derived, class Impl, class Itf>
class CFixtureDevice : public CSpaceDevice<Derived, Impl, Itf>, public CConsumptionRelationships<Derived> {
 public:
  QUADREL_PROPERTIES(QUADREL_ELECTRICAL_FIXTURE_VALUES)
  QUADREL_CONSUMPTION_RELATIONSHIP_MEMBERS
  HRESULT get_ConfigType(BSTR* pVal) override { return CSpaceDevice<Derived, Impl, Itf>::get_ConfigType(pVal); }
  HRESULT put_ConfigType(BSTR newVal) override { return CSpaceDevice<Derived, Impl, Itf>::put_ConfigType(newVal); }
  HRESULT get_Profile(IZelDataSourceSet** pVal) override { return profile_.HandOut(pVal); }
  HRESULT get_Region(IZelRegion** pVal) override { return NullOut(pVal); }
  CDataSourceSet* profile() const { return profile_.get(); }

  HRESULT createParts() {
    if (HRESULT h = profile_.Create(); FAILED(h)) return h;
    return this->createRelationships();
  }
  void releaseParts() {
    profile_.reset();
    this->releaseRelationships();
  }
  zel::CXmlHandler* readPart(const std::string& tag, const zel::StartElementEvent& event);
  bool streamParts(std::ostream& out, int depth) {
    return (!profile_ || WriteValueWithSource(out, "PROFILE", depth, *profile_, false)) &&
           this->writeRelationships(out, depth);
  }
  bool copyParts(const Derived& source, CRootImpl* building);

 private:
  Owned<CDataSourceSet> profile_;
};

#define QUADREL_SPACE_DEVICE_ROW(Class, Coclass_, Kind, Tag, Method, PlacementEx) \
  class Class;                                                                    \
  template <>                                                                     \
  struct SpaceDeviceRow<Class> {                                                  \
    using Coclass = Coclass_;                                                     \
    static constexpr const char* kKind = Kind;                                    \
    static constexpr const char* kTag = Tag;                                      \
    static constexpr const char* kSystemNotSet = Method;                          \
    static constexpr bool kPlacementEx = PlacementEx;                             \
  };
QUADREL_SPACE_DEVICE_ROW(CElectricalFixture, ZelElectricalFixture, "ElectricalFixture", "ELECTRICALFIXTURE",
                         "ElectricalSystem not set", true)
QUADREL_SPACE_DEVICE_ROW(CElectricalAppliance, ZelElectricalAppliance, "ElectricalAppliance", "ELECTRICALAPPLIANCE",
                         "ElectricalSystem not set", false)
QUADREL_SPACE_DEVICE_ROW(CLightFixture, ZelLightFixture, "LightFixture", "LIGHTFIXTURE", "ElectricalSystem not set",
                         true)
QUADREL_SPACE_DEVICE_ROW(CFurniture, ZelFurniture, "Furniture", "FURNITURE", "FurnitureCollection not set", true)
#undef QUADREL_SPACE_DEVICE_ROW

class CElectricalFixture : public CFixtureDevice<CElectricalFixture, CElectricalFixtureImpl, IZelElectricalFixture> {
 public:
  static constexpr const char* kClassName = "CElectricalFixture";
  HRESULT get_Categorie(BSTR* pVal) override { return CSpaceDevice::get_Categorie(pVal); }
  HRESULT put_Categorie(BSTR newVal) override { return CSpaceDevice::put_Categorie(newVal); }
};
class CElectricalAppliance
    : public CFixtureDevice<CElectricalAppliance, CElectricalApplianceImpl, IZelElectricalAppliance> {
 public:
  static constexpr const char* kClassName = "CElectricalAppliance";
};
// The light fixture: the fixture's members and its eight values.
class CLightFixture : public CFixtureDevice<CLightFixture, CLightFixtureImpl, IZelLightFixture> {
 public:
  static constexpr const char* kClassName = "CLightFixture";
  QUADREL_PROPERTIES(QUADREL_LIGHT_FIXTURE_VALUES)
  HRESULT get_Categorie(BSTR* pVal) override { return CSpaceDevice::get_Categorie(pVal); }
  HRESULT put_Categorie(BSTR newVal) override { return CSpaceDevice::put_Categorie(newVal); }
};

// ------------------------------------------------------------ furniture
class CFurniture : public CSpaceDevice<CFurniture, CFurnitureImpl, IZelFurniture> {
 public:
  static constexpr const char* kClassName = "CFurniture";
  QUADREL_PROPERTIES(QUADREL_FURNITURE_VALUES)
  HRESULT get_Categorie(BSTR* pVal) override { return CSpaceDevice::get_Categorie(pVal); }
  HRESULT put_Categorie(BSTR newVal) override { return CSpaceDevice::put_Categorie(newVal); }
  HRESULT get_AcousticProperties(IZelAcousticProperties** pVal) override { return acoustic_.HandOut(pVal); }
  CAcousticProperties* acousticProperties() const { return acoustic_.get(); }

  // The acoustic properties are written with every piece: a piece whose
  // record cannot be made is not made either.
  HRESULT createParts() {
    if (HRESULT h = acoustic_.Create(); FAILED(h)) return h;
    acoustic_->set_Owner(get_Owner());
    return S_OK;
  }
  void releaseParts() { acoustic_.reset(); }
  zel::CXmlHandler* readPart(const std::string& tag, const zel::StartElementEvent& event);
  bool streamParts(std::ostream& out, int depth) {
    return !acoustic_ || acoustic_->streamElement(out, "ACOUSTICPROPERTIES", depth);
  }
  bool copyParts(const CFurniture& source, CRootImpl* building);

 private:
  Owned<CAcousticProperties> acoustic_;
};

// ------------------------------------------------------------ meter
class CMeterImpl : public CDistributionFlowElementImpl {};

class CMeter : public com::ComObjectRoot,
               public com::ComCoClass<CMeter, ZelMeter::clsid>,
               public CMeterImpl,
               public com::DispatchImpl<IZelMeter>,
               public com::SupportErrorInfo<IZelMeter>,
               public CModelClass<CMeter>,
               public CConsumptionRelationships<CMeter> {
 public:
  static constexpr const char* kClassName = "CMeter";
  static constexpr const char* kTag = "METER";
  using Impl_ = CMeterImpl;
  using Interfaces = com::InterfaceMap<IZelMeter, ISupportErrorInfo>;
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  HRESULT FinalConstruct() { return createRelationships(); }
  void FinalRelease() { releaseRelationships(); }
  const char* elementKind() const override { return "Meter"; }
  const char* productKind() const override { return "Meter"; }
  IUnknown* unknown() override { return com::detail::DefaultUnknown(this); }

  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(value_GlobalId(), pVal); }
  HRESULT get_Name(BSTR* pVal) override { return values::GetText(value_Name(), pVal); }
  HRESULT put_Name(BSTR newVal) override {
    set_Name(com::BstrToUtf8(newVal));
    return S_OK;
  }
  HRESULT get_Description(BSTR* pVal) override { return values::GetText(value_Description(), pVal); }
  HRESULT put_Description(BSTR newVal) override {
    set_Description(com::BstrToUtf8(newVal));
    return S_OK;
  }
  QUADREL_CONSUMPTION_RELATIONSHIP_MEMBERS

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (isRelationshipTag(getString(event))) return readRelationship(event);
    return CMeterImpl::startElement(event);
  }
  // Start tag with ID only, the device base's values, the relationships.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteObjectElement(out, tag, depth, *this, [&] {
      return CMeterImpl::streamElement(out, tag, depth) && writeRelationships(out, depth + 1);
    });
  }
  // A meter with source's values owned by building; no relationships.
  static CMeter* clone(const CMeter& source, CRootImpl* building);
};

}  // namespace quadrel
