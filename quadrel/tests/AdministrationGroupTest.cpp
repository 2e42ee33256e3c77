// Administration groups: an entity in one group at a time, the tree's
// moves and their refusals, deletion of direct children, the deep lookups
// and the project file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CProject.h"
#include "AdminSupport.h"
#include "ProjectSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using qt::LogCapture;

using qt::Id;
using qt::IsTrue;
using qt::Lines;

// Records the dispids of a group's events.
class GroupSink : public _IZelAdministrationGroupEventsSink {
 public:
  // Each handler appends its own number, from 1 for a name change to 9 for an icon change, in the
  // order the calls arrive. The tests compare the whole list, so an extra, missing or misplaced
  // event fails them as a wrong one does.
  std::vector<int> seen;
  HRESULT OnNameChange(IZelAdministrationGroup*) override { return note(1); }
  HRESULT OnDescriptionChange(IZelAdministrationGroup*) override { return note(2); }
  HRESULT OnAddAdministrationEntity(IZelAdministrationGroup*, IZelAdministrationEntity*) override { return note(3); }
  HRESULT OnRemoveAdministrationEntity(IZelAdministrationGroup*, IZelAdministrationEntity*) override {
    return note(4);
  }
  HRESULT OnExternalIdChange(IZelAdministrationGroup*) override { return note(5); }
  HRESULT OnNewAdministrationGroup(IZelAdministrationGroup*, IZelAdministrationGroup*) override { return note(6); }
  HRESULT OnDeleteAdministrationGroup(IZelAdministrationGroup*, IZelAdministrationGroup*) override {
    return note(7);
  }
  HRESULT OnParentAdministrationGroupChange(IZelAdministrationGroup*, IZelAdministrationGroup*) override {
    return note(8);
  }
  HRESULT OnIconChange(IZelAdministrationGroup*) override { return note(9); }

 private:
  HRESULT note(int id) {
    seen.push_back(id);
    return S_OK;
  }
};

using GroupWatch = qt::Watch<GroupSink>;

// A project with entities E and F and groups G1 > G2 > G3 and a second
// top-level group H.
struct Groups {
  // The initializer runs before the constructor body, which makes everything else from this
  // project. As the first member it is also the last to be released.
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelAdministrationEntity> e, f;
  ComPtr<IZelAdministrationGroup> g1, g2, g3, h;
  // The checks here are EXPECT because gtest's ASSERT macros return from the function and can't be
  // used in a constructor. A failed creation therefore shows up as a failure and leaves a null
  // pointer behind.
  Groups() {
    EXPECT_EQ(project->NewAdministrationEntity(Bstr("E").get(), &e), S_OK);
    EXPECT_EQ(project->NewAdministrationEntity(Bstr("F").get(), &f), S_OK);
    EXPECT_EQ(project->NewAdministrationGroup(Bstr("G1").get(), &g1), S_OK);
    EXPECT_EQ(g1->NewAdministrationGroup(Bstr("G2").get(), &g2), S_OK);
    EXPECT_EQ(g2->NewAdministrationGroup(Bstr("G3").get(), &g3), S_OK);
    EXPECT_EQ(project->NewAdministrationGroup(Bstr("H").get(), &h), S_OK);
  }
  ComPtr<IZelAdministrationGroupCollection> top() {
    ComPtr<IZelAdministrationGroupCollection> c;
    EXPECT_EQ(project->get_AdministrationGroups(&c), S_OK);
    return c;
  }
};

