// The service systems, their inventory and the simulation models in the
// building's copies: the deep copy's systems and models (CopyServices) and
// the inventory of CloneSpace. The system, device and model kinds are named
// here only, each row calling the kind's own copy.
#include "BuildingCopies.h"
#include "CBuildingStorey.h"
#include "CHeatingSystem.h"
#include "CProject.h"
#include "CSpace.h"
#include "CSpaceDevice.h"
#include "CSystems.h"
#include "Devices.h"

namespace quadrel {

namespace {

// ------------------------------------------------------------ kinds
// The copy of a system of one of the four kinds for building (its own
// clone, with its devices), or null for a system of another class or when
// the copy fails.
CSystemImpl* CloneSystem(CSystemImpl& source, CRootImpl* building, const CopyMaps& maps) {
  if (auto* s = dynamic_cast<CHeatingSystem*>(&source)) return CHeatingSystem::clone(*s, building);
  if (auto* s = dynamic_cast<CWaterSystem*>(&source)) return CWaterSystem::clone(*s, building);
  SystemCopyMaps spaceDeviceMaps;
  spaceDeviceMaps.space = [&maps](CRootImpl* space) {
    return space ? maps.find(maps.spaces, space->get_GlobalId().get()) : nullptr;
  };
  spaceDeviceMaps.energySource = [&maps](CEnergySourceImpl* source) {
    return source ? dynamic_cast<CEnergySourceImpl*>(maps.find(maps.energySources, source->get_GlobalId().get()))
                  : nullptr;
  };
  return CloneSpaceDeviceSystem(source, building, spaceDeviceMaps);
}

// The devices of a copied system: every system copies its devices itself,
// in their order, so the copies pair with the sources by position.
void MapDevices(CSystemImpl& source, CSystemImpl& copy, CopyMaps& maps) {
  const auto& from = source.products().items();
  const auto& to = copy.products().items();
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
    maps.devices[from[i]->get_GlobalId().get()] = to[i];
}

// The energy-source links of a heating device copied onto its copy (each
// relationship linked to the copy of its source); true when the device's
// kind keeps none or the links were copied.
template <class Device>
bool CopyLinksOf(CRootImpl* from, CRootImpl* to, CBuilding& copy, const CopyMaps& maps, bool& matched) {
  if constexpr (DeviceRow<Device>::kRelationships) {
    auto* a = dynamic_cast<Device*>(from);
    auto* b = dynamic_cast<Device*>(to);
    if (!matched && a != nullptr && b != nullptr) {
      matched = true;
      return b->copyRelationships(*a, &copy, [&maps](CEnergySourceImpl* s) {
        return s ? dynamic_cast<CEnergySourceImpl*>(maps.find(maps.energySources, s->get_GlobalId().get())) : nullptr;
      });
    }
  }
  return true;
}

// The copied heating system's devices, position by position: their
// sources' energy-source links and the copies of their spaces.
bool LinkHeatingDevices(CHeatingSystem& source, CHeatingSystem& made, CBuilding& copy, const CopyMaps& maps) {
  const auto& from = source.products().items();
  const auto& to = made.products().items();
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
    bool matched = false;
    bool ok = true;
#define QUADREL_DEVICE(Class, ...) ok = ok && CopyLinksOf<Class>(from[i], to[i], copy, maps, matched);
#include "DeviceKinds.def"
#undef QUADREL_DEVICE
    if (!ok) return false;
  }
  made.copySpacesFrom(source, [&maps](CRootImpl* space) {
    return space ? maps.find(maps.spaces, space->get_GlobalId().get()) : nullptr;
  });
  return true;
}

// ------------------------------------------------------------ models
// The thermal models: each model's own copy with the copied spaces; the
// zones' products are the copies of the devices.
bool CopyThermalModels(CBuilding& source, CBuilding& copy, CopyMaps& maps) {
  if (source.thermalModels() == nullptr || copy.thermalModels() == nullptr) return true;
  for (CThermalModelImpl* item : source.thermalModels()->items()) {
    auto* model = dynamic_cast<CThermalModel*>(item);
    if (model == nullptr) continue;
    CThermalModel* made = CThermalModel::cloneFor(*model, &copy, [&maps](CSpaceImpl* space) {
      return space ? dynamic_cast<CSpaceImpl*>(maps.find(maps.spaces, space->get_GlobalId().get())) : nullptr;
    });
    if (made == nullptr) return false;
    copy.thermalModels()->push_back(made);
    if (model->zones() == nullptr || made->zones() == nullptr) continue;
    const auto& from = model->zones()->items();
    const auto& to = made->zones()->items();
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
      auto* a = dynamic_cast<CThermalZone*>(from[i]);
      auto* b = dynamic_cast<CThermalZone*>(to[i]);
      if (a == nullptr || b == nullptr || a->products() == nullptr || b->products() == nullptr) continue;
      maps.zones[a->get_GlobalId().get()] = b;
      for (CProductImpl* product : a->products()->items())
        if (auto* d = dynamic_cast<CProductImpl*>(maps.find(maps.devices, product->get_GlobalId().get())))
          b->products()->push_back(d);
    }
  }
  return true;
}

