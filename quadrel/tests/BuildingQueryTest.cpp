// The building's queries: the window share, regions, quantities by number,
// the configuration parameters and what a building without project knows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SpaceSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

// The share comes as a double from 0 to 1, not as a percentage. A wrong type is reported, but the
// test goes on.
double WindowPart(IZelBuilding* b) {
  Variant part;
  EXPECT_EQ(b->CalcWindowPart(&part), S_OK);
  EXPECT_EQ(part.vt, VT_R8);
  return part.dblVal;
}

// The share is window area / (window area + opaque area), over external elements. Elements are
// added step by step, and each check shows whether the last ones changed the sum.
TEST(QuadrelBuildingQuery, WindowPartCountsExternalOpaqueAndWindowAreas) {
  qt::SpaceFixture b;
  ComPtr<IZelSpace> a = b.Add("A");
  ComPtr<IZelSpace> c = b.Add("C");
  ComPtr<IZelBuildingCfg> cfg;
  ASSERT_EQ(b.building->get_BuildingCfg(&cfg), S_OK);
  ComPtr<IZelWallCfg> wall, ground;
  ASSERT_EQ(cfg->NewWallCfg(Bstr("AW1").get(), &wall), S_OK);
  ASSERT_EQ(cfg->NewWallCfg(Bstr("AE1").get(), &ground), S_OK);
  ComPtr<IZelWindowCfg> windowCfg;
  ASSERT_EQ(cfg->NewWindowCfg(Bstr("F1").get(), &windowCfg), S_OK);
  ComPtr<IZelDoorCfg> doorCfg;
  ASSERT_EQ(cfg->NewDoorCfg(Bstr("T1").get(), &doorCfg), S_OK);
  ComPtr<IZelRoofCfg> roofCfg;
  ASSERT_EQ(cfg->NewRoofCfg(Bstr("D1").get(), &roofCfg), S_OK);
  // No element exists yet, so both areas are 0; the answer is 0.0 and not the result of 0 / 0.
  EXPECT_EQ(WindowPart(b.building.get()), 0.0);

  ComPtr<IZelWall> w;
  ASSERT_EQ(b.building->NewExternalWall(Bstr("W").get(), Bstr("AW1").get(), a.get(), &w), S_OK);
  ASSERT_EQ(w->put_AreaQuantity(Variant(8.0)), S_OK);
  ComPtr<IZelWindow> f;
  ASSERT_EQ(b.building->NewExternalWindow(Bstr("F").get(), Bstr("F1").get(), a.get(), Variant(), &f), S_OK);
  ASSERT_EQ(f->put_AreaQuantity(Variant(2.0)), S_OK);
  // 2 / (2 + 8) = 0.2.
  EXPECT_DOUBLE_EQ(WindowPart(b.building.get()), 0.2);
  // Not counted: a wall adjacent to ground, an internal door and window, a
  // roof of area 0.
  ComPtr<IZelWall> g;
  // Made by the same factory as the first wall; the configuration AE1 instead of AW1 is what sets
  // it apart. If its 100 were counted, the share would fall to 2 / 110.
  ASSERT_EQ(b.building->NewExternalWall(Bstr("G").get(), Bstr("AE1").get(), a.get(), &g), S_OK);
  ASSERT_EQ(g->put_AreaQuantity(Variant(100.0)), S_OK);
  ComPtr<IZelDoor> d;
  ASSERT_EQ(b.building->NewInternalDoor(Bstr("D").get(), Bstr("T1").get(), a.get(), c.get(), Variant(), &d), S_OK);
  ASSERT_EQ(d->put_AreaQuantity(Variant(5.0)), S_OK);
  ComPtr<IZelWindow> inner;
  ASSERT_EQ(b.building->NewInternalWindow(Bstr("I").get(), Bstr("F1").get(), a.get(), c.get(), Variant(), &inner),
            S_OK);
  // If counted as a window, this area would raise the share, so the unchanged 0.2 below shows that
  // internal windows stay out.
  ASSERT_EQ(inner->put_AreaQuantity(Variant(5.0)), S_OK);
  ComPtr<IZelRoof> r;
  // The roof has no area yet. It gets its 4.0 further down, where it begins to count.
  ASSERT_EQ(b.building->NewRoof(Bstr("R").get(), Bstr("D1").get(), a.get(), &r), S_OK);
  EXPECT_DOUBLE_EQ(WindowPart(b.building.get()), 0.2);
  // An external door and a roof are opaque.
  ComPtr<IZelDoor> e;
  ASSERT_EQ(b.building->NewExternalDoor(Bstr("E").get(), Bstr("T1").get(), a.get(), Variant(), &e), S_OK);
  ASSERT_EQ(e->put_AreaQuantity(Variant(6.0)), S_OK);
  ASSERT_EQ(r->put_AreaQuantity(Variant(4.0)), S_OK);
  // Window 2, opaque 8 + 6 + 4 = 18, so 2 / 20 = 0.1. The ground wall and the internal elements
  // are still in the building and still left out.
  EXPECT_DOUBLE_EQ(WindowPart(b.building.get()), 0.1);
}

