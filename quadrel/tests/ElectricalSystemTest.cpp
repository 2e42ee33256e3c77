// The electrical system and the furniture collection: devices in the
// building's spaces or the default space, New/Delete/Move with events and
// marks, the fixtures' values, the file (with OPEN_PARAM_IGNOREINVENTORY),
// DeleteSpace, the copy; and the site's consumer lists over the systems.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "CDevice.h"
#include "CHeatingSystem.h"
#include "CSystems.h"
#include "Devices.h"
#include "Site.h"
#include "GeometrySupport.h"
#include "SpaceSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using Strings = std::vector<std::string>;

// The events of the systems and the building's marks, in one list.
struct Events {
  // All three sinks append here, so a test compares not just which events came but their order
  // across objects: "new fix" before "mark 2" would fail if the building's mark were fired first.
  Strings seen;
};

// Turns each OnModified into "mark N". The number is read from lVal without a look at the
// variant's type, so the text is only meaningful for marks sent as a LONG.
class BuildingMarks : public _IZelBuildingEventsSink {
 public:
  // Only a reference is kept, so the Events object must outlive the sink.
  explicit BuildingMarks(Events& e) : e_(e) {}
  HRESULT OnModified(IZelBuilding*, VARIANT mark) override {
    e_.seen.push_back("mark " + std::to_string(mark.lVal));
    return S_OK;
  }

 private:
  Events& e_;
};

// Reads the property with dispatch id 1 by late binding, so it works on whatever object answers
// Invoke without knowing its interface. A null pointer gives "null" and a failed call "?", which
// then shows up as a plain mismatch in the comparing test instead of a crash.
std::string IdOf(IDispatch* object) {
  if (object == nullptr) return "null";
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Variant v;
  if (FAILED(object->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr))) return "?";
  return com::BstrToUtf8(v.bstrVal);
}
// Takes IUnknown because the device events pass that, and asks for IDispatch before reading
// dispatch id 2. An object without IDispatch reads as "null", just as a null pointer does. An
// object with an empty name gives "", which is how the default space appears in the move texts.
std::string NameOf(IUnknown* object) {
  ComPtr<IDispatch> d;
  if (object == nullptr || FAILED(object->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&d)))) return "null";
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Variant v;
  if (FAILED(d->Invoke(2, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr))) return "?";
  return com::BstrToUtf8(v.bstrVal);
}

// Each handler writes one line of text and answers S_OK. The names are read while the event is
// running, so a "delete" line also shows that the device can still be asked for its name at that
// moment.
class ElectricalEvents : public _IZelElectricalSystemEventsSink {
 public:
  explicit ElectricalEvents(Events& e) : e_(e) {}
  HRESULT OnNameChange(IZelElectricalSystem*) override { return add("name"); }
  HRESULT OnDescriptionChange(IZelElectricalSystem*) override { return add("description"); }
  HRESULT OnNewDevice(IZelElectricalSystem*, IUnknown* d) override { return add("new " + NameOf(d)); }
  HRESULT OnDeleteDevice(IZelElectricalSystem*, IUnknown* d) override { return add("delete " + NameOf(d)); }
  HRESULT OnMoveDevice(IZelElectricalSystem*, IUnknown* d, IZelSpace* from, IZelSpace* to) override {
    return add("move " + NameOf(d) + " " + NameOf(from) + ">" + NameOf(to));
  }
  // Writes the name the device answers now and the name passed with the event. After a change from
  // "fix" to "lamp" the line is "rename lamp lamp", which shows that the new name is stored before
  // the event goes out.
  HRESULT OnRenameDevice(IZelElectricalSystem*, IUnknown* d, BSTR name) override {
    return add("rename " + NameOf(d) + " " + com::BstrToUtf8(name));
  }
  HRESULT OnNewSimulation(IZelElectricalSystem*, IZelSimulation* s) override { return add("new simulation " + NameOf(s)); }
  HRESULT OnNewSimulationResultSet(IZelElectricalSystem*, IZelSimulationResultSet* r) override {
    return add("new set " + NameOf(r));
  }

 private:
  // Returns the HRESULT itself so that each handler above can be a single return statement.
  HRESULT add(const std::string& text) {
    e_.seen.push_back(text);
    return S_OK;
  }
  Events& e_;
};

// Uses the same wording as the electrical sink and does not say which collection fired. Tests that
// use both tell the lines apart by the device names, such as "fix" and "chair".
class FurnitureEvents : public _IZelFurnitureCollectionEventsSink {
 public:
  explicit FurnitureEvents(Events& e) : e_(e) {}
  HRESULT OnNewFurniture(IZelFurnitureCollection*, IUnknown* d) override { return add("new " + NameOf(d)); }
  HRESULT OnDeleteFurniture(IZelFurnitureCollection*, IUnknown* d) override { return add("delete " + NameOf(d)); }
  HRESULT OnMoveFurniture(IZelFurnitureCollection*, IUnknown* d, IZelSpace* from, IZelSpace* to) override {
    return add("move " + NameOf(d) + " " + NameOf(from) + ">" + NameOf(to));
  }

 private:
  HRESULT add(const std::string& text) {
    e_.seen.push_back(text);
    return S_OK;
  }
  Events& e_;
};

// A building with two spaces, an electrical system and a furniture
// collection, each with a sink.
struct World {
  // Declared first because the sinks further down take a reference to it in their initialisers.
  // Members are built in this order and destroyed in reverse, so the list also outlives the sinks.
  Events events;
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  ComPtr<IZelBuildingStorey> storey;
  ComPtr<IZelSpace> a, b;
  ComPtr<IZelElectricalSystem> system;
  ComPtr<IZelFurnitureCollection> furniture;
  // The three sinks are made in any case; without withSinks they are just not advised, and the
  // list stays empty.
  ComPtr<BuildingMarks> marks{new BuildingMarks(events)};
  ComPtr<ElectricalEvents> sink{new ElectricalEvents(events)};
  ComPtr<FurnitureEvents> furnitureSink{new FurnitureEvents(events)};

