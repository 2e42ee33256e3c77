// The quantities a space derives: gross area with its traces, gross
// volume, clear height, area by element kind, the parameter codes, and the
// element nearest to a piece of furniture.
#include <gtest/gtest.h>

#include <array>

#include "GeometrySupport.h"
#include "SpaceSupport.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::CQtElement;
using Strings = std::vector<std::string>;

using qt::GetR8;

struct Calc {
  ComPtr<IZelSpace> space = qt::NewSpace("A");
  std::vector<ComPtr<IZelElement>> held;
  // The returned pointer is borrowed: the reference sits in held, so it is good for as long as
  // this Calc. Tests use it to set further values, such as external or hasThickness.
  CQtElement* Add(const char* kind, double thickness = 0.0, double length = 0.0) {
    CQtElement* e = nullptr;
    held.push_back(qt::NewElement(kind, &e));
    e->thick = thickness;
    e->value_LengthQuantity() = length;
    EXPECT_EQ(qt::Relate(space.get(), e, false), S_OK);
    return e;
  }
};

TEST(QuadrelSpaceCalculation, GrossAreaAddsTheWallsWithFourTraces) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Calc c;
  ASSERT_EQ(c.space->put_TotalArea(Variant(20.0)), S_OK);
  c.Add("Wall", 0.3, 5)->external = true;
  c.Add("Wall", 0.2, 4)->adjacent = true;
  c.Add("Wall", 0.1, 3);
  c.Add("SlabFloor", 0.5, 100);
  // The walls add 0.3 x 5 = 1.5, half of 0.2 x 4 = 0.4 for the adjacent one, and 0.1 x 3 = 0.3, so
  // 20 becomes 22.2. The slab floor adds nothing and leaves no trace.
  EXPECT_NEAR(GetR8(c.space.get(), &IZelSpace::get_GrossArea), 22.2, 1e-12);
  EXPECT_EQ(log.lines(),
            (Strings{"6 CSpace::get_GrossArea - A - external Wall: d=0.300000 l=5.000000, d x l=1.500000",
                     "6 CSpace::get_GrossArea - A - adjacent Wall: d=0.200000 l=4.000000, 0.5 x d x l=0.400000",
                     "6 CSpace::get_GrossArea - A - internal Wall: d=0.100000 l=3.000000, d x l=0.300000",
                     "6 CSpace::get_GrossArea - A - sum: netto=20.000000 wall=2.200000, brutto=22.200000"}));
  // A stored gross area comes back as it is, silently.
  for (double stored : {12.5, 1e-300}) {
    ASSERT_EQ(c.space->put_GrossArea(Variant(stored)), S_OK);
    EXPECT_EQ(GetR8(c.space.get(), &IZelSpace::get_GrossArea), stored);
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST(QuadrelSpaceCalculation, GrossVolume) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  {
    // Without net area: not enough data, though the gross area is set.
    Calc c;
    ASSERT_EQ(c.space->put_GrossArea(Variant(30.0)), S_OK);
    ASSERT_EQ(c.space->put_TotalVolume(Variant(50.0)), S_OK);
    EXPECT_EQ(GetR8(c.space.get(), &IZelSpace::get_GrossVolume), 0.0);
    EXPECT_EQ(log.lines(), Strings{"4 CSpace::get_GrossVolume - not enough data to calculate gross volume"});
    // Without slab floors or roofs: A x V / N.
    ASSERT_EQ(c.space->put_TotalArea(Variant(20.0)), S_OK);
    // 30 x 50 / 20 = 75, with A the gross area, V the total volume and N the net area.
    EXPECT_DOUBLE_EQ(GetR8(c.space.get(), &IZelSpace::get_GrossVolume), 75.0);
    // With them: (mean thickness + V / N) x A; one without thickness is left out.
    c.Add("SlabFloor", 0.2);
    c.Add("Roof", 0.4);
    c.Add("SlabFloor", 9.0)->hasThickness = false;
    // The mean is (0.2 + 0.4) / 2 = 0.3 and the height 50 / 20 = 2.5, so the volume is 2.8 x 30 =
    // 84. The element without thickness is left out of the sum and of the number divided by.
    EXPECT_DOUBLE_EQ(GetR8(c.space.get(), &IZelSpace::get_GrossVolume), (0.3 + 2.5) * 30.0);
    EXPECT_EQ(log.lines(), Strings{"4 CSpace::get_GrossVolume - no thickness quantity for slabfloor"});
    ASSERT_EQ(c.space->put_GrossVolume(Variant(99.0)), S_OK);
    EXPECT_EQ(GetR8(c.space.get(), &IZelSpace::get_GrossVolume), 99.0);
  }
  {
    // A gross area that cannot be calculated is no factor: -1.0.
    Calc c;
    ASSERT_EQ(c.space->put_TotalArea(Variant(20.0)), S_OK);
    ASSERT_EQ(c.space->put_TotalVolume(Variant(50.0)), S_OK);
    // One wall without thickness makes the gross area fail, and the volume needs that area as its
    // factor. Both getters log, the inner one first.
    c.Add("Wall", 0.3, 5)->hasThickness = false;
    EXPECT_EQ(GetR8(c.space.get(), &IZelSpace::get_GrossVolume), -1.0);
    EXPECT_EQ(log.lines(), (Strings{"3 CSpace::get_GrossArea - error getting thickness quantity",
                                    "3 CSpace::get_GrossVolume - error calculating volume"}));
  }
}

