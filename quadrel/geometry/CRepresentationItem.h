// Geometric representation items: the common base, the five kinds as one
// table, the item list (CGeometricRepresentationCollection) and the COM
// class pattern every kind follows (CItemClass).
//
// An item's kind is its exact COM class, which each concrete class answers
// itself (kind()); a derived class or the bare item is of no kind. Every
// operation by kind walks the table in its order and compares names and
// TYPE values exactly.
//
// Ownership: the item that owns a sub-representation list holds one
// reference to each entry; the list holds none. A list made as a filtered
// view (GetRepresentationsAs) holds one reference per entry of its own and
// gives them back when it ends, so a client that keeps it reaches live
// objects after their owner let them go.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "CCollectionImpl.h"
#include "CChildObject.h"
#include "CModelObject.h"
#include "Children.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

class CGeometricRepresentationCollection;

// The kinds in table order.
enum RepresentationKindIndex : int {
  kNoKind = -1,
  kBoundingBox = 0,
  kPolyline,
  kCartesianPoint,
  kExtrudedAreaSolid,
  kSimpleSolid,
};

#define QUADREL_ITEM_VALUES(QUADREL_PROPERTY) QUADREL_PROPERTY(IsSubstracted, "ISSUBSTRACTED", Bool, Plain, 0, 0)

class CGeometricRepresentationItemImpl : public CRootImpl {
  QUADREL_VALUES(QUADREL_ITEM_VALUES)
 public:
  // Reads ISSUBSTRACTED only; names, ids and descriptions are skipped.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (zel::CXmlHandler* h = readValue(getString(event))) return h;
    return zel::gSwallowTagSet;
  }
  // Writes ISSUBSTRACTED only.
  bool streamElement(std::ostream& out, const std::string&, int depth) override {
    return streamValues(out, depth);
  }

  // The kind of the exact class (kNoKind for the bare item).
  virtual int kind() const { return kNoKind; }
  // The COM identity of the item (null for an item that is no COM object).
  virtual IUnknown* unknown() { return nullptr; }

  // How deep the item stands below the representation of its product (0
  // for that one). Sub-representations are a nested structure of the
  // model: neither NewGeometricSubRepresentation nor the reader makes one
  // deeper than the model's bound (Children.h), the reader refuses it.
  // Setting it sets the items below (sub-representations and owned parts
  // such as a profile) one deeper each, so a copy put below another item
  // knows how deep each of its items stands.
  static constexpr int kMaxItemNesting = kMaxNesting;
  int nesting() const { return nesting_; }
  virtual void set_Nesting(int nesting);

  CGeometricRepresentationCollection* get_GeometricSubRepresentations() const { return subs_; }
  void set_GeometricSubRepresentations(CGeometricRepresentationCollection* list) { subs_ = list; }

 private:
  CGeometricRepresentationCollection* subs_ = nullptr;
  int nesting_ = 0;
};

// One row of the kind table.
struct RepresentationKind {
  const char* name;  // "BoundingBox", ...
  const char* type;  // XML TYPE value, "BOUNDINGBOX", ...
  // A new item of the kind with one reference for the caller.
  HRESULT (*create)(CGeometricRepresentationItemImpl** out);
  // A copy of source (which is of the kind) with one reference; null when
  // it cannot be made.
  CGeometricRepresentationItemImpl* (*clone)(CGeometricRepresentationItemImpl& source);
  // The element of the item under tag at depth.
  bool (*write)(CGeometricRepresentationItemImpl& item, std::ostream& out, const std::string& tag, int depth);
};

const std::array<RepresentationKind, 5>& RepresentationKinds();
// The kind index of a kind name / TYPE value (exact), or kNoKind.
int KindOfName(std::string_view name);
int KindOfType(std::string_view type);
// The kind name of an item ("" for none).
std::string_view KindName(const CGeometricRepresentationItemImpl* item);

// Gives back a reference of an item known by its implementation part.
void ReleaseItem(CGeometricRepresentationItemImpl* item);
// The item's IUnknown with a new reference (null for none).
IUnknown* ItemUnknown(CGeometricRepresentationItemImpl* item);

// Creates an item of the kind given by TYPE for an element being read (its
// GlobalId from the element's ID); one reference for the caller; null for a
// missing or unknown TYPE or when it cannot be made.
CGeometricRepresentationItemImpl* ReadNewItem(const zel::StartElementEvent& event);

// The sub-representation operations of an item.
// A new item of the named kind appended to the item's list; its IUnknown
// with a second reference, or null for an unknown name.
IUnknown* NewGeometricSubRepresentation(CGeometricRepresentationItemImpl& item, std::string_view name);
// Releases and removes the entries from the front; false (the rest kept)
// at an entry of unknown kind.
bool DeleteGeometricSubRepresentations(CGeometricRepresentationItemImpl& item);
// Appends clones of the source's entries (unknown kinds skipped).
void CopyGeometricSubRepresentations(CGeometricRepresentationItemImpl& source,
                                     CGeometricRepresentationItemImpl& target);
bool WriteGeometricSubRepresentations(CGeometricRepresentationItemImpl& item, std::ostream& out, int depth);

