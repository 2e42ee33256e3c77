// The project: the root of the data model and the only object clients
// create by class id. It owns the project team and thirteen lists (buildings,
// documents, phases, channel folders, datasource infos, administration
// entities, real estates, analyser sheet infos, three parameter lists,
// administration groups and metering-point folders), creates and deletes
// their items, keeps the modification flag, reads and writes the project
// file and answers the lookups by id.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "AdminChildren.h"
#include "CBuilding.h"
#include "CParameter.h"
#include "CProjectPhase.h"
#include "CProjectTeam.h"
#include "CRealEstate.h"
#include "Record.h"

namespace zel {
class CXmlTreeBuilder;
}

namespace quadrel {

// Flags of OpenEx.
inline constexpr int OPEN_PARAM_IGNOREINVENTORY = 1;
inline constexpr int OPEN_PARAM_IGNOREELEMENTS = 2;
inline constexpr int OPEN_PARAM_STOREYONLY = 4;

namespace detail {
// Test seam: the project writer fails after this many child elements
// (-1: never).
HM_COM_HIDDEN inline int g_failProjectWriteAfter = -1;
}  // namespace detail

#define QUADREL_PROJECT_VALUES(QUADREL_PROPERTY) QUADREL_PROPERTY(Reference, "REFERENCE", Text, Plain, 0, 0)
#define QUADREL_PROJECT_ROOT(QUADREL_PROPERTY)                          \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                     \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 0, 1)                 \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 0, 2)   \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Marked, 1, 0)

class CProjectImpl : public CRecordImpl<CProjectImpl> {
  QUADREL_VALUES(QUADREL_PROJECT_VALUES)
 public:
  bool get_IsModified() const { return isModified_; }
  int get_OpenParam() const { return openParam_; }
  // The flags of the open under way (set by the open; readers of parts ask).
  void set_OpenParam(int flags) { openParam_ = flags; }
  const std::string& get_OpenStoreyId() const { return openStoreyId_; }

