// The project's lookups by global and external id, the attribute
// configurations, and a channel folder's templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CProject.h"
#include "ProjectSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using quadrel::CProject;
using qt::LogCapture;

using qt::Id;

// QueryInterface for IUnknown yields the same pointer for one object whichever interface it starts
// from, while the interface pointers themselves may differ. Comparing two results therefore
// compares objects.
template <class Itf>
IUnknown* Identity(Itf* item) {
  IUnknown* unknown = nullptr;
  EXPECT_EQ(item->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&unknown)), S_OK);
  // The reference is given back at once, so the result is a borrowed pointer. It is good for
  // comparing as long as someone else, here the fixture or the project, holds the object.
  unknown->Release();
  return unknown;
}

// A project holding one object of each kind the lookups deal with. The steps use EXPECT because
// gtest's ASSERT macros return from the function, which a constructor does not allow.
struct Filled {
  ComPtr<IZelProject> p;
  ComPtr<IZelBuilding> building;
  ComPtr<IZelDatasourceinfo> info;
  ComPtr<IZelChannelinfo> channel;
  ComPtr<IZelChannelFolder> folder;
  Filled() {
    EXPECT_EQ(CProject::CreateInstance(&p), S_OK);
    EXPECT_EQ(p->NewBuilding(Bstr("B").get(), &building), S_OK);
    // The external-id test gives the channel this same id, so that two objects compete for K-7.
    EXPECT_EQ(building->put_ExternalId(Bstr("K-7").get()), S_OK);
    EXPECT_EQ(p->NewDatasourceinfo(Bstr("D").get(), building.get(), &info), S_OK);
    EXPECT_EQ(info->NewChannelinfo(Bstr("C").get(), &channel), S_OK);
    EXPECT_EQ(p->NewChannelFolder(Bstr("F").get(), &folder), S_OK);
  }
  // A missing id still answers S_OK, so a miss shows as a null result and not as an error code.
  // Leaving out vParam passes the VARIANT for an omitted optional argument.
  IUnknown* byGlobalId(const std::string& id, VARIANT vParam = com::Missing()) {
    ComPtr<IUnknown> found;
    EXPECT_EQ(p->GetWithGlobalId(Bstr(id).get(), vParam, &found), S_OK);
    return found.get();  // the objects stay alive through the project
  }
};

// Looks up each object of the fixture, the project included, by its own id, then shows how vParam
// narrows the search and what a miss and a wrong vParam type give.
TEST(QuadrelLookup, GetWithGlobalIdWalksTheWholeProject) {
  Filled f;
  const struct {
    std::string id;
    IUnknown* object;
  } cases[] = {{Id(f.p.get()), Identity(f.p.get())},
               {Id(f.building.get()), Identity(f.building.get())},
               {Id(f.info.get()), Identity(f.info.get())},
               {Id(f.channel.get()), Identity(f.channel.get())},
               {Id(f.folder.get()), Identity(f.folder.get())}};
  for (const auto& c : cases) EXPECT_EQ(f.byGlobalId(c.id), c.object) << c.id;
  // vParam 1 leaves out the building structure.
  EXPECT_EQ(f.byGlobalId(Id(f.p.get()), Variant(LONG(1))), nullptr);
  // The channel is still found with vParam 1, so the value narrows the search and does not switch
  // it off.
  EXPECT_EQ(f.byGlobalId(Id(f.channel.get()), Variant(LONG(1))), Identity(f.channel.get()));
  {
    // The block ends this capture before the next one is opened below.
    LogCapture log;
    EXPECT_EQ(f.byGlobalId("{fehlt}"), nullptr);
    // A miss writes two lines, one for the call and one with the id that was sought. The
    // external-id lookup reports its miss in a single line without the id.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"6 CProject::GetWithGlobalId",
                                                     "6 CProject::GetWithGlobalId - id not found in project: {fehlt}"}));
  }
  LogCapture log;
  ComPtr<IUnknown> found;
  // A text is refused because of its type and is not converted to a number. The description is
  // checked as well, since DISP_E_EXCEPTION alone does not tell one failure from another.
  EXPECT_EQ(f.p->GetWithGlobalId(Bstr("x").get(), Variant("eins"), &found), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CProject::GetWithGlobalId - the VARIANT type of vParam is not supported");
}

