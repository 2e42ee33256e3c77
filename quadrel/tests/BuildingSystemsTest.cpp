// The building's systems and models: New and Delete with their events and
// marks, the zone step of a deleted heating system, GetSystemAs; the
// system relationships and their collection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CHeatingSystem.h"
#include "CSystems.h"
#include "GeometrySupport.h"
#include "SpaceSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

// The building's system and model events and marks, in order.
class SystemSink : public _IZelBuildingEventsSink {
 public:
  std::vector<std::string> seen;
  HRESULT OnModified(IZelBuilding*, VARIANT mark) override {
    seen.push_back("mark " + std::to_string(mark.lVal));
    return S_OK;
  }
  HRESULT OnNewHeatingSystem(IZelBuilding*, IDispatch* s) override { return add("new heating", s); }
  HRESULT OnDeleteHeatingSystem(IZelBuilding*, IDispatch* s) override { return add("delete heating", s); }
  HRESULT OnNewWaterSystem(IZelBuilding*, IDispatch* s) override { return add("new water", s); }
  HRESULT OnDeleteWaterSystem(IZelBuilding*, IDispatch* s) override { return add("delete water", s); }
  HRESULT OnNewElectricalSystem(IZelBuilding*, IDispatch* s) override { return add("new electrical", s); }
  HRESULT OnNewFurnitureCollection(IZelBuilding*, IDispatch* s) override { return add("new furniture", s); }
  HRESULT OnNewThermalModel(IZelBuilding*, IDispatch* s) override { return add("new thermal", s); }
  HRESULT OnDeleteThermalModel(IZelBuilding*, IDispatch* s) override { return add("delete thermal", s); }
  HRESULT OnNewAcousticModel(IZelBuilding*, IDispatch* s) override { return add("new acoustic", s); }

 private:
  // A missing argument shows in the text: a null system turns "new heating" into "new heating
  // null". The plain labels the tests expect therefore also prove that the event carried an
  // object.
  HRESULT add(const char* what, IDispatch* s) {
    seen.push_back(std::string(what) + (s ? "" : " null"));
    return S_OK;
  }
};

// The destructor body runs before the members end, so the sink is unadvised while the building is
// still held. The members then go in reverse order, the building's pointer before the project's.
struct Building {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  // A raw pointer with one reference of our own: the constructor takes it before Advise and the
  // destructor gives it back after Unadvise, so reading seen does not depend on the connection.
  SystemSink* sink = new SystemSink;
  Building() {
    EXPECT_EQ(project->NewBuilding(Bstr("B").get(), &building), S_OK);
    sink->AddRef();
    EXPECT_EQ(sink->Advise(building.get()), S_OK);
  }
  ~Building() {
    sink->Unadvise();
    sink->Release();
  }
  // The cast is unchecked. It holds because the building comes from the project's own NewBuilding;
  // a client's own IZelBuilding must not go through it.
  quadrel::CBuilding* impl() { return static_cast<quadrel::CBuilding*>(building.get()); }
  ComPtr<IZelHeatingSystem> Heating(const char* name) {
    ComPtr<IZelHeatingSystem> s;
    EXPECT_EQ(building->NewHeatingSystem(Bstr(name).get(), &s), S_OK);
    return s;
  }
};

using qt::RefsOf;

// Each of the four New calls must give its event and then mark 3. The list is compared whole, so a
// missing, extra or swapped entry fails as well.
TEST(QuadrelBuildingSystems, NewFiresAndMarksThreeForEveryKind) {
  Building b;
  ComPtr<IZelHeatingSystem> heating = b.Heating("H");
  ComPtr<IZelWaterSystem> water;
  ASSERT_EQ(b.building->NewWaterSystem(Bstr("W").get(), &water), S_OK);
  ComPtr<IZelElectricalSystem> electrical;
  ASSERT_EQ(b.building->NewElectricalSystem(Bstr("E").get(), &electrical), S_OK);
  ComPtr<IZelFurnitureCollection> furniture;
  ASSERT_EQ(b.building->NewFurnitureCollection(Bstr("F").get(), &furniture), S_OK);
  EXPECT_EQ(b.sink->seen, (std::vector<std::string>{"new heating", "mark 3", "new water", "mark 3", "new electrical",
                                                    "mark 3", "new furniture", "mark 3"}));
  Bstr name;
  ASSERT_EQ(heating->get_Name(&name), S_OK);
  EXPECT_EQ(name.str(), "H");
  ComPtr<IZelBuilding> owner;
  ASSERT_EQ(water->get_Building(&owner), S_OK);
  EXPECT_EQ(owner.get(), b.building.get());
  // The private space of an electrical system belongs to the building; a
  // heating system has none.
  auto* e = static_cast<quadrel::CElectricalSystem*>(electrical.get());
  ASSERT_NE(e->privateSpace(), nullptr);
  EXPECT_EQ(e->privateSpace()->get_Owner(), b.impl());
  EXPECT_EQ(static_cast<quadrel::CHeatingSystem*>(heating.get())->privateSpace(), nullptr);
  // The relationship holds one reference, the caller one.
  EXPECT_EQ(RefsOf(heating.get()), 2u);
}

