// The acoustic model of a building and its zones.
//
// A model owns its zones (one reference each) and its simplified
// assumptions; its owner is the building. A zone groups spaces of the
// building (a space list without references) and keeps a classification,
// usage type, special usage, inventory type and additional attributes.
// A space stands in at most one zone of a model: AddSpace takes it out of
// every zone of the model that holds it (OnRemoveSpace for each, through
// the adding zone's connection point), appends it (OnAddSpace) and marks
// the building with 3. A zone that belongs to no model adds and removes
// nothing (FALSE).
//
// Name and Description (and the zone's ExternalId) compare and fire only on
// a change. Zone and model creation and deletion mark the building with 3;
// DeleteAcousticZone keeps the zone alive until its event has been told.
// The simulations, with result sets for the model's zones, come with the
// simulation part (CSimulationMembers.h); they are written after the zones.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "CChildObject.h"
#include "CCollectionImpl.h"
#include "CAssumptionList.h"
#include "CSimulationMembers.h"
#include "CLink.h"
#include "CParameter.h"
#include "CProductImpl.h"
#include "com/connection.h"
#include "quadrel.h"

namespace quadrel {

class CSpaceCollection;
class CAcousticModelCollection;

// ------------------------------------------------------------ zone
#define QUADREL_ACOUSTIC_ZONE_VALUES(QUADREL_PROPERTY)                       \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Plain, 0, 0)              \
  QUADREL_PROPERTY(Classification, "CLASSIFICATION", Text, Plain, 0, 0)      \
  QUADREL_PROPERTY(UsageType, "USAGETYPE", I4, Plain, 0, 0)                  \
  QUADREL_PROPERTY(SpecialUsage, "SPECIALUSAGE", Bool, Plain, 0, 0)          \
  QUADREL_PROPERTY(InventoryType, "INVENTORYTYPE", I4, Plain, 0, 0)

class CAcousticZoneImpl : public CRecordImpl<CAcousticZoneImpl, CSimulatingUnitImpl> {
  QUADREL_VALUES(QUADREL_ACOUSTIC_ZONE_VALUES)
 public:
  // The model that holds the zone (no reference).
  CRootImpl* acousticModel() const { return model_.get(); }
  void setAcousticModel(CRootImpl* model) { model_.set(model); }

