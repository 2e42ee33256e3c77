// The building configuration files: export of a copy (all kinds or the
// kinds of a flag set, textures always, shading reset), import merged by
// type with or without Overwrite, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigurationSupport.h"
#include "TestClasses.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

// The prefix sets these files apart in the shared temporary directory. Each test removes its own
// at the end, so an ASSERT that stops a test early leaves them there.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("quadrel_cfgfile_") + name)).string();
}

// A file that can't be opened gives an empty string, so a search that expects a tag to be absent
// would succeed on it.
std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ComPtr<IZelWallCfg> Wall(IZelBuildingCfg* cfg, const char* type, double rating) {
  ComPtr<IZelWallCfg> c;
  EXPECT_EQ(cfg->NewWallCfg(Bstr(type).get(), &c), S_OK);
  EXPECT_EQ(c->put_ThermalRating(Variant(rating)), S_OK);
  return c;
}

// The types of the building's configurations in order, each with its
// thermal rating.
std::vector<std::pair<std::string, double>> Types(IZelBuildingCfg* cfg) {
  // The order and the bare list are read from the implementation class, so the cast relies on the
  // interface being a CBuildingCfg.
  auto* impl = static_cast<quadrel::CBuildingCfg*>(cfg);
  std::vector<std::pair<std::string, double>> out;
  for (quadrel::CConfigurableImpl* c : impl->configurations().items()) {
    // The items are held by their common base. The kind of each one supplies its IUnknown, from
    // which the element interface can be asked.
    IUnknown* u = quadrel::KindOf(c)->unknown(c);
    ComPtr<IZelElementCfg> e;
    EXPECT_EQ(u->QueryInterface(IZelElementCfg::iid, reinterpret_cast<void**>(&e)), S_OK);
    Variant rating;
    e->get_ThermalRating(&rating);
    // A rating that is not a double is listed as -1.0, which can't be mistaken for a rating used
    // in these tests.
    out.emplace_back(c->value_ConfigType().get(), rating.vt == VT_R8 ? rating.dblVal : -1.0);
  }
  return out;
}

bool Export(IZelBuilding* b, const std::string& path) {
  Variant done;
  EXPECT_EQ(b->ExportBuildingCfg(Bstr(path).get(), &done), S_OK);
  return done.boolVal != VARIANT_FALSE;
}

// The HRESULT must be S_OK even when the file can't be read; only the returned flag tells whether
// the import took place.
bool Import(IZelBuilding* b, const std::string& path, const Variant& overwrite) {
  Variant done;
  EXPECT_EQ(b->ImportBuildingCfg(Bstr(path).get(), overwrite, &done), S_OK);
  return done.boolVal != VARIANT_FALSE;
}

TEST(QuadrelBuildingCfgFile, TakenTypeIsRenumberedOrOverwritten) {
  const std::string path = TempPath("aw1.xml");
  BuildingWithSink source;
  Wall(source.cfg(), "AW1", 0.5);
  Wall(source.cfg(), "WALL", 0.7);
  ASSERT_TRUE(Export(source.building.get(), path));

  BuildingWithSink target;
  ComPtr<IZelWallCfg> own = Wall(target.cfg(), "AW1", 0.3);
  Wall(target.cfg(), "WALL", 0.9);
  Bstr id;
  ASSERT_EQ(own->get_GlobalId(&id), S_OK);
  // Drops what the making of the two walls reported, so that the list below holds the import
  // alone.
  target.sink->seen.clear();
  ASSERT_TRUE(Import(target.building.get(), path, Variant()));
  // Both types from the file are taken. AW1 moves on to the next free number and comes in as AW2
  // with 0.5; WALL has no number to raise and comes in with an empty type and 0.7. The target's
  // own walls keep 0.3 and 0.9.
  EXPECT_EQ(Types(target.cfg()), (std::vector<std::pair<std::string, double>>{
                                     {"AW1", 0.3}, {"WALL", 0.9}, {"AW2", 0.5}, {"", 0.7}}));
  // The merge marks 2 through the mark protocol and announces nothing else.
  EXPECT_EQ(target.sink->seen, std::vector<std::string>{"mark 2"});

  ASSERT_TRUE(Import(target.building.get(), path, Variant(true)));
  auto types = Types(target.cfg());
  // With Overwrite both types find their match, so the count stays at four while 0.3 becomes 0.5
  // and 0.9 becomes 0.7.
  ASSERT_EQ(types.size(), 4u);
  EXPECT_EQ(types[0], (std::pair<std::string, double>{"AW1", 0.5}));
  EXPECT_EQ(types[1], (std::pair<std::string, double>{"WALL", 0.7}));
  Bstr after;
  ASSERT_EQ(own->get_GlobalId(&after), S_OK);
  // Overwriting brings in the values but leaves the wall the id it had before.
  EXPECT_EQ(after.str(), id.str());
  // An Overwrite that is no flag counts as false.
  ASSERT_TRUE(Import(target.building.get(), path, Variant("x")));
  EXPECT_EQ(Types(target.cfg()).size(), 5u);  // AW3 new, the empty type taken again
  std::filesystem::remove(path);
}

