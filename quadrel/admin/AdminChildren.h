// The administration and metering objects of a project in their first
// form: documents, datasource infos with their channel infos,
// administration entities and groups, channel folders with their
// templates, analyser sheet infos and metering-point folders, each with its
// list class.
#pragma once

#include "CBase.h"
#include "CCounter.h"
#include "CMetering.h"
#include "CProductImpl.h"
#include "CChildObject.h"
#include "CIdent.h"
#include "CModelObject.h"
#include "Children.h"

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

class CZelDocumentImpl : public CRecordImpl<CZelDocumentImpl> {
  QUADREL_VALUES(QUADREL_DOCUMENT_VALUES)
};

// A project document. It makes its type when it is made and holds one
// reference on it; a DOCUMENTTYPE element read replaces the type (the old
// one given back once); the document gives back the type when it ends.
class CZelDocument : public CChildObject<CZelDocument, ZelDocument, IZelDocument, CZelDocumentImpl, false> {
 public:
  static constexpr const char* kClassName = "CZelDocument";
  HRESULT FinalConstruct() {
    type_.Create();  // without a type the document is made all the same
    return S_OK;
  }
  void FinalRelease() { type_.reset(); }
  // E_POINTER when the document has no type.
  HRESULT get_DocumentType(IZelDocumentType** pVal) override {
    if (pVal != nullptr) *pVal = nullptr;
    return type_ ? type_.HandOut(pVal) : E_POINTER;
  }
  CZelDocumentType* documentType() const { return type_.get(); }
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (getString(event) == "DOCUMENTTYPE") return ReadOwnedPart(type_, event);
    return CZelDocumentImpl::startElement(event);
  }
  bool writeChildren(std::ostream& out, int depth) { return !type_ || type_->streamElement(out, "DOCUMENTTYPE", depth); }

 private:
  Owned<CZelDocumentType> type_;
};
QUADREL_COLLECTION(CDocumentCollection, ZelDocumentCollection, IZelDocumentCollection, CZelDocument, IZelDocument,
                   kQuietCollection);

// ------------------------------------------------------------ channel infos
class CChannelinfo : public CChildObject<CChannelinfo, ZelChannelinfo, IZelChannelinfo, CRootImpl, true> {
  using Base = CChildObject<CChannelinfo, ZelChannelinfo, IZelChannelinfo, CRootImpl, true>;

 public:
  static constexpr const char* kClassName = "CChannelinfo";

  HRESULT FinalConstruct();
  void FinalRelease();

  // Counters: the list (E_FAIL when there is none), a new counter dated
  // vDateTime (now when not given), deletion, and the one added last.
  HRESULT get_Counters(IZelCounterCollection** pVal) override;
  HRESULT NewCounter(VARIANT vDateTime, IZelCounter** newVal) override;
  HRESULT DeleteCounter(IZelCounter* Counter, VARIANT* IsDeleted) override;
  HRESULT get_CurrentCounter(IZelCounter** pVal) override;
  CCounterCollection* counters() const { return counters_.get(); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool writeChildren(std::ostream& out, int depth);

 private:
  Owned<CCounterCollection> counters_;
};
QUADREL_COLLECTION(CChannelinfoCollection, ZelChannelinfoCollection, IZelChannelinfoCollection, CChannelinfo,
                   IZelChannelinfo, kQuietNullCheckedCollection);

// ------------------------------------------------------------ datasource infos
#define QUADREL_DATASOURCEINFO_VALUES(QUADREL_PROPERTY)                        \
  QUADREL_PROPERTY(DatasourceId, "DATASOURCEID", Text, Hidden, 0, 0)           \
  QUADREL_PROPERTY(MeasurementModule, "MEASUREMENTMODULE", Text, Hidden, 0, 0) \
  QUADREL_PROPERTY(Icon, "ICON", I4, Hidden, 0, 0)                             \
  QUADREL_PROPERTY(ParentObjectID, "PARENTOBJECTID", Text, ReadOnly, 0, 0)

class CDatasourceinfoImpl : public CRecordImpl<CDatasourceinfoImpl> {
  QUADREL_VALUES(QUADREL_DATASOURCEINFO_VALUES)
};

class CDatasourceinfo
    : public CChildObject<CDatasourceinfo, ZelDatasourceinfo, IZelDatasourceinfo, CDatasourceinfoImpl, true> {
  using Base = CChildObject<CDatasourceinfo, ZelDatasourceinfo, IZelDatasourceinfo, CDatasourceinfoImpl, true>;

 public:
  static constexpr const char* kClassName = "CDatasourceinfo";

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_DATASOURCEINFO_VALUES)
  HRESULT get_Channelinfos(IZelChannelinfoCollection** pVal) override { return channels_.HandOut(pVal); }
  HRESULT NewChannelinfo(BSTR Name, IZelChannelinfo** pVal) override;
  HRESULT get_Building(IZelBuilding** pVal) override;

