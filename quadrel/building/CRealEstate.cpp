// Real estates: the tree of real estates of a project and the buildings
// they link.
#include "CRealEstate.h"

#include "CProject.h"
#include "Children.h"
#include "CSpaceParts.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {

namespace {

// Null both for a real estate without project and for a root that is no CProject; the callers test
// for it.
CProject* ProjectOf(const CRealEstate& estate) { return dynamic_cast<CProject*>(estate.project()); }

// Resolves an id against the project's own list, so that a link points to the project's object. A
// missing project, a missing list and an unknown id all give null.
CBuilding* ProjectBuilding(CProject* project, std::string_view id) {
  return project != nullptr && project->buildings() != nullptr
             ? dynamic_cast<CBuilding*>(project->buildings()->withGlobalId(id))
             : nullptr;
}

}  // namespace

CRealEstate::CRealEstate() = default;
CRealEstate::~CRealEstate() = default;

// Stops at the first part that cannot be made and returns its code. calc, HasCodeUseType and
// streamElement use buildings_ without a test and so rely on this having succeeded.
HRESULT CRealEstate::FinalConstruct() {
  if (HRESULT h = buildings_.Create(); FAILED(h)) return h;
  if (HRESULT h = createAttributes(); FAILED(h)) return h;
  return children_.Create();
}

void CRealEstate::FinalRelease() {
  if (buildings_) buildings_->clear();  // the project owns the buildings
  buildings_.reset();
  releaseAttributes();
  // Unlike the building links, each child is held by one reference of this list, taken over when
  // the child was made or moved here. It is given back before the list itself goes.
  if (children_) ReleaseItems<CRealEstate>(*children_.get());
  children_.reset();
  releaseProductParts();
}

// Translates the number of a changed value into its event; a number other than 1, 2 or 5 fires
// nothing.
void CRealEstate::fireValueEvent(int dispid) {
  if (dispid == 1) Fire_OnNameChange(this);
  if (dispid == 2) Fire_OnDescriptionChange(this);
  if (dispid == 5) Fire_OnExternalIdChange(this);
}

// The argument is ignored: whatever number a caller passes, the project as a whole is marked.
// Without project nothing is marked.
void CRealEstate::markModified(int) {
  if (project() != nullptr) MarkProjectModified(ProjectInterface(project()));
}

// Passes the project down the whole subtree, because each real estate looks up buildings through
// its own project pointer. Children added later have to be given it separately, as NewRealEstate
// and startElement do.
void CRealEstate::set_Project(CRootImpl* project) {
  project_.set(project);
  if (children_)
    for (CRealEstateImpl* item : children_->items())
      if (auto* child = dynamic_cast<CRealEstate*>(item)) child->set_Project(project);
}

CRealEstate* CRealEstate::parentEstate() const { return dynamic_cast<CRealEstate*>(parent_.get()); }

// Counts by walking the parent links upward, so a new child has its right level only after
// setParentEstate. The nesting limits below depend on it.
int CRealEstate::level() const {
  return NestingLevel(*this, [](const CRealEstate& estate) { return estate.parentEstate(); });
}

// Looks at this real estate's own links only; findRealEstateOfBuilding covers the ones below.
bool CRealEstate::holdsBuilding(std::string_view buildingId) const {
  return buildings_ && buildings_->withGlobalId(buildingId) != nullptr;
}

// The search starts with the children, so this real estate is never its own result, even when the
// id is its own.
CRealEstate* CRealEstate::findRealEstate(std::string_view id) const {
  return FindNested<CRealEstate>(children(), [&](const CRealEstate& r) { return r.get_GlobalId().get() == id; });
}
// Gives null when only this real estate itself links the building. ManagesBuilding therefore asks
// holdsBuilding first.
CRealEstate* CRealEstate::findRealEstateOfBuilding(std::string_view buildingId) const {
  return FindNested<CRealEstate>(children(), [&](const CRealEstate& r) { return r.holdsBuilding(buildingId); });
}
CRealEstate* CRealEstate::findWithExternalId(std::string_view id) const {
  return FindNested<CRealEstate>(children(), [&](const CRealEstate& r) { return r.get_ExternalId().get() == id; });
}

