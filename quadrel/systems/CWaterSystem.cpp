/*
 * Runs a building's water system: it creates, lists, deletes, reads, writes and copies water
 * transfer devices and simplified assumptions. The base class's product list is the real store of
 * devices; the collections handed to clients are filled from it on request. Devices made by a
 * client call are announced by an event and mark the building as modified, while those that come
 * from reading or copying are adopted without either step here. Assumptions are left to their own
 * collection, which is created with the system.
 */
#include "CWaterSystem.h"

#include "CBuilding.h"
#include "corelet/CXmlNullHandler.h"

namespace quadrel {

HRESULT CWaterSystem::FinalConstruct() {
  if (HRESULT h = Base::FinalConstruct(); FAILED(h)) return h;
  if (HRESULT h = productList_.Create(); FAILED(h)) return h;
  if (HRESULT h = assumptions_.Create(); FAILED(h)) return h;
  assumptions_->set_Owner(static_cast<IZelWaterSystem*>(this));
  return S_OK;
}

void CWaterSystem::FinalRelease() {
  // The list is emptied before it is let go, so a client still holding it finds no devices of this
  // system in it.
  if (productList_) productList_->clear();
  productList_.reset();
  Base::FinalRelease();
  if (assumptions_) assumptions_->releaseAll();
  assumptions_.reset();
}

HRESULT CWaterSystem::get_Building(IZelBuilding** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return get_Owner() ? HandOutBuilding(get_Owner(), pVal) : S_OK;
}

// Since one list object is refilled, a client that kept it from an earlier call sees its content
// change at the next call, and should not call this again while stepping through it.
HRESULT CWaterSystem::get_Products(IZelProductCollection** pVal) {
  return Guard("get_Products", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!productList_) return S_OK;
    // The same list object every time, with the system's devices as they are.
    productList_->clear();
    for (CRootImpl* p : products().items())
      if (auto* product = dynamic_cast<CProductImpl*>(p)) productList_->push_back(product);
    return productList_.HandOut(pVal);
  });
}

HRESULT CWaterSystem::get_WaterTransferProducts(IZelProductCollection** pVal) {
  return Guard("get_WaterTransferProducts", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // Unlike get_Products this builds a separate list each time, so a list handed out earlier is
    // not touched by later calls. Products of other classes are left out.
    com::ComObject<CProductCollection>* list = nullptr;
    if (HRESULT h = CreateHeld(&list); FAILED(h)) return h;
    for (CRootImpl* p : products().items())
      if (auto* device = dynamic_cast<CWaterTransferDevice*>(p)) list->push_back(device);
    *pVal = list;  // the creation's reference goes to the caller
    return S_OK;
  });
}

HRESULT CWaterSystem::NewWaterTransferDevice(BSTR Name, IZelWaterTransferDevice** newVal) {
  return Guard("NewWaterTransferDevice", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    com::ComObject<CWaterTransferDevice>* device = nullptr;
    if (HRESULT h = CreateHeld(&device); FAILED(h)) return h;
    device->set_Name(com::BstrToUtf8(Name));
    adoptProduct(device);
    // The device is named and adopted before the event, so a handler already finds it in the
    // system under its name.
    Fire_OnNewDevice(this, static_cast<IZelWaterTransferDevice*>(device));
    MarkBuildingModified(get_Owner(), 3);
    // The creation's reference stays with the product list, and the caller gets a further one
    // here.
    return HandOut(static_cast<CWaterTransferDevice*>(device), newVal);
  });
}

