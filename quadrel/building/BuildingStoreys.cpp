// The building's storeys, spaces and building parts: the quantities that
// fall back to the storeys, the storey factories with their level
// numbering, the space factory and deletion, and the building parts.
#include <string>

#include "CBuilding.h"
#include "CProject.h"
#include "CSystems.h"
#include "CThermalModel.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"

namespace quadrel {

namespace {

// The id is fetched through the interface, and the BSTR it returns is owned here and must be
// freed. A failed call gives an empty text instead of an error.
std::string GlobalIdOf(IZelBuildingStorey* storey) {
  BSTR id = nullptr;
  if (FAILED(storey->get_GlobalId(&id))) return {};
  std::string text = com::BstrToUtf8(id);
  SysFreeString(id);
  return text;
}

// The project's attributes configured for kind go onto list.
void SyncAttributes(CRootImpl* project, IDispatch* owner, CParameterCollection* list, std::string_view kind) {
  // A root that is null or no CProject leaves list as it was, so objects can also be made in a
  // building without a project.
  if (auto* p = dynamic_cast<CProject*>(project)) p->syncParameterCollection(owner, list, kind);
}

}  // namespace

// ------------------------------------------------------------ quantities
HRESULT CBuilding::storeySum(HRESULT (IZelBuildingStorey::*get)(VARIANT*),
                             const zel::CXmlDouble& stored, VARIANT* pVal) {
  return Guard("get_Quantity", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    double sum = stored.get();
    // A stored 0 stands for "not set". A stored 250 is answered as it is; a stored 0 with storeys
    // of 120 and 80 gives 200. The sum is not written back to stored, so it follows later changes
    // of the storeys.
    if (sum == 0.0) sum = SumQuantity(*storeys_, get);
    values::R8::Put(pVal, sum);
    return S_OK;
  });
}

HRESULT CBuilding::get_SiteCoverage(VARIANT* pVal) {
  if (m_SiteCoverage.get() != 0.0) return values::GetVariant<values::R8>(m_SiteCoverage, pVal);
  // Only the storey at level 0 counts, not a sum over all of them. Without such a storey the
  // stored 0 goes out in the usual form of the value.
  CBuildingStorey* ground = storeys_->withLevel(0);
  if (ground == nullptr) return values::GetVariant<values::R8>(m_SiteCoverage, pVal);
  return ground->get_GrossArea(pVal);
}

HRESULT CBuilding::get_TotalExtent(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  // The fallback takes the stored extent of the storey at level 0. The loop does not stop at a
  // match, so if several storeys had level 0 the last one listed would count; with none the answer
  // stays 0.
  double value = m_TotalExtent.get();
  if (value == 0.0)
    for (CBuildingStoreyImpl* s : storeys_->items())
      if (s->get_Level() == 0) value = s->value_TotalExtent().get();
  values::R8::Put(pVal, value);
  return S_OK;
}

HRESULT CBuilding::get_HeightBelowTerrain(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  double value = m_HeightBelowTerrain.get();
  const double total = m_TotalHeight.get();
  // What the storeys measure beyond the total height is taken to lie below the terrain: storeys of
  // 3, 3 and 2.5 with a total height of 6 give 2.5. Without a total height, or when the storeys do
  // not exceed it, the answer stays 0.
  if (value == 0.0 && total > 0.0) {
    double sum = 0.0;
    for (CBuildingStoreyImpl* s : storeys_->items()) sum += s->value_TotalHeight().get();
    if (sum > total) value = sum - total;
  }
  values::R8::Put(pVal, value);
  return S_OK;
}

// ------------------------------------------------------------ storeys
int CBuilding::countOvergroundStoreys() const {
  // Level 0 counts as overground. While the levels have no gaps the count is therefore also the
  // next free level at the top: levels 0, 1 and 2 give 3.
  int n = 0;
  for (CBuildingStoreyImpl* s : storeys_->items()) n += s->get_Level() >= 0 ? 1 : 0;
  return n;
}

int CBuilding::countUndergroundStoreys() const {
  // Derived from the other count, so that the two always add up to the size of the list.
  return static_cast<int>(storeys_->size()) - countOvergroundStoreys();
}

// The storey is looked up by id in this building's own list instead of casting the given pointer,
// so a storey whose id is not listed here gives null.
CBuildingStorey* CBuilding::ownStorey(IZelBuildingStorey* storey) {
  if (storey == nullptr) return nullptr;
  return dynamic_cast<CBuildingStorey*>(storeys_->withGlobalId(GlobalIdOf(storey)));
}

