// The COM class of every plant device: one template over the device's
// row of the kinds table (DeviceKinds.def), its record and its interface.
//
//   class CRadiator : public CDevice<CRadiator, CRadiatorImpl, IZelRadiator> {
//    public:
//     QUADREL_PROPERTIES(QUADREL_RADIATOR_VALUES)
//   };
//
// The row decides the family members (the shared members of the family's
// interface with their dispids in the idl), the events, the error
// information, the order of the links in the file and the clone. The
// template gives every class:
//  - construction: the owned child (Derived::createChild, if any), the
//    relationship list (rows with relationships), then the
//    additional-attribute list owned by the device's interface; a part
//    that cannot be made fails the creation (E_OUTOFMEMORY), so no device
//    exists with an empty member. Final release in the same order.
//  - the links: the device's building is the owner object of its system
//    (heating or water system); without a system it has none, and then
//    AddSpace finds no space, NewEnergySourceConsumptionRelationship no
//    source, and the reader drops SPACE and relationship elements.
//  - the reader: the owned child's tag (Derived::readChild), an
//    ENERGYSOURCECONSUMPTIONRELATIONSHIP (one relationship per source of
//    the site with that id), a SPACE (the building's first space with that
//    id; an unmatched one goes on and is skipped), then the record's
//    values down to the root values and ADDITIONALATTRIBUTE; any other tag
//    is skipped with its content.
//  - the writer: start tag with ID, the values, the owned child
//    (Derived::streamChild), the links in the row's order (relationships,
//    attributes, space; or attributes, space, relationships), end tag.
//  - clone(source [, owner]): a new device with the source's values, copies
//    of its attributes and of its owned child, no space, relationships or
//    parent system.
//  - the texts: "CClass::Method - reason!" at level 3 with error information
//    without the "!"; DeleteAdditionalAttribute's texts carry no class name.
#pragma once

#include <ostream>
#include <string>
#include <type_traits>

#include "CConsumptionRelationship.h"
#include "CDeviceImpl.h"
#include "CModelObject.h"
#include "CParameter.h"
#include "Children.h"
#include "com/connection.h"
#include "quadrel.h"

namespace quadrel {

enum class DeviceFamily { Generation, Central, Decentral, Benefit, Distribution, Storage, Burner, Water, Element };
enum class DescriptionKind { Compared, Plain };
enum class LinkOrder { Standard, AttributesFirst };
// The heating system's columns: the New method's space argument and the
// category list of a kind.
enum class SpaceArgument { Yes, No, None };
enum class CategoryList { Generation, Benefit, Distribution, Storage, None };

// The row of a device class; DeviceKinds.def specialises it for each.
// (The kinds table's "relationships" column: the class keeps
// energy-source consumption relationships.)
template <class Device>
struct DeviceRow;

#define QUADREL_DEVICE(Class, Coclass_, Itf_, BaseItf_, Tag_, Family_, Relationships_, Events_, Description_, \
                       ErrorInfo_, Order_, OwnerClone_, Stem_, NewId_, DeleteId_, Space_, ListedBy_,       \
                       ModelCheck_, Noun_)                                                                 \
  class Class;                                                                                             \
  template <>                                                                                              \
  struct DeviceRow<Class> {                                                                                \
    using Coclass = Coclass_;                                                                              \
    using Itf = Itf_;                                                                                      \
    using BaseItf = BaseItf_;                                                                              \
    static constexpr const char* kClassName = #Class;                                                      \
    static constexpr const char* kTag = Tag_;                                                              \
    static constexpr DeviceFamily kFamily = DeviceFamily::Family_;                                         \
    static constexpr bool kRelationships = Relationships_;                                                 \
    static constexpr bool kEvents = Events_;                                                               \
    static constexpr DescriptionKind kDescription = DescriptionKind::Description_;                         \
    static constexpr bool kErrorInfo = ErrorInfo_;                                                         \
    static constexpr LinkOrder kLinkOrder = LinkOrder::Order_;                                             \
    static constexpr bool kOwnerClone = OwnerClone_;                                                       \
    static constexpr const char* kStem = #Stem_;                                                           \
    static constexpr int kNewDispid = NewId_;                                                              \
    static constexpr int kDeleteDispid = DeleteId_;                                                        \
    static constexpr SpaceArgument kSpaceArgument = SpaceArgument::Space_;                                 \
    static constexpr CategoryList kListedBy = CategoryList::ListedBy_;                                     \
    static constexpr bool kModelCheck = ModelCheck_;                                                       \
    static constexpr const char* kNoun = Noun_;                                                            \
  };
