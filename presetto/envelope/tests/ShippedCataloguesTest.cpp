// The shipped wall catalogues of every country open as the program opens
// them, without a warning, and hold plausible values.
#include <gtest/gtest.h>

#include <cstdlib>

#include "EnvelopeTestSupport.h"
#include "corelet/EntryIdentity.h"
#include "framework/ConfigManager.h"

using namespace envtest;
using presetto::CWallMaterialCollection;
using presetto::CWallStructureCollection;

namespace {

// Shipped("D", "WallMaterials") gives the source folder followed by
// /data/system/config/D/WallMaterials.cfg.
std::string Shipped(const std::string& country, const std::string& part) {
  return testsupport::SourceDir() + "/data/system/config/" + country + "/" + part + ".cfg";
}

// The parameter is the name of a country's folder, so each TEST_P below runs once per country.
class ShippedCatalogues : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedCatalogues, MaterialsOpenAndArePlausible) {
  // Has to exist before the catalogue is opened, since it sets up the monitor and catches the
  // lines sent from then on.
  LogCapture log;
  Made<CWallMaterialCollection> m;
  auto itf = m.as<IZelWallMaterialCollection>();
  Variant opened;
  ASSERT_EQ(m->OpenEx(Shipped(GetParam(), "WallMaterials"), Variant(), Variant(), &opened), S_OK);
  ASSERT_TRUE(IsTrue(opened));
  Variant count;
  itf->get_Count(&count);
  // A lower bound, so that materials can be added without a change here.
  EXPECT_GE(I4(count), 60);
  for (LONG i = 0; i < I4(count); ++i) {
    ComPtr<IZelWallMaterial> material;
    ASSERT_EQ(itf->GetAt(Variant(i), &material), S_OK);
    // Str frees the string it is given, so text dangles after each use until the next getter
    // overwrites it. Read each string once.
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
    // A shipped entry without the Default flag would be taken for a user's entry and written into
    // the user's part.
    EXPECT_TRUE(IsTrue(isDefault));
    material->get_Source(&text);
    EXPECT_FALSE(Str(text).empty());
    material->get_Type(&text);
    // Checks both directions at once: an air layer must have display type 6, and display type 6
    // must be an air layer. A material of type 6 with another type text compares false with true
    // and fails.
    EXPECT_EQ(Str(text) == "Luftschichten", I4(type) == 6);
  }
  // Reuses count, which the loop above no longer needs.
  ASSERT_EQ(itf->CountDisplayType(Variant(static_cast<LONG>(6)), &count), S_OK);
  EXPECT_GE(I4(count), 1);
  // Comes last so that it covers the opening and all the reads. The first call collects the
  // waiting lines and keeps them, so the second call still finds the errors among them.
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
  // Groups and usages are counted through the class itself, without going through their
  // interfaces.
  EXPECT_GE(s->groups()->Count(), 3);
  EXPECT_GE(s->usages()->Count(), 3);
  for (LONG i = 0; i < I4(count); ++i) {
    ComPtr<IZelWallStructure> structure;
    ASSERT_EQ(itf->GetAt(Variant(i), &structure), S_OK);
    BSTR text = nullptr;
    structure->get_Name(&text);
    SCOPED_TRACE(Str(text));
    ComPtr<IZelWallStructureGroup> group;
    // Shows that the stored group name resolves: a name without a group in this catalogue gives
    // E_FAIL. The loop goes on, so one run reports every such structure.
    EXPECT_EQ(structure->get_WallStructureGroup(&group), S_OK);
    Variant u;
    ASSERT_EQ(structure->get_UValue(&u), S_OK);
    // The lower bound also catches a failed calculation, because get_UValue returns S_OK with 0 in
    // that case.
    EXPECT_GE(R8(u), 0.1);
    EXPECT_LE(R8(u), 3.5);
  }
  // Every kind of element is there, and each kind has its usages.
  for (const char* kind : {"wall", "roof", "ceiling"}) {
    bool group = false;
    // The comparison is exact, so the shipped types must be in lower case, although the U-value
    // calculation accepts other spellings of the case.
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
  // The copy is added to the same catalogue with its Default flag off, which makes it the one
  // structure the save below has to write.
  ASSERT_EQ(first->Copy(Variant("Mein Aufbau"), &copy), S_OK);
  // The false flag leaves out the Default entries.
  ASSERT_EQ(s->SaveEx(dir + "/WallStructures.cfg", "WALLSTRUCTURES", Flag(false), &flag), S_OK);
  ASSERT_TRUE(IsTrue(flag));
  const std::string user = ReadFile(dir + "/WallStructures.cfg");
  // The identity is worked out from the name here as well, so the test fails if the copy kept the
  // identity of the structure it came from.
  EXPECT_NE(user.find("<WALLSTRUCTURE NAME=\"Mein Aufbau\" ID=\"" + zel::EntryIdentityOf("Mein Aufbau") + "\">"),
            std::string::npos);
  // Usages have no place in a file written without the with-default flag.
  EXPECT_EQ(user.find("<WALLUSAGES>"), std::string::npos);
  // The search text includes NAME so that it matches a single group and not the enclosing
  // WALLSTRUCTUREGROUPS element, which is still written.
  EXPECT_EQ(user.find("<WALLSTRUCTUREGROUP NAME"), std::string::npos);  // all shipped

  // Read back over the shipped part: one more structure, nothing lost.
  Made<CWallStructureCollection> again;
  ASSERT_EQ(again->OpenEx(Shipped(GetParam(), "WallStructures"), Variant(), Variant(), &flag), S_OK);
  // Taken between the two openings, as the number the user's part is measured against.
  const long shipped = again->Count();
  ASSERT_EQ(again->OpenEx(dir + "/WallStructures.cfg", Flag(false), Flag(false), &flag), S_OK);
  ASSERT_TRUE(IsTrue(flag));
  // Holds only if the second opening keeps the shipped structures and adds the copy under its own
  // name.
  EXPECT_EQ(again->Count(), shipped + 1);
}

// ------------------------------------------------------------ windows, doors, soil, sun
// A value cited in a text after its marker ("≤ 1.3 W/(m²K)", "ρc = 2.0"),
// or -1 when the text has none.
double CitedValue(const std::string& text, const std::string& marker) {
  // The first occurrence of the marker counts.
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return -1.0;
  // strtod stops at the first character that cannot belong to the number, so "≤ 1.3 W/(m²K)" with
  // the marker "≤ " gives 1.3. A marker without a number after it gives 0, not -1.
  return std::strtod(text.c_str() + at + marker.size(), nullptr);
}

// A text names the publication of the values, or says they are unchecked.
bool NamesSource(const std::string& text) {
  // The word for source is required in both cases, also next to the remark that the values are
  // unchecked.
  if (text.find("Quelle") == std::string::npos) return false;
  for (const char* publication : {"GEG", "OIB", "EN ISO", "EN 673", "DIN", "nicht gegen Tabelle geprüft"})
    if (text.find(publication) != std::string::npos) return true;
  return false;
}

// Serves window and door types alike, as both interfaces have these getters. The checks are
// non-fatal, so one bad entry does not hide the next.
template <class IType>
void ExpectType(IType* type, double uMin, double uMax) {
  BSTR text = nullptr;
  type->get_Name(&text);
  SCOPED_TRACE(Str(text));
  Variant v;
  type->get_Default(&v);
  EXPECT_TRUE(IsTrue(v));
  type->get_k_Value(&v);
  EXPECT_GE(R8(v), uMin);
  EXPECT_LE(R8(v), uMax);
  type->get_Description(&text);
  EXPECT_TRUE(NamesSource(Str(text)));
}

// Returns the number of usages so that the caller can set its own minimum. Fatal assertions are
// ruled out here, because GoogleTest allows them only in functions returning void.
template <class IUsages, class IUsage>
long ExpectUsages(IUsages* usages) {
  Variant count;
  usages->get_Count(&count);
  for (LONG i = 0; i < I4(count); ++i) {
    ComPtr<IUsage> usage;
    EXPECT_EQ(usages->GetAt(Variant(i), &usage), S_OK);
    BSTR text = nullptr;
    usage->get_Text(&text);
    const std::string cited = Str(text);
    SCOPED_TRACE(cited);
    Variant kmax;
    usage->get_Kmax(&kmax);
    EXPECT_TRUE(cited.find("GEG") != std::string::npos || cited.find("OIB") != std::string::npos);
    // Compared exactly: a limit of 1.3 and the text "≤ 1.3" must give the same double. A text
    // without the marker yields -1 and so fails against a real limit.
    EXPECT_EQ(R8(kmax), CitedValue(cited, "≤ "));
  }
  return I4(count);
}

TEST_P(ShippedCatalogues, WindowDoorSoilAndSunOpenThroughTheRootAndArePlausible) {
  LogCapture log;
  Made<presetto::CConfigManager> root;
  auto itf = root.as<IZelConfigManager>();
  const std::string base = testsupport::SourceDir() + "/data/system/config/" + GetParam();
  // All five parts are opened into the one root object, and the catalogues checked below are
  // fetched from it.
  for (const char* part : {"WindowTypes", "WindowStates", "DoorTypes", "SoilMaterials", "Sunprotections"}) {
    Variant opened;
    ASSERT_EQ(itf->OpenEx(Bstr(base), Bstr(part), Variant(), Flag(true), &opened), S_OK) << part;
    EXPECT_TRUE(IsTrue(opened)) << part;
  }

  ComPtr<IZelWindowTypeCollection> windows;
  ASSERT_EQ(itf->get_WindowTypes(&windows), S_OK);
  Variant count;
  windows->get_Count(&count);
  EXPECT_GE(I4(count), 10);
  for (LONG i = 0; i < I4(count); ++i) {
    ComPtr<IZelWindowType> window;
    ASSERT_EQ(windows->GetAt(Variant(i), &window), S_OK);
    ExpectType(window.get(), 0.5, 6.0);
    Variant v;
    // Both getters have the same signature, so their member pointers can share one list and one
    // check.
    for (auto get : {&IZelWindowType::get_GlazingTranslucence, &IZelWindowType::get_BeamRadiationTransmittanceD65}) {
      (window.get()->*get)(&v);
      EXPECT_GT(R8(v), 0.0);
      EXPECT_LE(R8(v), 1.0);
    }
    window->get_GlazingFraction(&v);
    EXPECT_GE(R8(v), 0.5);
    EXPECT_LE(R8(v), 0.95);
  }
  ComPtr<IZelWindowUsageCollection> windowUsages;
  ASSERT_EQ(windows->get_WindowUsages(&windowUsages), S_OK);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_GE((ExpectUsages<IZelWindowUsageCollection, IZelWindowUsage>(windowUsages.get())), 3);

  ComPtr<IZelDoorTypeCollection> doors;
  ASSERT_EQ(itf->get_DoorTypes(&doors), S_OK);
  doors->get_Count(&count);
  EXPECT_GE(I4(count), 6);
  for (LONG i = 0; i < I4(count); ++i) {
    ComPtr<IZelDoorType> door;
    ASSERT_EQ(doors->GetAt(Variant(i), &door), S_OK);
    ExpectType(door.get(), 0.5, 6.0);
  }
  ComPtr<IZelDoorUsageCollection> doorUsages;
  ASSERT_EQ(doors->get_DoorUsages(&doorUsages), S_OK);
  EXPECT_GE((ExpectUsages<IZelDoorUsageCollection, IZelDoorUsage>(doorUsages.get())), 1);

  ComPtr<IZelWindowStateCollection> states;
  ASSERT_EQ(itf->get_WindowStates(&states), S_OK);
  states->get_Count(&count);
  EXPECT_GE(I4(count), 4);
  for (LONG i = 0; i < I4(count); ++i) {
    ComPtr<IZelWindowState> state;
    ASSERT_EQ(states->GetAt(Variant(i), &state), S_OK);
    Variant glasses;
    state->get_Glasses(&glasses);
    EXPECT_GE(I4(glasses), 1);
    EXPECT_LE(I4(glasses), 4);
  }

  ComPtr<IZelSoilMaterialCollection> soils;
  ASSERT_EQ(itf->get_SoilMaterials(&soils), S_OK);
  soils->get_Count(&count);
  EXPECT_GE(I4(count), 4);
  for (LONG i = 0; i < I4(count); ++i) {
    ComPtr<IZelSoilMaterial> soil;
    ASSERT_EQ(soils->GetAt(Variant(i), &soil), S_OK);
    BSTR text = nullptr;
    soil->get_Description(&text);
    const std::string description = Str(text);
    SCOPED_TRACE(description);
    EXPECT_TRUE(NamesSource(description));
    Variant lambda, rho, c;
    soil->get_Lambda(&lambda);
    soil->get_Density(&rho);
    soil->get_SpecificHeat(&c);
    EXPECT_GE(R8(lambda), 0.5);
    EXPECT_LE(R8(lambda), 4.0);
    // The text cites the heat capacity per volume in millions: "ρc = 2.0" becomes 2000000, and
    // density times specific heat must then lie between 1900000 and 2100000.
    const double cited = CitedValue(description, "ρc = ") * 1e6;
    // Stops here when the text cites nothing, since -1 would become a negative value and a
    // negative tolerance.
    ASSERT_GT(cited, 0.0);
    EXPECT_NEAR(R8(rho) * R8(c), cited, 0.05 * cited);
  }

  ComPtr<IZelSunprotectionCollection> suns;
  ASSERT_EQ(itf->get_Sunprotections(&suns), S_OK);
  suns->get_Count(&count);
  EXPECT_GE(I4(count), 8);
  for (LONG i = 0; i < I4(count); ++i) {
    ComPtr<IZelSunprotection> sun;
    ASSERT_EQ(suns->GetAt(Variant(i), &sun), S_OK);
    BSTR text = nullptr;
    sun->get_Name(&text);
    SCOPED_TRACE(Str(text));
    Variant fc;
    sun->get_b_Value(&fc);
    EXPECT_GT(R8(fc), 0.0);
    EXPECT_LE(R8(fc), 1.0);
    sun->get_Type(&text);
    EXPECT_FALSE(Str(text).empty());
    sun->get_Description(&text);
    EXPECT_TRUE(NamesSource(Str(text)));
  }
  EXPECT_EQ(log.lines("WARNING"), std::vector<std::string>{});
  EXPECT_EQ(log.lines("ERROR"), std::vector<std::string>{});
}

// Two countries and four parameterised tests make eight test runs.
INSTANTIATE_TEST_SUITE_P(Countries, ShippedCatalogues, ::testing::Values("D", "A"));

// The committed files are the generator's output, byte for byte.
TEST(ShippedComponentCatalogues, GeneratorWritesTheCommittedFiles) {
  const std::string out = TestDir();
  const std::string source = testsupport::SourceDir();
  const std::string command =
      "python3 '" + source + "/tools/catalogues/componentcatalogues.py' '" + out + "' > /dev/null";
  // Needs python3 on the search path. The single quotes let the folder names contain spaces, and
  // the generator's normal output is dropped while its error messages stay visible.
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* country : {"D", "A"})
    for (const char* part : {"WindowTypes", "WindowStates", "DoorTypes", "SoilMaterials", "Sunprotections"}) {
      SCOPED_TRACE(std::string(country) + "/" + part);
      const std::string committed = ReadFile(Shipped(country, part));
      // Without this check two empty texts would compare equal and the test would pass on nothing.
      EXPECT_FALSE(committed.empty());
      EXPECT_EQ(ReadFile(out + "/" + country + "/" + part + ".cfg"), committed);
    }
}

}  // namespace
