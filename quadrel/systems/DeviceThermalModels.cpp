/*
 * Links thermal models to the devices of their heating system and serves lists of such models over
 * COM. While a file is read, readDeviceReference turns a REFERENCE into a device link or keeps its
 * text; writeDeviceReference later emits whichever of the two deviceId yields. The thermal model
 * must be set before reading, because the device is looked up through it. The collection methods
 * share one path: the out-parameter is reset first, a search gives an index or -1, and handOut
 * turns the index into a counted interface pointer.
 */
#include "DeviceThermalModels.h"

#include <array>

#include "CSimulationMembers.h"

namespace quadrel {

namespace {
// Result sets hand out the device models of the four kinds as their units.
const bool kDeviceModelsAreResultUnits = [] {
  ResultUnitKinds().push_back([](CSimulatingUnitImpl* unit) {
    auto* model = dynamic_cast<CHeatDeviceThermalModelImpl*>(unit);
    // The plain model passes the cast as well, since it shares the base class; this test is what
    // keeps it out.
    return model != nullptr && model->refersToDevice();
  });
  return true;
}();
}  // namespace

std::string CHeatDeviceThermalModelImpl::deviceId() const {
  // The link wins over the text. setDevice clears the text, so a model whose device has since
  // ended yields "" and writes no reference.
  if (CDistributionFlowElementImpl* d = device_.get()) return d->get_GlobalId().get();
  return reference_;
}

zel::CXmlHandler* CHeatDeviceThermalModelImpl::readDeviceReference(const zel::StartElementEvent& event,
                                                                   const char* logClass) {
  const std::string reference = referenceOf(event);
  auto* owner = dynamic_cast<CDeviceModelOwner*>(thermalModel());
  // With no thermal model, or one that is not an owner, the device stays null and the reference is
  // treated like an unmatched one.
  auto* device = owner ? dynamic_cast<CDistributionFlowElementImpl*>(owner->findSystemDevice(reference)) : nullptr;
  if (device != nullptr) {
    setDevice(device);
    return zel::gSwallowTagSet;
  }
  if (logClass != nullptr)
    SendLog(kLevelError, std::string(logClass) + "::startElement - " + getString(event) + " not found!");
  // If an earlier element already made a link, a later unmatched one leaves that link and drops
  // its own text.
  if (device_.get() == nullptr) reference_ = reference;  // kept for writing back
  return zel::gSwallowTagSet;
}

bool CHeatDeviceThermalModelImpl::writeDeviceReference(std::ostream& out, const std::string& tag, int depth) const {
  const std::string id = deviceId();
  // An empty id counts as success; returning false here would make the caller's streamElement
  // fail.
  return id.empty() || WriteReference(out, tag, depth, id);
}

// ------------------------------------------------------------ collection
namespace {

// The GlobalId of a model asked through the four kinds' interfaces in
// order; false when none answers (a plain model).
bool ModelGlobalId(IUnknown* item, std::string& id) {
  if (item == nullptr) return false;
  static const std::array<const IID*, 4> kinds = {
      &IZelHeatBenefitTransferDeviceThermalModel::iid, &IZelHeatDistributionDeviceThermalModel::iid,
      &IZelHeatTransferDeviceThermalModel::iid, &IZelHeatStorageDeviceThermalModel::iid};
  for (const IID* iid : kinds) {
    IZelHeatDeviceThermalModel* model = nullptr;
    // A successful query adds a reference, which is given back right after the id is read.
    if (FAILED(item->QueryInterface(*iid, reinterpret_cast<void**>(&model))) || model == nullptr) continue;
    BSTR text = nullptr;
    const HRESULT h = model->get_GlobalId(&text);
    model->Release();
    // The first kind that answers decides: a failing getter ends the search instead of trying the
    // next kind.
    if (FAILED(h)) return false;
    id = com::BstrToUtf8(text);
    SysFreeString(text);
    return true;
  }
  return false;
}

// Plain has no row, so plain models cannot be asked for by type.
constexpr std::array<std::pair<const char*, DeviceModelKind>, 4> kKindNames = {{
    {"HeatBenefitTransferDeviceThermalModel", DeviceModelKind::BenefitTransfer},
    {"HeatDistributionDeviceThermalModel", DeviceModelKind::Distribution},
    {"HeatTransferDeviceThermalModel", DeviceModelKind::Transfer},
    {"HeatStorageDeviceThermalModel", DeviceModelKind::Storage},
}};

}  // namespace

HRESULT CHeatDeviceThermalModelCollection::handOut(long index, IUnknown** pVal) const {
  // A failed search arrives as -1 and is no error: the caller gets S_OK and the null that NullOut
  // stored before.
  if (index < 0 || static_cast<std::size_t>(index) >= size()) return S_OK;
  IUnknown* u = (*this)[static_cast<std::size_t>(index)]->unknown();
  // The list owns no references, so the one the caller will release has to be added here.
  u->AddRef();
  *pVal = u;
  return S_OK;
}

// Matches by GlobalId, not by pointer. A plain model answers none of the four interfaces, so it
// gives -1 even when it is listed.
long CHeatDeviceThermalModelCollection::indexOfItem(IUnknown* item) const {
  std::string id;
  return ModelGlobalId(item, id) ? indexOfGlobalId(id) : -1;
}

long CHeatDeviceThermalModelCollection::indexOfDevice(std::string_view deviceId) const {
  for (std::size_t i = 0; i < size(); ++i) {
    // A model holding only an unresolved reference text has no device and is not found by that id.
    CDistributionFlowElementImpl* device = (*this)[i]->device();
    if (device != nullptr && device->get_GlobalId().get() == deviceId) return static_cast<long>(i);
  }
  return -1;
}

HRESULT CHeatDeviceThermalModelCollection::get_Count(VARIANT* pVal) {
  return Guard("get_Count", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    SetI4(pVal, static_cast<long>(size()));
    return S_OK;
  });
}