TEST(QuadrelSpaceCalculation, ClearHeightIsResetOnceWhenAboveHeight) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  ComPtr<IZelSpace> space = qt::NewSpace();
  ASSERT_EQ(space->put_Height(Variant(2.5)), S_OK);
  // No clear height has been set yet, so the height stands in for it.
  EXPECT_EQ(GetR8(space.get(), &IZelSpace::get_ClearHeight), 2.5);
  ASSERT_EQ(space->put_ClearHeight(Variant(2.0)), S_OK);
  EXPECT_EQ(GetR8(space.get(), &IZelSpace::get_ClearHeight), 2.0);
  ASSERT_EQ(space->put_ClearHeight(Variant(3.0)), S_OK);
  EXPECT_EQ(GetR8(space.get(), &IZelSpace::get_ClearHeight), 2.5);
  // Reading the value 3.0 above the height 2.5 has changed the space: the stored clear height is
  // now 0.0. The next read therefore takes the height without a second log line.
  EXPECT_EQ(qt::Impl(space.get())->m_ClearHeight.get(), 0.0);
  EXPECT_EQ(GetR8(space.get(), &IZelSpace::get_ClearHeight), 2.5);
  EXPECT_EQ(log.lines(), Strings{"6 CSpace::get_ClearHeight - ClearHeight > Height, we reset the value"});
}

TEST(QuadrelSpaceCalculation, AreaByKindAndParameterCodes) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Calc c;
  const char* kinds[] = {"Wall", "SlabFloor", "Window", "Door", "Roof", "Covering", "ThermalBridge", "Furniture"};
  double area = 1.0;
  // The areas are powers of two, so each sum tells which kinds went into it: 31 is Wall to Roof,
  // 18 is SlabFloor and Roof (2 + 16), and the codes 6 and 7 take in nothing.
  for (const char* kind : kinds) {
    c.Add(kind)->value_AreaQuantity() = area;
    area *= 2;
  }
  struct Row {
    int part;
    double expected;
  };
  for (const Row& row : {Row{1, 31}, Row{2, 1}, Row{3, 4}, Row{4, 18}, Row{5, 8}, Row{6, 0}, Row{7, 0}}) {
    Variant v;
    ASSERT_EQ(c.space->CalcArea(static_cast<CALC_PART>(row.part), &v), S_OK);
    EXPECT_EQ(v.dblVal, row.expected) << row.part;
  }
  ASSERT_EQ(c.space->put_TotalArea(Variant(20.0)), S_OK);
  ASSERT_EQ(c.space->put_TotalVolume(Variant(50.0)), S_OK);
  ASSERT_EQ(c.space->put_GrossArea(Variant(25.0)), S_OK);
  ASSERT_EQ(c.space->put_GrossVolume(Variant(60.0)), S_OK);
  auto* impl = qt::Impl(c.space.get());
  EXPECT_EQ(impl->calcParam(1), 20.0);
  EXPECT_EQ(impl->calcParam(2), 25.0);
  // The codes do not pair net with gross in one order: 1 and 2 are total and gross area, but 3 is
  // the gross volume and 4 the total one.
  EXPECT_EQ(impl->calcParam(3), 60.0);
  EXPECT_EQ(impl->calcParam(4), 50.0);
  // Empties the log, so that the check below sees just the line for the unsupported code.
  log.lines();
  EXPECT_EQ(impl->calcParam(5), 0.0);
  EXPECT_EQ(log.lines(), Strings{"4 CSpace::calcParam - param not supported."});
}

// ------------------------------------------------------------ nearest element
// A placement at (x, y, z) turned along (dx, dy).