HRESULT CWaterSystem::DeleteWaterTransferDevice(IZelWaterTransferDevice* WaterTransferDevice, VARIANT* IsDeleted) {
  return Guard("DeleteWaterTransferDevice", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (WaterTransferDevice == nullptr)
      return ReportFailure("DeleteWaterTransferDevice", "invalid WaterTransferDevice pointer!");
    // The device is looked up by id, and what is removed is the object found in this system. An id
    // that belongs to another kind of product fails the cast and is reported as unknown.
    CRootImpl* found = products().withGlobalId(IdOf(WaterTransferDevice));
    auto* device = dynamic_cast<CWaterTransferDevice*>(found);
    if (device == nullptr) return ReportFailure("DeleteWaterTransferDevice", "unknown WaterTransferDevice pointer!");
    // The order matters: the device leaves the list first, so an event handler no longer finds it
    // there, but its reference is given up only after the event. The device must not be used after
    // that Release.
    products().remove(found);
    Fire_OnDeleteDevice(this, WaterTransferDevice);
    device->unknown()->Release();
    MarkBuildingModified(get_Owner(), 3);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

HRESULT CWaterSystem::NewSimplifiedAssumption(BSTR Name, IZelParameter** pVal) {
  return Guard("NewSimplifiedAssumption", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!assumptions_) return Unexpected("NewSimplifiedAssumption");
    HRESULT h = S_OK;
    CParameter* p = assumptions_->newParameter(com::BstrToUtf8(Name), static_cast<IZelWaterSystem*>(this), &h);
    // When no parameter comes back, the result that newParameter stored in h goes to the caller.
    return p ? HandOut(p, pVal) : h;
  });
}

HRESULT CWaterSystem::DeleteSimplifiedAssumption(IZelParameter* pParameter, VARIANT* IsDeleted) {
  return Guard("DeleteSimplifiedAssumption", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (pParameter == nullptr) return ReportFailure("DeleteSimplifiedAssumption", "invalid pointer!");
    // A missing collection and an id it does not know give the same failure, and IsDeleted becomes
    // true only after a removal.
    if (!assumptions_ ||
        !assumptions_->removeParameter(IdOf(pParameter), static_cast<IZelWaterSystem*>(this)))
      return ReportFailure("DeleteSimplifiedAssumption", "unknown pointer!");
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

zel::CXmlHandler* CWaterSystem::startElement(const zel::StartElementEvent& event) {
  const std::string tag = getString(event);
  if (tag == "PARAMETER"sv) return assumptions_ ? assumptions_->readParameter(event) : &zel::gNullHandler;
  if (tag == "WATERTRANSFERDEVICE"sv) {
    com::ComObject<CWaterTransferDevice>* device = nullptr;
    {
      // The inner braces end the life of fromElement right after the creation, so it does not span
      // the adopting and id reading that follow.
      CIdFromElement fromElement;
      if (FAILED(CreateHeld(&device))) return &zel::gNullHandler;
    }
    adoptProduct(device);
    device->set_Parent(get_Owner());
    device->readIdAttribute(event);
    // The device itself handles the elements inside its tag; the system already owns it by then.
    return device;
  }
  return Base::startElement(event);
}

bool CWaterSystem::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CSystemImpl::streamElement(out, tag, depth)) return false;
    if (assumptions_ && !assumptions_->streamParameters(out, "PARAMETER", depth + 1)) return false;
    // Only water transfer devices are written; another kind of product is passed over without
    // making the write fail.
    for (CRootImpl* p : products().items())
      if (auto* device = dynamic_cast<CWaterTransferDevice*>(p))
        if (!device->streamElement(out, "WATERTRANSFERDEVICE", depth + 1)) return false;
    return true;
  });
}

CWaterSystem* CWaterSystem::clone(const CWaterSystem& source, CRootImpl* building) {
  return NewHeldWith<CWaterSystem>([&](CWaterSystem& copy) {
    copy.setBuilding(building);
    copy.copyFrom(source);
    if (source.assumptions_ && copy.assumptions_)
      for (CParameterImpl* p : source.assumptions_->items())
        if (CParameter* c = CParameter::clone(*p)) copy.assumptions_->append(c);
    for (CRootImpl* p : const_cast<CWaterSystem&>(source).products().items())
      if (auto* device = dynamic_cast<CWaterTransferDevice*>(p))
        if (CWaterTransferDevice* c = CWaterTransferDevice::clone(*device, building)) copy.adoptProduct(c);
    return true;
  });
}

}  // namespace quadrel
