// The building's element factories and deletes: one table drives the
// thirteen factories (flags, spaces, references, events, listing, mark,
// refusals); the delete groups with their lines and results.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CCoveringDoor.h"
#include "SpaceSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

// A configuration of kind ("Wall", "Roof", ...) typed type.
void MakeCfg(IZelBuildingCfg* cfg, const std::string& kind, const char* type) {
  // Chooses the factory method by kind. Any text that matches none of the tested names ends in the
  // last branch and makes a door configuration, so a misspelt kind is not reported here. An ASSERT
  // that fails leaves this helper but not the calling test, which goes on. The typed pointer is
  // dropped at the end of its branch; the tests reach the configuration again through its type
  // text.
  Bstr t(type);
  if (kind == "Wall") {
    ComPtr<IZelWallCfg> c;
    ASSERT_EQ(cfg->NewWallCfg(t.get(), &c), S_OK);
  } else if (kind == "Roof") {
    ComPtr<IZelRoofCfg> c;
    ASSERT_EQ(cfg->NewRoofCfg(t.get(), &c), S_OK);
  } else if (kind == "SlabFloor") {
    ComPtr<IZelSlabFloorCfg> c;
    ASSERT_EQ(cfg->NewSlabFloorCfg(t.get(), &c), S_OK);
  } else if (kind == "ThermalBridge") {
    ComPtr<IZelThermalBridgeCfg> c;
    ASSERT_EQ(cfg->NewThermalBridgeCfg(t.get(), &c), S_OK);
  } else if (kind == "Covering") {
    ComPtr<IZelCoveringCfg> c;
    ASSERT_EQ(cfg->NewCoveringCfg(t.get(), &c), S_OK);
  } else if (kind == "Window") {
    ComPtr<IZelWindowCfg> c;
    ASSERT_EQ(cfg->NewWindowCfg(t.get(), &c), S_OK);
  } else {
    ComPtr<IZelDoorCfg> c;
    ASSERT_EQ(cfg->NewDoorCfg(t.get(), &c), S_OK);
  }
}

// Reads a property the late-bound way: GetIDsOfNames turns the name into a dispid, and Invoke with
// DISPATCH_PROPERTYGET fetches the value. That lets the factory table hold its flags as text,
// without a typed pointer of the element's kind. EXPECT stands here because the ASSERT macros need
// a function that returns void.
Variant GetByName(IUnknown* object, const char* member) {
  ComPtr<IDispatch> d;
  EXPECT_EQ(object->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&d)), S_OK);
  Bstr name(member);
  OLECHAR* names[] = {name.get()};
  DISPID id = 0;
  EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK) << member;
  // A plain property get passes no arguments: both arrays are null and both counts are 0.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Variant back;
  EXPECT_EQ(d->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &back, nullptr, nullptr), S_OK) << member;
  return back;
}

using qt::RefsOf;

// Adds the building's own configuration to the space fixture. Types made through cfg are therefore
// the ones the building's factories look up.
struct Building : qt::SpaceFixture {
  ComPtr<IZelBuildingCfg> cfg;
  // A constructor can't use ASSERT, so a failure here is recorded and the test runs on.
  Building() { EXPECT_EQ(building->get_BuildingCfg(&cfg), S_OK); }
  // Reads the implementation's list directly, so a refusal can be checked by an unchanged count.
  std::size_t Listed() { return impl()->buildingElements().size(); }
};