#include "DeviceKinds.def"
#undef QUADREL_DEVICE

constexpr bool IsGeneration(DeviceFamily f) {
  return f == DeviceFamily::Generation || f == DeviceFamily::Central || f == DeviceFamily::Decentral;
}
// The families whose devices keep additional attributes.
constexpr bool HasAttributes(DeviceFamily f) {
  return f != DeviceFamily::Burner && f != DeviceFamily::Water && f != DeviceFamily::Element;
}

// The event source of the heat generation devices.
template <class Derived>
class CDeviceEvents : public CProxy__IZelHeatGenerationDeviceEvents,
                      public com::ConnectionPointContainerImpl<Derived, CProxy__IZelHeatGenerationDeviceEvents> {};
struct CNoDeviceEvents {};

// The interfaces a device answers, by family.
template <DeviceFamily F, class Itf, class BaseItf>
struct DeviceInterfaces {
  using Map = com::InterfaceMap<Itf, com::Via<BaseItf, Itf>, com::Via<IZelHeatGenerationDevice, Itf>,
                                com::Via<IZelRoot, Itf>, ISupportErrorInfo, IConnectionPointContainer>;
};
template <class Itf, class BaseItf>
struct DeviceInterfaces<DeviceFamily::Benefit, Itf, BaseItf> {
  using Map = com::InterfaceMap<Itf, com::Via<IZelHeatBenefitTransferDevice, Itf>, com::Via<IZelRoot, Itf>,
                                ISupportErrorInfo>;
};
template <class Itf, class BaseItf>
struct DeviceInterfaces<DeviceFamily::Distribution, Itf, BaseItf> {
  using Map = com::InterfaceMap<Itf, com::Via<IZelHeatDistributionDevice, Itf>, com::Via<IZelRoot, Itf>,
                                ISupportErrorInfo>;
};
template <class Itf, class BaseItf>
struct DeviceInterfaces<DeviceFamily::Storage, Itf, BaseItf> {
  using Map = com::InterfaceMap<Itf, com::Via<IZelRoot, Itf>, ISupportErrorInfo>;
};
template <class Itf, class BaseItf>
struct DeviceInterfaces<DeviceFamily::Burner, Itf, BaseItf> {
  using Map = com::InterfaceMap<Itf, ISupportErrorInfo>;
};
template <class Itf, class BaseItf>
struct DeviceInterfaces<DeviceFamily::Water, Itf, BaseItf> {
  using Map = com::InterfaceMap<Itf>;
};
template <class Itf, class BaseItf>
struct DeviceInterfaces<DeviceFamily::Element, Itf, BaseItf> {
  using Map = com::InterfaceMap<Itf>;
};

// The links of a device to its building (plant/Devices.cpp).
// The space of building whose GlobalId is that of pSpace: the building's
// own lookup (CBuilding::getSpace), which logs "CBuilding::getSpace - no
// pointer submitted" for a null pSpace; null when nothing matches or there
// is no building.
CRootImpl* BuildingSpace(CRootImpl* building, IZelSpace* pSpace);
// The building's first space with that GlobalId; null when none.
CRootImpl* BuildingSpaceWithId(CRootImpl* building, std::string_view id);
// The space's IZelSpace for the caller; null and S_OK for none.
HRESULT HandOutSpace(CRootImpl* space, IZelSpace** pVal);
// The heating system's IZelHeatingSystem for the caller; null and S_OK for
// none (a device without system, or held by another kind of system).
HRESULT HandOutHeatingSystem(CRootImpl* system, IZelHeatingSystem** pVal);
// One relationship to every energy source of the building's site whose
// GlobalId is the element's REFERENCE (the scan does not stop at the first
// one), each with the element's consumption, appended to list.
void ReadDeviceRelationships(CRootImpl* building, const zel::StartElementEvent& event,
                             CEnergySourceConsumptionRelationshipCollection& list);

