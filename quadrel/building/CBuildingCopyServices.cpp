// The service systems, their inventory and the simulation models in the
// building's copies: the deep copy's systems and models (CopyServices) and
// the inventory of CloneSpace. The system, device and model kinds are named
// here only, each row calling the kind's own copy.
#include "BuildingCopies.h"
#include "CBuildingStorey.h"
#include "CProject.h"
#include "CSpace.h"
#include "CSpaceDevice.h"
#include "CSystems.h"

namespace quadrel {

namespace {

// ------------------------------------------------------------ kinds
// The copy of a system of one of the four kinds for building (its own
// clone), or null for a system of another class.
CSystemImpl* CloneSystem(CSystemImpl& source, CRootImpl* building) {
  if (auto* s = dynamic_cast<CHeatingSystem*>(&source)) return CHeatingSystem::clone(*s, building);
  if (auto* s = dynamic_cast<CWaterSystem*>(&source)) return CWaterSystem::clone(*s, building);
  if (auto* s = dynamic_cast<CElectricalSystem*>(&source)) return CElectricalSystem::clone(*s, building);
  if (auto* s = dynamic_cast<CFurnitureCollection*>(&source)) return CFurnitureCollection::clone(*s, building);
  return nullptr;
}

// The copy of a device a space holds (fixture, light fixture, appliance,
// furniture): its texts, placement and representation, owned by building;
// one reference, null for another class.
template <class T>
CElementImpl* CloneDeviceAs(CRootImpl& device, CRootImpl* building) {
  auto* source = dynamic_cast<T*>(&device);
  if (source == nullptr) return nullptr;
  return NewHeldWith<T>([&](T& copy) {
    copy.CElementImpl::copyFrom(*source);
    copy.set_Owner(building);
    if (CPlacement* p = source->placement()) copy.setPlacement(CPlacement::clone(*p));
    CopyGeometricRepresentation(*source, copy);
    return true;
  });
}
enum class Inventory { Electrical, Furniture, Other };
// The electrical products and furniture of the copies, by element kind.
CElementImpl* CloneDevice(CRootImpl& device, CRootImpl* building, Inventory inventory) {
  const int kind = ElementKindOf(&device);
  if (inventory == Inventory::Electrical) {
    if (kind == ElementKindIndex("ElectricalFixture")) return CloneDeviceAs<CElectricalFixture>(device, building);
    if (kind == ElementKindIndex("LightFixture")) return CloneDeviceAs<CLightFixture>(device, building);
    if (kind == ElementKindIndex("ElectricalAppliance")) return CloneDeviceAs<CElectricalAppliance>(device, building);
  }
  if (inventory == Inventory::Furniture && kind == ElementKindIndex("Furniture"))
    return CloneDeviceAs<CFurniture>(device, building);
  return nullptr;
}
Inventory InventoryOf(const CSystemImpl& system) {
  if (dynamic_cast<const CElectricalSystem*>(&system)) return Inventory::Electrical;
  if (dynamic_cast<const CFurnitureCollection*>(&system)) return Inventory::Furniture;
  return Inventory::Other;
}

// The device stands in space: its Space link and the space's element
// relationship (which takes a reference of its own).
void PlaceDevice(CElementImpl* device, CRootImpl* spaceObject) {
  auto* space = dynamic_cast<CSpace*>(spaceObject);
  device->set_Space(spaceObject);
  if (space == nullptr) return;
  IUnknown* u = device->unknown();
  u->AddRef();
  if (FAILED(space->addWallSilent(device))) u->Release();
}

// The inventory of a copied system: each device of the source system
// copied into the copy, standing in the copy of its space (or the copied
// system's own space). False when the electrical system holds a device of
// no known kind.
bool CopyInventory(CSystemImpl& source, CSystemImpl& copy, CopyMaps& maps, CRootImpl* building) {
  const Inventory inventory = InventoryOf(source);
  if (inventory == Inventory::Other) {
    // Heating and water systems copy their devices themselves: pair them by
    // position.
    const auto& from = source.products().items();
    const auto& to = copy.products().items();
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
      maps.devices[from[i]->get_GlobalId().get()] = to[i];
    return true;
  }
  for (CRootImpl* device : std::vector<CRootImpl*>(source.products().items())) {
    CElementImpl* made = CloneDevice(*device, building, inventory);
    if (made == nullptr) {
      if (inventory == Inventory::Furniture) continue;  // other products are passed over
      SendLog(kLevelError, "CBuilding::clone - clone ElectricalSystem: unknown device");
      return false;
    }
    auto* from = static_cast<CElementImpl*>(device);
    CRootImpl* space = from->get_Space() ? maps.find(maps.spaces, from->get_Space()->get_GlobalId().get()) : nullptr;
    copy.adoptProduct(made);
    PlaceDevice(made, space ? space : copy.privateSpace());
    maps.devices[device->get_GlobalId().get()] = made;
  }
  return true;
}

// ------------------------------------------------------------ models
template <class Model, class List>
bool CopyModels(List* from, List* to, CBuilding& building, CopyMaps& maps) {
  if (from == nullptr || to == nullptr) return true;
  for (auto* item : from->items()) {
    auto* source = dynamic_cast<Model*>(item);
    if (source == nullptr) continue;
    Model* copy = NewHeldWith<Model>([&](Model& m) {
      m.copyNameAndDescription(*source);
      m.set_ExternalId(source->get_ExternalId().get());
      m.set_Owner(&building);
      return true;
    });
    if (copy == nullptr) return false;
    to->push_back(copy);
    for (const auto& zone : source->zones()) {
      CModelZoneImpl* z = copy->newZone(zone->get_Name().get());
      z->set_Description(zone->get_Description().get());
      maps.zones[zone->get_GlobalId().get()] = z;
      for (CRootImpl* space : zone->spaces().items())
        if (CRootImpl* s = maps.find(maps.spaces, space->get_GlobalId().get())) z->spaces().push_back(s);
      for (CRootImpl* product : zone->products().items())
        if (CRootImpl* d = maps.find(maps.devices, product->get_GlobalId().get())) z->products().push_back(d);
    }
    for (const auto& c : source->connections()) {
      auto* a = static_cast<CModelZoneImpl*>(maps.find(maps.zones, c.from ? c.from->get_GlobalId().get() : ""));
      auto* b = static_cast<CModelZoneImpl*>(maps.find(maps.zones, c.to ? c.to->get_GlobalId().get() : ""));
      copy->connections().push_back({a, b});
    }
  }
  return true;
}

}  // namespace

bool CopyServices(CBuilding& source, CBuilding& copy, CopyMaps& maps) {
  if (source.systemRelationships() != nullptr && copy.systemRelationships() != nullptr)
    for (CBuildingSystemRelationshipImpl* r : source.systemRelationships()->items()) {
      CSystemImpl* system = r->systemOfKind();
      CSystemImpl* made = system ? CloneSystem(*system, &copy) : nullptr;
      if (made == nullptr) continue;
      com::ComObject<CBuildingSystemRelationship>* relationship = nullptr;
      if (FAILED(CreateHeld(&relationship))) {
        made->unknown()->Release();
        continue;
      }
      copy.systemRelationships()->push_back(relationship);
      relationship->set_Owner(&copy);
      relationship->adoptSystem(made);
      if (!CopyInventory(*system, *made, maps, &copy)) return false;
    }
  // The zones' products are the copies of the devices, so the models come
  // after the systems.
  return CopyModels<CThermalModel>(source.thermalModels(), copy.thermalModels(), copy, maps) &&
         CopyModels<CAcousticModel>(source.acousticModels(), copy.acousticModels(), copy, maps);
}

// ------------------------------------------------------------ CloneSpace
namespace {

enum CloneMode { kNone = 0, kClone = 1, kMove = 2 };

// A device of the space loses its placement.
void DropPlacement(CRootImpl* device) {
  if (auto* p = dynamic_cast<CProductParts<CElectricalFixture>*>(device)) p->setPlacement(nullptr);
  if (auto* p = dynamic_cast<CProductParts<CLightFixture>*>(device)) p->setPlacement(nullptr);
  if (auto* p = dynamic_cast<CProductParts<CElectricalAppliance>*>(device)) p->setPlacement(nullptr);
  if (auto* p = dynamic_cast<CProductParts<CFurniture>*>(device)) p->setPlacement(nullptr);
}

// Every electrical product and piece of furniture standing in from is
// copied into to (the electrical ones without placement).
void CloneInventory(CBuilding& building, CSpace& from, CSpace& to) {
  const std::string& fromId = from.get_GlobalId().get();
  for (CBuildingSystemRelationshipImpl* r : building.systemRelationships()->items()) {
    CSystemImpl* system = r->systemOfKind();
    if (system == nullptr || InventoryOf(*system) == Inventory::Other) continue;
    const Inventory inventory = InventoryOf(*system);
    // The count is read on each pass; the copies appended stand elsewhere.
    for (std::size_t i = 0; i < system->products().size(); ++i) {
      auto* device = dynamic_cast<CElementImpl*>(system->products()[i]);
      if (device == nullptr || device->get_Space() == nullptr || device->get_Space()->get_GlobalId().get() != fromId)
        continue;
      CElementImpl* made = CloneDevice(*device, &building, inventory);
      if (made == nullptr) continue;
      if (inventory == Inventory::Electrical) DropPlacement(made);
      system->adoptProduct(made);
      PlaceDevice(made, &to);
    }
  }
}

// The fixtures and light fixtures and the furniture standing in from move
// to to without their placement; appliances stay.
void MoveInventory(CBuilding& building, CSpace& from, CSpace& to) {
  const std::string& fromId = from.get_GlobalId().get();
  for (CBuildingSystemRelationshipImpl* r : building.systemRelationships()->items()) {
    CSystemImpl* system = r->systemOfKind();
    if (system == nullptr || InventoryOf(*system) == Inventory::Other) continue;
    auto& products = system->products();
    for (std::size_t i = products.size(); i-- > 0;) {
      auto* device = dynamic_cast<CElementImpl*>(products[i]);
      if (device == nullptr || device->get_Space() == nullptr || device->get_Space()->get_GlobalId().get() != fromId)
        continue;
      const int kind = ElementKindOf(device);
      if (kind == ElementKindIndex("ElectricalAppliance")) continue;
      DropPlacement(device);
      IUnknown* u = device->unknown();
      u->AddRef();  // kept while it changes space
      from.removeElement(device->get_GlobalId().get());
      PlaceDevice(device, &to);
      u->Release();
    }
  }
}

}  // namespace

HRESULT CBuilding::CloneSpace(BSTR Name, IZelSpace* OrgSpace, IZelBuildingStorey* BuildingStorey,
                              VARIANT vCloneInventory, IZelSpace** pVal) {
  return Guard("CloneSpace", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const std::string name = com::BstrToUtf8(Name);
    int mode = kClone;
    if (vCloneInventory.vt != VT_EMPTY) {
      VARIANT converted;
      VariantInit(&converted);
      if (HRESULT h = VariantChangeType(&converted, &vCloneInventory, 0, VT_I4); FAILED(h)) {
        LogLine(kLevelError, "CloneSpace", "CloneInventory is not a VT_I4");
        return h;
      }
      mode = converted.lVal;
    }
    static const char* const kModeNames[] = {"NONE", "CLONE", "MOVE"};
    if (mode < kNone || mode > kMove) {
      LogLine(kLevelError, "CloneSpace", "Flag for CloneInventory not supported");
      return E_FAIL;
    }
    LogLine(kLevelInfo, "CloneSpace", std::string("called with clone ") + kModeNames[mode] + " for space " + name);
    CSpace* org = getSpace(OrgSpace);
    if (org == nullptr) {
      LogLine(kLevelError, "CloneSpace", "OrgSpace not found");
      return E_POINTER;
    }
    if (BuildingStorey == nullptr) return E_POINTER;
    CBuildingStorey* storey = ownStorey(BuildingStorey);
    if (storey == nullptr) {
      LogLine(kLevelError, "CloneSpace", "Storey not found");
      return E_INVALIDARG;
    }
    CSpace* space = CSpace::clone(*org, this);
    if (space == nullptr) {
      LogLine(kLevelError, "CloneSpace", "clone space failed");
      return E_OUTOFMEMORY;
    }
    if (HRESULT h = HandOut(space, pVal); FAILED(h)) {
      LogLine(kLevelError, "CloneSpace", "clone space failed");
      com::detail::DefaultUnknown(space)->Release();
      return h;
    }
    spaces_->push_back(space);
    space->set_Name(name);
    storey->addSpace(space);
    if (auto* p = dynamic_cast<CProject*>(project()))
      p->syncParameterCollection(static_cast<IZelSpace*>(space), space->attributes(), "ZelSpace");
    if (mode != kClone) space->deleteOccupancyNumbers();
    if (mode == kClone) {
      try {
        CloneInventory(*this, *org, *space);
        storey->Fire_OnNewSpace(storey, space);
      } catch (...) {
        LogLine(kLevelError, "CloneSpace", "unexpected error cloning inventory");
      }
    } else {
      storey->Fire_OnNewSpace(storey, space);
    }
    if (mode == kMove) {
      try {
        if (COccupancyNumberCollection* numbers = org->occupancyNumbers())
          for (std::size_t i = numbers->size(); i-- > 0;) {
            auto* number = dynamic_cast<COccupancyNumber*>((*numbers)[i]);
            if (number == nullptr) continue;
            VARIANT moved;
            VariantInit(&moved);
            org->MoveOccupancyNumber(number, space, &moved);
          }
        MoveInventory(*this, *org, *space);
      } catch (...) {
        LogLine(kLevelError, "CloneSpace", "unexpected error moving inventory");
      }
    }
    markModified(3);
    return S_OK;
  });
}

}  // namespace quadrel
