// The project: identity events, the modification flag, every New and
// Delete of its children with their events and flag, deletion edges,
// copy chains and the end of a project with children of every kind.
#include <gtest/gtest.h>

#include <functional>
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

using qt::NewProject;

using qt::Modified;

// Drives a project through its interface and checks which events it fires, how its modified flag
// moves with them and what remains after deletions. A Watched sets up a project with a ProjectSink
// attached; the sink notes each event together with the flag read at that moment, so an expected
// list fixes both the order and whether the flag was set before or after. The other tests use a
// plain project and look at return codes, log lines and collections. Values put into IsModified
// are partly commands: 10 and 20 switch marking off and on.
void PutModified(IZelProject* p, LONG value) { ASSERT_EQ(p->put_IsModified(Variant(value)), S_OK); }

// Records each event's dispid and the project's IsModified at that moment.
class ProjectSink : public _IZelProjectEventsSink {
 public:
  explicit ProjectSink(IZelProject* p) : project_(p) {}
  struct Seen {
    int dispid;
    bool modified;
    // Lets whole vectors of Seen be compared with an expected list in one EXPECT_EQ.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  // The numbers are fixed per event and not a running count: 5, 15 and 16 do not occur here. The
  // expected lists in the tests use the same numbers.
  HRESULT OnNameChange(IZelProject*) override { return note(1); }
  HRESULT OnDescriptionChange(IZelProject*) override { return note(2); }
  HRESULT OnNewBuilding(IZelProject*, IZelBuilding*) override { return note(3); }
  HRESULT OnDeleteBuilding(IZelProject*, IZelBuilding*) override { return note(4); }
  HRESULT OnNewChannelFolder(IZelProject*, IZelChannelFolder*) override { return note(6); }
  HRESULT OnDeleteChannelFolder(IZelProject*, IZelChannelFolder*) override { return note(7); }
  HRESULT OnNewDatasourceinfo(IZelProject*, IZelDatasourceinfo*) override { return note(8); }
  HRESULT OnDeleteDatasourceinfo(IZelProject*, IZelDatasourceinfo*) override { return note(9); }
  HRESULT OnModified(IZelProject*) override { return note(10); }
  HRESULT OnNewAdministrationEntity(IZelProject*, IZelAdministrationEntity*) override { return note(11); }
  HRESULT OnDeleteAdministrationEntity(IZelProject*, IZelAdministrationEntity*) override { return note(12); }
  HRESULT OnNewRealEstate(IZelProject*, IZelRealEstate*) override { return note(13); }
  HRESULT OnDeleteRealEstate(IZelProject*, IZelRealEstate*) override { return note(14); }
  HRESULT OnNewAdministrationGroup(IZelProject*, IZelAdministrationGroup*) override { return note(17); }
  HRESULT OnDeleteAdministrationGroup(IZelProject*, IZelAdministrationGroup*) override { return note(18); }
  HRESULT OnNewMeteringPointFolder(IZelProject*, IZelMeteringPointFolder*) override { return note(19); }
  HRESULT OnDeleteMeteringPointFolder(IZelProject*, IZelMeteringPointFolder*) override { return note(20); }

