// The device thermal models of a heating-system thermal model: one small
// object per device that takes part in a simulation, with the share of the
// requirement it covers, a report text, additional attributes and a link
// to its device.
//
//   CRootImpl -> CSimulatingUnitImpl (report text)
//             -> CHeatDeviceThermalModelImpl (share; thermal model and
//                device links)
//             -> CHeatBenefitTransferDeviceThermalModelImpl (efficiency)
//
// The device link holds no reference. It empties when the device ends and
// when the heating system takes the device out (CHeatingSystem::forgetDevice),
// so no model reaches a device that is gone. A reference read from a file
// that matches no device of the system is kept as text and written back
// unchanged; a model without either writes no reference element.
//
// CHeatDeviceThermalModelCollection lists models of every kind without
// references of its own and hands them out by their IUnknown.
#pragma once

#include <string>
#include <string_view>

#include "CDevice.h"
#include "CDeviceImpl.h"
#include "CLink.h"
#include "CProductImpl.h"
#include "CSimulationModel.h"
#include "Children.h"
#include "Devices.h"
#include "quadrel.h"

namespace quadrel {

enum class DeviceModelKind { Plain, BenefitTransfer, Distribution, Transfer, Storage };

// What a device thermal model needs of its heating-system thermal model:
// the devices of its heating system by GlobalId, and its interface.
class CDeviceModelOwner {
 public:
  virtual CRootImpl* findSystemDevice(std::string_view globalId) = 0;
  virtual HRESULT handOutModel(IZelHeatingSystemThermalModel** pVal) = 0;

 protected:
  ~CDeviceModelOwner() = default;
};

#define QUADREL_DEVICE_MODEL_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(PercentageOfCoveredRequirement, "PERCENTAGEOFCOVEREDREQUIREMENT", R8, Plain, 0, 0)

class CHeatDeviceThermalModelImpl : public CRecordImpl<CHeatDeviceThermalModelImpl, CSimulatingUnitImpl> {
  QUADREL_VALUES(QUADREL_DEVICE_MODEL_VALUES)

 public:
  virtual DeviceModelKind modelKind() const = 0;
  // The COM identity of the model (no reference).
  virtual IUnknown* unknown() = 0;
  // A model of the four kinds that refer to a device (not the plain one).
  bool refersToDevice() const { return modelKind() != DeviceModelKind::Plain; }

  CRootImpl* thermalModel() const { return thermalModel_.get(); }
  void setThermalModel(CRootImpl* model) { thermalModel_.set(model); }
  CDistributionFlowElementImpl* device() const { return device_.get(); }
  void setDevice(CDistributionFlowElementImpl* device) {
    device_.set(device);
    reference_.clear();
  }
  // Forgets the device (taken out of its system).
  void clearDevice() { setDevice(nullptr); }
  // The GlobalId the model refers to: the linked device's, else the
  // unresolved reference read from a file; "" for none.
  std::string deviceId() const;

  // Report text, name, description and share; not the ids or links.
  void copyFrom(const CHeatDeviceThermalModelImpl& other) {
    CSimulatingUnitImpl::copyValues(other);
    copyNameAndDescription(other);
    copyValues(other);
  }

 protected:
  // The device reference element: the device of the heating system with
  // the REFERENCE id (the unresolved id kept when none has it).
  // A reference that matches no device is logged at level 3 as
  // "<logClass>::startElement - <tag> not found!" when logClass is given.
  zel::CXmlHandler* readDeviceReference(const zel::StartElementEvent& event, const char* logClass = nullptr);
  // The reference line under tag at depth; nothing for no device.
  bool writeDeviceReference(std::ostream& out, const std::string& tag, int depth) const;

