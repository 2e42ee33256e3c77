/*
 * Implements the project object at the root of a COM object model. It owns the lists created in
 * FinalConstruct, adds and removes their items, and announces many of the changes through Fire_
 * events and the modified flag. Creation mostly runs through newChild or newParameter and deletion
 * through deleteChild or deleteParameter; the public methods add project links, attributes, events
 * and flags around them. Searches by id walk the model in the order ProjectTraversal gives, and
 * find stops at the first match. Attribute configurations kept here are copied onto buildings,
 * real estates, folders, spaces and storeys by syncParameterCollection. A list that does not exist
 * is tested for before use, so FinalConstruct has to succeed before the New methods can work.
 */
#include "CProject.h"

#include <fstream>

#include "corelet/CFileUtility.h"
#include "corelet/CRegexp.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlTreeBuilder.h"
#include "CSimulation.h"
#include "CSpace.h"

namespace quadrel {

// A cross-cast: CRootImpl need not derive from IZelProject, since the run-time type of the object
// decides. A null project or an object without the interface gives null.
IZelProject* ProjectInterface(CRootImpl* project) { return dynamic_cast<IZelProject*>(project); }

// S_OK does not promise a project: when project is null or lacks the interface, the call succeeds
// without storing a pointer, so callers must test *pVal as well as the result.
HRESULT HandOutProject(CRootImpl* project, IZelProject** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  IZelProject* itf = ProjectInterface(project);
  if (itf == nullptr) return S_OK;
  // The caller receives a reference of its own and has to release it.
  itf->AddRef();
  *pVal = itf;
  return S_OK;
}

namespace {

std::string Utf8(BSTR b) { return com::BstrToUtf8(b); }

// The GlobalId of an object given through its interface ("" and false when
// it cannot be read).
template <class Itf>
bool GlobalIdOf(Itf* item, std::string& id) {
  // The getter hands over a string that belongs to this function, so it is converted first and
  // freed afterwards. On failure id is left as the caller passed it; the callers here pass a
  // fresh, empty string.
  BSTR text = nullptr;
  if (FAILED(item->get_GlobalId(&text))) return false;
  id = com::BstrToUtf8(text);
  SysFreeString(text);
  return true;
}

// The two overloads let newChild name children of either base class, whose setters differ in name
// and argument type.
void NameChild(CRootImpl* child, std::string_view name) { child->set_Name(name); }
void NameChild(CBase* child, std::string_view name) { child->setName(std::string(name)); }

}  // namespace

// ------------------------------------------------------------ life cycle
HRESULT CProject::FinalConstruct() {
  // The initialiser list runs the Create calls from left to right before any result is looked at,
  // so a failure does not keep the later lists from being tried.
  const HRESULT results[] = {team_.Create(),         buildings_.Create(),        documents_.Create(),
                             phases_.Create(),       channelFolders_.Create(),   datasourceinfos_.Create(),
                             entities_.Create(),     realEstates_.Create(),      analysers_.Create(),
                             configParameters_.Create(), defaultParameters_.Create(), groups_.Create(),
                             attributeConfigs_.Create(), mpFolders_.Create()};
  // One failed list fails the whole project, and the caller sees E_OUTOFMEMORY whatever code
  // Create returned.
  for (HRESULT h : results)
    if (FAILED(h)) return E_OUTOFMEMORY;
  // Has to follow the check above, because configParameters_ is dereferenced. The pointer is the
  // same IZelProject view of this object that newParameter and deleteParameter pass as owner.
  configParameters_->set_Owner(static_cast<IZelProject*>(this));
  return S_OK;
}

// Releases the team and every list with its items, in the model's order.
void CProject::FinalRelease() {
  team_.reset();
  // Items go before the list that names them: once owned is reset there is no list left to find
  // their references through. A list that does not exist is passed over.
  auto release = [](auto& owned, auto releaseItems) {
    if (owned) releaseItems(*owned.get());
    owned.reset();
  };
  release(buildings_, [](auto& l) { ReleaseItems<CBuilding>(l); });
  release(documents_, [](auto& l) { ReleaseItems<CZelDocument>(l); });
  release(phases_, [](auto& l) { ReleaseItems<CProjectPhase>(l); });
  release(channelFolders_, [](auto& l) { ReleaseItems<CChannelFolder>(l); });
  release(datasourceinfos_, [](auto& l) { ReleaseItems<CDatasourceinfo>(l); });
  release(entities_, [](auto& l) { ReleaseItems<CAdministrationEntity>(l); });
  release(realEstates_, [](auto& l) { ReleaseItems<CRealEstate>(l); });
  release(analysers_, [](auto& l) { ReleaseItems<CAnalysersheetinfo>(l); });
  release(configParameters_, [](CParameterCollection& l) { l.releaseAll(); });
  release(defaultParameters_, [](CParameterCollection& l) { l.releaseAll(); });
  release(groups_, [](auto& l) { ReleaseItems<CAdministrationGroup>(l); });
  release(attributeConfigs_, [](CParameterCollection& l) { l.releaseAll(); });
  if (!mpFolders_) {
    LogLine(kLevelError, "~CProject", "Error accessing the metering point folder collection");
    return;
  }
  // takeAll supplies the folders for the loop, so the release works on its result and not on the
  // live list. The list holds implementation pointers, hence the cast to the concrete class before
  // Release can be called through the interface.
  for (CMeteringPointFolderImpl* item : mpFolders_->takeAll()) {
    if (auto* folder = dynamic_cast<CMeteringPointFolder*>(item))
      static_cast<IZelMeteringPointFolder*>(folder)->Release();
    else
      LogLine(kLevelError, "~CProject", "Error accessing a metering point folder object");
  }
  mpFolders_.reset();
}

// ------------------------------------------------------------ identity
HRESULT CProject::get_Version(BSTR* pVal) {
  return Guard("get_Version", [&] { return values::GetText(zel::CXmlString(version_), pVal); });
}

HRESULT CProject::put_Version(BSTR newVal) {
  return Guard("put_Version", [&] {
    version_ = Utf8(newVal);
    return S_OK;
  });
}

// Maps the id of a changed value to its event: 1 is the name and 2 the description. Other ids
// raise nothing here.
void CProject::fireValueEvent(int dispid) {
  if (dispid == 1) Fire_OnNameChange(this);
  if (dispid == 2) Fire_OnDescriptionChange(this);
}

// Goes through the public setter, so n follows the same rules as a value from outside: 0 clears
// the flag without an event, while 10 and 20 switch the notices and leave the flag alone.
void CProject::markModified(int n) {
  VARIANT mark;
  SetI4(&mark, n);
  put_IsModified(mark);
}

// ------------------------------------------------------------ modification flag
HRESULT CProject::get_IsModified(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetBool(pVal, isModified_);
  return S_OK;
}

// 10 suspends and 20 resumes the notices; any other value, while not
// suspended, sets the flag to (value != 0) and fires OnModified for a value
// other than 0.
HRESULT CProject::put_IsModified(VARIANT newVal) {
  return Guard("put_IsModified", [&]() -> HRESULT {
    LONG value = 0;
    if (HRESULT h = ArgToI4(newVal, value); FAILED(h)) return h;
    // When take answers false the value has been dealt with, as a switch or as a notice during
    // suspension, and the caller still gets S_OK with the flag unchanged.
    if (!marks_.take(value)) return S_OK;
    // There is no comparison with the old state. Putting 5 twice sets the flag twice and fires
    // OnModified twice; putting 0 afterwards clears it silently.
    isModified_ = value != 0;
    if (value != 0) Fire_OnModified(this);
    return S_OK;
  });
}

// True and One differ in the kind of VARIANT passed on, a boolean or the integer 1. Both go
// through put_IsModified, so a suspension also holds back the project's own changes.
void CProject::setModified(Mark mark) {
  if (mark == Mark::None) return;
  VARIANT value;
  if (mark == Mark::True)
    SetBool(&value, true);
  else
    SetI4(&value, 1);
  put_IsModified(value);
}

// ------------------------------------------------------------ children
HRESULT CProject::get_Buildings(IZelBuildingCollection** pVal) {
  // The out pointer is dealt with before the list is tested, so the E_POINTER for a missing list
  // comes after NullOut has done its work. The two getters below keep the same order.
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return buildings_ ? buildings_.HandOut(pVal) : E_POINTER;
}
HRESULT CProject::get_Documents(IZelDocumentCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return documents_ ? documents_.HandOut(pVal) : E_POINTER;
}
HRESULT CProject::get_ProjectPhases(IZelProjectPhaseCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return phases_ ? phases_.HandOut(pVal) : E_POINTER;
}

// The common form of New<Child>: create, one reference for the list, the
// name, the caller's interface (a failure gives the child up), append.
template <class ChildCom, class Itf, class List>
HRESULT CProject::newChild(List* list, BSTR name, Itf** pVal, ChildCom** made) {
  *made = nullptr;
  // The argument checks come before creation, so a bad out pointer or a missing list costs no
  // object.
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (list == nullptr) return E_POINTER;
  com::ComObject<ChildCom>* child = nullptr;
  // The reference that comes with the new object is the one meant for the list. The caller's
  // reference is separate and comes from HandOut.
  if (HRESULT h = CreateHeld(&child); FAILED(h)) return h;
  NameChild(child, Utf8(name));
  // Done before the append so that a failure leaves the list as it was. The child is then known to
  // nobody else, and giving back the list's reference is the whole clean-up.
  if (HRESULT h = HandOut(child, pVal); FAILED(h)) {
    com::detail::DefaultUnknown(static_cast<ChildCom*>(child))->Release();
    return h;
  }
  // No reference is added here because the list takes over the one from CreateHeld. made is set
  // last, so a caller that sees success can count on a child that is named, listed and handed out.
  list->push_back(child);
  *made = child;
  return S_OK;
}

// The common form of Delete<Child>: the first listed item with the
// argument's GlobalId is taken out, steps run, the event is fired, the flag
// set and the list's reference given back.
template <class ChildCom, class Itf, class List, class Steps, class Event>
HRESULT CProject::deleteChild(List* list, Itf* item, VARIANT* pVal, bool mustBeListed, Mark mark, Steps&& steps,
                              Event&& fire) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  if (item == nullptr) return E_POINTER;
  std::string id;
  // The match is by GlobalId and not by address, so the object that leaves the list is the listed
  // one, even if the argument is another object with the same id.
  if (!GlobalIdOf(item, id)) return E_INVALIDARG;
  // mustBeListed decides what an unknown item means. With true it is E_INVALIDARG; with false the
  // call succeeds, and when a list exists the answer is set to false.
  if (list == nullptr) return mustBeListed ? E_INVALIDARG : S_OK;
  auto* found = list->withGlobalId(id);
  if (found == nullptr) {
    if (mustBeListed) return E_INVALIDARG;
    SetBool(pVal, false);
    return S_OK;
  }
  auto* child = dynamic_cast<ChildCom*>(found);
  // Taking the item out does not release it. The list's reference keeps the child alive through
  // the steps, the event and the flag, while anything that walks the list meanwhile no longer
  // meets it.
  list->remove(found);
  if (child != nullptr) {
    steps(child);
    fire(child);
  }
  setModified(mark);
  // May destroy the child, so it comes after everything that uses it. New work on the child
  // belongs above this line.
  if (child != nullptr) com::detail::DefaultUnknown(child)->Release();
  SetBool(pVal, true);
  return S_OK;
}

