/*
 * Runs the simulations of a building's models: creating and deleting them with their result sets,
 * results and parameters, linking them to one another and to simulating units, and reading and
 * writing them as XML. A model creates a simulation, lists it and gives it a back link; through
 * that link the simulation reaches its model and building, where ids are looked up. The back links
 * must therefore be set before child elements are read. Ids that cannot be resolved yet wait as
 * text until a step registered with the project links or drops them after the whole file. Result
 * sets and results are owned by their lists, while used simulations and units are links without
 * ownership.
 */
#include "CSimulation.h"

#include <algorithm>

#include "CBuilding.h"
#include "CProject.h"
#include "CSimulationMembers.h"
#include "CSystems.h"
#include "corelet/CXmlNullHandler.h"

namespace quadrel {

namespace {

// The GlobalId of an object given through one of its interfaces ("" when
// it answers none).
IUnknown* ControllingUnknown(CRootImpl* object) {
  // A cross-cast: CRootImpl and ComObjectRoot are separate bases of the concrete class, so a
  // static cast cannot get from one to the other. A null object gives null. No reference is added
  // here; a caller that hands the pointer out must call AddRef itself.
  auto* root = dynamic_cast<com::ComObjectRoot*>(object);
  return root ? root->GetControllingUnknown() : nullptr;
}

// The project's step after reading a whole file.
const bool kConnectAfterRead = [] {
  // The constant exists for its initializer, which registers the step during static
  // initialization, before any project reads a file.
  CProject::AddAfterReadStep([](CProject& project) { ConnectUsedSimulations(&project); });
  return true;
}();

}  // namespace

// ------------------------------------------------------------ result
HRESULT CSimulationResult::put_Name(BSTR newVal) {
  set_Name(com::BstrToUtf8(newVal));
  return S_OK;
}

HRESULT CSimulationResult::put_Description(BSTR newVal) {
  set_Description(com::BstrToUtf8(newVal));
  return S_OK;
}

// The new value is filled and given its owner before it replaces the old one, so a failed creation
// leaves the existing value_ in place.
zel::CXmlHandler* CSimulationResult::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "DATASOURCESET"sv) {
    com::ComObject<CDataSourceSet>* value = nullptr;
    if (FAILED(CreateHeld(&value))) return zel::gSwallowTagSet;
    ReadValueWithSource(event, *value, false);
    value->setRoot(get_Owner());
    value_.Adopt(value);
    return zel::gSwallowTagSet;
  }
  return CSimulationResultImpl::startElement(event);
}

// The value is written one level deeper and after the root members, and a result without a value
// still counts as written. A false from either part makes the whole element fail.
bool CSimulationResult::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    return CRootImpl::streamElement(out, tag, depth) &&
           (!value_ || WriteValueWithSource(out, "DATASOURCESET", depth + 1, *value_, false));
  });
}

// ------------------------------------------------------------ result set
void CSimulationResultSet::FinalRelease() {
  // The items go first because releasing them needs the collection that lists them; reset then
  // drops the collection itself.
  if (results_) ReleaseItems<CSimulationResult>(*results_);
  results_.reset();
}

// CreateHeld returns the result with a reference that stays with the list on success. If the
// interface cannot be handed out, nothing has been listed yet, so that reference is released here.
HRESULT CSimulationResultSet::NewSimulationResult(BSTR Name, IZelSimulationResult** newVal) {
  return Guard("NewSimulationResult", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    if (!results_) return Unexpected("NewSimulationResult");
    com::ComObject<CSimulationResult>* result = nullptr;
    if (HRESULT h = CreateHeld(&result); FAILED(h)) return h;
    result->set_Name(com::BstrToUtf8(Name));
    // The result gets the set's owner, not the set itself, as its owner.
    result->set_Owner(get_Owner());
    if (HRESULT h = HandOut(static_cast<CSimulationResult*>(result), newVal); FAILED(h)) {
      result->Release();
      return h;
    }
    results_->push_back(result);
    // Fired after the insertion, so a handler that walks the results already finds the new one.
    Fire_OnNewSimulationResult(this, *newVal);
    return S_OK;
  });
}

