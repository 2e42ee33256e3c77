/*
 * Implements a space of a building: its values and XML form, its links to walls, floors, openings
 * and other elements, its occupancy numbers and regions, and the areas and volumes derived from
 * them. Elements are linked through relationship objects, and a building element in turn names up
 * to two spaces, so removal has to keep both directions and the building's element list in step.
 * The calculations walk the relationships and choose by element kind, and a stored gross value
 * wins over a calculated one. Net geometry and placement reuse the ordinary operations while a
 * CNetPair has the two pairs swapped.
 */
#include "CSpace.h"

#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <vector>

#include "AdminChildren.h"
#include "CBuilding.h"
#include "CProject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {

namespace {

// The element kinds by their place in ElementKinds().
enum Kind { kWall = 0, kWindow, kDoor, kRoof, kSlabFloor, kCovering, kThermalBridge, kElectricalAppliance,
            kElectricalFixture, kLightFixture, kFurniture, kMeter };

// Gives each kind its own bit, so that a set of kinds fits into one number: kDoor is 2, its bit 4.
// The kind must not be negative, which deletePass tests before it shifts.
constexpr unsigned Bit(int kind) { return 1u << kind; }
// The seven construction kinds, and their element names in the order a
// space tests them when it writes its references.
constexpr unsigned kConstructionKinds =
    Bit(kWall) | Bit(kWindow) | Bit(kDoor) | Bit(kSlabFloor) | Bit(kCovering) | Bit(kThermalBridge) | Bit(kRoof);
// Serves both directions: startElement goes from the name to the kind, streamElement from the kind
// to the name. A kind without an entry is therefore neither written nor read as a reference.
struct ReferenceTag {
  int kind;
  const char* tag;
};
constexpr std::array<ReferenceTag, 7> kReferenceTags = {{{kWall, "WALL"},
                                                         {kSlabFloor, "SLABFLOOR"},
                                                         {kWindow, "WINDOW"},
                                                         {kDoor, "DOOR"},
                                                         {kRoof, "ROOF"},
                                                         {kCovering, "COVERING"},
                                                         {kThermalBridge, "THERMALBRIDGE"}}};

// "%.6f" in the C locale.
std::string Fixed6(double value) {
  // 2.5 becomes "2.500000". The buffer leaves room for 57 digits before the point; a longer number
  // makes to_chars fail and is shown as "nan".
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

CBuildingElementImpl* AsBuildingElement(CRootImpl* element) { return dynamic_cast<CBuildingElementImpl*>(element); }
CSpaceBoundary* Boundary(CRootImpl* element) { return dynamic_cast<CSpaceBoundary*>(element); }

// A VARIANT argument or result as a double (the automation conversion).
bool ToDouble(const VARIANT& v, double& out) {
  VARIANT converted;
  VariantInit(&converted);
  // On failure out keeps its old value, so callers set a default first or test the result. A
  // converted VT_R8 owns no memory and needs no VariantClear.
  if (FAILED(VariantChangeType(&converted, &v, 0, VT_R8))) return false;
  out = converted.dblVal;
  return true;
}

}  // namespace

// ------------------------------------------------------------ record
double CSpaceImpl::totalVolume() const {
  const double volume = m_TotalVolume.get();
  const double height = m_Height.get();
  double clear = m_ClearHeight.get();
  // A clear height of zero counts as not given and one above the height as invalid; both are
  // replaced by the full height. Unlike CSpace::clearHeight this leaves the field alone.
  if (clear > height || ValuesEqual(clear, 0.0)) clear = height;
  // The stored volume belongs to the full height and is scaled down to the clear one. A volume of
  // 75 with height 3 and clear height 2.5 gives 2.5 / 3 * 75 = 62.5. Without a positive height
  // there is nothing to divide by and the stored volume is returned.
  return height > 0 ? clear / height * volume : volume;
}

void CSpaceImpl::copyFrom(const CSpaceImpl& other) {
  CConfigurableImpl::copyFrom(other);
  CProductImpl::copyFrom(other);
  // The copy does not keep the external id of its source.
  set_ExternalId("");
  copyValues(other);
  // Set after copyValues, so that nothing copied there overwrites the effective gross height.
  m_GrossHeight = other.get_EffectiveGrossHeight();
}

zel::CXmlHandler* CSpaceImpl::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "CONFIGTYPE"sv) return &value_ConfigType();
  if (zel::CXmlHandler* h = readValue(tag)) return h;
  return CSpatialElementImpl::startElement(event);
}

bool CSpaceImpl::streamElement(std::ostream& out, const std::string& tag, int depth) {
  const int d = depth + 1;
  // GROSSHEIGHT is written with the effective value, not with the raw field.
  const zel::CXmlDouble effectiveGrossHeight(get_EffectiveGrossHeight());
  // CLEARHEIGHT is left out when it equals the height; clearHeight() gives the height for a clear
  // height of zero anyway.
  const bool clearDiffers = !ValuesEqual(m_ClearHeight.get(), m_Height.get());
  return value_ConfigType().streamElement(out, "CONFIGTYPE", d) &&
         m_CodeUseType.streamElement(out, "CODEUSETYPE", d) &&
         m_TotalPerimeter.streamElement(out, "TOTALPERIMETER", d) && m_TotalArea.streamElement(out, "TOTALAREA", d) &&
         m_GrossArea.streamElement(out, "GROSSAREA", d) && m_TotalVolume.streamElement(out, "TOTALVOLUME", d) &&
         m_GrossVolume.streamElement(out, "GROSSVOLUME", d) && m_Height.streamElement(out, "HEIGHT", d) &&
         const_cast<zel::CXmlDouble&>(effectiveGrossHeight).streamElement(out, "GROSSHEIGHT", d) &&
         (!clearDiffers || m_ClearHeight.streamElement(out, "CLEARHEIGHT", d)) &&
         m_Reference.streamElement(out, "REFERENCE", d) &&
         m_OccupancyDensity.streamElement(out, "OCCUPANCYDENSITY", d) &&
         CSpatialElementImpl::streamElement(out, tag, depth);
}

// Swaps the ordinary representation and placement with the net ones. While the object lives, each
// operation on the ordinary pair of this product works on the net pair, so the scope should hold
// nothing that needs the real ordinary pair.
CNetPair::CNetPair(CProductImpl& product) : product_(product) {
  auto* item = product_.get_GeometricRepresentation();
  product_.set_GeometricRepresentation(product_.get_NetGeometricRepresentation());
  product_.set_NetGeometricRepresentation(item);
  auto* placement = product_.get_Placement();
  product_.set_Placement(product_.get_NetPlacement());
  product_.set_NetPlacement(placement);
}