TEST(QuadrelBuildingQuery, RegionsAndUnknownQueries) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  qt::SpaceFixture b;
  ComPtr<IZelSpace> a = b.Add("A");
  Variant has;
  // The building has a space but no region yet. The two spellings, "region" here and "REGION"
  // below, show that case is ignored.
  ASSERT_EQ(b.building->get_HasElement(Bstr("region").get(), &has), S_OK);
  EXPECT_EQ(has.boolVal, VARIANT_FALSE);
  ComPtr<IZelRegion> region;
  // The region is made in the space, and the building finds it there.
  ASSERT_EQ(a->NewRegion(Bstr("R").get(), nullptr, &region), S_OK);
  ASSERT_EQ(b.building->get_HasElement(Bstr("REGION").get(), &has), S_OK);
  EXPECT_EQ(has.boolVal, VARIANT_TRUE);
  // Reading the lines also empties the capture, so the check below sees just what the next two
  // calls log.
  log.lines();
  // An unknown type is no error for the caller: the call succeeds, answers false and leaves a log
  // line.
  ASSERT_EQ(b.building->get_HasElement(Bstr("Wall").get(), &has), S_OK);
  EXPECT_EQ(has.boolVal, VARIANT_FALSE);
  // An unsupported number likewise gives 0.0 and a log line, so the value alone does not tell it
  // from a real zero.
  EXPECT_EQ(b.impl()->calcParam(5), 0.0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"4 CBuilding::get_HasElement - unknown type: Wall",
                                                   "4 CBuilding::calcParam - param not supported."}));
}

