// The spatial element and its element relationships: the plain spatial
// element class, the relationship class over the relationship record
// (CElementRelationshipImpl), the relationship collection with its
// element-keyed lookups and its filter by element kind, and the part every
// owner of relationships (a space; later walls and roofs) builds on.
//
// The owner's list holds one reference on each relationship, a
// relationship one reference on its element (the one the owner was handed
// with it). A filtered list (GetElementsAs) holds one reference per entry
// of its own, so a client keeping it reaches live relationships after the
// owner let them go.
#pragma once

#include <string>
#include <string_view>

#include "CBuildingElement.h"
#include "CModelObject.h"
#include "Children.h"
#include "quadrel.h"

namespace quadrel {

// What a space asks of the elements related to it beyond their record. The
// element classes answer; the defaults host nothing and read no thickness.
class CSpaceBoundary {
 public:
  virtual ~CSpaceBoundary() = default;
  // Walls and roofs: the windows and doors set into them.
  virtual bool addOpening(CRootImpl* /*opening*/) { return false; }
  virtual bool removeOpening(std::string_view /*globalId*/) { return false; }
  // The GlobalId of the first hosted opening ("" when none).
  virtual std::string firstOpeningId() const { return {}; }
  // Thickness (walls, roofs, slab floors, read through the configuration)
  // and LengthQuantity (walls); false when the value cannot be read.
  virtual bool thickness(double& /*out*/) { return false; }
  virtual bool lengthQuantity(double& /*out*/) { return false; }
  virtual bool isExternalWall() const { return false; }
  virtual bool isAdjacentToOtherSpace() const { return false; }
};

// ------------------------------------------------------------ relationship
class CSpatialElementElementRelationship
    : public CModelObject<CSpatialElementElementRelationship, CElementRelationshipImpl,
                          ZelSpatialElementElementRelationship, IZelSpatialElementElementRelationship> {
 public:
  using Impl = CElementRelationshipImpl;
  static constexpr const char* kClassName = "CSpatialElementElementRelationship";

  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(CRootImpl::get_GlobalId(), pVal); }
  using CRootImpl::get_GlobalId;
  // The element's COM identity; E_INVALIDARG without one of a known kind.
  HRESULT get_Element(IUnknown** pVal) override;
  // The owner when it is a plain spatial element, else null.
  HRESULT get_SpatialElement(IZelSpatialElement** pVal) override;
  HRESULT get_Name(BSTR* pVal) override { return values::GetText(CRootImpl::get_Name(), pVal); }
  using CRootImpl::get_Name;
  // Stores without comparing; fires nothing.
  HRESULT put_Name(BSTR newVal) override {
    set_Name(com::BstrToUtf8(newVal));
    return S_OK;
  }
};

// ------------------------------------------------------------ collection
class CSpatialElementElementRelationshipCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CSpatialElementElementRelationshipCollection,
                             ZelSpatialElementElementRelationshipCollection::clsid>,
      public CCollection<CSpatialElementElementRelationshipCollection,
                         IZelSpatialElementElementRelationshipCollection, CSpatialElementElementRelationship,
                         IZelSpatialElementElementRelationship, CElementRelationshipImpl>,
      public com::SupportErrorInfo<IZelSpatialElementElementRelationshipCollection> {
 public:
  static constexpr const char* kClassName = "CSpatialElementElementRelationshipCollection";
  static constexpr CollectionPolicy kPolicy = kQuietNullCheckedCollection;
  using Interfaces = com::InterfaceMap<IZelSpatialElementElementRelationshipCollection, ISupportErrorInfo>;
  using Model = CModelClass<CSpatialElementElementRelationshipCollection>;

  void FinalRelease();

  HRESULT GetElementsAs(BSTR ElementType, IZelSpatialElementElementRelationshipCollection** pVal) override;
  HRESULT GetWithElementId(BSTR GlobalId, IZelSpatialElementElementRelationship** pVal) override;
  HRESULT FindFirstElement(BSTR Name, VARIANT* pVal) override;
  HRESULT FindNextElement(VARIANT CurrentIndex, BSTR Name, VARIANT* pVal) override;
  HRESULT GetFirstElement(BSTR Name, IUnknown** pVal) override;
  HRESULT GetWithExternalId(BSTR ExternalId, IZelSpatialElementElementRelationship** pVal) override;

  // The first relationship at or after start whose element (of a known
  // kind) satisfies match; -1 when none.
  template <class Match>
  long findElement(long start, Match&& match) const {
    for (std::size_t i = start < 0 ? 0 : static_cast<std::size_t>(start); i < size(); ++i) {
      CRootImpl* element = (*this)[i]->get_Element();
      if (ElementKindOf(element) >= 0 && match(*element)) return static_cast<long>(i);
    }
    return -1;
  }

 private:
  bool holdsReferences_ = false;
};