void CBuilding::shiftLevels(int level, int dir) {
  for (CBuildingStoreyImpl* s : storeys_->items()) {
    const int l = s->get_Level();
    // Inserting at level 1 into 0, 1, 2 gives 0, 2, 3 and leaves 1 free; inserting at -1 above -1,
    // -2 gives -2, -3. Storeys on the other side of the level keep their numbers.
    if (dir > 0 ? l >= level : l <= level) s->set_Level(l + dir);
  }
}

void CBuilding::closeLevelGap(int level) {
  for (CBuildingStoreyImpl* s : storeys_->items()) {
    // The comparisons are strict, so a storey that still has the level itself is not moved;
    // callers may close the gap before they take it out of the list. Removing level 1 from 0, 1, 2
    // turns 2 into 1, and removing -1 turns -2 into -1.
    const int l = s->get_Level();
    if (level >= 0 && l > level) s->set_Level(l - 1);
    if (level < 0 && l < level) s->set_Level(l + 1);
  }
}

HRESULT CBuilding::addNewStorey(CBuildingStorey* storey, BSTR Name, int level, IZelBuildingStorey** pVal) {
  storey->set_Name(com::BstrToUtf8(Name));
  storey->set_Level(level);
  // Handing out comes before listing: when it fails, nothing has been listed or announced, and
  // dropping the reference from the creation is all there is to undo.
  if (HRESULT h = HandOut(storey, pVal); FAILED(h)) {
    com::detail::DefaultUnknown(storey)->Release();
    return h;
  }
  // From here on the list owns the reference from the creation. The parent and the attributes are
  // set before the event, so that a listener gets a complete storey.
  storeys_->push_back(storey);
  storey->set_Parent(this);
  SyncAttributes(project(), static_cast<IZelBuildingStorey*>(storey), storey->attributes(), "ZelBuildingStorey");
  Fire_OnNewBuildingStorey(this, storey);
  markModified(3);
  return S_OK;
}

HRESULT CBuilding::NewOvergroundBuildingStorey(BSTR Name, IZelBuildingStorey** pVal) {
  return Guard("NewOvergroundBuildingStorey", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    com::ComObject<CBuildingStorey>* storey = nullptr;
    if (HRESULT h = CreateHeld(&storey); FAILED(h)) return h;
    return addNewStorey(storey, Name, countOvergroundStoreys(), pVal);
  });
}

HRESULT CBuilding::NewUndergroundBuildingStorey(BSTR Name, IZelBuildingStorey** pVal) {
  return Guard("NewUndergroundBuildingStorey", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    // The ground storey has to exist first, because underground levels are counted downwards from
    // it.
    if (countOvergroundStoreys() < 1)
      return ReportFailure("NewUndergroundBuildingStorey",
                           "First storey beeing created has to be an overground storey!");
    com::ComObject<CBuildingStorey>* storey = nullptr;
    if (HRESULT h = CreateHeld(&storey); FAILED(h)) return h;
    // With levels -1 and -2 present the count is 2 and the new storey gets -3; the first one gets
    // -1.
    return addNewStorey(storey, Name, -1 - countUndergroundStoreys(), pVal);
  });
}

// The storey is made before any level moves, so that a failed creation
// leaves the numbering as it was.
HRESULT CBuilding::NewBuildingStorey(BSTR Name, VARIANT vLevel, IZelBuildingStorey** pVal) {
  return Guard("NewBuildingStorey", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    LONG level = 0;
    if (HRESULT h = ArgToI4(vLevel, level); FAILED(h)) return h;
    int min = 0;
    int max = 0;
    for (CBuildingStoreyImpl* s : storeys_->items()) {
      min = std::min(min, s->get_Level());
      max = std::max(max, s->get_Level());
    }
    // A new level may lie within the present range or one step beyond either end, so no gap can
    // arise. With levels -1 to 2, anything from -2 to 3 is accepted.
    if (level > max + 1 || level < min - 1) return ReportFailure("NewBuildingStorey", "storey level incorrect!");
    com::ComObject<CBuildingStorey>* storey = NewHeld<CBuildingStorey>();
    if (storey == nullptr) return ReportFailure("NewBuildingStorey", "error creating storey object!");
    // Level 0 and above pushes the storeys upwards, a negative level pushes them downwards; either
    // way the level is free before the new storey takes it.
    shiftLevels(level, level >= 0 ? 1 : -1);
    HRESULT h = addNewStorey(storey, Name, level, pVal);
    // The failed storey was never listed and no other one has this level after the shift, so
    // closing the gap is the exact reverse of the shift.
    if (FAILED(h)) closeLevelGap(level);
    return h;
  });
}