// The two refusals differ. A null pointer raises an exception with a description and logs nothing.
// A system of another building is a valid pointer that is simply not found: the call returns S_OK,
// sets the result to false and logs one line.
TEST(QuadrelBuildingSystems, DeleteRefusesNullAndUnknownSystems) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Building b;
  Building other;
  ComPtr<IZelHeatingSystem> foreign = other.Heating("X");
  // Drops what the setup has logged. Reading the log also empties it, which is why each later
  // comparison lists only the lines written since the previous read.
  log.lines();
  Variant deleted;
  EXPECT_EQ(b.building->DeleteHeatingSystem(nullptr, &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuilding::DeleteHeatingSystem - invalid heating system pointer");
  EXPECT_TRUE(log.lines().empty());
  ASSERT_EQ(b.building->DeleteHeatingSystem(foreign.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"4 CBuilding::DeleteHeatingSystem - unknown heating system!"});
  ComPtr<IZelWaterSystem> water;
  ASSERT_EQ(other.building->NewWaterSystem(Bstr("W").get(), &water), S_OK);
  EXPECT_EQ(b.building->DeleteWaterSystem(nullptr, &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuilding::DeleteWaterSystem - invalid water system pointer");
  ASSERT_EQ(b.building->DeleteWaterSystem(water.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"4 CBuilding::DeleteWaterSystem - unknown water system!"});
}

// A device in two zones: the heating system's delete takes only its first
// zone entry; the building's own removal takes every one.
TEST(QuadrelBuildingSystems, DeletedHeatingSystemLeavesTheFirstZoneOfItsDevices) {
  // Both passes must leave the zones in the same state; only the event differs, as it is named
  // after the delete that was called.
  for (bool throughWaterDelete : {false, true}) {
    SCOPED_TRACE(throughWaterDelete ? "DeleteWaterSystem" : "DeleteHeatingSystem");
    Building b;
    ComPtr<IZelHeatingSystem> heating = b.Heating("H");
    auto* system = static_cast<quadrel::CHeatingSystem*>(heating.get());
    qt::CQtElement* device = nullptr;
    ComPtr<IZelElement> keep = qt::NewElement("Wall", &device, "radiator");
    device->set_GlobalId("dev");
    // adoptProduct takes over a reference instead of adding one, so it has to be added here first.
    // The count is then 2, keep's and the system's, and drops to 1 when the system ends.
    keep->AddRef();
    system->adoptProduct(device);
    // The lookup goes by global id and by kind of system. The device hangs on a heating system, so
    // the same id asked for under WaterSystem finds nothing.
    EXPECT_EQ(b.impl()->getSystemProduct("dev", ""), device);
    EXPECT_EQ(b.impl()->getSystemProduct("dev", "WaterSystem"), nullptr);

    ComPtr<IZelThermalModel> model;
    ASSERT_EQ(b.building->NewThermalModel(Bstr("M").get(), &model), S_OK);
    ComPtr<IZelThermalZone> z1, z2;
    ASSERT_EQ(model->NewThermalZone(Bstr("Z1").get(), &z1), S_OK);
    ASSERT_EQ(model->NewThermalZone(Bstr("Z2").get(), &z2), S_OK);
    quadrel::CProductCollection* first = static_cast<quadrel::CThermalZone*>(z1.get())->products();
    quadrel::CProductCollection* second = static_cast<quadrel::CThermalZone*>(z2.get())->products();
    // The device gets one entry in Z1 and two in Z2. The uneven counts tell the possible removals
    // apart: the first entry found leaves 0 and 2, one entry per zone 0 and 1, all entries 0 and
    // 0.
    first->push_back(device);
    second->push_back(device);
    second->push_back(device);

    Variant deleted;
    b.sink->seen.clear();
    if (throughWaterDelete) {
      ComPtr<IZelWaterSystem> asWater;
      ASSERT_EQ(heating->QueryInterface(IZelWaterSystem::iid, reinterpret_cast<void**>(&asWater)), E_NOINTERFACE);
      ASSERT_EQ(b.building->DeleteWaterSystem(reinterpret_cast<IZelWaterSystem*>(heating.get()), &deleted), S_OK);
      EXPECT_EQ(b.sink->seen, (std::vector<std::string>{"delete water", "mark 3"}));
    } else {
      ASSERT_EQ(b.building->DeleteHeatingSystem(heating.get(), &deleted), S_OK);
      EXPECT_EQ(b.sink->seen, (std::vector<std::string>{"delete heating", "mark 3"}));
    }
    EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
    EXPECT_EQ(first->items().size(), 0u);
    EXPECT_EQ(second->items().size(), 2u);
    EXPECT_EQ(RefsOf(heating.get()), 1u);  // only ours
    // This call goes by the id and takes both entries of Z2 at once, 2 to 0. The system's own
    // reference to the device is not touched by it.
    b.impl()->removeProductFromThermalZones("dev", false);
    EXPECT_EQ(second->items().size(), 0u);
    EXPECT_EQ(RefsOf(keep.get()), 2u);  // ours and the system's, until the system ends
    // The building no longer holds the system, so this was its last reference: the system ends and
    // gives back the one it had on the device.
    heating.reset();
    EXPECT_EQ(RefsOf(keep.get()), 1u);
  }
}

TEST(QuadrelBuildingSystems, GetSystemAsComparesKindAndNameExactly) {
  Building b;
  ComPtr<IZelHeatingSystem> named = b.Heating("H");
  ComPtr<IZelHeatingSystem> unnamed = b.Heating("");
  struct Row {
    const char* kind;
    const char* name;
    IUnknown* expected;
  };
  // Kind and name must both match. A kind in the wrong case, a kind without such a system and an
  // unknown kind all give null with S_OK. GetSystemAs of the relationship collection answers a
  // wrong kind with an exception instead.
  const Row rows[] = {{"HeatingSystem", "H", named.get()},
                      {"HeatingSystem", "", unnamed.get()},
                      {"heatingsystem", "H", nullptr},
                      {"WaterSystem", "H", nullptr},
                      {"Other", "H", nullptr}};
  for (const Row& r : rows) {
    ComPtr<IUnknown> found;
    ASSERT_EQ(b.building->GetSystemAs(Bstr(r.kind).get(), Bstr(r.name).get(), &found), S_OK);
    IUnknown* expected = nullptr;
    // COM guarantees equal pointers for one object only on IUnknown, so the expected system is
    // asked for that interface before the comparison. QueryInterface adds a reference, which is
    // released below; rows that expect nothing skip both.
    if (r.expected) r.expected->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&expected));
    EXPECT_EQ(found.get(), expected) << r.kind << " " << r.name;
    if (expected) expected->Release();
  }
}

// Models follow the systems' pattern of event, then mark 3. Their deletes, however, report an
// unknown model by an error code and not by S_OK with false.
TEST(QuadrelBuildingSystems, ModelsNewAndDeleteOnce) {
  Building b;
  ComPtr<IZelThermalModel> thermal;
  ASSERT_EQ(b.building->NewThermalModel(Bstr("T").get(), &thermal), S_OK);
  ComPtr<IZelAcousticModel> acoustic;
  ASSERT_EQ(b.building->NewAcousticModel(Bstr("A").get(), &acoustic), S_OK);
  EXPECT_EQ(b.sink->seen, (std::vector<std::string>{"new thermal", "mark 3", "new acoustic", "mark 3"}));
  ComPtr<IZelThermalModelCollection> models;
  ASSERT_EQ(b.building->get_ThermalModels(&models), S_OK);
  Variant count;
  ASSERT_EQ(models->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  b.sink->seen.clear();
  Variant deleted;
  ASSERT_EQ(b.building->DeleteThermalModel(thermal.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(b.sink->seen, (std::vector<std::string>{"delete thermal", "mark 3"}));
  // The model left the building with the first delete, but our reference keeps the object alive.
  // The second call thus gets a valid pointer to a model it does not find; null has its own code,
  // E_POINTER.
  EXPECT_EQ(b.building->DeleteThermalModel(thermal.get(), &deleted), E_INVALIDARG);
  EXPECT_EQ(b.building->DeleteThermalModel(nullptr, &deleted), E_POINTER);
  EXPECT_EQ(RefsOf(thermal.get()), 1u);
  ASSERT_EQ(b.building->DeleteAcousticModel(acoustic.get(), &deleted), S_OK);
  EXPECT_EQ(b.building->DeleteAcousticModel(acoustic.get(), &deleted), E_INVALIDARG);
}

// ------------------------------------------------------------ relationships

TEST(QuadrelBuildingSystems, RelationshipCollectionFiltersByKindAndFindsBySystemName) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Building b;
  // The systems are made in the order H1, W, H2. They stand at 0, 1 and 2 in the full collection,
  // while the heating filter renumbers H1 and H2 to 0 and 1; the index checks below rest on this.
  ComPtr<IZelHeatingSystem> first = b.Heating("H1");
  ComPtr<IZelWaterSystem> water;
  ASSERT_EQ(b.building->NewWaterSystem(Bstr("W").get(), &water), S_OK);
  ComPtr<IZelHeatingSystem> second = b.Heating("H2");
  ComPtr<IZelBuildingSystemRelationshipCollection> all;
  ASSERT_EQ(b.building->get_SystemRelationships(&all), S_OK);

  ComPtr<IZelBuildingSystemRelationshipCollection> heating;
  ASSERT_EQ(all->GetSystemAs(Bstr("HeatingSystem").get(), &heating), S_OK);
  Variant count;
  ASSERT_EQ(heating->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 2);
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<IZelBuildingSystemRelationship> r;
    ASSERT_EQ(heating->GetAt(Variant(i), &r), S_OK);
    ComPtr<IUnknown> s;
    ASSERT_EQ(r->get_System(&s), S_OK);
    ComPtr<IUnknown> expected;
    (i == 0 ? static_cast<IUnknown*>(first.get()) : second.get())
        ->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&expected));
    EXPECT_EQ(s.get(), expected.get());
  }
  ComPtr<IZelBuildingSystemRelationshipCollection> none;
  // A valid kind without systems yields an empty collection and S_OK. The wrongly cased kind in
  // the next call raises an exception, leaves the result null and logs one line.
  ASSERT_EQ(all->GetSystemAs(Bstr("FurnitureCollection").get(), &none), S_OK);
  ASSERT_EQ(none->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  log.lines();
  ComPtr<IZelBuildingSystemRelationshipCollection> wrong;
  EXPECT_EQ(all->GetSystemAs(Bstr("heatingsystem").get(), &wrong), DISP_E_EXCEPTION);
  EXPECT_EQ(wrong.get(), nullptr);
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuildingSystemRelationshipCollection::GetSystemAs - unknown element type");
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "3 CBuildingSystemRelationshipCollection::GetSystemAs - unknown element type!"});

  Variant index;
  ASSERT_EQ(heating->FindFirst(Bstr("H2").get(), &index), S_OK);
  EXPECT_EQ(index.lVal, 1);
  ASSERT_EQ(all->FindFirst(Bstr("W").get(), &index), S_OK);
  EXPECT_EQ(index.lVal, 1);
  ComPtr<IZelBuildingSystemRelationship> byId;
  // An unknown id is no error: the call succeeds and the pointer stays null, so a caller has to
  // test the pointer and not only the HRESULT.
  ASSERT_EQ(all->GetWithSystemId(Bstr("none").get(), &byId), S_OK);
  EXPECT_EQ(byId.get(), nullptr);
  Bstr waterId;
  ASSERT_EQ(water->get_GlobalId(&waterId), S_OK);
  ASSERT_EQ(all->GetWithSystemId(waterId.get(), &byId), S_OK);
  ASSERT_NE(byId.get(), nullptr);
  ComPtr<IZelBuilding> owner;
  ASSERT_EQ(byId->get_Building(&owner), S_OK);
  EXPECT_EQ(owner.get(), b.building.get());

  // A relationship of a generic system: held with a reference, no System,
  // never filtered.
  auto generic = qt::Make<quadrel::CBareSystem, IZelSystem>();
  generic->AddRef();  // the relationship's
  auto* relationships = b.impl()->systemRelationships();
  com::ComObject<quadrel::CBuildingSystemRelationship>* r = nullptr;
  ASSERT_EQ(quadrel::CreateHeld(&r), S_OK);
  r->set_Owner(b.impl());
  r->adoptSystem(static_cast<quadrel::CBareSystem*>(generic.get()));
  relationships->push_back(r);
  log.lines();
  ComPtr<IUnknown> system;
  EXPECT_EQ(r->get_System(&system), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuildingSystemRelationship::get_System - unkonwn system pointer");
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"3 CBuildingSystemRelationship::get_System - unkonwn system pointer!"});
  ComPtr<IZelBuildingSystemRelationshipCollection> again;
  ASSERT_EQ(all->GetSystemAs(Bstr("HeatingSystem").get(), &again), S_OK);
  ASSERT_EQ(again->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 2);
  // No name matches, so the search also asks the generic relationship for its system's name. That
  // one cannot give it and logs an error, yet the search itself succeeds with -1 for not found.
  ASSERT_EQ(all->FindFirst(Bstr("nothing").get(), &index), S_OK);
  EXPECT_EQ(index.lVal, -1);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"3 CBuildingSystemRelationship::get_SystemName - unkonwn system pointer!"});
  EXPECT_EQ(RefsOf(generic.get()), 2u);
  // The entry leaves the list before the object ends, so the building's collection keeps no
  // pointer to a relationship that is gone.
  relationships->remove(r);
  r->Release();  // the relationship ends and gives its reference back
  EXPECT_EQ(RefsOf(generic.get()), 1u);
}