// The answer has three values, not two: 0 when the entity is nowhere in the group, 1 when the
// group holds it itself, 2 when a group further down holds it.
LONG Manages(IZelAdministrationGroup* g, IZelAdministrationEntity* e) {
  Variant v;
  EXPECT_EQ(g->ManagesAdministrationEntity(e, &v), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  return v.lVal;
}

TEST(QuadrelAdministrationGroup, AnEntityStandsInOneGroupAndMovesWithBothEvents) {
  Groups t;
  Variant ok;
  ASSERT_EQ(t.g2->AddAdministrationEntity(t.e.get(), &ok), S_OK);
  ASSERT_TRUE(IsTrue(ok));
  // With E in G2 the path is G1 > G2 > E, so G1 answers 2, G2 answers 1 and H, on another branch,
  // answers 0.
  EXPECT_EQ(Manages(t.g1.get(), t.e.get()), 2);
  EXPECT_EQ(Manages(t.g2.get(), t.e.get()), 1);
  EXPECT_EQ(Manages(t.h.get(), t.e.get()), 0);
  Variant managed;
  ASSERT_EQ(t.top()->IsAdministrationEntityManaged(t.e.get(), &managed), S_OK);
  // The top-level list holds only G1 and H, so E is reached through G1 and the list answers 2 as
  // well.
  EXPECT_EQ(managed.lVal, 2);

  // The watches start after E was put into G2, so that first add isn't in their lists. One is on
  // the group E leaves, the other on the group it enters.
  GroupWatch from(t.g2.get()), to(t.h.get());
  ASSERT_EQ(t.h->AddAdministrationEntity(t.e.get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  // No removal was asked for. Adding E to H takes it out of G2, which reports 4, while H reports
  // 3.
  EXPECT_EQ(from.sink->seen, std::vector<int>{4});
  EXPECT_EQ(to.sink->seen, std::vector<int>{3});
  EXPECT_EQ(Manages(t.g1.get(), t.e.get()), 0);
  EXPECT_EQ(Manages(t.h.get(), t.e.get()), 1);

  // Removing through an ancestor finds it below.
  ASSERT_EQ(t.g2->AddAdministrationEntity(t.f.get(), &ok), S_OK);
  // The watch is on G2, which holds F, although the removal below is called on G1. The event comes
  // from the group that lost the entity.
  GroupWatch holder(t.g2.get());
  ASSERT_EQ(t.g1->RemoveAdministrationEntity(t.f.get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  EXPECT_EQ(holder.sink->seen, std::vector<int>{4});

  // Deleting an entity from the project takes it out of its group.
  ASSERT_EQ(t.project->DeleteAdministrationEntity(t.e.get(), &ok), S_OK);
  EXPECT_EQ(Manages(t.h.get(), t.e.get()), 0);
}

TEST(QuadrelAdministrationGroup, AnEntityOfAnotherProjectIsRefused) {
  LogCapture log;
  Groups t, other;
  Variant ok;
  // A foreign entity is an ordinary refusal: the call returns S_OK, the flag is false and a line
  // is logged. A null entity fails with E_POINTER and adds no line, which is why the log below has
  // one entry for two bad calls.
  ASSERT_EQ(t.g1->AddAdministrationEntity(other.e.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  EXPECT_EQ(t.g1->AddAdministrationEntity(nullptr, &ok), E_POINTER);
  EXPECT_EQ(Lines(log), (std::vector<std::string>{
                             "4 CAdministrationGroup::AddAdministrationEntity - entity not found in current project"}));
}

TEST(QuadrelAdministrationGroup, MovesNeverMakeAGroupItsOwnAncestor) {
  LogCapture log;
  Groups t;
  Variant ok;
  GroupWatch moved(t.g1.get());
  // G3 lies under G2, which lies under G1, so this move would close a ring. The refusal is told by
  // the flag, not by the HRESULT.
  ASSERT_EQ(t.g1->SetParentAdministrationGroup(t.g3.get(), &ok), S_OK);  // under a grandchild
  EXPECT_FALSE(IsTrue(ok));
  ASSERT_EQ(t.g1->SetParentAdministrationGroup(t.g1.get(), &ok), S_OK);  // under itself
  EXPECT_FALSE(IsTrue(ok));
  // Neither refused move may announce anything on the group that was to be moved.
  EXPECT_TRUE(moved.sink->seen.empty());

  // G2 (with G3) to the top level, then under H.
  ASSERT_EQ(t.g2->SetParentAdministrationGroup(nullptr, &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  Variant n;
  ASSERT_EQ(t.top()->get_Count(&n), S_OK);
  // G1, H and now G2 stand at the top. A null parent means the top level.
  EXPECT_EQ(n.lVal, 3);
  ComPtr<IZelAdministrationGroupCollection> children;
  ASSERT_EQ(t.g1->get_AdministrationGroups(&children), S_OK);
  ASSERT_EQ(children->get_Count(&n), S_OK);
  // G2 was the only child of G1, so the move must have taken it out of its old parent's list too.
  EXPECT_EQ(n.lVal, 0);
  ASSERT_EQ(t.g2->SetParentAdministrationGroup(t.h.get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  ASSERT_EQ(t.top()->get_Count(&n), S_OK);
  // Going under H takes G2 out of the top list again, which leaves G1 and H.
  EXPECT_EQ(n.lVal, 2);
  // The parent is handed out as a plain IUnknown, so it must be asked for the group interface
  // before its id can be read.
  ComPtr<IUnknown> parent;
  ASSERT_EQ(t.g2->get_ParentAdministrationGroup(&parent), S_OK);
  ComPtr<IZelAdministrationGroup> parentGroup;
  ASSERT_EQ(parent->QueryInterface(IZelAdministrationGroup::iid, reinterpret_cast<void**>(&parentGroup)), S_OK);
  EXPECT_EQ(Id(parentGroup.get()), Id(t.h.get()));

  // A parent deleted from the project is not in it.
  ASSERT_EQ(t.project->DeleteAdministrationGroup(t.g1.get(), &ok), S_OK);
  // The test still holds a pointer to G1 after its deletion, so it can be offered as a parent. G3
  // is by now under H > G2, so this is not a move below itself; the refusal rests on G1 having
  // left the project.
  ASSERT_EQ(t.g3->SetParentAdministrationGroup(t.g1.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  EXPECT_EQ(Lines(log),
            (std::vector<std::string>{
                "4 CAdministrationGroup::SetParentAdministrationGroup - moving to child not allowed",
                "4 CAdministrationGroup::SetParentAdministrationGroup - moving to child not allowed",
                "4 CAdministrationGroup::SetParentAdministrationGroup - parent AdministrationGroup not in project"}));
}

TEST(QuadrelAdministrationGroup, OnlyDirectChildrenAreDeletedAndDeepLookupsSearchTheTree) {
  LogCapture log;
  Groups t;
  // Filled beforehand with a LONG, so that the type check after the refused call shows that the
  // result was not replaced by a flag.
  Variant deleted(LONG{7});
  // G3 is a grandchild of G1. Only G2, its direct parent, can delete it, as it does further down.
  EXPECT_EQ(t.g1->DeleteAdministrationGroup(t.g3.get(), &deleted), E_INVALIDARG);
  EXPECT_EQ(deleted.vt, VT_I4);
  EXPECT_EQ(t.g1->DeleteAdministrationGroup(nullptr, &deleted), E_POINTER);

  ASSERT_EQ(t.g3->put_ExternalId(Bstr("X-3").get()), S_OK);
  // Kept as text because the id is looked up once more after G3 has been deleted.
  const std::string id3 = Id(t.g3.get());
  ComPtr<IZelAdministrationGroup> found;
  ASSERT_EQ(t.top()->GetDeepWithGlobalId(Bstr(id3).get(), &found), S_OK);
  ASSERT_NE(found.get(), nullptr);
  EXPECT_EQ(Id(found.get()), id3);
  ASSERT_EQ(t.top()->GetDeepWithExternalId(Bstr("X-3").get(), &found), S_OK);
  ASSERT_NE(found.get(), nullptr);
  EXPECT_EQ(Id(found.get()), id3);
  // The plain lookups see just the groups of this collection, G1 and H, and don't go down to G3. A
  // miss is S_OK with a null result, so callers must test the pointer.
  ASSERT_EQ(t.top()->GetWithGlobalId(Bstr(id3).get(), &found), S_OK);
  EXPECT_EQ(found.get(), nullptr);
  ASSERT_EQ(t.top()->GetWithExternalId(Bstr("X-3").get(), &found), S_OK);
  EXPECT_EQ(found.get(), nullptr);

  ASSERT_EQ(t.g2->DeleteAdministrationGroup(t.g3.get(), &deleted), S_OK);
  EXPECT_TRUE(IsTrue(deleted));
  ASSERT_EQ(t.top()->GetDeepWithGlobalId(Bstr(id3).get(), &found), S_OK);
  EXPECT_EQ(found.get(), nullptr);
  // Three lookups end empty and two deletions are refused, yet a single line is logged, under the
  // name of the plain lookup by global id.
  EXPECT_EQ(Lines(log), (std::vector<std::string>{
                             "4 CAdministrationGroupCollection::GetWithGlobalId - no item found!"}));
}

TEST(QuadrelAdministrationGroup, PutsFireThenMarkAndTheTreeSurvivesTheProjectFile) {
  Groups t;
  Variant ok;
  // Building the tree comes before this point. With the mark cleared here, the true read below can
  // come only from the puts on G3.
  ASSERT_EQ(t.project->put_IsModified(Variant(false)), S_OK);
  GroupWatch w(t.g3.get());
  ASSERT_EQ(t.g3->put_Name(Bstr("G3").get()), S_OK);  // unchanged: nothing
  ASSERT_EQ(t.g3->put_Name(Bstr("Dritte <&>").get()), S_OK);
  // The icon is given as the text "7" and then as the number 7. The second put counts as
  // unchanged, so the comparison is made on the converted value.
  ASSERT_EQ(t.g3->put_Icon(Variant("7")), S_OK);
  ASSERT_EQ(t.g3->put_Icon(Variant(LONG{7})), S_OK);  // unchanged
  // Four puts give two events: 1 for the new name and 9 for the first icon.
  EXPECT_EQ(w.sink->seen, (std::vector<int>{1, 9}));
  Variant modified;
  ASSERT_EQ(t.project->get_IsModified(&modified), S_OK);
  EXPECT_TRUE(IsTrue(modified));

  ASSERT_EQ(t.g3->AddAdministrationEntity(t.e.get(), &ok), S_OK);
  ASSERT_EQ(t.g1->AddAdministrationEntity(t.f.get(), &ok), S_OK);
  ComPtr<IZelParameter> attribute;
  ASSERT_EQ(t.g2->NewAdditionalAttribute(Bstr("Kostenstelle").get(), &attribute), S_OK);

  BSTR saved = nullptr;
  ASSERT_EQ(t.project->SaveToString(&saved), S_OK);
  const std::string first = qt::TakeText(saved);
  ComPtr<IZelProject> opened = qt::NewProject();
  ASSERT_EQ(opened->OpenFromString(Bstr(first).get(), &ok), S_OK);
  ASSERT_EQ(opened->SaveToString(&saved), S_OK);
  // Comparing the texts of both saves covers the whole tree at once, ids and the escaped name
  // included.
  EXPECT_EQ(qt::TakeText(saved), first);

  ComPtr<IZelAdministrationGroupCollection> top;
  ASSERT_EQ(opened->get_AdministrationGroups(&top), S_OK);
  ComPtr<IZelAdministrationGroup> g3;
  // The id comes from the original project, so finding the group in the opened one shows that ids
  // are read back from the file, not made anew.
  ASSERT_EQ(top->GetDeepWithGlobalId(Bstr(Id(t.g3.get())).get(), &g3), S_OK);
  ASSERT_NE(g3.get(), nullptr);
  ComPtr<IZelAdministrationEntityCollection> held;
  ASSERT_EQ(g3->get_AdministrationEntitys(&held), S_OK);
  Variant n;
  ASSERT_EQ(held->get_Count(&n), S_OK);
  // Just E; F was put into G1.
  EXPECT_EQ(n.lVal, 1);
  Variant icon;
  ASSERT_EQ(g3->get_Icon(&icon), S_OK);
  EXPECT_EQ(icon.lVal, 7);
}

}  // namespace
