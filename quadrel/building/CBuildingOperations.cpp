// The building's operations on its envelope elements, systems and models,
// its queries and parameter lists.
#include <algorithm>
#include <array>
#include <cstring>
#include <strings.h>

#include "CBuilding.h"
#include "CCoveringDoor.h"
#include "CEnvelopeElement.h"
#include "CProject.h"
#include "CSpace.h"
#include "CSystems.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"

namespace quadrel {

namespace {

// The GlobalId of an object through its interface ("" when it gives none).
template <class I>
std::string GlobalIdOf(I* object) {
  // The returned string belongs to this function, so it is freed once its text is copied. Callers
  // take the empty result as having no id: newElement refuses a parent on it.
  BSTR id = nullptr;
  if (object == nullptr || FAILED(object->get_GlobalId(&id))) return {};
  std::string text = com::BstrToUtf8(id);
  SysFreeString(id);
  return text;
}

// Gives each element class a creator of the same signature, so a row of kFactories can hold it as
// a plain function pointer. The output is written only on success; newElement starts it at null
// and tests it as well as the HRESULT.
template <class T>
HRESULT CreateElement(CEnvelopeRecord** element) {
  com::ComObject<T>* p = nullptr;
  if (HRESULT h = CreateHeld(&p); FAILED(h)) return h;
  *element = p;
  return S_OK;
}

// The cast is unchecked. It holds only because a row's flags function names the implementation
// class of the object that the same row's create makes, so change the two together.
template <class Impl>
Impl& As(CEnvelopeRecord* e) {
  return *static_cast<Impl*>(e);
}

}  // namespace

// ------------------------------------------------------------ factories
// One row per factory: its name, spaces (1, 2, or 0 for the internal wall,
// whose space may be missing), configuration kind, space operation, whether
// it takes a parent wall or roof, the interface it hands out, the class it
// makes and the position flags it sets.
struct ElementFactory {
  // Also the key by which Factory finds the row, so it must equal the string the calling method
  // passes.
  const char* method;
  int spaces;
  const char* cfgKind;
  // The parent id is empty unless a window or door was given a wall or roof.
  HRESULT (*add)(CSpace* space, CRootImpl* element, std::string_view parent);
  bool opening;
  const IID* iid;
  HRESULT (*create)(CEnvelopeRecord** element);
  void (*flags)(CEnvelopeRecord* element, const std::string& configType);
};

namespace {

// These adapters give the differing CSpace methods one signature for the table. The first five
// drop the parent; only windows and doors pass it on, as an empty string when none was given.
HRESULT AddWall(CSpace* s, CRootImpl* e, std::string_view) { return s->addWall(e); }
HRESULT AddRoof(CSpace* s, CRootImpl* e, std::string_view) { return s->addRoof(e); }
HRESULT AddSlabFloor(CSpace* s, CRootImpl* e, std::string_view) { return s->addSlabFloor(e); }
HRESULT AddThermalBridge(CSpace* s, CRootImpl* e, std::string_view) { return s->addThermalBridge(e); }
HRESULT AddCovering(CSpace* s, CRootImpl* e, std::string_view) { return s->addCovering(e); }
HRESULT AddWindow(CSpace* s, CRootImpl* e, std::string_view parent) { return s->addWindow(e, parent); }
HRESULT AddDoor(CSpace* s, CRootImpl* e, std::string_view parent) { return s->addDoor(e, parent); }

// Ground adjacency is asked of the configuration type only for external walls. NewAdjacentWall
// passes external false and adjacent true, so the ground flag becomes false whatever the type
// says.
void Wall(CEnvelopeRecord* e, bool external, bool adjacent, const std::string& type) {
  As<CWallImpl>(e).m_IsExternalWall = external;
  As<CWallImpl>(e).m_IsAdjacentToOtherSpace = adjacent;
  As<CWallImpl>(e).m_IsAdjacentToGround = external && MeansAdjacentToGround(type);
}

// The array size must equal the number of rows: a larger size would leave a trailing row with a
// null method, and the name comparison in Factory would read through that null pointer.
const std::array<ElementFactory, 13> kFactories = {{
    {"NewExternalWall", 1, "WallCfg", &AddWall, false, &IZelWall::iid, &CreateElement<CWall>,
     [](CEnvelopeRecord* e, const std::string& t) { Wall(e, true, false, t); }},
    {"NewAdjacentWall", 2, "WallCfg", &AddWall, false, &IZelWall::iid, &CreateElement<CWall>,
     [](CEnvelopeRecord* e, const std::string& t) { Wall(e, false, true, t); }},
    {"NewInternalWall", 0, "WallCfg", &AddWall, false, &IZelWall::iid, &CreateElement<CWall>,
     [](CEnvelopeRecord* e, const std::string& t) { Wall(e, false, false, t); }},
    {"NewRoof", 1, "RoofCfg", &AddRoof, false, &IZelRoof::iid, &CreateElement<CRoof>,
     [](CEnvelopeRecord*, const std::string&) {}},
    {"NewExternalSlabFloor", 1, "SlabFloorCfg", &AddSlabFloor, false, &IZelSlabFloor::iid,
     &CreateElement<CSlabFloor>, [](CEnvelopeRecord* e, const std::string&) { As<CSlabFloorImpl>(e).m_IsExternalSlabFloor = true; }},
    {"NewInternalSlabFloor", 2, "SlabFloorCfg", &AddSlabFloor, false, &IZelSlabFloor::iid,
     &CreateElement<CSlabFloor>, [](CEnvelopeRecord* e, const std::string&) { As<CSlabFloorImpl>(e).m_IsExternalSlabFloor = false; }},
    {"NewExternalThermalBridge", 1, "ThermalBridgeCfg", &AddThermalBridge, false, &IZelThermalBridge::iid,
     &CreateElement<CThermalBridge>,
     [](CEnvelopeRecord* e, const std::string&) { As<CThermalBridgeImpl>(e).m_IsExternalBridge = true; }},
    {"NewInternalThermalBridge", 2, "ThermalBridgeCfg", &AddThermalBridge, false, &IZelThermalBridge::iid,
     &CreateElement<CThermalBridge>,
     [](CEnvelopeRecord* e, const std::string&) { As<CThermalBridgeImpl>(e).m_IsExternalBridge = false; }},
    {"NewCovering", 2, "CoveringCfg", &AddCovering, false, &IZelCovering::iid, &CreateElement<CCovering>,
     [](CEnvelopeRecord*, const std::string&) {}},
    {"NewExternalWindow", 1, "WindowCfg", &AddWindow, true, &IZelWindow::iid, &CreateElement<CWindow>,
     [](CEnvelopeRecord* e, const std::string&) { As<CWindowImpl>(e).m_IsExterior = true; }},
    {"NewInternalWindow", 2, "WindowCfg", &AddWindow, true, &IZelWindow::iid, &CreateElement<CWindow>,
     [](CEnvelopeRecord* e, const std::string&) { As<CWindowImpl>(e).m_IsExterior = false; }},
    {"NewExternalDoor", 1, "DoorCfg", &AddDoor, true, &IZelDoor::iid, &CreateElement<CDoor>,
     [](CEnvelopeRecord* e, const std::string&) { As<CDoorImpl>(e).m_IsExterior = true; }},
    {"NewInternalDoor", 2, "DoorCfg", &AddDoor, true, &IZelDoor::iid, &CreateElement<CDoor>,
     [](CEnvelopeRecord* e, const std::string&) { As<CDoorImpl>(e).m_IsExterior = false; }},
}};

// Returns a reference into the constant table, so it stays valid for the whole call of newElement.
// A name without a row is a programming error and throws; the callers look it up inside the
// function they hand to Guard.
const ElementFactory& Factory(std::string_view method) {
  for (const ElementFactory& f : kFactories)
    if (method == f.method) return f;
  throw std::logic_error("no factory");
}

}  // namespace

// Maps a caller's interface to the building's own space by GlobalId instead of casting the
// pointer. A space whose id is not in this building's list therefore gives null, as does a listed
// object that is no CSpace. Only the null argument is logged here.
CSpace* CBuilding::getSpace(IZelSpace* space) {
  if (space == nullptr) {
    LogLine(kLevelError, "getSpace", "no pointer submitted");
    return nullptr;
  }
  if (spaces_ == nullptr) return nullptr;
  return dynamic_cast<CSpace*>(spaces_->withGlobalId(GlobalIdOf(space)));
}

// Returns no, one or two spaces, the element's own space first. An id that is not listed and an
// element without any space both give an empty vector, so a caller that must tell them apart has
// to look up the element itself, as deleteElement does for the internal wall.
std::vector<CRootImpl*> CBuilding::getSpacesOfElement(std::string_view id) {
  std::vector<CRootImpl*> spaces;
  auto* element = dynamic_cast<CBuildingElementImpl*>(buildingElements().withGlobalId(id));
  if (element == nullptr) return spaces;
  if (CRootImpl* s = element->get_Space()) spaces.push_back(s);
  if (CRootImpl* s = element->get_OtherSpace()) spaces.push_back(s);
  return spaces;
}

// The common path of all element factories. Parent, configuration type and spaces are checked in
// that order before anything is created, so a call refused for one of them leaves the building
// unchanged. A null buildingElement means that the factory takes no parent at all.
HRESULT CBuilding::newElement(const ElementFactory& row, BSTR Name, BSTR ConfigType, IZelSpace* spaceA,
                              IZelSpace* spaceB, const VARIANT* buildingElement, void** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  // The parent wall or roof of a window or door.
  std::string parent;
  // A window or door whose argument was not given skips this block and is added with an empty
  // parent; an argument that is given must lead to a wall or roof.
  if (buildingElement != nullptr && IsGiven(*buildingElement)) {
    VARIANT object;
    VariantInit(&object);
    // Converting into a local variant accepts whatever form can become a dispatch pointer and
    // leaves the caller's argument untouched. The local one holds its own reference, which
    // VariantClear drops below.
    if (FAILED(VariantChangeType(&object, buildingElement, 0, VT_DISPATCH))) {
      const char* text = "the VARIANT type of BuildingElement is not supported!";
      return ReportApart(row.method, text, text);
    }
    if (IDispatch* d = object.pdispVal) {
      com::ComPtr<IZelWall> wall;
      if (SUCCEEDED(d->QueryInterface(IZelWall::iid, reinterpret_cast<void**>(&wall))) && wall)
        parent = GlobalIdOf(wall.get());
      com::ComPtr<IZelRoof> roof;
      // The roof is tried only when the wall step yielded no id, so an object that answers as a
      // wall with an id is settled there.
      if (parent.empty() && SUCCEEDED(d->QueryInterface(IZelRoof::iid, reinterpret_cast<void**>(&roof))) && roof)
        parent = GlobalIdOf(roof.get());
    }
    VariantClear(&object);
    // A null dispatch pointer, an object that is neither wall nor roof, and one whose GlobalId is
    // empty all end up here.
    if (parent.empty()) {
      const char* text = "this BuildingElement is not supported as parent!";
      return ReportApart(row.method, text, text);
    }
  }
  // The configuration type must name a configuration of the kind.
  const std::string configType = com::BstrToUtf8(ConfigType);
  // Stays false when the building has no configuration, so no element can be made before there is
  // one.
  bool typeExists = false;
  if (buildingCfg_) {
    com::ComPtr<IZelConfigurationCollection> ofKind;
    // The type is sought only among configurations of the row's kind. A type carried by a WallCfg
    // alone does not let NewRoof pass, because that row asks for RoofCfg.
    if (SUCCEEDED(buildingCfg_->configurations().GetConfigurationAs(com::Bstr(row.cfgKind).get(), &ofKind)) &&
        ofKind) {
      VARIANT exists;
      VariantInit(&exists);
      // The variant type is tested before boolVal is read. The value is compared with
      // VARIANT_FALSE because a COM true is -1, not 1.
      typeExists = SUCCEEDED(ofKind->ExistConfigType(ConfigType, &exists)) && exists.vt == VT_BOOL &&
                   exists.boolVal != VARIANT_FALSE;
    }
  }
  if (!typeExists)
    return ReportApart(row.method, "A given config type doesn't exist", "A given config type doesn't exist!");
  // The spaces, both translated before either is tested.
  CSpace* a = nullptr;
  // Stays null for rows with one space or none, and the later step that adds the element to its
  // spaces relies on that.
  CSpace* b = nullptr;
  if (row.spaces == 0) {
    // The internal wall may come without a space, but a pointer that is given must still resolve.
    // Testing for null first also keeps getSpace from logging an error for a permitted omission.
    if (spaceA != nullptr && (a = getSpace(spaceA)) == nullptr)
      return ReportApart(row.method, "Invalid space pointers", "Invalid space pointers!");
  } else {
    a = getSpace(spaceA);
    // Looked up only for rows with two spaces: the one-space factories pass null here, which
    // getSpace would log as an error.
    if (row.spaces == 2) b = getSpace(spaceB);
    if (a == nullptr || (row.spaces == 2 && b == nullptr)) {
      const char* text = row.spaces == 2 ? "Invalid space pointers" : "Invalid space pointer";
      return ReportApart(row.method, text, std::string(text) + "!");
    }
  }
  // The element: one reference per space (the internal wall always one).
  CEnvelopeRecord* element = nullptr;
  // Covers a creator that fails and one that reports success without an object. In the second case
  // h holds no error, so E_OUTOFMEMORY stands in for it, except for the internal wall, which
  // reports its own message for both.
  if (HRESULT h = row.create(&element); FAILED(h) || element == nullptr) {
    if (row.spaces == 0)
      return ReportApart(row.method, "error creating wall instance", "error creating wall instance!");
    return FAILED(h) ? h : E_OUTOFMEMORY;
  }
  IUnknown* unknown = element->unknown();
  if (row.spaces == 2) unknown->AddRef();
  // Name, flags, type, configuration and spaces are all set before the element is added to a
  // space, so the space's add method receives a fully described element.
  element->set_Name(com::BstrToUtf8(Name));
  row.flags(element, configType);
  element->value_ConfigType() = configType;
  element->set_BuildingCfg(buildingCfg_.get());
  element->set_Space(a);
  if (row.spaces == 2) element->set_OtherSpace(b);
  // An internal wall without space skips both additions and is then known only to the building's
  // list. deleteElement has a branch of its own for that state.
  if (a != nullptr) row.add(a, element, parent);
  if (b != nullptr) row.add(b, element, parent);
  buildingElements().push_back(element);
  // The caller gets a reference of its own here, on top of those counted for the spaces, so
  // releasing the returned interface does not use up one of them.
  const HRESULT result = unknown->QueryInterface(*row.iid, pVal);
  markModified(2);
  return result;
}

// Stringizing the method name yields both the Guard label and the table key, so the two cannot
// drift apart. A method without a matching row still compiles and throws from Factory when called.
#define QUADREL_FACTORY_1(Method, Itf)                                                               \
  HRESULT CBuilding::Method(BSTR Name, BSTR ConfigType, IZelSpace* Space, Itf** pVal) {             \
    return Guard(#Method, [&] {                                                                      \
      return newElement(Factory(#Method), Name, ConfigType, Space, nullptr, nullptr,                \
                        reinterpret_cast<void**>(pVal));                                             \
    });                                                                                              \
  }
// The same for factories between two spaces. Whether the second space is demanded is decided by
// the spaces column of the row, not by this signature.
#define QUADREL_FACTORY_2(Method, Itf)                                                                          \
  HRESULT CBuilding::Method(BSTR Name, BSTR ConfigType, IZelSpace* SpaceA, IZelSpace* SpaceB, Itf** pVal) {   \
    return Guard(#Method, [&] {                                                                                 \
      return newElement(Factory(#Method), Name, ConfigType, SpaceA, SpaceB, nullptr,                          \
                        reinterpret_cast<void**>(pVal));                                                        \
    });                                                                                                         \
  }
// NewInternalWall uses the one-space form although its row says 0 spaces: the form only gives the
// signature, and the 0 is what lets Space be null. Windows and doors are written out below because
// they take a further argument.
QUADREL_FACTORY_1(NewExternalWall, IZelWall)
QUADREL_FACTORY_2(NewAdjacentWall, IZelWall)
QUADREL_FACTORY_1(NewInternalWall, IZelWall)
QUADREL_FACTORY_1(NewRoof, IZelRoof)
QUADREL_FACTORY_1(NewExternalSlabFloor, IZelSlabFloor)
QUADREL_FACTORY_2(NewInternalSlabFloor, IZelSlabFloor)
QUADREL_FACTORY_1(NewExternalThermalBridge, IZelThermalBridge)
QUADREL_FACTORY_2(NewInternalThermalBridge, IZelThermalBridge)
QUADREL_FACTORY_2(NewCovering, IZelCovering)
#undef QUADREL_FACTORY_1
#undef QUADREL_FACTORY_2

HRESULT CBuilding::NewExternalWindow(BSTR Name, BSTR ConfigType, IZelSpace* Space, VARIANT BuildingElement,
                                     IZelWindow** pVal) {
  return Guard("NewExternalWindow", [&] {
    // The address of the by-value argument is always non-null, so newElement examines it. An
    // argument the caller left out is recognised there by IsGiven.
    return newElement(Factory("NewExternalWindow"), Name, ConfigType, Space, nullptr, &BuildingElement,
                      reinterpret_cast<void**>(pVal));
  });
}
HRESULT CBuilding::NewInternalWindow(BSTR Name, BSTR ConfigType, IZelSpace* SpaceA, IZelSpace* SpaceB,
                                     VARIANT BuildingElement, IZelWindow** pVal) {
  return Guard("NewInternalWindow", [&] {
    // Both spaces are required here, and the parent stays optional as for the external window.
    return newElement(Factory("NewInternalWindow"), Name, ConfigType, SpaceA, SpaceB, &BuildingElement,
                      reinterpret_cast<void**>(pVal));
  });
}
HRESULT CBuilding::NewExternalDoor(BSTR Name, BSTR ConfigType, IZelSpace* Space, VARIANT BuildingElement,
                                   IZelDoor** pVal) {
  return Guard("NewExternalDoor", [&] {
    return newElement(Factory("NewExternalDoor"), Name, ConfigType, Space, nullptr, &BuildingElement,
                      reinterpret_cast<void**>(pVal));
  });
}
HRESULT CBuilding::NewInternalDoor(BSTR Name, BSTR ConfigType, IZelSpace* SpaceA, IZelSpace* SpaceB,
                                   VARIANT BuildingElement, IZelDoor** pVal) {
  return Guard("NewInternalDoor", [&] {
    return newElement(Factory("NewInternalDoor"), Name, ConfigType, SpaceA, SpaceB, &BuildingElement,
                      reinterpret_cast<void**>(pVal));
  });
}

// ------------------------------------------------------------ deletes
// One row per delete: its name, group (1 one space; 2 two spaces, going
// on with one; 3 two spaces, going on with any; 4 both spaces or nothing),
// the group-1 not-found line (null: none) and the level of the group-3
// line for a count other than two.
struct ElementDelete {
  const char* method;
  int group;
  const char* notFound;
  // The count test is shared by groups 2 and 3, so the level also applies to a group-2 element
  // that has just one space left. Groups 1 and 4 do not read it.
  int countLevel;
};

namespace {

// The group selects the branch of deleteElement. As with the factories, the names must match the
// method names the macro below turns into strings, and the array size must match the number of
// rows.
constexpr std::array<ElementDelete, 13> kDeletes = {{
    {"DeleteExternalWall", 1, nullptr, 0},
    {"DeleteInternalWall", 1, nullptr, 0},
    {"DeleteRoof", 1, nullptr, 0},
    {"DeleteExternalSlabFloor", 1, nullptr, 0},
    {"DeleteExternalThermalBridge", 1, nullptr, 0},
    {"DeleteExternalWindow", 1, "window not found (probably already deleted)", 0},
    {"DeleteExternalDoor", 1, "door not found (probably already deleted)", 0},
    {"DeleteAdjacentWall", 2, nullptr, kLevelError},
    {"DeleteInternalSlabFloor", 2, nullptr, kLevelError},
    {"DeleteInternalThermalBridge", 3, nullptr, kLevelError},
    {"DeleteInternalWindow", 3, nullptr, kLevelWarning},
    {"DeleteInternalDoor", 3, nullptr, kLevelWarning},
    {"DeleteCovering", 4, nullptr, 0},
}};

const ElementDelete& Delete(std::string_view method) {
  for (const ElementDelete& d : kDeletes)
    if (method == d.method) return d;
  throw std::logic_error("no delete");
}

// False for a null space, for an object that is no CSpace, and when the space reports that it
// removed nothing.
bool RemoveFromSpace(CRootImpl* space, const std::string& id) {
  auto* s = dynamic_cast<CSpace*>(space);
  return s != nullptr && s->removeElement(id);
}

}  // namespace

// The common path of all element deletes. The return code tells a call that could not be carried
// out from one that ran: E_INVALIDARG means the element did not fit the delete, while S_OK with
// IsDeleted false means that a removal did not succeed or, in group 2, that there was nothing to
// remove.
HRESULT CBuilding::deleteElement(const ElementDelete& row, IUnknown* given, VARIANT* IsDeleted) {
  if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
  if (given == nullptr) return E_POINTER;
  com::ComPtr<IZelElement> probe;
  std::string id;
  {
    // Every element interface has its GlobalId at dispid 1.
    com::ComPtr<IDispatch> d;
    // The deletes take different element interfaces, so the id is read by late binding through
    // IDispatch, which spares a branch for each interface.
    if (FAILED(given->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&d))) || !d) return E_INVALIDARG;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(d->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr)) && v.vt == VT_BSTR)
      id = com::BstrToUtf8(v.bstrVal);
    // Frees the returned string, so it has to come after the copy into id.
    VariantClear(&v);
  }
  // Must be read before anything is removed: the spaces are found through the building's own list,
  // and after removeFromBuilding the same call would return none.
  std::vector<CRootImpl*> spaces = getSpacesOfElement(id);
  auto removeFromBuilding = [&] {
    if (CRootImpl* e = buildingElements().withGlobalId(id)) buildingElements().remove(e);
  };
  const std::string method = row.method;
  switch (row.group) {
    case 1: {
      // Group 1 insists on exactly one space. An adjacent wall handed to DeleteExternalWall has
      // two, so the call ends with E_INVALIDARG and both spaces keep the wall.
      if (spaces.size() != 1) {
        // A wall made without space: only the factory's reference holds it.
        CRootImpl* listed = buildingElements().withGlobalId(id);
        if (method == "DeleteInternalWall" && spaces.empty() && listed != nullptr) {
          // Taken off the list before the release, because the release can destroy the wall and
          // the list would then point at a dead object.
          buildingElements().remove(listed);
          dynamic_cast<CElementImpl*>(listed)->unknown()->Release();
          markModified(2);
          SetBool(IsDeleted, true);
          return S_OK;
        }
        if (row.notFound != nullptr) LogLine(kLevelError, method, row.notFound);
        return E_INVALIDARG;
      }
      // The list entry goes first: the element's references are counted by space, so giving it up
      // there may end it, and the list must not still name it then.
      removeFromBuilding();
      const bool removed = RemoveFromSpace(spaces[0], id);
      if (removed) markModified(2);
      SetBool(IsDeleted, removed);
      return S_OK;
    }
    case 2:
    case 3: {
      // Without any space group 2 stops here and leaves the building's list alone. Group 3 goes
      // on: it logs the count, drops the list entry and, as its loop has nothing to do, answers
      // false.
      if (row.group == 2 && spaces.empty()) {
        LogLine(kLevelWarning, method, "element does not exist");
        SetBool(IsDeleted, false);
        return S_OK;
      }
      if (spaces.size() != 2) LogLine(row.countLevel, method, "element does not belong to two spaces");
      removeFromBuilding();
      bool removed = false;
      // The loop ends at the first refusal, so removed is true only if each space found gave up
      // the element. With one space left, that single removal decides the answer.
      for (CRootImpl* s : spaces) {
        removed = RemoveFromSpace(s, id);
        if (!removed) {
          LogLine(kLevelError, method, "error deleting element from space");
          break;
        }
      }
      markModified(2);
      SetBool(IsDeleted, removed);
      return S_OK;
    }
    default: {
      // A covering needs both of its spaces. The test precedes every change, so a covering with
      // only one is refused with the list and the space as they were.
      if (spaces.size() != 2) return E_INVALIDARG;
      removeFromBuilding();
      const bool removed = RemoveFromSpace(spaces[0], id) && RemoveFromSpace(spaces[1], id);
      if (removed) markModified(2);
      SetBool(IsDeleted, removed);
      return S_OK;
    }
  }
}

