// Administration entities: who may manage what (one manager per building,
// storey or space, never a variant), the answers of the entity and of the
// project's list, the spaces and channels they reach, the area sums, the
// following of an imported building and the deletion of a building.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "CAdministrationEntity.h"
#include "CBuilding.h"
#include "CBuildingStorey.h"
#include "CProject.h"
#include "CSpace.h"
#include "AdminSupport.h"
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

// Records the dispids of an entity's events.
class EntitySink : public qt::Recorder<_IZelAdministrationEntityEventsSink> {
 public:
  // Each override passes its own number and returns the S_OK of note, so a comparison with the
  // whole of seen checks which events came, their order and that no others came between them.
  HRESULT OnNameChange(IZelAdministrationEntity*) override { return note(1); }
  HRESULT OnDescriptionChange(IZelAdministrationEntity*) override { return note(2); }
  // From here to 10 the numbers run in pairs: the odd one reports an addition, the next even one
  // the removal of the same kind. A storey added and then removed reads 5, 6.
  HRESULT OnAddBuilding(IZelAdministrationEntity*, IZelBuilding*) override { return note(3); }
  HRESULT OnRemoveBuilding(IZelAdministrationEntity*, IZelBuilding*) override { return note(4); }
  HRESULT OnAddBuildingStorey(IZelAdministrationEntity*, IZelBuildingStorey*) override { return note(5); }
  HRESULT OnRemoveBuildingStorey(IZelAdministrationEntity*, IZelBuildingStorey*) override { return note(6); }
  HRESULT OnAddSpace(IZelAdministrationEntity*, IZelSpace*) override { return note(7); }
  HRESULT OnRemoveSpace(IZelAdministrationEntity*, IZelSpace*) override { return note(8); }
  HRESULT OnAddChannelinfo(IZelAdministrationEntity*, IZelChannelinfo*) override { return note(9); }
  HRESULT OnRemoveChannelinfo(IZelAdministrationEntity*, IZelChannelinfo*) override { return note(10); }
  HRESULT OnExternalIdChange(IZelAdministrationEntity*) override { return note(11); }
};

using EntityWatch = qt::Watch<EntitySink>;

// A project with building B (storeys T and U; T holds spaces S, S2, S3 of
// 10, 20 and 30 m², U holds V of 5 m²) and entities E1, E2.
struct Estate {
  // Members are initialized in this order and destroyed in reverse, so the project exists before
  // the constructor body uses it and its pointer is the last to be released.
  ComPtr<IZelProject> project = qt::NewProject();
  ComPtr<IZelBuilding> b;
  ComPtr<IZelBuildingStorey> t, u;
  ComPtr<IZelSpace> s, s2, s3, v;
  ComPtr<IZelAdministrationEntity> e1, e2;
  // The checks are EXPECT because gtest's ASSERT macros return from the function and cannot be
  // used in a constructor. A failed step is reported and the constructor runs on.
  Estate() {
    EXPECT_EQ(project->NewBuilding(Bstr("B").get(), &b), S_OK);
    EXPECT_EQ(b->NewBuildingStorey(Bstr("T").get(), Variant(LONG(0)), &t), S_OK);
    EXPECT_EQ(b->NewBuildingStorey(Bstr("U").get(), Variant(LONG(1)), &u), S_OK);
    // The storeys must exist before their spaces. The areas give 60 for T, 5 for U and 65 for B,
    // and the order S, S2, S3 is the one in which ManagedSpaces is later expected to list them.
    space(s, "S", t, 10.0);
    space(s2, "S2", t, 20.0);
    space(s3, "S3", t, 30.0);
    space(v, "V", u, 5.0);
    // E1 is made before E2, and tests rely on it: where both manage a product, the project's list
    // answers with E1.
    EXPECT_EQ(project->NewAdministrationEntity(Bstr("E1").get(), &e1), S_OK);
    EXPECT_EQ(project->NewAdministrationEntity(Bstr("E2").get(), &e2), S_OK);
  }
  // Creates the space through building B and gives it its area at once. The result goes to the
  // caller's pointer, so the member itself holds the reference.
  void space(ComPtr<IZelSpace>& out, const char* name, ComPtr<IZelBuildingStorey>& storey, double area) {
    EXPECT_EQ(b->NewSpace(Bstr(name).get(), storey.get(), &out), S_OK);
    EXPECT_EQ(out->put_TotalArea(Variant(area)), S_OK);
  }
  // Gives the project's list as its class, because the tests also call getForStorey and
  // getForBuilding, which answer with class pointers. The static_cast is unchecked and the
  // returned pointer adds no reference here.
  quadrel::CAdministrationEntityCollection* entities() {
    return static_cast<quadrel::CProject*>(project.get())->entities();
  }
};

