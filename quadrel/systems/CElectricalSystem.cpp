/*
 * Creates, moves, deletes, reads, writes and copies the devices that stand in a building's spaces,
 * with one template shared by the electrical system and the furniture collection. New devices,
 * read elements and clones all end in place(), which hands the device's single reference to a
 * relationship in the space and lists a plain pointer among the products. Every removal goes
 * through deleteDevice(), which takes both apart again, so space and product list must stay in
 * step. The public COM methods are thin wrappers that name the kind. The rest serves the building
 * and registers a walk over consumers with the site.
 */
#include "CElectricalSystem.h"

#include <cstring>

#include "CAcousticModel.h"
#include "CBuilding.h"
#include "CDevice.h"
#include "CProject.h"
#include "CSpace.h"
#include "Devices.h"
#include "Site.h"
#include "com/ComPtr.h"

namespace quadrel {

// ------------------------------------------------------------ assumptions
HRESULT CAssumptionList::create(IDispatch* holder) {
  // Nothing is stored when the list cannot be created, so list_ stays the one test for whether the
  // other methods have something to work on.
  if (HRESULT h = list_.Create(); FAILED(h)) return h;
  holder_ = holder;
  list_->set_Owner(holder);
  return S_OK;
}

// The entries are released while the list object still exists, then the list itself goes. A second
// call finds list_ empty and does nothing, and add() afterwards answers E_POINTER.
void CAssumptionList::release() {
  if (list_) list_->releaseAll();
  list_.reset();
}

HRESULT CAssumptionList::add(BSTR Name, IZelParameter** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (!list_) return E_POINTER;
  HRESULT h = S_OK;
  CParameter* p = list_->newParameter(com::BstrToUtf8(Name), holder_, &h);
  // newParameter may return null without setting a failure code. S_OK must not go back with no
  // object, so that case becomes E_OUTOFMEMORY.
  if (p == nullptr) return FAILED(h) ? h : E_OUTOFMEMORY;
  return HandOut(p, pVal);
}

bool CAssumptionList::copyFrom(const CAssumptionList& source) {
  // With a list missing on either side nothing is copied. That counts as success only when the
  // source has none; a source list with no list here to receive it is a failure.
  if (!list_ || !source.list_) return !source.list_;
  for (std::size_t i = 0; i < source.list_->size(); ++i) {
    CParameter* copy = CParameter::clone(*(*source.list_)[i]);
    // Copies appended before the failure stay in this list. The caller gives up the whole new
    // system then, so nothing is rolled back here.
    if (copy == nullptr) return false;
    list_->append(copy);
  }
  return true;
}

// ------------------------------------------------------------ the device kinds
namespace {

// Calls f with the device as its class when it is one of the five space
// device kinds; false for anything else.
template <class F>
bool VisitSpaceDevice(CRootImpl* product, F&& f) {
  // The comma operator drops what f returns: the true only says that a kind matched. Callers that
  // need a result carry it out through a captured variable such as ok.
  if (auto* d = dynamic_cast<CElectricalFixture*>(product)) return f(*d), true;
  if (auto* d = dynamic_cast<CElectricalAppliance*>(product)) return f(*d), true;
  if (auto* d = dynamic_cast<CLightFixture*>(product)) return f(*d), true;
  if (auto* d = dynamic_cast<CMeter*>(product)) return f(*d), true;
  if (auto* d = dynamic_cast<CFurniture*>(product)) return f(*d), true;
  return false;
}

// The tag comes from the class itself when it declares kTag, otherwise from its SpaceDeviceRow
// entry. A kind with neither does not compile.
template <class D>
const char* TagOf() {
  if constexpr (requires { D::kTag; })
    return D::kTag;
  else
    return SpaceDeviceRow<D>::kTag;
}

// An owner that is null or no CBuilding counts as not ignoring the inventory, so its devices are
// read.
bool IgnoresInventory(CRootImpl* building) {
  auto* b = dynamic_cast<CBuilding*>(building);
  return b != nullptr && (b->openFlags() & OPEN_PARAM_IGNOREINVENTORY) != 0;
}

}  // namespace

// ------------------------------------------------------------ template
template <class Derived, class Coclass, class Itf, class Proxy>
void CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::FinalRelease() {
  // The devices go with the system (no event: the system is ending).
  // A product that is no device of the system's kinds stays in the list,
  // whose release gives back its reference.
  for (std::size_t n = this->products().size(); n > 0; --n)
    deleteDevice(this->products()[n - 1]->get_GlobalId().get(), false);
  // The base release comes last because deleteDevice above still needs the product list and the
  // private space. The loop runs from the end so that removing entry n - 1 does not shift the
  // entries still to be visited.
  CSystem<Derived, Coclass, Itf, true>::FinalRelease();
}

// *pVal stays null until the list is complete, so a failure on the way hands out nothing.
template <class Derived, class Coclass, class Itf, class Proxy>
HRESULT CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::handOutProducts(IZelProductCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  com::ComObject<CProductCollection>* list = nullptr;
  if (HRESULT h = CreateHeld(&list); FAILED(h)) return h;
  CCollectionImpl<CProductImpl*> products;
  for (CRootImpl* p : this->products().items())
    if (auto* product = dynamic_cast<CProductImpl*>(p)) products.push_back(product);
  // The cast above has already dropped entries that are no CProductImpl. The predicate tests for
  // an IUnknown, since a COM client can be given nothing else.
  list->holdFiltered(products, [](CProductImpl* p) { return p->unknown() != nullptr; });
  *pVal = list;
  return S_OK;
}

// The result can be null only for a space that was given and not found, or when there is no
// private space. newDevice reports that as an error, while moveOfKind logs it and still returns
// S_OK.
template <class Derived, class Coclass, class Itf, class Proxy>
CRootImpl* CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::targetSpace(IZelSpace* Space) {
  if (Space == nullptr) return this->privateSpace();
  return BuildingSpace(this->get_Owner(), Space);
}

bool MoveDeviceRelationship(CElementImpl& device, CSpace& from, CSpace& to) {
  CElementRelationshipImpl* r = from.relationshipOf(device.get_GlobalId().get());
  // Both lists are checked before either is touched, which is what keeps a failed move without
  // effect.
  if (r == nullptr || !to.relationships()) return false;
  // Removing only unlinks the relationship; its reference travels with it to the other list. The
  // removal must precede the push_back: when from and to are the same space, a list A, B, C
  // becomes B, C, A on moving A, with no second entry.
  from.relationships()->remove(r);
  r->set_SpatialElement(&to);
  to.relationships()->push_back(r);
  device.set_Space(&to);
  return true;
}

// Takes over the caller's reference in every case. On success the relationship owns it; on failure
// it is released here, so the caller must not touch or release the device after false.
template <class Derived, class Coclass, class Itf, class Proxy>
bool CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::place(CElementImpl* device, CRootImpl* space) {
  auto* s = dynamic_cast<CSpace*>(space);
  if (s == nullptr || FAILED(s->relate(device))) {
    device->unknown()->Release();
    return false;
  }
  device->set_Space(space);
  // The product list takes no reference of its own. An entry is valid only as long as the
  // relationship in the space lives, which is why deleteDevice removes it from here before
  // releasing that relationship.
  this->products().push_back(device);
  return true;
}

template <class Derived, class Coclass, class Itf, class Proxy>
template <class D, class DItf>
HRESULT CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::newDevice(const char* method, BSTR Name, IZelSpace* Space,
                                                                    bool defaultSpaceOnly, DItf** pVal) {
  return this->Guard(method, [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // With defaultSpaceOnly the Space argument is not looked at. Otherwise a null Space means the
    // private space and an unknown one gives null.
    CRootImpl* space = defaultSpaceOnly ? this->privateSpace() : targetSpace(Space);
    // No device is created without a space, so the one null check below covers both a missing
    // space and a failed creation.
    com::ComObject<D>* device = space ? NewHeld<D>() : nullptr;
    if (device == nullptr) return this->ReportReversed(method, "Invalid space pointer");
    device->set_Name(com::BstrToUtf8(Name));
    device->set_Parent(this->get_Owner());
    // The requires test leaves the call out for a device class that has no setSystem, so one body
    // serves all kinds.
    if constexpr (requires(D& d) { d.setSystem(nullptr); }) device->setSystem(this);
    CElementImpl* element = device;
    if (!place(element, space))
      return this->ReportApart(method, "error creating SpatialElementElementRelationship",
                               "error creating SpatialElementElementRelationship");
    // From here the relationship owns the reference that NewHeld returned, and unknown is only
    // borrowed.
    IUnknown* unknown = element->unknown();
    derived().fireNew(unknown);
    this->markModified(2);
    // QueryInterface adds the reference the caller receives. Returning the device pointer directly
    // would give away the one the relationship holds.
    return unknown->QueryInterface(DItf::iid, reinterpret_cast<void**>(pVal));
  });
}

// All lookups come first and each may end the call with false; only when product, space and
// relationship are known does anything change. The caller marks the building as modified, since
// closing a system and deleting a space share this path with the Delete methods.
template <class Derived, class Coclass, class Itf, class Proxy>
bool CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::deleteDevice(std::string_view id, bool fire) {
  auto* device = dynamic_cast<CElementImpl*>(this->products().withGlobalId(id));
  if (device == nullptr) return false;
  CRootImpl* current = device->get_Space();
  // The space is looked up again by its id among the building's spaces. The private space is not
  // listed there, so a device standing in it gets null here and falls through to privateSpace() on
  // the next line.
  CRootImpl* space = current ? BuildingSpaceWithId(this->get_Owner(), current->get_GlobalId().get()) : nullptr;
  if (space == nullptr) space = this->privateSpace();
  auto* s = dynamic_cast<CSpace*>(space);
  // This is the last use of id. Nothing has been removed yet, so the view may still refer to text
  // belonging to the device.
  CElementRelationshipImpl* r = s ? s->relationshipOf(id) : nullptr;
  if (r == nullptr) return false;
  this->products().remove(device);
  // No result set names it any more.
  ClearResultSetUnits(this->get_Owner(), device);
  // The device lives on until the event has been told.
  com::ComPtr<IUnknown> keep(device->unknown());
  s->relationships()->remove(r);
  if (fire) derived().fireDelete(keep.get());
  // Releasing the relationship gives back the reference it held on the device. The one in keep
  // lasts until the function returns, so listeners were told about a living object that was
  // already out of both lists.
  ReleaseItem<CSpatialElementElementRelationship>(r);
  return true;
}

template <class Derived, class Coclass, class Itf, class Proxy>
bool CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::deleteDevicesOfSpace(std::string_view spaceId) {
  for (std::size_t n = this->products().size(); n > 0; --n) {
    // deleteDevice fires an event, and a listener may delete further products. With five products,
    // deleting the fifth leaves four; if the listener removes two more, n = 4 and n = 3 lie past
    // the end and are skipped, and the walk resumes at n = 2.
    if (n > this->products().size()) continue;
    auto* device = dynamic_cast<CElementImpl*>(this->products()[n - 1]);
    CRootImpl* space = device ? device->get_Space() : nullptr;
    // Products that are no elements, or that stand in no space, are passed over and do not count
    // as failures.
    if (space == nullptr || space->get_GlobalId().get() != spaceId) continue;
    // Devices deleted before a failure stay deleted; the ones at lower positions are left where
    // they are.
    if (!deleteDevice(device->get_GlobalId().get())) return false;
  }
  return true;
}

// The id alone does not decide: the element kind must match the text exactly. Asking for a "Meter"
// with the id of a light fixture gives null, as does a product without a kind name.
template <class Derived, class Coclass, class Itf, class Proxy>
CElementImpl* CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::productOfKind(const char* kind, std::string_view id) {
  auto* device = dynamic_cast<CElementImpl*>(this->products().withGlobalId(id));
  const char* its = device ? device->elementKind() : nullptr;
  return its != nullptr && std::strcmp(its, kind) == 0 ? device : nullptr;
}

template <class Derived, class Coclass, class Itf, class Proxy>
HRESULT CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::deleteOfKind(const char* kind, const std::string& id,
                                                                       VARIANT* IsDeleted) {
  // The kind is checked before deleteDevice runs, so a mismatch removes nothing. A device that is
  // not found is no COM error: the method returns S_OK and IsDeleted tells the outcome.
  const bool deleted = productOfKind(kind, id) != nullptr && deleteDevice(id);
  if (deleted) this->markModified(2);
  SetBool(IsDeleted, deleted);
  return S_OK;
}

template <class Derived, class Coclass, class Itf, class Proxy>
HRESULT CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::moveOfKind(const char* method, const char* kind,
                                                                     const std::string& id, IZelSpace* ToSpace,
                                                                     VARIANT* IsMoved) {
  // The answer starts as false, so each early return below reports S_OK with nothing moved.
  SetBool(IsMoved, false);
  CRootImpl* target = targetSpace(ToSpace);
  CElementImpl* device = productOfKind(kind, id);
  auto* from = device ? dynamic_cast<CSpace*>(device->get_Space()) : nullptr;
  // This covers an unknown id, a device of another kind and a device without a space; all three
  // give the same log line.
  if (from == nullptr) {
    this->LogLine(kLevelError, method, "old space not found");
    return S_OK;
  }
  auto* to = dynamic_cast<CSpace*>(target);
  if (to == nullptr) {
    this->LogLine(kLevelError, method, "new space not found");
    return S_OK;
  }
  // A device its old space does not relate leaves everything unchanged and goes unlogged; only
  // IsMoved shows it.
  if (!MoveDeviceRelationship(*device, *from, *to)) return S_OK;
  derived().fireMove(device->unknown(), from, to);
  this->markModified(2);
  SetBool(IsMoved, true);
  return S_OK;
}

template <class Derived, class Coclass, class Itf, class Proxy>
template <class D>
zel::CXmlHandler* CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::readDevice(const zel::StartElementEvent& event) {
  constexpr bool kMeter = std::is_same_v<D, CMeter>;
  CRootImpl* building = this->get_Owner();
  // Meters are read even when the inventory is ignored. For the other kinds the null handler takes
  // the element, so its content creates nothing.
  if (!kMeter && IgnoresInventory(building)) return &zel::gNullHandler;
  CRootImpl* space = this->privateSpace();
  // A REFERENCE decides the space for every kind but the meter, which goes to the private space. A
  // missing reference also means the private space, while one that names no known space gives null
  // and the element is left out below.
  if constexpr (!kMeter) {
    const std::string reference = CRootImpl::referenceOf(event);
    if (!reference.empty()) space = BuildingSpaceWithId(building, reference);
  }
  if (space == nullptr) {
    this->LogLine(kLevelError, "startElement", "no space for element");
    return &zel::gNullHandler;
  }
  com::ComObject<D>* device = nullptr;
  {
    // The inner block ends fromElement right after the creation, so it is in effect for this one
    // object only and not for whatever is created while the device's content is read.
    CIdFromElement fromElement;
    if (FAILED(CreateHeld(&device))) return &zel::gNullHandler;
  }
  device->readIdAttribute(event);
  device->set_Parent(building);
  if constexpr (!kMeter) device->setSystem(this);
  // place() has already released the device when it returns false, so there is nothing to clean up
  // here.
  if (!place(static_cast<D*>(device), space)) return &zel::gNullHandler;
  // The device is itself the handler for its element's content. The pointer is borrowed; the
  // relationship owns the object.
  return device;
}

template <class Derived, class Coclass, class Itf, class Proxy>
zel::CXmlHandler* CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = this->getString(event);
  // The branch is chosen at compile time because CFurnitureCollection has neither assumptions nor
  // simulations and would not compile the first half. A device tag of the other system is
  // therefore not recognised here and goes to the base class.
  if constexpr (std::is_same_v<Derived, CElectricalSystem>) {
    if (tag == "PARAMETER"sv) return derived().assumptions().read(event);
    if (tag == "SIMULATION"sv) return derived().readSimulation(event, this->get_Owner());
    if (tag == TagOf<CElectricalFixture>()) return readDevice<CElectricalFixture>(event);
    if (tag == TagOf<CElectricalAppliance>()) return readDevice<CElectricalAppliance>(event);
    if (tag == TagOf<CLightFixture>()) return readDevice<CLightFixture>(event);
    if (tag == TagOf<CMeter>()) return readDevice<CMeter>(event);
  } else {
    if (tag == TagOf<CFurniture>()) return readDevice<CFurniture>(event);
  }
  return CSystemImpl::startElement(event);
}

