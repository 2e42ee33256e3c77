/*
 * Gives products a geometric representation that can be created, copied, measured, read and
 * written, and serves product lists to COM clients. The representation functions turn a kind name
 * or the item's kind() into a row of RepresentationKinds and call that row's function. A product
 * owns one reference to its item, so replacing the item starts with deleting the old one.
 * Collection lookups that answer a single product pass through handOut, which refuses one whose
 * kind name is not in ProductKinds. The element base reads and writes its own children and leaves
 * the rest to CSpatialElementImpl.
 */
#include "CProduct.h"

namespace quadrel {

// ------------------------------------------------------------ representation of a product
IUnknown* NewGeometricRepresentation(CProductImpl& product, std::string_view name) {
  // The old item goes before the name is looked up, so an unknown name still costs the product its
  // representation.
  DeleteGeometricRepresentation(product);
  const int kind = KindOfName(name);
  // kNoKind is -1 and would become a huge index in the cast below, so it has to leave here.
  if (kind == kNoKind) return nullptr;
  CGeometricRepresentationItemImpl* item = nullptr;
  if (FAILED(RepresentationKinds()[static_cast<std::size_t>(kind)].create(&item))) return nullptr;
  // The product takes over the reference that create returned; ItemUnknown adds the caller's own.
  product.set_GeometricRepresentation(item);
  return ItemUnknown(item);
}

IUnknown* GetGeometricRepresentation(CProductImpl& product) {
  return ItemUnknown(product.get_GeometricRepresentation());
}

bool IsGeometricRepresentation(const CProductImpl& product, std::string_view name) {
  const CGeometricRepresentationItemImpl* item = product.get_GeometricRepresentation();
  // An item of no kind matches no name, not even an empty one.
  return item != nullptr && item->kind() != kNoKind && KindName(item) == name;
}

bool DeleteGeometricRepresentation(CProductImpl& product) {
  CGeometricRepresentationItemImpl* item = product.get_GeometricRepresentation();
  if (item == nullptr) return true;
  if (item->kind() == kNoKind) return false;
  // The link is cleared before the release, which may destroy the item, so the product never
  // points to a dead one.
  product.set_GeometricRepresentation(nullptr);
  ReleaseItem(item);
  return true;
}

void CopyGeometricRepresentation(CProductImpl& source, CProductImpl& target) {
  CGeometricRepresentationItemImpl* item = source.get_GeometricRepresentation();
  if (item == nullptr || item->kind() == kNoKind) return;
  // The clone arrives with one reference, which the target takes over. Nothing here releases an
  // item the target already has, so it must come without one. A failed clone leaves the target as
  // it was.
  if (CGeometricRepresentationItemImpl* copy = RepresentationKinds()[static_cast<std::size_t>(item->kind())].clone(*item))
    target.set_GeometricRepresentation(copy);
}

bool GetGeometricDimensions(const CProductImpl& product, double& x, double& y, double& z) {
  x = y = z = 0;
  CGeometricRepresentationItemImpl* item = product.get_GeometricRepresentation();
  if (item == nullptr) return false;
  // The static casts rely on kind() naming the item's exact class; a new kind without a case here
  // answers false.
  switch (item->kind()) {
    case kBoundingBox: {
      auto* box = static_cast<CBoundingBox*>(item);
      x = box->value_XDim().get();
      y = box->value_YDim().get();
      z = box->value_ZDim().get();
      return true;
    }
    case kPolyline: return static_cast<CPolyline*>(item)->getExtents(x, y, z);
    case kExtrudedAreaSolid: return static_cast<CExtrudedAreaSolid*>(item)->getExtents(x, y, z);
    default: return false;
  }
}

zel::CXmlHandler* ReadGeometricRepresentation(CProductImpl& product, const zel::StartElementEvent& event) {
  // As in NewGeometricRepresentation, the old item is gone even when the element's TYPE turns out
  // to be unknown.
  DeleteGeometricRepresentation(product);
  CGeometricRepresentationItemImpl* item = ReadNewItem(event);
  if (item == nullptr) return nullptr;
  product.set_GeometricRepresentation(item);
  // The item itself handles the element's children. The null above lets CBareProduct::startElement
  // pass the element on to its Impl class.
  return item;
}

bool WriteGeometricRepresentation(CProductImpl& product, std::ostream& out, const std::string& tag, int depth) {
  CGeometricRepresentationItemImpl* item = product.get_GeometricRepresentation();
  // Nothing to write counts as success, because callers treat false as a failed write and stop.
  if (item == nullptr || item->kind() == kNoKind) return true;
  return RepresentationKinds()[static_cast<std::size_t>(item->kind())].write(*item, out, tag, depth);
}

// ------------------------------------------------------------ product kinds
const std::array<const char*, 43>& ProductKinds() {
  // The position is the kind index: "StorageDevice" is 0, "HeatPump" is 5. The size must match the
  // number of names, since a shorter list would leave null pointers at the end for
  // ProductKindOfName to compare.
  static const std::array<const char*, 43> kinds = {
      "StorageDevice", "SolidFuelBoiler", "LiquidOrGasFuelBoiler", "DistrictHeatDeliveryStation",
      "CombinedHeatPower", "HeatPump", "SolarHeatingPlant", "HeatExchanger", "TubeRegister",
      "ChillerGenerator", "Radiator", "AirOutlet", "ColdWaterEmission", "UnderfloorHeating", "FlowFitting", "Tube",
      "CirculatingFlowElement", "ElectricWarmWaterHeating", "Oven", "HallHeating", "LocalColdGenerator",
      "TiledStove", "HeatBenefitTransferDevice", "HeatDistributionDevice", "FluidMovingDevice",
      "HeatGenerationDevice", "ElectricDirectHeatAppliance", "ElectricStorageHeater", "ElectricUnderfloorHeating",
      "CentralHotWaterSupplayDevice", "LocalHotWaterSupplayDevice", "WaterTransferDevice", "ElectricalFixture",
      "LightFixture", "ElectricalAppliance", "Furniture", "Building", "BuildingStorey", "Space", "Meter",
      "ACSteamMoistener", "ACWaterMoistener", "ColdGenerator"};
  return kinds;
}

int ProductKindOfName(std::string_view name) {
  const auto& kinds = ProductKinds();
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (name == kinds[i]) return static_cast<int>(i);
  return -1;
}

namespace {
// The kind of a product (its class answers the kind name), or -1.
int KindOf(const CProductImpl* product) {
  const char* name = product ? product->productKind() : nullptr;
  return name ? ProductKindOfName(name) : -1;
}
}  // namespace

// ------------------------------------------------------------ product collection
void CProductCollection::FinalRelease() { releaseHeld(); }

HRESULT CProductCollection::handOut(CProductImpl* product, std::string_view method, bool log, IUnknown** pVal) {
  // A null product has kind -1 too, so it ends in the same error.
  if (KindOf(product) < 0) {
    if (log) LogLine(kLevelError, method, "Unknown object type");
    return com::ReportError(GetObjectCLSID(), Text(method, "Unknown object type"), IZelProductCollection::iid);
  }
  IUnknown* u = product->unknown();
  // The caller gets a reference of its own; the list's entry is unaffected.
  if (u != nullptr) u->AddRef();
  *pVal = u;
  return S_OK;
}

HRESULT CProductCollection::get_Count(VARIANT* pVal) { return ListCount<CProductCollection>(*this, pVal); }

HRESULT CProductCollection::GetAt(VARIANT Index, IUnknown** pVal) {
  // ListGetAt checks the index first, so the lambda sees only entries of the list. With three
  // products, 0 to 2 are valid and 3 is the out of bound error.
  return ListGetAt<CProductCollection>(*this, Index, pVal, IZelProductCollection::iid,
                                       [&](CProductImpl* product, IUnknown** out) {
                                         return handOut(product, "GetAt", false, out);
                                       });
}

HRESULT CProductCollection::GetWithGlobalId(BSTR GlobalId, IUnknown** pVal) {
  return Guard("GetWithGlobalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CProductImpl* product = withGlobalId(com::BstrToUtf8(GlobalId));
    // A miss is S_OK with the null set above; only a product of unknown kind is an error.
    return product ? handOut(product, "GetWithGlobalId", true, pVal) : S_OK;
  });
}