HRESULT CHeatDeviceThermalModelCollection::GetWithGlobalId(BSTR GlobalId, IUnknown** pVal) {
  return Guard("GetWithGlobalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    return handOut(indexOfGlobalId(com::BstrToUtf8(GlobalId)), pVal);
  });
}

HRESULT CHeatDeviceThermalModelCollection::FindFirst(BSTR Name, VARIANT* Index) {
  return Guard("FindFirst", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Index); FAILED(h)) return h;
    SetI4(Index, indexOfName(com::BstrToUtf8(Name), 0));
    return S_OK;
  });
}

HRESULT CHeatDeviceThermalModelCollection::FindNext(VARIANT CurrentIndex, BSTR Name, VARIANT* Index) {
  return Guard("FindNext", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Index); FAILED(h)) return h;
    LONG current = 0;
    long found = -1;
    // The search starts behind the current index: 4 looks from 5 on, -1 from 0. An unusable index
    // gives -1 with S_OK, where GetAt fails.
    if (SUCCEEDED(ArgToI4(CurrentIndex, current)) && current >= -1)
      found = indexOfName(com::BstrToUtf8(Name), static_cast<long>(current) + 1);
    SetI4(Index, found);
    return S_OK;
  });
}

HRESULT CHeatDeviceThermalModelCollection::GetFirst(BSTR Name, IUnknown** pVal) {
  return Guard("GetFirst", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    return handOut(indexOfName(com::BstrToUtf8(Name), 0), pVal);
  });
}

HRESULT CHeatDeviceThermalModelCollection::GetHeatDeviceThermalModelAs(BSTR Type,
                                                                      IZelHeatDeviceThermalModelCollection** pVal) {
  return Guard("GetHeatDeviceThermalModelAs", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const std::string type = com::BstrToUtf8(Type);
    const auto* kind = std::find_if(kKindNames.begin(), kKindNames.end(),
                                    [&](const auto& k) { return type == k.first; });
    com::ComObject<CHeatDeviceThermalModelCollection>* list = nullptr;
    if (HRESULT h = Make(&list); FAILED(h)) return h;
    if (kind == kKindNames.end()) {
      // The list was made before the type was checked, so its creation reference must be dropped
      // on this path.
      list->Release();
      return ReportApart("GetElementAs", "Invalid value for type", "Invalid value for type!");
    }
    // The new list keeps the order of this one and stores bare pointers, so it does not keep the
    // models alive.
    for (CHeatDeviceThermalModelImpl* model : *this)
      if (model->modelKind() == kind->second) list->push_back(model);
    *pVal = list;  // the creation's reference goes to the caller
    return S_OK;
  });
}

HRESULT CHeatDeviceThermalModelCollection::GetAt(VARIANT Index, IUnknown** pVal) {
  return Guard("GetAt", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    LONG index = 0;
    if (HRESULT h = ArgToI4(Index, index); FAILED(h)) return h;
    // Unlike the searches, an index out of range is reported as an error here, before handOut
    // could answer it with null and S_OK.
    if (index < 0 || static_cast<std::size_t>(index) >= size())
      return ReportOnly("GetAt", "The collection is out of bound!");
    return handOut(index, pVal);
  });
}

HRESULT CHeatDeviceThermalModelCollection::IndexOf(IUnknown* Item, VARIANT* Index) {
  return Guard("IndexOf", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Index); FAILED(h)) return h;
    SetI4(Index, indexOfItem(Item));
    return S_OK;
  });
}

HRESULT CHeatDeviceThermalModelCollection::Exists(IUnknown* Item, VARIANT* pVal) {
  return Guard("Exists", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    SetBool(pVal, indexOfItem(Item) >= 0);
    return S_OK;
  });
}

HRESULT CHeatDeviceThermalModelCollection::GetWithDeviceId(BSTR GlobalId, IUnknown** pVal) {
  return Guard("GetWithDeviceId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    return handOut(indexOfDevice(com::BstrToUtf8(GlobalId)), pVal);
  });
}

HRESULT CHeatDeviceThermalModelCollection::FindWithDeviceId(BSTR GlobalId, VARIANT* Index) {
  return Guard("FindWithDeviceId", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Index); FAILED(h)) return h;
    SetI4(Index, indexOfDevice(com::BstrToUtf8(GlobalId)));
    return S_OK;
  });
}

}  // namespace quadrel