 private:
  HRESULT note(int dispid) {
    // Asks the project for its flag while the project is still inside the call that fired the
    // event, so the value shows whether the flag was raised before the event or comes after it.
    seen.push_back({dispid, Modified(project_)});
    return S_OK;
  }
  // A plain pointer without a reference: the sink does not keep the project alive, so the project
  // has to outlive it. Watched takes care of that by holding both.
  IZelProject* project_;
};

// The project is declared before the sink because the sink's initializer uses it. Members are
// destroyed after the destructor's body, so the project is also still there while the sink is
// detached.
struct Watched {
  ComPtr<IZelProject> project = NewProject();
  ProjectSink* sink = new ProjectSink(project.get());
  Watched() {
    // The fixture's own reference on the sink. It keeps the list of events readable until the
    // destructor gives it back.
    sink->AddRef();
    EXPECT_EQ(sink->Advise(project.get()), S_OK);
  }
  ~Watched() {
    // Detach first, then release: the Release may end the sink, and after that Unadvise could no
    // longer be called on it.
    sink->Unadvise();
    sink->Release();
  }
  // For calls made on the implementation class and not through IZelProject, such as
  // NewAnalysersheetinfo.
  CProject* impl() { return static_cast<CProject*>(project.get()); }
};

TEST(QuadrelProject, NameEventsAndTheModificationProtocol) {
  Watched w;
  IZelProject* p = w.project.get();
  ASSERT_EQ(p->put_Name(Bstr("Haus").get()), S_OK);
  // Setting the same name again fires nothing, so the list below has one entry for two calls. That
  // entry carries false: a new name fires its event but does not raise the project's flag.
  ASSERT_EQ(p->put_Name(Bstr("Haus").get()), S_OK);
  ASSERT_EQ(p->put_ExternalId(Bstr("").get()), S_OK);  // equal: nothing
  EXPECT_FALSE(Modified(p));
  using Seen = ProjectSink::Seen;
  EXPECT_EQ(w.sink->seen, (std::vector<Seen>{{1, false}}));

  w.sink->seen.clear();
  // 10 switches marking off, so the 1 after it neither raises the flag nor fires an event. 20
  // switches it on again, and the next 1 does both, with the flag already up when event 10
  // arrives. The 0 further down clears the flag without an event, so the count stays at 1.
  PutModified(p, 10);
  PutModified(p, 1);
  EXPECT_TRUE(w.sink->seen.empty());
  EXPECT_FALSE(Modified(p));
  PutModified(p, 20);
  PutModified(p, 1);
  EXPECT_EQ(w.sink->seen, (std::vector<Seen>{{10, true}}));
  PutModified(p, 0);
  EXPECT_FALSE(Modified(p));
  EXPECT_EQ(w.sink->seen.size(), 1u);
  // The flag was cleared just before, so this change alone raises it. Unlike the name, a new
  // external id marks the project as modified.
  ASSERT_EQ(p->put_ExternalId(Bstr("E1").get()), S_OK);
  EXPECT_TRUE(Modified(p));
  EXPECT_EQ(p->put_IsModified(Variant("x")), DISP_E_TYPEMISMATCH);

  BSTR version = nullptr;
  ASSERT_EQ(p->get_Version(&version), S_OK);
  EXPECT_EQ(com::BstrToUtf8(version), "2.1");
  SysFreeString(version);
}

// Each kind: its New and Delete, the events a sink sees and the flag seen
// with each.
TEST(QuadrelProject, EveryKindFiresItsEventsAndSetsTheFlagInOrder) {
  using Seen = ProjectSink::Seen;
  struct Kind {
    const char* name;
    std::function<void(IZelProject*, CProject*)> run;  // New, then Delete of the new child
    std::vector<Seen> seen;
  };
  // Joins a make and a drop into one function that creates a child and deletes it again. The
  // parameters are auto because each kind has its own interface type. They are captured by value,
  // since the returned lambda is used after this call has ended. The local child keeps its
  // reference throughout, so the pointer stays valid while the project deletes it.
  auto roundTrip = [](auto make, auto drop) {
    return [make, drop](IZelProject* p, CProject* impl) {
      auto child = make(p, impl);
      ASSERT_NE(child.get(), nullptr);
      Variant deleted;
      ASSERT_EQ(drop(p, impl, child.get(), &deleted), S_OK);
      EXPECT_EQ(deleted.boolVal, VARIANT_TRUE);
    };
  };
// A macro because the names of the New and Delete methods vary from kind to kind and cannot be
// passed as ordinary values. Itf must be the interface both methods work with.
#define QT_KIND(Itf, New, Delete)                                                                        \
  roundTrip([](IZelProject* p, CProject*) { ComPtr<Itf> c; EXPECT_EQ(p->New(Bstr("n").get(), &c), S_OK); return c; }, \
            [](IZelProject* p, CProject*, Itf* c, VARIANT* d) { return p->Delete(c, d); })
  // The kinds follow different orders, which the lists fix. A real estate fires 13 with the flag
  // still down, then 10, and on deletion 14 and 10 with the flag up. A metering-point folder
  // raises the flag first, so 10 comes before 19, and its deletion fires no second 10. Buildings
  // and channel folders fire their events but leave the flag down, and an empty list means that no
  // event is fired.
  const Kind kinds[] = {
      {"building", QT_KIND(IZelBuilding, NewBuilding, DeleteBuilding), {{3, false}, {4, false}}},
      {"team member", QT_KIND(IZelActor, NewTeamMember, DeleteTeamMember), {}},
      {"document", QT_KIND(IZelDocument, NewDocument, DeleteDocument), {}},
      {"phase", QT_KIND(IZelProjectPhase, NewProjectPhase, DeleteProjectPhase), {}},
      {"datasource info", QT_KIND(IZelDatasourceinfo, NewVirtualDatasourceinfo, DeleteDatasourceinfo),
       {{8, false}, {10, true}, {9, true}, {10, true}}},
      {"entity", QT_KIND(IZelAdministrationEntity, NewAdministrationEntity, DeleteAdministrationEntity),
       {{11, false}, {10, true}, {12, true}, {10, true}}},
      {"real estate", QT_KIND(IZelRealEstate, NewRealEstate, DeleteRealEstate),
       {{13, false}, {10, true}, {14, true}, {10, true}}},
      {"group", QT_KIND(IZelAdministrationGroup, NewAdministrationGroup, DeleteAdministrationGroup),
       {{17, false}, {10, true}, {18, true}, {10, true}}},
      {"channel folder", QT_KIND(IZelChannelFolder, NewChannelFolder, DeleteChannelFolder), {{6, false}, {7, false}}},
      {"metering-point folder", QT_KIND(IZelMeteringPointFolder, NewMeteringPointFolder, DeleteMeteringPointFolder),
       {{10, true}, {19, true}, {20, true}}},
      {"configuration parameter", QT_KIND(IZelParameter, NewConfigParameter, DeleteConfigParameter), {}},
      {"default parameter", QT_KIND(IZelParameter, NewDefaultParameter, DeleteDefaultParameter), {}},
      {"analyser sheet info",
       roundTrip(
           [](IZelProject*, CProject* impl) {
             ComPtr<IZelAnalysersheetinfo> c;
             EXPECT_EQ(impl->NewAnalysersheetinfo(Bstr("n").get(), &c), S_OK);
             return c;
           },
           [](IZelProject*, CProject* impl, IZelAnalysersheetinfo* c, VARIANT* d) {
             return impl->DeleteAnalysersheetinfo(c, d);
           }),
       {{10, true}, {10, true}}},
  };
#undef QT_KIND
  for (const Kind& k : kinds) {
    // A new project for each kind, so the flag starts down and an earlier kind cannot influence
    // what is seen.
    Watched w;
    k.run(w.project.get(), w.impl());
    EXPECT_EQ(w.sink->seen.size(), k.seen.size()) << k.name;
    // Runs to the shorter of the two lists, so a missing or surplus event is reported by the size
    // check above and does not lead to reading past the end.
    for (std::size_t i = 0; i < std::min(k.seen.size(), w.sink->seen.size()); ++i) {
      EXPECT_EQ(w.sink->seen[i].dispid, k.seen[i].dispid) << k.name << " " << i;
      EXPECT_EQ(w.sink->seen[i].modified, k.seen[i].modified) << k.name << " " << i;
    }
  }
}

TEST(QuadrelProject, DeletionsOfNullStrangersAndLookalikes) {
  ComPtr<IZelProject> p = NewProject();
  Variant d;
  // Refusals come in three forms: a null pointer gives E_POINTER, a stranger of the six kinds that
  // follow gives E_INVALIDARG, and a building that is not listed gives S_OK with FALSE.
  EXPECT_EQ(p->DeleteBuilding(nullptr, &d), E_POINTER);
  EXPECT_EQ(p->DeleteDocument(nullptr, &d), E_POINTER);
  // Objects made on their own are in none of the project's lists.
  ComPtr<IZelDatasourceinfo> info;
  ASSERT_EQ(quadrel::CDatasourceinfo::CreateInstance(&info), S_OK);
  EXPECT_EQ(p->DeleteDatasourceinfo(info.get(), &d), E_INVALIDARG);
  ComPtr<IZelAdministrationEntity> entity;
  ASSERT_EQ(quadrel::CAdministrationEntity::CreateInstance(&entity), S_OK);
  EXPECT_EQ(p->DeleteAdministrationEntity(entity.get(), &d), E_INVALIDARG);
  ComPtr<IZelRealEstate> estate;
  ASSERT_EQ(quadrel::CRealEstate::CreateInstance(&estate), S_OK);
  EXPECT_EQ(p->DeleteRealEstate(estate.get(), &d), E_INVALIDARG);
  ComPtr<IZelAdministrationGroup> group;
  ASSERT_EQ(quadrel::CAdministrationGroup::CreateInstance(&group), S_OK);
  EXPECT_EQ(p->DeleteAdministrationGroup(group.get(), &d), E_INVALIDARG);
  ComPtr<IZelChannelFolder> folder;
  ASSERT_EQ(quadrel::CChannelFolder::CreateInstance(&folder), S_OK);
  EXPECT_EQ(p->DeleteChannelFolder(folder.get(), &d), E_INVALIDARG);
  ComPtr<IZelMeteringPointFolder> mpf;
  ASSERT_EQ(quadrel::CMeteringPointFolder::CreateInstance(&mpf), S_OK);
  EXPECT_EQ(p->DeleteMeteringPointFolder(mpf.get(), &d), E_INVALIDARG);
  // A building not in the list: false.
  ComPtr<IZelBuilding> stranger;
  ASSERT_EQ(quadrel::CBuilding::CreateInstance(&stranger), S_OK);
  ASSERT_EQ(p->DeleteBuilding(stranger.get(), &d), S_OK);
  EXPECT_EQ(d.boolVal, VARIANT_FALSE);

  // Another project's document with our document's id deletes ours.
  ComPtr<IZelDocument> ours;
  ASSERT_EQ(p->NewDocument(Bstr("Plan").get(), &ours), S_OK);
  ComPtr<IZelProject> other = NewProject();
  ComPtr<IZelDocument> theirs;
  ASSERT_EQ(other->NewDocument(Bstr("Plan").get(), &theirs), S_OK);
  // Gives the foreign document the id of ours. The objects remain two different ones, so the
  // deletion that follows can succeed only by comparing ids and not pointers.
  static_cast<quadrel::CZelDocument*>(theirs.get())
      ->set_GlobalId(static_cast<quadrel::CZelDocument*>(ours.get())->get_GlobalId().get());
  ASSERT_EQ(p->DeleteDocument(theirs.get(), &d), S_OK);
  EXPECT_EQ(d.boolVal, VARIANT_TRUE);
  ComPtr<IZelDocumentCollection> docs;
  ASSERT_EQ(p->get_Documents(&docs), S_OK);
  Variant count;
  ASSERT_EQ(docs->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 0);
  // The other project still has its document: the object passed in served only to find the match,
  // and its own project was left alone.
  ASSERT_EQ(other->get_Documents(&docs), S_OK);
  ASSERT_EQ(docs->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 1);
}

TEST(QuadrelProject, ParameterDeletionsReportNullAndUnknownPointers) {
  ComPtr<IZelProject> p = NewProject();
  ComPtr<IZelParameter> foreign;
  ASSERT_EQ(quadrel::CParameter::CreateInstance(&foreign), S_OK);
  const struct {
    IZelParameter* parameter;
    const char* reason;
  } cases[] = {{nullptr, "invalid pointer"}, {foreign.get(), "unknown pointer"}};
  for (const auto& c : cases) {
    LogCapture log;
    Variant d;
    // Null and unknown pointers both give DISP_E_EXCEPTION here, where DeleteDocument answers null
    // with E_POINTER. The reason arrives twice: in the log with the leading 3 and a closing "!",
    // and in the error description without either.
    EXPECT_EQ(p->DeleteConfigParameter(c.parameter, &d), DISP_E_EXCEPTION);
    const std::string text = std::string("CProject::DeleteConfigParameter - ") + c.reason;
    EXPECT_EQ(log.lines(), std::vector<std::string>{"3 " + text + "!"});
    EXPECT_EQ(qt::TakeErrorDescription(), text);
  }
}

TEST(QuadrelProject, NoDatasourceInfoForABuildingVariant) {
  ComPtr<IZelProject> p = NewProject();
  ComPtr<IZelBuilding> variant;
  ASSERT_EQ(p->NewBuilding(Bstr("B").get(), &variant), S_OK);
  // A value in CopyOf is enough to make the building a variant. The text "original" is not the id
  // of a building in this project.
  ASSERT_EQ(variant->put_CopyOf(Bstr("original").get()), S_OK);
  LogCapture log;
  ComPtr<IZelDatasourceinfo> info;
  EXPECT_EQ(p->NewDatasourceinfo(Bstr("D").get(), variant.get(), &info), DISP_E_EXCEPTION);
  EXPECT_EQ(info.get(), nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "3 CProject::NewDatasourceinfo - operation not allowed for building variants!"});
  ComPtr<IZelDatasourceinfoCollection> infos;
  ASSERT_EQ(p->get_Datasourceinfos(&infos), S_OK);
  Variant count;
  ASSERT_EQ(infos->get_Count(&count), S_OK);
  // The refusal leaves nothing behind: no object is handed out and none stays in the project's
  // list.
  EXPECT_EQ(count.lVal, 0);

