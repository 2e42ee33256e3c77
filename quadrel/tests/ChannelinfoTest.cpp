// Channel infos: the links to an energy source or a water terminal and to
// an administration entity, sub-channels within the datasource info, the
// copy, the channel list's lookups, the project file, and what the site
// learns from the channels (IsUsed, deletion).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdminSupport.h"
#include "CProject.h"
#include "ProjectSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::Id;
using qt::IsTrue;
using qt::Lines;
using qt::LogCapture;

// Records the dispids of a channel's events.
class ChannelSink : public qt::Recorder<_IZelChannelinfoEventsSink> {
 public:
  // The sink's arguments are ignored, so a 7 tells that a sub-channel was added but not which one;
  // tests that need the object read it back from the channel.
  HRESULT OnNameChange(IZelChannelinfo*) override { return note(1); }
  HRESULT OnDescriptionChange(IZelChannelinfo*) override { return note(2); }
  HRESULT OnAddAdministrationEntity(IZelChannelinfo*, IZelAdministrationEntity*) override { return note(3); }
  HRESULT OnRemoveAdministrationEntity(IZelChannelinfo*, IZelAdministrationEntity*) override { return note(4); }
  HRESULT OnNewCounter(IZelChannelinfo*, IZelCounter*) override { return note(5); }
  HRESULT OnDeleteCounter(IZelChannelinfo*, IZelCounter*) override { return note(6); }
  HRESULT OnAddSubChannel(IZelChannelinfo*, IZelChannelinfo*) override { return note(7); }
  HRESULT OnRemoveSubChannel(IZelChannelinfo*, IZelChannelinfo*) override { return note(8); }
  // The icon event is 9 here but 7 in the channel folder's sink, so expected vectors cannot be
  // carried over from one to the other.
  HRESULT OnIconChange(IZelChannelinfo*) override { return note(9); }
};

using ChannelWatch = qt::Watch<ChannelSink>;

// A project with a building whose site has an energy source and a water
// terminal, an administration entity, and one datasource info with the
// channels A, B, C.
struct Channels {
  // Released last, since members are destroyed in reverse order; the objects below let go of their
  // references before the project does.
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> building;
  ComPtr<IZelSite> site;
  ComPtr<IZelEnergySource> gas;
  ComPtr<IZelWaterTerminal> water;
  ComPtr<IZelAdministrationEntity> entity;
  ComPtr<IZelDatasourceinfo> source;
  ComPtr<IZelChannelinfo> a, b, c;
  // The order follows the ownership: the site comes from the building, gas and water from the
  // site, and the channels from the datasource info. EXPECT is used because ASSERT cannot stand in
  // a constructor, so a failed step does not stop the next.
  Channels() {
    EXPECT_EQ(project->NewBuilding(Bstr("Haus").get(), &building), S_OK);
    EXPECT_EQ(building->get_Site(&site), S_OK);
    EXPECT_EQ(site->NewEnergySource(Bstr("GAS").get(), &gas), S_OK);
    EXPECT_EQ(site->NewWaterTerminal(Bstr("Wasser").get(), &water), S_OK);
    EXPECT_EQ(project->NewAdministrationEntity(Bstr("Verwaltung").get(), &entity), S_OK);
    // This is the building whose site holds gas and water. The channels' supply links depend on
    // it: a test below takes the building away and the links go with it.
    EXPECT_EQ(project->NewDatasourceinfo(Bstr("Zentrale").get(), building.get(), &source), S_OK);
    // A, B, C in this order matters: the project file test later fetches B by index 1.
    EXPECT_EQ(source->NewChannelinfo(Bstr("A").get(), &a), S_OK);
    EXPECT_EQ(source->NewChannelinfo(Bstr("B").get(), &b), S_OK);
    EXPECT_EQ(source->NewChannelinfo(Bstr("C").get(), &c), S_OK);
  }
  // Splits the two results of a call: the HRESULT must be S_OK and is checked here, the boolean
  // answer is returned. EXPECT_FALSE on it therefore means a refusal without an error, and calls
  // that should fail with a code are made directly. No fixture state is used, so channels of
  // another project may be passed.
  bool call(HRESULT (IZelChannelinfo::*op)(VARIANT*), IZelChannelinfo* on) {
    Variant ok;
    EXPECT_EQ((on->*op)(&ok), S_OK);
    return IsTrue(ok);
  }
  // Arg is deduced both from the method and from the argument, and the two must agree:
  // AddEnergySource fits only an energy source pointer. A bare nullptr gives nothing to deduce and
  // needs a cast.
  template <class Arg>
  bool call(HRESULT (IZelChannelinfo::*op)(Arg*, VARIANT*), IZelChannelinfo* on, Arg* arg) {
    Variant ok;
    EXPECT_EQ((on->*op)(arg, &ok), S_OK);
    return IsTrue(ok);
  }
  bool modified() {
    Variant v;
    EXPECT_EQ(project->get_IsModified(&v), S_OK);
    return IsTrue(v);
  }
  // Call this just before the step under test, as building the fixture or an earlier step may have
  // set the flag.
  void clearModified() { EXPECT_EQ(project->put_IsModified(Variant(false)), S_OK); }
};

