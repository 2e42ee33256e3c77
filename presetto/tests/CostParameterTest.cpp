// The cost parameter tree: nested lists written before the parameters and
// read back to the same tree, the first definition of a nested name, the
// lookups of nested lists, the name put that keeps the key, the emptying of
// the whole tree and the switch for shipped parameters on every level.
#include <gtest/gtest.h>

#include "PresettoTestSupport.h"
#include "catalogues/CatalogueFamilies.h"
#include "framework/ConfigManager.h"

using namespace presetto;
using namespace ptest;

namespace {

using List = ComPtr<IZelCostParameterCollection>;

ComPtr<IZelCostParameter> NewParameter(const List& list, const char* name, double invest = 0.0,
                                       bool shipped = false) {
  ComPtr<IZelCostParameter> p;
  EXPECT_EQ(list->NewItem(Bstr(name), &p), S_OK);
  if (p) {
    EXPECT_EQ(p->put_Invest(Variant(invest)), S_OK);
    EXPECT_EQ(p->put_Default(Flag(shipped)), S_OK);
  }
  return p;
}
List NewList(const List& parent, const char* name) {
  List list;
  EXPECT_EQ(parent->NewCollection(Bstr(name), &list), S_OK);
  return list;
}
std::string ListName(const List& list) {
  BSTR name = nullptr;
  EXPECT_EQ(list->get_Name(&name), S_OK);
  return Take(name);
}
long Long(const Variant& v) { return v.vt == VT_I4 ? v.lVal : -99; }

std::string Param(int depth, const char* name, bool shipped, const char* invest) {
  const std::string t(static_cast<std::size_t>(depth), '\t');
  return t + "<COSTPARAMETER NAME=\"" + name + "\">\n" + t + "\t<DEFAULT>" + (shipped ? "1" : "0") +
         "</DEFAULT>\n" + t + "\t<INVEST>" + invest + "</INVEST>\n" + t +
         "\t<USAGEDURATION>0</USAGEDURATION>\n" + t + "\t<PARTRENEWING>0</PARTRENEWING>\n" + t +
         "\t<PARTMAINTENANCE>0</PARTMAINTENANCE>\n" + t + "\t<HOURSOPERATING>0</HOURSOPERATING>\n" + t +
         "</COSTPARAMETER>\n";
}
std::string Open(int depth, const char* name) {
  return std::string(static_cast<std::size_t>(depth), '\t') + "<COSTPARAMETERS NAME=\"" + name + "\">\n";
}
std::string Close(int depth) {
  return std::string(static_cast<std::size_t>(depth), '\t') + "</COSTPARAMETERS>\n";
}

// The top list with two parameters and a nested list "Heizung" that holds
// a nested list "Kessel" and one parameter; "Kessel" holds one shipped one.
struct Tree {
  Made<CCostParameterCollection> made;
  List top = made.As<IZelCostParameterCollection>();
  List heating, boiler;
  Tree() {
    NewParameter(top, "A", 1.5);
    heating = NewList(top, "Heizung");
    NewParameter(heating, "H", 2);
    boiler = NewList(heating, "Kessel");
    NewParameter(boiler, "K", 3, true);
    NewParameter(top, "B", 4, true);
  }
  // The whole file; without shipped parameters when !shipped.
  static std::string Text(bool shipped) {
    return Part("COSTPARAMETERS",
                Open(1, "Heizung") + Open(2, "Kessel") + (shipped ? Param(3, "K", true, "3") : "") + Close(2) +
                    Param(2, "H", false, "2") + Close(1) + Param(1, "A", false, "1.5") +
                    (shipped ? Param(1, "B", true, "4") : ""));
  }
};

}  // namespace