struct CNoRelationships {};

// A failure whose text carries no class name: the line at level 3, error
// information without the "!" for the class's id, DISP_E_EXCEPTION.
HRESULT ReportDeviceFailure(const CLSID& clsid, const IID& iid, const char* text);

// The attribute members of a device interface. DeleteAdditionalAttribute's
// texts carry no class name.
template <class Derived, class Itf>
class CDeviceAttributes : public CAttributeHolder<Derived, com::DispatchImpl<Itf>> {
 public:
  HRESULT DeleteAdditionalAttribute(IZelParameter* pParameter, VARIANT* IsDeleted) override {
    return Derived::Guard("DeleteAdditionalAttribute", [&]() -> HRESULT {
      if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
      if (pParameter == nullptr) return fail("DeleteAdditionalAttribute - invalid pointer!");
      BSTR id = nullptr;
      if (HRESULT h = pParameter->get_GlobalId(&id); FAILED(h)) return h;
      const std::string text = com::BstrToUtf8(id);
      SysFreeString(id);
      Derived& self = static_cast<Derived&>(*this);
      if (!this->attributes()->removeParameter(text, self.unknown()))
        return fail("DeleteAdditionalAttribute - unknown pointer!");
      SetBool(IsDeleted, true);
      return S_OK;
    });
  }

 private:
  static HRESULT fail(const char* text) { return ReportDeviceFailure(Derived::GetObjectCLSID(), Itf::iid, text); }
};

// The dispatch base: with the attribute members where the family has them.
template <class Derived, class Itf, bool Attributes>
using DeviceDispatch = std::conditional_t<Attributes, CDeviceAttributes<Derived, Itf>, com::DispatchImpl<Itf>>;

