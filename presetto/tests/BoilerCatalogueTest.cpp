// The boiler catalogues and the burner list inside their file.
#include <gtest/gtest.h>

#include "PresettoTestSupport.h"
#include "catalogues/CatalogueFamilies.h"
#include "framework/ConfigManager.h"

using namespace presetto;
using namespace ptest;

namespace {

const std::string kBurner =
    "\t<BURNERCONFIGS>\n\t\t<BURNERCONFIG NAME=\"B1\">\n\t\t\t<TEXT>erster</TEXT>\n"
    "\t\t\t<ENERGYSOURCE>Gas</ENERGYSOURCE>\n\t\t</BURNERCONFIG>\n\t</BURNERCONFIGS>\n";
// Serves as input and as the tail of an expected Save, so its tabs, line ends and child order have
// to be exactly what the writer produces.
const std::string kBoiler =
    "\t<BOILERCONFIG NAME=\"K\">\n\t\t<TEXT>k</TEXT>\n\t\t<TYPE>NT</TYPE>\n"
    "\t\t<ENERGYSOURCE>Gas</ENERGYSOURCE>\n\t</BOILERCONFIG>\n";

long CountOf(IZelBurnerConfigCollection* burners) {
  Variant n;
  burners->get_Count(&n);
  return n.lVal;
}

// made has to stand before c: members are initialised in declaration order, and c's initialiser
// asks made for its interface.
struct Boilers {
  Made<CBoilerConfigCollection> made;
  ComPtr<IZelBoilerConfigCollection> c = made.As<IZelBoilerConfigCollection>();
  ComPtr<IZelBurnerConfigCollection> Burners() {
    ComPtr<IZelBurnerConfigCollection> b;
    EXPECT_EQ(c->get_BurnerConfigs(&b), S_OK);
    return b;
  }
  // Keeps two results apart: the HRESULT is checked here, while the flag, which says whether the
  // file was read, goes back to the caller.
  bool Open(const std::string& file, const VARIANT& reset) {
    Variant opened;
    EXPECT_EQ(c->Open(Bstr(file), reset, &opened), S_OK);
    return IsTrue(opened);
  }
  std::string Saved() {
    const std::string file = TestDir() + "/saved.cfg";
    Variant saved;
    EXPECT_EQ(c->Save(Bstr(file), &saved), S_OK);
    EXPECT_TRUE(IsTrue(saved));
    return ReadFile(file);
  }
};

}  // namespace

TEST(PresettoBoilers, AnEmptyCatalogueWritesTheEmptyBurnerBlock) {
  Boilers b;
  // The burner block is written even with no burners in it, and comparing the whole file shows
  // that nothing else is.
  EXPECT_EQ(b.Saved(), Part("BOILERCONFIGS", "\t<BURNERCONFIGS>\n\t</BURNERCONFIGS>\n"));
}

TEST(PresettoBoilers, BurnerBlocksAnywhereAndRepeatedFeedTheOneList) {
  const std::string file = TestDir() + "/BoilerConfigs.cfg";
  // The boiler comes first, then two burner blocks with three definitions in all: B1 "erster", B1
  // "zweiter" and an empty B2. The list must end up with two entries.
  WriteFile(file, Part("BOILERCONFIGS",
                       kBoiler + kBurner +
                           "\t<BURNERCONFIGS>\n\t\t<BURNERCONFIG NAME=\"B1\"><TEXT>zweiter</TEXT></BURNERCONFIG>\n"
                           "\t\t<BURNERCONFIG NAME=\"B2\"></BURNERCONFIG>\n\t</BURNERCONFIGS>\n"));
  Boilers b;
  // Fetched before Open, so the count below shows that reading fills this very object and does not
  // put a new list in its place.
  ComPtr<IZelBurnerConfigCollection> before = b.Burners();
  ASSERT_TRUE(b.Open(file, Missing()));
  EXPECT_EQ(CountOf(before.get()), 2);
  ComPtr<IZelBurnerConfig> b1;
  ASSERT_EQ(before->GetWithName(Bstr("B1"), &b1), S_OK);
  BSTR text = nullptr;
  b1->get_Text(&text);
  EXPECT_EQ(Take(text), "erster");  // first definition wins
  // Written first, then the boilers.
  EXPECT_EQ(b.Saved(), Part("BOILERCONFIGS",
                            "\t<BURNERCONFIGS>\n\t\t<BURNERCONFIG NAME=\"B1\">\n\t\t\t<TEXT>erster</TEXT>\n"
                            "\t\t\t<ENERGYSOURCE>Gas</ENERGYSOURCE>\n\t\t</BURNERCONFIG>\n"
                            "\t\t<BURNERCONFIG NAME=\"B2\">\n\t\t\t<TEXT></TEXT>\n"
                            "\t\t\t<ENERGYSOURCE></ENERGYSOURCE>\n\t\t</BURNERCONFIG>\n\t</BURNERCONFIGS>\n" +
                                kBoiler));
  // The same burner list through every call, before and after the operations.
  EXPECT_EQ(b.Burners().get(), before.get());
}

