// The thermal model of a building: its zones, the air connections between
// them, a global use case, global load design criteria and global
// geometric criteria, its simplified assumptions (parameters) and, through
// its simulation members (CSimulationMembers.h), its simulations with
// their result sets. It answers the compactness ratio A/V of its heated
// zones and, for its geometric criteria, the equivalent area and length of
// its building.
//
// The building owns its thermal models (one reference each), writes them
// as "THERMALMODEL" after its storeys and systems, reads them back
// (ReadBuildingThermalModel) and copies them (CThermalModel::cloneFor).
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "CChildObject.h"
#include "CCriteria.h"
#include "CLoadDesignCriteria.h"
#include "CParameter.h"
#include "CSimulationMembers.h"
#include "CThermalZone.h"
#include "CThermalZoneConnection.h"
#include "CThermalZoneUseCase.h"
#include "IdentityMembers.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

#define QUADREL_THERMAL_MODEL_VALUES(QUADREL_PROPERTY)       \
  QUADREL_PROPERTY(ModelType, "MODELTYPE", Text, Hidden, 0, 0) \
  QUADREL_PROPERTY(IsValidated, "ISVALIDATED", Bool, Plain, 0, 0)

// The record every thermal model shares (the heating-system thermal model
// too): model type and validated flag before the root values.
class CThermalModelImpl : public CRecordImpl<CThermalModelImpl> {
  QUADREL_VALUES(QUADREL_THERMAL_MODEL_VALUES)
 public:
  // Name, Description, model type, validated flag.
  void copyFrom(const CThermalModelImpl& other) {
    copyNameAndDescription(other);
    copyValues(other);
  }
};

