// The acoustic model and its zones: zones made and deleted with their
// events and marks, spaces moving between zones, the two calculations, the
// file and the copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBuilding.h"
#include "CSpace.h"
#include "CSystems.h"
#include "GeometrySupport.h"
#include "SpaceSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using Strings = std::vector<std::string>;

// Reads the name through Invoke, so that one helper serves zones and spaces alike. A null object
// gives "null" and a failed read "?", which shows up in the compared lists instead of stopping the
// test.
std::string NameOf(IDispatch* object) {
  if (object == nullptr) return "null";
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Variant v;
  // Name is dispid 3 of a zone, 2 of a space.
  ComPtr<IZelAcousticZone> zone;
  const DISPID id = SUCCEEDED(object->QueryInterface(IZelAcousticZone::iid, reinterpret_cast<void**>(&zone))) ? 3 : 2;
  if (FAILED(object->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr))) return "?";
  return com::BstrToUtf8(v.bstrVal);
}

// One log is shared by all sinks of a World, so the order of events from different sources can be
// compared in a single list.
struct Log {
  Strings seen;
};

class ZoneEvents : public _IZelAcousticZoneEventsSink {
 public:
  explicit ZoneEvents(Log& log) : log_(log) {}
  HRESULT OnAddSpace(IZelAcousticZone* z, IZelSpace* s) override { return add("add", z, s); }
  HRESULT OnRemoveSpace(IZelAcousticZone* z, IZelSpace* s) override { return add("remove", z, s); }
  HRESULT OnNameChange(IZelAcousticZone* z) override { return add("name", z, nullptr); }

 private:
  // Builds entries such as "add Z1 R1"; a null space leaves the second name off, as in "name Z1".
  HRESULT add(const char* what, IZelAcousticZone* z, IZelSpace* s) {
    log_.seen.push_back(std::string(what) + " " + NameOf(z) + (s ? " " + NameOf(s) : ""));
    return S_OK;
  }
  Log& log_;
};

class ModelEvents : public _IZelAcousticModelEventsSink {
 public:
  explicit ModelEvents(Log& log) : log_(log) {}
  HRESULT OnNewAcousticZone(IZelAcousticModel*, IZelAcousticZone* z) override {
    log_.seen.push_back("new " + NameOf(z));
    return S_OK;
  }
  HRESULT OnDeleteAcousticZone(IZelAcousticModel*, IZelAcousticZone* z) override {
    // The zone is alive while the event is told.
    log_.seen.push_back("delete " + NameOf(z));
    return S_OK;
  }

 private:
  Log& log_;
};

class Marks : public _IZelBuildingEventsSink {
 public:
  explicit Marks(Log& log) : log_(log) {}
  HRESULT OnModified(IZelBuilding*, VARIANT mark) override {
    // Only the number of the mark is kept, giving entries such as "mark 3".
    log_.seen.push_back("mark " + std::to_string(mark.lVal));
    return S_OK;
  }

 private:
  Log& log_;
};

struct World {
  // The sinks hold a reference to this member, so it must stay the first one: members are built in
  // order and destroyed in reverse.
  Log log;
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  ComPtr<IZelBuildingStorey> storey;
  ComPtr<IZelAcousticModel> model;
  ComPtr<Marks> marks{new Marks(log)};
  ComPtr<ModelEvents> modelSink{new ModelEvents(log)};
  std::vector<ComPtr<ZoneEvents>> zoneSinks;

  World() {
    EXPECT_EQ(project->NewBuilding(Bstr("B").get(), &building), S_OK);
    EXPECT_EQ(building->NewBuildingStorey(Bstr("S").get(), Variant(LONG{0}), &storey), S_OK);
    EXPECT_EQ(building->NewAcousticModel(Bstr("M").get(), &model), S_OK);
    // The sinks are attached after the building, storey and model exist, so making those leaves
    // nothing in the log.
    EXPECT_EQ(marks->Advise(building.get()), S_OK);
    EXPECT_EQ(modelSink->Advise(model.get()), S_OK);
  }
  // The body runs before the members are destroyed, so every sink is detached while the objects it
  // listens to are still held.
  ~World() {
    marks->Unadvise();
    modelSink->Unadvise();
    for (auto& s : zoneSinks) s->Unadvise();
  }
  ComPtr<IZelSpace> Space(const char* name) {
    ComPtr<IZelSpace> s;
    EXPECT_EQ(building->NewSpace(Bstr(name).get(), storey.get(), &s), S_OK);
    return s;
  }
  ComPtr<IZelAcousticZone> Zone(const char* name, bool sink = true) {
    ComPtr<IZelAcousticZone> z;
    EXPECT_EQ(model->NewAcousticZone(Bstr(name).get(), &z), S_OK);
    // The sink can only be attached once the zone exists, so its creation is seen through the
    // model's sink alone. Passing false keeps the zone's own events out of the log.
    if (sink) {
      ComPtr<ZoneEvents> s(new ZoneEvents(log));
      EXPECT_EQ(s->Advise(z.get()), S_OK);
      zoneSinks.push_back(s);
    }
    return z;
  }
  // Empties the log as it returns it, so each comparison covers just the events since the previous
  // call.
  Strings take() { return std::exchange(log.seen, {}); }
  static Strings spaces(IZelAcousticZone* zone) {
    Strings out;
    // Reads the implementation's list directly, in its stored order, which the order checks below
    // depend on.
    for (quadrel::CSpaceImpl* s : static_cast<quadrel::CAcousticZone*>(zone)->spaces()->items())
      out.push_back(s->get_Name().get());
    return out;
  }
};

