// Administration entities and the project's list of them.
#include "CAdministrationEntity.h"

#include <vector>

#include "AdminChildren.h"
#include "CBuilding.h"
#include "CBuildingStorey.h"
#include "CProject.h"
#include "CSpace.h"
#include "com/ComPtr.h"
#include "corelet/CXmlNullHandler.h"

namespace quadrel {

namespace {

// The kind of a managed product, and the tag and events that go with it
// (Any: a search for an object of every kind).
enum class Kind { Building, Storey, Space, Other, Any };
// A null pointer fails all three casts and so counts as Other.
Kind KindOf(CRootImpl* product) {
  if (dynamic_cast<CBuilding*>(product) != nullptr) return Kind::Building;
  if (dynamic_cast<CBuildingStorey*>(product) != nullptr) return Kind::Storey;
  if (dynamic_cast<CSpace*>(product) != nullptr) return Kind::Space;
  return Kind::Other;
}
// Other and Any have no tag and give nullptr, so a caller must test the result or pass only the
// three named kinds.
const char* TagOf(Kind kind) {
  switch (kind) {
    case Kind::Building: return "BUILDING";
    case Kind::Storey: return "BUILDINGSTOREY";
    case Kind::Space: return "SPACE";
    default: return nullptr;
  }
}

// The GlobalId of a model object, "" for null.
const std::string& RootId(CRootImpl* object) {
  // Static, because the function returns a reference and the empty id must outlive the call.
  static const std::string kNone;
  return object != nullptr ? object->get_GlobalId().get() : kNone;
}

// The object with that GlobalId in the building: the building itself, one
// of its storeys or one of its spaces (of that kind only, unless Any).
CRootImpl* PartOfBuilding(CRootImpl* object, std::string_view id, Kind kind = Kind::Any) {
  // Null or an object that isn't a building has no parts, so callers can pass the result of a
  // failed cast.
  auto* building = dynamic_cast<CBuilding*>(object);
  if (building == nullptr) return nullptr;
  auto wanted = [&](Kind k) { return kind == Kind::Any || kind == k; };
  // The order is building, storeys, spaces, and the first equal id wins. A kind other than Any
  // leaves out the other lists, so a storey can't be found when a space is asked for.
  if (wanted(Kind::Building) && building->get_GlobalId().get() == id) return building;
  if (wanted(Kind::Storey))
    for (CRootImpl* storey : building->storeys().items())
      if (storey->get_GlobalId().get() == id) return storey;
  if (CSpaceCollection* spaces = building->spaces(); spaces != nullptr && wanted(Kind::Space))
    for (CSpaceImpl* space : spaces->items())
      if (space->get_GlobalId().get() == id) return space;
  return nullptr;
}

// Where a product of kind k with that GlobalId stands among the project's
// buildings: the object and its building, or nulls.
struct Found {
  CRootImpl* product = nullptr;
  CBuilding* building = nullptr;
};
Found FindInProject(CRootImpl* project, Kind kind, std::string_view id) {
  auto* p = dynamic_cast<CProject*>(project);
  if (p == nullptr || p->buildings() == nullptr) return {};
  for (CBuildingImpl* b : p->buildings()->items()) {
    auto* building = dynamic_cast<CBuilding*>(b);
    // The building is returned with the product because addProduct must look at the building even
    // when the product is one of its storeys or spaces.
    if (CRootImpl* product = PartOfBuilding(building, id, kind)) return {product, building};
  }
  return {};
}

template <class Itf>
constexpr Kind KindOfInterface() {
  // Whatever is neither a building nor a storey counts as a space, so a further interface would
  // need a branch of its own.
  if constexpr (std::is_same_v<Itf, IZelBuilding>) return Kind::Building;
  else if constexpr (std::is_same_v<Itf, IZelBuildingStorey>) return Kind::Storey;
  else return Kind::Space;
}

// The GlobalId of what a getter of the object answers ("" for none); a
// failing getter returns its code.
template <class Itf, class Out>
HRESULT IdThrough(Itf* object, HRESULT (Itf::*get)(Out**), std::string& id) {
  // The smart pointer releases the object on return; only its id, already copied into the string,
  // is kept.
  com::ComPtr<Out> out;
  if (HRESULT h = (object->*get)(&out); FAILED(h)) return h;
  id = IdOf(out.get());
  return S_OK;
}

// The GlobalId of the argument and those of its containers, through the
// interface's Building and BuildingStorey.
template <class Itf>
HRESULT IdsOf(Itf* object, std::string& id, ProductContainers& containers) {
  // The constexpr tests leave out getters that an interface lacks. A building asks for no
  // container, a storey for its building, and a space for its building and its storey.
  id = IdOf(object);
  if constexpr (!std::is_same_v<Itf, IZelBuilding>)
    if (HRESULT h = IdThrough(object, &Itf::get_Building, containers.building); FAILED(h)) return h;
  if constexpr (std::is_same_v<Itf, IZelSpace>)
    if (HRESULT h = IdThrough(object, &Itf::get_BuildingStorey, containers.storey); FAILED(h)) return h;
  return S_OK;
}

// The product's own quantity numbered param.
double QuantityOf(CRootImpl* product, int param) {
  // A product of another kind, or null, yields 0.0 and so adds nothing to a sum.
  if (auto* building = dynamic_cast<CBuilding*>(product)) return building->calcParam(param);
  if (auto* storey = dynamic_cast<CBuildingStorey*>(product)) return storey->calcParam(param);
  if (auto* space = dynamic_cast<CSpace*>(product)) return space->calcParam(param);
  return 0.0;
}

// Buildings and spaces ask the project's list which entity manages them.
const bool kManagerHooks = [] {
  // Nothing contains a building, so the containers are empty and only a direct entry in the entity
  // counts.
  CBuilding::s_managesBuilding = [](CRootImpl* entity, CRootImpl* building) {
    auto* e = dynamic_cast<CAdministrationEntity*>(entity);
    return e != nullptr && e->manages(RootId(building), {}) != 0;
  };
  // Here the containers matter: a space also counts as managed when the entity lists its storey or
  // its building.
  s_managesSpace = [](CRootImpl* entity, CRootImpl* product) {
    auto* e = dynamic_cast<CAdministrationEntity*>(entity);
    return e != nullptr && product != nullptr && e->manages(RootId(product), ContainersOf(product)) != 0;
  };
  return true;
}();

}  // namespace

// The model-side counterpart of IdsOf, which asks the COM interfaces. The storey's id comes first
// and the building's second, so a storey leaves the first one empty. A building, or null, has no
// containers.
ProductContainers ContainersOf(CRootImpl* product) {
  if (auto* space = dynamic_cast<CSpace*>(product)) return {RootId(space->get_Storey()), RootId(space->get_Owner())};
  if (auto* storey = dynamic_cast<CBuildingStorey*>(product)) return {{}, RootId(storey->get_Owner())};
  return {};
}

// ------------------------------------------------------------ entity
HRESULT CAdministrationEntity::FinalConstruct() {
  (void)kManagerHooks;
  // The steps run in this order and the first failure ends them, so the later members can still be
  // null; that is why several methods test products_ and team_ before use.
  if (HRESULT h = createAttributes(); FAILED(h)) return h;
  if (HRESULT h = products_.Create(); FAILED(h)) return h;
  if (HRESULT h = team_.Create(); FAILED(h)) return h;
  return correction_.Create();
}

void CAdministrationEntity::FinalRelease() {
  if (products_) products_->clear();  // the buildings own the products
  products_.reset();
  team_.reset();
  correction_.reset();
  releaseAttributes();
}

// Only the name, the description and the external id have an event; other numbers pass without
// one.
void CAdministrationEntity::fireValueEvent(int dispid) {
  if (dispid == 1) Fire_OnNameChange(this);
  if (dispid == 2) Fire_OnDescriptionChange(this);
  if (dispid == 11) Fire_OnExternalIdChange(this);
}

// The argument is ignored, as in the group: a change marks the project as a whole.
void CAdministrationEntity::markModified(int) { MarkProjectModified(ProjectInterface(project())); }

HRESULT CAdministrationEntity::get_Project(IZelProject** pVal) {
  // Called before the test, so a bad pVal is reported with its own code; without a project the
  // result is E_POINTER.
  if (HRESULT h = HandOutProject(project(), pVal); FAILED(h)) return h;
  return project() != nullptr ? S_OK : E_POINTER;
}

// The dynamic type chooses the event, so callers need only the common base pointer.
void CAdministrationEntity::fireAdd(CRootImpl* product) {
  if (auto* b = dynamic_cast<CBuilding*>(product)) Fire_OnAddBuilding(this, b);
  if (auto* t = dynamic_cast<CBuildingStorey*>(product)) Fire_OnAddBuildingStorey(this, t);
  if (auto* s = dynamic_cast<CSpace*>(product)) Fire_OnAddSpace(this, s);
}

void CAdministrationEntity::fireRemove(CRootImpl* product) {
  if (auto* b = dynamic_cast<CBuilding*>(product)) Fire_OnRemoveBuilding(this, b);
  if (auto* t = dynamic_cast<CBuildingStorey*>(product)) Fire_OnRemoveBuildingStorey(this, t);
  if (auto* s = dynamic_cast<CSpace*>(product)) Fire_OnRemoveSpace(this, s);
}

// Adds a product to this entity. The answer starts as false, and each refusal returns S_OK with
// it: no project, a product unknown to the project, one that is already managed, or one in a
// building variant. Only a null argument or a bad Successful gives an error code.
template <class Itf>
HRESULT CAdministrationEntity::addProduct(const char* method, Itf* pVal, VARIANT* Successful) {
  return Guard(method, [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    SetBool(Successful, false);
    auto* project = dynamic_cast<CProject*>(this->project());
    if (project == nullptr || project->entities() == nullptr) return S_OK;  // no project: nothing to add to
    // The argument serves only for its id and kind. What is stored is the project's own object, so
    // an object from elsewhere whose id the project doesn't know is refused.
    const Found found = FindInProject(project, KindOfInterface<Itf>(), IdOf(pVal));
    // Asks all entities of the project, this one included. If some entity already lists a
    // building, a storey or space in it is refused too, since its containers are part of the
    // question.
    if (found.product == nullptr ||
        project->entities()->managed(RootId(found.product), ContainersOf(found.product), nullptr) != 0)
      return S_OK;
    // A building with a CopyOf value is a variant; neither it nor its storeys and spaces can be
    // added.
    if (!found.building->get_CopyOf().get().empty()) {
      LogLine(kLevelError, method, "operation not allowed for building variants!");
      return S_OK;
    }
    products_->push_back(dynamic_cast<CProductImpl*>(found.product));
    fireAdd(found.product);
    markModified(1);
    SetBool(Successful, true);
    return S_OK;
  });
}

// The interface type of pVal fixes the kind that addProduct searches for, so a storey's id is
// compared with storeys only. The next two methods work the same way.
HRESULT CAdministrationEntity::AddBuilding(IZelBuilding* pVal, VARIANT* Successful) {
  return addProduct("AddBuilding", pVal, Successful);
}
HRESULT CAdministrationEntity::AddBuildingStorey(IZelBuildingStorey* pVal, VARIANT* Successful) {
  return addProduct("AddBuildingStorey", pVal, Successful);
}
HRESULT CAdministrationEntity::AddSpace(IZelSpace* pVal, VARIANT* Successful) {
  return addProduct("AddSpace", pVal, Successful);
}

template <class Itf>
HRESULT CAdministrationEntity::removeProduct(Itf* pVal, VARIANT* Successful) {
  if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
  if (pVal == nullptr) return E_POINTER;
  // Only a direct entry can be removed. A space that is managed merely through its building isn't
  // in the list, and the answer is false.
  CProductImpl* product = products_->withGlobalId(IdOf(pVal));
  SetBool(Successful, product != nullptr);
  if (product == nullptr) return S_OK;
  // The product leaves the list before the event fires, so a listener that asks this entity no
  // longer finds it. The product itself lives on in its building.
  products_->remove(product);
  fireRemove(product);
  markModified(1);
  return S_OK;
}

HRESULT CAdministrationEntity::RemoveBuilding(IZelBuilding* pVal, VARIANT* Successful) {
  return Guard("RemoveBuilding", [&] { return removeProduct(pVal, Successful); });
}
HRESULT CAdministrationEntity::RemoveBuildingStorey(IZelBuildingStorey* pVal, VARIANT* Successful) {
  return Guard("RemoveBuildingStorey", [&] { return removeProduct(pVal, Successful); });
}
HRESULT CAdministrationEntity::RemoveSpace(IZelSpace* pVal, VARIANT* Successful) {
  return Guard("RemoveSpace", [&] { return removeProduct(pVal, Successful); });
}

// The quiet form, by id: it fires no event and marks nothing, unlike the template above.
// reconnectBuilding uses it because the product is to be replaced, not given up.
bool CAdministrationEntity::removeProduct(std::string_view id) {
  CProductImpl* product = products_ ? products_->withGlobalId(id) : nullptr;
  return product != nullptr && products_->remove(product);
}

HRESULT CAdministrationEntity::NewTeamMember(BSTR Name, IZelActor** newVal) {
  return Guard("NewTeamMember", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    if (!team_) return E_POINTER;
    HRESULT h = S_OK;
    // newMember reports a failure through h, which is returned when no actor came back. A new
    // member fires no event here and doesn't mark the project.
    CActor* actor = team_->newMember(com::BstrToUtf8(Name), &h);
    return actor != nullptr ? HandOut(actor, newVal) : h;
  });
}

