/*
 * Builds, reads, writes and searches a building's systems through one table of kinds. A system is
 * created with one reference, which its relationship takes over and gives back when it ends. Text
 * written under a kind's tag is read back by matching that same tag, while lookups go by the kind
 * name the system itself reports. A system of no kind is passed over when writing and when a space
 * is deleted.
 */
#include "CSystems.h"

#include <array>
#include <cstring>

#include "CBuilding.h"
#include "CHeatingSystem.h"
#include "CSpace.h"
#include "CWaterSystem.h"

namespace quadrel {

void CSystemImpl::releaseProducts() {
  for (CRootImpl* product : products_.takeAll())
    if (auto* element = dynamic_cast<CElementImpl*>(product)) element->unknown()->Release();
}

namespace {

template <class T>
HRESULT CreateSystem(CSystemImpl** system) {
  // The typed pointer is needed first, since the conversion to CSystemImpl may shift the address.
  // On failure *system stays untouched, so callers set it to null beforehand.
  com::ComObject<T>* p = nullptr;
  if (HRESULT h = CreateHeld(&p); FAILED(h)) return h;
  *system = p;
  return S_OK;
}

}  // namespace

std::span<const SystemKind> SystemKinds() {
  // Static, because the span and the pointers SystemKindNamed returns refer into it after the
  // call. A row's name must equal the systemKind() of its class, or WriteBuildingSystems and
  // GetSystemAs pass that system over.
  static const std::array<SystemKind, 4> kinds = {{
      {"HeatingSystem", &CreateSystem<CHeatingSystem>, &IZelHeatingSystem::iid, 8, 9, "HEATINGSYSTEM"},
      {"WaterSystem", &CreateSystem<CWaterSystem>, &IZelWaterSystem::iid, 11, 12, "WATERSYSTEM"},
      {"ElectricalSystem", &CreateSystem<CElectricalSystem>, &IZelElectricalSystem::iid, 13, 14, "ELECTRICALSYSTEM"},
      {"FurnitureCollection", &CreateSystem<CFurnitureCollection>, &IZelFurnitureCollection::iid, 15, 16,
       "FURNITURECOLLECTION"},
  }};
  return kinds;
}

const SystemKind* SystemKindNamed(std::string_view name) {
  for (const SystemKind& k : SystemKinds())
    if (name == k.name) return &k;
  return nullptr;
}

zel::CXmlHandler* ReadBuildingSystem(CRootImpl* building, CBuildingSystemRelationshipCollection& list,
                                     const std::string& tag, const zel::StartElementEvent& event) {
  const SystemKind* kind = nullptr;
  for (const SystemKind& k : SystemKinds())
    if (k.tag != nullptr && tag == k.tag) kind = &k;
  if (kind == nullptr) return nullptr;
  com::ComObject<CBuildingSystemRelationship>* relationship = nullptr;
  // A failed creation answers the null handler, as a null result already means that the tag
  // belongs to no kind.
  if (FAILED(CreateHeld(&relationship))) return &zel::gNullHandler;
  CSystemImpl* system = nullptr;
  {
    CIdFromElement fromElement;
    if (FAILED(kind->create(&system))) {
      // The relationship is not in the list yet, so its creation reference has to be given back
      // here.
      relationship->Release();
      return &zel::gNullHandler;
    }
  }
  list.push_back(relationship);
  relationship->set_Owner(building);
  // Hands over the system's creation reference; the relationship then keeps the returned handler
  // alive.
  relationship->adoptSystem(system);
  system->setBuilding(building);
  system->readIdAttribute(event);
  return system;
}

// On failure the elements of earlier systems are already in out.
bool WriteBuildingSystems(const CBuildingSystemRelationshipCollection& list, std::ostream& out, int depth) {
  for (CBuildingSystemRelationshipImpl* r : list) {
    CSystemImpl* system = r->systemOfKind();
    const SystemKind* kind = system != nullptr ? SystemKindNamed(system->systemKind()) : nullptr;
    if (kind != nullptr && kind->tag != nullptr && !system->streamElement(out, kind->tag, depth)) return false;
  }
  return true;
}

void SystemsSpaceDeleted(CBuildingSystemRelationshipCollection& list, CRootImpl* space) {
  for (CBuildingSystemRelationshipImpl* r : list)
    if (CSystemImpl* system = r->systemOfKind()) system->spaceDeleted(space);
}

CRootImpl* NewPrivateSpace() { return NewHeld<CSpace>(); }

// Also called with null, by the FinalRelease of a system without a private space.
void ReleasePrivateSpace(CRootImpl* space) { ReleaseItem<CSpace>(space); }

// ------------------------------------------------------------ relationship
const std::string* CBuildingSystemRelationshipImpl::collectionName() const {
  // Static because its address is returned.
  static const std::string kNone;
  if (CSystemImpl* s = systemOfKind()) return &s->get_Name().get();
  SendLog(kLevelError, "CBuildingSystemRelationship::get_SystemName - unkonwn system pointer!");
  return &kNone;
}

HRESULT CBuildingSystemRelationship::get_System(IUnknown** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  CSystemImpl* s = systemOfKind();
  if (s == nullptr) return ReportFailure("get_System", "unkonwn system pointer!");
  *pVal = s->unknown();
  (*pVal)->AddRef();
  return S_OK;
}

HRESULT CBuildingSystemRelationshipCollection::GetSystemAs(BSTR ElementType,
                                                           IZelBuildingSystemRelationshipCollection** pVal) {
  return Guard("GetSystemAs", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // Made before the kind is known, hence the release on an unknown name. A known kind without
    // systems, say "WaterSystem" in a building with none, succeeds with an empty collection.
    com::ComObject<CBuildingSystemRelationshipCollection>* list = nullptr;
    if (HRESULT h = CreateHeld(&list); FAILED(h)) return h;
    const SystemKind* kind = SystemKindNamed(com::BstrToUtf8(ElementType));
    if (kind == nullptr) {
      list->Release();
      return ReportFailure("GetSystemAs", "unknown element type!");
    }
    for (CBuildingSystemRelationshipImpl* r : *this) {
      const char* k = r->system() ? r->system()->systemKind() : nullptr;
      if (k != nullptr && std::strcmp(k, kind->name) == 0) list->push_back(r);
    }
    *pVal = list;  // the creation's reference goes to the caller
    return S_OK;
  });
}