// The rows of the administration: sub-folders are searched depth first
// after their folder; entities and groups are not searched by the project
// (their lists have their own lookups).
TEST(QuadrelLookup, SubFoldersAreFoundEntitiesAndGroupsAreNot) {
  Filled f;
  ComPtr<IZelChannelFolder> child, grandchild;
  // The chain is F, F1, F2, so finding the grandchild takes a search that goes below the direct
  // children of a top-level folder.
  ASSERT_EQ(f.folder->NewChannelFolder(Bstr("F1").get(), &child), S_OK);
  ASSERT_EQ(child->NewChannelFolder(Bstr("F2").get(), &grandchild), S_OK);
  ASSERT_EQ(grandchild->put_ExternalId(Bstr("EXT").get()), S_OK);
  ComPtr<IZelAdministrationEntity> entity;
  ComPtr<IZelAdministrationGroup> group;
  ASSERT_EQ(f.p->NewAdministrationEntity(Bstr("E").get(), &entity), S_OK);
  ASSERT_EQ(f.p->NewAdministrationGroup(Bstr("G").get(), &group), S_OK);
  ASSERT_EQ(entity->put_ExternalId(Bstr("EXT-E").get()), S_OK);
  const struct {
    std::string id;
    IUnknown* object;
  } cases[] = {{Id(child.get()), Identity(child.get())},
               {Id(grandchild.get()), Identity(grandchild.get())},
               {Id(entity.get()), nullptr},
               {Id(group.get()), nullptr}};
  for (const auto& c : cases) {
    // Each id is tried without vParam and with 1. The outcome must be the same, because folders
    // are not part of the building structure that 1 leaves out.
    EXPECT_EQ(f.byGlobalId(c.id), c.object) << c.id;
    EXPECT_EQ(f.byGlobalId(c.id, Variant(LONG(1))), c.object) << c.id;
  }
  for (const char* external : {"EXT", "EXT-E"}) {
    ComPtr<IUnknown> found;
    // Both ids were set above, yet the project answers S_OK with null: its external-id search
    // reaches neither the sub-folder nor the entity.
    ASSERT_EQ(f.p->GetWithExternalId(Bstr(external).get(), com::Missing(), &found), S_OK);
    EXPECT_EQ(found.get(), nullptr) << external;
  }
  // The lists of entities and folders answer themselves.
  ComPtr<IZelAdministrationEntityCollection> entities;
  ASSERT_EQ(f.p->get_AdministrationEntitys(&entities), S_OK);
  ComPtr<IZelAdministrationEntity> byExternal;
  // Finding the entity through its own list proves that the id was stored, so the null result
  // above comes from the range of the project's search.
  ASSERT_EQ(entities->GetWithExternalId(Bstr("EXT-E").get(), &byExternal), S_OK);
  EXPECT_EQ(Identity(byExternal.get()), Identity(entity.get()));
  ComPtr<IZelChannelFolderCollection> folders;
  ASSERT_EQ(f.p->get_ChannelFolders(&folders), S_OK);
  ComPtr<IZelChannelFolder> deep;
  // The deep lookup starts at the project's top-level list and must descend two levels, from F
  // through F1 to F2.
  ASSERT_EQ(folders->GetDeepWithExternalId(Bstr("EXT").get(), &deep), S_OK);
  EXPECT_EQ(Identity(deep.get()), Identity(grandchild.get()));
}

