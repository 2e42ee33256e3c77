// The two systems whose devices stand in spaces: the electrical system
// (fixtures, appliances, light fixtures, meters) and the furniture
// collection (furniture). Both are one template, CSpaceDeviceSystem<>:
//
//  - every device stands in a space: one of the building's, or the
//    system's private (default) space, which the building never lists. The
//    space's relationship holds the device's one reference; the system's
//    product list holds plain pointers in creation (file) order.
//  - New: the building's space for the given one (none: the default
//    space); a space the building does not know fails with the line
//    "CFoo::NewBar - Invalid space pointer" (level 3) and error information
//    with a trailing "!" (the reversed pair). The device gets the name, the
//    building as owner, the system link (not the meter), a relationship in
//    the space, a place in the products; OnNewDevice; the building is
//    marked 2.
//  - Delete: only a device of the method's kind (a null one: E_POINTER);
//    found by GlobalId among the products and in its space's relationships
//    (nothing changes unless both are found); OnDeleteDevice, mark 2.
//  - Move: a device of the method's kind to the building's space (none:
//    the default space); its relationship goes to the end of the target's
//    list (also when it is the same space); OnMoveDevice, mark 2.
//  - deleteDevicesOfSpace: every device standing in the space, last first
//    (the building's DeleteSpace); no mark.
//  - XML: CONFIGTYPE, NAME, EXTERNALID, DESCRIPTION, the simplified
//    assumptions (electrical system), the devices by kind; reading a
//    fixture, appliance, light fixture or furniture is left out when the
//    project is opened with OPEN_PARAM_IGNOREINVENTORY; a device whose
//    REFERENCE names no space of the building is left out with the line
//    "CFoo::startElement - no space for element". Reading fires nothing
//    and marks nothing.
//  - clone: the system's values and assumptions and copies of its devices
//    in the copied spaces (SystemCopyMaps); null when any copy fails.
// Name and Description fire their events after every put.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "CElectricalFixture.h"
#include "CAssumptionList.h"
#include "CSimulationMembers.h"
#include "CSystems.h"
#include "IdentityMembers.h"
#include "com/connection.h"

