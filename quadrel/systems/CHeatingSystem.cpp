/*
 * Implements a container of plant devices and their thermal models, driven by a table generated
 * from DeviceKinds.def. The same rows supply the factories, the copiers, the XML tags and the New
 * and Delete members, so creating, reading, writing, listing and copying agree on which kinds
 * exist. New devices, devices read from XML and copied devices enter through adoptDevice, which
 * lists them and sets their parent. Thermal models point at listed devices, so deleting a device
 * first cuts those links and only then gives back the system's reference.
 */
#include "CHeatingSystem.h"

#include <type_traits>
#include <unordered_map>

#include "CBuilding.h"
#include "Site.h"

namespace quadrel {

// ------------------------------------------------------------ kinds
namespace {

// Gives every device class the same plain function signature, so that its address fits the make
// pointer of a HeatingKind row.
template <class D>
CDistributionFlowElementImpl* MakeKind() {
  return NewHeld<D>();
}

// The cast to a reference throws std::bad_cast when source is not a D, so the row must be the one
// HeatingKindOf returns for that same device. The branch not taken is discarded at compile time,
// so a class needs only the one form of clone that its row announces.
template <class D>
CDistributionFlowElementImpl* CloneKind(CDistributionFlowElementImpl& source, CRootImpl* building) {
  auto& from = dynamic_cast<D&>(source);
  if constexpr (DeviceRow<D>::kOwnerClone)
    return D::clone(from, building);
  else
    return D::clone(from);
}

// Only a row with kRelationships compiles the call to relationships(), so other classes need no
// such member and yield null. The device is dereferenced and cast by reference, so it must be a
// non-null D.
template <class D>
const CEnergySourceConsumptionRelationshipCollection* RelationshipsOf(CRootImpl* device) {
  if constexpr (DeviceRow<D>::kRelationships)
    return dynamic_cast<D&>(*device).relationships();
  else
    return nullptr;
}

// The Space argument of a row is pasted onto this macro's name to choose the expansion. Yes and No
// both produce a table entry, since whether New takes a space makes no difference to the table.
#define QUADREL_HEATING_KIND_Yes(Class, Tag, ListedBy) \
  {#Class, Tag, CategoryList::ListedBy, &MakeKind<Class>, &CloneKind<Class>, &RelationshipsOf<Class>},
#define QUADREL_HEATING_KIND_No QUADREL_HEATING_KIND_Yes
// Rows with None expand to nothing, so their classes have no tag, factory or copier here and
// HeatingKindOf returns null for them.
#define QUADREL_HEATING_KIND_None(Class, Tag, ListedBy)
const HeatingKind kHeatingKinds[] = {
#define QUADREL_DEVICE(Class, Coclass, Itf, BaseItf, Tag, Family, Relationships, Events, Description, ErrorInfo, \
                       Order, OwnerClone, Stem, NewId, DeleteId, Space, ListedBy, ModelCheck, Noun)             \
  QUADREL_HEATING_KIND_##Space(Class, Tag, ListedBy)
#include "DeviceKinds.def"
#undef QUADREL_DEVICE
};
// Adding or removing a row, or moving one to or from None, stops the build here until the count is
// brought into line.
static_assert(std::size(kHeatingKinds) == 34);

// The map is built on the first call and keeps views of the table's string literals, which live as
// long as the program. Tags match exactly, including case, and an unknown tag gives null.
const HeatingKind* KindWithTag(std::string_view tag) {
  static const auto byTag = [] {
    std::unordered_map<std::string_view, const HeatingKind*> map;
    for (const HeatingKind& k : kHeatingKinds) map.emplace(k.tag, &k);
    return map;
  }();
  auto it = byTag.find(tag);
  return it == byTag.end() ? nullptr : it->second;
}

// Fittings, tubes and circulating flow elements take the building as
// their owner.
bool TakesBuilding(const CRootImpl* device) {
  return dynamic_cast<const CFlowFitting*>(device) != nullptr || dynamic_cast<const CTube*>(device) != nullptr ||
         dynamic_cast<const CCirculatingFlowElement*>(device) != nullptr;
}

// The string returned by get_GlobalId belongs to the caller, so it is freed once its text has been
// copied. A failed call yields an empty id instead of an error.
template <class Itf>
std::string GlobalIdOf(Itf* itf) {
  BSTR text = nullptr;
  if (FAILED(itf->get_GlobalId(&text))) return {};
  std::string id = com::BstrToUtf8(text);
  SysFreeString(text);
  return id;
}

}  // namespace

// Looks the device up by the name it reports through productKind(), not by trying casts. Null, an
// object that is no product and a product without a kind name all give null, which callers use to
// skip the object.
const HeatingKind* HeatingKindOf(const CRootImpl* device) {
  static const auto byKind = [] {
    std::unordered_map<std::string_view, const HeatingKind*> map;
    // Adding 1 drops the leading C, so the row "CSolidFuelBoiler" is stored as "SolidFuelBoiler",
    // the form in which it is compared with productKind().
    for (const HeatingKind& k : kHeatingKinds) map.emplace(k.className + 1, &k);
    return map;
  }();
  auto* product = dynamic_cast<const CProductImpl*>(device);
  const char* kind = product ? product->productKind() : nullptr;
  if (kind == nullptr) return nullptr;
  auto it = byKind.find(kind);
  return it == byKind.end() ? nullptr : it->second;
}

// A null system or one of another class is not an error: the caller gets S_OK and a null *pVal.
HRESULT HandOutHeatingSystem(CRootImpl* system, IZelHeatingSystem** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* heating = dynamic_cast<CHeatingSystem*>(system);
  return heating ? HandOut(heating, pVal) : S_OK;
}

// ------------------------------------------------------------ life
HRESULT CHeatingSystem::FinalConstruct() {
  if (HRESULT h = thermalModels_.Create(); FAILED(h)) return h;
  return createAssumptions(dispatch());
}

void CHeatingSystem::FinalRelease() {
  releaseProducts();
  // The pointer is tested because it is still null when Create failed in FinalConstruct. The items
  // are released before the collection that lists them is dropped.
  if (thermalModels_) ReleaseItems<CHeatingSystemThermalModel>(*thermalModels_);
  thermalModels_.reset();
  releaseAssumptions();
}

// The numbers are the last arguments of the Name and Description rows in the member list of the
// class, so the two places must change together. Other ids fire nothing.
void CHeatingSystem::fireValueEvent(int dispid) {
  if (dispid == 1) Fire_OnNameChange(dispatch());
  if (dispid == 2) Fire_OnDescriptionChange(dispatch());
}

// Assigning the value already stored returns early, so it neither marks the building as modified
// nor notifies dependents.
HRESULT CHeatingSystem::put_SystemTemperature(BSTR newVal) {
  return Guard("put_SystemTemperature", [&]() -> HRESULT {
    if (!AssignIfChanged(value_SystemTemperature(), com::BstrToUtf8(newVal))) return S_OK;
    MarkBuildingModified(get_Owner(), 2);
    notifyDependents();
    return S_OK;
  });
}

// The owner is read at this moment, so the system must already have its building when a device is
// adopted; clone therefore calls setBuilding first.
void CHeatingSystem::adoptDevice(CDistributionFlowElementImpl* device) {
  adoptProduct(device);
  device->setParentSystem(this);
  if (TakesBuilding(device))
    if (auto* element = dynamic_cast<CElementImpl*>(device)) element->set_Parent(get_Owner());
}

void CHeatingSystem::forgetDevice(CRootImpl* device) {
  // The static_cast relies on the collection holding only CHeatingSystemThermalModel objects,
  // which is what New, the XML reader and clone add.
  for (CHeatingSystemThermalModelImpl* model : *thermalModels_)
    static_cast<CHeatingSystemThermalModel*>(model)->forgetDevice(device);
}

// Compares ids, not pointers, and stops at the first match. A device model counts only if it both
// says it refers to a device and has one linked.
bool CHeatingSystem::isUsedByThermalModel(std::string_view deviceId) const {
  for (CHeatingSystemThermalModelImpl* model : *thermalModels_)
    for (CHeatDeviceThermalModelImpl* dm : *static_cast<CHeatingSystemThermalModel*>(model)->deviceModels())
      if (dm->refersToDevice() && dm->device() != nullptr && dm->device()->get_GlobalId().get() == deviceId)
        return true;
  return false;
}

// Clears the link in each product placed in that space, so none keeps a pointer to a space that is
// going away. The products themselves stay listed.
void CHeatingSystem::spaceDeleted(CRootImpl* space) {
  for (CRootImpl* product : products())
    if (auto* element = dynamic_cast<CElementImpl*>(product); element && element->get_Space() == space)
      element->set_Space(nullptr);
}

// ------------------------------------------------------------ devices
template <class Device>
HRESULT CHeatingSystem::newDevice(BSTR Name, IZelSpace* pSpace, typename DeviceRow<Device>::Itf** pVal) {
  // The method name used for guarding and logging is built from the row's stem, because one
  // template body serves every kind.
  const std::string method = std::string("New") + DeviceRow<Device>::kStem;
  return Guard(method, [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // A space of another building (or none) leaves the device without one.
    CRootImpl* space = pSpace != nullptr ? BuildingSpace(get_Owner(), pSpace) : nullptr;
    com::ComObject<Device>* device = nullptr;
    // Failing here leaves the system untouched, since nothing has been listed, fired or marked
    // yet. On success the reference obtained here passes to the system in adoptDevice.
    if (HRESULT h = CreateHeld(&device); FAILED(h)) return h;
    device->set_Name(com::BstrToUtf8(Name));
    adoptDevice(device);
    device->set_Space(space);
    // The event comes after name, parent and space are set and the device is listed, so a handler
    // sees it complete and can find it among the products.
    Fire_OnNewDevice(dispatch(), device->unknown());
    MarkBuildingModified(get_Owner(), 3);
    return HandOut(static_cast<Device*>(device), pVal);
  });
}

template <class Device>
HRESULT CHeatingSystem::deleteDevice(typename DeviceRow<Device>::Itf* given, VARIANT* IsDeleted) {
  using Row = DeviceRow<Device>;
  const std::string method = std::string("Delete") + Row::kStem;
  return Guard(method, [&]() -> HRESULT {
    // IsDeleted is initialised before any check, so the early failure returns leave it in a
    // defined state.
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    const std::string noun = Row::kNoun;
    if (given == nullptr) return ReportFailure(method, "invalid " + noun + " pointer!");
    const std::string id = GlobalIdOf(given);
    // The pointer given is used only to obtain an id; the object deleted is the one this system
    // lists under it. A device that belongs to another system is therefore reported as unknown.
    CRootImpl* product = products().withGlobalId(id);
    auto* device = dynamic_cast<Device*>(product);  // exactly the method's class
    if (device == nullptr) return ReportFailure(method, "unknown " + noun + " pointer!");
    // A refusal is a valid outcome: it logs a warning, sets IsDeleted to false and returns S_OK.
    // Null and unknown pointers go through ReportFailure instead, so callers must check both the
    // result and IsDeleted.
    auto refuse = [&](const std::string& reason) {
      LogLine(kLevelWarning, method, reason);
      SetBool(IsDeleted, false);
      return S_OK;
    };
    // Compiled only into the exchanger's Delete. Every product is visited to find a heat pump
    // linked to this exchanger, because the link is held by the pump and the exchanger is not
    // asked about it.
    if constexpr (std::is_same_v<Device, CHeatExchanger>) {
      for (CRootImpl* p : products())
        if (auto* pump = dynamic_cast<CHeatPump*>(p);
            pump != nullptr && pump->heatExchanger() != nullptr && pump->heatExchanger()->get_GlobalId().get() == id)
          return refuse("HeatExchanger is associated with an other component and therfore can't be deleted!");
    }
    // Rows without kModelCheck skip this test, and their devices can be deleted while a device
    // model still refers to them; forgetDevice below then cuts the link.
    if constexpr (Row::kModelCheck)
      if (isUsedByThermalModel(id)) return refuse(noun + " is used by a thermal model and therfore can't be deleted!");
    // From here on the deletion goes through. Removing only unlists the device; the system's
    // reference keeps it alive for the link cleanup and the event, and is given back last. Neither
    // product nor device may be used after that Release.
    products().remove(product);
    forgetDevice(product);
    // The zones are addressed by id, and the step is skipped when the owner is not a CBuilding.
    if (auto* building = dynamic_cast<CBuilding*>(get_Owner())) building->removeProductFromThermalZones(id, true);
    Fire_OnDeleteDevice(dispatch(), device->unknown());
    MarkBuildingModified(get_Owner(), 3);
    device->unknown()->Release();
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

#undef QUADREL_HEATING_NEW_Yes
#undef QUADREL_HEATING_NEW_No
#undef QUADREL_HEATING_DELETE_Yes
// The header used these macro names to declare the members; after the #undef they are defined
// again to produce the bodies. The signatures in both places must stay identical.
#define QUADREL_HEATING_NEW_Yes(Class, Itf, Stem)                                \
  HRESULT CHeatingSystem::New##Stem(BSTR Name, IZelSpace* pSpace, Itf** newVal) { \
    return newDevice<Class>(Name, pSpace, newVal);                               \
  }
// Kinds that take no space have no pSpace parameter, and the shared template receives null for it.
#define QUADREL_HEATING_NEW_No(Class, Itf, Stem)                  \
  HRESULT CHeatingSystem::New##Stem(BSTR Name, Itf** newVal) {   \
    return newDevice<Class>(Name, nullptr, newVal);               \
  }
// The header defines the No form of this macro as an alias of the Yes form. Aliases are expanded
// where they are used, so rows with No pick up this definition as well and need none of their own.
#define QUADREL_HEATING_DELETE_Yes(Class, Itf, Stem)                      \
  HRESULT CHeatingSystem::Delete##Stem(Itf* p, VARIANT* IsDeleted) {      \
    return deleteDevice<Class>(p, IsDeleted);                             \
  }
// Each row yields one New and one Delete body, which also instantiates newDevice and deleteDevice
// for its class. Rows with None yield neither.
#define QUADREL_DEVICE(Class, Coclass, Itf, BaseItf, Tag, Family, Relationships, Events, Description, ErrorInfo, \
                       Order, OwnerClone, Stem, NewId, DeleteId, Space, ListedBy, ModelCheck, Noun)             \
  QUADREL_HEATING_NEW_##Space(Class, Itf, Stem) QUADREL_HEATING_DELETE_##Space(Class, Itf, Stem)
