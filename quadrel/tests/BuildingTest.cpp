// The building's own values with their events and marks, the quantities
// that fall back to the storeys, the storeys and their collection, the
// building parts, the storey and space operations, and the XML form of
// storeys, spaces and parts.
#include <gtest/gtest.h>

#include <functional>

#include "SpaceSupport.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using Strings = std::vector<std::string>;

using qt::IsTrue;

// The building's events in order.
class EventSink : public _IZelBuildingEventsSink {
 public:
  Strings seen;
  HRESULT OnNameChange(IZelBuilding*) override { return note("name"); }
  HRESULT OnDescriptionChange(IZelBuilding*) override { return note("description"); }
  HRESULT OnTotalHeightChange(IZelBuilding*) override { return note("height"); }
  HRESULT OnModified(IZelBuilding*, VARIANT mark) override { return note("mark " + std::to_string(mark.lVal)); }
  HRESULT OnNewBuildingStorey(IZelBuilding*, IZelBuildingStorey*) override { return note("new storey"); }
  HRESULT OnDeleteBuildingStorey(IZelBuilding*, IZelBuildingStorey*) override { return note("delete storey"); }
  HRESULT OnNewBuildingPart(IZelBuilding*, IZelBuildingPart*) override { return note("new part"); }
  HRESULT OnDeleteBuildingPart(IZelBuilding*, IZelBuildingPart*) override { return note("delete part"); }

 private:
  HRESULT note(const std::string& s) {
    seen.push_back(s);
    return S_OK;
  }
};

class StoreySink : public _IZelBuildingStoreyEventsSink {
 public:
  Strings seen;
  HRESULT OnNameChange(IZelBuildingStorey*) override { return note("name"); }
  HRESULT OnDescriptionChange(IZelBuildingStorey*) override { return note("description"); }
  HRESULT OnNewSpace(IZelBuildingStorey*, IZelSpace*) override { return note("new space"); }
  HRESULT OnDeleteSpace(IZelBuildingStorey*, IZelSpace*) override { return note("delete space"); }

 private:
  HRESULT note(const std::string& s) {
    seen.push_back(s);
    return S_OK;
  }
};

class PartSink : public _IZelBuildingPartEventsSink {
 public:
  Strings seen;
  HRESULT OnAddSpace(IZelBuildingPart*, IZelSpace*) override { return note("add"); }
  HRESULT OnRemoveSpace(IZelBuildingPart*, IZelSpace*) override { return note("remove"); }

 private:
  HRESULT note(const std::string& s) {
    seen.push_back(s);
    return S_OK;
  }
};

// A project with one building and a sink on its events.
struct Fixture {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  EventSink* sink = new EventSink;
  Fixture() {
    EXPECT_EQ(project->NewBuilding(Bstr("Haus").get(), &building), S_OK);
    sink->AddRef();
    EXPECT_EQ(sink->Advise(building.get()), S_OK);
    // Starts from an unmarked project, whatever creating the building did to it, so
    // projectModified() answers only for what the test does afterwards.
    EXPECT_EQ(project->put_IsModified(Variant(false)), S_OK);
  }
  ~Fixture() {
    sink->Unadvise();
    sink->Release();
  }
  quadrel::CBuilding* impl() { return static_cast<quadrel::CBuilding*>(building.get()); }
  bool projectModified() {
    Variant v;
    EXPECT_EQ(project->get_IsModified(&v), S_OK);
    return v.boolVal != VARIANT_FALSE;
  }
  // NewBuildingStorey may move storeys made earlier: Storey(0) called twice leaves the first at
  // level 1. The order of calls is therefore part of a test's setup, and a level that would leave
  // a gap fails the expectation.
  ComPtr<IZelBuildingStorey> Storey(LONG level, const char* name = "S") {
    ComPtr<IZelBuildingStorey> s;
    EXPECT_EQ(building->NewBuildingStorey(Bstr(name).get(), Variant(level), &s), S_OK);
    return s;
  }
  ComPtr<IZelSpace> Space(IZelBuildingStorey* storey, const char* name = "R") {
    ComPtr<IZelSpace> s;
    EXPECT_EQ(building->NewSpace(Bstr(name).get(), storey, &s), S_OK);
    return s;
  }
  // The levels of the storeys in list order.
  std::vector<int> Levels() {
    // List order is the order of creation, not of height. A new storey is appended even when it
    // goes between others, so 0, 1, 2 plus a new 1 reads 0, 2, 3, 1.
    std::vector<int> out;
    for (quadrel::CBuildingStoreyImpl* s : impl()->storeys().items()) out.push_back(s->get_Level());
    return out;
  }
  std::string Xml() {
    std::ostringstream out;
    EXPECT_TRUE(impl()->streamElement(out, "BUILDING", 0));
    return out.str();
  }
};

double R8(HRESULT (IZelBuilding::*get)(VARIANT*), IZelBuilding* b) {
  Variant v;
  EXPECT_EQ((b->*get)(&v), S_OK);
  EXPECT_EQ(v.vt, VT_R8);
  return v.dblVal;
}