HRESULT CSimulationResultSet::DeleteSimulationResult(IZelSimulationResult* pVal, VARIANT* IsDeleted) {
  return Guard("DeleteSimulationResult", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    // The lookup goes by GlobalId, so the caller's interface pointer is not cast to an
    // implementation class. A result of another set is not found and gives E_INVALIDARG.
    CSimulationResultImpl* result = results_ ? results_->withGlobalId(IdOf(pVal)) : nullptr;
    if (result == nullptr) return E_INVALIDARG;
    // Fired while the result is still listed, unlike the delete events for simulations and result
    // sets, which come after the removal.
    Fire_OnDeleteSimulationResult(this, pVal);
    // Taken out first, then released.
    results_->remove(result);
    ReleaseItem<CSimulationResult>(result);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

// A function-local static is built on the first call, so static initializers elsewhere can add
// their tests whatever the initialization order. get_SimulatingUnit accepts a unit as soon as one
// test matches; with an empty list it reports a failure for any unit.
std::vector<ResultUnitTest>& ResultUnitKinds() {
  static std::vector<ResultUnitTest> kinds;
  return kinds;
}

// Three outcomes need telling apart: no unit gives S_OK and null, a unit that no registered test
// accepts gives a failure, and an exception is logged but still gives S_OK with null. Callers must
// check the pointer as well as the HRESULT.
HRESULT CSimulationResultSet::get_SimulatingUnit(IUnknown** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  try {
    CSimulatingUnitImpl* u = unit();
    if (u == nullptr) {
      LogLine(kLevelError, "get_SimulatingUnit", "no simulating unit associated!");
      return S_OK;
    }
    const auto& kinds = ResultUnitKinds();
    const bool known = std::any_of(kinds.begin(), kinds.end(), [&](ResultUnitTest test) { return test(u); });
    IUnknown* unknown = known ? ControllingUnknown(u) : nullptr;
    if (unknown == nullptr) return ReportFailure("get_SimulatingUnit", "unknown simulating unit type!");
    // COM passes ownership of an out pointer to the caller, and ControllingUnknown added no
    // reference.
    unknown->AddRef();
    *pVal = unknown;
    return S_OK;
  } catch (...) {
    LogLine(kLevelError, "get_SimulatingUnit", "unexpected error getting associated unit!");
    return S_OK;
  }
}

// A set without a simulation link gives S_OK and a null pointer, not an error.
HRESULT CSimulationResultSet::get_Simulation(IZelSimulation** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* s = dynamic_cast<CSimulation*>(simulation());
  return s ? HandOut(s, pVal) : S_OK;
}

zel::CXmlHandler* CSimulationResultSet::startElement(const zel::StartElementEvent& event) {
  const std::string tag = getString(event);
  if (tag == "SIMULATIONRESULT"sv)
    return results_ ? ReadNewChild<CSimulationResult>(get_Owner(), event, *results_) : &zel::gNullHandler;
  if (tag == "SIMULATINGUNIT"sv) {
    // Resolving needs the set's simulation link, which CSimulation::startElement sets before the
    // children of the set arrive. An id the model cannot find is kept if the model keeps pending
    // units and is otherwise ignored, leaving the current unit as it was.
    const std::string id = referenceOf(event);
    auto* s = dynamic_cast<CSimulationImpl*>(simulation());
    CSimulationModelPart* model = s ? s->model() : nullptr;
    if (model != nullptr && !id.empty()) {
      if (CSimulatingUnitImpl* u = model->findSimulatingUnit(id))
        setUnit(u);
      else if (model->keepsPendingUnits())
        setPendingUnit(id);
    }
    return zel::gSwallowTagSet;
  }
  return CSimulationResultSetImpl::startElement(event);
}

bool CSimulationResultSet::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CRootImpl::streamElement(out, tag, depth)) return false;
    if (results_ && !StreamItems(*results_, out, "SIMULATIONRESULT", depth + 1)) return false;
    // unitId falls back to the pending id, so a set saved before its unit is resolved still writes
    // the reference it was read with.
    const std::string id = unitId();
    return id.empty() || WriteReference(out, "SIMULATINGUNIT", depth + 1, id);
  });
}

// Compares resolved units, not unitId, so a set whose unit is still pending is not found. The
// first match in list order wins; without a match the call returns S_OK and null.
HRESULT CSimulationResultSetCollection::GetWithSimulatingUnitId(BSTR SimulatingUnitId,
                                                                IZelSimulationResultSet** newVal) {
  return Guard("GetWithSimulatingUnitId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(SimulatingUnitId);
    for (std::size_t i = 0; i < size(); ++i) {
      CSimulatingUnitImpl* u = (*this)[i]->unit();
      if (u != nullptr && u->get_GlobalId().get() == id) return itemAt(i, newVal);
    }
    return S_OK;
  });
}