void Place(quadrel::CProductImpl& product, double x, double y, double z, double dx = 1, double dy = 0) {
  com::ComObject<quadrel::CPlacement>* p = nullptr;
  ASSERT_EQ(quadrel::CreateHeld(&p), S_OK);
  p->location()->m_XCoor = x;
  p->location()->m_YCoor = y;
  p->location()->m_ZCoor = z;
  p->xRefDirection()->set(dx, dy, 0);
  // The two classes each have their own setPlacement. Whatever is not a CQtElement is cast to a
  // space without a check, so no other product may be passed.
  if (auto* element = dynamic_cast<CQtElement*>(&product))
    element->setPlacement(p);
  else
    static_cast<quadrel::CSpace&>(product).setPlacement(p);
}

// An outline of points (x, y, z) as the product's representation.
void Outline(quadrel::CProductImpl& product, std::initializer_list<std::array<double, 3>> points) {
  ComPtr<IUnknown> item;
  // Attach takes over the reference that comes with the returned pointer; assigning it would add
  // another and leak the item.
  item.Attach(quadrel::NewGeometricRepresentation(product, "Polyline"));
  ComPtr<IZelPolyline> line;
  ASSERT_EQ(item->QueryInterface(IZelPolyline::iid, reinterpret_cast<void**>(&line)), S_OK);
  for (const auto& p : points) {
    ComPtr<IZelCartesianPoint> point;
    ASSERT_EQ(line->NewCartesianPointEx(Variant(p[0]), Variant(p[1]), Variant(p[2]), &point), S_OK);
  }
}