// Calls the given AddXxx method and returns its answer. A refusal is not an error: the call must
// still return S_OK, and only the VARIANT says false. Itf is deduced from both the method and the
// product, so a method and a product of different kinds do not compile together.
template <class Itf>
bool Add(IZelAdministrationEntity* e, HRESULT (IZelAdministrationEntity::*add)(Itf*, VARIANT*), Itf* what) {
  Variant ok;
  EXPECT_EQ((e->*add)(what, &ok), S_OK);
  return IsTrue(ok);
}

// Calls the given ManagesXxx method. The answer is a number, not a flag: 0 means not managed, 1
// that the product itself is in the entity's list, and 2 that it is managed through a building or
// storey that contains it.
template <class Itf>
long Manages(IZelAdministrationEntity* e, HRESULT (IZelAdministrationEntity::*manages)(Itf*, VARIANT*), Itf* what) {
  Variant answer;
  EXPECT_EQ((e->*manages)(what, &answer), S_OK);
  EXPECT_EQ(answer.vt, VT_I4);
  return answer.lVal;
}

// Returns the entity's sum for the quantity param. The type is checked before dblVal is read, so
// an entity without products must also answer a VT_R8, not an empty VARIANT.
double CalcOf(IZelAdministrationEntity* e, LONG param) {
  Variant sum;
  EXPECT_EQ(e->Calc(param, &sum), S_OK);
  EXPECT_EQ(sum.vt, VT_R8);
  return sum.dblVal;
}

// Returns the names of the spaces in the list, in list order and with repetitions kept. A product
// of another kind is skipped without a failure and shows only as a name that is missing from the
// result.
std::vector<std::string> Names(IZelProductCollection* list) {
  std::vector<std::string> out;
  Variant count;
  EXPECT_EQ(list->get_Count(&count), S_OK);
  for (LONG i = 0; i < count.lVal; ++i) {
    ComPtr<IUnknown> item;
    EXPECT_EQ(list->GetAt(Variant(i), &item), S_OK) << qt::TakeErrorDescription();
    ComPtr<IZelSpace> space;
    // An empty item is tested before it is used, and the interface pointer is tested as well as
    // the result code. A successful QueryInterface adds a reference, which the ComPtr gives back
    // at the end of the pass.
    if (item && SUCCEEDED(item->QueryInterface(IZelSpace::iid, reinterpret_cast<void**>(&space))) && space) {
      BSTR name = nullptr;
      EXPECT_EQ(space->get_Name(&name), S_OK);
      out.push_back(qt::TakeText(name));
    }
  }
  return out;
}