// Swaps a second time. Whatever was made, replaced or deleted in the scope thereby ends up in the
// net fields, also when the scope is left by an exception. Two of these alive for one product
// would cancel each other out.
CNetPair::~CNetPair() {
  auto* item = product_.get_GeometricRepresentation();
  product_.set_GeometricRepresentation(product_.get_NetGeometricRepresentation());
  product_.set_NetGeometricRepresentation(item);
  auto* placement = product_.get_Placement();
  product_.set_Placement(product_.get_NetPlacement());
  product_.set_NetPlacement(placement);
}

// ------------------------------------------------------------ life cycle
HRESULT CSpace::FinalConstruct() {
  // A part that cannot be made stays missing; the space is made all the same.
  createRelationships();
  // The results are not looked at, which is why the other methods test occupancy_, water_, light_
  // and regions_ before they use them.
  occupancy_.Create();
  water_.Create();
  light_.Create();
  createAttributes();
  regions_.Create();
  return S_OK;
}

void CSpace::FinalRelease() {
  releaseRelationships();
  // The list holds one reference for each number, which has to be given back before the list goes.
  if (occupancy_) ReleaseItems<COccupancyNumber>(*occupancy_);
  occupancy_.reset();
  water_.reset();
  light_.reset();
  releaseProductParts();
  {
    // The same release runs a second time with the pairs swapped and so frees the net
    // representation and placement. The braces end the swap before the rest is released.
    CNetPair net(*this);
    releaseProductParts();
  }
  releaseAttributes();
  if (regions_) ReleaseItems<CRegion>(*regions_);
  regions_.reset();
}

void CSpace::fireValueEvent(int dispid) {
  IZelSpace* self = this;
  switch (dispid) {
    case 1: Fire_OnNameChange(self); break;
    case 2: Fire_OnDescriptionChange(self); break;
    case 8: Fire_OnExternalIdChange(self); break;
    case 9: Fire_OnLabelChange(self); break;
    case 12: Fire_OnConfigTypeChange(self); break;
    case 13: Fire_OnCodeUseTypeChange(self); break;
    default: break;
  }
}

// The two design criteria follow the space to its building. Occupancy numbers and regions are not
// touched here; they get the building when they are made or read.
void CSpace::set_Parent(CRootImpl* building) {
  CSpaceImpl::set_Parent(building);
  if (water_) water_->set_Owner(building);
  if (light_) light_->set_Owner(building);
}

// The project is reached through the building, so a space without one has no project either.
CRootImpl* CSpace::getProject() const {
  auto* building = dynamic_cast<CBuilding*>(get_Owner());
  return building ? building->project() : nullptr;
}

// ------------------------------------------------------------ simple members
HRESULT CSpace::get_TotalVolume(VARIANT* pVal) {
  return Guard("get_TotalVolume", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    // Puts out the volume scaled to the clear height, not the stored field.
    values::R8::Put(pVal, totalVolume());
    return S_OK;
  });
}

HRESULT CSpace::get_GrossHeight(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  values::R8::Put(pVal, get_EffectiveGrossHeight());
  return S_OK;
}

HRESULT CSpace::get_Building(IZelBuilding** pVal) { return HandOutBuilding(get_Owner(), pVal); }

HRESULT CSpace::get_BuildingStorey(IZelBuildingStorey** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* storey = dynamic_cast<CBuildingStorey*>(get_Storey());
  // A space without storey is no error: the result is null with S_OK.
  return storey ? HandOut(storey, pVal) : S_OK;
}

HRESULT CSpace::get_DomesticwaterDesignCriteria(IZelDomesticwaterDesignCriteria** pVal) {
  // Cleared first, so the caller finds null even when the criteria are missing. That case is an
  // error here, unlike a missing storey.
  if (pVal != nullptr) *pVal = nullptr;
  return water_ ? water_.HandOut(pVal) : E_POINTER;
}

HRESULT CSpace::get_LightDesignCriteria(IZelLightDesignCriteria** pVal) {
  if (pVal != nullptr) *pVal = nullptr;
  return light_ ? light_.HandOut(pVal) : E_POINTER;
}

// The net representation and placement: the product's operations on the
// net pair.
HRESULT CSpace::get_NetGeometricRepresentation(IUnknown** pVal) {
  // The qualified call below runs the ordinary operation, which finds the net pair in the ordinary
  // place. The swap ends when the method returns, and the same pattern carries all the net methods
  // that follow.
  CNetPair net(*this);
  return CProductParts<CSpace>::get_GeometricRepresentation(pVal);
}
HRESULT CSpace::IsNetGeometricRepresentation(BSTR Name, VARIANT* pVal) {
  CNetPair net(*this);
  return CProductParts<CSpace>::IsGeometricRepresentation(Name, pVal);
}
HRESULT CSpace::NewNetGeometricRepresentation(BSTR Name, IUnknown** pVal) {
  CNetPair net(*this);
  return CProductParts<CSpace>::NewGeometricRepresentation(Name, pVal);
}
HRESULT CSpace::DeleteNetGeometricRepresentation(VARIANT* pVal) {
  CNetPair net(*this);
  return CProductParts<CSpace>::DeleteGeometricRepresentation(pVal);
}
HRESULT CSpace::get_NetPlacement(IZelPlacement** pVal) {
  CNetPair net(*this);
  return CProductParts<CSpace>::get_Placement(pVal);
}
HRESULT CSpace::NewNetPlacement(IZelPlacement** pVal) {
  CNetPair net(*this);
  return CProductParts<CSpace>::NewPlacement(pVal);
}

// ------------------------------------------------------------ element relationships
HRESULT CSpace::addSilent(CRootImpl* element, std::string_view method) {
  // The method name serves only for the log text. This function fires no event; addWithEvent does
  // that.
  if (element == nullptr) {
    SendLog(kLevelError, "CSpace::" + std::string(method) + "- element is NULL therefore no element is added");
    return E_FAIL;
  }
  return relate(element);
}

// The element is related first, then placed in its host, and only then announced, so a listener
// finds it complete. An empty host means that it goes into none.
HRESULT CSpace::addWithEvent(CRootImpl* element, std::string_view silentMethod, std::string_view host) {
  HRESULT h = addSilent(element, silentMethod);
  if (FAILED(h)) return h;
  if (!host.empty()) placeInHost(element, host);
  IUnknown* u = ElementUnknown(element);
  Fire_OnNewElement(this, u);
  // ElementUnknown gives a reference of its own, needed only while the event fires.
  if (u != nullptr) u->Release();
  return h;
}

// Looks among the elements of this space for the wall or roof with the host's id. If none is found
// or none accepts the opening, the opening stays related to the space without a host.
void CSpace::placeInHost(CRootImpl* opening, std::string_view host) {
  for (CElementRelationshipImpl* r : relationships()->items()) {
    CRootImpl* e = r->get_Element();
    if (e == nullptr || e->get_GlobalId().get() != host) continue;
    const int kind = ElementKindOf(e);
    if (kind != kWall && kind != kRoof) continue;
    if (CSpaceBoundary* b = Boundary(e); b != nullptr && b->addOpening(opening)) return;
  }
}

