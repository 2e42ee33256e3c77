// The metering structure: the folder tree with its moves, metering points
// with their three channel-group lists, channel groups with their channel
// references, the family's log prefix and the project file.
#include <gtest/gtest.h>

#include <regex>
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
using qt::LogCapture;

// The tests compare folders by this id. f must not be null, so the result of AsFolder is passed on
// only where the parent is expected to be a folder.
std::string Id(IZelMeteringPointFolder* f) {
  BSTR b = nullptr;
  EXPECT_EQ(f->get_GlobalId(&b), S_OK);
  return qt::TakeText(b);
}

// Creates a folder beneath parent. The check is an EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
ComPtr<IZelMeteringPointFolder> Child(IZelMeteringPointFolder* parent, const char* name) {
  ComPtr<IZelMeteringPointFolder> f;
  EXPECT_EQ(parent->NewMeteringPointFolder(Bstr(name).get(), &f), S_OK);
  return f;
}

// Counts direct children only: in the chain F1 to F4 the result for F1 is 1.
LONG FolderCount(IZelMeteringPointFolder* f) {
  ComPtr<IZelMeteringPointFolderCollection> list;
  EXPECT_EQ(f->get_MeteringPointFolders(&list), S_OK);
  Variant n;
  EXPECT_EQ(list->get_Count(&n), S_OK);
  return n.lVal;
}

// Counts the top-level folders only; folders nested in them do not add to the number.
LONG TopCount(IZelProject* p) {
  ComPtr<IZelMeteringPointFolderCollection> list;
  EXPECT_EQ(p->get_MeteringPointFolders(&list), S_OK);
  Variant n;
  EXPECT_EQ(list->get_Count(&n), S_OK);
  return n.lVal;
}

// The folder an object names as its ParentFolder (null when it names none
// or the project).
ComPtr<IZelMeteringPointFolder> AsFolder(IUnknown* u) {
  ComPtr<IZelMeteringPointFolder> f;
  // QueryInterface serves as the type test. For a project it fails and f stays null; for a folder
  // it succeeds, and f owns the reference it returned.
  if (u != nullptr) u->QueryInterface(IZelMeteringPointFolder::iid, reinterpret_cast<void**>(&f));
  return f;
}

// Records the dispids of a folder's events.
class FolderSink : public _IZelMeteringPointFolderEventsSink {
 public:
  std::vector<int> seen;
  HRESULT OnDeleteMeteringPoint(IZelMeteringPointFolder*, IZelMeteringPoint*) override { return note(1); }
  HRESULT OnDeleteMeteringPointFolder(IZelMeteringPointFolder*, IZelMeteringPointFolder*) override {
    return note(2);
  }
  HRESULT OnDescriptionChange(IZelMeteringPointFolder*) override { return note(3); }
  HRESULT OnIconChange(IZelMeteringPointFolder*) override { return note(4); }
  HRESULT OnNameChange(IZelMeteringPointFolder*) override { return note(5); }
  HRESULT OnNewMeteringPoint(IZelMeteringPointFolder*, IZelMeteringPoint*) override { return note(6); }
  HRESULT OnNewMeteringPointFolder(IZelMeteringPointFolder*, IZelMeteringPointFolder*) override { return note(7); }
  HRESULT OnParentFolderChange(IZelMeteringPointFolder*, IZelMeteringPointFolder* parent) override {
    // A null parent is noted as an empty text, since Id would dereference it.
    parents.push_back(parent == nullptr ? std::string() : Id(parent));
    return note(8);
  }
  std::vector<std::string> parents;

 private:
  HRESULT note(int id) {
    seen.push_back(id);
    return S_OK;
  }
};

template <class Sink, class Source>
struct Watch {
  Sink* sink = new Sink;
  explicit Watch(Source* source) {
    sink->AddRef();
    EXPECT_EQ(sink->Advise(source), S_OK);
  }
  ~Watch() {
    // Disconnecting comes first, because the Release may end the sink.
    sink->Unadvise();
    sink->Release();
  }
};