// ------------------------------------------------------------ simulation
CSimulationModelPart* CSimulationImpl::model() const { return dynamic_cast<CSimulationModelPart*>(model_.get()); }

// A failed step leaves the later collections empty, which is one reason the other methods test
// them before use. The cast to IZelSimulation picks one base among several as the owner passed to
// the parameters.
HRESULT CSimulation::FinalConstruct() {
  if (HRESULT h = resultSets_.Create(); FAILED(h)) return h;
  if (HRESULT h = used_.Create(); FAILED(h)) return h;
  if (HRESULT h = parameters_.Create(); FAILED(h)) return h;
  parameters_->set_Owner(static_cast<IZelSimulation*>(this));
  return S_OK;
}

// The used list is cleared, not released item by item, because its entries belong to the models'
// own lists. Releasing them here would take away references this object does not hold.
void CSimulation::FinalRelease() {
  if (resultSets_) ReleaseItems<CSimulationResultSet>(*resultSets_);
  resultSets_.reset();
  if (used_) used_->clear();
  used_.reset();
  if (parameters_) parameters_->releaseAll();
  parameters_.reset();
}

void CSimulation::fireValueEvent(int dispid) {
  // The 3 must match the last number given for IsValidated in QUADREL_SIMULATION_VALUES.
  // SimulationModule has 0 there and fires nothing.
  if (dispid == 3) Fire_OnValidationChange(this);
}

// Becomes null once deleteSimulation has cleared the model link, so a client still holding a
// deleted simulation gets failures from get_Building and get_SimulationModel.
CRootImpl* CSimulation::building() const {
  CSimulationModelPart* m = model();
  return m ? m->simulationBuilding() : nullptr;
}

HRESULT CSimulation::get_SimulationModel(IUnknown** pVal) {
  return Guard("get_SimulationModel", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CSimulationModelPart* m = model();
    if (m == nullptr) return ReportFailure("get_SimulationModel", "no simulation model associated!");
    IUnknown* unknown = m->simulationModelUnknown();
    if (unknown == nullptr) return ReportFailure("get_SimulationModel", "unknown simulation model!");
    unknown->AddRef();
    *pVal = unknown;
    return S_OK;
  });
}

HRESULT CSimulation::get_SimulationResultSets(IZelSimulationResultSetCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return resultSets_ ? resultSets_.HandOut(pVal) : E_POINTER;
}

HRESULT CSimulation::get_UsedSimulations(IZelSimulationCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return used_ ? used_.HandOut(pVal) : E_POINTER;
}

HRESULT CSimulation::AddUsedSimulation(IZelSimulation* pVal, VARIANT* IsAdded) {
  return Guard("AddUsedSimulation", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsAdded); FAILED(h)) return h;
    if (pVal == nullptr) return ReportFailure("AddUsedSimulation", "Invalid simulation pointer");
    // The search covers the models of this simulation's own building, so a simulation of another
    // building, or any simulation when this one has no model, is refused as unknown. The list
    // receives the object found, not the caller's pointer. No check is made for an entry that is
    // already there.
    CSimulation* found = FindBuildingSimulation(building(), IdOf(pVal));
    if (found == nullptr || !used_) {
      // The error text names the class as the files of the model always did.
      LogLine(kLevelError, "AddUsedSimulation", "unknown simulation pointer!");
      return com::ReportError(GetObjectCLSID(), "CCSimulation::AddUsedSimulation - unknown simulation pointer",
                              IZelSimulation::iid);
    }
    used_->push_back(found);
    SetBool(IsAdded, true);
    return S_OK;
  });
}

HRESULT CSimulation::RemoveUsedSimulation(IZelSimulation* pSimulation, VARIANT* IsRemoved) {
  return Guard("RemoveUsedSimulation", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsRemoved); FAILED(h)) return h;
    if (pSimulation == nullptr) {
      LogLine(kLevelError, "RemoveUsedSimulation", "invalid simulation pointer!");
      return com::ReportError(GetObjectCLSID(), "CSimulation::RemoverUsedSimulation - invalid simulation pointer",
                              IZelSimulation::iid);
    }
    // Searched in the used list itself, so removal works even when the simulation has no building
    // to search.
    CSimulationImpl* entry = used_ ? used_->withGlobalId(IdOf(pSimulation)) : nullptr;
    if (entry == nullptr) return ReportFailure("RemoveUsedSimulation", "unknown simulation pointer!");
    used_->remove(entry);
    SetBool(IsRemoved, true);
    return S_OK;
  });
}