// Every element interface converts to IUnknown here, which lets one deleteElement serve them all;
// the name picks the row that tells them apart.
#define QUADREL_DELETE(Method, Itf)                                                \
  HRESULT CBuilding::Method(Itf* pElement, VARIANT* IsDeleted) {                   \
    return Guard(#Method, [&] { return deleteElement(Delete(#Method), pElement, IsDeleted); }); \
  }
QUADREL_DELETE(DeleteExternalWall, IZelWall)
QUADREL_DELETE(DeleteAdjacentWall, IZelWall)
QUADREL_DELETE(DeleteInternalWall, IZelWall)
QUADREL_DELETE(DeleteRoof, IZelRoof)
QUADREL_DELETE(DeleteExternalSlabFloor, IZelSlabFloor)
QUADREL_DELETE(DeleteInternalSlabFloor, IZelSlabFloor)
QUADREL_DELETE(DeleteExternalThermalBridge, IZelThermalBridge)
QUADREL_DELETE(DeleteInternalThermalBridge, IZelThermalBridge)
QUADREL_DELETE(DeleteCovering, IZelCovering)
QUADREL_DELETE(DeleteExternalWindow, IZelWindow)
QUADREL_DELETE(DeleteInternalWindow, IZelWindow)
QUADREL_DELETE(DeleteExternalDoor, IZelDoor)
QUADREL_DELETE(DeleteInternalDoor, IZelDoor)
#undef QUADREL_DELETE

// ------------------------------------------------------------ lists of the building
HRESULT CBuilding::createServiceLists() {
  // Each list is stored as soon as it exists. If a later one cannot be created, the earlier ones
  // stay set, and releaseServiceLists copes with that by testing each pointer on its own.
  com::ComObject<CBuildingSystemRelationshipCollection>* systems = nullptr;
  if (HRESULT h = CreateHeld(&systems); FAILED(h)) return h;
  systemRelationships_ = systems;
  com::ComObject<CThermalModelCollection>* thermal = nullptr;
  if (HRESULT h = CreateHeld(&thermal); FAILED(h)) return h;
  thermalModels_ = thermal;
  com::ComObject<CAcousticModelCollection>* acoustic = nullptr;
  if (HRESULT h = CreateHeld(&acoustic); FAILED(h)) return h;
  acousticModels_ = acoustic;
  return S_OK;
}

void CBuilding::releaseServiceLists() {
  // A read that broke off before the building's end settles its
  // references first.
  endElement();
  // What the building alone holds goes with it.
  std::vector<CRootImpl*> alone;
  // Collected first and removed in a second loop, because removing while walking the list would
  // change the sequence under the iteration.
  for (CRootImpl* e : buildingElements().items())
    if (HeldByBuilding(e)) alone.push_back(e);
  for (CRootImpl* e : alone) {
    buildingElements().remove(e);
    static_cast<CElementImpl*>(e)->unknown()->Release();
  }
  // For each list the items are released before the list itself, since they are reached through
  // it. Setting the pointer to null makes a second call skip it and lets the methods that test for
  // a missing list see that it is gone.
  if (systemRelationships_ != nullptr) {
    ReleaseItems<CBuildingSystemRelationship>(*systemRelationships_);
    com::detail::DefaultUnknown(systemRelationships_)->Release();
    systemRelationships_ = nullptr;
  }
  if (thermalModels_ != nullptr) {
    ReleaseItems<CThermalModel>(*thermalModels_);
    com::detail::DefaultUnknown(thermalModels_)->Release();
    thermalModels_ = nullptr;
  }
  if (acousticModels_ != nullptr) {
    ReleaseItems<CAcousticModel>(*acousticModels_);
    com::detail::DefaultUnknown(acousticModels_)->Release();
    acousticModels_ = nullptr;
  }
}

// ------------------------------------------------------------ systems
HRESULT CBuilding::get_SystemRelationships(IZelBuildingSystemRelationshipCollection** pVal) {
  // A missing list is no error: the caller gets S_OK with a null pointer.
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (systemRelationships_ == nullptr) return S_OK;
  return HandOut(systemRelationships_, pVal);
}

// Relates a system made elsewhere to the building. Only the plain system
// ("QUADREL.System.1") is taken: a system of one of the four kinds belongs
// to the building that made it, and any other object offering IZelSystem
// is no model object; for those (and for null) the relationship stays
// without system, and its System getter reports that. The relationship
// holds one reference on the system (as on every system it holds), so the
// caller's release cannot leave it pointing at nothing. No event, no mark.
HRESULT CBuilding::NewSystemRelationship(IZelSystem* system) {
  return Guard("NewSystemRelationship", [&]() -> HRESULT {
    if (systemRelationships_ == nullptr) return Unexpected("NewSystemRelationship");
    com::ComObject<CBuildingSystemRelationship>* relationship = nullptr;
    if (HRESULT h = CreateHeld(&relationship); FAILED(h)) return h;
    relationship->set_Owner(this);
    // The cast gives null for a null pointer as well as for any other kind of object, so one test
    // covers both. The relationship is listed in either case, which is why code walking the list
    // must expect a relationship without system.
    if (auto* plain = dynamic_cast<CBareSystem*>(system)) {
      system->AddRef();
      relationship->adoptSystem(plain);
    }
    systemRelationships_->push_back(relationship);
    return S_OK;
  });
}

HRESULT CBuilding::newSystem(const SystemKind& kind, BSTR Name, void** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  if (systemRelationships_ == nullptr) return Unexpected(std::string("New") + kind.name);
  com::ComObject<CBuildingSystemRelationship>* relationship = nullptr;
  // The relationship is made before the system, and neither is listed until both exist. A failing
  // system creation thus has only the relationship to release, and the list stays as it was.
  if (HRESULT h = CreateHeld(&relationship); FAILED(h)) return h;
  CSystemImpl* system = nullptr;
  if (HRESULT h = kind.create(&system); FAILED(h)) {
    relationship->Release();
    return h;
  }
  systemRelationships_->push_back(relationship);
  relationship->set_Owner(this);
  relationship->adoptSystem(system);
  system->set_Name(com::BstrToUtf8(Name));
  system->setBuilding(this);
  const HRESULT h = system->unknown()->QueryInterface(*kind.iid, pVal);
  if (FAILED(h)) return h;
  // Fired once the system is listed, named and tied to the building, so a listener sees it
  // complete. The cast from void* relies on the interface named by kind.iid deriving from
  // IDispatch.
  fireSystemEvent(kind.newEvent, static_cast<IDispatch*>(*pVal));
  markModified(3);
  return S_OK;
}

// The numbers come from the newEvent and deleteEvent of a SystemKind. One without a case, such as
// 10, is passed over silently, so a further kind needs its two cases here.
void CBuilding::fireSystemEvent(int dispid, IDispatch* system) {
  switch (dispid) {
    case 8: Fire_OnNewHeatingSystem(this, system); break;
    case 9: Fire_OnDeleteHeatingSystem(this, system); break;
    case 11: Fire_OnNewWaterSystem(this, system); break;
    case 12: Fire_OnDeleteWaterSystem(this, system); break;
    case 13: Fire_OnNewElectricalSystem(this, system); break;
    case 14: Fire_OnDeleteElectricalSystem(this, system); break;
    case 15: Fire_OnNewFurnitureCollection(this, system); break;
    case 16: Fire_OnDeleteFurnitureCollection(this, system); break;
    default: break;
  }
}

HRESULT CBuilding::deleteSystem(const SystemKind& kind, const char* method, const char* what, IDispatch* system,
                                VARIANT* IsDeleted) {
  if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
  if (system == nullptr) return ReportOnly(method, std::string("invalid ") + what + " pointer");
  if (systemRelationships_ == nullptr) return Unexpected(method);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT v;
  VariantInit(&v);
  std::string id;
  if (SUCCEEDED(system->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr)) && v.vt == VT_BSTR)
    id = com::BstrToUtf8(v.bstrVal);
  VariantClear(&v);
  // The system is matched by its GlobalId, not by the pointer. An unknown id is only a warning and
  // answers S_OK with false.
  CBuildingSystemRelationshipImpl* found = systemRelationships_->withSystemId(id);
  if (found == nullptr) {
    LogLine(kLevelWarning, method, std::string("unknown ") + what + "!");
    SetBool(IsDeleted, false);
    return S_OK;
  }
  // Fired before anything is taken apart, so a listener still finds the system in the building
  // with its products.
  fireSystemEvent(kind.deleteEvent, system);
  // A deleted heating system takes its devices out of the thermal zones
  // (whatever delete was called: the kind is the system's own).
  CSystemImpl* deleted = found->system();
  // The products are read from the system itself, so the thermal zones have to be cleared before
  // the relationship is released below. A system without a kind is skipped, as strcmp must not be
  // given null.
  if (deleted->systemKind() != nullptr && std::strcmp(deleted->systemKind(), "HeatingSystem") == 0)
    for (CRootImpl* product : deleted->products().items())
      removeProductFromThermalZones(product->get_GlobalId().get(), true);
  markModified(3);
  // Off the list first, then released, so the list does not point at a relationship that the
  // release may have ended.
  systemRelationships_->remove(found);
  ReleaseItem<CBuildingSystemRelationship>(found);
  SetBool(IsDeleted, true);
  return S_OK;
}