// A channel has room for one supply link. While A holds gas, water and even the same gas again are
// refused; only after RemoveEnergySource is water accepted.
TEST(QuadrelChannelinfo, EnergySourceAndWaterTerminalExcludeEachOther) {
  Channels t;
  LogCapture log;
  t.clearModified();
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddEnergySource, t.a.get(), t.gas.get()));
  EXPECT_TRUE(t.modified());
  EXPECT_FALSE(t.call(&IZelChannelinfo::AddWaterTerminal, t.a.get(), t.water.get()));
  EXPECT_FALSE(t.call(&IZelChannelinfo::AddEnergySource, t.a.get(), t.gas.get()));
  ComPtr<IZelEnergySource> linked;
  ASSERT_EQ(t.a->get_EnergySource(&linked), S_OK);
  EXPECT_EQ(Id(linked.get()), Id(t.gas.get()));
  ComPtr<IZelWaterTerminal> none;
  // Asking for a link that is not there is an error, not S_OK with null. get_HasWaterTerminal,
  // used below, asks the same without failing.
  EXPECT_EQ(t.a->get_WaterTerminal(&none), E_POINTER);
  EXPECT_TRUE(t.call(&IZelChannelinfo::RemoveEnergySource, t.a.get()));
  // A second removal answers S_OK with false and, as the expected log shows, writes no line.
  EXPECT_FALSE(t.call(&IZelChannelinfo::RemoveEnergySource, t.a.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddWaterTerminal, t.a.get(), t.water.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::get_HasWaterTerminal, t.a.get()));
  EXPECT_FALSE(t.call(&IZelChannelinfo::get_HasEnergySource, t.a.get()));

  // Connections of another project are not found.
  Channels other;
  // B has no link yet, so the refusal cannot come from the rule of one link; it comes from the
  // lookup, which does not find the other project's connection.
  EXPECT_FALSE(t.call(&IZelChannelinfo::AddEnergySource, t.b.get(), other.gas.get()));
  EXPECT_FALSE(t.call(&IZelChannelinfo::AddWaterTerminal, t.b.get(), other.water.get()));
  Variant ok;
  EXPECT_EQ(t.b->AddEnergySource(nullptr, &ok), E_POINTER);
  EXPECT_EQ(t.b->AddWaterTerminal(nullptr, &ok), E_POINTER);
  // Four refusals give four lines in the order of the calls. The second removal and the null
  // arguments leave no trace in the log.
  EXPECT_EQ(Lines(log), (std::vector<std::string>{"4 CChannelinfo::AddWaterTerminal - already connected",
                                                  "4 CChannelinfo::AddEnergySource - already connected",
                                                  "3 CChannelinfo::AddEnergySource - energysource not found.",
                                                  "3 CChannelinfo::AddWaterTerminal - waterterminal not found."}));
}

