// The representation and placement of products, the bare product and
// element classes, and the product collection.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "CGeometry.h"
#include "CProductImpl.h"

namespace quadrel {

// The representation operations of every product class.
// Replaces the representation by a new item of the named kind; its
// IUnknown with a second reference, or null (the product then has none).
IUnknown* NewGeometricRepresentation(CProductImpl& product, std::string_view name);
// The representation's IUnknown with a new reference, or null.
IUnknown* GetGeometricRepresentation(CProductImpl& product);
bool IsGeometricRepresentation(const CProductImpl& product, std::string_view name);
// Releases the representation; true also without one; false (link kept)
// for an item of unknown kind.
bool DeleteGeometricRepresentation(CProductImpl& product);
// The target (without a representation) gets a clone of the source's.
void CopyGeometricRepresentation(CProductImpl& source, CProductImpl& target);
// x, y, z of the representation: a box's dimensions, the extents of a
// polyline or of a solid's profile; false for none, a point or a simple
// solid (then 0, 0, 0).
bool GetGeometricDimensions(const CProductImpl& product, double& x, double& y, double& z);
// The handler of a GEOMETRICREPRESENTATION element: the old representation
// goes; a new item of the element's TYPE (null for an unknown one).
zel::CXmlHandler* ReadGeometricRepresentation(CProductImpl& product, const zel::StartElementEvent& event);
bool WriteGeometricRepresentation(CProductImpl& product, std::ostream& out, const std::string& tag, int depth);

// The placement and representation of a product's COM class: the
// PLACEMENT and GEOMETRICREPRESENTATION children, the members that
// create, hand out and delete them, and their release at the end.
template <class Derived>
class CProductParts {
 public:
  // The handler of a PLACEMENT or GEOMETRICREPRESENTATION child, or null.
  zel::CXmlHandler* readProductPart(const zel::StartElementEvent& event) {
    CProductImpl& self = product();
    const std::string& tag = zel::CXmlHandler::getString(event);
    if (tag == "PLACEMENT"sv) {
      com::ComObject<CPlacement>* p = nullptr;
      {
        CIdFromElement fromElement;
        if (FAILED(CreateHeld(&p))) return &zel::gNullHandler;
      }
      setPlacement(p);
      p->readIdAttribute(event);
      return p;
    }
    if (tag == "GEOMETRICREPRESENTATION"sv) return ReadGeometricRepresentation(self, event);
    return nullptr;
  }
  // PLACEMENT when there is one, then GEOMETRICREPRESENTATION.
  bool writeProductParts(std::ostream& out, int depth) {
    CProductImpl& self = product();
    if (auto* p = dynamic_cast<CPlacement*>(self.get_Placement()))
      if (!p->streamElement(out, "PLACEMENT", depth)) return false;
    return WriteGeometricRepresentation(self, out, "GEOMETRICREPRESENTATION", depth);
  }
  void releaseProductParts() {
    setPlacement(nullptr);
    CProductImpl& self = product();
    if (CGeometricRepresentationItemImpl* item = self.get_GeometricRepresentation()) {
      self.set_GeometricRepresentation(nullptr);
      ReleaseItem(item);
    }
  }
  // Takes over one reference of p (may be null); the old one is released.
  void setPlacement(CPlacement* p) {
    CProductImpl& self = product();
    auto* old = dynamic_cast<CPlacement*>(self.get_Placement());
    self.set_Placement(p);
    if (old != nullptr) com::detail::DefaultUnknown(old)->Release();
  }
  CPlacement* placement() { return dynamic_cast<CPlacement*>(product().get_Placement()); }

  HRESULT NewGeometricRepresentation(BSTR Name, IUnknown** pVal) {
    return Derived::Guard("NewGeometricRepresentation", [&]() -> HRESULT {
      if (pVal == nullptr) return E_INVALIDARG;
      *pVal = quadrel::NewGeometricRepresentation(product(), com::BstrToUtf8(Name));
      return S_OK;
    });
  }
  HRESULT get_GeometricRepresentation(IUnknown** pVal) {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    *pVal = GetGeometricRepresentation(product());
    return S_OK;
  }
  HRESULT IsGeometricRepresentation(BSTR Name, VARIANT* pVal) {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    SetBool(pVal, quadrel::IsGeometricRepresentation(product(), com::BstrToUtf8(Name)));
    return S_OK;
  }
  HRESULT DeleteGeometricRepresentation(VARIANT* pVal) {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    SetBool(pVal, quadrel::DeleteGeometricRepresentation(product()));
    return S_OK;
  }
  HRESULT get_Placement(IZelPlacement** pVal) {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    CPlacement* p = placement();
    return p ? HandOut(p, pVal) : S_OK;
  }
  HRESULT NewPlacement(IZelPlacement** pVal) {
    return Derived::Guard("NewPlacement", [&]() -> HRESULT {
      if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
      setPlacement(nullptr);
      com::ComObject<CPlacement>* p = nullptr;
      if (HRESULT h = CreateHeld(&p); FAILED(h)) return h;
      setPlacement(p);
      return HandOut(static_cast<CPlacement*>(p), pVal);
    });
  }

