// The catalogue root: its parts, their properties and files, the file
// operations by part name, OpenAll and SaveAll, and the overlay of the
// shipped with the user's part that the main program runs at start-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "PresettoTestSupport.h"
#include "framework/ConfigManager.h"

using namespace presetto;
using namespace ptest;
namespace fs = std::filesystem;

namespace {

// The row number is also the part index that Part(i), PartFile and Collection(i) take. Tests below
// use these indices as bare numbers: 0 is DocTypes, 1 is GeoLocations, 14 is WallMaterials. Moving
// a row here means checking those numbers too.
struct PartRow {
  const char* name;
  DISPID dispid;
};
// Part order, names as the files are named, and the dispid of each property.
const PartRow kExpectedParts[] = {
    {"DocTypes", 10},          {"GeoLocations", 6},           {"BuildingUtilizations", 1},
    {"StoreyWizards", 7},      {"SpaceWizards", 8},           {"ProjectWizards", 12},
    {"WorkspaceWizards", 13},  {"ReferenceLocations", 14},    {"ProjectRoles", 9},
    {"AdministrationRoles", 34}, {"ProjectPhases", 11},       {"UserBehaviours", 15},
    {"BuildingConstructions", 16}, {"WindowTypes", 17},       {"WallMaterials", 18},
    {"BasementTypes", 19},     {"WindowStates", 21},          {"BuildingStates", 20},
    {"WallStructures", 22},    {"EnergySourceConfigs", 23},   {"BoilerConfigs", 24},
    {"TotalEmittances", 25},   {"RadiatorConfigs", 26},       {"WWBoilerConfigs", 27},
    {"DoorTypes", 28},         {"LightFixtureConfigs", 30},   {"ElectricalFixtureConfigs", 29},
    {"SystemConfigs", 31},     {"Sunprotections", 33},        {"WatersystemConfigs", 35},
    {"SoilMaterials", 36},     {"ConversiontermConfigs", 37}, {"ChannelTypes", 38},
    {"CostParameters", 39},    {"MBusManufacturers", 42},     {"FurnitureCfgs", 43},
};

// Every test runs on a new root and its own folder. The file counts in the tests rely on that
// folder being empty at the start.
class PresettoRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so the tests use root_ without checking
    // it.
    ASSERT_EQ(CConfigManager::CreateInstance(&root_), S_OK);
    dir_ = TestDir();
  }
  // The cast is unchecked. It holds because root_ comes from CConfigManager::CreateInstance and is
  // never set to another object.
  CConfigManager& Impl() { return *static_cast<CConfigManager*>(root_.get()); }

  // EXPECT is used here and in the other helpers that return a value, because gtest's ASSERT
  // macros only compile in functions returning void.
  ComPtr<IZelWallMaterialCollection> Materials() {
    ComPtr<IZelWallMaterialCollection> c;
    EXPECT_EQ(root_->get_WallMaterials(&c), S_OK);
    return c;
  }
  // The new entry goes into the root's own collection, since Materials() hands out the same object
  // at each call. An ASSERT that fails here leaves only this helper; the calling test runs on.
  void AddMaterial(const std::string& name, bool shipped) {
    ComPtr<IZelWallMaterial> entry;
    ASSERT_EQ(Materials()->NewItem(Bstr(name), &entry), S_OK);
    ASSERT_EQ(entry->put_Default(Variant(shipped)), S_OK);
  }
  // Reads the names by index from the implementation, so the result keeps the collection's order
  // and comparisons with it check order as well as content.
  std::vector<std::string> MaterialNames() {
    std::vector<std::string> names;
    CZelCollectionImpl* c = Impl().Collection(14);
    for (long i = 0; i < c->Count(); ++i) names.push_back(c->ItemAt(i)->name());
    return names;
  }
  // A plain text search, not a parse. The closing quote is part of the pattern, so "Brick" does
  // not match an entry "Bricks". A name that is escaped in the file would not be found in its raw
  // form.
  static bool Holds(const std::string& file, const std::string& name) {
    return ReadFile(file).find("NAME=\"" + name + "\"") != std::string::npos;
  }
  // Open is expected to return S_OK even when it refuses or fails; the outcome is in the flag
  // alone. So callers have to test the returned flag.
  VARIANT OpenPart(const std::string& base, const char* part, VARIANT reset) {
    VARIANT flag = Empty();
    EXPECT_EQ(root_->Open(Bstr(base), Bstr(part), reset, &flag), S_OK);
    return flag;
  }
  VARIANT SavePart(const std::string& base, const char* part) {
    VARIANT flag = Empty();
    EXPECT_EQ(root_->Save(Bstr(base), Bstr(part), &flag), S_OK);
    return flag;
  }
  // A vDefault of FALSE leaves the shipped entries out of the file; the collection in memory keeps
  // them.
  VARIANT SavePartEx(const std::string& base, const char* part, VARIANT vDefault) {
    VARIANT flag = Empty();
    EXPECT_EQ(root_->SaveEx(Bstr(base), Bstr(part), vDefault, &flag), S_OK);
    return flag;
  }
  // Counts the direct entries of the folder, subfolders included and without descending into them.
  // The iterator throws if the folder does not exist.
  static std::size_t FilesIn(const std::string& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
  }

  ComPtr<IZelConfigManager> root_;
  std::string dir_;
};

}  // namespace