// The administration entity does not share the place of the supply link: A holds gas and still
// takes the entity. Only one entity fits, but here the second attempt is refused without a log
// line.
TEST(QuadrelChannelinfo, AdministrationEntityBesideASupplyLinkWithEvents) {
  Channels t;
  ChannelWatch w(t.a.get());
  LogCapture log;
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddEnergySource, t.a.get(), t.gas.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddAdministrationEntity, t.a.get(), t.entity.get()));
  EXPECT_FALSE(t.call(&IZelChannelinfo::AddAdministrationEntity, t.a.get(), t.entity.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::get_HasAdministrationEntity, t.a.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::RemoveAdministrationEntity, t.a.get()));
  EXPECT_FALSE(t.call(&IZelChannelinfo::RemoveAdministrationEntity, t.a.get()));
  EXPECT_TRUE(Lines(log).empty());
  // Name and Description fire on change only; Icon fires and marks.
  ASSERT_EQ(t.a->put_Name(Bstr("A").get()), S_OK);
  // The call before put the name A already has and fired nothing; this one changes it and gives
  // the single 1.
  ASSERT_EQ(t.a->put_Name(Bstr("A2").get()), S_OK);
  ASSERT_EQ(t.a->put_Description(Bstr("d").get()), S_OK);
  t.clearModified();
  // Putting 0 on a channel whose icon was not set before is no change, so the project stays
  // unmarked and no 9 is fired. The 7 that follows does both.
  ASSERT_EQ(t.a->put_Icon(Variant(LONG(0))), S_OK);
  EXPECT_FALSE(t.modified());
  ASSERT_EQ(t.a->put_Icon(Variant(LONG(7))), S_OK);
  EXPECT_TRUE(t.modified());
  // The energy source was linked under the same watch, yet the sequence starts with 3: supply
  // links have no event here, and the refused entity and the failed second removal add none
  // either.
  EXPECT_EQ(w.sink->seen, (std::vector<int>{3, 4, 1, 2, 9}));
}

TEST(QuadrelChannelinfo, SubChannelsStayWithinTheDatasourceAndRefuseLoops) {
  Channels t;
  ChannelWatch w(t.a.get());
  LogCapture log;
  // C under B under A.
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddSubChannel, t.a.get(), t.b.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddSubChannel, t.b.get(), t.c.get()));
  // With C under B under A, the three attempts put C under itself, then its parent and its
  // grandparent under C. Each would close a loop, so the check has to look up the whole chain and
  // not only at the direct parent.
  for (IZelChannelinfo* refused : {t.c.get(), t.b.get(), t.a.get()})
    EXPECT_FALSE(t.call(&IZelChannelinfo::AddSubChannel, t.c.get(), refused));
  Channels other;
  // The foreign channel is refused for another reason, as the fourth line shows: it is looked up
  // among the channels of this datasource and not found.
  EXPECT_FALSE(t.call(&IZelChannelinfo::AddSubChannel, t.a.get(), other.a.get()));
  EXPECT_EQ(Lines(log), (std::vector<std::string>{"4 CChannelinfo::AddSubChannel - recursive entry not allowed",
                                                  "4 CChannelinfo::AddSubChannel - recursive entry not allowed",
                                                  "4 CChannelinfo::AddSubChannel - recursive entry not allowed",
                                                  "4 CChannelinfo::AddSubChannel - channel not found"}));
  ComPtr<IZelChannelinfo> parent;
  ASSERT_EQ(t.c->get_ParentChannel(&parent), S_OK);
  EXPECT_EQ(Id(parent.get()), Id(t.b.get()));
  // A top-level channel answers S_OK with a null parent; the B held from the call before must not
  // remain.
  ASSERT_EQ(t.a->get_ParentChannel(&parent), S_OK);
  EXPECT_EQ(parent.get(), nullptr);

  // Two snapshots, the same members.
  ComPtr<IZelChannelinfoCollection> first, second;
  ASSERT_EQ(t.b->get_SubChannelinfos(&first), S_OK);
  ASSERT_EQ(t.b->get_SubChannelinfos(&second), S_OK);
  // Each call builds a list object of its own, so list pointers cannot tell whether two lists
  // belong to the same channel. Compare the members instead.
  EXPECT_NE(first.get(), second.get());
  Variant count;
  ASSERT_EQ(second->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
  ComPtr<IZelChannelinfo> only;
  ASSERT_EQ(second->GetAt(Variant(LONG(0)), &only), S_OK);
  EXPECT_EQ(Id(only.get()), Id(t.c.get()));

  // RemoveSubChannel on A empties C's parent although it is B.
  EXPECT_TRUE(t.call(&IZelChannelinfo::RemoveSubChannel, t.a.get(), t.c.get()));
  EXPECT_FALSE(t.call(&IZelChannelinfo::get_IsSubChannel, t.c.get()));
  // Taking C out leaves the rest of the tree alone: B is still under A.
  EXPECT_TRUE(t.call(&IZelChannelinfo::get_IsSubChannel, t.b.get()));
  // The watch is on A. The 7 is for B; the adding of C was B's event and is not seen. The 8 comes
  // from A because the removal was called on A, although C was never its direct child.
  EXPECT_EQ(w.sink->seen, (std::vector<int>{7, 8}));
  Variant ok;
  EXPECT_EQ(t.a->AddSubChannel(nullptr, &ok), E_POINTER);
  EXPECT_EQ(t.a->RemoveSubChannel(nullptr, &ok), E_POINTER);
}

