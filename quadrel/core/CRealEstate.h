// Real estates: a tree below the project that groups buildings of the
// project. A real estate links buildings (no references; the project owns
// them), each building linked from at most one real estate when links are
// made with AddBuilding; it holds one reference on each child real estate.
//
// Name, Description and ExternalId fire their event and then mark the
// project; Icon marks and then fires. A real estate without project (made
// through its class id) skips every step that reaches the project: it
// finds no building, marks nothing and cannot be moved.
#pragma once

#include <string_view>

#include "CBuilding.h"
#include "CChildObject.h"
#include "CProduct.h"

namespace quadrel {

class CRealEstateCollection;

#define QUADREL_REALESTATE_VALUES(QUADREL_PROPERTY) QUADREL_PROPERTY(Icon, "ICON", I4, Hidden, 0, 0)
#define QUADREL_REALESTATE_ROOT(QUADREL_PROPERTY)                      \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                    \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 1, 1)                \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 1, 2)  \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Notifying, 1, 5)

class CRealEstateImpl : public CRecordImpl<CRealEstateImpl, CProductImpl> {
  QUADREL_VALUES(QUADREL_REALESTATE_VALUES)
};

class CRealEstate : public com::ComObjectRoot,
                    public com::ComCoClass<CRealEstate, RealEstate::clsid>,
                    public CRealEstateImpl,
                    public CProxy__IZelRealEstateEvents,
                    public com::ConnectionPointContainerImpl<CRealEstate, CProxy__IZelRealEstateEvents>,
                    public CAttributeHolder<CRealEstate, com::DispatchImpl<IZelRealEstate>>,
                    public CProductParts<CRealEstate>,
                    public CModelClass<CRealEstate> {
 public:
  using Impl = CRealEstateImpl;
  using Impl_ = CRealEstateImpl;
  static constexpr const char* kClassName = "CRealEstate";
  using Interfaces = com::InterfaceMap<IZelRealEstate, IConnectionPointContainer>;

  CRealEstate();
  ~CRealEstate() override;
  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_REALESTATE_ROOT)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  using CModelClass<CRealEstate>::Guard;
  QUADREL_PRODUCT_MEMBERS(CRealEstate)
  QUADREL_PRODUCT_DELETE_MEMBER(CRealEstate)
  void fireValueEvent(int dispid);
  void markModified(int n) override;

  HRESULT AddBuilding(IZelBuilding* pVal, VARIANT* Successful) override;
  HRESULT RemoveBuilding(IZelBuilding* pVal, VARIANT* Successful) override;
  HRESULT get_Buildings(IZelBuildingCollection** pVal) override;
  HRESULT get_Project(IZelProject** pVal) override;
  HRESULT ManagesBuilding(IZelBuilding* pVal, VARIANT* IsManaged) override;
  HRESULT DeletePlacement(VARIANT* pVal) override;
  HRESULT get_GraphicRepresentation(BSTR* pVal) override;
  HRESULT put_GraphicRepresentation(BSTR newVal) override;
  HRESULT get_RealEstates(IZelRealEstateCollection** pVal) override;
  HRESULT NewRealEstate(BSTR Name, IZelRealEstate** pVal) override;
  HRESULT DeleteRealEstate(IZelRealEstate* RealEstate, VARIANT* IsDeleted) override;
  HRESULT SetParentRealEstate(IZelRealEstate* ParentRealEstate, VARIANT* IsSet) override;
  HRESULT get_ParentRealEstate(IUnknown** pVal) override;
  HRESULT get_Icon(VARIANT* pVal) override;
  HRESULT put_Icon(VARIANT newVal) override;
  HRESULT HasCodeUseType(BSTR CodeUseType, VARIANT* pVal) override;
  HRESULT Calc(CALC_PARAM calcParam, VARIANT* pVal) override;

  CRootImpl* project() const { return project_.get(); }
  // The project of this real estate and of every real estate below it.
  void set_Project(CRootImpl* project);
  CRealEstate* parentEstate() const;
  // 1 at the top of the tree, one more for each real estate above.
  int level() const;
  void setParentEstate(CRealEstate* parent) { parent_.set(parent); }
  CRealEstateCollection* children() const { return children_.get(); }
  CBuildingCollection* buildings() const { return buildings_.get(); }
  // Whether this real estate's own list links the building.
  bool holdsBuilding(std::string_view buildingId) const;

  // Takes the building out of this list or the first list below that
  // links it (event, project marked); true when one did.
  bool removeBuilding(std::string_view buildingId);
  // When this list links a building with old's GlobalId, that link goes
  // and one to building is appended; children are not searched; silent.
  void reconnectBuilding(CRootImpl* old, CRootImpl* building);
  // The real estate below this one (each child before its own children,
  // depth first) with that GlobalId, or that links the building; this one
  // itself is not compared.
  CRealEstate* findRealEstate(std::string_view id) const;
  CRealEstate* findRealEstateOfBuilding(std::string_view buildingId) const;
  CRealEstate* findWithExternalId(std::string_view id) const;
  bool containsRealEstate(std::string_view id) const { return findRealEstate(id) != nullptr; }
  // Takes a direct child out without releasing it and without event.
  bool removeChildRealEstate(std::string_view id);
  // The project's additional-attribute configurations for "ZelRealEstate"
  // on this one and every one below.
  bool syncAdditionalAttributes();
  double calc(int param) const;

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  CLink<CRootImpl> project_;
  Owned<CRealEstateCollection> children_;
  CLink<CRootImpl> parent_;
  Owned<CBuildingCollection> buildings_;
};

class CRealEstateCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CRealEstateCollection, RealEstateCollection::clsid>,
      public CCollection<CRealEstateCollection, IZelRealEstateCollection, CRealEstate, IZelRealEstate,
                         CRealEstateImpl> {
 public:
  static constexpr const char* kClassName = "CRealEstateCollection";
  static constexpr CollectionPolicy kPolicy = kReportingCollection;
  using Interfaces = com::InterfaceMap<IZelRealEstateCollection>;

  HRESULT IsBuildingManaged(IZelBuilding* pVal, VARIANT* IsManaged) override;
  HRESULT GetWithExternalId(BSTR ExternalId, IZelRealEstate** pVal) override;
  HRESULT GetDeepWithGlobalId(BSTR GlobalId, IZelRealEstate** pVal) override;
  HRESULT GetDeepWithExternalId(BSTR ExternalId, IZelRealEstate** pVal) override;

  // The real estate with that GlobalId among these and every one below
  // them, each compared before its children and its next sibling; null
  // when none.
  CRealEstate* deepWithGlobalId(std::string_view id) const;
  // The first of these or below them (same order) whose own list links
  // the building.
  CRealEstate* deepWithBuilding(std::string_view buildingId) const;
  bool containsGlobalId(std::string_view id) const { return withGlobalId(id) != nullptr; }
};

}  // namespace quadrel
