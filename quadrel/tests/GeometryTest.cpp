// Points, boxes, polylines and their plane geometry, the representation
// kinds and item lists, extruded area solids and simple solids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeometrySupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::Make;
using qt::MakePolyline;
using quadrel::CBoundingBox;
using quadrel::CCartesianPoint;
using quadrel::CCartesianPointImpl;
using quadrel::CExtrudedAreaSolid;
using quadrel::CPolyline;
using quadrel::CSimpleSolid;

// An entry's position in the table is its kind number: each entry creates an object, and that
// object's kind() must equal the loop index. An entry inserted or moved without renumbering its
// class fails here.
TEST(QuadrelGeometry, KindTableInItsOrder) {
  const auto& kinds = quadrel::RepresentationKinds();
  const char* names[] = {"BoundingBox", "Polyline", "CartesianPoint", "ExtrudedAreaSolid", "SimpleSolid"};
  const char* types[] = {"BOUNDINGBOX", "POLYLINE", "CARTESIANPOINT", "EXTRUDEDAREASOLID", "SIMPLESOLID"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(kinds[i].name, names[i]);
    EXPECT_STREQ(kinds[i].type, types[i]);
    // create hands back a raw pointer, not a ComPtr, so the loop has to return the item itself
    // with ReleaseItem after reading its kind.
    quadrel::CGeometricRepresentationItemImpl* item = nullptr;
    ASSERT_EQ(kinds[i].create(&item), S_OK);
    EXPECT_EQ(item->kind(), i);  // each class answers its own kind
    quadrel::ReleaseItem(item);
  }
  // Both lookups compare case, and each looks in its own column: "polyline" is not the name
  // "Polyline", and the name "Polyline" is not the type "POLYLINE".
  EXPECT_EQ(quadrel::KindOfName("polyline"), quadrel::kNoKind);
  EXPECT_EQ(quadrel::KindOfType("Polyline"), quadrel::kNoKind);
  // The general item class stands in no entry of the table, so it answers kNoKind instead of an
  // index.
  auto bare = Make<quadrel::CGeometricRepresentationItem, IZelGeometricRepresentationItem>();
  EXPECT_EQ(static_cast<quadrel::CGeometricRepresentationItem*>(bare.get())->kind(), quadrel::kNoKind);
}