 protected:
  bool isModified_ = false;
  int openParam_ = 0;
  std::string openStoreyId_;
};

class CProject;
class CEnergySourceImpl;
class CWaterTerminalImpl;

// One row of the project's traversal: a kind of object and how to walk the
// objects of that kind in the project's order. The lookups walk the rows in
// table order and stop at the first match; later classes add rows.
enum class TraversalPart { Structure, Datasource, Channelinfo, ChannelFolder };
using TraversalVisit = std::function<bool(CRootImpl& object, TraversalPart part)>;
struct TraversalRow {
  const char* what;
  TraversalPart part;
  // Calls visit for each object in order until it answers true; true then.
  bool (*walk)(CProject& project, const TraversalVisit& visit);
};
const std::vector<TraversalRow>& ProjectTraversal();

class CProject : public com::ComObjectRoot,
                 public com::ComCoClass<CProject, ZelProject::clsid>,
                 public CProjectImpl,
                 public CProxy__IZelProjectEvents,
                 public com::ConnectionPointContainerImpl<CProject, CProxy__IZelProjectEvents>,
                 public com::DispatchImpl<IZelProject>,
                 public com::SupportErrorInfo<IZelProject>,
                 public CModelClass<CProject> {
 public:
  using Impl = CProjectImpl;
  static constexpr const char* kClassName = "CProject";
  using Interfaces = com::InterfaceMap<IZelProject, IConnectionPointContainer, ISupportErrorInfo>;

  HRESULT FinalConstruct();
  void FinalRelease();

  // ---- identity
  QUADREL_PROPERTIES(QUADREL_PROJECT_VALUES)
  QUADREL_PROPERTIES(QUADREL_PROJECT_ROOT)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  HRESULT get_Version(BSTR* pVal) override;
  HRESULT put_Version(BSTR newVal) override;
  void fireValueEvent(int dispid);
  void markModified(int n) override;

  // ---- children
  HRESULT get_Buildings(IZelBuildingCollection** pVal) override;
  HRESULT get_Documents(IZelDocumentCollection** pVal) override;
  HRESULT get_ProjectPhases(IZelProjectPhaseCollection** pVal) override;
  HRESULT get_ProjectTeam(IZelProjectTeam** pVal) override { return team_.HandOut(pVal); }
  HRESULT get_Datasourceinfos(IZelDatasourceinfoCollection** pVal) override { return datasourceinfos_.HandOut(pVal); }
  HRESULT get_AdministrationEntitys(IZelAdministrationEntityCollection** pVal) override {
    return entities_.HandOut(pVal);
  }
  HRESULT get_RealEstates(IZelRealEstateCollection** pVal) override { return realEstates_.HandOut(pVal); }
  HRESULT get_AdministrationGroups(IZelAdministrationGroupCollection** pVal) override {
    return groups_.HandOut(pVal);
  }
  HRESULT get_ChannelFolders(IZelChannelFolderCollection** pVal) override { return channelFolders_.HandOut(pVal); }
  HRESULT get_MeteringPointFolders(IZelMeteringPointFolderCollection** pVal) override {
    return mpFolders_.HandOut(pVal);
  }
  HRESULT get_ConfigParameters(IZelParameterCollection** pVal) override { return configParameters_.HandOut(pVal); }
  HRESULT get_DefaultParameters(IZelParameterCollection** pVal) override {
    return defaultParameters_.HandOut(pVal);
  }
  HRESULT get_AdditionalAttributeConfigs(IZelParameterCollection** pVal) override {
    return attributeConfigs_.HandOut(pVal);
  }

  HRESULT NewBuilding(BSTR Name, IZelBuilding** pVal) override;
  HRESULT DeleteBuilding(IZelBuilding* Building, VARIANT* IsDeleted) override;
  HRESULT NewTeamMember(BSTR Name, IZelActor** pVal) override;
  HRESULT DeleteTeamMember(IZelActor* Actor, VARIANT* IsDeleted) override;
  HRESULT NewDocument(BSTR Name, IZelDocument** pVal) override;
  HRESULT DeleteDocument(IZelDocument* Document, VARIANT* IsDeleted) override;
  HRESULT NewProjectPhase(BSTR Name, IZelProjectPhase** pVal) override;
  HRESULT DeleteProjectPhase(IZelProjectPhase* ProjectPhase, VARIANT* IsDeleted) override;
  HRESULT NewDatasourceinfo(BSTR Name, IZelBuilding* Building, IZelDatasourceinfo** pVal) override;
  HRESULT NewVirtualDatasourceinfo(BSTR Name, IZelDatasourceinfo** pVal) override;
  HRESULT NewMeteringPointDatasourceinfo(BSTR Name, BSTR MeteringPointID, IZelDatasourceinfo** pVal) override;
  HRESULT DeleteDatasourceinfo(IZelDatasourceinfo* Datasourceinfo, VARIANT* IsDeleted) override;
  HRESULT NewAdministrationEntity(BSTR Name, IZelAdministrationEntity** pVal) override;
  HRESULT DeleteAdministrationEntity(IZelAdministrationEntity* AdministrationEntity, VARIANT* IsDeleted) override;
  HRESULT NewRealEstate(BSTR Name, IZelRealEstate** pVal) override;
  HRESULT DeleteRealEstate(IZelRealEstate* RealEstate, VARIANT* IsDeleted) override;
  // Building files (CBuildingExchange.cpp).
  HRESULT ExportBuilding(IZelBuilding* Building, BSTR FileName, VARIANT* IsExported) override;
  HRESULT ImportBuilding(BSTR FileName, VARIANT vNew, VARIANT* IsImported) override;
  HRESULT ImportBuildingEx(BSTR FileName, VARIANT vNew, VARIANT vForceReplace, VARIANT vParam1, VARIANT vParam2,
                           VARIANT* IsImported) override;
  HRESULT MergeBuilding(BSTR FileName, BSTR BuildingId, VARIANT vVar1, VARIANT vVar2, VARIANT vVar3,
                        VARIANT* IsMerged) override;
  HRESULT NewVirtualBuilding(BSTR Name, BSTR GlobalId, IZelBuilding** pVal) override;
  // The id on the second line of a building file ("" with a log line when
  // the file is no regular file or the line holds none).
  static std::string getToplevelId(const std::string& path);
  HRESULT NewAdministrationGroup(BSTR Name, IZelAdministrationGroup** pVal) override;
  HRESULT DeleteAdministrationGroup(IZelAdministrationGroup* AdministrationGroup, VARIANT* IsDeleted) override;
  HRESULT NewChannelFolder(BSTR Name, IZelChannelFolder** pVal) override;
  HRESULT DeleteChannelFolder(IZelChannelFolder* ChannelFolder, VARIANT* IsDeleted) override;
  HRESULT NewMeteringPointFolder(BSTR Name, IZelMeteringPointFolder** pVal) override;
  HRESULT DeleteMeteringPointFolder(IZelMeteringPointFolder* MPFolder, VARIANT* IsDeleted) override;
  HRESULT NewConfigParameter(BSTR Name, IZelParameter** pVal) override;
  HRESULT DeleteConfigParameter(IZelParameter* Parameter, VARIANT* IsDeleted) override;
  HRESULT NewDefaultParameter(BSTR Name, IZelParameter** pVal) override;
  HRESULT DeleteDefaultParameter(IZelParameter* Parameter, VARIANT* IsDeleted) override;
  HRESULT NewAdditionalAttributeConfig(BSTR Object, BSTR Name, IZelParameter** pVal) override;
  HRESULT DeleteAdditionalAttributeConfig(IZelParameter* Parameter, VARIANT* IsDeleted) override;

  // Analyser sheet infos: operations of the model, not of the interface.
  HRESULT get_Analysersheetinfos(IZelAnalysersheetinfoCollection** pVal) { return analysers_.HandOut(pVal); }
  HRESULT NewAnalysersheetinfo(BSTR Name, IZelAnalysersheetinfo** pVal);
  HRESULT DeleteAnalysersheetinfo(IZelAnalysersheetinfo* Item, VARIANT* IsDeleted);

  // ---- modification flag
  HRESULT get_IsModified(VARIANT* pVal) override;
  HRESULT put_IsModified(VARIANT newVal) override;
  using CProjectImpl::get_IsModified;

  // ---- lookups
  HRESULT GetWithGlobalId(BSTR GlobalId, VARIANT vParam, IUnknown** pVal) override;
  HRESULT GetWithExternalId(BSTR ExternalId, VARIANT vParam, IUnknown** pVal) override;
  HRESULT FindSimulation(BSTR GlobalId, IDispatch** pVal) override;
  HRESULT SyncAdditionalAttributeConfigs(BSTR Object, VARIANT* IsOk) override;
  // Brings list (of owner, an object of that kind) in line with the
  // additional-attribute configurations of kind.
  bool syncParameterCollection(IDispatch* owner, CParameterCollection* list, std::string_view kind);
  // True when the project or an object of the building structure has that
  // ExternalId.
  bool existWithExternalId(const std::string& id);
  // The energy source or water terminal with that GlobalId among the sites
  // of all buildings, in building order; null when none has it.
  CEnergySourceImpl* getEnergySource(std::string_view globalId) const;
  CWaterTerminalImpl* getWaterTerminal(std::string_view globalId) const;
  // The first object of the traversal that matches.
  CRootImpl* find(const TraversalVisit& matches);

  // ---- operations for the model's other classes (ids compared exactly;
  // adds take no reference, removals give none back). Sub-folders, child
  // real estates and groups join the searches with their classes.
  CChannelFolder* getChannelFolder(std::string_view id);
  bool addChannelFolder(CChannelFolder* folder);
  bool removeChannelFolder(std::string_view id);
  // Takes the entity out of every channel of every datasource info and out
  // of the group that holds it; false when a channel refuses.
  bool removeAdministrationEntityEverywhere(std::string_view id);
  bool removeChannelinfoFromFolders(std::string_view id);
  // A deleted storey or space leaves every entity that lists it (the
  // entity's RemoveBuildingStorey or RemoveSpace: its event and mark);
  // false at the first entity that refuses.
  bool removeStoreyFromAdministrationEntities(IZelBuildingStorey* storey);
  bool removeSpaceFromAdministrationEntities(IZelSpace* space);
  CRealEstate* getRealEstate(std::string_view id);
  // The real estate (top level or below) whose own list links the building.
  CRealEstate* getRealEstateForBuilding(std::string_view buildingId);
  // A deleted building leaves the real estate that links it.
  void unlinkFromRealEstates(std::string_view buildingId);
  bool addRealEstate(CRealEstate* estate);
  bool removeRealEstate(std::string_view id);
  // Any group of the tree (top-level groups, each before the groups below
  // it), and the group that holds an entity.
  CAdministrationGroup* getAdministrationGroup(std::string_view id);
  CAdministrationGroup* getGroupOfEntity(std::string_view entityId);
  CAdministrationEntityCollection* entities() const { return entities_.get(); }
  bool addAdministrationGroup(CAdministrationGroup* group);
  bool removeAdministrationGroup(std::string_view id);
  CMeteringPointFolder* getMeteringPointFolder(std::string_view id);
  bool addMeteringPointFolder(CMeteringPointFolder* folder);
  bool removeMeteringPointFolder(std::string_view id);

  // ---- file
  HRESULT Open(BSTR FileName, VARIANT* IsOpened) override;
  HRESULT OpenEx(BSTR FileName, VARIANT vParam1, VARIANT vParam2, VARIANT* IsOpened) override;
  HRESULT get_OpenParam(VARIANT* pVal) override;
  HRESULT OpenFromString(BSTR DataString, VARIANT* IsOpened) override;
  HRESULT Save(BSTR FileName, VARIANT* IsSaved) override;
  HRESULT SaveEx(BSTR FileName, VARIANT vParam1, VARIANT vParam2, VARIANT* IsSaved) override;
  HRESULT SaveToString(BSTR* pDataString) override;
  HRESULT GetFileVersion(BSTR FileName, BSTR* FileVersion) override;
  HRESULT IsCompatible(BSTR FileName, VARIANT* IsCompatible) override;

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // Steps run after every successful read (the connection of used
  // simulations, filled by the system classes).
  using AfterRead = void (*)(CProject& project);
  static void AddAfterReadStep(AfterRead step);

  // ---- the lists, for the model's own classes
  CBuildingCollection* buildings() const { return buildings_.get(); }
  CDatasourceinfoCollection* datasourceinfos() const { return datasourceinfos_.get(); }
  CChannelFolderCollection* channelFolders() const { return channelFolders_.get(); }
  CRealEstateCollection* realEstates() const { return realEstates_.get(); }
  CParameterCollection* additionalAttributeConfigs() const { return attributeConfigs_.get(); }
  CProjectTeam* team() const { return team_.get(); }
  const std::string& version() const { return version_; }

 private:
  HRESULT importBuilding(const char* method, BSTR FileName, const VARIANT& vNew, const VARIANT* vForce,
                         VARIANT* IsImported);
  void replaceBuilding(const char* method, CBuilding* old, CBuilding* building);
  template <class ChildCom, class Itf, class List>
  HRESULT newChild(List* list, BSTR name, Itf** pVal, ChildCom** made);
  enum class Mark { None, True, One };
  template <class ChildCom, class Itf, class List, class Steps, class Event>
  HRESULT deleteChild(List* list, Itf* item, VARIANT* pVal, bool mustBeListed, Mark mark, Steps&& steps,
                      Event&& fire);
  HRESULT newParameter(CParameterCollection* list, BSTR name, IZelParameter** pVal, const char* object);
  HRESULT deleteParameter(const char* method, CParameterCollection* list, IZelParameter* item, VARIANT* pVal);
  void setModified(Mark mark);
  bool deleteDatasourceinfos(const std::string& buildingId);
  bool readSource(const char* method, std::string_view source,
                  const std::function<bool(zel::CXmlTreeBuilder&)>& reader);
  HRESULT openPlain(const char* method, std::string_view source, VARIANT* IsOpened,
                    const std::function<bool(zel::CXmlTreeBuilder&)>& reader);
  HRESULT lookup(const char* method, BSTR id, VARIANT vParam, IUnknown** pVal, bool external);

  Owned<CProjectTeam> team_;
  Owned<CBuildingCollection> buildings_;
  Owned<CDocumentCollection> documents_;
  Owned<CProjectPhaseCollection> phases_;
  Owned<CChannelFolderCollection> channelFolders_;
  Owned<CDatasourceinfoCollection> datasourceinfos_;
  Owned<CAdministrationEntityCollection> entities_;
  Owned<CRealEstateCollection> realEstates_;
  Owned<CAnalysersheetinfoCollection> analysers_;
  Owned<CParameterCollection> configParameters_;
  Owned<CParameterCollection> defaultParameters_;
  Owned<CAdministrationGroupCollection> groups_;
  Owned<CParameterCollection> attributeConfigs_;
  Owned<CMeteringPointFolderCollection> mpFolders_;
  std::string version_ = "2.1";
  CMarkSuspension marks_;
};

}  // namespace quadrel