HRESULT CProject::NewBuilding(BSTR Name, IZelBuilding** pVal) {
  return Guard("NewBuilding", [&]() -> HRESULT {
    CBuilding* b = nullptr;
    if (HRESULT h = newChild(buildings_.get(), Name, pVal, &b); FAILED(h)) return h;
    // The project link and the configured attributes are set before the event, so a handler
    // receives a building that is already complete in these respects.
    b->set_Project(this);
    // EachHolder makes the same cast to IZelBuilding, so the attribute list is given the same
    // owner pointer at creation and at a later sync.
    syncParameterCollection(static_cast<IZelBuilding*>(b), b->attributes(), "ZelBuilding");
    Fire_OnNewBuilding(this, b);
    return S_OK;
  });
}

// Deletes every datasource info of the building with that GlobalId, from
// the last to the first; false at the first failure.
bool CProject::deleteDatasourceinfos(const std::string& id) {
  if (!datasourceinfos_) {
    LogLine(kLevelError, "deleteDatasourceinfos", "error get_Datasourceinfos");
    return false;
  }
  // Counts down because a deletion shortens the list: with three infos the indexes are 2, 1, 0,
  // and removing entry 2 leaves 0 and 1 where they were. Testing before the decrement also ends
  // the loop properly for an unsigned index and for an empty list.
  for (std::size_t i = datasourceinfos_->size(); i-- > 0;) {
    auto* info = dynamic_cast<CDatasourceinfo*>(datasourceinfos_->at(i));
    // Infos without a building, such as those from NewVirtualDatasourceinfo, belong to no building
    // and are passed over.
    if (info == nullptr || info->building() == nullptr || info->building()->get_GlobalId().get() != id) continue;
    VARIANT deleted;
    // Uses the public method, so each info gets the full treatment: its channels leave the
    // folders, the event is fired and the modified flag is set.
    if (FAILED(DeleteDatasourceinfo(info, &deleted))) {
      LogLine(kLevelError, "deleteDatasourceinfos", "unable to delete datasourceinfo.");
      return false;
    }
  }
  return true;
}

