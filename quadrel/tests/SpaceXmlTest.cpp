// The space's element: a round trip with every kind of child and one
// reference per element kind, unknown references, the open flag that
// leaves the relationships out, the roof rule; the clone; the net pair of
// representation and placement beside the gross one.
#include <gtest/gtest.h>

#include "GeometrySupport.h"
#include "SpaceSupport.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::CQtElement;
using Strings = std::vector<std::string>;

// The content of a written element (without its first and last line).
std::string Inner(const std::string& written) {
  // For "<SPACE>\n\t<NAME>A</NAME>\n</SPACE>\n" the first newline is at 7, so the content starts
  // at 8.
  const std::size_t first = written.find('\n') + 1;
  // The text ends in a newline, so the search starts one character before it and finds the newline
  // ahead of the closing line. In the same example that is at 23, last becomes 24, and 16
  // characters are returned.
  const std::size_t last = written.rfind('\n', written.size() - 2) + 1;
  return written.substr(first, last - first);
}

// A space with every kind of child and one element of each of the seven
// construction kinds (and a light fixture, which is not written).
struct FullSpace : qt::SpaceFixture {
  ComPtr<IZelSpace> space;
  // Needed because List takes no reference; without it the building's list could point at
  // destroyed elements.
  std::vector<ComPtr<IZelElement>> held;
  // In the order of the kinds below: 0 is the wall, 4 the roof, 7 the light fixture.
  std::vector<CQtElement*> elements;

  FullSpace() {
    // The angle brackets make the writer escape the name and the reader turn it back.
    space = Add("Raum <1>");
    IZelSpace* s = space.get();
    EXPECT_EQ(s->put_ConfigType(Bstr("Buero").get()), S_OK);
    EXPECT_EQ(s->put_CodeUseType(Bstr("B1").get()), S_OK);
    EXPECT_EQ(s->put_TotalPerimeter(Variant(18.0)), S_OK);
    EXPECT_EQ(s->put_TotalArea(Variant(20.0)), S_OK);
    EXPECT_EQ(s->put_GrossArea(Variant(22.5)), S_OK);
    EXPECT_EQ(s->put_TotalVolume(Variant(50.0)), S_OK);
    // 0.1 has no exact binary form, so the written text needs enough digits to give the same
    // double again.
    EXPECT_EQ(s->put_GrossVolume(Variant(0.1)), S_OK);
    EXPECT_EQ(s->put_Height(Variant(2.5)), S_OK);
    // Differs from the height, since an equal clear height would not be written. The gross height
    // is not put at all and is written from the height.
    EXPECT_EQ(s->put_ClearHeight(Variant(2.4)), S_OK);
    EXPECT_EQ(s->put_Reference(Bstr("R & 7").get()), S_OK);
    EXPECT_EQ(s->put_OccupancyDensity(Bstr("hoch").get()), S_OK);
    EXPECT_EQ(s->put_Label(Bstr("L").get()), S_OK);
    EXPECT_EQ(s->put_Description(Bstr("D").get()), S_OK);
    EXPECT_EQ(s->put_ExternalId(Bstr("E").get()), S_OK);
    ComPtr<IZelParameter> p;
    EXPECT_EQ(s->NewAdditionalAttribute(Bstr("Farbe").get(), &p), S_OK);
    EXPECT_EQ(p->put_Value(Bstr("rot").get()), S_OK);
    ComPtr<IZelPlacement> placement;
    EXPECT_EQ(s->NewPlacement(&placement), S_OK);
    EXPECT_EQ(s->NewNetPlacement(&placement), S_OK);
    ComPtr<IUnknown> item;
    // The gross and the net representation get different kinds, so a mix-up of the two would show
    // in the written text and in the clone.
    EXPECT_EQ(s->NewGeometricRepresentation(Bstr("SimpleSolid").get(), &item), S_OK);
    EXPECT_EQ(s->NewNetGeometricRepresentation(Bstr("BoundingBox").get(), &item), S_OK);
    ComPtr<IZelOccupancyNumber> number;
    EXPECT_EQ(s->NewOccupancyNumber(Bstr("Personen").get(), &number), S_OK);
    ComPtr<IZelDomesticwaterDesignCriteria> water;
    EXPECT_EQ(s->get_DomesticwaterDesignCriteria(&water), S_OK);
    EXPECT_EQ(water->put_ExternalDemand(Variant(40.0)), S_OK);
    ComPtr<IZelLightDesignCriteria> light;
    EXPECT_EQ(s->get_LightDesignCriteria(&light), S_OK);
    EXPECT_EQ(light->put_EN(Variant(500.0)), S_OK);
    ComPtr<IZelRegion> region;
    EXPECT_EQ(s->NewRegion(Bstr("Zone").get(), nullptr, &region), S_OK);
    EXPECT_EQ(region->put_TotalArea(Variant(4.0)), S_OK);
    // The first seven kinds come in the order in which their references are written.
    for (const char* kind : {"Wall", "SlabFloor", "Window", "Door", "Roof", "Covering", "ThermalBridge", "LightFixture"}) {
      CQtElement* e = nullptr;
      held.push_back(qt::NewElement(kind, &e, kind));
      List(e);
      elements.push_back(e);
      // Related without events. Most kinds pass through addWallSilent here, yet each is written
      // under its own tag, so the tag follows the element's kind and not the add method.
      EXPECT_EQ(qt::Relate(s, e, false), S_OK);
    }
  }
  // A new space of the building that reads what was written.
  ComPtr<IZelSpace> ReadBack(const std::string& written, qt::SpaceSink** sink = nullptr) {
    // Starts without a name, so the name found later must come from the text.
    ComPtr<IZelSpace> back = Add("", sink);
    // Only the inner lines are read, so the id is set by hand; with an id of its own the new space
    // could not be written as the same text.
    qt::Impl(back.get())->set_GlobalId(qt::Impl(space.get())->get_GlobalId().get());
    EXPECT_TRUE(qt::ReadInto(qt::Impl(back.get()), Inner(written)));
    return back;
  }
};