// Generates the New and Delete pair of one kind. Index is a position in SystemKinds() and must
// pick the kind that the method name states; the compiler does not tie the two together.
#define QUADREL_SYSTEM(Kind, Index, What)                                                             \
  HRESULT CBuilding::New##Kind(BSTR Name, IZel##Kind** pVal) {                                         \
    return Guard("New" #Kind, [&] { return newSystem(SystemKinds()[Index], Name, reinterpret_cast<void**>(pVal)); }); \
  }                                                                                                    \
  HRESULT CBuilding::Delete##Kind(IZel##Kind* p, VARIANT* IsDeleted) {                                 \
    return Guard("Delete" #Kind, [&] { return deleteSystem(SystemKinds()[Index], "Delete" #Kind, What, p, IsDeleted); }); \
  }
QUADREL_SYSTEM(HeatingSystem, 0, "heating system")
QUADREL_SYSTEM(WaterSystem, 1, "water system")
QUADREL_SYSTEM(ElectricalSystem, 2, "electrical system")
QUADREL_SYSTEM(FurnitureCollection, 3, "furniture collection")
#undef QUADREL_SYSTEM

HRESULT CBuilding::GetSystemAs(BSTR SystemType, BSTR SystemName, IUnknown** pVal) {
  return Guard("GetSystemAs", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const SystemKind* kind = SystemKindNamed(com::BstrToUtf8(SystemType));
    if (kind == nullptr || systemRelationships_ == nullptr) return S_OK;
    const std::string name = com::BstrToUtf8(SystemName);
    // Kind and name must both match exactly, and the first match in list order wins when names
    // repeat. Relationships without system and systems without a kind are passed over. No match
    // leaves the output null with S_OK.
    for (CBuildingSystemRelationshipImpl* r : *systemRelationships_) {
      CSystemImpl* s = r->system();
      if (s != nullptr && s->systemKind() != nullptr && std::strcmp(s->systemKind(), kind->name) == 0 &&
          s->get_Name().get() == name)
        return s->unknown()->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(pVal));
    }
    return S_OK;
  });
}

