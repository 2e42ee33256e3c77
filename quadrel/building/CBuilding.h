// The building in its first form: identity, copy link, the modification
// mark with its protocol, configuration parameters and additional
// attributes, and its element with those values.
//
// Modification mark (IsModified put): 10 suspends and 20 resumes the
// marking; any other value while not suspended is stored, fires
// OnModified(building, value) and, when above 0, marks the project
// modified. Objects of the building mark it through markModified(n).
#pragma once

#include "CChildObject.h"
#include "CConfiguration.h"
#include "CParameter.h"
#include "CProduct.h"
#include "CSite.h"
#include "CCosts.h"
#include "CBuildingStorey.h"

#include <string_view>
#include <vector>

namespace quadrel {

class CSpaceCollection;
// Elements, systems and models of the building (see the block at the end
// of CBuilding).
class CSpace;
class CBuildingSystemRelationshipCollection;
class CThermalModelCollection;
class CAcousticModelCollection;
struct ElementFactory;
struct ElementDelete;
struct SystemKind;
// The Overwrite argument of the imports: true only when given, convertible
// to VT_BOOL and true.
bool OverwriteOf(const VARIANT& overwrite);
// An envelope element that no space and no wall or roof holds: the
// building holds its one reference (a wall made without space, an element
// read that nothing names).
bool HeldByBuilding(CRootImpl* element);

// The building's values in the order it writes them (after COPYOF, before
// the product's values). TotalHeight fires OnTotalHeightChange on a change
// beyond the tolerance of doubles; ShortDescription fires
// OnDescriptionChange and marks 1; IsNewBuilding marks 2 on a change; the
// quantities (Fallback) have getters of their own that fall back to the
// storeys while the stored value is 0.
#define QUADREL_BUILDING_VALUES(QUADREL_PROPERTY)                                                        \
  QUADREL_PROPERTY(ShortDescription, "SHORTDESCRIPTION", Text, Notifying, 1, 2)                         \
  QUADREL_PROPERTY(CodeUseType, "CODEUSETYPE", Text, Plain, 0, 0)                                       \
  QUADREL_PROPERTY(TotalHeight, "TOTALHEIGHT", R8, Tolerance, 0, 19)                                    \
  QUADREL_PROPERTY(ElevationOfRefHeight, "ELEVATIONOFREFHEIGHT", R8, Plain, 0, 0)                       \
  QUADREL_PROPERTY(HeightBelowTerrain, "HEIGHTBELOWTERRAIN", R8, Fallback, 0, 0)                        \
  QUADREL_PROPERTY(PhysicalHeight, "PHYSICALHEIGHT", R8, Plain, 0, 0)                                   \
  QUADREL_PROPERTY(TotalArea, "TOTALAREA", R8, Fallback, 0, 0)                                          \
  QUADREL_PROPERTY(GrossArea, "GROSSAREA", R8, Fallback, 0, 0)                                          \
  QUADREL_PROPERTY(TotalVolume, "TOTALVOLUME", R8, Fallback, 0, 0)                                      \
  QUADREL_PROPERTY(GrossVolume, "GROSSVOLUME", R8, Fallback, 0, 0)                                      \
  QUADREL_PROPERTY(TotalExtent, "TOTALEXTENT", R8, Fallback, 0, 0)                                      \
  QUADREL_PROPERTY(SiteCoverage, "SITECOVERAGE", R8, Fallback, 0, 0)                                    \
  QUADREL_PROPERTY(YearOfConstruction, "YEAROFCONSTRUCTION", I4, Plain, 0, 0)                           \
  QUADREL_PROPERTY(IsNewBuilding, "ISNEWBUILDING", Bool, Marked, 2, 0)                                  \
  QUADREL_PROPERTY(BuildingTimeConstantCoefficient, "BUILDINGTIMECONSTANTCOEFFICIENT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(BuildingStructureCoefficientType, "BUILDINGSTRUCTURECOEFFICIENTTYPE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(BuildingStructureCoefficient, "BUILDINGSTRUCTURECOEFFICIENT", R8, Plain, 0, 0)       \
  QUADREL_PROPERTY(BuildingStructureCoefficientLimitedOperation, "BUILDINGSTRUCTURECOEFFICIENTLIMITEDOPERATION", R8, \
                   Plain, 0, 0)                                                                         \
  QUADREL_PROPERTY(UnitOfLivingAccommodation, "UNITOFLIVINGACCOMMODATION", I4, Plain, 0, 0)             \
  QUADREL_PROPERTY(GroundwaterType, "GROUNDWATERTYPE", Text, Plain, 0, 0)                               \
  QUADREL_PROPERTY(StoreyoutletType, "STOREYOUTLETTYPE", Text, Plain, 0, 0)                             \
  QUADREL_PROPERTY(GroundplanType, "GROUNDPLANTYPE", Text, Plain, 0, 0)                                 \
  QUADREL_PROPERTY(GroundwaterDepth, "GROUNDWATERDEPTH", R8, Plain, 0, 0)                               \
  QUADREL_PROPERTY(GroundwaterFlowSpeed, "GROUNDWATERFLOWSPEED", R8, Plain, 0, 0)                       \
  QUADREL_PROPERTY(ValidityDate, "VALIDITYDATE", R8, Plain, 0, 0)

class CBuildingImpl : public CProductImpl {
  QUADREL_VALUES(QUADREL_BUILDING_VALUES)
 public:
  // ValidityDate is an automation date number; its default -700000.0 lies
  // before the dates a date value can hold, so it is kept as the number.
  CBuildingImpl() { m_ValidityDate = -700000.0; }
  int get_IsModified() const { return isModified_; }
  void set_IsModified(int value) { isModified_ = value; }
  bool get_IsVirtual() const { return isVirtual_; }
  void set_IsVirtual(bool value) { isVirtual_ = value; }

  // The values; ELEVATIONOFTERRAIN (never written) is read as
  // ElevationOfRefHeight, the value the property of that name shows.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // COPYOF, the values, then the product's values (GRAPHICREPRESENTATION,
  // LABEL, REPORTTEXT, the root values).
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // Every envelope element of the building in creation or reading order;
  // the list holds no reference (the spaces an element bounds hold it).
  CCollectionImpl<CRootImpl*>& buildingElements() { return elements_; }

 private:
  CCollectionImpl<CRootImpl*> elements_;
  int isModified_ = 0;
  bool isVirtual_ = false;
};

#define QUADREL_BUILDING_ROOT(QUADREL_PROPERTY)                             \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                         \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 1, 1)                     \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 1, 2)       \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Notifying, 1, 17)        \
  QUADREL_PROPERTY(CopyOf, "COPYOF", Text, Plain, 0, 0)

class CBuilding : public com::ComObjectRoot,
                  public com::ComCoClass<CBuilding, ZelBuilding::clsid>,
                  public CBuildingImpl,
                  public CProxy__IZelBuildingEvents,
                  public com::ConnectionPointContainerImpl<CBuilding, CProxy__IZelBuildingEvents>,
                  public CAttributeHolder<CBuilding, com::DispatchImpl<IZelBuilding>>,
                  public com::SupportErrorInfo<IZelBuilding>,
                  public CProductParts<CBuilding>,
                  public CModelClass<CBuilding> {
 public:
  using Impl_ = CBuildingImpl;
  static constexpr const char* kClassName = "CBuilding";
  using Interfaces = com::InterfaceMap<IZelBuilding, IConnectionPointContainer, ISupportErrorInfo>;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_BUILDING_ROOT)
  QUADREL_PROPERTIES(QUADREL_BUILDING_VALUES)
  using CRootImpl::get_CopyOf;
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  using CBuildingImpl::get_IsModified;
  using CBuildingImpl::get_IsVirtual;
  using CModelClass<CBuilding>::Guard;
  QUADREL_PRODUCT_MEMBERS(CBuilding)
  QUADREL_PRODUCT_DELETE_MEMBER(CBuilding)

  HRESULT get_GeographicalLocation(IZelGeographicalLocation** pVal) override { return location_.HandOut(pVal); }
  HRESULT get_Site(IZelSite** pVal) override { return site_.HandOut(pVal); }
  HRESULT get_Costs(IZelCosts** pVal) override { return costs_.HandOut(pVal); }
  CCosts* costs() const { return costs_.get(); }
  // Copies: the real estate that links the building, variants and the
  // deep copy (CBuildingCopy.cpp).
  HRESULT get_RealEstate(IZelRealEstate** pVal) override;
  HRESULT get_HasRealEstate(VARIANT* pVal) override;
  HRESULT Clone(IZelBuilding** pVal) override;
  HRESULT Copy(IZelBuilding** pVal) override;
  HRESULT get_HasCopy(VARIANT* pVal) override;
  HRESULT get_CopyLevel(VARIANT* pVal) override;
  HRESULT CloneSpace(BSTR Name, IZelSpace* OrgSpace, IZelBuildingStorey* BuildingStorey, VARIANT vCloneInventory,
                     IZelSpace** pVal) override;
  // A new building with source's whole object tree copied, every object
  // with a new GlobalId and every link between them pointing into the
  // copy; one reference, null on failure. It is neither named nor listed.
  static CBuilding* clone(CBuilding& source);
  // The values of the product base and of the building, and the project
  // link; not the ids, CopyOf or IsVirtual; IsModified becomes 1.
  void copyFrom(const CBuilding& source);
  const char* productKind() const override { return "Building"; }
  IUnknown* unknown() override { return static_cast<IZelBuilding*>(this); }
  CGeographicalLocation* location() const { return location_.get(); }
  CSite* site() const { return site_.get(); }
  // The energy source or water terminal of the site with that GlobalId
  // (first match), or null.
  CEnergySourceImpl* getEnergySource(std::string_view globalId) const;
  CWaterTerminalImpl* getWaterTerminal(std::string_view globalId) const;

  HRESULT get_Project(IZelProject** pVal) override;
  HRESULT get_IsModified(VARIANT* pVal) override;
  HRESULT put_IsModified(VARIANT newVal) override;
  HRESULT get_IsVirtual(VARIANT* pVal) override;
  HRESULT get_ConfigParameters(IZelParameterCollection** pVal) override { return configParameters_.HandOut(pVal); }
  HRESULT get_BuildingCfg(IZelBuildingCfg** pVal) override { return buildingCfg_.HandOut(pVal); }
  CBuildingCfg* buildingCfg() const { return buildingCfg_.get(); }
  // The site's supply connections as a terminal file, and back (matched by
  // short description; Overwrite copies the file's values into existing
  // ones). Both answer VT_BOOL with their success.
  HRESULT ExportTerminals(BSTR FileName, VARIANT* IsExported) override;
  HRESULT ImportTerminals(BSTR FileName, VARIANT Overwrite, VARIANT* IsImported) override;

  void fireValueEvent(int dispid);
  void markModified(int n) override;

  CRootImpl* project() const { return project_.get(); }
  void set_Project(CRootImpl* project) { project_.set(project); }
  CParameterCollection* configParameters() const { return configParameters_.get(); }
  // Every space of the building; the list holds one reference on each.
  CSpaceCollection* spaces() const { return spaces_; }
  // The storeys in order; the list holds one reference on each.
  CBuildingStoreyCollection& storeys() { return *storeys_; }
  CBuildingPartCollection* buildingParts() const { return parts_.get(); }

  // ---- values with a fallback, storeys, spaces and building parts
  HRESULT get_TotalArea(VARIANT* pVal) override { return storeySum(&IZelBuildingStorey::get_TotalArea, m_TotalArea, pVal); }
  HRESULT get_GrossArea(VARIANT* pVal) override { return storeySum(&IZelBuildingStorey::get_GrossArea, m_GrossArea, pVal); }
  HRESULT get_TotalVolume(VARIANT* pVal) override {
    return storeySum(&IZelBuildingStorey::get_TotalVolume, m_TotalVolume, pVal);
  }
  HRESULT get_GrossVolume(VARIANT* pVal) override {
    return storeySum(&IZelBuildingStorey::get_GrossVolume, m_GrossVolume, pVal);
  }
  HRESULT get_SiteCoverage(VARIANT* pVal) override;
  HRESULT get_TotalExtent(VARIANT* pVal) override;
  HRESULT get_HeightBelowTerrain(VARIANT* pVal) override;
  HRESULT get_ElevationOfTerrain(VARIANT* pVal) override { return get_ElevationOfRefHeight(pVal); }
  HRESULT put_ElevationOfTerrain(VARIANT newVal) override { return put_ElevationOfRefHeight(newVal); }
  HRESULT get_BuildingStoreys(IZelBuildingStoreyCollection** pVal) override { return storeys_.HandOut(pVal); }
  HRESULT get_Spaces(IZelSpaceCollection** pVal) override;
  HRESULT get_BuildingParts(IZelBuildingPartCollection** pVal) override { return parts_.HandOut(pVal); }
  HRESULT NewBuildingPart(BSTR Name, IZelBuildingPart** pVal) override;
  HRESULT DeleteBuildingPart(IZelBuildingPart* BuildingPart, VARIANT* IsDeleted) override;
  HRESULT NewBuildingStorey(BSTR Name, VARIANT vLevel, IZelBuildingStorey** pVal) override;
  HRESULT NewOvergroundBuildingStorey(BSTR Name, IZelBuildingStorey** pVal) override;
  HRESULT NewUndergroundBuildingStorey(BSTR Name, IZelBuildingStorey** pVal) override;
  HRESULT DeleteBuildingStorey(IZelBuildingStorey* BuildingStorey, VARIANT* IsDeleted) override;
  HRESULT NewSpace(BSTR Name, IZelBuildingStorey* BuildingStorey, IZelSpace** pVal) override;
  HRESULT DeleteSpace(IZelSpace* Space, VARIANT* IsDeleted) override;
  // The space on the other side of a two-space element (not roofs).
  HRESULT FindNeighbourSpace(IUnknown* Element, IZelSpace* Space, IZelSpace** pVal) override;
  // The storeys with Level 0 or more, and below 0.
  int countOvergroundStoreys() const;
  int countUndergroundStoreys() const;
  // The building itself, or its storey or space with that GlobalId, or null.
  CRootImpl* getSpatialElement(std::string_view id);
  // Takes the space with that GlobalId out (no event, no mark); true when
  // it was on its storey and has been released.
  bool removeSpace(std::string_view id);
  // Takes the storey with that GlobalId out with all its spaces, re-levels
  // the others (no event, no mark).
  bool removeStorey(std::string_view id);
  // The open flags of the project's read under way (0 without a project):
  // the reader leaves out what the flags say.
  int openFlags() const;

  // The element index of a read: the elements the building's reader made,
  // by the id each was read with, for resolving the references to them
  // (a space's element references) in one lookup each. It serves reading
  // only; objects that end leave it.
  void indexReadElement(CRootImpl* element) { readIndex_.add(element); }
  CRootImpl* findReadElement(std::string_view id) const { return readIndex_.find(id); }
  void clearReadIndex() { readIndex_.clear(); }

  // After a read with OPEN_PARAM_STOREYONLY: the walls, windows and doors
  // that bound no space leave the element list and are released. Which
  // elements those are the element classes tell (null: none yet).
  static inline bool (*s_isOpeningWithoutSpace)(CRootImpl* element) = nullptr;
  static inline void (*s_releaseElement)(CRootImpl* element) = nullptr;
  void removeElementsWithoutSpace();

  // The envelope elements in the building's element: each under its
  // class's tag, then the element links; read back by tag (null for a tag
  // that is neither), leaving out what the open flags say.
  zel::CXmlHandler* readElementChild(const zel::StartElementEvent& event);
  bool writeElements(std::ostream& out, int depth);
  // The end of the building's element: the read's references are settled
  // and the element index is emptied.
  bool endElement() override;

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // PARAMETER, the values, ADDITIONALATTRIBUTE, BUILDINGCFG, GEOGRAPHICALLOCATION, SITE,
  // PLACEMENT, GEOMETRICREPRESENTATION.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  template <class T>
  zel::CXmlHandler* readPart(Owned<T>& part, const zel::StartElementEvent& event);
  HRESULT storeySum(HRESULT (IZelBuildingStorey::*get)(VARIANT*), const zel::CXmlDouble& stored,
                    VARIANT* pVal);
  // The common end of the storey factories: the new storey (whose one
  // reference it takes over) gets that name and level and is handed out,
  // listed, owned, given the project's attributes and announced; mark 3.
  HRESULT addNewStorey(CBuildingStorey* storey, BSTR Name, int level, IZelBuildingStorey** pVal);
  // The storey that a storey interface names (by GlobalId), or null.
  CBuildingStorey* ownStorey(IZelBuildingStorey* storey);
  // Moves every storey from level on one step (dir 1 up, -1 down): the
  // overground ones at and above level, or the underground ones at and
  // below it.
  void shiftLevels(int level, int dir);
  // After a storey of level left: the ones beyond it close the gap.
  void closeLevelGap(int level);
  Owned<CParameterCollection> configParameters_;
  Owned<CGeographicalLocation> location_;
  Owned<CSite> site_;
  Owned<CCosts> costs_;
  Owned<CBuildingCfg> buildingCfg_;
  CLink<CRootImpl> project_;
  CMarkSuspension marks_;
  CSpaceCollection* spaces_ = nullptr;
  CReadIndex readIndex_;
  std::vector<CRootImpl*> readElements_;  // made by the read under way, one reference each

  // ---------------------------------------------------------- elements, systems, models, queries, files
 public:
  // Envelope elements: one factory and one delete per kind and position,
  // each a row of one table over one implementation.
#define QUADREL_FACTORY_1(Method, Itf)                                                      \
  HRESULT Method(BSTR Name, BSTR ConfigType, IZelSpace* Space, Itf** pVal) override;
#define QUADREL_FACTORY_2(Method, Itf)                                                      \
  HRESULT Method(BSTR Name, BSTR ConfigType, IZelSpace* SpaceA, IZelSpace* SpaceB, Itf** pVal) override;
  QUADREL_FACTORY_1(NewExternalWall, IZelWall)
  QUADREL_FACTORY_2(NewAdjacentWall, IZelWall)
  QUADREL_FACTORY_1(NewInternalWall, IZelWall)
  QUADREL_FACTORY_1(NewRoof, IZelRoof)
  QUADREL_FACTORY_1(NewExternalSlabFloor, IZelSlabFloor)
  QUADREL_FACTORY_2(NewInternalSlabFloor, IZelSlabFloor)
  QUADREL_FACTORY_1(NewExternalThermalBridge, IZelThermalBridge)
  QUADREL_FACTORY_2(NewInternalThermalBridge, IZelThermalBridge)
  QUADREL_FACTORY_2(NewCovering, IZelCovering)
#undef QUADREL_FACTORY_1
#undef QUADREL_FACTORY_2
  HRESULT NewExternalWindow(BSTR Name, BSTR ConfigType, IZelSpace* Space, VARIANT BuildingElement,
                            IZelWindow** pVal) override;
  HRESULT NewInternalWindow(BSTR Name, BSTR ConfigType, IZelSpace* SpaceA, IZelSpace* SpaceB,
                            VARIANT BuildingElement, IZelWindow** pVal) override;
  HRESULT NewExternalDoor(BSTR Name, BSTR ConfigType, IZelSpace* Space, VARIANT BuildingElement,
                          IZelDoor** pVal) override;
  HRESULT NewInternalDoor(BSTR Name, BSTR ConfigType, IZelSpace* SpaceA, IZelSpace* SpaceB, VARIANT BuildingElement,
                          IZelDoor** pVal) override;
#define QUADREL_DELETE(Method, Itf) HRESULT Method(Itf* pElement, VARIANT* IsDeleted) override;
  QUADREL_DELETE(DeleteExternalWall, IZelWall)
  QUADREL_DELETE(DeleteAdjacentWall, IZelWall)
  QUADREL_DELETE(DeleteInternalWall, IZelWall)
  QUADREL_DELETE(DeleteRoof, IZelRoof)
  QUADREL_DELETE(DeleteExternalSlabFloor, IZelSlabFloor)
  QUADREL_DELETE(DeleteInternalSlabFloor, IZelSlabFloor)
  QUADREL_DELETE(DeleteExternalThermalBridge, IZelThermalBridge)
  QUADREL_DELETE(DeleteInternalThermalBridge, IZelThermalBridge)
  QUADREL_DELETE(DeleteCovering, IZelCovering)
  QUADREL_DELETE(DeleteExternalWindow, IZelWindow)
  QUADREL_DELETE(DeleteInternalWindow, IZelWindow)
  QUADREL_DELETE(DeleteExternalDoor, IZelDoor)
  QUADREL_DELETE(DeleteInternalDoor, IZelDoor)
#undef QUADREL_DELETE

  // The building's own space with the GlobalId of space, or null (a null
  // pointer logs "CBuilding::getSpace - no pointer submitted").
  CSpace* getSpace(IZelSpace* space);
  // Space, then OtherSpace of the first listed element with that GlobalId,
  // each when set (empty when no element has the id).
  std::vector<CRootImpl*> getSpacesOfElement(std::string_view id);

  // Systems: the four kinds are one table; models: thermal and acoustic.
  HRESULT get_SystemRelationships(IZelBuildingSystemRelationshipCollection** pVal) override;
  HRESULT NewSystemRelationship(IZelSystem* system) override;
  HRESULT NewHeatingSystem(BSTR Name, IZelHeatingSystem** pVal) override;
  HRESULT NewWaterSystem(BSTR Name, IZelWaterSystem** pVal) override;
  HRESULT NewElectricalSystem(BSTR Name, IZelElectricalSystem** pVal) override;
  HRESULT NewFurnitureCollection(BSTR Name, IZelFurnitureCollection** pVal) override;
  HRESULT DeleteHeatingSystem(IZelHeatingSystem* p, VARIANT* IsDeleted) override;
  HRESULT DeleteWaterSystem(IZelWaterSystem* p, VARIANT* IsDeleted) override;
  HRESULT DeleteElectricalSystem(IZelElectricalSystem* p, VARIANT* IsDeleted) override;
  HRESULT DeleteFurnitureCollection(IZelFurnitureCollection* p, VARIANT* IsDeleted) override;
  HRESULT GetSystemAs(BSTR SystemType, BSTR SystemName, IUnknown** pVal) override;
  HRESULT get_ThermalModels(IZelThermalModelCollection** pVal) override;
  HRESULT NewThermalModel(BSTR Name, IZelThermalModel** pVal) override;
  HRESULT DeleteThermalModel(IZelThermalModel* p, VARIANT* IsDeleted) override;
  HRESULT get_AcousticModels(IZelAcousticModelCollection** pVal) override;
  HRESULT NewAcousticModel(BSTR Name, IZelAcousticModel** pVal) override;
  HRESULT DeleteAcousticModel(IZelAcousticModel* p, VARIANT* IsDeleted) override;
  CBuildingSystemRelationshipCollection* systemRelationships() const { return systemRelationships_; }
  CThermalModelCollection* thermalModels() const { return thermalModels_; }
  CAcousticModelCollection* acousticModels() const { return acousticModels_; }
  // The systems (in relationship order) and the thermal models in the
  // building's element, and reading them back (null for another tag).
  bool streamSystemsAndModels(std::ostream& out, int depth);
  zel::CXmlHandler* readSystemOrModel(const std::string& tag, const zel::StartElementEvent& event);
  // Takes the product out of the zones' product lists of every thermal
  // model (only its first entry when stopAfterFirst).
  void removeProductFromThermalZones(std::string_view productId, bool stopAfterFirst);
  // The product with that GlobalId of the first system of kind ("" counts
  // as "HeatingSystem") that has one, or null.
  CRootImpl* getSystemProduct(std::string_view productId, std::string_view kind);

  // Queries and the configuration parameters.
  HRESULT CalcWindowPart(VARIANT* pVal) override;
  HRESULT get_HasElement(BSTR ElementType, VARIANT* pVal) override;
  HRESULT NewConfigParameter(BSTR Name, IZelParameter** pVal) override;
  HRESULT DeleteConfigParameter(IZelParameter* pParameter, VARIANT* IsDeleted) override;
  HRESULT DeleteAllConfigParameter(VARIANT vFlag, VARIANT* IsDeleted) override;
  HRESULT IsManaged(VARIANT* pVal) override;
  HRESULT get_AdministrationEntity(IZelAdministrationEntity** pVal) override;
  HRESULT get_BuildingVariants(IZelBuildingCollection** pVal) override;
  HRESULT get_Datasourceinfos(IZelDatasourceinfoCollection** pVal) override;
  // The quantity numbered param (1 TotalArea, 2 GrossArea, 3 GrossVolume,
  // 4 TotalVolume); 0 and a warning for any other.
  double calcParam(int param);
  bool deleteConfigParameter(std::string_view id);
  // Whether an administration entity manages a building (null: none does).
  static inline bool (*s_managesBuilding)(CRootImpl* entity, CRootImpl* building) = nullptr;

  // Configuration and terminal files.
  HRESULT ExportBuildingCfg(BSTR FileName, VARIANT* IsExported) override;
  HRESULT ImportBuildingCfg(BSTR FileName, VARIANT Overwrite, VARIANT* IsImported) override;
  HRESULT ExportBuildingCfgEx(BSTR FileName, VARIANT Flags, VARIANT* IsExported) override;
  HRESULT ImportBuildingCfgEx(BSTR FileName, VARIANT Flags, VARIANT Overwrite, VARIANT* IsImported) override;

 private:
  HRESULT createServiceLists();
  void releaseServiceLists();
  void fireSystemEvent(int dispid, IDispatch* system);
  bool importCfg(const char* method, const std::string& path, bool overwrite, bool withFlags, unsigned flags);
  HRESULT newElement(const ElementFactory& row, BSTR Name, BSTR ConfigType, IZelSpace* spaceA, IZelSpace* spaceB,
                     const VARIANT* buildingElement, void** pVal);
  HRESULT deleteElement(const ElementDelete& row, IUnknown* element, VARIANT* IsDeleted);
  HRESULT newSystem(const SystemKind& kind, BSTR Name, void** pVal);
  HRESULT deleteSystem(const SystemKind& kind, const char* method, const char* what, IDispatch* system,
                       VARIANT* IsDeleted);
  CBuildingSystemRelationshipCollection* systemRelationships_ = nullptr;
  CThermalModelCollection* thermalModels_ = nullptr;
  CAcousticModelCollection* acousticModels_ = nullptr;
  Owned<CBuildingStoreyCollection> storeys_;
  Owned<CBuildingPartCollection> parts_;
};
// A project's buildings (or a list made for a question): quiet at its
// edges, E_POINTER for a null item given to Exists and IndexOf.
class CBuildingCollection : public com::ComObjectRoot,
                            public com::ComCoClass<CBuildingCollection, ZelBuildingCollection::clsid>,
                            public CCollection<CBuildingCollection, IZelBuildingCollection, CBuilding, IZelBuilding,
                                               CBuildingImpl> {
 public:
  static constexpr const char* kClassName = "CBuildingCollection";
  static constexpr CollectionPolicy kPolicy = kQuietNullCheckedCollection;
  using Interfaces = com::InterfaceMap<IZelBuildingCollection>;
  // The first building of that ExternalId (the first without one for an
  // empty text), or null; silent.
  HRESULT GetWithExternalId(BSTR GlobalId, IZelBuilding** pVal) override {
    return Guard("GetWithExternalId", [&] { return ItemWithExternalId(*this, GlobalId, pVal); });
  }
};

}  // namespace quadrel