// Count and GetAt of a list whose items go out as IUnknown: an index out
// of the list is the class's "The collection is out of bound" error (no
// log line); handOut(item, pVal) answers for an item in it.
template <class Model, class Item>
HRESULT ListCount(const CCollectionImpl<Item*>& list, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetI4(pVal, static_cast<long>(list.size()));
  return S_OK;
}
template <class Model, class Item, class F>
HRESULT ListGetAt(const CCollectionImpl<Item*>& list, const VARIANT& Index, IUnknown** pVal, const IID& iid,
                  F&& handOut) {
  return Model::Guard("GetAt", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    LONG index = 0;
    if (HRESULT h = ArgToI4(Index, index); FAILED(h)) return h;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
      return com::ReportError(Model::GetObjectCLSID(), Model::Text("GetAt", "The collection is out of bound"), iid);
    return handOut(list[static_cast<std::size_t>(index)], pVal);
  });
}

// The item list.
class CGeometricRepresentationCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CGeometricRepresentationCollection, ZelRepresentationItemCollection::clsid>,
      public com::DispatchImpl<IZelGeometricRepresentationCollection>,
      public com::SupportErrorInfo<IZelGeometricRepresentationCollection>,
      public CFilterableList<CGeometricRepresentationItemImpl>,
      public CModelClass<CGeometricRepresentationCollection> {
 public:
  static constexpr const char* kClassName = "CGeometricRepresentationCollection";
  using Interfaces = com::InterfaceMap<IZelGeometricRepresentationCollection, ISupportErrorInfo>;

  void FinalRelease();

  HRESULT get_Count(VARIANT* pVal) override;
  HRESULT GetAt(VARIANT Index, IUnknown** pVal) override;
  HRESULT GetWithGlobalId(BSTR GlobalId, IUnknown** pVal) override;
  HRESULT GetRepresentationsAs(BSTR ElementType, IZelGeometricRepresentationCollection** pVal) override;
};

// The COM class of a representation kind. Derived gives kKind, its
// interface and optionally the parts it owns besides the sub-representations:
//   HRESULT makeParts();                 (construction)
//   void releaseParts();                 (final release, after the subs)
//   zel::CXmlHandler* readPart(event);   (its child elements, or null)
//   bool writeParts(out, depth);         (after its values)
template <class Derived, class Impl, class Coclass, class Itf>
class CItemClass : public CModelObject<Derived, Impl, Coclass, Itf> {
 public:

  HRESULT FinalConstruct() {
    if (HRESULT h = subs_.Create(); FAILED(h)) return h;
    this->set_GeometricSubRepresentations(subs_.get());
    return static_cast<Derived*>(this)->makeParts();
  }
  void FinalRelease() {
    if (subs_) DeleteGeometricSubRepresentations(*this);
    this->set_GeometricSubRepresentations(nullptr);
    subs_.reset();
    static_cast<Derived*>(this)->releaseParts();
  }
  HRESULT makeParts() { return S_OK; }
  void releaseParts() {}
  zel::CXmlHandler* readPart(const zel::StartElementEvent&) { return nullptr; }
  bool writeParts(std::ostream&, int) { return true; }

  int kind() const final { return Derived::kKind; }
  IUnknown* unknown() final { return com::detail::DefaultUnknown(static_cast<Derived*>(this)); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (this->getString(event) == "GEOMETRICSUBREPRESENTATION"sv) {
      if (this->nesting() >= Impl::kMaxItemNesting) return RefuseNesting(this->getString(event));
      if (CGeometricRepresentationItemImpl* item = ReadNewItem(event)) {
        item->set_Nesting(this->nesting() + 1);
        subs_->push_back(item);
        return item;
      }
    }
    if (zel::CXmlHandler* h = static_cast<Derived*>(this)->readPart(event)) return h;
    return Impl::startElement(event);
  }
  // <tag ID=".." TYPE="..">, the values, the parts, the sub-representations.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteStartTag(out, tag, depth, this->get_GlobalId().get(), RepresentationKinds()[Derived::kKind].type) &&
           Impl::streamElement(out, tag, depth) && static_cast<Derived*>(this)->writeParts(out, depth + 1) &&
           WriteGeometricSubRepresentations(*this, out, depth + 1) && WriteEndTag(out, tag, depth);
  }

  using CRootImpl::get_GlobalId;
  // The members every kind's interface has.
  HRESULT get_GeometricSubRepresentations(IZelGeometricRepresentationCollection** pVal) override {
    return subs_.HandOut(pVal);
  }
  using Impl::get_GeometricSubRepresentations;
  HRESULT NewGeometricSubRepresentation(BSTR Name, IUnknown** pVal) override {
    return this->Guard("NewGeometricSubRepresentation", [&]() -> HRESULT {
      if (pVal == nullptr) return E_INVALIDARG;
      *pVal = nullptr;
      if (this->nesting() >= Impl::kMaxItemNesting)
        return this->ReportFailure("NewGeometricSubRepresentation", NestingRefusal());
      *pVal = quadrel::NewGeometricSubRepresentation(*this, com::BstrToUtf8(Name));
      return S_OK;
    });
  }
  HRESULT DeleteAllGeometricSubRepresentations(VARIANT* pVal) override {
    return this->Guard("DeleteAllGeometricSubRepresentations", [&]() -> HRESULT {
      if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
      SetBool(pVal, DeleteGeometricSubRepresentations(*this));
      return S_OK;
    });
  }

 protected:
  Owned<CGeometricRepresentationCollection> subs_;
};

// The bare item: GlobalId only, no list, of no kind.
class CGeometricRepresentationItem
    : public CModelObject<CGeometricRepresentationItem, CGeometricRepresentationItemImpl,
                          ZelGeometricRepresentationItem, IZelGeometricRepresentationItem> {
 public:
  static constexpr const char* kClassName = "CGeometricRepresentationItem";
  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;
  IUnknown* unknown() override { return com::detail::DefaultUnknown(this); }
};

}  // namespace quadrel