HRESULT CProject::DeleteBuilding(IZelBuilding* Building, VARIANT* IsDeleted) {
  return Guard("DeleteBuilding", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    // These checks repeat those in deleteChild because the id is needed earlier, for the
    // datasource infos and later inside the steps.
    if (Building == nullptr) return E_POINTER;
    std::string id;
    if (!GlobalIdOf(Building, id)) return E_INVALIDARG;
    // The building's datasource infos go whether or not it is listed.
    deleteDatasourceinfos(id);
    // The steps run when the building is already off the list, so the loop over buildings_ meets
    // the others alone. Example for the chain: C is a copy of B and B a copy of A. Deleting B
    // makes C a copy of A; deleting A instead gives B the CopyOf of A, and if that is empty B
    // stops counting as a variant in NewDatasourceinfo.
    return deleteChild<CBuilding>(
        buildings_.get(), Building, IsDeleted, false, Mark::None,
        [&](CBuilding* gone) {
          // No entity keeps the building, its storeys or its spaces.
          if (entities_)
            for (CAdministrationEntityImpl* e : entities_->items())
              if (auto* entity = dynamic_cast<CAdministrationEntity*>(e)) entity->dropBuilding(gone);
          // Copy chains skip the deleted link.
          for (CBuildingImpl* other : buildings_->items())
            if (other->get_CopyOf().get() == id) other->set_CopyOf(gone->get_CopyOf().get());
          unlinkFromRealEstates(id);
        },
        [&](CBuilding* gone) { Fire_OnDeleteBuilding(this, gone); });
  });
}

HRESULT CProject::NewTeamMember(BSTR Name, IZelActor** pVal) {
  return Guard("NewTeamMember", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // The team creates its members itself, so newChild is not used. The error code comes back
    // through h, which is what the caller gets when no member was made.
    if (!team_) return E_POINTER;
    HRESULT h = S_OK;
    CActor* actor = team_->newMember(Utf8(Name), &h);
    if (actor == nullptr) return h;
    return HandOut(actor, pVal);
  });
}

HRESULT CProject::DeleteTeamMember(IZelActor* Actor, VARIANT* IsDeleted) {
  return Guard("DeleteTeamMember", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (Actor == nullptr) return E_POINTER;
    std::string id;
    if (!GlobalIdOf(Actor, id)) return E_INVALIDARG;
    // A member that is not found, or a project without a team, is an answer of false and not an
    // error.
    SetBool(IsDeleted, team_ && team_->deleteMember(id));
    return S_OK;
  });
}

HRESULT CProject::NewDocument(BSTR Name, IZelDocument** pVal) {
  return Guard("NewDocument", [&]() -> HRESULT {
    CZelDocument* d = nullptr;
    if (HRESULT h = newChild(documents_.get(), Name, pVal, &d); FAILED(h)) return h;
    d->set_Project(this);
    return S_OK;
  });
}

HRESULT CProject::DeleteDocument(IZelDocument* Document, VARIANT* IsDeleted) {
  return Guard("DeleteDocument", [&] {
    // Documents need no steps, event or flag. An unlisted document gives S_OK with false, because
    // mustBeListed is false.
    return deleteChild<CZelDocument>(documents_.get(), Document, IsDeleted, false, Mark::None, [](auto*) {},
                                     [](auto*) {});
  });
}

HRESULT CProject::NewProjectPhase(BSTR Name, IZelProjectPhase** pVal) {
  return Guard("NewProjectPhase", [&]() -> HRESULT {
    // Nothing reads p afterwards; its type tells the newChild template which class to create.
    CProjectPhase* p = nullptr;
    return newChild(phases_.get(), Name, pVal, &p);
  });
}

HRESULT CProject::DeleteProjectPhase(IZelProjectPhase* ProjectPhase, VARIANT* IsDeleted) {
  return Guard("DeleteProjectPhase", [&] {
    return deleteChild<CProjectPhase>(phases_.get(), ProjectPhase, IsDeleted, false, Mark::None, [](auto*) {},
                                      [](auto*) {});
  });
}

HRESULT CProject::NewDatasourceinfo(BSTR Name, IZelBuilding* Building, IZelDatasourceinfo** pVal) {
  return Guard("NewDatasourceinfo", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // Stays null when no building is given, which NewVirtualDatasourceinfo relies on. Otherwise
    // the owner is the project's own listed object with that id, not the pointer passed in.
    CBuilding* owner = nullptr;
    if (Building != nullptr && buildings_) {
      std::string id;
      if (GlobalIdOf(Building, id)) owner = dynamic_cast<CBuilding*>(buildings_->withGlobalId(id));
      // A building with a non-empty CopyOf is a variant of another one. The refusal comes before
      // newChild, so no info has been created or listed at that point.
      if (owner != nullptr && !owner->get_CopyOf().get().empty())
        return ReportFailure("NewDatasourceinfo", "operation not allowed for building variants!");
    }
    CDatasourceinfo* info = nullptr;
    if (HRESULT h = newChild(datasourceinfos_.get(), Name, pVal, &info); FAILED(h)) return h;
    info->set_Project(this);
    // Project and building are set before the event, so a handler can already ask the info where
    // it belongs.
    info->set_Building(owner);
    Fire_OnNewDatasourceinfo(this, info);
    setModified(Mark::True);
    return S_OK;
  });
}

HRESULT CProject::NewVirtualDatasourceinfo(BSTR Name, IZelDatasourceinfo** pVal) {
  // Virtual means without a building, so deleteDatasourceinfos does not pick the info up when a
  // building goes.
  return NewDatasourceinfo(Name, nullptr, pVal);
}

HRESULT CProject::NewMeteringPointDatasourceinfo(BSTR Name, BSTR MeteringPointID, IZelDatasourceinfo** pVal) {
  return Guard("NewMeteringPointDatasourceinfo", [&]() -> HRESULT {
    CDatasourceinfo* info = nullptr;
    if (HRESULT h = newChild(datasourceinfos_.get(), Name, pVal, &info); FAILED(h)) return h;
    info->set_Project(this);
    // The metering point is kept as id text alone; it is not looked up here. No building is set
    // either.
    info->m_ParentObjectID = Utf8(MeteringPointID);
    Fire_OnNewDatasourceinfo(this, info);
    setModified(Mark::True);
    return S_OK;
  });
}