// Tests system(), not systemOfKind(), so a system of no kind is found too, although get_System
// reports a failure for it.
CBuildingSystemRelationshipImpl* CBuildingSystemRelationshipCollection::withSystemId(std::string_view id) const {
  for (CBuildingSystemRelationshipImpl* r : *this)
    if (r->system() != nullptr && r->system()->get_GlobalId().get() == id) return r;
  return nullptr;
}

HRESULT CBuildingSystemRelationshipCollection::GetWithSystemId(BSTR SystemId, IZelBuildingSystemRelationship** pVal) {
  return Guard("GetWithSystemId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CBuildingSystemRelationshipImpl* r = withSystemId(com::BstrToUtf8(SystemId));
    // An unknown id is no error: the caller gets S_OK and null.
    if (r == nullptr) return S_OK;
    return HandOut(dynamic_cast<CBuildingSystemRelationship*>(r), pVal);
  });
}

// ------------------------------------------------------------ models
CModelZoneImpl* CModelImpl::newZone(std::string_view name) {
  // Zones are held by pointer, so the returned address and those in connections stay valid when
  // the vector grows.
  zones_.push_back(std::make_unique<CModelZoneImpl>());
  zones_.back()->set_Name(name);
  zones_.back()->set_Owner(this);
  return zones_.back().get();
}

}  // namespace quadrel