#include "DeviceKinds.def"
#undef QUADREL_DEVICE

// ------------------------------------------------------------ lists
HRESULT CHeatingSystem::categoryList(CategoryList list, IZelProductCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  com::ComObject<CProductCollection>* collection = nullptr;
  if (HRESULT h = CreateHeld(&collection); FAILED(h)) return h;
  for (CRootImpl* product : products()) {
    const HeatingKind* kind = HeatingKindOf(product);
    // A non-null kind implies that the product is a CProductImpl, because HeatingKindOf gets the
    // kind through that same cast, so the pointer added is not null.
    if (kind != nullptr && (list == CategoryList::None || kind->listedBy == list))
      collection->push_back(dynamic_cast<CProductImpl*>(product));
  }
  *pVal = collection;  // the creation's reference goes to the caller
  return S_OK;
}

HRESULT CHeatingSystem::get_Products(IZelProductCollection** pVal) {
  return Guard("get_Products", [&] { return categoryList(CategoryList::None, pVal); });
}
HRESULT CHeatingSystem::get_HeatGenerationProducts(IZelProductCollection** pVal) {
  return Guard("get_HeatGenerationProducts", [&] { return categoryList(CategoryList::Generation, pVal); });
}
HRESULT CHeatingSystem::get_HeatDistributionProducts(IZelProductCollection** pVal) {
  return Guard("get_HeatDistributionProducts", [&] { return categoryList(CategoryList::Distribution, pVal); });
}
HRESULT CHeatingSystem::get_HeatBenefitTransferProducts(IZelProductCollection** pVal) {
  return Guard("get_HeatBenefitTransferProducts", [&] { return categoryList(CategoryList::Benefit, pVal); });
}
HRESULT CHeatingSystem::get_HeatStorageProducts(IZelProductCollection** pVal) {
  return Guard("get_HeatStorageProducts", [&] { return categoryList(CategoryList::Storage, pVal); });
}

