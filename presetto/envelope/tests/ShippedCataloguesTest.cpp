// The shipped wall catalogues of every country open as the program opens
// them, without a warning, and hold plausible values.
#include <gtest/gtest.h>

#include "EnvelopeTestSupport.h"

using namespace envtest;
using presetto::CWallMaterialCollection;
using presetto::CWallStructureCollection;

namespace {

std::string Shipped(const std::string& country, const std::string& part) {
  return testsupport::SourceDir() + "/data/system/config/" + country + "/" + part + ".cfg";
}

class ShippedCatalogues : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedCatalogues, MaterialsOpenAndArePlausible) {
  LogCapture log;
  Made<CWallMaterialCollection> m;
  auto itf = m.as<IZelWallMaterialCollection>();
  Variant opened;
  ASSERT_EQ(m->OpenEx(Shipped(GetParam(), "WallMaterials"), Variant(), Variant(), &opened), S_OK);
  ASSERT_TRUE(IsTrue(opened));
  Variant count;
  itf->get_Count(&count);
  EXPECT_GE(I4(count), 60);
  for (LONG i = 0; i < I4(count); ++i) {
    ComPtr<IZelWallMaterial> material;
    ASSERT_EQ(itf->GetAt(Variant(i), &material), S_OK);
    BSTR text = nullptr;
    material->get_Name(&text);
    const std::string name = Str(text);
    SCOPED_TRACE(name);
    Variant lambda, mue, mue2, ro, type, isDefault;
    material->get_Lambda(&lambda);
    material->get_Mue(&mue);
    material->get_Mue2(&mue2);
    material->get_Ro(&ro);
    material->get_DisplayType(&type);
    material->get_Default(&isDefault);
    EXPECT_GT(R8(lambda), 0.0);
    EXPECT_GE(R8(mue), 1.0);
    EXPECT_GE(R8(mue2), 1.0);
    EXPECT_GT(R8(ro), 0.0);
    EXPECT_GE(I4(type), 0);
    EXPECT_LE(I4(type), 13);
    EXPECT_TRUE(IsTrue(isDefault));
    material->get_Source(&text);
    EXPECT_FALSE(Str(text).empty());
    material->get_Type(&text);
    EXPECT_EQ(Str(text) == "Luftschichten", I4(type) == 6);
  }
  ASSERT_EQ(itf->CountDisplayType(Variant(static_cast<LONG>(6)), &count), S_OK);
  EXPECT_GE(I4(count), 1);
  EXPECT_EQ(log.lines("WARNING"), std::vector<std::string>{});
  EXPECT_EQ(log.lines("ERROR"), std::vector<std::string>{});
}

TEST_P(ShippedCatalogues, StructuresOpenAndAreRealComponents) {
  LogCapture log;
  Made<CWallStructureCollection> s;
  auto itf = s.as<IZelWallStructureCollection>();
  Variant opened;
  ASSERT_EQ(s->OpenEx(Shipped(GetParam(), "WallStructures"), Variant(), Variant(), &opened), S_OK);
  ASSERT_TRUE(IsTrue(opened));
  Variant count;
  itf->get_Count(&count);
  EXPECT_GE(I4(count), 15);
  EXPECT_GE(s->groups()->Count(), 3);
  EXPECT_GE(s->usages()->Count(), 3);
  for (LONG i = 0; i < I4(count); ++i) {
    ComPtr<IZelWallStructure> structure;
    ASSERT_EQ(itf->GetAt(Variant(i), &structure), S_OK);
    BSTR text = nullptr;
    structure->get_Name(&text);
    SCOPED_TRACE(Str(text));
    ComPtr<IZelWallStructureGroup> group;
    EXPECT_EQ(structure->get_WallStructureGroup(&group), S_OK);
    Variant u;
    ASSERT_EQ(structure->get_UValue(&u), S_OK);
    EXPECT_GE(R8(u), 0.1);
    EXPECT_LE(R8(u), 3.5);
  }
  // Every kind of element is there, and each kind has its usages.
  for (const char* kind : {"wall", "roof", "ceiling"}) {
    bool group = false;
    for (long i = 0; i < s->groups()->Count(); ++i)
      group = group || static_cast<presetto::CWallStructureGroup*>(s->groups()->ItemAt(i))->type() == kind;
    EXPECT_TRUE(group) << kind;
  }
  EXPECT_EQ(log.lines("WARNING"), std::vector<std::string>{});
  EXPECT_EQ(log.lines("ERROR"), std::vector<std::string>{});
}

// The program's start: the shipped part with its Default entries, then the
// user's part; writing the user's part leaves the shipped entries out.
TEST_P(ShippedCatalogues, UserPartHoldsOnlyTheUsersEntries) {
  const std::string dir = TestDir();
  Made<CWallStructureCollection> s;
  auto itf = s.as<IZelWallStructureCollection>();
  Variant flag;
  ASSERT_EQ(s->OpenEx(Shipped(GetParam(), "WallStructures"), Variant(), Variant(), &flag), S_OK);
  ComPtr<IZelWallStructure> first, copy;
  ASSERT_EQ(itf->GetAt(Variant(static_cast<LONG>(0)), &first), S_OK);
  ASSERT_EQ(first->Copy(Variant("Mein Aufbau"), &copy), S_OK);
  ASSERT_EQ(s->SaveEx(dir + "/WallStructures.cfg", "WALLSTRUCTURES", Flag(false), &flag), S_OK);
  ASSERT_TRUE(IsTrue(flag));
  const std::string user = ReadFile(dir + "/WallStructures.cfg");
  EXPECT_NE(user.find("<WALLSTRUCTURE NAME=\"Mein Aufbau\">"), std::string::npos);
  EXPECT_EQ(user.find("<WALLUSAGES>"), std::string::npos);
  EXPECT_EQ(user.find("<WALLSTRUCTUREGROUP NAME"), std::string::npos);  // all shipped

  // Read back over the shipped part: one more structure, nothing lost.
  Made<CWallStructureCollection> again;
  ASSERT_EQ(again->OpenEx(Shipped(GetParam(), "WallStructures"), Variant(), Variant(), &flag), S_OK);
  const long shipped = again->Count();
  ASSERT_EQ(again->OpenEx(dir + "/WallStructures.cfg", Flag(false), Flag(false), &flag), S_OK);
  ASSERT_TRUE(IsTrue(flag));
  EXPECT_EQ(again->Count(), shipped + 1);
}

INSTANTIATE_TEST_SUITE_P(Countries, ShippedCatalogues, ::testing::Values("D", "A"));

}  // namespace
