// The simulation half of a simulation model: the simulation collection and
// the link to the owning building, with the members every model with
// simulations offers (Simulations, NewSimulation, DeleteSimulation,
// NewSimulationResultSet, DeleteSimulationResultSet) at its own dispids.
//
// A model joins it in three steps:
//
//   class CFooModel : ..., public CFooModelImpl, public CSimulationModelPart, ... {
//     // the members of its interface, with its texts and events:
//     QUADREL_SIMULATION_MEMBERS(IZelFooUnit)
//     // what the part asks of the model:
//     IUnknown* simulationModelUnknown() override;     // null: a model SimulationModel does not name
//     CRootImpl* simulationModelRoot() override { return this; }
//     CSimulatingUnitImpl* findSimulatingUnit(std::string_view id) override;   // units of result sets
//     void fireSimulationEvent(SimulationEvent e, IDispatch* object) override; // the model's events
//     HRESULT reportSimulationFailure(std::string_view method, std::string_view reason) override {
//       return ReportFailure(method, reason);
//     }
//     bool acceptsUnit(IUnknown* unit, CSimulation* simulation, CSimulatingUnitImpl** found, ...);
//   };
//
// and calls createSimulations() in its FinalConstruct, releaseSimulations()
// in its FinalRelease, readSimulation() at "SIMULATION" and
// streamSimulations() after its zones, devices or products; whoever sets
// the model's owner sets setSimulationBuilding() too.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "CLink.h"
#include "CSimulation.h"
#include "Children.h"

namespace quadrel {

enum class SimulationEvent { NewSimulation, DeleteSimulation, NewResultSet, DeleteResultSet };

class CSimulationModelPart {
 public:
  CSimulationModelPart() = default;
  CSimulationModelPart(const CSimulationModelPart&) = delete;
  CSimulationModelPart& operator=(const CSimulationModelPart&) = delete;
  virtual ~CSimulationModelPart() = default;

  // ---- what the model answers
  // The model's IUnknown for a simulation's SimulationModel (no new
  // reference); null for a model kind the simulation does not name.
  virtual IUnknown* simulationModelUnknown() = 0;
  // The model's root part (the simulations' model link).
  virtual CRootImpl* simulationModelRoot() = 0;
  // The unit a result set of this model names by that GlobalId, or null.
  virtual CSimulatingUnitImpl* findSimulatingUnit(std::string_view id) = 0;
  // Whether a unit not found while reading stays pending until the project
  // is read (units outside the model, read after it).
  virtual bool keepsPendingUnits() const { return false; }
  // Whether DeleteSimulationResultSet notes a set without unit (level 4).
  virtual bool notesUnitlessDelete() const { return true; }
  virtual void fireSimulationEvent(SimulationEvent event, IDispatch* object) = 0;
  // The model's error report (line, error information, DISP_E_EXCEPTION).
  virtual HRESULT reportSimulationFailure(std::string_view method, std::string_view reason) = 0;
  // A line of the model at level (its class name first).
  virtual void logSimulationLine(int level, std::string_view method, std::string_view reason) = 0;

  // ---- the part
  CSimulationCollection* simulations() const { return simulations_.get(); }
  // The building set for the part, else the model's owner.
  CRootImpl* simulationBuilding() {
    if (CRootImpl* b = building_.get()) return b;
    CRootImpl* model = simulationModelRoot();
    return model ? model->get_Owner() : nullptr;
  }
  void setSimulationBuilding(CRootImpl* building) { building_.set(building); }
  HRESULT createSimulations() { return simulations_.Create(); }
  // Gives back every simulation, then the collection.
  void releaseSimulations();

  // "SIMULATION": a new simulation appended, linked to this model, with the
  // element's ID and owner; its reader.
  zel::CXmlHandler* readSimulation(const zel::StartElementEvent& event, CRootImpl* owner);
  bool streamSimulations(std::ostream& out, int depth);

  // The simulation of this model that given names (Exists, then GlobalId),
  // or null.
  CSimulation* simulationOf(IZelSimulation* given) const;
  // The first result set with that GlobalId among the simulations' sets.
  CSimulationResultSet* resultSetWithId(std::string_view id, CSimulation** owner) const;
  // Takes every result set naming the unit with that GlobalId out of every
  // simulation; each is told to fire(set) before it is released.
  void removeResultSetsOfUnit(std::string_view unitId, const std::function<void(CSimulationResultSet*)>& fire);
  // Every result set of every simulation, in order.
  void forEachResultSet(const std::function<void(CSimulationResultSet*)>& visit) const;

  // ---- the members, for the model's interface
  HRESULT getSimulations(IZelSimulationCollection** pVal) const;
  HRESULT newSimulation(BSTR Name, IZelSimulation** newVal);
  HRESULT deleteSimulation(const char* method, IZelSimulation* given, VARIANT* IsDeleted);
  // Creates the set for an accepted unit and simulation (the model tested
  // both) and fires the new-result-set event.
  HRESULT newSimulationResultSet(BSTR Name, CSimulation* simulation, CSimulatingUnitImpl* unit,
                                 IZelSimulationResultSet** newVal);
  HRESULT deleteSimulationResultSet(const char* method, IZelSimulationResultSet* given, VARIANT* IsDeleted);

 private:
  Owned<CSimulationCollection> simulations_;
  CLink<CRootImpl> building_;
};

// The unit classes whose result sets SimulatingUnit hands out; each unit
// class adds its test (a thermal zone, an acoustic zone, a device thermal
// model, an appliance, a fixture, a light fixture, a meter).
using ResultUnitTest = bool (*)(CSimulatingUnitImpl* unit);
std::vector<ResultUnitTest>& ResultUnitKinds();
// Clears every result set of the building that names unit (a zone, device
// model or product that is being deleted).
void ClearResultSetUnits(CRootImpl* building, CSimulatingUnitImpl* unit);

// The simulation members of a model's interface (each model's dispids),
// served by the part. UnitItf is the unit argument of
// NewSimulationResultSet; the model defines
//   HRESULT NewSimulationResultSet(BSTR, IZelSimulation*, UnitItf*, IZelSimulationResultSet**)
// itself, testing the unit with its own texts, and ends in
// newSimulationResultSet.
#define QUADREL_SIMULATION_MEMBERS()                                                                  \
  HRESULT get_Simulations(IZelSimulationCollection** pVal) override { return getSimulations(pVal); }  \
  HRESULT NewSimulation(BSTR Name, IZelSimulation** newVal) override {                                \
    return this->Guard("NewSimulation", [&] { return newSimulation(Name, newVal); });                 \
  }                                                                                                   \
  HRESULT DeleteSimulation(IZelSimulation* Simulation, VARIANT* IsDeleted) override {                 \
    return this->Guard("DeleteSimulation",                                                            \
                       [&] { return deleteSimulation("DeleteSimulation", Simulation, IsDeleted); });  \
  }                                                                                                   \
  HRESULT DeleteSimulationResultSet(IZelSimulationResultSet* SimulationResultSet, VARIANT* IsDeleted) override { \
    return this->Guard("DeleteSimulationResultSet", [&] {                                             \
      return deleteSimulationResultSet("DeleteSimulationResultSet", SimulationResultSet, IsDeleted); \
    });                                                                                               \
  }                                                                                                   \
  HRESULT reportSimulationFailure(std::string_view method, std::string_view reason) override {        \
    return this->ReportFailure(method, reason);                                                       \
  }                                                                                                   \
  void logSimulationLine(int level, std::string_view method, std::string_view reason) override {      \
    this->LogLine(level, method, reason);                                                             \
  }

}  // namespace quadrel