HRESULT CSimulation::get_Building(IZelBuilding** pVal) {
  return Guard("get_Building", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CRootImpl* b = building();
    if (b == nullptr) return ReportFailure("get_Building", "no building associated!");
    return HandOutBuilding(b, pVal);
  });
}

HRESULT CSimulation::NewParameter(BSTR Name, IZelParameter** pVal) {
  return Guard("NewParameter", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!parameters_) return Unexpected("NewParameter");
    HRESULT h = S_OK;
    // On a null result, h carries the reason set by newParameter and is passed on unchanged.
    CParameter* p = parameters_->newParameter(com::BstrToUtf8(Name), static_cast<IZelSimulation*>(this), &h);
    if (p == nullptr) return h;
    return HandOut(p, pVal);
  });
}

// A null pointer is an error, but an unknown parameter is merely logged: the call returns S_OK
// with IsDeleted false.
HRESULT CSimulation::DeleteParameter(IZelParameter* pParameter, VARIANT* IsDeleted) {
  return Guard("DeleteParameter", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (pParameter == nullptr) return ReportFailure("DeleteParameter", "invalid parameter pointer!");
    const bool removed =
        parameters_ && parameters_->removeParameter(IdOf(pParameter), static_cast<IZelSimulation*>(this));
    if (!removed) LogLine(kLevelError, "DeleteParameter", "unknown id!");
    SetBool(IsDeleted, removed);
    return S_OK;
  });
}

// Flag 0 deletes every parameter; another value is a bit mask, and one shared bit is enough. With
// flag 6, a parameter flagged 4 goes (4 & 6 = 4) and one flagged 1 stays (1 & 6 = 0). IsDeleted is
// true even if nothing matched.
HRESULT CSimulation::DeleteAllParameter(VARIANT vFlag, VARIANT* IsDeleted) {
  return Guard("DeleteAllParameter", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    LONG flag = 0;
    if (FAILED(ArgToI4(vFlag, flag))) {
      const std::string text = Text("DeleteAllParameter", "unknown flag type (expected I4) !");
      SendLog(kLevelError, text);
      return com::ReportError(GetObjectCLSID(), text, IZelSimulation::iid);
    }
    if (parameters_) {
      // Works on a copy, since removeParameter changes the list that would otherwise be iterated.
      // Removal runs from the last parameter to the first.
      std::vector<CParameterImpl*> items(parameters_->items().begin(), parameters_->items().end());
      for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (flag == 0 || ((*it)->m_Flag.get() & flag) != 0)
          parameters_->removeParameter((*it)->get_GlobalId().get(), static_cast<IZelSimulation*>(this));
    }
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

// Late links are appended, so the used order can differ from the file's. If the file names A and
// then B, and B alone was known at that point, the list ends as B, A. Clearing pending_ keeps a
// second call from adding them again.
void CSimulation::connectUsedSimulations() {
  CRootImpl* b = building();
  for (const std::string& id : pending_)
    if (CSimulation* found = FindBuildingSimulation(b, id); found != nullptr && used_) used_->push_back(found);
  pending_.clear();
  CSimulationModelPart* m = model();
  if (!resultSets_) return;
  for (CSimulationResultSetImpl* set : resultSets_->items()) {
    // This skip protects resolved sets: setUnit below replaces the link whatever it held, so a set
    // with nothing pending could lose its unit.
    if (set->pendingUnit().empty()) continue;
    CSimulatingUnitImpl* u = m ? m->findSimulatingUnit(set->pendingUnit()) : nullptr;
    set->setUnit(u);  // found or dropped
  }
}

void CSimulation::forgetUsed(CSimulationImpl* simulation) {
  // Repeats until remove finds nothing more, since AddUsedSimulation and the reader can enter the
  // same simulation more than once.
  if (used_)
    while (used_->remove(simulation)) {
    }
}

zel::CXmlHandler* CSimulation::startElement(const zel::StartElementEvent& event) {
  const std::string tag = getString(event);
  if (tag == "SIMULATIONRESULTSET"sv) {
    if (!resultSets_) return &zel::gNullHandler;
    // The returned handler is the new set when creation worked, and its children are read after
    // this call returns. Setting the simulation here is what lets its "SIMULATINGUNIT" child reach
    // the model.
    zel::CXmlHandler* h = ReadNewChild<CSimulationResultSet>(get_Owner(), event, *resultSets_);
    if (auto* set = dynamic_cast<CSimulationResultSet*>(h)) set->setSimulation(this);
    return h;
  }
  if (tag == "USEDSIMULATION"sv) {
    const std::string id = referenceOf(event);
    // building() works here because readSimulation has already set the model link. An empty id is
    // neither linked nor kept.
    if (CSimulation* found = FindBuildingSimulation(building(), id); found != nullptr && used_)
      used_->push_back(found);
    else if (!id.empty())
      pending_.push_back(id);
    return zel::gSwallowTagSet;
  }
  if (tag == "PARAMETER"sv) return parameters_ ? parameters_->readParameter(event) : &zel::gNullHandler;
  return CSimulationImpl::startElement(event);
}

bool CSimulation::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CSimulationImpl::streamElement(out, tag, depth)) return false;
    if (resultSets_ && !StreamItems(*resultSets_, out, "SIMULATIONRESULTSET", depth + 1)) return false;
    // Used simulations are written from the linked list, so ids still in pending_ do not appear
    // until connectUsedSimulations has linked them.
    if (used_)
      for (CSimulationImpl* s : used_->items())
        if (!WriteReference(out, "USEDSIMULATION", depth + 1, s->get_GlobalId().get())) return false;
    return !parameters_ || parameters_->streamParameters(out, "PARAMETER", depth + 1);
  });
}