HRESULT CProject::DeleteDatasourceinfo(IZelDatasourceinfo* Datasourceinfo, VARIANT* IsDeleted) {
  return Guard("DeleteDatasourceinfo", [&] {
    // Channel folders refer to channel infos without holding them: each
    // channel of the datasource leaves every folder.
    return deleteChild<CDatasourceinfo>(datasourceinfos_.get(), Datasourceinfo, IsDeleted, true, Mark::True,
                                        [&](CDatasourceinfo* gone) {
                                          // The info has left the project's list but is still
                                          // alive, so its channels can be read one last time to
                                          // clear them from the folders.
                                          if (gone->channelinfos())
                                            for (CChannelinfoImpl* c : gone->channelinfos()->items())
                                              removeChannelinfoFromFolders(c->get_GlobalId().get());
                                        },
                                        [&](CDatasourceinfo* gone) { Fire_OnDeleteDatasourceinfo(this, gone); });
  });
}

HRESULT CProject::NewAdministrationEntity(BSTR Name, IZelAdministrationEntity** pVal) {
  return Guard("NewAdministrationEntity", [&]() -> HRESULT {
    CAdministrationEntity* e = nullptr;
    if (HRESULT h = newChild(entities_.get(), Name, pVal, &e); FAILED(h)) return h;
    e->set_Project(this);
    Fire_OnNewAdministrationEntity(this, e);
    setModified(Mark::True);
    return S_OK;
  });
}

HRESULT CProject::DeleteAdministrationEntity(IZelAdministrationEntity* Entity, VARIANT* IsDeleted) {
  return Guard("DeleteAdministrationEntity", [&] {
    // References to the entity in channels and groups are dealt with before the event, so the
    // handler runs after that clean-up. An entity the project does not list is refused with
    // E_INVALIDARG.
    return deleteChild<CAdministrationEntity>(
        entities_.get(), Entity, IsDeleted, true, Mark::True,
        [&](CAdministrationEntity* gone) { removeAdministrationEntityEverywhere(gone->get_GlobalId().get()); },
        [&](CAdministrationEntity* gone) { Fire_OnDeleteAdministrationEntity(this, gone); });
  });
}

HRESULT CProject::NewRealEstate(BSTR Name, IZelRealEstate** pVal) {
  return Guard("NewRealEstate", [&]() -> HRESULT {
    Trace("NewRealEstate");
    CRealEstate* r = nullptr;
    if (HRESULT h = newChild(realEstates_.get(), Name, pVal, &r); FAILED(h)) return h;
    r->set_Project(this);
    // The kind text must match the one in kAttributeKinds and in the configurations' m_Object.
    // With another spelling no configuration would apply to new real estates.
    syncParameterCollection(static_cast<IZelRealEstate*>(r), r->attributes(), "ZelRealEstate");
    Fire_OnNewRealEstate(this, r);
    setModified(Mark::True);
    return S_OK;
  });
}

HRESULT CProject::DeleteRealEstate(IZelRealEstate* RealEstate, VARIANT* IsDeleted) {
  return Guard("DeleteRealEstate", [&] {
    return deleteChild<CRealEstate>(realEstates_.get(), RealEstate, IsDeleted, true, Mark::True, [](auto*) {},
                                    [&](CRealEstate* gone) { Fire_OnDeleteRealEstate(this, gone); });
  });
}

HRESULT CProject::NewAdministrationGroup(BSTR Name, IZelAdministrationGroup** pVal) {
  return Guard("NewAdministrationGroup", [&]() -> HRESULT {
    Trace("NewAdministrationGroup");
    CAdministrationGroup* g = nullptr;
    if (HRESULT h = newChild(groups_.get(), Name, pVal, &g); FAILED(h)) return h;
    g->set_Project(this);
    Fire_OnNewAdministrationGroup(this, g);
    setModified(Mark::True);
    return S_OK;
  });
}

HRESULT CProject::DeleteAdministrationGroup(IZelAdministrationGroup* Group, VARIANT* IsDeleted) {
  return Guard("DeleteAdministrationGroup", [&] {
    return deleteChild<CAdministrationGroup>(
        groups_.get(), Group, IsDeleted, true, Mark::True, [](auto*) {},
        [&](CAdministrationGroup* gone) { Fire_OnDeleteAdministrationGroup(this, gone); });
  });
}

HRESULT CProject::NewChannelFolder(BSTR Name, IZelChannelFolder** pVal) {
  return Guard("NewChannelFolder", [&]() -> HRESULT {
    CChannelFolder* f = nullptr;
    if (HRESULT h = newChild(channelFolders_.get(), Name, pVal, &f); FAILED(h)) return h;
    f->set_Project(this);
    syncParameterCollection(static_cast<IZelChannelFolder*>(f), f->attributes(), "ZelChannelFolder");
    Fire_OnNewChannelFolder(this, f);
    return S_OK;
  });
}

HRESULT CProject::DeleteChannelFolder(IZelChannelFolder* ChannelFolder, VARIANT* IsDeleted) {
  return Guard("DeleteChannelFolder", [&] {
    return deleteChild<CChannelFolder>(channelFolders_.get(), ChannelFolder, IsDeleted, true, Mark::None,
                                       [](auto*) {},
                                       [&](CChannelFolder* gone) { Fire_OnDeleteChannelFolder(this, gone); });
  });
}

HRESULT CProject::NewMeteringPointFolder(BSTR Name, IZelMeteringPointFolder** pVal) {
  return Guard("NewMeteringPointFolder", [&]() -> HRESULT {
    CMeteringPointFolder* f = nullptr;
    if (HRESULT h = newChild(mpFolders_.get(), Name, pVal, &f); FAILED(h)) return h;
    f->setParent(this);
    // No parent folder marks a top-level folder. Nested folders are reached through their parents,
    // as getMeteringPointFolder does.
    f->setParentFolder(nullptr);
    // Here the flag comes before the event.
    setModified(Mark::One);
    Fire_OnNewMeteringPointFolder(this, f);
    return S_OK;
  });
}

HRESULT CProject::DeleteMeteringPointFolder(IZelMeteringPointFolder* MPFolder, VARIANT* IsDeleted) {
  return Guard("DeleteMeteringPointFolder", [&] {
    return deleteChild<CMeteringPointFolder>(
        mpFolders_.get(), MPFolder, IsDeleted, true, Mark::None, [](auto*) {},
        [&](CMeteringPointFolder* gone) { Fire_OnDeleteMeteringPointFolder(this, gone); });
  });
}

HRESULT CProject::NewAnalysersheetinfo(BSTR Name, IZelAnalysersheetinfo** pVal) {
  return Guard("NewAnalysersheetinfo", [&]() -> HRESULT {
    CAnalysersheetinfo* a = nullptr;
    if (HRESULT h = newChild(analysers_.get(), Name, pVal, &a); FAILED(h)) return h;
    a->set_Project(this);
    setModified(Mark::True);
    return S_OK;
  });
}