  // A building of another project: a datasource info without owner.
  ComPtr<IZelProject> other = NewProject();
  ComPtr<IZelBuilding> foreign;
  ASSERT_EQ(other->NewBuilding(Bstr("F").get(), &foreign), S_OK);
  // A foreign building is no reason to refuse. The info is created but not tied to that building,
  // so its owner is null.
  ASSERT_EQ(p->NewDatasourceinfo(Bstr("D").get(), foreign.get(), &info), S_OK);
  ComPtr<IZelBuilding> owner;
  ASSERT_EQ(info->get_Building(&owner), S_OK);
  EXPECT_EQ(owner.get(), nullptr);
}

// Builds the chain A, B as a copy of A, C as a copy of B, and deletes the middle. C must then name
// A as its original, since the id it held belongs to a building that is gone from the project.
TEST(QuadrelProject, DeletingALinkOfACopyChainJoinsTheChain) {
  ComPtr<IZelProject> p = NewProject();
  ComPtr<IZelBuilding> a, b, c;
  ASSERT_EQ(p->NewBuilding(Bstr("A").get(), &a), S_OK);
  ASSERT_EQ(p->NewBuilding(Bstr("B").get(), &b), S_OK);
  ASSERT_EQ(p->NewBuilding(Bstr("C").get(), &c), S_OK);
  BSTR id = nullptr;
  ASSERT_EQ(a->get_GlobalId(&id), S_OK);
  ASSERT_EQ(b->put_CopyOf(id), S_OK);
  SysFreeString(id);
  ASSERT_EQ(b->get_GlobalId(&id), S_OK);
  ASSERT_EQ(c->put_CopyOf(id), S_OK);
  SysFreeString(id);
  // B's datasource info goes with it.
  ComPtr<IZelDatasourceinfo> info;
  ASSERT_EQ(p->NewDatasourceinfo(Bstr("D").get(), a.get(), &info), S_OK);
  Variant d;
  ASSERT_EQ(p->DeleteBuilding(b.get(), &d), S_OK);
  EXPECT_EQ(d.boolVal, VARIANT_TRUE);
  BSTR copyOf = nullptr, aId = nullptr;
  ASSERT_EQ(c->get_CopyOf(&copyOf), S_OK);
  ASSERT_EQ(a->get_GlobalId(&aId), S_OK);
  EXPECT_EQ(com::BstrToUtf8(copyOf), com::BstrToUtf8(aId));
  SysFreeString(copyOf);
  SysFreeString(aId);
  ComPtr<IZelProject> owner;
  ASSERT_EQ(b->get_Project(&owner), S_OK);
  EXPECT_EQ(owner.get(), p.get());  // the client's building still knows its project
}