bool CSpace::removeElement(const std::string& globalId) {
  CElementRelationshipImpl* r = relationshipOf(globalId);
  if (r == nullptr) return false;
  // The relationship leaves the list first. A nested or repeated call for the same id then finds
  // nothing and returns false, which ends the recursion between two spaces.
  relationships()->remove(r);
  CRootImpl* element = r->get_Element();
  // Takes this space out of the element as well, the other direction of the link.
  if (auto* e = dynamic_cast<CElementImpl*>(element)) e->removeReference(this);
  const int kind = ElementKindOf(element);
  // A wall or roof takes its openings with it.
  if (kind == kWall || kind == kRoof) {
    CSpaceBoundary* host = Boundary(element);
    // Each round asks for the first opening again, because removeOpening changes the list. If an
    // opening cannot be removed the loop breaks, as the same id would come back for ever.
    for (std::string opening = host ? host->firstOpeningId() : std::string(); !opening.empty();
         opening = host->firstOpeningId()) {
      if (!host->removeOpening(opening)) break;
      // A wall may stand between two spaces; the one on the other side has to lose its
      // relationship to the opening too.
      if (kind == kWall)
        if (CBuildingElementImpl* wall = AsBuildingElement(element))
          for (CRootImpl* s : {wall->get_Space(), wall->get_OtherSpace()})
            if (auto* space = dynamic_cast<CSpace*>(s); space != nullptr && space != this)
              space->removeElement(opening);
      DropBuildingElement(get_Owner(), opening);
    }
  } else if (kind == kWindow || kind == kDoor) {
    // A window or door stays behind as an opening of its wall or roof unless it is taken out
    // there. The first host that had it ends the search.
    for (CElementRelationshipImpl* other : relationships()->items()) {
      const int hostKind = ElementKindOf(other->get_Element());
      if (hostKind != kWall && hostKind != kRoof) continue;
      if (CSpaceBoundary* b = Boundary(other->get_Element()); b != nullptr && b->removeOpening(globalId)) break;
    }
  }
  IUnknown* u = ElementUnknown(element);
  Fire_OnDeleteElement(this, u);
  if (u != nullptr) u->Release();
  // Comes last, because the element was reached through this relationship and is used up to the
  // event.
  ReleaseItem<CSpatialElementElementRelationship>(r);
  return true;
}

// Removes the elements of the given kinds one at a time, from the building's list and from both
// spaces they name. With onlyOneSided an element that names two spaces is kept, since it also
// bounds the neighbour.
void CSpace::deletePass(unsigned kinds, bool onlyOneSided) {
  for (;;) {
    // The search starts again after every removal, because removeElement changes the list that is
    // being walked. The loop ends when a walk finds nothing more.
    CRootImpl* found = nullptr;
    for (CElementRelationshipImpl* r : relationships()->items()) {
      CRootImpl* e = r->get_Element();
      const int kind = ElementKindOf(e);
      if (kind < 0 || (Bit(kind) & kinds) == 0) continue;
      CBuildingElementImpl* be = AsBuildingElement(e);
      if (onlyOneSided && be != nullptr && be->get_Space() != nullptr && be->get_OtherSpace() != nullptr) continue;
      found = e;
      break;
    }
    if (found == nullptr) return;
    // The id is copied and both spaces are read before the first removeElement, which cuts the
    // element's links and may leave it without references.
    const std::string id = found->get_GlobalId().get();
    DropBuildingElement(get_Owner(), id);
    CBuildingElementImpl* be = AsBuildingElement(found);
    CRootImpl* first = be ? be->get_Space() : nullptr;
    CRootImpl* second = be ? be->get_OtherSpace() : nullptr;
    bool namedHere = false;
    for (CRootImpl* s : {first, second}) {
      auto* space = dynamic_cast<CSpace*>(s);
      if (space == nullptr) continue;
      namedHere = namedHere || space == this;
      // When both places name the same space, the second call finds no relationship and returns
      // false.
      space->removeElement(id);
    }
    // An element that does not name this space would be found again on
    // every pass: its relationship goes from here directly.
    if (!namedHere) removeElement(id);
  }
}