using Call = std::function<HRESULT(IZelBuilding*, BSTR, BSTR, IZelSpace*, IZelSpace*, ComPtr<IUnknown>&)>;
// Wraps a factory method that takes one space and a typed out pointer into the common Call
// signature, so that one table can hold factories of different interfaces. The second space is
// accepted and dropped, which lets the table test pass two spaces to every row.
template <class I, class F>
Call One(F f) {
  return [f](IZelBuilding* b, BSTR n, BSTR t, IZelSpace* a, IZelSpace*, ComPtr<IUnknown>& out) {
    ComPtr<I> e;
    HRESULT h = (b->*f)(n, t, a, &e);
    // Detach and Attach move the one reference the factory gave out, without an AddRef or Release
    // between them. The reference counts checked later depend on this. After a refusal e is null
    // and out stays as the caller passed it.
    if (e) out.Attach(static_cast<IUnknown*>(e.Detach()));
    return h;
  };
}
// Same adapter for factories that join two spaces; here both are handed on, in the caller's order.
template <class I, class F>
Call Two(F f) {
  return [f](IZelBuilding* b, BSTR n, BSTR t, IZelSpace* a, IZelSpace* c, ComPtr<IUnknown>& out) {
    ComPtr<I> e;
    HRESULT h = (b->*f)(n, t, a, c, &e);
    if (e) out.Attach(static_cast<IUnknown*>(e.Detach()));
    return h;
  };
}
// For windows and doors in one space. The empty Variant in the parent's place means that the
// opening gets no host element.
template <class I, class F>
Call OneOpening(F f) {
  return [f](IZelBuilding* b, BSTR n, BSTR t, IZelSpace* a, IZelSpace*, ComPtr<IUnknown>& out) {
    ComPtr<I> e;
    HRESULT h = (b->*f)(n, t, a, Variant(), &e);
    if (e) out.Attach(static_cast<IUnknown*>(e.Detach()));
    return h;
  };
}
// The two-space form for openings, again without a parent.
template <class I, class F>
Call TwoOpening(F f) {
  return [f](IZelBuilding* b, BSTR n, BSTR t, IZelSpace* a, IZelSpace* c, ComPtr<IUnknown>& out) {
    ComPtr<I> e;
    HRESULT h = (b->*f)(n, t, a, c, Variant(), &e);
    if (e) out.Attach(static_cast<IUnknown*>(e.Detach()));
    return h;
  };
}

// One row of the table: how to call the factory and what the element it makes must look like.
struct Factory {
  const char* method;
  Call call;
  // Either 1 or 2. It decides whether the second space must be recorded and told, and the expected
  // reference count: a wall between two spaces must show 2 + 1 = 3.
  int spaces;
  // The configuration kind the factory accepts; the test makes it under the type "K1".
  const char* kind;
  // A kind the factory must refuse; the test makes it under "X1", so the type does exist, but for
  // other elements.
  const char* otherKind;
  // Property names with the value a new element must answer. The rows for the roof and the
  // covering leave the list empty.
  std::vector<std::pair<const char*, bool>> flags;
};

// The rows are built once, on the first call, and returned by reference. A later test searches the
// same vector for a row by its method name, and its begin() and end() must come from one
// container.
const std::vector<Factory>& Factories() {
  static const std::vector<Factory> rows = {
      {"NewExternalWall", One<IZelWall>(&IZelBuilding::NewExternalWall), 1, "Wall", "Roof",
       {{"IsExternalWall", true}, {"IsAdjacentToGround", false}}},
      {"NewAdjacentWall", Two<IZelWall>(&IZelBuilding::NewAdjacentWall), 2, "Wall", "Roof",
       {{"IsExternalWall", false}, {"IsAdjacentToOtherSpace", true}}},
      {"NewInternalWall", One<IZelWall>(&IZelBuilding::NewInternalWall), 1, "Wall", "Roof",
       {{"IsExternalWall", false}, {"IsAdjacentToOtherSpace", false}}},
      {"NewRoof", One<IZelRoof>(&IZelBuilding::NewRoof), 1, "Roof", "Wall", {}},
      {"NewExternalSlabFloor", One<IZelSlabFloor>(&IZelBuilding::NewExternalSlabFloor), 1, "SlabFloor", "Wall",
       {{"IsExternalSlabFloor", true}}},
      {"NewInternalSlabFloor", Two<IZelSlabFloor>(&IZelBuilding::NewInternalSlabFloor), 2, "SlabFloor", "Wall",
       {{"IsExternalSlabFloor", false}}},
      {"NewExternalThermalBridge", One<IZelThermalBridge>(&IZelBuilding::NewExternalThermalBridge), 1,
       "ThermalBridge", "Wall", {{"IsExternalBridge", true}}},
      {"NewInternalThermalBridge", Two<IZelThermalBridge>(&IZelBuilding::NewInternalThermalBridge), 2,
       "ThermalBridge", "Wall", {{"IsExternalBridge", false}}},
      {"NewCovering", Two<IZelCovering>(&IZelBuilding::NewCovering), 2, "Covering", "Wall", {}},
      {"NewExternalWindow", OneOpening<IZelWindow>(&IZelBuilding::NewExternalWindow), 1, "Window", "Door",
       {{"IsExterior", true}}},
      {"NewInternalWindow", TwoOpening<IZelWindow>(&IZelBuilding::NewInternalWindow), 2, "Window", "Door",
       {{"IsExterior", false}}},
      {"NewExternalDoor", OneOpening<IZelDoor>(&IZelBuilding::NewExternalDoor), 1, "Door", "Window",
       {{"IsExterior", true}}},
      {"NewInternalDoor", TwoOpening<IZelDoor>(&IZelBuilding::NewInternalDoor), 2, "Door", "Window",
       {{"IsExterior", false}}},
  };
  return rows;
}