TEST(QuadrelSpaceXml, RoundTripWithEveryChild) {
  FullSpace f;
  const std::string written = qt::Written(*qt::Impl(f.space.get()), "SPACE");
  // Moves forward with each tag found, so the tags must appear in the order of the list and not
  // merely somewhere.
  std::size_t at = 0;
  for (const char* tag :
       {"<CONFIGTYPE>", "<CODEUSETYPE>", "<TOTALPERIMETER>", "<TOTALAREA>", "<GROSSAREA>", "<TOTALVOLUME>",
        "<GROSSVOLUME>", "<HEIGHT>", "<GROSSHEIGHT>", "<CLEARHEIGHT>", "<REFERENCE>R &amp; 7", "<OCCUPANCYDENSITY>",
        "<GRAPHICREPRESENTATION", "<LABEL>", "<NAME>Raum &lt;1&gt;", "<EXTERNALID>", "<DESCRIPTION>",
        "<ADDITIONALATTRIBUTE", "<PLACEMENT", "<GEOMETRICREPRESENTATION", "TYPE=\"SIMPLESOLID\"", "<NETPLACEMENT",
        "<NETGEOMETRICREPRESENTATION", "TYPE=\"BOUNDINGBOX\"", "<OCCUPANCYNUMBER", "<DOMESTICWATERDESIGNCRITERIA",
        "<LIGHTDESIGNCRITERIA", "<REGION", "<WALL REFERENCE=", "<SLABFLOOR REFERENCE=", "<WINDOW REFERENCE=",
        "<DOOR REFERENCE=", "<ROOF REFERENCE=", "<COVERING REFERENCE=", "<THERMALBRIDGE REFERENCE="}) {
    // The leading bracket matters: "<PLACEMENT" cannot match inside "<NETPLACEMENT". A missing tag
    // ends the test, because the searches after it would start from a meaningless position.
    const std::size_t found = written.find(tag, at);
    ASSERT_NE(found, std::string::npos) << tag << " after " << at << "\n" << written;
    at = found;
  }
  // The eighth element is related to the space but left out of the text.
  EXPECT_EQ(written.find("LIGHTFIXTURE"), std::string::npos);
  // The exact line of a reference: one tab, the element's id, no content and a separate end tag.
  EXPECT_NE(written.find("\t<WALL REFERENCE=\"" + f.elements[0]->get_GlobalId().get() + "\"></WALL>\n"),
            std::string::npos);

  // Filling the space has left marks on the building, which would hide whether the reading adds
  // any.
  f.marks->seen.clear();
  qt::SpaceSink* sink = nullptr;
  ComPtr<IZelSpace> back = f.ReadBack(written, &sink);
  // Writing what was read gives the same text, which covers the values, their order and the
  // escaping in one comparison.
  EXPECT_EQ(qt::Written(*qt::Impl(back.get()), "SPACE"), written);
  // Seven of eight: the light fixture was never written, so it cannot come back.
  EXPECT_EQ(qt::Count(back.get()), 7);
  // Reading relates elements and sets values without firing events or marking the building.
  EXPECT_TRUE(sink->seen.empty());
  EXPECT_TRUE(f.marks->seen.empty());
  auto* b = qt::Impl(back.get());
  // Compared exactly and not within a tolerance.
  EXPECT_EQ(b->m_GrossVolume.get(), 0.1);
  EXPECT_EQ(b->value_ConfigType().get(), "Buero");
  // The parts read back belong to the new space and its building, not to the space they were
  // written from.
  EXPECT_EQ(b->regions()->front()->get_Space(), b);
  EXPECT_EQ(b->regions()->front()->get_Owner(), f.impl());
  EXPECT_EQ(b->occupancyNumbers()->front()->get_Owner(), f.impl());
  // The wall now names both spaces; the roof the space read last only.
  EXPECT_EQ(f.elements[0]->get_OtherSpace(), b);
  EXPECT_EQ(f.elements[4]->get_Space(), b);
  // For a roof the reader replaces the first space instead of filling the second, although the
  // original space still holds its relationship. The test of the stray relationship sets up this
  // same state by hand.
  EXPECT_EQ(f.elements[4]->get_OtherSpace(), nullptr);
}

