// The geographical location, placement and its standard transformation,
// the representation operations of products, the product collection, the
// element base and a building's geometry across a save and an open.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "GeometrySupport.h"
#include "ProjectSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::Make;
using quadrel::CBuilding;
using quadrel::CElement;
using quadrel::CPlacement;
using quadrel::CProduct;
using quadrel::CProductCollection;
using quadrel::CProductImpl;

// Uses EXPECT instead of ASSERT because gtest's fatal assertions return without a value and so do
// not compile in a function that returns a string. If the save fails, the test is marked as failed
// but goes on with whatever text came back.
std::string SavedText(IZelProject* p) {
  BSTR text = nullptr;
  EXPECT_EQ(p->SaveToString(&text), S_OK);
  return qt::TakeText(text);
}

using BuildingSink = qt::BuildingSink;

// Keeps a building under observation for the length of one test. The destructor body runs before
// the members are destroyed, so the sink is disconnected while the building and its project still
// exist. The AddRef in the constructor is paired with the Release in the destructor.
struct WatchedBuilding {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  BuildingSink* sink = new BuildingSink;
  WatchedBuilding() {
    EXPECT_EQ(project->NewBuilding(Bstr("B").get(), &building), S_OK);
    sink->AddRef();
    EXPECT_EQ(sink->Advise(building.get()), S_OK);
  }
  ~WatchedBuilding() {
    sink->Unadvise();
    sink->Release();
  }
  CBuilding* impl() { return static_cast<CBuilding*>(building.get()); }
};

// Pins down when a new coordinate counts as a change. Writing the same value, or one that differs
// only by rounding noise, must raise no event; a real change raises exactly two, first the mark
// and then the north.
TEST(QuadrelLocation, ChangesMarkTheBuildingAndTurnItsNorth) {
  WatchedBuilding w;
  ComPtr<IZelGeographicalLocation> location;
  ASSERT_EQ(w.building->get_GeographicalLocation(&location), S_OK);
  ASSERT_EQ(location->put_Latitude(Variant(48.0)), S_OK);
  // Setting up the first latitude may already have raised events, so the record is emptied before
  // the part that is measured.
  w.sink->seen.clear();
  ASSERT_EQ(location->put_Latitude(Variant(48.0)), S_OK);
  // The factor is a few units in the last place above 1, so the product is a different double,
  // about 5e-14 above 48, and still counts as equal. The 1e-6 used below is about 2e-8 of the
  // value and does count as a change.
  ASSERT_EQ(location->put_Latitude(Variant(48.0 * (1 + 1e-15))), S_OK);
  EXPECT_TRUE(w.sink->seen.empty());
  ASSERT_EQ(location->put_Latitude(Variant(48.0 + 1e-6)), S_OK);
  EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"mark 2", "north"}));

  // A tiny but nonzero start shows that the comparison is relative. With an absolute tolerance the
  // step from 1e-300 to 0 would vanish and no event would come.
  ASSERT_EQ(location->put_Longitude(Variant(1e-300)), S_OK);
  w.sink->seen.clear();
  ASSERT_EQ(location->put_Longitude(Variant(0.0)), S_OK);  // only 0 equals 0
  EXPECT_EQ(w.sink->seen, (std::vector<std::string>{"mark 2", "north"}));
  // Text is accepted when it converts to a number: "abc" is refused with a type mismatch, while
  // "7.5" is stored and read back as a double.
  EXPECT_EQ(location->put_Longitude(Variant("abc")), DISP_E_TYPEMISMATCH);
  ASSERT_EQ(location->put_Longitude(Variant("7.5")), S_OK);
  Variant v;
  ASSERT_EQ(location->get_Longitude(&v), S_OK);
  EXPECT_EQ(v.dblVal, 7.5);

  // Without an owner the numbers change silently.
  auto alone = Make<quadrel::CGeographicalLocation, IZelGeographicalLocation>();
  EXPECT_EQ(alone->put_Latitude(Variant(10.0)), S_OK);

  // Across a save and an open: the numbers and the id, not the name.
  auto* impl = static_cast<quadrel::CGeographicalLocation*>(location.get());
  // The name is set only so that its absence after reopening proves something; a name that was
  // empty from the start would pass either way.
  impl->set_Name("Ort");
  const std::string id = impl->get_GlobalId().get();
  ComPtr<IZelProject> again = qt::NewProject();
  Variant ok;
  ASSERT_EQ(again->OpenFromString(Bstr(SavedText(w.project.get())).get(), &ok), S_OK);
  ComPtr<IZelBuildingCollection> buildings;
  ASSERT_EQ(again->get_Buildings(&buildings), S_OK);
  ComPtr<IZelBuilding> read;
  ASSERT_EQ(buildings->GetAt(Variant(LONG(0)), &read), S_OK);
  ComPtr<IZelGeographicalLocation> readLocation;
  ASSERT_EQ(read->get_GeographicalLocation(&readLocation), S_OK);
  auto* r = static_cast<quadrel::CGeographicalLocation*>(readLocation.get());
  EXPECT_EQ(r->get_GlobalId().get(), id);
  EXPECT_EQ(r->get_Name().get(), "");
  // Compared exactly, not with a tolerance, so the saved text has to carry enough digits to
  // restore the same double.
  EXPECT_EQ(r->latitude(), 48.0 + 1e-6);
  EXPECT_EQ(r->get_Owner(), static_cast<CBuilding*>(read.get()));
}