// Calls a member by dispid with args (in call order).
HRESULT Invoke(IDispatch* d, DISPID id, std::vector<Variant> args, Variant* result) {
  // DISPPARAMS wants the arguments last first, so a call with a, b is passed as b, a. The entries
  // are flat copies that own nothing; args keeps the strings and references alive until Invoke
  // returns.
  std::vector<VARIANT> reversed;
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it);
  DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, result, nullptr, nullptr);
}

// The variant gives back a reference when it ends, so one is added here for it. A null pointer is
// allowed and makes an object argument without an object.
Variant DispatchArg(IDispatch* d) {
  Variant v;
  v.vt = VT_DISPATCH;
  v.pdispVal = d;
  if (d) d->AddRef();
  return v;
}

// A system that is no model object: a client's own IZelSystem.
class ForeignSystem : public com::ComObjectRoot, public com::DispatchImpl<IZelSystem> {
 public:
  using Interfaces = com::InterfaceMap<IZelSystem>;
  HRESULT get_GlobalId(BSTR* pVal) override {
    *pVal = com::AllocBstr("foreign");
    return S_OK;
  }
  HRESULT get_Name(BSTR* pVal) override {
    *pVal = com::AllocBstr("F");
    return S_OK;
  }
  HRESULT put_Name(BSTR) override { return S_OK; }
};