TEST(QuadrelSpaceXml, UnknownReferencesAndTheFlagThatLeavesElementsOut) {
  FullSpace f;
  const std::string written = qt::Written(*qt::Impl(f.space.get()), "SPACE");
  ComPtr<IZelSpace> skipped = f.Add("");
  // The unknown reference is skipped together with its content: "inner" must not become the name
  // of the space, and reading goes on to the name that follows.
  ASSERT_TRUE(qt::ReadInto(qt::Impl(skipped.get()),
                           "<WALL REFERENCE=\"nope\"><NAME>inner</NAME></WALL><NAME>after</NAME>"));
  EXPECT_EQ(qt::Count(skipped.get()), 0);
  EXPECT_EQ(qt::Impl(skipped.get())->get_Name().get(), "after");

  auto* project = static_cast<quadrel::CProject*>(f.project.get());
  // With this value the reader leaves the element references out and still reads everything else.
  project->set_OpenParam(2);
  ComPtr<IZelSpace> back = f.ReadBack(written);
  // Set back as soon as the reading is done, so the checks below run with the usual setting.
  project->set_OpenParam(0);
  EXPECT_EQ(qt::Count(back.get()), 0);
  const std::string again = qt::Written(*qt::Impl(back.get()), "SPACE");
  // The references are the last children and the wall is the first of them, so the text up to
  // "<WALL" plus the closing line is the whole space without its elements.
  EXPECT_EQ(again, written.substr(0, written.find("\t<WALL")) + "</SPACE>\n");
}

