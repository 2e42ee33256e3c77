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

}  // namespace