// NewSystemRelationship (dispid 10) through dispatch: a plain system is
// related with one reference held by the relationship (given back when the
// relationship ends with its building); any other IZelSystem, or none,
// gives a relationship without system; an object without IZelSystem is
// refused by the dispatch. No event and no mark in any case.
TEST(QuadrelBuildingSystems, NewSystemRelationshipThroughDispatch) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  auto plain = qt::Make<quadrel::CBareSystem, IZelSystem>();
  ASSERT_EQ(plain->put_Name(Bstr("Lüftung").get()), S_OK);
  com::ComObject<ForeignSystem>* foreign = nullptr;
  ASSERT_EQ(com::ComObject<ForeignSystem>::CreateInstance(&foreign), S_OK);
  // Attach takes over the reference added here without adding its own, so foreignSystem is the
  // single owner and the count starts at 1.
  foreign->AddRef();
  ComPtr<IZelSystem> foreignSystem;
  foreignSystem.Attach(static_cast<IZelSystem*>(foreign));
  Bstr plainId;
  ASSERT_EQ(plain->get_GlobalId(&plainId), S_OK);
  {
    Building b;
    ComPtr<IZelHeatingSystem> heating = b.Heating("H");
    b.sink->seen.clear();
    ComPtr<IZelBuildingSystemRelationshipCollection> all;
    ASSERT_EQ(b.building->get_SystemRelationships(&all), S_OK);
    {  // the arguments hold references until the block ends
      Variant none;
      none.vt = VT_DISPATCH;
      none.pdispVal = nullptr;
      // The count includes the heating system's relationship, so it starts at 1. The three
      // accepted arguments raise it to 2, 3 and 4; the two refused ones leave it at 4.
      const struct {
        const char* what;
        Variant argument;
        HRESULT result;
        LONG count;  // relationships afterwards
      } cases[] = {
          {"plain system", DispatchArg(plain.get()), S_OK, 2},
          {"foreign system", DispatchArg(foreignSystem.get()), S_OK, 3},
          {"no system", none, S_OK, 4},
          {"heating system", DispatchArg(heating.get()), DISP_E_TYPEMISMATCH, 4},
          {"text", Variant("System"), DISP_E_TYPEMISMATCH, 4},
      };
      for (const auto& c : cases) {
        Variant result;
        EXPECT_EQ(Invoke(b.building.get(), 10, {c.argument}, &result), c.result) << c.what;
        Variant count;
        ASSERT_EQ(all->get_Count(&count), S_OK);
        EXPECT_EQ(count.lVal, c.count) << c.what;
      }
    }
    EXPECT_EQ(b.sink->seen, std::vector<std::string>{});
    Variant marked;
    ASSERT_EQ(b.building->get_IsModified(&marked), S_OK);
    EXPECT_EQ(marked.lVal, 3);  // the heating system's mark, none since
    // The argument variants are gone by now. The plain system is left with our reference and the
    // relationship's; the foreign system has only ours, as its relationship keeps nothing of it.
    EXPECT_EQ(RefsOf(plain.get()), 2u);
    EXPECT_EQ(RefsOf(foreignSystem.get()), 1u);

    // The plain system's relationship is found by the system's id and
    // belongs to the building; its System getter reports a system of no
    // kind, as for every relationship the building did not make itself.
    ComPtr<IZelBuildingSystemRelationship> related;
    ASSERT_EQ(all->GetWithSystemId(plainId.get(), &related), S_OK);
    ASSERT_NE(related.get(), nullptr);
    Variant index;
    ASSERT_EQ(all->IndexOf(related.get(), &index), S_OK);
    EXPECT_EQ(index.lVal, 1);
    ComPtr<IZelBuilding> owner;
    ASSERT_EQ(related->get_Building(&owner), S_OK);
    EXPECT_EQ(owner.get(), b.building.get());
    log.lines();
    // Positions 1 to 3 are the relationships made through dispatch; 0 is the heating system's.
    // Each getter call must fail and log once, hence three equal lines.
    for (LONG i = 1; i < 4; ++i) {
      ComPtr<IZelBuildingSystemRelationship> r;
      ASSERT_EQ(all->GetAt(Variant(i), &r), S_OK);
      ComPtr<IUnknown> system;
      EXPECT_EQ(r->get_System(&system), DISP_E_EXCEPTION) << i;
      EXPECT_EQ(qt::TakeErrorDescription(), "CBuildingSystemRelationship::get_System - unkonwn system pointer");
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>(
                               3, "3 CBuildingSystemRelationship::get_System - unkonwn system pointer!"));
    ComPtr<IZelBuildingSystemRelationship> foreignRelated;
    // The foreign system does report this id, but its relationship was made without a system, so
    // the search by id finds nothing.
    ASSERT_EQ(all->GetWithSystemId(Bstr("foreign").get(), &foreignRelated), S_OK);
    EXPECT_EQ(foreignRelated.get(), nullptr);
    // Only the heating system is written and copied by kind.
    ComPtr<IZelBuildingSystemRelationshipCollection> heatingOnly;
    ASSERT_EQ(all->GetSystemAs(Bstr("HeatingSystem").get(), &heatingOnly), S_OK);
    Variant count;
    ASSERT_EQ(heatingOnly->get_Count(&count), S_OK);
    EXPECT_EQ(count.lVal, 1);
  }  // the project and building end: the relationships give their references back
  EXPECT_EQ(RefsOf(plain.get()), 1u);
}

}  // namespace