// ------------------------------------------------------------ buildings
HRESULT CRealEstate::AddBuilding(IZelBuilding* pVal, VARIANT* Successful) {
  return Guard("AddBuilding", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    // From here on a refusal is told through Successful: the early returns below give S_OK and
    // leave it false.
    SetBool(Successful, false);
    CProject* project = ProjectOf(*this);
    if (project == nullptr) return S_OK;  // without project there is no building to link
    // Only the id of the caller's object is used; the object that gets linked is looked up in the
    // project further down.
    const std::string id = GlobalIdText(pVal);
    // A building stands in one real estate: the one that links it lets go.
    if (CRealEstate* holder = project->getRealEstateForBuilding(id)) {
      LogLine(kLevelInfo, "AddBuilding", "remove building from realestate " + holder->get_Name().get());
      // The result is not read. The holder fires its own remove event, so listeners see the
      // removal before the addition.
      VARIANT removed;
      VariantInit(&removed);
      holder->RemoveBuilding(pVal, &removed);
    }
    CBuilding* building = ProjectBuilding(project, id);
    if (building == nullptr) {
      LogLine(kLevelWarning, "AddBuilding", "building not found in current project");
      return S_OK;
    }
    // The link is in the list before the event fires, so a listener that asks ManagesBuilding
    // already gets 1.
    buildings_->push_back(building);
    Fire_OnAddBuilding(this, building);
    markModified(1);
    SetBool(Successful, true);
    return S_OK;
  });
}

HRESULT CRealEstate::RemoveBuilding(IZelBuilding* pVal, VARIANT* Successful) {
  return Guard("RemoveBuilding", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    // A building linked neither here nor below is no error: the call returns S_OK with false.
    SetBool(Successful, removeBuilding(GlobalIdText(pVal)));
    return S_OK;
  });
}

// Searches depth first, the own links before each child's subtree, and ends at the first hit. The
// event and the modified mark come from the real estate that really held the link, not from the
// one the call began with. An exception is logged and gives false.
bool CRealEstate::removeBuilding(std::string_view buildingId) {
  try {
    if (auto* building = buildings_ ? dynamic_cast<CBuilding*>(buildings_->withGlobalId(buildingId)) : nullptr) {
      buildings_->remove(building);
      // The event's listener may release the building's last outside
      // reference; the project still holds one.
      Fire_OnRemoveBuilding(this, building);
      markModified(1);
      return true;
    }
    if (children_)
      for (CRealEstateImpl* item : children_->items())
        if (auto* child = dynamic_cast<CRealEstate*>(item); child && child->removeBuilding(buildingId)) return true;
  } catch (...) {
    LogLine(kLevelError, "removeBuilding", "unexpected error removing building");
  }
  return false;
}

// Exchanges the link to one building object for a link to another, as when a building has been
// replaced by a new object. Only this real estate's own links are looked at, no event fires, and
// the new link goes to the end of the list.
void CRealEstate::reconnectBuilding(CRootImpl* old, CRootImpl* building) {
  try {
    auto* held = buildings_ && old ? buildings_->withGlobalId(old->get_GlobalId().get()) : nullptr;
    auto* replacement = dynamic_cast<CBuildingImpl*>(building);
    // Both sides are tested before anything is removed, so a replacement of the wrong type leaves
    // the old link in place.
    if (held == nullptr || replacement == nullptr) return;
    buildings_->remove(held);
    buildings_->push_back(replacement);
  } catch (...) {
    LogLine(kLevelError, "reconnectBuilding", "reconnect failed");
  }
}

HRESULT CRealEstate::get_Buildings(IZelBuildingCollection** pVal) { return buildings_.HandOut(pVal); }

HRESULT CRealEstate::get_Project(IZelProject** pVal) {
  if (HRESULT h = HandOutProject(project(), pVal); FAILED(h)) return h;
  // A missing project is an error here, although handing out null succeeded.
  return project() != nullptr ? S_OK : E_POINTER;
}