using qt::Modified;

// A project with a data source of two channels and a four-deep folder
// chain F1 > F2 > F3 > F4.
struct Tree {
  // Members are destroyed in reverse order, so the project, declared first, is the last one the
  // fixture lets go.
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelDatasourceinfo> source;
  ComPtr<IZelChannelinfo> a, b;
  ComPtr<IZelMeteringPointFolder> f1, f2, f3, f4;
  Tree() {
    EXPECT_EQ(project->NewVirtualDatasourceinfo(Bstr("Zentrale").get(), &source), S_OK);
    EXPECT_EQ(source->NewChannelinfo(Bstr("A").get(), &a), S_OK);
    EXPECT_EQ(source->NewChannelinfo(Bstr("B").get(), &b), S_OK);
    EXPECT_EQ(project->NewMeteringPointFolder(Bstr("F1").get(), &f1), S_OK);
    // Each folder is created in the one before it, so the order of these lines makes the chain.
    f2 = Child(f1.get(), "F2");
    f3 = Child(f2.get(), "F3");
    f4 = Child(f3.get(), "F4");
  }
};

// Moves F2 to forbidden places, under another folder and to the top level twice, and checks the
// result, the counts, the events and the log after the moves.
TEST(QuadrelMetering, FolderMovesRefuseDescendantsAndThemselvesAndKeepOneTopLevelEntry) {
  LogCapture log;
  Tree t;
  ComPtr<IZelMeteringPointFolder> c;
  ASSERT_EQ(t.project->NewMeteringPointFolder(Bstr("C").get(), &c), S_OK);
  // Connected once the chain stands, so only the moves of F2 are recorded.
  Watch<FolderSink, IZelMeteringPointFolder> watched(t.f2.get());
  Variant result;
  // Under a grandchild, under itself: refused, the tree unchanged.
  for (IZelMeteringPointFolder* target : {t.f4.get(), t.f2.get()}) {
    // F4 lies below F2 by way of F3, and F2 is the folder itself; either move would close a ring.
    // The call returns S_OK all the same, and the refusal is the 1 in result.
    ASSERT_EQ(t.f2->SetParentFolder(target, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 1);
  }
  EXPECT_EQ(FolderCount(t.f1.get()), 1);
  EXPECT_TRUE(watched.sink->seen.empty());
  // Building the tree changed the project. Clearing the mark lets the check after the move show
  // that a move sets none.
  ASSERT_EQ(t.project->put_IsModified(Variant(false)), S_OK);
  // F2 (child of F1) moves under C: it leaves F1, is C's last child, one
  // event with C, nothing marked.
  ASSERT_EQ(t.f2->SetParentFolder(c.get(), &result), S_OK);
  EXPECT_EQ(result.lVal, 0);
  EXPECT_EQ(FolderCount(t.f1.get()), 0);
  EXPECT_EQ(FolderCount(c.get()), 1);
  ComPtr<IUnknown> parent;
  ASSERT_EQ(t.f2->get_ParentFolder(&parent), S_OK);
  EXPECT_EQ(Id(AsFolder(parent.get()).get()), Id(c.get()));
  EXPECT_EQ(watched.sink->seen, std::vector<int>{8});
  EXPECT_EQ(watched.sink->parents, std::vector<std::string>{Id(c.get())});
  EXPECT_FALSE(Modified(t.project.get()));
  // To the top level, then to the top level again: one entry each time.
  ASSERT_EQ(t.f2->SetParentFolder(nullptr, &result), S_OK);
  EXPECT_EQ(result.lVal, 0);
  // The three are F1, C and now F2.
  EXPECT_EQ(TopCount(t.project.get()), 3);
  // The repeated move is accepted with 0 and raises its event again, but the list keeps one entry.
  // The attempt to add the folder a second time shows only in the log.
  ASSERT_EQ(t.f2->SetParentFolder(nullptr, &result), S_OK);
  EXPECT_EQ(result.lVal, 0);
  EXPECT_EQ(TopCount(t.project.get()), 3);
  EXPECT_EQ(FolderCount(c.get()), 0);
  ASSERT_EQ(t.f2->get_ParentFolder(&parent), S_OK);  // a top-level folder names the project
  ComPtr<IUnknown> projectUnknown;
  // The parent comes as IUnknown, so the project is asked for its IUnknown too; these two pointers
  // can be compared for identity.
  ASSERT_EQ(t.project->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&projectUnknown)), S_OK);
  EXPECT_EQ(parent.get(), projectUnknown.get());
  EXPECT_EQ(watched.sink->seen, (std::vector<int>{8, 8, 8}));

  const std::vector<std::string> lines = log.lines();
  // Two lines come from the refused moves and one from the second move to the top level.
  ASSERT_EQ(lines.size(), 3u);
  // The prefix holds the object's address, which changes from run to run, so the line is matched
  // by a pattern.
  const std::regex refused(R"(3 CMeteringPointFolder\[0x[0-9A-F]{8}\]::SetParentFolder\(\) - The new parent is a child of me)");
  EXPECT_TRUE(std::regex_match(lines[0], refused)) << lines[0];
  EXPECT_EQ(lines[1], lines[0]);  // the same object, the same prefix
  EXPECT_EQ(lines[2], "3 CProject::addMeteringPointFolder() - Try to add a mpf twice");
}