TEST_F(PresettoRoot, PartsNamesDispidsAndFiles) {
  // The sizes must agree before the loop, which uses one index for both tables and would read past
  // the end of the shorter one.
  ASSERT_EQ(std::size(kExpectedParts), static_cast<std::size_t>(CConfigManager::kPartCount));
  for (int i = 0; i < CConfigManager::kPartCount; ++i) {
    const PartRow& row = kExpectedParts[i];
    EXPECT_STREQ(CConfigManager::Part(i).name, row.name);
    EXPECT_EQ(CConfigManager::Part(i).dispid, row.dispid) << row.name;
    EXPECT_EQ(CConfigManager::PartFile("/base/D", i), std::string("/base/D/") + row.name + ".cfg");

    // The property of that dispid hands out the part's own collection.
    Bstr name(row.name);
    LPOLESTR names[] = {name.get()};
    DISPID dispid = 0;
    ASSERT_EQ(root_->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid), S_OK) << row.name;
    EXPECT_EQ(dispid, row.dispid);
    // A property read takes no arguments, so an empty DISPPARAMS is enough.
    DISPPARAMS none{};
    Variant result;
    ASSERT_EQ(root_->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    // Checked before pdispVal is used, because that union member is only valid for VT_DISPATCH.
    ASSERT_EQ(result.vt, VT_DISPATCH);
    ComPtr<IUnknown> handed;
    result.pdispVal->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&handed));
    // Without this check a failed dynamic_cast, which gives null, would compare equal to a missing
    // collection and the next line would pass.
    ASSERT_NE(Impl().Collection(i), nullptr);
    // An IUnknown pointer need not have the address of the implementation object, so it is cast to
    // the class first and the objects are compared after that.
    EXPECT_EQ(dynamic_cast<CZelCollectionImpl*>(handed.get()), Impl().Collection(i)) << row.name;
    EXPECT_EQ(CConfigManager::FindPart(row.name), i);
    Variant flag;
    ASSERT_EQ(root_->Save(Bstr(dir_), Bstr(row.name), &flag), S_OK);
    EXPECT_TRUE(IsTrue(flag)) << row.name;
    EXPECT_TRUE(Exists(dir_ + "/" + row.name + ".cfg")) << row.name;
    // A successful save makes the collection remember the full path. The test for refused calls
    // relies on this: an empty fileName there shows that no save reached the collection.
    EXPECT_EQ(Impl().Collection(i)->fileName(), dir_ + "/" + row.name + ".cfg");
  }
  // The collections were never filled, so this also shows that an empty part still writes its
  // file.
  EXPECT_EQ(FilesIn(dir_), 36u);
  // Every part has its own object.
  for (int i = 0; i < CConfigManager::kPartCount; ++i)
    for (int j = i + 1; j < CConfigManager::kPartCount; ++j)
      EXPECT_NE(Impl().Collection(i), Impl().Collection(j));
}