 private:
  CLink<CRootImpl> thermalModel_;
  CLink<CDistributionFlowElementImpl> device_;
  std::string reference_;
};

#define QUADREL_BENEFIT_DEVICE_MODEL_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(TransferEfficiency, "TRANSFEREFFICIENCY", R8, Plain, 0, 0)

template <DeviceModelKind K>
class CDeviceModelRecord : public CHeatDeviceThermalModelImpl {
 public:
  DeviceModelKind modelKind() const override { return K; }
};

#define QUADREL_TRANSFER_DEVICE_MODEL_VALUES(QUADREL_PROPERTY)                          \
  QUADREL_PROPERTY(IsDependentModel, "ISDEPENDENTMODEL", Bool, Plain, 0, 0)             \
  QUADREL_PROPERTY(BivalenzTemperature, "BIVALENZTEMPERATURE", R8, Plain, 0, 0)         \
  QUADREL_PROPERTY(CutoutTemperature, "CUTOUTTEMPERATURE", R8, Plain, 0, 0)             \
  QUADREL_PROPERTY(OperatingMode, "OPERATINGMODE", Text, Plain, 0, 0)                   \
  QUADREL_PROPERTY(IsBasicLoadDevice, "ISBASICLOADDEVICE", Bool, Plain, 0, 0)           \
  QUADREL_PROPERTY(MultiGeneratorSequence, "MULTIGENERATORSEQUENCE", I4, Plain, 0, 0)

class CHeatTransferDeviceThermalModelImpl
    : public CRecordImpl<CHeatTransferDeviceThermalModelImpl, CDeviceModelRecord<DeviceModelKind::Transfer>> {
  QUADREL_VALUES(QUADREL_TRANSFER_DEVICE_MODEL_VALUES)

 public:
  void copyFrom(const CHeatTransferDeviceThermalModelImpl& other) {
    copyValues(other);
    CHeatDeviceThermalModelImpl::copyFrom(other);
  }
};

class CHeatBenefitTransferDeviceThermalModelImpl
    : public CRecordImpl<CHeatBenefitTransferDeviceThermalModelImpl, CDeviceModelRecord<DeviceModelKind::BenefitTransfer>> {
  QUADREL_VALUES(QUADREL_BENEFIT_DEVICE_MODEL_VALUES)

 public:
  void copyFrom(const CHeatBenefitTransferDeviceThermalModelImpl& other) {
    copyValues(other);
    CHeatDeviceThermalModelImpl::copyFrom(other);
  }
};

// The members every device model offers (dispids 5 to 8 besides GlobalId).
#define QUADREL_DEVICE_MODEL_MEMBERS(QUADREL_PROPERTY)                      \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                         \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)                         \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 0, 0)           \
  QUADREL_PROPERTY(ReportText, "REPORTTEXT", Text, Plain, 0, 0)             \
  QUADREL_PROPERTY(PercentageOfCoveredRequirement, "PERCENTAGEOFCOVEREDREQUIREMENT", R8, Plain, 0, 0)

// The interfaces of a device model class: its own, the common one, IZelRoot
// and the error information where the class answers it.
template <class Itf, bool kErrorInfo>
struct DeviceModelInterfaces {
  using Map = com::InterfaceMap<Itf, com::Via<IZelHeatDeviceThermalModel, Itf>, com::Via<IZelRoot, Itf>,
                                ISupportErrorInfo>;
};
template <class Itf>
struct DeviceModelInterfaces<Itf, false> {
  using Map = com::InterfaceMap<Itf, com::Via<IZelRoot, Itf>>;
};

// The COM class of a device model kind: Derived names kDeviceTag (the
// reference element; null for the plain model).
template <class Derived, class Impl, class Coclass, class Itf, bool kErrorInfo>
class CDeviceThermalModel : public com::ComObjectRoot,
                            public com::ComCoClass<Derived, Coclass::clsid>,
                            public Impl,
                            public CDeviceAttributes<Derived, Itf>,
                            public com::SupportErrorInfo<Itf>,
                            public CModelClass<Derived> {
 public:
  using Impl_ = Impl;
  using Interfaces = typename DeviceModelInterfaces<Itf, kErrorInfo>::Map;
  using CModelClass<Derived>::Guard;
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  QUADREL_PROPERTIES(QUADREL_DEVICE_MODEL_MEMBERS)

  HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
    return Interfaces::Query(static_cast<Derived*>(this), riid, ppv);
  }
  HRESULT FinalConstruct() { return this->createAttributes(); }
  void FinalRelease() { this->releaseAttributes(); }
  IUnknown* unknown() override { return static_cast<Itf*>(static_cast<Derived*>(this)); }

  HRESULT get_HeatingSystemThermalModel(IZelHeatingSystemThermalModel** pVal) override {
    return Guard("get_HeatingSystemThermalModel", [&]() -> HRESULT {
      if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
      auto* owner = dynamic_cast<CDeviceModelOwner*>(this->thermalModel());
      if (owner == nullptr) return this->ReportOnly("get_HeatingSystemThermalModel", "invalid thermal model pointer!");
      return owner->handOutModel(pVal);
    });
  }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if constexpr (Derived::kDeviceTag != nullptr)
      if (this->getString(event) == Derived::kDeviceTag)
        return this->readDeviceReference(event, Derived::kLogsMissingDevice ? Derived::kClassName : nullptr);
    return Impl::startElement(event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteObjectElement(out, tag, depth, *this, [&] {
      if (!Impl::streamElement(out, tag, depth) || !this->attributes()->streamAdditionalAttributes(out, depth + 1))
        return false;
      if constexpr (Derived::kDeviceTag != nullptr)
        return this->writeDeviceReference(out, Derived::kDeviceTag, depth + 1);
      return true;
    });
  }