// The acoustic models: each model's own copy with the copied spaces.
bool CopyAcousticModels(CBuilding& source, CBuilding& copy, CopyMaps& maps) {
  if (source.acousticModels() == nullptr || copy.acousticModels() == nullptr) return true;
  for (auto* item : source.acousticModels()->items()) {
    auto* model = dynamic_cast<CAcousticModel*>(item);
    if (model == nullptr) continue;
    CAcousticModel* made = CAcousticModel::clone(*model, &copy, [&maps](CRootImpl* space) {
      return space ? maps.find(maps.spaces, space->get_GlobalId().get()) : nullptr;
    });
    if (made == nullptr) return false;
    copy.acousticModels()->push_back(made);
  }
  return true;
}

}  // namespace

bool CopyServices(CBuilding& source, CBuilding& copy, CopyMaps& maps) {
  if (source.systemRelationships() != nullptr && copy.systemRelationships() != nullptr)
    for (CBuildingSystemRelationshipImpl* r : source.systemRelationships()->items()) {
      CSystemImpl* system = r->systemOfKind();
      // An electrical system holds electrical products and meters only; a
      // product of another kind fails the copy.
      if (dynamic_cast<const CElectricalSystem*>(system) != nullptr)
        for (CRootImpl* product : system->products().items()) {
          const int kind = ElementKindOf(product);
          if (dynamic_cast<CMeter*>(product) != nullptr ||
              (kind >= 0 && (kind == ElementKindIndex("ElectricalFixture") || kind == ElementKindIndex("LightFixture") ||
                             kind == ElementKindIndex("ElectricalAppliance"))))
            continue;
          SendLog(kLevelError, "CBuilding::clone - clone ElectricalSystem: unknown device");
          return false;
        }
      CSystemImpl* made = system ? CloneSystem(*system, &copy, maps) : nullptr;
      if (made == nullptr) {
        if (system == nullptr) continue;
        SendLog(kLevelError, std::string("CBuilding::clone - clone ") + system->systemKind() + " failed");
        return false;
      }
      com::ComObject<CBuildingSystemRelationship>* relationship = nullptr;
      if (FAILED(CreateHeld(&relationship))) {
        made->unknown()->Release();
        continue;
      }
      copy.systemRelationships()->push_back(relationship);
      relationship->set_Owner(&copy);
      relationship->adoptSystem(made);
      MapDevices(*system, *made, maps);
      if (auto* heating = dynamic_cast<CHeatingSystem*>(system);
          heating != nullptr && !LinkHeatingDevices(*heating, *static_cast<CHeatingSystem*>(made), copy, maps)) {
        SendLog(kLevelError, "CBuilding::clone - clone HeatingSystem failed");
        return false;
      }
    }
  // The zones' products are the copies of the devices, so the models come
  // after the systems.
  return CopyThermalModels(source, copy, maps) && CopyAcousticModels(source, copy, maps);
}