TEST(QuadrelChannelinfo, CopyFromTakesTheDescriptiveValuesOnly) {
  Channels t;
  ASSERT_EQ(t.a->put_Description(Bstr("Hauptzaehler").get()), S_OK);
  ASSERT_EQ(t.a->put_Icon(Variant(LONG(4))), S_OK);
  ASSERT_EQ(t.a->put_Type(Bstr("kWh").get()), S_OK);
  ASSERT_EQ(t.a->put_Signaltype(Bstr("S0").get()), S_OK);
  ASSERT_EQ(t.a->put_Location(Bstr("Keller").get()), S_OK);
  ASSERT_EQ(t.a->put_Subtype(Bstr("Wirk").get()), S_OK);
  ASSERT_EQ(t.a->put_ChannelId(Bstr("K1").get()), S_OK);
  // The channel the method is called on is the target: B receives A's values.
  EXPECT_TRUE(t.call(&IZelChannelinfo::CopyFrom, t.b.get(), t.a.get()));
  // Takes the getter as a member pointer, so one helper serves all text properties. By COM's rule
  // for output strings the BSTR belongs to the caller, and TakeText turns it into a string.
  auto text = [](IZelChannelinfo* c, HRESULT (IZelChannelinfo::*get)(BSTR*)) {
    BSTR b = nullptr;
    EXPECT_EQ((c->*get)(&b), S_OK);
    return qt::TakeText(b);
  };
  EXPECT_EQ(text(t.b.get(), &IZelChannelinfo::get_Description), "Hauptzaehler");
  EXPECT_EQ(text(t.b.get(), &IZelChannelinfo::get_Type), "kWh");
  EXPECT_EQ(text(t.b.get(), &IZelChannelinfo::get_Signaltype), "S0");
  EXPECT_EQ(text(t.b.get(), &IZelChannelinfo::get_Location), "Keller");
  EXPECT_EQ(text(t.b.get(), &IZelChannelinfo::get_Subtype), "Wirk");
  EXPECT_EQ(text(t.b.get(), &IZelChannelinfo::get_Name), "B");
  // A's K1 is not copied, so the two channels do not end up with the same channel id.
  EXPECT_EQ(text(t.b.get(), &IZelChannelinfo::get_ChannelId), "");
  Variant icon;
  ASSERT_EQ(t.b->get_Icon(&icon), S_OK);
  EXPECT_EQ(icon.lVal, 4);
  LogCapture log;
  // The cast gives the template its argument type. A null source is S_OK with false and a log line
  // here, while the methods that add links or sub-channels answer E_POINTER.
  EXPECT_FALSE(t.call(&IZelChannelinfo::CopyFrom, t.b.get(), static_cast<IZelChannelinfo*>(nullptr)));
  EXPECT_EQ(Lines(log), (std::vector<std::string>{"3 CChannelinfo::CopyFrom - NULL pointer for org"}));

  // The channel list's lookups by channel id, type and external id.
  ComPtr<IZelChannelinfoCollection> list;
  ASSERT_EQ(t.source->get_Channelinfos(&list), S_OK);
  ComPtr<IZelChannelinfo> found;
  ASSERT_EQ(list->GetWithChannelId(Bstr("K1").get(), &found), S_OK);
  EXPECT_EQ(Id(found.get()), Id(t.a.get()));
  // Since the copy, A and B both have the type kWh; the lookup answers the first in list order, A.
  ASSERT_EQ(list->GetWithType(Bstr("kWh").get(), &found), S_OK);
  EXPECT_EQ(Id(found.get()), Id(t.a.get()));
  Variant at;
  // The Find form answers an index, and a miss is S_OK with -1.
  ASSERT_EQ(list->FindWithType(Bstr("m3").get(), &at), S_OK);
  EXPECT_EQ(at.lVal, -1);
  ASSERT_EQ(t.c->put_ExternalId(Bstr("X").get()), S_OK);
  ASSERT_EQ(list->GetWithExternalId(Bstr("X").get(), &found), S_OK);
  EXPECT_EQ(Id(found.get()), Id(t.c.get()));
  ComPtr<IZelDatasourceinfo> owner;
  ASSERT_EQ(list->get_Datasourceinfo(&owner), S_OK);
  EXPECT_EQ(Id(owner.get()), Id(t.source.get()));
}

