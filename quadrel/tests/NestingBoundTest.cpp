// The nested structures of the model (real estates, administration groups,
// channel folders, metering-point folders, sub-representations) are bounded
// for clients as the file reader bounds them: a client builds them down to
// the bound, and such a tree is saved and read back whole; a node one level
// deeper, new or moved there, is refused with an error and a log line, so
// nothing the model holds is written unreadable.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Children.h"
#include "ProjectSupport.h"
#include "TestClasses.h"
#include "com/Variant.h"

namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;
using Node = ComPtr<IUnknown>;

// The interface I of u (null for null).
template <class I>
ComPtr<I> As(IUnknown* u) {
  ComPtr<I> p;
  if (u != nullptr) {
    EXPECT_EQ(u->QueryInterface(I::iid, reinterpret_cast<void**>(&p)), S_OK);
  }
  return p;
}

using qt::Saved;

using qt::Occurrences;

// The project read back from its saved text saves the same text.
void ExpectReadBackEqual(IZelProject* p) {
  const std::string text = Saved(p);
  ComPtr<IZelProject> again = qt::NewProject();
  Variant ok;
  ASSERT_EQ(again->OpenFromString(Bstr(text).get(), &ok), S_OK);
  ASSERT_EQ(ok.vt, VT_BOOL);
  EXPECT_EQ(ok.boolVal, VARIANT_TRUE);
  EXPECT_TRUE(Saved(again.get()) == text);  // (a deep tree: no print of both)
}

// A nested kind as a client reaches it: its first node (at level 1), a
// new child of a node, and moving a node below another (the answer, and
// whether it was set); the element counted in the saved text, how many of
// its levels the bound allows, and the class and method of the refusals.
struct NestedKind {
  const char* what;
  std::function<HRESULT(IZelProject*, Node&)> first;
  std::function<HRESULT(IUnknown*, Node&)> child;
  std::function<HRESULT(IUnknown*, IUnknown*, bool&)> move;  // null: not moved by clients
  std::string element;
  int levels;
  std::string newMethod, moveMethod;
};

template <class I>
HRESULT Out(HRESULT h, const ComPtr<I>& made, Node& node) {
  node = made ? As<IUnknown>(made.get()) : Node();
  return h;
}

using qt::IsTrue;

