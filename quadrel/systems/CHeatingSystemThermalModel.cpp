/*
 * Keeps the list of device thermal models for one heating system, together with the simulations
 * and attributes that hang on it. A device model comes into the list by a New call, by reading XML
 * or by cloning, and each way leaves one reference with the list that deletion or the final
 * release gives back. New and Delete share one template each and take their texts from two tables,
 * looked up by the kind of the model class. Devices, device models and zones are matched by
 * GlobalId, not by the pointer the caller passes. FinalConstruct must have succeeded first, since
 * most methods use the list without testing it.
 */
#include "CHeatingSystemThermalModel.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

#include "CBuilding.h"
#include "CHeatingSystem.h"
#include "CThermalModel.h"

namespace quadrel {

// Gives null both when no heating system is linked (the cast of a null pointer is null) and when
// the linked object is not a device host. newDeviceModel reports either case as an unknown device.
CRootImpl* CHeatingSystemThermalModelImpl::findSystemDevice(std::string_view globalId) {
  auto* host = dynamic_cast<CDeviceHost*>(heatingSystem());
  return host ? host->findProduct(globalId) : nullptr;
}

// Stops at the first failing step and returns its result. The list is made first because later
// calls such as New, Delete and the XML methods dereference it directly.
HRESULT CHeatingSystemThermalModel::FinalConstruct() {
  if (HRESULT h = deviceModels_.Create(); FAILED(h)) return h;
  if (HRESULT h = createSimulations(); FAILED(h)) return h;
  return createAttributes();
}

// Simulations go first, while the device models that their result sets may name as simulating
// units still exist.
void CHeatingSystemThermalModel::FinalRelease() {
  releaseSimulations();
  if (deviceModels_) {
    // The list holds plain pointers with one reference each, so every reference is given back by
    // hand before the collection itself is dropped.
    for (CHeatDeviceThermalModelImpl* model : deviceModels_->takeAll()) model->unknown()->Release();
  }
  deviceModels_.reset();
  releaseAttributes();
}

// Clears the link and leaves the model in the list. The loop runs to the end because New does not
// refuse a second model for the same device. Both sides are compared as CRootImpl pointers, since
// the address of a base part may differ from that of the derived object.
void CHeatingSystemThermalModel::forgetDevice(CRootImpl* device) {
  for (CHeatDeviceThermalModelImpl* model : *deviceModels_)
    if (model->device() != nullptr && static_cast<CRootImpl*>(model->device()) == device) model->clearDevice();
}

HRESULT CHeatingSystemThermalModel::handOutModel(IZelHeatingSystemThermalModel** pVal) { return HandOut(this, pVal); }

HRESULT CHeatingSystemThermalModel::get_SystemTemperature(BSTR* pVal) {
  return Guard("get_SystemTemperature", [&]() -> HRESULT {
    auto* system = dynamic_cast<CHeatingSystem*>(heatingSystem());
    // An empty text means that the model has no value of its own, and the heating system's is
    // shown instead. With "" here and "55/45" in the system the caller gets "55/45", while the
    // stored value stays empty. Without a system the empty text is returned.
    if (value_SystemTemperature().get().empty() && system != nullptr)
      return values::GetText(system->value_SystemTemperature(), pVal);
    return values::GetText(value_SystemTemperature(), pVal);
  });
}

HRESULT CHeatingSystemThermalModel::put_SystemTemperature(BSTR newVal) {
  return Guard("put_SystemTemperature", [&]() -> HRESULT {
    // The comparison is with the stored text, not with what the getter shows. If the getter gave
    // "55/45" from the heating system, putting "55/45" back stores it here, and later changes in
    // the system no longer show through. Putting the stored text again marks and notifies nothing.
    if (!AssignIfChanged(value_SystemTemperature(), com::BstrToUtf8(newVal))) return S_OK;
    markModified(2);
    notifyDependents();
    return S_OK;
  });
}

// The building is the owner that setBuilding sets.
HRESULT CHeatingSystemThermalModel::get_Building(IZelBuilding** pVal) { return HandOutBuilding(get_Owner(), pVal); }

HRESULT CHeatingSystemThermalModel::get_HeatingSystem(IZelHeatingSystem** pVal) {
  return Guard("get_HeatingSystem", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    auto* system = dynamic_cast<CHeatingSystem*>(heatingSystem());
    // A model without a heating system is no error: the caller gets S_OK and the null that NullOut
    // has stored.
    return system ? HandOut(system, pVal) : S_OK;
  });
}