// What every device class shares.
template <class Derived, class Impl, class Itf>
class CDeviceBase : public com::ComObjectRoot,
                    public com::ComCoClass<Derived, DeviceRow<Derived>::Coclass::clsid>,
                    public Impl,
                    public std::conditional_t<DeviceRow<Derived>::kEvents, CDeviceEvents<Derived>, CNoDeviceEvents>,
                    public std::conditional_t<DeviceRow<Derived>::kRelationships, CConsumptionRelationships<Derived>,
                                              CNoRelationships>,
                    public DeviceDispatch<Derived, Itf, HasAttributes(DeviceRow<Derived>::kFamily)>,
                    public com::SupportErrorInfo<Itf>,
                    public CModelClass<Derived> {
 public:
  using Row = DeviceRow<Derived>;
  using Impl_ = Impl;
  using Interfaces = typename DeviceInterfaces<Row::kFamily, Itf, typename Row::BaseItf>::Map;
  static constexpr const char* kClassName = Row::kClassName;
  static constexpr bool kAttributes = HasAttributes(Row::kFamily);
  // Every device but the burner and the bare flow element links a space.
  static constexpr bool kSpace = Row::kFamily != DeviceFamily::Burner && Row::kFamily != DeviceFamily::Element;
  using CModelClass<Derived>::Guard;
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  // The generic central and decentral classes set error information but do
  // not answer ISupportErrorInfo.
  HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
    if (!Row::kErrorInfo && riid == ISupportErrorInfo::iid) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    return Interfaces::Query(static_cast<Derived*>(this), riid, ppv);
  }

  HRESULT FinalConstruct() {
    if (HRESULT h = derived().createChild(); FAILED(h)) return h;
    if constexpr (Row::kRelationships)
      if (HRESULT h = this->createRelationships(); FAILED(h)) return h;
    if constexpr (kAttributes) return this->createAttributes();
    return S_OK;
  }
  void FinalRelease() {
    derived().releaseChild();
    if constexpr (Row::kRelationships) this->releaseRelationships();
    if constexpr (kAttributes) this->releaseAttributes();
  }

  // The building: the owner object of the device's system; none without.
  CRootImpl* consumerBuilding() const {
    CRootImpl* system = this->getParentSystem();
    return system ? system->get_Owner() : nullptr;
  }

  // AddSpace: the building's space with pVal's GlobalId replaces the link;
  // none found (null, another building's space, no building): E_POINTER,
  // the link kept.
  HRESULT addSpace(IZelSpace* pVal, VARIANT* Successful) {
    return Derived::Guard("AddSpace", [&]() -> HRESULT {
      if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
      CRootImpl* space = BuildingSpace(consumerBuilding(), pVal);
      if (space == nullptr) return E_POINTER;
      Impl::set_Space(space);
      SetBool(Successful, true);
      return S_OK;
    });
  }
  // RemoveSpace: clears the link when pVal is the linked space (by
  // GlobalId); FALSE for null, another space or none linked.
  HRESULT removeSpace(IZelSpace* pVal, VARIANT* Successful) {
    return Derived::Guard("RemoveSpace", [&]() -> HRESULT {
      if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
      CRootImpl* linked = Impl::get_Space();
      bool removed = false;
      if (pVal != nullptr && linked != nullptr) {
        BSTR id = nullptr;
        if (HRESULT h = pVal->get_GlobalId(&id); FAILED(h)) return h;
        removed = com::BstrToUtf8(id) == linked->get_GlobalId().get();
        SysFreeString(id);
      }
      if (removed) Impl::set_Space(nullptr);
      SetBool(Successful, removed);
      return S_OK;
    });
  }
  HRESULT getSpace(IZelSpace** pVal) {
    return Derived::Guard("get_Space", [&] { return HandOutSpace(Impl::get_Space(), pVal); });
  }

  // The owned child of a class that has one (none here).
  HRESULT createChild() { return S_OK; }
  void releaseChild() {}
  zel::CXmlHandler* readChild(const std::string&, const zel::StartElementEvent&) { return nullptr; }
  bool streamChild(std::ostream&, int) { return true; }
  bool streamTrailer(std::ostream&, int) { return true; }
  bool copyChild(const Derived&, CRootImpl*) { return true; }

  const char* productKind() const override { return Row::kClassName + 1; }
  IUnknown* unknown() override { return static_cast<typename Interfaces::DefaultInterface*>(static_cast<Derived*>(this)); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    const std::string tag = this->getString(event);
    if (zel::CXmlHandler* h = derived().readChild(tag, event)) return h;
    if constexpr (Row::kRelationships) {
      if (this->isRelationshipTag(tag)) {
        if (this->relationships()) ReadDeviceRelationships(consumerBuilding(), event, *this->relationships());
        return zel::gSwallowTagSet;
      }
    }
    if constexpr (kSpace) {
      if (tag == "SPACE"sv) {
        if (CRootImpl* space = BuildingSpaceWithId(consumerBuilding(), this->referenceOf(event))) {
          Impl::set_Space(space);
          return zel::gSwallowTagSet;
        }
      }
    }
    return Impl::startElement(event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteObjectElement(out, tag, depth, *this, [&] {
      return Impl::streamElement(out, tag, depth) && derived().streamChild(out, depth + 1) &&
             streamLinks(out, depth + 1) && derived().streamTrailer(out, depth + 1);
    });
  }

  // The relationships, additional attributes and the space, in the row's
  // order.
  bool streamLinks(std::ostream& out, int depth) {
    if constexpr (Row::kLinkOrder == LinkOrder::AttributesFirst)
      return streamAttributesAndSpace(out, depth) && streamRelationships(out, depth);
    else
      return streamRelationships(out, depth) && streamAttributesAndSpace(out, depth);
  }
  bool streamRelationships(std::ostream& out, int depth) {
    if constexpr (Row::kRelationships) return this->writeRelationships(out, depth);
    return true;
  }
  bool streamAttributesAndSpace(std::ostream& out, int depth) {
    if constexpr (kAttributes)
      if (!this->attributes()->streamAdditionalAttributes(out, depth)) return false;
    if constexpr (kSpace)
      if (CRootImpl* space = Impl::get_Space())
        if (!WriteReference(out, "SPACE", depth, space->get_GlobalId().get())) return false;
    return true;
  }

  // A copy of source: values, copies of the attributes and of the owned
  // child; owner only for the owner-taking kinds. One reference for the
  // caller, null when it cannot be made.
  static Derived* clone(const Derived& source, CRootImpl* owner = nullptr) {
    return NewHeldWith<Derived>([&](Derived& copy) {
      copy.copyFrom(source);
      if constexpr (Row::kOwnerClone) copy.set_Parent(owner);
      if constexpr (kAttributes) {
        if (!copy.copyAttributes(source)) return false;
      }
      return copy.copyChild(source, owner);
    });
  }

 protected:
  Derived& derived() { return static_cast<Derived&>(*this); }

  // Copies of source's attributes appended in order (no events).
  bool copyAttributes(const Derived& source) {
    CParameterCollection* from = source.attributes();
    for (std::size_t i = 0; i < from->size(); ++i) {
      CParameter* copy = CParameter::clone(*(*from)[i]);
      if (copy == nullptr) return false;
      this->attributes()->append(copy);
    }
    return true;
  }
};