// A new building is made for each row, so the expected counts, events and marks are absolute
// numbers and don't depend on the rows before.
TEST(QuadrelElementFactory, OneTableDrivesTheThirteenFactories) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  for (const Factory& f : Factories()) {
    // Names the factory in a failure message, since all rows share the same assertions.
    SCOPED_TRACE(f.method);
    Building b;
    qt::SpaceSink* sinkA = nullptr;
    qt::SpaceSink* sinkB = nullptr;
    ComPtr<IZelSpace> a = b.Add("A", &sinkA);
    ComPtr<IZelSpace> c = b.Add("B", &sinkB);
    MakeCfg(b.cfg.get(), f.kind, "K1");
    MakeCfg(b.cfg.get(), f.otherKind, "X1");
    // Reading the captured lines also uses them up. This call drops what the setup wrote, so that
    // the next comparison sees the refusal's line alone; the marks are emptied for the same
    // reason.
    log.lines();
    b.marks->seen.clear();

    // Another kind's type: refused, nothing changed.
    ComPtr<IUnknown> refused;
    // The Bstr temporaries live until the end of the full expression, so their raw pointers stay
    // valid for the whole call.
    EXPECT_EQ(f.call(b.building.get(), Bstr("E").get(), Bstr("X1").get(), a.get(), c.get(), refused),
              DISP_E_EXCEPTION);
    // The error text ends with an exclamation mark that the log line lacks, so the two are
    // compared separately.
    EXPECT_EQ(qt::TakeErrorDescription(),
              std::string("CBuilding::") + f.method + " - A given config type doesn't exist!");
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("3 CBuilding::") + f.method +
                                                    " - A given config type doesn't exist"});
    // Still null: the adapter attaches something only when the factory gave an object.
    EXPECT_EQ(refused.get(), nullptr);
    EXPECT_EQ(b.Listed(), 0u);
    EXPECT_TRUE(sinkA->seen.empty());
    EXPECT_TRUE(b.marks->seen.empty());

    ComPtr<IUnknown> e;
    ASSERT_EQ(f.call(b.building.get(), Bstr("E").get(), Bstr("K1").get(), a.get(), c.get(), e), S_OK);
    ASSERT_NE(e.get(), nullptr);
    // Flags are compared with VARIANT_TRUE and VARIANT_FALSE, which are -1 and 0, and not with C++
    // bool values.
    for (auto [flag, value] : f.flags)
      EXPECT_EQ(GetByName(e.get(), flag).boolVal, value ? VARIANT_TRUE : VARIANT_FALSE) << flag;
    // The building lists its elements as implementation objects, and this element is the first one
    // in a new building. An empty list gives a null pointer, which dynamic_cast passes on, so the
    // ASSERT below catches both an empty list and an object of another class.
    auto* record = dynamic_cast<quadrel::CEnvelopeRecord*>(static_cast<quadrel::CRootImpl*>(
        b.impl()->buildingElements().items().empty() ? nullptr : b.impl()->buildingElements().items()[0]));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->get_Name().get(), "E");
    EXPECT_EQ(record->value_ConfigType().get(), "K1");
    // The element must point to the configuration of its own building, because its later lookups
    // by type start there.
    EXPECT_EQ(record->get_BuildingCfg(), b.impl()->buildingCfg());
    EXPECT_EQ(record->get_Space(), qt::Impl(a.get()));
    // The call passed c for every row, but a one-space factory doesn't receive it, so the other
    // space must be null there.
    EXPECT_EQ(record->get_OtherSpace(), f.spaces == 2 ? qt::Impl(c.get()) : nullptr);
    // One reference per space, ours besides; listed once; the spaces told.
    EXPECT_EQ(RefsOf(e.get()), static_cast<ULONG>(f.spaces + 1));
    // Exactly one entry, also for an element that belongs to two spaces.
    EXPECT_EQ(b.Listed(), 1u);
    EXPECT_EQ(sinkA->seen, std::vector<std::string>{"new element"});
    // The second space hears of the element only when it takes part in it.
    EXPECT_EQ(sinkB->seen, f.spaces == 2 ? std::vector<std::string>{"new element"} : std::vector<std::string>{});
    // One mark for the whole creation, with the value that get_IsModified then answers.
    EXPECT_EQ(b.marks->seen, std::vector<std::string>{"mark 2"});
    Variant mark;
    ASSERT_EQ(b.building->get_IsModified(&mark), S_OK);
    EXPECT_EQ(mark.lVal, 2);

    // A space of another building: refused with the kind's count.
    Building other;
    ComPtr<IZelSpace> foreign = other.Add("F");
    log.lines();
    ComPtr<IUnknown> none;
    // The foreign space takes the first place, while c is a proper space of b. For the two-space
    // factories one wrong space is thus enough for the refusal.
    EXPECT_EQ(f.call(b.building.get(), Bstr("E").get(), Bstr("K1").get(), foreign.get(), c.get(), none),
              DISP_E_EXCEPTION);
    // NewInternalWall takes one space but uses the plural wording, like the two-space factories;
    // the other one-space factories use the singular.
    const std::string reason = f.spaces == 2 || std::string(f.method) == "NewInternalWall" ? "Invalid space pointers"
                                                                                          : "Invalid space pointer";
    EXPECT_EQ(qt::TakeErrorDescription(), std::string("CBuilding::") + f.method + " - " + reason + "!");
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("3 CBuilding::") + f.method + " - " + reason});
    // The element made before the refusal is still the only one listed.
    EXPECT_EQ(b.Listed(), 1u);
  }
}

