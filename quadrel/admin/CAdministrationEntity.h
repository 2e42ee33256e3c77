// Administration entities: units of administration and cost accounting of
// a project that manage buildings, storeys and spaces of its buildings, with
// their team, temperature correction and additional attributes; and the
// project's list of them, which answers who manages a building, storey or
// space.
#pragma once

#include <string>
#include <string_view>

#include "CDataSourceSet.h"
#include "CLink.h"
#include "CModelObject.h"
#include "CParameter.h"
#include "CProduct.h"
#include "CProjectTeam.h"
#include "Children.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

class CChannelinfoCollection;

// The four cost values mark the project (CodeUseType stores only); Name,
// Description and ExternalId fire their event and then mark it.
#define QUADREL_ADMINENTITY_VALUES(QUADREL_PROPERTY)                  \
  QUADREL_PROPERTY(CostUnit, "COSTUNIT", Text, Marked, 1, 0)          \
  QUADREL_PROPERTY(CostCapitel, "COSTCAPITEL", Text, Marked, 1, 0)    \
  QUADREL_PROPERTY(CostTitel, "COSTTITEL", Text, Marked, 1, 0)        \
  QUADREL_PROPERTY(CodeUseType, "CODEUSETYPE", Text, Plain, 0, 0)
#define QUADREL_ADMINENTITY_ROOT(QUADREL_PROPERTY)                    \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                   \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 1, 1)               \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 1, 2) \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Notifying, 1, 11)

class CAdministrationEntityImpl : public CRecordImpl<CAdministrationEntityImpl> {
  QUADREL_VALUES(QUADREL_ADMINENTITY_VALUES)
};

// The GlobalIds of what contains a product: its storey and its building
// (empty where there is none).
struct ProductContainers {
  std::string storey;
  std::string building;
};
ProductContainers ContainersOf(CRootImpl* product);