// A folder deletes only what lies directly in it. The test tries a grandchild, a point of another
// folder and null before the valid deletions.
TEST(QuadrelMetering, DeletingFoldersAndPointsChecksTheirPlace) {
  LogCapture log;
  Tree t;
  ComPtr<IZelMeteringPoint> point;
  ASSERT_EQ(t.f3->NewMeteringPoint(Bstr("P").get(), &point), S_OK);
  Variant result;
  // F3 lies in F2, so F1 refuses it. result is still filled with a false of type VT_BOOL, even
  // though the call fails.
  EXPECT_EQ(t.f1->DeleteMeteringPointFolder(t.f3.get(), &result), E_INVALIDARG);  // a grandchild
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_FALSE);
  EXPECT_EQ(t.f2->DeleteMeteringPoint(point.get(), &result), E_INVALIDARG);
  EXPECT_EQ(t.f2->DeleteMeteringPoint(nullptr, &result), E_POINTER);
  ASSERT_EQ(t.f3->DeleteMeteringPoint(point.get(), &result), S_OK);
  EXPECT_NE(result.boolVal, VARIANT_FALSE);
  ComPtr<IUnknown> parent;
  // The test's reference keeps the deleted point alive, but it no longer names a parent.
  ASSERT_EQ(point->get_ParentFolder(&parent), S_OK);
  EXPECT_EQ(parent.get(), nullptr);
  ASSERT_EQ(t.f2->DeleteMeteringPointFolder(t.f3.get(), &result), S_OK);
  EXPECT_NE(result.boolVal, VARIANT_FALSE);
  EXPECT_EQ(FolderCount(t.f2.get()), 0);
  // The held folder still answers; it is no longer in the project's tree.
  ASSERT_EQ(t.f4->SetParentFolder(t.f3.get(), &result), S_OK);
  // The test holds F3, but F3 has no project any more, so the move is refused with the same 1 as a
  // move under a descendant. Only the log tells the two reasons apart.
  EXPECT_EQ(result.lVal, 1);
  const std::vector<std::string> lines = log.lines();
  // One line for each refused call, in the order of the calls. The deletions that succeeded write
  // nothing.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("]::DeleteMeteringPointFolder() - The given metering point folder object doesn't belong "
                          "to this folder"),
            std::string::npos);
  EXPECT_NE(lines[1].find("]::DeleteMeteringPoint() - The given metering point object doesn't belong to this folder"),
            std::string::npos);
  EXPECT_NE(lines[2].find("]::DeleteMeteringPoint() - Argument is NULL"), std::string::npos);
  EXPECT_NE(lines[3].find("]::SetParentFolder() - The new parent doesn't belong to a project"), std::string::npos);
}

