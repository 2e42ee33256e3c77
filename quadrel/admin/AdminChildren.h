// The administration and metering objects of a project in their first
// form: documents, datasource infos with their channel infos,
// administration entities and groups, channel folders with their
// templates, analyser sheet infos and metering-point folders, each with its
// list class.
#pragma once

#include <functional>

#include "CAdministrationEntity.h"
#include "CBase.h"
#include "CCounter.h"
#include "CMetering.h"
#include "CProductImpl.h"
#include "CChildObject.h"
#include "CIdent.h"
#include "CModelObject.h"
#include "Children.h"
#include "NestedNode.h"

namespace quadrel {

// ------------------------------------------------------------ documents
#define QUADREL_DOCUMENT_TYPE_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(FileExtension, "FILEEXTENSION", Text, Plain, 0, 0)
#define QUADREL_DOCUMENT_TYPE_ROOT(QUADREL_PROPERTY)              \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                               \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)

// The type of a document: a name, a description and a file extension.
class CZelDocumentTypeImpl : public CRecordImpl<CZelDocumentTypeImpl> {
  QUADREL_VALUES(QUADREL_DOCUMENT_TYPE_VALUES)
};

class CZelDocumentType : public CModelObject<CZelDocumentType, CRecordElement<CZelDocumentTypeImpl>,
                                             ZelDocumentType, IZelDocumentType> {
 public:
  static constexpr const char* kClassName = "CZelDocumentType";
  QUADREL_PROPERTIES(QUADREL_DOCUMENT_TYPE_ROOT)
  QUADREL_PROPERTIES(QUADREL_DOCUMENT_TYPE_VALUES)
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
};

#define QUADREL_DOCUMENT_VALUES(QUADREL_PROPERTY)               \
  QUADREL_PROPERTY(Location, "LOCATION", Text, Plain, 0, 0)     \
  QUADREL_PROPERTY(CreationDate, "CREATIONDATE", Date, Plain, 0, 0)
#define QUADREL_DOCUMENT_ROOT(QUADREL_PROPERTY)              \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                          \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)          \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 0, 0)

class CZelDocumentImpl : public CRecordImpl<CZelDocumentImpl> {
  QUADREL_VALUES(QUADREL_DOCUMENT_VALUES)
};

// A project document. It makes its type when it is made and holds one
// reference on it; a DOCUMENTTYPE element read replaces the type (the old
// one given back once); the document gives back the type when it ends.
// Puts store without comparing; nothing fires, nothing is marked.
class CZelDocument : public com::ComObjectRoot,
                     public com::ComCoClass<CZelDocument, ZelDocument::clsid>,
                     public CZelDocumentImpl,
                     public com::DispatchImpl<IZelDocument>,
                     public CModelClass<CZelDocument> {
 public:
  using Impl_ = CZelDocumentImpl;
  static constexpr const char* kClassName = "CZelDocument";
  using Interfaces = com::InterfaceMap<IZelDocument>;

  HRESULT FinalConstruct() {
    type_.Create();  // without a type the document is made all the same
    return S_OK;
  }
  void FinalRelease() { type_.reset(); }

  QUADREL_PROPERTIES(QUADREL_DOCUMENT_ROOT)
  QUADREL_PROPERTIES(QUADREL_DOCUMENT_VALUES)
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  // E_POINTER without a project.
  HRESULT get_Project(IZelProject** pVal) override {
    if (HRESULT h = HandOutProject(project_.get(), pVal); FAILED(h)) return h;
    return project_.get() != nullptr ? S_OK : E_POINTER;
  }
  // E_POINTER when the document has no type.
  HRESULT get_DocumentType(IZelDocumentType** pVal) override {
    if (pVal != nullptr) *pVal = nullptr;
    return type_ ? type_.HandOut(pVal) : E_POINTER;
  }
  CZelDocumentType* documentType() const { return type_.get(); }
  CRootImpl* project() const { return project_.get(); }
  void set_Project(CRootImpl* project) { project_.set(project); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (getString(event) == "DOCUMENTTYPE"sv) return ReadOwnedPart(type_, event);
    return CZelDocumentImpl::startElement(event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteObjectElement(out, tag, depth, *this, [&] {
      return CZelDocumentImpl::streamElement(out, tag, depth) &&
             (!type_ || type_->streamElement(out, "DOCUMENTTYPE", depth + 1));
    });
  }

 private:
  Owned<CZelDocumentType> type_;
  CLink<CRootImpl> project_;
};
QUADREL_COLLECTION(CDocumentCollection, ZelDocumentCollection, IZelDocumentCollection, CZelDocument, IZelDocument,
                   kQuietCollection);

// ------------------------------------------------------------ channel infos
// A measurement channel of a datasource info: its values, the links to an
// administration entity and to one energy source or water terminal of a
// building's site (never both), its parent channel (SUBCHANNELOF, a channel
// of the same datasource info) and its counters.
#define QUADREL_CHANNELINFO_VALUES(QUADREL_PROPERTY)                       \
  QUADREL_PROPERTY(ChannelId, "CHANNELID", Text, Plain, 0, 0)              \
  QUADREL_PROPERTY(Subtype, "SUBTYPE", Text, Plain, 0, 0)                  \
  QUADREL_PROPERTY(SingleValue, "SINGLEVALUE", R8, Hidden, 0, 0)           \
  QUADREL_PROPERTY(Type, "TYPE", Text, Plain, 0, 0)                        \
  QUADREL_PROPERTY(Signaltype, "SIGNALTYPE", Text, Plain, 0, 0)            \
  QUADREL_PROPERTY(Location, "LOCATION", Text, Plain, 0, 0)                \
  QUADREL_PROPERTY(Icon, "ICON", I4, Notifying, 1, 9)                      \
  QUADREL_PROPERTY(SubChannelOf, "SUBCHANNELOF", Text, Hidden, 0, 0)
#define QUADREL_CHANNELINFO_ROOT(QUADREL_PROPERTY)                         \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                        \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 0, 1)                    \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 0, 2)      \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Marked, 1, 0)

class CChannelinfoImpl : public CRecordImpl<CChannelinfoImpl> {
  QUADREL_VALUES(QUADREL_CHANNELINFO_VALUES)
};

class CDatasourceinfo;
class CEnergySourceImpl;
class CWaterTerminalImpl;

class CChannelinfo : public com::ComObjectRoot,
                     public com::ComCoClass<CChannelinfo, ZelChannelinfo::clsid>,
                     public CChannelinfoImpl,
                     public CAttributeHolder<CChannelinfo, com::DispatchImpl<IZelChannelinfo>>,
                     public com::SupportErrorInfo<IZelChannelinfo>,
                     public CProxy__IZelChannelinfoEvents,
                     public com::ConnectionPointContainerImpl<CChannelinfo, CProxy__IZelChannelinfoEvents>,
                     public CModelClass<CChannelinfo> {
 public:
  using Impl_ = CChannelinfoImpl;
  static constexpr const char* kClassName = "CChannelinfo";
  using Interfaces = com::InterfaceMap<IZelChannelinfo, ISupportErrorInfo, IConnectionPointContainer>;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_CHANNELINFO_ROOT)
  QUADREL_PROPERTIES(QUADREL_CHANNELINFO_VALUES)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  void fireValueEvent(int dispid);
  void markModified(int) override;

  HRESULT get_Datasourceinfo(IZelDatasourceinfo** pVal) override;
  HRESULT get_AdministrationEntity(IZelAdministrationEntity** pVal) override;
  HRESULT get_HasAdministrationEntity(VARIANT* pVal) override;
  HRESULT AddAdministrationEntity(IZelAdministrationEntity* pVal, VARIANT* Successful) override;
  HRESULT RemoveAdministrationEntity(VARIANT* Successful) override;
  HRESULT get_EnergySource(IZelEnergySource** pVal) override;
  HRESULT get_HasEnergySource(VARIANT* pVal) override;
  HRESULT AddEnergySource(IZelEnergySource* pVal, VARIANT* Successful) override;
  HRESULT RemoveEnergySource(VARIANT* Successful) override;
  HRESULT get_WaterTerminal(IZelWaterTerminal** pVal) override;
  HRESULT get_HasWaterTerminal(VARIANT* pVal) override;
  HRESULT AddWaterTerminal(IZelWaterTerminal* pVal, VARIANT* Successful) override;
  HRESULT RemoveWaterTerminal(VARIANT* Successful) override;
  HRESULT CopyFrom(IZelChannelinfo* OrgChannelinfo, VARIANT* Successful) override;
  HRESULT get_SubChannelinfos(IZelChannelinfoCollection** pVal) override;
  HRESULT AddSubChannel(IZelChannelinfo* pVal, VARIANT* Successful) override;
  HRESULT RemoveSubChannel(IZelChannelinfo* pVal, VARIANT* Successful) override;
  HRESULT get_IsSubChannel(VARIANT* pVal) override;
  HRESULT get_ParentChannel(IZelChannelinfo** pVal) override;

  // Counters: the list (E_FAIL when there is none), a new counter dated
  // vDateTime (now when not given), deletion, and the one added last.
  HRESULT get_Counters(IZelCounterCollection** pVal) override;
  HRESULT NewCounter(VARIANT vDateTime, IZelCounter** newVal) override;
  HRESULT DeleteCounter(IZelCounter* Counter, VARIANT* IsDeleted) override;
  HRESULT get_CurrentCounter(IZelCounter** pVal) override;
  CCounterCollection* counters() const { return counters_.get(); }

  // The project: the datasource info's (a channel made on its own has the
  // one it is given, or none).
  CRootImpl* project() const;
  void set_Project(CRootImpl* project) { project_.set(project); }
  CDatasourceinfo* datasource() const;
  void set_Datasource(CDatasourceinfo* datasource);

  CRootImpl* administrationEntity() const { return entity_.get(); }
  CEnergySourceImpl* energySource() const;
  CWaterTerminalImpl* waterTerminal() const;
  // Clears the water-terminal or energy-source link when it names that
  // object (nothing marked); true when one was cleared.
  bool forgetSupply(CRootImpl* connection);
  // Clears the entity link when it names that entity; true when it did.
  bool forgetAdministrationEntity(CRootImpl* entity);
  // Moves the supply links from the old building's site to the new one's
  // (same GlobalId); a link without a counterpart is cleared.
  void reconnectBuilding(CRootImpl* oldBuilding, CRootImpl* newBuilding);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  // A channel of the same datasource info with that GlobalId, or null.
  CChannelinfo* sibling(std::string_view id) const;
  bool hasSupply() const { return supply_.get() != nullptr; }

  Owned<CCounterCollection> counters_;
  CLink<CRootImpl> project_;
  CLink<CRootImpl> datasource_;
  CLink<CRootImpl> entity_;
  CLink<CRootImpl> supply_;  // an energy source or a water terminal
};

class CChannelinfoCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CChannelinfoCollection, ZelChannelinfoCollection::clsid>,
      public CCollection<CChannelinfoCollection, IZelChannelinfoCollection, CChannelinfo, IZelChannelinfo,
                         CChannelinfoImpl> {
 public:
  static constexpr const char* kClassName = "CChannelinfoCollection";
  static constexpr CollectionPolicy kPolicy = kQuietNullCheckedCollection;
  using Interfaces = com::InterfaceMap<IZelChannelinfoCollection>;

  HRESULT GetWithChannelId(BSTR ChannelId, IZelChannelinfo** pVal) override;
  HRESULT get_Datasourceinfo(IZelDatasourceinfo** pVal) override;
  HRESULT FindWithType(BSTR Type, VARIANT* pVal) override;
  HRESULT GetWithType(BSTR Type, IZelChannelinfo** pVal) override;
  HRESULT GetWithExternalId(BSTR GlobalId, IZelChannelinfo** pVal) override;

  // The channel with that GlobalId, or at that position (null with a log
  // line when out of range).
  CChannelinfo* getByGlobalId(std::string_view id) const;
  CChannelinfo* getByIndex(long index) const;
  void set_Datasource(CRootImpl* datasource) { datasource_.set(datasource); }

 private:
  CLink<CRootImpl> datasource_;
};

// ------------------------------------------------------------ datasource infos
// A source of measured data with its channels; it belongs to a building of
// the project or to none (virtual).
#define QUADREL_DATASOURCEINFO_VALUES(QUADREL_PROPERTY)                            \
  QUADREL_PROPERTY(DatasourceId, "DATASOURCEID", Text, Plain, 0, 0)                \
  QUADREL_PROPERTY(MeasurementModule, "MEASUREMENTMODULE", Text, Hidden, 0, 0)     \
  QUADREL_PROPERTY(Icon, "ICON", I4, Plain, 0, 0)                                  \
  QUADREL_PROPERTY(ParentObjectID, "PARENTOBJECTID", Text, Notifying, 0, 0)
#define QUADREL_DATASOURCEINFO_ROOT(QUADREL_PROPERTY)                    \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                      \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 0, 1)                  \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 0, 2)    \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Plain, 0, 0)

class CDatasourceinfoImpl : public CRecordImpl<CDatasourceinfoImpl> {
  QUADREL_VALUES(QUADREL_DATASOURCEINFO_VALUES)
};

class CDatasourceinfo : public com::ComObjectRoot,
                        public com::ComCoClass<CDatasourceinfo, ZelDatasourceinfo::clsid>,
                        public CDatasourceinfoImpl,
                        public CAttributeHolder<CDatasourceinfo, com::DispatchImpl<IZelDatasourceinfo>>,
                        public com::SupportErrorInfo<IZelDatasourceinfo>,
                        public CProxy__IZelDatasourceinfoEvents,
                        public com::ConnectionPointContainerImpl<CDatasourceinfo, CProxy__IZelDatasourceinfoEvents>,
                        public CModelClass<CDatasourceinfo> {
 public:
  using Impl_ = CDatasourceinfoImpl;
  static constexpr const char* kClassName = "CDatasourceinfo";
  using Interfaces = com::InterfaceMap<IZelDatasourceinfo, ISupportErrorInfo, IConnectionPointContainer>;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_DATASOURCEINFO_ROOT)
  QUADREL_PROPERTIES(QUADREL_DATASOURCEINFO_VALUES)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  void fireValueEvent(int dispid);