TEST_F(PresettoRoot, PartNamesIgnoreCaseAndFilesKeepTheTablesForm) {
  // The folder is emptied for each spelling, so the single file found can only come from the save
  // just made and not from an earlier pass.
  for (const char* name : {"wallmaterials", "WALLMATERIALS", "wAlLmAtErIaLs"}) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    EXPECT_TRUE(IsTrue(SavePart(dir_, name))) << name;
    EXPECT_TRUE(Exists(dir_ + "/WallMaterials.cfg")) << name;
    EXPECT_EQ(FilesIn(dir_), 1u);
  }
  // A base folder that ends with "/" gets no second one.
  EXPECT_TRUE(IsTrue(SavePart(dir_ + "/", "WallMaterials")));
  EXPECT_EQ(Impl().Collection(14)->fileName(), dir_ + "/WallMaterials.cfg");
}

TEST_F(PresettoRoot, RefusedNamesAndFoldersTouchNothing) {
  // A blank before or after the name is not trimmed, and a name short of its last letter does not
  // match. Plz2Trys is a property of the root but not a part with a file, so it is refused as
  // well.
  for (const char* name : {" WallMaterials", "WallMaterials ", "Plz2Trys", "", "WallMaterial"}) {
    EXPECT_TRUE(IsFalse(SavePart(dir_, name))) << name;
    EXPECT_TRUE(IsFalse(OpenPart(dir_, name, Flag(true)))) << name;
  }
  Variant flag;
  // A null BSTR counts as an empty string in COM, and the result matches that of the "" in the
  // list above.
  EXPECT_EQ(root_->Save(Bstr(dir_), nullptr, &flag), S_OK);
  EXPECT_TRUE(IsFalse(flag));
  EXPECT_EQ(FilesIn(dir_), 0u);

  // An empty base folder names no folder: refused, the collection is not
  // called (it remembers no file).
  AddMaterial("A", false);
  EXPECT_TRUE(IsFalse(SavePart("", "WallMaterials")));
  EXPECT_TRUE(IsFalse(OpenPart("", "WallMaterials", Flag(true))));
  Variant all;
  EXPECT_EQ(root_->SaveAll(Bstr(""), &all), S_OK);
  EXPECT_TRUE(IsFalse(all));
  EXPECT_EQ(root_->OpenAll(Bstr(""), Flag(true), &all), S_OK);
  EXPECT_TRUE(IsFalse(all));
  EXPECT_EQ(Impl().Collection(14)->fileName(), "");
  // The entry is still there although both the refused open and the refused OpenAll were called
  // with a TRUE vReset.
  EXPECT_EQ(MaterialNames(), std::vector<std::string>{"A"});
  // PartFile joins base, "/" and name, so an empty base would give this path in the root of the
  // file system.
  EXPECT_FALSE(Exists("/WallMaterials.cfg"));

  // A missing folder makes the collection's write fail.
  EXPECT_TRUE(IsFalse(SavePartEx(dir_ + "/missing", "WallMaterials", Flag(false))));
  EXPECT_TRUE(IsFalse(SavePart(dir_ + "/missing", "WallMaterials")));
}