HRESULT CAdministrationEntity::DeleteTeamMember(IZelActor* TeamMember, VARIANT* IsDeleted) {
  return Guard("DeleteTeamMember", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (TeamMember == nullptr) return E_POINTER;
    // A missing team and an unknown member both give the answer false with S_OK.
    SetBool(IsDeleted, team_ && team_->deleteMember(IdOf(TeamMember)));
    return S_OK;
  });
}

// Answers 1 when the list holds the id itself, 2 when it holds one of the containers, and 0
// otherwise. With only building B1 listed, a space in B1 gives 2 and B1 itself gives 1. The first
// entry that matches either way decides.
int CAdministrationEntity::manages(std::string_view id, const ProductContainers& containers) const {
  if (!products_) return 0;
  for (CProductImpl* product : products_->items()) {
    const std::string& p = product->get_GlobalId().get();
    if (p == id) return 1;
    // An empty container id means that there is no such container; it is skipped so that it can't
    // match by accident.
    if ((!containers.storey.empty() && p == containers.storey) ||
        (!containers.building.empty() && p == containers.building))
      return 2;
  }
  return 0;
}

namespace {
// The frame shared by the entity's Manages methods and the list's Is...Managed methods. It checks
// both pointers, gathers the ids and leaves the search to answer, whose 0, 1 or 2 goes out as an
// I4. A failing getter on the argument ends the call with its code.
template <class Itf, class Answer>
HRESULT ManagedAnswer(Itf* pVal, VARIANT* IsManaged, Answer&& answer) {
  if (HRESULT h = InitOut(IsManaged); FAILED(h)) return h;
  if (pVal == nullptr) return E_POINTER;
  std::string id;
  ProductContainers containers;
  if (HRESULT h = IdsOf(pVal, id, containers); FAILED(h)) return h;
  SetI4(IsManaged, answer(id, containers));
  return S_OK;
}
}  // namespace