namespace quadrel {

class CBuilding;
class CEnergySourceImpl;

// How a copy finds the new objects for the old ones it links.
struct SystemCopyMaps {
  // The copy of a space of the source building (null: the default space).
  std::function<CRootImpl*(CRootImpl* sourceSpace)> space;
  // The copy of an energy source of the source building's site (null: the
  // copied relationship names none).
  std::function<CEnergySourceImpl*(CEnergySourceImpl* sourceSource)> energySource;
};

// ------------------------------------------------------------ template
template <class Derived, class Coclass, class Itf, class Proxy>
class CSpaceDeviceSystem : public CSystem<Derived, Coclass, Itf, true>,
                           public Proxy,
                           public com::ConnectionPointContainerImpl<Derived, Proxy>,
                           public CSpaceDeviceHost {
 public:
  // Error information is set, but ISupportErrorInfo not answered.
  using Interfaces = com::InterfaceMap<Itf, IConnectionPointContainer>;
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  void FinalRelease();

  HRESULT get_Name(BSTR* pVal) override { return values::GetText(this->value_Name(), pVal); }
  QUADREL_FIRING_NAME_PUTS(derived(), derived().self())
  HRESULT get_Description(BSTR* pVal) override { return values::GetText(this->value_Description(), pVal); }
  HRESULT get_ConfigType(BSTR* pVal) override { return values::GetText(this->value_ConfigType(), pVal); }
  HRESULT put_ConfigType(BSTR newVal) override {
    this->value_ConfigType() = com::BstrToUtf8(newVal);
    return S_OK;
  }
  // The products as a list of their own (one reference per entry).
  HRESULT handOutProducts(IZelProductCollection** pVal);

  void fireRenameDevice(IUnknown* device, BSTR newName) override {
    derived().fireRename(device, newName);
  }

  // The common steps (see the top of the file).
  template <class D, class DItf>
  HRESULT newDevice(const char* method, BSTR Name, IZelSpace* Space, bool defaultSpaceOnly, DItf** pVal);
  // Delete and Move take only a device of their kind (the element kind
  // name), found by the argument's GlobalId; a null argument: E_POINTER.
  template <class DItf>
  HRESULT deleteDeviceOf(const char* kind, DItf* device, VARIANT* IsDeleted) {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    std::string id;
    if (HRESULT h = idOf(device, id); FAILED(h)) return h;
    return deleteOfKind(kind, id, IsDeleted);
  }
  template <class DItf>
  HRESULT moveDevice(const char* method, const char* kind, DItf* device, IZelSpace* ToSpace, VARIANT* IsMoved) {
    return this->Guard(method, [&]() -> HRESULT {
      if (HRESULT h = InitOut(IsMoved); FAILED(h)) return h;
      std::string id;
      if (HRESULT h = idOf(device, id); FAILED(h)) return h;
      return moveOfKind(method, kind, id, ToSpace, IsMoved);
    });
  }
  HRESULT deleteOfKind(const char* kind, const std::string& id, VARIANT* IsDeleted);
  HRESULT moveOfKind(const char* method, const char* kind, const std::string& id, IZelSpace* ToSpace,
                     VARIANT* IsMoved);
  // The device with that GlobalId out of the products and its space (fires
  // OnDeleteDevice when fire); false (nothing changed) when it is not
  // found in both.
  bool deleteDevice(std::string_view id, bool fire = true);
  // Every device standing in the space with that GlobalId, last first;
  // false at the first that cannot be deleted.
  bool deleteDevicesOfSpace(std::string_view spaceId);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A copy for building: values, assumptions and the devices (see the
  // top). One reference for the caller; null when anything fails.
  static Derived* clone(const Derived& source, CRootImpl* building, const SystemCopyMaps& maps);
  // Relates a device made outside the system (one reference taken over) in
  // space and lists it; false (the device released) when it cannot be.
  bool placeDevice(CElementImpl* device, CRootImpl* space) { return place(device, space); }

 protected:
  Derived& derived() { return *static_cast<Derived*>(this); }
  // The space a new or moved device goes to: the building's space for
  // Space, the default space for none; null for a space the building
  // does not know.
  CRootImpl* targetSpace(IZelSpace* Space);
  // Relates device (one reference taken over) in space and lists it;
  // false (the device released) when the relationship cannot be made.
  bool place(CElementImpl* device, CRootImpl* space);
  template <class D>
  zel::CXmlHandler* readDevice(const zel::StartElementEvent& event);
  // The product with that GlobalId when it is of the kind, else null.
  CElementImpl* productOfKind(const char* kind, std::string_view id);
  template <class DItf>
  static HRESULT idOf(DItf* device, std::string& id) {
    if (device == nullptr) return E_POINTER;
    BSTR text = nullptr;
    if (HRESULT h = device->get_GlobalId(&text); FAILED(h)) return h;
    id = com::BstrToUtf8(text);
    SysFreeString(text);
    return S_OK;
  }

};

// ------------------------------------------------------------ electrical system
class CElectricalSystem
    : public CSpaceDeviceSystem<CElectricalSystem, ZelElectricalSystem, IZelElectricalSystem,
                                CProxy__IZelElectricalSystemEvents>,
      public CSimulationModelPart {
 public:
  static constexpr const char* kClassName = "CElectricalSystem";
  static constexpr const char* kKindName = "ElectricalSystem";

  HRESULT FinalConstruct();
  void FinalRelease();
  IZelElectricalSystem* self() { return this; }

  HRESULT get_Building(IZelBuilding** pVal) override { return HandOutBuilding(get_Owner(), pVal); }
  HRESULT get_Products(IZelProductCollection** pVal) override { return handOutProducts(pVal); }
  HRESULT NewElectricalFixture(BSTR Name, IZelSpace* Space, IZelElectricalFixture** pVal) override;
  HRESULT DeleteElectricalFixture(IZelElectricalFixture* p, VARIANT* IsDeleted) override;
  HRESULT NewElectricalAppliance(BSTR Name, IZelSpace* Space, IZelElectricalAppliance** pVal) override;
  HRESULT DeleteElectricalAppliance(IZelElectricalAppliance* p, VARIANT* IsDeleted) override;
  HRESULT NewLightFixture(BSTR Name, IZelSpace* Space, IZelLightFixture** pVal) override;
  HRESULT DeleteLightFixture(IZelLightFixture* p, VARIANT* IsDeleted) override;
  HRESULT NewMeter(BSTR Name, IZelMeter** pVal) override;
  HRESULT DeleteMeter(IZelMeter* p, VARIANT* IsDeleted) override;
  HRESULT MoveLightFixture(IZelLightFixture* p, IZelSpace* ToSpace, VARIANT* IsMoved) override;
  HRESULT MoveElectricalFixture(IZelElectricalFixture* p, IZelSpace* ToSpace, VARIANT* IsMoved) override;
  // The simulations, with result sets for the system's fixtures,
  // appliances, light fixtures and meters.
  QUADREL_SIMULATION_MEMBERS()
  HRESULT NewSimulationResultSet(BSTR Name, IZelSimulation* Simulation, IUnknown* SimulatingUnit,
                                 IZelSimulationResultSet** newVal) override;

  // CSimulationModelPart
  IUnknown* simulationModelUnknown() override { return static_cast<IZelElectricalSystem*>(this); }
  CRootImpl* simulationModelRoot() override { return this; }
  CSimulatingUnitImpl* findSimulatingUnit(std::string_view id) override;
  bool notesUnitlessDelete() const override { return false; }
  void fireSimulationEvent(SimulationEvent event, IDispatch* object) override;
  // The building's simulation search lists the system itself.
  void appendSimulationModels(std::vector<CSimulationModelPart*>& models) override { models.push_back(this); }
  HRESULT get_SimplifiedAssumptions(IZelParameterCollection** pVal) override { return assumptions_.handOut(pVal); }
  HRESULT NewSimplifiedAssumption(BSTR Name, IZelParameter** pVal) override;
  HRESULT DeleteSimplifiedAssumption(IZelParameter* pParameter, VARIANT* IsDeleted) override;

  CAssumptionList& assumptions() { return assumptions_; }
  const CAssumptionList& assumptions() const { return assumptions_; }

  void fireNew(IUnknown* device) { Fire_OnNewDevice(this, device); }
  void fireDelete(IUnknown* device) { Fire_OnDeleteDevice(this, device); }
  void fireMove(IUnknown* device, IZelSpace* from, IZelSpace* to) { Fire_OnMoveDevice(this, device, from, to); }
  void fireRename(IUnknown* device, BSTR name) { Fire_OnRenameDevice(this, device, name); }

 private:
  CAssumptionList assumptions_;
};

// ------------------------------------------------------------ furniture collection
class CFurnitureCollection
    : public CSpaceDeviceSystem<CFurnitureCollection, ZelFurnitureCollection, IZelFurnitureCollection,
                                CProxy__IZelFurnitureCollectionEvents> {
 public:
  static constexpr const char* kClassName = "CFurnitureCollection";
  static constexpr const char* kKindName = "FurnitureCollection";
  IZelFurnitureCollection* self() { return this; }

  HRESULT get_Building(IZelBuilding** pVal) override { return HandOutBuilding(get_Owner(), pVal); }
  HRESULT get_Furnitures(IZelProductCollection** pVal) override { return handOutProducts(pVal); }
  HRESULT NewFurniture(BSTR Name, IZelSpace* pSpace, IZelFurniture** pVal) override;
  HRESULT DeleteFurniture(IZelFurniture* p, VARIANT* IsDeleted) override;
  HRESULT MoveFurniture(IZelFurniture* p, IZelSpace* pToSpace, VARIANT* IsMoved) override;
  bool deleteFurnitureOfSpace(std::string_view spaceId) { return deleteDevicesOfSpace(spaceId); }

  void fireNew(IUnknown* device) { Fire_OnNewFurniture(this, device); }
  void fireDelete(IUnknown* device) { Fire_OnDeleteFurniture(this, device); }
  void fireMove(IUnknown* device, IZelSpace* from, IZelSpace* to) { Fire_OnMoveFurniture(this, device, from, to); }
  void fireRename(IUnknown* device, BSTR name) { Fire_OnRenameFurniture(this, device, name); }
};

// ------------------------------------------------------------ the building's side
// The device's relationship moves from its space from to to (the same
// relationship object, so the device keeps its references) and the device
// stands in to; false, nothing changed, when from does not relate it. No
// event and no mark: the callers tell.
class CSpace;
bool MoveDeviceRelationship(CElementImpl& device, CSpace& from, CSpace& to);
// A space is deleted: its devices and furniture go, and it leaves every
// acoustic zone.
void RemoveSpaceFromSystems(CBuilding& building, CRootImpl* space);
// The copy of an electrical system or furniture collection for building
// (one reference), null for another kind or when it cannot be made.
CSystemImpl* CloneSpaceDeviceSystem(CSystemImpl& source, CRootImpl* building, const SystemCopyMaps& maps);

}  // namespace quadrel
