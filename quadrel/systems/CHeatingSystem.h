// The heating system: the container of a building's plant. It makes, lists,
// writes, reads, copies and deletes the devices of the 34 kinds of the
// device kinds table (plant/DeviceKinds.def, the rows whose space argument
// is not None), its thermal models and its simplified assumptions.
//
// Every New and Delete member is one template function instantiated from
// its row: New finds the space of the building, makes the device, lists
// it, gives it the system (and the building for fittings, tubes and
// circulating flow elements), fires OnNewDevice and marks the building 3;
// Delete removes only a device of exactly its class, refuses a heat
// exchanger a heat pump links and, for the rows with the thermal-model
// check, a device a device model refers to.
//
// The system holds one reference to each device, thermal model and
// assumption. Devices taken out lose every device model's link to them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "CHeatingSystemThermalModel.h"
#include "CProduct.h"
#include "CSystems.h"
#include "Devices.h"

namespace quadrel {

#define QUADREL_HEATING_SYSTEM_VALUES(QUADREL_PROPERTY)                                 \
  QUADREL_PROPERTY(ConsumptionScalingFactor, "CONSUMPTIONSCALINGFACTOR", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(IsConsumptionNoted, "ISCONSUMPTIONNOTED", Bool, Plain, 0, 0)           \
  QUADREL_PROPERTY(SystemTemperature, "SYSTEMTEMPERATURE", Text, Hidden, 0, 0)            \
  QUADREL_PROPERTY(AirExchangeRate, "AIREXCHANGERATE", R8, Marked, 2, 0)                  \
  QUADREL_PROPERTY(YearOfConstruction, "YEAROFCONSTRUCTION", I4, Plain, 0, 0)             \
  QUADREL_PROPERTY(VolumeDistribution, "VOLUMEDISTRIBUTION", R8, Marked, 2, 0)

// The values of the heating system, written before those of every system.
class CHeatingSystemImpl : public CRecordImpl<CHeatingSystemImpl, CSystemImpl> {
  QUADREL_VALUES(QUADREL_HEATING_SYSTEM_VALUES)

 public:
  CHeatingSystemImpl() { m_ConsumptionScalingFactor = 1.0; }
  void copyFrom(const CHeatingSystemImpl& other) {
    copyValues(other);
    CSystemImpl::copyFrom(other);
  }
};

// A kind of the kinds table the heating system makes.
struct HeatingKind {
  const char* className;  // "CSolidFuelBoiler"
  const char* tag;        // "SOLIDFUELBOILER"
  CategoryList listedBy;
  // A new device of the kind with one reference, null when none can be made.
  CDistributionFlowElementImpl* (*make)();
  // The copy of a device of the kind (one reference), null when none.
  CDistributionFlowElementImpl* (*clone)(CDistributionFlowElementImpl& source, CRootImpl* building);
  // The energy-source relationships of a device of the kind (null for a
  // kind without them).
  const CEnergySourceConsumptionRelationshipCollection* (*relationships)(CRootImpl* device);
};
// The kind of a device (by its exact class), null for a device of no kind.
const HeatingKind* HeatingKindOf(const CRootImpl* device);

class CHeatingSystem : public com::ComObjectRoot,
                       public com::ComCoClass<CHeatingSystem, ZelHeatingSystem::clsid>,
                       public CHeatingSystemImpl,
                       public CProxy__IZelHeatingSystemEvents,
                       public com::ConnectionPointContainerImpl<CHeatingSystem, CProxy__IZelHeatingSystemEvents>,
                       public com::DispatchImpl<IZelHeatingSystem>,
                       public com::SupportErrorInfo<IZelHeatingSystem>,
                       public CModelClass<CHeatingSystem> {
 public:
  static constexpr const char* kClassName = "CHeatingSystem";
  static constexpr const char* kKindName = "HeatingSystem";
  using Impl_ = CHeatingSystemImpl;
  using Interfaces = com::InterfaceMap<IZelHeatingSystem, IConnectionPointContainer, ISupportErrorInfo>;
  using CModelClass<CHeatingSystem>::Guard;
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  HRESULT FinalConstruct();
  void FinalRelease();
  const char* systemKind() const override { return kKindName; }
  IUnknown* unknown() override { return static_cast<IZelHeatingSystem*>(this); }
  IDispatch* dispatch() { return static_cast<IZelHeatingSystem*>(this); }

#define QUADREL_HEATING_SYSTEM_MEMBERS(QUADREL_PROPERTY)            \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                 \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 0, 1)             \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 0, 2) \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Plain, 0, 0)
  QUADREL_PROPERTIES(QUADREL_HEATING_SYSTEM_MEMBERS)
  QUADREL_PROPERTIES(QUADREL_HEATING_SYSTEM_VALUES)
  HRESULT get_SystemTemperature(BSTR* pVal) override {
    return Guard("get_SystemTemperature", [&] { return values::GetText(value_SystemTemperature(), pVal); });
  }
  HRESULT put_SystemTemperature(BSTR newVal) override;
  void fireValueEvent(int dispid);

  HRESULT get_Building(IZelBuilding** pVal) override { return HandOutBuilding(get_Owner(), pVal); }
  HRESULT get_Products(IZelProductCollection** pVal) override;
  HRESULT get_HeatGenerationProducts(IZelProductCollection** pVal) override;
  HRESULT get_HeatDistributionProducts(IZelProductCollection** pVal) override;
  HRESULT get_HeatBenefitTransferProducts(IZelProductCollection** pVal) override;
  HRESULT get_HeatStorageProducts(IZelProductCollection** pVal) override;

  QUADREL_SIMPLIFIED_ASSUMPTION_MEMBERS

  HRESULT NewHeatingSystemThermalModel(BSTR Name, IZelHeatingSystemThermalModel** pVal) override;
  HRESULT DeleteHeatingSystemThermalModel(IZelHeatingSystemThermalModel* ThermalModel, VARIANT* IsDeleted) override;
  HRESULT get_HeatingSystemThermalModels(IZelHeatingSystemThermalModelCollection** pVal) override {
    return thermalModels_.HandOut(pVal);
  }
  HRESULT GetDeviceThermalModels(BSTR DeviceId, BSTR Process, IZelHeatDeviceThermalModelCollection** pVal) override;

  // New and Delete of every kind of the table.
#define QUADREL_HEATING_NEW_Yes(Class, Itf, Stem) HRESULT New##Stem(BSTR Name, IZelSpace* pSpace, Itf** newVal) override;
#define QUADREL_HEATING_NEW_No(Class, Itf, Stem) HRESULT New##Stem(BSTR Name, Itf** newVal) override;
#define QUADREL_HEATING_NEW_None(Class, Itf, Stem)
#define QUADREL_HEATING_DELETE_Yes(Class, Itf, Stem) HRESULT Delete##Stem(Itf* p, VARIANT* IsDeleted) override;
#define QUADREL_HEATING_DELETE_No QUADREL_HEATING_DELETE_Yes
#define QUADREL_HEATING_DELETE_None(Class, Itf, Stem)
#define QUADREL_DEVICE(Class, Coclass, Itf, BaseItf, Tag, Family, Relationships, Events, Description, ErrorInfo, \
                       Order, OwnerClone, Stem, NewId, DeleteId, Space, ListedBy, ModelCheck, Noun)             \
  QUADREL_HEATING_NEW_##Space(Class, Itf, Stem) QUADREL_HEATING_DELETE_##Space(Class, Itf, Stem)
#include "DeviceKinds.def"
#undef QUADREL_DEVICE

  // The heating-system thermal models, each held with one reference.
  CHeatingSystemThermalModelCollection* thermalModels() const { return thermalModels_.get(); }
  // A device model of the thermal models refers to the device with that
  // GlobalId.
  bool isUsedByThermalModel(std::string_view deviceId) const;

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // The copy of source for building: values, assumptions, every device at
  // its position (a heat pump linked to the copy of its exchanger), every
  // thermal model with its device models linked to the copies of their
  // devices. No spaces (copySpacesFrom), no events, no mark. One reference
  // for the caller; null when any part cannot be copied.
  static CHeatingSystem* clone(const CHeatingSystem& source, CRootImpl* building);
  CSystemImpl* cloneFor(CRootImpl* building) override { return clone(*this, building); }
  void copySpacesFrom(CSystemImpl& source, const std::function<CRootImpl*(CRootImpl*)>& copyOfSpace) override;
  void spaceDeleted(CRootImpl* space) override;

  // Appends device (whose reference the system takes over) as New and the
  // reader do: the system as its parent, the building as the owner of
  // fittings, tubes and circulating flow elements.
  void adoptDevice(CDistributionFlowElementImpl* device);

 private:
  template <class Device>
  HRESULT newDevice(BSTR Name, IZelSpace* pSpace, typename DeviceRow<Device>::Itf** pVal);
  template <class Device>
  HRESULT deleteDevice(typename DeviceRow<Device>::Itf* device, VARIANT* IsDeleted);
  // A new list of the products listed by list (no references of its own).
  HRESULT categoryList(CategoryList list, IZelProductCollection** pVal);
  // Takes device out of every device model's link.
  void forgetDevice(CRootImpl* device);

  Owned<CHeatingSystemThermalModelCollection> thermalModels_;
};

}  // namespace quadrel