TEST_F(PresettoRoot, PropertiesHandOutTheRootsOwnCollections) {
  ComPtr<IZelWallMaterialCollection> first = Materials(), second = Materials();
  EXPECT_EQ(first.get(), second.get());
  AddMaterial("A", false);
  // From here on, first holds the only reference the test has to the collection, once second is
  // released too. Reading the count then shows that the collection does not need the root.
  root_ = nullptr;  // the collection outlives the root while a client holds it
  second = nullptr;
  Variant count;
  ASSERT_EQ(first->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
}

TEST_F(PresettoRoot, SharedClassesHaveAnObjectPerPart) {
  ComPtr<IZelPlz2TryCollection> p1, p2;
  ASSERT_EQ(root_->get_Plz2Trys(&p1), S_OK);
  ASSERT_EQ(root_->get_Plz2Trys(&p2), S_OK);
  // Both pointers are still held, so the second object cannot have reused the address of the
  // first. Unlike the part properties, this one gives a new object at each call.
  EXPECT_NE(p1.get(), p2.get());

  // These four parts share one interface, so a property wired to the wrong collection would still
  // compile and return S_OK. Only comparing the objects shows the mix-up.
  ComPtr<IZelNameCollection> names[4];
  ASSERT_EQ(root_->get_ProjectRoles(&names[0]), S_OK);
  ASSERT_EQ(root_->get_AdministrationRoles(&names[1]), S_OK);
  ASSERT_EQ(root_->get_ProjectPhases(&names[2]), S_OK);
  ASSERT_EQ(root_->get_ChannelTypes(&names[3]), S_OK);
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(names[i].get(), names[j].get());

  ComPtr<IZelBoilerConfigCollection> boilers, wwBoilers;
  ASSERT_EQ(root_->get_BoilerConfigs(&boilers), S_OK);
  ASSERT_EQ(root_->get_WWBoilerConfigs(&wwBoilers), S_OK);
  EXPECT_NE(boilers.get(), wwBoilers.get());
  ComPtr<IZelBoilerConfig> entry;
  ASSERT_EQ(boilers->NewItem(Bstr("Heat"), &entry), S_OK);
  EXPECT_TRUE(IsTrue(SavePart(dir_, "BoilerConfigs")));
  EXPECT_TRUE(IsTrue(SavePart(dir_, "WWBoilerConfigs")));
  EXPECT_TRUE(Holds(dir_ + "/BoilerConfigs.cfg", "Heat"));
  // The save into this file reported TRUE just above, so the name is missing from a file that was
  // written.
  EXPECT_FALSE(Holds(dir_ + "/WWBoilerConfigs.cfg", "Heat"));
}

TEST_F(PresettoRoot, SaveWritesShippedEntriesSaveExCanLeaveThemOut) {
  AddMaterial("Shipped", true);
  AddMaterial("Own", false);
  ASSERT_TRUE(IsTrue(SavePart(dir_, "WallMaterials")));
  EXPECT_TRUE(Holds(dir_ + "/WallMaterials.cfg", "Shipped"));
  EXPECT_TRUE(Holds(dir_ + "/WallMaterials.cfg", "Own"));
  // Writes over the file of the Save above, which held both entries. "Shipped" is gone afterwards,
  // so the file is replaced and not added to.
  ASSERT_TRUE(IsTrue(SavePartEx(dir_, "WallMaterials", Flag(false))));
  EXPECT_FALSE(Holds(dir_ + "/WallMaterials.cfg", "Shipped"));
  EXPECT_TRUE(Holds(dir_ + "/WallMaterials.cfg", "Own"));

  // A name list has no shipped entries: SaveEx writes it whole.
  ComPtr<IZelNameCollection> roles;
  ASSERT_EQ(root_->get_ProjectRoles(&roles), S_OK);
  ComPtr<IZelSimpleName> role;
  ASSERT_EQ(roles->NewItem(Bstr("Architect"), &role), S_OK);
  ASSERT_TRUE(IsTrue(SavePartEx(dir_, "ProjectRoles", Flag(false))));
  EXPECT_EQ(ReadFile(dir_ + "/ProjectRoles.cfg"),
            Part("NAMES", "\t<SIMPLENAME NAME=\"Architect\">\n\t\t<DESCRIPTION></DESCRIPTION>\n"
                          "\t</SIMPLENAME>\n"));
}

TEST_F(PresettoRoot, OpenAllStopsAtTheFirstPartThatFails) {
  // Every part file, each with one entry named after its part.
  for (int i = 0; i < CConfigManager::kPartCount; ++i)
    Impl().Collection(i)->CreateItem(CConfigManager::Part(i).name, false);
  Variant saved;
  ASSERT_EQ(root_->SaveAll(Bstr(dir_), &saved), S_OK);
  EXPECT_EQ(saved.vt, VT_BOOL);
  EXPECT_EQ(saved.boolVal, VARIANT_TRUE);
  EXPECT_EQ(FilesIn(dir_), 36u);

  // Emptied first, so that each entry found after OpenAll must have come from its file.
  for (int i = 0; i < CConfigManager::kPartCount; ++i) Impl().Collection(i)->RemoveAll();
  Variant opened;
  ASSERT_EQ(root_->OpenAll(Bstr(dir_), Missing(), &opened), S_OK);
  EXPECT_EQ(opened.vt, VT_BOOL);
  EXPECT_EQ(opened.boolVal, VARIANT_TRUE);
  for (int i = 0; i < CConfigManager::kPartCount; ++i)
    EXPECT_NE(Impl().Collection(i)->Find(CConfigManager::Part(i).name), nullptr) << i;

  // Without the file of GeoLocations: DocTypes is read, the rest keep theirs.
  fs::remove(dir_ + "/GeoLocations.cfg");
  Impl().Collection(0)->RemoveAll();
  // This entry exists only in memory. Part 14 comes after the failing part 1, so finding "kept"
  // later shows that OpenAll neither reset nor read it.
  Impl().Collection(14)->CreateItem("kept", false);
  Variant partly;
  ASSERT_EQ(root_->OpenAll(Bstr(dir_), Flag(true), &partly), S_OK);
  EXPECT_TRUE(IsFalse(partly));
  EXPECT_NE(Impl().Collection(0)->Find("DocTypes"), nullptr);
  EXPECT_NE(Impl().Collection(14)->Find("kept"), nullptr);

  // A vReset that no part takes reads nothing and reports FALSE, also when
  // the caller's flag still holds the TRUE of an earlier call.
  Impl().Collection(0)->RemoveAll();
  Variant reused(true);
  ASSERT_EQ(root_->OpenAll(Bstr(dir_), Variant("x"), &reused), S_OK);
  EXPECT_TRUE(IsFalse(reused));
  // DocTypes.cfg is still in the folder with one entry, so a count of 0 means the file was not
  // read.
  EXPECT_EQ(Impl().Collection(0)->Count(), 0);
}

TEST_F(PresettoRoot, SaveAllStopsAtTheFirstPartThatFails) {
  for (int i = 0; i < CConfigManager::kPartCount; ++i)
    Impl().Collection(i)->CreateItem(CConfigManager::Part(i).name, false);
  // The file of GeoLocations cannot be written: a folder stands in its place.
  fs::create_directories(dir_ + "/GeoLocations.cfg");
  Variant saved;
  ASSERT_EQ(root_->SaveAll(Bstr(dir_), &saved), S_OK);
  EXPECT_TRUE(IsFalse(saved));
  EXPECT_TRUE(Holds(dir_ + "/DocTypes.cfg", "DocTypes"));
  EXPECT_TRUE(fs::is_directory(dir_ + "/GeoLocations.cfg"));
  // The two are DocTypes.cfg and the folder named GeoLocations.cfg, which FilesIn counts like a
  // file.
  EXPECT_EQ(FilesIn(dir_), 2u);  // the later parts write nothing

  // The same flag, reused, is set afresh by the next call.
  fs::remove_all(dir_ + "/GeoLocations.cfg");
  ASSERT_EQ(root_->SaveAll(Bstr(dir_), &saved), S_OK);
  EXPECT_EQ(saved.vt, VT_BOOL);
  EXPECT_EQ(saved.boolVal, VARIANT_TRUE);
  EXPECT_EQ(FilesIn(dir_), 36u);
}

// The order of calls matters: open the shipped part with vReset TRUE, open the user's part with
// FALSE so that it adds to it, then SaveEx with FALSE into the user's folder. Here Brick and
// Concrete load first, the user's Brick is dropped as a duplicate, Clay is appended, and only Clay
// is written back.
TEST_F(PresettoRoot, OverlayOfShippedAndUserParts) {
  const std::string system = dir_ + "/system/config/D";
  const std::string user = dir_ + "/userdata/config/D";
  const auto material = [](const std::string& name, bool shipped) {
    return "\t<WALLMATERIAL NAME=\"" + name + "\">\n\t\t<DEFAULT>" + (shipped ? "1" : "0") +
           "</DEFAULT>\n\t\t<ACOUSTICPROPERTIES>\n\t\t</ACOUSTICPROPERTIES>\n\t</WALLMATERIAL>\n";
  };
  WriteFile(system + "/WallMaterials.cfg",
            Part("WALLMATERIALS", material("Brick", true) + material("Concrete", true)));
  WriteFile(system + "/WallStructures.cfg", Part("WALLSTRUCTURES", ""));
  // The folder has to exist before the SaveEx calls below, as a save into a missing folder fails.
  fs::create_directories(user);  // as the main program does
  WriteFile(user + "/WallMaterials.cfg", Part("WALLMATERIALS", material("Brick", false) + material("Clay", false)));

  // WallMaterials, with a user's file.
  ASSERT_TRUE(IsTrue(OpenPart(system, "WallMaterials", Flag(true))));
  ASSERT_TRUE(Exists(user + "/WallMaterials.cfg"));
  ASSERT_TRUE(IsTrue(OpenPart(user, "WallMaterials", Flag(false))));
  ASSERT_TRUE(IsTrue(SavePartEx(user, "WallMaterials", Flag(false))));
  EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"Brick", "Concrete", "Clay"}));
  EXPECT_TRUE(Impl().Collection(14)->Find("Brick")->isDefault());  // the shipped one stays
  // The user's file keeps only the user's own entries; the user's "Brick"
  // lost to the shipped one and is not written back.
  EXPECT_TRUE(Holds(user + "/WallMaterials.cfg", "Clay"));
  EXPECT_FALSE(Holds(user + "/WallMaterials.cfg", "Brick"));
  EXPECT_FALSE(Holds(user + "/WallMaterials.cfg", "Concrete"));

  // WallStructures, without one: the user's file is created.
  ASSERT_TRUE(IsTrue(OpenPart(system, "WallStructures", Flag(true))));
  ASSERT_FALSE(Exists(user + "/WallStructures.cfg"));
  // The collection was last opened from the system folder. The target is built from the base
  // folder given here, so the shipped file is not the one written.
  ASSERT_TRUE(IsTrue(SavePartEx(user, "WallStructures", Flag(false))));
  const std::string created = ReadFile(user + "/WallStructures.cfg");
  // rfind with position 0 can only match at the very start, so this is a "begins with" test.
  EXPECT_EQ(created.rfind(kHeader + "<WALLSTRUCTURES>\n", 0), 0u);
  // The blank after the tag name keeps the pattern from matching the root element
  // <WALLSTRUCTURES>.
  EXPECT_EQ(created.find("<WALLSTRUCTURE "), std::string::npos);  // no entries
}

