// The metering structure of a project: a tree of metering-point folders,
// each holding child folders and metering points; a metering point names an
// output data source and channel and holds three channel-group lists (for
// addition, subtraction and special functions); a channel group lists
// channels of the project's data sources with a validity period.
//
// The family builds on CBase (no external id, no attributes). Every object
// carries the log prefix "Class[0x%08X]::" with a serial number given at
// construction; most of its lines are that prefix, the method with "()",
// " - " and the reason. The owner of every object is the project; the
// place in the tree (parent folder, metering point of a group) is held
// apart. Each list holds one reference per member.
#pragma once

#include <string>
#include <string_view>

#include "CBase.h"
#include "CCollectionImpl.h"
#include "CLink.h"
#include "CChildObject.h"
#include "Children.h"
#include "Record.h"
#include "corelet/CXmlBool.h"
#include "corelet/CXmlDateTime.h"
#include "quadrel.h"

namespace quadrel {

class CMeteringPoint;
class CMeteringPointFolder;

// Valid from 1970-01-01 00:00:00 to 2038-12-31 23:59:59 by default.
inline constexpr double kValidFromDefault = 25569.0;
inline constexpr double kValidUntilDefault = 50770.99998842592;

// The family's common part: the log prefix, the project link, marking.
class CMeteringBase : public CBase {
 public:
  explicit CMeteringBase(const char* className);

  const std::string& prefix() const { return prefix_; }
  // "<prefix><method>() - <reason>" at level.
  void logLine(int level, std::string_view method, std::string_view reason) const;

  void setParent(CRootImpl* project) override {
    project_.set(project);
    CBase::setParent(project);
  }
  CRootImpl* getParent() const override { return project_.get(); }
  // Sets the project's IsModified to VT_I4 1 (nothing without a project).
  void markProject() const;

  // Writes start tag, the fields (inner) and end tag; false at the first
  // failure (no end tag then).
  template <class F>
  bool writeElement(std::ostream& out, const std::string& tag, int depth, F&& inner) {
    return WriteStartTag(out, tag, depth, getGlobalId().get()) && inner() && WriteEndTag(out, tag, depth);
  }