  // EXPECT is used here and not ASSERT, because a failing ASSERT returns from the function and
  // GoogleTest does not allow that in a constructor. With withSinks false the world serves as a
  // second building or for tests that look only at the file.
  explicit World(bool withSinks = true) {
    EXPECT_EQ(project->NewBuilding(Bstr("B").get(), &building), S_OK);
    EXPECT_EQ(building->NewBuildingStorey(Bstr("S").get(), Variant(LONG{0}), &storey), S_OK);
    EXPECT_EQ(building->NewSpace(Bstr("A").get(), storey.get(), &a), S_OK);
    EXPECT_EQ(building->NewSpace(Bstr("Bee").get(), storey.get(), &b), S_OK);
    EXPECT_EQ(building->NewElectricalSystem(Bstr("E").get(), &system), S_OK);
    EXPECT_EQ(building->NewFurnitureCollection(Bstr("F").get(), &furniture), S_OK);
    // The sinks are attached last, so building up the world itself leaves nothing in the list and
    // a test starts with an empty one.
    if (withSinks) {
      EXPECT_EQ(marks->Advise(building.get()), S_OK);
      EXPECT_EQ(sink->Advise(system.get()), S_OK);
      EXPECT_EQ(furnitureSink->Advise(furniture.get()), S_OK);
    }
  }
  // The body of a destructor runs before the members are released, so the connections are cut
  // while the building, the system and the collection are still alive. It is also called for sinks
  // that were not advised.
  ~World() {
    marks->Unadvise();
    sink->Unadvise();
    furnitureSink->Unadvise();
  }
  // The cast from interface to implementation is not checked at run time. It holds because the
  // object was made by this library's own NewBuilding; the same goes for e() below.
  quadrel::CBuilding* impl() { return static_cast<quadrel::CBuilding*>(building.get()); }
  quadrel::CElectricalSystem* e() { return static_cast<quadrel::CElectricalSystem*>(system.get()); }
  // Hands out the list and leaves an empty one behind, so each comparison covers only what
  // happened since the last take(). Calling it without using the result throws away the events of
  // the setup.
  Strings take() { return std::exchange(events.seen, {}); }
  // Counts through the public collection, as a client would, and not through the implementation's
  // own list.
  LONG products() {
    ComPtr<IZelProductCollection> list;
    EXPECT_EQ(system->get_Products(&list), S_OK);
    Variant count;
    EXPECT_EQ(list->get_Count(&count), S_OK);
    return count.lVal;
  }
  // The names of the elements related to space, in list order.
  static Strings related(IZelSpace* space) {
    // Furniture is listed here next to the electrical devices, since both are related to the space
    // in the same way; the DeleteSpace test finds "table" by this route.
    Strings out;
    for (quadrel::CElementRelationshipImpl* r : static_cast<quadrel::CSpace*>(space)->relationships()->items())
      out.push_back(r->get_Element()->get_Name().get());
    return out;
  }
};

using qt::Saved;

// Used on projects just read from a file. If a call fails, the test is marked as failed but goes
// on, and the pointer returned may be null.
ComPtr<IZelBuilding> FirstBuilding(IZelProject* p) {
  ComPtr<IZelBuildingCollection> buildings;
  EXPECT_EQ(p->get_Buildings(&buildings), S_OK);
  ComPtr<IZelBuilding> b;
  EXPECT_EQ(buildings->GetAt(Variant(LONG{0}), &b), S_OK);
  return b;
}

// ------------------------------------------------------------ New
TEST(QuadrelElectricalSystem, NewPutsDevicesInTheBuildingSpaceOrTheDefaultSpace) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  World w;
  ComPtr<IZelElectricalFixture> fixture;
  ASSERT_EQ(w.system->NewElectricalFixture(Bstr("fix").get(), w.a.get(), &fixture), S_OK);
  ComPtr<IZelElectricalAppliance> appliance;
  ASSERT_EQ(w.system->NewElectricalAppliance(Bstr("app").get(), nullptr, &appliance), S_OK);
  ComPtr<IZelMeter> meter;
  ASSERT_EQ(w.system->NewMeter(Bstr("meter").get(), &meter), S_OK);
  // For each device its own event comes first and the building's mark second. A device without a
  // space fires the same pair as one in space A.
  EXPECT_EQ(w.take(), (Strings{"new fix", "mark 2", "new app", "mark 2", "new meter", "mark 2"}));
  EXPECT_EQ(w.products(), 3);
  // Only the fixture was given space A. The appliance was made with a null space and the meter's
  // New takes no space at all, so neither may appear here.
  EXPECT_EQ(World::related(w.a.get()), Strings{"fix"});

  // In a space of the building: Space and HasSpace; in the default space
  // Space fails with E_FAIL and HasSpace is FALSE.
  ComPtr<IZelSpace> space;
  ASSERT_EQ(fixture->get_Space(&space), S_OK);
  EXPECT_EQ(space.get(), w.a.get());
  Variant has;
  ASSERT_EQ(fixture->HasSpace(&has), S_OK);
  EXPECT_EQ(has.boolVal, VARIANT_TRUE);
  ComPtr<IZelSpace> none;
  EXPECT_EQ(appliance->get_Space(&none), E_FAIL);
  // The failed call must also leave the out pointer null, so a caller who ignores the result does
  // not get the default space by accident.
  EXPECT_EQ(none.get(), nullptr);
  ASSERT_EQ(appliance->HasSpace(&has), S_OK);
  EXPECT_EQ(has.boolVal, VARIANT_FALSE);

  // A space of another building: the reversed pair, nothing made.
  World other(false);
  // Reading the lines also drops them, so the comparison below sees only what the refused call
  // writes.
  log.lines();
  ComPtr<IZelElectricalAppliance> refused;
  EXPECT_EQ(w.system->NewElectricalAppliance(Bstr("x").get(), other.a.get(), &refused), DISP_E_EXCEPTION);
  EXPECT_EQ(refused.get(), nullptr);
  EXPECT_EQ(log.lines(), Strings{"3 CElectricalSystem::NewElectricalAppliance - Invalid space pointer"});
  // The error description ends with an exclamation mark and the log line does not; the two texts
  // are compared separately and have to be kept that way.
  EXPECT_EQ(qt::TakeErrorDescription(), "CElectricalSystem::NewElectricalAppliance - Invalid space pointer!");
  // The same count as before and an empty event list show that the space is checked before a
  // device is made or listed, so there is nothing to undo after a refusal.
  EXPECT_EQ(w.products(), 3);
  EXPECT_TRUE(w.take().empty());
}