TEST_F(PresettoRoot, OpenExPassesTheCallersArguments) {
  WriteFile(dir_ + "/WallMaterials.cfg",
            Part("WALLMATERIALS", "\t<WALLMATERIAL NAME=\"S\">\n\t\t<DEFAULT>1</DEFAULT>\n\t</WALLMATERIAL>\n"
                                  "\t<WALLMATERIAL NAME=\"U\">\n\t</WALLMATERIAL>\n"));
  Variant flag;
  // The FALSE is the vDefault argument and drops S, whose DEFAULT is 1. U has no DEFAULT element
  // and is kept, so a missing element counts as not shipped. The omitted vReset is accepted.
  ASSERT_EQ(root_->OpenEx(Bstr(dir_), Bstr("WallMaterials"), Missing(), Flag(false), &flag), S_OK);
  EXPECT_TRUE(IsTrue(flag));
  EXPECT_EQ(MaterialNames(), std::vector<std::string>{"U"});
  // A vReset that is no boolean: nothing read, the flag FALSE.
  VARIANT refused = Empty();
  ASSERT_EQ(root_->Open(Bstr(dir_), Bstr("WallMaterials"), Variant("x"), &refused), S_OK);
  EXPECT_TRUE(IsFalse(refused));
  EXPECT_EQ(MaterialNames(), std::vector<std::string>{"U"});
}

