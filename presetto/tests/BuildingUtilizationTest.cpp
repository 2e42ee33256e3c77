// The building-usage part: its three blocks, the usages' reference lists
// resolved through the room configurations, groups and parameters, the
// with-default switch shared with the room configurations, and the copy of
// a room configuration with its usage defaults.
#include <gtest/gtest.h>

#include "PresettoTestSupport.h"
#include "catalogues/CatalogueFamilies.h"
#include "com/module.h"
#include "corelet/CXmlTreeBuilder.h"
#include "framework/ConfigManager.h"
#include "testsupport/Environment.h"

using namespace presetto;
using namespace ptest;

namespace {

// Checks the type before handing out lVal, so a count or position that comes back as another
// VARIANT type fails the test instead of being read through the wrong member.
LONG I4(const VARIANT& v) {
  EXPECT_EQ(v.vt, VT_I4);
  return v.lVal;
}

// Separates a name from a key inside an HREF. "Küche" + kToken + "7" is read as the name "Küche",
// and the token and key are not written back.
const std::string kToken = "_X123456789987654321X_";

// The name goes into the attribute as it is, so a caller has to pass text that is already escaped
// for XML.
std::string Usage(const std::string& name, const std::string& children = "") {
  return "<BUILDINGUTILIZATION NAME=\"" + name + "\">" + children + "</BUILDINGUTILIZATION>\n";
}
// The reference list inside one usage. It shares the ROOMCONFIGS tag with the block built by
// Rooms, but its items point to a room configuration by HREF and define nothing.
std::string Refs(std::initializer_list<std::string> hrefs) {
  std::string text = "<ROOMCONFIGS>";
  for (const std::string& h : hrefs) text += "<ROOMCONFIG HREF=\"" + h + "\"/>";
  return text + "</ROOMCONFIGS>";
}
// The block directly under the root, which holds the definitions that the HREFs of the usages are
// resolved against.
std::string Rooms(const std::string& body) { return "<ROOMCONFIGS>" + body + "</ROOMCONFIGS>\n"; }
// shipped sets DEFAULT to 1, which is what makes a plain Save leave the entry out and
// SaveWithDefault keep it.
std::string Room(const std::string& name, bool shipped = false) {
  return "<ROOMCONFIG NAME=\"" + name + "\"><DEFAULT>" + (shipped ? "1" : "0") + "</DEFAULT></ROOMCONFIG>";
}
std::string Groups(const std::string& body) {
  return "<BUILDINGUTILIZATIONGROUPS>" + body + "</BUILDINGUTILIZATIONGROUPS>\n";
}
std::string Group(const std::string& name, const std::string& form = "") {
  return "<BUILDINGUTILIZATIONGROUP NAME=\"" + name + "\"><FORM>" + form + "</FORM></BUILDINGUTILIZATIONGROUP>";
}

// One catalogue with a folder for its files. made has to be declared before itf, because itf's
// initialiser takes the interface from it.
struct Catalogue {
  Made<CBuildingUtilizationCollection> made;
  ComPtr<IZelBuildingUtilizationCollection> itf = made.As<IZelBuildingUtilizationCollection>();
  const std::string dir = TestDir();

  // Takes only what stands between the root tags; Part adds the root, so body must not contain it.
  std::string File(const std::string& name, const std::string& body) {
    const std::string file = dir + "/" + name;
    WriteFile(file, Part("BUILDINGUTILIZATIONS", body));
    return file;
  }
  // A missing reset empties the usages before reading. Only an explicit Flag(false) adds the
  // file's usages to those already held.
  bool Open(const std::string& file, const VARIANT& reset = Missing()) {
    Variant opened;
    EXPECT_EQ(itf->Open(Bstr(file), reset, &opened), S_OK);
    return IsTrue(opened);
  }
  ComPtr<IZelBuildingUtilization> Get(const std::string& name) {
    ComPtr<IZelBuildingUtilization> usage;
    EXPECT_EQ(itf->GetWithName(Bstr(name), &usage), S_OK) << name;
    return usage;
  }
  ComPtr<IZelReferenceCollection> Refs(const std::string& usage) {
    ComPtr<IZelReferenceCollection> refs;
    EXPECT_EQ(Get(usage)->get_RoomConfigs(&refs), S_OK);
    return refs;
  }
  ComPtr<IZelRoomConfigCollection> Rooms() {
    ComPtr<IZelRoomConfigCollection> rooms;
    EXPECT_EQ(itf->get_RoomConfigs(&rooms), S_OK);
    return rooms;
  }
  ComPtr<IZelBuildingUtilizationGroupCollection> Groups() {
    ComPtr<IZelBuildingUtilizationGroupCollection> groups;
    EXPECT_EQ(itf->get_BuildingUtilizationGroups(&groups), S_OK);
    return groups;
  }
  // Calls the property with DISPID 1 through IDispatch, so this one helper serves the usages, the
  // groups and the room configurations, whose interfaces differ.
  long Count(IDispatch* c) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Variant count;
    EXPECT_EQ(c->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &count, nullptr, nullptr), S_OK);
    return count.lVal;
  }
  // Each call overwrites the same out.cfg, so a test has to use the returned text before it saves
  // again. The name also matters to the test that reads out.cfg after a Flush.
  std::string Save(bool withDefault = false) {
    const std::string file = dir + "/out.cfg";
    Variant saved;
    EXPECT_EQ(withDefault ? itf->SaveWithDefault(Bstr(file), &saved) : itf->Save(Bstr(file), &saved), S_OK);
    EXPECT_TRUE(IsTrue(saved));
    return ReadFile(file);
  }
};