  // A copy of source: its values and copies of its attributes; no thermal
  // model or device. One reference for the caller, null when it cannot be
  // made.
  static Derived* clone(const Derived& source) {
    return NewHeldWith<Derived>([&](Derived& copy) {
      copy.copyFrom(source);
      return AppendParameterCopies(source.attributes(), copy.attributes());
    });
  }

 protected:
  // The linked device's IUnknown when it is one of the classes Devices.
  template <class... Devices>
  HRESULT handOutDevice(const char* method, IUnknown** pVal) {
    return Guard(method, [&]() -> HRESULT {
      if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
      CDistributionFlowElementImpl* device = this->device();
      IUnknown* found = nullptr;
      ((found = found ? found : unknownIf<Devices>(device)), ...);
      if (found == nullptr) return this->ReportOnly(method, "invalid heat transfer device pointer");
      found->AddRef();
      *pVal = found;
      return S_OK;
    });
  }

 private:
  template <class Device>
  static IUnknown* unknownIf(CDistributionFlowElementImpl* device) {
    auto* d = dynamic_cast<Device*>(device);
    return d ? d->unknown() : nullptr;
  }
};

// The heat-transfer device classes (boilers, heat pumps, solar plants,
// exchangers, electric heaters, cold generators, ...).
#define QUADREL_HEAT_TRANSFER_DEVICE_CLASSES                                                                   \
  CSolidFuelBoiler, CLiquidOrGasFuelBoiler, CDistrictHeatDeliveryStation, CCombinedHeatPower, CHeatPump,         \
      CSolarHeatingPlant, CHeatExchanger, CTubeRegister, CChillerGenerator, CElectricWarmWaterHeating, COven,    \
      CHallHeating, CLocalColdGenerator, CTiledStove, CHeatGenerationDevice, CElectricDirectHeatAppliance,       \
      CElectricStorageHeater, CElectricUnderfloorHeating, CCentralHotWaterSupplayDevice,                         \
      CLocalHotWaterSupplayDevice, CACSteamMoistener, CACWaterMoistener, CColdGenerator

class CHeatDeviceThermalModel
    : public CDeviceThermalModel<CHeatDeviceThermalModel, CDeviceModelRecord<DeviceModelKind::Plain>,
                                 DeviceThermalModel, IZelHeatDeviceThermalModel, false> {
 public:
  static constexpr const char* kClassName = "CHeatDeviceThermalModel";
  static constexpr const char* kDeviceTag = nullptr;
  static constexpr bool kLogsMissingDevice = false;
};

class CHeatBenefitTransferDeviceThermalModel
    : public CDeviceThermalModel<CHeatBenefitTransferDeviceThermalModel, CHeatBenefitTransferDeviceThermalModelImpl,
                                 ZelHeatBenefitTransferDeviceThermalModel, IZelHeatBenefitTransferDeviceThermalModel,
                                 true> {
 public:
  static constexpr const char* kClassName = "CHeatBenefitTransferDeviceThermalModel";
  static constexpr const char* kDeviceTag = "HEATBENEFITTRANSFERDEVICE";
  static constexpr bool kLogsMissingDevice = false;
  QUADREL_PROPERTIES(QUADREL_BENEFIT_DEVICE_MODEL_VALUES)
  HRESULT get_HeatBenefitTransferDevice(IUnknown** pVal) override {
    return handOutDevice<CHeatBenefitTransferDevice, CUnderfloorHeating, CRadiator, CAirOutlet, CColdWaterEmission>(
        "get_HeatBenefitTransferDevice", pVal);
  }
};

