// The energy sources with their group list: the switch that decides the
// group block and the shipped sources, the group link by name and Copy.
#include <gtest/gtest.h>

#include "PresettoTestSupport.h"
#include "catalogues/CatalogueFamilies.h"
#include "framework/ConfigManager.h"

using namespace presetto;
using namespace ptest;

namespace {

// The text a switched-on save gives for an empty group list: opening and closing tag, each on its
// own line behind one tab. Saved files are compared as whole strings, so a changed tab or newline
// here fails the test that uses it.
const std::string kGroups = "\t<ENERGYSOURCEGROUPS>\n\t</ENERGYSOURCEGROUPS>\n";

// One collection reached two ways: made gives the C++ members such as groups(), c the COM methods
// a client calls. c is initialised from made, so made has to stay declared before it.
struct Sources {
  Made<CEnergySourceConfigCollection> made;
  ComPtr<IZelEnergySourceConfigCollection> c = made.As<IZelEnergySourceConfigCollection>();
  ComPtr<IZelEnergySourceConfig> New(const char* name) {
    ComPtr<IZelEnergySourceConfig> e;
    EXPECT_EQ(c->NewItem(Bstr(name), &e), S_OK);
    return e;
  }
  // TestDir() is asked once and the path kept, so Save, SaveWithDefault and the tests name the
  // same file, and each save replaces the text of the one before.
  std::string file = TestDir() + "/EnergySourceConfigs.cfg";
  const std::string& File() const { return file; }
  // Returns what is on disk, not what the call reported. The checks are EXPECT because gtest's
  // ASSERT macros return void and do not compile in a function with a result.
  std::string Save() {
    Variant saved;
    EXPECT_EQ(c->Save(Bstr(File()), &saved), S_OK);
    EXPECT_TRUE(IsTrue(saved));
    return ReadFile(File());
  }
  std::string SaveWithDefault() {
    Variant saved;
    EXPECT_EQ(c->SaveWithDefault(Bstr(File()), &saved), S_OK);
    EXPECT_TRUE(IsTrue(saved));
    return ReadFile(File());
  }
  // The names in position order, so a comparison also proves the order of the entries.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    Variant n;
    c->get_Count(&n);
    for (LONG i = 0; i < n.lVal; ++i) {
      ComPtr<IZelEnergySourceConfig> e;
      c->GetAt(Variant(i), &e);
      BSTR name = nullptr;
      e->get_Name(&name);
      names.push_back(Take(name));
    }
    return names;
  }
};

}  // namespace

// The save with the switch stands between two plain ones: the third save shows that
// SaveWithDefault leaves the switch off behind it.
TEST(PresettoEnergySources, TheGroupBlockIsWrittenOnlyWhileTheSwitchIsOn) {
  Sources s;
  EXPECT_EQ(s.Save(), Part("ENERGYSOURCECONFIGS", ""));
  EXPECT_EQ(s.SaveWithDefault(), Part("ENERGYSOURCECONFIGS", kGroups));
  EXPECT_EQ(s.Save(), Part("ENERGYSOURCECONFIGS", ""));  // off again
}