HRESULT CSimulationCollection::ExistsWithModule(BSTR SimulationModule, VARIANT* Exists) {
  return Guard("ExistsWithModule", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Exists); FAILED(h)) return h;
    const std::string module = com::BstrToUtf8(SimulationModule);
    SetBool(Exists, std::any_of(begin(), end(), [&](CSimulationImpl* s) { return s->m_SimulationModule.get() == module; }));
    return S_OK;
  });
}

// An exact text comparison; with several simulations of the same module the first in the list is
// returned. No match gives S_OK and null.
HRESULT CSimulationCollection::GetWithModule(BSTR SimulationModule, IZelSimulation** newVal) {
  return Guard("GetWithModule", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    const std::string module = com::BstrToUtf8(SimulationModule);
    for (std::size_t i = 0; i < size(); ++i)
      if ((*this)[i]->m_SimulationModule.get() == module) return itemAt(i, newVal);
    return S_OK;
  });
}

// ------------------------------------------------------------ the building's simulations
std::vector<CSimulationModelPart*> SimulationModelsOf(CRootImpl* building) {
  // The vector holds plain pointers valid for the moment of the call, so callers build it anew
  // instead of keeping it. A null or non-CBuilding argument gives an empty list, which makes
  // searches over it find nothing.
  std::vector<CSimulationModelPart*> models;
  auto* b = dynamic_cast<CBuilding*>(building);
  if (b == nullptr) return models;
  if (b->thermalModels() != nullptr)
    for (auto* m : b->thermalModels()->items())
      if (auto* part = dynamic_cast<CSimulationModelPart*>(m)) models.push_back(part);
  if (b->systemRelationships() != nullptr)
    for (CBuildingSystemRelationshipImpl* r : b->systemRelationships()->items())
      if (CSystemImpl* s = r->systemOfKind()) s->appendSimulationModels(models);
  return models;
}

CSimulation* FindBuildingSimulation(CRootImpl* building, std::string_view globalId) {
  // An empty id means no reference, and must not match a simulation that happens to have an empty
  // GlobalId.
  if (globalId.empty()) return nullptr;
  for (CSimulationModelPart* m : SimulationModelsOf(building))
    if (m->simulations() != nullptr)
      if (CSimulationImpl* s = m->simulations()->withGlobalId(globalId)) return dynamic_cast<CSimulation*>(s);
  return nullptr;
}

void ConnectUsedSimulations(CRootImpl* project) {
  auto* p = dynamic_cast<CProject*>(project);
  if (p == nullptr || p->buildings() == nullptr) return;
  for (CBuildingImpl* b : p->buildings()->items())
    for (CSimulationModelPart* m : SimulationModelsOf(b))
      if (m->simulations() != nullptr)
        for (CSimulationImpl* s : m->simulations()->items())
          if (auto* sim = dynamic_cast<CSimulation*>(s)) sim->connectUsedSimulations();
}