std::vector<NestedKind> NestedKinds() {
  const Bstr name("n");
  return {
      {"real estates",
       [=](IZelProject* p, Node& n) {
         ComPtr<IZelRealEstate> made;
         return Out(p->NewRealEstate(name.get(), &made), made, n);
       },
       [=](IUnknown* parent, Node& n) {
         ComPtr<IZelRealEstate> made;
         return Out(As<IZelRealEstate>(parent)->NewRealEstate(name.get(), &made), made, n);
       },
       [](IUnknown* node, IUnknown* parent, bool& set) {
         Variant isSet;
         const HRESULT h = As<IZelRealEstate>(node)->SetParentRealEstate(As<IZelRealEstate>(parent).get(), &isSet);
         set = IsTrue(isSet);
         return h;
       },
       "<REALESTATE ", quadrel::kMaxNesting, "CRealEstate::NewRealEstate", "CRealEstate::SetParentRealEstate"},
      {"administration groups",
       [=](IZelProject* p, Node& n) {
         ComPtr<IZelAdministrationGroup> made;
         return Out(p->NewAdministrationGroup(name.get(), &made), made, n);
       },
       [=](IUnknown* parent, Node& n) {
         ComPtr<IZelAdministrationGroup> made;
         return Out(As<IZelAdministrationGroup>(parent)->NewAdministrationGroup(name.get(), &made), made, n);
       },
       [](IUnknown* node, IUnknown* parent, bool& set) {
         Variant isSet;
         const HRESULT h = As<IZelAdministrationGroup>(node)->SetParentAdministrationGroup(
             As<IZelAdministrationGroup>(parent).get(), &isSet);
         set = IsTrue(isSet);
         return h;
       },
       "<ADMINISTRATIONGROUP ", quadrel::kMaxNesting, "CAdministrationGroup::NewAdministrationGroup",
       "CAdministrationGroup::SetParentAdministrationGroup"},
      {"channel folders",
       [=](IZelProject* p, Node& n) {
         ComPtr<IZelChannelFolder> made;
         return Out(p->NewChannelFolder(name.get(), &made), made, n);
       },
       [=](IUnknown* parent, Node& n) {
         ComPtr<IZelChannelFolder> made;
         return Out(As<IZelChannelFolder>(parent)->NewChannelFolder(name.get(), &made), made, n);
       },
       [](IUnknown* node, IUnknown* parent, bool& set) {
         Variant isSet;
         const HRESULT h = As<IZelChannelFolder>(node)->SetParentFolder(As<IZelChannelFolder>(parent).get(), &isSet);
         set = IsTrue(isSet);
         return h;
       },
       "<CHANNELFOLDER ", quadrel::kMaxNesting, "CChannelFolder::NewChannelFolder", "CChannelFolder::SetParentFolder"},
      {"metering-point folders",
       [=](IZelProject* p, Node& n) {
         ComPtr<IZelMeteringPointFolder> made;
         return Out(p->NewMeteringPointFolder(name.get(), &made), made, n);
       },
       [=](IUnknown* parent, Node& n) {
         ComPtr<IZelMeteringPointFolder> made;
         return Out(As<IZelMeteringPointFolder>(parent)->NewMeteringPointFolder(name.get(), &made), made, n);
       },
       [](IUnknown* node, IUnknown* parent, bool& set) {
         Variant result;  // VT_I4 0 when moved
         const HRESULT h =
             As<IZelMeteringPointFolder>(node)->SetParentFolder(As<IZelMeteringPointFolder>(parent).get(), &result);
         set = result.vt == VT_I4 && result.lVal == 0;
         return h;
       },
       "<METERINGPOINTFOLDER ", quadrel::kMaxNesting, "CMeteringPointFolder::NewMeteringPointFolder()",
       "CMeteringPointFolder::SetParentFolder()"},
      {"sub-representations",
       [](IZelProject* p, Node& n) {
         ComPtr<IZelBuilding> b;
         EXPECT_EQ(p->NewBuilding(Bstr("B").get(), &b), S_OK);
         return b->NewGeometricRepresentation(Bstr("Polyline").get(), &n);
       },
       [](IUnknown* parent, Node& n) {
         return As<IZelPolyline>(parent)->NewGeometricSubRepresentation(Bstr("Polyline").get(), &n);
       },
       nullptr, "<GEOMETRICSUBREPRESENTATION ", quadrel::kMaxNesting, "CPolyline::NewGeometricSubRepresentation",
       ""},
      // The profile of a solid stands one level below the solid.
      {"sub-representations of a profile",
       [](IZelProject* p, Node& n) {
         ComPtr<IZelBuilding> b;
         EXPECT_EQ(p->NewBuilding(Bstr("B").get(), &b), S_OK);
         Node solid;
         EXPECT_EQ(b->NewGeometricRepresentation(Bstr("ExtrudedAreaSolid").get(), &solid), S_OK);
         ComPtr<IZelPolyline> profile;
         const HRESULT h = As<IZelExtrudedAreaSolid>(solid.get())->get_ProfileDefinition(&profile);
         return Out(h, profile, n);
       },
       [](IUnknown* parent, Node& n) {
         return As<IZelPolyline>(parent)->NewGeometricSubRepresentation(Bstr("Polyline").get(), &n);
       },
       nullptr, "<GEOMETRICSUBREPRESENTATION ", quadrel::kMaxNesting - 1, "CPolyline::NewGeometricSubRepresentation",
       ""},
  };
}

std::string Refusal(const std::string& method) {
  return "3 " + method + " - nesting deeper than 256 levels not allowed";
}