TEST(QuadrelSpaceClone, CopiesValuesAndPartsButNoLinks) {
  FullSpace f;
  ComPtr<IZelBuildingPart> part;
  // Puts the original into a building part, so that the missing link in the copy means something.
  ASSERT_EQ(quadrel::CBuildingPart::CreateInstance(&part), S_OK);
  static_cast<quadrel::CBuildingPart*>(part.get())->addSpace(qt::Impl(f.space.get()));
  // Clears the stored gross height. The copy then holds 2.5, the height, so cloning stores the
  // fallback value and not the zero.
  ASSERT_EQ(f.space->put_GrossHeight(Variant(0.0)), S_OK);
  ComPtr<IZelSpace> copy;
  // Attach takes over the reference that clone returns without counting another.
  copy.Attach(quadrel::CSpace::clone(*qt::Impl(f.space.get()), f.impl()));
  ASSERT_TRUE(copy);
  auto* c = qt::Impl(copy.get());
  auto* s = qt::Impl(f.space.get());
  // The copy gets an id of its own.
  EXPECT_NE(c->get_GlobalId().get(), s->get_GlobalId().get());
  EXPECT_EQ(c->get_Name().get(), "Raum <1>");
  EXPECT_EQ(c->get_Description().get(), "D");
  // The original has "E" here; the external id is not carried over, while name and description
  // are.
  EXPECT_EQ(c->get_ExternalId().get(), "");
  EXPECT_EQ(c->m_GrossHeight.get(), 2.5);
  EXPECT_EQ(c->m_ClearHeight.get(), 2.4);
  EXPECT_EQ(c->m_Reference.get(), "R & 7");
  // The owner is the building passed to clone.
  EXPECT_EQ(c->get_Owner(), f.impl());
  EXPECT_EQ(c->attributes()->size(), 1u);
  EXPECT_NE(c->get_Placement(), nullptr);
  // A placement of its own, so moving the copy leaves the original where it is.
  EXPECT_NE(c->get_Placement(), s->get_Placement());
  EXPECT_NE(c->get_NetPlacement(), nullptr);
  Variant kind;
  ASSERT_EQ(copy->IsGeometricRepresentation(Bstr("SimpleSolid").get(), &kind), S_OK);
  EXPECT_EQ(kind.boolVal, VARIANT_TRUE);
  ASSERT_EQ(copy->IsNetGeometricRepresentation(Bstr("BoundingBox").get(), &kind), S_OK);
  EXPECT_EQ(kind.boolVal, VARIANT_TRUE);
  EXPECT_EQ(c->occupancyNumbers()->size(), 1u);
  EXPECT_EQ(c->domesticwaterCriteria()->m_ExternalDemand.get(), 40.0);
  // Same value but a separate object: changing the demand of one space must not change the other.
  EXPECT_NE(c->domesticwaterCriteria(), s->domesticwaterCriteria());
  EXPECT_EQ(c->domesticwaterCriteria()->get_Owner(), f.impl());
  EXPECT_EQ(c->lightCriteria()->m_EN.get(), 500.0);
  // The original has eight relationships and one region at this point; the copy starts with none
  // of either.
  EXPECT_EQ(qt::Count(copy.get()), 0);
  EXPECT_TRUE(c->regions()->empty());
  EXPECT_EQ(c->get_Storey(), nullptr);
  EXPECT_EQ(c->get_BuildingPart(), nullptr);
}

