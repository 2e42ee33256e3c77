// The space: the kinds of put, the volume and heights it answers, the
// collection of spaces at its edges, relating and removing elements, and
// the bulk deletions of construction elements over one fixture.
#include <gtest/gtest.h>

#include "GeometrySupport.h"
#include "SpaceSupport.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::CQtElement;
using qt::SpaceFixture;
using Strings = std::vector<std::string>;

using qt::GetR8;

// Drives CSpace and its collection through their COM interfaces, and through the class itself
// where a method is not on the interface. A test typically builds a SpaceFixture, clears the
// recording sinks, acts, and compares the result code, the events and the building's marks with
// exact lists, so an extra event fails as surely as a lost one. Other tests use a space without a
// building, or capture the log. The bulk deletion tests mostly share BulkFixture, whose seven
// elements are spread over two spaces so that each deletion has something to take and something to
// leave.
TEST(QuadrelSpace, TextPutsFireTheirEventThenMarkOneWhenOwned) {
  // Pairs a put with the text SpaceSink records for its event.
  struct Row {
    HRESULT (IZelSpace::*put)(BSTR);
    const char* event;
  };
  const Row rows[] = {{&IZelSpace::put_Name, "1"},      {&IZelSpace::put_Description, "2"},
                      {&IZelSpace::put_ExternalId, "8"}, {&IZelSpace::put_Label, "9"},
                      {&IZelSpace::put_ConfigType, "12"}, {&IZelSpace::put_CodeUseType, "13"}};
  SpaceFixture f;
  qt::SpaceSink* sink = nullptr;
  ComPtr<IZelSpace> space = f.Add("A", &sink);
  for (const Row& row : rows) {
    // Both lists keep growing, so without clearing them each row would also see the events of the
    // rows before it.
    sink->seen.clear();
    f.marks->seen.clear();
    ASSERT_EQ((space.get()->*row.put)(Bstr("Neu").get()), S_OK);
    // The same text again is no change: the two puts together may give one event and one mark
    // only.
    ASSERT_EQ((space.get()->*row.put)(Bstr("Neu").get()), S_OK);
    EXPECT_EQ(sink->seen, Strings{row.event}) << row.event;
    EXPECT_EQ(f.marks->seen, Strings{"mark 1"}) << row.event;
  }
  // Reference and OccupancyDensity store only.
  f.marks->seen.clear();
  sink->seen.clear();
  // These two puts succeed without an event and without a mark, so the value has to be read back
  // to show that it was stored.
  ASSERT_EQ(space->put_Reference(Bstr("R-1").get()), S_OK);
  ASSERT_EQ(space->put_OccupancyDensity(Bstr("dicht").get()), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(space->get_OccupancyDensity(&text), S_OK);
  EXPECT_EQ(qt::TakeText(text), "dicht");
  EXPECT_TRUE(sink->seen.empty());
  EXPECT_TRUE(f.marks->seen.empty());

  // Without a building the event fires and nothing is marked.
  ComPtr<IZelSpace> alone = qt::NewSpace();
  // With no building to mark, both puts must still succeed and the area must be kept.
  ASSERT_EQ(alone->put_Name(Bstr("x").get()), S_OK);
  ASSERT_EQ(alone->put_TotalArea(Variant(3.0)), S_OK);
  EXPECT_EQ(GetR8(alone.get(), &IZelSpace::get_TotalArea), 3.0);
}

TEST(QuadrelSpace, NumberPutsMarkTwoOnAnyChangeOrNever) {
  // marks tells whether a change of this number reaches the building: areas and volumes do, the
  // perimeter and the heights do not.
  struct Row {
    HRESULT (IZelSpace::*put)(VARIANT);
    bool marks;
  };
  const Row rows[] = {{&IZelSpace::put_TotalArea, true},      {&IZelSpace::put_TotalVolume, true},
                      {&IZelSpace::put_GrossArea, true},      {&IZelSpace::put_GrossVolume, true},
                      {&IZelSpace::put_TotalPerimeter, false}, {&IZelSpace::put_Height, false},
                      {&IZelSpace::put_GrossHeight, false},   {&IZelSpace::put_ClearHeight, false}};
  Variant abc("abc"), scratch;
  // The expected error is taken from the conversion itself, so the test asks that the put passes
  // that code on without fixing its value.
  const HRESULT conversion = VariantChangeType(&scratch, &abc, 0, VT_R8);
  ASSERT_TRUE(FAILED(conversion));
  SpaceFixture f;
  ComPtr<IZelSpace> space = f.Add("A");
  int i = 0;
  for (const Row& row : rows) {
    f.marks->seen.clear();
    ASSERT_EQ((space.get()->*row.put)(Variant(2.5)), S_OK) << i;
    ASSERT_EQ((space.get()->*row.put)(Variant(2.5)), S_OK) << i;
    // The next double above 2.5. It counts as a change, so old and new value are compared exactly,
    // without a tolerance.
    ASSERT_EQ((space.get()->*row.put)(Variant(2.5000000000000004)), S_OK) << i;
    // Text that converts to a number is accepted and becomes 2, which differs from the value
    // before.
    ASSERT_EQ((space.get()->*row.put)(Variant("2")), S_OK) << i;
    EXPECT_EQ((space.get()->*row.put)(abc), conversion) << i;
    // Five puts give three marks: 2.5, its neighbour and "2" are changes, while the repeated 2.5
    // and the failed "abc" leave no mark.
    const Strings expected = row.marks ? Strings{"mark 2", "mark 2", "mark 2"} : Strings{};
    EXPECT_EQ(f.marks->seen, expected) << i;
    ++i;
  }
}

TEST(QuadrelSpace, TotalVolumeScalesByTheClearHeight) {
  struct Row {
    double height, clear, volume, expected;
  };
  // Only the first row scales: 50 * 2 / 2.5 = 40. A clear height of zero, one above the height, or
  // a height of zero, which could not be divided by, leaves the volume at 50.
  const Row rows[] = {{2.5, 2, 50, 40}, {2.5, 0, 50, 50}, {2.5, 3, 50, 50}, {0, 2, 50, 50}};
  for (const Row& row : rows) {
    // A new space for each row, so no height is left over from the row before.
    ComPtr<IZelSpace> space = qt::NewSpace();
    ASSERT_EQ(space->put_Height(Variant(row.height)), S_OK);
    ASSERT_EQ(space->put_ClearHeight(Variant(row.clear)), S_OK);
    ASSERT_EQ(space->put_TotalVolume(Variant(row.volume)), S_OK);
    EXPECT_DOUBLE_EQ(GetR8(space.get(), &IZelSpace::get_TotalVolume), row.expected) << row.height << " " << row.clear;
    // Answering the volume must not touch the stored clear height, even where it played no part,
    // as with 3 over a height of 2.5.
    EXPECT_EQ(qt::Impl(space.get())->m_ClearHeight.get(), row.clear);
  }
}

TEST(QuadrelSpace, GrossHeightFallsBackToHeightAndClearHeightIsWrittenOnlyWhenItDiffers) {
  ComPtr<IZelSpace> space = qt::NewSpace("R");
  ASSERT_EQ(space->put_Height(Variant(3.0)), S_OK);
  // No gross height was put, so the height of 3 is answered instead.
  EXPECT_EQ(GetR8(space.get(), &IZelSpace::get_GrossHeight), 3.0);
  ASSERT_EQ(space->put_ClearHeight(Variant(3.0)), S_OK);
  std::string written = qt::Written(*qt::Impl(space.get()), "SPACE");
  // The fallback value is written out as if it had been put.
  EXPECT_NE(written.find("<GROSSHEIGHT>3</GROSSHEIGHT>"), std::string::npos) << written;
  // A clear height equal to the height of 3 is left out of the written element.
  EXPECT_EQ(written.find("CLEARHEIGHT"), std::string::npos) << written;
  // Zero differs from the height, so it is written; it does not count as "not set".
  ASSERT_EQ(space->put_ClearHeight(Variant(0.0)), S_OK);
  written = qt::Written(*qt::Impl(space.get()), "SPACE");
  EXPECT_NE(written.find("<CLEARHEIGHT>0</CLEARHEIGHT>"), std::string::npos) << written;

  ComPtr<IZelSpace> back = qt::NewSpace();
  // Once read, a gross height is a value of its own. Raising the height to 4 therefore leaves it
  // at 3, where a space that was never given one would now answer 4.
  ASSERT_TRUE(qt::ReadInto(qt::Impl(back.get()), "<HEIGHT>3</HEIGHT><GROSSHEIGHT>3</GROSSHEIGHT>"));
  ASSERT_EQ(back->put_Height(Variant(4.0)), S_OK);
  EXPECT_EQ(GetR8(back.get(), &IZelSpace::get_GrossHeight), 3.0);
}

// ------------------------------------------------------------ collection
TEST(QuadrelSpaceCollection, EdgesOfTheList) {
  ComPtr<IZelSpaceCollection> list;
  // Made on its own, so the list belongs to no building; get_Building further down answers null
  // for it.
  ASSERT_EQ(quadrel::CSpaceCollection::CreateInstance(&list), S_OK);
  auto* impl = static_cast<quadrel::CSpaceCollection*>(list.get());
  Variant v;
  ComPtr<IZelSpace> found;
  ASSERT_EQ(list->get_Count(&v), S_OK);
  EXPECT_EQ(v.lVal, 0);
  // An index outside the list is no error: the call succeeds and hands out null.
  ASSERT_EQ(list->GetAt(Variant(LONG{0}), &found), S_OK);
  EXPECT_EQ(found.get(), nullptr);
  ASSERT_EQ(list->FindFirst(Bstr("A").get(), &v), S_OK);
  EXPECT_EQ(v.lVal, -1);
  // Two spaces share the name "B", which makes the searches below show where they start and stop.
  ComPtr<IZelSpace> a = qt::NewSpace("A"), b = qt::NewSpace("B"), c = qt::NewSpace("B");
  ASSERT_EQ(list->Exists(a.get(), &v), S_OK);
  EXPECT_EQ(v.boolVal, VARIANT_FALSE);
  // Fills positions 0, 1 and 2 with a, b and c.
  for (auto* s : {a.get(), b.get(), c.get()}) impl->push_back(qt::Impl(s));

  // One below and one above the valid range of 0 to 2.
  for (LONG index : {-1, 3}) {
    ASSERT_EQ(list->GetAt(Variant(index), &found), S_OK);
    EXPECT_EQ(found.get(), nullptr) << index;
  }
  // An index given as text is converted, so "2" finds the third space.
  ASSERT_EQ(list->GetAt(Variant("2"), &found), S_OK);
  EXPECT_EQ(found.get(), c.get());
  struct Next {
    LONG from;
    const char* name;
    LONG expected;
  };
  // The search starts one after from. -1 therefore covers the whole list and finds "A" at 0; from
  // 0 and 1 the two "B" follow at 1 and 2; nothing comes after 2. An index of -2 is below that
  // range and finds nothing.
  for (const Next& n : {Next{-1, "A", 0}, Next{2, "B", -1}, Next{-2, "A", -1}, Next{0, "B", 1}, Next{1, "B", 2}}) {
    ASSERT_EQ(list->FindNext(Variant(n.from), Bstr(n.name).get(), &v), S_OK);
    EXPECT_EQ(v.lVal, n.expected) << n.from << n.name;
  }
  ASSERT_EQ(list->FindFirst(Bstr("B").get(), &v), S_OK);
  EXPECT_EQ(v.lVal, 1);
  // Text that is no number succeeds with -1 here, unlike the number puts of a space, which pass
  // the conversion error on.
  ASSERT_EQ(list->FindNext(Variant("x"), Bstr("B").get(), &v), S_OK);
  EXPECT_EQ(v.lVal, -1);

  qt::Impl(b.get())->set_ExternalId("ext");
  ASSERT_EQ(list->GetWithExternalId(Bstr("ext").get(), &found), S_OK);
  EXPECT_EQ(found.get(), b.get());
  ASSERT_EQ(list->GetWithExternalId(Bstr("none").get(), &found), S_OK);
  EXPECT_EQ(found.get(), nullptr);
  ComPtr<IZelBuilding> building;
  ASSERT_EQ(list->get_Building(&building), S_OK);
  EXPECT_EQ(building.get(), nullptr);
  // Has the name of a member but is another object, so Exists must go by identity and not by name.
  ComPtr<IZelSpace> stranger = qt::NewSpace("A");
  ASSERT_EQ(list->Exists(stranger.get(), &v), S_OK);
  EXPECT_EQ(v.boolVal, VARIANT_FALSE);
  // c is found at 2 although b at 1 has the same name: again the object counts.
  ASSERT_EQ(list->IndexOf(c.get(), &v), S_OK);
  EXPECT_EQ(v.lVal, 2);
}

// ------------------------------------------------------------ relationships
TEST(QuadrelSpace, AddsRelateWithoutTestsAndFireOnlyWhenNotSilent) {
  SpaceFixture f;
  qt::SpaceSink* sink = nullptr;
  ComPtr<IZelSpace> space = f.Add("A", &sink);
  CQtElement *wall, *floor, *window;
  auto e1 = qt::NewElement("Wall", &wall);
  auto e2 = qt::NewElement("SlabFloor", &floor);
  auto e3 = qt::NewElement("Window", &window);
  ASSERT_EQ(qt::Relate(space.get(), wall), S_OK);
  // The same wall a second time gives a second relationship and a second event; duplicates are not
  // filtered.
  ASSERT_EQ(qt::Relate(space.get(), wall), S_OK);
  EXPECT_EQ(qt::Count(space.get()), 2);
  EXPECT_EQ(sink->seen, (Strings{"new element", "new element"}));
  // Adds a third relationship, while the sink stays at two events.
  ASSERT_EQ(qt::Relate(space.get(), floor, false), S_OK);
  EXPECT_EQ(sink->seen.size(), 2u);
  // A host id that names a slab floor: related without host, and fired.
  ASSERT_EQ(qt::Relate(space.get(), window, true, floor->get_GlobalId().get()), S_OK);
  EXPECT_EQ(qt::Count(space.get()), 4);
  EXPECT_EQ(sink->seen.back(), "new element");
  EXPECT_TRUE(floor->openings.empty());
  EXPECT_TRUE(wall->openings.empty());
  // A wall of the space hosts the next one.
  CQtElement* window2;
  auto e4 = qt::NewElement("Window", &window2);
  ASSERT_EQ(qt::Relate(space.get(), window2, true, wall->get_GlobalId().get()), S_OK);
  // The wall records the window by id. These elements were not entered with List, so the host is
  // found among the elements related to the space.
  EXPECT_EQ(wall->openings, Strings{window2->get_GlobalId().get()});
  // Relating elements fires events but leaves no modification mark on the building.
  EXPECT_TRUE(f.marks->seen.empty());

  // Removing an id the space does not hold: false, silent.
  sink->seen.clear();
  EXPECT_FALSE(qt::Impl(space.get())->removeElement("unknown"));
  EXPECT_TRUE(sink->seen.empty());
  // Removing the window takes it out of its wall.
  EXPECT_TRUE(qt::Impl(space.get())->removeElement(window2->get_GlobalId().get()));
  EXPECT_TRUE(wall->openings.empty());
  // One event for the window alone; the change to its wall is not reported.
  EXPECT_EQ(sink->seen, Strings{"delete element"});
}

TEST(QuadrelSpace, NullElementsAreRefusedWithTheirOwnTexts) {
  using Add = HRESULT (quadrel::CSpace::*)(quadrel::CRootImpl*);
  // The name is the one expected in the log, which need not be that of the method called.
  struct Row {
    Add add;
    const char* name;
  };
  // In the last two rows the add that fires events is called, yet the silent one is named in the
  // log, because the refusal happens there.
  const Row rows[] = {{&quadrel::CSpace::addThermalBridgeSilent, "addThermalBridgeSilent"},
                      {&quadrel::CSpace::addWallSilent, "addWallSilent"},
                      {&quadrel::CSpace::addWindowSilent, "addWindowSilent"},
                      {&quadrel::CSpace::addDoorSilent, "addDoorSilent"},
                      {&quadrel::CSpace::addRoofSilent, "addRoofSilent"},
                      {&quadrel::CSpace::addSlabFloorSilent, "addSlabFloorSilent"},
                      {&quadrel::CSpace::addCoveringSilent, "addCoveringSilent"},
                      {&quadrel::CSpace::addWall, "addWallSilent"},
                      {&quadrel::CSpace::addCovering, "addCoveringSilent"}};
  // Set up before the calls, since the lines are later compared in full and in order.
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  SpaceFixture f;
  qt::SpaceSink* sink = nullptr;
  ComPtr<IZelSpace> space = f.Add("A", &sink);
  Strings expected;
  for (const Row& row : rows) {
    // Called directly and not through Relate, which reads the element and so cannot take null.
    EXPECT_EQ((qt::Impl(space.get())->*row.add)(nullptr), E_FAIL) << row.name;
    expected.push_back(std::string("3 CSpace::") + row.name + "- element is NULL therefore no element is added");
  }
  // Takes a host id as well, so it does not fit the table's method type and is tried by itself.
  EXPECT_EQ(qt::Impl(space.get())->addWindow(nullptr, "x"), E_FAIL);
  expected.push_back("3 CSpace::addWindowSilent- element is NULL therefore no element is added");
  EXPECT_EQ(log.lines(), expected);
  // A refused element leaves no relationship and no event behind.
  EXPECT_EQ(qt::Count(space.get()), 0);
  EXPECT_TRUE(sink->seen.empty());
}

// Space A: an external wall with a window (also related to A), a wall and
// a slab floor between A and B, an external slab floor, and a roof with a
// window (related to A); every element in the building's list.
struct BulkFixture : SpaceFixture {
  ComPtr<IZelSpace> a, b;
  qt::SpaceSink *sa = nullptr, *sb = nullptr;
  // Borrowed pointers; held below keeps the elements alive.
  CQtElement *wall = nullptr, *wallWindow = nullptr, *inner = nullptr, *between = nullptr, *outer = nullptr,
             *roof = nullptr, *roofWindow = nullptr;
  // Keeps the elements alive through a deletion, so a test can still look at them, and is cleared
  // when a test wants to see them destroyed.
  std::vector<ComPtr<IZelElement>> held;

  BulkFixture() {
    a = Add("A", &sa);
    b = Add("B", &sb);
    // Each host is related before its window, because its id is looked up when the window is
    // added.
    Make("Wall", &wall, {a});
    Make("Window", &wallWindow, {a}, wall);
    // Related to A first and then to B, so A is its first space and B its second; the slab floor
    // on the next line is treated the same way.
    Make("Wall", &inner, {a, b});
    Make("SlabFloor", &between, {a, b});
    Make("SlabFloor", &outer, {a});
    Make("Roof", &roof, {a});
    Make("Window", &roofWindow, {a}, roof);
    // Drops the events of the set-up, so the tests see only those of the deletion.
    sa->seen.clear();
    sb->seen.clear();
  }
  void Make(const char* kind, CQtElement** e, std::initializer_list<ComPtr<IZelSpace>> spaces,
            CQtElement* host = nullptr) {
    // The kind doubles as the name, which is what Kinds reads back.
    held.push_back(qt::NewElement(kind, e, kind));
    List(*e);
    for (const ComPtr<IZelSpace>& s : spaces)
      ASSERT_EQ(qt::Relate(s.get(), *e, true, host ? host->get_GlobalId().get() : std::string()), S_OK);
  }
  // Each bulk deletion has to succeed and answer a VT_BOOL of true, whatever it removed; the tests
  // look at the effect separately.
  Variant Run(HRESULT (IZelSpace::*bulk)(VARIANT*), IZelSpace* space) {
    Variant deleted;
    EXPECT_EQ((space->*bulk)(&deleted), S_OK);
    EXPECT_EQ(deleted.vt, VT_BOOL);
    EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
    return deleted;
  }
  // Joins the element names in the order of the relationships. Untouched, space A gives "Wall
  // Window Wall SlabFloor SlabFloor Roof Window" and space B gives "Wall SlabFloor".
  std::string Kinds(IZelSpace* space) {
    std::string kinds;
    for (CElementRelationshipImplPtr r : qt::Impl(space)->relationships()->items())
      kinds += std::string(kinds.empty() ? "" : " ") + r->get_Element()->get_Name().get();
    return kinds;
  }
  using CElementRelationshipImplPtr = quadrel::CElementRelationshipImpl*;
};

TEST(QuadrelSpaceBulkDeletion, ConstructionElementsLeaveBothSpacesAndTheBuilding) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  BulkFixture f;
  // Earlier tests have already raised the counter, so only the difference says anything.
  const int before = CQtElement::Destroyed();
  f.Run(&IZelSpace::DeleteConstructionElements, f.a.get());
  EXPECT_EQ(qt::Count(f.a.get()), 0);
  EXPECT_EQ(qt::Count(f.b.get()), 0);
  EXPECT_TRUE(f.impl()->buildingElements().empty());
  // One event for each of A's seven relationships. B loses the two elements it shares with A and
  // hears of both.
  EXPECT_EQ(f.sa->seen, Strings(7, "delete element"));
  EXPECT_EQ(f.sb->seen, Strings(2, "delete element"));
  EXPECT_EQ(log.lines(), Strings{"6 CSpace::DeleteConstructionElements"});
  // Gives up the test's own references. If all seven elements are destroyed now, neither the
  // spaces nor the relationships kept one.
  f.held.clear();
  EXPECT_EQ(CQtElement::Destroyed(), before + 7);
}

