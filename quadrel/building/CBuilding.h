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

class CBuildingImpl : public CProductImpl {
 public:
  int get_IsModified() const { return isModified_; }
  void set_IsModified(int value) { isModified_ = value; }
  bool get_IsVirtual() const { return isVirtual_; }
  void set_IsVirtual(bool value) { isVirtual_ = value; }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // COPYOF, then the product's values (GRAPHICREPRESENTATION, LABEL,
  // REPORTTEXT, the root values).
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
  CCollectionImpl<CRootImpl*>& storeys() { return storeys_; }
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

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // PARAMETER, the values, ADDITIONALATTRIBUTE, BUILDINGCFG, GEOGRAPHICALLOCATION, SITE,
  // PLACEMENT, GEOMETRICREPRESENTATION.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  template <class T>
  zel::CXmlHandler* readPart(Owned<T>& part, const zel::StartElementEvent& event);
  Owned<CParameterCollection> configParameters_;
  Owned<CGeographicalLocation> location_;
  Owned<CSite> site_;
  Owned<CBuildingCfg> buildingCfg_;
  CLink<CRootImpl> project_;
  CMarkSuspension marks_;
  CSpaceCollection* spaces_ = nullptr;
  CCollectionImpl<CRootImpl*> storeys_;
  CReadIndex readIndex_;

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
};
QUADREL_COLLECTION(CBuildingCollection, ZelBuildingCollection, IZelBuildingCollection, CBuilding, IZelBuilding,
                   kQuietNullCheckedCollection);

}  // namespace quadrel