// DeleteBuilding takes the building's datasource infos out first, whether
// or not the building is still in the list; the rest of the deletion
// needs it there.
TEST(QuadrelProject, DeleteBuildingTakesItsDatasourceInfosEvenWhenNotListed) {
  ComPtr<IZelProject> p = NewProject();
  ComPtr<IZelBuilding> a, b;
  ASSERT_EQ(p->NewBuilding(Bstr("A").get(), &a), S_OK);
  ASSERT_EQ(p->NewBuilding(Bstr("B").get(), &b), S_OK);
  ComPtr<IZelDatasourceinfo> ofA, ofB, virtualInfo;
  ASSERT_EQ(p->NewDatasourceinfo(Bstr("DA").get(), a.get(), &ofA), S_OK);
  ASSERT_EQ(p->NewDatasourceinfo(Bstr("DB").get(), b.get(), &ofB), S_OK);
  ASSERT_EQ(p->NewVirtualDatasourceinfo(Bstr("DV").get(), &virtualInfo), S_OK);
  // B leaves the list without being deleted (the list's reference with it).
  auto* project = static_cast<quadrel::CProject*>(p.get());
  auto* listed = static_cast<quadrel::CBuilding*>(b.get());
  // Takes B out of the list but does not give up the reference the list held, so the next Release
  // does that. B stays alive through the test's own ComPtr, which DeleteBuilding needs below.
  ASSERT_TRUE(project->buildings()->remove(listed));
  b->Release();  // the list's reference
  Variant d;
  ASSERT_EQ(p->DeleteBuilding(b.get(), &d), S_OK);
  EXPECT_EQ(d.boolVal, VARIANT_FALSE);  // not in the list
  ComPtr<IZelDatasourceinfoCollection> infos;
  ASSERT_EQ(p->get_Datasourceinfos(&infos), S_OK);
  Variant count;
  ASSERT_EQ(infos->get_Count(&count), S_OK);
  // Three infos were made and one belonged to B, so 3 - 1 = 2 are left. The virtual info has no
  // building and must not be taken for one of B's.
  EXPECT_EQ(count.lVal, 2);  // DA and DV stay
  Variant exists;
  ASSERT_EQ(infos->Exists(ofB.get(), &exists), S_OK);
  EXPECT_EQ(exists.boolVal, VARIANT_FALSE);
  ASSERT_EQ(infos->Exists(ofA.get(), &exists), S_OK);
  EXPECT_EQ(exists.boolVal, VARIANT_TRUE);
}

