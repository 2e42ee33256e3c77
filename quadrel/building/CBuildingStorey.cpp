/*
 * Implements storeys and building parts, which both group spaces of one building, and the storey
 * list with its searches by level. When XML is read, a storey creates its spaces and enters them
 * in the building's list as well as its own, while a building part merely refers to spaces by id
 * and looks them up through its owner. A part can therefore be filled only after those spaces are
 * known to the building. Writing mirrors this: storeys write whole spaces, parts write references.
 * The owner given by set_Parent is the way to the building and on to the project, so it has to be
 * set before spaces are read or looked up.
 */
#include "CBuildingStorey.h"

#include <string>

#include "CBuilding.h"
#include "CProject.h"
#include "com/Bstr.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {

namespace {

// The project of the building that owns object, or null.
CRootImpl* ProjectOfOwner(const CRootImpl& object) {
  // Null covers both an object without owner and an owner that is not a CBuilding; callers pass
  // the result on without testing it.
  auto* building = dynamic_cast<CBuilding*>(object.get_Owner());
  return building ? building->project() : nullptr;
}

// A copy of every attribute of source appended to the attributes of copy.
template <class Holder>
void CopyAttributes(Holder& source, Holder& copy) {
  // Both objects need an attribute list, otherwise nothing is copied. An attribute whose clone
  // comes back null is skipped and the rest still follow.
  if (source.attributes() && copy.attributes())
    for (CParameterImpl* p : source.attributes()->items())
      if (CParameter* c = CParameter::clone(*p)) copy.attributes()->append(c);
}

}  // namespace

// Converts into a separate variant, so v stays as it was, and out is written only on success. The
// VT_R8 result owns no memory and needs no clearing.
bool VariantToDouble(const VARIANT& v, double& out) {
  VARIANT r;
  VariantInit(&r);
  if (FAILED(VariantChangeType(&r, &v, 0, VT_R8))) return false;
  out = r.dblVal;
  return true;
}

// ------------------------------------------------------------ storey
HRESULT CBuildingStorey::FinalConstruct() {
  if (HRESULT h = spaceList_.Create(); FAILED(h)) return h;
  // spaces_ is a plain pointer to the list that spaceList_ holds. It is valid only between here
  // and FinalRelease, which is why the other methods test it for null.
  spaces_ = spaceList_.get();
  return createAttributes();
}

void CBuildingStorey::FinalRelease() {
  // The plain pointer is cleared before its holder lets go of the list, so it never points to a
  // released list.
  spaces_ = nullptr;
  spaceList_.reset();
  releaseProductParts();
  releaseAttributes();
}

// The space list keeps its own link to the building, which has to change together with the owner.
void CBuildingStorey::set_Parent(CRootImpl* building) {
  set_Owner(building);
  if (spaces_) spaces_->set_Building(building);
}

// Sets both directions, the space's link to its storey and the list entry. Calling only one of
// them would leave the two views in disagreement.
void CBuildingStorey::addSpace(CSpace* space) {
  space->set_Storey(this);
  if (spaces_) spaces_->push_back(space);
}

void CBuildingStorey::fireValueEvent(int dispid) {
  IZelBuildingStorey* self = this;
  switch (dispid) {
    case 1: Fire_OnNameChange(self); break;
    case 2: Fire_OnDescriptionChange(self); break;
    case 5: Fire_OnExternalIdChange(self); break;
    default: break;
  }
}

// A stored quantity other than zero wins; only 0.0 makes the spaces be summed through the getter
// passed in. So a stored 45 is answered as 45 whatever the spaces hold, and a stored zero counts
// as "not given".
HRESULT CBuildingStorey::quantity(HRESULT (IZelSpace::*get)(VARIANT*), const zel::CXmlDouble& stored,
                                  VARIANT* pVal) {
  return Guard("get_Quantity", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    double sum = stored.get();
    if (sum == 0.0 && spaces_) sum = SumQuantity(*spaces_, get);
    values::R8::Put(pVal, sum);
    return S_OK;
  });
}

