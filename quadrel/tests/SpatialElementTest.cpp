// The spatial element and its element relationships: the filter by kind
// (a list of its own references), the element-keyed lookups that pass over
// elements of no known kind, the relationship's element and owner, and the
// one release of an element when its last relationship goes.
#include <gtest/gtest.h>

#include "SpaceSupport.h"

namespace {

using qt::CQtElement;

// EXPECT_EQ is used because gtest's ASSERT macros need a void function. If the call fails, the
// test is marked as failed but goes on with whatever list holds, so callers may meet a null
// pointer.
com::ComPtr<IZelSpatialElementElementRelationshipCollection> Relationships(IZelSpace* space) {
  com::ComPtr<IZelSpatialElementElementRelationshipCollection> list;
  EXPECT_EQ(space->get_ElementRelationships(&list), S_OK);
  return list;
}

// Under COM rules the string handed out belongs to the caller, so it goes straight to qt::TakeText
// and no raw BSTR is kept here.
std::string IdOf(IZelSpatialElementElementRelationship* r) {
  BSTR id = nullptr;
  EXPECT_EQ(r->get_GlobalId(&id), S_OK);
  return qt::TakeText(id);
}

TEST(QuadrelSpatialElement, GetElementsAsHoldsTheSameRelationshipsWithReferencesOfItsOwn) {
  com::ComPtr<IZelSpace> space = qt::NewSpace("A");
  CQtElement *w1, *w2, *window;
  auto e1 = qt::NewElement("Wall", &w1, "N");
  auto e2 = qt::NewElement("Wall", &w2, "S");
  auto e3 = qt::NewElement("Window", &window, "F");
  // The window is related between the two walls, so the filter has to skip an entry in the middle:
  // three relationships go in and two come out.
  for (CQtElement* e : {w1, window, w2}) ASSERT_EQ(qt::Relate(space.get(), e, false), S_OK);
  auto all = Relationships(space.get());

  com::ComPtr<IZelSpatialElementElementRelationshipCollection> walls;
  ASSERT_EQ(all->GetElementsAs(com::Bstr("Wall").get(), &walls), S_OK);
  com::Variant count;
  ASSERT_EQ(walls->get_Count(&count), S_OK);
  EXPECT_EQ(count.lVal, 2);
  com::ComPtr<IZelSpatialElementElementRelationship> first, again;
  ASSERT_EQ(walls->GetAt(com::Variant(LONG{0}), &first), S_OK);
  // The id of the first filtered entry is looked up in the full list. Equal pointers show that the
  // filter holds the very same relationship object, not a copy of it.
  ASSERT_EQ(all->GetWithGlobalId(com::Bstr(IdOf(first.get())).get(), &again), S_OK);
  EXPECT_EQ(first.get(), again.get());

  // The space lets the first wall go: the filtered list still reaches it.
  first.reset();
  // Both local pointers must go before the removal. Otherwise the test itself would keep the
  // relationship alive and the later GetAt would prove nothing about the references held by walls.
  again.reset();
  EXPECT_TRUE(qt::Impl(space.get())->removeElement(w1->get_GlobalId().get()));
  e1.reset();
  // Three were related and one was removed, which leaves the window and the second wall in the
  // space.
  EXPECT_EQ(qt::Count(space.get()), 2);
  ASSERT_EQ(walls->GetAt(com::Variant(LONG{0}), &first), S_OK);
  com::ComPtr<IUnknown> element;
  ASSERT_EQ(first->get_Element(&element), S_OK);
  // COM pointers compare equal only when both name the same IUnknown base, so the cast goes by way
  // of IZelElement to pick that one.
  EXPECT_EQ(element.get(), static_cast<IUnknown*>(static_cast<IZelElement*>(w1)));

  com::ComPtr<IZelSpatialElementElementRelationshipCollection> none;
  // Kinds are matched with regard to case. An unknown kind is refused with an error and the output
  // stays null; it does not give an empty list.
  EXPECT_EQ(all->GetElementsAs(com::Bstr("wall").get(), &none), E_INVALIDARG);
  EXPECT_EQ(none.get(), nullptr);
}

TEST(QuadrelSpatialElement, ElementKeyedLookupsPassOverElementsOfNoKnownKind) {
  com::ComPtr<IZelSpace> space = qt::NewSpace("A");
  CQtElement *stranger, *wall;
  auto e1 = qt::NewElement("Wall", &stranger, "Same");
  auto e2 = qt::NewElement("Wall", &wall, "Same");
  // The stranger is related first and so sits at index 0, ahead of the wall at 1. As both share a
  // name and an external id, a lookup that failed to pass over the stranger would return the wrong
  // entry.
  ASSERT_EQ(qt::Relate(space.get(), stranger, false), S_OK);
  ASSERT_EQ(qt::Relate(space.get(), wall, false), S_OK);
  stranger->kind = "Chimney";  // of no known kind from now on
  stranger->set_ExternalId("x");
  wall->set_ExternalId("x");
  auto list = Relationships(space.get());

  com::Variant index;
  ASSERT_EQ(list->FindFirstElement(com::Bstr("Same").get(), &index), S_OK);
  EXPECT_EQ(index.lVal, 1);
  // The search begins after the given index: -1 starts at 0, passes over the stranger and finds 1,
  // while starting from 1 leaves nothing and gives -1.
  ASSERT_EQ(list->FindNextElement(com::Variant(LONG{-1}), com::Bstr("Same").get(), &index), S_OK);
  EXPECT_EQ(index.lVal, 1);
  ASSERT_EQ(list->FindNextElement(com::Variant(LONG{1}), com::Bstr("Same").get(), &index), S_OK);
  EXPECT_EQ(index.lVal, -1);
  // Text that is no number is not an error here: the call succeeds and reports -1. GetAt answers
  // the same text with DISP_E_TYPEMISMATCH.
  ASSERT_EQ(list->FindNextElement(com::Variant("abc"), com::Bstr("Same").get(), &index), S_OK);
  EXPECT_EQ(index.lVal, -1);

  com::ComPtr<IZelSpatialElementElementRelationship> byId, byExternal, second;
  ASSERT_EQ(list->GetAt(com::Variant(LONG{1}), &second), S_OK);
  // Even the stranger's own global id does not find it: the call succeeds with a null result.
  ASSERT_EQ(list->GetWithElementId(com::Bstr(stranger->get_GlobalId().get()).get(), &byId), S_OK);
  EXPECT_EQ(byId.get(), nullptr);
  ASSERT_EQ(list->GetWithExternalId(com::Bstr("x").get(), &byExternal), S_OK);
  EXPECT_EQ(byExternal.get(), second.get());

  // GetFirstElement hands out the element; GetFirst looks at the
  // relationship's own Name.
  com::ComPtr<IUnknown> element;
  ASSERT_EQ(list->GetFirstElement(com::Bstr("Same").get(), &element), S_OK);
  EXPECT_EQ(element.get(), static_cast<IUnknown*>(static_cast<IZelElement*>(wall)));
  com::ComPtr<IZelSpatialElementElementRelationship> named;
  ASSERT_EQ(list->GetFirst(com::Bstr("Same").get(), &named), S_OK);
  EXPECT_EQ(named.get(), nullptr);
  ASSERT_EQ(second->put_Name(com::Bstr("Rel").get()), S_OK);
  ASSERT_EQ(list->GetFirst(com::Bstr("Rel").get(), &named), S_OK);
  EXPECT_EQ(named.get(), second.get());
  // The name "Rel" belongs to the relationship, while this lookup compares element names, so the
  // entry that GetFirst has just found is not found here.
  ASSERT_EQ(list->FindFirstElement(com::Bstr("Rel").get(), &index), S_OK);
  EXPECT_EQ(index.lVal, -1);

  // The relationship of no known kind has no element to hand out.
  com::ComPtr<IZelSpatialElementElementRelationship> first;
  ASSERT_EQ(list->GetAt(com::Variant(LONG{0}), &first), S_OK);
  com::ComPtr<IUnknown> none;
  EXPECT_EQ(first->get_Element(&none), E_INVALIDARG);
  stranger->kind = "Wall";  // so that the relationship gives it back at the end
}

TEST(QuadrelSpatialElement, EdgesOfTheListAndOwners) {
  com::ComPtr<IZelSpace> space = qt::NewSpace("A");
  CQtElement* wall;
  auto e = qt::NewElement("Wall", &wall);
  ASSERT_EQ(qt::Relate(space.get(), wall, false), S_OK);
  auto list = Relationships(space.get());
  com::ComPtr<IZelSpatialElementElementRelationship> r;
  // With one entry only index 0 is valid. The positions on either side of it succeed with a null
  // result.
  for (LONG index : {-1L, 1L}) {
    EXPECT_EQ(list->GetAt(com::Variant(index), &r), S_OK);
    EXPECT_EQ(r.get(), nullptr);
  }
  EXPECT_EQ(list->GetAt(com::Variant("abc"), &r), DISP_E_TYPEMISMATCH);
  com::Variant flag;
  EXPECT_EQ(list->Exists(nullptr, &flag), E_POINTER);
  EXPECT_EQ(list->IndexOf(nullptr, &flag), E_POINTER);

  // The owner is handed out only when it is a plain spatial element.
  ASSERT_EQ(list->GetAt(com::Variant(LONG{0}), &r), S_OK);
  com::ComPtr<IZelSpatialElement> owner;
  // The owner is a space at this point, so the call succeeds but hands out nothing.
  EXPECT_EQ(r->get_SpatialElement(&owner), S_OK);
  EXPECT_EQ(owner.get(), nullptr);
  com::ComPtr<IZelSpatialElement> plain;
  ASSERT_EQ(quadrel::CSpatialElement::CreateInstance(&plain), S_OK);
  // The downcast is unchecked and holds only because r is known to be a
  // CSpatialElementElementRelationship. Only the owner pointer is replaced: the plain element
  // gains no list, as the last check shows.
  static_cast<quadrel::CElementRelationshipImpl*>(static_cast<quadrel::CSpatialElementElementRelationship*>(r.get()))
      ->set_SpatialElement(static_cast<quadrel::CSpatialElement*>(plain.get()));
  ASSERT_EQ(r->get_SpatialElement(&owner), S_OK);
  EXPECT_EQ(owner.get(), plain.get());
  com::ComPtr<IZelSpatialElementElementRelationshipCollection> noList;
  EXPECT_EQ(plain->get_ElementRelationships(&noList), S_OK);
  EXPECT_EQ(noList.get(), nullptr);
}

TEST(QuadrelSpatialElement, TheLastRelationshipReleasesItsElementOnce) {
  // The counter runs on across tests, so only the difference from this starting value means
  // anything.
  const int before = CQtElement::Destroyed();
  {
    com::ComPtr<IZelSpace> a = qt::NewSpace("A"), b = qt::NewSpace("B");
    CQtElement* window;
    {
      // The inner scope drops the creator's reference, which leaves the two relationships as the
      // holders of the window.
      auto e = qt::NewElement("Window", &window);
      ASSERT_EQ(qt::Relate(a.get(), window, false), S_OK);
      ASSERT_EQ(qt::Relate(b.get(), window, false), S_OK);
    }
    EXPECT_TRUE(qt::Impl(a.get())->removeElement(window->get_GlobalId().get()));
    EXPECT_EQ(CQtElement::Destroyed(), before);
    // The second removal destroys the window, so the raw pointer must not be used after this line.
    EXPECT_TRUE(qt::Impl(b.get())->removeElement(window->get_GlobalId().get()));
    EXPECT_EQ(CQtElement::Destroyed(), before + 1);
  }
  // Both spaces are gone by now. A count still at one more than before shows that tearing them
  // down did not release the window a second time.
  EXPECT_EQ(CQtElement::Destroyed(), before + 1);
}

}  // namespace