// A space for the standard transformation: a product of the building with a
// placement at (lx, ly) and a solid whose profile is 10 x 8.
struct Space {
  ComPtr<IZelProduct> product = Make<CProduct, IZelProduct>();
  ComPtr<IZelPlacement> placement;
  CProduct* impl() { return static_cast<CProduct*>(product.get()); }
  // The solid comes with a profile polyline already in place, so the vertices are added to that
  // one instead of a new object. The four corners run counter-clockwise from (0, 0), and the
  // closing point is not repeated.
  Space(CBuilding* building, double lx, double ly) {
    impl()->set_Owner(building);
    EXPECT_EQ(impl()->NewPlacement(&placement), S_OK);
    ComPtr<IZelCartesianPoint> location;
    EXPECT_EQ(placement->get_Location(&location), S_OK);
    location->put_XCoor(Variant(lx));
    location->put_YCoor(Variant(ly));
    ComPtr<IUnknown> item;
    EXPECT_EQ(impl()->NewGeometricRepresentation(Bstr("ExtrudedAreaSolid").get(), &item), S_OK);
    ComPtr<IZelExtrudedAreaSolid> solid;
    EXPECT_EQ(item.As(&solid), S_OK);
    ComPtr<IZelPolyline> profile;
    EXPECT_EQ(solid->get_ProfileDefinition(&profile), S_OK);
    qt::AddVertices(profile.get(), {{0, 0}, {10, 0}, {10, 8}, {0, 8}});
  }
};

// The placement that receives the result. It stands apart from the space's own placement, which
// only serves as input to the calculation.
struct Placed {
  ComPtr<IZelPlacement> placement = Make<CPlacement, IZelPlacement>();
  CPlacement* impl() { return static_cast<CPlacement*>(placement.get()); }
  double x() { return impl()->location()->x(); }
  double y() { return impl()->location()->y(); }
};