// The order is fixed: base values, assumptions, devices in product order, then simulations. The
// first part that fails ends the writing with false.
template <class Derived, class Coclass, class Itf, class Proxy>
bool CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::streamElement(std::ostream& out, const std::string& tag,
                                                                      int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CSystemImpl::streamElement(out, tag, depth)) return false;
    if constexpr (std::is_same_v<Derived, CElectricalSystem>)
      if (!derived().assumptions().write(out, depth + 1)) return false;
    for (CRootImpl* product : this->products().items()) {
      bool ok = true;
      VisitSpaceDevice(product, [&](auto& device) {
        using D = std::remove_reference_t<decltype(device)>;
        constexpr bool kFurniture = std::is_same_v<D, CFurniture>;
        // Each system writes only its own kinds: the two sides agree for furniture in the
        // furniture collection and for any other kind in the electrical system. In a mismatch ok
        // stays true, so the product is skipped without failing the write.
        if (kFurniture == std::is_same_v<Derived, CFurnitureCollection>)
          ok = device.streamElement(out, TagOf<D>(), depth + 1);
      });
      if (!ok) return false;
    }
    if constexpr (std::is_same_v<Derived, CElectricalSystem>) return derived().streamSimulations(out, depth + 1);
    return true;
  });
}

// Each twin starts with one reference held here, which place() passes on to the copied space.
// Returning false from the lambda abandons the whole copy, so no partly filled system is handed
// out.
template <class Derived, class Coclass, class Itf, class Proxy>
Derived* CSpaceDeviceSystem<Derived, Coclass, Itf, Proxy>::clone(const Derived& source, CRootImpl* building,
                                                                 const SystemCopyMaps& maps) {
  return NewHeldWith<Derived>([&](Derived& copy) {
    copy.copyFrom(source);
    copy.setBuilding(building);
    if constexpr (std::is_same_v<Derived, CElectricalSystem>)
      if (!copy.assumptions().copyFrom(source.assumptions())) return false;
    for (CRootImpl* product : const_cast<Derived&>(source).products().items()) {
      bool ok = true;
      VisitSpaceDevice(product, [&](auto& device) {
        using D = std::remove_reference_t<decltype(device)>;
        D* twin = D::clone(device, building);
        if (twin == nullptr) {
          ok = false;
          return;
        }
        if constexpr (requires(D& d) { d.setSystem(nullptr); }) twin->setSystem(&copy);
        // Only kinds that keep relationships take part. Each energy source is translated through
        // maps; without a map function or a source the copied relationship gets null instead of
        // pointing back into the source site.
        if constexpr (requires(D& d) { d.relationships(); }) {
          ok = twin->copyRelationships(device, building, [&](CEnergySourceImpl* s) {
            return maps.energySource && s ? maps.energySource(s) : nullptr;
          });
        }
        CRootImpl* sourceSpace = BuildingSpaceOfDevice(device);
        CRootImpl* space = sourceSpace && maps.space ? maps.space(sourceSpace) : nullptr;
        // The twin is in no list yet, so this is the only place that can release it after a failed
        // relationship copy. Once place() has been called it does that itself, and releasing here
        // too would be one too many.
        if (!ok) {
          twin->unknown()->Release();
          return;
        }
        // A space without a counterpart in maps sends the twin to the copy's own private space, so
        // the device is kept.
        ok = copy.place(twin, space ? space : copy.privateSpace());
      });
      if (!ok) return false;
    }
    return true;
  });
}