// This and the two methods below differ only in the interface, which decides the container ids
// that IdsOf gathers; manages then does the same search for all three.
HRESULT CAdministrationEntity::ManagesBuilding(IZelBuilding* pVal, VARIANT* IsManaged) {
  return Guard("ManagesBuilding", [&] {
    return ManagedAnswer(pVal, IsManaged, [&](const std::string& id, const ProductContainers& c) { return manages(id, c); });
  });
}
HRESULT CAdministrationEntity::ManagesStorey(IZelBuildingStorey* pVal, VARIANT* IsManaged) {
  return Guard("ManagesStorey", [&] {
    return ManagedAnswer(pVal, IsManaged, [&](const std::string& id, const ProductContainers& c) { return manages(id, c); });
  });
}
HRESULT CAdministrationEntity::ManagesSpace(IZelSpace* pVal, VARIANT* IsManaged) {
  return Guard("ManagesSpace", [&] {
    return ManagedAnswer(pVal, IsManaged, [&](const std::string& id, const ProductContainers& c) { return manages(id, c); });
  });
}

HRESULT CAdministrationEntity::get_ManagedSpaces(IZelProductCollection** pVal) {
  return Guard("get_ManagedSpaces", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // A plain working list; the spaces in it still belong to their buildings.
    CCollectionImpl<CProductImpl*> spaces;
    auto addAll = [&](CSpaceCollection* list) {
      if (list != nullptr)
        for (CSpaceImpl* space : list->items()) spaces.push_back(space);
    };
    // A space adds itself, while a storey or a building adds all spaces it has at this moment. The
    // result is therefore a snapshot, and spaces created later don't show up in it.
    for (CProductImpl* product : products_->items()) {
      if (auto* space = dynamic_cast<CSpace*>(product)) spaces.push_back(space);
      if (auto* storey = dynamic_cast<CBuildingStorey*>(product)) addAll(storey->spaces());
      if (auto* building = dynamic_cast<CBuilding*>(product)) addAll(building->spaces());
    }
    com::ComObject<CProductCollection>* list = nullptr;
    if (HRESULT h = CreateHeld(&list); FAILED(h)) return h;
    // The filter lets each one pass, as the choice was already made in the loop above.
    list->holdFiltered(spaces, [](CProductImpl*) { return true; });
    const HRESULT h = HandOut(static_cast<CProductCollection*>(list), pVal);
    // CreateHeld left one reference with this method. It is given back whether or not HandOut
    // succeeded, so the caller's reference alone keeps the list alive.
    com::detail::DefaultUnknown(list)->Release();
    return h;
  });
}

