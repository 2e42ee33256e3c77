#include "CAcousticModel.h"

#include "CBuilding.h"
#include "CDevice.h"
#include "COccupancyNumber.h"
#include "CSimulation.h"
#include "CSpace.h"
#include "CSpaceParts.h"

namespace quadrel {

namespace {
// Result sets hand out acoustic zones as their units.
const bool kAcousticZoneIsResultUnit = [] {
  ResultUnitKinds().push_back([](CSimulatingUnitImpl* unit) { return dynamic_cast<CAcousticZone*>(unit) != nullptr; });
  return true;
}();
}  // namespace

// ------------------------------------------------------------ zone
HRESULT CAcousticZone::FinalConstruct() {
  com::ComObject<CSpaceCollection>* spaces = nullptr;
  if (HRESULT h = CreateHeld(&spaces); FAILED(h)) return h;
  spaces_ = spaces;
  return createAttributes();
}

void CAcousticZone::FinalRelease() {
  releaseAttributes();
  if (spaces_ != nullptr) {
    spaces_->takeAll();
    com::detail::DefaultUnknown(spaces_)->Release();
    spaces_ = nullptr;
  }
}

HRESULT CAcousticZone::put_Name(BSTR newVal) {
  if (changeName(com::BstrToUtf8(newVal))) Fire_OnNameChange(this);
  return S_OK;
}
HRESULT CAcousticZone::put_Description(BSTR newVal) {
  if (changeDescription(com::BstrToUtf8(newVal))) Fire_OnDescriptionChange(this);
  return S_OK;
}
HRESULT CAcousticZone::put_ExternalId(BSTR newVal) {
  if (AssignIfChanged(value_ExternalId(), com::BstrToUtf8(newVal))) Fire_OnExternalIdChange(this);
  return S_OK;
}

HRESULT CAcousticZone::get_Spaces(IZelSpaceCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return spaces_ ? HandOut(spaces_, pVal) : S_OK;
}

CRootImpl* CAcousticZone::building() const {
  CRootImpl* model = acousticModel();
  return model ? model->get_Owner() : nullptr;
}

void CAcousticZone::setRoot(CRootImpl* building) {
  set_Owner(building);
  if (spaces_ != nullptr) spaces_->set_Building(building);
}

bool CAcousticZone::dropSpace(std::string_view globalId) {
  if (spaces_ == nullptr) return false;
  CSpaceImpl* space = spaces_->withGlobalId(globalId);
  return space != nullptr && spaces_->remove(space);
}

HRESULT CAcousticZone::AddSpace(IZelSpace* Space, VARIANT* Successful) {
  return Guard("AddSpace", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    SetBool(Successful, false);
    CRootImpl* building = this->building();
    auto* space = dynamic_cast<CSpace*>(BuildingSpace(building, Space));
    auto* model = dynamic_cast<CAcousticModel*>(acousticModel());
    if (space == nullptr || model == nullptr || spaces_ == nullptr) {
      LogLine(kLevelError, "AddSpace", "space do not belong to building");
      return S_OK;
    }
    // The space leaves every zone of the model that holds it.
    const std::string id = space->get_GlobalId().get();
    for (CAcousticZoneImpl* item : model->zones()->items()) {
      auto* zone = static_cast<CAcousticZone*>(item);
      while (zone->dropSpace(id)) Fire_OnRemoveSpace(zone, space);
    }
    spaces_->push_back(space);
    Fire_OnAddSpace(this, space);
    MarkBuildingModified(building, 3);
    SetBool(Successful, true);
    return S_OK;
  });
}

HRESULT CAcousticZone::RemoveSpace(IZelSpace* Space, VARIANT* Successful) {
  return Guard("RemoveSpace", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    const std::string id = IdOf(Space);
    const bool removed = acousticModel() != nullptr && Space != nullptr && dropSpace(id);
    if (removed) {
      Fire_OnRemoveSpace(this, Space);
      MarkBuildingModified(building(), 3);
    }
    SetBool(Successful, removed);
    return S_OK;
  });
}

HRESULT CAcousticZone::BelongSpaceToAcousticZone(IZelSpace* Space, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetBool(pVal, Space != nullptr && spaces_ != nullptr && spaces_->withGlobalId(IdOf(Space)) != nullptr);
  return S_OK;
}

HRESULT CAcousticZone::get_AcousticModel(IZelAcousticModel** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* model = dynamic_cast<CAcousticModel*>(acousticModel());
  return model ? HandOut(model, pVal) : S_OK;
}