TEST(QuadrelGeometry, PointsBoxesAndThePointList) {
  auto point = Make<CCartesianPoint, IZelCartesianPoint>();
  Variant dim;
  // A point made through its class starts with dimension 0, whereas the constructor with three
  // coordinates used below gives 3.
  ASSERT_EQ(point->get_Dimension(&dim), S_OK);
  EXPECT_EQ(dim.vt, VT_I4);
  EXPECT_EQ(dim.lVal, 0);
  // The distance is exact here: the square root of 1 + 4 + 4 is 3.
  const CCartesianPointImpl a(1, 2, 2), origin(0, 0, 0);
  EXPECT_EQ(a.dimension(), 3);
  EXPECT_DOUBLE_EQ(a.distanceTo(origin), 3);

  // A NAME child is dropped; values are read.
  auto* p = static_cast<CCartesianPoint*>(point.get());
  // The point already exists when it is read into, so what the text does not name keeps its value:
  // YCOOR and ZCOOR are missing here and are written as 0 below.
  ASSERT_TRUE(qt::ReadInto(p, "<NAME>n</NAME><XCOOR>4.5</XCOOR><NDIM>2</NDIM><ISSUBSTRACTED>1</ISSUBSTRACTED>"));
  EXPECT_EQ(p->get_Name().get(), "");
  EXPECT_EQ(p->x(), 4.5);
  EXPECT_EQ(p->dimension(), 2);
  // The written form has a fixed child order and one tab per level. Zero coordinates are written
  // too, and there is no NAME line.
  EXPECT_EQ(qt::Written(*p, "CARTESIANPOINT"),
            "<CARTESIANPOINT ID=\"" + p->get_GlobalId().get() +
                "\" TYPE=\"CARTESIANPOINT\">\n\t<XCOOR>4.5</XCOOR>\n\t<YCOOR>0</YCOOR>\n\t<ZCOOR>0</ZCOOR>\n"
                "\t<NDIM>2</NDIM>\n\t<ISSUBSTRACTED>1</ISSUBSTRACTED>\n</CARTESIANPOINT>\n");

  // Of two corners the second stays.
  auto box = Make<CBoundingBox, IZelBoundingBox>();
  auto* b = static_cast<CBoundingBox*>(box.get());
  // The second corner replaces the first as a whole. Both the id (c2) and the coordinate (2) are
  // checked, because a reader that merged the second element into the first object could get one
  // right and the other wrong.
  ASSERT_TRUE(qt::ReadInto(b, "<BOTTOMLEFTCORNER ID=\"c1\"><XCOOR>1</XCOOR></BOTTOMLEFTCORNER>"
                              "<BOTTOMLEFTCORNER ID=\"c2\"><XCOOR>2</XCOOR></BOTTOMLEFTCORNER><XDIM>3</XDIM>"));
  EXPECT_EQ(b->corner()->get_GlobalId().get(), "c2");
  EXPECT_EQ(b->corner()->x(), 2);

  // The list compares ids: a clone is not found; out-of-range is null, S_OK.
  auto line = MakePolyline({{0, 0}, {1, 0}});
  ComPtr<IZelCartesianPointCollection> points;
  ASSERT_EQ(line->get_CartesianPoints(&points), S_OK);
  ComPtr<IZelCartesianPoint> first;
  ASSERT_EQ(points->GetAt(Variant(LONG(0)), &first), S_OK);
  ComPtr<IZelCartesianPoint> copy;
  // clone returns a pointer that already carries a reference. Attach takes that one over, where an
  // ordinary assignment would add another and leak the copy.
  copy.Attach(CCartesianPoint::clone(*static_cast<CCartesianPoint*>(first.get())));
  Variant index, exists;
  ASSERT_EQ(points->IndexOf(copy.get(), &index), S_OK);
  // The copy has the coordinates of vertex 0 but an id of its own, so the search gives -1.
  EXPECT_EQ(index.lVal, -1);
  ASSERT_EQ(points->IndexOf(first.get(), &index), S_OK);
  EXPECT_EQ(index.lVal, 0);
  // Null is an ordinary argument to both searches: the call succeeds, with false from Exists and
  // -1 from IndexOf.
  ASSERT_EQ(points->Exists(nullptr, &exists), S_OK);
  EXPECT_EQ(exists.boolVal, VARIANT_FALSE);
  ASSERT_EQ(points->IndexOf(nullptr, &index), S_OK);
  EXPECT_EQ(index.lVal, -1);
  // -1 and 2 are the positions just outside a list of two vertices. Callers have to test the
  // pointer, since the result code does not tell them that nothing was found.
  for (LONG i : {LONG(-1), LONG(2)}) {
    ComPtr<IZelCartesianPoint> none;
    EXPECT_EQ(points->GetAt(Variant(i), &none), S_OK);
    EXPECT_FALSE(none);
  }
}