// Covers what the table leaves out: the flag derived from the configuration type, and openings
// that are given a parent.
TEST(QuadrelElementFactory, GroundRuleAndParentsOfOpenings) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Building b;
  ComPtr<IZelSpace> a = b.Add("A");
  // The two types differ in the case of "AE" and in the letter before it. "xAE1" must set the
  // ground flag and "ae1" must not, so the match depends on case and doesn't need to be at the
  // start of the text.
  MakeCfg(b.cfg.get(), "Wall", "xAE1");
  MakeCfg(b.cfg.get(), "Wall", "ae1");
  MakeCfg(b.cfg.get(), "Window", "F1");
  MakeCfg(b.cfg.get(), "Door", "T1");
  ComPtr<IZelWall> ground, air;
  ASSERT_EQ(b.building->NewExternalWall(Bstr("G").get(), Bstr("xAE1").get(), a.get(), &ground), S_OK);
  ASSERT_EQ(b.building->NewExternalWall(Bstr("L").get(), Bstr("ae1").get(), a.get(), &air), S_OK);
  EXPECT_EQ(GetByName(ground.get(), "IsAdjacentToGround").boolVal, VARIANT_TRUE);
  EXPECT_EQ(GetByName(air.get(), "IsAdjacentToGround").boolVal, VARIANT_FALSE);

  // A window given a wall as parent.
  ComPtr<IZelWindow> window;
  ASSERT_EQ(b.building->NewExternalWindow(Bstr("W").get(), Bstr("F1").get(), a.get(), Variant(ground.get()), &window),
            S_OK);
  // The door is made without a parent and serves below as a parent of an unsupported kind.
  ComPtr<IZelDoor> door;
  ASSERT_EQ(b.building->NewExternalDoor(Bstr("D").get(), Bstr("T1").get(), a.get(), Variant(), &door), S_OK);
  // Taken after the last successful creation, so that the loop of refusals can be checked against
  // it as a whole.
  const std::size_t listed = b.Listed();
  log.lines();

  // A parent, the window type to ask for, and the reason expected both in the error text and in
  // the log line.
  struct Refusal {
    Variant parent;
    const char* type;
    const char* reason;
  };
  // An object Variant that holds a null pointer. It differs from the empty Variant used for the
  // door above: empty means no parent and is accepted, while a null object is refused as an
  // unsupported one.
  VARIANT nullObject;
  VariantInit(&nullObject);
  nullObject.vt = VT_DISPATCH;
  nullObject.pdispVal = nullptr;
  const Refusal refusals[] = {
      {Variant(door.get()), "F1", "this BuildingElement is not supported as parent!"},
      {Variant(LONG{5}), "F1", "the VARIANT type of BuildingElement is not supported!"},
      {Variant(nullObject), "F1", "this BuildingElement is not supported as parent!"},
      {Variant(door.get()), "T1", "this BuildingElement is not supported as parent!"},  // parent before type
  };
  for (const Refusal& r : refusals) {
    ComPtr<IZelWindow> none;
    EXPECT_EQ(b.building->NewExternalWindow(Bstr("N").get(), Bstr(r.type).get(), a.get(), r.parent, &none),
              DISP_E_EXCEPTION);
    EXPECT_EQ(qt::TakeErrorDescription(), std::string("CBuilding::NewExternalWindow - ") + r.reason);
    // Here the log line has the same text as the error, including the exclamation mark, unlike the
    // refusals in the table test.
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("3 CBuilding::NewExternalWindow - ") + r.reason});
  }
  // No refused window may have reached the building's list.
  EXPECT_EQ(b.Listed(), listed);
}