TEST(QuadrelPlacement, StandardTransformationCases) {
  WatchedBuilding w;
  ComPtr<IZelSite> site;
  ASSERT_EQ(w.building->get_Site(&site), S_OK);
  struct Case {
    LONG trueNorth;
    // (lx, ly) is the space's placement. (X, Y) is measured from the lower left corner of the
    // outline's bounds after turning by true north; (x, y) is the expected location, turned back
    // into the unturned axes and relative to (lx, ly).
    double lx, ly, X, Y, x, y;
  };
  const Case cases[] = {
      {0, 0, 0, 2, 3, 2, 3},
      // The outline starts at (5, 5): u = 7, v = 8; (7 - 5, 8 - 5).
      {0, 5, 5, 2, 3, 2, 3},
      // Turned by 90 degrees the outline's lower left corner is (0, -10):
      // u = 2, v = -7, quadrant 4, d = sqrt(53), alpha = atan(-3.5) + pi/2,
      // so (d cos alpha, d sin alpha) = (7, 2).
      {90, 0, 0, 2, 3, 7, 2},
      // Turned by 30 degrees the corners are (0, 0), (5 sqrt3, -5),
      // (5 sqrt3 + 4, 4 sqrt3 - 5), (4, 4 sqrt3): minimum (0, -5), u = 2,
      // v = -2; alpha = -pi/4 + pi/6, d = 2 sqrt2, giving (1 + sqrt3, 1 - sqrt3).
      {30, 0, 0, 2, 3, 1 + std::sqrt(3.0), 1 - std::sqrt(3.0)},
      // The corner on the origin: u = v = 0, d = 0, the location is (-L.x, -L.y).
      {0, 3, 4, -3, -4, -3, -4},
  };
  // Each case gets a new space and a new target, so no result can be left over from the case
  // before. Only the site is shared, and its true north is set again at the start of each round.
  for (const Case& c : cases) {
    ASSERT_EQ(site->put_TrueNorth(Variant(c.trueNorth)), S_OK);
    Space space(w.impl(), c.lx, c.ly);
    Placed placed;
    // The arguments 1, 2 and 90 are the two axis scales and the angle in degrees. The x axis
    // becomes 1 * (cos 90, sin 90) = (0, 1) and the y axis 2 * (-sin 90, cos 90) = (-2, 0). They
    // do not affect the expected location, which follows from the other inputs alone.
    ASSERT_TRUE(placed.impl()->calcTransformationStandard(c.X, c.Y, 1, 2, 90, space.impl())) << c.trueNorth;
    EXPECT_NEAR(placed.x(), c.x, 1e-5) << c.trueNorth << " " << c.lx;
    EXPECT_NEAR(placed.y(), c.y, 1e-5) << c.trueNorth << " " << c.lx;
    EXPECT_NEAR(placed.impl()->xRefDirection()->value_XDirection().get(), 0, 1e-12);
    EXPECT_NEAR(placed.impl()->xRefDirection()->value_YDirection().get(), 1, 1e-12);
    EXPECT_NEAR(placed.impl()->yRefDirection()->value_XDirection().get(), -2, 1e-12);
    EXPECT_NEAR(placed.impl()->yRefDirection()->value_YDirection().get(), 0, 1e-12);
  }
}