// The shared members of the heat generation interfaces.
#define QUADREL_GENERATION_MEMBERS(QUADREL_PROPERTY)                        \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                         \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Plain, 0, 0)             \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 0, 1)                     \
  QUADREL_PROPERTY(Type, "TYPE", Text, Plain, 0, 0)                         \
  QUADREL_PROPERTY(Placement, "PLACEMENT", Text, Plain, 0, 0)               \
  QUADREL_PROPERTY(YearOfConstruction, "YEAROFCONSTRUCTION", I4, Plain, 0, 0) \
  QUADREL_PROPERTY(HeatOutput, "HEATOUTPUT", R8, Plain, 0, 0)
#define QUADREL_BENEFIT_MEMBERS(QUADREL_PROPERTY)                  \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Plain, 0, 0)    \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)                \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 0, 0)  \
  QUADREL_PROPERTY(Type, "TYPE", Text, Plain, 0, 0)                \
  QUADREL_PROPERTY(Placement, "PLACEMENT", Text, Plain, 0, 0)      \
  QUADREL_PROPERTY(ControllerType, "CONTROLLERTYPE", Text, Plain, 0, 0)
// LengthQuantity and ThermalRating compare exactly and mark the owning
// building 2 on a change.
#define QUADREL_DISTRIBUTION_MEMBERS(QUADREL_PROPERTY)                     \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                        \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Plain, 0, 0)            \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)                        \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 0, 0)          \
  QUADREL_PROPERTY(LengthQuantity, "LENGTHQUANTITY", R8, Marked, 2, 0)     \
  QUADREL_PROPERTY(InsulationType, "INSULATIONTYPE", Text, Plain, 0, 0)    \
  QUADREL_PROPERTY(Placement, "PLACEMENT", Text, Plain, 0, 0)              \
  QUADREL_PROPERTY(ThermalRating, "THERMALRATING", R8, Marked, 2, 0)
// The storage device and the burner name their other members themselves.
#define QUADREL_STORAGE_FAMILY_MEMBERS(QUADREL_PROPERTY)            \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                 \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Plain, 0, 0)     \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)                 \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 0, 0)
#define QUADREL_BURNER_FAMILY_MEMBERS(QUADREL_PROPERTY)              \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                  \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, ReadOnly, 0, 0)   \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)
#define QUADREL_WATER_MEMBERS(QUADREL_PROPERTY)                   \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                               \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Plain, 0, 0)   \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)               \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 0, 0)
#define QUADREL_ELEMENT_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)               \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)

// The space members of the families whose interface has them.
#define QUADREL_DEVICE_SPACE_MEMBERS                                                                   \
  using CElementImpl::get_Space;                                                                       \
  HRESULT AddSpace(IZelSpace* pVal, VARIANT* Successful) override { return this->addSpace(pVal, Successful); } \
  HRESULT RemoveSpace(IZelSpace* pVal, VARIANT* Successful) override {                                 \
    return this->removeSpace(pVal, Successful);                                                        \
  }                                                                                                    \
  HRESULT get_Space(IZelSpace** pVal) override { return this->getSpace(pVal); }