  // The building that owns the data (none: a virtual datasource info).
  CRootImpl* building() const { return building_.get(); }
  void set_Building(CRootImpl* building) { building_.set(building); }
  CCollectionImpl<CRootImpl*>* channelinfos() const { return channels_.get(); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // The start tag carries the owning building's GlobalId as REFERENCE.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
  bool writeChildren(std::ostream& out, int depth);

 private:
  Owned<CChannelinfoCollection> channels_;
  CLink<CRootImpl> building_;
};
QUADREL_COLLECTION(CDatasourceinfoCollection, ZelDatasourceinfoCollection, IZelDatasourceinfoCollection,
                   CDatasourceinfo, IZelDatasourceinfo, kQuietNullCheckedCollection);

// ------------------------------------------------------------ administration
class CAdministrationEntity : public CChildObject<CAdministrationEntity, ZelAdministrationEntity,
                                                  IZelAdministrationEntity, CRootImpl, true> {
 public:
  static constexpr const char* kClassName = "CAdministrationEntity";
};
QUADREL_COLLECTION(CAdministrationEntityCollection, ZelAdministrationEntityCollection,
                   IZelAdministrationEntityCollection, CAdministrationEntity, IZelAdministrationEntity,
                   kReportingCollection);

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
      public CModelClass<CAdministrationGroup> {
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

  CRootImpl* project() const { return project_.get(); }
  void set_Project(CRootImpl* project) { project_.set(project); }
  CAdministrationGroup* parentGroup() const;
  void setParentGroup(CAdministrationGroup* parent);
  CAdministrationGroupCollection* children() const { return children_.get(); }
  bool holdsEntity(std::string_view id) const;

  // Takes the entity out of this group or the first group below that holds
  // it (event, mark); true when one did.
  bool removeAdministrationEntity(std::string_view id);
  // The first group below this one (children before their own children,
  // depth first) that holds the entity, has the GlobalId, or has the
  // ExternalId; this group itself is not compared.
  CAdministrationGroup* getGroupOfEntity(std::string_view id) const;
  CAdministrationGroup* getDeepWithGlobalId(std::string_view id) const;
  CAdministrationGroup* getDeepWithExternalId(std::string_view id) const;
  // Takes a direct child out (its reference goes to the caller).
  bool removeAdministrationGroup(std::string_view id);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  template <class Match>
  CAdministrationGroup* findBelow(Match&& match) const;

  CLink<CRootImpl> project_;
  Owned<CAdministrationGroupCollection> children_;
  CLink<CRootImpl> parent_;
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
#define QUADREL_CHANNELFOLDER_VALUES(QUADREL_PROPERTY) QUADREL_PROPERTY(Icon, "ICON", I4, Hidden, 0, 0)

class CChannelFolderImpl : public CRecordImpl<CChannelFolderImpl> {
  QUADREL_VALUES(QUADREL_CHANNELFOLDER_VALUES)
};

class CChannelFolder
    : public CChildObject<CChannelFolder, ZelChannelFolder, IZelChannelFolder, CChannelFolderImpl, true> {
  using Base = CChildObject<CChannelFolder, ZelChannelFolder, IZelChannelFolder, CChannelFolderImpl, true>;

 public:
  static constexpr const char* kClassName = "CChannelFolder";

  HRESULT FinalConstruct();
  void FinalRelease();

  HRESULT get_Templates(IZelIdentCollection** pVal) override { return templates_.HandOut(pVal); }
  // A new ident whose GlobalId is the text; marks the project modified.
  HRESULT AddTemplate(BSTR bstrIdent, IZelIdent** pVal) override;
  // Removes the ident with the GlobalId of the one given; marks the project.
  HRESULT RemoveTemplate(IZelIdent* Ident, VARIANT* IsRemoved) override;

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool writeChildren(std::ostream& out, int depth);

 private:
  Owned<CIdentCollection> templates_;
};
QUADREL_COLLECTION(CChannelFolderCollection, ZelChannelFolderCollection, IZelChannelFolderCollection,
                   CChannelFolder, IZelChannelFolder, kQuietCollection);

// ------------------------------------------------------------ analyser sheet infos
class CAnalysersheetinfo
    : public CChildObject<CAnalysersheetinfo, Analysersheetinfo, IZelAnalysersheetinfo, CRootImpl, false> {
 public:
  static constexpr const char* kClassName = "CAnalysersheetinfo";
};
QUADREL_COLLECTION(CAnalysersheetinfoCollection, AnalysersheetinfoCollection, IZelAnalysersheetinfoCollection,
                   CAnalysersheetinfo, IZelAnalysersheetinfo, kReportingCollection);

}  // namespace quadrel
