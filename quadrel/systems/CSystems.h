// The building's service systems and simulation models in their least
// form: what the building's operations need of them.
//
// Systems: heating and water systems, electrical systems and furniture
// collections are one template CSystem<> over CSystemImpl (Name, owner =
// the building, a product list holding one reference per device, and for
// electrical systems and furniture collections a private space owned by
// the building). The four kinds are one table (SystemKinds()): kind name,
// creation, interface, events. A system's kind is its exact class.
//
// A building holds each system through a CBuildingSystemRelationship,
// which holds one reference on its system (a system of no kind too) and
// gives it back when it ends.
//
// Models: acoustic models with zones (space lists); the thermal model is
// its own (CThermalModel.h), as is the water system (CWaterSystem.h). The
// building's model lists hold one reference each.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CChildObject.h"
#include "CCollectionImpl.h"
#include "CLink.h"
#include "CModelObject.h"
#include "CSimulationModel.h"
#include "Children.h"
#include "Devices.h"
#include "Record.h"
#include "Values.h"
#include "quadrel.h"

namespace quadrel {

struct Consumer;
HRESULT HandOutBuilding(CRootImpl* building, IZelBuilding** pVal);
class CSimulationModelPart;

// ------------------------------------------------------------ systems
#define QUADREL_SYSTEM_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Plain, 0, 0)

// The record every system shares: the configuration type (written before
// the root values), the simulation-model part and the products.
class CSystemImpl : public CRecordImpl<CSystemImpl>, public CSimulationModelImpl, public CDeviceHost {
  QUADREL_VALUES(QUADREL_SYSTEM_VALUES)

 public:
  // The value copy every system's copy starts from: name, description and
  // configuration type (not the ids, owner, products or simulation part).
  void copyFrom(const CSystemImpl& other) {
    copyNameAndDescription(other);
    copyValues(other);
  }
  // The kind name of the system's exact class ("HeatingSystem", ...), or
  // null for a system of no kind.
  virtual const char* systemKind() const { return nullptr; }
  // The system's COM identity (no reference).
  virtual IUnknown* unknown() = 0;
  // The devices of the system; the list holds one reference on each.
  CCollectionImpl<CRootImpl*>& products() { return products_; }
  // Takes over one reference of product and appends it.
  void adoptProduct(CRootImpl* product) { products_.push_back(product); }
  CRootImpl* findProduct(std::string_view globalId) override { return products_.withGlobalId(globalId); }
  // The private space of an electrical system or furniture collection.
  virtual CRootImpl* privateSpace() const { return nullptr; }
  // The system's building (owner and root of the simulation part), also
  // of its private space.
  void setBuilding(CRootImpl* building) {
    set_Owner(building);
    setRoot(building);
    if (CRootImpl* space = privateSpace()) space->set_Owner(building);
  }
  // The system's simulation models, in the order of the building's
  // simulation search (a kind without simulations adds none).
  virtual void appendSimulationModels(std::vector<CSimulationModelPart*>& /*models*/) {}

  // The building's copy: the copy of this system for building with one
  // reference (null when it or one of its parts cannot be made, or the
  // kind has no copy of its own).
  virtual CSystemImpl* cloneFor(CRootImpl* /*building*/) { return nullptr; }
  // After cloneFor: every device of this copy stands in the copy of the
  // space its source device (of source) stands in; copyOfSpace answers the
  // copy of a source space (null when there is none).
  virtual void copySpacesFrom(CSystemImpl& /*source*/,
                              const std::function<CRootImpl*(CRootImpl*)>& /*copyOfSpace*/) {}
  // The building deletes space: no device of the system stands in it
  // afterwards.
  virtual void spaceDeleted(CRootImpl* /*space*/) {}

 protected:
  // Gives back the reference of every product.
  void releaseProducts();