// ------------------------------------------------------------ thermal models
HRESULT CHeatingSystem::NewHeatingSystemThermalModel(BSTR Name, IZelHeatingSystemThermalModel** pVal) {
  return Guard("NewHeatingSystemThermalModel", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    com::ComObject<CHeatingSystemThermalModel>* model = nullptr;
    if (HRESULT h = CreateHeld(&model); FAILED(h)) return h;
    model->set_Name(com::BstrToUtf8(Name));
    // The links to system and building are set before the model is listed and announced, so
    // handlers of the event get a connected model.
    model->setHeatingSystem(this);
    model->setBuilding(get_Owner());
    thermalModels_->push_back(model);
    Fire_OnNewThermalModel(dispatch(), static_cast<IZelHeatingSystemThermalModel*>(model));
    MarkBuildingModified(get_Owner(), 3);
    return HandOut(static_cast<CHeatingSystemThermalModel*>(model), pVal);
  });
}

HRESULT CHeatingSystem::DeleteHeatingSystemThermalModel(IZelHeatingSystemThermalModel* ThermalModel,
                                                        VARIANT* IsDeleted) {
  return Guard("DeleteHeatingSystemThermalModel", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (ThermalModel == nullptr)
      return ReportFailure("DeleteHeatingSystemThermalModel", "invalid heating system thermal model pointer!");
    // As with devices, the model is looked up by id in this system's own list, so a model of
    // another system counts as unknown.
    CHeatingSystemThermalModelImpl* found = thermalModels_->withGlobalId(GlobalIdOf(ThermalModel));
    if (found == nullptr)
      return ReportFailure("DeleteHeatingSystemThermalModel", "unknown heating system thermal model pointer!");
    // The model is unlisted before the event and released after it, so handlers no longer find it
    // in the list while the object itself still exists. found must not be used after ReleaseItem.
    thermalModels_->remove(found);
    Fire_OnDeleteThermalModel(dispatch(), ThermalModel);
    ReleaseItem<CHeatingSystemThermalModel>(found);
    MarkBuildingModified(get_Owner(), 3);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

// Collects the device models linked to one device across all thermal models, so a device that
// appears in three of them can give three entries. An id that matches nothing gives an empty list
// and S_OK.
HRESULT CHeatingSystem::GetDeviceThermalModels(BSTR DeviceId, BSTR Process,
                                               IZelHeatDeviceThermalModelCollection** pVal) {
  return Guard("GetDeviceThermalModels", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    com::ComObject<CHeatDeviceThermalModelCollection>* list = nullptr;
    if (HRESULT h = CHeatDeviceThermalModelCollection::Make(&list); FAILED(h)) {
      LogLine(kLevelError, "GetDeviceThermalModels", "failed to create collection");
      return h;
    }
    const std::string device = com::BstrToUtf8(DeviceId);
    const std::string process = com::BstrToUtf8(Process);
    for (CHeatingSystemThermalModelImpl* model : *thermalModels_) {
      // An empty Process accepts every thermal model; otherwise the text must match exactly.
      if (!process.empty() && model->value_Process().get() != process) continue;
      for (CHeatDeviceThermalModelImpl* dm : *static_cast<CHeatingSystemThermalModel*>(model)->deviceModels())
        if (dm->device() != nullptr && dm->device()->get_GlobalId().get() == device) list->push_back(dm);
    }
    *pVal = list;  // the creation's reference goes to the caller
    return S_OK;
  });
}

// ------------------------------------------------------------ XML
zel::CXmlHandler* CHeatingSystem::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (const HeatingKind* kind = KindWithTag(tag)) {
    CDistributionFlowElementImpl* device = nullptr;
    {
      // The inner scope keeps fromElement alive only while the device is constructed. The device's
      // id is then supplied by readIdAttribute below.
      CIdFromElement fromElement;
      device = kind->make();
    }
    if (device == nullptr) return &zel::gNullHandler;
    adoptDevice(device);
    device->readIdAttribute(event);
    return device;
  }
  if (tag == "HEATINGSYSTEMTHERMALMODEL"sv) {
    com::ComObject<CHeatingSystemThermalModel>* model = nullptr;
    {
      CIdFromElement fromElement;
      if (FAILED(CreateHeld(&model))) return &zel::gNullHandler;
    }
    thermalModels_->push_back(model);
    model->setHeatingSystem(this);
    model->setBuilding(get_Owner());
    model->readIdAttribute(event);
    return model;
  }
  // Without assumptions there is nothing to receive the parameter, so the element goes to the null
  // handler and reading continues.
  if (tag == "PARAMETER"sv) return assumptions() ? assumptions()->readParameter(event) : &zel::gNullHandler;
  return CHeatingSystemImpl::startElement(event);
}