class CHeatDistributionDeviceThermalModel
    : public CDeviceThermalModel<CHeatDistributionDeviceThermalModel, CDeviceModelRecord<DeviceModelKind::Distribution>,
                                 ZelHeatDistributionDeviceThermalModel, IZelHeatDistributionDeviceThermalModel,
                                 true> {
 public:
  static constexpr const char* kClassName = "CHeatDistributionDeviceThermalModel";
  static constexpr const char* kDeviceTag = "HEATDISTRIBUTIONDEVICE";
  static constexpr bool kLogsMissingDevice = false;
  HRESULT get_HeatDistributionDevice(IUnknown** pVal) override {
    return handOutDevice<CHeatDistributionDevice, CFlowFitting, CTube, CCirculatingFlowElement, CFluidMovingDevice>(
        "get_HeatDistributionDevice", pVal);
  }
};

// The model of a heat-transfer device: its six values besides the share.
// A device reference read from a file that matches no device is logged.
class CHeatTransferDeviceThermalModel
    : public CDeviceThermalModel<CHeatTransferDeviceThermalModel, CHeatTransferDeviceThermalModelImpl,
                                 ZelHeatTransferDeviceThermalModel, IZelHeatTransferDeviceThermalModel, true> {
 public:
  static constexpr const char* kClassName = "CHeatTransferDeviceThermalModel";
  static constexpr const char* kDeviceTag = "HEATTRANSFERDEVICE";
  static constexpr bool kLogsMissingDevice = true;
  QUADREL_PROPERTIES(QUADREL_TRANSFER_DEVICE_MODEL_VALUES)
  HRESULT get_HeatTransferDevice(IUnknown** pVal) override {
    return handOutDevice<QUADREL_HEAT_TRANSFER_DEVICE_CLASSES>("get_HeatTransferDevice", pVal);
  }
};

// The model of a storage device (the common values only).
class CHeatStorageDeviceThermalModel
    : public CDeviceThermalModel<CHeatStorageDeviceThermalModel, CDeviceModelRecord<DeviceModelKind::Storage>,
                                 HeatStorageDeviceThermalModel, IZelHeatStorageDeviceThermalModel, true> {
 public:
  static constexpr const char* kClassName = "CHeatStorageDeviceThermalModel";
  static constexpr const char* kDeviceTag = "HEATSTORAGEDEVICE";
  static constexpr bool kLogsMissingDevice = false;
  HRESULT get_HeatStorageDevice(IUnknown** pVal) override {
    return handOutDevice<CStorageDevice>("get_HeatStorageDevice", pVal);
  }
};

// The models of a list, of every kind, without references of their own.
class CHeatDeviceThermalModelCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CHeatDeviceThermalModelCollection, ZelHeatDeviceThermalModelCollection::clsid>,
      public com::DispatchImpl<IZelHeatDeviceThermalModelCollection>,
      public com::SupportErrorInfo<IZelHeatDeviceThermalModelCollection>,
      public CCollectionImpl<CHeatDeviceThermalModelImpl*>,
      public CModelClass<CHeatDeviceThermalModelCollection> {
 public:
  static constexpr const char* kClassName = "CHeatDeviceThermalModelCollection";
  using Interfaces = com::InterfaceMap<IZelHeatDeviceThermalModelCollection, ISupportErrorInfo>;

  HRESULT get_Count(VARIANT* pVal) override;
  HRESULT GetWithGlobalId(BSTR GlobalId, IUnknown** pVal) override;
  HRESULT FindFirst(BSTR Name, VARIANT* Index) override;
  HRESULT FindNext(VARIANT CurrentIndex, BSTR Name, VARIANT* Index) override;
  HRESULT GetFirst(BSTR Name, IUnknown** pVal) override;
  HRESULT GetHeatDeviceThermalModelAs(BSTR Type, IZelHeatDeviceThermalModelCollection** pVal) override;
  HRESULT GetAt(VARIANT Index, IUnknown** pVal) override;
  HRESULT IndexOf(IUnknown* Item, VARIANT* Index) override;
  HRESULT Exists(IUnknown* Item, VARIANT* pVal) override;
  HRESULT GetWithDeviceId(BSTR GlobalId, IUnknown** pVal) override;
  HRESULT FindWithDeviceId(BSTR GlobalId, VARIANT* Index) override;

  // The index of the first model linked to the device with that GlobalId
  // (models without a device passed over); -1 when none.
  long indexOfDevice(std::string_view deviceId) const;
  // A new empty list with one reference, or the failure.
  static HRESULT Make(com::ComObject<CHeatDeviceThermalModelCollection>** list) { return CreateHeld(list); }

 private:
  HRESULT handOut(long index, IUnknown** pVal) const;
  long indexOfItem(IUnknown* item) const;
};

}  // namespace quadrel