TEST(PresettoCostParameters, NestedListsComeFirstAndReadBackToTheSameTree) {
  Tree t;
  CZelCollectionImpl& top = t.made.Base<CZelCollectionImpl>();
  top.setWithDefault(true);
  EXPECT_EQ(WritePart(top), Tree::Text(true));

  Made<CCostParameterCollection> back;
  ASSERT_TRUE(zel::CXmlTreeBuilder(&back.Base<CZelCollectionImpl>(), "1.0").ReadDataString(Tree::Text(true)));
  back.Base<CZelCollectionImpl>().setWithDefault(true);
  EXPECT_EQ(WritePart(back.Base<CZelCollectionImpl>()), Tree::Text(true));
  EXPECT_EQ(back->Count(), 2);
  EXPECT_EQ(back->ItemAt(1)->name(), "B");
  ASSERT_EQ(back->CountNested(), 1);
  CCostParameterCollection* heating = back->NestedAt(0);
  EXPECT_EQ(heating->listName(), "Heizung");
  EXPECT_EQ(heating->nestedPosition(), 0);
  EXPECT_EQ(heating->ItemAt(0)->name(), "H");
  EXPECT_EQ(heating->NestedAt(0)->listName(), "Kessel");
  EXPECT_EQ(heating->NestedAt(0)->ItemAt(0)->name(), "K");
}

TEST(PresettoCostParameters, ARepeatedNestedNameIsIgnoredWithItsContent) {
  Made<CCostParameterCollection> made;
  ASSERT_TRUE(ReadPart(made.Base<CZelCollectionImpl>(),
                       "<COSTPARAMETERS NAME=\"N\"><COSTPARAMETERS NAME=\"D\">"
                       "<COSTPARAMETER NAME=\"first\"/></COSTPARAMETERS>"
                       "<COSTPARAMETERS NAME=\"D\"><COSTPARAMETER NAME=\"second\"/>"
                       "<COSTPARAMETERS NAME=\"deeper\"/></COSTPARAMETERS></COSTPARAMETERS>\n"
                       "<COSTPARAMETERS NAME=\"N\"><COSTPARAMETER NAME=\"other\"/></COSTPARAMETERS>\n"
                       "<OTHER><COSTPARAMETER NAME=\"swallowed\"/></OTHER>\n"));
  ASSERT_EQ(made->CountNested(), 1);
  EXPECT_EQ(made->Count(), 0);
  CCostParameterCollection* n = made->NestedAt(0);
  EXPECT_EQ(n->Count(), 0);
  ASSERT_EQ(n->CountNested(), 1);
  CCostParameterCollection* d = n->NestedAt(0);
  EXPECT_EQ(d->CountNested(), 0);
  ASSERT_EQ(d->Count(), 1);
  EXPECT_EQ(d->ItemAt(0)->name(), "first");
}

TEST(PresettoCostParameters, LookupsOfNestedListsAndParameters) {
  Tree t;
  List found;
  EXPECT_EQ(t.top->GetCollectionWithName(Bstr("Lüftung"), &found), S_OK);
  EXPECT_FALSE(found);
  ComPtr<IZelCostParameter> absent;
  EXPECT_EQ(t.top->GetWithName(Bstr("Lüftung"), &absent), E_FAIL);
  ASSERT_EQ(t.top->GetCollectionWithName(Bstr("Heizung"), &found), S_OK);
  EXPECT_EQ(found.get(), t.heating.get());
  Variant at;
  ASSERT_EQ(t.top->FindCollectionWithName(Bstr("Heizung"), &at), S_OK);
  EXPECT_EQ(Long(at), 0);
  ASSERT_EQ(t.top->FindCollectionWithName(Bstr("Kessel"), &at), S_OK);  // not a direct child
  EXPECT_EQ(Long(at), -1);

  // The quote rule on creation, not on the lookups by name.
  List quoted = NewList(t.top, "Zoll \"x\"");
  List again;
  EXPECT_EQ(t.top->NewCollection(Bstr("Zoll ''x''"), &again), E_FAIL);
  EXPECT_EQ(t.top->GetCollectionWithName(Bstr("Zoll \"x\""), &found), S_OK);
  EXPECT_FALSE(found);
  EXPECT_EQ(ListName(quoted), "Zoll ''x''");
  Variant n;
  ASSERT_EQ(t.top->get_CountCollection(&n), S_OK);
  EXPECT_EQ(Long(n), 2);
  ASSERT_EQ(t.top->GetCollectionAt(Variant("1"), &found), S_OK);
  EXPECT_EQ(found.get(), quoted.get());
  EXPECT_EQ(t.top->GetCollectionAt(Variant(static_cast<LONG>(2)), &found), E_FAIL);
  EXPECT_NE(t.top->GetCollectionAt(Variant("x"), &found), S_OK);

  // Removal moves the later lists down; the removed one keeps its content.
  Variant removed;
  ASSERT_EQ(t.top->RemoveCollection(t.heating.get(), &removed), S_OK);
  EXPECT_TRUE(IsTrue(removed));
  ASSERT_EQ(t.top->FindCollectionWithName(Bstr("Zoll ''x''"), &at), S_OK);
  EXPECT_EQ(Long(at), 0);
  ASSERT_EQ(t.top->RemoveCollection(t.heating.get(), &removed), S_OK);
  EXPECT_TRUE(IsFalse(removed));
  ASSERT_EQ(t.heating->get_CountCollection(&n), S_OK);
  EXPECT_EQ(Long(n), 1);

  // A parameter hands out its list; one of no list fails.
  ComPtr<IZelCostParameter> k;
  ASSERT_EQ(t.boiler->GetAt(Variant(static_cast<LONG>(0)), &k), S_OK);
  List owner;
  ASSERT_EQ(k->get_Collection(&owner), S_OK);
  EXPECT_EQ(owner.get(), t.boiler.get());
  Made<CCostParameter> alone;
  EXPECT_EQ(alone->get_Collection(&owner), E_FAIL);
  EXPECT_FALSE(owner);
}

