#include "CHeatingSystemThermalModel.h"

#include "CHeatingSystem.h"

namespace quadrel {

CRootImpl* CHeatingSystemThermalModelImpl::findSystemDevice(std::string_view globalId) {
  auto* host = dynamic_cast<CDeviceHost*>(heatingSystem());
  return host ? host->findProduct(globalId) : nullptr;
}

HRESULT CHeatingSystemThermalModel::FinalConstruct() {
  if (HRESULT h = deviceModels_.Create(); FAILED(h)) return h;
  return createAttributes();
}

void CHeatingSystemThermalModel::FinalRelease() {
  if (deviceModels_) {
    for (CHeatDeviceThermalModelImpl* model : deviceModels_->takeAll()) model->unknown()->Release();
  }
  deviceModels_.reset();
  releaseAttributes();
}

void CHeatingSystemThermalModel::forgetDevice(CRootImpl* device) {
  for (CHeatDeviceThermalModelImpl* model : *deviceModels_)
    if (model->device() != nullptr && static_cast<CRootImpl*>(model->device()) == device) model->clearDevice();
}

HRESULT CHeatingSystemThermalModel::handOutModel(IZelHeatingSystemThermalModel** pVal) { return HandOut(this, pVal); }

HRESULT CHeatingSystemThermalModel::get_SystemTemperature(BSTR* pVal) {
  return Guard("get_SystemTemperature", [&]() -> HRESULT {
    auto* system = dynamic_cast<CHeatingSystem*>(heatingSystem());
    if (value_SystemTemperature().get().empty() && system != nullptr)
      return values::GetText(system->value_SystemTemperature(), pVal);
    return values::GetText(value_SystemTemperature(), pVal);
  });
}

HRESULT CHeatingSystemThermalModel::put_SystemTemperature(BSTR newVal) {
  return Guard("put_SystemTemperature", [&]() -> HRESULT {
    if (!AssignIfChanged(value_SystemTemperature(), com::BstrToUtf8(newVal))) return S_OK;
    markModified(2);
    notifyDependents();
    return S_OK;
  });
}

HRESULT CHeatingSystemThermalModel::get_Building(IZelBuilding** pVal) { return HandOutBuilding(get_Owner(), pVal); }

HRESULT CHeatingSystemThermalModel::get_HeatingSystem(IZelHeatingSystem** pVal) {
  return Guard("get_HeatingSystem", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    auto* system = dynamic_cast<CHeatingSystem*>(heatingSystem());
    return system ? HandOut(system, pVal) : S_OK;
  });
}

// ------------------------------------------------------------ device models
template <class Model>
HRESULT CHeatingSystemThermalModel::newDeviceModel(const char* method, BSTR Name, IUnknown* device,
                                                   std::initializer_list<const IID*> kinds, const char* nullText,
                                                   const char* noIdText, bool logNoId, const char* unknownText,
                                                   typename Model::Interfaces::DefaultInterface** pVal) {
  return Guard(method, [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (device == nullptr) return ReportOnly(method, nullText);
    std::string id;
    for (const IID* iid : kinds) {
      IZelRoot* root = nullptr;
      if (FAILED(device->QueryInterface(*iid, reinterpret_cast<void**>(&root))) || root == nullptr) continue;
      BSTR text = nullptr;
      const HRESULT h = root->get_GlobalId(&text);
      root->Release();
      if (FAILED(h)) return h;
      id = com::BstrToUtf8(text);
      SysFreeString(text);
      break;
    }
    if (id.empty()) {
      if (logNoId) LogLine(kLevelError, method, std::string(noIdText) + "!");
      return ReportOnly(method, noIdText);
    }
    auto* found = dynamic_cast<CDistributionFlowElementImpl*>(findSystemDevice(id));
    if (found == nullptr) return ReportApart(method, std::string(unknownText) + "!", unknownText, kLevelWarning);
    com::ComObject<Model>* model = nullptr;
    if (HRESULT h = CreateHeld(&model); FAILED(h)) return h;
    model->set_Name(com::BstrToUtf8(Name));
    model->setThermalModel(this);
    model->setDevice(found);
    deviceModels_->push_back(model);
    const HRESULT h = HandOut(static_cast<Model*>(model), pVal);
    markModified(3);
    return h;
  });
}