// Checks which puts mark the project, what the three group lists are for, how a point moves, and
// how its output channel is found from an id.
TEST(QuadrelMetering, MeteringPointPutsMarkTheProjectAndItMovesBetweenFolders) {
  Tree t;
  ComPtr<IZelMeteringPoint> point;
  ASSERT_EQ(t.f1->NewMeteringPoint(Bstr("P").get(), &point), S_OK);
  ASSERT_EQ(t.project->put_IsModified(Variant(false)), S_OK);
  ASSERT_EQ(point->put_Name(Bstr("P").get()), S_OK);  // unchanged: nothing
  EXPECT_FALSE(Modified(t.project.get()));
  ASSERT_EQ(point->put_Icon(4), S_OK);
  EXPECT_TRUE(Modified(t.project.get()));
  ComPtr<IZelChannelGroup> none;
  // The point itself creates and deletes no groups; that goes through its three lists, as the
  // channel-group test does.
  EXPECT_EQ(point->NewChannelGroup(CHANNELGROUP_FUNCTION_ADDITION, Bstr("G").get(), &none), E_NOTIMPL);
  Variant result;
  EXPECT_EQ(point->DeleteChannelGroup(CHANNELGROUP_FUNCTION_ADDITION, Bstr("x").get(), &result), E_NOTIMPL);

  // The three lists with their functions.
  struct Case {
    // A pointer to the getter lets one loop check all three lists.
    HRESULT (IZelMeteringPoint::*get)(IZelChannelGroupCollection**);
    CHANNELGROUP_FUNCTION function;
  };
  const Case cases[] = {{&IZelMeteringPoint::get_ChannelGroupsAddition, CHANNELGROUP_FUNCTION_ADDITION},
                        {&IZelMeteringPoint::get_ChannelGroupsSubtraction, CHANNELGROUP_FUNCTION_SUBTRACTION},
                        {&IZelMeteringPoint::get_ChannelGroupsSpecial, CHANNELGROUP_FUNCTION_SPECIAL}};
  for (const Case& c : cases) {
    ComPtr<IZelChannelGroupCollection> list;
    ASSERT_EQ((point.get()->*c.get)(&list), S_OK);
    // Starts as NONE, which none of the cases expects, so a match must come from the call.
    CHANNELGROUP_FUNCTION f = CHANNELGROUP_FUNCTION_NONE;
    ASSERT_EQ(list->get_Function(&f), S_OK);
    EXPECT_EQ(f, c.function);
  }

  ASSERT_EQ(point->SetParentFolder(t.f4.get(), &result), S_OK);
  // Here result is a truth value and success is not false. For folders the same method name
  // returns a number, and success is 0.
  EXPECT_NE(result.boolVal, VARIANT_FALSE);
  ComPtr<IZelMeteringPointCollection> points;
  ASSERT_EQ(t.f1->get_MeteringPoints(&points), S_OK);
  // Starts at -1 so that the 0 checked below must have been written by get_Count.
  LONG n = -1;
  ASSERT_EQ(points->get_Count(&n), S_OK);
  EXPECT_EQ(n, 0);
  ComPtr<IUnknown> parent;
  ASSERT_EQ(point->get_ParentFolder(&parent), S_OK);
  EXPECT_EQ(Id(AsFolder(parent.get()).get()), Id(t.f4.get()));
  // A folder of another project is not found.
  Tree other;
  // The other tree's F1 has the same name as ours but belongs to another project. The call returns
  // S_OK with false.
  ASSERT_EQ(point->SetParentFolder(other.f1.get(), &result), S_OK);
  EXPECT_EQ(result.boolVal, VARIANT_FALSE);
  // The output channel resolves through the project's data sources.
  BSTR channelId = nullptr;
  ASSERT_EQ(t.b->get_GlobalId(&channelId), S_OK);
  // Only the id is stored; the channel is looked up when get_OutputChannelinfo is called.
  ASSERT_EQ(point->put_OutputChannelinfoID(channelId), S_OK);
  SysFreeString(channelId);
  ComPtr<IZelChannelinfo> output;
  ASSERT_EQ(point->get_OutputChannelinfo(&output), S_OK);
  EXPECT_EQ(output.get(), t.b.get());
  // An id that no channel has is accepted by the put. The miss shows later, when the getter
  // returns S_OK with null in place of the channel found before.
  ASSERT_EQ(point->put_OutputChannelinfoID(Bstr("niemand").get()), S_OK);
  ASSERT_EQ(point->get_OutputChannelinfo(&output), S_OK);
  EXPECT_EQ(output.get(), nullptr);
}