HRESULT CProject::DeleteAnalysersheetinfo(IZelAnalysersheetinfo* Item, VARIANT* IsDeleted) {
  return Guard("DeleteAnalysersheetinfo", [&] {
    return deleteChild<CAnalysersheetinfo>(analysers_.get(), Item, IsDeleted, true, Mark::True, [](auto*) {},
                                           [](auto*) {});
  });
}

// ------------------------------------------------------------ parameter lists
HRESULT CProject::newParameter(CParameterCollection* list, BSTR name, IZelParameter** pVal, const char* object) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (list == nullptr) return E_POINTER;
  HRESULT h = S_OK;
  // The callback fills in what makes a parameter an attribute configuration: the object kind and a
  // non-zero flag, the two things configFor tests besides the name. Config and default parameters
  // pass a null object and are left unmarked.
  CParameter* p = list->newParameter(Utf8(name), static_cast<IZelProject*>(this), &h, [&](CParameter* made) {
    if (object == nullptr) return;
    made->set_Object(object);
    made->m_Flag = 2;
  });
  if (p == nullptr) return h;
  return HandOut(p, pVal);
}

HRESULT CProject::deleteParameter(const char* method, CParameterCollection* list, IZelParameter* item,
                                  VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  if (item == nullptr) return ReportFailure(method, "invalid pointer!");
  std::string id;
  // The order of the tests matters, since removeParameter may be called on an existing list with a
  // readable id alone. The three causes share one message.
  if (!GlobalIdOf(item, id) || list == nullptr || !list->removeParameter(id, static_cast<IZelProject*>(this)))
    return ReportFailure(method, "unknown pointer!");
  SetBool(pVal, true);
  return S_OK;
}

HRESULT CProject::NewConfigParameter(BSTR Name, IZelParameter** pVal) {
  return Guard("NewConfigParameter", [&] { return newParameter(configParameters_.get(), Name, pVal, nullptr); });
}
HRESULT CProject::DeleteConfigParameter(IZelParameter* Parameter, VARIANT* IsDeleted) {
  return Guard("DeleteConfigParameter", [&] {
    return deleteParameter("DeleteConfigParameter", configParameters_.get(), Parameter, IsDeleted);
  });
}
HRESULT CProject::NewDefaultParameter(BSTR Name, IZelParameter** pVal) {
  return Guard("NewDefaultParameter", [&] { return newParameter(defaultParameters_.get(), Name, pVal, nullptr); });
}
HRESULT CProject::DeleteDefaultParameter(IZelParameter* Parameter, VARIANT* IsDeleted) {
  return Guard("DeleteDefaultParameter", [&] {
    return deleteParameter("DeleteDefaultParameter", defaultParameters_.get(), Parameter, IsDeleted);
  });
}
HRESULT CProject::NewAdditionalAttributeConfig(BSTR Object, BSTR Name, IZelParameter** pVal) {
  return Guard("NewAdditionalAttributeConfig", [&] {
    // Kept in a local because newParameter receives a bare pointer into it, which must stay valid
    // for the whole call. That pointer is not null even for an empty text, so the parameter is
    // marked as a configuration in that case too.
    const std::string object = Utf8(Object);
    return newParameter(attributeConfigs_.get(), Name, pVal, object.c_str());
  });
}
HRESULT CProject::DeleteAdditionalAttributeConfig(IZelParameter* Parameter, VARIANT* IsDeleted) {
  return Guard("DeleteAdditionalAttributeConfig", [&] {
    return deleteParameter("DeleteAdditionalAttributeConfig", attributeConfigs_.get(), Parameter, IsDeleted);
  });
}

// ------------------------------------------------------------ operations for other classes
namespace {
template <class Com, class List>
Com* Get(List* list, std::string_view id) {
  return list ? dynamic_cast<Com*>(list->withGlobalId(id)) : nullptr;
}
// GlobalId is the key of a list: an item whose id is already present is refused with false, so
// later lookups by id stay unambiguous. No AddRef is made here.
template <class List, class Item>
bool AddUnique(List* list, Item* item) {
  if (list == nullptr || item == nullptr || list->withGlobalId(item->get_GlobalId().get()) != nullptr) return false;
  list->push_back(item);
  return true;
}
// Unlike deleteChild this runs no steps, fires no event, sets no flag and makes no Release. What
// happens to the item afterwards is up to the caller.
template <class List>
bool TakeOut(List* list, std::string_view id) {
  if (list == nullptr) return false;
  auto* item = list->withGlobalId(id);
  return item != nullptr && list->remove(item);
}
}  // namespace

CChannelFolder* CProject::getChannelFolder(std::string_view id) {
  return channelFolders_ ? channelFolders_->deepWithGlobalId(id) : nullptr;
}
bool CProject::addChannelFolder(CChannelFolder* folder) { return AddUnique(channelFolders_.get(), folder); }
bool CProject::removeChannelFolder(std::string_view id) { return TakeOut(channelFolders_.get(), id); }
bool CProject::removeChannelinfoFromFolders(std::string_view id) {
  // Walks a copy, so a folder list that changes during a removal does not upset the loop. The
  // first folder that answers false ends the work; a missing list counts as nothing to do.
  if (channelFolders_)
    for (CChannelFolderImpl* item : std::vector<CChannelFolderImpl*>(channelFolders_->items()))
      if (auto* folder = dynamic_cast<CChannelFolder*>(item); folder && !folder->removeChannelinfo(id, true))
        return false;
  return true;
}
CRealEstate* CProject::getRealEstate(std::string_view id) {
  return realEstates_ ? realEstates_->deepWithGlobalId(id) : nullptr;
}
CRealEstate* CProject::getRealEstateForBuilding(std::string_view buildingId) {
  return realEstates_ ? realEstates_->deepWithBuilding(buildingId) : nullptr;
}
bool CProject::addRealEstate(CRealEstate* estate) { return AddUnique(realEstates_.get(), estate); }
bool CProject::removeRealEstate(std::string_view id) { return TakeOut(realEstates_.get(), id); }
CAdministrationGroup* CProject::getAdministrationGroup(std::string_view id) {
  return groups_ ? groups_->deepWithGlobalId(id) : nullptr;
}
CAdministrationGroup* CProject::getGroupOfEntity(std::string_view entityId) {
  if (!groups_) return nullptr;
  for (CAdministrationGroupImpl* item : groups_->items()) {
    auto* group = dynamic_cast<CAdministrationGroup*>(item);
    if (group == nullptr) continue;
    // A group is tested before the groups below it, and its whole branch before the next top-level
    // group, so the first holder in that order is returned.
    if (group->holdsEntity(entityId)) return group;
    if (CAdministrationGroup* below = group->getGroupOfEntity(entityId)) return below;
  }
  return nullptr;
}
bool CProject::addAdministrationGroup(CAdministrationGroup* group) { return AddUnique(groups_.get(), group); }
// The entity leaves every channel that refers to it and the group that
// holds it.
bool CProject::removeAdministrationEntityEverywhere(std::string_view id) {
  // The two loops read the answers differently. A false from a datasource info is a failure and
  // ends the method before the groups are touched; a false from a group means it did not hold the
  // entity, so the search goes on until one did.
  if (datasourceinfos_)
    for (CDatasourceinfoImpl* d : datasourceinfos_->items())
      if (auto* info = dynamic_cast<CDatasourceinfo*>(d); info && !info->removeAdministrationEntity(id)) return false;
  if (groups_)
    for (CAdministrationGroupImpl* item : groups_->items())
      if (auto* group = dynamic_cast<CAdministrationGroup*>(item); group && group->removeAdministrationEntity(id))
        break;
  return true;
}
bool CProject::removeAdministrationGroup(std::string_view id) { return TakeOut(groups_.get(), id); }