LONG LevelOf(IZelBuildingStorey* s) {
  // A level that no storey in these tests has, so a null pointer shows as a failed comparison
  // instead of a crash.
  if (s == nullptr) return -99;
  Variant v;
  EXPECT_EQ(s->get_Level(&v), S_OK);
  return v.lVal;
}

// ------------------------------------------------------------ building values
TEST(QuadrelBuilding, NameFiresThenMarksAndTheProjectIsMarked) {
  Fixture f;
  // The building is already called Haus, so this put changes nothing and must stay silent. The
  // next one brings a new name and gives the name event, then mark 1, and the mark reaches the
  // project.
  ASSERT_EQ(f.building->put_Name(Bstr("Haus").get()), S_OK);
  EXPECT_TRUE(f.sink->seen.empty());
  ASSERT_EQ(f.building->put_Name(Bstr("Villa").get()), S_OK);
  EXPECT_EQ(f.sink->seen, (Strings{"name", "mark 1"}));
  EXPECT_TRUE(f.projectModified());
  f.sink->seen.clear();
  ASSERT_EQ(f.building->put_ShortDescription(Bstr("kurz").get()), S_OK);
  EXPECT_EQ(f.sink->seen, (Strings{"description", "mark 1"}));
}

TEST(QuadrelBuilding, TotalHeightFiresBeyondTheToleranceAndMarksNothing) {
  Fixture f;
  ASSERT_EQ(f.building->put_TotalHeight(Variant(3.0)), S_OK);
  f.sink->seen.clear();
  // Differs from 3.0 by 3e-14, which counts as the same height and fires nothing. The next value
  // differs by 1e-7 and does fire. The height event comes without a mark, so the project stays
  // unmodified.
  ASSERT_EQ(f.building->put_TotalHeight(Variant(3.00000000000003)), S_OK);
  EXPECT_TRUE(f.sink->seen.empty());
  ASSERT_EQ(f.building->put_TotalHeight(Variant(3.0000001)), S_OK);
  EXPECT_EQ(f.sink->seen, Strings{"height"});
  EXPECT_FALSE(f.projectModified());
  EXPECT_EQ(f.building->put_TotalHeight(Variant("x")), DISP_E_TYPEMISMATCH);
  EXPECT_DOUBLE_EQ(R8(&IZelBuilding::get_TotalHeight, f.building.get()), 3.0000001);
}

TEST(QuadrelBuilding, SuspendedMarksAreIgnoredUntilResumed) {
  Fixture f;
  // 10 switches the marks off, the 2 after it is swallowed and 20 switches them on again; neither
  // switch is itself reported as a mark. The same 2 sent afterwards goes through to the sink and
  // the project.
  for (LONG mark : {10, 2, 20}) ASSERT_EQ(f.building->put_IsModified(Variant(mark)), S_OK);
  EXPECT_TRUE(f.sink->seen.empty());
  EXPECT_FALSE(f.projectModified());
  ASSERT_EQ(f.building->put_IsModified(Variant(LONG(2))), S_OK);
  EXPECT_EQ(f.sink->seen, Strings{"mark 2"});
  EXPECT_TRUE(f.projectModified());
}

TEST(QuadrelBuilding, NewBuildingDefaultsAndTheTerrainElevation) {
  Fixture f;
  EXPECT_DOUBLE_EQ(R8(&IZelBuilding::get_ValidityDate, f.building.get()), -700000.0);
  // The two elevations are one value under two names: what is written to either is read back
  // through the other, 12.5 in one direction and 4.0 in the other.
  ASSERT_EQ(f.building->put_ElevationOfRefHeight(Variant(12.5)), S_OK);
  EXPECT_DOUBLE_EQ(R8(&IZelBuilding::get_ElevationOfTerrain, f.building.get()), 12.5);
  ASSERT_EQ(f.building->put_ElevationOfTerrain(Variant(4.0)), S_OK);
  EXPECT_DOUBLE_EQ(R8(&IZelBuilding::get_ElevationOfRefHeight, f.building.get()), 4.0);
  // IsNewBuilding marks 2 on a change only; YearOfConstruction never marks.
  f.sink->seen.clear();
  ASSERT_EQ(f.building->put_YearOfConstruction(Variant(LONG(1968))), S_OK);
  ASSERT_EQ(f.building->put_IsNewBuilding(Variant(false)), S_OK);
  EXPECT_TRUE(f.sink->seen.empty());
  ASSERT_EQ(f.building->put_IsNewBuilding(Variant(true)), S_OK);
  EXPECT_EQ(f.sink->seen, Strings{"mark 2"});
}