double CBuildingStorey::calcParam(int param) {
  using Getter = HRESULT (CBuildingStorey::*)(VARIANT*);
  // The order of the table fixes the meaning of the numbers and matches CBuilding::calcParam.
  // Param 2 picks index 1, get_GrossArea; reordering would silently change results.
  static constexpr Getter kGetters[] = {&CBuildingStorey::get_TotalArea, &CBuildingStorey::get_GrossArea,
                                        &CBuildingStorey::get_GrossVolume, &CBuildingStorey::get_TotalVolume};
  if (param >= 1 && param <= 4) {
    VARIANT v;
    VariantInit(&v);
    double value = 0.0;
    if (SUCCEEDED((this->*kGetters[param - 1])(&v)) && VariantToDouble(v, value)) return value;
  }
  LogLine(kLevelWarning, "calcParam", "param not supported.");
  return 0.0;
}

HRESULT CBuildingStorey::get_Building(IZelBuilding** pVal) { return HandOutBuilding(get_Owner(), pVal); }

HRESULT CBuildingStorey::get_Spaces(IZelSpaceCollection** pVal) { return spaceList_.HandOut(pVal); }

HRESULT CBuildingStorey::IsManaged(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  // False is written before the guarded lookup starts, so the caller has a defined answer even if
  // the lookup does not finish.
  SetBool(pVal, false);
  return Guard(
      "IsManaged",
      [&]() -> HRESULT {
        CRootImpl* project = ProjectOfOwner(*this);
        // A storey also counts as managed when only its building is managed.
        SetBool(pVal, AdministrationEntityForSpace(project, this) != nullptr ||
                          AdministrationEntityForSpace(project, get_Owner()) != nullptr);
        return S_OK;
      },
      S_OK);
}

HRESULT CBuildingStorey::get_AdministrationEntity(IZelAdministrationEntity** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return Guard(
      "get_AdministrationEntity",
      [&]() -> HRESULT {
        CRootImpl* project = ProjectOfOwner(*this);
        CAdministrationEntity* entity = AdministrationEntityForSpace(project, this);
        // An entity of the storey itself takes precedence; the building's entity is only the
        // fallback.
        if (entity == nullptr) entity = AdministrationEntityForSpace(project, get_Owner());
        return entity ? HandOut(entity, pVal) : S_OK;
      },
      S_OK);
}

// Builds a new list on each call, so later changes to the storey's spaces or their building parts
// do not show in a list already handed out.
HRESULT CBuildingStorey::get_SpacesWithoutBuildingPart(IZelSpaceCollection** pVal) {
  return Guard("get_SpacesWithoutBuildingPart", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    com::ComObject<CSpaceCollection>* list = NewHeld<CSpaceCollection>();
    if (list == nullptr) return S_OK;
    list->set_Building(get_Owner());
    if (spaces_)
      for (CSpaceImpl* space : spaces_->items())
        if (space->get_BuildingPart() == nullptr) list->push_back(space);
    *pVal = list;
    return S_OK;
  });
}

// Copies the product data, values, attributes, placement and geometry. The spaces are not carried
// over, and the placement is cloned so that the two storeys do not share one.
CBuildingStorey* CBuildingStorey::clone() {
  return NewHeldWith<CBuildingStorey>([&](CBuildingStorey& copy) {
    copy.CProductImpl::copyFrom(*this);
    copy.copyValues(*this);
    CopyAttributes(*this, copy);
    if (CPlacement* p = placement()) copy.setPlacement(CPlacement::clone(*p));
    CopyGeometricRepresentation(*this, copy);
    return true;
  });
}

// Reads spaces unless the project was opened with the storey-only bit; then only the storey whose
// external id equals the requested one does. In that mode the external id must already be set when
// the first SPACE tag arrives.
bool CBuildingStorey::readsSpaces() const {
  auto* project = dynamic_cast<CProjectImpl*>(ProjectOfOwner(*this));
  if (project == nullptr || (project->get_OpenParam() & OPEN_PARAM_STOREYONLY) == 0) return true;
  return project->get_OpenStoreyId() == get_ExternalId().get();
}