namespace {

// Calls remove(product) on every entity whose list holds the product; false
// at the first that fails or answers false.
template <class Itf>
bool RemoveFromEntities(CAdministrationEntityCollection* entities, Itf* product,
                        HRESULT (CAdministrationEntity::*remove)(Itf*, VARIANT*)) {
  std::string id;
  // Nothing to remove counts as success, and so does a product whose id cannot be read.
  if (entities == nullptr || product == nullptr || !GlobalIdOf(product, id)) return true;
  // A remove event may change the list: walk a copy.
  const std::vector<CAdministrationEntityImpl*> all(entities->items().begin(), entities->items().end());
  for (CAdministrationEntityImpl* item : all) {
    // An earlier removal may have taken this entity off the list and released it. The address is
    // therefore looked up in the live list before the object behind it is used.
    if (entities->indexOf(item) < 0) continue;
    auto* entity = dynamic_cast<CAdministrationEntity*>(item);
    if (entity == nullptr || entity->products() == nullptr ||
        entity->products()->withGlobalId(id) == nullptr)
      continue;
    VARIANT removed;
    VariantInit(&removed);
    // Success needs both a good HRESULT and a boolean answer of true. VariantInit above gives the
    // type a defined value, so a callee that leaves the answer unset is recognised as a failure.
    if (FAILED((entity->*remove)(product, &removed)) || removed.vt != VT_BOOL || removed.boolVal == VARIANT_FALSE)
      return false;
  }
  return true;
}

}  // namespace

bool CProject::removeStoreyFromAdministrationEntities(IZelBuildingStorey* storey) {
  return RemoveFromEntities(entities_.get(), storey, &CAdministrationEntity::RemoveBuildingStorey);
}

bool CProject::removeSpaceFromAdministrationEntities(IZelSpace* space) {
  return RemoveFromEntities(entities_.get(), space, &CAdministrationEntity::RemoveSpace);
}

// The metering-point family writes "()" after the method name.
CMeteringPointFolder* CProject::getMeteringPointFolder(std::string_view id) {
  if (!mpFolders_) {
    SendLog(kLevelError, "CProject::getMeteringPointFolder() - No internal collection");
    return nullptr;
  }
  for (CMeteringPointFolderImpl* item : mpFolders_->items()) {
    auto* folder = dynamic_cast<CMeteringPointFolder*>(item);
    if (folder == nullptr) {
      SendLog(kLevelError, "CProject::getMeteringPointFolder() - Getting a mpf item from the collection failed");
      continue;
    }
    // Depth first: a folder is compared before its descendants, and its branch is finished before
    // the next top-level folder.
    if (folder->getGlobalId().get() == id) return folder;
    if (CMeteringPointFolder* below = folder->getChildFolder(id)) return below;
  }
  return nullptr;
}

// Applies the same rules as AddUnique, but spelled out so that each reason for refusal has its own
// log message.
bool CProject::addMeteringPointFolder(CMeteringPointFolder* folder) {
  if (folder == nullptr) {
    SendLog(kLevelError, "CProject::addMeteringPointFolder() - Argument NULL");
    return false;
  }
  if (!mpFolders_) {
    SendLog(kLevelError, "CProject::addMeteringPointFolder() - No internal collection");
    return false;
  }
  if (mpFolders_->withGlobalId(folder->getGlobalId().get()) != nullptr) {
    SendLog(kLevelError, "CProject::addMeteringPointFolder() - Try to add a mpf twice");
    return false;
  }
  mpFolders_->push_back(folder);
  return true;
}

bool CProject::removeMeteringPointFolder(std::string_view id) {
  if (!mpFolders_) {
    SendLog(kLevelError, "CProject::removeMeteringPointFolder() - No internal collection");
    return false;
  }
  // An id that is not in the project's own list gives false without a message.
  return TakeOut(mpFolders_.get(), id);
}

// ------------------------------------------------------------ attribute configurations
bool CProject::syncParameterCollection(IDispatch* owner, CParameterCollection* list, std::string_view kind) {
  // Without configurations or without a list nothing is changed and the answer is false. An
  // existing but empty configuration list is different: it removes the configured attributes from
  // the holder.
  if (list == nullptr || !attributeConfigs_) return false;
  const auto& configs = attributeConfigs_->items();
  // A configuration counts for an attribute when the name and the kind match and its flag is
  // non-zero. The flag value 2 is set by newParameter and in the loop below.
  auto configFor = [&](const std::string& name) -> CParameterImpl* {
    for (CParameterImpl* c : configs)
      if (c->get_Name().get() == name && c->m_Flag.get() != 0 && c->m_Object.get() == kind) return c;
    return nullptr;
  };
  // Removal of configured attributes without a configuration of this kind.
  std::vector<std::string> gone;
  // Ids are collected first and removed afterwards, because removing during the walk would change
  // the list being walked. Attributes with flag 0 do not come from a configuration and stay.
  // Example: with a configuration for Area alone, a holder with Area and Colour, both flag 2, and
  // Note with flag 0 loses Colour and keeps Note.
  for (CParameterImpl* a : list->items())
    if (a->m_Flag.get() != 0 && configFor(a->get_Name().get()) == nullptr) gone.push_back(a->get_GlobalId().get());
  for (const std::string& id : gone) list->removeParameter(id, owner);
  // Addition and refresh (Value only at creation).
  for (CParameterImpl* c : std::vector<CParameterImpl*>(configs.begin(), configs.end())) {
    if (c->m_Object.get() != kind) continue;
    CParameterImpl* found = nullptr;
    // An unflagged attribute of the same name is not taken for the configured one, so a configured
    // attribute is created beside it.
    for (CParameterImpl* a : list->items())
      if (a->get_Name().get() == c->get_Name().get() && a->m_Flag.get() != 0) {
        found = a;
        break;
      }
    if (found == nullptr) {
      HRESULT h = S_OK;
      // The value is copied at creation and not again, so a value entered on the holder later
      // survives the next sync. Kind and flag are set so that the next sync recognises the
      // attribute.
      found = list->newParameter(c->get_Name().get(), owner, &h, [&](CParameter* made) {
        made->set_Object(kind);
        made->m_Flag = 2;
        made->m_Value = c->m_Value.get();
      });
      if (found == nullptr) {
        LogLine(kLevelError, "syncParameterCollection", "error creating parameter");
        return false;
      }
    }
    // Reached for found and new attributes alike. Text, type and unit belong to the configuration,
    // so changes made to them on the holder are overwritten.
    found->m_Text = c->m_Text.get();
    found->m_Type = c->m_Type.get();
    found->m_Unit = c->m_Unit.get();
  }
  return true;
}

