// Administration groups: the tree of groups of a project and the entities
// they hold.
#include "AdminChildren.h"
#include "CProject.h"
#include "corelet/CXmlNullHandler.h"

namespace quadrel {

CAdministrationGroup::CAdministrationGroup() = default;
CAdministrationGroup::~CAdministrationGroup() = default;

// The first failing step ends construction with its code, so entities_ can still be null
// afterwards; FinalRelease and holdsEntity test it for that reason.
HRESULT CAdministrationGroup::FinalConstruct() {
  if (HRESULT h = createAttributes(); FAILED(h)) return h;
  if (HRESULT h = createChildren(); FAILED(h)) return h;
  return entities_.Create();
}

void CAdministrationGroup::FinalRelease() {
  if (entities_) entities_->clear();  // the project owns the entities
  entities_.reset();
  releaseAttributes();
  releaseChildren();
}

// Only these three values have an event here, and other numbers pass silently. The icon isn't
// among them: put_Icon fires its own event.
void CAdministrationGroup::fireValueEvent(int dispid) {
  if (dispid == 1) Fire_OnNameChange(this);
  if (dispid == 2) Fire_OnDescriptionChange(this);
  if (dispid == 5) Fire_OnExternalIdChange(this);
}

// The argument is ignored: a change of whatever kind marks the whole project.
void CAdministrationGroup::markModified(int) { MarkProjectModified(ProjectInterface(project())); }

HRESULT CAdministrationGroup::get_Icon(VARIANT* pVal) {
  return Guard("get_Icon", [&] { return values::GetVariant<values::I4>(m_Icon, pVal); });
}

HRESULT CAdministrationGroup::put_Icon(VARIANT newVal) {
  return Guard("put_Icon", [&]() -> HRESULT {
    LONG icon = 0;
    VARIANT converted;
    VariantInit(&converted);
    // The conversion comes first, so the string "7" is taken as 7, and a value that can't become
    // an I4 fails with nothing changed. The result is a plain number and needs no VariantClear.
    if (HRESULT h = VariantChangeType(&converted, &newVal, 0, VT_I4); FAILED(h)) return h;
    icon = converted.lVal;
    // Setting the present icon again neither marks the project modified nor fires the event.
    if (m_Icon.get() == icon) return S_OK;
    m_Icon = icon;
    markModified(1);
    Fire_OnIconChange(this);
    return S_OK;
  });
}

bool CAdministrationGroup::holdsEntity(std::string_view id) const {
  return entities_ && entities_->withGlobalId(id) != nullptr;
}

// holdsEntity looks at a single list; findBelow carries that test through the tree, and the result
// is the group whose own list holds the id.
CAdministrationGroup* CAdministrationGroup::getGroupOfEntity(std::string_view id) const {
  return findBelow([&](const CAdministrationGroup& g) { return g.holdsEntity(id); });
}

// Moves an entity into this group: release by the old group, lookup in the project, append, event,
// mark. The answer is false from the start and turns true only at the end, so each early S_OK
// means "not added".
HRESULT CAdministrationGroup::AddAdministrationEntity(IZelAdministrationEntity* pVal, VARIANT* Successful) {
  return Guard("AddAdministrationEntity", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    SetBool(Successful, false);
    auto* project = dynamic_cast<CProject*>(this->project());
    if (project == nullptr) return S_OK;  // a group without project finds nothing
    const std::string id = IdOf(pVal);
    // An entity stands in one group: the group that holds it lets it go.
    if (CAdministrationGroup* holder = project->getGroupOfEntity(id)) {
      // If the holder is this very group, the entity is taken out and appended again, so it moves
      // to the end of the list and both the remove and the add event fire.
      VARIANT removed;
      VariantInit(&removed);
      holder->RemoveAdministrationEntity(pVal, &removed);
    }
    // The list stores the project's own object, found by id, and not the pointer passed in. The
    // project owns it, so the group holds a plain pointer that must not outlive the project's
    // entity.
    CAdministrationEntityImpl* entity = project->entities() ? project->entities()->withGlobalId(id) : nullptr;
    if (entity == nullptr) {
      LogLine(kLevelWarning, "AddAdministrationEntity", "entity not found in current project");
      return S_OK;
    }
    entities_->push_back(entity);
    Fire_OnAddAdministrationEntity(this, dynamic_cast<CAdministrationEntity*>(entity));
    markModified(1);
    SetBool(Successful, true);
    return S_OK;
  });
}