// The flag is only handed on to the models; the walk over them ends with the first one whose
// removeProduct returns true.
void CBuilding::removeProductFromThermalZones(std::string_view productId, bool stopAfterFirst) {
  if (thermalModels_ == nullptr) return;
  for (CThermalModelImpl* m : thermalModels_->items())
    if (auto* model = dynamic_cast<CThermalModel*>(m); model && model->removeProduct(productId, stopAfterFirst))
      return;
}

// An empty kind means heating systems. A system of the right kind that lacks the product does not
// end the search: with two heating systems and the product in the second, the first yields null
// and the loop goes on. No reference is added to the result here.
CRootImpl* CBuilding::getSystemProduct(std::string_view productId, std::string_view kind) {
  if (kind.empty()) kind = "HeatingSystem";
  if (systemRelationships_ == nullptr) return nullptr;
  for (CBuildingSystemRelationshipImpl* r : *systemRelationships_) {
    CSystemImpl* s = r->system();
    if (s == nullptr || s->systemKind() == nullptr || kind != s->systemKind()) continue;
    if (CRootImpl* p = s->findProduct(productId)) return p;
  }
  return nullptr;
}

// ------------------------------------------------------------ models
namespace {

template <class Model, class Itf, class List>
HRESULT NewModel(CBuilding& building, List* list, BSTR Name, Itf** pVal,
                 HRESULT (CProxy__IZelBuildingEvents::*fire)(IZelBuilding*, IDispatch*)) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  com::ComObject<Model>* model = nullptr;
  if (HRESULT h = CreateHeld(&model); FAILED(h)) return h;
  model->set_Name(com::BstrToUtf8(Name));
  // Handing out comes before listing, so on failure only the reference from creation has to be
  // dropped and the building has not been touched.
  if (HRESULT h = HandOut(static_cast<Model*>(model), pVal); FAILED(h)) {
    model->Release();
    return h;
  }
  list->push_back(model);
  // Chosen at compile time: a model class with setRoot is tied to the building through it, any
  // other through set_Owner. Both happen before the event, so a listener can already reach the
  // building from the model.
  if constexpr (requires { model->setRoot(&building); })
    model->setRoot(&building);
  else
    model->set_Owner(&building);
  (building.*fire)(&building, *pVal);
  building.markModified(3);
  return S_OK;
}