// Saves, opens the text in a new project and saves again; both texts must be equal. That needs the
// ids to be kept on reading, since the references name them, and a link lost on the way would be
// missing from the second text.
TEST(QuadrelChannelinfo, LinksAndSubChannelsSurviveTheProjectFile) {
  Channels t;
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddEnergySource, t.a.get(), t.gas.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddAdministrationEntity, t.a.get(), t.entity.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddWaterTerminal, t.b.get(), t.water.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddSubChannel, t.a.get(), t.c.get()));
  // The three characters would break the markup if written as they are, so the round trip also
  // covers the escaping of the channel id.
  ASSERT_EQ(t.c->put_ChannelId(Bstr("K<&\"3").get()), S_OK);
  ComPtr<IZelCounter> counter;
  ASSERT_EQ(t.c->NewCounter(Variant("2004-02-01"), &counter), S_OK);
  BSTR saved = nullptr;
  ASSERT_EQ(t.project->SaveToString(&saved), S_OK);
  const std::string first = qt::TakeText(saved);
  EXPECT_NE(first.find("<ENERGYSOURCE REFERENCE=\"" + Id(t.gas.get()) + "\"></ENERGYSOURCE>"), std::string::npos);
  // The relation is written with the child as a single id: C names A. The energy source just above
  // is written as a REFERENCE attribute instead.
  EXPECT_NE(first.find("<SUBCHANNELOF>" + Id(t.a.get()) + "</SUBCHANNELOF>"), std::string::npos);
  ComPtr<IZelProject> opened = qt::NewProject();
  Variant ok;
  ASSERT_EQ(opened->OpenFromString(Bstr(first).get(), &ok), S_OK);
  ASSERT_EQ(opened->SaveToString(&saved), S_OK);
  EXPECT_EQ(qt::TakeText(saved), first);

  // A reference that names nothing is logged and the rest is read.
  std::string broken = first;
  // The search text stops before the closing quote, so only the id is exchanged and the markup
  // stays well formed. If the text were not found, replace would throw std::out_of_range.
  const std::string ref = "<WATERTERMINAL REFERENCE=\"" + Id(t.water.get());
  broken.replace(broken.find(ref), ref.size(), "<WATERTERMINAL REFERENCE=\"niemand");
  // The capture starts after the good file was opened, so its lines belong to the broken one.
  LogCapture log;
  ComPtr<IZelProject> third = qt::NewProject();
  ASSERT_EQ(third->OpenFromString(Bstr(broken).get(), &ok), S_OK);
  bool logged = false;
  // Looks for the one line among all that were captured, so other messages during the load do not
  // matter.
  for (const std::string& line : log.lines())
    logged = logged || line == "3 CChannelinfo::startElement - Waterterminal not found";
  EXPECT_TRUE(logged);
  ComPtr<IZelDatasourceinfoCollection> sources;
  ASSERT_EQ(third->get_Datasourceinfos(&sources), S_OK);
  ComPtr<IZelDatasourceinfo> source;
  ASSERT_EQ(sources->GetAt(Variant(LONG(0)), &source), S_OK);
  ComPtr<IZelChannelinfoCollection> list;
  ASSERT_EQ(source->get_Channelinfos(&list), S_OK);
  ComPtr<IZelChannelinfo> b;
  // Index 1 is B because the channels come back in the order they were made.
  ASSERT_EQ(list->GetAt(Variant(LONG(1)), &b), S_OK);
  EXPECT_FALSE(t.call(&IZelChannelinfo::get_HasWaterTerminal, b.get()));
  BSTR name = nullptr;
  ASSERT_EQ(b->get_Name(&name), S_OK);
  // The name shows that B itself was read although its link was dropped.
  EXPECT_EQ(qt::TakeText(name), "B");
}