HRESULT CSpace::DeleteConstructionElements(VARIANT* IsDeleted) {
  return Guard("DeleteConstructionElements", [&]() -> HRESULT {
    Trace("DeleteConstructionElements");
    // An element shared with a neighbour goes from that space too. The answer is true even when
    // there was nothing to delete.
    if (relationships()) deletePass(kConstructionKinds, false);
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

HRESULT CSpace::DeleteExternalConstructionElements(VARIANT* IsDeleted) {
  return Guard("DeleteExternalConstructionElements", [&]() -> HRESULT {
    // Differs from DeleteConstructionElements only in the second argument: elements between two
    // spaces stay.
    if (relationships()) deletePass(kConstructionKinds, true);
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

bool CSpace::deleteRoofs() {
  // Takes every roof, also one that names two spaces, whereas deleteSlabFloors keeps a floor
  // shared by two.
  if (relationships()) deletePass(Bit(kRoof), false);
  return true;
}

bool CSpace::deleteSlabFloors() {
  if (relationships()) deletePass(Bit(kSlabFloor), true);
  return true;
}

// ------------------------------------------------------------ occupancy numbers
namespace {
// The GlobalId of an object read through its interface ("" when it fails).
template <class I>
std::string IdOf(I* object) {
  // The getter hands the string over to the caller, so it is freed here once its text has been
  // copied.
  BSTR id = nullptr;
  if (object == nullptr || FAILED(object->get_GlobalId(&id))) return {};
  std::string text = com::BstrToUtf8(id);
  SysFreeString(id);
  return text;
}

// Takes the first item with that GlobalId out of the space's list, fires
// with it, gives back the list's reference and marks the building with 2;
// false when the list holds none.
template <class Com, class List, class Fire>
bool TakeOut(CSpace& space, List* list, const std::string& globalId, Fire&& fire) {
  auto* item = list ? list->withGlobalId(globalId) : nullptr;
  if (item == nullptr) return false;
  // The order matters: the event fires when the item is out of the list but still alive, and the
  // Release, possibly of the last reference, follows.
  list->remove(item);
  fire(dynamic_cast<Com*>(item));
  ReleaseItem<Com>(item);
  space.markModified(2);
  return true;
}
}  // namespace

HRESULT CSpace::NewOccupancyNumber(BSTR Name, IZelOccupancyNumber** pVal) {
  return Guard("NewOccupancyNumber", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!occupancy_) return Unexpected("NewOccupancyNumber");
    com::ComObject<COccupancyNumber>* number = nullptr;
    if (HRESULT h = CreateHeld(&number); FAILED(h)) return h;
    number->set_Name(com::BstrToUtf8(Name));
    // The list keeps the reference from CreateHeld, and HandOut makes another one for the caller.
    // The building is set before the event, so that a listener can use it.
    occupancy_->push_back(number);
    number->setRoot(get_Owner());
    markModified(2);
    Fire_OnNewOccupancyNumber(this, number);
    return HandOut(static_cast<COccupancyNumber*>(number), pVal);
  });
}

HRESULT CSpace::DeleteOccupancyNumber(IZelOccupancyNumber* OccupancyNumber, VARIANT* IsDeleted) {
  return Guard("DeleteOccupancyNumber", [&]() -> HRESULT {
    if (OccupancyNumber == nullptr) return ReportFailure("OccupancyNumber", "invalid pointer!");
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    // A number that is not in this space gives false with S_OK, without event or mark.
    SetBool(IsDeleted, TakeOut<COccupancyNumber>(*this, occupancy_.get(), IdOf(OccupancyNumber), [&](auto* number) {
      Fire_OnDeleteOccupancyNumber(this, number);
    }));
    return S_OK;
  });
}

HRESULT CSpace::MoveOccupancyNumber(IZelOccupancyNumber* OccupancyNumber, IZelSpace* ToSpace, VARIANT* IsMoved) {
  return Guard("MoveOccupancyNumber", [&]() -> HRESULT {
    if (ToSpace == nullptr) {
      LogLine(kLevelError, "MoveOccupancyNumber", "no valid space given");
      return E_FAIL;
    }
    const std::string toId = IdOf(ToSpace);
    if (OccupancyNumber == nullptr) {
      LogLine(kLevelError, "MoveOccupancyNumber", "no valid OccupancyNumber given");
      return E_FAIL;
    }
    const std::string numberId = IdOf(OccupancyNumber);
    // The target is looked up by id among the spaces of the same building; a space of another
    // building is refused.
    CSpace* target = GetSpaceById(get_Owner(), toId);
    if (target == nullptr || !target->occupancy_) {
      LogLine(kLevelError, "MoveOccupancyNumber", "space not in building");
      return E_FAIL;
    }
    // IsMoved is set up only after the arguments have been accepted, so the failures above leave
    // it as the caller passed it.
    if (HRESULT h = InitOut(IsMoved); FAILED(h)) return h;
    auto* number = occupancy_ ? occupancy_->withGlobalId(numberId) : nullptr;
    if (number == nullptr) {
      SetBool(IsMoved, false);
      return S_OK;
    }
    // The list's reference moves with the number, so there is neither AddRef nor Release. With
    // this space as target the number just goes to the end of the list.
    occupancy_->remove(number);
    target->occupancy_->push_back(number);
    Fire_OnMoveOccupancyNumber(this, target, dynamic_cast<COccupancyNumber*>(number));
    markModified(2);
    SetBool(IsMoved, true);
    return S_OK;
  });
}

// Drops all numbers without firing an event or marking the building, unlike DeleteOccupancyNumber.
bool CSpace::deleteOccupancyNumbers() {
  if (occupancy_) ReleaseItems<COccupancyNumber>(*occupancy_);
  return true;
}

// ------------------------------------------------------------ regions
HRESULT CSpace::NewRegion(BSTR Name, IZelRegion* OrgRegion, IZelRegion** pVal) {
  return Guard("NewRegion", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!regions_) return Unexpected("NewRegion");
    // OrgRegion may be null, but a given one has to stand in this space. The test comes before the
    // region is made, so there is nothing to undo.
    if (OrgRegion != nullptr && regions_->withGlobalId(IdOf(OrgRegion)) == nullptr)
      return ReportFailure("NewRegion", "OrgRegion not in Space!");
    com::ComObject<CRegion>* region = nullptr;
    if (HRESULT h = CreateHeld(&region); FAILED(h)) return h;
    region->set_Name(com::BstrToUtf8(Name));
    regions_->push_back(region);
    region->set_Owner(get_Owner());
    region->set_Space(this);
    markModified(2);
    // OrgRegion is only passed on to the listeners; no value is copied from it here.
    Fire_OnNewRegion(this, region, OrgRegion);
    return HandOut(static_cast<CRegion*>(region), pVal);
  });
}

HRESULT CSpace::DeleteRegion(IZelRegion* Region, VARIANT* IsDeleted) {
  return Guard("DeleteRegion", [&]() -> HRESULT {
    if (Region == nullptr) return ReportFailure("DeleteRegion", "invalid pointer!");
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    SetBool(IsDeleted, TakeOut<CRegion>(*this, regions_.get(), IdOf(Region), [&](auto* region) {
      Fire_OnDeleteRegion(this, region);
    }));
    return S_OK;
  });
}

// ------------------------------------------------------------ status queries
HRESULT CSpace::IsDefined(BSTR SpacePart, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  // The answer is false before the guarded part starts, so a failure inside leaves a valid result.
  SetBool(pVal, false);
  return Guard(
      "IsDefined",
      [&]() -> HRESULT {
        const std::string part = com::BstrToUtf8(SpacePart);
        bool defined = false;
        // Usage counts as defined with at least one occupancy number or, failing that, with a
        // light or electrical fixture among the elements.
        if (part == "USAGE") {
          defined = occupancy_ && !occupancy_->empty();
          if (!defined && relationships())
            for (CElementRelationshipImpl* r : relationships()->items()) {
              const int kind = ElementKindOf(r->get_Element());
              if (kind == kLightFixture || kind == kElectricalFixture) defined = true;
            }
        } else if (part == "USAGE_DOM") {
          defined = water_ && water_->isDefined();
        } else {
          // An unknown part name is only logged and answered with false.
          LogLine(kLevelWarning, "IsDefined", "undefined spacepart: " + part);
        }
        SetBool(pVal, defined);
        return S_OK;
      },
      S_OK);
}

// Asks each administration entity of the project through s_managesSpace whether it manages the
// space and returns the first that does. Without a project, or while that function is not set, the
// answer is null. The pointer carries no reference for the caller; get_AdministrationEntity adds
// one through HandOut.
CAdministrationEntity* AdministrationEntityForSpace(CRootImpl* project, CRootImpl* space) {
  auto* p = dynamic_cast<CProject*>(project);
  if (p == nullptr || s_managesSpace == nullptr) return nullptr;
  com::ComPtr<IZelAdministrationEntityCollection> list;
  if (FAILED(p->get_AdministrationEntitys(&list)) || !list) return nullptr;
  // The cast relies on the project handing out its own collection class behind the interface.
  auto* entities = static_cast<CAdministrationEntityCollection*>(list.get());
  for (CRootImpl* entity : entities->items())
    if (s_managesSpace(entity, space)) return dynamic_cast<CAdministrationEntity*>(entity);
  return nullptr;
}

namespace {
CAdministrationEntity* ManagerOf(CSpace& space) { return AdministrationEntityForSpace(space.getProject(), &space); }
}  // namespace

HRESULT CSpace::IsManaged(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetBool(pVal, false);
  return Guard(
      "IsManaged",
      [&]() -> HRESULT {
        SetBool(pVal, ManagerOf(*this) != nullptr);
        return S_OK;
      },
      S_OK);
}

HRESULT CSpace::get_AdministrationEntity(IZelAdministrationEntity** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return Guard(
      "get_AdministrationEntity",
      [&]() -> HRESULT {
        CAdministrationEntity* entity = ManagerOf(*this);
        return entity ? HandOut(entity, pVal) : S_OK;
      },
      S_OK);
}

HRESULT CSpace::IsBuildingPart(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  // The qualified name is needed: the interface method get_BuildingPart of CSpace hides the getter
  // of the base class.
  SetBool(pVal, dynamic_cast<CBuildingPart*>(CSpaceImpl::get_BuildingPart()) != nullptr);
  return S_OK;
}

HRESULT CSpace::get_BuildingPart(IZelBuildingPart** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* part = dynamic_cast<CBuildingPart*>(CSpaceImpl::get_BuildingPart());
  return part ? HandOut(part, pVal) : S_OK;
}

// ------------------------------------------------------------ calculations
HRESULT CSpace::get_ClearHeight(VARIANT* pVal) {
  return Guard("get_ClearHeight", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    values::R8::Put(pVal, clearHeight());
    return S_OK;
  });
}

// Not const, because reading can change the space. With height 2.5 a clear height of 3.0 is reset
// to 0 and 2.5 returned; the next call gives 2.5 again through the zero case. A clear height of
// 2.2 is returned as it stands.
double CSpace::clearHeight() {
  const double clear = m_ClearHeight.get();
  const double height = m_Height.get();
  if (clear > height) {
    Trace("get_ClearHeight - ClearHeight > Height, we reset the value");
    m_ClearHeight = 0.0;
    return height;
  }
  return ValuesEqual(clear, 0.0) ? height : clear;
}

HRESULT CSpace::get_GrossArea(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  // -1 stands for an area that could not be calculated; the call itself still returns S_OK, so a
  // caller has to look at the value.
  double area = -1.0;
  try {
    area = grossArea();
  } catch (...) {
    LogLine(kLevelError, "get_GrossArea", "error calculating area");
    area = -1.0;
  }
  values::R8::Put(pVal, area);
  return S_OK;
}

double CSpace::grossArea() {
  // A stored value other than zero wins; zero means that none was given.
  if (!ValuesEqual(m_GrossArea.get(), 0.0)) return m_GrossArea.get();
  const std::string& name = get_Name().get();
  const double netto = m_TotalArea.get();
  double wall = 0.0;
  auto trace = [&](const std::string& text) { SendLog(kLevelInfo, "CSpace::get_GrossArea - " + text); };
  if (relationships())
    for (CElementRelationshipImpl* r : relationships()->items()) {
      CRootImpl* e = r->get_Element();
      if (ElementKindOf(e) != kWall) continue;
      CSpaceBoundary* b = Boundary(e);
      double l = 0.0, d = 0.0;
      if (b == nullptr || !b->lengthQuantity(l)) {
        LogLine(kLevelError, "get_GrossArea", "error getting length quantity");
        // One wall without length or thickness makes the whole result -1, as a sum without it
        // would look valid but be too small.
        return -1.0;
      }
      if (!b->thickness(d)) {
        LogLine(kLevelError, "get_GrossArea", "error getting thickness quantity");
        return -1.0;
      }
      if (b->isExternalWall()) {
        wall += d * l;
        trace(name + " - external Wall: d=" + Fixed6(d) + " l=" + Fixed6(l) + ", d x l=" + Fixed6(d * l));
      } else if (b->isAdjacentToOtherSpace()) {
        // The wall is shared with another space, so each of the two counts half of it.
        wall += 0.5 * d * l;
        trace(name + " - adjacent Wall: d=" + Fixed6(d) + " l=" + Fixed6(l) + ", 0.5 x d x l=" + Fixed6(0.5 * d * l));
      } else {
        wall += d * l;
        trace(name + " - internal Wall: d=" + Fixed6(d) + " l=" + Fixed6(l) + ", d x l=" + Fixed6(d * l));
      }
    }
  const double brutto = netto + wall;
  trace(name + " - sum: netto=" + Fixed6(netto) + " wall=" + Fixed6(wall) + ", brutto=" + Fixed6(brutto));
  return brutto;
}

HRESULT CSpace::get_GrossVolume(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  double volume = -1.0;
  try {
    volume = grossVolume();
  } catch (...) {
    volume = -1.0;
  }
  if (volume == -1.0 && ValuesEqual(m_GrossVolume.get(), 0.0))
    LogLine(kLevelError, "get_GrossVolume", "error calculating volume");
  values::R8::Put(pVal, volume);
  return S_OK;
}

// Multiplies the gross area by the room height plus the mean thickness of floors and roofs. Net
// area 20 and volume 50 give a height of 2.5; thicknesses 0.3 and 0.2 have the mean 0.25; with a
// gross area of 22 the result is 2.75 * 22 = 60.5.
double CSpace::grossVolume() {
  if (!ValuesEqual(m_GrossVolume.get(), 0.0)) return m_GrossVolume.get();
  const double area = grossArea();
  const double net = m_TotalArea.get();
  const double volume = totalVolume();
  // Missing data gives 0, a failed area calculation -1. The zero net area has to be caught here
  // because it is the divisor below.
  if (ValuesEqual(net, 0.0) || ValuesEqual(volume, 0.0) || ValuesEqual(area, 0.0)) {
    LogLine(kLevelWarning, "get_GrossVolume", "not enough data to calculate gross volume");
    return 0.0;
  }
  // A gross area that could not be calculated is no area to multiply.
  if (area == -1.0) return -1.0;
  // The volume is already scaled to the clear height, so this is the clear height wherever the
  // stored values agree.
  const double height = volume / net;
  double sum = 0.0;
  int count = 0;
  if (relationships())
    for (CElementRelationshipImpl* r : relationships()->items()) {
      CRootImpl* e = r->get_Element();
      const int kind = ElementKindOf(e);
      if (kind != kSlabFloor && kind != kRoof) continue;
      double t = 0.0;
      CSpaceBoundary* b = Boundary(e);
      if (b == nullptr || !b->thickness(t)) {
        LogLine(kLevelWarning, "get_GrossVolume",
                kind == kSlabFloor ? "no thickness quantity for slabfloor" : "no thickness quantity for roof");
        // An element without thickness is not counted either, so it does not pull the mean down.
        continue;
      }
      sum += t;
      ++count;
    }
  const double thickness = count > 0 ? sum / count : 0.0;
  return (thickness + height) * area;
}

HRESULT CSpace::CalcArea(CALC_PART calcPart, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  double sum = 0.0;
  try {
    if (relationships())
      for (CElementRelationshipImpl* r : relationships()->items()) {
        CRootImpl* e = r->get_Element();
        // Each kind has the number by which calcPart asks for it: 2 walls, 3 windows, 4 floors and
        // roofs together, 5 doors. 1 sums all of these, and kinds that keep code 0 never count.
        int code = 0;
        switch (ElementKindOf(e)) {
          case kWall: code = 2; break;
          case kSlabFloor: code = 4; break;
          case kWindow: code = 3; break;
          case kDoor: code = 5; break;
          case kRoof: code = 4; break;
          default: break;
        }
        CBuildingElementImpl* be = AsBuildingElement(e);
        if (code != 0 && be != nullptr && (calcPart == code || calcPart == 1)) sum += be->value_AreaQuantity().get();
      }
  } catch (...) {
    LogLine(kLevelError, "CalcArea", "error calculating area");
    // As with the gross area, -1 tells of a failure while the call returns S_OK. The part summed
    // so far is dropped.
    sum = -1.0;
  }
  values::R8::Put(pVal, sum);
  return S_OK;
}

// Calls the getter for the number: 1 total area, 2 gross area, 3 gross volume, 4 total volume. Any
// other number keeps E_INVALIDARG, is logged and gives 0, so it adds nothing to a sum.
double CSpace::calcParam(int param) {
  VARIANT v;
  VariantInit(&v);
  HRESULT h = E_INVALIDARG;
  switch (param) {
    case 1: h = get_TotalArea(&v); break;
    case 2: h = get_GrossArea(&v); break;
    case 3: h = get_GrossVolume(&v); break;
    case 4: h = get_TotalVolume(&v); break;
    default: break;
  }
  double value = 0.0;
  if (FAILED(h) || !ToDouble(v, value)) {
    VariantClear(&v);
    LogLine(kLevelWarning, "calcParam", "param not supported.");
    return 0.0;
  }
  VariantClear(&v);
  return value;
}

// ------------------------------------------------------------ nearest element
namespace {

// The point of a placement's location read through the interfaces; false
// when there is none or a coordinate does not convert.
bool LocationOf(IZelPlacement* placement, double& x, double& y, double& z) {
  if (placement == nullptr) return false;
  com::ComPtr<IZelCartesianPoint> location;
  if (FAILED(placement->get_Location(&location)) || !location) return false;
  // Clears the VARIANT whether or not the conversion worked. The point is valid only if all three
  // coordinates were read; on false some of the outputs may already be set.
  auto read = [](HRESULT got, VARIANT& v, double& out) {
    const bool ok = SUCCEEDED(got) && ToDouble(v, out);
    VariantClear(&v);
    return ok;
  };
  VARIANT vx, vy, vz;
  VariantInit(&vx);
  VariantInit(&vy);
  VariantInit(&vz);
  const bool okX = read(location->get_XCoor(&vx), vx, x);
  const bool okY = read(location->get_YCoor(&vy), vy, y);
  const bool okZ = read(location->get_ZCoor(&vz), vz, z);
  return okX && okY && okZ;
}

CPlacement* PlacementOf(CRootImpl* element) {
  auto* product = dynamic_cast<CProductImpl*>(element);
  return product ? dynamic_cast<CPlacement*>(product->get_Placement()) : nullptr;
}

// Leaves the coordinates untouched when it returns false.
bool PlacedAt(CPlacement* placement, double& x, double& y, double& z) {
  if (placement == nullptr || placement->location() == nullptr) return false;
  x = placement->location()->x();
  y = placement->location()->y();
  z = placement->location()->z();
  return true;
}

// Null also for a product whose geometry is of another type; the callers treat that as an element
// without outline.
CPolylineImpl* PolylineOf(CRootImpl* element) {
  auto* product = dynamic_cast<CProductImpl*>(element);
  if (product == nullptr || !IsGeometricRepresentation(*product, "Polyline")) return nullptr;
  return dynamic_cast<CPolylineImpl*>(product->get_GeometricRepresentation());
}

}  // namespace

HRESULT CSpace::GetNearestElement(IZelFurniture* pFurniture, VARIANT vType, VARIANT vDistance, IUnknown** pVal) {
  return Guard("GetNearestElement", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (pFurniture == nullptr) return ReportFailure("GetNearestElement", "invalid pointer!");
    return nearestElement(pFurniture, vType, vDistance, pVal);
  });
}

