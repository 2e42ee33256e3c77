// The building's queries: quantities by number, the window share, regions,
// the configuration parameters and what the project knows of the building.
#include <array>
#include <strings.h>

#include "AdminChildren.h"
#include "CBuilding.h"
#include "CCoveringDoor.h"
#include "CEnvelopeElement.h"
#include "CProject.h"
#include "CSimulation.h"
#include "CSpace.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"

namespace quadrel {

// Turns a 1-based number into a property name and reads that property through the building's own
// dispatch interface, so the answer is the one a client would get. For example, param 3 picks
// index 2, "GrossVolume". A number outside 1 to 4, or a failure in any dispatch step, ends in the
// warning and 0.0, so a caller can't tell this from a quantity that really is zero.
double CBuilding::calcParam(int param) {
  static constexpr std::array<const char*, 4> kProperties = {"TotalArea", "GrossArea", "GrossVolume", "TotalVolume"};
  if (param >= 1 && param <= 4) {
    // The building's own property, through its dispatch table.
    IDispatch* self = static_cast<IZelBuilding*>(this);
    com::Bstr name(kProperties[static_cast<std::size_t>(param - 1)]);
    OLECHAR* names[] = {name.get()};
    DISPID id = 0;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    // The && chain keeps the order: the property is read only with a resolved id and converted
    // only after a successful read. The conversion works in place, and since a VT_R8 value owns no
    // memory, the early return needs no VariantClear.
    if (SUCCEEDED(self->GetIDsOfNames(GUID_NULL, names, 1, 0, &id)) &&
        SUCCEEDED(self->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)) &&
        SUCCEEDED(VariantChangeType(&value, &value, 0, VT_R8)))
      return value.dblVal;
    VariantClear(&value);
  }
  LogLine(kLevelWarning, "calcParam", "param not supported.");
  return 0.0;
}

// Divides the window area by the sum of opaque and window area. With 80 of counted wall and roof
// and 20 of exterior windows the answer is 20 / 100 = 0.2. Interior elements and element kinds not
// tested below enter neither sum.
HRESULT CBuilding::CalcWindowPart(VARIANT* pVal) {
  return Guard("CalcWindowPart", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    double opaque = 0.0, windows = 0.0;
    for (CRootImpl* e : buildingElements().items()) {
      auto* element = dynamic_cast<CBuildingElementImpl*>(e);
      if (element == nullptr) continue;
      const double area = element->value_AreaQuantity().get();
      if (auto* wall = dynamic_cast<CWall*>(e)) {
        // A wall touching the ground is left out altogether, even when it is marked external, so
        // it does not lower the share.
        if (wall->m_IsExternalWall.get() && !wall->m_IsAdjacentToGround.get()) opaque += area;
      } else if (auto* door = dynamic_cast<CDoor*>(e)) {
        if (door->m_IsExterior.get()) opaque += area;
      } else if (dynamic_cast<CRoof*>(e) != nullptr) {
        // Roofs count with their whole area; unlike for the other kinds, no exterior flag is
        // asked.
        opaque += area;
      } else if (auto* window = dynamic_cast<CWindow*>(e)) {
        if (window->m_IsExterior.get()) windows += area;
      }
    }
    const double total = opaque + windows;
    pVal->vt = VT_R8;
    // The test keeps a building without any counted area from dividing by zero; it answers 0.0.
    pVal->dblVal = total > 0.0 ? windows / total : 0.0;
    return S_OK;
  });
}

// "Region" is the one type understood, in any letter case. Other types are logged and still answer
// false with S_OK, so callers see no error for a misspelt type.
HRESULT CBuilding::get_HasElement(BSTR ElementType, VARIANT* pVal) {
  return Guard("get_HasElement", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    const std::string type = com::BstrToUtf8(ElementType);
    bool has = false;
    if (strcasecmp(type.c_str(), "Region") == 0) {
      if (spaces_ != nullptr)
        for (CSpaceImpl* s : spaces_->items()) {
          auto* space = dynamic_cast<CSpace*>(s);
          // A space may have no region list at all, hence the null test before empty(). One space
          // with a region is enough for true.
          if (space != nullptr && space->regions() != nullptr && !space->regions()->empty()) has = true;
        }
    } else {
      LogLine(kLevelWarning, "get_HasElement", "unknown type: " + type);
    }
    SetBool(pVal, has);
    return S_OK;
  });
}