// Each refused call must return false, write one log line and leave the target as it was. The
// calls below are in the same order as the six expected lines, so adding or moving one means
// changing the list too.
TEST(QuadrelPlacement, RefusalsKeepTheValues) {
  WatchedBuilding w;
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  Placed placed;
  // A marker value: if a refused call wrote even part of a result, the check for 9 after the log
  // comparison would fail.
  placed.impl()->location()->value_XCoor() = 9;
  const std::string prefix = "CPlacement::calcTransformationStandard - ";

  EXPECT_FALSE(placed.impl()->calcTransformationStandard(2, 3, 1, 1, 0, nullptr));
  Space noPlacement(w.impl(), 0, 0);
  noPlacement.impl()->setPlacement(nullptr);
  EXPECT_FALSE(placed.impl()->calcTransformationStandard(2, 3, 1, 1, 0, noPlacement.impl()));
  Space box(w.impl(), 0, 0);
  ComPtr<IUnknown> item;
  // Replaces the solid made by the Space constructor, so the space still has a placement and a
  // representation, but one of the wrong kind.
  ASSERT_EQ(box.impl()->NewGeometricRepresentation(Bstr("BoundingBox").get(), &item), S_OK);
  EXPECT_FALSE(placed.impl()->calcTransformationStandard(2, 3, 1, 1, 0, box.impl()));
  Space empty(w.impl(), 0, 0);
  // A second solid takes the place of the one with the 10 x 8 profile. Its own profile starts
  // without vertices, which is the case wanted here.
  ASSERT_EQ(empty.impl()->NewGeometricRepresentation(Bstr("ExtrudedAreaSolid").get(), &item), S_OK);
  EXPECT_FALSE(placed.impl()->calcTransformationStandard(2, 3, 1, 1, 0, empty.impl()));
  Space none(w.impl(), 0, 0);
  Variant deleted;
  // With no representation at all the call ends in the general "unexpected error" at level 3, not
  // in one of the specific messages at level 4. The space without an owner below ends the same
  // way.
  ASSERT_EQ(none.impl()->DeleteGeometricRepresentation(&deleted), S_OK);
  EXPECT_FALSE(placed.impl()->calcTransformationStandard(2, 3, 1, 1, 0, none.impl()));
  Space orphan(w.impl(), 0, 0);
  orphan.impl()->set_Owner(nullptr);
  EXPECT_FALSE(placed.impl()->calcTransformationStandard(2, 3, 1, 1, 0, orphan.impl()));

  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "4 " + prefix + "no space given", "4 " + prefix + "no placement given",
                             "4 " + prefix + "GeometricRepresentation is no ExtrudedAreaSolid",
                             "4 " + prefix + "profile has no vertices", "3 " + prefix + "unexpected error",
                             "3 " + prefix + "unexpected error"}));
  EXPECT_EQ(placed.x(), 9);

  Variant defined;
  ASSERT_EQ(placed.placement->put_IsDefined(Variant(true)), S_OK);
  ASSERT_EQ(placed.placement->put_IsDefined(Variant(true)), S_OK);
  ASSERT_EQ(placed.placement->get_IsDefined(&defined), S_OK);
  EXPECT_EQ(defined.boolVal, VARIANT_TRUE);
  ComPtr<IZelPlacement> copy;
  // The clone is deep: it has the same coordinate but its own location object, so moving the copy
  // does not move the original. Attach takes over the reference that clone returns.
  copy.Attach(CPlacement::clone(*placed.impl()));
  auto* c = static_cast<CPlacement*>(copy.get());
  EXPECT_EQ(c->location()->x(), 9);
  EXPECT_NE(c->location(), placed.impl()->location());
  EXPECT_TRUE(c->value_IsDefined().get());
}