  HRESULT get_MeasurementModule(BSTR* pVal) override;
  // A new text marks the building with 1 and tells the dependants.
  HRESULT put_MeasurementModule(BSTR newVal) override;
  HRESULT get_Project(IZelProject** pVal) override { return HandOutProject(project_.get(), pVal); }
  HRESULT get_Channelinfos(IZelChannelinfoCollection** pVal) override { return channels_.HandOut(pVal); }
  HRESULT NewChannelinfo(BSTR Name, IZelChannelinfo** pVal) override;
  HRESULT DeleteChannelinfo(IZelChannelinfo* Channelinfo, VARIANT* IsDeleted) override;
  // Null with S_OK for a virtual datasource info.
  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_IsVirtual(VARIANT* pVal) override;
  HRESULT CopyFrom(IZelDatasourceinfo* Org, VARIANT* Successful) override;
  HRESULT SetParentBuilding(IZelBuilding* ParentBuilding, VARIANT* IsSet) override;
  HRESULT DeleteAllAdditionalAttribute(VARIANT vFlag, VARIANT* IsDeleted) override;

  CRootImpl* project() const { return project_.get(); }
  void set_Project(CRootImpl* project) { project_.set(project); }
  // The building that owns the data (none: a virtual datasource info).
  CRootImpl* building() const { return building_.get(); }
  void set_Building(CRootImpl* building) { building_.set(building); }
  CChannelinfoCollection* channelinfos() const { return channels_.get(); }
  // Follows a building imported in the place of the old one; the channels
  // move their supply links.
  void reconnectBuilding(CRootImpl* oldBuilding, CRootImpl* newBuilding);
  // Takes the entity from every channel that names it; false at the first
  // channel that refuses.
  bool removeAdministrationEntity(std::string_view id);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // The start tag carries the owning building's GlobalId as REFERENCE.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  Owned<CChannelinfoCollection> channels_;
  CLink<CRootImpl> building_;
  CLink<CRootImpl> project_;
};

class CDatasourceinfoCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CDatasourceinfoCollection, ZelDatasourceinfoCollection::clsid>,
      public CCollection<CDatasourceinfoCollection, IZelDatasourceinfoCollection, CDatasourceinfo,
                         IZelDatasourceinfo, CDatasourceinfoImpl> {
 public:
  static constexpr const char* kClassName = "CDatasourceinfoCollection";
  static constexpr CollectionPolicy kPolicy = kQuietNullCheckedCollection;
  using Interfaces = com::InterfaceMap<IZelDatasourceinfoCollection>;

  HRESULT GetWithDatasourceId(BSTR DatasourceId, IZelDatasourceinfo** pVal) override;
  HRESULT GetChannelWithChannelId(BSTR ChannelId, IZelChannelinfo** pVal) override;
  CDatasourceinfo* getByGlobalId(std::string_view id) const;
  CDatasourceinfo* getByIndex(long index) const;
};

// Reads a text property of from and puts it into to; false when either
// call fails.
template <class Itf, class Self>
bool CopyTextProperty(Itf* from, HRESULT (Itf::*get)(BSTR*), Self* to, HRESULT (Self::*put)(BSTR)) {
  BSTR value = nullptr;
  if (FAILED((from->*get)(&value))) return false;
  const HRESULT h = (to->*put)(value);
  SysFreeString(value);
  return SUCCEEDED(h);
}