namespace {
// Every holder of the project's attribute configurations of one kind, with
// its attribute list.
using AttributeVisit = std::function<void(IDispatch* owner, CParameterCollection* list)>;

template <class Holder, class Interface, class Items>
void EachHolder(const Items& items, const AttributeVisit& visit) {
  // The copy keeps the loop valid if visit changes the list. The round brackets matter: they build
  // a vector of the items, where braces would build one holding the two iterators.
  for (auto* item : std::vector(items.begin(), items.end()))
    if (auto* holder = dynamic_cast<Holder*>(item)) visit(static_cast<Interface*>(holder), holder->attributes());
}

// Each building's storeys, or each building's spaces, through visit.
template <class Each>
void EachBuilding(CProject& p, const Each& each) {
  if (p.buildings())
    for (CBuildingImpl* b : std::vector<CBuildingImpl*>(p.buildings()->items()))
      if (auto* building = dynamic_cast<CBuilding*>(b)) each(*building);
}

// One kind of attribute holder and the way to reach its objects. walk is a plain function pointer,
// so the lambdas in the table cannot capture; what they need arrives through the project and
// visit.
struct AttributeKind {
  const char* kind;
  void (*walk)(CProject&, const AttributeVisit&);
};

// The texts are compared exactly with the Object argument, and the New methods for buildings, real
// estates and channel folders use the same spellings. The two nested kinds ignore visit, since
// their objects carry out the sync themselves.
const AttributeKind kAttributeKinds[] = {
    {"ZelBuilding",
     [](CProject& p, const AttributeVisit& visit) {
       if (p.buildings()) EachHolder<CBuilding, IZelBuilding>(p.buildings()->items(), visit);
     }},
    {"ZelRealEstate",
     [](CProject& p, const AttributeVisit&) {
       // Real estates nest: each syncs itself and its children.
       if (p.realEstates())
         for (CRealEstateImpl* r : std::vector<CRealEstateImpl*>(p.realEstates()->items()))
           if (auto* estate = dynamic_cast<CRealEstate*>(r)) estate->syncAdditionalAttributes();
     }},
    {"ZelChannelFolder",
     [](CProject& p, const AttributeVisit&) {
       // Folders nest: each syncs itself and its child folders.
       if (p.channelFolders())
         for (CChannelFolderImpl* f : std::vector<CChannelFolderImpl*>(p.channelFolders()->items()))
           if (auto* folder = dynamic_cast<CChannelFolder*>(f)) folder->syncAdditionalAttributes();
     }},
    {"ZelSpace",
     [](CProject& p, const AttributeVisit& visit) {
       EachBuilding(p, [&](CBuilding& building) {
         if (building.spaces()) EachHolder<CSpace, IZelSpace>(building.spaces()->items(), visit);
       });
     }},
    {"ZelBuildingStorey",
     [](CProject& p, const AttributeVisit& visit) {
       EachBuilding(p, [&](CBuilding& building) {
         EachHolder<CBuildingStorey, IZelBuildingStorey>(building.storeys().items(), visit);
       });
     }},
};
}  // namespace

HRESULT CProject::SyncAdditionalAttributeConfigs(BSTR Object, VARIANT* IsOk) {
  if (HRESULT h = InitOut(IsOk); FAILED(h)) return h;
  // False is the starting answer, so an unknown kind or an exception needs no further handling.
  // Once IsOk has been accepted the method returns S_OK, and the outcome has to be read from IsOk.
  SetBool(IsOk, false);
  try {
    const std::string kind = Utf8(Object);
    const AttributeKind* row = nullptr;
    for (const AttributeKind& k : kAttributeKinds)
      if (kind == k.kind) row = &k;
    if (row == nullptr) {
      LogLine(kLevelWarning, "SyncAdditionalAttributeConfigs", "unknown object: ", kind);
      return S_OK;
    }
    // kind is captured by reference, which holds because the walk finishes within this statement.
    row->walk(*this, [&](IDispatch* owner, CParameterCollection* list) { syncParameterCollection(owner, list, kind); });
    SetBool(IsOk, true);
  } catch (...) {
    LogLine(kLevelError, "SyncAdditionalAttributeConfigs", "unknown error");
  }
  return S_OK;
}

// ------------------------------------------------------------ lookups
namespace {
// A storey, then each of its spaces followed by the space's regions.
bool VisitStorey(CRootImpl* object, const TraversalVisit& visit) {
  // In these walks true means stop, the object has been found, and false means carry on. The
  // object is offered before the cast, so it can match even if it is not a CBuildingStorey.
  if (visit(*object, TraversalPart::Structure)) return true;
  auto* storey = dynamic_cast<CBuildingStorey*>(object);
  if (storey == nullptr || storey->spaces() == nullptr) return false;
  for (CSpaceImpl* s : storey->spaces()->items()) {
    if (visit(*s, TraversalPart::Structure)) return true;
    if (auto* space = dynamic_cast<CSpace*>(s); space && space->regions())
      for (CRegionImpl* r : space->regions()->items())
        if (visit(*r, TraversalPart::Structure)) return true;
  }
  return false;
}
}  // namespace