TEST(QuadrelProduct, RepresentationOperations) {
  auto product = Make<CProduct, IZelProduct>();
  auto* p = static_cast<CProduct*>(product.get());
  Variant answer;
  ASSERT_EQ(p->DeleteGeometricRepresentation(&answer), S_OK);
  EXPECT_EQ(answer.boolVal, VARIANT_TRUE);  // also without one

  ComPtr<IUnknown> item;
  ASSERT_EQ(p->NewGeometricRepresentation(Bstr("BoundingBox").get(), &item), S_OK);
  ComPtr<IZelBoundingBox> box;
  ASSERT_EQ(item.As(&box), S_OK);
  box->put_XDim(Variant(3.0));
  box->put_YDim(Variant(4.0));
  box->put_ZDim(Variant(2.5));
  double x = 0, y = 0, z = 0;
  EXPECT_TRUE(quadrel::GetGeometricDimensions(*p, x, y, z));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(z, 2.5);
  // Kind names are compared with case. A wrong spelling is no error: the call succeeds and answers
  // false.
  ASSERT_EQ(p->IsGeometricRepresentation(Bstr("boundingbox").get(), &answer), S_OK);
  EXPECT_EQ(answer.boolVal, VARIANT_FALSE);
  ASSERT_EQ(p->IsGeometricRepresentation(Bstr("BoundingBox").get(), &answer), S_OK);
  EXPECT_EQ(answer.boolVal, VARIANT_TRUE);

  ComPtr<IUnknown> none;
  // An unknown kind also returns S_OK, with a null item, so callers must check the pointer and not
  // just the result code. The bounding box made earlier is gone afterwards, as the next query
  // shows.
  ASSERT_EQ(p->NewGeometricRepresentation(Bstr("Cube").get(), &none), S_OK);
  EXPECT_FALSE(none);
  ASSERT_EQ(p->IsGeometricRepresentation(Bstr("BoundingBox").get(), &answer), S_OK);
  EXPECT_EQ(answer.boolVal, VARIANT_FALSE);
  EXPECT_EQ(p->NewGeometricRepresentation(Bstr("Polyline").get(), nullptr), E_INVALIDARG);

  ASSERT_EQ(p->NewGeometricRepresentation(Bstr("CartesianPoint").get(), &item), S_OK);
  // A point has no dimensions. Starting from 7 shows that the outputs are set to 0 even when the
  // function returns false, instead of keeping the caller's old values.
  x = y = z = 7;
  EXPECT_FALSE(quadrel::GetGeometricDimensions(*p, x, y, z));
  EXPECT_EQ(x + y + z, 0);

  // Reading an unknown TYPE drops the old representation.
  ASSERT_TRUE(qt::ReadInto(p, "<GEOMETRICREPRESENTATION ID=\"g\" TYPE=\"CUBE\"><XCOOR>1</XCOOR>"
                              "</GEOMETRICREPRESENTATION>"));
  EXPECT_EQ(p->CProductImpl::get_GeometricRepresentation(), nullptr);
  // In the XML the TYPE is written in capitals, while the interface calls the same kind
  // "Polyline". The ID from the text replaces the generated one.
  ASSERT_TRUE(qt::ReadInto(p, "<GEOMETRICREPRESENTATION ID=\"g\" TYPE=\"POLYLINE\"><AREA>5</AREA>"
                              "</GEOMETRICREPRESENTATION>"));
  ASSERT_EQ(p->IsGeometricRepresentation(Bstr("Polyline").get(), &answer), S_OK);
  EXPECT_EQ(answer.boolVal, VARIANT_TRUE);
  EXPECT_EQ(p->CProductImpl::get_GeometricRepresentation()->get_GlobalId().get(), "g");
}

