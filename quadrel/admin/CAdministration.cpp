// Administration groups: the tree of groups of a project and the entities
// they hold.
#include "AdminChildren.h"
#include "CProject.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {

CAdministrationGroup::CAdministrationGroup() = default;
CAdministrationGroup::~CAdministrationGroup() = default;

HRESULT CAdministrationGroup::FinalConstruct() {
  if (HRESULT h = createAttributes(); FAILED(h)) return h;
  if (HRESULT h = children_.Create(); FAILED(h)) return h;
  return entities_.Create();
}

void CAdministrationGroup::FinalRelease() {
  if (entities_) entities_->clear();  // the project owns the entities
  entities_.reset();
  releaseAttributes();
  if (children_) ReleaseItems<CAdministrationGroup>(*children_.get());
  children_.reset();
}

void CAdministrationGroup::fireValueEvent(int dispid) {
  if (dispid == 1) Fire_OnNameChange(this);
  if (dispid == 2) Fire_OnDescriptionChange(this);
  if (dispid == 5) Fire_OnExternalIdChange(this);
}

void CAdministrationGroup::markModified(int) { MarkProjectModified(ProjectInterface(project())); }

HRESULT CAdministrationGroup::get_Icon(VARIANT* pVal) {
  return Guard("get_Icon", [&] { return values::GetVariant<values::I4>(m_Icon, pVal); });
}

HRESULT CAdministrationGroup::put_Icon(VARIANT newVal) {
  return Guard("put_Icon", [&]() -> HRESULT {
    LONG icon = 0;
    VARIANT converted;
    VariantInit(&converted);
    if (HRESULT h = VariantChangeType(&converted, &newVal, 0, VT_I4); FAILED(h)) return h;
    icon = converted.lVal;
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

template <class Match>
CAdministrationGroup* CAdministrationGroup::findBelow(Match&& match) const {
  if (!children_) return nullptr;
  for (CAdministrationGroupImpl* item : children_->items()) {
    auto* child = dynamic_cast<CAdministrationGroup*>(item);
    if (child == nullptr) continue;
    if (match(*child)) return child;
    if (CAdministrationGroup* found = child->findBelow(match)) return found;
  }
  return nullptr;
}

CAdministrationGroup* CAdministrationGroup::getGroupOfEntity(std::string_view id) const {
  return findBelow([&](const CAdministrationGroup& g) { return g.holdsEntity(id); });
}
CAdministrationGroup* CAdministrationGroup::getDeepWithGlobalId(std::string_view id) const {
  return findBelow([&](const CAdministrationGroup& g) { return g.get_GlobalId().get() == id; });
}
CAdministrationGroup* CAdministrationGroup::getDeepWithExternalId(std::string_view id) const {
  return findBelow([&](const CAdministrationGroup& g) { return g.get_ExternalId().get() == id; });
}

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
      VARIANT removed;
      VariantInit(&removed);
      holder->RemoveAdministrationEntity(pVal, &removed);
    }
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
    SetBool(Successful, removeAdministrationEntity(IdOf(pVal)));
    return S_OK;
  });
}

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
  if (HRESULT h = HandOutProject(project(), pVal); FAILED(h)) return h;
  return project() != nullptr ? S_OK : E_POINTER;
}

HRESULT CAdministrationGroup::ManagesAdministrationEntity(IZelAdministrationEntity* pVal, VARIANT* IsManaged) {
  return Guard("ManagesAdministrationEntity", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsManaged); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    const std::string id = IdOf(pVal);
    SetI4(IsManaged, holdsEntity(id) ? 1 : getGroupOfEntity(id) != nullptr ? 2 : 0);
    return S_OK;
  });
}

HRESULT CAdministrationGroup::get_AdministrationGroups(IZelAdministrationGroupCollection** pVal) {
  return Guard("get_AdministrationGroups", [&] { return children_.HandOut(pVal); });
}

HRESULT CAdministrationGroup::NewAdministrationGroup(BSTR Name, IZelAdministrationGroup** newVal) {
  return Guard("NewAdministrationGroup", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    if (!children_) return Unexpected("NewAdministrationGroup");
    com::ComObject<CAdministrationGroup>* child = nullptr;
    if (HRESULT h = CreateHeld(&child); FAILED(h)) return h;
    child->set_Name(com::BstrToUtf8(Name));
    if (HRESULT h = HandOut(child, newVal); FAILED(h)) {
      UnknownOf(child)->Release();
      return h;
    }
    children_->push_back(child);
    child->set_Project(project());
    child->setParentGroup(this);
    Fire_OnNewAdministrationGroup(this, child);
    markModified(1);
    return S_OK;
  });
}