HRESULT CProductCollection::GetProductAs(BSTR ElementType, IZelProductCollection** pVal) {
  return Guard("GetProductAs", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const int kind = ProductKindOfName(com::BstrToUtf8(ElementType));
    if (kind < 0) return ReportFailure("GetSystemAs", "unknown product type!");
    com::ComObject<CProductCollection>* list = nullptr;
    if (HRESULT h = CreateHeld(&list); FAILED(h)) return h;
    // A known kind without matches gives an empty list, not an error. Products without an IUnknown
    // are left out, as the new list holds a reference to each entry.
    list->holdFiltered(*this, [&](CProductImpl* product) {
      return KindOf(product) == kind && product->unknown() != nullptr;
    });
    *pVal = list;  // the reference taken at its creation
    return S_OK;
  });
}

HRESULT CProductCollection::FindFirst(BSTR Name, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetI4(pVal, indexOfName(com::BstrToUtf8(Name)));
  return S_OK;
}

HRESULT CProductCollection::FindNext(VARIANT CurrentIndex, BSTR Name, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  LONG current = 0;
  if (FAILED(ArgToI4(CurrentIndex, current))) {
    // An index that can't be converted is answered like a miss, with a successful result.
    SetI4(pVal, -1);
    return S_OK;
  }
  // The search resumes behind the last hit: after a hit at 4 it starts at 5, and a CurrentIndex of
  // -1 starts at 0.
  SetI4(pVal, indexOfName(com::BstrToUtf8(Name), current + 1));
  return S_OK;
}