 private:
  std::string prefix_;
  CLink<CRootImpl> project_;
};

// The former name of IdOf, kept for the building files that still call it.
template <class I>
std::string GlobalIdText(I* p) {
  return IdOf(p);
}
// The COM identity of an object of the model (no new reference).
template <class Com>
IUnknown* UnknownOf(Com* p) {
  return p != nullptr ? com::detail::DefaultUnknown(p) : nullptr;
}

// The channel with that GlobalId among the direct channels of the project's
// data sources, in order; null without project or match.
CRootImpl* FindProjectChannel(CRootImpl* project, std::string_view id);

// ------------------------------------------------------------ channel groups
class CChannelGroup : public com::ComObjectRoot,
                      public com::ComCoClass<CChannelGroup, ZelChannelGroup::clsid>,
                      public CMeteringBase,
                      public CProxy__IZelChannelGroupEvents,
                      public com::ConnectionPointContainerImpl<CChannelGroup, CProxy__IZelChannelGroupEvents>,
                      public com::DispatchImpl<IZelChannelGroup>,
                      public CModelClass<CChannelGroup> {
 public:
  static constexpr const char* kClassName = "CChannelGroup";
  static constexpr bool kMeteringStyle = true;
  using Interfaces = com::InterfaceMap<IZelChannelGroup, IConnectionPointContainer>;

  CChannelGroup();
  void FinalRelease();

  HRESULT get_GlobalId(BSTR* pVal) override;
  HRESULT get_Name(BSTR* pVal) override;
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_Description(BSTR* pVal) override;
  HRESULT put_Description(BSTR newVal) override;
  HRESULT get_Icon(LONG* pVal) override;
  HRESULT put_Icon(LONG newVal) override;
  HRESULT get_Count(LONG* pVal) override;
  HRESULT GetByIndex(LONG Index, IZelChannelinfo** Result) override;
  HRESULT GetByGlobalID(BSTR GlobalId, IZelChannelinfo** Result) override;
  HRESULT AddChannelinfo(IZelChannelinfo* Channelinfo, VARIANT* Result) override;
  HRESULT RemoveChannelinfo(BSTR GlobalId, VARIANT* Result) override;
  HRESULT get_MeteringPoint(IZelMeteringPoint** pVal) override;
  HRESULT get_Function(CHANNELGROUP_FUNCTION* pVal) override;
  HRESULT put_Function(CHANNELGROUP_FUNCTION newVal) override;
  HRESULT AddChannelinfoByGlobalID(BSTR GlobalId, VARIANT* Result) override;
  HRESULT get_ValidFrom(DATE* pVal) override;
  HRESULT put_ValidFrom(DATE newVal) override;
  HRESULT get_ValidUntil(DATE* pVal) override;
  HRESULT put_ValidUntil(DATE newVal) override;
  HRESULT get_Universal(LONG* pVal) override;
  HRESULT put_Universal(LONG newVal) override;

  int getFunction() const { return function_.get(); }
  void setFunction(int function) { function_ = function; }
  CMeteringPoint* getMeteringPoint() const;
  void setMeteringPoint(CMeteringPoint* point);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  // The project the group reaches: its own owner (a group read from a
  // file) or its metering point's.
  CRootImpl* reachProject() const;
  bool addById(std::string_view id);
  void markThroughPoint() const;

  zel::CXmlBool universal_;
  zel::CXmlDateTime validFrom_;
  zel::CXmlDateTime validUntil_;
  zel::CXmlInteger function_;
  CCollectionImpl<CRootImpl*> channels_;
  CLink<CBase> meteringPoint_;
};

class CChannelGroupCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CChannelGroupCollection, ZelChannelGroupCollection::clsid>,
      public CMeteringBase,
      public CProxy__IZelChannelGroupCollectionEvents,
      public com::ConnectionPointContainerImpl<CChannelGroupCollection, CProxy__IZelChannelGroupCollectionEvents>,
      public com::DispatchImpl<IZelChannelGroupCollection>,
      public CModelClass<CChannelGroupCollection> {
 public:
  static constexpr const char* kClassName = "CChannelGroupCollection";
  static constexpr bool kMeteringStyle = true;
  using Interfaces = com::InterfaceMap<IZelChannelGroupCollection, IConnectionPointContainer>;

  CChannelGroupCollection();
  void FinalRelease();

  HRESULT get_Count(LONG* pVal) override;
  HRESULT GetByIndex(LONG Index, IZelChannelGroup** Result) override;
  HRESULT GetByGlobalID(BSTR GlobalId, IZelChannelGroup** Result) override;
  HRESULT NewChannelGroup(BSTR Name, IZelChannelGroup** Result) override;
  HRESULT DeleteChannelGroup(BSTR GlobalId, VARIANT* Result) override;
  HRESULT get_Function(CHANNELGROUP_FUNCTION* pVal) override;
  HRESULT get_MeteringPoint(IZelMeteringPoint** pVal) override;

  // Takes over one reference of group; gives it this list's function and
  // metering point.
  bool addChannelGroup(CChannelGroup* group);
  void setFunction(int function);
  void setMeteringPoint(CMeteringPoint* point);
  const CCollectionImpl<CChannelGroup*>& groups() const { return groups_; }

 private:
  int function_ = 0;
  CMeteringPoint* meteringPoint_ = nullptr;
  CCollectionImpl<CChannelGroup*> groups_;
};

// ------------------------------------------------------------ metering points
class CMeteringPoint : public com::ComObjectRoot,
                       public com::ComCoClass<CMeteringPoint, ZelMeteringPoint::clsid>,
                       public CMeteringBase,
                       public CProxy__IZelMeteringPointEvents,
                       public com::ConnectionPointContainerImpl<CMeteringPoint, CProxy__IZelMeteringPointEvents>,
                       public com::DispatchImpl<IZelMeteringPoint>,
                       public CModelClass<CMeteringPoint> {
 public:
  static constexpr const char* kClassName = "CMeteringPoint";
  static constexpr bool kMeteringStyle = true;
  using Interfaces = com::InterfaceMap<IZelMeteringPoint, IConnectionPointContainer>;

  CMeteringPoint();
  HRESULT FinalConstruct();
  void FinalRelease();

  HRESULT get_GlobalId(BSTR* pVal) override;
  HRESULT get_Name(BSTR* pVal) override;
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_Description(BSTR* pVal) override;
  HRESULT put_Description(BSTR newVal) override;
  HRESULT get_Icon(LONG* pVal) override;
  HRESULT put_Icon(LONG newVal) override;
  HRESULT get_ParentFolder(IUnknown** pVal) override;
  HRESULT get_Project(IZelProject** pVal) override;
  HRESULT SetParentFolder(IZelMeteringPointFolder* MPFolder, VARIANT* Result) override;
  HRESULT get_ChannelGroupsAddition(IZelChannelGroupCollection** pVal) override;
  HRESULT get_ChannelGroupsSubtraction(IZelChannelGroupCollection** pVal) override;
  HRESULT get_ChannelGroupsSpecial(IZelChannelGroupCollection** pVal) override;
  // Groups are made and deleted through the three lists: E_NOTIMPL.
  HRESULT NewChannelGroup(CHANNELGROUP_FUNCTION Function, BSTR Name, IZelChannelGroup** Result) override;
  HRESULT DeleteChannelGroup(CHANNELGROUP_FUNCTION Function, BSTR GlobalId, VARIANT* Result) override;
  HRESULT get_OutputDatasourceinfoID(BSTR* pVal) override;
  HRESULT put_OutputDatasourceinfoID(BSTR newVal) override;
  HRESULT get_OutputChannelinfoID(BSTR* pVal) override;
  HRESULT put_OutputChannelinfoID(BSTR newVal) override;
  HRESULT get_OutputDatasourceinfo(IZelDatasourceinfo** pVal) override;
  HRESULT get_OutputChannelinfo(IZelChannelinfo** pVal) override;

  CMeteringPointFolder* getParentFolder() const;
  void setParentFolder(CMeteringPointFolder* folder);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  HRESULT handOutGroups(Owned<CChannelGroupCollection>& list, const char* method, IZelChannelGroupCollection** pVal);

  Owned<CChannelGroupCollection> addition_;
  Owned<CChannelGroupCollection> special_;
  Owned<CChannelGroupCollection> subtraction_;
  CLink<CBase> parentFolder_;
  zel::CXmlString outputChannelinfoId_;
  zel::CXmlString outputDatasourceinfoId_;
};

class CMeteringPointCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CMeteringPointCollection, ZelMeteringPointCollection::clsid>,
      public CMeteringBase,
      public com::DispatchImpl<IZelMeteringPointCollection>,
      public CModelClass<CMeteringPointCollection> {
 public:
  static constexpr const char* kClassName = "CMeteringPointCollection";
  static constexpr bool kMeteringStyle = true;
  using Interfaces = com::InterfaceMap<IZelMeteringPointCollection>;

  CMeteringPointCollection();
  void FinalRelease();

  HRESULT get_Count(LONG* pVal) override;
  HRESULT Contains(IZelMeteringPoint* MeteringPoint, VARIANT* Result) override;
  HRESULT GetAt(LONG Index, IZelMeteringPoint** Result) override;

  CCollectionImpl<CMeteringPoint*>& points() { return points_; }
  // Takes the first point with that GlobalId out (its reference goes to
  // the caller); null when none.
  CMeteringPoint* removeByGlobalId(std::string_view id);

 private:
  CCollectionImpl<CMeteringPoint*> points_;
};

// ------------------------------------------------------------ metering-point folders
// The folder's record part: what the folder list and the project see.
class CMeteringPointFolderImpl : public CMeteringBase {
 public:
  CMeteringPointFolderImpl() : CMeteringBase("CMeteringPointFolder") {}
  const zel::CXmlString& get_GlobalId() const { return getGlobalId(); }
  const zel::CXmlString& get_Name() const { return getName(); }
};

class CMeteringPointFolderCollection;

class CMeteringPointFolder
    : public com::ComObjectRoot,
      public com::ComCoClass<CMeteringPointFolder, ZelMeteringPointFolder::clsid>,
      public CMeteringPointFolderImpl,
      public CProxy__IZelMeteringPointFolderEvents,
      public com::ConnectionPointContainerImpl<CMeteringPointFolder, CProxy__IZelMeteringPointFolderEvents>,
      public com::DispatchImpl<IZelMeteringPointFolder>,
      public CModelClass<CMeteringPointFolder> {
 public:
  using Impl_ = CMeteringPointFolderImpl;
  static constexpr const char* kClassName = "CMeteringPointFolder";
  static constexpr bool kMeteringStyle = true;
  using Interfaces = com::InterfaceMap<IZelMeteringPointFolder, IConnectionPointContainer>;

  CMeteringPointFolder();
  ~CMeteringPointFolder() override;
  HRESULT FinalConstruct();
  void FinalRelease();

  HRESULT get_GlobalId(BSTR* pVal) override;
  HRESULT get_Name(BSTR* pVal) override;
  HRESULT put_Name(BSTR newVal) override;
  HRESULT get_Description(BSTR* pVal) override;
  HRESULT put_Description(BSTR newVal) override;
  HRESULT get_Icon(LONG* pVal) override;
  HRESULT put_Icon(LONG newVal) override;
  HRESULT get_Project(IZelProject** pVal) override;
  HRESULT get_MeteringPointFolders(IZelMeteringPointFolderCollection** pVal) override;
  HRESULT get_MeteringPoints(IZelMeteringPointCollection** pVal) override;
  // The parent folder, or the project for a top-level folder.
  HRESULT get_ParentFolder(IUnknown** pVal) override;
  HRESULT DeleteMeteringPoint(IZelMeteringPoint* MeteringPoint, VARIANT* Result) override;
  HRESULT DeleteMeteringPointFolder(IZelMeteringPointFolder* MeteringPointFolder, VARIANT* Result) override;
  HRESULT NewMeteringPoint(BSTR Name, IZelMeteringPoint** Result) override;
  HRESULT NewMeteringPointFolder(BSTR Name, IZelMeteringPointFolder** Result) override;
  // VT_I4 0 when moved, 1 when refused.
  HRESULT SetParentFolder(IZelMeteringPointFolder* ParentFolder, VARIANT* Result) override;
  using CMeteringPointFolderImpl::get_GlobalId;
  using CMeteringPointFolderImpl::get_Name;

  CMeteringPointFolder* getParentFolder() const;
  void setParentFolder(CMeteringPointFolder* folder);
  // 1 at the top of the tree, one more for each folder above.
  int level() const;
  CMeteringPointFolderCollection* children() const { return folders_.get(); }
  // The first descendant (depth first, each child before its own
  // descendants) with that GlobalId; this folder itself is not compared.
  CMeteringPointFolder* getChildFolder(std::string_view id) const;
  // Takes a point out of this folder (the reference goes to the caller).
  bool removeMeteringPoint(std::string_view id);
  CMeteringPointCollection* meteringPoints() const { return points_.get(); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  // Takes a direct child folder out (its reference goes to the caller).
  CMeteringPointFolder* removeChildFolder(std::string_view id);

  Owned<CMeteringPointFolderCollection> folders_;
  Owned<CMeteringPointCollection> points_;
  CLink<CBase> parentFolder_;
};

QUADREL_COLLECTION(CMeteringPointFolderCollection, ZelMeteringPointFolderCollection,
                   IZelMeteringPointFolderCollection, CMeteringPointFolder, IZelMeteringPointFolder,
                   kQuietCollection);

}  // namespace quadrel