HRESULT CAdministrationGroup::RemoveAdministrationEntity(IZelAdministrationEntity* pVal, VARIANT* Successful) {
  return Guard("RemoveAdministrationEntity", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    if (pVal == nullptr) {
      LogLine(kLevelError, "RemoveAdministrationEntity", "invalid pointer");
      return E_POINTER;
    }
    // The search covers the groups below as well. An entity found nowhere is no error: the call
    // returns S_OK with the answer false.
    SetBool(Successful, removeAdministrationEntity(IdOf(pVal)));
    return S_OK;
  });
}

// Looks in the own list first, then in the child groups depth first, and stops at the first
// holder. The group that really held the entity fires the event and marks the project, so the
// groups above it on the way add no second event.
bool CAdministrationGroup::removeAdministrationEntity(std::string_view id) {
  try {
    if (CAdministrationEntityImpl* entity = entities_ ? entities_->withGlobalId(id) : nullptr) {
      entities_->remove(entity);
      Fire_OnRemoveAdministrationEntity(this, dynamic_cast<CAdministrationEntity*>(entity));
      markModified(1);
      return true;
    }
    if (children_)
      for (CAdministrationGroupImpl* item : children_->items())
        if (auto* child = dynamic_cast<CAdministrationGroup*>(item); child && child->removeAdministrationEntity(id))
          return true;
  } catch (...) {
    LogLine(kLevelError, "removeAdministrationEntity", "unexpected error removing entity");
  }
  return false;
}

HRESULT CAdministrationGroup::get_AdministrationEntitys(IZelAdministrationEntityCollection** pVal) {
  return entities_.HandOut(pVal);
}

HRESULT CAdministrationGroup::get_Project(IZelProject** pVal) {
  // HandOutProject runs first, so a bad pVal is reported with its own code; a missing project then
  // gives E_POINTER.
  if (HRESULT h = HandOutProject(project(), pVal); FAILED(h)) return h;
  return project() != nullptr ? S_OK : E_POINTER;
}

HRESULT CAdministrationGroup::ManagesAdministrationEntity(IZelAdministrationEntity* pVal, VARIANT* IsManaged) {
  return Guard("ManagesAdministrationEntity", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsManaged); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    const std::string id = IdOf(pVal);
    // 1 means that the own list holds the entity, 2 that another group found through the tree
    // does, and 0 that neither is so. The own list is asked first, so 2 can't stand for this
    // group.
    SetI4(IsManaged, holdsEntity(id) ? 1 : getGroupOfEntity(id) != nullptr ? 2 : 0);
    return S_OK;
  });
}

HRESULT CAdministrationGroup::get_AdministrationGroups(IZelAdministrationGroupCollection** pVal) {
  return Guard("get_AdministrationGroups", [&] { return children_.HandOut(pVal); });
}

HRESULT CAdministrationGroup::NewAdministrationGroup(BSTR Name, IZelAdministrationGroup** newVal) {
  return Guard("NewAdministrationGroup", [&] {
    // newChild does the work common to nested objects; the callback adds what belongs to groups,
    // the event with this group as parent and the mark. deleteChild below is used the same way.
    return newChild("NewAdministrationGroup", Name, newVal, [&](CAdministrationGroup& child) {
      Fire_OnNewAdministrationGroup(this, &child);
      markModified(1);
    });
  });
}