TEST(QuadrelProject, BuildingMarksReachTheProject) {
  ComPtr<IZelProject> p = NewProject();
  ComPtr<IZelBuilding> b;
  ASSERT_EQ(p->NewBuilding(Bstr("B").get(), &b), S_OK);
  // 10 switches off the building's marking, so the new name marks neither the building nor the
  // project. After 20 the next name change gives the building mark 1 and raises the project's flag
  // as well.
  ASSERT_EQ(b->put_IsModified(Variant(LONG(10))), S_OK);
  ASSERT_EQ(b->put_Name(Bstr("neu").get()), S_OK);
  EXPECT_FALSE(Modified(p.get()));
  ASSERT_EQ(b->put_IsModified(Variant(LONG(20))), S_OK);
  ASSERT_EQ(b->put_Name(Bstr("neuer").get()), S_OK);
  EXPECT_TRUE(Modified(p.get()));
  Variant mark;
  ASSERT_EQ(b->get_IsModified(&mark), S_OK);
  EXPECT_EQ(mark.lVal, 1);
  // The project's flag is cleared first and the building's mark second, so the last check also
  // shows that setting a building's mark to 0 does not raise the project's flag again.
  PutModified(p.get(), 0);
  ASSERT_EQ(b->put_IsModified(Variant(LONG(0))), S_OK);
  EXPECT_FALSE(Modified(p.get()));
}