// Building and channel share the id K-7. With vParam 1 the building structure is left out and the
// channel is found; without it the building is found instead.
TEST(QuadrelLookup, GetWithExternalIdFindsChannelsByTheirChannelId) {
  Filled f;
  // The id is set through the implementation class, which gives the channel the id the fixture
  // gave the building.
  static_cast<quadrel::CChannelinfo*>(f.channel.get())->set_ExternalId("K-7");  // the channel id
  ComPtr<IUnknown> found;
  ASSERT_EQ(f.p->GetWithExternalId(Bstr("K-7").get(), Variant(LONG(1)), &found), S_OK);
  EXPECT_EQ(found.get(), Identity(f.channel.get()));
  ASSERT_EQ(f.p->GetWithExternalId(Bstr("K-7").get(), com::Missing(), &found), S_OK);
  EXPECT_EQ(found.get(), Identity(f.building.get()));
  LogCapture log;
  // found still holds the building here, so the null below shows that a miss overwrites the
  // caller's pointer.
  ASSERT_EQ(f.p->GetWithExternalId(Bstr("nichts").get(), com::Missing(), &found), S_OK);
  EXPECT_EQ(found.get(), nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"4 CProject::GetWithExternalId - id not found in project"});
}

// Notes 1 for a new and 2 for a deleted parameter. One vector comparison then checks kind, number
// and order of the events together.
class AttributeEvents : public _IZelParameterCollectionEventsSink {
 public:
  HRESULT OnNewParameter(IUnknown*, IZelParameter*) override { return note(1); }
  HRESULT OnDeleteParameter(IUnknown*, IZelParameter*) override { return note(2); }
  std::vector<int> events;

 private:
  HRESULT note(int id) {
    events.push_back(id);
    return S_OK;
  }
};

// Reads any text property through a pointer to its getter. The caller owns the BSTR a COM getter
// hands out, so it is freed once the text is converted.
std::string Field(IZelParameter* p, HRESULT (IZelParameter::*get)(BSTR*)) {
  BSTR b = nullptr;
  EXPECT_EQ((p->*get)(&b), S_OK);
  std::string s = com::BstrToUtf8(b);
  SysFreeString(b);
  return s;
}