TEST(PresettoEnergySources, ShippedSourcesFollowTheSwitch) {
  Sources s;
  const std::string file = s.File();
  // The group block stands between the two sources on purpose; the check on the order below shows
  // that it is written ahead of them. "Eigen" has no DEFAULT at all.
  WriteFile(file, Part("ENERGYSOURCECONFIGS",
                       "<ENERGYSOURCECONFIG NAME=\"Erdgas\"><DEFAULT>1</DEFAULT></ENERGYSOURCECONFIG>\n"
                       "<ENERGYSOURCEGROUPS><ENERGYSOURCEGROUP NAME=\"Gas\"/></ENERGYSOURCEGROUPS>\n"
                       "<ENERGYSOURCECONFIG NAME=\"Eigen\"></ENERGYSOURCECONFIG>\n"));
  Variant opened;
  ASSERT_EQ(s.c->Open(Bstr(file), Missing(), &opened), S_OK);
  ASSERT_TRUE(IsTrue(opened));
  // Leaves "Erdgas" out of the file only. The collection still holds it, which is why
  // SaveWithDefault can write it again further down.
  EXPECT_EQ(s.Save().find("Erdgas"), std::string::npos);
  Variant flushed;
  ASSERT_EQ(s.c->Flush(&flushed), S_OK);
  EXPECT_EQ(ReadFile(file).find("Erdgas"), std::string::npos);
  EXPECT_EQ(ReadFile(file).find("ENERGYSOURCEGROUPS"), std::string::npos);
  // Has to come before the second Open: the plain saves left the file without "Erdgas" and the
  // group, and this one puts both back for reading.
  const std::string all = s.SaveWithDefault();
  EXPECT_NE(all.find("<ENERGYSOURCECONFIG NAME=\"Erdgas\">"), std::string::npos);
  // If the group were missing, find would give npos, the largest position, and the comparison
  // would fail too. The space before NAME keeps the search from matching the root tag
  // ENERGYSOURCECONFIGS.
  EXPECT_LT(all.find("<ENERGYSOURCEGROUP NAME=\"Gas\">"), all.find("<ENERGYSOURCECONFIG NAME"));
  // Opening again with reset keeps one copy of each group and source; the
  // group list is never emptied by the sources' reset.
  ASSERT_EQ(s.c->Open(Bstr(file), Flag(true), &opened), S_OK);
  EXPECT_EQ(s.made->groups()->Count(), 1);
  EXPECT_EQ(s.Names(), (std::vector<std::string>{"Erdgas", "Eigen"}));
  ASSERT_EQ(s.c->RemoveAll(), S_OK);
  EXPECT_EQ(s.made->groups()->Count(), 1);
}

TEST(PresettoEnergySources, TheRootsSaveWritesShippedSourcesAndGroups) {
  const std::string base = TestDir();
  Made<CConfigManager> root;
  ComPtr<IZelEnergySourceConfigCollection> c;
  // This is the root's own list, not a copy: the source added through c turns up in the file that
  // root->Save writes.
  ASSERT_EQ(root->get_EnergySourceConfigs(&c), S_OK);
  ComPtr<IZelEnergySourceConfig> e;
  ASSERT_EQ(c->NewItem(Bstr("Erdgas"), &e), S_OK);
  ASSERT_EQ(e->put_Default(Flag(true)), S_OK);
  Variant saved;
  ASSERT_EQ(root->Save(Bstr(base), Bstr("EnergySourceConfigs"), &saved), S_OK);
  const std::string text = ReadFile(base + "/EnergySourceConfigs.cfg");
  EXPECT_NE(text.find("<ENERGYSOURCEGROUPS>"), std::string::npos);
  EXPECT_NE(text.find("NAME=\"Erdgas\""), std::string::npos);
  Variant flushed;
  // Flush needs no path because the root's save left one with the list. The only source is
  // shipped, so with the switch off nothing remains between the outer tags.
  ASSERT_EQ(c->Flush(&flushed), S_OK);
  EXPECT_EQ(ReadFile(base + "/EnergySourceConfigs.cfg"), Part("ENERGYSOURCECONFIGS", ""));
}