// A refused space is not a failed call: the result stays S_OK and the refusal is in the VARIANT,
// which becomes the return value.
bool Add(IZelAcousticZone* zone, IZelSpace* space) {
  Variant ok;
  EXPECT_EQ(zone->AddSpace(space, &ok), S_OK);
  return ok.boolVal != VARIANT_FALSE;
}

TEST(QuadrelAcousticModel, ZonesAreMadeAndDeletedWithTheirEvents) {
  World w;
  ComPtr<IZelAcousticZone> z1 = w.Zone("Z1", false);
  ComPtr<IZelAcousticZone> z2 = w.Zone("Z2", false);
  EXPECT_EQ(w.take(), (Strings{"new Z1", "mark 3", "new Z2", "mark 3"}));
  ComPtr<IZelAcousticModel> back;
  ASSERT_EQ(z1->get_AcousticModel(&back), S_OK);
  EXPECT_EQ(back.get(), w.model.get());

  // A zone of another model is no zone of this one.
  World other;
  ComPtr<IZelAcousticZone> foreign = other.Zone("X", false);
  Variant deleted;
  EXPECT_EQ(w.model->DeleteAcousticZone(foreign.get(), &deleted), E_INVALIDARG);
  EXPECT_EQ(w.model->DeleteAcousticZone(nullptr, &deleted), E_INVALIDARG);
  // Refused deletions must tell no event and set no mark.
  EXPECT_TRUE(w.take().empty());

  z1->AddRef();
  // Release returns the remaining count, so an AddRef and Release pair reads it without changing
  // it.
  const ULONG before = z1->Release();
  ASSERT_EQ(w.model->DeleteAcousticZone(z1.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(w.take(), (Strings{"delete Z1", "mark 3"}));
  z1->AddRef();
  // One less than before: the model has given up its single reference, and z1 alone still keeps
  // the zone usable for the checks that follow.
  EXPECT_EQ(z1->Release(), before - 1);
  ASSERT_EQ(z1->get_AcousticModel(&back), S_OK);
  // The deleted zone answers S_OK with null, so it must have dropped its link to the model.
  EXPECT_EQ(back.get(), nullptr);
  ComPtr<IZelAcousticZoneCollection> zones;
  ASSERT_EQ(w.model->get_AcousticZones(&zones), S_OK);
  Variant count;
  ASSERT_EQ(zones->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  ASSERT_EQ(z2->put_ExternalId(Bstr("Z-2").get()), S_OK);
  ComPtr<IZelAcousticZone> byExternal;
  ASSERT_EQ(zones->GetWithExternalId(Bstr("Z-2").get(), &byExternal), S_OK);
  EXPECT_EQ(byExternal.get(), z2.get());

  // The model keeps simulations.
  ComPtr<IZelSimulation> simulation;
  EXPECT_EQ(w.model->NewSimulation(Bstr("sim").get(), &simulation), S_OK);
  EXPECT_NE(simulation.get(), nullptr);
}

TEST(QuadrelAcousticModel, AddSpaceTakesTheSpaceFromEveryOtherZone) {
  qt::LogCapture capture;
  ASSERT_TRUE(capture.isOpen());
  World w;
  ComPtr<IZelSpace> s1 = w.Space("R1"), s2 = w.Space("R2");
  ComPtr<IZelAcousticZone> z1 = w.Zone("Z1"), z2 = w.Zone("Z2"), z3 = w.Zone("Z3");
  ASSERT_TRUE(Add(z1.get(), s1.get()));
  ASSERT_TRUE(Add(z1.get(), s2.get()));
  // A file may list one space in two zones.
  static_cast<quadrel::CAcousticZone*>(z3.get())->spaces()->push_back(static_cast<quadrel::CSpace*>(s1.get()));
  // Throws away the events of the setup, so that the next comparison starts with the move of R1.
  w.take();

  ASSERT_TRUE(Add(z2.get(), s1.get()));
  // Both removals are told to the adding zone's sinks only.
  EXPECT_EQ(w.take(), (Strings{"remove Z1 R1", "remove Z3 R1", "add Z2 R1", "mark 3"}));
  EXPECT_EQ(World::spaces(z1.get()), Strings{"R2"});
  EXPECT_EQ(World::spaces(z2.get()), Strings{"R1"});
  EXPECT_TRUE(World::spaces(z3.get()).empty());
  // Added again: moved to the end of its own list.
  ASSERT_TRUE(Add(z1.get(), s2.get()));
  EXPECT_EQ(w.take(), (Strings{"remove Z1 R2", "add Z1 R2", "mark 3"}));
  ComPtr<IZelAcousticZone> found;
  ASSERT_EQ(w.model->GetZoneForSpace(Bstr(static_cast<quadrel::CSpace*>(s1.get())->get_GlobalId().get()).get(), &found),
            S_OK);
  // The lookup goes by the space's GlobalId and is unambiguous now, because R1 is left in Z2 only.
  EXPECT_EQ(found.get(), z2.get());

  // A space of another building; a zone of no model.
  World other;
  ComPtr<IZelSpace> foreign = other.Space("X");
  // The result is dropped on purpose: only the lines logged by the two refusals below are to be
  // compared.
  capture.lines();
  EXPECT_FALSE(Add(z1.get(), foreign.get()));
  // Made without a model, so there is no building the space could belong to; the refusal logs the
  // same text as for a foreign space.
  auto alone = qt::Make<quadrel::CAcousticZone, IZelAcousticZone>();
  EXPECT_FALSE(Add(alone.get(), s1.get()));
  Variant removed;
  ASSERT_EQ(alone->RemoveSpace(s1.get(), &removed), S_OK);
  EXPECT_EQ(removed.boolVal, VARIANT_FALSE);
  // Two lines for the two refused additions; RemoveSpace on the lone zone returns false without
  // logging.
  EXPECT_EQ(capture.lines(), (Strings{"3 CAcousticZone::AddSpace - space do not belong to building",
                                      "3 CAcousticZone::AddSpace - space do not belong to building"}));
  EXPECT_TRUE(w.take().empty());

  // RemoveSpace, and the building's DeleteSpace.
  ASSERT_EQ(z1->RemoveSpace(s1.get(), &removed), S_OK);
  EXPECT_EQ(removed.boolVal, VARIANT_FALSE);
  Variant deleted;
  ASSERT_EQ(w.building->DeleteSpace(s1.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_TRUE(World::spaces(z2.get()).empty());
  // Deleting the space first takes it out of its zone, told to that zone's sink, and leaves two
  // marks in the log.
  EXPECT_EQ(w.take(), (Strings{"remove Z2 R1", "mark 3", "mark 3"}));
}

TEST(QuadrelAcousticModel, CalcSumsTheSpaces) {
  World w;
  ComPtr<IZelSpace> s1 = w.Space("R1"), s2 = w.Space("R2");
  static_cast<quadrel::CSpace*>(s1.get())->value_TotalArea() = 10.5;
  static_cast<quadrel::CSpace*>(s2.get())->value_TotalArea() = 20.0;
  // The -1 only fills the row and is skipped below: R1 gets two occupancy numbers, 3 and 4, and R2
  // gets one, 5.
  const LONG numbers[][2] = {{3, 4}, {5, -1}};
  IZelSpace* spaces[] = {s1.get(), s2.get()};
  for (int i = 0; i < 2; ++i)
    for (LONG n : numbers[i]) {
      if (n < 0) continue;
      ComPtr<IZelOccupancyNumber> number;
      ASSERT_EQ(spaces[i]->NewOccupancyNumber(Bstr("n").get(), &number), S_OK);
      ASSERT_EQ(number->put_ActualOccupancyNumber(Variant(n)), S_OK);
    }
  ComPtr<IZelAcousticZone> zone = w.Zone("Z");
  Variant v;
  ASSERT_EQ(zone->CalcOccupancy(&v), S_OK);
  // A zone without spaces yields 0 rather than an error.
  EXPECT_EQ(v.lVal, 0);
  ASSERT_TRUE(Add(zone.get(), s1.get()));
  ASSERT_TRUE(Add(zone.get(), s2.get()));
  struct Row {
    const char* what;
    double expected;
  };
  // The name is matched with its case: "TOTALAREA" gives 10.5 + 20.0 = 30.5, while "totalarea"
  // gives 0.0, still as VT_R8 and with S_OK.
  for (const Row& r : {Row{"TOTALAREA", 30.5}, Row{"totalarea", 0.0}, Row{"", 0.0}}) {
    ASSERT_EQ(zone->Calc(Bstr(r.what).get(), &v), S_OK);
    EXPECT_EQ(v.vt, VT_R8) << r.what;
    EXPECT_DOUBLE_EQ(v.dblVal, r.expected) << r.what;
  }
  ASSERT_EQ(zone->CalcOccupancy(&v), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  // 3 + 4 from R1 and 5 from R2.
  EXPECT_EQ(v.lVal, 12);
}

TEST(QuadrelAcousticModel, FileAndCopyKeepZonesInOrderWithTheirSpaces) {
  World w;
  ComPtr<IZelSpace> s1 = w.Space("R1"), s2 = w.Space("R2");
  ComPtr<IZelAcousticZone> z1 = w.Zone("Z1", false), z2 = w.Zone("Z2", false);
  // R2 goes in before R1, the reverse of their creation, so a list rebuilt in the building's order
  // would be noticed.
  ASSERT_TRUE(Add(z2.get(), s2.get()));
  ASSERT_TRUE(Add(z2.get(), s1.get()));
  // The usage type is handed over as text and is expected as the number 2 in the copy.
  ASSERT_EQ(z2->put_UsageType(Variant("2")), S_OK);
  ASSERT_EQ(z2->put_SpecialUsage(Variant(LONG{5})), S_OK);
  ComPtr<IZelParameter> attribute;
  ASSERT_EQ(z2->NewAdditionalAttribute(Bstr("a").get(), &attribute), S_OK);
  ComPtr<IZelParameter> assumption;
  ASSERT_EQ(w.model->NewSimplifiedAssumption(Bstr("p").get(), &assumption), S_OK);
  Variant special;
  ASSERT_EQ(z2->get_SpecialUsage(&special), S_OK);
  // The 5 put in reads back as a boolean, so any such nonzero number is not kept as it was.
  EXPECT_EQ(special.boolVal, VARIANT_TRUE);

  Bstr text;
  ASSERT_EQ(w.project->SaveToString(&text), S_OK);
  // The zone's spaces are written as references by GlobalId.
  EXPECT_NE(text.str().find("<SPACE REFERENCE=\"" + static_cast<quadrel::CSpace*>(s2.get())->get_GlobalId().get() +
                            "\"></SPACE>"),
            std::string::npos);
  ComPtr<IZelProject> again = qt::NewProject();
  Variant ok;
  ASSERT_EQ(again->OpenFromString(text.get(), &ok), S_OK);
  Bstr back;
  ASSERT_EQ(again->SaveToString(&back), S_OK);
  // Saving the reopened project must give the identical text, so ids, order, attributes and
  // assumptions all have to survive the reading.
  EXPECT_EQ(back.str(), text.str());

  // The copy: new ids, the copied spaces in the same order.
  auto* source = static_cast<quadrel::CAcousticModel*>(w.model.get());
  World target;
  ComPtr<IZelSpace> t1 = target.Space("R1"), t2 = target.Space("R2");
  // Maps each source space to its counterpart in the target building by pointer, and gives null
  // for anything else; clone uses it to fill the copied zones.
  auto spaceOf = [&](quadrel::CRootImpl* s) -> quadrel::CRootImpl* {
    if (s == static_cast<quadrel::CSpace*>(s1.get())) return static_cast<quadrel::CSpace*>(t1.get());
    if (s == static_cast<quadrel::CSpace*>(s2.get())) return static_cast<quadrel::CSpace*>(t2.get());
    return nullptr;
  };
  quadrel::CAcousticModel* copy =
      quadrel::CAcousticModel::clone(*source, static_cast<quadrel::CBuilding*>(target.building.get()), spaceOf);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->zones()->size(), 2u);
  // Index 1 is Z2, made second in the source, so this also checks the order of the zones.
  auto* zone = static_cast<quadrel::CAcousticZone*>((*copy->zones())[1]);
  EXPECT_EQ(zone->get_Name().get(), "Z2");
  EXPECT_NE(zone->get_GlobalId().get(), static_cast<quadrel::CAcousticZone*>(z2.get())->get_GlobalId().get());
  EXPECT_EQ(World::spaces(zone), (Strings{"R2", "R1"}));
  // Both buildings use the same space names, so only the pointer proves that the copy refers to
  // the target's space and not to the source's.
  EXPECT_EQ((*zone->spaces())[0], static_cast<quadrel::CSpaceImpl*>(static_cast<quadrel::CSpace*>(t2.get())));
  EXPECT_EQ(zone->value_UsageType().get(), 2);
  EXPECT_EQ(zone->attributes()->size(), 1u);
  EXPECT_EQ(zone->acousticModel(), copy);
  // clone returned a raw pointer, so the reference that came with it is given back by hand after
  // the last use.
  static_cast<IZelAcousticModel*>(copy)->Release();
}

}  // namespace