// ------------------------------------------------------------ the model part
void CSimulationModelPart::releaseSimulations() {
  if (simulations_) ReleaseItems<CSimulation>(*simulations_);
  simulations_.reset();
}

// The model link is set before the simulation's children are read, because used simulations and
// simulating units are both looked up through it.
zel::CXmlHandler* CSimulationModelPart::readSimulation(const zel::StartElementEvent& event, CRootImpl* owner) {
  if (!simulations_) return &zel::gNullHandler;
  zel::CXmlHandler* h = ReadNewChild<CSimulation>(owner, event, *simulations_);
  if (auto* s = dynamic_cast<CSimulation*>(h)) s->setModel(simulationModelRoot());
  return h;
}

bool CSimulationModelPart::streamSimulations(std::ostream& out, int depth) {
  return !simulations_ || StreamItems(*simulations_, out, "SIMULATION", depth);
}

// Finds simulations of this model alone; one that belongs to another model gives null, which
// deleteSimulation reports as unknown.
CSimulation* CSimulationModelPart::simulationOf(IZelSimulation* given) const {
  if (given == nullptr || !simulations_) return nullptr;
  return dynamic_cast<CSimulation*>(simulations_->withGlobalId(IdOf(given)));
}

// owner is written only on a match, so the caller must initialize it. It may be null if the caller
// does not need the simulation.
CSimulationResultSet* CSimulationModelPart::resultSetWithId(std::string_view id, CSimulation** owner) const {
  if (!simulations_) return nullptr;
  for (CSimulationImpl* s : simulations_->items()) {
    auto* sim = dynamic_cast<CSimulation*>(s);
    if (sim == nullptr || sim->resultSets() == nullptr) continue;
    if (CSimulationResultSetImpl* set = sim->resultSets()->withGlobalId(id)) {
      if (owner) *owner = sim;
      return dynamic_cast<CSimulationResultSet*>(set);
    }
  }
  return nullptr;
}

// The result sets are copied per simulation, so visit may take the set it is given out of the
// list. The simulation list is iterated directly and must not change during the walk, and visit
// must not destroy sets still to come.
void CSimulationModelPart::forEachResultSet(const std::function<void(CSimulationResultSet*)>& visit) const {
  if (!simulations_) return;
  for (CSimulationImpl* s : simulations_->items())
    if (auto* sim = dynamic_cast<CSimulation*>(s); sim && sim->resultSets())
      for (CSimulationResultSetImpl* set : std::vector<CSimulationResultSetImpl*>(sim->resultSets()->items()))
        if (auto* r = dynamic_cast<CSimulationResultSet*>(set)) visit(r);
}

// Matches through unitId, so sets with a pending id are removed too. An empty unitId would match
// sets that name no unit at all. The set is unlisted first, then announced with its unit still
// linked, and released last because fire still uses it.
void CSimulationModelPart::removeResultSetsOfUnit(std::string_view unitId,
                                                  const std::function<void(CSimulationResultSet*)>& fire) {
  if (!simulations_) return;
  for (CSimulationImpl* s : simulations_->items()) {
    auto* sim = dynamic_cast<CSimulation*>(s);
    if (sim == nullptr || sim->resultSets() == nullptr) continue;
    for (CSimulationResultSetImpl* set : std::vector<CSimulationResultSetImpl*>(sim->resultSets()->items())) {
      if (set->unitId() != unitId) continue;
      sim->resultSets()->remove(set);
      if (auto* r = dynamic_cast<CSimulationResultSet*>(set)) fire(r);
      set->setUnit(nullptr);
      ReleaseItem<CSimulationResultSet>(set);
    }
  }
}

HRESULT CSimulationModelPart::getSimulations(IZelSimulationCollection** pVal) const {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return simulations_ ? simulations_.HandOut(pVal) : E_POINTER;
}

