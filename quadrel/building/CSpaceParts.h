// What a space holds besides its element relationships: its regions (its
// occupancy numbers and design criteria are the site data's classes).
#pragma once

#include <ostream>
#include <string>

#include "CChildObject.h"
#include "CModelObject.h"
#include "CParameter.h"
#include "CProduct.h"
#include "Children.h"
#include "Record.h"
#include "CCriteria.h"
#include "COccupancyNumber.h"
#include "quadrel.h"

namespace quadrel {

// The occupancy numbers and the two design criteria a space holds are the
// site data's own classes (COccupancyNumber.h, CCriteria.h).

// ------------------------------------------------------------ region
#define QUADREL_REGION_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(TotalArea, "TOTALAREA", R8, Marked, 2, 0)

// A named area of one space: its total area before the product's values.
class CRegionImpl : public CRecordImpl<CRegionImpl, CSpatialElementImpl> {
  QUADREL_VALUES(QUADREL_REGION_VALUES)
 public:
  CRootImpl* get_Space() const { return space_.get(); }
  void set_Space(CRootImpl* space) { space_.set(space); }
  // TotalArea and the product's values (no id, ExternalId or parts).
  void copyFrom(const CRegionImpl& other) {
    copyValues(other);
    CProductImpl::copyFrom(other);
    set_ExternalId("");
  }

 private:
  CLink<CRootImpl> space_;
};

#define QUADREL_REGION_ROOT(QUADREL_PROPERTY)                       \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                 \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 1, 1)             \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 1, 2) \
  QUADREL_PROPERTY(Label, "LABEL", Text, Notifying, 1, 4)           \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Notifying, 1, 3)

class CRegion : public com::ComObjectRoot,
                public com::ComCoClass<CRegion, ZelRegion::clsid>,
                public CRegionImpl,
                public CProxy__IZelRegionEvents,
                public com::ConnectionPointContainerImpl<CRegion, CProxy__IZelRegionEvents>,
                public CAttributeHolder<CRegion, com::DispatchImpl<IZelRegion>>,
                public CProductParts<CRegion>,
                public CModelClass<CRegion> {
 public:
  using Impl_ = CRegionImpl;
  static constexpr const char* kClassName = "CRegion";
  using Interfaces = com::InterfaceMap<IZelRegion, IConnectionPointContainer>;
  using CModelClass<CRegion>::Guard;

  HRESULT FinalConstruct() { return createAttributes(); }
  void FinalRelease() {
    releaseProductParts();
    releaseAttributes();
  }

  QUADREL_PROPERTIES(QUADREL_REGION_ROOT)
  QUADREL_PROPERTIES(QUADREL_REGION_VALUES)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  QUADREL_PRODUCT_MEMBERS(CRegion)
  QUADREL_PRODUCT_DELETE_MEMBER(CRegion)

  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_Space(IZelSpace** pVal) override;
  HRESULT DeleteAllAdditionalAttribute(VARIANT vFlag, VARIANT* IsDeleted) override;

  IUnknown* unknown() override { return static_cast<IZelRegion*>(this); }
  void fireValueEvent(int dispid);
  // Without a building nothing is marked.
  void markModified(int n) override { MarkBuildingModified(get_Owner(), n); }
  // Takes the parameter with that id out (OnDeleteParameter fired); false
  // with "CRegion::deleteParameter - unknown id!" when it holds none.
  bool deleteParameter(std::string_view globalId);
  // A copy for owner with its attributes, placement and representation
  // (one reference for the caller), or null.
  CRegion* clone(CRootImpl* owner);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // TOTALAREA, the product's values, ADDITIONALATTRIBUTE, PLACEMENT,
  // GEOMETRICREPRESENTATION.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
};

class CRegionCollection : public com::ComObjectRoot,
                          public com::ComCoClass<CRegionCollection, ZelRegionCollection::clsid>,
                          public CCollection<CRegionCollection, IZelRegionCollection, CRegion, IZelRegion,
                                             CRegionImpl> {
 public:
  static constexpr const char* kClassName = "CRegionCollection";
  static constexpr CollectionPolicy kPolicy = kReportingCollection;
  using Interfaces = com::InterfaceMap<IZelRegionCollection>;
  // The first region of that ExternalId, or null; silent.
  HRESULT GetWithExternalId(BSTR GlobalId, IZelRegion** pVal) override;
};

// The first item of list whose ExternalId is id, handed out through the
// list's itemAt (null and S_OK when none).
template <class List, class Out>
HRESULT ItemWithExternalId(const List& list, BSTR id, Out** pVal) {
  const std::string text = com::BstrToUtf8(id);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]->get_ExternalId().get() == text) return list.itemAt(i, pVal);
  return NullOut(pVal);
}

}  // namespace quadrel
