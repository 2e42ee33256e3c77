// The building's envelope elements in its XML element: every kind with
// the windows and doors set into walls and roofs as element links, read
// back with one reference per space or host; unresolved links; the open
// flags that leave elements out; the neighbour space across an element.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CCoveringDoor.h"
#include "SpaceSupport.h"
#include "testsupport/Environment.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using Strings = std::vector<std::string>;

using qt::IsTrue;

using qt::RefsOf;

// A building with two storeys (ExternalIds "st-0" with spaces A and B,
// "st-1" with C) and an element of every kind: an external wall AW with
// window F, an adjacent wall IW (A|B) with internal door T, a roof D over C
// with window DF, an internal slab floor A|C, a covering A|B, an external
// thermal bridge in A and an internal wall made without space.
struct Haus {
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  std::map<std::string, std::string> ids;  // element name → GlobalId

  Haus() {
    EXPECT_EQ(project->NewBuilding(Bstr("Haus").get(), &building), S_OK);
    ComPtr<IZelBuildingCfg> cfg;
    EXPECT_EQ(building->get_BuildingCfg(&cfg), S_OK);
    ComPtr<IZelWallCfg> wall;
    ComPtr<IZelWindowCfg> window;
    ComPtr<IZelDoorCfg> door;
    ComPtr<IZelRoofCfg> roof;
    ComPtr<IZelSlabFloorCfg> slab;
    ComPtr<IZelCoveringCfg> covering;
    ComPtr<IZelThermalBridgeCfg> bridge;
    EXPECT_EQ(cfg->NewWallCfg(Bstr("AW1").get(), &wall), S_OK);
    EXPECT_EQ(cfg->NewWindowCfg(Bstr("F1").get(), &window), S_OK);
    EXPECT_EQ(cfg->NewDoorCfg(Bstr("T1").get(), &door), S_OK);
    EXPECT_EQ(cfg->NewRoofCfg(Bstr("D1").get(), &roof), S_OK);
    EXPECT_EQ(cfg->NewSlabFloorCfg(Bstr("B1").get(), &slab), S_OK);
    EXPECT_EQ(cfg->NewCoveringCfg(Bstr("C1").get(), &covering), S_OK);
    EXPECT_EQ(cfg->NewThermalBridgeCfg(Bstr("W1").get(), &bridge), S_OK);

    ComPtr<IZelBuildingStorey> ground, upper;
    EXPECT_EQ(building->NewBuildingStorey(Bstr("EG").get(), Variant(LONG(0)), &ground), S_OK);
    EXPECT_EQ(building->NewBuildingStorey(Bstr("OG").get(), Variant(LONG(1)), &upper), S_OK);
    EXPECT_EQ(ground->put_ExternalId(Bstr("st-0").get()), S_OK);
    EXPECT_EQ(upper->put_ExternalId(Bstr("st-1").get()), S_OK);
    ComPtr<IZelSpace> a, b, c;
    EXPECT_EQ(building->NewSpace(Bstr("A").get(), ground.get(), &a), S_OK);
    EXPECT_EQ(building->NewSpace(Bstr("B").get(), ground.get(), &b), S_OK);
    EXPECT_EQ(building->NewSpace(Bstr("C").get(), upper.get(), &c), S_OK);

    ComPtr<IZelWall> aw, iw, lose;
    ComPtr<IZelWindow> f, df;
    ComPtr<IZelDoor> t;
    ComPtr<IZelRoof> d;
    ComPtr<IZelSlabFloor> s;
    ComPtr<IZelCovering> k;
    ComPtr<IZelThermalBridge> w;
    EXPECT_EQ(building->NewExternalWall(Bstr("AW").get(), Bstr("AW1").get(), a.get(), &aw), S_OK);
    EXPECT_EQ(building->NewExternalWindow(Bstr("F").get(), Bstr("F1").get(), a.get(), Variant(aw.get()), &f), S_OK);
    EXPECT_EQ(building->NewAdjacentWall(Bstr("IW").get(), Bstr("AW1").get(), a.get(), b.get(), &iw), S_OK);
    EXPECT_EQ(building->NewInternalDoor(Bstr("T").get(), Bstr("T1").get(), a.get(), b.get(), Variant(iw.get()), &t),
              S_OK);
    EXPECT_EQ(building->NewRoof(Bstr("D").get(), Bstr("D1").get(), c.get(), &d), S_OK);
    EXPECT_EQ(building->NewExternalWindow(Bstr("DF").get(), Bstr("F1").get(), c.get(), Variant(d.get()), &df), S_OK);
    EXPECT_EQ(building->NewInternalSlabFloor(Bstr("S").get(), Bstr("B1").get(), a.get(), c.get(), &s), S_OK);
    EXPECT_EQ(building->NewCovering(Bstr("K").get(), Bstr("C1").get(), a.get(), b.get(), &k), S_OK);
    EXPECT_EQ(building->NewExternalThermalBridge(Bstr("WB").get(), Bstr("W1").get(), a.get(), &w), S_OK);
    EXPECT_EQ(building->NewInternalWall(Bstr("lose").get(), Bstr("AW1").get(), nullptr, &lose), S_OK);
    for (quadrel::CRootImpl* e : static_cast<quadrel::CBuilding*>(building.get())->buildingElements().items())
      ids[e->get_Name().get()] = e->get_GlobalId().get();
  }