TEST(PresettoCostParameters, ANamePutKeepsTheKeyUntilTheTreeIsReadAgain) {
  const std::string file = TestDir() + "/CostParameters.cfg";
  Tree t;
  List other = NewList(t.top, "Lüftung");
  ASSERT_EQ(t.heating->put_Name(Bstr("Wärme")), S_OK);
  EXPECT_EQ(ListName(t.heating), "Wärme");
  List found;
  ASSERT_EQ(t.top->GetCollectionWithName(Bstr("Wärme"), &found), S_OK);
  EXPECT_FALSE(found);
  ASSERT_EQ(t.top->GetCollectionWithName(Bstr("Heizung"), &found), S_OK);
  EXPECT_EQ(found.get(), t.heating.get());
  // A name another list of the parent shows is refused: the next read
  // would drop one of the two.
  EXPECT_EQ(other->put_Name(Bstr("Wärme")), E_FAIL);
  EXPECT_EQ(ListName(other), "Lüftung");
  // The top list has no parent: any name.
  ASSERT_EQ(t.top->put_Name(Bstr("Alle")), S_OK);

  Variant done;
  ASSERT_EQ(t.top->Save(Bstr(file), &done), S_OK);
  ASSERT_TRUE(IsTrue(done));
  EXPECT_NE(ReadFile(file).find("<COSTPARAMETERS NAME=\"Alle\">\n\t<COSTPARAMETERS NAME=\"Wärme\">"),
            std::string::npos);
  ASSERT_EQ(t.top->Open(Bstr(file), Missing(), &done), S_OK);
  ASSERT_TRUE(IsTrue(done));
  ASSERT_EQ(t.top->GetCollectionWithName(Bstr("Wärme"), &found), S_OK);
  EXPECT_TRUE(found);
  ASSERT_EQ(t.top->GetCollectionWithName(Bstr("Heizung"), &found), S_OK);
  EXPECT_FALSE(found);

  // A list whose parent let it go, or ended, takes any name.
  EXPECT_EQ(other->put_Name(Bstr("Wärme")), S_OK);
  List orphan;
  {
    Made<CCostParameterCollection> parent;
    List p = parent.As<IZelCostParameterCollection>();
    NewList(p, "A");
    orphan = NewList(p, "B");
    EXPECT_EQ(orphan->put_Name(Bstr("A")), E_FAIL);
  }
  EXPECT_EQ(orphan->put_Name(Bstr("A")), S_OK);
}

