// The space: a room or zone of a building on one storey, in at most one
// building part, with its quantities, usage texts, gross and net shape,
// occupancy numbers, design criteria, regions, additional attributes and
// the relationships to the elements that bound it or stand in it; the
// collection of spaces (storeys and building parts: CBuildingStorey.h).
//
// Puts. One table (QUADREL_SPACE_VALUES with the root texts of
// QUADREL_SPACE_ROOT) gives every put its kind: the six name-like texts
// fire their event and then mark the building with 1, Reference and
// OccupancyDensity store only, TotalArea, TotalVolume, GrossArea and
// GrossVolume mark 2 on a change, the other numbers store only. A space
// without building marks nothing.
//
// Elements. A relationship holds the one reference on its element that
// the element's creator handed to the space; the space adds none. The
// building's element list holds none either.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "CSpaceParts.h"
#include "CSpatialElement.h"

namespace quadrel {

#define QUADREL_SPACE_VALUES(QUADREL_PROPERTY)                                \
  QUADREL_PROPERTY(Reference, "REFERENCE", Text, Plain, 0, 0)                 \
  QUADREL_PROPERTY(CodeUseType, "CODEUSETYPE", Text, Notifying, 1, 13)        \
  QUADREL_PROPERTY(TotalPerimeter, "TOTALPERIMETER", R8, Plain, 0, 0)         \
  QUADREL_PROPERTY(TotalArea, "TOTALAREA", R8, Marked, 2, 0)                  \
  QUADREL_PROPERTY(TotalVolume, "TOTALVOLUME", R8, Marked, 2, 0)              \
  QUADREL_PROPERTY(GrossArea, "GROSSAREA", R8, Marked, 2, 0)                  \
  QUADREL_PROPERTY(GrossVolume, "GROSSVOLUME", R8, Marked, 2, 0)              \
  QUADREL_PROPERTY(Height, "HEIGHT", R8, Plain, 0, 0)                         \
  QUADREL_PROPERTY(GrossHeight, "GROSSHEIGHT", R8, Plain, 0, 0)               \
  QUADREL_PROPERTY(ClearHeight, "CLEARHEIGHT", R8, Plain, 0, 0)               \
  QUADREL_PROPERTY(OccupancyDensity, "OCCUPANCYDENSITY", Text, Plain, 0, 0)

// The texts of the bases with their events (dispids of _IZelSpaceEvents).
#define QUADREL_SPACE_ROOT(QUADREL_PROPERTY)                              \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 1, 1)                   \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 1, 2)     \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Notifying, 1, 8)       \
  QUADREL_PROPERTY(Label, "LABEL", Text, Notifying, 1, 9)                 \
  QUADREL_PROPERTY(ConfigType, "CONFIGTYPE", Text, Notifying, 1, 12)

class CSpaceImpl : public CSpatialElementImpl, public CConfigurableImpl {
  QUADREL_VALUES(QUADREL_SPACE_VALUES)
 public:
  // GrossHeight when above 0, else Height.
  double get_EffectiveGrossHeight() const {
    return m_GrossHeight.get() > 0 ? m_GrossHeight.get() : m_Height.get();
  }
  // ClearHeight / Height x TotalVolume, ClearHeight taken as Height when
  // it is 0 or above; the stored volume when Height is not above 0.
  double totalVolume() const;

  CRootImpl* get_Storey() const { return storey_.get(); }
  void set_Storey(CRootImpl* storey) { storey_.set(storey); }
  CRootImpl* get_BuildingPart() const { return part_.get(); }
  void set_BuildingPart(CRootImpl* part) { part_.set(part); }
  // The owner (the building) and the configuration part's building.
  void set_Parent(CRootImpl* owner) {
    set_Owner(owner);
    set_Building(owner);
  }
  // The configuration values, the product's, then the space's (GrossHeight
  // taking the source's effective gross height); no id, no ExternalId.
  void copyFrom(const CSpaceImpl& other);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // CONFIGTYPE, the values (GROSSHEIGHT the effective one, CLEARHEIGHT only
  // when it differs from HEIGHT), then the product's values.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  CLink<CRootImpl> storey_;
  CLink<CRootImpl> part_;
};

class CSpace;

// Swaps a product's gross pair (representation, placement) with its net
// pair for its lifetime, so the product's operations serve the net pair.
class CNetPair {
 public:
  explicit CNetPair(CProductImpl& product);
  ~CNetPair();
  CNetPair(const CNetPair&) = delete;
  CNetPair& operator=(const CNetPair&) = delete;