TEST(QuadrelBuilding, QuantitiesFallBackToTheStoreys) {
  Fixture f;
  ComPtr<IZelBuildingStorey> ground = f.Storey(0), upper = f.Storey(1), cellar = f.Storey(-1);
  ASSERT_EQ(ground->put_TotalArea(Variant(100.0)), S_OK);
  ASSERT_EQ(upper->put_TotalArea(Variant(80.0)), S_OK);
  // While the building has no area of its own it reports the sum over its storeys, 100 + 80 = 180,
  // the cellar adding nothing. Once 50 is stored, that value wins over the sum.
  EXPECT_DOUBLE_EQ(R8(&IZelBuilding::get_TotalArea, f.building.get()), 180.0);
  ASSERT_EQ(f.building->put_TotalArea(Variant(50.0)), S_OK);
  EXPECT_DOUBLE_EQ(R8(&IZelBuilding::get_TotalArea, f.building.get()), 50.0);

  // SiteCoverage: the first Level-0 storey's GrossArea; TotalExtent: the
  // last Level-0 storey's stored extent.
  ComPtr<IZelBuildingStorey> second;
  ASSERT_EQ(f.building->NewOvergroundBuildingStorey(Bstr("2").get(), &second), S_OK);
  ASSERT_EQ(f.impl()->storeys().withLevel(2), static_cast<quadrel::CBuildingStorey*>(second.get()));
  // set_Level changes only this storey, without the shifting that a factory call would do. That
  // gives two storeys at level 0, which the checks below need to tell the first from the last.
  static_cast<quadrel::CBuildingStorey*>(second.get())->set_Level(0);
  ASSERT_EQ(ground->put_GrossArea(Variant(120.0)), S_OK);
  ASSERT_EQ(second->put_GrossArea(Variant(7.0)), S_OK);
  ASSERT_EQ(ground->put_TotalExtent(Variant(40.0)), S_OK);
  ASSERT_EQ(second->put_TotalExtent(Variant(44.0)), S_OK);
  EXPECT_DOUBLE_EQ(R8(&IZelBuilding::get_SiteCoverage, f.building.get()), 120.0);
  EXPECT_DOUBLE_EQ(R8(&IZelBuilding::get_TotalExtent, f.building.get()), 44.0);

  // HeightBelowTerrain: the storeys' heights beyond TotalHeight.
  EXPECT_DOUBLE_EQ(R8(&IZelBuilding::get_HeightBelowTerrain, f.building.get()), 0.0);
  ASSERT_EQ(f.building->put_TotalHeight(Variant(9.0)), S_OK);
  // With the cellar's 2.5 the storeys add up to 3 * 3.0 + 2.5 = 11.5, which is 2.5 more than the
  // building's height of 9.0.
  for (auto* s : {ground.get(), upper.get(), second.get()}) ASSERT_EQ(s->put_TotalHeight(Variant(3.0)), S_OK);
  ASSERT_EQ(cellar->put_TotalHeight(Variant(2.5)), S_OK);
  EXPECT_DOUBLE_EQ(R8(&IZelBuilding::get_HeightBelowTerrain, f.building.get()), 2.5);
}

TEST(QuadrelBuilding, ValuesAreWrittenInTheirOrderAndReadBack) {
  Fixture f;
  ASSERT_EQ(f.building->put_CodeUseType(Bstr("FGT75").get()), S_OK);
  ASSERT_EQ(f.building->put_GroundwaterDepth(Variant(1.25)), S_OK);
  ASSERT_EQ(f.building->put_UnitOfLivingAccommodation(Variant(LONG(6))), S_OK);
  const std::string xml = f.Xml();
  const std::size_t copyOf = xml.find("<COPYOF>"), date = xml.find("<VALIDITYDATE>-7e+05</VALIDITYDATE>"),
                    graphic = xml.find("<GRAPHICREPRESENTATION>");
  EXPECT_LT(copyOf, xml.find("<SHORTDESCRIPTION>"));
  EXPECT_LT(xml.find("<GROUNDPLANTYPE>"), xml.find("<GROUNDWATERDEPTH>1.25</GROUNDWATERDEPTH>"));
  EXPECT_LT(date, graphic);
  // find returns npos for a missing tag, and npos is larger than any position, so the comparison
  // above would hold without the tag. This line makes sure that it is really there.
  EXPECT_NE(graphic, std::string::npos);
  EXPECT_EQ(xml.find("ELEVATIONOFTERRAIN"), std::string::npos);
}

// ------------------------------------------------------------ storeys
TEST(QuadrelBuildingStorey, LevelLookups) {
  qt::LogCapture log;
  Fixture f;
  ComPtr<IZelBuildingStorey> one = f.Storey(0, "eins");
  ComPtr<IZelBuildingStorey> under = f.Storey(-1), zero = f.Storey(0);
  // Added as 1, -1, 0 (the first moved up when the 0 came).
  ComPtr<IZelBuildingStoreyCollection> list;
  ASSERT_EQ(f.building->get_BuildingStoreys(&list), S_OK);
  ComPtr<IZelBuildingStorey> got;
  // The lookups go by level, not by position. The list holds 1, -1, 0: the bottommost storey is in
  // the middle, and the one above level 0 is the first entry. Above the topmost storey the result
  // is null with S_OK.
  ASSERT_EQ(list->GetBottommost(&got), S_OK);
  EXPECT_EQ(LevelOf(got.get()), -1);
  ASSERT_EQ(list->GetTopmost(&got), S_OK);
  EXPECT_EQ(got.get(), one.get());
  ASSERT_EQ(list->GetNext(zero.get(), &got), S_OK);
  EXPECT_EQ(got.get(), one.get());
  ASSERT_EQ(list->GetPrev(zero.get(), &got), S_OK);
  EXPECT_EQ(got.get(), under.get());
  ASSERT_EQ(list->GetNext(one.get(), &got), S_OK);
  EXPECT_EQ(got.get(), nullptr);
  ASSERT_EQ(list->GetWithLevel(Variant("0"), &got), S_OK);
  EXPECT_EQ(got.get(), zero.get());
  log.lines();
  EXPECT_EQ(list->GetWithLevel(Variant("x"), &got), E_FAIL);
  EXPECT_EQ(list->GetNext(nullptr, &got), E_FAIL);
  EXPECT_EQ(log.lines(), (Strings{"3 CBuildingStoreyCollection::GetWithLevel - error getting level type",
                                  "3 CBuildingStoreyCollection::GetNext - no parameter submitted"}));
  // Three storeys have the positions 0 to 2, so 3 is just past the end: null, S_OK and no log
  // line. The building part collection does log in the same case.
  ASSERT_EQ(list->GetAt(Variant(LONG(3)), &got), S_OK);
  EXPECT_EQ(got.get(), nullptr);
  EXPECT_TRUE(log.lines().empty());
}