  std::string Saved() {
    BSTR text = nullptr;
    EXPECT_EQ(project->SaveToString(&text), S_OK);
    return qt::TakeText(text);
  }
};

quadrel::CBuilding* FirstBuilding(IZelProject* project) {
  ComPtr<IZelBuildingCollection> buildings;
  EXPECT_EQ(project->get_Buildings(&buildings), S_OK);
  ComPtr<IZelBuilding> first;
  EXPECT_EQ(buildings->GetAt(Variant(LONG(0)), &first), S_OK);
  return static_cast<quadrel::CBuilding*>(first.get());
}

// Element name → the references held on it now.
std::map<std::string, ULONG> References(quadrel::CBuilding* building) {
  std::map<std::string, ULONG> out;
  for (quadrel::CRootImpl* e : building->buildingElements().items())
    out[e->get_Name().get()] = RefsOf(dynamic_cast<quadrel::CElementImpl*>(e)->unknown());
  return out;
}

using qt::Occurrences;

TEST(QuadrelBuildingElementXml, EveryKindAndItsLinksRoundTrip) {
  Haus h;
  const std::map<std::string, ULONG> made = References(static_cast<quadrel::CBuilding*>(h.building.get()));
  const std::string saved = h.Saved();
  for (const char* tag : {"WALL", "SLABFLOOR", "WINDOW", "DOOR", "ROOF", "COVERING", "THERMALBRIDGE"})
    EXPECT_NE(saved.find(std::string("\t\t<") + tag + " ID=\""), std::string::npos) << tag;
  // The adjacent wall is listed once and named by both its spaces.
  EXPECT_EQ(Occurrences(saved, "<WALL ID=\"" + h.ids["IW"] + "\""), 1u);
  EXPECT_EQ(Occurrences(saved, "<WALL REFERENCE=\"" + h.ids["IW"] + "\""), 2u);
  for (auto [from, to] : {std::pair{"F", "AW"}, std::pair{"T", "IW"}, std::pair{"DF", "D"}})
    EXPECT_NE(saved.find("\t\t<ELEMENTLINK FROM=\"" + h.ids[from] + "\" TO=\"" + h.ids[to] + "\"></ELEMENTLINK>\n"),
              std::string::npos)
        << from;
  // Elements, then their links, then the storeys.
  EXPECT_LT(saved.rfind("<THERMALBRIDGE ID="), saved.find("<ELEMENTLINK"));
  EXPECT_LT(saved.rfind("<ELEMENTLINK"), saved.find("<BUILDINGSTOREY"));

  ComPtr<IZelProject> again = qt::NewProject();
  Variant ok;
  ASSERT_EQ(again->OpenFromString(Bstr(saved).get(), &ok), S_OK);
  ASSERT_TRUE(IsTrue(ok));
  BSTR text = nullptr;
  ASSERT_EQ(again->SaveToString(&text), S_OK);
  EXPECT_EQ(qt::TakeText(text), saved);

  quadrel::CBuilding* read = FirstBuilding(again.get());
  // One reference per space or host, as the factories gave; the wall
  // without space is the building's.
  EXPECT_EQ(References(read), made);
  EXPECT_EQ(made.at("IW"), 2u);
  EXPECT_EQ(made.at("T"), 3u);
  EXPECT_EQ(made.at("lose"), 1u);
  EXPECT_EQ(read->findReadElement(h.ids["AW"]), nullptr);  // the index served the read only
  for (quadrel::CRootImpl* e : read->buildingElements().items()) {
    auto* record = dynamic_cast<quadrel::CEnvelopeRecord*>(e);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->get_BuildingCfg(), read->buildingCfg()) << e->get_Name().get();
    if (e->get_Name().get() == "F") {
      EXPECT_EQ(record->get_RelatedElement()->get_GlobalId().get(), h.ids["AW"]);
    }
  }
}

// Links from an unknown id or to a window are logged and ignored; the
// rest is read as before.
TEST(QuadrelBuildingElementXml, UnresolvedLinksAreLoggedAndIgnored) {
  Haus h;
  const std::string saved = h.Saved();
  std::string edited = saved;
  const std::string bad = "\t\t<ELEMENTLINK FROM=\"fehlt\" TO=\"" + h.ids["AW"] + "\"></ELEMENTLINK>\n" +
                          "\t\t<ELEMENTLINK FROM=\"" + h.ids["F"] + "\" TO=\"" + h.ids["DF"] + "\"></ELEMENTLINK>\n";
  edited.insert(edited.find("\t\t<BUILDINGSTOREY"), bad);
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  ComPtr<IZelProject> again = qt::NewProject();
  Variant ok;
  ASSERT_EQ(again->OpenFromString(Bstr(edited).get(), &ok), S_OK);
  ASSERT_TRUE(IsTrue(ok));
  EXPECT_EQ(log.lines(), (Strings{"3 CBuilding::startElement - ELEMENTLINK not resolved",
                                  "3 CBuilding::startElement - ELEMENTLINK to an element that is neither wall nor roof"}));
  BSTR text = nullptr;
  ASSERT_EQ(again->SaveToString(&text), S_OK);
  EXPECT_EQ(qt::TakeText(text), saved);
}

