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
#include "CBuildingStorey.h"

namespace quadrel {

class CSpaceCollection;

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
  // The storeys with Level 0 or more, and below 0.
  int countOvergroundStoreys() const;
  int countUndergroundStoreys() const;
  // The building's own space with the GlobalId of space, or null ("CBuilding::
  // getSpace - no pointer submitted" for a null pointer).
  CSpace* getSpace(IZelSpace* space);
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

  // After a read with OPEN_PARAM_STOREYONLY: the walls, windows and doors
  // that bound no space leave the element list and are released. Which
  // elements those are the element classes tell (null: none yet).
  static inline bool (*s_isOpeningWithoutSpace)(CRootImpl* element) = nullptr;
  static inline void (*s_releaseElement)(CRootImpl* element) = nullptr;
  void removeElementsWithoutSpace();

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
  Owned<CBuildingCfg> buildingCfg_;
  CLink<CRootImpl> project_;
  CMarkSuspension marks_;
  CSpaceCollection* spaces_ = nullptr;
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