// Counts its references (a target of a reference list).
class Counted : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++count; }
  // Nothing is deleted at zero: the tests keep these objects on the stack and read count after the
  // list has let go of them.
  ULONG Release() override { return --count; }
  // Starts at 1 for the test's own hold, so a list that holds the object shows up as 2.
  ULONG count = 1;
};

}  // namespace

// ------------------------------------------------------------ the reference list
TEST(PresettoReferenceList, AnUnboundListAnswersNothing) {
  Made<CReferenceCollection> list;
  ComPtr<IZelReferenceCollection> refs = list.As<IZelReferenceCollection>();
  // With a name in the list, the failures below can only come from the missing target and not from
  // an empty list.
  list->names().Add("Büro");
  Variant v;
  ComPtr<IUnknown> found;
  EXPECT_EQ(refs->get_Count(&v), E_FAIL);
  EXPECT_EQ(refs->GetAt(Variant(static_cast<LONG>(0)), &found), E_FAIL);
  EXPECT_EQ(refs->GetWithName(Bstr("Büro"), &found), E_FAIL);
  EXPECT_EQ(refs->FindWithName(Bstr("Büro"), &v), E_FAIL);
  // Reading without an item tag takes nothing.
  ASSERT_TRUE(zel::CXmlTreeBuilder(list.get(), "1.0").ReadDataString(Part("ROOMCONFIGS", "<ROOMCONFIG HREF=\"x\"/>\n")));
  // Still only "Büro": the read itself succeeds, but without a bound item tag the ROOMCONFIG
  // element is not recognised as an item.
  EXPECT_EQ(list->names().GetSize(), 1);
  // A usage made on its own keeps an unbound list and has no group.
  Made<CBuildingUtilization> lone;
  ComPtr<IZelBuildingUtilization> usage = lone.As<IZelBuildingUtilization>();
  ComPtr<IZelReferenceCollection> own;
  // The usage does hand out its list; it is the calls on that list that fail, since no catalogue
  // has bound it to room configurations.
  ASSERT_EQ(usage->get_RoomConfigs(&own), S_OK);
  EXPECT_EQ(own->get_Count(&v), E_FAIL);
  ComPtr<IZelBuildingUtilizationGroup> group;
  EXPECT_EQ(usage->get_BuildingUtilizationGroup(&group), E_FAIL);
}

TEST(PresettoReferenceList, SetTargetReleasesTheTargetBefore) {
  // Declared outside the block so that both targets outlive the list and their counts can be read
  // after its end.
  Counted first, second;
  {
    Made<CReferenceCollection> list;
    // The list takes a reference of its own on the target, which raises the count from 1 to 2.
    list->SetTarget(&first, "ROOMCONFIG");
    EXPECT_EQ(first.count, 2u);
    list->SetTarget(&second, "ROOMCONFIG");
    EXPECT_EQ(first.count, 1u);
    EXPECT_EQ(second.count, 2u);
  }
  // The end of the list gives back the target it still held: 2 goes down to 1.
  EXPECT_EQ(second.count, 1u);
}