zel::CXmlHandler* CBuildingStorey::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "SPACE"sv) {
    CSpaceCollection* buildingSpaces = BuildingSpacesOf(get_Owner());
    // The null handler takes the SPACE element when the building has no space list or this storey
    // is not wanted, so its content creates nothing.
    if (buildingSpaces == nullptr || !readsSpaces()) return &zel::gNullHandler;
    com::ComObject<CSpace>* space = nullptr;
    {
      // The scope limits fromElement to the creation of the space; the id itself is read from the
      // element further down.
      CIdFromElement fromElement;
      if (FAILED(CreateHeld(&space))) return &zel::gNullHandler;
    }
    // The building's list holds the reference; the storey lists the space.
    buildingSpaces->push_back(space);
    // Owner and storey are set before the space is returned as handler, so it already knows its
    // place when its nested elements are read.
    space->set_Parent(get_Owner());
    addSpace(space);
    space->readIdAttribute(event);
    return space;
  }
  if (tag == "PLACEMENT"sv) return readProductPart(event);
  if (tag == "GEOMETRICREPRESENTATION"sv) {
    // Without a handler from the helper, the base class gets the element instead.
    if (zel::CXmlHandler* h = ReadGeometricRepresentation(*this, event)) return h;
    return CBuildingStoreyImpl::startElement(event);
  }
  if (tag == "ADDITIONALATTRIBUTE"sv)
    return attributes() ? attributes()->readAdditionalAttribute(event) : &zel::gNullHandler;
  return CBuildingStoreyImpl::startElement(event);
}

// The && chain fixes the order of the output, with base data first and spaces last, and stops at
// the first part that fails. A missing attribute or space list counts as success.
bool CBuildingStorey::streamElement(std::ostream& out, const std::string& tag, int depth) {
  const int d = depth + 1;
  return WriteObjectElement(out, tag, depth, *this, [&] {
    return CBuildingStoreyImpl::streamElement(out, tag, depth) &&
           (!attributes() || attributes()->streamAdditionalAttributes(out, d)) && writeProductParts(out, d) &&
           (!spaces_ || StreamItems(*spaces_, out, "SPACE", d));
  });
}

// ------------------------------------------------------------ storey collection
HRESULT CBuildingStoreyCollection::handOut(CBuildingStorey* storey, IZelBuildingStorey** pVal) const {
  // A search without result is S_OK; *pVal is then null because the callers clear it first.
  return storey ? HandOut(storey, pVal) : S_OK;
}

// The first storey with the level wins if several share it.
CBuildingStorey* CBuildingStoreyCollection::withLevel(int level) const {
  for (CBuildingStoreyImpl* s : items())
    if (s->get_Level() == level) return dynamic_cast<CBuildingStorey*>(s);
  return nullptr;
}

// Multiplying by sign lets one comparison find either end. For levels -1, 0 and 2, sign 1 picks 2;
// sign -1 compares 1, 0 and -2 and picks level -1. The strict > keeps the first storey on a tie,
// and an empty list gives null.
CBuildingStorey* CBuildingStoreyCollection::extreme(int sign) const {
  CBuildingStoreyImpl* best = nullptr;
  for (CBuildingStoreyImpl* s : items())
    if (best == nullptr || sign * s->get_Level() > sign * best->get_Level()) best = s;
  return dynamic_cast<CBuildingStorey*>(best);
}

HRESULT CBuildingStoreyCollection::GetBottommost(IZelBuildingStorey** pVal) {
  return Guard("GetBottommost", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    return handOut(extreme(-1), pVal);
  });
}

HRESULT CBuildingStoreyCollection::GetTopmost(IZelBuildingStorey** pVal) {
  return Guard("GetTopmost", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    return handOut(extreme(1), pVal);
  });
}

// Looks for exactly the level of base plus step, not for the nearest storey. With levels 1 and 3,
// GetNext on level 1 searches for 2 and hands out null with S_OK. Only the level of base is used,
// so base need not be in this list.
HRESULT CBuildingStoreyCollection::neighbour(std::string_view method, IZelBuildingStorey* base, int step,
                                             IZelBuildingStorey** pVal) {
  return Guard(method, [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (base == nullptr) {
      LogLine(kLevelError, method, "no parameter submitted");
      return E_FAIL;
    }
    VARIANT level;
    VariantInit(&level);
    LONG value = 0;
    if (FAILED(base->get_Level(&level)) || FAILED(ArgToI4(level, value))) {
      // Both ways out clear the variant, since a getter may have put something into it that owns
      // memory.
      VariantClear(&level);
      LogLine(kLevelError, method, "error getting level from storey");
      return E_FAIL;
    }
    VariantClear(&level);
    return handOut(withLevel(static_cast<int>(value) + step), pVal);
  });
}