class CThermalModel : public com::ComObjectRoot,
                      public com::ComCoClass<CThermalModel, ZelThermalModel::clsid>,
                      public CThermalModelImpl,
                      public CSimulationModelPart,
                      public CGeometricCriteriaCalc,
                      public CProxy__IZelThermalModelEvents,
                      public com::ConnectionPointContainerImpl<CThermalModel, CProxy__IZelThermalModelEvents>,
                      public com::DispatchImpl<IZelThermalModel>,
                      public com::SupportErrorInfo<IZelThermalModel>,
                      public CModelClass<CThermalModel> {
 public:
  using Impl = CThermalModelImpl;
  using Impl_ = CThermalModelImpl;
  static constexpr const char* kClassName = "CThermalModel";
  using Interfaces = com::InterfaceMap<IZelThermalModel, IConnectionPointContainer, ISupportErrorInfo>;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_IDENTITY_MEMBERS()
  QUADREL_PROPERTIES(QUADREL_THERMAL_MODEL_VALUES)
  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_ThermalZones(IZelThermalZoneCollection** pVal) override { return required(zones_, pVal); }
  HRESULT NewThermalZone(BSTR Name, IZelThermalZone** newVal) override;
  HRESULT DeleteThermalZone(IZelThermalZone* ThermalZone, VARIANT* IsDeleted) override;
  QUADREL_SIMULATION_MEMBERS()
  HRESULT NewSimulationResultSet(BSTR Name, IZelSimulation* Simulation, IZelThermalZone* Zone,
                                 IZelSimulationResultSet** newVal) override;
  HRESULT Clone(IZelThermalModel** newVal) override;
  HRESULT CalcAV(VARIANT* newVal) override;
  HRESULT get_SimplifiedAssumptions(IZelParameterCollection** pVal) override { return assumptions_.HandOut(pVal); }
  HRESULT NewSimplifiedAssumption(BSTR Name, IZelParameter** pVal) override;
  HRESULT DeleteSimplifiedAssumption(IZelParameter* pParameter, VARIANT* IsDeleted) override;
  HRESULT get_GlobalUseCase(IZelThermalZoneUseCase** pVal) override { return required(useCase_, pVal); }
  HRESULT get_GlobalDesignCriteria(IZelLoadDesignCriteria** pVal) override { return required(load_, pVal); }
  HRESULT get_GlobalGeometricCriteria(IZelGeometricCriteria** pVal) override { return required(geometric_, pVal); }
  HRESULT GetZoneForSpace(BSTR SpaceId, IZelThermalZone** newVal) override;
  HRESULT GetZoneForProduct(BSTR ProductId, IZelThermalZone** newVal) override;
  HRESULT NewThermalZoneConnection(IZelThermalZone* pFromZone, IZelThermalZone* pToZone,
                                   IZelThermalZoneConnection** newVal) override;
  HRESULT DeleteThermalZoneConnection(IZelThermalZoneConnection* ThermalZoneConnection, VARIANT* IsDeleted) override;
  HRESULT get_ThermalZoneConnections(IZelThermalZoneConnectionCollection** pVal) override {
    return required(connections_, pVal);
  }

  // CGeometricCriteriaCalc
  double CalcEquivalentArea(const std::string& method) override;
  double CalcEquivalentLength(const std::string& method) override;

  // CSimulationModelPart
  IUnknown* simulationModelUnknown() override { return static_cast<IZelThermalModel*>(this); }
  CRootImpl* simulationModelRoot() override { return this; }
  CSimulatingUnitImpl* findSimulatingUnit(std::string_view id) override;
  void fireSimulationEvent(SimulationEvent event, IDispatch* object) override;

  // ---- for the building, the zones and the connections
  CThermalZoneCollection* zones() const { return zones_.get(); }
  CThermalZoneConnectionCollection* connections() const { return connections_.get(); }
  CParameterCollection* assumptions() const { return assumptions_.get(); }
  CThermalZoneUseCase* globalUseCase() const { return useCase_.get(); }
  // The zone of this model with the GlobalId of given (null: none).
  CThermalZone* zoneOf(IZelThermalZone* given) const;
  CThermalZone* zoneWithId(std::string_view id) const;
  // The first zone holding a space (product) with that GlobalId.
  CThermalZone* zoneForSpace(std::string_view spaceId) const;
  CThermalZone* zoneForProduct(std::string_view productId) const;
  // Whether a heated zone of the model holds the space.
  bool isSpaceHeated(std::string_view spaceId) const;
  // Which spaces of the model lie in a heated zone.
  HeatedSpaceIndex heatedSpaces() const;
  // Fires the connection events of the model (a connection's zone put).
  void fireConnection(bool isNew, CThermalZoneConnection* connection);
  // A new zone for this model, appended, its owner the model's building.
  CThermalZone* appendZone(CThermalZone* zone);
  // A new connection between two zones of this model (one reference held by
  // the model), appended; null when none can be made.
  CThermalZoneConnection* appendConnection(CThermalZoneConnection* connection, CRootImpl* from, CRootImpl* to);

  // The owner of the model, its simulation part, its global criteria and
  // use case (the geometric criteria keep theirs).
  void setRoot(CRootImpl* owner);
  // Takes the space out of every zone (the building deletes it).
  void removeSpaceEverywhere(std::string_view spaceId);
  // Takes the product out of the zones' lists (its first entry only when
  // stopAfterFirst), without events.
  bool removeProduct(std::string_view productId, bool stopAfterFirst);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // The copy of the model's own part for owner: values, use case and
  // global criteria; no zones, connections, simulations or assumptions.
  // One reference for the caller, null when it cannot be made.
  static CThermalModel* clone(const CThermalModel& source, CRootImpl* owner);
  // The whole model for another building (the building copy): the model's
  // part, its assumptions, its zones with the spaces that spaceOf maps
  // (null: left out) and its connections between the copied zones; no
  // simulations. One reference for the caller, or null.
  static CThermalModel* cloneFor(const CThermalModel& source, CRootImpl* building,
                                 const std::function<CSpaceImpl*(CSpaceImpl*)>& spaceOf);

 private:
  template <class T, class I>
  static HRESULT required(const Owned<T>& part, I** pVal) {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    return part ? part.HandOut(pVal) : E_POINTER;
  }
  IDispatch* dispatch() { return static_cast<IZelThermalModel*>(this); }
  // Copies assumptions, use case, criteria, zones (with their spaces
  // mapped) and connections of source into this model.
  void copyContent(const CThermalModel& source, const std::function<CSpaceImpl*(CSpaceImpl*)>& spaceOf);
  void adoptGeometric(CGeometricCriteria* criteria);

  Owned<CThermalZoneCollection> zones_;
  Owned<CThermalZoneConnectionCollection> connections_;
  Owned<CParameterCollection> assumptions_;
  Owned<CThermalZoneUseCase> useCase_;
  Owned<CGeometricCriteria> geometric_;
  Owned<CLoadDesignCriteria> load_;
};

QUADREL_COLLECTION(CThermalModelCollection, ZelThermalModelCollection, IZelThermalModelCollection, CThermalModel,
                   IZelThermalModel, kQuietCollection);

// The building's "THERMALMODEL" element: a new model appended to list,
// its root the building; its reader (null handler when none can be made).
zel::CXmlHandler* ReadBuildingThermalModel(CRootImpl* building, CThermalModelCollection& list,
                                           const zel::StartElementEvent& event);

}  // namespace quadrel