// Follows one configuration through its life: a sync creates the attribute, a later sync updates
// it, and after the configuration is deleted a sync removes it. An attribute added by hand must
// come through untouched.
TEST(QuadrelLookup, AttributeConfigurationsFollowTheirObjects) {
  Filled f;
  ComPtr<IZelParameter> config;
  ASSERT_EQ(f.p->NewAdditionalAttributeConfig(Bstr("ZelBuilding").get(), Bstr("Owner").get(), &config), S_OK);
  ASSERT_EQ(config->put_Value(Bstr("Stadt").get()), S_OK);
  ASSERT_EQ(config->put_Text(Bstr("Eigentümer").get()), S_OK);
  ComPtr<IZelParameterCollection> attributes;
  ASSERT_EQ(f.building->get_AdditionalAttributes(&attributes), S_OK);
  ComPtr<IZelParameter> own;
  ASSERT_EQ(f.building->NewAdditionalAttribute(Bstr("Notiz").get(), &own), S_OK);  // Flag 0
  // The sink is connected after the attribute Notiz was added, so it records only what the syncs
  // do. The reference taken by AddRef is given back at the end of the test.
  AttributeEvents* sink = new AttributeEvents;
  sink->AddRef();
  ASSERT_EQ(sink->Advise(attributes.get()), S_OK);

  Variant ok;
  ASSERT_EQ(f.p->SyncAdditionalAttributeConfigs(Bstr("ZelBuilding").get(), &ok), S_OK);
  EXPECT_EQ(ok.boolVal, VARIANT_TRUE);
  // One configuration and one building without the attribute make exactly one event.
  EXPECT_EQ(sink->events, std::vector<int>{1});
  ComPtr<IZelParameter> made;
  ASSERT_EQ(attributes->GetFirst(Bstr("Owner").get(), &made), S_OK);
  ASSERT_NE(made.get(), nullptr);
  Variant flag;
  ASSERT_EQ(made->get_Flag(&flag), S_OK);
  // The attribute made by the sync carries flag 2, the one added by hand flag 0. The flag is what
  // sets the two apart when configurations go.
  EXPECT_EQ(flag.lVal, 2);
  EXPECT_EQ(Field(made.get(), &IZelParameter::get_Object), "ZelBuilding");
  EXPECT_EQ(Field(made.get(), &IZelParameter::get_Value), "Stadt");

  // Text, Type and Unit follow the configuration; Value stays.
  ASSERT_EQ(made->put_Value(Bstr("privat").get()), S_OK);
  // Attribute and configuration now hold different values, privat and Land. That privat survives
  // the sync shows the configured value to be a starting value only.
  ASSERT_EQ(config->put_Value(Bstr("Land").get()), S_OK);
  ASSERT_EQ(config->put_Type(Bstr("STRING").get()), S_OK);
  ASSERT_EQ(config->put_Unit(Bstr("-").get()), S_OK);
  ASSERT_EQ(config->put_Text(Bstr("Besitzer").get()), S_OK);
  // Cleared so that the next check covers the second sync alone.
  sink->events.clear();
  ASSERT_EQ(f.p->SyncAdditionalAttributeConfigs(Bstr("ZelBuilding").get(), &ok), S_OK);
  EXPECT_TRUE(sink->events.empty());  // nothing new, nothing gone
  EXPECT_EQ(Field(made.get(), &IZelParameter::get_Value), "privat");
  EXPECT_EQ(Field(made.get(), &IZelParameter::get_Text), "Besitzer");
  EXPECT_EQ(Field(made.get(), &IZelParameter::get_Type), "STRING");
  EXPECT_EQ(Field(made.get(), &IZelParameter::get_Unit), "-");

  // A new building gets the attribute at once.
  ComPtr<IZelBuilding> second;
  ASSERT_EQ(f.p->NewBuilding(Bstr("B2").get(), &second), S_OK);
  ComPtr<IZelParameterCollection> secondAttributes;
  ASSERT_EQ(second->get_AdditionalAttributes(&secondAttributes), S_OK);
  BSTR value = nullptr;
  // No sync was called for this building; creating it was enough. It gets Land, the
  // configuration's present value, and not the earlier Stadt.
  ASSERT_EQ(secondAttributes->GetValueByName(Bstr("Owner").get(), &value), S_OK);
  EXPECT_EQ(com::BstrToUtf8(value), "Land");
  SysFreeString(value);

  // Without its configuration the attribute goes; the Flag-0 one stays.
  Variant deleted;
  ASSERT_EQ(f.p->DeleteAdditionalAttributeConfig(config.get(), &deleted), S_OK);
  ASSERT_EQ(f.p->SyncAdditionalAttributeConfigs(Bstr("ZelBuilding").get(), &ok), S_OK);
  // The second sync left the list of events empty, so this single 2 belongs to the deletion and
  // the sync after it.
  EXPECT_EQ(sink->events, std::vector<int>{2});
  Variant count;
  ASSERT_EQ(attributes->get_Count(&count), S_OK);
  // Only Notiz is left.
  EXPECT_EQ(count.lVal, 1);
  ASSERT_EQ(attributes->GetFirst(Bstr("Notiz").get(), &made), S_OK);
  EXPECT_NE(made.get(), nullptr);

  LogCapture log;
  // Class names are compared with their case. An unknown name still returns S_OK, so a caller has
  // to look at ok to notice that nothing was synchronized.
  ASSERT_EQ(f.p->SyncAdditionalAttributeConfigs(Bstr("zelbuilding").get(), &ok), S_OK);
  EXPECT_EQ(ok.boolVal, VARIANT_FALSE);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"4 CProject::SyncAdditionalAttributeConfigs - unknown object: zelbuilding"});
  // The connection is ended while the sink still exists; only then does the test give up its own
  // reference.
  sink->Unadvise();
  sink->Release();
}