// E1 takes B as a whole. The test then checks that everything inside B counts as taken, that the
// answers can be had from the product's side too, and that removal frees B again.
TEST(QuadrelAdministrationEntity, AManagedBuildingKeepsItsStoreysAndSpacesFromEveryEntity) {
  Estate x;
  // The watch starts before the first addition so that its event 3 is recorded. It listens to E1
  // only.
  EntityWatch watch(x.e1.get());
  EXPECT_TRUE(Add(x.e1.get(), &IZelAdministrationEntity::AddBuilding, x.b.get()));
  EXPECT_EQ(watch.sink->seen, std::vector<int>{3});
  // E1 is asked as well as E2: the present manager may not add B a second time, nor add a part of
  // B beside it.
  for (IZelAdministrationEntity* e : {x.e1.get(), x.e2.get()}) {
    EXPECT_FALSE(Add(e, &IZelAdministrationEntity::AddBuilding, x.b.get()));
    EXPECT_FALSE(Add(e, &IZelAdministrationEntity::AddBuildingStorey, x.t.get()));
    EXPECT_FALSE(Add(e, &IZelAdministrationEntity::AddSpace, x.s.get()));
  }
  // Only B is in E1's list, so B answers 1, while T and S answer 2 because they are reached
  // through B. E2 answers 0.
  EXPECT_EQ(Manages(x.e1.get(), &IZelAdministrationEntity::ManagesBuilding, x.b.get()), 1);
  EXPECT_EQ(Manages(x.e1.get(), &IZelAdministrationEntity::ManagesStorey, x.t.get()), 2);
  EXPECT_EQ(Manages(x.e1.get(), &IZelAdministrationEntity::ManagesSpace, x.s.get()), 2);
  EXPECT_EQ(Manages(x.e2.get(), &IZelAdministrationEntity::ManagesSpace, x.s.get()), 0);
  // The six refused additions and the four questions have raised no event.
  EXPECT_EQ(watch.sink->seen, std::vector<int>{3});

  // The building, its storeys and spaces answer their manager.
  ComPtr<IZelAdministrationEntity> manager;
  // V lies in U and U in B, so the manager is found two levels above the space that is asked.
  ASSERT_EQ(x.v->get_AdministrationEntity(&manager), S_OK);
  EXPECT_EQ(Id(manager.get()), Id(x.e1.get()));
  Variant flag;
  ASSERT_EQ(x.u->IsManaged(&flag), S_OK);
  EXPECT_TRUE(IsTrue(flag));
  ASSERT_EQ(x.b->IsManaged(&flag), S_OK);
  EXPECT_TRUE(IsTrue(flag));

  // Removal: the building goes, an unmanaged one answers false silently.
  Variant ok;
  ASSERT_EQ(x.e1->RemoveBuilding(x.b.get(), &ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
  // The second removal finds nothing. It still returns S_OK with the answer false and must not
  // raise a second event 4.
  ASSERT_EQ(x.e1->RemoveBuilding(x.b.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  EXPECT_EQ(watch.sink->seen, (std::vector<int>{3, 4}));
  ASSERT_EQ(x.b->IsManaged(&flag), S_OK);
  EXPECT_FALSE(IsTrue(flag));
  // A null building is an error of the call, unlike a refusal, which is S_OK with false.
  EXPECT_EQ(x.e1->AddBuilding(nullptr, &ok), E_POINTER);
}

// An addition looks at the product and what contains it, not at what it contains. S first and then
// T is therefore allowed, while T first and then S is refused.
TEST(QuadrelAdministrationEntity, ManagedSpacesListsASpaceOnceForEachWayItIsManaged) {
  Estate x;
  EXPECT_TRUE(Add(x.e1.get(), &IZelAdministrationEntity::AddSpace, x.s.get()));
  EXPECT_TRUE(Add(x.e1.get(), &IZelAdministrationEntity::AddBuildingStorey, x.t.get()));
  ComPtr<IZelProductCollection> spaces;
  ASSERT_EQ(x.e1->get_ManagedSpaces(&spaces), S_OK);
  // The list holds S and T. S gives its own name, then T gives S, S2 and S3, and the two entries
  // for S are not merged.
  EXPECT_EQ(Names(spaces.get()), (std::vector<std::string>{"S", "S", "S2", "S3"}));
  // The first product in the list decides how S is managed.
  EXPECT_EQ(Manages(x.e1.get(), &IZelAdministrationEntity::ManagesSpace, x.s.get()), 1);
  EXPECT_EQ(Manages(x.e1.get(), &IZelAdministrationEntity::ManagesSpace, x.s2.get()), 2);

  // In the other order the space is refused: its storey is managed.
  Estate y;
  // The second estate is a separate project, so nothing added above has an influence here.
  EXPECT_TRUE(Add(y.e1.get(), &IZelAdministrationEntity::AddBuildingStorey, y.t.get()));
  EXPECT_FALSE(Add(y.e2.get(), &IZelAdministrationEntity::AddSpace, y.s.get()));
  // Nothing below the building is looked at when a building is added.
  EXPECT_TRUE(Add(y.e2.get(), &IZelAdministrationEntity::AddBuilding, y.b.get()));
  Variant answer;
  // Both entities now manage T: E1 directly, which is 1, and E2 through B, which would be 2. The 1
  // shows that the list stops at the first entity that manages the storey.
  ASSERT_EQ(y.entities()->IsBuildingStoreyManaged(y.t.get(), &answer), S_OK);
  EXPECT_EQ(answer.lVal, 1);  // E1 stands before E2
  EXPECT_EQ(y.entities()->getForStorey(static_cast<quadrel::CBuildingStorey*>(y.t.get())),
            static_cast<quadrel::CAdministrationEntity*>(y.e1.get()));
}

// A building becomes a variant by having a CopyOf value. T and S have none of their own and are
// refused because of the building they belong to.
TEST(QuadrelAdministrationEntity, VariantsAreRefusedWithALine) {
  Estate x;
  ASSERT_EQ(x.b->put_CopyOf(Bstr("{original}").get()), S_OK);
  // The capture starts after CopyOf is set, so the list below must hold exactly one line for each
  // of the three refusals, in call order.
  LogCapture log;
  EXPECT_FALSE(Add(x.e1.get(), &IZelAdministrationEntity::AddBuilding, x.b.get()));
  EXPECT_FALSE(Add(x.e1.get(), &IZelAdministrationEntity::AddBuildingStorey, x.t.get()));
  EXPECT_FALSE(Add(x.e1.get(), &IZelAdministrationEntity::AddSpace, x.s.get()));
  EXPECT_EQ(Lines(log), (std::vector<std::string>{
                            "3 CAdministrationEntity::AddBuilding - operation not allowed for building variants!",
                            "3 CAdministrationEntity::AddBuildingStorey - operation not allowed for building variants!",
                            "3 CAdministrationEntity::AddSpace - operation not allowed for building variants!"}));
}

TEST(QuadrelAdministrationEntity, CalcAddsTheQuantityOfEveryProduct) {
  Estate x;
  EXPECT_TRUE(Add(x.e1.get(), &IZelAdministrationEntity::AddBuilding, x.b.get()));
  ComPtr<IZelAdministrationEntity> e3;
  ASSERT_EQ(x.project->NewAdministrationEntity(Bstr("E3").get(), &e3), S_OK);
  // Only reading decides nothing about the rules: a storey of B next to B.
  auto* entity = static_cast<quadrel::CAdministrationEntity*>(x.e1.get());
  // The entry is pushed straight into the list because AddBuildingStorey would refuse T while B is
  // managed. It makes an overlap that Calc has to count twice.
  entity->products()->push_back(static_cast<quadrel::CBuildingStorey*>(x.t.get()));
  Variant building, storey;
  ASSERT_EQ(x.b->get_TotalArea(&building), S_OK);
  ASSERT_EQ(x.t->get_TotalArea(&storey), S_OK);
  // B has 10 + 20 + 30 + 5 = 65 and T has 10 + 20 + 30 = 60. Calc adds the two entries without
  // regard to the overlap, which gives 125.
  EXPECT_DOUBLE_EQ(building.dblVal, 65.0);
  EXPECT_DOUBLE_EQ(storey.dblVal, 60.0);
  EXPECT_DOUBLE_EQ(CalcOf(x.e1.get(), 1), 125.0);
  // For the parameter 7 these products add nothing, and E3 has no products at all. Both cases give
  // 0.0 as a VT_R8.
  EXPECT_EQ(CalcOf(x.e1.get(), 7), 0.0);
  EXPECT_EQ(CalcOf(e3.get(), 1), 0.0);

  // A group sums its entities and the groups below.
  EXPECT_FALSE(Add(e3.get(), &IZelAdministrationEntity::AddSpace, x.s.get()));  // managed through B
  ComPtr<IZelAdministrationGroup> g, child;
  ASSERT_EQ(x.project->NewAdministrationGroup(Bstr("G").get(), &g), S_OK);
  ASSERT_EQ(g->NewAdministrationGroup(Bstr("H").get(), &child), S_OK);
  Variant ok, sum;
  // E1 goes into the lower group H and the empty E3 into G itself. G's sum of 125 can therefore
  // come only from the group below it.
  ASSERT_EQ(child->AddAdministrationEntity(x.e1.get(), &ok), S_OK);
  ASSERT_EQ(g->AddAdministrationEntity(e3.get(), &ok), S_OK);
  ASSERT_EQ(g->Calc(1, &sum), S_OK);
  EXPECT_EQ(sum.vt, VT_R8);
  EXPECT_DOUBLE_EQ(sum.dblVal, 125.0);
}

// reconnectBuilding replaces each entry of the old building by the product with the same global id
// in the new one and drops an entry that has no counterpart. E1 starts with T, U and W.
TEST(QuadrelAdministrationEntity, ReconnectBuildingFollowsTheStoreysOfTheNewBuilding) {
  Estate x;
  ComPtr<IZelBuildingStorey> w;
  ASSERT_EQ(x.b->NewBuildingStorey(Bstr("W").get(), Variant(LONG(2)), &w), S_OK);
  for (IZelBuildingStorey* storey : {x.t.get(), x.u.get(), w.get()})
    EXPECT_TRUE(Add(x.e1.get(), &IZelAdministrationEntity::AddBuildingStorey, storey));
  // The new building has the storeys T and W under the same ids, not U.
  ComPtr<IZelBuilding> fresh;
  ComPtr<IZelBuildingStorey> t2, w2;
  ASSERT_EQ(x.project->NewBuilding(Bstr("B'").get(), &fresh), S_OK);
  ASSERT_EQ(fresh->NewBuildingStorey(Bstr("T").get(), Variant(LONG(0)), &t2), S_OK);
  // W is created with 1 here and with 2 in the old building, yet it has to be found: that number
  // plays no part in the match.
  ASSERT_EQ(fresh->NewBuildingStorey(Bstr("W").get(), Variant(LONG(1)), &w2), S_OK);
  static_cast<quadrel::CBuildingStorey*>(t2.get())->set_GlobalId(Id(x.t.get()));
  static_cast<quadrel::CBuildingStorey*>(w2.get())->set_GlobalId(Id(w.get()));
  auto* entity = static_cast<quadrel::CAdministrationEntity*>(x.e1.get());
  // The watch and the capture begin after the three additions, so they see only what
  // reconnectBuilding does.
  EntityWatch watch(x.e1.get());
  LogCapture log;
  entity->reconnectBuilding(static_cast<quadrel::CBuilding*>(x.b.get()),
                            static_cast<quadrel::CBuilding*>(fresh.get()));
  // The message is compared letter for letter, so a change to its wording has to be made here as
  // well.
  EXPECT_EQ(Lines(log), std::vector<std::string>{"4 CAdministrationEntity::reconnectBuilding - procuct not found "
                                                 "in new building: " +
                                                 Id(x.u.get())});
  // U is gone from the list and the order of the others is kept. The size is an ASSERT because the
  // next checks index into the list.
  ASSERT_EQ(entity->products()->size(), 2u);
  // The list holds CProductImpl pointers, so the interface is cast to its class first and then to
  // that base. Comparing addresses shows that the entry is the new storey, not the old one with
  // the same id.
  EXPECT_EQ((*entity->products())[0], static_cast<quadrel::CProductImpl*>(
                                          static_cast<quadrel::CBuildingStorey*>(t2.get())));
  EXPECT_EQ((*entity->products())[1], static_cast<quadrel::CProductImpl*>(
                                          static_cast<quadrel::CBuildingStorey*>(w2.get())));
  // Following the new building is silent: neither the two replaced entries nor the dropped U raise
  // an event.
  EXPECT_TRUE(watch.sink->seen.empty());
}

// DeleteBuilding has to take B's storeys and spaces out of all entities. E1 also holds a storey of
// another building, which must stay.
TEST(QuadrelAdministrationEntity, ADeletedBuildingLeavesEveryEntity) {
  Estate x;
  ComPtr<IZelBuilding> other;
  ComPtr<IZelBuildingStorey> o;
  ASSERT_EQ(x.project->NewBuilding(Bstr("O").get(), &other), S_OK);
  ASSERT_EQ(other->NewBuildingStorey(Bstr("O1").get(), Variant(LONG(0)), &o), S_OK);
  EXPECT_TRUE(Add(x.e1.get(), &IZelAdministrationEntity::AddBuildingStorey, x.t.get()));
  EXPECT_TRUE(Add(x.e1.get(), &IZelAdministrationEntity::AddBuildingStorey, o.get()));
  EXPECT_TRUE(Add(x.e2.get(), &IZelAdministrationEntity::AddSpace, x.v.get()));
  EntityWatch watch(x.e2.get());
  Variant deleted;
  ASSERT_EQ(x.project->DeleteBuilding(x.b.get(), &deleted), S_OK);
  ASSERT_TRUE(IsTrue(deleted));
  auto* e1 = static_cast<quadrel::CAdministrationEntity*>(x.e1.get());
  auto* e2 = static_cast<quadrel::CAdministrationEntity*>(x.e2.get());
  ASSERT_EQ(e1->products()->size(), 1u);
  EXPECT_EQ((*e1->products())[0]->get_GlobalId().get(), Id(o.get()));
  EXPECT_EQ(e2->products()->size(), 0u);
  // The event names what was in the list: the space V gives 8, not the 4 of a building, although a
  // building was deleted.
  EXPECT_EQ(watch.sink->seen, std::vector<int>{8});
  BSTR saved = nullptr;
  ASSERT_EQ(x.project->SaveToString(&saved), S_OK);
  const std::string text = qt::TakeText(saved);
  // The test still holds T and V, so their ids can be read after the deletion. Neither id may
  // appear in the saved text, be it as a product or as a reference from an entity.
  EXPECT_EQ(text.find(Id(x.t.get())), std::string::npos);
  EXPECT_EQ(text.find(Id(x.v.get())), std::string::npos);
}

TEST(QuadrelAdministrationEntity, ADeletedStoreyOrSpaceLeavesEveryEntity) {
  Estate x;
  EXPECT_TRUE(Add(x.e1.get(), &IZelAdministrationEntity::AddSpace, x.v.get()));
  EXPECT_TRUE(Add(x.e2.get(), &IZelAdministrationEntity::AddSpace, x.s.get()));
  // The ids are read before the deletions and compared with the saved text at the end.
  const std::string u = Id(x.u.get()), v = Id(x.v.get());
  EntityWatch watch(x.e1.get());
  Variant deleted;
  ASSERT_EQ(x.b->DeleteSpace(x.v.get(), &deleted), S_OK);
  ASSERT_TRUE(IsTrue(deleted));
  // U holds no space now: managed, then deleted.
  EXPECT_TRUE(Add(x.e1.get(), &IZelAdministrationEntity::AddBuildingStorey, x.u.get()));
  ASSERT_EQ(x.b->DeleteBuildingStorey(x.u.get(), &deleted), S_OK);
  ASSERT_TRUE(IsTrue(deleted));
  // 8 is the deletion of V, 5 the addition of U and 6 its deletion. The addition of V came before
  // the watch and is missing here.
  EXPECT_EQ(watch.sink->seen, (std::vector<int>{8, 5, 6}));
  auto* e1 = static_cast<quadrel::CAdministrationEntity*>(x.e1.get());
  auto* e2 = static_cast<quadrel::CAdministrationEntity*>(x.e2.get());
  EXPECT_EQ(e1->products()->size(), 0u);
  // E2 keeps S, which lies in T and is touched by neither deletion.
  ASSERT_EQ(e2->products()->size(), 1u);
  EXPECT_EQ((*e2->products())[0]->get_GlobalId().get(), Id(x.s.get()));
  BSTR saved = nullptr;
  ASSERT_EQ(x.project->SaveToString(&saved), S_OK);
  const std::string text = qt::TakeText(saved);
  EXPECT_EQ(text.find(u), std::string::npos);
  EXPECT_EQ(text.find(v), std::string::npos);
}

TEST(QuadrelAdministrationEntity, AnImportInPlaceOfTheBuildingReconnectsTheEntities) {
  Estate x;
  // The process id in the name keeps test processes that run at the same time from using the same
  // file.
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("quadrel_entity_" + std::to_string(::getpid()) + "_import.xml"))
                               .string();
  Variant done;
  // The export has to come before W is created. W is then the one managed storey that the imported
  // building cannot supply.
  ASSERT_EQ(x.project->ExportBuilding(x.b.get(), Bstr(file).get(), &done), S_OK);
  ASSERT_TRUE(IsTrue(done));
  // W comes after the export: the file's building has no W.
  ComPtr<IZelBuildingStorey> w;
  ASSERT_EQ(x.b->NewBuildingStorey(Bstr("W").get(), Variant(LONG(2)), &w), S_OK);
  EXPECT_TRUE(Add(x.e1.get(), &IZelAdministrationEntity::AddBuildingStorey, x.t.get()));
  EXPECT_TRUE(Add(x.e1.get(), &IZelAdministrationEntity::AddBuildingStorey, w.get()));
  EXPECT_TRUE(Add(x.e2.get(), &IZelAdministrationEntity::AddSpace, x.v.get()));
  ComPtr<IZelAnalysersheetinfo> sheet;
  ASSERT_EQ(static_cast<quadrel::CProject*>(x.project.get())->NewAnalysersheetinfo(Bstr("Blatt").get(), &sheet),
            S_OK);
  LogCapture log;
  ASSERT_EQ(x.project->ImportBuildingEx(Bstr(file).get(), Variant(), Variant(true), Variant(), Variant(), &done),
            S_OK);
  ASSERT_TRUE(IsTrue(done));
  std::filesystem::remove(file);
  const auto lines = Lines(log);
  // The line is searched for, not compared with the whole capture, because the import may log
  // other lines too.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "4 CAdministrationEntity::reconnectBuilding - procuct not found in new building: " +
                          Id(w.get())),
            lines.end());

  ComPtr<IZelBuildingCollection> buildings;
  ASSERT_EQ(x.project->get_Buildings(&buildings), S_OK);
  ComPtr<IZelBuilding> fresh;
  ASSERT_EQ(buildings->GetAt(Variant(LONG(0)), &fresh), S_OK);
  // The test still holds B, so its address cannot be reused. A different address means that the
  // import built a new object.
  ASSERT_NE(fresh.get(), x.b.get());
  ComPtr<IZelBuildingStoreyCollection> storeys;
  ASSERT_EQ(fresh->get_BuildingStoreys(&storeys), S_OK);
  ComPtr<IZelBuildingStorey> t2;
  // The old ids find the new objects, so export and import must keep the global ids.
  ASSERT_EQ(storeys->GetWithGlobalId(Bstr(Id(x.t.get())).get(), &t2), S_OK);
  ComPtr<IZelSpaceCollection> spaces;
  ASSERT_EQ(fresh->get_Spaces(&spaces), S_OK);
  ComPtr<IZelSpace> v2;
  ASSERT_EQ(spaces->GetWithGlobalId(Bstr(Id(x.v.get())).get(), &v2), S_OK);
  // S_OK alone does not prove a hit, as a lookup can return it with a null pointer. Both pointers
  // are checked before they are cast.
  ASSERT_NE(t2.get(), nullptr);
  ASSERT_NE(v2.get(), nullptr);
  auto* e1 = static_cast<quadrel::CAdministrationEntity*>(x.e1.get());
  auto* e2 = static_cast<quadrel::CAdministrationEntity*>(x.e2.get());
  // T was replaced by its new object and W was dropped, so one entry of two is left.
  ASSERT_EQ(e1->products()->size(), 1u);
  EXPECT_EQ((*e1->products())[0], static_cast<quadrel::CProductImpl*>(
                                      static_cast<quadrel::CBuildingStorey*>(t2.get())));
  ASSERT_EQ(e2->products()->size(), 1u);
  EXPECT_EQ((*e2->products())[0], static_cast<quadrel::CProductImpl*>(static_cast<quadrel::CSpace*>(v2.get())));
  Variant managed;
  // The new storey answers 1 because it stands in E1's list itself.
  ASSERT_EQ(x.e1->ManagesStorey(t2.get(), &managed), S_OK);
  EXPECT_EQ(managed.lVal, 1);
  // The sheet entry is unchanged.
  BSTR name = nullptr;
  ASSERT_EQ(sheet->get_Name(&name), S_OK);
  EXPECT_EQ(qt::TakeText(name), "Blatt");
}

TEST(QuadrelAdministrationEntity, ValuesMarkAsTheirKindSays) {
  Estate x;
  EntityWatch watch(x.e1.get());
  Variant modified;
  // The ASSERT is possible here because the lambda returns nothing. If it fails, it leaves only
  // the lambda, and the test goes on.
  auto reset = [&] { ASSERT_EQ(x.project->put_IsModified(Variant(LONG(0))), S_OK); };
  auto marked = [&] {
    Variant m;
    EXPECT_EQ(x.project->get_IsModified(&m), S_OK);
    // The flag may come as a VT_BOOL or as a number, and both are read. VARIANT_TRUE is -1, so the
    // test is against VARIANT_FALSE and not for 1.
    return m.vt == VT_BOOL ? m.boolVal != VARIANT_FALSE : m.lVal != 0;
  };
  reset();
  // CodeUseType changes without marking the project, while CostUnit marks it, but only if the new
  // value differs from the old one.
  ASSERT_EQ(x.e1->put_CodeUseType(Bstr("1300").get()), S_OK);
  EXPECT_FALSE(marked());
  ASSERT_EQ(x.e1->put_CostUnit(Bstr("K1").get()), S_OK);
  EXPECT_TRUE(marked());
  reset();
  ASSERT_EQ(x.e1->put_CostUnit(Bstr("K1").get()), S_OK);
  EXPECT_FALSE(marked());
  ASSERT_EQ(x.e1->put_ExternalId(Bstr("X").get()), S_OK);
  EXPECT_TRUE(marked());
  ASSERT_EQ(x.e1->put_Name(Bstr("E1").get()), S_OK);  // unchanged
  // Of all the values set above, only ExternalId raised an event. The name was set to the value it
  // already had and so gave no 1.
  EXPECT_EQ(watch.sink->seen, std::vector<int>{11});

  // Team members are the entity's own; the project and groups answer.
  ComPtr<IZelActor> actor;
  ASSERT_EQ(x.e1->NewTeamMember(Bstr("Hausmeister").get(), &actor), S_OK);
  Variant deleted;
  ASSERT_EQ(x.e1->DeleteTeamMember(actor.get(), &deleted), S_OK);
  EXPECT_TRUE(IsTrue(deleted));
  // The test's own reference keeps the actor alive, so it can be passed again. The entity no
  // longer has it and answers false with S_OK.
  ASSERT_EQ(x.e1->DeleteTeamMember(actor.get(), &deleted), S_OK);
  EXPECT_FALSE(IsTrue(deleted));
  ComPtr<IZelAdministrationEntity> alone;
  // An entity created on its own belongs to no project. Asking for the project is an error, adding
  // a building is refused with S_OK, and a plain value can still be set although there is no
  // project to mark.
  ASSERT_EQ(quadrel::CAdministrationEntity::CreateInstance(&alone), S_OK);
  ComPtr<IZelProject> none;
  EXPECT_EQ(alone->get_Project(&none), E_POINTER);
  Variant ok;
  ASSERT_EQ(alone->AddBuilding(x.b.get(), &ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  ASSERT_EQ(alone->put_CostUnit(Bstr("K2").get()), S_OK);

  ComPtr<IZelAdministrationGroup> group, holder;
  ASSERT_EQ(x.e1->get_HasAdministrationGroup(&ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  ASSERT_EQ(x.project->NewAdministrationGroup(Bstr("G").get(), &group), S_OK);
  ASSERT_EQ(group->AddAdministrationEntity(x.e1.get(), &ok), S_OK);
  ASSERT_EQ(x.e1->get_AdministrationGroup(&holder), S_OK);
  EXPECT_EQ(Id(holder.get()), Id(group.get()));
}

// The link is made from the channel, and the entity and its group find their channels through it.
// C1 and C3 refer to E1, and C2 between them refers to E2.
TEST(QuadrelAdministrationEntity, ChannelsReferringToADeletedEntityLetItGo) {
  Estate x;
  ComPtr<IZelDatasourceinfo> info;
  ComPtr<IZelChannelinfo> c1, c2, c3;
  ASSERT_EQ(x.project->NewDatasourceinfo(Bstr("D").get(), x.b.get(), &info), S_OK);
  ASSERT_EQ(info->NewChannelinfo(Bstr("C1").get(), &c1), S_OK);
  ASSERT_EQ(info->NewChannelinfo(Bstr("C2").get(), &c2), S_OK);
  ASSERT_EQ(info->NewChannelinfo(Bstr("C3").get(), &c3), S_OK);
  Variant ok;
  ASSERT_EQ(c1->AddAdministrationEntity(x.e1.get(), &ok), S_OK);
  ASSERT_EQ(c3->AddAdministrationEntity(x.e1.get(), &ok), S_OK);
  ASSERT_EQ(c2->AddAdministrationEntity(x.e2.get(), &ok), S_OK);
  ComPtr<IZelChannelinfoCollection> channels;
  ASSERT_EQ(x.e1->get_Channelinfos(&channels), S_OK);
  Variant count;
  ASSERT_EQ(channels->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 2);
  ComPtr<IZelAdministrationGroup> group;
  ASSERT_EQ(x.project->NewAdministrationGroup(Bstr("G").get(), &group), S_OK);
  ASSERT_EQ(group->AddAdministrationEntity(x.e2.get(), &ok), S_OK);
  ComPtr<IZelChannelinfoCollection> ofGroup;
  ASSERT_EQ(group->get_Channelinfos(&ofGroup), S_OK);
  ASSERT_EQ(ofGroup->get_Count(&count), S_OK);
  // The group has no channel of its own here and reaches C2 through its entity E2.
  EXPECT_EQ(count.lVal, 1);

  Variant deleted;
  // The test still holds E1, so the object outlives its deletion from the project. The channels
  // must let go because of the deletion, not because the object is destroyed.
  ASSERT_EQ(x.project->DeleteAdministrationEntity(x.e1.get(), &deleted), S_OK);
  ASSERT_TRUE(IsTrue(deleted));
  ASSERT_EQ(c1->get_HasAdministrationEntity(&ok), S_OK);
  EXPECT_FALSE(IsTrue(ok));
  ASSERT_EQ(c2->get_HasAdministrationEntity(&ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
}

TEST(QuadrelAdministrationEntity, TheListAnswersItsLookups) {
  Estate x;
  ASSERT_EQ(x.e2->put_ExternalId(Bstr("EXT").get()), S_OK);
  ComPtr<IZelAdministrationEntityCollection> list;
  ASSERT_EQ(x.project->get_AdministrationEntitys(&list), S_OK);
  ComPtr<IZelAdministrationEntity> found;
  ASSERT_EQ(list->GetWithExternalId(Bstr("EXT").get(), &found), S_OK);
  EXPECT_EQ(Id(found.get()), Id(x.e2.get()));
  {
    LogCapture log;
    // An unknown external id is no error: the call returns S_OK with a null pointer and logs
    // nothing above the traces.
    ASSERT_EQ(list->GetWithExternalId(Bstr("none").get(), &found), S_OK);
    EXPECT_EQ(found.get(), nullptr);
    EXPECT_TRUE(Lines(log).empty());
  }
  // The two entities have the indexes 0 and 1, so 2 is the first one out of range. Unlike a failed
  // lookup, this is an error with a description.
  EXPECT_EQ(list->GetAt(Variant(LONG(2)), &found), DISP_E_EXCEPTION);
  EXPECT_EQ(qt::TakeErrorDescription(), "CAdministrationEntityCollection::GetAt - index out of bound");
  Variant answer;
  EXPECT_EQ(list->IsSpaceManaged(nullptr, &answer), E_POINTER);
  EXPECT_TRUE(Add(x.e2.get(), &IZelAdministrationEntity::AddSpace, x.s.get()));
  // E2 manages the space S only. Management reaches down from a building to its spaces, never up,
  // so B answers 0 and has no manager.
  ASSERT_EQ(list->IsBuildingManaged(x.b.get(), &answer), S_OK);
  EXPECT_EQ(answer.lVal, 0);
  EXPECT_EQ(x.entities()->getForBuilding(static_cast<quadrel::CBuilding*>(x.b.get())), nullptr);
  ASSERT_EQ(list->IsSpaceManaged(x.s.get(), &answer), S_OK);
  EXPECT_EQ(answer.lVal, 1);
}

}  // namespace
