// The registration table of the server: one row per creatable class, its
// ProgIDs, texts and threading model by prefix kind, and the exceptions.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "QuadrelClasses.h"
#include "quadrel.h"

namespace {

using quadrel::ClassTable;
using quadrel::FindClassRow;
using quadrel::ProgIdPrefix;

// Turns a null text into "(null)", because building a std::string from a null pointer is
// undefined. A missing entry then fails a comparison with a readable text instead of crashing the
// test.
std::string Str(const char* s) { return s ? s : "(null)"; }

// The sets drop duplicates, so a set as large as the table proves that no name, ProgID or class id
// appears twice. Two rows sharing a ProgID would leave 186 entries in that set.
TEST(QuadrelRegistrationTable, HoldsEveryClassOnceWithItsOwnIds) {
  ASSERT_EQ(ClassTable().size(), 187u);
  std::set<std::string> names, progIds, clsids;
  int perPrefix[3] = {0, 0, 0};
  for (const auto& row : ClassTable()) {
    names.insert(row.name);
    progIds.insert(row.registration.progId);
    // The raw bytes of the id serve as the set's key, since a GUID has no ordering of its own. The
    // explicit length keeps zero bytes inside the id from cutting the key short.
    clsids.insert(std::string(reinterpret_cast<const char*>(&row.registration.clsid), sizeof(CLSID)));
    // The enum's number is the index here, so the prefix values must stay within 0 to 2; a fourth
    // prefix needs a larger array.
    ++perPrefix[static_cast<int>(row.prefix)];
    EXPECT_EQ(row.registration.libid, LIBID_QUADRELLib) << row.name;
  }
  EXPECT_EQ(names.size(), 187u);
  EXPECT_EQ(progIds.size(), 187u);
  EXPECT_EQ(clsids.size(), 187u);
  // HeatingSystemThermalModelCollection joins the 99 upper-case classes.
  EXPECT_EQ(perPrefix[static_cast<int>(ProgIdPrefix::QUADREL)], 100);
  EXPECT_EQ(perPrefix[static_cast<int>(ProgIdPrefix::Quadrel)], 86);
  // The three counts add up to the table size, 100 + 86 + 1 = 187, so a new class changes its
  // prefix count as well as the totals above.
  EXPECT_EQ(perPrefix[static_cast<int>(ProgIdPrefix::quadrel)], 1);
}

// The rules of every row: the class text is the name followed by " Class",
// the version-independent ProgID names itself (the class text for the
// "Quadrel" prefix), the threading model is "Apartment"; the only
// exceptions are the three renamed texts and the four metering-point
// classes without a threading model.
TEST(QuadrelRegistrationTable, EveryRowFollowsTheRulesOfItsPrefix) {
  // Both exception sets hold coclass names and are looked up with row.coclass. The row's name can
  // differ: coclass "ZelRoot" has the name "Root".
  const std::set<std::string> renamed{"ZelCombinedHeatPower", "ZelHallHeating", "ZelExtrudedAreaSolid"};
  const std::set<std::string> noThreading{"ZelMeteringPoint", "ZelMeteringPointCollection",
                                          "ZelMeteringPointFolder", "ZelMeteringPointFolderCollection"};
  // Indexed by the number of ProgIdPrefix, so the order here must match the order of the enum's
  // values.
  const char* prefixes[] = {"QUADREL", "Quadrel", "quadrel"};
  for (const auto& row : ClassTable()) {
    const com::ClassRegistration& r = row.registration;
    const std::string name = row.name;
    const std::string prefix = prefixes[static_cast<int>(row.prefix)];
    // For example, prefix "Quadrel" and name "Parameter" must give "Quadrel.Parameter.1", and the
    // same without ".1" as the version-independent ProgID.
    EXPECT_EQ(Str(r.progId), prefix + "." + name + ".1");
    EXPECT_EQ(Str(r.viProgId), prefix + "." + name);
    // Renamed rows skip both text checks, as their texts drop the "Zel" that their name keeps:
    // ZelHallHeating has the text "HallHeating Class". The row cases below hold their exact texts
    // instead.
    if (!renamed.count(row.coclass)) {
      EXPECT_EQ(Str(r.text), name + " Class");
      EXPECT_EQ(Str(r.viText), row.prefix == ProgIdPrefix::Quadrel ? Str(r.text) : Str(r.viProgId)) << name;
    }
    // The pointer itself must be null for these classes; an empty string would fail as well.
    if (noThreading.count(row.coclass))
      EXPECT_EQ(r.threadingModel, nullptr) << name;
    else
      EXPECT_EQ(Str(r.threadingModel), "Apartment") << name;
  }
}

// The expected values of one row, written out as literals rather than built by the rules above.
// Only threading may be null, as it alone is passed through Str before it is compared.
struct RowCase {
  const char* coclass;
  const char* progId;
  const char* viProgId;
  const char* text;
  const char* viText;
  const char* threading;
};

// GoogleTest finds this through the namespace of RowCase, so it must stay beside the struct. A
// failing case is then shown by its coclass instead of by the bytes of its pointers.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.coclass; }

class QuadrelRegistrationRow : public ::testing::TestWithParam<RowCase> {};

// Finds the row by coclass name, compares its texts with the literals, then looks the row up again
// by its class id.
TEST_P(QuadrelRegistrationRow, WritesTheRegisteredNamesAndTexts) {
  const RowCase& c = GetParam();
  // The explicit string_view selects the lookup by name; the lookup by class id is used at the end
  // of the test.
  const quadrel::ClassRow* row = FindClassRow(std::string_view(c.coclass));
  // Must be an ASSERT, since the next line dereferences the row.
  ASSERT_NE(row, nullptr) << c.coclass;
  const com::ClassRegistration& r = row->registration;
  EXPECT_EQ(Str(r.progId), c.progId);
  EXPECT_EQ(Str(r.viProgId), c.viProgId);
  EXPECT_EQ(Str(r.text), c.text);
  EXPECT_EQ(Str(r.viText), c.viText);
  EXPECT_EQ(Str(r.threadingModel), Str(c.threading));
  // Compares addresses, so both lookups must lead to the same row object and not merely to equal
  // contents.
  EXPECT_EQ(FindClassRow(r.clsid), row);
}

// The last argument names each case after its coclass. GoogleTest needs these names to be unique
// and made of letters, digits and underscores, so a coclass can have only one case here.
INSTANTIATE_TEST_SUITE_P(
    Rows, QuadrelRegistrationRow,
    ::testing::Values(
        // upper-case prefix: the version-independent ProgID names itself
        RowCase{"ZelRoot", "QUADREL.Root.1", "QUADREL.Root", "Root Class", "QUADREL.Root", "Apartment"},
        RowCase{"ZelProject", "QUADREL.Project.1", "QUADREL.Project", "Project Class", "QUADREL.Project",
                "Apartment"},
        RowCase{"ZelCombinedHeatPower", "QUADREL.ZelCombinedHeatPower.1", "QUADREL.ZelCombinedHeatPower",
                "CombinedHeatPower Class", "QUADREL.CombinedHeatPower", "Apartment"},
        RowCase{"ZelHallHeating", "QUADREL.ZelHallHeating.1", "QUADREL.ZelHallHeating", "HallHeating Class",
                "QUADREL.HallHeating", "Apartment"},
        RowCase{"ZelHeatingSystemThermalModelCollection", "QUADREL.HeatingSystemThermalModelCollection.1",
                "QUADREL.HeatingSystemThermalModelCollection", "HeatingSystemThermalModelCollection Class",
                "QUADREL.HeatingSystemThermalModelCollection", "Apartment"},
        // mixed-case prefix: the version-independent ProgID carries the class text
        RowCase{"ZelParameter", "Quadrel.Parameter.1", "Quadrel.Parameter", "Parameter Class",
                "Parameter Class", "Apartment"},
        RowCase{"ZelExtrudedAreaSolid", "Quadrel.ZelExtrudedAreaSolid.1", "Quadrel.ZelExtrudedAreaSolid",
                "ExtrudedAreaSolid Class", "ExtrudedAreaSolid Class", "Apartment"},
        RowCase{"ZelTubeRegister", "Quadrel.TubeRegister.1", "Quadrel.TubeRegister", "TubeRegister Class",
                "TubeRegister Class", "Apartment"},
        // the four metering-point classes: no threading model
        RowCase{"ZelMeteringPoint", "Quadrel.ZelMeteringPoint.1", "Quadrel.ZelMeteringPoint",
                "ZelMeteringPoint Class", "ZelMeteringPoint Class", nullptr},
        RowCase{"ZelMeteringPointCollection", "Quadrel.ZelMeteringPointCollection.1",
                "Quadrel.ZelMeteringPointCollection", "ZelMeteringPointCollection Class",
                "ZelMeteringPointCollection Class", nullptr},
        RowCase{"ZelMeteringPointFolder", "Quadrel.ZelMeteringPointFolder.1", "Quadrel.ZelMeteringPointFolder",
                "ZelMeteringPointFolder Class", "ZelMeteringPointFolder Class", nullptr},
        RowCase{"ZelMeteringPointFolderCollection", "Quadrel.ZelMeteringPointFolderCollection.1",
                "Quadrel.ZelMeteringPointFolderCollection", "ZelMeteringPointFolderCollection Class",
                "ZelMeteringPointFolderCollection Class", nullptr},
        RowCase{"ZelChannelGroup", "Quadrel.ZelChannelGroup.1", "Quadrel.ZelChannelGroup",
                "ZelChannelGroup Class", "ZelChannelGroup Class", "Apartment"},
        // the one lower-case class
        RowCase{"ZelShadingProperties", "quadrel.ShadingProperties.1", "quadrel.ShadingProperties",
                "ShadingProperties Class", "quadrel.ShadingProperties", "Apartment"}),
    [](const auto& info) { return std::string(info.param.coclass); });

// The ids the model's clients rely on.
TEST(QuadrelRegistrationTable, KnownIdsOfTheTypeLibrary) {
  // The ids are spelled out again here, so that a changed id in the headers fails the test instead
  // of being compared with itself. The class and interface ids of the project differ only in the
  // last digit of the first field, E and F.
  constexpr CLSID kProject{0x9489BAEE, 0x2A82, 0x11D4, {0xA1, 0xE3, 0x00, 0x50, 0x04, 0x18, 0xA2, 0x3A}};
  constexpr IID kIZelProject{0x9489BAEF, 0x2A82, 0x11D4, {0xA1, 0xE3, 0x00, 0x50, 0x04, 0x18, 0xA2, 0x3A}};
  constexpr GUID kLib{0xCCCA0106, 0x4B3C, 0x11D4, {0xA1, 0xFF, 0x00, 0x50, 0x04, 0x18, 0xA2, 0x3A}};
  constexpr CLSID kWeatherData{0xFDE2965F, 0xBC41, 0x4218, {0x91, 0xAB, 0x4F, 0x84, 0x41, 0xAB, 0x7D, 0xDA}};
  EXPECT_EQ(ZelProject::clsid, kProject);
  EXPECT_EQ(IZelProject::iid, kIZelProject);
  EXPECT_EQ(LIBID_QUADRELLib, kLib);
  ASSERT_NE(FindClassRow(kWeatherData), nullptr);
  // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
  EXPECT_STREQ(FindClassRow(kWeatherData)->registration.progId, "Quadrel.WeatherData.1");
  // An id without a row must give null, not some default row.
  EXPECT_EQ(FindClassRow(CLSID_NULL), nullptr);
}

}  // namespace
