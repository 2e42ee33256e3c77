/*
 * Keeps the zones, zone connections, assumptions and criteria of one thermal model, and creates,
 * deletes, reads, writes and copies them. Interface pointers from callers are resolved by id to
 * the model's own objects before they are used. New zones and connections go through appendZone
 * and appendConnection, which link them to the model and its owner, while deletion undoes what
 * refers to a zone before the zone itself goes. Reading and copying both need the zones in place
 * before the connections that name them. The building's own reading and writing of its systems and
 * models closes the code.
 */
#include "CThermalModel.h"

#include <unordered_map>

#include "CBuilding.h"
#include "CSystems.h"
#include "corelet/CXmlNullHandler.h"

namespace quadrel {

namespace {

// The resource text that names a copy.
constexpr const char* kCopyPrefix = "Kopie von ";

}  // namespace

// ------------------------------------------------------------ life
HRESULT CThermalModel::FinalConstruct() {
  // A part that cannot be made stays empty; the model is made all the same.
  zones_.Create();
  if (SUCCEEDED(connections_.Create())) connections_->setThermalModel(this);
  createSimulations();
  if (SUCCEEDED(assumptions_.Create())) assumptions_->set_Owner(dispatch());
  useCase_.Create();
  if (SUCCEEDED(geometric_.Create())) geometric_->setCalcParent(this);
  load_.Create();
  return S_OK;
}

// Connections go before the zones they were linked to in appendConnection. Each list gives up its
// items before it is reset, as ReleaseItems needs the list to reach them. The methods that test
// these members for null then find them empty.
void CThermalModel::FinalRelease() {
  if (connections_) ReleaseItems<CThermalZoneConnection>(*connections_);
  connections_.reset();
  if (zones_) ReleaseItems<CThermalZone>(*zones_);
  zones_.reset();
  releaseSimulations();
  if (assumptions_) assumptions_->releaseAll();
  assumptions_.reset();
  load_.reset();
  geometric_.reset();
  useCase_.reset();
}

// Zones already in the list are not reached from here; appendZone and startElement hand the owner
// to each zone as it is added. The owner therefore has to be set before zones come in, as clone
// does ahead of copyContent.
void CThermalModel::setRoot(CRootImpl* owner) {
  set_Owner(owner);
  setSimulationBuilding(owner);
  if (load_) load_->setRoot(owner);
  if (useCase_) useCase_->setRoot(owner);
}

// The calculation parent is set again because cloned criteria must refer to the model that now
// holds them, not to the source's.
void CThermalModel::adoptGeometric(CGeometricCriteria* criteria) {
  geometric_.Adopt(criteria);
  if (criteria != nullptr) criteria->setCalcParent(this);
}

// ------------------------------------------------------------ values
HRESULT CThermalModel::put_Name(BSTR newVal) {
  return Guard("put_Name", [&] {
    if (changeName(com::BstrToUtf8(newVal))) Fire_OnNameChange(this);
    return S_OK;
  });
}

HRESULT CThermalModel::put_Description(BSTR newVal) {
  return Guard("put_Description", [&] {
    if (changeDescription(com::BstrToUtf8(newVal))) Fire_OnDescriptionChange(this);
    return S_OK;
  });
}

HRESULT CThermalModel::get_Building(IZelBuilding** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (get_Owner() == nullptr) return E_POINTER;
  return HandOutBuilding(get_Owner(), pVal);
}

// ------------------------------------------------------------ zones
CThermalZone* CThermalModel::zoneWithId(std::string_view id) const {
  // An empty id finds nothing, so a connection element with an empty FROM or TO ends in the
  // not-found branch of startElement.
  if (!zones_ || id.empty()) return nullptr;
  return dynamic_cast<CThermalZone*>(zones_->withGlobalId(id));
}

// The caller's pointer is used only to read its id; the object returned comes from zones_. A zone
// whose id is not in this model gives null, which the callers turn into an error or, in
// IsAdjacentZone, into false.
CThermalZone* CThermalModel::zoneOf(IZelThermalZone* given) const {
  return given ? zoneWithId(IdOf(given)) : nullptr;
}

// The caller must have checked zones_ and passes on the reference it holds from creation: nothing
// is released here, and DeleteThermalZone or FinalRelease gives it up later. No event is fired, so
// copying can use this too.
CThermalZone* CThermalModel::appendZone(CThermalZone* zone) {
  zones_->push_back(zone);
  zone->setThermalModel(this);
  zone->setRoot(get_Owner());
  return zone;
}

HRESULT CThermalModel::NewThermalZone(BSTR Name, IZelThermalZone** newVal) {
  return Guard("NewThermalZone", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    if (!zones_) return Unexpected("NewThermalZone");
    com::ComObject<CThermalZone>* zone = nullptr;
    if (HRESULT h = CreateHeld(&zone); FAILED(h)) return h;
    zone->set_Name(com::BstrToUtf8(Name));
    // Handing out comes before appending, so a failure here leaves the model unchanged and only
    // the new zone has to be released.
    if (HRESULT h = HandOut(static_cast<CThermalZone*>(zone), newVal); FAILED(h)) {
      zone->Release();
      return h;
    }
    appendZone(zone);
    Fire_OnNewThermalZone(this, *newVal);
    MarkBuildingModified(get_Owner(), 3);
    return S_OK;
  });
}