HRESULT CAcousticZone::CalcOccupancy(VARIANT* pVal) {
  return Guard("CalcOccupancy", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    long total = 0;
    if (spaces_ != nullptr)
      for (CSpaceImpl* item : spaces_->items())
        if (auto* space = dynamic_cast<CSpace*>(item); space && space->occupancyNumbers())
          for (COccupancyNumberImpl* n : space->occupancyNumbers()->items()) total += n->value_ActualOccupancyNumber().get();
    SetI4(pVal, total);
    return S_OK;
  });
}

HRESULT CAcousticZone::Calc(BSTR bstrWhat, VARIANT* pVal) {
  return Guard("Calc", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    const std::string what = com::BstrToUtf8(bstrWhat);
    double total = 0.0;
    if (spaces_ != nullptr && (what == "TOTALAREA" || what == "TOTALVOLUME"))
      for (CSpaceImpl* item : spaces_->items()) {
        auto* space = dynamic_cast<CSpace*>(item);
        if (space == nullptr) continue;
        if (what == "TOTALAREA") {
          total += space->value_TotalArea().get();
          continue;
        }
        VARIANT v;
        VariantInit(&v);
        if (SUCCEEDED(space->get_TotalVolume(&v)) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_R8)))
          total += v.dblVal;
        VariantClear(&v);
      }
    values::R8::Put(pVal, total);
    return S_OK;
  });
}

zel::CXmlHandler* CAcousticZone::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "SPACE"sv) {
    // A reference the building does not know is dropped without a line.
    if (auto* space = dynamic_cast<CSpaceImpl*>(BuildingSpaceWithId(building(), referenceOf(event))))
      if (spaces_ != nullptr) spaces_->push_back(space);
    return zel::gSwallowTagSet;
  }
  return CAcousticZoneImpl::startElement(event);
}

bool CAcousticZone::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CAcousticZoneImpl::streamElement(out, tag, depth) || !attributes()->streamAdditionalAttributes(out, depth + 1))
      return false;
    if (spaces_ != nullptr)
      for (CSpaceImpl* space : spaces_->items())
        if (!WriteReference(out, "SPACE", depth + 1, space->get_GlobalId().get())) return false;
    return true;
  });
}

CAcousticZone* CAcousticZone::clone(const CAcousticZone& source, CRootImpl* building) {
  return NewHeldWith<CAcousticZone>([&](CAcousticZone& copy) {
    copy.copyValues(source);
    copy.value_ReportText() = source.m_ReportText.get();
    copy.copyNameAndDescription(source);
    copy.setRoot(building);
    CParameterCollection* from = source.attributes();
    for (std::size_t i = 0; from != nullptr && i < from->size(); ++i) {
      CParameter* p = CParameter::clone(*(*from)[i]);
      if (p == nullptr) return false;
      copy.attributes()->append(p);
    }
    return true;
  });
}

HRESULT CAcousticZoneCollection::GetWithExternalId(BSTR ExternalId, IZelAcousticZone** pVal) {
  return Guard("GetWithExternalId", [&] { return ItemWithExternalId(*this, ExternalId, pVal); });
}

// ------------------------------------------------------------ model
HRESULT CAcousticModel::FinalConstruct() {
  com::ComObject<CAcousticZoneCollection>* zones = nullptr;
  if (HRESULT h = CreateHeld(&zones); FAILED(h)) return h;
  zones_ = zones;
  if (HRESULT h = createSimulations(); FAILED(h)) return h;
  return assumptions_.create(static_cast<IZelAcousticModel*>(this));
}

void CAcousticModel::FinalRelease() {
  releaseSimulations();
  if (zones_ != nullptr) {
    ReleaseItems<CAcousticZone>(*zones_);
    com::detail::DefaultUnknown(zones_)->Release();
    zones_ = nullptr;
  }
  assumptions_.release();
}

HRESULT CAcousticModel::put_Name(BSTR newVal) {
  if (changeName(com::BstrToUtf8(newVal))) Fire_OnNameChange(this);
  return S_OK;
}
HRESULT CAcousticModel::put_Description(BSTR newVal) {
  if (changeDescription(com::BstrToUtf8(newVal))) Fire_OnDescriptionChange(this);
  return S_OK;
}

HRESULT CAcousticModel::get_Building(IZelBuilding** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (get_Owner() == nullptr) return E_POINTER;
  return HandOutBuilding(get_Owner(), pVal);
}

HRESULT CAcousticModel::get_AcousticZones(IZelAcousticZoneCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return zones_ ? HandOut(zones_, pVal) : E_POINTER;
}