void CAdministrationEntity::collectChannelinfos(CChannelinfoCollection& list) const {
  const std::string& self = get_GlobalId().get();
  ForEachProjectChannel(project(), [&](CChannelinfo& channel) {
    // A channel belongs here when its entity has this entity's id; ids are compared, not pointers.
    // Channels without an entity are passed over.
    if (channel.administrationEntity() != nullptr && channel.administrationEntity()->get_GlobalId().get() == self)
      list.push_back(&channel);
    return true;
  });
}

// Shared by entities and groups: the caller's fill decides what goes into the new list, and this
// function looks after creation, handing out and references.
HRESULT HandOutChannelinfos(IZelChannelinfoCollection** pVal,
                            const std::function<void(CChannelinfoCollection&)>& fill) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  com::ComObject<CChannelinfoCollection>* list = nullptr;
  if (HRESULT h = CreateHeld(&list); FAILED(h)) return h;
  fill(*list);
  const HRESULT h = HandOut(static_cast<CChannelinfoCollection*>(list), pVal);
  // Gives back the reference from CreateHeld, on success and on failure alike.
  com::detail::DefaultUnknown(list)->Release();
  return h;
}

// InitOut comes first, so a bad pVal is turned away before the type and the value are written.
HRESULT SetR8Result(VARIANT* pVal, double value) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  pVal->vt = VT_R8;
  pVal->dblVal = value;
  return S_OK;
}