// ------------------------------------------------------------ device models
namespace {

// A kind of device model the model makes: the interfaces its device is
// asked for (in order; the first that answers gives the GlobalId), the
// device class it takes and the texts of New.
struct DeviceModelKindRow {
  DeviceModelKind kind;
  const char* method;
  std::vector<const IID*> interfaces;
  // Tested on the product found in the heating system, not on the pointer the caller passed; it
  // must accept null.
  bool (*takes)(CRootImpl* device);
  const char* nullText;     // null device (error only)
  const char* noIdText;     // no interface answers / empty GlobalId
  bool logsNoId;            // ... and that is logged at level 3
  const char* unknownText;  // no such device in the heating system (level 4 line)
};

// False for a null device too, so newDeviceModel can pass on the result of a failed search
// unchecked.
template <class Device>
bool Takes(CRootImpl* device) {
  return dynamic_cast<Device*>(device) != nullptr;
}

const std::array<DeviceModelKindRow, 4>& KindRows() {
  // Built on the first call and kept, since rows with vectors cannot be a constexpr table like
  // kDeleteTexts. A new kind needs a row here and in kDeleteTexts, because RowOfKind expects to
  // find one.
  static const std::array<DeviceModelKindRow, 4> rows = {{
      {DeviceModelKind::Transfer, "NewHeatTransferDeviceThermalModel",
       {&IZelSolidFuelBoiler::iid, &IZelLiquidOrGasFuelBoiler::iid, &IZelDistrictHeatDeliveryStation::iid,
        &IZelCombinedHeatPower::iid, &IZelHeatPump::iid, &IZelSolarHeatingPlant::iid, &IZelHeatExchanger::iid,
        &IZelTubeRegister::iid, &IZelChillerGenerator::iid, &IZelElectricWarmWaterHeating::iid, &IZelOven::iid,
        &IZelHallHeating::iid, &IZelLocalColdGenerator::iid, &IZelTiledStove::iid,
        &IZelElectricDirectHeatAppliance::iid, &IZelElectricStorageHeater::iid,
        &IZelElectricUnderfloorHeating::iid, &IZelCentralHotWaterSupplayDevice::iid,
        &IZelLocalHotWaterSupplayDevice::iid, &IZelHeatGenerationDevice::iid, &IZelACSteamMoistener::iid,
        &IZelACWaterMoistener::iid, &IZelColdGenerator::iid},
       Takes<CHeatTransferDeviceImpl>, "invalid heat transfer device pointer", "invalid heat transfer device pointer",
       false, "unknown heat transfer device pointer"},
      {DeviceModelKind::BenefitTransfer, "NewHeatBenefitTransferDeviceThermalModel",
       {&IZelHeatBenefitTransferDevice::iid, &IZelUnderfloorHeating::iid, &IZelRadiator::iid, &IZelAirOutlet::iid,
        &IZelColdWaterEmission::iid},
       Takes<CDistributionFlowElementImpl>, "invalid heat benefit transfer device pointer",
       "invalid heat transfer device pointer", true, "unknown heat benefit transfer device pointer"},
      {DeviceModelKind::Distribution, "NewHeatDistributionDeviceThermalModel",
       {&IZelHeatDistributionDevice::iid, &IZelFlowFitting::iid, &IZelTube::iid, &IZelCirculatingFlowElement::iid,
        &IZelFluidMovingDevice::iid},
       Takes<CDistributionFlowElementImpl>, "invalid heat distribution device pointer",
       "invalid heat transfer device pointer", false, "unknown heat distribution device pointer"},
      {DeviceModelKind::Storage, "NewHeatStorageDeviceThermalModel", {&IZelStorageDevice::iid},
       Takes<CDistributionFlowElementImpl>, "invalid heat Storage device pointer",
       "invalid heat transfer device pointer", false, "unknown heat Storage device pointer"},
  }};
  return rows;
}

// The texts of the four deletes, as they have always read (the last two
// name the benefit kind).
struct DeleteTextsRow {
  DeviceModelKind kind;
  const char* method;
  const char* nullText;     // null model: line with "!" at level 3 and error
  const char* unknownText;  // no such model: line at level 4, FALSE
};
// The "!" is part of unknownText, which is logged as it stands, but is missing from nullText,
// where deleteDeviceModel appends it.
constexpr std::array<DeleteTextsRow, 4> kDeleteTexts = {{
    {DeviceModelKind::Transfer, "DeleteHeatTransferDeviceThermalModel",
     "invalid heat transfer device thermal model pointer", "unknown heat transfer device thermal model pointer!"},
    {DeviceModelKind::BenefitTransfer, "DeleteHeatBenefitTransferDeviceThermalModel",
     "invalid heat benefit transfer device thermal model pointer",
     "unknown heat benefit transfer device thermal model pointer!"},
    {DeviceModelKind::Distribution, "DeleteHeatDistributionDeviceThermalModel",
     "invalid heat benefit transfer device thermal model pointer",
     "unknown heat benefit transfer device thermal model pointer!"},
    {DeviceModelKind::Storage, "DeleteHeatStorageDeviceThermalModel",
     "invalid heat benefit transfer device thermal model pointer",
     "unknown heat benefit transfer device thermal model pointer!"},
}};

template <class Rows>
const auto& RowOfKind(const Rows& rows, DeviceModelKind kind) {
  // The result of the search is dereferenced at once, so the kind must have a row. KindOf yields
  // four kinds, and both tables have a row for each of them.
  return *std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.kind == kind; });
}