// ------------------------------------------------------------ deletes
TEST(QuadrelElementFactory, DeleteGroupsAnswerAsTheyShould) {
  // The delete methods differ in how they answer an element that is already gone: windows and
  // coverings fail with E_INVALIDARG, while an adjacent wall gives S_OK with FALSE. The groups
  // below fix these differences, so a common implementation has to keep them.
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Building b;
  ComPtr<IZelSpace> a = b.Add("A");
  ComPtr<IZelSpace> c = b.Add("C");
  MakeCfg(b.cfg.get(), "Wall", "AW1");
  MakeCfg(b.cfg.get(), "Window", "F1");
  log.lines();

  // Twice the same window: the second is not found.
  ComPtr<IZelWindow> window;
  ASSERT_EQ(b.building->NewExternalWindow(Bstr("W").get(), Bstr("F1").get(), a.get(), Variant(), &window), S_OK);
  Variant deleted;
  ASSERT_EQ(b.building->DeleteExternalWindow(window.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The building's side has given its references back and ours is left. This is also why the
  // second delete may still pass the pointer: the object is alive, just no longer in the building.
  EXPECT_EQ(RefsOf(window.get()), 1u);
  EXPECT_EQ(b.building->DeleteExternalWindow(window.get(), &deleted), E_INVALIDARG);
  // A single line for two deletes: the successful one wrote nothing.
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "3 CBuilding::DeleteExternalWindow - window not found (probably already deleted)"});
  // A null element is told apart from an unknown one by its result.
  EXPECT_EQ(b.building->DeleteExternalWindow(nullptr, &deleted), E_POINTER);

  // An adjacent delete of a one-space wall: its line, and deleted.
  ComPtr<IZelWall> wall;
  ASSERT_EQ(b.building->NewExternalWall(Bstr("W").get(), Bstr("AW1").get(), a.get(), &wall), S_OK);
  ASSERT_EQ(b.building->DeleteAdjacentWall(wall.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"3 CBuilding::DeleteAdjacentWall - element does not belong to two spaces"});
  // The second delete of the same wall is no failure; FALSE and a line starting with 4 are the
  // answer.
  ASSERT_EQ(b.building->DeleteAdjacentWall(wall.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"4 CBuilding::DeleteAdjacentWall - element does not exist"});

  // A window of another building: FALSE, and still marked.
  Building other;
  ComPtr<IZelSpace> f = other.Add("F");
  MakeCfg(other.cfg.get(), "Window", "F1");
  ComPtr<IZelWindow> foreign;
  // The temporary space "G" lives until the call has returned, so its raw pointer is valid as an
  // argument.
  ASSERT_EQ(other.building->NewInternalWindow(Bstr("W").get(), Bstr("F1").get(), f.get(), other.Add("G").get(),
                                              Variant(), &foreign),
            S_OK);
  b.marks->seen.clear();
  log.lines();
  // The window does have two spaces, but in the other building; seen from b it counts as having
  // none of its own, and the log line says so.
  ASSERT_EQ(b.building->DeleteInternalWindow(foreign.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  EXPECT_EQ(b.marks->seen, std::vector<std::string>{"mark 2"});
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"4 CBuilding::DeleteInternalWindow - element does not belong to two spaces"});

  // An internal wall made without a space can be deleted.
  ComPtr<IZelWall> loose;
  // A null space is accepted here, whereas a space of another building is refused with "Invalid
  // space pointers".
  ASSERT_EQ(b.building->NewInternalWall(Bstr("I").get(), Bstr("AW1").get(), nullptr, &loose), S_OK);
  EXPECT_EQ(b.Listed(), 1u);
  // One reference is ours; the other is the one the delete below gives back.
  EXPECT_EQ(RefsOf(loose.get()), 2u);
  ASSERT_EQ(b.building->DeleteInternalWall(loose.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(b.Listed(), 0u);
  EXPECT_EQ(RefsOf(loose.get()), 1u);

  // A covering needs both spaces.
  MakeCfg(b.cfg.get(), "Covering", "B1");
  ComPtr<IZelCovering> covering;
  ASSERT_EQ(b.building->NewCovering(Bstr("C").get(), Bstr("B1").get(), a.get(), c.get(), &covering), S_OK);
  ASSERT_EQ(b.building->DeleteCovering(covering.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The references held for both spaces are gone after one delete.
  EXPECT_EQ(RefsOf(covering.get()), 1u);
  EXPECT_EQ(b.building->DeleteCovering(covering.get(), &deleted), E_INVALIDARG);
}

// The building configuration refuses to delete a configuration an element
// of the building uses, and counts the elements of each kind.
TEST(QuadrelElementFactory, ConfigurationInUseIsKeptAndCounted) {
  // Follows one covering through both effects of use: it is counted with its area, and it protects
  // its configuration.
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Building b;
  ComPtr<IZelSpace> a = b.Add("A");
  ComPtr<IZelSpace> c = b.Add("C");
  ComPtr<IZelCoveringCfg> cfg;
  ASSERT_EQ(b.cfg->NewCoveringCfg(Bstr("B1").get(), &cfg), S_OK);
  ComPtr<IZelCovering> covering;
  ASSERT_EQ(b.building->NewCovering(Bstr("C").get(), Bstr("B1").get(), a.get(), c.get(), &covering), S_OK);
  ASSERT_EQ(covering->put_AreaQuantity(Variant(4.5)), S_OK);
  Variant count, area;
  ASSERT_EQ(b.cfg->CountCfgUse(Bstr("B1").get(), &count), S_OK);
  ASSERT_EQ(b.cfg->CountCfgArea(Bstr("B1").get(), &area), S_OK);
  EXPECT_EQ(count.lVal, 1);
  EXPECT_EQ(area.dblVal, 4.5);
  log.lines();
  Variant deleted;
  // Refusing to delete is an ordinary answer, S_OK with FALSE, so a caller must look at the out
  // value.
  ASSERT_EQ(b.cfg->DeleteCoveringCfg(cfg.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  // Compares the beginning of the message; the test that runs over the kinds checks the full text.
  EXPECT_NE(lines[0].find("CBuildingCfg::DeleteCoveringCfg - A given config type is used by"), std::string::npos);
  ComPtr<IZelCoveringCfg> still;
  // The configuration can still be reached from the element after the refused delete.
  EXPECT_EQ(covering->get_Configuration(&still), S_OK);
}

// A wall that is deleted takes the windows it hosts out of the building
// and out of its other space; the building's other elements stay.
TEST(QuadrelElementFactory, DeletedWallTakesItsWindowsOutOfTheBuilding) {
  struct Row {
    const char* method;
    bool adjacent;
  };
  // The adjacent row is the harder one: wall and window belong to both spaces, so the delete also
  // has to clear the second space.
  for (const Row& row : {Row{"DeleteExternalWall", false}, Row{"DeleteAdjacentWall", true}}) {
    SCOPED_TRACE(row.method);
    Building b;
    ComPtr<IZelSpace> a = b.Add("A");
    ComPtr<IZelSpace> c = b.Add("C");
    MakeCfg(b.cfg.get(), "Wall", "AW1");
    MakeCfg(b.cfg.get(), "Window", "F1");
    ComPtr<IZelWall> wall, other;
    ComPtr<IZelWindow> window;
    if (row.adjacent) {
      ASSERT_EQ(b.building->NewAdjacentWall(Bstr("W").get(), Bstr("AW1").get(), a.get(), c.get(), &wall), S_OK);
      ASSERT_EQ(b.building->NewInternalWindow(Bstr("F").get(), Bstr("F1").get(), a.get(), c.get(),
                                              Variant(wall.get()), &window),
                S_OK);
    } else {
      ASSERT_EQ(b.building->NewExternalWall(Bstr("W").get(), Bstr("AW1").get(), a.get(), &wall), S_OK);
      ASSERT_EQ(b.building->NewExternalWindow(Bstr("F").get(), Bstr("F1").get(), a.get(), Variant(wall.get()),
                                              &window),
                S_OK);
    }
    // A wall without windows that must survive, so that a delete which empties too much is
    // noticed.
    ASSERT_EQ(b.building->NewExternalWall(Bstr("X").get(), Bstr("AW1").get(), a.get(), &other), S_OK);
    // The id is kept as text because the window is looked up by it after the delete. The lambda
    // runs at once; it uses EXPECT since it returns a value.
    const std::string windowId = qt::TakeText([&] {
      BSTR id = nullptr;
      EXPECT_EQ(window->get_GlobalId(&id), S_OK);
      return id;
    }());
    ASSERT_NE(b.impl()->buildingElements().withGlobalId(windowId), nullptr);
    // The wall, its window and the other wall.
    EXPECT_EQ(b.Listed(), 3u);

    Variant deleted;
    ASSERT_EQ(row.adjacent ? b.building->DeleteAdjacentWall(wall.get(), &deleted)
                           : b.building->DeleteExternalWall(wall.get(), &deleted),
              S_OK);
    EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
    EXPECT_EQ(b.impl()->buildingElements().withGlobalId(windowId), nullptr);
    EXPECT_EQ(b.Listed(), 1u);  // the other wall
    // The wall's other space lets the window go; the space the delete
    // went through keeps its relationship (and reference) to it.
    EXPECT_EQ(qt::Impl(a.get())->relationships()->items().size(), 2u);
    // For the external row c never had an element; for the adjacent row both the wall and the
    // window must have left it.
    EXPECT_EQ(qt::Impl(c.get())->relationships()->items().size(), 0u);
    // Only our own pointer still holds the wall.
    EXPECT_EQ(RefsOf(wall.get()), 1u);
    // Ours and the one held by the relationship that stays in space a. The two relationships
    // counted there belong to this window and to the other wall.
    EXPECT_EQ(RefsOf(window.get()), 2u);
  }
}

// Delete<Kind>Cfg called with the configuration given as IUnknown.
template <class Itf>
std::function<HRESULT(IZelBuildingCfg*, IUnknown*, VARIANT*)> Removal(HRESULT (IZelBuildingCfg::*del)(Itf*, VARIANT*)) {
  // The interface type is deduced from the method pointer, so a row names just the method.
  // QueryInterface gives the typed pointer, and the reference it adds is released after the delete
  // has returned.
  return [del](IZelBuildingCfg* cfg, IUnknown* given, VARIANT* out) {
    ComPtr<Itf> typed;
    EXPECT_EQ(given->QueryInterface(Itf::iid, reinterpret_cast<void**>(&typed)), S_OK);
    return (cfg->*del)(typed.get(), out);
  };
}

// Every kind's configuration is kept while an element of the building uses
// it, with the kind's own words; an unused one of the same kind goes, and
// the counts take every element of the type.
TEST(QuadrelElementFactory, EveryKindsConfigurationInUseIsKeptAndCounted) {
  // Connects a configuration kind with a factory from the table, the words used in its refusal and
  // the method that deletes it.
  struct Kind {
    const char* kind;     // configuration kind
    const char* factory;  // a factory of that kind's elements
    // Goes into the log line word for word. The thermal bridge is written in one word with
    // capitals, unlike the slab floor.
    const char* usedBy;
    std::function<HRESULT(IZelBuildingCfg*, IUnknown*, VARIANT*)> remove;
  };
  const Kind kinds[] = {
      {"Wall", "NewExternalWall", "a wall", Removal(&IZelBuildingCfg::DeleteWallCfg)},
      {"Roof", "NewRoof", "a roof", Removal(&IZelBuildingCfg::DeleteRoofCfg)},
      {"SlabFloor", "NewInternalSlabFloor", "a slab floor", Removal(&IZelBuildingCfg::DeleteSlabFloorCfg)},
      {"ThermalBridge", "NewExternalThermalBridge", "a ThermalBridge",
       Removal(&IZelBuildingCfg::DeleteThermalBridgeCfg)},
      {"Covering", "NewCovering", "a covering", Removal(&IZelBuildingCfg::DeleteCoveringCfg)},
      {"Window", "NewExternalWindow", "a window", Removal(&IZelBuildingCfg::DeleteWindowCfg)},
      {"Door", "NewInternalDoor", "a door", Removal(&IZelBuildingCfg::DeleteDoorCfg)},
  };
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.kind);
    Building b;
    ComPtr<IZelSpace> a = b.Add("A");
    ComPtr<IZelSpace> c = b.Add("C");
    MakeCfg(b.cfg.get(), k.kind, "K1");
    MakeCfg(b.cfg.get(), k.kind, "K2");
    ComPtr<IZelConfigurationCollection> configurations;
    ASSERT_EQ(b.cfg->get_Configurables(&configurations), S_OK);
    // A type that isn't there is no error: the lookup answers S_OK and leaves the result null,
    // which the checks after the delete rely on.
    auto configNamed = [&](const char* type) {
      ComPtr<IUnknown> found;
      EXPECT_EQ(configurations->GetWithConfigType(Bstr(type).get(), &found), S_OK);
      return found;
    };
    // The result is dereferenced at once, so each factory name in kinds must be spelled as in the
    // table.
    const Factory& factory = *std::find_if(Factories().begin(), Factories().end(),
                                           [&](const Factory& f) { return std::string(f.method) == k.factory; });
    // Two elements of type K1 with different areas give a count of 2 and an area of 4.5 + 2.0 =
    // 6.5. Had the count or the sum stopped at the first element, it would be 1 or 4.5.
    for (double area : {4.5, 2.0}) {
      ComPtr<IUnknown> element;
      ASSERT_EQ(factory.call(b.building.get(), Bstr("E").get(), Bstr("K1").get(), a.get(), c.get(), element), S_OK);
      // The new element is expected at the end of the list. Its area is set on the implementation
      // because the common call returns a plain IUnknown.
      auto* e = dynamic_cast<quadrel::CBuildingElementImpl*>(b.impl()->buildingElements().items().back());
      ASSERT_NE(e, nullptr);
      e->value_AreaQuantity() = area;
    }
    Variant count, area;
    ASSERT_EQ(b.cfg->CountCfgUse(Bstr("K1").get(), &count), S_OK);
    ASSERT_EQ(b.cfg->CountCfgArea(Bstr("K1").get(), &area), S_OK);
    EXPECT_EQ(count.lVal, 2);
    EXPECT_EQ(area.dblVal, 6.5);
    // Same kind, other type: the count goes by the type text, so K2 has no use although K1 has
    // two.
    ASSERT_EQ(b.cfg->CountCfgUse(Bstr("K2").get(), &count), S_OK);
    EXPECT_EQ(count.lVal, 0);

    ComPtr<IUnknown> used = configNamed("K1"), unused = configNamed("K2");
    ASSERT_TRUE(used && unused);
    // Empties the log so that the exact comparison below holds just the refusal.
    log.lines();
    Variant deleted;
    ASSERT_EQ(k.remove(b.cfg.get(), used.get(), &deleted), S_OK);
    EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("4 CBuildingCfg::Delete") + k.kind +
                                                    "Cfg - A given config type is used by " + k.usedBy +
                                                    " and therefore can't be deleted."});
    EXPECT_TRUE(configNamed("K1"));
    // Elements of the same kind exist in the building, but none has this type, so the delete must
    // succeed.
    ASSERT_EQ(k.remove(b.cfg.get(), unused.get(), &deleted), S_OK);
    EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
    EXPECT_FALSE(configNamed("K2"));
    EXPECT_TRUE(configNamed("K1"));
    // Deleting a configuration leaves the elements alone.
    EXPECT_EQ(b.Listed(), 2u);
  }
}

}  // namespace