HRESULT CAdministrationEntity::get_Channelinfos(IZelChannelinfoCollection** pVal) {
  return Guard("get_Channelinfos",
               [&] { return HandOutChannelinfos(pVal, [&](CChannelinfoCollection& list) { collectChannelinfos(list); }); });
}

HRESULT CAdministrationEntity::get_AdministrationGroup(IZelAdministrationGroup** pVal) {
  return Guard("get_AdministrationGroup", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    auto* project = dynamic_cast<CProject*>(this->project());
    // The group is found through the project's tree by this entity's id on each call, so a move
    // between groups shows at once. Without a project or a group, pVal stays null and the result
    // is S_OK.
    CAdministrationGroup* group = project != nullptr ? project->getGroupOfEntity(get_GlobalId().get()) : nullptr;
    return group != nullptr ? HandOut(group, pVal) : S_OK;
  });
}

HRESULT CAdministrationEntity::get_HasAdministrationGroup(VARIANT* pVal) {
  return Guard("get_HasAdministrationGroup", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    auto* project = dynamic_cast<CProject*>(this->project());
    // Searches just as get_AdministrationGroup does; without a project the answer is false.
    SetBool(pVal, project != nullptr && project->getGroupOfEntity(get_GlobalId().get()) != nullptr);
    return S_OK;
  });
}

// Adds up the listed products as they stand: a storey with 120 and a space with 30.5 give 150.5.
// An empty or missing list gives 0.
double CAdministrationEntity::calcParam(int param) const {
  double sum = 0.0;
  if (products_)
    for (CProductImpl* product : products_->items()) sum += QuantityOf(product, param);
  return sum;
}