// Writes values, assumptions, devices and thermal models in that order, and the chain of && stops
// at the first part that fails. Devices go out in three passes: storage devices, exchangers, then
// the rest. Products listed as pump, storage, boiler, exchanger are written as storage, exchanger,
// pump, boiler, so an exchanger precedes a pump linked to it, and the models follow all devices.
bool CHeatingSystem::streamElement(std::ostream& out, const std::string& tag, int depth) {
  auto writeDevices = [&](auto&& pick) {
    for (CRootImpl* product : products()) {
      const HeatingKind* kind = HeatingKindOf(product);
      // Products without a kind have no tag to be written under and are skipped without failing
      // the write.
      if (kind != nullptr && pick(product) && !product->streamElement(out, kind->tag, depth + 1)) return false;
    }
    return true;
  };
  auto isStorage = [](CRootImpl* p) { return dynamic_cast<CStorageDevice*>(p) != nullptr; };
  auto isExchanger = [](CRootImpl* p) { return dynamic_cast<CHeatExchanger*>(p) != nullptr; };
  return WriteObjectElement(out, tag, depth, *this, [&] {
    return CHeatingSystemImpl::streamElement(out, tag, depth) &&
           (!assumptions() || assumptions()->streamParameters(out, "PARAMETER", depth + 1)) &&
           writeDevices(isStorage) && writeDevices(isExchanger) &&
           writeDevices([&](CRootImpl* p) { return !isStorage(p) && !isExchanger(p); }) &&
           StreamItems(*thermalModels_, out, "HEATINGSYSTEMTHERMALMODEL", depth + 1);
  });
}