const std::vector<TraversalRow>& ProjectTraversal() {
  // Built at the first call and shared by later ones. The order of the rows is the search order,
  // so when two objects share an id the one from the earlier row is found. The part given to visit
  // can differ from the part of the row: channel infos are announced as Channelinfo inside the
  // Datasource row.
  static const std::vector<TraversalRow> rows = {
      {"project", TraversalPart::Structure,
       [](CProject& p, const TraversalVisit& visit) { return visit(p, TraversalPart::Structure); }},
      {"buildings with their storeys, spaces and regions", TraversalPart::Structure,
       [](CProject& p, const TraversalVisit& visit) {
         if (p.buildings())
           for (CBuildingImpl* b : p.buildings()->items()) {
             if (visit(*b, TraversalPart::Structure)) return true;
             if (auto* building = dynamic_cast<CBuilding*>(b))
               for (CRootImpl* s : building->storeys().items())
                 if (VisitStorey(s, visit)) return true;
           }
         return false;
       }},
      {"datasource infos with their channel infos", TraversalPart::Datasource,
       [](CProject& p, const TraversalVisit& visit) {
         if (p.datasourceinfos())
           for (CDatasourceinfoImpl* d : p.datasourceinfos()->items()) {
             if (visit(*d, TraversalPart::Datasource)) return true;
             if (auto* info = dynamic_cast<CDatasourceinfo*>(d); info && info->channelinfos())
               for (CRootImpl* c : info->channelinfos()->items())
                 if (visit(*c, TraversalPart::Channelinfo)) return true;
           }
         return false;
       }},
      {"channel folders", TraversalPart::ChannelFolder,
       [](CProject& p, const TraversalVisit& visit) {
         // Each folder, then its sub-folders depth first.
         std::function<bool(CChannelFolderImpl*)> walk = [&](CChannelFolderImpl* f) {
           // walk calls itself through the std::function it is stored in, since a lambda has no
           // name of its own. The capture by reference holds because walk is used within this call
           // alone.
           if (visit(*f, TraversalPart::ChannelFolder)) return true;
           auto* folder = dynamic_cast<CChannelFolder*>(f);
           if (folder != nullptr && folder->children() != nullptr)
             for (CChannelFolderImpl* child : folder->children()->items())
               if (walk(child)) return true;
           return false;
         };
         if (p.channelFolders())
           for (CChannelFolderImpl* f : p.channelFolders()->items())
             if (walk(f)) return true;
         return false;
       }},
  };
  return rows;
}

// Returns the first object for which matches answers true, or null. The pointer carries no added
// reference, so a caller that hands it out must add one, as lookup does.
CRootImpl* CProject::find(const std::function<bool(CRootImpl&, TraversalPart)>& matches) {
  CRootImpl* found = nullptr;
  for (const TraversalRow& row : ProjectTraversal())
    if (row.walk(*this, [&](CRootImpl& o, TraversalPart part) {
          if (!matches(o, part)) return false;
          found = &o;
          return true;
        }))
      break;
  return found;
}

namespace {
// Gives the identity interface of the object without adding a reference. An object that is not a
// COM object gives null.
IUnknown* UnknownOf(CRootImpl& object) {
  auto* root = dynamic_cast<com::ComObjectRoot*>(&object);
  return root ? root->GetControllingUnknown() : nullptr;
}
}  // namespace

// GetWithGlobalId: the whole traversal, without the building structure for
// vParam 1. GetWithExternalId: the structure and the datasource infos with
// their channel infos, or for vParam 1 the channel infos alone.
HRESULT CProject::lookup(const char* method, BSTR idText, VARIANT vParam, IUnknown** pVal, bool external) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  LONG param = 0;
  // A vParam that is not given counts as 0. One that is given but cannot be read as a number is an
  // error, not a default.
  if (IsGiven(vParam) && FAILED(ArgToI4(vParam, param)))
    return ReportFailure(method, "the VARIANT type of vParam is not supported!");
  const std::string id = Utf8(idText);
  CRootImpl* found = find([&](CRootImpl& o, TraversalPart part) {
    if (external) {
      // With param 1 a datasource info that has the wanted id is still passed over and a channel
      // info is compared. With other values, 0 or 2 for example, channel folders alone are left
      // out.
      if (param == 1 ? part != TraversalPart::Channelinfo : part == TraversalPart::ChannelFolder) return false;
      return o.get_ExternalId().get() == id;
    }
    // With param 1 the project, buildings, storeys, spaces and regions are skipped, while
    // datasource infos, channel infos and channel folders are still compared.
    if (param == 1 && part == TraversalPart::Structure) return false;
    return o.get_GlobalId().get() == id;
  });
  // Not finding the id is a normal result: S_OK without an object, and a log line. Callers must
  // test the pointer.
  if (found == nullptr) {
    if (external)
      LogLine(kLevelWarning, method, "id not found in project");
    else
      LogLine(kLevelInfo, method, "id not found in project: ", id);
    return S_OK;
  }
  IUnknown* unknown = UnknownOf(*found);
  if (unknown == nullptr) return S_OK;
  // find and UnknownOf add no reference, so the caller's is added here, just before the pointer is
  // handed over.
  unknown->AddRef();
  *pVal = unknown;
  return S_OK;
}

HRESULT CProject::GetWithGlobalId(BSTR GlobalId, VARIANT vParam, IUnknown** pVal) {
  return Guard("GetWithGlobalId", [&] {
    Trace("GetWithGlobalId");
    return lookup("GetWithGlobalId", GlobalId, vParam, pVal, false);
  });
}

HRESULT CProject::GetWithExternalId(BSTR ExternalId, VARIANT vParam, IUnknown** pVal) {
  return Guard("GetWithExternalId", [&] { return lookup("GetWithExternalId", ExternalId, vParam, pVal, true); });
}

// The simulations of every building's models, building by building.
HRESULT CProject::FindSimulation(BSTR GlobalId, IDispatch** pVal) {
  return Guard("FindSimulation", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const std::string id = Utf8(GlobalId);
    // Simulations are not part of ProjectTraversal, so the lookups by id above do not reach them.
    // The first match is handed out as IDispatch; no match gives S_OK.
    if (buildings())
      for (CBuildingImpl* b : buildings()->items())
        if (CSimulation* s = FindBuildingSimulation(b, id)) return HandOut(s, pVal);
    return S_OK;
  });
}

bool CProject::existWithExternalId(const std::string& id) {
  // An empty id would match an object whose ExternalId is empty, so it is refused before the
  // search.
  if (id.empty()) {
    LogLine(kLevelError, "existWithExternalId", "empty id given");
    return false;
  }
  // Considers the project itself and its buildings, storeys, spaces and regions. A datasource
  // info, channel info or channel folder with the same external id does not count.
  return find([&](CRootImpl& o, TraversalPart part) {
    return part == TraversalPart::Structure && o.get_ExternalId().get() == id;
  }) != nullptr;
}

}  // namespace quadrel