// ------------------------------------------------------------ electrical system
HRESULT CElectricalSystem::FinalConstruct() {
  if (HRESULT h = CSystem::FinalConstruct(); FAILED(h)) return h;
  if (HRESULT h = createSimulations(); FAILED(h)) return h;
  // The cast picks one interface as the IDispatch given to the assumptions as their holder.
  return assumptions_.create(static_cast<IZelElectricalSystem*>(this));
}

void CElectricalSystem::FinalRelease() {
  // The simulations go while the devices their result sets refer to still exist; the next call
  // deletes those devices.
  releaseSimulations();
  CSpaceDeviceSystem::FinalRelease();
  assumptions_.release();
}

HRESULT CElectricalSystem::NewElectricalFixture(BSTR Name, IZelSpace* Space, IZelElectricalFixture** pVal) {
  return newDevice<CElectricalFixture>("NewElectricalFixture", Name, Space, false, pVal);
}
HRESULT CElectricalSystem::NewElectricalAppliance(BSTR Name, IZelSpace* Space, IZelElectricalAppliance** pVal) {
  return newDevice<CElectricalAppliance>("NewElectricalAppliance", Name, Space, false, pVal);
}
HRESULT CElectricalSystem::NewLightFixture(BSTR Name, IZelSpace* Space, IZelLightFixture** pVal) {
  return newDevice<CLightFixture>("NewLightFixture", Name, Space, false, pVal);
}
// There is no space argument: the true sends each new meter to the private space, where readDevice
// puts meters too.
HRESULT CElectricalSystem::NewMeter(BSTR Name, IZelMeter** pVal) {
  return newDevice<CMeter>("NewMeter", Name, nullptr, true, pVal);
}
// The kind text must equal what the device's elementKind() returns, or nothing is found. Guard is
// applied here because deleteDeviceOf has none, whereas moveDevice brings its own.
HRESULT CElectricalSystem::DeleteElectricalFixture(IZelElectricalFixture* p, VARIANT* IsDeleted) {
  return Guard("DeleteElectricalFixture", [&] { return deleteDeviceOf("ElectricalFixture", p, IsDeleted); });
}
HRESULT CElectricalSystem::DeleteElectricalAppliance(IZelElectricalAppliance* p, VARIANT* IsDeleted) {
  return Guard("DeleteElectricalAppliance", [&] { return deleteDeviceOf("ElectricalAppliance", p, IsDeleted); });
}
HRESULT CElectricalSystem::DeleteLightFixture(IZelLightFixture* p, VARIANT* IsDeleted) {
  return Guard("DeleteLightFixture", [&] { return deleteDeviceOf("LightFixture", p, IsDeleted); });
}
HRESULT CElectricalSystem::DeleteMeter(IZelMeter* p, VARIANT* IsDeleted) {
  return Guard("DeleteMeter", [&] { return deleteDeviceOf("Meter", p, IsDeleted); });
}
HRESULT CElectricalSystem::MoveLightFixture(IZelLightFixture* p, IZelSpace* ToSpace, VARIANT* IsMoved) {
  return moveDevice("MoveLightFixture", "LightFixture", p, ToSpace, IsMoved);
}
HRESULT CElectricalSystem::MoveElectricalFixture(IZelElectricalFixture* p, IZelSpace* ToSpace, VARIANT* IsMoved) {
  Trace("MoveElectricalFixture");
  return moveDevice("MoveElectricalFixture", "ElectricalFixture", p, ToSpace, IsMoved);
}

