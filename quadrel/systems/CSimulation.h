// Simulations, their result sets and results.
//
// A simulation belongs to the simulation collection of one model (thermal
// model, heating-system thermal model, acoustic model, electrical system:
// the model's simulation members, CSimulationMembers.h). It owns its result
// sets and parameters; its used simulations are plain links to other
// simulations of the same building (tracked: a simulation that ends leaves
// every list, and DeleteSimulation takes it out of every used list at
// once). A "USEDSIMULATION" read before the simulation it names stays
// pending until the project has read the whole file
// (connectUsedSimulations).
//
// A result set belongs to one simulation and names one simulating unit
// (zone, device thermal model, appliance, fixture, meter) by a tracked
// link; a unit that a model resolves only after the whole building is read
// (a heating-system thermal model's zone) stays pending as its id, which is
// written back meanwhile.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "CChildObject.h"
#include "CCollectionImpl.h"
#include "CDataSourceSet.h"
#include "CLink.h"
#include "CModelObject.h"
#include "CParameter.h"
#include "CProductImpl.h"
#include "Children.h"
#include "IdentityMembers.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

// Whether object answers I; then id is its GlobalId through I.
template <class I>
bool IdThrough(IUnknown* object, std::string& id) {
  I* p = nullptr;
  if (object == nullptr || FAILED(object->QueryInterface(I::iid, reinterpret_cast<void**>(&p))) || p == nullptr)
    return false;
  id = IdOf(p);
  p->Release();
  return true;
}

class CSimulationModelPart;
class CSimulationResultSetCollection;
class CSimulationCollection;
class CSimulationResultCollection;

// ------------------------------------------------------------ result
class CSimulationResultImpl : public CRootImpl {};

class CSimulationResult : public com::ComObjectRoot,
                          public com::ComCoClass<CSimulationResult, ZelSimulationResult::clsid>,
                          public CSimulationResultImpl,
                          public com::DispatchImpl<IZelSimulationResult>,
                          public CModelClass<CSimulationResult> {
 public:
  using Impl = CSimulationResultImpl;
  using Impl_ = CSimulationResultImpl;
  static constexpr const char* kClassName = "CSimulationResult";
  using Interfaces = com::InterfaceMap<IZelSimulationResult>;

  HRESULT FinalConstruct() { return value_.Create(); }
  void FinalRelease() { value_.reset(); }

  QUADREL_IDENTITY_MEMBERS()
  HRESULT get_DataSourceSet(IZelDataSourceSet** pVal) override { return value_.HandOut(pVal); }

  CDataSourceSet* value() const { return value_.get(); }

  // "DATASOURCESET" replaces the value; the rest goes to the root reader.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  Owned<CDataSourceSet> value_;
};

QUADREL_COLLECTION(CSimulationResultCollection, ZelSimulationResultCollection, IZelSimulationResultCollection,
                   CSimulationResult, IZelSimulationResult, kQuietNullCheckedCollection);

// ------------------------------------------------------------ result set
class CSimulationResultSetImpl : public CRootImpl {
 public:
  // The simulation whose result-set list holds the set (not owned).
  CRootImpl* simulation() const { return simulation_.get(); }
  void setSimulation(CRootImpl* simulation) { simulation_.set(simulation); }
  // The unit the results belong to (not owned; null when none).
  CSimulatingUnitImpl* unit() const { return unit_.get(); }
  void setUnit(CSimulatingUnitImpl* unit) {
    unit_.set(unit);
    pendingUnit_.clear();
  }
  // The id of a unit read but not yet found (kept and written back).
  const std::string& pendingUnit() const { return pendingUnit_; }
  void setPendingUnit(std::string_view id) { pendingUnit_ = std::string(id); }
  // The GlobalId the set names: its unit's, else the pending one.
  std::string unitId() const { return unit_.get() ? unit_.get()->get_GlobalId().get() : pendingUnit_; }

 private:
  CLink<CRootImpl> simulation_;
  CLink<CSimulatingUnitImpl> unit_;
  std::string pendingUnit_;
};

class CSimulationResultSet : public com::ComObjectRoot,
                             public com::ComCoClass<CSimulationResultSet, ZelSimulationResultSet::clsid>,
                             public CSimulationResultSetImpl,
                             public CProxy__IZelSimulationResultSetEvents,
                             public com::ConnectionPointContainerImpl<CSimulationResultSet,
                                                                      CProxy__IZelSimulationResultSetEvents>,
                             public com::DispatchImpl<IZelSimulationResultSet>,
                             public com::SupportErrorInfo<IZelSimulationResultSet>,
                             public CModelClass<CSimulationResultSet> {
 public:
  using Impl = CSimulationResultSetImpl;
  static constexpr const char* kClassName = "CSimulationResultSet";
  using Interfaces = com::InterfaceMap<IZelSimulationResultSet, IConnectionPointContainer, ISupportErrorInfo>;

  HRESULT FinalConstruct() { return results_.Create(); }
  void FinalRelease();

  QUADREL_FIRING_IDENTITY_MEMBERS()
  HRESULT get_SimulationResults(IZelSimulationResultCollection** pVal) override { return results_.HandOut(pVal); }
  HRESULT NewSimulationResult(BSTR Name, IZelSimulationResult** newVal) override;
  HRESULT DeleteSimulationResult(IZelSimulationResult* pVal, VARIANT* IsDeleted) override;
  HRESULT get_SimulatingUnit(IUnknown** pVal) override;
  HRESULT get_Simulation(IZelSimulation** pVal) override;

  CSimulationResultCollection* results() const { return results_.get(); }

  // "SIMULATIONRESULT" and "SIMULATINGUNIT" (resolved through the
  // simulation's model at once), the rest to the root reader.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  Owned<CSimulationResultCollection> results_;
};

class CSimulationResultSetCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CSimulationResultSetCollection, ZelSimulationResultSetCollection::clsid>,
      public CCollection<CSimulationResultSetCollection, IZelSimulationResultSetCollection, CSimulationResultSet,
                         IZelSimulationResultSet, CSimulationResultSetImpl> {
 public:
  static constexpr const char* kClassName = "CSimulationResultSetCollection";
  static constexpr CollectionPolicy kPolicy = kQuietNullCheckedCollection;
  using Interfaces = com::InterfaceMap<IZelSimulationResultSetCollection>;

  HRESULT GetWithSimulatingUnitId(BSTR SimulatingUnitId, IZelSimulationResultSet** newVal) override;
};

// ------------------------------------------------------------ simulation
#define QUADREL_SIMULATION_VALUES(QUADREL_PROPERTY)                        \
  QUADREL_PROPERTY(SimulationModule, "SIMULATIONMODULE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(IsValidated, "ISVALIDATED", Bool, Notifying, 0, 3)

class CSimulationImpl : public CRecordImpl<CSimulationImpl> {
  QUADREL_VALUES(QUADREL_SIMULATION_VALUES)
 public:
  // The model part whose collection holds the simulation (not owned).
  CSimulationModelPart* model() const;
  void setModel(CRootImpl* model) { model_.set(model); }
  CRootImpl* modelRoot() const { return model_.get(); }

 private:
  CLink<CRootImpl> model_;
};

class CSimulation : public com::ComObjectRoot,
                    public com::ComCoClass<CSimulation, ZelSimulation::clsid>,
                    public CSimulationImpl,
                    public CProxy__IZelSimulationEvents,
                    public com::ConnectionPointContainerImpl<CSimulation, CProxy__IZelSimulationEvents>,
                    public com::DispatchImpl<IZelSimulation>,
                    public com::SupportErrorInfo<IZelSimulation>,
                    public CModelClass<CSimulation> {
 public:
  using Impl = CSimulationImpl;
  static constexpr const char* kClassName = "CSimulation";
  using Interfaces = com::InterfaceMap<IZelSimulation, IConnectionPointContainer, ISupportErrorInfo>;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_FIRING_IDENTITY_MEMBERS()
  QUADREL_PROPERTIES(QUADREL_SIMULATION_VALUES)
  void fireValueEvent(int dispid);
  HRESULT get_SimulationModel(IUnknown** pVal) override;
  HRESULT get_SimulationResultSets(IZelSimulationResultSetCollection** pVal) override;
  HRESULT get_UsedSimulations(IZelSimulationCollection** pVal) override;
  HRESULT AddUsedSimulation(IZelSimulation* pVal, VARIANT* IsAdded) override;
  HRESULT RemoveUsedSimulation(IZelSimulation* pSimulation, VARIANT* IsRemoved) override;
  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_Parameters(IZelParameterCollection** pVal) override { return parameters_.HandOut(pVal); }
  HRESULT NewParameter(BSTR Name, IZelParameter** pVal) override;
  HRESULT DeleteParameter(IZelParameter* pParameter, VARIANT* IsDeleted) override;
  HRESULT DeleteAllParameter(VARIANT vFlag, VARIANT* IsDeleted) override;

  CSimulationResultSetCollection* resultSets() const { return resultSets_.get(); }
  CSimulationCollection* usedSimulations() const { return used_.get(); }
  CParameterCollection* parameters() const { return parameters_.get(); }
  const std::vector<std::string>& pendingUsed() const { return pending_; }

  // The building reached through the model link (null without).
  CRootImpl* building() const;
  // Links the pending used simulations that the building now has; the
  // others are dropped. Pending units of the result sets are resolved too.
  void connectUsedSimulations();
  // Takes every entry of simulation out of the used list.
  void forgetUsed(CSimulationImpl* simulation);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  Owned<CSimulationResultSetCollection> resultSets_;
  Owned<CSimulationCollection> used_;
  Owned<CParameterCollection> parameters_;
  std::vector<std::string> pending_;
};

class CSimulationCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CSimulationCollection, ZelSimulationCollection::clsid>,
      public CCollection<CSimulationCollection, IZelSimulationCollection, CSimulation, IZelSimulation,
                         CSimulationImpl> {
 public:
  static constexpr const char* kClassName = "CSimulationCollection";
  static constexpr CollectionPolicy kPolicy = kQuietCollection;
  using Interfaces = com::InterfaceMap<IZelSimulationCollection>;

  HRESULT ExistsWithModule(BSTR SimulationModule, VARIANT* Exists) override;
  HRESULT GetWithModule(BSTR SimulationModule, IZelSimulation** newVal) override;
};

// ------------------------------------------------------------ the building's simulations
// The building's simulation models in the order of the simulation search:
// its thermal models, then its systems in relationship order (each system
// answers its own: a heating system its heating-system thermal models, an
// electrical system itself). Acoustic models are not searched.
std::vector<CSimulationModelPart*> SimulationModelsOf(CRootImpl* building);
// The first simulation of the building's models with that GlobalId.
CSimulation* FindBuildingSimulation(CRootImpl* building, std::string_view globalId);
// The project's step after a whole file: every simulation of every model
// of every building connects its used simulations.
void ConnectUsedSimulations(CRootImpl* project);

}  // namespace quadrel