TEST(PresettoReferenceList, NamesResolvedThroughTheRoomConfigurations) {
  Catalogue t;
  // Room catalogue: Küche 0, büro 1, Bad 2. Reference list: Büro 0, Küche 1, Bad 2, Bad 3. GetAt
  // counts in the second order, FindWithName answers in the first.
  ASSERT_TRUE(t.Open(t.File("u.cfg", Rooms(Room("Küche") + Room("büro") + Room("Bad")) +
                                         Usage("Wohnen", Refs({"Büro", "Küche" + kToken + "7", "Bad", "Bad"})))));
  ComPtr<IZelReferenceCollection> refs = t.Refs("Wohnen");
  Variant v;
  ASSERT_EQ(refs->get_Count(&v), S_OK);
  EXPECT_EQ(I4(v), 4);  // the repeated HREF is kept twice
  ComPtr<IUnknown> found;
  // Listed but not in the catalogue (which holds büro only).
  EXPECT_EQ(refs->GetAt(Variant(static_cast<LONG>(0)), &found), E_FAIL);
  EXPECT_EQ(refs->GetWithName(Bstr("Büro"), &found), E_FAIL);
  // A name that cannot be resolved is an error for GetWithName, but for FindWithName it is a
  // normal answer: S_OK with position -1.
  ASSERT_EQ(refs->FindWithName(Bstr("Büro"), &v), S_OK);
  EXPECT_EQ(I4(v), -1);
  // Not listed (case counts), though the catalogue holds it.
  EXPECT_EQ(refs->GetWithName(Bstr("büro"), &found), E_FAIL);
  ASSERT_EQ(refs->FindWithName(Bstr("büro"), &v), S_OK);
  EXPECT_EQ(I4(v), -1);
  // The text before the token counts.
  ASSERT_EQ(refs->GetWithName(Bstr("Küche"), &found), S_OK);
  ComPtr<IZelRoomConfig> kitchen;
  // The reference list hands out plain IUnknown pointers, since it is not tied to one kind of
  // target; the caller asks for the interface it needs.
  ASSERT_EQ(found->QueryInterface(IZelRoomConfig::iid, reinterpret_cast<void**>(&kitchen)), S_OK);
  // The lambda turns the out parameter of get_Name into a value that can go straight into Take.
  EXPECT_EQ(Take([&] { BSTR n = nullptr; kitchen->get_Name(&n); return n; }()), "Küche");
  ASSERT_EQ(refs->FindWithName(Bstr("Bad"), &v), S_OK);
  EXPECT_EQ(I4(v), 2);  // position in the room-configuration catalogue
  // Indexes: out of range, and a text that converts.
  EXPECT_EQ(refs->GetAt(Variant(static_cast<LONG>(-1)), &found), E_FAIL);
  // The list has four entries, so 4 is the first index past the end.
  EXPECT_EQ(refs->GetAt(Variant(static_cast<LONG>(4)), &found), E_FAIL);
  found = nullptr;
  // "1" converts to index 1 of the reference list, where Küche stands. In the room catalogue Küche
  // is at 0, so this also shows which order counts.
  ASSERT_EQ(refs->GetAt(Variant("1"), &found), S_OK);
  EXPECT_EQ(found.get(), static_cast<IUnknown*>(kitchen.get()));
  // A text that is no number fails in the conversion, with a code other than the E_FAIL for an
  // index out of range.
  EXPECT_EQ(refs->GetAt(Variant("x"), &found), DISP_E_TYPEMISMATCH);
  // Written one line each, the token's key left out, the repeat twice.
  const std::string text = t.Save();
  EXPECT_NE(text.find("\t\t<ROOMCONFIGS>\n\t\t\t<ROOMCONFIG HREF=\"Büro\"></ROOMCONFIG>\n"
                      "\t\t\t<ROOMCONFIG HREF=\"Küche\"></ROOMCONFIG>\n\t\t\t<ROOMCONFIG HREF=\"Bad\"></ROOMCONFIG>\n"
                      "\t\t\t<ROOMCONFIG HREF=\"Bad\"></ROOMCONFIG>\n\t\t</ROOMCONFIGS>\n"),
            std::string::npos)
      << text;
}

TEST(PresettoReferenceList, HrefsAreEscapedAndReadBackEqual) {
  Catalogue t;
  // Text and child elements inside a ROOMCONFIG are ignored, and an element with another tag is
  // not taken even if it has an HREF. One name remains.
  ASSERT_TRUE(t.Open(t.File("u.cfg", Usage("U", "<ROOMCONFIGS><ROOMCONFIG HREF=\"A &amp; B &quot;C&quot; &lt;\">"
                                                "text<X/></ROOMCONFIG><OTHER HREF=\"no\"/></ROOMCONFIGS>"))));
  // Goes to the stored names directly: the file defines no room configurations, so resolving the
  // name through the interface would fail.
  CReferenceCollection* list =
      static_cast<CBuildingUtilization*>(t.made->ItemAt(0))->RoomConfigsObject();
  ASSERT_EQ(list->names().GetSize(), 1);
  // Double quotes stay as they are here. Names of catalogue entries are treated differently: there
  // each double quote becomes two apostrophes.
  EXPECT_EQ(list->names().GetAt(0), "A & B \"C\" <");
  const std::string text = t.Save();
  Catalogue back;
  // Cuts out what stands between the root tags, because File wraps its text in a root again. 22 is
  // the length of "<BUILDINGUTILIZATIONS>".
  ASSERT_TRUE(back.Open(back.File("again.cfg", text.substr(text.find("<BUILDINGUTILIZATIONS>") + 22,
                                                          text.rfind("</BUILDINGUTILIZATIONS>") -
                                                              text.find("<BUILDINGUTILIZATIONS>") - 22))));
  EXPECT_EQ(static_cast<CBuildingUtilization*>(back.made->ItemAt(0))->RoomConfigsObject()->names().GetAt(0),
            "A & B \"C\" <");
}