template <class Model, class Itf, class List>
HRESULT DeleteModel(CBuilding& building, List* list, Itf* given, VARIANT* IsDeleted,
                    HRESULT (CProxy__IZelBuildingEvents::*fire)(IZelBuilding*, IDispatch*)) {
  if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
  if (given == nullptr) return E_POINTER;
  VARIANT exists;
  VariantInit(&exists);
  // Exists is asked with the caller's own interface. A model that is not in this list is an
  // invalid argument, not a delete that answers false.
  if (HRESULT h = list->Exists(given, &exists); FAILED(h)) return h;
  if (exists.boolVal == VARIANT_FALSE) return E_INVALIDARG;
  auto* model = list->withGlobalId(GlobalIdOf(given));
  if (model == nullptr) {
    SetBool(IsDeleted, false);
    return S_OK;
  }
  // Here the model leaves the list before the event, unlike in deleteSystem, which fires first.
  // The release comes last, so the list's reference still keeps the model alive while listeners
  // run.
  list->remove(model);
  (building.*fire)(&building, given);
  building.markModified(3);
  ReleaseItem<Model>(model);
  SetBool(IsDeleted, true);
  return S_OK;
}

}  // namespace

HRESULT CBuilding::get_ThermalModels(IZelThermalModelCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return thermalModels_ ? HandOut(thermalModels_, pVal) : S_OK;
}
HRESULT CBuilding::get_AcousticModels(IZelAcousticModelCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return acousticModels_ ? HandOut(acousticModels_, pVal) : S_OK;
}
HRESULT CBuilding::NewThermalModel(BSTR Name, IZelThermalModel** pVal) {
  return Guard("NewThermalModel", [&] {
    // Only the model class is named; interface and list type are deduced from the arguments. The
    // member pointer selects the event, so thermal and acoustic models share one sequence of
    // steps.
    return NewModel<CThermalModel>(*this, thermalModels_, Name, pVal, &CProxy__IZelBuildingEvents::Fire_OnNewThermalModel);
  });
}
HRESULT CBuilding::DeleteThermalModel(IZelThermalModel* p, VARIANT* IsDeleted) {
  return Guard("DeleteThermalModel", [&] {
    return DeleteModel<CThermalModel>(*this, thermalModels_, p, IsDeleted,
                                      &CProxy__IZelBuildingEvents::Fire_OnDeleteThermalModel);
  });
}
HRESULT CBuilding::NewAcousticModel(BSTR Name, IZelAcousticModel** pVal) {
  return Guard("NewAcousticModel", [&] {
    return NewModel<CAcousticModel>(*this, acousticModels_, Name, pVal,
                                    &CProxy__IZelBuildingEvents::Fire_OnNewAcousticModel);
  });
}
HRESULT CBuilding::DeleteAcousticModel(IZelAcousticModel* p, VARIANT* IsDeleted) {
  return Guard("DeleteAcousticModel", [&] {
    // Class, list and event must belong to the same sort of model. A change to the order of steps
    // belongs in DeleteModel, where it applies to thermal models as well.
    return DeleteModel<CAcousticModel>(*this, acousticModels_, p, IsDeleted,
                                       &CProxy__IZelBuildingEvents::Fire_OnDeleteAcousticModel);
  });
}

}  // namespace quadrel