// ------------------------------------------------------------ simulations
CSimulatingUnitImpl* CElectricalSystem::findSimulatingUnit(std::string_view id) {
  // An unknown id and a product that cannot be simulated both give null.
  return dynamic_cast<CSimulatingUnitImpl*>(products().withGlobalId(id));
}

// The casts are unchecked, so the caller must pass an object that fits the event: a simulation for
// the first two, a result set for the other two.
void CElectricalSystem::fireSimulationEvent(SimulationEvent event, IDispatch* object) {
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

HRESULT CElectricalSystem::NewSimulationResultSet(BSTR Name, IZelSimulation* Simulation, IUnknown* SimulatingUnit,
                                                 IZelSimulationResultSet** newVal) {
  return Guard("NewSimulationResultSet", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    CSimulation* simulation = simulationOf(Simulation);
    if (simulation == nullptr) return ReportFailure("NewSimulationResultSet", "unknown simulation pointer!");
    if (SimulatingUnit == nullptr) return ReportFailure("NewSimulationResultSet", "invalid simulating unit pointer!");
    // The unit's GlobalId through the first of the four kinds it answers.
    std::string id;
    // The tests stop at the first interface that answers, leaving its GlobalId in id.
    const bool known = (IdThrough<IZelLightFixture>(SimulatingUnit, id) ||
                        IdThrough<IZelElectricalFixture>(SimulatingUnit, id) ||
                        IdThrough<IZelElectricalAppliance>(SimulatingUnit, id) || IdThrough<IZelMeter>(SimulatingUnit, id));
    if (!known) return ReportFailure("NewSimulationResultSet", "unknown simulating unit!");
    // Answering one of the interfaces is not enough. The unit must be among this system's own
    // products, so a fixture belonging to another electrical system is refused below.
    CSimulatingUnitImpl* unit = findSimulatingUnit(id);
    if (unit == nullptr) return ReportFailure("NewSimulationResultSet", "simulating unit not in product list!");
    return newSimulationResultSet(Name, simulation, unit, newVal);
  });
}