// ------------------------------------------------------------ configuration parameters
HRESULT CBuilding::NewConfigParameter(BSTR Name, IZelParameter** pVal) {
  return Guard("NewConfigParameter", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!configParameters_) return Unexpected("NewConfigParameter");
    HRESULT h = S_OK;
    // The building passes itself under its IZelBuilding interface, as the removing methods below
    // do. If no parameter comes back, the caller receives whatever result newParameter left in h.
    CParameter* p = configParameters_->newParameter(com::BstrToUtf8(Name), static_cast<IZelBuilding*>(this), &h);
    if (p == nullptr) return h;
    return HandOut(p, pVal);
  });
}

// Returns false and logs when the list is absent or holds no parameter with this id.
bool CBuilding::deleteConfigParameter(std::string_view id) {
  if (configParameters_ && configParameters_->removeParameter(id, static_cast<IZelBuilding*>(this))) return true;
  LogLine(kLevelError, "deleteConfigParameter", "unknown id!");
  return false;
}

// The parameter is found by its global id, not by comparing pointers, so the pointer passed in
// serves only to supply that id.
HRESULT CBuilding::DeleteConfigParameter(IZelParameter* pParameter, VARIANT* IsDeleted) {
  return Guard("DeleteConfigParameter", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (pParameter == nullptr) return ReportFailure("DeleteConfigParameter", "invalid pointer!");
    BSTR id = nullptr;
    if (HRESULT h = pParameter->get_GlobalId(&id); FAILED(h)) return h;
    const std::string text = com::BstrToUtf8(id);
    // The string returned by get_GlobalId belongs to the caller, so it is freed as soon as its
    // text has been copied.
    SysFreeString(id);
    if (!configParameters_ || !configParameters_->removeParameter(text, static_cast<IZelBuilding*>(this)))
      return ReportFailure("DeleteConfigParameter", "unknown pointer!");
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

// A flag of 0 selects every parameter; otherwise one shared bit is enough. With flag 6, a
// parameter flagged 2 goes (6 & 2 = 2) and one flagged 1 stays (6 & 1 = 0).
HRESULT CBuilding::DeleteAllConfigParameter(VARIANT vFlag, VARIANT* IsDeleted) {
  return Guard("DeleteAllConfigParameter", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    LONG flag = 0;
    if (FAILED(ArgToI4(vFlag, flag))) {
      const char* text = "unknown flag type (expected I4) !";
      return ReportApart("DeleteAllConfigParameter", text, text);
    }
    if (configParameters_) {
      // Ids are gathered before anything is deleted, because each removal changes the list being
      // walked. The reverse walk makes the last parameter go first.
      std::vector<std::string> ids;
      for (auto it = configParameters_->items().rbegin(); it != configParameters_->items().rend(); ++it)
        if (flag == 0 || ((*it)->m_Flag.get() & flag) != 0) ids.push_back((*it)->get_GlobalId().get());
      for (const std::string& id : ids) deleteConfigParameter(id);
    }
    // The answer is also true when there is no list or no parameter matched the flag.
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

// ------------------------------------------------------------ what the project knows
namespace {

// The administration entity of the project that manages the building, or
// null (also without project).
CAdministrationEntity* EntityOf(CRootImpl* project, CRootImpl* building) {
  auto* p = dynamic_cast<CProject*>(project);
  // The decision who manages a building is made by the function behind s_managesBuilding; as long
  // as that pointer is null, no entity is found. The first match in list order ends the search.
  if (p == nullptr || p->entities() == nullptr || CBuilding::s_managesBuilding == nullptr) return nullptr;
  for (CRootImpl* entity : p->entities()->items())
    if (CBuilding::s_managesBuilding(entity, building)) return dynamic_cast<CAdministrationEntity*>(entity);
  return nullptr;
}

}  // namespace

// Uses the same lookup as get_AdministrationEntity, so true here means that method has an entity
// to hand out.
HRESULT CBuilding::IsManaged(VARIANT* pVal) {
  return Guard("IsManaged", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    SetBool(pVal, EntityOf(project_.get(), this) != nullptr);
    return S_OK;
  });
}

HRESULT CBuilding::get_AdministrationEntity(IZelAdministrationEntity** pVal) {
  return Guard(
      "get_AdministrationEntity",
      [&]() -> HRESULT {
        if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
        CAdministrationEntity* entity = EntityOf(project_.get(), this);
        // A building without an entity is a normal case: S_OK with a null result, not an error.
        if (entity == nullptr) return S_OK;
        return HandOut(entity, pVal);
      },
      S_OK);
}

// Variants are the project's buildings whose CopyOf equals this building's global id. Without a
// project the caller gets an empty list rather than null.
HRESULT CBuilding::get_BuildingVariants(IZelBuildingCollection** pVal) {
  return Guard("get_BuildingVariants", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    com::ComObject<CBuildingCollection>* list = nullptr;
    if (FAILED(CreateHeld(&list))) return S_OK;
    auto* p = dynamic_cast<CProject*>(project_.get());
    if (p != nullptr && p->buildings() != nullptr)
      for (CRootImpl* b : p->buildings()->items())
        if (b->get_CopyOf().get() == get_GlobalId().get()) list->push_back(static_cast<CBuildingImpl*>(b));
    *pVal = list;  // the creation's reference goes to the caller
    return S_OK;
  });
}

// Picks the project's data sources by comparing the global id of their building with this one's.
// Entries without a building are skipped, and without a project the list is empty.
HRESULT CBuilding::get_Datasourceinfos(IZelDatasourceinfoCollection** pVal) {
  return Guard("get_Datasourceinfos", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    com::ComObject<CDatasourceinfoCollection>* list = nullptr;
    if (FAILED(CreateHeld(&list))) return S_OK;
    auto* p = dynamic_cast<CProject*>(project_.get());
    if (p != nullptr && p->datasourceinfos() != nullptr)
      for (auto* info : p->datasourceinfos()->items()) {
        auto* d = dynamic_cast<CDatasourceinfo*>(info);
        if (d != nullptr && d->building() != nullptr && d->building()->get_GlobalId().get() == get_GlobalId().get())
          list->push_back(info);
      }
    *pVal = list;
    return S_OK;
  });
}


// Returns the space on the other side of an element. If the element lies between spaces A and B,
// passing A gives B and passing B gives A; any third space is reported as having no neighbour.
HRESULT CBuilding::FindNeighbourSpace(IUnknown* Element, IZelSpace* Space, IZelSpace** pVal) {
  return Guard("FindNeighbourSpace", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (Element == nullptr || Space == nullptr)
      return ReportApart("FindNeighbourSpace", "invalid pointer!", "invalid pointer");
    std::string elementId;
    // The interfaces are tried in turn until one yields the element's id, so this chain also
    // defines which kinds of element are accepted.
    if (!(IdThrough<IZelWall>(Element, elementId) || IdThrough<IZelWindow>(Element, elementId) ||
          IdThrough<IZelDoor>(Element, elementId) || IdThrough<IZelSlabFloor>(Element, elementId) ||
          IdThrough<IZelCovering>(Element, elementId) || IdThrough<IZelThermalBridge>(Element, elementId)))
      return ReportApart("FindNeighbourSpace", "not a valid element", "not a valid element");
    BSTR text = nullptr;
    if (FAILED(Space->get_GlobalId(&text)))
      return ReportApart("FindNeighbourSpace", "error getting space id", "error getting space id");
    const std::string spaceId = com::BstrToUtf8(text);
    SysFreeString(text);
    // The lookup runs over this building's own elements, so an element it doesn't find there ends
    // in the "no neighbour" report. Both sides must be set for an answer.
    auto* element = dynamic_cast<CBuildingElementImpl*>(buildingElements().withGlobalId(elementId));
    if (element != nullptr && element->get_Space() != nullptr && element->get_OtherSpace() != nullptr) {
      CRootImpl* answer = nullptr;
      if (element->get_Space()->get_GlobalId().get() == spaceId)
        answer = element->get_OtherSpace();
      else if (element->get_OtherSpace()->get_GlobalId().get() == spaceId)
        answer = element->get_Space();
      // If neither side matched, answer is still null, the cast gives null too, and control falls
      // through to the report. QueryInterface adds the reference that the caller must release.
      if (auto* space = dynamic_cast<CSpace*>(answer))
        return static_cast<IZelSpace*>(space)->QueryInterface(IZelSpace::iid, reinterpret_cast<void**>(pVal));
    }
    const std::string text2 = "no neighbour found for element " + elementId + " in space " + spaceId;
    return ReportApart("FindNeighbourSpace", text2, text2);
  });
}

}  // namespace quadrel