HRESULT CRealEstate::ManagesBuilding(IZelBuilding* pVal, VARIANT* IsManaged) {
  return Guard("ManagesBuilding", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsManaged); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    const std::string id = GlobalIdText(pVal);
    // 1 means linked by this real estate itself, 2 linked by one below it, 0 not linked in this
    // subtree. IsBuildingManaged relies on every positive number meaning yes.
    SetI4(IsManaged, holdsBuilding(id) ? 1 : findRealEstateOfBuilding(id) != nullptr ? 2 : 0);
    return S_OK;
  });
}

HRESULT CRealEstate::HasCodeUseType(BSTR CodeUseType, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  // The answer is false from the start, so an exception below, which is only logged, still leaves
  // a valid result with S_OK.
  SetBool(pVal, false);
  try {
    const std::string wanted = com::BstrToUtf8(CodeUseType);
    // The same test serves this real estate and, through FindNested, all below it. The comparison
    // is exact, including upper and lower case.
    auto has = [&](const CRealEstate& estate) {
      for (CBuildingImpl* b : estate.buildings_->items())
        if (b->value_CodeUseType().get() == wanted) return true;
      return false;
    };
    SetBool(pVal, has(*this) || FindNested<CRealEstate>(children(), has) != nullptr);
  } catch (...) {
    LogLine(kLevelError, "HasCodeUseType", "unexpected error");
  }
  return S_OK;
}

// Adds the buildings linked here and then each child's own sum. With buildings of 120 and 80 here
// and one of 50 in a child the result is 250. A building linked at two places would count twice,
// which AddBuilding prevents by unlinking it first.
double CRealEstate::calc(int param) const {
  double sum = 0.0;
  for (CBuildingImpl* b : buildings_->items())
    if (auto* building = dynamic_cast<CBuilding*>(b)) sum += building->calcParam(param);
  if (children_)
    for (CRealEstateImpl* item : children_->items())
      if (auto* child = dynamic_cast<CRealEstate*>(item)) sum += child->calc(param);
  return sum;
}

HRESULT CRealEstate::Calc(CALC_PARAM calcParam, VARIANT* pVal) {
  return Guard("Calc", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    values::R8::Put(pVal, calc(static_cast<int>(calcParam)));
    return S_OK;
  });
}

// ------------------------------------------------------------ plain members
HRESULT CRealEstate::DeletePlacement(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  // Has to be read before the placement is cleared, since the result tells whether there was one
  // to delete.
  const bool had = placement() != nullptr;
  setPlacement(nullptr);
  SetBool(pVal, had);
  return S_OK;
}

HRESULT CRealEstate::get_GraphicRepresentation(BSTR* pVal) {
  return values::GetText(value_GraphicRepresentation(), pVal);
}
HRESULT CRealEstate::put_GraphicRepresentation(BSTR newVal) {
  value_GraphicRepresentation() = com::BstrToUtf8(newVal);
  return S_OK;
}

HRESULT CRealEstate::get_Icon(VARIANT* pVal) {
  return Guard("get_Icon", [&] { return values::GetVariant<values::I4>(m_Icon, pVal); });
}

HRESULT CRealEstate::put_Icon(VARIANT newVal) {
  return Guard("put_Icon", [&]() -> HRESULT {
    VARIANT converted;
    VariantInit(&converted);
    // The automation conversion accepts other types too, so a string "7" is stored as 7. A value
    // that does not convert returns its error and leaves the icon as it was.
    if (HRESULT h = VariantChangeType(&converted, &newVal, 0, VT_I4); FAILED(h)) return h;
    // Setting the same number again neither marks the project nor fires the event.
    if (m_Icon.get() == converted.lVal) return S_OK;
    m_Icon = converted.lVal;
    markModified(1);
    Fire_OnIconChange(this);
    return S_OK;
  });
}

// ------------------------------------------------------------ the tree
HRESULT CRealEstate::get_RealEstates(IZelRealEstateCollection** pVal) {
  return Guard("get_RealEstates", [&] { return children_.HandOut(pVal); });
}