HRESULT CAdministrationGroup::DeleteAdministrationGroup(IZelAdministrationGroup* AdministrationGroup,
                                                        VARIANT* IsDeleted) {
  return Guard("DeleteAdministrationGroup", [&]() -> HRESULT {
    if (AdministrationGroup == nullptr) return E_POINTER;
    auto* child = children_ ? dynamic_cast<CAdministrationGroup*>(children_->withGlobalId(IdOf(AdministrationGroup)))
                            : nullptr;
    if (child == nullptr) return E_INVALIDARG;
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    children_->remove(child);
    child->setParentGroup(nullptr);
    Fire_OnDeleteAdministrationGroup(this, child);
    markModified(1);
    UnknownOf(child)->Release();
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

bool CAdministrationGroup::removeAdministrationGroup(std::string_view id) {
  auto* child = children_ ? dynamic_cast<CAdministrationGroup*>(children_->withGlobalId(id)) : nullptr;
  if (child == nullptr) return false;
  children_->remove(child);
  child->setParentGroup(nullptr);
  return true;
}

HRESULT CAdministrationGroup::SetParentAdministrationGroup(IZelAdministrationGroup* ParentAdministrationGroup,
                                                           VARIANT* IsSet) {
  return Guard("SetParentAdministrationGroup", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsSet); FAILED(h)) return h;
    SetBool(IsSet, false);
    auto* project = dynamic_cast<CProject*>(this->project());
    if (project == nullptr) return S_OK;  // a group without project is in no tree
    const std::string myId = get_GlobalId().get();
    // The reference that holds the group moves with it.
    auto detach = [&] {
      if (CAdministrationGroup* old = parentGroup()) {
        if (!old->removeAdministrationGroup(myId)) UnknownOf(this)->AddRef();
      } else if (!project->removeAdministrationGroup(myId)) {
        UnknownOf(this)->AddRef();
      }
    };
    if (ParentAdministrationGroup == nullptr) {
      if (parentGroup() != nullptr) {
        detach();
        if (!project->addAdministrationGroup(this)) UnknownOf(this)->Release();
      }
      setParentGroup(nullptr);
      Fire_OnParentAdministrationGroupChange(this, nullptr);
      SetBool(IsSet, true);
      return S_OK;
    }
    const std::string id = IdOf(ParentAdministrationGroup);
    // Under itself or below itself the group would be its own ancestor.
    if (id == myId || getDeepWithGlobalId(id) != nullptr) {
      LogLine(kLevelWarning, "SetParentAdministrationGroup", "moving to child not allowed");
      return S_OK;
    }
    CAdministrationGroup* parent = project->getAdministrationGroup(id);
    if (parent == nullptr || !parent->children_) {
      LogLine(kLevelWarning, "SetParentAdministrationGroup", "parent AdministrationGroup not in project");
      return S_OK;
    }
    detach();
    parent->children_->push_back(this);
    setParentGroup(parent);
    Fire_OnParentAdministrationGroupChange(this, parent);
    SetBool(IsSet, true);
    return S_OK;
  });
}