HRESULT CElectricalSystem::NewSimplifiedAssumption(BSTR Name, IZelParameter** pVal) {
  return Guard("NewSimplifiedAssumption", [&] { return assumptions_.add(Name, pVal); });
}
HRESULT CElectricalSystem::DeleteSimplifiedAssumption(IZelParameter* pParameter, VARIANT* IsDeleted) {
  return Guard("DeleteSimplifiedAssumption",
               [&] { return assumptions_.remove<CElectricalSystem>(pParameter, IsDeleted); });
}

// ------------------------------------------------------------ furniture collection
HRESULT CFurnitureCollection::NewFurniture(BSTR Name, IZelSpace* pSpace, IZelFurniture** pVal) {
  return newDevice<CFurniture>("NewFurniture", Name, pSpace, false, pVal);
}
HRESULT CFurnitureCollection::DeleteFurniture(IZelFurniture* p, VARIANT* IsDeleted) {
  return Guard("DeleteFurniture", [&] { return deleteDeviceOf("Furniture", p, IsDeleted); });
}
HRESULT CFurnitureCollection::MoveFurniture(IZelFurniture* p, IZelSpace* pToSpace, VARIANT* IsMoved) {
  return moveDevice("MoveFurniture", "Furniture", p, pToSpace, IsMoved);
}