// ------------------------------------------------------------ CloneSpace
namespace {

enum CloneMode { kModeNone = 0, kModeClone = 1, kModeMove = 2 };

// A device of the space loses its placement.
void DropPlacement(CRootImpl* device) {
  if (auto* p = dynamic_cast<CProductParts<CElectricalFixture>*>(device)) p->setPlacement(nullptr);
  if (auto* p = dynamic_cast<CProductParts<CLightFixture>*>(device)) p->setPlacement(nullptr);
  if (auto* p = dynamic_cast<CProductParts<CElectricalAppliance>*>(device)) p->setPlacement(nullptr);
  if (auto* p = dynamic_cast<CProductParts<CFurniture>*>(device)) p->setPlacement(nullptr);
}

// The copy of a device standing in a space by its class's own clone
// (values, placement, representation, profile or acoustic properties),
// linked to system; one reference, null for a meter or another class.
template <class D>
CElementImpl* CloneDeviceOf(D& device, CRootImpl* system, CRootImpl* building) {
  D* copy = D::clone(device, building);
  if (copy != nullptr) copy->setSystem(system);
  return copy;
}
CElementImpl* CloneDevice(CRootImpl& device, CRootImpl* system, CRootImpl* building) {
  if (auto* d = dynamic_cast<CElectricalFixture*>(&device)) return CloneDeviceOf(*d, system, building);
  if (auto* d = dynamic_cast<CLightFixture*>(&device)) return CloneDeviceOf(*d, system, building);
  if (auto* d = dynamic_cast<CElectricalAppliance*>(&device)) return CloneDeviceOf(*d, system, building);
  if (auto* d = dynamic_cast<CFurniture*>(&device)) return CloneDeviceOf(*d, system, building);
  return nullptr;
}

// Every electrical product and piece of furniture standing in from is
// copied into to (the electrical ones without placement).
void CloneInventory(CBuilding& building, CSpace& from, CSpace& to) {
  const std::string& fromId = from.get_GlobalId().get();
  for (CBuildingSystemRelationshipImpl* r : building.systemRelationships()->items()) {
    CSystemImpl* system = r->systemOfKind();
    auto* electrical = dynamic_cast<CElectricalSystem*>(system);
    auto* furniture = dynamic_cast<CFurnitureCollection*>(system);
    if (electrical == nullptr && furniture == nullptr) continue;
    // The count is read on each pass; the copies appended stand elsewhere.
    for (std::size_t i = 0; i < system->products().size(); ++i) {
      auto* device = dynamic_cast<CElementImpl*>(system->products()[i]);
      if (device == nullptr || device->get_Space() == nullptr || device->get_Space()->get_GlobalId().get() != fromId)
        continue;
      CElementImpl* made = CloneDevice(*device, system, &building);
      if (made == nullptr) continue;
      if (electrical != nullptr) {
        DropPlacement(made);
        electrical->placeDevice(made, &to);
      } else {
        furniture->placeDevice(made, &to);
      }
    }
  }
}

// The fixtures and light fixtures and the furniture standing in from move
// to to without their placement; appliances stay.
void MoveInventory(CBuilding& building, CSpace& from, CSpace& to) {
  const std::string& fromId = from.get_GlobalId().get();
  for (CBuildingSystemRelationshipImpl* r : building.systemRelationships()->items()) {
    CSystemImpl* system = r->systemOfKind();
    if (dynamic_cast<CElectricalSystem*>(system) == nullptr && dynamic_cast<CFurnitureCollection*>(system) == nullptr)
      continue;
    auto& products = system->products();
    for (std::size_t i = products.size(); i-- > 0;) {
      auto* device = dynamic_cast<CElementImpl*>(products[i]);
      if (device == nullptr || device->get_Space() == nullptr || device->get_Space()->get_GlobalId().get() != fromId)
        continue;
      const int kind = ElementKindOf(device);
      if (kind == ElementKindIndex("ElectricalAppliance")) continue;
      DropPlacement(device);
      MoveDeviceRelationship(*device, from, to);
    }
  }
}

}  // namespace

HRESULT CBuilding::CloneSpace(BSTR Name, IZelSpace* OrgSpace, IZelBuildingStorey* BuildingStorey,
                              VARIANT vCloneInventory, IZelSpace** pVal) {
  return Guard("CloneSpace", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const std::string name = com::BstrToUtf8(Name);
    int mode = kModeClone;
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
    if (mode < kModeNone || mode > kModeMove) {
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
    if (mode != kModeClone) space->deleteOccupancyNumbers();
    if (mode == kModeClone) {
      try {
        CloneInventory(*this, *org, *space);
        storey->Fire_OnNewSpace(storey, space);
      } catch (...) {
        LogLine(kLevelError, "CloneSpace", "unexpected error cloning inventory");
      }
    } else {
      storey->Fire_OnNewSpace(storey, space);
    }
    if (mode == kModeMove) {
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