// Flag 2 reads no element and no link; flag 4 keeps the walls, windows
// and doors that bound a space of the storey read.
TEST(QuadrelBuildingElementXml, OpenFlagsLeaveElementsOut) {
  Haus h;
  const std::string path = testsupport::MakeTestDir("building_element_flags") + "/haus.vep";
  Variant saved;
  ASSERT_EQ(h.project->Save(Bstr(path).get(), &saved), S_OK);
  ASSERT_TRUE(IsTrue(saved));
  struct Row {
    LONG flags;
    Strings kept;  // element names in list order
  };
  for (const Row& row : {Row{2, {}}, Row{4, {"AW", "F", "IW", "T"}}}) {
    SCOPED_TRACE(row.flags);
    ComPtr<IZelProject> p = qt::NewProject();
    Variant ok;
    ASSERT_EQ(p->OpenEx(Bstr(path).get(), Variant(row.flags), row.flags == 4 ? Variant("st-0") : com::Missing(), &ok),
              S_OK);
    ASSERT_TRUE(IsTrue(ok));
    quadrel::CBuilding* read = FirstBuilding(p.get());
    Strings names;
    for (quadrel::CRootImpl* e : read->buildingElements().items()) names.push_back(e->get_Name().get());
    EXPECT_EQ(names, row.kept);
    for (quadrel::CSpaceImpl* s : read->spaces()->items())
      if (row.flags == 2) {
        EXPECT_TRUE(dynamic_cast<quadrel::CSpace*>(s)->relationships()->items().empty());
      }
    BSTR text = nullptr;
    ASSERT_EQ(p->SaveToString(&text), S_OK);
    const std::string written = qt::TakeText(text);
    EXPECT_EQ(written.find("<ELEMENTLINK") != std::string::npos, row.flags == 4);
    EXPECT_EQ(written.find("<ROOF ID="), std::string::npos);
  }
}

// The space across a two-space element; roofs are no element for it.
TEST(QuadrelBuildingNeighbour, TheSpaceAcrossAnElement) {
  Haus h;
  auto* building = static_cast<quadrel::CBuilding*>(h.building.get());
  auto element = [&](const char* name) -> IUnknown* {
    for (quadrel::CRootImpl* e : building->buildingElements().items())
      if (e->get_Name().get() == name) return dynamic_cast<quadrel::CElementImpl*>(e)->unknown();
    return nullptr;
  };
  auto space = [&](const char* name) -> IZelSpace* {
    for (quadrel::CSpaceImpl* s : building->spaces()->items())
      if (s->get_Name().get() == name) return static_cast<quadrel::CSpace*>(s);
    return nullptr;
  };
  auto spaceId = [&](const char* name) { return qt::Impl(space(name))->get_GlobalId().get(); };
  struct Row {
    const char* element;
    const char* space;
    const char* answer;  // null: refused with reason
    std::string reason;
  };
  const Row rows[] = {
      {"IW", "A", "B", ""},
      {"IW", "B", "A", ""},
      {"S", "C", "A", ""},
      {"T", "B", "A", ""},
      {"IW", "C", nullptr, "no neighbour found for element " + h.ids["IW"] + " in space " + spaceId("C")},
      {"AW", "A", nullptr, "no neighbour found for element " + h.ids["AW"] + " in space " + spaceId("A")},
      {"D", "C", nullptr, "not a valid element"},
  };
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.element) + " " + row.space);
    ComPtr<IZelSpace> found;
    const HRESULT h2 = h.building->FindNeighbourSpace(element(row.element), space(row.space), &found);
    if (row.answer != nullptr) {
      ASSERT_EQ(h2, S_OK);
      EXPECT_EQ(found.get(), space(row.answer));
      EXPECT_TRUE(log.lines().empty());
    } else {
      EXPECT_EQ(h2, DISP_E_EXCEPTION);
      EXPECT_EQ(found.get(), nullptr);
      EXPECT_EQ(qt::TakeErrorDescription(), "CBuilding::FindNeighbourSpace - " + row.reason);
      EXPECT_EQ(log.lines(), Strings{"3 CBuilding::FindNeighbourSpace - " + row.reason});
    }
  }
  ComPtr<IZelSpace> none;
  EXPECT_EQ(h.building->FindNeighbourSpace(nullptr, space("A"), &none), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuilding::FindNeighbourSpace - invalid pointer");
  EXPECT_EQ(log.lines(), Strings{"3 CBuilding::FindNeighbourSpace - invalid pointer!"});
}

}  // namespace
