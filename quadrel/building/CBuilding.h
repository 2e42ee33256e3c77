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

namespace quadrel {

class CSpaceCollection;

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
};
QUADREL_COLLECTION(CBuildingCollection, ZelBuildingCollection, IZelBuildingCollection, CBuilding, IZelBuilding,
                   kQuietNullCheckedCollection);

}  // namespace quadrel