// The kind of a device model class.
template <class Model>
constexpr DeviceModelKind KindOf() {
  // Any class not named in a branch counts as Storage, so a further model class needs a branch of
  // its own.
  if constexpr (std::is_same_v<Model, CHeatTransferDeviceThermalModel>) return DeviceModelKind::Transfer;
  else if constexpr (std::is_same_v<Model, CHeatBenefitTransferDeviceThermalModel>) return DeviceModelKind::BenefitTransfer;
  else if constexpr (std::is_same_v<Model, CHeatDistributionDeviceThermalModel>) return DeviceModelKind::Distribution;
  else return DeviceModelKind::Storage;
}

// The GlobalId of device asked through the interfaces in order (the first
// that answers); "" when none answers.
HRESULT DeviceIdThrough(IUnknown* device, const std::vector<const IID*>& interfaces, std::string& id) {
  // The first interface that answers decides, even if its GlobalId is empty; the later ones are
  // then not asked.
  for (const IID* iid : interfaces) {
    IZelRoot* root = nullptr;
    // Whichever interface answers is used through an IZelRoot pointer, so every interface listed
    // in KindRows must start with the methods of IZelRoot.
    if (FAILED(device->QueryInterface(*iid, reinterpret_cast<void**>(&root))) || root == nullptr) continue;
    BSTR text = nullptr;
    const HRESULT h = root->get_GlobalId(&text);
    // Released before the result is checked, so that the failure path gives the reference back as
    // well.
    root->Release();
    if (FAILED(h)) return h;
    id = com::BstrToUtf8(text);
    SysFreeString(text);
    return S_OK;
  }
  // Still a success with id untouched. The caller starts with an empty id and so treats this like
  // a device whose GlobalId is empty.
  return S_OK;
}

}  // namespace