TEST(QuadrelBuildingQuery, ConfigurationParametersDeleteByFlag) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  qt::SpaceFixture b;
  // Fetches the list anew at each call, so it shows the parameters as they are after a deletion.
  auto names = [&] {
    ComPtr<IZelParameterCollection> list;
    EXPECT_EQ(b.building->get_ConfigParameters(&list), S_OK);
    std::vector<std::string> out;
    for (auto* p : static_cast<quadrel::CParameterCollection*>(list.get())->items()) out.push_back(p->get_Name().get());
    return out;
  };
  auto add = [&](const char* name, LONG flag) {
    ComPtr<IZelParameter> p;
    // A failed ASSERT in here leaves the lambda only; the test itself goes on.
    ASSERT_EQ(b.building->NewConfigParameter(Bstr(name).get(), &p), S_OK);
    ASSERT_EQ(p->put_Flag(Variant(flag)), S_OK);
  };
  add("one", 1);
  add("two", 2);
  add("three", 3);
  EXPECT_TRUE(b.marks->seen.empty());  // parameters mark nothing
  Variant deleted;
  // Flag 2 takes "three" along with "two": 3 & 2 is 2, while 1 & 2 is 0, so "one" stays. A test
  // for equality would have kept "three".
  ASSERT_EQ(b.building->DeleteAllConfigParameter(Variant(LONG{2}), &deleted), S_OK);
  EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
  EXPECT_EQ(names(), std::vector<std::string>{"one"});
  log.lines();
  // A text is refused with an exception rather than converted, and nothing is deleted.
  EXPECT_EQ(b.building->DeleteAllConfigParameter(Variant("x"), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuilding::DeleteAllConfigParameter - unknown flag type (expected I4) !");
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "3 CBuilding::DeleteAllConfigParameter - unknown flag type (expected I4) !"});
  add("four", 4);
  // Flag 0 deletes whatever is left, here "one" with flag 1 and "four" with flag 4.
  ASSERT_EQ(b.building->DeleteAllConfigParameter(Variant(LONG{0}), &deleted), S_OK);
  EXPECT_TRUE(names().empty());

  // A parameter of the other list is unknown here.
  ComPtr<IZelParameter> attribute;
  // The attribute belongs to the same building but to its other list, so being a valid parameter
  // is not enough to be deleted here.
  ASSERT_EQ(b.building->NewAdditionalAttribute(Bstr("a").get(), &attribute), S_OK);
  log.lines();
  EXPECT_EQ(b.building->DeleteConfigParameter(attribute.get(), &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuilding::DeleteConfigParameter - unknown pointer");
  // Null has a reason of its own, apart from the unknown pointer. In both cases the log text ends
  // with an exclamation mark that the error description lacks.
  EXPECT_EQ(b.building->DeleteConfigParameter(nullptr, &deleted), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CBuilding::DeleteConfigParameter - invalid pointer");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 CBuilding::DeleteConfigParameter - unknown pointer!",
                                                   "3 CBuilding::DeleteConfigParameter - invalid pointer!"}));
}

TEST(QuadrelBuildingQuery, WhatTheProjectKnowsOfTheBuilding) {
  // Without project: nothing managed, empty lists.
  ComPtr<IZelBuilding> alone;
  // Created directly and not through a project, so there is none to ask for the answers below.
  ASSERT_EQ(quadrel::CBuilding::CreateInstance(&alone), S_OK);
  Variant managed;
  ASSERT_EQ(alone->IsManaged(&managed), S_OK);
  EXPECT_EQ(managed.boolVal, VARIANT_FALSE);
  ComPtr<IZelAdministrationEntity> entity;
  // Success with a null entity: callers must check the pointer and not just the result. The two
  // collections below are real objects with count 0.
  ASSERT_EQ(alone->get_AdministrationEntity(&entity), S_OK);
  EXPECT_EQ(entity.get(), nullptr);
  ComPtr<IZelBuildingCollection> variants;
  ASSERT_EQ(alone->get_BuildingVariants(&variants), S_OK);
  Variant count;
  ASSERT_EQ(variants->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  ComPtr<IZelDatasourceinfoCollection> infos;
  ASSERT_EQ(alone->get_Datasourceinfos(&infos), S_OK);
  ASSERT_EQ(infos->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);

  // In a project: the variants are the buildings copied from this one, as
  // they are at the call.
  qt::SpaceFixture b;
  ComPtr<IZelBuilding> copy;
  ASSERT_EQ(b.project->NewBuilding(Bstr("V").get(), &copy), S_OK);
  Bstr id;
  ASSERT_EQ(b.building->get_GlobalId(&id), S_OK);
  // This list is taken before the copy is marked, and it stays at 0 afterwards; a caller that
  // wants the new state has to ask again, as below.
  ASSERT_EQ(b.building->get_BuildingVariants(&variants), S_OK);
  // What makes a building a variant is that its CopyOf holds the GlobalId of the other one; being
  // in the same project is not enough.
  ASSERT_EQ(copy->put_CopyOf(id.get()), S_OK);
  ASSERT_EQ(variants->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  ASSERT_EQ(b.building->get_BuildingVariants(&variants), S_OK);
  ASSERT_EQ(variants->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  ComPtr<IZelBuilding> first;
  ASSERT_EQ(variants->GetAt(Variant(LONG{0}), &first), S_OK);
  // The list hands out the building itself, not a duplicate.
  EXPECT_EQ(first.get(), copy.get());
}

}  // namespace