// A project with children of every kind ends with all of them: no object
// of the server is left.
TEST(QuadrelProject, ReleasingAProjectReleasesEveryChild) {
  // Taken before the first object is made. The inner block ends before the second reading, so the
  // test's own references are gone by then and a difference would come from an object still alive.
  const long before = com::ModuleLockCount();
  {
    // Declared first and therefore released last: the test's references to the children go before
    // it, and what still holds them then is the project.
    ComPtr<IZelProject> p = NewProject();
    auto* impl = static_cast<CProject*>(p.get());
    Bstr n("n");
    ComPtr<IZelBuilding> b;
    ASSERT_EQ(p->NewBuilding(n.get(), &b), S_OK);
    ComPtr<IZelParameter> attribute;
    // Some children get children of their own: attributes below the building and the actor, a
    // channel info below the datasource info, a template below the channel folder. The release has
    // to go down more than one level.
    ASSERT_EQ(b->NewAdditionalAttribute(n.get(), &attribute), S_OK);
    ComPtr<IZelActor> actor;
    ASSERT_EQ(p->NewTeamMember(n.get(), &actor), S_OK);
    ASSERT_EQ(actor->NewAdditionalAttribute(n.get(), &attribute), S_OK);
    ComPtr<IZelDocument> doc;
    ASSERT_EQ(p->NewDocument(n.get(), &doc), S_OK);
    ComPtr<IZelProjectPhase> phase;
    ASSERT_EQ(p->NewProjectPhase(n.get(), &phase), S_OK);
    ComPtr<IZelDatasourceinfo> info;
    // Needs the building made above, to which the info is tied. This covers a child that refers to
    // another child of the same project; such a link must not keep either of them alive.
    ASSERT_EQ(p->NewDatasourceinfo(n.get(), b.get(), &info), S_OK);
    ComPtr<IZelChannelinfo> channel;
    ASSERT_EQ(info->NewChannelinfo(n.get(), &channel), S_OK);
    ComPtr<IZelAdministrationEntity> entity;
    ASSERT_EQ(p->NewAdministrationEntity(n.get(), &entity), S_OK);
    ComPtr<IZelRealEstate> estate;
    ASSERT_EQ(p->NewRealEstate(n.get(), &estate), S_OK);
    ComPtr<IZelAdministrationGroup> group;
    ASSERT_EQ(p->NewAdministrationGroup(n.get(), &group), S_OK);
    ComPtr<IZelChannelFolder> folder;
    ASSERT_EQ(p->NewChannelFolder(n.get(), &folder), S_OK);
    ComPtr<IZelIdent> ident;
    ASSERT_EQ(folder->AddTemplate(Bstr("T").get(), &ident), S_OK);
    ComPtr<IZelMeteringPointFolder> mpf;
    ASSERT_EQ(p->NewMeteringPointFolder(n.get(), &mpf), S_OK);
    ComPtr<IZelAnalysersheetinfo> sheet;
    ASSERT_EQ(impl->NewAnalysersheetinfo(n.get(), &sheet), S_OK);
    ComPtr<IZelParameter> parameter;
    ASSERT_EQ(p->NewConfigParameter(n.get(), &parameter), S_OK);
    // Uses the same variable again, so the test no longer holds the parameter made before; that
    // one lives on through the project and must go with it.
    ASSERT_EQ(p->NewDefaultParameter(n.get(), &parameter), S_OK);
    ASSERT_EQ(p->NewAdditionalAttributeConfig(Bstr("ZelBuilding").get(), n.get(), &parameter), S_OK);
  }
  EXPECT_EQ(com::ModuleLockCount(), before);
}

}  // namespace