// The heating system of the three heating families.
#define QUADREL_DEVICE_HEATING_SYSTEM_MEMBER                                           \
  HRESULT get_HeatingSystem(IZelHeatingSystem** pVal) override {                       \
    return this->Guard("get_HeatingSystem",                                            \
                       [&] { return HandOutHeatingSystem(this->getParentSystem(), pVal); }); \
  }

// The family members over the shared base.
template <class Derived, class Impl, class Itf, DeviceFamily F = DeviceRow<Derived>::kFamily>
class CDeviceFamily;

// Heat generation: Name compares and fires OnNameChange; Description as
// the row says.
template <class Derived, class Impl, class Itf, DeviceFamily F>
  requires(IsGeneration(F))
class CDeviceFamily<Derived, Impl, Itf, F> : public CDeviceBase<Derived, Impl, Itf> {
 public:
  QUADREL_PROPERTIES(QUADREL_GENERATION_MEMBERS)
  QUADREL_CONSUMPTION_RELATIONSHIP_MEMBERS
  QUADREL_DEVICE_SPACE_MEMBERS
  QUADREL_DEVICE_HEATING_SYSTEM_MEMBER
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  HRESULT get_Description(BSTR* pVal) override { return values::GetText(this->value_Description(), pVal); }
  HRESULT put_Description(BSTR newVal) override {
    return this->Guard("put_Description", [&] {
      constexpr bool compared = DeviceRow<Derived>::kDescription == DescriptionKind::Compared;
      return values::PutText(this, this->value_Description(), newVal, compared ? Setter::Notifying : Setter::Plain,
                             0, compared ? kDescriptionChange : 0);
    });
  }
  // The change event with the device's interface as its argument; the
  // sinks' answers are not looked at.
  void fireValueEvent(int dispid) {
    auto* device = static_cast<IZelHeatGenerationDevice*>(static_cast<Derived*>(this));
    if (dispid == kNameChange) this->Fire_OnNameChange(device);
    if (dispid == kDescriptionChange) this->Fire_OnDescriptionChange(device);
  }

 private:
  static constexpr int kNameChange = 1;
  static constexpr int kDescriptionChange = 2;
};

#define QUADREL_DEVICE_FAMILY(Family, MEMBERS, LINKS)                                        \
  template <class Derived, class Impl, class Itf>                                            \
  class CDeviceFamily<Derived, Impl, Itf, DeviceFamily::Family> : public CDeviceBase<Derived, Impl, Itf> { \
   public:                                                                                   \
    QUADREL_PROPERTIES(MEMBERS)                                                              \
    LINKS                                                                                    \
    using CRootImpl::get_Description;                                                        \
    using CRootImpl::get_GlobalId;                                                           \
    using CRootImpl::get_Name;                                                               \
  };
QUADREL_DEVICE_FAMILY(Benefit, QUADREL_BENEFIT_MEMBERS, QUADREL_DEVICE_SPACE_MEMBERS QUADREL_DEVICE_HEATING_SYSTEM_MEMBER)
QUADREL_DEVICE_FAMILY(Distribution, QUADREL_DISTRIBUTION_MEMBERS,
                      QUADREL_DEVICE_SPACE_MEMBERS QUADREL_DEVICE_HEATING_SYSTEM_MEMBER)
QUADREL_DEVICE_FAMILY(Storage, QUADREL_STORAGE_FAMILY_MEMBERS, )
QUADREL_DEVICE_FAMILY(Burner, QUADREL_BURNER_FAMILY_MEMBERS, )
QUADREL_DEVICE_FAMILY(Water, QUADREL_WATER_MEMBERS, QUADREL_DEVICE_SPACE_MEMBERS)
QUADREL_DEVICE_FAMILY(Element, QUADREL_ELEMENT_MEMBERS, )
#undef QUADREL_DEVICE_FAMILY

template <class Derived, class Impl, class Itf>
class CDevice : public CDeviceFamily<Derived, Impl, Itf> {};

}  // namespace quadrel