 private:
  CCollectionImpl<CRootImpl*> products_;
};

// Where the four system kinds differ.
struct SystemKind {
  const char* name;  // "HeatingSystem"
  // A new system with one reference, or the failure.
  HRESULT (*create)(CSystemImpl** system);
  // The system's kind interface (a new reference).
  const IID* iid;
  // The building's events (dispids of its event interface) on New and Delete.
  int newEvent;
  int deleteEvent;
  // The element the building writes the kind's systems under (null: the
  // kind is not written).
  const char* tag = nullptr;
};
// Heating system, water system, electrical system, furniture collection.
std::span<const SystemKind> SystemKinds();
const SystemKind* SystemKindNamed(std::string_view name);

class CBuildingSystemRelationshipCollection;
// The building's side of its systems' elements. Reading: for the element
// of a kind, a new system of that kind in a new relationship of the list,
// its building set and its ID taken, handling the element; null for the
// tag of no kind. Writing: the systems in list order, each under its
// kind's tag; false at the first that fails.
zel::CXmlHandler* ReadBuildingSystem(CRootImpl* building, CBuildingSystemRelationshipCollection& list,
                                     const std::string& tag, const zel::StartElementEvent& event);
bool WriteBuildingSystems(const CBuildingSystemRelationshipCollection& list, std::ostream& out, int depth);
// Tells every system of the list that the building deletes space.
void SystemsSpaceDeleted(CBuildingSystemRelationshipCollection& list, CRootImpl* space);

template <class Derived, class Coclass, class Itf, bool kPrivateSpace>
class CSystem : public CModelObject<Derived, CSystemImpl, Coclass, Itf> {
 public:
  HRESULT FinalConstruct();
  void FinalRelease();
  const char* systemKind() const override { return Derived::kKindName; }
  IUnknown* unknown() override { return com::detail::DefaultUnknown(static_cast<Derived*>(this)); }
  CRootImpl* privateSpace() const override { return space_; }

  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(this->value_GlobalId(), pVal); }
  HRESULT get_Name(BSTR* pVal) override { return values::GetText(this->value_Name(), pVal); }
  HRESULT put_Name(BSTR newVal) override {
    this->set_Name(com::BstrToUtf8(newVal));
    return S_OK;
  }
  HRESULT get_Building(IZelBuilding** pVal) override { return HandOutBuilding(this->get_Owner(), pVal); }

  // A copy of source's values for building: no products, a private space
  // of its own; one reference, null when it cannot be made.
  static Derived* clone(const Derived& source, CRootImpl* building);

 private:
  CRootImpl* space_ = nullptr;  // one reference while the system lives
};

// The private space of a new system: a space with one reference (null
// when it cannot be made) and its release.
CRootImpl* NewPrivateSpace();
void ReleasePrivateSpace(CRootImpl* space);

// The heating system: CHeatingSystem.h.
class CHeatingSystem;

// The plain system "QUADREL.System.1": GlobalId and Name over the system
// record (Name stored as given, nothing fired); no products, owner, events
// or error information. The model itself never makes one.
class CBareSystem : public CModelObject<CBareSystem, CSystemImpl, ZelSystem, IZelSystem> {
 public:
  static constexpr const char* kClassName = "CSystem";
  using Interfaces = com::InterfaceMap<IZelSystem>;
  IUnknown* unknown() override { return static_cast<IZelSystem*>(this); }
  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(value_GlobalId(), pVal); }
  HRESULT get_Name(BSTR* pVal) override { return values::GetText(value_Name(), pVal); }
  HRESULT put_Name(BSTR newVal) override {
    set_Name(com::BstrToUtf8(newVal));
    return S_OK;
  }
};
// CElectricalSystem and CFurnitureCollection: CElectricalSystem.h; the water system: CWaterSystem.h.

template <class Derived, class Coclass, class Itf, bool kPrivateSpace>
HRESULT CSystem<Derived, Coclass, Itf, kPrivateSpace>::FinalConstruct() {
  if constexpr (kPrivateSpace) {
    space_ = NewPrivateSpace();
    if (space_ == nullptr) return E_OUTOFMEMORY;
  }
  return S_OK;
}

template <class Derived, class Coclass, class Itf, bool kPrivateSpace>
void CSystem<Derived, Coclass, Itf, kPrivateSpace>::FinalRelease() {
  this->releaseProducts();
  ReleasePrivateSpace(space_);
  space_ = nullptr;
}

template <class Derived, class Coclass, class Itf, bool kPrivateSpace>
Derived* CSystem<Derived, Coclass, Itf, kPrivateSpace>::clone(const Derived& source, CRootImpl* building) {
  com::ComObject<Derived>* copy = NewHeld<Derived>();
  if (copy == nullptr) return nullptr;
  copy->copyNameAndDescription(source);
  copy->set_ExternalId(source.get_ExternalId().get());
  copy->setBuilding(building);
  return copy;
}