HRESULT CBuilding::DeleteBuildingStorey(IZelBuildingStorey* BuildingStorey, VARIANT* IsDeleted) {
  return Guard("DeleteBuildingStorey", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (BuildingStorey == nullptr)
      return ReportFailure("DeleteBuildingStorey", "Invalid pointer of building storey");
    const std::string id = GlobalIdOf(BuildingStorey);
    // From here a refusal is not an error: a storey with spaces or one that is not listed returns
    // S_OK with IsDeleted false, so callers have to read the answer as well as the HRESULT.
    SetBool(IsDeleted, false);
    for (CSpaceImpl* space : spaces_->items())
      if (CRootImpl* s = space->get_Storey(); s != nullptr && s->get_GlobalId().get() == id) {
        LogLine(kLevelWarning, "DeleteBuildingStorey", "The storey contains spaces and therefore can't be deleted");
        return S_OK;
      }
    auto* storey = dynamic_cast<CBuildingStorey*>(storeys_->withGlobalId(id));
    if (storey == nullptr) return S_OK;
    // No entity keeps the storey.
    if (auto* p = dynamic_cast<CProject*>(project()))
      p->removeStoreyFromAdministrationEntities(static_cast<IZelBuildingStorey*>(storey));
    // The level is read while the storey is still at hand, and the others move up to it before the
    // event, so listeners see the final numbering.
    closeLevelGap(storey->get_Level());
    storeys_->remove(storey);
    Fire_OnDeleteBuildingStorey(this, storey);
    markModified(3);
    // This drops the list's reference. It comes after the event because the event still passes the
    // storey.
    com::detail::DefaultUnknown(storey)->Release();
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

bool CBuilding::removeStorey(std::string_view id) {
  // The ids are collected first because removeSpace takes entries out of the very list that is
  // walked here. Unlike DeleteBuildingStorey, this takes the spaces along instead of refusing.
  std::vector<std::string> gone;
  for (auto it = spaces_->items().rbegin(); it != spaces_->items().rend(); ++it)
    if (CRootImpl* s = (*it)->get_Storey(); s != nullptr && s->get_GlobalId().get() == id)
      gone.push_back((*it)->get_GlobalId().get());
  for (const std::string& space : gone) removeSpace(space);
  if (auto* storey = dynamic_cast<CBuildingStorey*>(storeys_->withGlobalId(id))) {
    closeLevelGap(storey->get_Level());
    storeys_->remove(storey);
    com::detail::DefaultUnknown(storey)->Release();
  }
  return true;
}

// ------------------------------------------------------------ spaces
HRESULT CBuilding::get_Spaces(IZelSpaceCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  // Without a space list the caller gets S_OK and the null that NullOut has put there.
  return spaces_ ? HandOut(static_cast<CSpaceCollection*>(spaces_), pVal) : S_OK;
}

CRootImpl* CBuilding::getSpatialElement(std::string_view id) {
  if (get_GlobalId().get() == id) return this;
  if (CRootImpl* storey = storeys_->withGlobalId(id)) return storey;
  return spaces_->withGlobalId(id);
}

HRESULT CBuilding::NewSpace(BSTR Name, IZelBuildingStorey* BuildingStorey, IZelSpace** pVal) {
  return Guard("NewSpace", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (BuildingStorey == nullptr) return E_POINTER;
    // The storey is settled before the space is made, so a null pointer (E_POINTER) or a storey
    // not listed here (E_INVALIDARG) leaves nothing to undo.
    CBuildingStorey* storey = ownStorey(BuildingStorey);
    if (storey == nullptr) return E_INVALIDARG;
    com::ComObject<CSpace>* space = nullptr;
    if (HRESULT h = CreateHeld(&space); FAILED(h)) return h;
    space->set_Name(com::BstrToUtf8(Name));
    if (HRESULT h = HandOut(static_cast<CSpace*>(space), pVal); FAILED(h)) {
      com::detail::DefaultUnknown(space)->Release();
      return h;
    }
    // The building's list takes over the reference from the creation; removeSpace later releases
    // exactly this one. The space must be both in this list and on its storey, since removeSpace
    // takes it out of both.
    spaces_->push_back(space);
    space->set_Parent(this);
    storey->addSpace(space);
    SyncAttributes(project(), static_cast<IZelSpace*>(space), space->attributes(), "ZelSpace");
    storey->Fire_OnNewSpace(storey, space);
    markModified(3);
    return S_OK;
  });
}

// The element relationships are dealt with before anything else goes, so
// that a space whose elements cannot be deleted keeps the rest of what it
// holds.
bool CBuilding::removeSpace(std::string_view id) {
  auto* space = dynamic_cast<CSpace*>(spaces_->withGlobalId(id));
  if (space == nullptr) return false;
  VARIANT deleted;
  VariantInit(&deleted);
  if (space->relationships() && !space->relationships()->empty()) {
    // The call can fail by its HRESULT or by its answer; both stop the removal while the space is
    // still listed.
    if (FAILED(space->DeleteConstructionElements(&deleted)) || deleted.boolVal == VARIANT_FALSE) {
      LogLine(kLevelError, "DeleteSpace", "error deleting construction elements");
      return false;
    }
    // A reported success is not enough: a relationship left over would still belong to a space
    // that is about to go.
    if (!space->relationships()->empty()) {
      LogLine(kLevelError, "DeleteSpace", "unknown elements left in relationships");
      return false;
    }
  }
  if (auto* part = dynamic_cast<CBuildingPart*>(space->CSpaceImpl::get_BuildingPart())) part->removeSpace(space);
  spaces_->remove(space);
  auto* storey = dynamic_cast<CBuildingStorey*>(space->get_Storey());
  if (storey == nullptr || storey->spaces() == nullptr || !storey->spaces()->remove(space)) return false;
  // This may be the last reference, so a caller that still needs the space afterwards must hold
  // one of its own, as DeleteSpace does.
  com::detail::DefaultUnknown(space)->Release();
  return true;
}

HRESULT CBuilding::DeleteSpace(IZelSpace* Space, VARIANT* IsDeleted) {
  return Guard("DeleteSpace", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    // From here on the building's own object is used, not the pointer that was passed in. An id
    // that is not listed gives E_POINTER just like a null pointer.
    CSpace* space = getSpace(Space);
    if (space == nullptr) return E_POINTER;
    SetBool(IsDeleted, false);
    // The storey and the event need the space alive past its release.
    com::ComPtr<IZelSpace> keep(static_cast<IZelSpace*>(space));
    // The storey is noted before the space is taken off it, because the event at the end is fired
    // by the storey.
    auto* storey = dynamic_cast<CBuildingStorey*>(space->get_Storey());
    // Its devices and furniture go first, and it leaves the acoustic zones.
    RemoveSpaceFromSystems(*this, space);
    const std::string spaceId = space->get_GlobalId().get();
    if (!removeSpace(spaceId)) return S_OK;
    // No entity keeps the space.
    if (auto* p = dynamic_cast<CProject*>(project())) p->removeSpaceFromAdministrationEntities(keep.get());
    if (systemRelationships_ != nullptr) SystemsSpaceDeleted(*systemRelationships_, space);
    // No thermal zone lists it any more.
    if (thermalModels() != nullptr)
      for (auto* model : thermalModels()->items())
        if (auto* thermal = dynamic_cast<CThermalModel*>(model)) thermal->removeSpaceEverywhere(spaceId);
    // The storey cannot be null here, since removeSpace answers false for a space without one and
    // the method has then already returned.
    storey->Fire_OnDeleteSpace(storey, space);
    markModified(3);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

// ------------------------------------------------------------ building parts
HRESULT CBuilding::NewBuildingPart(BSTR Name, IZelBuildingPart** pVal) {
  return Guard("NewBuildingPart", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    com::ComObject<CBuildingPart>* part = NewHeld<CBuildingPart>();
    if (part == nullptr) return ReportFailure("NewBuildingPart", "error creating object!");
    part->set_Name(com::BstrToUtf8(Name));
    // As with storeys, the part is handed out before it is listed, so a failure only has to drop
    // the reference from the creation.
    if (HRESULT h = HandOut(static_cast<CBuildingPart*>(part), pVal); FAILED(h)) {
      com::detail::DefaultUnknown(part)->Release();
      return h;
    }
    parts_->push_back(part);
    part->set_Parent(this);
    Fire_OnNewBuildingPart(this, part);
    markModified(3);
    return S_OK;
  });
}

HRESULT CBuilding::DeleteBuildingPart(IZelBuildingPart* BuildingPart, VARIANT* IsDeleted) {
  return Guard("DeleteBuildingPart", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (BuildingPart == nullptr) return ReportFailure("DeleteBuildingPart", "Invalid pointer of building part");
    BSTR id = nullptr;
    if (HRESULT h = BuildingPart->get_GlobalId(&id); FAILED(h)) return h;
    auto* part = dynamic_cast<CBuildingPart*>(parts_->withGlobalId(com::BstrToUtf8(id)));
    SysFreeString(id);
    // The lookup alone decides the answer; a part that is not listed gives S_OK with IsDeleted
    // false.
    SetBool(IsDeleted, part != nullptr);
    if (part == nullptr) return S_OK;
    // The part gives up its spaces while it is still listed, and its reference is dropped only
    // after the event that passes it.
    part->removeAllSpaces();
    parts_->remove(part);
    Fire_OnDeleteBuildingPart(this, part);
    markModified(3);
    com::detail::DefaultUnknown(part)->Release();
    return S_OK;
  });
}

}  // namespace quadrel