// Visits every channel of the project's datasource infos in order until
// visit answers false.
void ForEachProjectChannel(CRootImpl* project, const std::function<bool(CChannelinfo&)>& visit);
// A new channel list filled by fill, handed out with one reference for the
// caller (a snapshot: later changes do not reach it).
HRESULT HandOutChannelinfos(IZelChannelinfoCollection** pVal, const std::function<void(CChannelinfoCollection&)>& fill);
// A VT_R8 result.
HRESULT SetR8Result(VARIANT* pVal, double value);

// ------------------------------------------------------------ administration
// A group of administration entities in the project's tree of groups: an
// entity stands in at most one group; moves never make a group its own
// ancestor. Name, Description and ExternalId fire their event and then mark
// the project; Icon marks and then fires.
#define QUADREL_ADMINGROUP_VALUES(QUADREL_PROPERTY) QUADREL_PROPERTY(Icon, "ICON", I4, Hidden, 0, 0)
#define QUADREL_ADMINGROUP_ROOT(QUADREL_PROPERTY)                      \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                    \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Notifying, 1, 5)    \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 1, 1)                \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 1, 2)

class CAdministrationGroupImpl : public CRecordImpl<CAdministrationGroupImpl, CProductImpl> {
  QUADREL_VALUES(QUADREL_ADMINGROUP_VALUES)
};