// ------------------------------------------------------------ relationship
class CBuildingSystemRelationshipImpl : public CRootImpl {
 public:
  ~CBuildingSystemRelationshipImpl() override { adoptSystem(nullptr); }
  CSystemImpl* system() const { return system_; }
  // Takes over one reference of system (the one held before is given back).
  void adoptSystem(CSystemImpl* system) {
    CSystemImpl* old = system_;
    system_ = system;
    if (old != nullptr) old->unknown()->Release();
  }
  // The system when it is of one of the four kinds, else null.
  CSystemImpl* systemOfKind() const {
    return system_ != nullptr && system_->systemKind() != nullptr ? system_ : nullptr;
  }
  // The name the collection's lookups compare: the system's Name; for a
  // system of no kind the line "CBuildingSystemRelationship::get_SystemName
  // - unkonwn system pointer!" (level 3) and no name.
  const std::string* collectionName() const;

 private:
  CSystemImpl* system_ = nullptr;
};

class CBuildingSystemRelationship
    : public CModelObject<CBuildingSystemRelationship, CBuildingSystemRelationshipImpl,
                          ZelBuildingSystemRelationship, IZelBuildingSystemRelationship> {
 public:
  static constexpr const char* kClassName = "CBuildingSystemRelationship";
  using Interfaces = com::InterfaceMap<IZelBuildingSystemRelationship>;
  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(value_GlobalId(), pVal); }
  HRESULT get_System(IUnknown** pVal) override;
  HRESULT get_Building(IZelBuilding** pVal) override { return HandOutBuilding(get_Owner(), pVal); }
};

class CBuildingSystemRelationshipCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CBuildingSystemRelationshipCollection, ZelBuildingSystemRelationshipCollection::clsid>,
      public CCollection<CBuildingSystemRelationshipCollection, IZelBuildingSystemRelationshipCollection,
                         CBuildingSystemRelationship, IZelBuildingSystemRelationship,
                         CBuildingSystemRelationshipImpl>,
      public com::SupportErrorInfo<IZelBuildingSystemRelationshipCollection> {
 public:
  static constexpr const char* kClassName = "CBuildingSystemRelationshipCollection";
  static constexpr CollectionPolicy kPolicy = kReportingSilentGetFirstCollection;
  using Interfaces = com::InterfaceMap<IZelBuildingSystemRelationshipCollection, ISupportErrorInfo>;

  HRESULT GetSystemAs(BSTR ElementType, IZelBuildingSystemRelationshipCollection** pVal) override;
  HRESULT GetWithSystemId(BSTR SystemId, IZelBuildingSystemRelationship** pVal) override;
  // The first relationship whose system has that GlobalId, or null.
  CBuildingSystemRelationshipImpl* withSystemId(std::string_view id) const;
};

// ------------------------------------------------------------ models
// A zone of a model: the devices (thermal zones) and spaces assigned to
// it, without references.
class CModelZoneImpl : public CRootImpl {
 public:
  CCollectionImpl<CRootImpl*>& products() { return products_; }
  CCollectionImpl<CRootImpl*>& spaces() { return spaces_; }

 private:
  CCollectionImpl<CRootImpl*> products_;
  CCollectionImpl<CRootImpl*> spaces_;
};

// A model: Name, owner (the building), its zones and (thermal models) the
// connections between two zones.
class CModelImpl : public CRootImpl {
 public:
  struct Connection {
    CModelZoneImpl* from;
    CModelZoneImpl* to;
  };
  std::vector<std::unique_ptr<CModelZoneImpl>>& zones() { return zones_; }
  CModelZoneImpl* newZone(std::string_view name);
  std::vector<Connection>& connections() { return connections_; }

 private:
  std::vector<std::unique_ptr<CModelZoneImpl>> zones_;
  std::vector<Connection> connections_;
};

template <class Derived, class Coclass, class Itf>
class CModel : public CModelObject<Derived, CModelImpl, Coclass, Itf> {
 public:
  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(this->value_GlobalId(), pVal); }
  HRESULT get_Name(BSTR* pVal) override { return values::GetText(this->value_Name(), pVal); }
  HRESULT put_Name(BSTR newVal) override {
    this->set_Name(com::BstrToUtf8(newVal));
    return S_OK;
  }
  HRESULT get_Building(IZelBuilding** pVal) override { return HandOutBuilding(this->get_Owner(), pVal); }
};

// The thermal model: CThermalModel.h; the acoustic model and its zones:
// CAcousticModel.h.

}  // namespace quadrel

// The complete thermal model, water system, space-device systems and
// acoustic model.
#include "CThermalModel.h"
#include "CWaterSystem.h"
#include "CAcousticModel.h"
#include "CElectricalSystem.h"