// Finds the wall (type 0), floor (1) or ceiling (2) next to a piece of furniture in this space.
// Walls compete by distance, floors and ceilings by their level and by the outline that contains
// the furniture. Unusable input and an empty search both return S_OK with null.
HRESULT CSpace::nearestElement(IZelFurniture* furniture, const VARIANT& vType, const VARIANT& vDistance,
                               IUnknown** pVal) {
  com::ComPtr<IZelSpace> space;
  if (FAILED(furniture->get_Space(&space)) || !space) return S_OK;
  if (IdOf(space.get()) != get_GlobalId().get()) {
    LogLine(kLevelWarning, "GetNearestElement", "furniture not element of space");
    return S_OK;
  }
  com::ComPtr<IZelPlacement> furniturePlacement;
  double px = 0, py = 0, pz = 0;
  if (FAILED(furniture->get_Placement(&furniturePlacement)) || !LocationOf(furniturePlacement.get(), px, py, pz))
    return S_OK;
  // A distance not given or not a number sets no limit.
  double limit = -1.0;
  if (!IsGiven(vDistance) || !ToDouble(vDistance, limit)) limit = -1.0;
  LONG kind = -1;
  if (FAILED(ArgToI4(vType, kind)) || kind < 0 || kind > 2) {
    LogLine(kLevelWarning, "GetNearestElement", "wrong element type");
    return S_OK;
  }
  if (!relationships()) return S_OK;
  CRootImpl* found = nullptr;
  if (kind == 0) {
    // Also a bound: a wall at a distance of 10000 or more is never chosen.
    double best = 10000.0;
    for (CElementRelationshipImpl* r : relationships()->items()) {
      CRootImpl* wall = r->get_Element();
      if (ElementKindOf(wall) != kWall) continue;
      CPlacement* wallPlacement = PlacementOf(wall);
      double wx = 0, wy = 0, wz = 0;
      if (!PlacedAt(wallPlacement, wx, wy, wz)) {
        // One wall without location ends the search without result, even if a nearer wall had
        // already been found.
        found = nullptr;
        best = 10000.0;
        break;
      }
      CPolylineImpl* outline = PolylineOf(wall);
      const auto* vertices = outline ? outline->vertices() : nullptr;
      // A wall of fewer than three points has no length and height.
      if (vertices == nullptr || vertices->size() < 3) continue;
      // Length and height are read from the outline in the wall's own coordinates: the x of the
      // second point and the z of the third.
      const double len = (*vertices)[1]->x();
      const double hgt = (*vertices)[2]->z();
      // Without a reference direction the wall runs along the x axis.
      double dx = 1.0, dy = 0.0;
      if (CDirection* ref = wallPlacement->xRefDirection()) {
        dx = ref->m_XDirection.get();
        dy = ref->m_YDirection.get();
      }
      // Rebuilds the wall as an upright rectangle that starts at the origin and runs in the wall's
      // direction; its first segment from a to b is the foot of the wall.
      CCartesianPointImpl a(0, 0, 0), b(len * dx, len * dy, 0), c(len * dx, len * dy, hgt), d(0, 0, hgt);
      CCollectionImpl<CCartesianPointImpl*> corners;
      for (CCartesianPointImpl* p : {&a, &b, &c, &d}) corners.push_back(p);
      CPolylineImpl rectangle;
      rectangle.set_Vertices(&corners);
      // The furniture is moved by the wall's location and its height ignored. For a wall at (2,
      // 1), 4 long along x, furniture at (3, 3) becomes (1, 2) and lies 2 away from the segment
      // from (0, 0) to (4, 0).
      const CCartesianPointImpl q(px - wx, py - wy, 0);
      const double distance = rectangle.distanceToFirstSegment(&q);
      // The corners are local objects that the rectangle only borrows; it must not keep a pointer
      // to them when it goes out of scope.
      rectangle.set_Vertices(nullptr);
      if (distance < best) {
        best = distance;
        found = wall;
        // The furniture touches this wall, so the remaining ones need not be measured.
        if (distance <= CPolylineImpl::kTolerance) break;
      }
    }
    // The distance must be strictly below the limit: with a limit of 2, a wall at 1.5 is kept and
    // one at exactly 2 is not. A negative limit switches the test off.
    if (found != nullptr && limit >= 0 && !(limit > best)) found = nullptr;
  } else {
    // Floors (kind 1) at the space's level, ceilings (kind 2) at its gross height.
    double sx = 0, sy = 0, sz = 0;
    if (!PlacedAt(dynamic_cast<CPlacement*>(CProductImpl::get_Placement()), sx, sy, sz)) return S_OK;
    // A space at height 3.0 with a gross height of 2.8 looks for its floor at 3.0 and its ceiling
    // at 5.8.
    const double level = kind == 1 ? sz : sz + get_EffectiveGrossHeight();
    auto candidate = [&](CRootImpl* e, double& ex, double& ey) {
      const int k = ElementKindOf(e);
      // A slab floor can be the floor or the ceiling, depending on its level; a roof only serves
      // as ceiling.
      if (k != kSlabFloor && !(kind == 2 && k == kRoof)) return false;
      double ez = 0;
      return PlacedAt(PlacementOf(e), ex, ey, ez) && std::fabs(ez - level) < CPolylineImpl::kTolerance;
    };
    std::vector<CRootImpl*> candidates;
    for (CElementRelationshipImpl* r : relationships()->items()) {
      double ex = 0, ey = 0;
      if (candidate(r->get_Element(), ex, ey)) candidates.push_back(r->get_Element());
    }
    // A single element at the right level is taken without looking at its outline, so it needs no
    // polyline. The distance limit plays no part for floors and ceilings.
    if (candidates.size() == 1) {
      found = candidates.front();
    } else {
      for (CRootImpl* e : candidates) {
        double ex = 0, ey = 0;
        // Called once more only to get the element's x and y; that it is a candidate is already
        // known.
        candidate(e, ex, ey);
        CPolylineImpl* outline = PolylineOf(e);
        // Brings the furniture into the coordinates of the outline by moving it; a rotation of the
        // element is not taken into account.
        const CCartesianPointImpl q(px - ex, py - ey, 0);
        if (outline != nullptr && outline->containsPoint(&q)) {
          found = e;
          break;
        }
      }
    }
  }
  // The reference that ElementUnknown adds goes to the caller.
  if (found != nullptr) *pVal = ElementUnknown(found);
  return S_OK;
}