HRESULT CAdministrationGroup::get_ParentAdministrationGroup(IUnknown** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (CAdministrationGroup* parent = parentGroup()) {
    *pVal = UnknownOf(parent);
    (*pVal)->AddRef();
    return S_OK;
  }
  IZelProject* project = ProjectInterface(this->project());
  if (project == nullptr) return S_OK;
  return project->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

namespace {
// Visits the group's own entities, then those of the groups below, depth
// first.
template <class Visit>
void ForEachEntityBelow(const CAdministrationEntityCollection* entities, const CAdministrationGroupCollection* children,
                        Visit&& visit) {
  if (entities != nullptr)
    for (CAdministrationEntityImpl* item : entities->items())
      if (auto* entity = dynamic_cast<CAdministrationEntity*>(item)) visit(*entity);
  if (children != nullptr)
    for (CAdministrationGroupImpl* item : children->items())
      if (auto* child = dynamic_cast<CAdministrationGroup*>(item))
        ForEachEntityBelow(child->entities(), child->children(), visit);
}
}  // namespace

double CAdministrationGroup::calcParam(int param) const {
  double sum = 0.0;
  ForEachEntityBelow(entities_.get(), children_.get(),
                     [&](const CAdministrationEntity& entity) { sum += entity.calcParam(param); });
  return sum;
}

void CAdministrationGroup::collectChannelinfos(CChannelinfoCollection& list) const {
  ForEachEntityBelow(entities_.get(), children_.get(),
                     [&](const CAdministrationEntity& entity) { entity.collectChannelinfos(list); });
}

HRESULT CAdministrationGroup::Calc(LONG calcParam, VARIANT* newVal) {
  return Guard("Calc", [&] { return SetR8Result(newVal, this->calcParam(static_cast<int>(calcParam))); });
}

HRESULT CAdministrationGroup::get_Channelinfos(IZelChannelinfoCollection** pVal) {
  return Guard("get_Channelinfos",
               [&] { return HandOutChannelinfos(pVal, [&](CChannelinfoCollection& list) { collectChannelinfos(list); }); });
}

CAdministrationGroup* CAdministrationGroup::parentGroup() const {
  return dynamic_cast<CAdministrationGroup*>(parent_.get());
}
void CAdministrationGroup::setParentGroup(CAdministrationGroup* parent) { parent_.set(parent); }

zel::CXmlHandler* CAdministrationGroup::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "ADMINISTRATIONENTITY") {
    auto* project = dynamic_cast<CProject*>(this->project());
    CAdministrationEntityImpl* entity = project != nullptr && project->entities() != nullptr
                            ? project->entities()->withGlobalId(getAttribute("REFERENCE", event))
                            : nullptr;
    if (entity == nullptr)
      LogLine(kLevelError, "startElement", "entity not found");
    else
      entities_->push_back(entity);
    return zel::gSwallowTagSet;
  }
  if (tag == "ADMINISTRATIONGROUP") {
    if (!children_) return &zel::gNullHandler;
    zel::CXmlHandler* h = ReadNewChild<CAdministrationGroup>(nullptr, event, *children_.get());
    if (auto* child = dynamic_cast<CAdministrationGroup*>(h)) {
      child->set_Project(project());
      child->setParentGroup(this);
    }
    return h;
  }
  return CAdministrationGroupImpl::startElement(event);
}

bool CAdministrationGroup::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CAdministrationGroupImpl::streamElement(out, tag, depth) ||
        !attributes()->streamAdditionalAttributes(out, depth + 1))
      return false;
    for (CAdministrationEntityImpl* entity : entities_->items()) {
      std::string line(static_cast<std::size_t>(depth + 1), '\t');
      line.append("<ADMINISTRATIONENTITY REFERENCE=\"");
      zel::CXmlText::appendEscaped(line, entity->get_GlobalId().get(), true);
      line.append("\"></ADMINISTRATIONENTITY>\n");
      out << line;
      if (!out) return false;
    }
    return StreamItems(*children_.get(), out, "ADMINISTRATIONGROUP", depth + 1);
  });
}

// ------------------------------------------------------------ group lists
HRESULT CAdministrationGroupCollection::IsAdministrationEntityManaged(IZelAdministrationEntity* pVal,
                                                                    VARIANT* IsManaged) {
  if (HRESULT h = InitOut(IsManaged); FAILED(h)) return h;
  if (pVal == nullptr) return E_POINTER;
  SetI4(IsManaged, 0);
  try {
    for (CAdministrationGroupImpl* item : items()) {
      auto* group = dynamic_cast<CAdministrationGroup*>(item);
      if (group == nullptr) continue;
      VARIANT managed;
      VariantInit(&managed);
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
  for (CAdministrationGroupImpl* item : items()) {
    auto* group = dynamic_cast<CAdministrationGroup*>(item);
    if (group == nullptr) continue;
    if (group->get_GlobalId().get() == id) return group;
    if (CAdministrationGroup* below = group->getDeepWithGlobalId(id)) return below;
  }
  return nullptr;
}

HRESULT CAdministrationGroupCollection::GetDeepWithGlobalId(BSTR GlobalId, IZelAdministrationGroup** newVal) {
  return Guard("GetDeepWithGlobalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    CAdministrationGroup* found = deepWithGlobalId(com::BstrToUtf8(GlobalId));
    return found != nullptr ? HandOut(found, newVal) : S_OK;
  });
}

HRESULT CAdministrationGroupCollection::GetDeepWithExternalId(BSTR ExternalId, IZelAdministrationGroup** newVal) {
  return Guard("GetDeepWithExternalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(ExternalId);
    for (CAdministrationGroupImpl* item : items()) {
      auto* group = dynamic_cast<CAdministrationGroup*>(item);
      if (group == nullptr) continue;
      CAdministrationGroup* found = group->get_ExternalId().get() == id ? group : group->getDeepWithExternalId(id);
      if (found != nullptr) return HandOut(found, newVal);
    }
    return S_OK;
  });
}

}  // namespace quadrel