HRESULT CHeatingSystemThermalModel::deleteDeviceModel(const char* method, IZelHeatDeviceThermalModel* model,
                                                      const char* nullText, const char* unknownText,
                                                      VARIANT* IsDeleted) {
  return Guard(method, [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (model == nullptr) return ReportFailure(method, std::string(nullText) + "!");
    BSTR text = nullptr;
    if (HRESULT h = model->get_GlobalId(&text); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(text);
    SysFreeString(text);
    CHeatDeviceThermalModelImpl* found = deviceModels_->withGlobalId(id);
    if (found == nullptr) {
      LogLine(kLevelWarning, method, unknownText);
      SetBool(IsDeleted, false);
      return S_OK;
    }
    deviceModels_->remove(found);
    found->unknown()->Release();
    markModified(3);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

HRESULT CHeatingSystemThermalModel::NewHeatBenefitTransferDeviceThermalModel(
    BSTR Name, IUnknown* HeatBenefitTransferDevice, IZelHeatBenefitTransferDeviceThermalModel** pVal) {
  return newDeviceModel<CHeatBenefitTransferDeviceThermalModel>(
      "NewHeatBenefitTransferDeviceThermalModel", Name, HeatBenefitTransferDevice,
      {&IZelHeatBenefitTransferDevice::iid, &IZelUnderfloorHeating::iid, &IZelRadiator::iid, &IZelAirOutlet::iid,
       &IZelColdWaterEmission::iid},
      "invalid heat benefit transfer device pointer", "invalid heat transfer device pointer", true,
      "unknown heat benefit transfer device pointer", pVal);
}

HRESULT CHeatingSystemThermalModel::NewHeatDistributionDeviceThermalModel(
    BSTR Name, IUnknown* HeatDistributionDevice, IZelHeatDistributionDeviceThermalModel** pVal) {
  return newDeviceModel<CHeatDistributionDeviceThermalModel>(
      "NewHeatDistributionDeviceThermalModel", Name, HeatDistributionDevice,
      {&IZelHeatDistributionDevice::iid, &IZelFlowFitting::iid, &IZelTube::iid, &IZelCirculatingFlowElement::iid,
       &IZelFluidMovingDevice::iid},
      "invalid heat distribution device pointer", "invalid heat transfer device pointer", false,
      "unknown heat distribution device pointer", pVal);
}

HRESULT CHeatingSystemThermalModel::DeleteHeatBenefitTransferDeviceThermalModel(
    IZelHeatBenefitTransferDeviceThermalModel* Model, VARIANT* IsDeleted) {
  return deleteDeviceModel("DeleteHeatBenefitTransferDeviceThermalModel", Model,
                           "invalid heat benefit transfer device thermal model pointer",
                           "unknown heat benefit transfer device thermal model pointer!", IsDeleted);
}

HRESULT CHeatingSystemThermalModel::DeleteHeatDistributionDeviceThermalModel(
    IZelHeatDistributionDeviceThermalModel* Model, VARIANT* IsDeleted) {
  return deleteDeviceModel("DeleteHeatDistributionDeviceThermalModel", Model,
                           "invalid heat benefit transfer device thermal model pointer",
                           "unknown heat benefit transfer device thermal model pointer!", IsDeleted);
}

// ------------------------------------------------------------ XML
template <class Model>
zel::CXmlHandler* CHeatingSystemThermalModel::readDeviceModel(const zel::StartElementEvent& event) {
  com::ComObject<Model>* model = nullptr;
  {
    CIdFromElement fromElement;
    if (FAILED(CreateHeld(&model))) return &zel::gNullHandler;
  }
  deviceModels_->push_back(model);
  model->setThermalModel(this);
  model->readIdAttribute(event);
  return model;
}

zel::CXmlHandler* CHeatingSystemThermalModel::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "HEATBENEFITTRANSFERDEVICETHERMALMODEL") return readDeviceModel<CHeatBenefitTransferDeviceThermalModel>(event);
  if (tag == "HEATDISTRIBUTIONDEVICETHERMALMODEL") return readDeviceModel<CHeatDistributionDeviceThermalModel>(event);
  return CHeatingSystemThermalModelImpl::startElement(event);
}

bool CHeatingSystemThermalModel::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CHeatingSystemThermalModelImpl::streamElement(out, tag, depth)) return false;
    for (CHeatDeviceThermalModelImpl* model : *deviceModels_) {
      const char* element = nullptr;
      switch (model->modelKind()) {
        case DeviceModelKind::BenefitTransfer: element = "HEATBENEFITTRANSFERDEVICETHERMALMODEL"; break;
        case DeviceModelKind::Distribution: element = "HEATDISTRIBUTIONDEVICETHERMALMODEL"; break;
        default: break;
      }
      if (element != nullptr && !model->streamElement(out, element, depth + 1)) return false;
    }
    return attributes()->streamAdditionalAttributes(out, depth + 1);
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
  return nullptr;
}
}  // namespace

CHeatingSystemThermalModel* CHeatingSystemThermalModel::clone(const CHeatingSystemThermalModel& source) {
  return NewHeldWith<CHeatingSystemThermalModel>([&](CHeatingSystemThermalModel& copy) {
    copy.copyFrom(source);
    for (CHeatDeviceThermalModelImpl* model : *source.deviceModels_) {
      CHeatDeviceThermalModelImpl* c = CloneDeviceModel(*model);
      if (c == nullptr) return false;
      c->setThermalModel(&copy);
      copy.deviceModels_->push_back(c);
    }
    return AppendParameterCopies(source.attributes(), copy.attributes());
  });
}

}  // namespace quadrel