// Whether a connection is in use follows from the channels that name it: the terminal answers
// false before B is linked and true after.
TEST(QuadrelChannelinfo, TheSiteSeesItsConnectionsInUseAndDeletionClearsTheLink) {
  Channels t;
  Variant used;
  ASSERT_EQ(t.water->get_IsUsed(&used), S_OK);
  EXPECT_FALSE(IsTrue(used));
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddEnergySource, t.a.get(), t.gas.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddWaterTerminal, t.b.get(), t.water.get()));
  ASSERT_EQ(t.water->get_IsUsed(&used), S_OK);
  EXPECT_TRUE(IsTrue(used));
  ASSERT_EQ(t.gas->get_IsUsed(&used), S_OK);
  EXPECT_TRUE(IsTrue(used));
  // An energy source named by a channel cannot be deleted.
  Variant deleted;
  // The refusal is S_OK with a false answer, so a caller must look at the answer and not only at
  // the HRESULT.
  ASSERT_EQ(t.site->DeleteEnergySource(t.gas.get(), &deleted), S_OK);
  EXPECT_FALSE(IsTrue(deleted));
  // A water terminal can; the channel that named it loses the link even
  // while the terminal object is still held.
  ASSERT_EQ(t.site->DeleteWaterTerminal(t.water.get(), &deleted), S_OK);
  EXPECT_TRUE(IsTrue(deleted));
  EXPECT_FALSE(t.call(&IZelChannelinfo::get_HasWaterTerminal, t.b.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::RemoveEnergySource, t.a.get()));
  // The same call that was refused above now succeeds. The only step on the energy source in
  // between was the removal of A's link, so that link was the obstacle.
  ASSERT_EQ(t.site->DeleteEnergySource(t.gas.get(), &deleted), S_OK);
  EXPECT_TRUE(IsTrue(deleted));
}