template <class Model>
HRESULT CHeatingSystemThermalModel::newDeviceModel(BSTR Name, IUnknown* device,
                                                   typename Model::Interfaces::DefaultInterface** pVal) {
  const DeviceModelKindRow& row = RowOfKind(KindRows(), KindOf<Model>());
  return Guard(row.method, [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (device == nullptr) return ReportOnly(row.method, row.nullText);
    std::string id;
    if (HRESULT h = DeviceIdThrough(device, row.interfaces, id); FAILED(h)) return h;
    // Reached when no interface answers as well as when the id is empty. The benefit row alone
    // also writes a log line here; the other three just report the error.
    if (id.empty()) {
      if (row.logsNoId) LogLine(kLevelError, row.method, std::string(row.noIdText) + "!");
      return ReportOnly(row.method, row.noIdText);
    }
    // Looking the device up by id ties the model to this heating system: a device whose id is not
    // found here is refused, even if the pointer itself is valid.
    CRootImpl* product = findSystemDevice(id);
    // Two conditions must hold: the class test of the row, and the cast to the type that setDevice
    // takes. For the transfer kind these name different classes, so a product that passes the
    // first can still fail the second.
    auto* found = row.takes(product) ? dynamic_cast<CDistributionFlowElementImpl*>(product) : nullptr;
    if (found == nullptr)
      return ReportApart(row.method, std::string(row.unknownText) + "!", row.unknownText, kLevelWarning);
    com::ComObject<Model>* model = nullptr;
    // The reference made here stays with the list; the caller's pointer comes from HandOut further
    // down.
    if (HRESULT h = CreateHeld(&model); FAILED(h)) return h;
    model->set_Name(com::BstrToUtf8(Name));
    model->setThermalModel(this);
    model->setDevice(found);
    deviceModels_->push_back(model);
    // The model is already in the list at this point. If handing it out fails, it stays there and
    // the change is still marked, and the caller sees the failure in h.
    const HRESULT h = HandOut(static_cast<Model*>(model), pVal);
    markModified(3);
    return h;
  });
}

template <class Model>
HRESULT CHeatingSystemThermalModel::deleteDeviceModel(IZelHeatDeviceThermalModel* model, VARIANT* IsDeleted) {
  const DeleteTextsRow& row = RowOfKind(kDeleteTexts, KindOf<Model>());
  return Guard(row.method, [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (model == nullptr) return ReportFailure(row.method, std::string(row.nullText) + "!");
    // The search goes by id in this model's own list, so a device model that belongs to another
    // thermal model ends in the "unknown" branch.
    const std::string id = IdOf(model);
    // Only a model of the method's kind is taken.
    CHeatDeviceThermalModelImpl* found = deviceModels_->withGlobalId(id);
    // A storage model whose id reaches the transfer delete is found but has the wrong kind, so it
    // stays in the list. The caller then gets S_OK with FALSE, not an error.
    if (found == nullptr || found->modelKind() != row.kind) {
      LogLine(kLevelWarning, row.method, row.unknownText);
      SetBool(IsDeleted, false);
      return S_OK;
    }
    // Its result sets go first, without events; units naming it elsewhere
    // are cleared.
    removeResultSetsOfUnit(id, [](CSimulationResultSet*) {});
    // Must come before the release below, since a result set elsewhere would otherwise keep naming
    // a unit that may be gone.
    ClearResultSetUnits(simulationBuilding(), found);
    deviceModels_->remove(found);
    // Gives back the list's reference, which may be the last one, so found is not used after this.
    // It has already left the list, which therefore never holds a released pointer.
    found->unknown()->Release();
    markModified(3);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

HRESULT CHeatingSystemThermalModel::get_HeatTransferDeviceThermalModels(IZelHeatDeviceThermalModelCollection** pVal) {
  return Guard("get_HeatTransferDeviceThermalModels", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    BSTR kind = SysAllocString(u"HeatTransferDeviceThermalModel");
    const HRESULT h = deviceModels_->GetHeatDeviceThermalModelAs(kind, pVal);
    // Freed before h is returned, so a failed call does not leak the string.
    SysFreeString(kind);
    return h;
  });
}

// Stem is pasted into the method, interface and class names. HeatStorage, for example, gives
// NewHeatStorageDeviceThermalModel, which calls newDeviceModel with
// CHeatStorageDeviceThermalModel; KindOf then leads from that class to its table rows. The
// expansions below also instantiate the two templates, whose bodies exist only in this source
// file.
#define QUADREL_DEVICE_MODEL_NEW_DELETE(Kind, Stem)                                                              \
  HRESULT CHeatingSystemThermalModel::New##Stem##DeviceThermalModel(BSTR Name, IUnknown* Device,                \
                                                                    IZel##Stem##DeviceThermalModel** pVal) {    \
    return newDeviceModel<C##Stem##DeviceThermalModel>(Name, Device, pVal);                                      \
  }                                                                                                              \
  HRESULT CHeatingSystemThermalModel::Delete##Stem##DeviceThermalModel(IZel##Stem##DeviceThermalModel* Model,   \
                                                                       VARIANT* IsDeleted) {                     \
    return deleteDeviceModel<C##Stem##DeviceThermalModel>(Model, IsDeleted);                                     \
  }