class CAdministrationGroupCollection;

class CAdministrationGroup
    : public com::ComObjectRoot,
      public com::ComCoClass<CAdministrationGroup, ZelAdministrationGroup::clsid>,
      public CAdministrationGroupImpl,
      public CProxy__IZelAdministrationGroupEvents,
      public com::ConnectionPointContainerImpl<CAdministrationGroup, CProxy__IZelAdministrationGroupEvents>,
      public CAttributeHolder<CAdministrationGroup, com::DispatchImpl<IZelAdministrationGroup>>,
      public CModelClass<CAdministrationGroup>,
      public CNestedNode<CAdministrationGroup, CAdministrationGroupCollection> {
 public:
  using Impl = CAdministrationGroupImpl;
  using Impl_ = CAdministrationGroupImpl;
  static constexpr const char* kClassName = "CAdministrationGroup";
  using Interfaces = com::InterfaceMap<IZelAdministrationGroup, IConnectionPointContainer>;

  CAdministrationGroup();
  ~CAdministrationGroup() override;
  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_ADMINGROUP_ROOT)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  void fireValueEvent(int dispid);
  void markModified(int n) override;

  HRESULT get_Icon(VARIANT* pVal) override;
  HRESULT put_Icon(VARIANT newVal) override;
  HRESULT AddAdministrationEntity(IZelAdministrationEntity* pVal, VARIANT* Successful) override;
  HRESULT RemoveAdministrationEntity(IZelAdministrationEntity* pVal, VARIANT* Successful) override;
  HRESULT get_AdministrationEntitys(IZelAdministrationEntityCollection** pVal) override;
  HRESULT get_Project(IZelProject** pVal) override;
  HRESULT ManagesAdministrationEntity(IZelAdministrationEntity* pVal, VARIANT* IsManaged) override;
  HRESULT get_AdministrationGroups(IZelAdministrationGroupCollection** pVal) override;
  HRESULT NewAdministrationGroup(BSTR Name, IZelAdministrationGroup** newVal) override;
  HRESULT DeleteAdministrationGroup(IZelAdministrationGroup* AdministrationGroup, VARIANT* IsDeleted) override;
  HRESULT SetParentAdministrationGroup(IZelAdministrationGroup* ParentAdministrationGroup, VARIANT* IsSet) override;
  HRESULT get_ParentAdministrationGroup(IUnknown** pVal) override;
  // A snapshot of the channels of the group's entities, then of the groups
  // below; the sum of the entities' Calc over the subtree.
  HRESULT get_Channelinfos(IZelChannelinfoCollection** pVal) override;
  HRESULT Calc(LONG calcParam, VARIANT* newVal) override;
  double calcParam(int param) const;
  void collectChannelinfos(CChannelinfoCollection& list) const;

  CAdministrationEntityCollection* entities() const { return entities_.get(); }
  bool holdsEntity(std::string_view id) const;

  // Takes the entity out of this group or the first group below that holds
  // it (event, mark); true when one did.
  bool removeAdministrationEntity(std::string_view id);
  // The first group below this one (children before their own children,
  // depth first) that holds the entity; this group itself is not compared.
  CAdministrationGroup* getGroupOfEntity(std::string_view id) const;

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  Owned<CAdministrationEntityCollection> entities_;
};

class CAdministrationGroupCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CAdministrationGroupCollection, ZelAdministrationGroupCollection::clsid>,
      public CCollection<CAdministrationGroupCollection, IZelAdministrationGroupCollection, CAdministrationGroup,
                         IZelAdministrationGroup> {
 public:
  static constexpr const char* kClassName = "CAdministrationGroupCollection";
  static constexpr CollectionPolicy kPolicy = kReportingCollection;
  using Interfaces = com::InterfaceMap<IZelAdministrationGroupCollection>;

  HRESULT IsAdministrationEntityManaged(IZelAdministrationEntity* pVal, VARIANT* IsManaged) override;
  HRESULT GetWithExternalId(BSTR GlobalId, IZelAdministrationGroup** newVal) override;
  HRESULT GetDeepWithGlobalId(BSTR GlobalId, IZelAdministrationGroup** newVal) override;
  HRESULT GetDeepWithExternalId(BSTR ExternalId, IZelAdministrationGroup** newVal) override;

  // The group with that GlobalId among these groups and every group below
  // them; null when none.
  CAdministrationGroup* deepWithGlobalId(std::string_view id) const;
};

// ------------------------------------------------------------ channel folders
// A folder of the project's tree of channel folders: child folders, the
// channels it refers to (owned by their datasource infos; a channel may
// stand more than once), template idents and additional attributes of the
// kind "ZelChannelFolder". A move never makes a folder its own ancestor.
#define QUADREL_CHANNELFOLDER_VALUES(QUADREL_PROPERTY) QUADREL_PROPERTY(Icon, "ICON", I4, Hidden, 0, 0)
#define QUADREL_CHANNELFOLDER_ROOT(QUADREL_PROPERTY)                   \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                    \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 0, 1)                \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 0, 2)  \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Plain, 0, 0)