// Takes away what refers to the zone before the zone itself: first its result sets, then the
// connections at either end, then the unit in other result sets. The id is copied at the start
// because it is still needed for the final lookup, when the zone may be gone.
HRESULT CThermalModel::DeleteThermalZone(IZelThermalZone* ThermalZone, VARIANT* IsDeleted) {
  return Guard("DeleteThermalZone", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    CThermalZone* zone = zoneOf(ThermalZone);
    if (zone == nullptr) return E_INVALIDARG;
    const std::string id = zone->get_GlobalId().get();
    // A failure while deleting result sets is logged and does not stop the deletion of the zone.
    try {
      removeResultSetsOfUnit(id, [&](CSimulationResultSet* set) { Fire_OnDeleteSimulationResultSet(this, set); });
    } catch (...) {
      LogLine(kLevelError, "DeleteThermalZone", "unexpected error deleting ResultSets");
    }
    // The loop runs over a copy of the items, because remove changes the list it would otherwise
    // be walking.
    if (connections_)
      for (CThermalZoneConnectionImpl* c : std::vector<CThermalZoneConnectionImpl*>(connections_->items())) {
        if (c->fromId() != id && c->toId() != id) continue;
        connections_->remove(c);
        if (auto* com = dynamic_cast<CThermalZoneConnection*>(c)) Fire_OnDeleteThermalZoneConnection(this, com);
        ReleaseItem<CThermalZoneConnection>(c);
      }
    // Result sets of other models naming the zone lose their unit too.
    ClearResultSetUnits(get_Owner(), zone);
    com::detail::DefaultUnknown(zone)->AddRef();  // alive for its event
    zones_->remove(zone);
    ReleaseItem<CThermalZone>(static_cast<CThermalZoneImpl*>(zone));
    Fire_OnDeleteThermalZone(this, ThermalZone);
    com::detail::DefaultUnknown(zone)->Release();
    MarkBuildingModified(get_Owner(), 3);
    SetBool(IsDeleted, zoneWithId(id) == nullptr);
    return S_OK;
  });
}

// If several zones hold the space, the first in list order is returned.
CThermalZone* CThermalModel::zoneForSpace(std::string_view spaceId) const {
  if (zones_)
    for (CThermalZoneImpl* z : zones_->items())
      if (auto* zone = dynamic_cast<CThermalZone*>(z); zone && zone->hasSpace(spaceId)) return zone;
  return nullptr;
}

CThermalZone* CThermalModel::zoneForProduct(std::string_view productId) const {
  if (zones_)
    for (CThermalZoneImpl* z : zones_->items())
      if (auto* zone = dynamic_cast<CThermalZone*>(z); zone && zone->products() && zone->products()->withGlobalId(productId))
        return zone;
  return nullptr;
}

// Finding no zone is not an error: newVal stays null and the result is S_OK.
HRESULT CThermalModel::GetZoneForSpace(BSTR SpaceId, IZelThermalZone** newVal) {
  if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
  try {
    CThermalZone* zone = zoneForSpace(com::BstrToUtf8(SpaceId));
    return zone ? HandOut(zone, newVal) : S_OK;
  } catch (...) {
    return ReportFailure("GetZoneForSpace", "unexpected exception searching for space");
  }
}

HRESULT CThermalModel::GetZoneForProduct(BSTR ProductId, IZelThermalZone** newVal) {
  if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
  try {
    CThermalZone* zone = zoneForProduct(com::BstrToUtf8(ProductId));
    return zone ? HandOut(zone, newVal) : S_OK;
  } catch (...) {
    return ReportFailure("GetZoneForProduct", "unexpected exception searching for product");
  }
}