QUADREL_DEVICE_MODEL_NEW_DELETE(Transfer, HeatTransfer)
QUADREL_DEVICE_MODEL_NEW_DELETE(BenefitTransfer, HeatBenefitTransfer)
QUADREL_DEVICE_MODEL_NEW_DELETE(Distribution, HeatDistribution)
QUADREL_DEVICE_MODEL_NEW_DELETE(Storage, HeatStorage)
#undef QUADREL_DEVICE_MODEL_NEW_DELETE

// ------------------------------------------------------------ simulations
void CHeatingSystemThermalModel::fireSimulationEvent(SimulationEvent event, IDispatch* object) {
  auto* system = dynamic_cast<CHeatingSystem*>(heatingSystem());
  // Without a heating system there is nobody to announce to, and the event is dropped silently.
  if (system == nullptr) return;
  IDispatch* source = system->dispatch();
  // The casts are unchecked, so event and object must fit: a simulation for the first two events,
  // a result set for the last two.
  switch (event) {
    case SimulationEvent::NewSimulation: system->Fire_OnNewSimulation(source, static_cast<IZelSimulation*>(object)); break;
    case SimulationEvent::DeleteSimulation:
      system->Fire_OnDeleteSimulation(source, static_cast<IZelSimulation*>(object));
      break;
    case SimulationEvent::NewResultSet:
      system->Fire_OnNewSimulationResultSet(source, static_cast<IZelSimulationResultSet*>(object));
      break;
    case SimulationEvent::DeleteResultSet:
      system->Fire_OnDeleteSimulationResultSet(source, static_cast<IZelSimulationResultSet*>(object));
      break;
  }
}

CSimulatingUnitImpl* CHeatingSystemThermalModel::findSimulatingUnit(std::string_view id) {
  CSimulatingUnitImpl* found = deviceModels_ ? deviceModels_->withGlobalId(id) : nullptr;
  auto* building = dynamic_cast<CBuilding*>(simulationBuilding());
  // The loops do not stop at a match. If a device model and zones in two thermal models share an
  // id, the zone of the second thermal model is returned. NewSimulationResultSet decides the other
  // way round and prefers the device model.
  if (building != nullptr && building->thermalModels() != nullptr)
    for (auto* m : building->thermalModels()->items())
      if (auto* model = dynamic_cast<CThermalModel*>(m))
        if (CThermalZone* zone = model->zoneWithId(id)) found = zone;
  return found;
}