// ------------------------------------------------------------ the usage catalogue
TEST(PresettoBuildingUtilization, BlocksWrittenInTheirOrderWhateverTheOrderRead) {
  Catalogue t;
  // Everything is out of order on purpose: a usage before the groups it may name, its children
  // mixed, the groups in two blocks, and Wohnhaus and Wohnen defined twice. The second definitions
  // are dropped whole, so LOFT "zweite" is not merged into the first Wohnhaus.
  const std::string file =
      t.File("u.cfg", Usage("Wohnhaus", "<PARAMETERS><CONFIGPARAMETER NAME=\"p\"><VALUE>keine Zahl</VALUE>"
                                        "<TYPE>DOUBLE</TYPE></CONFIGPARAMETER></PARAMETERS><STOREYSMAX>2</STOREYSMAX>"
                                        "<STOREYSMIN>5</STOREYSMIN><BUILDINGUTILIZATIONGROUP>Fehlt</BUILDINGUTILIZATIONGROUP>"
                                        "<IMAGE>haus.png</IMAGE>" + Refs({"Küche"})) +
                          Rooms("") + Groups(Group("Wohnen", "")) + Usage("Wohnhaus", "<LOFT>zweite</LOFT>") +
                          Groups(Group("Büro", "offen") + Group("Wohnen", "zweite")));
  ASSERT_TRUE(t.Open(file));
  // Values are carried through without being judged: STOREYSMIN 5 stays above STOREYSMAX 2, a
  // DOUBLE parameter keeps "keine Zahl", and the unknown group name "Fehlt" is written back.
  // Fields the input did not give appear as 0 or empty.
  EXPECT_EQ(t.Save(),
            Part("BUILDINGUTILIZATIONS",
                 "\t<BUILDINGUTILIZATIONGROUPS>\n"
                 "\t\t<BUILDINGUTILIZATIONGROUP NAME=\"Wohnen\">\n\t\t\t<ENTITIESMIN>0</ENTITIESMIN>\n"
                 "\t\t\t<ENTITIESMAX>0</ENTITIESMAX>\n\t\t\t<FORM></FORM>\n\t\t\t<TYPE></TYPE>\n"
                 "\t\t</BUILDINGUTILIZATIONGROUP>\n"
                 "\t\t<BUILDINGUTILIZATIONGROUP NAME=\"Büro\">\n\t\t\t<ENTITIESMIN>0</ENTITIESMIN>\n"
                 "\t\t\t<ENTITIESMAX>0</ENTITIESMAX>\n\t\t\t<FORM>offen</FORM>\n\t\t\t<TYPE></TYPE>\n"
                 "\t\t</BUILDINGUTILIZATIONGROUP>\n"
                 "\t</BUILDINGUTILIZATIONGROUPS>\n"
                 "\t<ROOMCONFIGS>\n\t</ROOMCONFIGS>\n"
                 "\t<BUILDINGUTILIZATION NAME=\"Wohnhaus\">\n\t\t<DEFAULT>0</DEFAULT>\n"
                 "\t\t<BUILDINGUTILIZATIONGROUP>Fehlt</BUILDINGUTILIZATIONGROUP>\n\t\t<BASEMENT></BASEMENT>\n"
                 "\t\t<LOFT></LOFT>\n\t\t<STOREYSMIN>5</STOREYSMIN>\n\t\t<STOREYSMAX>2</STOREYSMAX>\n"
                 "\t\t<IMAGE>haus.png</IMAGE>\n"
                 "\t\t<ROOMCONFIGS>\n\t\t\t<ROOMCONFIG HREF=\"Küche\"></ROOMCONFIG>\n\t\t</ROOMCONFIGS>\n"
                 "\t\t<PARAMETERS>\n\t\t\t<CONFIGPARAMETER NAME=\"p\">\n\t\t\t\t<TYPE>DOUBLE</TYPE>\n"
                 "\t\t\t\t<VALUE>keine Zahl</VALUE>\n\t\t\t</CONFIGPARAMETER>\n\t\t</PARAMETERS>\n"
                 "\t</BUILDINGUTILIZATION>\n"));
  // A group the group catalogue does not hold; one it holds; a group set
  // by its object.
  ComPtr<IZelBuildingUtilization> house = t.Get("Wohnhaus");
  ComPtr<IZelBuildingUtilizationGroup> group;
  // The usage stores its group as a name and looks it up on request. No group is called "Fehlt",
  // so the getter fails although the name is kept.
  EXPECT_EQ(house->get_BuildingUtilizationGroup(&group), E_FAIL);
  ComPtr<IZelBuildingUtilizationGroup> office;
  ASSERT_EQ(t.Groups()->GetWithName(Bstr("Büro"), &office), S_OK);
  // Setting by object replaces the stored name, and the getter then finds that same object in the
  // group catalogue.
  ASSERT_EQ(house->put_BuildingUtilizationGroup(office.get()), S_OK);
  ASSERT_EQ(house->get_BuildingUtilizationGroup(&group), S_OK);
  EXPECT_EQ(group.get(), office.get());
  // GetWithNameV converts its name.
  ComPtr<IZelBuildingUtilization> byVariant;
  EXPECT_EQ(t.itf->GetWithNameV(Variant("Wohnhaus"), &byVariant), S_OK);
  EXPECT_EQ(byVariant.get(), house.get());
  // The number becomes the name "12", which no usage has. The failure is therefore E_FAIL from the
  // lookup and not a type mismatch.
  EXPECT_EQ(t.itf->GetWithNameV(Variant(static_cast<LONG>(12)), &byVariant), E_FAIL);
  // The parameter list: renamed through its interface.
  ComPtr<IZelConfigParameterCollection> parameters;
  ASSERT_EQ(house->get_ConfigParameters(&parameters), S_OK);
  ComPtr<IZelConfigParameter> p;
  ASSERT_EQ(parameters->GetAt(Variant(static_cast<LONG>(0)), &p), S_OK);
  ASSERT_EQ(p->put_Name(Bstr("q")), S_OK);
  Variant at;
  parameters->FindWithName(Bstr("q"), &at);
  // The entry keeps its position 0 and is found under the new name, so the rename reached the
  // list's name lookup as well.
  EXPECT_EQ(I4(at), 0);
}

