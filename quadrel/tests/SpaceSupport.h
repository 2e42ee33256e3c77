// Fixtures of the space tests: a small element of any of the twelve kinds
// (a wall or roof that hosts openings, with its thickness and kind of
// wall), a piece of furniture, a space in a building with a sink on its
// events, and helpers that relate elements as the building's factories do.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "CBuilding.h"
#include "CProject.h"
#include "CSpace.h"
#include "ProjectSupport.h"
#include "QuadrelTest.h"
#include "TestClasses.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"

namespace qt {

// Lets the space tests drive a real quadrel::CSpace with small COM objects around it. NewElement
// makes an element, SpaceFixture puts spaces into a building, List enters the element there, and
// Relate links it to a space through the space's own add methods. While it works, the space calls
// back into the element, so openings, kind and space links can be read from the element
// afterwards. The sinks turn events and marks into short texts, which the tests compare as ordered
// lists. The tests must keep a reference to each element, because the raw CQtElement pointers own
// nothing.
class CQtElement : public com::ComObjectRoot,
                   public com::ComCoClass<CQtElement, QtElement::clsid>,
                   public quadrel::CBuildingElementImpl,
                   public quadrel::CSpaceBoundary,
                   public com::DispatchImpl<IZelElement>,
                   public quadrel::CProductParts<CQtElement>,
                   public quadrel::CModelClass<CQtElement> {
 public:
  static constexpr const char* kClassName = "CQtElement";
  using Interfaces = com::InterfaceMap<IZelElement>;
  using quadrel::CModelClass<CQtElement>::Guard;
  // Counts destructions, so a test can tell that the last reference to an element is gone and not
  // only that the element left a list.
  ~CQtElement() override { ++Destroyed(); }
  void FinalRelease() { releaseProductParts(); }

  // This override would hide the text-returning get_GlobalId() of CRootImpl; the using line below
  // it keeps both callable, and the tests rely on the one without arguments.
  HRESULT get_GlobalId(BSTR* pVal) override { return quadrel::values::GetText(CRootImpl::get_GlobalId(), pVal); }
  using CRootImpl::get_GlobalId;
  // An empty kind answers null rather than "". The pointer leads into the string, so it holds only
  // until kind is assigned again.
  const char* elementKind() const override { return kind.empty() ? nullptr : kind.c_str(); }
  // Goes through the one IZelElement base. Relate counts its reference through this pointer.
  IUnknown* unknown() override { return static_cast<IZelElement*>(this); }

  // Stores the id of the opening and takes no reference. With hosts false it refuses and leaves
  // the list alone, as a slab floor does when a window names it as host.
  bool addOpening(CRootImpl* opening) override {
    if (!hosts) return false;
    openings.push_back(opening->get_GlobalId().get());
    return true;
  }
  // Erases the first entry equal to id, so an id added twice needs two calls. An id that is not
  // listed answers false.
  bool removeOpening(std::string_view id) override {
    auto it = std::find(openings.begin(), openings.end(), id);
    if (it == openings.end()) return false;
    openings.erase(it);
    return true;
  }
  std::string firstOpeningId() const override { return openings.empty() ? std::string() : openings.front(); }
  // Writes thick even when it answers false, so a caller has to go by the result and not by out.
  bool thickness(double& out) override {
    out = thick;
    return hasThickness;
  }
  bool lengthQuantity(double& out) override {
    out = value_LengthQuantity().get();
    return true;
  }
  bool isExternalWall() const override { return external; }
  bool isAdjacentToOtherSpace() const override { return adjacent; }

  // One counter for all elements of the process. It carries over from test to test, so compare it
  // with a value taken earlier, as in before + 7.
  static int& Destroyed() {
    static int count = 0;
    return count;
  }

  // Decides which add method Relate calls and what elementKind answers; NewElement overwrites the
  // default.
  std::string kind = "Wall";
  bool hosts = false;
  std::vector<std::string> openings;
  double thick = 0.0;
  bool hasThickness = true;
  bool external = false;
  bool adjacent = false;
};

// A new element of kind (one reference in the pointer).
inline com::ComPtr<IZelElement> NewElement(const std::string& kind, CQtElement** impl, const std::string& name = {}) {
  com::ComPtr<IZelElement> element;
  EXPECT_EQ(CQtElement::CreateInstance(&element), S_OK);
  // The downcast holds because CreateInstance was called on CQtElement itself.
  auto* e = static_cast<CQtElement*>(element.get());
  e->kind = kind;
  // Walls and roofs accept openings; for the other kinds addOpening answers false.
  e->hosts = kind == "Wall" || kind == "Roof";
  e->set_Name(name);
  *impl = e;
  // The pointer left in impl is borrowed. It stays good only while the returned pointer or some
  // other reference keeps the element alive.
  return element;
}

class CQtFurniture : public com::ComObjectRoot,
                     public com::ComCoClass<CQtFurniture, QtFurniture::clsid>,
                     public com::DispatchImpl<IZelFurniture> {
 public:
  using Interfaces = com::InterfaceMap<IZelFurniture>;
  // Each instance answers the same id, in a newly allocated BSTR that the caller has to free.
  HRESULT get_GlobalId(BSTR* pVal) override {
    *pVal = com::AllocBstr("furniture");
    return S_OK;
  }
  HRESULT get_Space(IZelSpace** pVal) override { return space.CopyTo(pVal); }
  HRESULT get_Placement(IZelPlacement** pVal) override { return placement.CopyTo(pVal); }
  // Not asked for by the space.
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Description(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Description(BSTR) override { return E_NOTIMPL; }
  HRESULT get_ExternalId(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_ExternalId(BSTR) override { return E_NOTIMPL; }
  HRESULT NewPlacement(IZelPlacement**) override { return E_NOTIMPL; }
  HRESULT get_Categorie(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Categorie(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Count(VARIANT*) override { return E_NOTIMPL; }
  HRESULT put_Count(VARIANT) override { return E_NOTIMPL; }
  HRESULT HasSpace(VARIANT*) override { return E_NOTIMPL; }
  HRESULT get_GeometricRepresentation(IUnknown**) override { return E_NOTIMPL; }
  HRESULT IsGeometricRepresentation(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT NewGeometricRepresentation(BSTR, IUnknown**) override { return E_NOTIMPL; }
  HRESULT DeleteGeometricRepresentation(VARIANT*) override { return E_NOTIMPL; }
  HRESULT DeletePlacement(VARIANT*) override { return E_NOTIMPL; }
  HRESULT get_GraphicRepresentation(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_GraphicRepresentation(BSTR) override { return E_NOTIMPL; }
  HRESULT NewPlacementEx(VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, IZelPlacement**) override {
    return E_NOTIMPL;
  }
  HRESULT get_VolumeQuantity(VARIANT*) override { return E_NOTIMPL; }
  HRESULT put_VolumeQuantity(VARIANT) override { return E_NOTIMPL; }
  HRESULT get_SurfaceQuantity(VARIANT*) override { return E_NOTIMPL; }
  HRESULT put_SurfaceQuantity(VARIANT) override { return E_NOTIMPL; }
  HRESULT get_FloorCoverage(VARIANT*) override { return E_NOTIMPL; }
  HRESULT put_FloorCoverage(VARIANT) override { return E_NOTIMPL; }
  HRESULT get_AcousticProperties(IZelAcousticProperties**) override { return E_NOTIMPL; }
  HRESULT get_WallCoverage(VARIANT*) override { return E_NOTIMPL; }
  HRESULT put_WallCoverage(VARIANT) override { return E_NOTIMPL; }
  // Counted pointer: furniture given a space keeps that space alive until the member is reset or
  // the furniture goes.
  com::ComPtr<IZelSpace> space;
  com::ComPtr<IZelPlacement> placement;
};

// The space's events in order.
class SpaceSink : public _IZelSpaceEventsSink {
 public:
  // Grows with each event; a test clears it before the step it wants to look at.
  std::vector<std::string> seen;
  void add(const std::string& text) { seen.push_back(text); }
  HRESULT OnNameChange(IZelSpace*) override { add("1"); return S_OK; }
  HRESULT OnDescriptionChange(IZelSpace*) override { add("2"); return S_OK; }
  // Notes whether an element came with the event but not which one, so "new null" would reveal an
  // event fired without its element.
  HRESULT OnNewElement(IZelSpace*, IUnknown* e) override { add(std::string("new ") + (e ? "element" : "null")); return S_OK; }
  HRESULT OnDeleteElement(IZelSpace*, IUnknown* e) override { add(std::string("delete ") + (e ? "element" : "null")); return S_OK; }
  HRESULT OnNewOccupancyNumber(IZelSpace*, IZelOccupancyNumber*) override { add("new number"); return S_OK; }
  HRESULT OnDeleteOccupancyNumber(IZelSpace*, IZelOccupancyNumber*) override { add("delete number"); return S_OK; }
  HRESULT OnMoveOccupancyNumber(IZelSpace*, IZelSpace*, IZelOccupancyNumber*) override { add("move number"); return S_OK; }
  HRESULT OnExternalIdChange(IZelSpace*) override { add("8"); return S_OK; }
  HRESULT OnLabelChange(IZelSpace*) override { add("9"); return S_OK; }
  // Tells apart only whether the last argument was given.
  HRESULT OnNewRegion(IZelSpace*, IZelRegion*, IZelRegion* org) override {
    add(std::string("new region ") + (org ? "org" : "null"));
    return S_OK;
  }
  HRESULT OnDeleteRegion(IZelSpace*, IZelRegion*) override { add("delete region"); return S_OK; }
  HRESULT OnConfigTypeChange(IZelSpace*) override { add("12"); return S_OK; }
  HRESULT OnCodeUseTypeChange(IZelSpace*) override { add("13"); return S_OK; }
};

// The building's modification marks in order.
class MarkSink : public _IZelBuildingEventsSink {
 public:
  std::vector<std::string> seen;
  // Reads the mark as a long: a mark carrying 2 is kept as "mark 2".
  HRESULT OnModified(IZelBuilding*, VARIANT mark) override {
    seen.push_back("mark " + std::to_string(mark.lVal));
    return S_OK;
  }
};

// Valid only for spaces made by CSpace. No reference is taken, so the caller's pointer must
// outlive the result.
inline quadrel::CSpace* Impl(IZelSpace* space) { return static_cast<quadrel::CSpace*>(space); }

// A new space (not in any building).
inline com::ComPtr<IZelSpace> NewSpace(const std::string& name = {}) {
  com::ComPtr<IZelSpace> space;
  EXPECT_EQ(quadrel::CSpace::CreateInstance(&space), S_OK);
  Impl(space.get())->set_Name(name);
  return space;
}

// A building of a project with spaces; sinks on the building's marks and
// on the events of each space made by Add.
struct SpaceFixture {
  // Declared before building, so it is released after it: members go in reverse order.
  com::ComPtr<IZelProject> project = NewProject();
  com::ComPtr<IZelBuilding> building;
  MarkSink* marks = new MarkSink;
  std::vector<SpaceSink*> sinks;

  SpaceFixture() {
    EXPECT_EQ(project->NewBuilding(com::Bstr("B").get(), &building), S_OK);
    // The fixture's own reference, given back in the destructor.
    marks->AddRef();
    EXPECT_EQ(marks->Advise(building.get()), S_OK);
  }
  ~SpaceFixture() {
    // The destructor body runs before the members are released, so building and project still live
    // while the sinks detach. The members of a derived fixture are gone by then, but spaces still
    // in the building's list live on through the reference Add gave it.
    marks->Unadvise();
    marks->Release();
    for (SpaceSink* s : sinks) {
      s->Unadvise();
      s->Release();
    }
  }
  quadrel::CBuilding* impl() { return static_cast<quadrel::CBuilding*>(building.get()); }

  // A new space of the building (the building's list holds a reference).
  com::ComPtr<IZelSpace> Add(const std::string& name, SpaceSink** sink = nullptr) {
    com::ComPtr<IZelSpace> space = NewSpace(name);
    // Gives the space its building, which is where its modification marks go.
    Impl(space.get())->set_Parent(impl());
    // The list is handed a raw pointer, so its reference is counted by hand here, apart from the
    // one returned to the caller.
    space->AddRef();
    impl()->spaces()->push_back(Impl(space.get()));
    // Attached only after NewSpace has set the name, so seen starts out empty.
    auto* s = new SpaceSink;
    s->AddRef();
    EXPECT_EQ(s->Advise(space.get()), S_OK);
    sinks.push_back(s);
    // Borrowed by the caller; the fixture's destructor releases the sink.
    if (sink) *sink = s;
    return space;
  }
  // Puts element into the building's element list (no reference) and its
  // element index, as the building's reader does.
  void List(CQtElement* element) {
    // The element has to stay alive for as long as it is listed, which is why the fixtures built
    // on this one keep a vector of counted pointers.
    impl()->buildingElements().push_back(element);
    impl()->indexReadElement(element);
  }
  bool Listed(CQtElement* element) { return impl()->buildingElements().indexOf(element) >= 0; }
};

// Relates element to space as a factory does: one reference for the
// relationship, the space as first (or, when set, second) space.
inline HRESULT Relate(IZelSpace* space, CQtElement* element, bool event = true, std::string_view host = {}) {
  quadrel::CSpace* s = Impl(space);
  // Related to A and then to B, an element names A first and B second. Related to A twice, it
  // names A in both places.
  if (element->get_Space() == nullptr)
    element->set_Space(s);
  else
    element->set_OtherSpace(s);
  // Taken before the add, because on success the relationship keeps this reference.
  element->unknown()->AddRef();
  HRESULT h = E_FAIL;
  // Everything but windows and doors goes through addWall, slab floors and roofs included; the
  // element still reports its own kind. The host is passed on only for a window or door added with
  // its event.
  if (element->kind == "Window")
    h = event ? s->addWindow(element, host) : s->addWindowSilent(element);
  else if (element->kind == "Door")
    h = event ? s->addDoor(element, host) : s->addDoorSilent(element);
  else
    h = event ? s->addWall(element) : s->addWallSilent(element);
  // No relationship took over the reference, so it is given back here.
  if (FAILED(h)) element->unknown()->Release();
  return h;
}

inline long Count(IZelSpace* space) {
  com::ComPtr<IZelSpatialElementElementRelationshipCollection> list;
  EXPECT_EQ(space->get_ElementRelationships(&list), S_OK);
  com::Variant count;
  EXPECT_EQ(list->get_Count(&count), S_OK);
  return count.lVal;
}

// A number property of the space, which must answer VT_R8.
inline double GetR8(IZelSpace* space, HRESULT (IZelSpace::*get)(VARIANT*)) {
  // The member pointer lets one helper read any VARIANT getter. A wrong type is reported, but the
  // function still returns, since EXPECT does not stop the test.
  com::Variant v;
  EXPECT_EQ((space->*get)(&v), S_OK);
  EXPECT_EQ(v.vt, VT_R8);
  return v.dblVal;
}

}  // namespace qt