void CAcousticModel::setRoot(CRootImpl* building) {
  set_Owner(building);
  setSimulationBuilding(building);
  if (zones_ != nullptr)
    for (CAcousticZoneImpl* zone : zones_->items()) static_cast<CAcousticZone*>(zone)->setRoot(building);
}

HRESULT CAcousticModel::NewAcousticZone(BSTR Name, IZelAcousticZone** pVal) {
  return Guard("NewAcousticZone", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (zones_ == nullptr) return E_POINTER;
    com::ComObject<CAcousticZone>* zone = nullptr;
    if (HRESULT h = CreateHeld(&zone); FAILED(h)) return h;
    zone->set_Name(com::BstrToUtf8(Name));
    if (HRESULT h = HandOut(static_cast<CAcousticZone*>(zone), pVal); FAILED(h)) {
      zone->Release();
      return h;
    }
    zones_->push_back(zone);
    zone->setAcousticModel(this);
    zone->setRoot(get_Owner());
    Fire_OnNewAcousticZone(this, zone);
    MarkBuildingModified(get_Owner(), 3);
    return S_OK;
  });
}

HRESULT CAcousticModel::DeleteAcousticZone(IZelAcousticZone* Zone, VARIANT* IsDeleted) {
  return Guard("DeleteAcousticZone", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    CAcousticZoneImpl* found = zones_ && Zone ? zones_->withGlobalId(IdOf(Zone)) : nullptr;
    if (found == nullptr) return E_INVALIDARG;
    auto* zone = static_cast<CAcousticZone*>(found);
    // Every result set of the zone goes first, each told.
    try {
      removeResultSetsOfUnit(zone->get_GlobalId().get(),
                             [&](CSimulationResultSet* set) { Fire_OnDeleteSimulationResultSet(this, set); });
    } catch (...) {
      LogLine(kLevelError, "DeleteAcousticZone", "unexpected error deleting ResultSets");
    }
    zones_->remove(found);
    zone->setAcousticModel(nullptr);
    // The list's reference is given back once the event has been told.
    Fire_OnDeleteAcousticZone(this, zone);
    static_cast<IZelAcousticZone*>(zone)->Release();
    MarkBuildingModified(get_Owner(), 3);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

// ------------------------------------------------------------ simulations
CSimulatingUnitImpl* CAcousticModel::findSimulatingUnit(std::string_view id) {
  return zones_ ? zones_->withGlobalId(id) : nullptr;
}

void CAcousticModel::fireSimulationEvent(SimulationEvent event, IDispatch* object) {
  switch (event) {
    case SimulationEvent::NewSimulation: Fire_OnNewSimulation(this, static_cast<IZelSimulation*>(object)); break;
    case SimulationEvent::DeleteSimulation: Fire_OnDeleteSimulation(this, static_cast<IZelSimulation*>(object)); break;
    case SimulationEvent::NewResultSet:
      Fire_OnNewSimulationResultSet(this, static_cast<IZelSimulationResultSet*>(object));
      break;
    case SimulationEvent::DeleteResultSet:
      Fire_OnDeleteSimulationResultSet(this, static_cast<IZelSimulationResultSet*>(object));
      break;
  }
}

// The zone is tested before the simulation.
HRESULT CAcousticModel::NewSimulationResultSet(BSTR Name, IZelSimulation* Simulation, IZelAcousticZone* Zone,
                                              IZelSimulationResultSet** newVal) {
  return Guard("NewSimulationResultSet", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    CAcousticZoneImpl* zone = zones_ && Zone ? zones_->withGlobalId(IdOf(Zone)) : nullptr;
    if (zone == nullptr) return ReportFailure("NewSimulationResultSet", "unknown acoustic zone pointer!");
    CSimulation* simulation = simulationOf(Simulation);
    if (simulation == nullptr) return ReportFailure("NewSimulationResultSet", "unknown simulation pointer!");
    return newSimulationResultSet(Name, simulation, zone, newVal);
  });
}

HRESULT CAcousticModel::NewSimplifiedAssumption(BSTR Name, IZelParameter** pVal) {
  return Guard("NewSimplifiedAssumption", [&] { return assumptions_.add(Name, pVal); });
}
HRESULT CAcousticModel::DeleteSimplifiedAssumption(IZelParameter* pParameter, VARIANT* IsDeleted) {
  return Guard("DeleteSimplifiedAssumption",
               [&] { return assumptions_.remove<CAcousticModel>(pParameter, IsDeleted); });
}

HRESULT CAcousticModel::GetZoneForSpace(BSTR SpaceId, IZelAcousticZone** pVal) {
  return Guard("GetZoneForSpace", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(SpaceId);
    if (zones_ != nullptr)
      for (CAcousticZoneImpl* item : zones_->items()) {
        auto* zone = static_cast<CAcousticZone*>(item);
        if (zone->spaces() != nullptr && zone->spaces()->withGlobalId(id) != nullptr) return HandOut(zone, pVal);
      }
    return S_OK;
  });
}