TEST(PresettoBuildingUtilization, ShippedUsagesAndRoomConfigurationsFollowTheSwitch) {
  Catalogue t;
  // One shipped and one own entry of each kind, so each save can be checked for what it keeps and
  // what it leaves out.
  const std::string file = t.File("u.cfg", Rooms(Room("Büro", true) + Room("Flur")) +
                                               Usage("Schule", "<DEFAULT>1</DEFAULT>") + Usage("Eigene"));
  ASSERT_TRUE(t.Open(file));
  const auto has = [](const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
  };
  std::string text = t.Save();
  EXPECT_FALSE(has(text, "NAME=\"Schule\""));
  EXPECT_FALSE(has(text, "NAME=\"Büro\""));
  EXPECT_TRUE(has(text, "NAME=\"Eigene\""));
  EXPECT_TRUE(has(text, "NAME=\"Flur\""));
  text = t.Save(true);
  EXPECT_TRUE(has(text, "NAME=\"Schule\""));
  EXPECT_TRUE(has(text, "NAME=\"Büro\""));
  Variant flushed;
  // Flush writes to out.cfg, the file saved last. The shipped room configuration is gone from it
  // again, so SaveWithDefault changed the switch for its own save only.
  ASSERT_EQ(t.itf->Flush(&flushed), S_OK);
  EXPECT_FALSE(has(ReadFile(t.dir + "/out.cfg"), "NAME=\"Büro\""));
  // The root's Save writes everything.
  ComPtr<IZelConfigManager> root;
  ASSERT_EQ(CConfigManager::CreateInstance(&root), S_OK);
  Variant opened, saved;
  ComPtr<IZelBuildingUtilizationCollection> part;
  // The part is the root's own collection: what is opened through part here is what root->Save
  // writes below.
  ASSERT_EQ(root->get_BuildingUtilizations(&part), S_OK);
  ASSERT_EQ(part->Open(Bstr(file), Missing(), &opened), S_OK);
  // The root builds the file name from folder and part name, here BuildingUtilizations.cfg in
  // t.dir.
  ASSERT_EQ(root->Save(Bstr(t.dir), Bstr("BuildingUtilizations"), &saved), S_OK);
  text = ReadFile(t.dir + "/BuildingUtilizations.cfg");
  EXPECT_TRUE(has(text, "NAME=\"Schule\""));
  EXPECT_TRUE(has(text, "NAME=\"Büro\""));
  // OpenEx with vDefault FALSE drops only the shipped usages.
  ASSERT_EQ(root->OpenEx(Bstr(t.dir), Bstr("BuildingUtilizations"), Flag(true), Flag(false), &opened), S_OK);
  EXPECT_TRUE(IsTrue(opened));
  Variant count;
  part->get_Count(&count);
  // Schule was shipped and is dropped; Eigene remains.
  EXPECT_EQ(I4(count), 1);
  ComPtr<IZelRoomConfigCollection> rooms;
  ASSERT_EQ(part->get_RoomConfigs(&rooms), S_OK);
  rooms->get_Count(&count);
  // The shipped Büro stays next to Flur, because vDefault does not reach the room configurations.
  EXPECT_EQ(I4(count), 2);
}