TEST(PresettoBoilers, ResetRestoreAndRemoveAllKeepBurnersAndTheirEdits) {
  const std::string file = TestDir() + "/BoilerConfigs.cfg";
  WriteFile(file, Part("BOILERCONFIGS", kBurner + kBoiler));
  Boilers b;
  ASSERT_TRUE(b.Open(file, Missing()));
  ComPtr<IZelBurnerConfigCollection> burners = b.Burners();
  ComPtr<IZelBurnerConfig> b1, added;
  ASSERT_EQ(burners->GetWithName(Bstr("B1"), &b1), S_OK);
  // One edit and one new entry that the file does not know. Had a later step emptied the burner
  // list, the text would be back at "erster" and the count at 1.
  ASSERT_EQ(b1->put_Text(Bstr("bearbeitet")), S_OK);
  ASSERT_EQ(burners->NewItem(Bstr("neu"), &added), S_OK);
  // The reset empties the boilers and reads the file again. B1 is met a second time, but the entry
  // already there wins, so the edited text stays and the count is still B1 plus neu.
  ASSERT_TRUE(b.Open(file, Flag(true)));
  EXPECT_EQ(CountOf(burners.get()), 2);
  BSTR text = nullptr;
  b1->get_Text(&text);
  EXPECT_EQ(Take(text), "bearbeitet");
  Variant n;
  b.c->get_Count(&n);
  EXPECT_EQ(n.lVal, 1);
  ASSERT_EQ(b.c->RemoveAll(), S_OK);
  b.c->get_Count(&n);
  EXPECT_EQ(n.lVal, 0);
  EXPECT_EQ(CountOf(burners.get()), 2);
  Variant restored;
  // Restore reads the file remembered from Open: boiler K returns, and the burners stay at two.
  ASSERT_EQ(b.c->Restore(&restored), S_OK);
  b.c->get_Count(&n);
  EXPECT_EQ(n.lVal, 1);
  EXPECT_EQ(CountOf(burners.get()), 2);
  EXPECT_EQ(b.Burners().get(), burners.get());
}

TEST(PresettoBoilers, TheBurnerListHasFileOperationsOfItsOwn) {
  Boilers b;
  ComPtr<IZelBurnerConfigCollection> burners = b.Burners();
  ComPtr<IZelBurnerConfig> one;
  ASSERT_EQ(burners->NewItem(Bstr("B"), &one), S_OK);
  const std::string file = TestDir() + "/Burners.cfg";
  Variant saved;
  ASSERT_EQ(burners->Save(Bstr(file), &saved), S_OK);
  EXPECT_TRUE(IsTrue(saved));
  // In a file of its own the list is the root, so its entries stand one tab deep; inside a boiler
  // file they stand two deep.
  EXPECT_EQ(ReadFile(file), Part("BURNERCONFIGS", "\t<BURNERCONFIG NAME=\"B\">\n\t\t<TEXT></TEXT>\n"
                                                  "\t\t<ENERGYSOURCE></ENERGYSOURCE>\n\t</BURNERCONFIG>\n"));
  // The boiler catalogue remembers no file of its own.
  LogCapture log;
  Variant flushed;
  // Having no file is not an error of the call: the HRESULT is S_OK, and only the flag and the log
  // line tell.
  ASSERT_EQ(b.c->Flush(&flushed), S_OK);
  EXPECT_TRUE(IsFalse(flushed));
  Variant restored;
  ASSERT_EQ(b.c->Restore(&restored), S_OK);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"WARNING:  CBoilerConfigCollection::Flush - no filename set",
                                                   "WARNING:  CBoilerConfigCollection::Restore - no filename set"}));
  // The list's own Save above gave it Burners.cfg to remember, so its Flush has a target.
  ASSERT_EQ(burners->Flush(&flushed), S_OK);
  EXPECT_TRUE(IsTrue(flushed));
}

TEST(PresettoBoilers, AWarmWaterBoilerFileOpensIntoTheBoilerCatalogue) {
  const std::string base = TestDir();
  Made<CConfigManager> root;
  ComPtr<IZelBoilerConfigCollection> ww, boilers;
  ASSERT_EQ(root->get_WWBoilerConfigs(&ww), S_OK);
  ASSERT_EQ(root->get_BoilerConfigs(&boilers), S_OK);
  ComPtr<IZelBoilerConfig> k;
  ASSERT_EQ(ww->NewItem(Bstr("K"), &k), S_OK);
  const std::string file = base + "/WWBoilerConfigs.cfg";
  Variant saved, opened, n;
  ASSERT_EQ(ww->Save(Bstr(file), &saved), S_OK);
  // The other catalogue's file opens here because its contents stand under the same BOILERCONFIGS
  // root, which the last check confirms.
  ASSERT_EQ(boilers->Open(Bstr(file), Missing(), &opened), S_OK);
  EXPECT_TRUE(IsTrue(opened));
  boilers->get_Count(&n);
  EXPECT_EQ(n.lVal, 1);
  EXPECT_NE(ReadFile(file).find("<BOILERCONFIGS>"), std::string::npos);
}