TEST(QuadrelBuildingStorey, AreasSumTheSpacesWhileZeroAndDescriptionAlwaysFires) {
  Fixture f;
  ComPtr<IZelBuildingStorey> s = f.Storey(0);
  // The storey has no area of its own yet and reports 20 + 30 = 50 from its spaces; once 12 is
  // stored, the spaces no longer count.
  ASSERT_EQ(f.Space(s.get(), "a")->put_TotalArea(Variant(20.0)), S_OK);
  ASSERT_EQ(f.Space(s.get(), "b")->put_TotalArea(Variant(30.0)), S_OK);
  Variant v;
  ASSERT_EQ(s->get_TotalArea(&v), S_OK);
  EXPECT_DOUBLE_EQ(v.dblVal, 50.0);
  ASSERT_EQ(s->put_TotalArea(Variant(12.0)), S_OK);
  ASSERT_EQ(s->get_TotalArea(&v), S_OK);
  EXPECT_DOUBLE_EQ(v.dblVal, 12.0);

  auto* sink = new StoreySink;
  sink->AddRef();
  ASSERT_EQ(sink->Advise(s.get()), S_OK);
  f.sink->seen.clear();
  ASSERT_EQ(s->put_Description(Bstr("").get()), S_OK);
  // The name is put with the value the storey already has and stays silent. Only the description
  // put before it is reported, by one event on the storey and one mark 1 on the building.
  ASSERT_EQ(s->put_Name(Bstr("S").get()), S_OK);
  EXPECT_EQ(sink->seen, Strings{"description"});
  EXPECT_EQ(f.sink->seen, Strings{"mark 1"});
  sink->Unadvise();
  sink->Release();
}