TEST(PresettoBuildingUtilization, ResetEmptiesTheUsagesOnly) {
  Catalogue t;
  // Doppelt appears twice with different LOFT texts, which shows that the first definition wins
  // within one file too.
  ASSERT_TRUE(t.Open(t.File("1.cfg", Groups(Group("G", "erste")) + Rooms(Room("R")) + Usage("U1") +
                                         Usage("Doppelt", "<LOFT>erste</LOFT>") + Usage("Doppelt", "<LOFT>zweite</LOFT>"))));
  ComPtr<IZelBuildingUtilization> twice = t.Get("Doppelt");
  BSTR loft = nullptr;
  twice->get_Loft(&loft);
  EXPECT_EQ(Take(loft), "erste");
  // The usages are emptied first, so U2 is the only one left. Groups and room configurations only
  // grow: G and H, R and R2.
  ASSERT_TRUE(t.Open(t.File("2.cfg", Groups(Group("G", "zweite") + Group("H")) + Rooms(Room("R2")) + Usage("U2"))));
  EXPECT_EQ(t.Count(t.itf.get()), 1);
  EXPECT_EQ(t.Count(t.Groups().get()), 2);
  EXPECT_EQ(t.Count(t.Rooms().get()), 2);
  ComPtr<IZelBuildingUtilizationGroup> g;
  ASSERT_EQ(t.Groups()->GetWithName(Bstr("G"), &g), S_OK);
  BSTR form = nullptr;
  g->get_Form(&form);
  EXPECT_EQ(Take(form), "erste");  // the first definition wins
  // Restore and RemoveAll touch the usages only too.
  Variant restored;
  // Reads 2.cfg again, the file opened last.
  ASSERT_EQ(t.itf->Restore(&restored), S_OK);
  EXPECT_TRUE(IsTrue(restored));
  ASSERT_EQ(t.itf->RemoveAll(), S_OK);
  EXPECT_EQ(t.Count(t.itf.get()), 0);
  EXPECT_EQ(t.Count(t.Rooms().get()), 2);
  // Open without reset adds the usages of new names.
  ASSERT_TRUE(t.Open(t.File("3.cfg", Usage("U2") + Usage("U3")), Flag(false)));
  ASSERT_TRUE(t.Open(t.File("4.cfg", Usage("U3") + Usage("U4")), Flag(false)));
  // After RemoveAll, 3.cfg brings U2 and U3, and 4.cfg adds only U4 because U3 is already there:
  // three in all.
  EXPECT_EQ(t.Count(t.itf.get()), 3);
}

TEST(PresettoBuildingUtilization, RoomConfigurationsAddedAndRemovedByExactName) {
  Catalogue t;
  // "Büro" is the beginning of "Büro groß", so a comparison that stopped early would remove or
  // refuse the wrong entry below.
  ASSERT_TRUE(t.Open(t.File("u.cfg", Rooms(Room("Büro") + Room("Büro groß") + Room("")) +
                                         Usage("U", Refs({"Büro groß"})) + Usage("Leer"))));
  ComPtr<IZelBuildingUtilization> u = t.Get("U");
  const auto room = [&](const char* name) {
    ComPtr<IZelRoomConfig> r;
    EXPECT_EQ(t.Rooms()->GetWithName(Bstr(name), &r), S_OK);
    return r;
  };
  // Joins the stored names with "|" in list order, so one comparison checks both content and
  // order.
  const auto names = [&](const char* usage) {
    const zel::CSortStringArray& list =
        static_cast<CBuildingUtilization*>(t.made->ItemAt(t.made->FindPosition(usage)))->RoomConfigsObject()->names();
    std::string all;
    for (long i = 0; i < list.GetSize(); ++i) all += (i ? "|" : "") + list.GetAt(i);
    return all;
  };
  Variant done;
  // Removing a room configuration that is not listed is no error: S_OK, a FALSE flag and an
  // unchanged list.
  ASSERT_EQ(u->RemoveRoomConfig(room("Büro").get(), &done), S_OK);
  EXPECT_TRUE(IsFalse(done));
  EXPECT_EQ(names("U"), "Büro groß");
  ASSERT_EQ(u->AddRoomConfig(room("Büro").get(), &done), S_OK);
  EXPECT_TRUE(IsTrue(done));
  // A new name goes to the end of the list, although "Büro" would sort before "Büro groß".
  EXPECT_EQ(names("U"), "Büro groß|Büro");
  ASSERT_EQ(u->AddRoomConfig(room("Büro groß").get(), &done), S_OK);
  // Adding refuses a name already listed, with the flag only. Reading a file differs: there a
  // repeated HREF is kept twice.
  EXPECT_TRUE(IsFalse(done));
  ASSERT_EQ(u->RemoveRoomConfig(room("Büro").get(), &done), S_OK);
  EXPECT_TRUE(IsTrue(done));
  EXPECT_EQ(names("U"), "Büro groß");
  // An empty name is a name of its own.
  ComPtr<IZelBuildingUtilization> empty = t.Get("Leer");
  ASSERT_EQ(empty->AddRoomConfig(room("").get(), &done), S_OK);
  EXPECT_TRUE(IsTrue(done));
  ASSERT_EQ(u->AddRoomConfig(room("").get(), &done), S_OK);
  EXPECT_TRUE(IsTrue(done));
  EXPECT_EQ(u->AddRoomConfig(nullptr, &done), E_POINTER);
}

