// The administration and metering objects of a project in their first
// form: documents, datasource infos with their channel infos,
// administration entities and groups, channel folders with their
// templates, analyser sheet infos and metering-point folders, each with its
// list class.
#pragma once

#include "CBase.h"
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
 public:
  static constexpr const char* kClassName = "CChannelinfo";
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

class CAdministrationGroup : public CChildObject<CAdministrationGroup, ZelAdministrationGroup,
                                                 IZelAdministrationGroup, CRootImpl, true> {
 public:
  static constexpr const char* kClassName = "CAdministrationGroup";
};
QUADREL_COLLECTION(CAdministrationGroupCollection, ZelAdministrationGroupCollection,
                   IZelAdministrationGroupCollection, CAdministrationGroup, IZelAdministrationGroup,
                   kReportingCollection);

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

// ------------------------------------------------------------ metering-point folders
// Over CBase: no external id, no attributes; its lines write "()" after the
// method name.
class CMeteringPointFolderImpl : public CBase {
 public:
  const zel::CXmlString& get_GlobalId() const { return getGlobalId(); }
  const zel::CXmlString& get_Name() const { return getName(); }
};

class CMeteringPointFolder : public com::ComObjectRoot,
                             public com::ComCoClass<CMeteringPointFolder, ZelMeteringPointFolder::clsid>,
                             public CMeteringPointFolderImpl,
                             public com::DispatchImpl<IZelMeteringPointFolder>,
                             public CModelClass<CMeteringPointFolder> {
 public:
  using Impl_ = CMeteringPointFolderImpl;
  static constexpr const char* kClassName = "CMeteringPointFolder";
  static constexpr bool kMeteringStyle = true;
  using Interfaces = com::InterfaceMap<IZelMeteringPointFolder>;

  HRESULT get_GlobalId(BSTR* pVal) override;
  HRESULT get_Name(BSTR* pVal) override;
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_Description(BSTR* pVal) override;
  HRESULT put_Description(BSTR newVal) override;
  HRESULT get_Project(IZelProject** pVal) override;
  using CMeteringPointFolderImpl::get_GlobalId;
  using CMeteringPointFolderImpl::get_Name;

  void setParent(CRootImpl* project) override {
    project_.set(project);
    CBase::setParent(project);
  }
  CRootImpl* getParent() const override { return project_.get(); }
  // The parent folder (none for a top-level folder).
  void setParentFolder(CMeteringPointFolder* folder) { parentFolder_ = folder; }

  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  CLink<CRootImpl> project_;
  CMeteringPointFolder* parentFolder_ = nullptr;
};
QUADREL_COLLECTION(CMeteringPointFolderCollection, ZelMeteringPointFolderCollection,
                   IZelMeteringPointFolderCollection, CMeteringPointFolder, IZelMeteringPointFolder,
                   kQuietCollection);

}  // namespace quadrel