// ------------------------------------------------------------ Delete
TEST(QuadrelElectricalSystem, DeleteTakesOnlyItsOwnKindAndOnlyWhatItFinds) {
  World w;
  ComPtr<IZelElectricalFixture> fixture;
  ASSERT_EQ(w.system->NewElectricalFixture(Bstr("fix").get(), w.a.get(), &fixture), S_OK);
  ComPtr<IZelLightFixture> light;
  ASSERT_EQ(w.system->NewLightFixture(Bstr("light").get(), nullptr, &light), S_OK);
  // The foreign fixture is of the right kind but stands in another building's system, so it tests
  // the search in the list and not the check of the kind.
  World other(false);
  ComPtr<IZelElectricalFixture> foreign;
  ASSERT_EQ(other.system->NewElectricalFixture(Bstr("foreign").get(), nullptr, &foreign), S_OK);
  w.take();

  Variant deleted;
  // A null device is an error by HRESULT, whereas a device that is not found is S_OK with FALSE.
  // Callers have to look at both.
  EXPECT_EQ(w.system->DeleteElectricalFixture(nullptr, &deleted), E_POINTER);
  // The meter's delete given a fixture (as a late-bound caller may) keeps it.
  ASSERT_EQ(w.e()->deleteDeviceOf("Meter", fixture.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  ASSERT_EQ(w.system->DeleteElectricalFixture(foreign.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  // Neither of the two refused deletes may fire an event or a mark, and the count of 2 shows that
  // both devices are still listed.
  EXPECT_TRUE(w.take().empty());
  EXPECT_EQ(w.products(), 2);

  ASSERT_EQ(w.system->DeleteElectricalFixture(fixture.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  ASSERT_EQ(w.system->DeleteLightFixture(light.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The deleted device's name can still be read in the event, so it is alive until the sink has
  // returned. As with New, the mark follows the device's event.
  EXPECT_EQ(w.take(), (Strings{"delete fix", "mark 2", "delete light", "mark 2"}));
  EXPECT_TRUE(World::related(w.a.get()).empty());
  EXPECT_EQ(w.products(), 0);
  // Only our reference is left.
  fixture->AddRef();
  // Release returns the count that is left. After the extra AddRef a result of 1 means that only
  // the test's own pointer holds the fixture, so the system and the space have both let go of it.
  EXPECT_EQ(fixture->Release(), 1u);
  // Deleting the same fixture a second time is not an error: it is no longer in the list, so the
  // answer is S_OK with FALSE.
  ASSERT_EQ(w.system->DeleteElectricalFixture(fixture.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
}

// ------------------------------------------------------------ Move
TEST(QuadrelElectricalSystem, MoveGoesToTheEndOfTheTargetAlsoInTheSameSpace) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  World w;
  ComPtr<IZelElectricalFixture> one, two;
  ASSERT_EQ(w.system->NewElectricalFixture(Bstr("one").get(), w.a.get(), &one), S_OK);
  ASSERT_EQ(w.system->NewElectricalFixture(Bstr("two").get(), w.a.get(), &two), S_OK);
  ComPtr<IZelLightFixture> light;
  ASSERT_EQ(w.system->NewLightFixture(Bstr("light").get(), w.a.get(), &light), S_OK);
  // Drops the events and log lines of the three New calls, so that below only the moves are
  // compared.
  w.take();
  log.lines();

  Variant moved;
  // The fixture already stands in A. The move still takes it out and appends it, so the order one,
  // two, light becomes two, light, one, and the event and the mark are fired as for a real change
  // of space.
  ASSERT_EQ(w.system->MoveElectricalFixture(one.get(), w.a.get(), &moved), S_OK);
  EXPECT_EQ(moved.boolVal, VARIANT_TRUE);
  EXPECT_EQ(World::related(w.a.get()), (Strings{"two", "light", "one"}));
  ASSERT_EQ(w.system->MoveLightFixture(light.get(), w.b.get(), &moved), S_OK);
  // A null target space means the default space, as it does for New. It is a valid target and must
  // not be treated as a missing argument.
  ASSERT_EQ(w.system->MoveElectricalFixture(two.get(), nullptr, &moved), S_OK);
  EXPECT_EQ(moved.boolVal, VARIANT_TRUE);
  // In "move two A>" nothing follows the arrow because the sink is handed a space with an empty
  // name. A null pointer would have been written as "null".
  EXPECT_EQ(w.take(), (Strings{"move one A>A", "mark 2", "move light A>Bee", "mark 2", "move two A>", "mark 2"}));
  EXPECT_EQ(World::related(w.b.get()), Strings{"light"});
  Variant has;
  ASSERT_EQ(two->HasSpace(&has), S_OK);
  EXPECT_EQ(has.boolVal, VARIANT_FALSE);
  // Both calls of MoveElectricalFixture leave a line, the one within A and the one to the default
  // space. The light fixture's move leaves none, so the two methods differ in this.
  EXPECT_EQ(log.lines(), (Strings{"6 CElectricalSystem::MoveElectricalFixture",
                                  "6 CElectricalSystem::MoveElectricalFixture"}));

  // Another kind, a null device, a space of another building.
  ASSERT_EQ(w.e()->moveDevice("MoveElectricalFixture", "ElectricalFixture", light.get(), w.a.get(), &moved),
            S_OK);
  EXPECT_EQ(moved.boolVal, VARIANT_FALSE);
  // A null device ends with E_POINTER and adds nothing to the log: only the calls before and after
  // it appear in the lines compared below.
  EXPECT_EQ(w.system->MoveLightFixture(nullptr, w.a.get(), &moved), E_POINTER);
  World other(false);
  ASSERT_EQ(w.system->MoveLightFixture(light.get(), other.a.get(), &moved), S_OK);
  EXPECT_EQ(moved.boolVal, VARIANT_FALSE);
  // The wrong kind is reported as "old space not found" although the light fixture does stand in
  // Bee, because the device is looked for under the kind that was asked for. The foreign target
  // has its own text, so the log tells the two refusals apart.
  EXPECT_EQ(log.lines(), (Strings{"3 CElectricalSystem::MoveElectricalFixture - old space not found",
                                  "3 CElectricalSystem::MoveLightFixture - new space not found"}));
  EXPECT_TRUE(w.take().empty());
}

// ------------------------------------------------------------ names and values
TEST(QuadrelElectricalSystem, NamesFireAndTheFixtureValuesMarkAsTheirRowsSay) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  World w;
  ComPtr<IZelElectricalFixture> fixture;
  ASSERT_EQ(w.system->NewElectricalFixture(Bstr("fix").get(), w.a.get(), &fixture), S_OK);
  w.take();
  ASSERT_EQ(w.system->put_Name(Bstr("E").get()), S_OK);
  ASSERT_EQ(w.system->put_Name(Bstr("E").get()), S_OK);
  ASSERT_EQ(fixture->put_Name(Bstr("fix").get()), S_OK);
  ASSERT_EQ(fixture->put_Name(Bstr("lamp").get()), S_OK);
  // The system fires for each put_Name, even when the name stays "E", so there are two "name"
  // lines. The device fires only on a real change: setting "fix" again is silent. None of these
  // calls leaves a mark on the building.
  EXPECT_EQ(w.take(), (Strings{"name", "name", "rename lamp lamp"}));

  // A row names the setter by a member pointer, the value to put and the events expected
  // afterwards. The rows share one fixture and build on each other, so their order matters.
  struct Row {
    const char* what;
    HRESULT (IZelElectricalFixture::*put)(VARIANT);
    Variant value;
    Strings marks;
  };
  // A new fixture holds 0.0, so putting 0.0 changes nothing and gives no mark. The LONG 5 is a
  // change and marks; it is stored as a double, so the 5.0 in the next row counts as equal. Count
  // is stored without a mark even though its value is new.
  const Row rows[] = {{"RatedPower equal", &IZelElectricalFixture::put_RatedPower, Variant(0.0), {}},
                      {"RatedPower new", &IZelElectricalFixture::put_RatedPower, Variant(LONG{5}), {"mark 2"}},
                      {"RatedPower again", &IZelElectricalFixture::put_RatedPower, Variant(5.0), {}},
                      {"Load new", &IZelElectricalFixture::put_SensibleLoadToRadiative, Variant(0.5), {"mark 2"}},
                      {"Count", &IZelElectricalFixture::put_Count, Variant(LONG{3}), {}}};
  for (const Row& r : rows) {
    ASSERT_EQ((fixture.get()->*r.put)(r.value), S_OK) << r.what;
    EXPECT_EQ(w.take(), r.marks) << r.what;
  }
  // Text that cannot be turned into a number is refused, and it leaves no mark: the next take()
  // finds only the one from the external id.
  EXPECT_EQ(fixture->put_RatedPower(Variant("no number")), DISP_E_TYPEMISMATCH);
  ASSERT_EQ(fixture->put_ExternalId(Bstr("X-1").get()), S_OK);
  ASSERT_EQ(fixture->put_ExternalId(Bstr("X-1").get()), S_OK);
  // The external id marks with 1 where the device values mark with 2, and only the first of the
  // two equal calls does so.
  EXPECT_EQ(w.take(), Strings{"mark 1"});

  // NewPlacementEx: the first argument that is no number; the appliance
  // has none.
  log.lines();
  ComPtr<IZelPlacement> placement;
  EXPECT_EQ(fixture->NewPlacementEx(Variant(1.0), Variant(2.0), Variant(1.0), Variant("y"), Variant(0.0), Variant(),
                                    &placement),
            E_INVALIDARG);
  ComPtr<IZelElectricalAppliance> appliance;
  ASSERT_EQ(w.system->NewElectricalAppliance(Bstr("app").get(), nullptr, &appliance), S_OK);
  ASSERT_EQ(appliance->NewPlacementEx(Variant(1.0), Variant(2.0), Variant(1.0), Variant(1.0), Variant(0.0),
                                      Variant(), &placement),
            S_OK);
  // The appliance answers S_OK without making anything, so a caller has to test the pointer and
  // not just the result. The fixture's failed call above must have left it null as well.
  EXPECT_EQ(placement.get(), nullptr);
  // A device made on its own has no system to tell.
  auto alone = qt::Make<quadrel::CElectricalAppliance, IZelElectricalAppliance>();
  // Without a parent system there is no one to send the rename to. The name is still accepted and
  // the call succeeds; only the log tells of it.
  ASSERT_EQ(alone->put_Name(Bstr("solo").get()), S_OK);
  EXPECT_EQ(log.lines(), (Strings{"3 CElectricalFixture::NewPlacementEx - ScaleY is no VT_R8",
                                  "2 CElectricalAppliance::NewPlacementEx - not implemented",
                                  "4 CElectricalAppliance::put_Name - ElectricalSystem not set"}));
  // Having no region is a normal state, reported as S_OK with a null pointer and not as a failure.
  ComPtr<IZelRegion> region;
  ASSERT_EQ(fixture->get_Region(&region), S_OK);
  EXPECT_EQ(region.get(), nullptr);
}

TEST(QuadrelLightFixture, PowerValuesMarkTheOthersStoreOnly) {
  World w;
  ComPtr<IZelLightFixture> light;
  ASSERT_EQ(w.system->NewLightFixture(Bstr("L").get(), w.a.get(), &light), S_OK);
  w.take();
  // Like the table in the test above, but with the getter added, so each value is also read back
  // after it was put.
  struct Row {
    const char* what;
    HRESULT (IZelLightFixture::*put)(VARIANT);
    HRESULT (IZelLightFixture::*get)(VARIANT*);
    Variant value;
    Strings marks;
  };
  // Only the rated power and the return air share mark the building, and only when the value
  // changes: 0.3 marks the first time and not the second. The other values here are all new and
  // still leave no mark.
  const Row rows[] = {
      {"RatedPower equal", &IZelLightFixture::put_RatedPower, &IZelLightFixture::get_RatedPower, Variant(0.0), {}},
      {"RatedPower new", &IZelLightFixture::put_RatedPower, &IZelLightFixture::get_RatedPower, Variant(2.0),
       {"mark 2"}},
      {"ReturnAir new", &IZelLightFixture::put_LightingPercentLoadToReturnAir,
       &IZelLightFixture::get_LightingPercentLoadToReturnAir, Variant(0.3), {"mark 2"}},
      {"ReturnAir equal", &IZelLightFixture::put_LightingPercentLoadToReturnAir,
       &IZelLightFixture::get_LightingPercentLoadToReturnAir, Variant(0.3), {}},
      {"LightninglevelHeight", &IZelLightFixture::put_LightninglevelHeight,
       &IZelLightFixture::get_LightninglevelHeight, Variant(0.85), {}},
      {"MaintenanceFactor", &IZelLightFixture::put_MaintenanceFactor, &IZelLightFixture::get_MaintenanceFactor,
       Variant(0.8), {}},
      {"LightEfficency", &IZelLightFixture::put_LightEfficency, &IZelLightFixture::get_LightEfficency, Variant(60.0),
       {}},
      {"OperatingEfficency", &IZelLightFixture::put_OperatingEfficency, &IZelLightFixture::get_OperatingEfficency,
       Variant(0.7), {}},
      {"SpecificInstalledPower", &IZelLightFixture::put_SpecificInstalledPower,
       &IZelLightFixture::get_SpecificInstalledPower, Variant(LONG{9}), {}},
  };
  for (const Row& r : rows) {
    ASSERT_EQ((light.get()->*r.put)(r.value), S_OK) << r.what;
    EXPECT_EQ(w.take(), r.marks) << r.what;
    Variant back;
    ASSERT_EQ((light.get()->*r.get)(&back), S_OK) << r.what;
    // Checks the type and not the value. It matters most for the last row, where a LONG 9 goes in
    // and a double has to come out.
    EXPECT_EQ(back.vt, VT_R8) << r.what;
  }
  ASSERT_EQ(light->put_LigthingType(Bstr("direct").get()), S_OK);
  ASSERT_EQ(light->put_LampType(Bstr("LED").get()), S_OK);
  EXPECT_TRUE(w.take().empty());

  // The eight values come first in the file, in their order, and read back.
  const std::string first = qt::Written(*static_cast<quadrel::CLightFixture*>(light.get()), "LIGHTFIXTURE");
  // The tags are not spelled like the properties: LightEfficency is written as LIGHTEFFICIENCY and
  // LigthingType as LIGHTINGTYPE. RATEDPOWER closes the list to show that the eight values stand
  // in front of it.
  const char* order[] = {"LIGHTINGPERCENTLOADTORETURNAIR", "LIGHTNINGLEVELHEIGHT", "MAINTENANCEFACTOR",
                         "LIGHTEFFICIENCY", "OPERATINGEFFICIENCY", "LIGHTINGTYPE", "LAMPTYPE",
                         "SPECIFICINSTALLEDPOWER", "RATEDPOWER"};
  // Each tag has to be found further along than the one before, so a swapped pair fails at the tag
  // that comes too early.
  std::size_t previous = 0;
  for (const char* tag : order) {
    const std::size_t at = first.find(std::string("<") + tag + ">");
    ASSERT_NE(at, std::string::npos) << tag;
    EXPECT_LT(previous, at) << tag;
    previous = at;
  }
  const std::string text = Saved(w.project.get());
  EXPECT_NE(text.find("<LAMPTYPE>LED</LAMPTYPE>"), std::string::npos);
  // The value is held as a double but written as "9" without decimals.
  EXPECT_NE(text.find("<SPECIFICINSTALLEDPOWER>9</SPECIFICINSTALLEDPOWER>"), std::string::npos);
  ComPtr<IZelProject> again = qt::NewProject();
  Variant ok;
  ASSERT_EQ(again->OpenFromString(Bstr(text).get(), &ok), S_OK);
  ASSERT_EQ(ok.boolVal, VARIANT_TRUE);
  // Saving, reading into a new project and saving again must give the same text. This one
  // comparison catches a lost, added or reordered value, and ids that are not kept, without naming
  // each of them.
  EXPECT_EQ(Saved(again.get()), text);
}

TEST(QuadrelElectricalSystem, SimulationResultSetsNameItsDevices) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  World w;
  ComPtr<IZelLightFixture> light;
  ASSERT_EQ(w.system->NewLightFixture(Bstr("L").get(), w.a.get(), &light), S_OK);
  ComPtr<IZelFurniture> chair;
  ASSERT_EQ(w.furniture->NewFurniture(Bstr("chair").get(), w.a.get(), &chair), S_OK);
  // The second system is in the same building and its light fixture in the same space as the first
  // one. What sets the two fixtures apart is only the product list they belong to.
  ComPtr<IZelElectricalSystem> other;
  ASSERT_EQ(w.building->NewElectricalSystem(Bstr("E2").get(), &other), S_OK);
  ComPtr<IZelLightFixture> foreign;
  ASSERT_EQ(other->NewLightFixture(Bstr("F").get(), w.a.get(), &foreign), S_OK);
  w.take();
  ComPtr<IZelSimulation> simulation;
  ASSERT_EQ(w.system->NewSimulation(Bstr("Sim").get(), &simulation), S_OK);
  ComPtr<IZelSimulationResultSet> set;
  ASSERT_EQ(w.system->NewSimulationResultSet(Bstr("RS").get(), simulation.get(), light.get(), &set), S_OK);
  // A new simulation and a new result set each fire their own event, but unlike a new device they
  // do not mark the building.
  EXPECT_EQ(w.take(), (Strings{"new simulation Sim", "new set RS"}));
  log.lines();
  ComPtr<IZelSimulationResultSet> refused;
  EXPECT_EQ(w.system->NewSimulationResultSet(Bstr("X").get(), simulation.get(), chair.get(), &refused),
            DISP_E_EXCEPTION);
  EXPECT_EQ(w.system->NewSimulationResultSet(Bstr("X").get(), simulation.get(), foreign.get(), &refused),
            DISP_E_EXCEPTION);
  // Two separate checks: the chair is no kind of device an electrical system knows, while the
  // foreign light fixture passes that check and fails the search in the product list.
  EXPECT_EQ(log.lines(), (Strings{"3 CElectricalSystem::NewSimulationResultSet - unknown simulating unit!",
                                  "3 CElectricalSystem::NewSimulationResultSet - simulating unit not in product list!"}));
  // The building finds the system's simulation; a file round trip keeps
  // the set and its unit.
  ComPtr<IDispatch> found;
  ASSERT_EQ(w.project->FindSimulation(Bstr(IdOf(simulation.get())).get(), &found), S_OK);
  EXPECT_NE(found.get(), nullptr);
  const std::string text = Saved(w.project.get());
  // The devices are written ahead of the simulations, so a reader going from top to bottom has
  // already met the light fixture when it comes to the result set that refers to it.
  EXPECT_LT(text.find("<LIGHTFIXTURE "), text.find("<SIMULATION "));
  EXPECT_NE(text.find("<SIMULATINGUNIT REFERENCE=\"" + IdOf(light.get()) + "\""), std::string::npos);
  ComPtr<IZelProject> again = qt::NewProject();
  Variant ok;
  ASSERT_EQ(again->OpenFromString(Bstr(text).get(), &ok), S_OK);
  ASSERT_EQ(ok.boolVal, VARIANT_TRUE);
  EXPECT_EQ(Saved(again.get()), text);
  // Deleting the light fixture leaves the set without unit.
  Variant deleted;
  ASSERT_EQ(w.system->DeleteLightFixture(light.get(), &deleted), S_OK);
  ComPtr<IUnknown> unit;
  // The set stays usable after its unit is gone: the getter answers S_OK with null, so no
  // reference to a deleted device is handed out.
  ASSERT_EQ(set->get_SimulatingUnit(&unit), S_OK);
  EXPECT_EQ(unit.get(), nullptr);
}

// ------------------------------------------------------------ the file
TEST(QuadrelElectricalSystem, FileRoundTripKeepsDevicesSpacesAndLinks) {
  World w(false);
  ComPtr<IZelSite> site;
  ASSERT_EQ(w.building->get_Site(&site), S_OK);
  ComPtr<IZelEnergySource> power;
  ASSERT_EQ(site->NewEnergySource(Bstr("POWER").get(), &power), S_OK);
  ComPtr<IZelElectricalFixture> fixture;
  // Made without a space, to get a device of the default space into the file; the appliance and
  // the light fixture below stand in Bee and in A.
  ASSERT_EQ(w.system->NewElectricalFixture(Bstr("fix").get(), nullptr, &fixture), S_OK);
  ComPtr<IZelElectricalAppliance> appliance;
  ASSERT_EQ(w.system->NewElectricalAppliance(Bstr("app").get(), w.b.get(), &appliance), S_OK);
  ASSERT_EQ(appliance->put_RatedPower(Variant(1.5)), S_OK);
  ComPtr<IZelDataSourceSet> profile;
  ASSERT_EQ(appliance->get_Profile(&profile), S_OK);
  ASSERT_EQ(profile->put_ChannelId(Bstr("CH").get()), S_OK);
  ComPtr<IZelEnergySourceConsumptionRelationship> r;
  ASSERT_EQ(appliance->NewEnergySourceConsumptionRelationship(power.get(), &r), S_OK);
  ComPtr<IZelMeter> meter;
  ASSERT_EQ(w.system->NewMeter(Bstr("meter").get(), &meter), S_OK);
  // The pointer r is only a place for the result. What counts is that two devices now refer to the
  // same energy source and that both links have to survive the file.
  ASSERT_EQ(meter->NewEnergySourceConsumptionRelationship(power.get(), &r), S_OK);
  ComPtr<IZelLightFixture> light;
  ASSERT_EQ(w.system->NewLightFixture(Bstr("light").get(), w.a.get(), &light), S_OK);
  ComPtr<IZelPlacement> placement;
  ASSERT_EQ(light->NewPlacement(&placement), S_OK);
  ComPtr<IZelParameter> assumption;
  ASSERT_EQ(w.system->NewSimplifiedAssumption(Bstr("share").get(), &assumption), S_OK);
  ASSERT_EQ(w.system->put_ConfigType(Bstr("LV").get()), S_OK);

  const std::string text = Saved(w.project.get());
  // A device in the default space writes an empty REFERENCE, which on reading has to lead back to
  // the default space and not to "no space for element".
  EXPECT_NE(text.find("<ELECTRICALFIXTURE ID=\"" + IdOf(fixture.get()) + "\" REFERENCE=\"\">"), std::string::npos);
  // The tag closes right after the id, so a meter writes no REFERENCE at all.
  EXPECT_NE(text.find("<METER ID=\"" + IdOf(meter.get()) + "\">"), std::string::npos);
  EXPECT_NE(text.find("<PROFILE CHANNELID=\"CH\""), std::string::npos);
  ComPtr<IZelProject> again = qt::NewProject();
  Variant ok;
  ASSERT_EQ(again->OpenFromString(Bstr(text).get(), &ok), S_OK);
  ASSERT_EQ(ok.boolVal, VARIANT_TRUE);
  EXPECT_EQ(Saved(again.get()), text);

  // The read devices stand where they stood, linked to their system.
  ComPtr<IZelBuilding> read = FirstBuilding(again.get());
  ComPtr<IUnknown> found;
  ASSERT_EQ(read->GetSystemAs(Bstr("ElectricalSystem").get(), Bstr("E").get(), &found), S_OK);
  ComPtr<IZelElectricalSystem> system;
  ASSERT_EQ(found->QueryInterface(IZelElectricalSystem::iid, reinterpret_cast<void**>(&system)), S_OK);
  ComPtr<IZelProductCollection> products;
  ASSERT_EQ(system->get_Products(&products), S_OK);
  ComPtr<IUnknown> item;
  // The products keep the order in which they were made: fix, app, meter, light. Index 1 is
  // therefore the appliance, the one with a space of the building.
  ASSERT_EQ(products->GetAt(Variant(LONG{1}), &item), S_OK);
  ComPtr<IZelElectricalAppliance> readAppliance;
  ASSERT_EQ(item->QueryInterface(IZelElectricalAppliance::iid, reinterpret_cast<void**>(&readAppliance)), S_OK);
  ComPtr<IZelSpace> space;
  ASSERT_EQ(readAppliance->get_Space(&space), S_OK);
  // The ids are compared and not the pointers, because the project read from the file has its own
  // objects; only the ids are the same in both.
  EXPECT_EQ(IdOf(space.get()), IdOf(w.b.get()));
}

TEST(QuadrelElectricalSystem, IgnoreInventoryKeepsMetersAndAssumptionsAndUnknownSpacesAreLeftOut) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  World w(false);
  ComPtr<IZelElectricalFixture> fixture;
  ASSERT_EQ(w.system->NewElectricalFixture(Bstr("fix").get(), w.a.get(), &fixture), S_OK);
  ComPtr<IZelMeter> meter;
  ASSERT_EQ(w.system->NewMeter(Bstr("meter").get(), &meter), S_OK);
  ComPtr<IZelParameter> assumption;
  ASSERT_EQ(w.system->NewSimplifiedAssumption(Bstr("share").get(), &assumption), S_OK);
  ComPtr<IZelFurniture> chair;
  ASSERT_EQ(w.furniture->NewFurniture(Bstr("chair").get(), w.a.get(), &chair), S_OK);
  std::string text = Saved(w.project.get());

  const std::string file = ::testing::TempDir() + "electrical-inventory.xml";
  // The stream is a temporary that is destroyed at the end of this statement, so the file is
  // flushed and closed before OpenEx reads it.
  std::ofstream(file) << text;
  ComPtr<IZelProject> p = qt::NewProject();
  Variant ok;
  ASSERT_EQ(p->OpenEx(Bstr(file).get(), Variant(LONG{1}), com::Missing(), &ok), S_OK);
  std::remove(file.c_str());
  const std::string read = Saved(p.get());
  EXPECT_EQ(read.find("<ELECTRICALFIXTURE"), std::string::npos);
  // The space after FURNITURE is needed: without it the search would also hit FURNITURECOLLECTION,
  // which has to be there, as checked below. The collection stays and only its contents are left
  // out.
  EXPECT_EQ(read.find("<FURNITURE "), std::string::npos);
  EXPECT_NE(read.find("<METER"), std::string::npos);
  EXPECT_NE(read.find("<PARAMETER"), std::string::npos);
  EXPECT_NE(read.find("<FURNITURECOLLECTION"), std::string::npos);

  // A device whose space the building does not know is left out.
  const std::string reference = "REFERENCE=\"" + IdOf(w.a.get()) + "\"";
  for (std::size_t at; (at = text.find(reference)) != std::string::npos;)
    text.replace(at, reference.size(), "REFERENCE=\"nowhere\"");
  log.lines();
  ComPtr<IZelProject> q = qt::NewProject();
  // An unknown space does not make the reading fail: the call still succeeds, and what was left
  // out shows only in the log and in the saved text.
  ASSERT_EQ(q->OpenFromString(Bstr(text).get(), &ok), S_OK);
  const std::string dropped = Saved(q.get());
  EXPECT_EQ(dropped.find("<ELECTRICALFIXTURE"), std::string::npos);
  // The meter carries no space reference, so the replaced id does not touch it.
  EXPECT_NE(dropped.find("<METER"), std::string::npos);
  EXPECT_EQ(log.lines(), (Strings{"3 CElectricalSystem::startElement - no space for element",
                                  "3 CFurnitureCollection::startElement - no space for element"}));
}

// ------------------------------------------------------------ the building's space delete
TEST(QuadrelElectricalSystem, DeleteSpaceTakesItsDevicesAndFurniture) {
  World w;
  ComPtr<IZelElectricalFixture> fixture;
  ASSERT_EQ(w.system->NewElectricalFixture(Bstr("fix").get(), w.a.get(), &fixture), S_OK);
  ComPtr<IZelMeter> meter;
  ASSERT_EQ(w.system->NewMeter(Bstr("meter").get(), &meter), S_OK);
  ComPtr<IZelFurniture> chair, table;
  ASSERT_EQ(w.furniture->NewFurniture(Bstr("chair").get(), w.a.get(), &chair), S_OK);
  ASSERT_EQ(w.furniture->NewFurniture(Bstr("table").get(), w.b.get(), &table), S_OK);
  w.take();
  Variant deleted;
  ASSERT_EQ(w.building->DeleteSpace(w.a.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The devices go first, then the furniture, each with its own delete event. The building then
  // marks once for the whole space with 3, in place of one mark 2 for each device.
  EXPECT_EQ(w.take(), (Strings{"delete fix", "delete chair", "mark 3"}));
  // The meter is in the default space and is not touched by the deletion of A; the table in Bee
  // stays for the same reason.
  EXPECT_EQ(w.products(), 1);
  EXPECT_EQ(World::related(w.b.get()), Strings{"table"});
  // A space without any: nothing happens.
  EXPECT_TRUE(w.e()->deleteDevicesOfSpace("no such space"));
}

// ------------------------------------------------------------ furniture
TEST(QuadrelFurniture, QuantitiesStoreAndTheAcousticRecordTravelsWithTheFile) {
  World w;
  ComPtr<IZelFurniture> chair;
  ASSERT_EQ(w.furniture->NewFurniture(Bstr("chair").get(), nullptr, &chair), S_OK);
  EXPECT_EQ(w.take(), (Strings{"new chair", "mark 2"}));
  ASSERT_EQ(chair->put_VolumeQuantity(Variant(0.0)), S_OK);
  ASSERT_EQ(chair->put_VolumeQuantity(Variant(LONG{2})), S_OK);
  ASSERT_EQ(chair->put_WallCoverage(Variant(0.25)), S_OK);
  // Furniture quantities are stored without telling anyone, whether the value is new or, like 0.0,
  // possibly the one already held.
  EXPECT_TRUE(w.take().empty());
  ComPtr<IZelAcousticProperties> acoustic;
  ASSERT_EQ(chair->get_AcousticProperties(&acoustic), S_OK);
  ASSERT_EQ(acoustic->put_AW(Variant(0.7)), S_OK);
  Variant moved;
  ASSERT_EQ(w.furniture->MoveFurniture(chair.get(), w.b.get(), &moved), S_OK);
  EXPECT_EQ(moved.boolVal, VARIANT_TRUE);
  // Nothing stands before the arrow because the chair comes from the default space, whose name is
  // empty. Writing to the acoustic record before the move has left no event or mark of its own.
  EXPECT_EQ(w.take(), (Strings{"move chair >Bee", "mark 2"}));

  const std::string text = Saved(w.project.get());
  EXPECT_NE(text.find("<WALLCOVERAGE>0.25</WALLCOVERAGE>"), std::string::npos);
  // The record is written with its own id, not the chair's, so the id has to be kept on reading
  // for the saved texts below to agree.
  EXPECT_NE(text.find("<ACOUSTICPROPERTIES ID=\"" + static_cast<quadrel::CAcousticProperties*>(acoustic.get())->get_GlobalId().get() + "\">"), std::string::npos);
  ComPtr<IZelProject> again = qt::NewProject();
  Variant ok;
  ASSERT_EQ(again->OpenFromString(Bstr(text).get(), &ok), S_OK);
  EXPECT_EQ(Saved(again.get()), text);
  ComPtr<IZelBuilding> read = FirstBuilding(again.get());
  ComPtr<IUnknown> found;
  ASSERT_EQ(read->GetSystemAs(Bstr("FurnitureCollection").get(), Bstr("F").get(), &found), S_OK);
  EXPECT_NE(found.get(), nullptr);
}

// ------------------------------------------------------------ copy
TEST(QuadrelElectricalSystem, CopyPlacesTheDevicesInTheCopiedSpaces) {
  // Both worlds use the same space names, so a device in the wrong Bee would not show by name.
  // That is why the test asks the target's own space for its relationships.
  World source(false);
  World target(false);
  ComPtr<IZelElectricalFixture> fixture;
  ASSERT_EQ(source.system->NewElectricalFixture(Bstr("fix").get(), source.b.get(), &fixture), S_OK);
  ComPtr<IZelMeter> meter;
  ASSERT_EQ(source.system->NewMeter(Bstr("meter").get(), &meter), S_OK);
  ComPtr<IZelParameter> assumption;
  ASSERT_EQ(source.system->NewSimplifiedAssumption(Bstr("share").get(), &assumption), S_OK);
  ASSERT_EQ(source.system->put_Description(Bstr("d").get()), S_OK);
  auto* sourceImpl = static_cast<quadrel::CElectricalSystem*>(source.system.get());
  // Set so that the empty external id of the copy below proves something; without it the source's
  // would not be known to differ.
  sourceImpl->set_ExternalId("EXT");

  quadrel::SystemCopyMaps maps;
  // Stands in for the mapping of a building copy: given the source's Bee it answers the target's
  // Bee, and null for every other space. Both sides are compared as pointers to the same base
  // class.
  maps.space = [&](quadrel::CRootImpl* space) -> quadrel::CRootImpl* {
    return space == static_cast<quadrel::CSpace*>(source.b.get()) ? static_cast<quadrel::CSpace*>(target.b.get())
                                                                   : nullptr;
  };
  quadrel::CSystemImpl* copy = quadrel::CloneSpaceDeviceSystem(*sourceImpl, target.impl(), maps);
  ASSERT_NE(copy, nullptr);
  auto* e = static_cast<quadrel::CElectricalSystem*>(copy);
  EXPECT_EQ(e->get_Name().get(), "E");
  EXPECT_EQ(e->get_Description().get(), "d");
  // Name and description are taken over, but the external id is not, and the copy gets a global id
  // of its own, so the two systems can be told apart.
  EXPECT_EQ(e->get_ExternalId().get(), "");
  EXPECT_NE(e->get_GlobalId().get(), sourceImpl->get_GlobalId().get());
  ASSERT_EQ(e->products().size(), 2u);
  EXPECT_EQ(World::related(target.b.get()), Strings{"fix"});
  // The devices get new ids too, so a copy can stand beside its source without two objects sharing
  // one id.
  EXPECT_NE(e->products()[0]->get_GlobalId().get(), IdOf(fixture.get()));
  EXPECT_EQ(e->assumptions().list()->size(), 1u);
  // Gives up the reference the test holds on the copy. The copied fixture then leaves the target's
  // Bee, which shows that no relationship is left behind. The pointer must not be used after this.
  e->unknown()->Release();
  EXPECT_TRUE(World::related(target.b.get()).empty());
}

// ------------------------------------------------------------ the site's lists
// A device of class Device in the heating system, related to source, when
// its kind keeps relationships.
template <class Device>
void RelateIfConsumer(quadrel::CHeatingSystem* system, IZelEnergySource* source) {
  // For a kind without relationships the block is discarded at compile time and not just skipped,
  // so such a class need not have newRelationship for this to compile.
  if constexpr (quadrel::DeviceRow<Device>::kRelationships) {
    // The new device is handed to the system with its first reference; the test releases that
    // reference itself later, when it takes devices out of the list. A failing ASSERT leaves only
    // this helper, not the calling test.
    auto* device = quadrel::NewHeld<Device>();
    ASSERT_NE(device, nullptr);
    device->setParentSystem(system);
    system->adoptProduct(device);
    ComPtr<IZelEnergySourceConsumptionRelationship> r;
    EXPECT_EQ(device->newRelationship(source, &r), S_OK);
  }
}

TEST(QuadrelElectricalSystem, TheSiteCountsTheSystemsConsumers) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  World w(false);
  ComPtr<IZelSite> site;
  ASSERT_EQ(w.building->get_Site(&site), S_OK);
  ComPtr<IZelEnergySource> s;
  ASSERT_EQ(site->NewEnergySource(Bstr("S").get(), &s), S_OK);
  ComPtr<IZelHeatingSystem> heating;
  ASSERT_EQ(w.building->NewHeatingSystem(Bstr("H").get(), &heating), S_OK);
  // The macro below turns each row of DeviceKinds.def into one call of the helper with this
  // pointer, so a kind added to that list is covered here without a change to the test.
  auto* h = static_cast<quadrel::CHeatingSystem*>(heating.get());

  // One device of every kind with relationships, each related to S.
#define QUADREL_DEVICE(Class, ...) RelateIfConsumer<quadrel::Class>(h, s.get());
#include "DeviceKinds.def"
#undef QUADREL_DEVICE
  ComPtr<IZelElectricalFixture> fixture;
  ASSERT_EQ(w.system->NewElectricalFixture(Bstr("fix").get(), nullptr, &fixture), S_OK);
  ComPtr<IZelLightFixture> light;
  ASSERT_EQ(w.system->NewLightFixture(Bstr("light").get(), nullptr, &light), S_OK);
  ComPtr<IZelElectricalAppliance> appliance;
  ASSERT_EQ(w.system->NewElectricalAppliance(Bstr("app").get(), nullptr, &appliance), S_OK);
  ComPtr<IZelMeter> meter;
  ASSERT_EQ(w.system->NewMeter(Bstr("meter").get(), &meter), S_OK);
  ComPtr<IZelEnergySourceConsumptionRelationship> r;
  ASSERT_EQ(fixture->NewEnergySourceConsumptionRelationship(s.get(), &r), S_OK);
  ASSERT_EQ(light->NewEnergySourceConsumptionRelationship(s.get(), &r), S_OK);
  ASSERT_EQ(appliance->NewEnergySourceConsumptionRelationship(s.get(), &r), S_OK);
  ASSERT_EQ(meter->NewEnergySourceConsumptionRelationship(s.get(), &r), S_OK);

  Variant count;
  // The 24 are 20 devices of the heating system plus fixture, light fixture, appliance and meter.
  // The number is fixed by hand, so a new kind that the site counts has to raise it.
  ASSERT_EQ(site->CountProductsForEnergySource(s.get(), &count), S_OK);
  // List A (20) and the four electrical kinds; the tiled stove, the two
  // moisteners, the cold generator and the plain central and decentral
  // generation devices are not counted.
  EXPECT_EQ(count.lVal, 24);

  // Only the tiled stove's relationship left: counted 0, still in use.
  Variant deleted;
  // Takes the four electrical consumers out in one step, so that only the heating system's devices
  // still refer to the source.
  ASSERT_EQ(w.building->DeleteElectricalSystem(w.system.get(), &deleted), S_OK);
  // The loop removes entries from the product list, so it runs over a copy; walking the list
  // itself while removing would break the iteration.
  const std::vector<quadrel::CRootImpl*> all(h->products().begin(), h->products().end());
  for (quadrel::CRootImpl* p : all)
    if (dynamic_cast<quadrel::CTiledStove*>(p) == nullptr) {
      // Removing the device from the list does not give up the reference that was handed over with
      // it. The Release has to follow, and it comes last because the device may be gone
      // afterwards.
      h->products().remove(p);
      static_cast<quadrel::CElementImpl*>(p)->unknown()->Release();
    }
  ASSERT_EQ(h->products().size(), 1u);
  ASSERT_EQ(site->CountProductsForEnergySource(s.get(), &count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  log.lines();
  // The count of 0 does not mean that the source can be deleted: the check for use also sees
  // relationships of kinds the count leaves out, here the tiled stove's. The refusal is S_OK with
  // FALSE and a log line.
  ASSERT_EQ(site->DeleteEnergySource(s.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  EXPECT_EQ(log.lines(), Strings{"4 CSite::DeleteEnergySource - energy source is in use!"});
}

}  // namespace