// The template's bodies stand in this source file, so other translation units link against these
// two instantiations. A further system built on the template needs its own line here. newDevice
// and readDevice are member templates and are instantiated by the calls above instead.
template class CSpaceDeviceSystem<CElectricalSystem, ZelElectricalSystem, IZelElectricalSystem,
                                  CProxy__IZelElectricalSystemEvents>;
template class CSpaceDeviceSystem<CFurnitureCollection, ZelFurnitureCollection, IZelFurnitureCollection,
                                  CProxy__IZelFurnitureCollectionEvents>;

// ------------------------------------------------------------ the building's side
void RemoveSpaceFromSystems(CBuilding& building, CRootImpl* space) {
  const std::string id = space->get_GlobalId().get();
  if (building.systemRelationships() != nullptr)
    for (CBuildingSystemRelationshipImpl* r : building.systemRelationships()->items()) {
      // The result is not used: a system that stops early does not keep the others, or the
      // acoustic zones, from being handled. Each deletion fires its event.
      if (auto* e = dynamic_cast<CElectricalSystem*>(r->system())) e->deleteDevicesOfSpace(id);
      if (auto* f = dynamic_cast<CFurnitureCollection*>(r->system())) f->deleteFurnitureOfSpace(id);
    }
  RemoveSpaceFromAcousticZones(building.acousticModels(), space);
}