 private:
  CProductImpl& product() { return *static_cast<Derived*>(this); }
};

// The representation and placement members of a product interface, served
// by CProductParts<Class>.
#define QUADREL_PRODUCT_MEMBERS(Class)                                                                  \
  HRESULT NewGeometricRepresentation(BSTR Name, IUnknown** pVal) override {                            \
    return CProductParts<Class>::NewGeometricRepresentation(Name, pVal);                               \
  }                                                                                                     \
  HRESULT get_GeometricRepresentation(IUnknown** pVal) override {                                      \
    return CProductParts<Class>::get_GeometricRepresentation(pVal);                                    \
  }                                                                                                     \
  HRESULT IsGeometricRepresentation(BSTR Name, VARIANT* pVal) override {                               \
    return CProductParts<Class>::IsGeometricRepresentation(Name, pVal);                                \
  }                                                                                                     \
  HRESULT get_Placement(IZelPlacement** pVal) override { return CProductParts<Class>::get_Placement(pVal); } \
  HRESULT NewPlacement(IZelPlacement** pVal) override { return CProductParts<Class>::NewPlacement(pVal); }
#define QUADREL_PRODUCT_DELETE_MEMBER(Class)                                 \
  HRESULT DeleteGeometricRepresentation(VARIANT* pVal) override {           \
    return CProductParts<Class>::DeleteGeometricRepresentation(pVal);       \
  }

// The bare product and element: GlobalId only, of no product kind.
template <class Derived, class Impl, class Coclass, class Itf>
class CBareProduct : public CModelObject<Derived, Impl, Coclass, Itf>, public CProductParts<Derived> {
 public:
  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;
  void FinalRelease() { this->releaseProductParts(); }
  IUnknown* unknown() override { return com::detail::DefaultUnknown(static_cast<Derived*>(this)); }
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (zel::CXmlHandler* h = this->readProductPart(event)) return h;
    return Impl::startElement(event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteObjectElement(out, tag, depth, *this, [&] {
      return Impl::streamElement(out, tag, depth) && this->writeProductParts(out, depth + 1);
    });
  }
};

class CProduct : public CBareProduct<CProduct, CProductImpl, ZelProduct, IZelProduct> {
 public:
  static constexpr const char* kClassName = "CProduct";
};
class CElement : public CBareProduct<CElement, CElementImpl, ZelElement, IZelElement> {
 public:
  static constexpr const char* kClassName = "CElement";
};

// The 43 product kinds by kind name, in table order.
const std::array<const char*, 43>& ProductKinds();
// The index of a kind name (exact), or -1.
int ProductKindOfName(std::string_view name);

// A list of products of many kinds. Its holder fills it; a list made by
// GetProductAs holds one reference per entry of its own.
class CProductCollection : public com::ComObjectRoot,
                           public com::ComCoClass<CProductCollection, ZelProductCollection::clsid>,
                           public com::DispatchImpl<IZelProductCollection>,
                           public com::SupportErrorInfo<IZelProductCollection>,
                           public CFilterableList<CProductImpl>,
                           public CModelClass<CProductCollection> {
 public:
  static constexpr const char* kClassName = "CProductCollection";
  using Interfaces = com::InterfaceMap<IZelProductCollection, ISupportErrorInfo>;

  void FinalRelease();

  HRESULT get_Count(VARIANT* pVal) override;
  HRESULT GetAt(VARIANT Index, IUnknown** pVal) override;
  HRESULT GetWithGlobalId(BSTR GlobalId, IUnknown** pVal) override;
  HRESULT GetProductAs(BSTR ElementType, IZelProductCollection** pVal) override;
  HRESULT FindFirst(BSTR Name, VARIANT* pVal) override;
  HRESULT FindNext(VARIANT CurrentIndex, BSTR Name, VARIANT* pVal) override;
  HRESULT GetFirst(BSTR Name, IUnknown** pVal) override;
  HRESULT FindWithGlobalId(BSTR GlobalId, VARIANT* pVal) override;
  HRESULT GetWithExternalId(BSTR GlobalId, IUnknown** pVal) override;

  // True when the collection answers an object for the id.
  static bool containsGlobalId(IZelProductCollection* collection, BSTR globalId);

 private:
  // The product's IUnknown for a lookup of method; an unknown kind is the
  // method's error (logged when log is set).
  HRESULT handOut(CProductImpl* product, std::string_view method, bool log, IUnknown** pVal);
};

}  // namespace quadrel