class CChannelFolderImpl : public CRecordImpl<CChannelFolderImpl> {
  QUADREL_VALUES(QUADREL_CHANNELFOLDER_VALUES)
};

class CChannelFolderCollection;

class CChannelFolder
    : public com::ComObjectRoot,
      public com::ComCoClass<CChannelFolder, ZelChannelFolder::clsid>,
      public com::SupportErrorInfo<IZelChannelFolder>,
      public CAttributeHolder<CChannelFolder, com::DispatchImpl<IZelChannelFolder>>,
      public CChannelFolderImpl,
      public CProxy__IZelChannelFolderEvents,
      public com::ConnectionPointContainerImpl<CChannelFolder, CProxy__IZelChannelFolderEvents>,
      public CModelClass<CChannelFolder>,
      public CNestedNode<CChannelFolder, CChannelFolderCollection> {
 public:
  using Impl_ = CChannelFolderImpl;
  static constexpr const char* kClassName = "CChannelFolder";
  using Interfaces = com::InterfaceMap<IZelChannelFolder, ISupportErrorInfo, IConnectionPointContainer>;

  CChannelFolder();
  ~CChannelFolder() override;
  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_CHANNELFOLDER_ROOT)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  void fireValueEvent(int dispid);

  HRESULT get_Icon(VARIANT* pVal) override;
  HRESULT put_Icon(VARIANT newVal) override;
  HRESULT get_ChannelFolders(IZelChannelFolderCollection** pVal) override;
  HRESULT NewChannelFolder(BSTR Name, IZelChannelFolder** newVal) override;
  HRESULT DeleteChannelFolder(IZelChannelFolder* ChannelFolder, VARIANT* IsDeleted) override;
  // Null with S_OK without a project.
  HRESULT get_Project(IZelProject** pVal) override { return HandOutProject(project(), pVal); }
  HRESULT get_Channelinfos(IZelChannelinfoCollection** pVal) override { return channels_.HandOut(pVal); }
  // The project's channel with the argument's GlobalId, appended (also when
  // it is there already); E_POINTER when the project has no such channel.
  HRESULT AddChannelinfo(IZelChannelinfo* ChannelinfoVal, VARIANT* IsAdded) override;
  HRESULT RemoveChannelinfo(IZelChannelinfo* Channelinfo, VARIANT* IsRemoved) override;
  HRESULT get_ParentFolder(IUnknown** pVal) override;
  HRESULT get_Templates(IZelIdentCollection** pVal) override { return templates_.HandOut(pVal); }
  // A new ident whose GlobalId is the text; marks the project modified.
  HRESULT AddTemplate(BSTR bstrIdent, IZelIdent** pVal) override;
  // Removes the ident with the GlobalId of the one given; marks the project.
  HRESULT RemoveTemplate(IZelIdent* Ident, VARIANT* IsRemoved) override;
  HRESULT SetParentFolder(IZelChannelFolder* ParentFolder, VARIANT* IsSet) override;

  CChannelinfoCollection* channelinfos() const { return channels_.get(); }

  // Takes every entry with that GlobalId out of this folder (an event and a
  // mark each), with deep also out of every folder below; false at the
  // first child that answers false.
  bool removeChannelinfo(std::string_view id, bool deep);
  // Brings the attributes of this folder and every folder below in line
  // with the project's configurations for "ZelChannelFolder".
  bool syncAdditionalAttributes();

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // Channel references escaped; a failing line ends the writer with false.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  void markProjectModified();

  Owned<CChannelinfoCollection> channels_;
  Owned<CIdentCollection> templates_;
};

class CChannelFolderCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CChannelFolderCollection, ZelChannelFolderCollection::clsid>,
      public CCollection<CChannelFolderCollection, IZelChannelFolderCollection, CChannelFolder, IZelChannelFolder,
                         CChannelFolderImpl> {
 public:
  static constexpr const char* kClassName = "CChannelFolderCollection";
  static constexpr CollectionPolicy kPolicy = kQuietCollection;
  using Interfaces = com::InterfaceMap<IZelChannelFolderCollection>;

  HRESULT GetDeepWithGlobalId(BSTR GlobalId, IZelChannelFolder** newVal) override;
  HRESULT GetDeepWithExternalId(BSTR ExternalId, IZelChannelFolder** newVal) override;

  // Each folder, then the folders below it, depth first; null when none.
  CChannelFolder* deepWithGlobalId(std::string_view id) const;
  CChannelFolder* deepWithExternalId(std::string_view id) const;
};

// ------------------------------------------------------------ analyser sheet infos
// A named entry a client keeps for an analyser sheet: Name and Description
// fire their event and then mark the project; Icon stores only.
#define QUADREL_ANALYSER_VALUES(QUADREL_PROPERTY) QUADREL_PROPERTY(Icon, "ICON", I4, Plain, 0, 0)
#define QUADREL_ANALYSER_ROOT(QUADREL_PROPERTY)                        \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                    \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 1, 1)                \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 1, 2)

class CAnalysersheetinfoImpl : public CRecordImpl<CAnalysersheetinfoImpl> {
  QUADREL_VALUES(QUADREL_ANALYSER_VALUES)
};

class CAnalysersheetinfo
    : public com::ComObjectRoot,
      public com::ComCoClass<CAnalysersheetinfo, Analysersheetinfo::clsid>,
      public CAnalysersheetinfoImpl,
      public com::DispatchImpl<IZelAnalysersheetinfo>,
      public com::SupportErrorInfo<IZelAnalysersheetinfo>,
      public CProxy__IZelAnalysersheetinfoEvents,
      public com::ConnectionPointContainerImpl<CAnalysersheetinfo, CProxy__IZelAnalysersheetinfoEvents>,
      public CModelClass<CAnalysersheetinfo> {
 public:
  using Impl_ = CAnalysersheetinfoImpl;
  static constexpr const char* kClassName = "CAnalysersheetinfo";
  using Interfaces = com::InterfaceMap<IZelAnalysersheetinfo, ISupportErrorInfo, IConnectionPointContainer>;

  QUADREL_PROPERTIES(QUADREL_ANALYSER_ROOT)
  QUADREL_PROPERTIES(QUADREL_ANALYSER_VALUES)
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  void fireValueEvent(int dispid) {
    if (dispid == 1) Fire_OnNameChange(this);
    if (dispid == 2) Fire_OnDescriptionChange(this);
  }
  void markModified(int) override { MarkProjectModified(ProjectInterface(project())); }

  // E_POINTER without a project.
  HRESULT get_Project(IZelProject** pVal) override {
    if (HRESULT h = HandOutProject(project_.get(), pVal); FAILED(h)) return h;
    return project_.get() != nullptr ? S_OK : E_POINTER;
  }
  CRootImpl* project() const { return project_.get(); }
  void set_Project(CRootImpl* project) { project_.set(project); }
  // An imported building changes nothing of a sheet entry.
  bool reconnectBuilding(CRootImpl*, CRootImpl*) { return true; }

  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteObjectElement(out, tag, depth, *this,
                              [&] { return CAnalysersheetinfoImpl::streamElement(out, tag, depth); });
  }

 private:
  CLink<CRootImpl> project_;
};
QUADREL_COLLECTION(CAnalysersheetinfoCollection, AnalysersheetinfoCollection, IZelAnalysersheetinfoCollection,
                   CAnalysersheetinfo, IZelAnalysersheetinfo, kReportingCollection);

}  // namespace quadrel