// ------------------------------------------------------------ copy
CSpace* CSpace::clone(CSpace& source, CRootImpl* building) {
  // The reference from NewHeld passes to the caller. Relationships and regions are not copied, so
  // the new space starts without elements.
  com::ComObject<CSpace>* space = NewHeld<CSpace>();
  if (space == nullptr) return nullptr;
  space->copyFrom(source);
  // The building is set before the parts are copied; those that need it get it passed again below.
  space->set_Parent(building);
  if (source.attributes() && space->attributes())
    for (CParameterImpl* p : source.attributes()->items())
      if (CParameter* copy = CParameter::clone(*p)) space->attributes()->append(copy);
  if (CPlacement* p = source.placement()) space->setPlacement(CPlacement::clone(*p));
  CopyGeometricRepresentation(source, *space);
  {
    // Both spaces are swapped at once, so the same two calls as above now copy net placement and
    // net representation from one to the other.
    CNetPair from(source), to(*space);
    if (CPlacement* p = source.placement()) space->setPlacement(CPlacement::clone(*p));
    CopyGeometricRepresentation(source, *space);
  }
  if (source.occupancy_ && space->occupancy_)
    for (COccupancyNumberImpl* n : source.occupancy_->items())
      if (COccupancyNumber* copy = COccupancyNumber::clone(*static_cast<COccupancyNumber*>(n), building))
        space->occupancy_->push_back(copy);
  // The copy replaces the criteria that FinalConstruct made for the new space.
  if (source.water_) space->water_.Adopt(CDomesticwaterDesignCriteria::clone(*source.water_, building));
  if (source.light_) space->light_.Adopt(CLightDesignCriteria::clone(*source.light_, building));
  return space;
}