TEST_F(PresettoRoot, TypeInformationNamesAndHelpTexts) {
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(root_->GetTypeInfo(0, 0, &info), S_OK);
  Bstr name, doc;
  // MEMBERID_NIL asks for the name and help text of the interface itself instead of one of its
  // members.
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(name.str(), "IZelConfigManager");
  EXPECT_EQ(doc.str(), "IZelConfigManager-Schnittstelle");
  // A sample of properties and methods that includes the lowest and highest dispid of the part
  // table, 1 and 43, and the property 32, which has no row there.
  const std::pair<DISPID, const char*> members[] = {
      {1, "Eigenschaft BuildingUtilizations"}, {2, "Methode Open"},   {3, "Methode OpenAll"},
      {4, "Methode Save"},                     {5, "Methode SaveAll"}, {18, "Eigenschaft WallMaterials"},
      {32, "Eigenschaft Plz2Trys"},            {40, "Methode OpenEx"}, {41, "Methode SaveEx"},
      {43, "Eigenschaft FurnitureCfgs"}};
  for (const auto& [dispid, help] : members) {
    Bstr memberName, memberDoc;
    ASSERT_EQ(info->GetDocumentation(dispid, &memberName, &memberDoc, nullptr, nullptr), S_OK) << dispid;
    EXPECT_EQ(memberDoc.str(), help);
  }
}