HRESULT CSimulationModelPart::newSimulation(BSTR Name, IZelSimulation** newVal) {
  if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
  if (!simulations_) return E_FAIL;
  com::ComObject<CSimulation>* s = nullptr;
  if (HRESULT h = CreateHeld(&s); FAILED(h)) return h;
  s->set_Name(com::BstrToUtf8(Name));
  if (HRESULT h = HandOut(static_cast<CSimulation*>(s), newVal); FAILED(h)) {
    s->Release();
    return h;
  }
  simulations_->push_back(s);
  // Linked to the model before the event, so a handler can already ask the new simulation for its
  // model and building.
  s->setModel(simulationModelRoot());
  fireSimulationEvent(SimulationEvent::NewSimulation, *newVal);
  return S_OK;
}

// The order matters: the handler sees the simulation gone from the list but still linked to its
// model, then the used lists drop it, and the release comes last because forgetUsed still compares
// against the pointer.
HRESULT CSimulationModelPart::deleteSimulation(const char* method, IZelSimulation* given, VARIANT* IsDeleted) {
  if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
  CSimulation* s = simulationOf(given);
  if (s == nullptr) return reportSimulationFailure(method, "unknown simulation pointer!");
  simulations_->remove(s);
  fireSimulationEvent(SimulationEvent::DeleteSimulation, given);
  // No used-simulation list of the building keeps it.
  for (CSimulationModelPart* m : SimulationModelsOf(simulationBuilding()))
    if (m->simulations() != nullptr)
      for (CSimulationImpl* other : m->simulations()->items())
        if (auto* o = dynamic_cast<CSimulation*>(other)) o->forgetUsed(s);
  s->setModel(nullptr);
  ReleaseItem<CSimulation>(static_cast<CSimulationImpl*>(s));
  SetBool(IsDeleted, true);
  return S_OK;
}

// simulation must not be null, as it is used without a test; unit may be null and leaves the set
// without one. Both links are in place before the event fires.
HRESULT CSimulationModelPart::newSimulationResultSet(BSTR Name, CSimulation* simulation, CSimulatingUnitImpl* unit,
                                                     IZelSimulationResultSet** newVal) {
  if (simulation->resultSets() == nullptr) return E_FAIL;
  com::ComObject<CSimulationResultSet>* set = nullptr;
  if (HRESULT h = CreateHeld(&set); FAILED(h)) return h;
  set->set_Name(com::BstrToUtf8(Name));
  set->set_Owner(simulation->get_Owner());
  if (HRESULT h = HandOut(static_cast<CSimulationResultSet*>(set), newVal); FAILED(h)) {
    set->Release();
    return h;
  }
  simulation->resultSets()->push_back(set);
  set->setUnit(unit);
  set->setSimulation(simulation);
  fireSimulationEvent(SimulationEvent::NewResultSet, *newVal);
  return S_OK;
}

HRESULT CSimulationModelPart::deleteSimulationResultSet(const char* method, IZelSimulationResultSet* given,
                                                        VARIANT* IsDeleted) {
  if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
  if (given == nullptr) return reportSimulationFailure(method, "invalid simulation result set pointer!");
  CSimulation* owner = nullptr;
  CSimulationResultSet* set = resultSetWithId(IdOf(given), &owner);
  // Just a warning: a set without a unit is still deleted below.
  if (set != nullptr && set->unit() == nullptr && notesUnitlessDelete()) logSimulationLine(kLevelWarning, method, "no simulating unit associated!");
  // An unknown set is not an error to the caller, who gets S_OK with IsDeleted false. Past this
  // point owner is set, because resultSetWithId fills it whenever it returns a set.
  if (set == nullptr) {
    logSimulationLine(kLevelWarning, method, "unknown simulation result set pointer!");
    SetBool(IsDeleted, false);
    return S_OK;
  }
  owner->resultSets()->remove(set);
  fireSimulationEvent(SimulationEvent::DeleteResultSet, given);
  // Unlinked after the event, so handlers can still read which unit the set belonged to.
  set->setUnit(nullptr);
  ReleaseItem<CSimulationResultSet>(static_cast<CSimulationResultSetImpl*>(set));
  SetBool(IsDeleted, true);
  return S_OK;
}

void ClearResultSetUnits(CRootImpl* building, CSimulatingUnitImpl* unit) {
  // Without this test, null would equal the unit of every set that has none, and setUnit would
  // then wipe their pending ids.
  if (unit == nullptr) return;
  for (CSimulationModelPart* m : SimulationModelsOf(building))
    m->forEachResultSet([&](CSimulationResultSet* set) {
      if (set->unit() == unit) set->setUnit(nullptr);
    });
}

}  // namespace quadrel