HRESULT CBuildingStoreyCollection::GetNext(IZelBuildingStorey* baseStorey, IZelBuildingStorey** pVal) {
  return neighbour("GetNext", baseStorey, 1, pVal);
}

HRESULT CBuildingStoreyCollection::GetPrev(IZelBuildingStorey* baseStorey, IZelBuildingStorey** pVal) {
  return neighbour("GetPrev", baseStorey, -1, pVal);
}

// A level that can't be read as an integer is an error, whereas an unknown level gives S_OK and
// null.
HRESULT CBuildingStoreyCollection::GetWithLevel(VARIANT vLevel, IZelBuildingStorey** pVal) {
  return Guard("GetWithLevel", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    LONG level = 0;
    if (FAILED(ArgToI4(vLevel, level))) {
      LogLine(kLevelError, "GetWithLevel", "error getting level type");
      return E_FAIL;
    }
    return handOut(withLevel(static_cast<int>(level)), pVal);
  });
}

// ------------------------------------------------------------ building part
HRESULT CBuildingPart::FinalConstruct() {
  if (HRESULT h = spaceList_.Create(); FAILED(h)) return h;
  // As in the storey, a plain pointer to the list held by spaceList_, cleared again first in
  // FinalRelease.
  spaces_ = spaceList_.get();
  return createAttributes();
}

void CBuildingPart::FinalRelease() {
  spaces_ = nullptr;
  spaceList_.reset();
  releaseAttributes();
}

void CBuildingPart::set_Parent(CRootImpl* building) {
  set_Owner(building);
  if (spaces_) spaces_->set_Building(building);
}

void CBuildingPart::fireValueEvent(int dispid) {
  IZelBuildingPart* self = this;
  switch (dispid) {
    case 1: Fire_OnNameChange(self); break;
    case 2: Fire_OnDescriptionChange(self); break;
    case 5: Fire_OnExternalIdChange(self); break;
    default: break;
  }
}

void CBuildingPart::addSpace(CSpace* space) {
  space->set_BuildingPart(this);
  if (spaces_) spaces_->push_back(space);
}

// The back link is cleared only if it still names this part, so a space that has since been linked
// to another part keeps that link.
void CBuildingPart::removeSpace(CSpace* space) {
  if (spaces_) spaces_->remove(space);
  if (space->CSpaceImpl::get_BuildingPart() == this) space->set_BuildingPart(nullptr);
}

void CBuildingPart::removeAllSpaces() {
  if (spaces_ == nullptr) return;
  // takeAll hands over the spaces while emptying the list, so the loop does not walk a list that
  // is changing. The check on the back link is the one used by removeSpace.
  for (CSpaceImpl* space : spaces_->takeAll())
    if (space->get_BuildingPart() == this) space->set_BuildingPart(nullptr);
}

HRESULT CBuildingPart::get_Building(IZelBuilding** pVal) { return HandOutBuilding(get_Owner(), pVal); }

HRESULT CBuildingPart::get_Spaces(IZelSpaceCollection** pVal) { return spaceList_.HandOut(pVal); }

// Refuses a space that already belongs to a building part, and one the building does not know.
// Both refusals are S_OK with Successful false; error codes are kept for bad pointers and failing
// calls.
HRESULT CBuildingPart::AddSpace(IZelSpace* pVal, VARIANT* Successful) {
  return Guard("AddSpace", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    VARIANT isPart;
    VariantInit(&isPart);
    if (FAILED(pVal->IsBuildingPart(&isPart))) {
      LogLine(kLevelError, "AddSpace", "error getting building part");
      return E_FAIL;
    }
    bool inPart = false;
    if (FAILED(ArgToBool(isPart, inPart))) {
      VariantClear(&isPart);
      LogLine(kLevelError, "AddSpace", "IsBuildingPart is wrong type");
      return E_FAIL;
    }
    VariantClear(&isPart);
    SetBool(Successful, false);
    if (inPart) {
      LogLine(kLevelWarning, "AddSpace", "space is already atttached to a building part");
      return S_OK;
    }
    BSTR id = nullptr;
    if (HRESULT h = pVal->get_GlobalId(&id); FAILED(h)) return h;
    // The interface pointer is exchanged for the building's own object through its id, since the
    // links need a CSpace.
    CSpace* space = GetSpaceById(get_Owner(), com::BstrToUtf8(id));
    SysFreeString(id);
    if (space == nullptr) {
      LogLine(kLevelWarning, "AddSpace", "space not found in current building");
      return S_OK;
    }
    addSpace(space);
    // The event fires once the link and the list entry are in place, so a listener already sees
    // the space in this part.
    Fire_OnAddSpace(this, space);
    markModified(1);
    SetBool(Successful, true);
    return S_OK;
  });
}