HRESULT CHeatingSystemThermalModel::NewSimulationResultSet(BSTR Name, IZelSimulation* Simulation,
                                                          IUnknown* SimulatingUnit, IZelSimulationResultSet** newVal) {
  return Guard("NewSimulationResultSet", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    CSimulation* simulation = simulationOf(Simulation);
    // A null or foreign simulation ends here, before the unit is looked at; simulation is used
    // unchecked from here on.
    if (simulation == nullptr) return ReportFailure("NewSimulationResultSet", "unknown simulation pointer!");
    if (SimulatingUnit == nullptr) return ReportFailure("NewSimulationResultSet", "invalid simulating unit pointer!");
    CSimulatingUnitImpl* unit = nullptr;
    // A device model of this model, asked through the four kinds in order.
    for (const IID* iid : {&IZelHeatTransferDeviceThermalModel::iid, &IZelHeatBenefitTransferDeviceThermalModel::iid,
                           &IZelHeatDistributionDeviceThermalModel::iid, &IZelHeatStorageDeviceThermalModel::iid}) {
      IZelHeatDeviceThermalModel* model = nullptr;
      // The four interfaces are all read through their common base IZelHeatDeviceThermalModel,
      // which is enough to get the id.
      if (FAILED(SimulatingUnit->QueryInterface(*iid, reinterpret_cast<void**>(&model))) || model == nullptr) continue;
      const std::string id = IdOf(model);
      model->Release();
      unit = deviceModels_->withGlobalId(id);
      // The first kind that answers settles the id, whether or not this model's list contains it.
      // A device model of another thermal model leaves unit null and, unless it also answers as a
      // zone, ends as an unknown unit.
      break;
    }
    // Else the last zone with its id among the thermal models whose
    // simulations the given simulation uses.
    IZelThermalZone* zone = nullptr;
    if (unit == nullptr && SUCCEEDED(SimulatingUnit->QueryInterface(IZelThermalZone::iid, reinterpret_cast<void**>(&zone))) &&
        zone != nullptr) {
      const std::string id = IdOf(zone);
      zone->Release();
      // The search is narrower than in findSimulatingUnit: a zone of the building is accepted only
      // if the simulation uses a simulation of that zone's thermal model. Used simulations whose
      // root is not a CThermalModel are passed over, and with no used simulations a zone is
      // refused.
      if (CSimulationCollection* used = simulation->usedSimulations())
        for (CSimulationImpl* s : used->items())
          if (auto* model = dynamic_cast<CThermalModel*>(s->modelRoot()))
            if (CThermalZone* z = model->zoneWithId(id)) unit = z;
    }
    if (unit == nullptr) return ReportFailure("NewSimulationResultSet", "unknown simulating unit pointer!");
    return newSimulationResultSet(Name, simulation, unit, newVal);
  });
}

// ------------------------------------------------------------ XML
template <class Model>
zel::CXmlHandler* CHeatingSystemThermalModel::readDeviceModel(const zel::StartElementEvent& event) {
  com::ComObject<Model>* model = nullptr;
  {
    // The inner block limits the life of fromElement to the creation of the model. The id itself
    // is read from the element further down.
    CIdFromElement fromElement;
    // Nothing has been added to the list yet, so a failed creation only hands the element to the
    // null handler.
    if (FAILED(CreateHeld(&model))) return &zel::gNullHandler;
  }
  deviceModels_->push_back(model);
  model->setThermalModel(this);
  model->readIdAttribute(event);
  // The new model handles the content of its own element from here on.
  return model;
}