// Only the zones' lists change: one entry is taken out of each zone that has the space, and no
// reference to the space is released.
void CThermalModel::removeSpaceEverywhere(std::string_view spaceId) {
  if (zones_)
    for (CThermalZoneImpl* z : zones_->items())
      if (auto* zone = dynamic_cast<CThermalZone*>(z); zone && zone->spaces())
        if (CSpaceImpl* s = zone->spaces()->withGlobalId(spaceId)) zone->spaces()->remove(s);
}

// The lookup is repeated after each removal, so a product entered several times in a zone is taken
// out completely unless stopAfterFirst is set. The result is true only when that flag ended the
// search at a removal.
bool CThermalModel::removeProduct(std::string_view productId, bool stopAfterFirst) {
  if (!zones_) return false;
  for (CThermalZoneImpl* z : zones_->items()) {
    auto* zone = dynamic_cast<CThermalZone*>(z);
    if (zone == nullptr || zone->products() == nullptr) continue;
    while (CProductImpl* p = zone->products()->withGlobalId(productId)) {
      zone->products()->remove(p);
      if (stopAfterFirst) return true;
    }
  }
  return false;
}

// ------------------------------------------------------------ simulations
CSimulatingUnitImpl* CThermalModel::findSimulatingUnit(std::string_view id) { return zoneWithId(id); }

// The casts are unchecked, so the caller must pass an object whose interface matches the event: a
// simulation for the first two, a result set for the others.
void CThermalModel::fireSimulationEvent(SimulationEvent event, IDispatch* object) {
  switch (event) {
    case SimulationEvent::NewSimulation: Fire_OnNewSimulation(this, static_cast<IZelSimulation*>(object)); break;
    case SimulationEvent::DeleteSimulation:
      Fire_OnDeleteSimulation(this, static_cast<IZelSimulation*>(object));
      break;
    case SimulationEvent::NewResultSet:
      Fire_OnNewSimulationResultSet(this, static_cast<IZelSimulationResultSet*>(object));
      break;
    case SimulationEvent::DeleteResultSet:
      Fire_OnDeleteSimulationResultSet(this, static_cast<IZelSimulationResultSet*>(object));
      break;
  }
}

HRESULT CThermalModel::NewSimulationResultSet(BSTR Name, IZelSimulation* Simulation, IZelThermalZone* Zone,
                                              IZelSimulationResultSet** newVal) {
  return Guard("NewSimulationResultSet", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    CThermalZone* zone = zoneOf(Zone);
    if (zone == nullptr) return ReportFailure("NewSimulationResultSet", "unknown thermal zone pointer!");
    CSimulation* simulation = simulationOf(Simulation);
    if (simulation == nullptr) return ReportFailure("NewSimulationResultSet", "unknown simulation pointer!");
    return newSimulationResultSet(Name, simulation, zone, newVal);
  });
}

// ------------------------------------------------------------ assumptions
HRESULT CThermalModel::NewSimplifiedAssumption(BSTR Name, IZelParameter** pVal) {
  return Guard("NewSimplifiedAssumption", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!assumptions_) return Unexpected("NewSimplifiedAssumption");
    HRESULT h = S_OK;
    // When no parameter comes back, h carries the reason that newParameter reported, and that is
    // what the caller gets.
    CParameter* p = assumptions_->newParameter(com::BstrToUtf8(Name), dispatch(), &h);
    return p ? HandOut(p, pVal) : h;
  });
}