// The space stands at height 10 and is 2.5 high, so floors are looked for at 10 and ceilings at
// 12.5. The furniture's x and y decide which element is nearest.
struct Nearest : Calc {
  ComPtr<IZelFurniture> furniture;
  qt::CQtFurniture* chair = nullptr;
  Nearest(double x, double y, double z = 0) {
    EXPECT_EQ(qt::CQtFurniture::CreateInstance(&furniture), S_OK);
    chair = static_cast<qt::CQtFurniture*>(furniture.get());
    chair->space = space;
    ComPtr<IZelPlacement> placement;
    EXPECT_EQ(quadrel::CPlacement::CreateInstance(&placement), S_OK);
    auto* p = static_cast<quadrel::CPlacement*>(placement.get());
    p->location()->m_XCoor = x;
    p->location()->m_YCoor = y;
    p->location()->m_ZCoor = z;
    chair->placement = placement;
    EXPECT_EQ(space->put_Height(Variant(2.5)), S_OK);
    Place(*qt::Impl(space.get()), 0, 0, 10);
  }
  // A wall along x from (x0, y0), 5 long and 2.5 high.
  CQtElement* Wall(double x0, double y0) {
    // The wall's z stays 0 although the space stands at 10; walls are compared by their distance
    // in plan, so the level plays no part.
    CQtElement* wall = Add("Wall");
    Place(*wall, x0, y0, 0);
    Outline(*wall, {{0, 0, 0}, {5, 0, 0}, {5, 0, 2.5}, {0, 0, 2.5}});
    return wall;
  }
  // A 4 x 4 floor (or roof) at height z whose corner is at (x0, 0).
  CQtElement* Floor(const char* kind, double x0, double z) {
    CQtElement* floor = Add(kind);
    Place(*floor, x0, 0, z);
    Outline(*floor, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    return floor;
  }
  IUnknown* Find(Variant type, Variant distance = Variant()) {
    // Cleared first so that an earlier hit cannot pass for a new one. The returned pointer is
    // borrowed from this member and is good until the next Find.
    result.reset();
    EXPECT_EQ(space->GetNearestElement(furniture.get(), type, distance, &result), S_OK);
    return result.get();
  }
  static IUnknown* U(CQtElement* e) { return e->unknown(); }
  ComPtr<IUnknown> result;
};

TEST(QuadrelSpaceNearestElement, ArgumentsAndOwnership) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Nearest n(1, 2);
  n.Wall(0, 0);
  ComPtr<IUnknown> result;
  // A null piece of furniture is an error; the other unsuitable arguments below give S_OK and no
  // element.
  EXPECT_EQ(n.space->GetNearestElement(nullptr, Variant(LONG{0}), Variant(), &result), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CSpace::GetNearestElement - invalid pointer");
  EXPECT_EQ(n.Find(Variant(LONG{3})), nullptr);
  EXPECT_EQ(n.Find(Variant("x")), nullptr);
  n.chair->space = qt::NewSpace("other");
  EXPECT_EQ(n.Find(Variant(LONG{0})), nullptr);
  n.chair->space.reset();
  EXPECT_EQ(n.Find(Variant(LONG{0})), nullptr);
  // The last two calls, with another space and with none, leave just one line between them.
  EXPECT_EQ(log.lines(), (Strings{"3 CSpace::GetNearestElement - invalid pointer!",
                                  "4 CSpace::GetNearestElement - wrong element type",
                                  "4 CSpace::GetNearestElement - wrong element type",
                                  "4 CSpace::GetNearestElement - furniture not element of space"}));
}

TEST(QuadrelSpaceNearestElement, WallsByPlanDistance) {
  {
    // Two walls 2 away: the earlier one; the limit must exceed the distance.
    Nearest n(1, 2);
    CQtElement* first = n.Wall(0, 0);
    n.Wall(0, 4);
    // Furniture at y = 2 is 2 away from the walls at y = 0 and y = 4, and the tie goes to the one
    // added first. A limit of 2.0 excludes both, 2.5 admits them, and a text that is no number
    // sets no limit.
    EXPECT_EQ(n.Find(Variant(LONG{0})), Nearest::U(first));
    EXPECT_EQ(n.Find(Variant(LONG{0}), Variant(2.0)), nullptr);
    EXPECT_EQ(n.Find(Variant(LONG{0}), Variant(2.5)), Nearest::U(first));
    EXPECT_EQ(n.Find(Variant(LONG{0}), Variant("abc")), Nearest::U(first));
  }
  {
    // A wall within 0.0003 ends the scan before a nearer one.
    Nearest n(1, 2);
    // Order matters here: this wall is 0.0003 away and comes first, so the wall at distance 0
    // added after it is not reached.
    CQtElement* close = n.Wall(0, 2.0003);
    n.Wall(0, 2);
    EXPECT_EQ(n.Find(Variant(LONG{0})), Nearest::U(close));
  }
  {
    // Walls of fewer than three points are passed over; a wall without
    // placement ends the search with nothing.
    Nearest n(1, 2);
    CQtElement* shortWall = n.Add("Wall");
    // At 0.5 it is nearer than the wall 2 away, so it would win if its two points were enough.
    Place(*shortWall, 0, 1.5, 0);
    Outline(*shortWall, {{0, 0, 0}, {5, 0, 0}});
    CQtElement* wall = n.Wall(0, 0);
    EXPECT_EQ(n.Find(Variant(LONG{0})), Nearest::U(wall));
    n.Add("Wall");
    EXPECT_EQ(n.Find(Variant(LONG{0})), nullptr);
  }
}

TEST(QuadrelSpaceNearestElement, FloorsAndCeilings) {
  Nearest n(6, 1);
  // One floor at the space's level: it, even outside its outline.
  CQtElement* floor = n.Floor("SlabFloor", 0, 10);
  n.Floor("SlabFloor", 0, 3);  // another level
  // The floor covers x from 0 to 4 and the furniture is at 6, but as the one candidate at this
  // level it is taken without a test of its outline.
  EXPECT_EQ(n.Find(Variant(LONG{1})), Nearest::U(floor));
  // Two: the one that contains the furniture, or none.
  CQtElement* second = n.Floor("SlabFloor", 4, 10);
  // The second floor covers x from 4 to 8 and so contains 6. With two candidates the outline
  // decides, which needs the furniture's placement.
  EXPECT_EQ(n.Find(Variant(LONG{1})), Nearest::U(second));
  n.chair->placement.reset();
  EXPECT_EQ(n.Find(Variant(LONG{1})), nullptr);
  Nearest far(20, 1);
  far.Floor("SlabFloor", 0, 10);
  far.Floor("SlabFloor", 4, 10);
  // At x = 20 the furniture is outside both floors, and with two candidates there is no falling
  // back on the nearer one.
  EXPECT_EQ(far.Find(Variant(LONG{1})), nullptr);
  // Ceilings at the gross height: slab floors and roofs.
  Nearest c(1, 1);
  c.Floor("SlabFloor", 0, 10);
  CQtElement* roof = c.Floor("Roof", 0, 12.5);
  EXPECT_EQ(c.Find(Variant(LONG{2})), Nearest::U(roof));
  // With a gross height of 3.0 the ceiling is looked for at 13 instead of 12.5, so the roof no
  // longer fits.
  ASSERT_EQ(c.space->put_GrossHeight(Variant(3.0)), S_OK);
  EXPECT_EQ(c.Find(Variant(LONG{2})), nullptr);
}

}  // namespace