TEST(PresettoEnergySources, CopyFindsAFreeName) {
  Sources s;
  ComPtr<IZelEnergySourceConfig> gas = s.New("Erdgas");
  s.New("Erdgas (1)");
  // Values that a new entry would not show by chance, so the loop can tell a copied field from a
  // fresh one. The shipped flag is set because the copy must not take it over.
  gas->put_Heatingvalue(Variant(10.5));
  gas->put_DurationLimits(Bstr("111111111111111111111111"));
  gas->put_Default(Flag(true));
  struct Case {
    Variant name;
    const char* expected;
  };
  // The cases share one collection and build on each other. "Erdgas (1)" is taken beforehand, so a
  // missing name gives (2) and an empty one then gives (3); another order gives other numbers. A
  // given name is used as text, with each double quote turned into two single ones.
  const Case cases[] = {
      {Variant(Missing()), "Erdgas (2)"},
      {Variant(Empty()), "Erdgas (3)"},
      {Variant("Biogas \"x\""), "Biogas ''x''"},
      {Variant(static_cast<LONG>(7)), "7"},
  };
  for (const Case& c : cases) {
    ComPtr<IZelEnergySourceConfig> copy;
    ASSERT_EQ(gas->Copy(c.name, &copy), S_OK) << c.expected;
    BSTR name = nullptr;
    copy->get_Name(&name);
    EXPECT_EQ(Take(name), c.expected);
    Variant value, def;
    copy->get_Heatingvalue(&value);
    EXPECT_EQ(value.dblVal, 10.5);
    copy->get_Default(&def);
    EXPECT_TRUE(IsFalse(def));
    BSTR limits = nullptr;
    copy->get_DurationLimits(&limits);
    EXPECT_EQ(Take(limits), "111111111111111111111111");
  }
  EXPECT_EQ(s.Names().back(), "7");  // at the end
  // A vName that converts to no text copies under the own name.
  Variant unconvertible;
  // A null interface pointer has no text form. As (1) to (3) are in use by now, the copy gets (4).
  unconvertible.vt = VT_UNKNOWN;
  unconvertible.punkVal = nullptr;
  ComPtr<IZelEnergySourceConfig> copy;
  ASSERT_EQ(gas->Copy(unconvertible, &copy), S_OK);
  BSTR name = nullptr;
  copy->get_Name(&name);
  EXPECT_EQ(Take(name), "Erdgas (4)");
}

TEST(PresettoEnergySources, GroupByNameAndEntriesOfNoCollection) {
  Sources s;
  ComPtr<IZelEnergySourceConfig> e = s.New("Strom");
  ComPtr<IZelEnergySourceGroup> group;
  EXPECT_EQ(e->get_EnergySourceGroup(&group), E_FAIL);  // empty name
  // A group of another list: only its name is kept.
  Made<CEnergySourceGroupCollection> other;
  ComPtr<IZelEnergySourceGroupCollection> otherList = other.As<IZelEnergySourceGroupCollection>();
  ComPtr<IZelEnergySourceGroup> foreign, own;
  ASSERT_EQ(otherList->NewItem(Bstr("Netz"), &foreign), S_OK);
  ASSERT_EQ(e->put_EnergySourceGroup(foreign.get()), S_OK);
  // The link is a name looked up in the group list of the source's own collection. "Netz" exists
  // only in the other list so far, so the lookup fails although the put succeeded.
  EXPECT_EQ(e->get_EnergySourceGroup(&group), E_FAIL);
  ComPtr<IZelEnergySourceGroupCollection> groups;
  ASSERT_EQ(s.c->get_EnergySourceGroups(&groups), S_OK);
  ASSERT_EQ(groups->NewItem(Bstr("Netz"), &own), S_OK);
  // No second put is needed: once the own list has a "Netz", the stored name resolves to it.
  ASSERT_EQ(e->get_EnergySourceGroup(&group), S_OK);
  EXPECT_EQ(group.get(), own.get());
  EXPECT_EQ(e->put_EnergySourceGroup(nullptr), E_POINTER);
  // On its own (made by class id), never a null dereference.
  LogCapture log;
  Made<CEnergySourceConfig> alone;
  EXPECT_EQ(alone->get_EnergySourceGroup(&group), E_FAIL);
  ComPtr<IZelEnergySourceConfig> copy;
  EXPECT_EQ(alone->Copy(Missing(), &copy), E_FAIL);
  EXPECT_FALSE(copy);
  // Exactly one line: the failed group lookup before it logs nothing.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"ERROR:    CEnergySourceConfig::Copy - unexpected error"});
}

TEST(PresettoEnergySources, RestoreAndFlushLinesCarryTheClassName) {
  LogCapture log;
  Sources s;
  Variant done;
  // Nothing was opened or saved, so there is no filename. Both calls still return S_OK and tell of
  // the failure through done and a warning.
  ASSERT_EQ(s.c->Restore(&done), S_OK);
  EXPECT_TRUE(IsFalse(done));
  ASSERT_EQ(s.c->Flush(&done), S_OK);
  EXPECT_TRUE(IsFalse(done));
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"WARNING:  CEnergySourceConfigCollection::Restore - no filename set",
                                      "WARNING:  CEnergySourceConfigCollection::Flush - no filename set"}));
}