HRESULT CRealEstate::NewRealEstate(BSTR Name, IZelRealEstate** pVal) {
  return Guard("NewRealEstate", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!children_) return Unexpected("NewRealEstate");
    // The child would stand one level deeper, so a real estate already at the limit can take none.
    if (level() >= kMaxNesting) return ReportFailure("NewRealEstate", NestingRefusal());
    com::ComObject<CRealEstate>* child = nullptr;
    if (HRESULT h = CreateHeld(&child); FAILED(h)) return h;
    child->set_Name(com::BstrToUtf8(Name));
    // The caller's reference is made before the child is linked anywhere. If that fails, giving
    // back the one reference from CreateHeld is all the cleanup needed.
    if (HRESULT h = HandOut(static_cast<CRealEstate*>(child), pVal); FAILED(h)) {
      UnknownOf(static_cast<CRealEstate*>(child))->Release();
      return h;
    }
    // The list takes over the reference from CreateHeld; there is no Release on this path. Project
    // and parent are set before the event, so a listener finds the child complete.
    children_->push_back(child);
    child->set_Project(project());
    child->setParentEstate(this);
    Fire_OnNewRealEstate(this, child);
    markModified(1);
    return S_OK;
  });
}

HRESULT CRealEstate::DeleteRealEstate(IZelRealEstate* RealEstate, VARIANT* IsDeleted) {
  return Guard("DeleteRealEstate", [&]() -> HRESULT {
    if (RealEstate == nullptr) return E_POINTER;
    // Looked up by id in the own list, so only a direct child can be deleted; one further down
    // gives E_INVALIDARG.
    auto* child = children_ ? dynamic_cast<CRealEstate*>(children_->withGlobalId(GlobalIdText(RealEstate))) : nullptr;
    if (child == nullptr) return E_INVALIDARG;
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    children_->remove(child);
    // A caller that still holds the child must not reach this one through it.
    child->setParentEstate(nullptr);
    Fire_OnDeleteRealEstate(this, child);
    markModified(1);
    // Gives back the list's reference. It may be the last one, so it has to come after the event,
    // which still uses the child.
    UnknownOf(child)->Release();
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

// Takes the child out of the list without a Release: the list's reference passes to the caller.
// The parent link of the child is left as it is.
bool CRealEstate::removeChildRealEstate(std::string_view id) {
  auto* child = children_ ? dynamic_cast<CRealEstate*>(children_->withGlobalId(id)) : nullptr;
  if (child == nullptr) return false;
  children_->remove(child);
  return true;
}

// Moves this real estate, with everything below it, under another one or, for a null parent, to
// the top of the project. Refused moves return before detach and leave the tree unchanged; most of
// them give S_OK with IsSet false, too deep a nesting an error.
HRESULT CRealEstate::SetParentRealEstate(IZelRealEstate* ParentRealEstate, VARIANT* IsSet) {
  return Guard("SetParentRealEstate", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsSet); FAILED(h)) return h;
    SetBool(IsSet, false);
    CProject* project = ProjectOf(*this);
    if (project == nullptr) return S_OK;  // a real estate without project is in no tree
    const std::string myId = get_GlobalId().get();
    // The reference that holds the real estate moves with it.
    auto detach = [&] {
      if (CRealEstate* old = parentEstate()) {
        // When no list held this real estate there is no reference to move, so one is made. After
        // detach there is thus exactly one for the new list to take over.
        if (!old->removeChildRealEstate(myId)) UnknownOf(this)->AddRef();
      } else if (!project->removeRealEstate(myId)) {
        UnknownOf(this)->AddRef();
      }
    };
    // A real estate that already stands at the top stays where it is, yet the event fires and
    // IsSet becomes true.
    if (ParentRealEstate == nullptr) {
      if (parentEstate() != nullptr) {
        detach();
        // If the project does not take it, the moved reference belongs to no list and is given
        // back.
        if (!project->addRealEstate(this)) UnknownOf(this)->Release();
      }
      setParentEstate(nullptr);
      Fire_OnParentRealEstateChange(this, nullptr);
      SetBool(IsSet, true);
      return S_OK;
    }
    const std::string id = GlobalIdText(ParentRealEstate);
    // Under itself or below itself the real estate would be its own ancestor.
    if (id == myId || containsRealEstate(id)) {
      LogLine(kLevelWarning, "SetParentRealEstate", "moving to child not allowed");
      return S_OK;
    }
    CRealEstate* parent = project->getRealEstate(id);
    if (parent == nullptr || !parent->children_) {
      LogLine(kLevelWarning, "SetParentRealEstate", "parent RealEstate not in project");
      return S_OK;
    }
    // The whole subtree must fit, not just this real estate. Under a parent at level 3, with two
    // levels below this one, the deepest would stand at 3 + 1 + 2 = 6.
    if (parent->level() + 1 + NestedLevels<CRealEstate>(children()) > kMaxNesting)
      return ReportFailure("SetParentRealEstate", NestingRefusal());
    // Must run before setParentEstate, because detach finds the old list through the old parent
    // link.
    detach();
    parent->children_->push_back(this);
    setParentEstate(parent);
    Fire_OnParentRealEstateChange(this, parent);
    SetBool(IsSet, true);
    return S_OK;
  });
}