TEST(QuadrelSpaceBulkDeletion, ExternalOnesKeepTheElementsBetweenTwoSpaces) {
  BulkFixture f;
  f.Run(&IZelSpace::DeleteExternalConstructionElements, f.a.get());
  // The wall and the slab floor shared with B stay. The outer wall, slab floor and roof go, and so
  // do the two windows, which leaves two of seven in the building's list.
  EXPECT_EQ(f.Kinds(f.a.get()), "Wall SlabFloor");
  EXPECT_EQ(f.Kinds(f.b.get()), "Wall SlabFloor");
  EXPECT_TRUE(f.Listed(f.inner));
  EXPECT_TRUE(f.Listed(f.between));
  EXPECT_EQ(f.impl()->buildingElements().size(), 2u);
  // Nothing was taken from B, so it may not hear of anything.
  EXPECT_TRUE(f.sb->seen.empty());
}

TEST(QuadrelSpaceBulkDeletion, SlabFloorsAndRoofs) {
  BulkFixture f;
  EXPECT_TRUE(qt::Impl(f.a.get())->deleteSlabFloors());
  // Only the outer slab floor goes; the one shared with B stays at its place in the order.
  EXPECT_EQ(f.Kinds(f.a.get()), "Wall Window Wall SlabFloor Roof Window");
  EXPECT_FALSE(f.Listed(f.outer));
  EXPECT_TRUE(f.Listed(f.between));
  // The roof goes with its window out of the building; the window stays
  // related to the space.
  EXPECT_TRUE(qt::Impl(f.a.get())->deleteRoofs());
  EXPECT_EQ(f.Kinds(f.a.get()), "Wall Window Wall SlabFloor Window");
  EXPECT_FALSE(f.Listed(f.roof));
  EXPECT_FALSE(f.Listed(f.roofWindow));
  // The deleted roof has let go of its window as well, which can be checked because held still
  // keeps the roof alive.
  EXPECT_TRUE(f.roof->openings.empty());
}

TEST(QuadrelSpaceBulkDeletion, AnEmptySpaceAnswersAtOnceAndAStrayRelationshipEndsThePass) {
  SpaceFixture f;
  ComPtr<IZelSpace> empty = f.Add("E");
  Variant deleted;
  // Nothing to delete is a success and answers true.
  ASSERT_EQ(empty->DeleteExternalConstructionElements(&deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // A roof that names another space as its first space (as reading two
  // spaces leaves it) is taken out of this space directly.
  qt::SpaceSink* sink = nullptr;
  ComPtr<IZelSpace> a = f.Add("A", &sink), b = f.Add("B");
  CQtElement* roof;
  auto e = qt::NewElement("Roof", &roof);
  ASSERT_EQ(qt::Relate(a.get(), roof), S_OK);
  // Changes only the roof's own link: A still holds the relationship, and B has none.
  roof->set_Space(qt::Impl(b.get()));
  ASSERT_EQ(a->DeleteConstructionElements(&deleted), S_OK);
  // A pass that looked for the relationship only in the roof's first space would search B and
  // leave this one in A.
  EXPECT_EQ(qt::Count(a.get()), 0);
  EXPECT_EQ(sink->seen.back(), "delete element");
}

}  // namespace