// Null can mean another kind of system or a failed copy; the caller cannot tell them apart from
// the result.
CSystemImpl* CloneSpaceDeviceSystem(CSystemImpl& source, CRootImpl* building, const SystemCopyMaps& maps) {
  if (auto* e = dynamic_cast<CElectricalSystem*>(&source)) return CElectricalSystem::clone(*e, building, maps);
  if (auto* f = dynamic_cast<CFurnitureCollection*>(&source)) return CFurnitureCollection::clone(*f, building, maps);
  return nullptr;
}

// ------------------------------------------------------------ the site's consumers
namespace {

template <class Device>
Consumer ConsumerOf(CRootImpl* product) {
  // For a row without relationships the cast is not even compiled, and the function answers with
  // no class.
  if constexpr (DeviceRow<Device>::kRelationships)
    if (auto* d = dynamic_cast<Device*>(product)) return {DeviceRow<Device>::kClassName, d->relationships()};
  return {nullptr, nullptr};
}

template <class Device>
Consumer SpaceConsumerOf(CRootImpl* product) {
  if (auto* d = dynamic_cast<Device*>(product)) return {Device::kClassName, d->relationships()};
  return {nullptr, nullptr};
}

// A product as a consumer: its exact class and its relationships; no class
// for a product that keeps none.
Consumer AsConsumer(CRootImpl* product) {
  Consumer c{nullptr, nullptr};
// Each row of the included list becomes one test. Once a class is set the later ones are skipped,
// so with related classes the first match in row order wins.
#define QUADREL_DEVICE(Class, ...) \
  if (c.exactClass == nullptr) c = ConsumerOf<Class>(product);
#include "DeviceKinds.def"
#undef QUADREL_DEVICE
  // CFurniture is not in this list, so furniture comes out without a class and ForEachConsumer
  // leaves it out.
  for (auto of : {&SpaceConsumerOf<CElectricalFixture>, &SpaceConsumerOf<CLightFixture>,
                  &SpaceConsumerOf<CElectricalAppliance>, &SpaceConsumerOf<CMeter>})
    if (c.exactClass == nullptr) c = of(product);
  return c;
}

// Every product of every system of the building, in the order of the
// system relationships.
void ForEachConsumer(CRootImpl* building, const std::function<void(const Consumer&)>& visit) {
  auto* b = dynamic_cast<CBuilding*>(building);
  // An owner that is no building, or one without system relationships, gives no visits and no
  // error.
  if (b == nullptr || b->systemRelationships() == nullptr) return;
  for (CBuildingSystemRelationshipImpl* r : b->systemRelationships()->items()) {
    CSystemImpl* system = r->systemOfKind();
    if (system == nullptr) continue;
    for (CRootImpl* product : system->products().items())
      if (Consumer c = AsConsumer(product); c.exactClass != nullptr) visit(c);
  }
}

// The comma expression stores the function pointer while this translation unit's statics are
// initialised; the bool exists only to give that assignment a place to run. ForEachConsumer has no
// external linkage, so CSite reaches it through this pointer.
const bool kConsumersRegistered = (CSite::s_forEachConsumer = &ForEachConsumer, true);

}  // namespace

}  // namespace quadrel