// At the top of the tree the project takes the place of the parent, which is why the result is an
// IUnknown. With neither, the result is null and S_OK.
HRESULT CRealEstate::get_ParentRealEstate(IUnknown** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (CRealEstate* parent = parentEstate()) {
    *pVal = UnknownOf(parent);
    (*pVal)->AddRef();
    return S_OK;
  }
  IZelProject* project = ProjectInterface(this->project());
  if (project == nullptr) return S_OK;
  // QueryInterface adds the caller's reference itself; the branch above has to do it by hand.
  return project->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

// Goes through the whole subtree. A real estate without project skips its own attributes but still
// passes the call on.
bool CRealEstate::syncAdditionalAttributes() {
  if (auto* project = ProjectOf(*this))
    project->syncParameterCollection(static_cast<IZelRealEstate*>(this), attributes(), "ZelRealEstate");
  if (children_)
    for (CRealEstateImpl* item : children_->items())
      if (auto* child = dynamic_cast<CRealEstate*>(item)) child->syncAdditionalAttributes();
  return true;
}

// ------------------------------------------------------------ XML
zel::CXmlHandler* CRealEstate::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "BUILDING"sv) {
    // The element holds only an id, so the project must be set and its buildings read before this
    // one. An id that does not resolve is logged and the link dropped, while reading goes on.
    if (CBuilding* building = ProjectBuilding(ProjectOf(*this), getAttribute("REFERENCE", event)))
      buildings_->push_back(building);
    else
      LogLine(kLevelError, "startElement", "building not found");
    return &zel::gNullHandler;
  }
  if (tag == "REALESTATE"sv) {
    if (level() >= kMaxNesting) return RefuseNesting(tag);  // its children stand one deeper
    if (!children_) return &zel::gNullHandler;
    zel::CXmlHandler* h = ReadNewChild<CRealEstate>(nullptr, event, *children_.get());
    // The cast fails for the null handler, so only a child that was really made is linked.
    if (auto* child = dynamic_cast<CRealEstate*>(h)) {
      // Done before the child's content is read: its BUILDING elements need the project and its
      // REALESTATE elements need the level.
      child->set_Project(project());
      child->setParentEstate(this);
    }
    return h;
  }
  if (tag == "ADDITIONALATTRIBUTE"sv)
    return attributes() ? attributes()->readAdditionalAttribute(event) : &zel::gNullHandler;
  if (zel::CXmlHandler* h = readProductPart(event)) return h;
  return CRealEstateImpl::startElement(event);
}