HRESULT CProductCollection::GetFirst(BSTR Name, IUnknown** pVal) {
  return Guard("GetFirst", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const long i = indexOfName(com::BstrToUtf8(Name));
    return i < 0 ? S_OK : handOut((*this)[static_cast<std::size_t>(i)], "GetFirst", true, pVal);
  });
}

HRESULT CProductCollection::FindWithGlobalId(BSTR GlobalId, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetI4(pVal, indexOfGlobalId(com::BstrToUtf8(GlobalId)));
  return S_OK;
}

HRESULT CProductCollection::GetWithExternalId(BSTR GlobalId, IUnknown** pVal) {
  return Guard("GetWithExternalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(GlobalId);
    // The first match in list order decides: if its kind is unknown, the error is returned and
    // later entries with the same id are not tried.
    for (CProductImpl* product : items())
      if (product->get_ExternalId().get() == id) return handOut(product, "GetWithExternalId", true, pVal);
    return S_OK;
  });
}

bool CProductCollection::containsGlobalId(IZelProductCollection* collection, BSTR globalId) {
  if (collection == nullptr) return false;
  IUnknown* found = nullptr;
  // Both tests are needed, because GetWithGlobalId reports a miss as success with a null object.
  if (FAILED(collection->GetWithGlobalId(globalId, &found)) || found == nullptr) return false;
  // Only the existence matters, so the reference received from the lookup is given back at once.
  found->Release();
  return true;
}

// ------------------------------------------------------------ element base
zel::CXmlHandler* CElementImpl::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  // The handlers are members of this element, so the parsed values land directly in it.
  if (tag == "CATEGORIE"sv) return &categorie_;
  if (tag == "TYPE"sv) return &type_;
  if (tag == "COUNT"sv) return &count_;
  if (tag == "CONFIGTYPE"sv) return &value_ConfigType();
  return CSpatialElementImpl::startElement(event);
}

bool CElementImpl::streamElement(std::ostream& out, const std::string& tag, int depth) {
  // The chain stops at the first failed write. Each tag here needs its match in startElement to be
  // read back into the same member; the order matters only for the output.
  return type_.streamElement(out, "TYPE", depth + 1) && count_.streamElement(out, "COUNT", depth + 1) &&
         value_ConfigType().streamElement(out, "CONFIGTYPE", depth + 1) &&
         categorie_.streamElement(out, "CATEGORIE", depth + 1) && CSpatialElementImpl::streamElement(out, tag, depth);
}

}  // namespace quadrel