HRESULT CAdministrationEntity::Calc(LONG calcParam, VARIANT* newVal) {
  return Guard("Calc", [&] { return SetR8Result(newVal, this->calcParam(static_cast<int>(calcParam))); });
}

// Takes out the building and its listed storeys and spaces. It must run while the building still
// has its parts, because PartOfBuilding searches them. Remove events fire, but the project isn't
// marked here.
void CAdministrationEntity::dropBuilding(CRootImpl* building) {
  if (!products_ || building == nullptr) return;
  std::vector<CProductImpl*> gone;
  // Collected first, because removing inside this loop would change the list being walked. The
  // comparison is with the object found, not just its id, so a product of another building with
  // the same id stays.
  for (CProductImpl* product : products_->items())
    if (PartOfBuilding(building, product->get_GlobalId().get()) == product) gone.push_back(product);
  for (CProductImpl* product : gone) {
    products_->remove(product);
    fireRemove(product);
  }
}

// Puts the products of a new building in the place of those of the old one, matched by id. Both
// buildings must still have their parts. No event fires and nothing is marked modified.
void CAdministrationEntity::reconnectBuilding(CRootImpl* oldBuilding, CRootImpl* newBuilding) {
  try {
    // The ids are copied as strings, so the second pass needs nothing more from the old products.
    std::vector<std::string> ids;
    for (CProductImpl* product : products_->items())
      if (PartOfBuilding(oldBuilding, product->get_GlobalId().get()) != nullptr)
        ids.push_back(product->get_GlobalId().get());
    // All old entries go before the first new one is added. Old and new share their ids, so a
    // removal by id in between could hit a successor. A list B1, X, S1 with B1 and S1 replaced
    // ends up as X, B1, S1.
    for (const std::string& id : ids) removeProduct(id);
    for (const std::string& id : ids) {
      // The new building may lack a storey or space that the old one had; that entry is then
      // dropped from the entity with a warning.
      if (auto* successor = dynamic_cast<CProductImpl*>(PartOfBuilding(newBuilding, id)))
        products_->push_back(successor);
      else
        LogLine(kLevelWarning, "reconnectBuilding", "procuct not found in new building: ", id);
    }
  } catch (...) {
    LogLine(kLevelError, "reconnectBuilding", "unexpected error");
  }
}

zel::CXmlHandler* CAdministrationEntity::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  // Only the three kinds with a tag are tried, so TagOf gives no null pointer to compare with.
  for (Kind kind : {Kind::Building, Kind::Storey, Kind::Space}) {
    if (tag != TagOf(kind)) continue;
    // References are resolved in the project's buildings, which must therefore be read before the
    // entities. Whatever isn't found is logged and left out, and reading goes on.
    const Found found = FindInProject(project(), kind, getAttribute("REFERENCE", event));
    if (auto* product = dynamic_cast<CProductImpl*>(found.product))
      products_->push_back(product);
    else
      LogLine(kLevelError, "startElement",
              kind == Kind::Building ? "building not found"
              : kind == Kind::Storey ? "buildingstorey not found"
                                     : "space not found");
    return zel::gSwallowTagSet;
  }
  if (tag == "ADMINISTRATIONTEAM"sv) return ReadOwnedPart(team_, event);
  if (tag == "TEMPERATURECORRECTION"sv) {
    com::ComObject<CDataSourceSet>* value = nullptr;
    // Without an object to fill, the null handler takes over this element, and the present
    // correction stays.
    if (FAILED(CreateHeld(&value))) return &zel::gNullHandler;
    ReadValueWithSource(event, *value, false);
    // The reference from CreateHeld passes to correction_, which is why no Release follows. The
    // new value takes the place of the one that FinalConstruct created.
    correction_.Adopt(value);
    return zel::gSwallowTagSet;
  }
  return CAdministrationEntityImpl::startElement(event);
}