class CAdministrationEntity
    : public com::ComObjectRoot,
      public com::ComCoClass<CAdministrationEntity, ZelAdministrationEntity::clsid>,
      public CAdministrationEntityImpl,
      public CAttributeHolder<CAdministrationEntity, com::DispatchImpl<IZelAdministrationEntity>>,
      public com::SupportErrorInfo<IZelAdministrationEntity>,
      public CProxy__IZelAdministrationEntityEvents,
      public com::ConnectionPointContainerImpl<CAdministrationEntity, CProxy__IZelAdministrationEntityEvents>,
      public CModelClass<CAdministrationEntity> {
 public:
  using Impl_ = CAdministrationEntityImpl;
  static constexpr const char* kClassName = "CAdministrationEntity";
  using Interfaces = com::InterfaceMap<IZelAdministrationEntity, ISupportErrorInfo, IConnectionPointContainer>;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_ADMINENTITY_ROOT)
  QUADREL_PROPERTIES(QUADREL_ADMINENTITY_VALUES)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  void fireValueEvent(int dispid);
  void markModified(int) override;

  // Add*: refused (FALSE) when this or another entity manages the object
  // or a container of it, when the project does not hold it, or when its
  // building is a variant (level-3 line). Remove*: the first product with
  // the argument's GlobalId.
  HRESULT AddBuilding(IZelBuilding* pVal, VARIANT* Successful) override;
  HRESULT RemoveBuilding(IZelBuilding* pVal, VARIANT* Successful) override;
  HRESULT AddBuildingStorey(IZelBuildingStorey* pVal, VARIANT* Successful) override;
  HRESULT RemoveBuildingStorey(IZelBuildingStorey* pVal, VARIANT* Successful) override;
  HRESULT AddSpace(IZelSpace* pVal, VARIANT* Successful) override;
  HRESULT RemoveSpace(IZelSpace* pVal, VARIANT* Successful) override;
  HRESULT get_ManagedProducts(IZelProductCollection** pVal) override { return products_.HandOut(pVal); }
  HRESULT get_Project(IZelProject** pVal) override;
  HRESULT get_AdministrationTeam(IZelProjectTeam** pVal) override { return team_.HandOut(pVal); }
  HRESULT NewTeamMember(BSTR Name, IZelActor** newVal) override;
  HRESULT DeleteTeamMember(IZelActor* TeamMember, VARIANT* IsDeleted) override;
  // 1 when the object itself is managed, 2 through a container, else 0;
  // the first matching product in list order decides.
  HRESULT ManagesBuilding(IZelBuilding* pVal, VARIANT* IsManaged) override;
  HRESULT ManagesStorey(IZelBuildingStorey* pVal, VARIANT* IsManaged) override;
  HRESULT ManagesSpace(IZelSpace* pVal, VARIANT* IsManaged) override;
  // Snapshots: every space managed (directly, through its storey or its
  // building; repeats kept), and every channel of the project that refers
  // to this entity.
  HRESULT get_ManagedSpaces(IZelProductCollection** pVal) override;
  HRESULT get_Channelinfos(IZelChannelinfoCollection** pVal) override;
  HRESULT get_TemperatureCorrection(IZelDataSourceSet** pVal) override { return correction_.HandOut(pVal); }
  HRESULT get_AdministrationGroup(IZelAdministrationGroup** pVal) override;
  HRESULT get_HasAdministrationGroup(VARIANT* pVal) override;
  HRESULT Calc(LONG calcParam, VARIANT* newVal) override;

  CRootImpl* project() const { return project_.get(); }
  void set_Project(CRootImpl* project) { project_.set(project); }
  CProductCollection* products() const { return products_.get(); }

  // 1, 2 or 0 as the Manages* members, for a product known by its GlobalId
  // and those of its containers.
  int manages(std::string_view id, const ProductContainers& containers) const;
  // The sum of the quantity param (1 TotalArea, 2 GrossArea, 3 GrossVolume,
  // 4 TotalVolume) over the managed products in list order.
  double calcParam(int param) const;
  // Appends every channel of the project that refers to this entity.
  void collectChannelinfos(CChannelinfoCollection& list) const;
  // Takes the first product with that GlobalId out; true when one was.
  bool removeProduct(std::string_view id);
  // Takes out, without events, every product that the deleted building is
  // or contains.
  void dropBuilding(CRootImpl* building);
  // Points the products of the old building at their successors in the new
  // one (appended at the end); a product without successor is dropped with
  // a level-4 line.
  void reconnectBuilding(CRootImpl* oldBuilding, CRootImpl* newBuilding);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  template <class Itf>
  HRESULT addProduct(const char* method, Itf* pVal, VARIANT* Successful);
  template <class Itf>
  HRESULT removeProduct(Itf* pVal, VARIANT* Successful);
  void fireAdd(CRootImpl* product);
  void fireRemove(CRootImpl* product);

  CLink<CRootImpl> project_;
  Owned<CProductCollection> products_;
  Owned<CProjectTeam> team_;
  Owned<CDataSourceSet> correction_;
};

class CAdministrationEntityCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CAdministrationEntityCollection, ZelAdministrationEntityCollection::clsid>,
      public CCollection<CAdministrationEntityCollection, IZelAdministrationEntityCollection, CAdministrationEntity,
                         IZelAdministrationEntity, CAdministrationEntityImpl>,
      public com::SupportErrorInfo<IZelAdministrationEntityCollection> {
 public:
  static constexpr const char* kClassName = "CAdministrationEntityCollection";
  static constexpr CollectionPolicy kPolicy = kReportingCollection;
  using Interfaces = com::InterfaceMap<IZelAdministrationEntityCollection, ISupportErrorInfo>;

  HRESULT IsBuildingManaged(IZelBuilding* pVal, VARIANT* IsManaged) override;
  HRESULT IsBuildingStoreyManaged(IZelBuildingStorey* pVal, VARIANT* IsManaged) override;
  HRESULT IsSpaceManaged(IZelSpace* pVal, VARIANT* IsManaged) override;
  HRESULT GetWithExternalId(BSTR GlobalId, IZelAdministrationEntity** newVal) override;

  // The first entity that manages the building itself; the storey or its
  // building; the space, its storey or its building. Null when none does.
  CAdministrationEntity* getForBuilding(CRootImpl* building) const;
  CAdministrationEntity* getForStorey(CRootImpl* storey) const;
  CAdministrationEntity* getForSpace(CRootImpl* space) const;
  // The first entity's answer other than 0 for a product known by its
  // GlobalId and those of its containers, with that entity when asked.
  int managed(std::string_view id, const ProductContainers& containers, CAdministrationEntity** entity) const;

 private:
  CAdministrationEntity* getFor(const char* method, CRootImpl* product, bool withContainers) const;
};

}  // namespace quadrel