TEST(QuadrelBuildingCfgFile, FlagsChooseTheKinds) {
  const std::string path = TempPath("flags.xml");
  BuildingWithSink source;
  Wall(source.cfg(), "AW1", 0.5);
  ComPtr<IZelRoofCfg> roof;
  ASSERT_EQ(source.cfg()->NewRoofCfg(Bstr("D1").get(), &roof), S_OK);
  ComPtr<IZelSlabFloorCfg> slab;
  ASSERT_EQ(source.cfg()->NewSlabFloorCfg(Bstr("B1").get(), &slab), S_OK);
  ComPtr<IZelWindowCfg> window;
  ASSERT_EQ(source.cfg()->NewWindowCfg(Bstr("F1").get(), &window), S_OK);
  ComPtr<IZelShadingProperties> shading;
  ASSERT_EQ(window->get_ShadingProperties(&shading), S_OK);
  ComPtr<IDispatch> d;
  ASSERT_EQ(shading.As(&d), S_OK);
  {
    Bstr name("DistanceToTopShading");
    OLECHAR* names[] = {name.get()};
    DISPID id = 0;
    ASSERT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    Variant value(1.25);
    // A property put through IDispatch must pass its value as a named argument with this id, hence
    // one argument and one name in the parameters.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &named, 1, 1};
    ASSERT_EQ(d->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
  }
  ComPtr<IZelParameter> texture;
  ASSERT_EQ(source.cfg()->NewTexture(Bstr("holz.bmp").get(), &texture), S_OK);

  struct Row {
    LONG flags;
    std::vector<const char*> in, out;
  };
  // 5 is the bits 1 and 4 and lets walls and slab floors through. 0 lets none of the four kinds
  // through, yet the texture is written. 0x108 contains 0x08, the bit that the import below also
  // uses for windows.
  const Row rows[] = {{5, {"<WALLCFG", "<SLABFLOORCFG", "<TEXTURE"}, {"<ROOFCFG", "<WINDOWCFG"}},
                      {0, {"<TEXTURE"}, {"<WALLCFG", "<SLABFLOORCFG", "<ROOFCFG", "<WINDOWCFG"}},
                      {0x108, {"<WINDOWCFG"}, {"<WALLCFG", "<ROOFCFG"}}};
  for (const Row& r : rows) {
    Variant done;
    // Every row writes to the same path, so the tags that must be absent also show that the file
    // is replaced, not added to.
    ASSERT_EQ(source.building->ExportBuildingCfgEx(Bstr(path).get(), Variant(r.flags), &done), S_OK);
    EXPECT_EQ(done.boolVal, VARIANT_TRUE);
    const std::string text = Contents(path);
    // Shows that a building configuration was written at all; on an empty text the checks for
    // absent tags would prove nothing.
    EXPECT_NE(text.find("<BUILDINGCFG ID="), std::string::npos);
    for (const char* tag : r.in) EXPECT_NE(text.find(tag), std::string::npos) << r.flags << tag;
    for (const char* tag : r.out) EXPECT_EQ(text.find(tag), std::string::npos) << r.flags << tag;
  }
  // The building's own shading is untouched by the export.
  Variant top;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  {
    Bstr name("DistanceToTopShading");
    OLECHAR* names[] = {name.get()};
    DISPID id = 0;
    ASSERT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    ASSERT_EQ(d->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &top, nullptr, nullptr), S_OK);
  }
  // The export resets shading to 0, but in its copy. The window of the building must still have
  // 1.25.
  EXPECT_EQ(top.dblVal, 1.25);

  // Import of windows only, from a full file whose shading is set.
  const std::string full = TempPath("full.xml");
  {
    // A file written by hand keeps the shading value (an export resets it).
    ASSERT_TRUE(Export(source.building.get(), full));
    std::string text = Contents(full);
    // The window has 1.25, yet the file says 0 because of that reset. The value is changed to 2.5
    // so that the import has something to reset in turn.
    const std::string tag = "<DISTANCETOTOPSHADING>0</DISTANCETOTOPSHADING>";
    const auto at = text.find(tag);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, tag.size(), "<DISTANCETOTOPSHADING>2.5</DISTANCETOTOPSHADING>");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // import reads it.
    std::ofstream(full) << text;
  }
  BuildingWithSink target;
  Variant done;
  // The file also holds a wall, a roof and a slab floor. With 0x08 only the window F1 may arrive.
  ASSERT_EQ(target.building->ImportBuildingCfgEx(Bstr(full).get(), Variant(LONG{0x08}), Variant(), &done), S_OK);
  EXPECT_EQ(done.boolVal, VARIANT_TRUE);
  auto types = Types(target.cfg());
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0].first, "F1");
  // Confirms that the imported file really carried 2.5, so the 0 found below is the work of the
  // import.
  EXPECT_EQ(std::string(Contents(full)).find("2.5") != std::string::npos, true);
  const std::string back = TempPath("back.xml");
  ASSERT_TRUE(Export(target.building.get(), back));
  EXPECT_EQ(Contents(back).find("<DISTANCETOTOPSHADING>2.5"), std::string::npos);
  auto* window0 = dynamic_cast<quadrel::CWindowCfg*>(static_cast<quadrel::CBuildingCfg*>(target.cfg())
                                                          ->configurations()
                                                          .items()[0]);
  ASSERT_NE(window0, nullptr);
  // Read from the object itself, because an export resets shading anyway and its text can't tell
  // what the import stored.
  EXPECT_EQ(window0->shading()->m_DistanceToTopShading.get(), 0.0);
  for (const std::string& p : {path, full, back}) std::filesystem::remove(p);
}