TEST(QuadrelChannelFolder, TemplatesByExactId) {
  Filled f;
  ComPtr<IZelIdent> x;
  // Building the fixture changes the project, so the mark is cleared first. The VARIANT_TRUE below
  // then comes from AddTemplate.
  ASSERT_EQ(f.p->put_IsModified(Variant(LONG(0))), S_OK);
  ASSERT_EQ(f.folder->AddTemplate(Bstr("X").get(), &x), S_OK);
  Variant modified;
  ASSERT_EQ(f.p->get_IsModified(&modified), S_OK);
  EXPECT_EQ(modified.boolVal, VARIANT_TRUE);
  ComPtr<IZelIdentCollection> templates;
  ASSERT_EQ(f.folder->get_Templates(&templates), S_OK);
  ComPtr<IZelIdent> found;
  ASSERT_EQ(templates->GetWithGlobalId(Bstr("X").get(), &found), S_OK);
  EXPECT_EQ(found.get(), x.get());
  // Template ids are compared with their case. found held the template X before, so it must have
  // been reset by this call.
  ASSERT_EQ(templates->GetWithGlobalId(Bstr("x").get(), &found), S_OK);
  EXPECT_EQ(found.get(), nullptr);

  Variant removed;
  // Null is an error, E_POINTER. An object that is merely not in the folder gives S_OK with false.
  EXPECT_EQ(f.folder->RemoveTemplate(nullptr, &removed), E_POINTER);
  ComPtr<IZelIdent> stranger;
  ASSERT_EQ(quadrel::CIdent::CreateInstance(&stranger), S_OK);
  ASSERT_EQ(f.folder->RemoveTemplate(stranger.get(), &removed), S_OK);
  EXPECT_EQ(removed.boolVal, VARIANT_FALSE);
  ASSERT_EQ(f.folder->RemoveTemplate(x.get(), &removed), S_OK);
  EXPECT_EQ(removed.boolVal, VARIANT_TRUE);
  Variant count;
  // templates was fetched before the removal and still shows it, so the collection follows the
  // folder and is no snapshot.
  ASSERT_EQ(templates->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
}

// Tests the C++ operations that work on implementation pointers and ids. They report failure by
// false or null where the COM methods use an HRESULT.
TEST(QuadrelLookup, OperationsForOtherClasses) {
  Filled f;
  auto* project = static_cast<CProject*>(f.p.get());
  auto* folder = static_cast<quadrel::CChannelFolder*>(f.folder.get());
  EXPECT_EQ(project->getChannelFolder(Id(f.folder.get())), folder);
  EXPECT_FALSE(project->addChannelFolder(folder));  // there already
  // The fixture's own reference keeps the folder alive while it is out of the project, so the raw
  // pointer can be added again below.
  ASSERT_TRUE(project->removeChannelFolder(Id(f.folder.get())));
  EXPECT_EQ(project->getChannelFolder(Id(f.folder.get())), nullptr);
  EXPECT_FALSE(project->removeChannelFolder(Id(f.folder.get())));
  ASSERT_TRUE(project->addChannelFolder(folder));  // the project's reference moves back with it

  ComPtr<IZelMeteringPointFolder> mpf;
  ASSERT_EQ(f.p->NewMeteringPointFolder(Bstr("M").get(), &mpf), S_OK);
  auto* impl = static_cast<quadrel::CMeteringPointFolder*>(mpf.get());
  EXPECT_EQ(project->getMeteringPointFolder(impl->getGlobalId().get()), impl);
  LogCapture log;
  EXPECT_FALSE(project->addMeteringPointFolder(nullptr));
  // Null and a folder that is already in the project are both refused with false, and each writes
  // its own log line.
  EXPECT_FALSE(project->addMeteringPointFolder(impl));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"3 CProject::addMeteringPointFolder() - Argument NULL",
                                                   "3 CProject::addMeteringPointFolder() - Try to add a mpf twice"}));
  ASSERT_TRUE(project->removeMeteringPointFolder(impl->getGlobalId().get()));
  EXPECT_EQ(project->getMeteringPointFolder(impl->getGlobalId().get()), nullptr);
  // Adding works again after the removal, so a duplicate is judged by what the project holds at
  // the moment.
  ASSERT_TRUE(project->addMeteringPointFolder(impl));
}

}  // namespace