// Notes 1 for a deleted and 2 for a new group, in the order they arrive.
class GroupListSink : public _IZelChannelGroupCollectionEventsSink {
 public:
  std::vector<int> seen;
  HRESULT OnDeleteChannelGroup(IZelChannelGroupCollection*, IZelChannelGroup*) override {
    seen.push_back(1);
    return S_OK;
  }
  HRESULT OnNewChannelGroup(IZelChannelGroupCollection*, IZelChannelGroup*) override {
    seen.push_back(2);
    return S_OK;
  }
};

// Takes a group through its life in the subtraction list: new values, adding and removing
// channels, then deletion while the test still holds it.
TEST(QuadrelMetering, ChannelGroupsKeepChannelsOfTheProjectAndLetGoOfTheirPoint) {
  LogCapture log;
  Tree t;
  ComPtr<IZelMeteringPoint> point;
  ASSERT_EQ(t.f1->NewMeteringPoint(Bstr("P").get(), &point), S_OK);
  ComPtr<IZelChannelGroupCollection> subtraction;
  ASSERT_EQ(point->get_ChannelGroupsSubtraction(&subtraction), S_OK);
  // Connected before the group is made, so its creation is the first event recorded.
  Watch<GroupListSink, IZelChannelGroupCollection> watched(subtraction.get());
  ComPtr<IZelChannelGroup> group;
  ASSERT_EQ(subtraction->NewChannelGroup(Bstr("G").get(), &group), S_OK);
  CHANNELGROUP_FUNCTION f = CHANNELGROUP_FUNCTION_NONE;
  ASSERT_EQ(group->get_Function(&f), S_OK);
  // Nobody set the function on the group; it comes from the list that created it.
  EXPECT_EQ(f, CHANNELGROUP_FUNCTION_SUBTRACTION);
  DATE from = 0, until = 0;
  ASSERT_EQ(group->get_ValidFrom(&from), S_OK);
  ASSERT_EQ(group->get_ValidUntil(&until), S_OK);
  // A DATE counts days from 30 December 1899, so 25569.0 is the start of 1 January 1970. The upper
  // limit is one second before the end of its day, as 0.99998842592 * 86400 gives 86399 seconds.
  EXPECT_EQ(from, 25569.0);
  EXPECT_EQ(until, 50770.99998842592);
  ASSERT_EQ(group->put_Universal(5), S_OK);
  LONG universal = 0;
  ASSERT_EQ(group->get_Universal(&universal), S_OK);
  // The 5 comes back as 1, so a value other than zero is reduced to a plain yes.
  EXPECT_EQ(universal, 1);

  Variant result;
  // Null gives E_FAIL here, not the E_POINTER of the folder methods. result is set to false
  // nevertheless.
  EXPECT_EQ(group->AddChannelinfo(nullptr, &result), E_FAIL);
  EXPECT_EQ(result.boolVal, VARIANT_FALSE);
  for (int i = 0; i < 2; ++i) {
    // The same channel is added twice and accepted both times; the group keeps both entries, so
    // the count below is 2.
    ASSERT_EQ(group->AddChannelinfo(t.a.get(), &result), S_OK);
    EXPECT_NE(result.boolVal, VARIANT_FALSE);
  }
  Tree other;  // a channel of another project is not added
  ASSERT_EQ(group->AddChannelinfo(other.a.get(), &result), S_OK);
  EXPECT_EQ(result.boolVal, VARIANT_FALSE);
  LONG count = 0;
  ASSERT_EQ(group->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  BSTR aId = nullptr;
  ASSERT_EQ(t.a->get_GlobalId(&aId), S_OK);
  // Removing by id takes out one of the two equal entries, which leaves 1.
  ASSERT_EQ(group->RemoveChannelinfo(aId, &result), S_OK);
  EXPECT_NE(result.boolVal, VARIANT_FALSE);
  ASSERT_EQ(group->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  SysFreeString(aId);

  BSTR groupId = nullptr;
  ASSERT_EQ(group->get_GlobalId(&groupId), S_OK);
  // The list deletes a group by its id, whereas folders delete points and sub-folders by object.
  ASSERT_EQ(subtraction->DeleteChannelGroup(groupId, &result), S_OK);
  EXPECT_NE(result.boolVal, VARIANT_FALSE);
  ASSERT_EQ(subtraction->DeleteChannelGroup(groupId, &result), S_OK);  // gone: false, no event
  EXPECT_EQ(result.boolVal, VARIANT_FALSE);
  SysFreeString(groupId);
  EXPECT_EQ(watched.sink->seen, (std::vector<int>{2, 1}));
  // The test still holds the group. Out of its list it has neither a function nor a metering
  // point.
  ASSERT_EQ(group->get_Function(&f), S_OK);
  EXPECT_EQ(f, CHANNELGROUP_FUNCTION_NONE);
  ComPtr<IZelMeteringPoint> owner;
  ASSERT_EQ(group->get_MeteringPoint(&owner), S_OK);
  EXPECT_EQ(owner.get(), nullptr);

  const std::vector<std::string> lines = log.lines();
  // Only the null argument is logged; the channel of the other project and the second deletion are
  // refused without a line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(3 CChannelGroup\[0x[0-9A-F]{8}\]::AddChannelinfo\(\) - Argument is NULL)")))
      << lines[0];
}

// Saves a filled tree, opens it in a new project and saves it again. The two texts must be equal,
// and a walk down the opened tree then checks the parents, which the text alone does not prove.
TEST(QuadrelMetering, TheTreeSurvivesTheProjectFile) {
  Tree t;
  ComPtr<IZelMeteringPoint> p2, p4;
  ASSERT_EQ(t.f2->NewMeteringPoint(Bstr("P2").get(), &p2), S_OK);
  // The name contains characters that XML reserves, so it survives only if writing and reading
  // escape them alike.
  ASSERT_EQ(t.f4->NewMeteringPoint(Bstr("P4 <&>").get(), &p4), S_OK);
  ASSERT_EQ(t.f3->put_Description(Bstr("dritte Ebene").get()), S_OK);
  BSTR sourceId = nullptr;
  ASSERT_EQ(t.source->get_GlobalId(&sourceId), S_OK);
  // The point gets a data source but no channel, so the file also has to carry an output channel
  // without a reference.
  ASSERT_EQ(p4->put_OutputDatasourceinfoID(sourceId), S_OK);
  SysFreeString(sourceId);
  // The subtraction list is left without groups, so filled lists and an empty one are saved side
  // by side.
  for (auto get : {&IZelMeteringPoint::get_ChannelGroupsAddition, &IZelMeteringPoint::get_ChannelGroupsSpecial}) {
    ComPtr<IZelChannelGroupCollection> list;
    ASSERT_EQ((p4.get()->*get)(&list), S_OK);
    ComPtr<IZelChannelGroup> g;
    ASSERT_EQ(list->NewChannelGroup(Bstr("G").get(), &g), S_OK);
    Variant added;
    // B goes in before A, against the order in which the channels were created. A reader that
    // sorted them would change the second text.
    ASSERT_EQ(g->AddChannelinfo(t.b.get(), &added), S_OK);
    ASSERT_EQ(g->AddChannelinfo(t.a.get(), &added), S_OK);
    // Differs from the starting value of a new group, and the half day shows that the time of day
    // is kept too.
    ASSERT_EQ(g->put_ValidFrom(38000.5), S_OK);
  }

  BSTR saved = nullptr;
  ASSERT_EQ(t.project->SaveToString(&saved), S_OK);
  const std::string first = qt::TakeText(saved);
  EXPECT_NE(first.find("<OUTPUTCHANNELINFO REFERENCE=\"\"></OUTPUTCHANNELINFO>"), std::string::npos);
  EXPECT_NE(first.find("<CHANNELGROUPSPECIAL ID="), std::string::npos);
  ComPtr<IZelProject> opened = qt::NewProject();
  Variant ok;
  ASSERT_EQ(opened->OpenFromString(Bstr(first).get(), &ok), S_OK);
  ASSERT_EQ(opened->SaveToString(&saved), S_OK);
  EXPECT_EQ(qt::TakeText(saved), first);

  // Each metering point's ParentFolder is its enclosing folder, four deep.
  ComPtr<IZelMeteringPointFolderCollection> top;
  ASSERT_EQ(opened->get_MeteringPointFolders(&top), S_OK);
  ComPtr<IZelMeteringPointFolder> folder;
  // The project has a single top-level folder, F1, where the walk begins.
  ASSERT_EQ(top->GetAt(Variant(LONG{0}), &folder), S_OK);
  // One entry for each level on the way down: F1 and F3 hold no point, F2 and F4 hold one each.
  for (const char* expectedPoint : {"", "P2", "", "P4 <&>"}) {
    ComPtr<IZelMeteringPointCollection> points;
    ASSERT_EQ(folder->get_MeteringPoints(&points), S_OK);
    LONG n = 0;
    ASSERT_EQ(points->get_Count(&n), S_OK);
    EXPECT_EQ(n, expectedPoint[0] ? 1 : 0);
    if (n == 1) {
      ComPtr<IZelMeteringPoint> p;
      ASSERT_EQ(points->GetAt(0, &p), S_OK);
      BSTR name = nullptr;
      ASSERT_EQ(p->get_Name(&name), S_OK);
      EXPECT_EQ(qt::TakeText(name), expectedPoint);
      ComPtr<IUnknown> parent;
      ASSERT_EQ(p->get_ParentFolder(&parent), S_OK);
      EXPECT_EQ(Id(AsFolder(parent.get()).get()), Id(folder.get()));
    }
    ComPtr<IZelMeteringPointFolderCollection> children;
    ASSERT_EQ(folder->get_MeteringPointFolders(&children), S_OK);
    ComPtr<IZelMeteringPointFolder> next;
    // For a folder without children, index 0 gives S_OK and null, which ends the walk at the
    // deepest folder.
    ASSERT_EQ(children->GetAt(Variant(LONG{0}), &next), S_OK);
    if (next.get() == nullptr) break;
    ComPtr<IUnknown> up;
    ASSERT_EQ(next->get_ParentFolder(&up), S_OK);
    EXPECT_EQ(Id(AsFolder(up.get()).get()), Id(folder.get()));
    folder = next;
  }
  // Guards against a walk that stopped too early: it must have come down to F4, whose id is the
  // same in both projects.
  EXPECT_EQ(Id(folder.get()), Id(t.f4.get()));
}

}  // namespace