// The square (0,0) (10,0) (10,10) (0,10), either way round.
TEST(QuadrelGeometry, ContainsPointTable) {
  // A probe point and whether it has to count as inside.
  struct Case {
    double x, y;
    bool inside;
  };
  // Corners and edges count as inside, with a small tolerance: 0.0003 beyond the right edge is
  // still inside, 0.001 beyond it is not. A change of the tolerance has to stay between these two
  // values.
  const Case cases[] = {{5, 5, true},       {0, 0, true},        {10, 5, true},
                        {10.0003, 5, true}, {10.001, 5, false},  {11, 5, false}};
  // The same square in both directions. The point test must not depend on the direction, while the
  // area takes its sign from it.
  auto ccw = MakePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  auto cw = MakePolyline({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
  for (IZelPolyline* line : {ccw.get(), cw.get()})
    for (const Case& c : cases) {
      const CCartesianPointImpl p(c.x, c.y, 0);
      EXPECT_EQ(qt::Impl(line)->containsPoint(&p), c.inside) << c.x << "," << c.y;
    }
  // The area is signed: 10 by 10 gives 100 for the counter-clockwise square and -100 for the
  // clockwise one. Whole-number coordinates make the exact comparison possible.
  double area = 0;
  EXPECT_TRUE(qt::Impl(ccw.get())->calcArea(area));
  EXPECT_EQ(area, 100);
  EXPECT_TRUE(qt::Impl(cw.get())->calcArea(area));
  EXPECT_EQ(area, -100);
  // A null point is answered with false, so callers need no check of their own.
  EXPECT_FALSE(qt::Impl(ccw.get())->containsPoint(nullptr));

  // A polyline sub-representation is a hole, its edge included.
  ComPtr<IUnknown> sub;
  // The hole is attached to the square while still empty and gets its vertices afterwards, through
  // the interface that was handed out. The square must therefore look at the hole's current
  // vertices when it is asked.
  ASSERT_EQ(ccw->NewGeometricSubRepresentation(Bstr("Polyline").get(), &sub), S_OK);
  ComPtr<IZelPolyline> hole;
  ASSERT_EQ(sub.As(&hole), S_OK);
  qt::AddVertices(hole.get(), {{4, 4}, {6, 4}, {6, 6}, {4, 6}});
  // (5,5) was inside before and now lies in the hole. (4,5) lies on the hole's left edge and is
  // out, whereas (0,0) on the outer boundary stays in.
  const Case withHole[] = {{5, 5, false}, {4, 5, false}, {2, 2, true}, {0, 0, true}};
  for (const Case& c : withHole) {
    const CCartesianPointImpl p(c.x, c.y, 0);
    EXPECT_EQ(qt::Impl(ccw.get())->containsPoint(&p), c.inside) << c.x << "," << c.y;
  }
}

// The point tests see every change of the vertices.
TEST(QuadrelGeometry, PointTestsFollowTheVertices) {
  // The same polyline is asked again after each kind of change (setter, read, delete), so an
  // answer or a shape kept from an earlier call would show up as a wrong result.
  auto line = MakePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  auto* impl = qt::Impl(line.get());
  const CCartesianPointImpl p(11, 5, 0);
  EXPECT_FALSE(impl->containsPoint(&p));
  ComPtr<IZelCartesianPointCollection> points;
  ASSERT_EQ(line->get_CartesianPoints(&points), S_OK);
  // Vertices 1 and 2 are the right-hand corners. Moving both from x = 10 to x = 12 brings the
  // probe at x = 11 inside.
  for (LONG i : {LONG(1), LONG(2)}) {
    ComPtr<IZelCartesianPoint> vertex;
    ASSERT_EQ(points->GetAt(Variant(i), &vertex), S_OK);
    ASSERT_EQ(vertex->put_XCoor(Variant(12.0)), S_OK);
  }
  EXPECT_TRUE(impl->containsPoint(&p));
  ComPtr<IZelCartesianPoint> third;
  ASSERT_EQ(points->GetAt(Variant(LONG(2)), &third), S_OK);
  // Reading into a vertex must count as a change just like a setter. The corner becomes (10, 0.5),
  // so the upper edge at x = 11 runs at y = 0.25, far below the probe at y = 5.
  ASSERT_TRUE(qt::ReadInto(static_cast<CCartesianPoint*>(third.get()), "<XCOOR>10</XCOOR><YCOOR>0.5</YCOOR>"));
  EXPECT_FALSE(impl->containsPoint(&p));
  // The edge from (10, 0.5) to (0, 10) has y = 1.45 at x = 9, so this probe at y = 2 is just
  // outside.
  const CCartesianPointImpl q(9, 2, 0);
  EXPECT_FALSE(impl->containsPoint(&q));
  Variant deleted;
  // Without the third vertex the edge runs from (12, 0) to (0, 10) and has y = 2.5 at x = 9, which
  // takes in the probe at y = 2.
  ASSERT_EQ(line->DeleteCartesianPoint(third.get(), &deleted), S_OK);
  EXPECT_TRUE(impl->containsPoint(&q));  // the triangle (0,0), (12,0), (0,10)
}

TEST(QuadrelGeometry, DistanceExtentsAndArea) {
  auto line = MakePolyline({{0, 0}, {10, 0}, {10, 10}});
  struct Case {
    double x, y, distance;
  };
  // The first segment runs from (0,0) to (10,0). Above it the perpendicular counts (3). Beyond its
  // ends the nearer end point counts: (-4,3) and (13,4) are both 5 away, by the 3-4-5 triangle.
  for (const Case& c : {Case{5, 3, 3}, Case{-4, 3, 5}, Case{13, 4, 5}, Case{0.0004, 0, 0}}) {
    const CCartesianPointImpl p(c.x, c.y, 0);
    EXPECT_NEAR(qt::Impl(line.get())->distanceToFirstSegment(&p), c.distance, 1e-12) << c.x;
  }
  auto two = MakePolyline({{0, 0}, {10, 0}});
  const CCartesianPointImpl p(5, 3, 0);
  // With two vertices the answer is 10000, although the perpendicular distance would be 3. A
  // caller cannot use the value as a distance unless the polyline has more vertices.
  EXPECT_EQ(qt::Impl(two.get())->distanceToFirstSegment(&p), 10000);

  // The start value -1 shows that the failing call really writes zeros and does not just leave its
  // outputs alone.
  double dx = -1, dy = -1, dz = -1;
  auto one = MakePolyline({{3, 4}});
  EXPECT_FALSE(qt::Impl(one.get())->getExtents(dx, dy, dz));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(dz, 0);
  auto small = MakePolyline({{0, 0}, {0.1, 0}});
  EXPECT_TRUE(qt::Impl(small.get())->getExtents(dx, dy, dz));
  // 0.1 rounded to single precision and widened again gives this value. The comparison is exact,
  // so a computation done wholly in double precision would fail it.
  EXPECT_EQ(dx, 0.10000000149011612);  // the single-precision extent

  // A stored Area wins over the vertices; 0 goes back to the computed one.
  auto square = MakePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  Variant area;
  // The stored 7 differs from the 100 that the vertices give, so the getter's answer shows which
  // of the two was used.
  ASSERT_EQ(square->put_Area(Variant(7.0)), S_OK);
  ASSERT_EQ(square->get_Area(&area), S_OK);
  EXPECT_EQ(area.dblVal, 7);
  ASSERT_EQ(square->put_Area(Variant(0.0)), S_OK);
  ASSERT_EQ(square->get_Area(&area), S_OK);
  EXPECT_EQ(area.dblVal, 100);
}

TEST(QuadrelGeometry, PolylineVertexMembers) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  auto line = MakePolyline({{0, 0}});
  ComPtr<IZelCartesianPoint> none;
  // "a" cannot be converted to a number. The call fails with one log line that names X, although Y
  // and Z are good.
  EXPECT_EQ(line->NewCartesianPointEx(Variant("a"), Variant(1.0), Variant(2.0), &none), DISP_E_TYPEMISMATCH);
  EXPECT_FALSE(none);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"3 CPolyline::NewCartesianPointEx - error getting X-Type"});
  ComPtr<IZelCartesianPointCollection> points;
  ASSERT_EQ(line->get_CartesianPoints(&points), S_OK);
  Variant count, deleted;
  ASSERT_EQ(points->get_Count(&count), S_OK);
  // The refused call must not leave a half-made vertex behind: the polyline still has the one it
  // started with.
  EXPECT_EQ(count.lVal, 1);

  auto other = MakePolyline({{1, 1}});
  ComPtr<IZelCartesianPointCollection> otherPoints;
  ASSERT_EQ(other->get_CartesianPoints(&otherPoints), S_OK);
  ComPtr<IZelCartesianPoint> foreign, own;
  ASSERT_EQ(otherPoints->GetAt(Variant(LONG(0)), &foreign), S_OK);
  // A vertex of another polyline is no error: the call succeeds and reports false.
  ASSERT_EQ(line->DeleteCartesianPoint(foreign.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_FALSE);
  ASSERT_EQ(points->GetAt(Variant(LONG(0)), &own), S_OK);
  ASSERT_EQ(line->DeleteCartesianPoint(own.get(), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  ASSERT_EQ(points->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  Variant x;
  EXPECT_EQ(own->get_XCoor(&x), S_OK);  // the caller's reference keeps it alive
}

TEST(QuadrelGeometry, SubRepresentationsAndTheItemList) {
  auto box = Make<CBoundingBox, IZelBoundingBox>();
  ComPtr<IUnknown> sub;
  // Three outcomes to keep apart: a known name gives an object, an unknown name gives S_OK with a
  // null object, and a missing output pointer gives E_INVALIDARG.
  ASSERT_EQ(box->NewGeometricSubRepresentation(Bstr("Polyline").get(), &sub), S_OK);
  ASSERT_TRUE(sub);
  ComPtr<IUnknown> nothing;
  EXPECT_EQ(box->NewGeometricSubRepresentation(Bstr("Cube").get(), &nothing), S_OK);
  EXPECT_FALSE(nothing);
  EXPECT_EQ(box->NewGeometricSubRepresentation(Bstr("Polyline").get(), nullptr), E_INVALIDARG);

  ComPtr<IZelGeometricRepresentationCollection> subs;
  ASSERT_EQ(box->get_GeometricSubRepresentations(&subs), S_OK);
  Variant count;
  ASSERT_EQ(subs->get_Count(&count), S_OK);
  // The two calls that made nothing also added nothing to the list.
  EXPECT_EQ(count.lVal, 1);
  ComPtr<IZelGeometricRepresentationCollection> lines;
  ASSERT_EQ(subs->GetRepresentationsAs(Bstr("Polyline").get(), &lines), S_OK);
  ASSERT_EQ(lines->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);

  ComPtr<IZelGeometricRepresentationCollection> refused;
  // The kind name is compared with its case here too, but unlike the New method this one fails for
  // an unknown name and leaves an error description.
  EXPECT_EQ(subs->GetRepresentationsAs(Bstr("polyline").get(), &refused), DISP_E_EXCEPTION);
  EXPECT_FALSE(refused);
  EXPECT_EQ(qt::TakeErrorDescription(),
            "CGeometricRepresentationCollection::GetSystemAs - unknown GeometricRepresenatation type");
  ComPtr<IUnknown> out;
  // Index 1 is just past the single entry. This list raises an error for it, unlike the point
  // list, which answers S_OK with null; an unknown id, however, is S_OK with null here as well.
  EXPECT_EQ(subs->GetAt(Variant(LONG(1)), &out), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CGeometricRepresentationCollection::GetAt - The collection is out of bound");
  EXPECT_EQ(subs->GetWithGlobalId(Bstr("none").get(), &out), S_OK);
  EXPECT_FALSE(out);

  Variant deleted;
  ASSERT_EQ(box->DeleteAllGeometricSubRepresentations(&deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  // The list fetched before the delete follows its owner: it now counts 0 without being fetched
  // again.
  ASSERT_EQ(subs->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  // The filtered list keeps its entry alive after the owner let it go.
  ASSERT_EQ(lines->GetAt(Variant(LONG(0)), &out), S_OK);
  ComPtr<IZelPolyline> kept;
  ASSERT_EQ(out.As(&kept), S_OK);
  // Adding a vertex uses the kept object for real, which would not work if it had gone with its
  // owner.
  qt::AddVertices(kept.get(), {{1, 2}});
}

// The profile is 10 by 5, so the area is 50 at height 0 and at height 3. A clockwise profile gives
// -50 at height 12.5: the height never enters, and the sign of the direction is kept.
TEST(QuadrelGeometry, ExtrudedSolidAreaIsTheProfiles) {
  struct Case {
    bool clockwise;
    double height, area;
  };
  for (const Case& c : {Case{false, 0, 50}, Case{false, 3, 50}, Case{true, 12.5, -50}}) {
    auto solid = Make<CExtrudedAreaSolid, IZelExtrudedAreaSolid>();
    ASSERT_EQ(solid->put_Height(Variant(c.height)), S_OK);
    ComPtr<IZelPolyline> profile;
    // The getter hands out the solid's own profile, not a copy, so the vertices added through it
    // count in the solid's area.
    ASSERT_EQ(solid->get_ProfileDefinition(&profile), S_OK);
    if (c.clockwise)
      qt::AddVertices(profile.get(), {{0, 5}, {10, 5}, {10, 0}, {0, 0}});
    else
      qt::AddVertices(profile.get(), {{0, 0}, {10, 0}, {10, 5}, {0, 5}});
    Variant area;
    ASSERT_EQ(solid->get_Area(&area), S_OK);
    EXPECT_EQ(area.dblVal, c.area);
  }
}

TEST(QuadrelGeometry, SimpleSolid) {
  auto solid = Make<CSimpleSolid, IZelSimpleSolid>();
  auto* s = static_cast<CSimpleSolid*>(solid.get());
  const std::string id = s->get_GlobalId().get();
  // A solid without values still writes all its fields, as 0 or as empty elements, and its TYPE
  // stays SIMPLESOLID whatever tag the caller chose.
  EXPECT_EQ(qt::Written(*s, "T"), "<T ID=\"" + id +
                                      "\" TYPE=\"SIMPLESOLID\">\n\t<CATEGORIE></CATEGORIE>\n\t<ADIM>0</ADIM>\n"
                                      "\t<BDIM>0</BDIM>\n\t<CDIM>0</CDIM>\n\t<DDIM>0</DDIM>\n\t<HDIM>0</HDIM>\n"
                                      "\t<NDIM>0</NDIM>\n\t<FORMULAV></FORMULAV>\n\t<DESCRIPTION></DESCRIPTION>\n"
                                      "\t<ISSUBSTRACTED>0</ISSUBSTRACTED>\n</T>\n");
  Variant v;
  // Setters convert their argument: the text "3" is stored as the number 3.
  ASSERT_EQ(solid->put_Dimension(Variant("3")), S_OK);
  ASSERT_EQ(solid->get_Dimension(&v), S_OK);
  EXPECT_EQ(v.lVal, 3);
  ASSERT_EQ(solid->put_ADim(Variant(2.5)), S_OK);
  // A text that is no number is refused, and the earlier 2.5 stays.
  EXPECT_EQ(solid->put_ADim(Variant("abc")), DISP_E_TYPEMISMATCH);
  ASSERT_EQ(solid->get_ADim(&v), S_OK);
  EXPECT_EQ(v.dblVal, 2.5);
  ASSERT_EQ(solid->put_Categorie(Bstr("Quader").get()), S_OK);
  ComPtr<IUnknown> sub;
  ASSERT_EQ(solid->NewGeometricSubRepresentation(Bstr("CartesianPoint").get(), &sub), S_OK);

  // A clone: new id, same values, new sub-objects.
  ComPtr<IZelSimpleSolid> copy;
  copy.Attach(CSimpleSolid::clone(*s));
  auto* c = static_cast<CSimpleSolid*>(copy.get());
  EXPECT_NE(c->get_GlobalId().get(), id);
  EXPECT_EQ(c->value_ADim().get(), 2.5);
  EXPECT_EQ(c->value_Categorie().get(), "Quader");
  ASSERT_EQ(c->get_GeometricSubRepresentations()->size(), 1U);
  // Equal size but different pointers: the sub-objects are copied, not shared, so a change in the
  // copy cannot reach the original.
  EXPECT_NE(c->get_GeometricSubRepresentations()->front(), s->get_GeometricSubRepresentations()->front());

  // An unknown sub TYPE and a NAME child are skipped.
  auto read = Make<CSimpleSolid, IZelSimpleSolid>();
  auto* r = static_cast<CSimpleSolid*>(read.get());
  ASSERT_TRUE(qt::ReadInto(r, "<GEOMETRICSUBREPRESENTATION ID=\"g\" TYPE=\"CUBE\"><ADIM>9</ADIM>"
                              "</GEOMETRICSUBREPRESENTATION><NAME>n</NAME><ADIM>1.5</ADIM>"));
  // Reading goes on behind the skipped element: the ADIM after it still arrives as 1.5.
  EXPECT_EQ(r->get_GeometricSubRepresentations()->size(), 0U);
  EXPECT_EQ(r->get_Name().get(), "");
  EXPECT_EQ(r->value_ADim().get(), 1.5);
}

}  // namespace