// ------------------------------------------------------------ XML
zel::CXmlHandler* CSpace::readElementReference(const zel::StartElementEvent& event, int kind) {
  // With bit 2 set in the building's open flags, element references are skipped and the space is
  // read without them.
  if (auto* building = dynamic_cast<CBuilding*>(get_Owner()); building && (building->openFlags() & 2) != 0)
    return &zel::gNullHandler;
  CRootImpl* element = FindReadElement(get_Owner(), referenceOf(event));
  // The relationship holds a reference of its own.
  IUnknown* u = ElementUnknown(element);
  // The element must already be known to the building; an unknown id leaves the tag to the base
  // class.
  if (u == nullptr) return CSpaceImpl::startElement(event);
  if (CBuildingElementImpl* be = AsBuildingElement(element)) {
    // The first space that refers to an element becomes its space, the next one its other space. A
    // roof always gets this one as its space, so a later reference replaces an earlier one.
    if (kind == kRoof || be->get_Space() == nullptr)
      be->set_Space(this);
    else
      be->set_OtherSpace(this);
  }
  // On success the relationship keeps the reference taken above; on failure it has to be given
  // back here.
  if (FAILED(relate(element))) u->Release();
  return zel::gSwallowTagSet;
}

zel::CXmlHandler* CSpace::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "PLACEMENT"sv) return readProductPart(event);
  if (tag == "GEOMETRICREPRESENTATION"sv) {
    if (zel::CXmlHandler* h = ReadGeometricRepresentation(*this, event)) return h;
    return CSpaceImpl::startElement(event);
  }
  if (tag == "NETPLACEMENT"sv) {
    com::ComObject<CPlacement>* p = nullptr;
    {
      CIdFromElement fromElement;
      if (FAILED(CreateHeld(&p))) return &zel::gNullHandler;
    }
    // The swap is needed only to store the placement in the net field. The handler returned is the
    // placement itself, so its content is read correctly after the swap has ended.
    CNetPair net(*this);
    setPlacement(p);
    p->readIdAttribute(event);
    return p;
  }
  if (tag == "NETGEOMETRICREPRESENTATION"sv) {
    zel::CXmlHandler* h = nullptr;
    {
      // The swap must end before the base class may get the tag, hence the result outside the
      // inner block.
      CNetPair net(*this);
      h = ReadGeometricRepresentation(*this, event);
    }
    return h ? h : CSpaceImpl::startElement(event);
  }
  if (tag == "OCCUPANCYNUMBER"sv) {
    if (!occupancy_) return &zel::gNullHandler;
    zel::CXmlHandler* h = ReadNewChild<COccupancyNumber>(get_Owner(), event, *occupancy_);
    // The number and its profile belong to the space's building.
    if (auto* number = dynamic_cast<COccupancyNumber*>(h)) number->setRoot(get_Owner());
    return h;
  }
  if (tag == "DOMESTICWATERDESIGNCRITERIA"sv || tag == "LIGHTDESIGNCRITERIA"sv) {
    auto read = [&](auto& part) -> zel::CXmlHandler* {
      // The owner is noted before the read and set again after it, so the part stays with its
      // building whatever the read does to it.
      CRootImpl* owner = part ? part->get_Owner() : nullptr;
      zel::CXmlHandler* h = ReadOwnedPart(part, event);
      if (part) part->set_Owner(owner);
      return h;
    };
    return tag == "LIGHTDESIGNCRITERIA"sv ? read(light_) : read(water_);
  }
  if (tag == "REGION"sv) {
    if (!regions_) return &zel::gNullHandler;
    zel::CXmlHandler* h = ReadNewChild<CRegion>(get_Owner(), event, *regions_);
    // Any handler other than the null handler means that a region was appended, so the last one in
    // the list is the new one.
    if (h != &zel::gNullHandler) regions_->back()->set_Space(this);
    return h;
  }
  // Own tags are tested first, then the reference names, then the attributes; only what is left
  // goes to the base class.
  for (const ReferenceTag& reference : kReferenceTags)
    if (tag == reference.tag) return readElementReference(event, reference.kind);
  if (tag == "ADDITIONALATTRIBUTE"sv)
    return attributes() ? attributes()->readAdditionalAttribute(event) : &zel::gNullHandler;
  return CSpaceImpl::startElement(event);
}