zel::CXmlHandler* CHeatingSystemThermalModel::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  // Both tags give the same class, but streamElement writes just the first. A document with the
  // second tag therefore comes back with the first one after saving.
  if (tag == "HEATGENERATIONDEVICETHERMALMODEL"sv || tag == "HEATTRANSFERDEVICETHERMALMODEL"sv)
    return readDeviceModel<CHeatTransferDeviceThermalModel>(event);
  if (tag == "HEATBENEFITTRANSFERDEVICETHERMALMODEL"sv) return readDeviceModel<CHeatBenefitTransferDeviceThermalModel>(event);
  if (tag == "HEATDISTRIBUTIONDEVICETHERMALMODEL"sv) return readDeviceModel<CHeatDistributionDeviceThermalModel>(event);
  if (tag == "HEATSTORAGEDEVICETHERMALMODEL"sv) return readDeviceModel<CHeatStorageDeviceThermalModel>(event);
  // The building is passed along as the owner. It must have been set before reading, or null is
  // passed on.
  if (tag == "SIMULATION"sv) return readSimulation(event, get_Owner());
  // Whatever is not a device model or a simulation goes to the base class, which holds the values.
  return CHeatingSystemThermalModelImpl::startElement(event);
}

bool CHeatingSystemThermalModel::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    // The parts are written as values, device models, attributes, simulations, and the first
    // failure ends the writing with false. Device models come before simulations, so on reading
    // back they are already in the list when a result set names one as its unit.
    if (!CHeatingSystemThermalModelImpl::streamElement(out, tag, depth)) return false;
    for (CHeatDeviceThermalModelImpl* model : *deviceModels_) {
      const char* element = nullptr;
      switch (model->modelKind()) {
        case DeviceModelKind::BenefitTransfer: element = "HEATBENEFITTRANSFERDEVICETHERMALMODEL"; break;
        case DeviceModelKind::Distribution: element = "HEATDISTRIBUTIONDEVICETHERMALMODEL"; break;
        case DeviceModelKind::Transfer: element = "HEATGENERATIONDEVICETHERMALMODEL"; break;
        case DeviceModelKind::Storage: element = "HEATSTORAGEDEVICETHERMALMODEL"; break;
        default: break;
      }
      // A kind without a tag above is left out and does not count as a failure. The clone is
      // stricter and gives up on a model it cannot copy.
      if (element != nullptr && !model->streamElement(out, element, depth + 1)) return false;
    }
    return attributes()->streamAdditionalAttributes(out, depth + 1) && streamSimulations(out, depth + 1);
  });
}

namespace {
// The copy of a device model by the clone of its class; null for a kind
// without one here.
CHeatDeviceThermalModelImpl* CloneDeviceModel(CHeatDeviceThermalModelImpl& source) {
  if (auto* m = dynamic_cast<CHeatBenefitTransferDeviceThermalModel*>(&source))
    return CHeatBenefitTransferDeviceThermalModel::clone(*m);
  if (auto* m = dynamic_cast<CHeatDistributionDeviceThermalModel*>(&source))
    return CHeatDistributionDeviceThermalModel::clone(*m);
  if (auto* m = dynamic_cast<CHeatTransferDeviceThermalModel*>(&source))
    return CHeatTransferDeviceThermalModel::clone(*m);
  if (auto* m = dynamic_cast<CHeatStorageDeviceThermalModel*>(&source))
    return CHeatStorageDeviceThermalModel::clone(*m);
  return nullptr;
}
}  // namespace

CHeatingSystemThermalModel* CHeatingSystemThermalModel::clone(const CHeatingSystemThermalModel& source) {
  return NewHeldWith<CHeatingSystemThermalModel>([&](CHeatingSystemThermalModel& copy) {
    // Covers values, name and description. Simulations and their result sets are not copied here
    // or below.
    copy.copyFrom(source);
    for (CHeatDeviceThermalModelImpl* model : *source.deviceModels_) {
      CHeatDeviceThermalModelImpl* c = CloneDeviceModel(*model);
      // One device model that cannot be copied makes the whole clone fail, so a copy with device
      // models missing is never returned.
      if (c == nullptr) return false;
      // Each copied model must point to the new thermal model and not to the source, which may be
      // released independently.
      c->setThermalModel(&copy);
      // The list takes over the reference that comes with c, so there is no release here.
      copy.deviceModels_->push_back(c);
    }
    return AppendParameterCopies(source.attributes(), copy.attributes());
  });
}

}  // namespace quadrel