TEST(QuadrelNestingBound, ClientsBuildDownToTheBoundAndNoDeeper) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  for (const NestedKind& kind : NestedKinds()) {
    SCOPED_TRACE(kind.what);
    ComPtr<IZelProject> p = qt::NewProject();
    // chain[i] stands at level i + 1 (a sub-representation one level below
    // its parent item).
    std::vector<Node> chain(1);
    ASSERT_EQ(kind.first(p.get(), chain[0]), S_OK);
    ASSERT_TRUE(chain[0]);
    for (int level = 1; level <= kind.levels - (kind.move ? 1 : 0); ++level) {
      Node next;
      ASSERT_EQ(kind.child(chain.back().get(), next), S_OK) << level;
      ASSERT_TRUE(next) << level;
      chain.push_back(next);
    }
    const std::string atBound = Saved(p.get());
    EXPECT_EQ(Occurrences(atBound, kind.element), static_cast<std::size_t>(kind.levels));
    ExpectReadBackEqual(p.get());

    log.lines();
    Node refused;
    EXPECT_EQ(kind.child(chain.back().get(), refused), DISP_E_EXCEPTION);
    EXPECT_FALSE(refused);
    EXPECT_EQ(log.lines(), std::vector<std::string>{Refusal(kind.newMethod)});
    EXPECT_EQ(qt::TakeErrorDescription(), Refusal(kind.newMethod).substr(2));
    EXPECT_TRUE(Saved(p.get()) == atBound);
    if (!kind.move) continue;

    // A node with a child, moved below the node at level bound - 1: the
    // child would stand one level too deep. One level higher both fit.
    Node top, below;
    ASSERT_EQ(kind.first(p.get(), top), S_OK);
    ASSERT_EQ(kind.child(top.get(), below), S_OK);
    const std::string beforeMoves = Saved(p.get());
    log.lines();
    bool set = true;
    EXPECT_EQ(kind.move(top.get(), chain[chain.size() - 2].get(), set), DISP_E_EXCEPTION);
    EXPECT_FALSE(set);
    EXPECT_EQ(log.lines(), std::vector<std::string>{Refusal(kind.moveMethod)});
    EXPECT_EQ(qt::TakeErrorDescription(), Refusal(kind.moveMethod).substr(2));
    EXPECT_TRUE(Saved(p.get()) == beforeMoves);
    EXPECT_EQ(kind.move(top.get(), chain[chain.size() - 3].get(), set), S_OK);
    EXPECT_TRUE(set);
    EXPECT_EQ(Occurrences(Saved(p.get()), kind.element), static_cast<std::size_t>(kind.levels + 2));
    ExpectReadBackEqual(p.get());
    // Back at the top, the node takes a child below its child again.
    EXPECT_EQ(kind.move(top.get(), nullptr, set), S_OK);
    EXPECT_TRUE(set);
    Node third;
    EXPECT_EQ(kind.child(below.get(), third), S_OK);
  }
}

// A copy of a representation nested to the bound knows how deep each of
// its items stands: its deepest item takes no sub-representation either.
TEST(QuadrelNestingBound, ACopiedRepresentationKeepsTheBound) {
  qt::LogCapture log;
  ASSERT_TRUE(log.isOpen());
  ComPtr<IZelProject> p = qt::NewProject();
  ComPtr<IZelBuilding> b;
  ASSERT_EQ(p->NewBuilding(Bstr("B").get(), &b), S_OK);
  Node item;
  ASSERT_EQ(b->NewGeometricRepresentation(Bstr("Polyline").get(), &item), S_OK);
  for (int level = 1; level <= quadrel::kMaxNesting; ++level) {
    Node next;
    ASSERT_EQ(As<IZelPolyline>(item.get())->NewGeometricSubRepresentation(Bstr("Polyline").get(), &next), S_OK);
    item = next;
  }
  ComPtr<IZelBuilding> copy;
  ASSERT_EQ(b->Copy(&copy), S_OK);
  ASSERT_EQ(copy->get_GeometricRepresentation(&item), S_OK);
  for (int level = 1; level <= quadrel::kMaxNesting; ++level) {
    ComPtr<IZelGeometricRepresentationCollection> subs;
    ASSERT_EQ(As<IZelPolyline>(item.get())->get_GeometricSubRepresentations(&subs), S_OK);
    ASSERT_EQ(subs->GetAt(Variant(LONG{0}), &item), S_OK) << level;
  }
  log.lines();
  Node refused;
  EXPECT_EQ(As<IZelPolyline>(item.get())->NewGeometricSubRepresentation(Bstr("Polyline").get(), &refused),
            DISP_E_EXCEPTION);
  EXPECT_FALSE(refused);
  EXPECT_EQ(log.lines(), std::vector<std::string>{Refusal("CPolyline::NewGeometricSubRepresentation")});
  ExpectReadBackEqual(p.get());
}

}  // namespace