HRESULT CAdministrationGroup::DeleteAdministrationGroup(IZelAdministrationGroup* AdministrationGroup,
                                                        VARIANT* IsDeleted) {
  return Guard("DeleteAdministrationGroup", [&] {
    return deleteChild(AdministrationGroup, IsDeleted, [&](CAdministrationGroup& child) {
      Fire_OnDeleteAdministrationGroup(this, &child);
      markModified(1);
    });
  });
}

HRESULT CAdministrationGroup::SetParentAdministrationGroup(IZelAdministrationGroup* ParentAdministrationGroup,
                                                           VARIANT* IsSet) {
  // Gives moveBelow what it needs to move a group: the name and message for the log, and the
  // project's functions to remove, add and look up a group. The callback reports the new parent.
  static constexpr NestedMove<CAdministrationGroup, CProject> kMove = {
      "SetParentAdministrationGroup", "parent AdministrationGroup not in project",
      &CProject::removeAdministrationGroup, &CProject::addAdministrationGroup, &CProject::getAdministrationGroup};
  return Guard("SetParentAdministrationGroup", [&] {
    return moveBelow(ParentAdministrationGroup, IsSet, kMove,
                     [&](CAdministrationGroup* parent) { Fire_OnParentAdministrationGroupChange(this, parent); });
  });
}

HRESULT CAdministrationGroup::get_ParentAdministrationGroup(IUnknown** pVal) { return handOutParent(pVal); }

namespace {
// Visits the group's own entities, then those of the groups below, depth
// first.
template <class Visit>
void ForEachEntityBelow(const CAdministrationEntityCollection* entities, const CAdministrationGroupCollection* children,
                        Visit&& visit) {
  // Either list may be null, and is then passed over as if empty.
  if (entities != nullptr)
    for (CAdministrationEntityImpl* item : entities->items())
      if (auto* entity = dynamic_cast<CAdministrationEntity*>(item)) visit(*entity);
  // visit is passed down as an lvalue, neither copied nor moved, so each level calls the same
  // object and results gather in one place.
  if (children != nullptr)
    for (CAdministrationGroupImpl* item : children->items())
      if (auto* child = dynamic_cast<CAdministrationGroup*>(item))
        ForEachEntityBelow(child->entities(), child->children(), visit);
}
}  // namespace

// Entities with 10 and 5 in this group and one with 2.5 in a child group give 17.5. Without
// entities the sum is 0.
double CAdministrationGroup::calcParam(int param) const {
  double sum = 0.0;
  ForEachEntityBelow(entities_.get(), children_.get(),
                     [&](const CAdministrationEntity& entity) { sum += entity.calcParam(param); });
  return sum;
}

// Each entity appends to the same list, so the channels stand in the order in which the entities
// are visited.
void CAdministrationGroup::collectChannelinfos(CChannelinfoCollection& list) const {
  ForEachEntityBelow(entities_.get(), children_.get(),
                     [&](const CAdministrationEntity& entity) { entity.collectChannelinfos(list); });
}

// The parameter hides the method of the same name, hence the call through this.
HRESULT CAdministrationGroup::Calc(LONG calcParam, VARIANT* newVal) {
  return Guard("Calc", [&] { return SetR8Result(newVal, this->calcParam(static_cast<int>(calcParam))); });
}

HRESULT CAdministrationGroup::get_Channelinfos(IZelChannelinfoCollection** pVal) {
  return Guard("get_Channelinfos",
               [&] { return HandOutChannelinfos(pVal, [&](CChannelinfoCollection& list) { collectChannelinfos(list); }); });
}

