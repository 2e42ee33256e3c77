// The thermal models of a heating system: each describes the plant for one
// process and holds one device thermal model per device that takes part.
//
// The model holds the values, the heating system and building links, the
// device models of the four kinds (heat transfer, heat-benefit transfer,
// heat distribution, storage: made from one table of kinds, deleted from
// one table of texts, read, written, copied), the additional attributes
// and, through its simulation part, the simulations with their result
// sets. What it announces goes through its heating system's events.
#pragma once

#include <string>

#include "CCollectionImpl.h"
#include "CLink.h"
#include "CSimulationMembers.h"
#include "CSimulationModel.h"
#include "DeviceThermalModels.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

#define QUADREL_HEATING_THERMAL_MODEL_VALUES(QUADREL_PROPERTY)                            \
  QUADREL_PROPERTY(Process, "PROCESS", Text, Plain, 0, 0)                                 \
  QUADREL_PROPERTY(MultiGeneratorPrinciple, "MULTIGENERATORPRINCIPLE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(IsWaterFlowSeparation, "ISWATERFLOWSEPARATION", Bool, Plain, 0, 0)     \
  QUADREL_PROPERTY(SystemTemperature, "SYSTEMTEMPERATURE", Text, Hidden, 0, 0)            \
  QUADREL_PROPERTY(VolumeDistribution, "VOLUMEDISTRIBUTION", R8, Marked, 2, 0)            \
  QUADREL_PROPERTY(ModelType, "MODELTYPE", Text, Plain, 0, 0)                             \
  QUADREL_PROPERTY(IsValidated, "ISVALIDATED", Bool, Plain, 0, 0)

class CHeatingSystemThermalModelImpl : public CRecordImpl<CHeatingSystemThermalModelImpl>,
                                       public CSimulationModelImpl,
                                       public CDeviceModelOwner {
  QUADREL_VALUES(QUADREL_HEATING_THERMAL_MODEL_VALUES)

 public:
  // The heating system (no reference).
  CRootImpl* heatingSystem() const { return heatingSystem_.get(); }
  void setHeatingSystem(CRootImpl* system) { heatingSystem_.set(system); }
  // The building: owner, root and building of the simulation part.
  void setBuilding(CRootImpl* building) {
    set_Owner(building);
    setRoot(building);
    if (auto* part = dynamic_cast<CSimulationModelPart*>(this)) part->setSimulationBuilding(building);
  }
  // The values, name and description (not the external id).
  void copyFrom(const CHeatingSystemThermalModelImpl& other) {
    copyValues(other);
    copyNameAndDescription(other);
  }
  CRootImpl* findSystemDevice(std::string_view globalId) override;

 private:
  CLink<CRootImpl> heatingSystem_;
};

class CHeatingSystemThermalModel : public com::ComObjectRoot,
                                   public com::ComCoClass<CHeatingSystemThermalModel, ZelHeatingSystemThermalModel::clsid>,
                                   public CHeatingSystemThermalModelImpl,
                                   public CSimulationModelPart,
                                   public CDeviceAttributes<CHeatingSystemThermalModel, IZelHeatingSystemThermalModel>,
                                   public com::SupportErrorInfo<IZelHeatingSystemThermalModel>,
                                   public CModelClass<CHeatingSystemThermalModel> {
 public:
  static constexpr const char* kClassName = "CHeatingSystemThermalModel";
  using Impl_ = CHeatingSystemThermalModelImpl;
  using Interfaces = com::InterfaceMap<IZelHeatingSystemThermalModel, ISupportErrorInfo>;
  using CModelClass<CHeatingSystemThermalModel>::Guard;
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  HRESULT FinalConstruct();
  void FinalRelease();
  IUnknown* unknown() { return static_cast<IZelHeatingSystemThermalModel*>(this); }

  // The device models, each held with one reference.
  CHeatDeviceThermalModelCollection* deviceModels() const { return deviceModels_.get(); }
  // The model's own links to device (the device leaves its system).
  void forgetDevice(CRootImpl* device);

#define QUADREL_HEATING_THERMAL_MODEL_ROOT(QUADREL_PROPERTY) \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                          \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)          \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 0, 0)
  QUADREL_PROPERTIES(QUADREL_HEATING_THERMAL_MODEL_ROOT)
  QUADREL_PROPERTIES(QUADREL_HEATING_THERMAL_MODEL_VALUES)
  HRESULT get_SystemTemperature(BSTR* pVal) override;
  HRESULT put_SystemTemperature(BSTR newVal) override;
  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_HeatingSystem(IZelHeatingSystem** pVal) override;
  HRESULT get_HeatDeviceThermalModels(IZelHeatDeviceThermalModelCollection** pVal) override {
    return deviceModels_.HandOut(pVal);
  }

  HRESULT get_HeatTransferDeviceThermalModels(IZelHeatDeviceThermalModelCollection** pVal) override;

  // The four kinds of device models (one row each in the kinds table).
  HRESULT NewHeatTransferDeviceThermalModel(BSTR Name, IUnknown* HeatTransferDevice,
                                            IZelHeatTransferDeviceThermalModel** pVal) override;
  HRESULT DeleteHeatTransferDeviceThermalModel(IZelHeatTransferDeviceThermalModel* Model, VARIANT* IsDeleted) override;
  HRESULT NewHeatBenefitTransferDeviceThermalModel(BSTR Name, IUnknown* HeatBenefitTransferDevice,
                                                   IZelHeatBenefitTransferDeviceThermalModel** pVal) override;
  HRESULT DeleteHeatBenefitTransferDeviceThermalModel(IZelHeatBenefitTransferDeviceThermalModel* Model,
                                                      VARIANT* IsDeleted) override;
  HRESULT NewHeatDistributionDeviceThermalModel(BSTR Name, IUnknown* HeatDistributionDevice,
                                                IZelHeatDistributionDeviceThermalModel** pVal) override;
  HRESULT DeleteHeatDistributionDeviceThermalModel(IZelHeatDistributionDeviceThermalModel* Model,
                                                   VARIANT* IsDeleted) override;
  HRESULT NewHeatStorageDeviceThermalModel(BSTR Name, IUnknown* HeatStorageDevice,
                                           IZelHeatStorageDeviceThermalModel** pVal) override;
  HRESULT DeleteHeatStorageDeviceThermalModel(IZelHeatStorageDeviceThermalModel* Model, VARIANT* IsDeleted) override;

  // The simulations (their events are the heating system's).
  QUADREL_SIMULATION_MEMBERS()
  HRESULT NewSimulationResultSet(BSTR Name, IZelSimulation* Simulation, IUnknown* SimulatingUnit,
                                 IZelSimulationResultSet** newVal) override;

  // CSimulationModelPart
  IUnknown* simulationModelUnknown() override { return unknown(); }
  CRootImpl* simulationModelRoot() override { return this; }
  // A device model of this model with that id, then (overriding it) the
  // last zone of the building's thermal models with it.
  CSimulatingUnitImpl* findSimulatingUnit(std::string_view id) override;
  // The building's zones are read after the heating systems.
  bool keepsPendingUnits() const override { return true; }
  bool notesUnitlessDelete() const override { return false; }
  void fireSimulationEvent(SimulationEvent event, IDispatch* object) override;

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
  HRESULT handOutModel(IZelHeatingSystemThermalModel** pVal) override;

  // A copy of source: values, copies of its device models (no devices
  // yet, in order) and attributes; no heating system or building. One
  // reference for the caller, null when any part cannot be made.
  static CHeatingSystemThermalModel* clone(const CHeatingSystemThermalModel& source);

 private:
  // New and Delete of the device model kind Model (its row of the tables).
  template <class Model>
  HRESULT newDeviceModel(BSTR Name, IUnknown* device, typename Model::Interfaces::DefaultInterface** pVal);
  template <class Model>
  HRESULT deleteDeviceModel(IZelHeatDeviceThermalModel* model, VARIANT* IsDeleted);
  template <class Model>
  zel::CXmlHandler* readDeviceModel(const zel::StartElementEvent& event);

  Owned<CHeatDeviceThermalModelCollection> deviceModels_;
};

class CHeatingSystemThermalModelCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CHeatingSystemThermalModelCollection, ZelHeatingSystemThermalModelCollection::clsid>,
      public CCollection<CHeatingSystemThermalModelCollection, IZelHeatingSystemThermalModelCollection,
                         CHeatingSystemThermalModel, IZelHeatingSystemThermalModel, CHeatingSystemThermalModelImpl>,
      public com::SupportErrorInfo<IZelHeatingSystemThermalModelCollection> {
 public:
  static constexpr const char* kClassName = "CHeatingSystemThermalModelCollection";
  static constexpr CollectionPolicy kPolicy = kReportingCollection;
  using Interfaces = com::InterfaceMap<IZelHeatingSystemThermalModelCollection, ISupportErrorInfo>;
  // Its errors carry the class id of the thermal-model collection.
  static const CLSID& ErrorClassId() { return ZelThermalModelCollection::clsid; }
};

}  // namespace quadrel