bool CRealEstate::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CRealEstateImpl::streamElement(out, tag, depth) || !attributes()->streamAdditionalAttributes(out, depth + 1) ||
        !writeProductParts(out, depth + 1))
      return false;
    // Buildings are written as references only; startElement resolves them again by id.
    for (CBuildingImpl* building : buildings_->items()) {
      // One tab for each level: at depth 2 the line begins with three.
      std::string line(static_cast<std::size_t>(depth + 1), '\t');
      line.append("<BUILDING REFERENCE=\"");
      zel::CXmlText::appendEscaped(line, building->get_GlobalId().get(), true);
      line.append("\"></BUILDING>\n");
      out << line;
      if (!out) return false;
    }
    return StreamItems(*children_.get(), out, "REALESTATE", depth + 1);
  });
}

// ------------------------------------------------------------ lists
CRealEstate* CRealEstateCollection::deepWithGlobalId(std::string_view id) const {
  // Unlike findRealEstate on a real estate, this search includes the items of the list itself and
  // then everything below them.
  return FindNested<CRealEstate>(this, [&](const CRealEstate& r) { return r.get_GlobalId().get() == id; });
}

CRealEstate* CRealEstateCollection::deepWithBuilding(std::string_view buildingId) const {
  return FindNested<CRealEstate>(this, [&](const CRealEstate& r) { return r.holdsBuilding(buildingId); });
}

HRESULT CRealEstateCollection::IsBuildingManaged(IZelBuilding* pVal, VARIANT* IsManaged) {
  if (HRESULT h = InitOut(IsManaged); FAILED(h)) return h;
  if (pVal == nullptr) return E_POINTER;
  SetI4(IsManaged, 0);
  try {
    for (CRealEstateImpl* item : items()) {
      auto* estate = dynamic_cast<CRealEstate*>(item);
      if (estate == nullptr) continue;
      VARIANT managed;
      VariantInit(&managed);
      // The first item with a positive answer decides, and its number is passed on: 1 when an item
      // of this list links the building itself, 2 when one below does.
      if (SUCCEEDED(estate->ManagesBuilding(pVal, &managed)) && managed.vt == VT_I4 && managed.lVal > 0) {
        SetI4(IsManaged, managed.lVal);
        break;
      }
    }
  } catch (...) {
    LogLine(kLevelError, "IsBuildingManaged", "unexpected error");
    SetI4(IsManaged, 0);
  }
  return S_OK;
}

HRESULT CRealEstateCollection::GetWithExternalId(BSTR ExternalId, IZelRealEstate** pVal) {
  return Guard("GetWithExternalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(ExternalId);
    // Compares the items of this list only and takes the first match; GetDeepWithExternalId also
    // goes below them. No match gives null and S_OK.
    for (std::size_t i = 0; i < size(); ++i)
      if ((*this)[i]->get_ExternalId().get() == id) return itemAt(i, pVal);
    return S_OK;
  });
}

HRESULT CRealEstateCollection::GetDeepWithGlobalId(BSTR GlobalId, IZelRealEstate** pVal) {
  return Guard("GetDeepWithGlobalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CRealEstate* found = deepWithGlobalId(com::BstrToUtf8(GlobalId));
    return found ? HandOut(found, pVal) : S_OK;
  });
}

HRESULT CRealEstateCollection::GetDeepWithExternalId(BSTR ExternalId, IZelRealEstate** pVal) {
  return Guard("GetDeepWithExternalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(ExternalId);
    CRealEstate* found =
        FindNested<CRealEstate>(this, [&](const CRealEstate& r) { return r.get_ExternalId().get() == id; });
    return found ? HandOut(found, pVal) : S_OK;
  });
}

}  // namespace quadrel

namespace quadrel {

// Walks a copy of the list, because removeBuilding fires an event whose listener may change the
// original. It ends at the first real estate whose subtree held the link.
void CProject::unlinkFromRealEstates(std::string_view buildingId) {
  if (realEstates_)
    for (CRealEstateImpl* item : std::vector<CRealEstateImpl*>(realEstates_->items()))
      if (auto* estate = dynamic_cast<CRealEstate*>(item); estate && estate->removeBuilding(buildingId)) return;
}

}  // namespace quadrel