zel::CXmlHandler* CAcousticModel::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "PARAMETER"sv) return assumptions_.read(event);
  if (tag == "SIMULATION"sv) return readSimulation(event, get_Owner());
  if (tag == "ACOUSTICZONE"sv) {
    if (zones_ == nullptr) return &zel::gNullHandler;
    com::ComObject<CAcousticZone>* zone = nullptr;
    {
      CIdFromElement fromElement;
      if (FAILED(CreateHeld(&zone))) return &zel::gNullHandler;
    }
    zones_->push_back(zone);
    zone->setAcousticModel(this);
    zone->readIdAttribute(event);
    zone->setRoot(get_Owner());
    return zone;
  }
  return CAcousticModelImpl::startElement(event);
}

bool CAcousticModel::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CAcousticModelImpl::streamElement(out, tag, depth) || !assumptions_.write(out, depth + 1)) return false;
    if (zones_ != nullptr)
      for (CAcousticZoneImpl* zone : zones_->items())
        if (!static_cast<CAcousticZone*>(zone)->streamElement(out, "ACOUSTICZONE", depth + 1)) return false;
    return streamSimulations(out, depth + 1);
  });
}

CAcousticModel* CAcousticModel::clone(const CAcousticModel& source, CRootImpl* building,
                                      const std::function<CRootImpl*(CRootImpl*)>& spaceOf) {
  return NewHeldWith<CAcousticModel>([&](CAcousticModel& copy) {
    copy.copyNameAndDescription(source);
    copy.setRoot(building);
    if (!copy.assumptions_.copyFrom(source.assumptions_)) return false;
    if (source.zones_ == nullptr || copy.zones_ == nullptr) return source.zones_ == nullptr;
    for (CAcousticZoneImpl* item : source.zones_->items()) {
      auto* zone = static_cast<CAcousticZone*>(item);
      CAcousticZone* twin = CAcousticZone::clone(*zone, building);
      if (twin == nullptr) return false;
      copy.zones_->push_back(twin);
      twin->setAcousticModel(&copy);
      if (zone->spaces() != nullptr && twin->spaces() != nullptr)
        for (CSpaceImpl* space : zone->spaces()->items())
          if (auto* mapped = dynamic_cast<CSpaceImpl*>(spaceOf ? spaceOf(space) : nullptr))
            twin->spaces()->push_back(mapped);
    }
    return true;
  });
}

// ------------------------------------------------------------ the building's side
void RemoveSpaceFromAcousticZones(CAcousticModelCollection* models, CRootImpl* space) {
  auto* s = dynamic_cast<CSpace*>(space);
  if (models == nullptr || s == nullptr) return;
  for (CAcousticModelImpl* item : models->items()) {
    auto* model = static_cast<CAcousticModel*>(item);
    if (model->zones() == nullptr) continue;
    for (CAcousticZoneImpl* z : model->zones()->items()) {
      auto* zone = static_cast<CAcousticZone*>(z);
      VARIANT removed;
      VariantInit(&removed);
      while (SUCCEEDED(zone->RemoveSpace(s, &removed)) && removed.boolVal != VARIANT_FALSE) VariantInit(&removed);
    }
  }
}

zel::CXmlHandler* ReadAcousticModel(CRootImpl* building, CAcousticModelCollection* models,
                                    const zel::StartElementEvent& event) {
  if (zel::CXmlHandler::getString(event) != "ACOUSTICMODEL"sv) return nullptr;
  if (models == nullptr) return &zel::gNullHandler;
  com::ComObject<CAcousticModel>* model = nullptr;
  {
    CIdFromElement fromElement;
    if (FAILED(CreateHeld(&model))) return &zel::gNullHandler;
  }
  models->push_back(model);
  model->setRoot(building);
  model->readIdAttribute(event);
  return model;
}

bool StreamAcousticModels(CAcousticModelCollection* models, std::ostream& out, int depth) {
  if (models == nullptr) return true;
  for (CAcousticModelImpl* model : models->items())
    if (!static_cast<CAcousticModel*>(model)->streamElement(out, "ACOUSTICMODEL", depth)) return false;
  return true;
}

}  // namespace quadrel
