// The project's attribute synchronisation and lookups reaching into the
// building: storeys, and what the building holds.
#include <gtest/gtest.h>

#include "SpaceSupport.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

std::string AttributeValue(IZelBuildingStorey* storey, const char* name) {
  ComPtr<IZelParameterCollection> attributes;
  EXPECT_EQ(storey->get_AdditionalAttributes(&attributes), S_OK);
  ComPtr<IZelParameter> found;
  EXPECT_EQ(attributes->GetFirst(Bstr(name).get(), &found), S_OK);
  if (!found) return "<none>";
  BSTR value = nullptr;
  EXPECT_EQ(found->get_Value(&value), S_OK);
  return qt::TakeText(value);
}

// Storeys made before their kind's configuration get it on a sync, in
// every building, and lose it once the configuration is gone.
TEST(QuadrelBuildingSync, StoreysOfEveryBuildingFollowTheConfigurations) {
  ComPtr<IZelProject> project = qt::NewProject();
  std::vector<ComPtr<IZelBuildingStorey>> storeys;
  for (const char* name : {"A", "B"}) {
    ComPtr<IZelBuilding> building;
    ASSERT_EQ(project->NewBuilding(Bstr(name).get(), &building), S_OK);
    for (LONG level : {0, 1}) {
      ComPtr<IZelBuildingStorey> storey;
      ASSERT_EQ(building->NewBuildingStorey(Bstr("S").get(), Variant(level), &storey), S_OK);
      storeys.push_back(storey);
    }
  }
  ComPtr<IZelParameter> config;
  ASSERT_EQ(project->NewAdditionalAttributeConfig(Bstr("ZelBuildingStorey").get(), Bstr("Nutzung").get(), &config),
            S_OK);
  ASSERT_EQ(config->put_Value(Bstr("Wohnen").get()), S_OK);
  for (auto& storey : storeys) EXPECT_EQ(AttributeValue(storey.get(), "Nutzung"), "<none>");

  Variant ok;
  ASSERT_EQ(project->SyncAdditionalAttributeConfigs(Bstr("ZelBuildingStorey").get(), &ok), S_OK);
  EXPECT_EQ(ok.boolVal, VARIANT_TRUE);
  for (auto& storey : storeys) EXPECT_EQ(AttributeValue(storey.get(), "Nutzung"), "Wohnen");

  Variant deleted;
  ASSERT_EQ(project->DeleteAdditionalAttributeConfig(config.get(), &deleted), S_OK);
  ASSERT_EQ(project->SyncAdditionalAttributeConfigs(Bstr("ZelBuildingStorey").get(), &ok), S_OK);
  EXPECT_EQ(ok.boolVal, VARIANT_TRUE);
  for (auto& storey : storeys) EXPECT_EQ(AttributeValue(storey.get(), "Nutzung"), "<none>");
}

// The project's lookups reach every building's storeys, spaces and their
// regions, by GlobalId and by ExternalId; a storey and a space that share
// an id (after a bad import) answer the storey, which is searched first.
TEST(QuadrelBuildingLookup, EveryBuildingsStoreysSpacesAndRegions) {
  ComPtr<IZelProject> project = qt::NewProject();
  struct Made {
    std::string external;
    ComPtr<IUnknown> object;
  };
  std::vector<Made> made;
  auto keep = [&](auto* object, const std::string& external) {
    ASSERT_EQ(object->put_ExternalId(Bstr(external).get()), S_OK);
    ComPtr<IUnknown> u;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u)), S_OK);
    made.push_back({external, u});
  };
  ComPtr<IZelBuildingStorey> lastStorey;
  ComPtr<IZelSpace> lastSpace;
  for (const char* name : {"A", "B"}) {
    ComPtr<IZelBuilding> building;
    ASSERT_EQ(project->NewBuilding(Bstr(name).get(), &building), S_OK);
    keep(building.get(), std::string("b-") + name);
    ComPtr<IZelBuildingStorey> storey;
    ASSERT_EQ(building->NewBuildingStorey(Bstr("S").get(), Variant(LONG(0)), &storey), S_OK);
    keep(storey.get(), std::string("st-") + name);
    ComPtr<IZelSpace> space;
    ASSERT_EQ(building->NewSpace(Bstr("R").get(), storey.get(), &space), S_OK);
    keep(space.get(), std::string("sp-") + name);
    ComPtr<IZelRegion> region;
    ASSERT_EQ(space->NewRegion(Bstr("Z").get(), nullptr, &region), S_OK);
    keep(region.get(), std::string("re-") + name);
    lastStorey = storey;
    lastSpace = space;
  }
  for (const Made& m : made) {
    SCOPED_TRACE(m.external);
    // Every one of them has its GlobalId at dispid 1.
    ComPtr<IUnknown> byId, byExternal;
    ComPtr<IDispatch> d;
    ASSERT_EQ(m.object->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&d)), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Variant global;
    ASSERT_EQ(d->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &global, nullptr, nullptr), S_OK);
    ASSERT_EQ(global.vt, VT_BSTR);
    ASSERT_EQ(project->GetWithGlobalId(global.bstrVal, Variant(), &byId), S_OK);
    EXPECT_EQ(byId.get(), m.object.get());
    ASSERT_EQ(project->GetWithExternalId(Bstr(m.external).get(), Variant(), &byExternal), S_OK);
    EXPECT_EQ(byExternal.get(), m.object.get());
  }
  // The last space takes the last storey's id: the storey answers.
  auto* space = static_cast<quadrel::CSpace*>(lastSpace.get());
  const std::string storeyId = static_cast<quadrel::CBuildingStorey*>(lastStorey.get())->get_GlobalId().get();
  space->set_GlobalId(storeyId);
  ComPtr<IUnknown> found, storey;
  ASSERT_EQ(project->GetWithGlobalId(Bstr(storeyId).get(), Variant(), &found), S_OK);
  ASSERT_EQ(lastStorey->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&storey)), S_OK);
  EXPECT_EQ(found.get(), storey.get());
}

}  // namespace