 private:
  CLink<CRootImpl> model_;
};

class CAcousticZone : public com::ComObjectRoot,
                      public com::ComCoClass<CAcousticZone, ZelAcousticZone::clsid>,
                      public CAcousticZoneImpl,
                      public CAttributeHolder<CAcousticZone, com::DispatchImpl<IZelAcousticZone>>,
                      public CProxy__IZelAcousticZoneEvents,
                      public com::ConnectionPointContainerImpl<CAcousticZone, CProxy__IZelAcousticZoneEvents>,
                      public CModelClass<CAcousticZone> {
 public:
  static constexpr const char* kClassName = "CAcousticZone";
  using Impl_ = CAcousticZoneImpl;
  using Interfaces = com::InterfaceMap<IZelAcousticZone, IConnectionPointContainer>;
  using CModelClass<CAcousticZone>::Guard;
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  QUADREL_PROPERTIES(QUADREL_ACOUSTIC_ZONE_VALUES)
  HRESULT get_Name(BSTR* pVal) override { return values::GetText(value_Name(), pVal); }
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_Description(BSTR* pVal) override { return values::GetText(value_Description(), pVal); }
  HRESULT put_Description(BSTR newVal) override;
  HRESULT get_ExternalId(BSTR* pVal) override { return values::GetText(value_ExternalId(), pVal); }
  HRESULT put_ExternalId(BSTR newVal) override;
  HRESULT get_Spaces(IZelSpaceCollection** pVal) override;
  HRESULT AddSpace(IZelSpace* Space, VARIANT* Successful) override;
  HRESULT RemoveSpace(IZelSpace* Space, VARIANT* Successful) override;
  HRESULT BelongSpaceToAcousticZone(IZelSpace* Space, VARIANT* pVal) override;
  HRESULT get_AcousticModel(IZelAcousticModel** pVal) override;
  HRESULT CalcOccupancy(VARIANT* pVal) override;
  HRESULT Calc(BSTR bstrWhat, VARIANT* pVal) override;

  // The zone's spaces (no references).
  CSpaceCollection* spaces() const { return spaces_; }
  // The building of the zone: owner of its values and its space list.
  void setRoot(CRootImpl* building);
  // Takes the first entry with that GlobalId out; false when none.
  bool dropSpace(std::string_view globalId);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A copy of source's values and attributes (not the external id) for
  // building; no model, no spaces. One reference for the caller, null when
  // it cannot be made.
  static CAcousticZone* clone(const CAcousticZone& source, CRootImpl* building);

 private:
  CRootImpl* building() const;
  CSpaceCollection* spaces_ = nullptr;  // one reference
};

class CAcousticZoneCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CAcousticZoneCollection, ZelAcousticZoneCollection::clsid>,
      public CCollection<CAcousticZoneCollection, IZelAcousticZoneCollection, CAcousticZone, IZelAcousticZone,
                         CAcousticZoneImpl> {
 public:
  static constexpr const char* kClassName = "CAcousticZoneCollection";
  static constexpr CollectionPolicy kPolicy = kQuietCollection;
  using Interfaces = com::InterfaceMap<IZelAcousticZoneCollection>;
  HRESULT GetWithExternalId(BSTR ExternalId, IZelAcousticZone** pVal) override;
};

// ------------------------------------------------------------ model
class CAcousticModelImpl : public CRootImpl {};

class CAcousticModel : public com::ComObjectRoot,
                       public com::ComCoClass<CAcousticModel, ZelAcousticModel::clsid>,
                       public CAcousticModelImpl,
                       public CSimulationModelPart,
                       public com::DispatchImpl<IZelAcousticModel>,
                       public CProxy__IZelAcousticModelEvents,
                       public com::ConnectionPointContainerImpl<CAcousticModel, CProxy__IZelAcousticModelEvents>,
                       public CModelClass<CAcousticModel> {
 public:
  static constexpr const char* kClassName = "CAcousticModel";
  using Impl_ = CAcousticModelImpl;
  using Interfaces = com::InterfaceMap<IZelAcousticModel, IConnectionPointContainer>;
  using CModelClass<CAcousticModel>::Guard;
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  HRESULT get_Name(BSTR* pVal) override { return values::GetText(value_Name(), pVal); }
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_Description(BSTR* pVal) override { return values::GetText(value_Description(), pVal); }
  HRESULT put_Description(BSTR newVal) override;
  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_AcousticZones(IZelAcousticZoneCollection** pVal) override;
  HRESULT NewAcousticZone(BSTR Name, IZelAcousticZone** pVal) override;
  HRESULT DeleteAcousticZone(IZelAcousticZone* Zone, VARIANT* IsDeleted) override;
  QUADREL_SIMULATION_MEMBERS()
  HRESULT NewSimulationResultSet(BSTR Name, IZelSimulation* Simulation, IZelAcousticZone* Zone,
                                 IZelSimulationResultSet** newVal) override;
  HRESULT get_SimplifiedAssumptions(IZelParameterCollection** pVal) override { return assumptions_.handOut(pVal); }
  HRESULT NewSimplifiedAssumption(BSTR Name, IZelParameter** pVal) override;
  HRESULT DeleteSimplifiedAssumption(IZelParameter* pParameter, VARIANT* IsDeleted) override;
  HRESULT GetZoneForSpace(BSTR SpaceId, IZelAcousticZone** pVal) override;

  CAcousticZoneCollection* zones() const { return zones_; }

  // CSimulationModelPart
  IUnknown* simulationModelUnknown() override { return static_cast<IZelAcousticModel*>(this); }
  CRootImpl* simulationModelRoot() override { return this; }
  CSimulatingUnitImpl* findSimulatingUnit(std::string_view id) override;
  void fireSimulationEvent(SimulationEvent event, IDispatch* object) override;
  // The model's building (owner) and that of its zones.
  void setRoot(CRootImpl* building);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A copy for building: name, description, assumptions and copies of the
  // zones, each with the copies of its spaces (spaceOf: the copy of a
  // source space, null when it has none). One reference for the caller,
  // null when anything cannot be made.
  static CAcousticModel* clone(const CAcousticModel& source, CRootImpl* building,
                               const std::function<CRootImpl*(CRootImpl*)>& spaceOf);

 private:
  CAcousticZoneCollection* zones_ = nullptr;  // one reference
  CAssumptionList assumptions_;
};

QUADREL_COLLECTION(CAcousticModelCollection, ZelAcousticModelCollection, IZelAcousticModelCollection,
                   CAcousticModel, IZelAcousticModel, kQuietCollection);

// The building's side: a space leaves every zone of every model that
// holds it (through the zone's RemoveSpace).
void RemoveSpaceFromAcousticZones(CAcousticModelCollection* models, CRootImpl* space);
// The building reader's step for "ACOUSTICMODEL" (null for other tags)
// and the writer's (every model in list order).
zel::CXmlHandler* ReadAcousticModel(CRootImpl* building, CAcousticModelCollection* models,
                                    const zel::StartElementEvent& event);
bool StreamAcousticModels(CAcousticModelCollection* models, std::ostream& out, int depth);

}  // namespace quadrel