// ------------------------------------------------------------ storey and space operations
TEST(QuadrelBuildingStorey, FactoriesShiftLevelsAndRefuseGaps) {
  qt::LogCapture log;
  {
    Fixture f;
    ComPtr<IZelBuildingStorey> s;
    EXPECT_EQ(f.building->NewUndergroundBuildingStorey(Bstr("U").get(), &s), DISP_E_EXCEPTION);
    EXPECT_EQ(qt::TakeErrorDescription(),
              "CBuilding::NewUndergroundBuildingStorey - First storey beeing created has to be an overground storey");
    for (LONG l : {0, 1, 2}) f.Storey(l);
    f.sink->seen.clear();
    // Level 1 is taken, so the storeys at 1 and 2 move up to 2 and 3 and the new one gets the free
    // place. It is appended, hence 0, 2, 3, 1. Although two storeys move, there is one event and
    // one mark.
    f.Storey(1);
    EXPECT_EQ(f.Levels(), (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(f.sink->seen, (Strings{"new storey", "mark 3"}));
    // 4 follows directly on the top level 3 and is allowed; 6 would leave 5 empty and is refused.
    // The levels afterwards show that the refused call has moved nothing.
    f.Storey(4);
    EXPECT_EQ(f.building->NewBuildingStorey(Bstr("x").get(), Variant(LONG(6)), &s), DISP_E_EXCEPTION);
    EXPECT_EQ(f.Levels(), (std::vector<int>{0, 2, 3, 1, 4}));
  }
  {
    Fixture f;
    // The same rules mirrored below ground: -3 continues the row, while -5 would skip -4. A new -1
    // pushes -1, -2 and -3 down to -2, -3 and -4, and level 0 stays.
    for (LONG l : {0, -1, -2}) f.Storey(l);
    f.Storey(-3);
    ComPtr<IZelBuildingStorey> s;
    log.lines();
    EXPECT_EQ(f.building->NewBuildingStorey(Bstr("x").get(), Variant(LONG(-5)), &s), DISP_E_EXCEPTION);
    EXPECT_EQ(log.lines(), Strings{"3 CBuilding::NewBuildingStorey - storey level incorrect!"});
    f.Storey(-1);
    EXPECT_EQ(f.Levels(), (std::vector<int>{0, -2, -3, -4, -1}));
  }
}

TEST(QuadrelBuildingStorey, DeletesRelevelAndKeepAStoreyWithSpaces) {
  qt::LogCapture log;
  Fixture f;
  // The declarators are initialised from left to right, so the storeys come as 0, 1, 2, -1, -2 and
  // each level directly follows one that exists.
  ComPtr<IZelBuildingStorey> zero = f.Storey(0), one = f.Storey(1), two = f.Storey(2), under = f.Storey(-1),
                             deeper = f.Storey(-2);
  Variant deleted;
  // Deleting closes the gap towards the ground: without 1 the storey at 2 becomes 1, and without
  // -1 the one at -2 becomes -1. The variables keep their names, so two now stands at level 1.
  ASSERT_EQ(f.building->DeleteBuildingStorey(one.get(), &deleted), S_OK);
  EXPECT_TRUE(IsTrue(deleted));
  ASSERT_EQ(f.building->DeleteBuildingStorey(under.get(), &deleted), S_OK);
  EXPECT_EQ(f.Levels(), (std::vector<int>{0, 1, -1}));

  ComPtr<IZelSpace> room = f.Space(two.get());
  log.lines();
  // A storey that still has spaces is refused without an error code: S_OK, false and a log line,
  // and its level stays as it was. Null, in contrast, raises an exception.
  ASSERT_EQ(f.building->DeleteBuildingStorey(two.get(), &deleted), S_OK);
  EXPECT_FALSE(IsTrue(deleted));
  EXPECT_EQ(log.lines(),
            Strings{"4 CBuilding::DeleteBuildingStorey - The storey contains spaces and therefore can't be deleted"});
  EXPECT_EQ(LevelOf(two.get()), 1);
  EXPECT_EQ(f.building->DeleteBuildingStorey(nullptr, &deleted), DISP_E_EXCEPTION);
}

TEST(QuadrelBuildingStorey, NewSpaceAndDeleteSpaceFireOnTheStorey) {
  Fixture f;
  ComPtr<IZelBuildingStorey> s = f.Storey(0);
  auto* sink = new StoreySink;
  sink->AddRef();
  ASSERT_EQ(sink->Advise(s.get()), S_OK);
  f.sink->seen.clear();
  // The event for the new space goes to the storey's sink although the building made the space;
  // the building itself reports only mark 3.
  ComPtr<IZelSpace> room = f.Space(s.get());
  EXPECT_EQ(sink->seen, Strings{"new space"});
  EXPECT_EQ(f.sink->seen, Strings{"mark 3"});
  ComPtr<IZelBuildingStorey> other;
  // A storey created on its own belongs to no building, so NewSpace refuses it as an invalid
  // argument; a missing storey gives E_POINTER.
  ASSERT_EQ(quadrel::CBuildingStorey::CreateInstance(&other), S_OK);
  ComPtr<IZelSpace> none;
  EXPECT_EQ(f.building->NewSpace(Bstr("x").get(), other.get(), &none), E_INVALIDARG);
  EXPECT_EQ(f.building->NewSpace(Bstr("x").get(), nullptr, &none), E_POINTER);

  Variant deleted;
  ASSERT_EQ(f.building->DeleteSpace(room.get(), &deleted), S_OK);
  EXPECT_TRUE(IsTrue(deleted));
  EXPECT_EQ(sink->seen, (Strings{"new space", "delete space"}));
  EXPECT_EQ(f.impl()->spaces()->size(), 0u);
  EXPECT_EQ(f.building->DeleteSpace(room.get(), &deleted), E_POINTER);
  sink->Unadvise();
  sink->Release();
}

// ------------------------------------------------------------ building parts
TEST(QuadrelBuildingPart, AddSpaceRefusalsAndStoreys) {
  qt::LogCapture log;
  Fixture f;
  ComPtr<IZelBuildingStorey> zero = f.Storey(0), one = f.Storey(1);
  ComPtr<IZelSpace> a = f.Space(zero.get()), b = f.Space(zero.get()), c = f.Space(one.get()),
                    d = f.Space(zero.get());
  ComPtr<IZelBuildingPart> part;
  ASSERT_EQ(f.building->NewBuildingPart(Bstr("Wohnung").get(), &part), S_OK);
  auto* sink = new PartSink;
  sink->AddRef();
  ASSERT_EQ(sink->Advise(part.get()), S_OK);
  f.sink->seen.clear();
  Variant ok;
  for (IZelSpace* s : {a.get(), b.get(), c.get(), d.get()}) {
    ASSERT_EQ(part->AddSpace(s, &ok), S_OK);
    EXPECT_TRUE(IsTrue(ok));
  }
  EXPECT_EQ(sink->seen, (Strings{"add", "add", "add", "add"}));
  EXPECT_EQ(f.sink->seen, (Strings{"mark 1", "mark 1", "mark 1", "mark 1"}));
  log.lines();
  // A space can be in one part only, and only in a part of its own building. Both refusals are
  // S_OK with false and a log line, while null is E_POINTER.
  ASSERT_EQ(part->AddSpace(a.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  Fixture other;
  ComPtr<IZelSpace> foreign = other.Space(other.Storey(0).get());
  ASSERT_EQ(part->AddSpace(foreign.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  EXPECT_EQ(log.lines(), (Strings{"4 CBuildingPart::AddSpace - space is already atttached to a building part",
                                  "4 CBuildingPart::AddSpace - space not found in current building"}));
  EXPECT_EQ(part->AddSpace(nullptr, &ok), E_POINTER);

  ComPtr<IZelBuildingStoreyCollection> storeys;
  ASSERT_EQ(part->get_BuildingStoreys(&storeys), S_OK);
  Variant n;
  ASSERT_EQ(storeys->get_Count(&n), S_OK);
  EXPECT_EQ(n.lVal, 2);
  ComPtr<IZelBuildingStorey> first;
  ASSERT_EQ(storeys->GetAt(Variant(LONG(0)), &first), S_OK);
  EXPECT_EQ(first.get(), zero.get());

  ASSERT_EQ(part->RemoveSpace(foreign.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  ASSERT_EQ(part->RemoveSpace(b.get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  EXPECT_EQ(sink->seen.back(), "remove");
  // The sink is taken off before the part is deleted, so whatever the delete reports on the part
  // is not recorded. The result is checked on the space itself.
  sink->Unadvise();
  sink->Release();

  // Deleting the part lets its spaces go.
  ASSERT_EQ(f.building->DeleteBuildingPart(part.get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  ASSERT_EQ(a->IsBuildingPart(&ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
}

TEST(QuadrelBuildingPart, CollectionEdges) {
  qt::LogCapture log;
  Fixture f;
  ComPtr<IZelBuildingPart> part;
  ASSERT_EQ(f.building->NewBuildingPart(Bstr("P").get(), &part), S_OK);
  ComPtr<IZelBuildingPartCollection> parts;
  ASSERT_EQ(f.building->get_BuildingParts(&parts), S_OK);
  ComPtr<IZelBuildingPart> got;
  log.lines();
  // There is one part, at position 0, so 1 is out of range: null and S_OK, but with a log line. An
  // index that is no number is E_FAIL.
  ASSERT_EQ(parts->GetAt(Variant(LONG(1)), &got), S_OK);
  EXPECT_EQ(got.get(), nullptr);
  EXPECT_EQ(parts->GetAt(Variant("x"), &got), E_FAIL);
  Variant index;
  EXPECT_EQ(parts->FindNext(Variant("x"), Bstr("P").get(), &index), E_FAIL);
  // The number at the end of the last line is the variant type of the index that was passed; text
  // comes as VT_BSTR, which is 8.
  EXPECT_EQ(log.lines(), (Strings{"3 CBuildingPartCollection::GetAt - index out of range",
                                  "3 CBuildingPartCollection::GetAt - unknown Index type",
                                  "3 CBuildingPartCollection::FindNext - unknown CurrentIndex type: 8"}));

  // The project's building collection.
  ComPtr<IZelBuildingCollection> buildings;
  ASSERT_EQ(f.project->get_Buildings(&buildings), S_OK);
  Variant exists;
  EXPECT_EQ(buildings->Exists(nullptr, &exists), E_POINTER);
  ComPtr<IZelBuilding> second, found;
  ASSERT_EQ(f.project->NewBuilding(Bstr("Zwei").get(), &second), S_OK);
  // The first building gets an id of its own, so the search below has to pass over it and arrive
  // at the second.
  ASSERT_EQ(f.building->put_ExternalId(Bstr("E").get()), S_OK);
  ASSERT_EQ(buildings->GetWithExternalId(Bstr("").get(), &found), S_OK);
  EXPECT_EQ(found.get(), second.get());
}

// ------------------------------------------------------------ XML
TEST(QuadrelBuildingXml, StoreysSpacesAndPartsRoundTrip) {
  Fixture f;
  ComPtr<IZelBuildingStorey> zero = f.Storey(0, "EG"), under = f.Storey(-1, "KG");
  ASSERT_EQ(zero->put_TotalHeight(Variant(2.75)), S_OK);
  ASSERT_EQ(zero->put_ExternalId(Bstr("st-0").get()), S_OK);
  ComPtr<IZelParameter> p;
  ASSERT_EQ(zero->NewAdditionalAttribute(Bstr("Farbe").get(), &p), S_OK);
  ComPtr<IZelSpace> a = f.Space(zero.get(), "A"), b = f.Space(under.get(), "B"), c = f.Space(zero.get(), "C");
  ComPtr<IZelBuildingPart> part;
  ASSERT_EQ(f.building->NewBuildingPart(Bstr("W & 1").get(), &part), S_OK);
  Variant ok;
  // C is added before B, against the order in which they were made, so that the check on the part
  // read back shows whether its own order survived.
  ASSERT_EQ(part->AddSpace(c.get(), &ok), S_OK);
  ASSERT_EQ(part->AddSpace(b.get(), &ok), S_OK);
  const std::string written = f.Xml();
  // The part writes its spaces as references by global id, not as full elements. Reading therefore
  // has to find the spaces again by that id, which the checks after reloading rely on.
  EXPECT_NE(written.find("\t\t<SPACE REFERENCE=\"" + qt::TakeText([&] {
                           BSTR id = nullptr;
                           c->get_GlobalId(&id);
                           return id;
                         }()) + "\"></SPACE>\n"),
            std::string::npos);

  // Saving, reading into a fresh project and saving again must give the same text, so reading has
  // kept what writing puts out. Links that the text alone would not show are checked on the
  // objects afterwards.
  BSTR text = nullptr;
  ASSERT_EQ(f.project->SaveToString(&text), S_OK);
  const std::string saved = qt::TakeText(text);
  ComPtr<IZelProject> again = qt::NewProject();
  ASSERT_EQ(again->OpenFromString(Bstr(saved).get(), &ok), S_OK);
  ASSERT_TRUE(IsTrue(ok));
  ASSERT_EQ(again->SaveToString(&text), S_OK);
  EXPECT_EQ(qt::TakeText(text), saved);

  ComPtr<IZelBuildingCollection> buildings;
  ASSERT_EQ(again->get_Buildings(&buildings), S_OK);
  ComPtr<IZelBuilding> read;
  ASSERT_EQ(buildings->GetAt(Variant(LONG(0)), &read), S_OK);
  auto* building = static_cast<quadrel::CBuilding*>(read.get());
  ASSERT_EQ(building->spaces()->size(), 3u);
  quadrel::CBuildingPartImpl* readPart = building->buildingParts()->front();
  ASSERT_EQ(readPart->spaces()->size(), 2u);
  EXPECT_EQ(readPart->spaces()->front()->get_Name().get(), "C");
  // Reading must also set the way back: a space knows the part that holds it and the storey it
  // lies on. Pointers are compared here, not names, so they have to be the same objects.
  EXPECT_EQ(readPart->spaces()->front()->get_BuildingPart(), readPart);
  EXPECT_EQ(building->storeys().withLevel(-1)->spaces()->front()->get_Storey(), building->storeys().withLevel(-1));
}


// The names of the spaces of a collection, in its order.
Strings SpaceNames(IZelSpaceCollection* list) {
  Strings names;
  Variant count;
  EXPECT_EQ(list->get_Count(&count), S_OK);
  for (LONG i = 0; i < count.lVal; ++i) {
    ComPtr<IZelSpace> s;
    EXPECT_EQ(list->GetAt(Variant(i), &s), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(s->get_Name(&name), S_OK);
    names.push_back(qt::TakeText(name));
  }
  return names;
}

using qt::RefsOf;

// SpacesWithoutBuildingPart: a new collection, in the storey's order, of
// the storey's spaces that no building part holds, as the parts change;
// it holds no references and does not follow later changes.
TEST(QuadrelBuildingStorey, SpacesWithoutBuildingPart) {
  Fixture f;
  ComPtr<IZelBuildingStorey> zero = f.Storey(0), one = f.Storey(1), empty = f.Storey(2);
  ComPtr<IZelSpace> a = f.Space(zero.get(), "A"), b = f.Space(zero.get(), "B"), c = f.Space(one.get(), "C"),
                    d = f.Space(zero.get(), "D");
  ComPtr<IZelBuildingPart> flat, office;
  ASSERT_EQ(f.building->NewBuildingPart(Bstr("Wohnung").get(), &flat), S_OK);
  ASSERT_EQ(f.building->NewBuildingPart(Bstr("Büro").get(), &office), S_OK);
  const auto add = [](IZelBuildingPart* part, IZelSpace* space) {
    Variant ok;
    ASSERT_EQ(part->AddSpace(space, &ok), S_OK);
    ASSERT_TRUE(IsTrue(ok));
  };
  const auto remove = [](IZelBuildingPart* part, IZelSpace* space) {
    Variant ok;
    ASSERT_EQ(part->RemoveSpace(space, &ok), S_OK);
    ASSERT_TRUE(IsTrue(ok));
  };
  // Each step builds on what the steps before it left, so the rows cannot be reordered or dropped.
  // The last two columns are the names expected on storeys 0 and 1 after the change: with A in the
  // flat and D and C in the office, B is left on storey 0 and nothing on storey 1.
  const struct {
    const char* what;
    std::function<void()> change;
    Strings zero, one;
  } steps[] = {
      {"no parts used", [] {}, {"A", "B", "D"}, {"C"}},
      {"A in the flat", [&] { add(flat.get(), a.get()); }, {"B", "D"}, {"C"}},
      {"D and C in the office", [&] { add(office.get(), d.get()); add(office.get(), c.get()); }, {"B"}, {}},
      {"A out of the flat", [&] { remove(flat.get(), a.get()); }, {"A", "B"}, {}},
      {"the office deleted",
       [&] {
         Variant ok;
         ASSERT_EQ(f.building->DeleteBuildingPart(office.get(), &ok), S_OK);
         ASSERT_TRUE(IsTrue(ok));
       },
       {"A", "B", "D"},
       {"C"}},
  };
  for (const auto& step : steps) {
    step.change();
    ComPtr<IZelSpaceCollection> without;
    ASSERT_EQ(zero->get_SpacesWithoutBuildingPart(&without), S_OK) << step.what;
    EXPECT_EQ(SpaceNames(without.get()), step.zero) << step.what;
    ASSERT_EQ(one->get_SpacesWithoutBuildingPart(&without), S_OK) << step.what;
    EXPECT_EQ(SpaceNames(without.get()), step.one) << step.what;
  }
  // A storey without spaces gives an empty collection, not null.
  ComPtr<IZelSpaceCollection> none;
  ASSERT_EQ(empty->get_SpacesWithoutBuildingPart(&none), S_OK);
  ASSERT_NE(none.get(), nullptr);
  EXPECT_EQ(SpaceNames(none.get()), Strings{});
  // Each call makes a new collection without references, which keeps what
  // it held when it was made.
  const ULONG refs = RefsOf(b.get());
  ComPtr<IZelSpaceCollection> first, second;
  ASSERT_EQ(zero->get_SpacesWithoutBuildingPart(&first), S_OK);
  ASSERT_EQ(zero->get_SpacesWithoutBuildingPart(&second), S_OK);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(RefsOf(b.get()), refs);
  // At this point the flat is empty and the office gone, so A, B and D are free. Taking B away
  // shows in a collection made afterwards, A and D, while the older one still lists all three.
  add(flat.get(), b.get());
  EXPECT_EQ(SpaceNames(first.get()), (Strings{"A", "B", "D"}));
  ASSERT_EQ(zero->get_SpacesWithoutBuildingPart(&second), S_OK);
  EXPECT_EQ(SpaceNames(second.get()), (Strings{"A", "D"}));
}

// HasRealEstate and RealEstate: whether (and which) real estate of the
// project, at any level, links the building.
TEST(QuadrelBuilding, HasRealEstateAtAnyLevel) {
  Fixture f;
  // A neighbour in the same project that no step links. It must answer false throughout, which
  // shows that the search looks for the building asked and not for just any linked one.
  ComPtr<IZelBuilding> other;
  ASSERT_EQ(f.project->NewBuilding(Bstr("Nachbar").get(), &other), S_OK);
  ComPtr<IZelRealEstate> estate, child, grandchild;
  ASSERT_EQ(f.project->NewRealEstate(Bstr("Gut").get(), &estate), S_OK);
  ASSERT_EQ(estate->NewRealEstate(Bstr("Hof").get(), &child), S_OK);
  ASSERT_EQ(child->NewRealEstate(Bstr("Scheune").get(), &grandchild), S_OK);
  // No step undoes the old link before making a new one, so AddBuilding has to take the building
  // from its former real estate. The removal from child proves it: afterwards no link is left,
  // neither at the top nor at grandchild.
  const auto link = [&](IZelRealEstate* to) {
    Variant ok;
    ASSERT_EQ(to->AddBuilding(f.building.get(), &ok), S_OK);
    ASSERT_TRUE(IsTrue(ok));
  };
  const struct {
    const char* what;
    std::function<void()> change;
    IZelRealEstate* expected;  // null: none
  } steps[] = {
      {"not linked", [] {}, nullptr},
      {"linked at the top", [&] { link(estate.get()); }, estate.get()},
      {"moved two levels down", [&] { link(grandchild.get()); }, grandchild.get()},
      {"moved one level up", [&] { link(child.get()); }, child.get()},
      {"link removed",
       [&] {
         Variant ok;
         ASSERT_EQ(child->RemoveBuilding(f.building.get(), &ok), S_OK);
         ASSERT_TRUE(IsTrue(ok));
       },
       nullptr},
      {"linked below, then that real estate deleted",
       [&] {
         link(grandchild.get());
         Variant ok;
         ASSERT_EQ(child->DeleteRealEstate(grandchild.get(), &ok), S_OK);
         ASSERT_TRUE(IsTrue(ok));
       },
       nullptr},
  };
  for (const auto& step : steps) {
    step.change();
    Variant has;
    ASSERT_EQ(f.building->get_HasRealEstate(&has), S_OK) << step.what;
    EXPECT_EQ(has.vt, VT_BOOL) << step.what;
    EXPECT_EQ(IsTrue(has), step.expected != nullptr) << step.what;
    ComPtr<IZelRealEstate> found;
    ASSERT_EQ(f.building->get_RealEstate(&found), S_OK) << step.what;
    EXPECT_EQ(found.get(), step.expected) << step.what;
    // The neighbour is never linked.
    ASSERT_EQ(other->get_HasRealEstate(&has), S_OK);
    EXPECT_FALSE(IsTrue(has)) << step.what;
  }
  // A building without project has none.
  ComPtr<IZelBuilding> alone;
  // Created on its own, this building has no project whose real estate could be searched. The
  // answer is still a proper boolean false, not an error or an empty variant.
  ASSERT_EQ(quadrel::CBuilding::CreateInstance(&alone), S_OK);
  Variant has;
  ASSERT_EQ(alone->get_HasRealEstate(&has), S_OK);
  EXPECT_EQ(has.vt, VT_BOOL);
  EXPECT_FALSE(IsTrue(has));
}

}  // namespace