// Sub-representations are read down to the model's nesting bound, and
// such a tree is written, copied and released (each walks it recursively);
// one level more fails the read.
TEST(QuadrelProduct, SubRepresentationNestingIsBoundedByTheReader) {
  // Builds one root representation with n sub-representations, each inside the one before. The
  // root is not counted in n.
  const auto nested = [](int n) {
    std::string body = "<GEOMETRICREPRESENTATION ID=\"r\" TYPE=\"POLYLINE\">";
    for (int i = 0; i < n; ++i) body += "<GEOMETRICSUBREPRESENTATION ID=\"s\" TYPE=\"POLYLINE\">";
    for (int i = 0; i < n; ++i) body += "</GEOMETRICSUBREPRESENTATION>";
    return body + "</GEOMETRICREPRESENTATION>";
  };
  // Follows the first child at each level and counts the steps, so a root without children has
  // depth 0. The product must have a representation, since the pointer is used without a check.
  const auto depthOf = [](CProduct* p) {
    int depth = 0;
    for (quadrel::CGeometricRepresentationItemImpl* item = p->CProductImpl::get_GeometricRepresentation();
         !item->get_GeometricSubRepresentations()->empty(); ++depth)
      item = item->get_GeometricSubRepresentations()->front();
    return depth;
  };
  const int deepest = quadrel::kMaxNesting;
  {
    auto product = Make<CProduct, IZelProduct>();
    auto* p = static_cast<CProduct*>(product.get());
    ASSERT_TRUE(qt::ReadInto(p, nested(deepest)));
    EXPECT_EQ(depthOf(p), deepest);
    const std::string written = qt::Written(*p, "X");
    std::size_t subs = 0;
    // The search text includes the opening bracket, so closing tags, which start with "</", do not
    // match and each item is counted once.
    for (std::size_t at = written.find("<GEOMETRICSUBREPRESENTATION"); at != std::string::npos;
         at = written.find("<GEOMETRICSUBREPRESENTATION", at + 1))
      ++subs;
    EXPECT_EQ(subs, std::size_t(deepest));
    auto copy = Make<CProduct, IZelProduct>();
    quadrel::CopyGeometricRepresentation(*p, *static_cast<CProduct*>(copy.get()));
    EXPECT_EQ(depthOf(static_cast<CProduct*>(copy.get())), deepest);
    // The deepest item takes no sub-representation of its own.
    quadrel::CGeometricRepresentationItemImpl* last = p->CProductImpl::get_GeometricRepresentation();
    while (!last->get_GeometricSubRepresentations()->empty()) last = last->get_GeometricSubRepresentations()->front();
    // The bound also holds when building a tree in code: asking the item at the last level for a
    // child gives null. Without this a tree could be made that saves but cannot be read again.
    EXPECT_EQ(quadrel::NewGeometricSubRepresentation(*last, "Polyline"), nullptr);
  }  // both trees released
  auto product = Make<CProduct, IZelProduct>();
  zel::CXmlTreeBuilder builder(static_cast<CProduct*>(product.get()), "1.0");
  // One level more, 257 under the root, makes the whole read fail with a message instead of
  // cutting the tree off at the bound.
  EXPECT_FALSE(builder.ReadDataString("<X>" + nested(deepest + 1) + "</X>"));
  EXPECT_EQ(builder.ReadErrorMessage(), "GEOMETRICSUBREPRESENTATION nested deeper than 256 levels");
}

TEST(QuadrelProduct, CollectionKindsAndLookups) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> a, b, c;
  ASSERT_EQ(project->NewBuilding(Bstr("Haus").get(), &a), S_OK);
  ASSERT_EQ(project->NewBuilding(Bstr("Halle").get(), &b), S_OK);
  ASSERT_EQ(project->NewBuilding(Bstr("Haus").get(), &c), S_OK);
  auto list = Make<CProductCollection, IZelProductCollection>();
  auto* impl = static_cast<CProductCollection*>(list.get());
  // The list order fixes the indexes used below: 0 and 2 are the two called "Haus", 1 is "Halle".
  for (IZelBuilding* building : {a.get(), b.get(), c.get()}) impl->push_back(static_cast<CBuilding*>(building));

  ComPtr<IZelProductCollection> buildings;
  ASSERT_EQ(list->GetProductAs(Bstr("Building").get(), &buildings), S_OK);
  auto* filtered = static_cast<CProductCollection*>(buildings.get());
  ASSERT_EQ(filtered->size(), 3U);
  EXPECT_EQ((*filtered)[2], static_cast<CBuilding*>(c.get()));
  ComPtr<IZelProductCollection> radiators, refused;
  // A known kind with no members gives an empty list and S_OK; only a name that is no kind, such
  // as "building" in lower case, is an error.
  ASSERT_EQ(list->GetProductAs(Bstr("Radiator").get(), &radiators), S_OK);
  EXPECT_EQ(static_cast<CProductCollection*>(radiators.get())->size(), 0U);
  EXPECT_EQ(list->GetProductAs(Bstr("building").get(), &refused), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CProductCollection::GetSystemAs - unknown product type");

  Variant first, next;
  ASSERT_EQ(list->FindFirst(Bstr("Haus").get(), &first), S_OK);
  // The search begins after the given index, so from 0 the next "Haus" is 2. A start of -1
  // therefore searches from 0 and finds the first one, while a start that is not a number gives
  // -1, not found.
  ASSERT_EQ(list->FindNext(first, Bstr("Haus").get(), &next), S_OK);
  EXPECT_EQ(next.lVal, 2);
  ASSERT_EQ(list->FindNext(Variant("x"), Bstr("Haus").get(), &next), S_OK);
  EXPECT_EQ(next.lVal, -1);
  ASSERT_EQ(list->FindNext(Variant(LONG(-1)), Bstr("Haus").get(), &next), S_OK);
  EXPECT_EQ(next.lVal, 0);

  // A bare product is of no kind.
  auto bare = Make<CProduct, IZelProduct>();
  impl->push_back(static_cast<CProduct*>(bare.get()));
  ComPtr<IUnknown> got;
  // Index 3 exists, but the product there has no kind to be handed out as. Index 4 equals the size
  // and fails on the bound. Both return the same code, so only the description tells them apart.
  EXPECT_EQ(list->GetAt(Variant(LONG(3)), &got), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CProductCollection::GetAt - Unknown object type");
  EXPECT_EQ(list->GetAt(Variant(LONG(4)), &got), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CProductCollection::GetAt - The collection is out of bound");
  Bstr bareId(static_cast<CProduct*>(bare.get())->get_GlobalId().get());
  EXPECT_EQ(list->GetWithGlobalId(bareId.get(), &got), DISP_E_EXCEPTION);
  // Only two of the four failures are logged: both GetAt errors reach the caller through the error
  // description alone.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 CProductCollection::GetSystemAs - unknown product type!",
                                                   "3 CProductCollection::GetWithGlobalId - Unknown object type"}));

  // The filtered list holds its own references: the buildings outlive
  // their project.
  list.reset();
  a.reset();
  b.reset();
  c.reset();
  project.reset();
  ASSERT_EQ(buildings->GetAt(Variant(LONG(1)), &got), S_OK);
  ComPtr<IZelBuilding> kept;
  ASSERT_EQ(got.As(&kept), S_OK);
  BSTR name = nullptr;
  ASSERT_EQ(kept->get_Name(&name), S_OK);
  EXPECT_EQ(qt::TakeText(name), "Halle");
}