TEST(QuadrelDatasourceinfo, DeletionParentBuildingAndAttributeSweep) {
  Channels t;
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddSubChannel, t.a.get(), t.b.get()));
  EXPECT_TRUE(t.call(&IZelChannelinfo::AddEnergySource, t.c.get(), t.gas.get()));
  ASSERT_EQ(t.c->put_ChannelId(Bstr("K9").get()), S_OK);

  // The list of datasource infos finds a channel by its channel id.
  ComPtr<IZelDatasourceinfoCollection> sources;
  ASSERT_EQ(t.project->get_Datasourceinfos(&sources), S_OK);
  ComPtr<IZelChannelinfo> found;
  // The lookup is made on the list of datasource infos, so the caller need not know which source
  // holds the channel.
  ASSERT_EQ(sources->GetChannelWithChannelId(Bstr("K9").get(), &found), S_OK);
  EXPECT_EQ(Id(found.get()), Id(t.c.get()));

  // Deleting A makes its sub-channel B top-level.
  Variant deleted;
  ASSERT_EQ(t.source->DeleteChannelinfo(t.a.get(), &deleted), S_OK);
  EXPECT_TRUE(IsTrue(deleted));
  EXPECT_FALSE(t.call(&IZelChannelinfo::get_IsSubChannel, t.b.get()));
  // The fixture still holds A, but the source no longer lists it. Deleting it again is
  // E_INVALIDARG, and not S_OK with false as with a repeated link removal.
  EXPECT_EQ(t.source->DeleteChannelinfo(t.a.get(), &deleted), E_INVALIDARG);
  EXPECT_EQ(t.source->DeleteChannelinfo(nullptr, &deleted), E_POINTER);

  // Without a building the source is virtual and the supply links go.
  Variant set;
  ASSERT_EQ(t.source->SetParentBuilding(nullptr, &set), S_OK);
  EXPECT_TRUE(IsTrue(set));
  Variant isVirtual;
  ASSERT_EQ(t.source->get_IsVirtual(&isVirtual), S_OK);
  EXPECT_TRUE(IsTrue(isVirtual));
  // C was linked to gas at the start of this test; the link went with the building and not through
  // a call on the channel.
  EXPECT_FALSE(t.call(&IZelChannelinfo::get_HasEnergySource, t.c.get()));
  Channels other;
  LogCapture log;
  // A building of another project is refused with S_OK, a false answer and one log line.
  ASSERT_EQ(t.source->SetParentBuilding(other.building.get(), &set), S_OK);
  EXPECT_FALSE(IsTrue(set));
  EXPECT_EQ(Lines(log), (std::vector<std::string>{"4 CDatasourceinfo::SetParentBuilding - parent building not in project"}));

  // DeleteAllAdditionalAttribute(2) removes the attributes with bit 1 only.
  for (LONG flag : {0, 2, 3, 1}) {
    ComPtr<IZelParameter> p;
    // The names P0, P2, P3 and P1 differ, so each pass makes an attribute of its own.
    ASSERT_EQ(t.source->NewAdditionalAttribute(Bstr("P" + std::to_string(flag)).get(), &p), S_OK);
    ASSERT_EQ(p->put_Flag(Variant(flag)), S_OK);
  }
  // The argument is a bit mask. In binary the flags are 00, 10, 11 and 01; mask 10 meets 2 and 3,
  // so those two go and the attributes with 0 and 1 stay.
  ASSERT_EQ(t.source->DeleteAllAdditionalAttribute(Variant(LONG(2)), &deleted), S_OK);
  ComPtr<IZelParameterCollection> attributes;
  ASSERT_EQ(t.source->get_AdditionalAttributes(&attributes), S_OK);
  Variant count;
  ASSERT_EQ(attributes->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 2);
  // Zero is a case of its own: as a mask it would meet no flag, but it removes every attribute,
  // also the one with flag 0.
  ASSERT_EQ(t.source->DeleteAllAdditionalAttribute(Variant(LONG(0)), &deleted), S_OK);
  // The list was fetched before this deletion and still counts 0 now, so it follows the changes,
  // unlike the snapshots of sub-channels.
  ASSERT_EQ(attributes->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
}

}  // namespace