// ------------------------------------------------------------ copy
CHeatingSystem* CHeatingSystem::clone(const CHeatingSystem& source, CRootImpl* building) {
  // The copies of the storage devices and exchangers, made first (in
  // product order) and listed when the second pass reaches them; those
  // not listed yet when a part fails are given back.
  std::vector<CDistributionFlowElementImpl*> early;
  // Counts the early copies already handed to the new system. Those below this index belong to it;
  // those from it onward still belong to this function.
  std::size_t listed = 0;
  CHeatingSystem* made = NewHeldWith<CHeatingSystem>([&](CHeatingSystem& copy) {
    copy.setBuilding(building);
    copy.copyFrom(source);
    if (!AppendParameterCopies(source.assumptions(), copy.assumptions())) return false;
    // products() is not a const member, hence the cast; the source's list is only read here.
    const auto& products = const_cast<CHeatingSystem&>(source).products();
    // Each device's copy by the device itself: a pump's exchanger and a
    // device model's device are found by pointer, without reading and
    // hashing their ids (with thousands of devices the originals are no
    // longer in the cache, and each id is a block of its own).
    std::unordered_map<const CRootImpl*, CDistributionFlowElementImpl*> copies;
    copies.reserve(products.size());
    auto isEarly = [](CRootImpl* p) {
      return dynamic_cast<CStorageDevice*>(p) != nullptr || dynamic_cast<CHeatExchanger*>(p) != nullptr;
    };
    // First pass: copies what other devices may link to. For the products pump, storage, exchanger
    // it fills early with the copies of storage and exchanger, so the exchanger's copy exists
    // before the pump is reached.
    for (CRootImpl* p : products) {
      if (!isEarly(p)) continue;
      CDistributionFlowElementImpl* c = HeatingKindOf(p)->clone(*dynamic_cast<CDistributionFlowElementImpl*>(p), building);
      if (c == nullptr) return false;
      c->setParentSystem(&copy);
      early.push_back(c);
      copies.emplace(p, c);
    }
    for (CRootImpl* p : products) {
      const HeatingKind* kind = HeatingKindOf(p);
      if (kind == nullptr) continue;
      if (isEarly(p)) {
        // Both passes walk the same list with the same test, so the next early copy is always the
        // one made for p. This puts it at its original place among the other devices.
        copy.adoptDevice(early[listed++]);
        continue;
      }
      CDistributionFlowElementImpl* c = kind->clone(*dynamic_cast<CDistributionFlowElementImpl*>(p), building);
      if (c == nullptr) return false;
      // The copy comes from the row of p's own class, so it is a CHeatPump whenever p is one. An
      // exchanger that is not among the source's products is not found, and the copied pump is
      // then linked to null.
      if (auto* pump = dynamic_cast<CHeatPump*>(p); pump != nullptr && pump->heatExchanger() != nullptr) {
        auto it = copies.find(pump->heatExchanger());
        static_cast<CHeatPump*>(c)->linkExchanger(it == copies.end() ? nullptr : it->second);
      }
      copy.adoptDevice(c);
      copies.emplace(p, c);
    }
    // Runs after all devices are copied, because the map must be complete before device models are
    // pointed at their new devices.
    for (CHeatingSystemThermalModelImpl* m : *source.thermalModels_) {
      auto& model = static_cast<CHeatingSystemThermalModel&>(*m);
      CHeatingSystemThermalModel* c = CHeatingSystemThermalModel::clone(model);
      if (c == nullptr) return false;
      c->setHeatingSystem(&copy);
      c->setBuilding(building);
      copy.thermalModels_->push_back(c);
      const auto& sourceModels = *model.deviceModels();
      const auto& copiedModels = *c->deviceModels();
      // Source and copied device models are paired by position, and the loop ends with the shorter
      // list. Where the source has no device, or one outside this system, no link is set here.
      for (std::size_t j = 0; j < sourceModels.size() && j < copiedModels.size(); ++j) {
        CDistributionFlowElementImpl* device = sourceModels[j]->device();
        if (device == nullptr) continue;
        auto it = copies.find(static_cast<const CRootImpl*>(device));
        if (it != copies.end()) copiedModels[j]->setDevice(it->second);
      }
    }
    return true;
  });
  // On failure the early copies not yet listed have no other owner and are released here. With
  // three of them and a failure after one was listed, indexes 1 and 2 are released.
  if (made == nullptr)
    for (std::size_t i = listed; i < early.size(); ++i) early[i]->unknown()->Release();
  return made;
}

// Pairs the products of both systems by index, so it depends on the copy listing its devices in
// the source's order, as clone does. Devices without a space are passed over, and copyOfSpace
// translates each original space into the one to set.
void CHeatingSystem::copySpacesFrom(CSystemImpl& source, const std::function<CRootImpl*(CRootImpl*)>& copyOfSpace) {
  auto& from = source.products();
  auto& to = products();
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
    auto* original = dynamic_cast<CElementImpl*>(from[i]);
    auto* copy = dynamic_cast<CElementImpl*>(to[i]);
    if (original != nullptr && copy != nullptr && original->get_Space() != nullptr)
      copy->set_Space(copyOfSpace(original->get_Space()));
  }
}

}  // namespace quadrel