 private:
  CProductImpl& product_;
};

class CSpace : public com::ComObjectRoot,
               public com::ComCoClass<CSpace, ZelSpace::clsid>,
               public CSpaceImpl,
               public CProxy__IZelSpaceEvents,
               public com::ConnectionPointContainerImpl<CSpace, CProxy__IZelSpaceEvents>,
               public CAttributeHolder<CSpace, com::DispatchImpl<IZelSpace>>,
               public com::SupportErrorInfo<IZelSpace>,
               public CProductParts<CSpace>,
               public CRelationshipOwner<CSpace>,
               public CModelClass<CSpace> {
 public:
  using Impl_ = CSpaceImpl;
  static constexpr const char* kClassName = "CSpace";
  using Interfaces = com::InterfaceMap<IZelSpace, IConnectionPointContainer, ISupportErrorInfo>;
  using CModelClass<CSpace>::Guard;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  QUADREL_PROPERTIES(QUADREL_SPACE_ROOT)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  using CRootImpl::get_Owner;
  using CProductImpl::get_Placement;
  using CProductImpl::get_NetPlacement;
  using CSpaceImpl::get_BuildingPart;

  // Stored values read as stored; the computed ones below.
  QUADREL_GET_Text(Reference, Text) QUADREL_GET_Text(CodeUseType, Text)
  QUADREL_GET_R8(TotalPerimeter, R8) QUADREL_GET_R8(TotalArea, R8) QUADREL_GET_R8(Height, R8)
  QUADREL_GET_Text(OccupancyDensity, Text)
#define QUADREL_SPACE_PUT(Name, Tag, Type, Kind, Mark, Event) QUADREL_PUT_##Type(Name, Type, Kind, Mark, Event)
  QUADREL_SPACE_VALUES(QUADREL_SPACE_PUT)
#undef QUADREL_SPACE_PUT
  HRESULT get_TotalVolume(VARIANT* pVal) override;
  HRESULT get_GrossHeight(VARIANT* pVal) override;
  HRESULT get_ClearHeight(VARIANT* pVal) override;
  HRESULT get_GrossArea(VARIANT* pVal) override;
  HRESULT get_GrossVolume(VARIANT* pVal) override;

  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_BuildingStorey(IZelBuildingStorey** pVal) override;
  HRESULT get_ElementRelationships(IZelSpatialElementElementRelationshipCollection** pVal) override {
    return handOutRelationships(pVal);
  }

  // Representation and placement, gross and net.
  QUADREL_PRODUCT_MEMBERS(CSpace)
  QUADREL_PRODUCT_DELETE_MEMBER(CSpace)
  HRESULT get_NetGeometricRepresentation(IUnknown** pVal) override;
  HRESULT IsNetGeometricRepresentation(BSTR Name, VARIANT* pVal) override;
  HRESULT NewNetGeometricRepresentation(BSTR Name, IUnknown** pVal) override;
  HRESULT DeleteNetGeometricRepresentation(VARIANT* pVal) override;
  HRESULT get_NetPlacement(IZelPlacement** pVal) override;
  HRESULT NewNetPlacement(IZelPlacement** pVal) override;

  // Occupancy numbers, regions, criteria, status.
  HRESULT NewOccupancyNumber(BSTR Name, IZelOccupancyNumber** pVal) override;
  HRESULT DeleteOccupancyNumber(IZelOccupancyNumber* OccupancyNumber, VARIANT* IsDeleted) override;
  HRESULT get_OccupancyNumbers(IZelOccupancyNumberCollection** pVal) override { return occupancy_.HandOut(pVal); }
  HRESULT MoveOccupancyNumber(IZelOccupancyNumber* OccupancyNumber, IZelSpace* ToSpace, VARIANT* IsMoved) override;
  HRESULT get_Regions(IZelRegionCollection** pVal) override { return regions_.HandOut(pVal); }
  HRESULT NewRegion(BSTR Name, IZelRegion* OrgRegion, IZelRegion** pVal) override;
  HRESULT DeleteRegion(IZelRegion* Region, VARIANT* IsDeleted) override;
  HRESULT get_DomesticwaterDesignCriteria(IZelDomesticwaterDesignCriteria** pVal) override;
  HRESULT get_LightDesignCriteria(IZelLightDesignCriteria** pVal) override;
  HRESULT IsDefined(BSTR SpacePart, VARIANT* pVal) override;
  HRESULT IsManaged(VARIANT* pVal) override;
  HRESULT get_AdministrationEntity(IZelAdministrationEntity** pVal) override;
  HRESULT IsBuildingPart(VARIANT* pVal) override;
  HRESULT get_BuildingPart(IZelBuildingPart** pVal) override;

  // Element relationships and calculations.
  HRESULT DeleteConstructionElements(VARIANT* IsDeleted) override;
  HRESULT DeleteExternalConstructionElements(VARIANT* IsDeleted) override;
  HRESULT CalcArea(CALC_PART calcPart, VARIANT* pVal) override;
  HRESULT GetNearestElement(IZelFurniture* pFurniture, VARIANT vType, VARIANT vDistance, IUnknown** pVal) override;

  // The seven silent adds (each refuses a null element with its own line,
  // E_FAIL) and the adds that then fire OnNewElement; a window or door
  // first goes into its host (a wall or roof of this space with that
  // GlobalId) when host is not empty. Each takes over one reference of
  // the element.
  HRESULT addThermalBridgeSilent(CRootImpl* element) { return addSilent(element, "addThermalBridgeSilent"); }
  HRESULT addWallSilent(CRootImpl* element) { return addSilent(element, "addWallSilent"); }
  HRESULT addWindowSilent(CRootImpl* element) { return addSilent(element, "addWindowSilent"); }
  HRESULT addDoorSilent(CRootImpl* element) { return addSilent(element, "addDoorSilent"); }
  HRESULT addRoofSilent(CRootImpl* element) { return addSilent(element, "addRoofSilent"); }
  HRESULT addSlabFloorSilent(CRootImpl* element) { return addSilent(element, "addSlabFloorSilent"); }
  HRESULT addCoveringSilent(CRootImpl* element) { return addSilent(element, "addCoveringSilent"); }
  HRESULT addThermalBridge(CRootImpl* element) { return addWithEvent(element, "addThermalBridgeSilent", {}); }
  HRESULT addSlabFloor(CRootImpl* element) { return addWithEvent(element, "addSlabFloorSilent", {}); }
  HRESULT addWall(CRootImpl* element) { return addWithEvent(element, "addWallSilent", {}); }
  HRESULT addRoof(CRootImpl* element) { return addWithEvent(element, "addRoofSilent", {}); }
  HRESULT addCovering(CRootImpl* element) { return addWithEvent(element, "addCoveringSilent", {}); }
  HRESULT addWindow(CRootImpl* element, std::string_view host) {
    return addWithEvent(element, "addWindowSilent", host);
  }
  HRESULT addDoor(CRootImpl* element, std::string_view host) { return addWithEvent(element, "addDoorSilent", host); }

  // Takes the element with that GlobalId out of this space (with a wall's
  // or roof's openings, or out of its host for an opening), fires
  // OnDeleteElement; false when this space holds none.
  bool removeElement(const std::string& globalId);
  bool deleteRoofs();
  bool deleteSlabFloors();
  // Gives back every occupancy number; no event, no mark.
  bool deleteOccupancyNumbers();

  // One of the quantities NGF, BGF, BRI, NRI by code; 0.0 with "CSpace::
  // calcParam - param not supported." for another code or a failure.
  double calcParam(int param);
  // A new space for building with this space's values and copies of its
  // attributes, placements, representations, occupancy numbers and
  // criteria (one reference for the caller), or null.
  static CSpace* clone(CSpace& source, CRootImpl* building);

  IUnknown* unknown() override { return static_cast<IZelSpace*>(this); }
  const char* productKind() const override { return "Space"; }
  // The building becomes the owner of the space, of its configuration part
  // and of its design criteria.
  void set_Parent(CRootImpl* building);
  void fireValueEvent(int dispid);
  void markModified(int n) override { MarkBuildingModified(get_Owner(), n); }
  // The project of the space's building (null without).
  CRootImpl* getProject() const;

  COccupancyNumberCollection* occupancyNumbers() const { return occupancy_.get(); }
  CRegionCollection* regions() const { return regions_.get(); }
  CDomesticwaterDesignCriteria* domesticwaterCriteria() const { return water_.get(); }
  CLightDesignCriteria* lightCriteria() const { return light_.get(); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  HRESULT addSilent(CRootImpl* element, std::string_view method);
  HRESULT addWithEvent(CRootImpl* element, std::string_view silentMethod, std::string_view host);
  void placeInHost(CRootImpl* opening, std::string_view host);
  // The bulk deletion: passes over the relationships until none of the
  // kinds (a bit set over the element kinds) passing the filter is left.
  void deletePass(unsigned kinds, bool onlyOneSided);
  zel::CXmlHandler* readElementReference(const zel::StartElementEvent& event, int kind);
  double grossArea();
  double grossVolume();
  double clearHeight();
  HRESULT nearestElement(IZelFurniture* furniture, const VARIANT& vType, const VARIANT& vDistance, IUnknown** pVal);

  Owned<COccupancyNumberCollection> occupancy_;
  Owned<CDomesticwaterDesignCriteria> water_;
  Owned<CLightDesignCriteria> light_;
  Owned<CRegionCollection> regions_;
};

// ------------------------------------------------------------ collection
// The ordered, non-owning list of a building's or storey's spaces.
class CSpaceCollection : public com::ComObjectRoot,
                         public com::ComCoClass<CSpaceCollection, ZelSpaceCollection::clsid>,
                         public CCollection<CSpaceCollection, IZelSpaceCollection, CSpace, IZelSpace, CSpaceImpl> {
 public:
  static constexpr const char* kClassName = "CSpaceCollection";
  static constexpr CollectionPolicy kPolicy = kQuietCollection;
  using Interfaces = com::InterfaceMap<IZelSpaceCollection>;

  HRESULT GetWithExternalId(BSTR GlobalId, IZelSpace** pVal) override {
    return Guard("GetWithExternalId", [&] { return ItemWithExternalId(*this, GlobalId, pVal); });
  }
  HRESULT get_Building(IZelBuilding** pVal) override;
  CRootImpl* building() const { return building_.get(); }
  void set_Building(CRootImpl* building) { building_.set(building); }

 private:
  CLink<CRootImpl> building_;
};

// ------------------------------------------------------------ building
// What the space asks of its building: the element list (no references)
// and the space list.
// The element the building's reader made under that id (its element
// index), or null.
CRootImpl* FindReadElement(CRootImpl* building, std::string_view globalId);
// Takes the element with that GlobalId out of the building's list.
void DropBuildingElement(CRootImpl* building, std::string_view globalId);
// The building's space with that GlobalId, or null.
CSpace* GetSpaceById(CRootImpl* building, std::string_view globalId);
// The building's list of spaces (null for none or another object).
CSpaceCollection* BuildingSpacesOf(CRootImpl* building);

// The administration entity of the project that manages space, or null.
// Which entity manages which space the administration data answers
// (s_managesSpace; null: none manages any).
class CAdministrationEntity;
inline bool (*s_managesSpace)(CRootImpl* entity, CRootImpl* space) = nullptr;
CAdministrationEntity* AdministrationEntityForSpace(CRootImpl* project, CRootImpl* space);

}  // namespace quadrel