TEST(QuadrelElement, ElementBase) {
  auto element = Make<CElement, IZelElement>();
  auto* e = static_cast<CElement*>(element.get());
  EXPECT_EQ(e->get_Count(), 1);
  // The tags are given in a different order from the one used for writing, and COUNT is left out,
  // so the count must keep its starting value of 1.
  ASSERT_TRUE(qt::ReadInto(e, "<NAME>n</NAME><CATEGORIE>c</CATEGORIE><CONFIGTYPE>W1</CONFIGTYPE>"
                              "<LABEL>l</LABEL><TYPE>t</TYPE>"));
  EXPECT_EQ(e->get_Count(), 1);
  std::ostringstream out;
  ASSERT_TRUE(e->streamElement(out, "E", 0));
  // The output order is fixed and does not follow the input. Fields without a value are still
  // written as an empty pair of tags.
  EXPECT_EQ(out.str(), "<E ID=\"" + e->get_GlobalId().get() +
                           "\">\n\t<TYPE>t</TYPE>\n\t<COUNT>1</COUNT>\n\t<CONFIGTYPE>W1</CONFIGTYPE>\n"
                           "\t<CATEGORIE>c</CATEGORIE>\n\t<GRAPHICREPRESENTATION></GRAPHICREPRESENTATION>\n"
                           "\t<LABEL>l</LABEL>\n\t<REPORTTEXT></REPORTTEXT>\n\t<NAME>n</NAME>\n"
                           "\t<EXTERNALID></EXTERNALID>\n\t<DESCRIPTION></DESCRIPTION>\n</E>\n");

  auto other = Make<CElement, IZelElement>();
  auto* o = static_cast<CElement*>(other.get());
  o->copyFrom(*e);
  EXPECT_EQ(o->value_ConfigType().get(), "W1");
  EXPECT_EQ(o->get_Type().get(), "t");

  quadrel::CRootImpl space, unrelated;
  e->set_Space(&space);
  // The space is cleared although the object passed is a different one, so the call does not
  // depend on the argument matching the stored space.
  e->removeReference(&unrelated);
  EXPECT_EQ(e->get_Space(), nullptr);
  // Once a parent is set, both the owner and the building are answered with that same object.
  e->set_Parent(&space);
  EXPECT_EQ(e->get_Owner(), &space);
  EXPECT_EQ(e->get_Building(), &space);
}