TEST(QuadrelBuildingCfgFile, RefusalsLeaveTheBuildingAsItWas) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  BuildingWithSink b;
  Wall(b.cfg(), "AW1", 0.3);
  log.lines();
  // Filled with 77 beforehand, to show that a call refused for its flags leaves the result as it
  // was.
  VARIANT untouched;
  VariantInit(&untouched);
  untouched.vt = VT_I4;
  untouched.lVal = 77;
  EXPECT_EQ(b.building->ExportBuildingCfgEx(Bstr(TempPath("x.xml")).get(), Variant("x"), &untouched),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(untouched.lVal, 77);
  EXPECT_EQ(b.building->ImportBuildingCfgEx(Bstr(TempPath("x.xml")).get(), Variant("x"), Variant(), &untouched),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(untouched.lVal, 77);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 CBuilding::ExportBuildingCfgEx - Flags not of I4",
                                                   "3 CBuilding::ImportBuildingCfgEx - Flags not of I4"}));
  // An unreadable file merges nothing and marks nothing.
  const std::string bad = TempPath("bad.xml");
  // The text breaks off with WALLCFG and BUILDINGCFG still open, after the type AW7 has been read.
  // The count of one below shows that nothing is merged until the whole file has been read.
  std::ofstream(bad) << "<BUILDINGCFG><WALLCFG ID=\"x\"><CONFIGTYPE>AW7</CONFIGTYPE>";
  b.sink->seen.clear();
  EXPECT_FALSE(Import(b.building.get(), bad, Variant()));
  EXPECT_FALSE(Import(b.building.get(), TempPath("missing.xml"), Variant()));
  EXPECT_EQ(Types(b.cfg()).size(), 1u);
  EXPECT_TRUE(b.sink->seen.empty());
  std::filesystem::remove(bad);
}

// A configuration of another kind carrying the imported type is no match:
// the import becomes a new configuration of its own kind.
TEST(QuadrelBuildingCfgFile, TypeOfAnotherKindIsNoMatch) {
  const std::string path = TempPath("kind.xml");
  BuildingWithSink source;
  Wall(source.cfg(), "X1", 0.5);
  ASSERT_TRUE(Export(source.building.get(), path));
  BuildingWithSink target;
  ComPtr<IZelRoofCfg> roof;
  ASSERT_EQ(target.cfg()->NewRoofCfg(Bstr("X1").get(), &roof), S_OK);
  // Overwrite is on, so a match by type alone would have touched the roof X1.
  ASSERT_TRUE(Import(target.building.get(), path, Variant(true)));
  auto* cfg = static_cast<quadrel::CBuildingCfg*>(target.cfg());
  ASSERT_EQ(cfg->configurations().size(), 2u);
  quadrel::CConfigurableImpl* added = cfg->configurations().items()[1];
  EXPECT_STREQ(quadrel::KindOf(added)->name, "WallCfg");
  // Matching looks at the kind, but the numbering does not: X1 is taken by the roof, so the wall
  // comes in as X2, placed after it.
  EXPECT_EQ(added->value_ConfigType().get(), "X2");
  std::filesystem::remove(path);
}

}  // namespace