TEST(PresettoBuildingUtilization, LogLinesAFailingWriteAndTheCollectionsEnd) {
  LogCapture log;
  Catalogue t;
  Variant flag;
  // Nothing was opened or saved yet, so there is no file to go to. The call still returns S_OK and
  // reports through the flag and the log.
  ASSERT_EQ(t.itf->Restore(&flag), S_OK);
  EXPECT_TRUE(IsFalse(flag));
  ASSERT_EQ(t.itf->Flush(&flag), S_OK);
  EXPECT_TRUE(IsFalse(flag));
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("CBuildingUtilizationCollection::Restore - no filename set"), std::string::npos);
  EXPECT_NE(lines[1].find("CBuildingUtilizationCollection::Flush - no filename set"), std::string::npos);

  // A write that fails in the middle (a room configuration or a usage)
  // reports FALSE and leaves the old file whole.
  std::string many;
  // Forty room configurations make the saved text longer than the 4000 bytes allowed below, so the
  // write breaks off partway.
  for (int i = 0; i < 40; ++i) many += Room("Raum " + std::to_string(i));
  ASSERT_TRUE(t.Open(t.File("u.cfg", Rooms(many) + Usage("U"))));
  const std::string file = t.dir + "/kept.cfg";
  WriteFile(file, "old");
  // Starts with a value that Save does not return here, so S_OK afterwards proves that the lambda
  // ran.
  HRESULT h = E_UNEXPECTED;
  ASSERT_TRUE(testsupport::WithFileSizeLimit(4000, [&] { h = t.itf->Save(Bstr(file), &flag); }));
  ASSERT_EQ(h, S_OK);
  EXPECT_TRUE(IsFalse(flag));
  EXPECT_EQ(ReadFile(file), "old");

  // The catalogue's end releases its usages; a usage a client keeps has no
  // group any more, and its list keeps the room configurations it names.
  const long locks = com::ModuleLockCount();
  // Declared outside the block so that this usage survives its catalogue. The lock count was taken
  // while t already existed, so t does not disturb the comparison at the end.
  ComPtr<IZelBuildingUtilization> kept;
  {
    Catalogue other;
    ASSERT_TRUE(other.Open(other.File("k.cfg", Rooms(Room("R")) + Usage("K", Refs({"R"})) + Usage("L"))));
    kept = other.Get("K");
  }
  ComPtr<IZelBuildingUtilizationGroup> group;
  EXPECT_EQ(kept->get_BuildingUtilizationGroup(&group), E_FAIL);
  ComPtr<IZelReferenceCollection> refs;
  ASSERT_EQ(kept->get_RoomConfigs(&refs), S_OK);
  ComPtr<IUnknown> room;
  // The list holds its own reference to the room configurations, so the name "R" still resolves
  // after the catalogue is gone.
  EXPECT_EQ(refs->GetAt(Variant(static_cast<LONG>(0)), &room), S_OK);
  // These references have to be dropped before the count is compared, since each object still held
  // would keep its lock.
  room = nullptr;
  refs = nullptr;
  kept = nullptr;
  EXPECT_EQ(com::ModuleLockCount(), locks);
}