// Builds a tree that mixes the kinds at several depths: the solid holds a profile with a hole and
// a bounding box, and the box in turn holds a point and a simple solid. Saving, opening and saving
// again must give the same text.
TEST(QuadrelProduct, BuildingGeometryRoundTripsByteForByte) {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  ASSERT_EQ(project->NewBuilding(Bstr("B").get(), &building), S_OK);
  ComPtr<IZelPlacement> placement;
  ASSERT_EQ(building->NewPlacement(&placement), S_OK);
  ASSERT_EQ(placement->put_IsDefined(Variant(true)), S_OK);
  ComPtr<IUnknown> item;
  ASSERT_EQ(building->NewGeometricRepresentation(Bstr("ExtrudedAreaSolid").get(), &item), S_OK);
  ComPtr<IZelExtrudedAreaSolid> solid;
  ASSERT_EQ(item.As(&solid), S_OK);
  ASSERT_EQ(solid->put_IsSubstracted(Variant(true)), S_OK);
  ASSERT_EQ(solid->put_Height(Variant(2.75)), S_OK);
  ComPtr<IZelPolyline> profile;
  ASSERT_EQ(solid->get_ProfileDefinition(&profile), S_OK);
  qt::AddVertices(profile.get(), {{0, 0}, {12.5, 0}, {12.5, 8}, {0, 8}});
  ComPtr<IUnknown> sub;
  ASSERT_EQ(profile->NewGeometricSubRepresentation(Bstr("Polyline").get(), &sub), S_OK);
  ComPtr<IZelPolyline> hole;
  ASSERT_EQ(sub.As(&hole), S_OK);
  qt::AddVertices(hole.get(), {{4, 4}, {6, 4}, {6, 6}});
  ASSERT_EQ(solid->NewGeometricSubRepresentation(Bstr("BoundingBox").get(), &sub), S_OK);
  ComPtr<IZelBoundingBox> box;
  ASSERT_EQ(sub.As(&box), S_OK);
  ASSERT_EQ(box->put_ZDim(Variant(0.125)), S_OK);
  ASSERT_EQ(box->NewGeometricSubRepresentation(Bstr("CartesianPoint").get(), &sub), S_OK);
  ASSERT_EQ(box->NewGeometricSubRepresentation(Bstr("SimpleSolid").get(), &sub), S_OK);
  ComPtr<IZelSimpleSolid> simple;
  ASSERT_EQ(sub.As(&simple), S_OK);
  // The formula contains characters that XML reserves, so it only survives if it is escaped on
  // saving and unescaped on opening.
  ASSERT_EQ(simple->put_FormulaV(Bstr("a*b&c<d").get()), S_OK);

  const std::string first = SavedText(project.get());
  // The parts are looked for in the first text because the comparison at the end cannot notice a
  // loss on saving: something missing from the first text would be missing from the second as
  // well, and the two would still be equal.
  for (const char* part : {"TYPE=\"EXTRUDEDAREASOLID\"", "<PROFILEDEFINITION", "TYPE=\"POLYLINE\"",
                           "TYPE=\"BOUNDINGBOX\"", "TYPE=\"CARTESIANPOINT\"", "TYPE=\"SIMPLESOLID\"", "<PLACEMENT",
                           "a*b&amp;c&lt;d"})
    EXPECT_NE(first.find(part), std::string::npos) << part;
  ComPtr<IZelProject> again = qt::NewProject();
  Variant ok;
  ASSERT_EQ(again->OpenFromString(Bstr(first).get(), &ok), S_OK);
  EXPECT_EQ(SavedText(again.get()), first);
}

}  // namespace