// The element's COM identity with a new reference (null for an element of
// no known kind).
IUnknown* ElementUnknown(CRootImpl* element);

// The relationships of an owner of elements (the COM class Derived, a
// spatial element): the collection made at construction and stored in the
// spatial-element base, relating, taking out and the release at the end.
template <class Derived>
class CRelationshipOwner {
 public:
  using RelationshipCollection = CSpatialElementElementRelationshipCollection;

  HRESULT createRelationships() {
    if (HRESULT h = relationships_.Create(); FAILED(h)) return h;
    self().set_ElementRelationships(relationships_.get());
    return S_OK;
  }
  // Every relationship (each giving back its element), then the collection.
  void releaseRelationships() {
    self().set_ElementRelationships(nullptr);
    if (relationships_) ReleaseItems<CSpatialElementElementRelationship>(*relationships_);
    relationships_.reset();
  }
  RelationshipCollection* relationships() const { return relationships_.get(); }
  HRESULT handOutRelationships(IZelSpatialElementElementRelationshipCollection** pVal) {
    return relationships_.HandOut(pVal);
  }

  // Relates element, taking over one reference of it, at the end of the
  // list. A relationship that cannot be made is the result (the element's
  // reference stays with the caller).
  HRESULT relate(CRootImpl* element) {
    if (!relationships_) return E_POINTER;
    com::ComObject<CSpatialElementElementRelationship>* r = nullptr;
    if (HRESULT h = CreateHeld(&r); FAILED(h)) return h;
    if (element == nullptr)
      SendLog(kLevelError, "CSpatialElementElementRelationshipImpl::set_Element - element is NULL");
    r->adoptElement(element);
    r->set_SpatialElement(&self());
    relationships_->push_back(r);
    return S_OK;
  }
  // The first relationship whose element has the GlobalId, or null.
  CElementRelationshipImpl* relationshipOf(std::string_view globalId) const {
    if (!relationships_) return nullptr;
    for (CElementRelationshipImpl* r : *relationships_)
      if (CRootImpl* e = r->get_Element(); e != nullptr && e->get_GlobalId().get() == globalId) return r;
    return nullptr;
  }
  // Takes r out of the list and gives the list's reference back (which
  // gives back the element when nobody else holds r).
  void releaseRelationship(CElementRelationshipImpl* r) {
    if (relationships_ && relationships_->remove(r)) ReleaseItem<CSpatialElementElementRelationship>(r);
  }

 private:
  Derived& self() { return *static_cast<Derived*>(this); }
  Owned<RelationshipCollection> relationships_;
};

// ------------------------------------------------------------ spatial element
// The plain spatial element: a product with a place and no relationship
// list of its own.
class CSpatialElement
    : public CModelObject<CSpatialElement, CSpatialElementImpl, ZelSpatialElement, IZelSpatialElement> {
 public:
  static constexpr const char* kClassName = "CSpatialElement";
  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(CRootImpl::get_GlobalId(), pVal); }
  using CRootImpl::get_GlobalId;
  // A plain spatial element holds no list: null, S_OK.
  HRESULT get_ElementRelationships(IZelSpatialElementElementRelationshipCollection** pVal) override {
    return NullOut(pVal);
  }
};

}  // namespace quadrel