// ------------------------------------------------------------ copying room configurations
TEST(PresettoRoomConfig, CopyWithItsUsageDefaults) {
  LogCapture log;
  Catalogue t;
  // The tag that is read is REALTIVEHUMIDITY. RELATIVEHUMIDITY counts as an unknown element, so
  // its "x" is neither returned by the getter nor written back.
  ASSERT_TRUE(t.Open(t.File("u.cfg", Rooms("<ROOMCONFIG NAME=\"Büro\"><DEFAULT>1</DEFAULT><EN>4</EN>"
                                           "<REALTIVEHUMIDITY>40-60</REALTIVEHUMIDITY><RELATIVEHUMIDITY>x</RELATIVEHUMIDITY>"
                                           "<USAGEDEFAULTS><USAGEDEFAULT NAME=\"a\"><GROUP>g</GROUP><COUNT>2</COUNT>"
                                           "</USAGEDEFAULT><USAGEDEFAULT NAME=\"b\"><PERCENTAGE>0.5</PERCENTAGE>"
                                           "</USAGEDEFAULT></USAGEDEFAULTS></ROOMCONFIG>"))));
  ComPtr<IZelRoomConfig> office, copy, refused;
  ASSERT_EQ(t.Rooms()->GetWithName(Bstr("Büro"), &office), S_OK);
  ASSERT_EQ(office->Copy(Bstr("Büro \"2\""), &copy), S_OK);
  BSTR text = nullptr;
  copy->get_Name(&text);
  // The name of a copy goes through the same quote rule as other entry names: each double quote
  // becomes two apostrophes.
  EXPECT_EQ(Take(text), "Büro ''2''");
  copy->get_RelativeHumidity(&text);
  EXPECT_EQ(Take(text), "40-60");
  Variant value;
  copy->get_EN(&value);
  EXPECT_EQ(I4(value), 4);
  copy->get_Default(&value);
  // Fields are copied, but the Default flag is not: the source has 1, while the copy starts as an
  // entry of the user's own.
  EXPECT_TRUE(IsFalse(value));
  // The usage defaults are copies of their own.
  ComPtr<IZelUsageDefaultCollection> mine, theirs;
  ASSERT_EQ(copy->get_UsageDefaults(&mine), S_OK);
  ASSERT_EQ(office->get_UsageDefaults(&theirs), S_OK);
  EXPECT_NE(mine.get(), theirs.get());
  ComPtr<IZelUsageDefault> row, source;
  ASSERT_EQ(mine->GetAt(Variant(static_cast<LONG>(1)), &row), S_OK);
  row->get_Name(&text);
  EXPECT_EQ(Take(text), "b");
  ASSERT_EQ(mine->GetAt(Variant(static_cast<LONG>(0)), &row), S_OK);
  row->get_Count(&value);
  EXPECT_EQ(I4(value), 2);
  // Changes the copy's row to 9; the source must still say 2, otherwise both would share one
  // object.
  row->put_Count(Variant(static_cast<LONG>(9)));
  ASSERT_EQ(theirs->GetAt(Variant(static_cast<LONG>(0)), &source), S_OK);
  source->get_Count(&value);
  EXPECT_EQ(I4(value), 2);
  // Written with DEFAULT false, also when shipped entries are left out.
  const std::string saved = t.Save();
  // The source is shipped, so the plain Save leaves it out and writes only the copy.
  EXPECT_EQ(saved.find("NAME=\"Büro\""), std::string::npos);
  const auto entry = saved.find("<ROOMCONFIG NAME=\"Büro ''2''\">");
  ASSERT_NE(entry, std::string::npos) << saved;
  // Searching from the copy's own start tag onwards keeps an earlier DEFAULT in the file from
  // satisfying the check.
  EXPECT_NE(saved.find("<DEFAULT>0</DEFAULT>", entry), std::string::npos);
  EXPECT_NE(saved.find("\t\t\t\t<USAGEDEFAULT NAME=\"a\">\n\t\t\t\t\t<GROUP>g</GROUP>\n", entry), std::string::npos);
  EXPECT_EQ(saved.find("RELATIVEHUMIDITY>x"), std::string::npos);
  // To its own name, and without a collection.
  EXPECT_EQ(office->Copy(Bstr("Büro"), &refused), E_FAIL);
  Made<CRoomConfig> lone;
  // The copy is created in the collection of its source, so an entry without one has nowhere to
  // put it.
  EXPECT_EQ(lone.As<IZelRoomConfig>()->Copy(Bstr("X"), &refused), E_FAIL);
  EXPECT_EQ(refused.get(), nullptr);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("ERROR"), std::string::npos);
  EXPECT_NE(lines[0].find("CRoomConfig::Copy - configuration already exist"), std::string::npos);
  EXPECT_NE(lines[1].find("CRoomConfig::Copy - collection not set"), std::string::npos);
}

TEST(PresettoRoomConfig, ACopyWhoseUsageDefaultsCannotBeMadeIsRemoved) {
  Made<CRoomConfigCollection> made;
  CZelCollectionImpl& rooms = made.Base<CZelCollectionImpl>();
  auto* office = static_cast<CRoomConfig*>(rooms.CreateItem("Büro", false));
  // One usage default is needed: copying this row is the step that is made to fail.
  office->UsageDefaultsObject()->CreateItem("a", false);
  ComPtr<IZelRoomConfig> source;
  ASSERT_EQ(office->EntryUnknown()->QueryInterface(IZelRoomConfig::iid, reinterpret_cast<void**>(&source)), S_OK);
  ComPtr<IZelRoomConfig> copy;
  // The copy and its usage-default list are made; its row is not.
  FailCreationAfter(2);
  EXPECT_EQ(source->Copy(Bstr("Kopie"), &copy), E_FAIL);
  // Ends the forced failure before the checks, so that no later creation is refused.
  FailCreationAfter(-1);
  EXPECT_EQ(copy.get(), nullptr);
  // The copy had already been added when its row failed, so a count of 1 shows that it was taken
  // out again.
  EXPECT_EQ(rooms.Count(), 1);
}