TEST(QuadrelSpace, NetRepresentationAndPlacementAreTheProductsTwins) {
  ComPtr<IZelSpace> space = qt::NewSpace();
  // Holds the same six methods for either pair, so one loop body can test both.
  struct Pair {
    HRESULT (IZelSpace::*make)(BSTR, IUnknown**);
    HRESULT (IZelSpace::*is)(BSTR, VARIANT*);
    HRESULT (IZelSpace::*get)(IUnknown**);
    HRESULT (IZelSpace::*drop)(VARIANT*);
    HRESULT (IZelSpace::*newPlacement)(IZelPlacement**);
    HRESULT (IZelSpace::*placement)(IZelPlacement**);
  };
  const Pair gross{&IZelSpace::NewGeometricRepresentation, &IZelSpace::IsGeometricRepresentation,
                   &IZelSpace::get_GeometricRepresentation, &IZelSpace::DeleteGeometricRepresentation,
                   &IZelSpace::NewPlacement, &IZelSpace::get_Placement};
  const Pair net{&IZelSpace::NewNetGeometricRepresentation, &IZelSpace::IsNetGeometricRepresentation,
                 &IZelSpace::get_NetGeometricRepresentation, &IZelSpace::DeleteNetGeometricRepresentation,
                 &IZelSpace::NewNetPlacement, &IZelSpace::get_NetPlacement};
  IZelSpace* s = space.get();
  auto is = [&](const Pair& p, const char* kind) {
    Variant v;
    EXPECT_EQ((s->*p.is)(Bstr(kind).get(), &v), S_OK);
    return v.boolVal == VARIANT_TRUE;
  };
  ComPtr<IUnknown> item, got;
  // A gross polyline is in place before the net methods are used, so a net call that touched the
  // gross side would be noticed.
  ASSERT_EQ((s->*gross.make)(Bstr("Polyline").get(), &item), S_OK);
  for (const Pair* p : {&net, &gross}) {
    const bool isNet = p == &net;
    // The other pair's item stays what it is.
    EXPECT_EQ(is(gross, "Polyline"), true);
    // An unknown kind is no error: the call succeeds and hands out null in place of the item from
    // before.
    EXPECT_EQ((s->*p->make)(Bstr("Unknown").get(), &item), S_OK);
    EXPECT_EQ(item.get(), nullptr);
    // A missing out pointer, in contrast, is refused.
    EXPECT_EQ((s->*p->make)(Bstr("CartesianPoint").get(), nullptr), E_INVALIDARG);
    ASSERT_EQ((s->*p->make)(Bstr("ExtrudedAreaSolid").get(), &item), S_OK);
    ASSERT_EQ((s->*p->get)(&got), S_OK);
    // The getter hands out the very object that was made, not a copy.
    EXPECT_EQ(got.get(), item.get());
    EXPECT_TRUE(is(*p, "ExtrudedAreaSolid"));
    // The kind is compared with regard to upper and lower case.
    EXPECT_FALSE(is(*p, "extrudedareasolid"));
    // The other pair must not have it: in the first pass gross is still a polyline, in the second
    // the net item has already been dropped.
    EXPECT_EQ(is(isNet ? gross : net, "ExtrudedAreaSolid"), false);
    Variant dropped;
    ASSERT_EQ((s->*p->drop)(&dropped), S_OK);
    EXPECT_EQ(dropped.boolVal, VARIANT_TRUE);
    // After the drop the getter still succeeds and answers null.
    ASSERT_EQ((s->*p->get)(&got), S_OK);
    EXPECT_EQ(got.get(), nullptr);
    ComPtr<IZelPlacement> placement, handed;
    ASSERT_EQ((s->*p->placement)(&handed), S_OK);
    // In the second pass this also shows that the net placement made in the first did not end up
    // on the gross side.
    EXPECT_EQ(handed.get(), nullptr);
    ASSERT_EQ((s->*p->newPlacement)(&placement), S_OK);
    ASSERT_EQ((s->*p->placement)(&handed), S_OK);
    EXPECT_EQ(handed.get(), placement.get());
    // Each pass expects a gross polyline at its start, whatever the pass before it did to the
    // gross item.
    ASSERT_EQ((s->*gross.make)(Bstr("Polyline").get(), &item), S_OK);
  }
  ComPtr<IZelPlacement> a, b;
  ASSERT_EQ(s->get_Placement(&a), S_OK);
  ASSERT_EQ(s->get_NetPlacement(&b), S_OK);
  // Both placements exist by now, and they are two objects.
  EXPECT_NE(a.get(), b.get());
}

}  // namespace