HRESULT CBuildingPart::RemoveSpace(IZelSpace* pVal, VARIANT* Successful) {
  return Guard("RemoveSpace", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    BSTR id = nullptr;
    if (HRESULT h = pVal->get_GlobalId(&id); FAILED(h)) return h;
    // Searches only this part's list, so a space of another part is answered with false and left
    // untouched.
    auto* space = spaces_ ? dynamic_cast<CSpace*>(spaces_->withGlobalId(com::BstrToUtf8(id))) : nullptr;
    SysFreeString(id);
    SetBool(Successful, space != nullptr);
    if (space == nullptr) return S_OK;
    removeSpace(space);
    Fire_OnRemoveSpace(this, space);
    markModified(1);
    return S_OK;
  });
}

// A part stores no storeys; they are derived from its spaces. Three spaces on two storeys give two
// entries, in the order in which the storeys first appear.
HRESULT CBuildingPart::get_BuildingStoreys(IZelBuildingStoreyCollection** pVal) {
  return Guard("get_BuildingStoreys", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    com::ComObject<CBuildingStoreyCollection>* list = nullptr;
    if (HRESULT h = CreateHeld(&list); FAILED(h)) {
      LogLine(kLevelError, "get_BuildingStoreys", "unexpected error creating collection");
      return h;
    }
    if (spaces_)
      for (CSpaceImpl* space : spaces_->items()) {
        auto* storey = dynamic_cast<CBuildingStorey*>(space->get_Storey());
        // The id check keeps out repeated storeys, and the cast drops spaces without one.
        if (storey != nullptr && list->withGlobalId(storey->get_GlobalId().get()) == nullptr)
          list->push_back(storey);
      }
    *pVal = list;
    return S_OK;
  });
}

// Copies product data and attributes; the spaces are left out, so the copy does not claim spaces
// that link back to this part.
CBuildingPart* CBuildingPart::clone() {
  return NewHeldWith<CBuildingPart>([&](CBuildingPart& copy) {
    copy.CProductImpl::copyFrom(*this);
    CopyAttributes(*this, copy);
    return true;
  });
}

zel::CXmlHandler* CBuildingPart::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "SPACE"sv) {
    // The element carries just a reference. An id the building does not know is logged and reading
    // goes on without that space.
    const std::string id = referenceOf(event);
    if (CSpace* space = GetSpaceById(get_Owner(), id))
      addSpace(space);
    else
      LogLine(kLevelError, "startElement", "space not found");
    return zel::gSwallowTagSet;
  }
  if (tag == "ADDITIONALATTRIBUTE"sv)
    return attributes() ? attributes()->readAdditionalAttribute(event) : &zel::gNullHandler;
  return CBuildingPartImpl::startElement(event);
}

bool CBuildingPart::streamElement(std::ostream& out, const std::string& tag, int depth) {
  const int d = depth + 1;
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CBuildingPartImpl::streamElement(out, tag, depth)) return false;
    if (attributes() && !attributes()->streamAdditionalAttributes(out, d)) return false;
    if (spaces_)
      for (CSpaceImpl* space : spaces_->items()) {
        // One line for each space, indented one level below the part: at depth 2 it starts with 3
        // tabs. The id is escaped because it stands inside an attribute value.
        std::string line(static_cast<std::size_t>(d), '\t');
        line.append("<SPACE REFERENCE=\"");
        zel::CXmlText::appendEscaped(line, space->get_GlobalId().get(), true);
        line.append("\"></SPACE>\n");
        out << line;
      }
    // The writes in the loop are not tested one by one; the stream keeps its failed state, so this
    // single test reports them all.
    return static_cast<bool>(out);
  });
}

}  // namespace quadrel