// Reads back what streamElement writes. Entities appear only as references, resolved by id in the
// project's list, so the entities must be read before the groups. Reading fires no event and marks
// nothing modified.
zel::CXmlHandler* CAdministrationGroup::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "ADMINISTRATIONENTITY"sv) {
    auto* project = dynamic_cast<CProject*>(this->project());
    CAdministrationEntityImpl* entity = project != nullptr && project->entities() != nullptr
                            ? project->entities()->withGlobalId(getAttribute("REFERENCE", event))
                            : nullptr;
    // An unknown reference costs only this one entry: it is logged, and reading goes on.
    if (entity == nullptr)
      LogLine(kLevelError, "startElement", "entity not found");
    else
      entities_->push_back(entity);
    return zel::gSwallowTagSet;
  }
  if (tag == "ADMINISTRATIONGROUP"sv) return readChild(event);
  return CAdministrationGroupImpl::startElement(event);
}

// The values and attributes come first, then the entities as bare references, since the project
// owns them, and last the child groups in full, which brings each of them back to this method. The
// first failed write ends the element with false.
bool CAdministrationGroup::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CAdministrationGroupImpl::streamElement(out, tag, depth) ||
        !attributes()->streamAdditionalAttributes(out, depth + 1))
      return false;
    for (CAdministrationEntityImpl* entity : entities_->items())
      if (!WriteReference(out, "ADMINISTRATIONENTITY", depth + 1, entity->get_GlobalId().get())) return false;
    return StreamItems(*children_.get(), out, "ADMINISTRATIONGROUP", depth + 1);
  });
}

// ------------------------------------------------------------ group lists
HRESULT CAdministrationGroupCollection::IsAdministrationEntityManaged(IZelAdministrationEntity* pVal,
                                                                    VARIANT* IsManaged) {
  if (HRESULT h = InitOut(IsManaged); FAILED(h)) return h;
  if (pVal == nullptr) return E_POINTER;
  // The answer is 0 before the search starts, so a list without a matching group needs no further
  // step.
  SetI4(IsManaged, 0);
  try {
    for (CAdministrationGroupImpl* item : items()) {
      auto* group = dynamic_cast<CAdministrationGroup*>(item);
      if (group == nullptr) continue;
      VARIANT managed;
      VariantInit(&managed);
      // The group's answer is passed on unchanged: 1 for an entity in its own list, 2 for one
      // further down. The first group with a hit ends the search, and a group whose call fails is
      // skipped.
      if (SUCCEEDED(group->ManagesAdministrationEntity(pVal, &managed)) && managed.vt == VT_I4 && managed.lVal > 0) {
        SetI4(IsManaged, managed.lVal);
        break;
      }
    }
  } catch (...) {
    LogLine(kLevelError, "IsAdministrationEntityManaged", "unexpected error");
    SetI4(IsManaged, 0);
  }
  return S_OK;
}

// Reads this list only, without going into child groups, and the first match wins. Without one,
// newVal stays null and the call still returns S_OK.
HRESULT CAdministrationGroupCollection::GetWithExternalId(BSTR GlobalId, IZelAdministrationGroup** newVal) {
  return Guard("GetWithExternalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(GlobalId);
    for (std::size_t i = 0; i < size(); ++i)
      if ((*this)[i]->get_ExternalId().get() == id) return itemAt(i, newVal);
    return S_OK;
  });
}

CAdministrationGroup* CAdministrationGroupCollection::deepWithGlobalId(std::string_view id) const {
  return DeepWithGlobalId<CAdministrationGroup>(this, id);
}

HRESULT CAdministrationGroupCollection::GetDeepWithGlobalId(BSTR GlobalId, IZelAdministrationGroup** newVal) {
  return Guard("GetDeepWithGlobalId", [&] { return HandOutFound(deepWithGlobalId(com::BstrToUtf8(GlobalId)), newVal); });
}

HRESULT CAdministrationGroupCollection::GetDeepWithExternalId(BSTR ExternalId, IZelAdministrationGroup** newVal) {
  return Guard("GetDeepWithExternalId", [&] {
    return HandOutFound(DeepWithExternalId<CAdministrationGroup>(this, com::BstrToUtf8(ExternalId)), newVal);
  });
}

}  // namespace quadrel