TEST(PresettoCostParameters, RemoveAllOpenWithResetAndRestoreEmptyTheWholeTree) {
  LogCapture log;
  const std::string file = TestDir() + "/CostParameters.cfg";
  Tree t;
  Variant done;
  ASSERT_EQ(t.top->Restore(&done), S_OK);
  EXPECT_TRUE(IsFalse(done));
  ASSERT_EQ(t.top->Flush(&done), S_OK);
  EXPECT_TRUE(IsFalse(done));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"WARNING:  CCostParameterCollection::Restore - no filename set",
                                                   "WARNING:  CCostParameterCollection::Flush - no filename set"}));

  WriteFile(file, Part("COSTPARAMETERS", Open(1, "Neu") + Close(1)));
  ASSERT_EQ(t.top->Open(Bstr(file), Flag(false), &done), S_OK);  // adds
  EXPECT_EQ(t.made->CountNested(), 2);
  ASSERT_EQ(t.top->Open(Bstr(file), Flag(true), &done), S_OK);  // replaces the tree
  ASSERT_EQ(t.made->CountNested(), 1);
  EXPECT_EQ(t.made->NestedAt(0)->listName(), "Neu");
  EXPECT_EQ(t.made->Count(), 0);
  // The lists dropped were emptied, also deeper down.
  Variant n;
  t.heating->get_Count(&n);
  EXPECT_EQ(Long(n), 0);
  t.boiler->get_Count(&n);
  EXPECT_EQ(Long(n), 0);

  NewParameter(NewList(t.top, "Alt"), "x");
  ASSERT_EQ(t.top->Restore(&done), S_OK);
  EXPECT_TRUE(IsTrue(done));
  ASSERT_EQ(t.made->CountNested(), 1);
  EXPECT_EQ(t.made->NestedAt(0)->listName(), "Neu");
  ASSERT_EQ(t.top->RemoveAll(), S_OK);
  EXPECT_EQ(t.made->CountNested(), 0);
}

TEST(PresettoCostParameters, ARootSaveWritesTheShippedParametersOfEveryLevel) {
  const std::string base = TestDir();
  const std::string file = base + "/CostParameters.cfg";
  Made<CConfigManager> root;
  List top;
  ASSERT_EQ(root->get_CostParameters(&top), S_OK);
  // The same tree as above in the root's list.
  NewParameter(top, "A", 1.5);
  List heating = NewList(top, "Heizung");
  NewParameter(heating, "H", 2);
  NewParameter(NewList(heating, "Kessel"), "K", 3, true);
  NewParameter(top, "B", 4, true);

  Variant done;
  ASSERT_EQ(root->Save(Bstr(base), Bstr("CostParameters"), &done), S_OK);
  ASSERT_TRUE(IsTrue(done));
  EXPECT_EQ(ReadFile(file), Tree::Text(true));
  // The switch is off again, on every level.
  ASSERT_EQ(top->Flush(&done), S_OK);
  ASSERT_TRUE(IsTrue(done));
  EXPECT_EQ(ReadFile(file), Tree::Text(false));
  ASSERT_EQ(root->SaveEx(Bstr(base), Bstr("CostParameters"), Flag(false), &done), S_OK);
  EXPECT_EQ(ReadFile(file), Tree::Text(false));
  // A nested list saved by itself follows its own switch (off).
  ASSERT_EQ(heating->Save(Bstr(base + "/heating.cfg"), &done), S_OK);
  EXPECT_EQ(ReadFile(base + "/heating.cfg").find("NAME=\"K\""), std::string::npos);
  // Reading the full file back through the root gives the same tree.
  ASSERT_EQ(root->Save(Bstr(base), Bstr("CostParameters"), &done), S_OK);
  ASSERT_EQ(root->Open(Bstr(base), Bstr("CostParameters"), Missing(), &done), S_OK);
  ASSERT_TRUE(IsTrue(done));
  ASSERT_EQ(root->Save(Bstr(base), Bstr("CostParameters"), &done), S_OK);
  EXPECT_EQ(ReadFile(file), Tree::Text(true));
}
