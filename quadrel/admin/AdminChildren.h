// The administration and metering objects of a project in their first
// form: documents, datasource infos with their channel infos,
// administration entities and groups, channel folders with their
// templates, analyser sheet infos and metering-point folders, each with its
// list class.
#pragma once

#include "CBase.h"
#include "CCounter.h"
#include "CMetering.h"
#include "CChildObject.h"
#include "CIdent.h"
#include "Children.h"

namespace quadrel {

// ------------------------------------------------------------ documents
class CZelDocument : public CChildObject<CZelDocument, ZelDocument, IZelDocument, CRootImpl, false> {
 public:
  static constexpr const char* kClassName = "CZelDocument";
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

}  // namespace quadrel