HRESULT CThermalModel::DeleteSimplifiedAssumption(IZelParameter* pParameter, VARIANT* IsDeleted) {
  return Guard("DeleteSimplifiedAssumption", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (pParameter == nullptr) return ReportFailure("DeleteSimplifiedAssumption", "invalid pointer!");
    if (!assumptions_ || !assumptions_->removeParameter(IdOf(pParameter), dispatch()))
      return ReportFailure("DeleteSimplifiedAssumption", "unknown pointer!");
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

// ------------------------------------------------------------ connections
void CThermalModel::fireConnection(bool isNew, CThermalZoneConnection* connection) {
  if (isNew)
    Fire_OnNewThermalZoneConnection(this, connection);
  else
    Fire_OnDeleteThermalZoneConnection(this, connection);
}

// Ends, model and owner are set before the connection enters the list, so the list does not show a
// half-linked one. Either end may be null, as copyContent passes null for a zone it did not copy.
// The caller must have checked connections_, and its creation reference passes to the list.
CThermalZoneConnection* CThermalModel::appendConnection(CThermalZoneConnection* connection, CRootImpl* from,
                                                        CRootImpl* to) {
  connection->setFromZone(from);
  connection->setToZone(to);
  connection->setThermalModel(this);
  connection->set_Owner(get_Owner());
  connections_->push_back(connection);
  return connection;
}

HRESULT CThermalModel::NewThermalZoneConnection(IZelThermalZone* pFromZone, IZelThermalZone* pToZone,
                                                IZelThermalZoneConnection** newVal) {
  return Guard("NewThermalZoneConnection", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    CThermalZone* from = zoneOf(pFromZone);
    if (from == nullptr) return ReportFailure("NewThermalZoneConnection", "FromZone does not exist in thermal model");
    CThermalZone* to = zoneOf(pToZone);
    if (to == nullptr) return ReportFailure("NewThermalZoneConnection", "ToZone does not exist in thermal model");
    if (!connections_) return Unexpected("NewThermalZoneConnection");
    // An existing connection between the two zones is handed out again, without an event and
    // without marking the building as modified.
    if (auto* existing = dynamic_cast<CThermalZoneConnection*>(
            connections_->between(from->get_GlobalId().get(), to->get_GlobalId().get()))) {
      LogLine(kLevelWarning, "NewThermalZoneConnection", "connection already exist");
      return HandOut(existing, newVal);
    }
    com::ComObject<CThermalZoneConnection>* c = nullptr;
    if (FAILED(CreateHeld(&c)))
      return ReportFailure("NewThermalZoneConnection", "failed to create ThermalZoneConnection");
    appendConnection(c, from, to);
    Fire_OnNewThermalZoneConnection(this, c);
    MarkBuildingModified(get_Owner(), 3);
    return HandOut(static_cast<CThermalZoneConnection*>(c), newVal);
  });
}

// A null pointer is a failure, but an unknown connection is only logged and answered with false
// and S_OK.
HRESULT CThermalModel::DeleteThermalZoneConnection(IZelThermalZoneConnection* ThermalZoneConnection,
                                                   VARIANT* IsDeleted) {
  return Guard("DeleteThermalZoneConnection", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (ThermalZoneConnection == nullptr) return ReportFailure("DeleteThermalZoneConnection", "invalid pointer!");
    CThermalZoneConnectionImpl* c = connections_ ? connections_->withGlobalId(IdOf(ThermalZoneConnection)) : nullptr;
    if (c == nullptr) {
      LogLine(kLevelWarning, "DeleteThermalZoneConnection", "unknown connection id!");
      SetBool(IsDeleted, false);
      return S_OK;
    }
    connections_->remove(c);
    // The event comes before ReleaseItem so that the connection is still alive for its listeners,
    // although the list no longer has it.
    Fire_OnDeleteThermalZoneConnection(this, ThermalZoneConnection);
    ReleaseItem<CThermalZoneConnection>(c);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

// ------------------------------------------------------------ file
zel::CXmlHandler* CThermalModel::startElement(const zel::StartElementEvent& event) {
  // Each branch returns the handler that reads the element's content. Where the part or list for a
  // known tag is missing, gNullHandler is returned in its place; tags not listed here go to the
  // base class.
  const std::string tag = getString(event);
  if (tag == "THERMALZONE"sv) {
    if (!zones_) return &zel::gNullHandler;
    // ReadNewChild is given the list itself, so only the links that appendZone would otherwise set
    // are added here. The cast skips them when the handler returned is not a zone.
    zel::CXmlHandler* h = ReadNewChild<CThermalZone>(get_Owner(), event, *zones_);
    if (auto* zone = dynamic_cast<CThermalZone*>(h)) {
      zone->setThermalModel(this);
      zone->setRoot(get_Owner());
    }
    return h;
  }
  if (tag == "SIMULATION"sv) return readSimulation(event, get_Owner());
  if (tag == "PARAMETER"sv) return assumptions_ ? assumptions_->readParameter(event) : &zel::gNullHandler;
  if (tag == "GLOBALUSECASE"sv) {
    zel::CXmlHandler* h = ReadOwnedPart(useCase_, event);
    if (useCase_) useCase_->setRoot(get_Owner());
    return h;
  }
  if (tag == "GLOBALDESIGNCRITERIA"sv) {
    zel::CXmlHandler* h = ReadOwnedPart(load_, event);
    if (load_) load_->setRoot(get_Owner());
    return h;
  }
  if (tag == "GLOBALGEOMETRICCRITERIA"sv) {
    zel::CXmlHandler* h = ReadOwnedPart(geometric_, event);
    if (geometric_) {
      geometric_->set_Owner(get_Owner());
      geometric_->setCalcParent(this);
    }
    return h;
  }
  // The ends are looked up among the zones read so far, so THERMALZONE elements must come earlier
  // in the file. streamElement keeps that order by writing zones before connections.
  if (tag == "THERMALZONECONNECTION"sv) {
    CThermalZone* from = zoneWithId(getAttribute("FROM", event));
    CThermalZone* to = zoneWithId(getAttribute("TO", event));
    if (from == nullptr || to == nullptr || !connections_) {
      SendLog(kLevelError, "CThermalModel::startElement - one or more zones for THERMALZONECONNECTION not found.");
      return &zel::gNullHandler;
    }
    com::ComObject<CThermalZoneConnection>* c = nullptr;
    {
      // The inner block ends the life of fromElement right after the creation, so it covers this
      // one object; the id is then taken from the element.
      CIdFromElement fromElement;
      if (FAILED(CreateHeld(&c))) return &zel::gNullHandler;
    }
    c->readIdAttribute(event);
    appendConnection(c, from, to);
    return c;
  }
  return CThermalModelImpl::startElement(event);
}

bool CThermalModel::streamElement(std::ostream& out, const std::string& tag, int depth) {
  // The chain stops at the first write that fails and returns false. A part that is absent counts
  // as written, so it leaves no element behind.
  return WriteObjectElement(out, tag, depth, *this, [&] {
    const int d = depth + 1;
    return CThermalModelImpl::streamElement(out, tag, depth) &&
           (!assumptions_ || assumptions_->streamParameters(out, "PARAMETER", d)) &&
           (!useCase_ || useCase_->streamElement(out, "GLOBALUSECASE", d)) &&
           (!load_ || load_->streamElement(out, "GLOBALDESIGNCRITERIA", d)) &&
           // Read by every version; written so that the criteria survive.
           (!geometric_ || geometric_->streamElement(out, "GLOBALGEOMETRICCRITERIA", d)) &&
           (!zones_ || StreamItems(*zones_, out, "THERMALZONE", d)) &&
           (!connections_ || StreamItems(*connections_, out, "THERMALZONECONNECTION", d)) &&
           streamSimulations(out, d);
  });
}

zel::CXmlHandler* ReadBuildingThermalModel(CRootImpl* building, CThermalModelCollection& list,
                                           const zel::StartElementEvent& event) {
  zel::CXmlHandler* h = ReadNewChild<CThermalModel>(building, event, list);
  // The owner is set before the model's child elements arrive, since startElement passes
  // get_Owner() on to the zones and criteria it reads.
  if (auto* model = dynamic_cast<CThermalModel*>(h)) model->setRoot(building);
  return h;
}

// ------------------------------------------------------------ copies
CThermalModel* CThermalModel::clone(const CThermalModel& source, CRootImpl* owner) {
  // Copies the model's values and its three single criteria parts; assumptions, zones and
  // connections are left to copyContent. setRoot comes last so that it reaches the adopted use
  // case and load criteria.
  return NewHeldWith<CThermalModel>([&](CThermalModel& copy) {
    copy.copyFrom(source);
    if (source.useCase_) copy.useCase_.Adopt(CThermalZoneUseCase::clone(*source.useCase_, owner));
    if (source.load_) copy.load_.Adopt(CLoadDesignCriteria::clone(*source.load_, owner));
    if (source.geometric_) copy.adoptGeometric(CGeometricCriteria::clone(*source.geometric_, owner));
    copy.setRoot(owner);
    return true;
  });
}

// Runs on the copy and needs its owner set. spaceOf decides which space stands in the copied zone
// for each source space, and a null answer leaves that space out: Clone returns the same space,
// while cloneFor lets its caller supply counterparts. Items that cannot be cloned are skipped and
// the rest is still copied.
void CThermalModel::copyContent(const CThermalModel& source, const std::function<CSpaceImpl*(CSpaceImpl*)>& spaceOf) {
  CRootImpl* owner = get_Owner();
  if (source.assumptions_ && assumptions_)
    for (CParameterImpl* p : source.assumptions_->items())
      if (CParameter* c = CParameter::clone(*p)) assumptions_->append(c);
  // Keyed by the source zone's id, because the source connections name their ends by those ids.
  // Zones therefore have to be copied before connections.
  std::unordered_map<std::string, CThermalZone*> zoneMap;
  if (source.zones_ && zones_)
    for (CThermalZoneImpl* z : source.zones_->items()) {
      auto* zone = dynamic_cast<CThermalZone*>(z);
      CThermalZone* c = zone ? CThermalZone::clone(*zone, owner) : nullptr;
      if (c == nullptr) continue;
      appendZone(c);
      if (zone->spaces() && c->spaces())
        for (CSpaceImpl* s : zone->spaces()->items())
          if (CSpaceImpl* mapped = spaceOf(s)) c->spaces()->push_back(mapped);
      zoneMap[zone->get_GlobalId().get()] = c;
    }
  if (source.connections_ && connections_)
    for (CThermalZoneConnectionImpl* ci : source.connections_->items()) {
      auto* conn = dynamic_cast<CThermalZoneConnection*>(ci);
      CThermalZoneConnection* c = conn ? CThermalZoneConnection::clone(*conn, owner) : nullptr;
      if (c == nullptr) continue;
      // An end whose zone was not copied becomes null, and the connection is still added.
      auto from = zoneMap.find(ci->fromId());
      auto to = zoneMap.find(ci->toId());
      appendConnection(c, from == zoneMap.end() ? nullptr : from->second, to == zoneMap.end() ? nullptr : to->second);
    }
}

// Unlike Clone, this keeps the name that clone gave the copy, fires no event and puts the copy in
// no list; that is left to the caller. Null means that no copy could be made.
CThermalModel* CThermalModel::cloneFor(const CThermalModel& source, CRootImpl* building,
                                       const std::function<CSpaceImpl*(CSpaceImpl*)>& spaceOf) {
  CThermalModel* copy = clone(source, building);
  if (copy != nullptr) copy->copyContent(source, spaceOf);
  return copy;
}

HRESULT CThermalModel::Clone(IZelThermalModel** newVal) {
  return Guard("Clone", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    CRootImpl* owner = get_Owner();
    auto* building = dynamic_cast<CBuilding*>(owner);
    CThermalModel* copy = clone(*this, owner);
    if (copy == nullptr) return E_POINTER;
    // A model named Haus gives a copy named Kopie von Haus. This replaces the name before the copy
    // is listed and announced.
    copy->set_Name(std::string(kCopyPrefix) + get_Name().get());
    // The same spaces in the copied zones.
    copy->copyContent(*this, [](CSpaceImpl* s) { return s; });
    if (building != nullptr && building->thermalModels() != nullptr) building->thermalModels()->push_back(copy);
    if (building != nullptr) building->Fire_OnCloneThermalModel(building, static_cast<IZelThermalModel*>(copy));
    // The caller's reference must be taken before the Release below, which could otherwise drop
    // the last one and destroy the copy.
    HRESULT h = HandOut(copy, newVal);
    // Without a building list the copy lives by the caller's reference only.
    if (building == nullptr || building->thermalModels() == nullptr) com::detail::DefaultUnknown(copy)->Release();
    return h;
  });
}

}  // namespace quadrel

// ------------------------------------------------------------ the building's file
namespace quadrel {

// A missing list counts as written. Systems go out ahead of the models, and a failure there stops
// the writing before any model is reached.
bool CBuilding::streamSystemsAndModels(std::ostream& out, int depth) {
  if (systemRelationships() != nullptr && !WriteBuildingSystems(*systemRelationships(), out, depth)) return false;
  return thermalModels() == nullptr || StreamItems(*thermalModels(), out, "THERMALMODEL", depth);
}

// THERMALMODEL is settled here even when there is no model list, so it is not offered to the
// systems as an unknown tag. Null is returned for other tags when the building has no system
// relationships.
zel::CXmlHandler* CBuilding::readSystemOrModel(const std::string& tag, const zel::StartElementEvent& event) {
  if (tag == "THERMALMODEL"sv)
    return thermalModels() ? ReadBuildingThermalModel(this, *thermalModels(), event) : &zel::gNullHandler;
  if (systemRelationships() != nullptr) return ReadBuildingSystem(this, *systemRelationships(), tag, event);
  return nullptr;
}

}  // namespace quadrel