// Writes the values, the attributes, the product references, the team and the correction in that
// order, and stops with false at the first failure. startElement reads the last three back.
bool CAdministrationEntity::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CAdministrationEntityImpl::streamElement(out, tag, depth) ||
        !attributes()->streamAdditionalAttributes(out, depth + 1))
      return false;
    // Products are written as references only, since their buildings own them. One of a kind
    // without a tag is left out, which doesn't count as a failure.
    for (CProductImpl* product : products_->items())
      if (const char* element = TagOf(KindOf(product));
          element != nullptr && !WriteReference(out, element, depth + 1, product->get_GlobalId().get()))
        return false;
    if (team_ && !team_->streamElement(out, "ADMINISTRATIONTEAM", depth + 1)) return false;
    return !correction_ || WriteValueWithSource(out, "TEMPERATURECORRECTION", depth + 1, *correction_, false);
  });
}

// ------------------------------------------------------------ list of entities
int CAdministrationEntityCollection::managed(std::string_view id, const ProductContainers& containers,
                                             CAdministrationEntity** entity) const {
  // The first entity with an answer other than 0 wins, even if it manages only a container. On 0
  // the entity argument isn't touched, so a caller has to set it to null beforehand.
  for (CAdministrationEntityImpl* item : items()) {
    auto* e = dynamic_cast<CAdministrationEntity*>(item);
    if (e == nullptr) continue;
    if (int answer = e->manages(id, containers); answer != 0) {
      if (entity != nullptr) *entity = e;
      return answer;
    }
  }
  return 0;
}

HRESULT CAdministrationEntityCollection::IsBuildingManaged(IZelBuilding* pVal, VARIANT* IsManaged) {
  return Guard("IsBuildingManaged", [&] {
    // The same frame as in the entity's own methods, but with the question put to the whole list.
    // No entity is asked for, hence the nullptr.
    return ManagedAnswer(pVal, IsManaged,
                         [&](const std::string& id, const ProductContainers& c) { return managed(id, c, nullptr); });
  });
}
HRESULT CAdministrationEntityCollection::IsBuildingStoreyManaged(IZelBuildingStorey* pVal, VARIANT* IsManaged) {
  return Guard("IsBuildingStoreyManaged", [&] {
    return ManagedAnswer(pVal, IsManaged,
                         [&](const std::string& id, const ProductContainers& c) { return managed(id, c, nullptr); });
  });
}
HRESULT CAdministrationEntityCollection::IsSpaceManaged(IZelSpace* pVal, VARIANT* IsManaged) {
  return Guard("IsSpaceManaged", [&] {
    return ManagedAnswer(pVal, IsManaged,
                         [&](const std::string& id, const ProductContainers& c) { return managed(id, c, nullptr); });
  });
}

// The first match in list order wins; without one, newVal stays null and the call returns S_OK.
HRESULT CAdministrationEntityCollection::GetWithExternalId(BSTR GlobalId, IZelAdministrationEntity** newVal) {
  return Guard("GetWithExternalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    const std::string id = com::BstrToUtf8(GlobalId);
    for (std::size_t i = 0; i < size(); ++i)
      if ((*this)[i]->get_ExternalId().get() == id) return itemAt(i, newVal);
    return S_OK;
  });
}

CAdministrationEntity* CAdministrationEntityCollection::getFor(const char* method, CRootImpl* product,
                                                               bool withContainers) const {
  try {
    if (product == nullptr) return nullptr;
    // Must start as null, since managed writes it only on a hit.
    CAdministrationEntity* entity = nullptr;
    managed(RootId(product), withContainers ? ContainersOf(product) : ProductContainers{}, &entity);
    return entity;
  } catch (...) {
    // The error is logged and the caller gets null, the same answer as for a product that nobody
    // manages.
    LogLine(kLevelError, method, "unexpected error");
    return nullptr;
  }
}

// Passes false because a building has no container that could manage it in its place.
CAdministrationEntity* CAdministrationEntityCollection::getForBuilding(CRootImpl* building) const {
  return getFor("getForBuilding", building, false);
}
// With containers, so an entity that lists only the building is found for its storeys too, and in
// getForSpace for its spaces.
CAdministrationEntity* CAdministrationEntityCollection::getForStorey(CRootImpl* storey) const {
  return getFor("getForStorey", storey, true);
}
CAdministrationEntity* CAdministrationEntityCollection::getForSpace(CRootImpl* space) const {
  return getFor("getForSpace", space, true);
}

}  // namespace quadrel