bool CSpace::streamElement(std::ostream& out, const std::string& tag, int depth) {
  const int d = depth + 1;
  return WriteObjectElement(out, tag, depth, *this, [&] {
    // Every step returns false as soon as a write fails, and the rest is not written.
    if (!CSpaceImpl::streamElement(out, tag, depth)) return false;
    if (attributes() && !attributes()->streamAdditionalAttributes(out, d)) return false;
    if (!writeProductParts(out, d)) return false;
    {
      // In this block placement() and the representation are the net ones; the swap ends before
      // the other parts are written.
      CNetPair net(*this);
      if (CPlacement* p = placement(); p != nullptr && !p->streamElement(out, "NETPLACEMENT", d)) return false;
      if (!WriteGeometricRepresentation(*this, out, "NETGEOMETRICREPRESENTATION", d)) return false;
    }
    if (occupancy_ && !StreamItems(*occupancy_, out, "OCCUPANCYNUMBER", d)) return false;
    if (water_ && !water_->streamElement(out, "DOMESTICWATERDESIGNCRITERIA", d)) return false;
    if (light_ && !light_->streamElement(out, "LIGHTDESIGNCRITERIA", d)) return false;
    if (regions_ && !StreamItems(*regions_, out, "REGION", d)) return false;
    if (relationships())
      for (CElementRelationshipImpl* r : relationships()->items()) {
        // Caught for each relationship, so one bad element is logged and the references after it
        // are still written. A failed write, in contrast, ends the whole output.
        try {
          CRootImpl* e = r->get_Element();
          const int kind = ElementKindOf(e);
          // Furniture, fixtures and meters have no entry in the table, so the space writes no
          // reference for them.
          for (const ReferenceTag& reference : kReferenceTags) {
            if (reference.kind != kind) continue;
            std::string line(static_cast<std::size_t>(d), '\t');
            line.append("<").append(reference.tag).append(" REFERENCE=\"");
            zel::CXmlText::appendEscaped(line, e->get_GlobalId().get(), true);
            line.append("\"></").append(reference.tag).append(">\n");
            if (!(out << line)) return false;
          }
        } catch (const std::exception&) {
          LogLine(kLevelError, "streamElement", "error streaming element relationship in space", get_Name().get());
        }
      }
    return true;
  });
}

// ------------------------------------------------------------ collection
HRESULT CSpaceCollection::get_Building(IZelBuilding** pVal) { return HandOutBuilding(building_.get(), pVal); }

// ------------------------------------------------------------ building
CRootImpl* FindReadElement(CRootImpl* building, std::string_view globalId) {
  // Null for an owner that is no CBuilding, just as for an unknown id; readElementReference
  // handles both alike.
  auto* b = dynamic_cast<CBuilding*>(building);
  return b ? b->findReadElement(globalId) : nullptr;
}

// Takes the element out of the building's list only; the relationships of the spaces are up to the
// caller. An id that is not in the list changes nothing.
void DropBuildingElement(CRootImpl* building, std::string_view globalId) {
  if (CCollectionImpl<CRootImpl*>* elements = BuildingElementsOf(building))
    if (CRootImpl* e = elements->withGlobalId(globalId)) elements->remove(e);
}

CSpaceCollection* BuildingSpacesOf(CRootImpl* building) {
  auto* b = dynamic_cast<CBuilding*>(building);
  return b ? b->spaces() : nullptr;
}

// Null when the owner is no building, has no list of spaces or does not hold the id.
// MoveOccupancyNumber uses this to refuse spaces of other buildings.
CSpace* GetSpaceById(CRootImpl* building, std::string_view globalId) {
  CSpaceCollection* spaces = BuildingSpacesOf(building);
  return spaces ? dynamic_cast<CSpace*>(spaces->withGlobalId(globalId)) : nullptr;
}

}  // namespace quadrel
