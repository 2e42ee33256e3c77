/*
 * Implements the COM objects of the metering tree: folders hold sub-folders and metering points, a
 * point holds three lists of channel groups, and a group refers to channels that live in the
 * project's data sources. Each list entry stands for one counted reference; the internal remove
 * functions pass it to their caller, who releases it or moves it to another list. Edits run in the
 * order store, mark the project, fire the event. When a file is read, a new object is put in its
 * list and linked to its owners before its own content is parsed, because nesting checks and
 * channel lookups go through those links.
 */
#include "CMetering.h"

#include <atomic>
#include <cstdio>

#include "CProject.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {

namespace {

// Serial numbers of the family's objects (the number in the log prefix).
unsigned NextSerial() {
  // The counter is atomic so that objects made on different threads get different numbers. It is
  // incremented before use, so the first object gets 1.
  static std::atomic<unsigned> serial{0};
  return ++serial;
}

// Puts an object of the family to the caller with a new reference.
template <class I, class Com>
HRESULT HandOutOrNull(Com* p, I** pp) {
  // The out pointer is cleared before the object is tested, so a null object gives S_OK with a
  // null result. Callers have to look at the pointer, not only at the HRESULT.
  if (HRESULT h = NullOut(pp); FAILED(h)) return h;
  if (p == nullptr) return S_OK;
  return HandOut(p, pp);
}

// A text put of the family: store a different text, mark, fire.
template <class Self, class Fire>
HRESULT PutMarkedText(Self* self, const zel::CXmlString& current, BSTR newVal,
                      void (CBase::*set)(const zel::CXmlString&), Fire&& fire) {
  // Both sides are compared as UTF-8. An equal text returns before the mark and the event, so
  // putting the same name twice changes nothing. The event comes last, so a listener that reads
  // the object back finds the new text. The setter is passed as a member pointer so that name and
  // description share this body.
  std::string text = com::BstrToUtf8(newVal);
  if (current.get() == text) return S_OK;
  (self->*set)(zel::CXmlString(text));
  self->markProject();
  fire();
  return S_OK;
}

// The same order as for texts: compare, store, mark, fire. An unchanged number neither marks the
// project nor fires.
template <class Self, class Fire>
HRESULT PutMarkedIcon(Self* self, LONG newVal, Fire&& fire) {
  if (self->getIcon().get() == newVal) return S_OK;
  self->setIcon(zel::CXmlInteger(newVal));
  self->markProject();
  fire();
  return S_OK;
}

}  // namespace

// ------------------------------------------------------------ common part
CMeteringBase::CMeteringBase(const char* className) {
  // The text needs 14 characters and the terminator: "[0x", eight hex digits and "]::". Serial 1
  // of a channel group gives the prefix "CChannelGroup[0x00000001]::".
  char text[32];
  std::snprintf(text, sizeof text, "[0x%08X]::", NextSerial());
  prefix_ = std::string(className) + text;
}

// Joins prefix, method and reason, for example "CChannelGroup[0x00000001]::getByIndex() - Index
// out of bounds". The "()" is added here, so callers pass the bare method name.
void CMeteringBase::logLine(int level, std::string_view method, std::string_view reason) const {
  std::string line = prefix_;
  line.append(method).append("() - ").append(reason);
  SendLog(level, line);
}

// The project is reached through getParent(), so the parent has to be set before a change can be
// recorded. Without a project interface the change stays in the object and nothing is marked.
void CMeteringBase::markProject() const {
  IZelProject* project = ProjectInterface(getParent());
  if (project == nullptr) return;
  VARIANT mark;
  SetI4(&mark, 1);
  project->put_IsModified(mark);
}

// Walks the data sources in list order and returns the first channel with this ID, so an earlier
// source wins if two carry the same one. Null stands for a parent that is no CProject, a missing
// source list and an unknown ID alike. No reference is added; a caller that keeps the channel
// takes its own.
CRootImpl* FindProjectChannel(CRootImpl* project, std::string_view id) {
  auto* p = dynamic_cast<CProject*>(project);
  if (p == nullptr || p->datasourceinfos() == nullptr) return nullptr;
  for (CRootImpl* item : p->datasourceinfos()->items()) {
    auto* source = dynamic_cast<CDatasourceinfo*>(item);
    // A source without channels is passed over and the search goes on with the next one.
    if (source == nullptr || source->channelinfos() == nullptr) continue;
    if (CRootImpl* channel = source->channelinfos()->withGlobalId(id)) return channel;
  }
  return nullptr;
}

// ------------------------------------------------------------ channel groups
CChannelGroup::CChannelGroup()
    : CMeteringBase("CChannelGroup"),
      universal_(false),
      validFrom_(zel::CDateTime(kValidFromDefault)),
      validUntil_(zel::CDateTime(kValidUntilDefault)),
      function_(0) {}

// Gives back the references that addById took, one for each entry still in the list.
void CChannelGroup::FinalRelease() { ReleaseItems<CChannelinfo>(channels_); }

HRESULT CChannelGroup::get_GlobalId(BSTR* pVal) { return values::GetText(getGlobalId(), pVal); }
HRESULT CChannelGroup::get_Name(BSTR* pVal) { return values::GetText(getName(), pVal); }
HRESULT CChannelGroup::put_Name(BSTR newVal) {
  // The cast lets AssignIfChanged compare and store in the base's own text in one step; it relies
  // on getName() returning the stored object and not a copy. An unchanged text leaves here, before
  // the mark and the event.
  if (!AssignIfChanged(const_cast<zel::CXmlString&>(getName()), com::BstrToUtf8(newVal))) return S_OK;
  // The mark goes through the metering point because a group made by NewChannelGroup is given a
  // point but no parent of its own, and markProject() starts from the parent.
  markThroughPoint();
  Fire_OnNameChange(this);
  return S_OK;
}
HRESULT CChannelGroup::get_Description(BSTR* pVal) { return values::GetText(getDescription(), pVal); }
HRESULT CChannelGroup::put_Description(BSTR newVal) {
  if (!AssignIfChanged(const_cast<zel::CXmlString&>(getDescription()), com::BstrToUtf8(newVal))) return S_OK;
  markThroughPoint();
  Fire_OnDescriptionChange(this);
  return S_OK;
}
HRESULT CChannelGroup::get_Icon(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = getIcon().get();
  return S_OK;
}
HRESULT CChannelGroup::put_Icon(LONG newVal) {
  if (getIcon().get() == newVal) return S_OK;
  setIcon(zel::CXmlInteger(newVal));
  markThroughPoint();
  Fire_OnIconChange(this);
  return S_OK;
}
HRESULT CChannelGroup::get_Count(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = static_cast<LONG>(channels_.size());
  return S_OK;
}
HRESULT CChannelGroup::GetByIndex(LONG Index, IZelChannelinfo** Result) {
  if (HRESULT h = NullOut(Result); FAILED(h)) return h;
  // Indexes start at 0: with three channels 0 to 2 are valid, while -1 and 3 write two log lines
  // and return S_OK with a null result.
  if (Index < 0 || static_cast<std::size_t>(Index) >= channels_.size()) {
    logLine(kLevelError, "getByIndex", "Index out of bounds");
    logLine(kLevelError, "GetByIndex", "Fatal error");
    return S_OK;
  }
  return HandOutOrNull(dynamic_cast<CChannelinfo*>(channels_[static_cast<std::size_t>(Index)]), Result);
}
HRESULT CChannelGroup::GetByGlobalID(BSTR GlobalId, IZelChannelinfo** Result) {
  if (HRESULT h = NullOut(Result); FAILED(h)) return h;
  auto* channel = dynamic_cast<CChannelinfo*>(channels_.withGlobalId(com::BstrToUtf8(GlobalId)));
  if (channel == nullptr) {
    logLine(kLevelError, "GetByGlobalID", "Fatal error");
    return S_OK;
  }
  return HandOut(channel, Result);
}

// Adds the project's channel with this ID to the group; this is the common path of both Add
// methods and of the file reader. It returns false, with nothing changed, when the group has no
// point, no project can be reached or the ID is unknown.
bool CChannelGroup::addById(std::string_view id) {
  // The point is required even if the group has a parent of its own that would lead to the
  // project. A group taken out of its list by DeleteChannelGroup has lost its point and so accepts
  // no more channels.
  if (getMeteringPoint() == nullptr) return false;
  auto* channel = dynamic_cast<CChannelinfo*>(FindProjectChannel(reachProject(), id));
  if (channel == nullptr) return false;
  // This reference belongs to the list entry. RemoveChannelinfo or FinalRelease gives it back.
  UnknownOf(channel)->AddRef();
  channels_.push_back(channel);
  return true;
}

HRESULT CChannelGroup::AddChannelinfo(IZelChannelinfo* Channelinfo, VARIANT* Result) {
  if (HRESULT h = InitOut(Result); FAILED(h)) return h;
  // False is stored first so that the E_FAIL exit below also leaves a defined result.
  SetBool(Result, false);
  if (Channelinfo == nullptr) {
    logLine(kLevelError, "AddChannelinfo", "Argument is NULL");
    return E_FAIL;
  }
  // Only the ID of the passed object is used. What enters the list is the channel the project
  // holds under that ID, so a channel the project doesn't know gives false.
  SetBool(Result, addById(IdOf(Channelinfo)));
  return S_OK;
}
HRESULT CChannelGroup::AddChannelinfoByGlobalID(BSTR GlobalId, VARIANT* Result) {
  if (HRESULT h = InitOut(Result); FAILED(h)) return h;
  SetBool(Result, addById(com::BstrToUtf8(GlobalId)));
  return S_OK;
}
HRESULT CChannelGroup::RemoveChannelinfo(BSTR GlobalId, VARIANT* Result) {
  if (HRESULT h = InitOut(Result); FAILED(h)) return h;
  CRootImpl* channel = channels_.withGlobalId(com::BstrToUtf8(GlobalId));
  if (channel != nullptr) {
    // The entry leaves the list before its reference is released, since the release may destroy
    // the channel and the list would then hold a dead pointer. An unknown ID is no error: S_OK
    // with false.
    channels_.remove(channel);
    ReleaseItem<CChannelinfo>(channel);
  }
  SetBool(Result, channel != nullptr);
  return S_OK;
}
HRESULT CChannelGroup::get_MeteringPoint(IZelMeteringPoint** pVal) {
  return HandOutOrNull(getMeteringPoint(), pVal);
}
HRESULT CChannelGroup::get_Function(CHANNELGROUP_FUNCTION* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = static_cast<CHANNELGROUP_FUNCTION>(function_.get());
  return S_OK;
}
// Changes only the group's own number. The group stays in the list it is in, and that list decides
// the tag it is written under.
HRESULT CChannelGroup::put_Function(CHANNELGROUP_FUNCTION newVal) {
  if (function_.get() == static_cast<int>(newVal)) return S_OK;
  function_ = static_cast<int>(newVal);
  markThroughPoint();
  Fire_OnFunctionChange(this);
  return S_OK;
}
HRESULT CChannelGroup::get_ValidFrom(DATE* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = validFrom_.get().GetDATE();
  return S_OK;
}
// Stored plainly: no comparison with the old date or with ValidUntil, no mark on the project and
// no event.
HRESULT CChannelGroup::put_ValidFrom(DATE newVal) {
  validFrom_ = zel::CDateTime(newVal);
  return S_OK;
}
HRESULT CChannelGroup::get_ValidUntil(DATE* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = validUntil_.get().GetDATE();
  return S_OK;
}
HRESULT CChannelGroup::put_ValidUntil(DATE newVal) {
  validUntil_ = zel::CDateTime(newVal);
  return S_OK;
}
HRESULT CChannelGroup::get_Universal(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = universal_.get() ? 1 : 0;
  return S_OK;
}
// Any value other than 0 counts as true and is read back as 1: put 5, get 1.
HRESULT CChannelGroup::put_Universal(LONG newVal) {
  universal_ = newVal != 0;
  return S_OK;
}

CMeteringPoint* CChannelGroup::getMeteringPoint() const {
  return dynamic_cast<CMeteringPoint*>(meteringPoint_.get());
}
void CChannelGroup::setMeteringPoint(CMeteringPoint* point) { meteringPoint_.set(point); }

// The group's own parent comes first, as set when it is read from a file; a group made by
// NewChannelGroup has none and borrows its point's parent. The result may be null, which
// FindProjectChannel turns into "not found".
CRootImpl* CChannelGroup::reachProject() const {
  if (getParent() != nullptr) return getParent();
  CMeteringPoint* point = getMeteringPoint();
  return point != nullptr ? point->getParent() : nullptr;
}

// A group without a point, such as a deleted one that a client still holds, can be changed but
// marks nothing.
void CChannelGroup::markThroughPoint() const {
  if (CMeteringPoint* point = getMeteringPoint()) point->markProject();
}

zel::CXmlHandler* CChannelGroup::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  // The simple fields are returned as handlers themselves, so the parser fills the member directly
  // and nothing has to be copied at the end of the element.
  if (tag == "FUNCTION"sv) return &function_;
  if (tag == "CHANNEL"sv) {
    // The reference is resolved at once, not after loading. The group must have its point, and the
    // project its data sources, before this element arrives; an ID not found adds no entry.
    addById(getAttribute("REFERENCE", event));
    return zel::gSwallowTagSet;
  }
  if (tag == "UNIVERSAL"sv) return &universal_;
  if (tag == "VALID_FROM"sv) return &validFrom_;
  if (tag == "VALID_UNTIL"sv) return &validUntil_;
  return CBase::startElement(event);
}

bool CChannelGroup::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return writeElement(out, tag, depth, [&] {
    // The short-circuit keeps the elements in this order and stops at the first one that fails, so
    // nothing more of the group is written after an error.
    if (!CBase::streamElement(out, tag, depth) || !universal_.streamElement(out, "UNIVERSAL", depth + 1) ||
        !validFrom_.streamElement(out, "VALID_FROM", depth + 1) ||
        !validUntil_.streamElement(out, "VALID_UNTIL", depth + 1)) {
      logLine(kLevelError, "streamElement", "Error streaming inherited data");
      return false;
    }
    if (!function_.streamElement(out, "FUNCTION", depth + 1)) return false;
    for (CRootImpl* channel : channels_) {
      // Only the channel's ID is written, as the channel itself belongs to a data source. The line
      // is indented one tab deeper than the group: at depth 2 it starts with three tabs. The ID is
      // escaped because it stands inside quotes.
      std::string line(static_cast<std::size_t>(depth + 1), '\t');
      line.append("<CHANNEL REFERENCE=\"");
      zel::CXmlText::appendEscaped(line, channel->get_GlobalId().get(), true);
      line.append("\"></CHANNEL>\n");
      out << line;
      if (!out) return false;
    }
    return true;
  });
}

// ------------------------------------------------------------ channel-group lists
CChannelGroupCollection::CChannelGroupCollection() : CMeteringBase("CChannelGroupCollection") {}

void CChannelGroupCollection::FinalRelease() {
  // The entries are taken out of the list first, then each gives up the one reference the list
  // held for it.
  for (CChannelGroup* group : groups_.takeAll()) UnknownOf(group)->Release();
}

HRESULT CChannelGroupCollection::get_Count(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = static_cast<LONG>(groups_.size());
  return S_OK;
}
HRESULT CChannelGroupCollection::GetByIndex(LONG Index, IZelChannelGroup** Result) {
  if (HRESULT h = NullOut(Result); FAILED(h)) return h;
  if (Index < 0 || static_cast<std::size_t>(Index) >= groups_.size()) {
    logLine(kLevelError, "getByIndex", "Index out of bounds");
    logLine(kLevelError, "GetByIndex", "Fatal error");
    return S_OK;
  }
  return HandOut(groups_[static_cast<std::size_t>(Index)], Result);
}
HRESULT CChannelGroupCollection::GetByGlobalID(BSTR GlobalId, IZelChannelGroup** Result) {
  if (HRESULT h = NullOut(Result); FAILED(h)) return h;
  const std::string id = com::BstrToUtf8(GlobalId);
  for (CChannelGroup* group : groups_)
    if (group->getGlobalId().get() == id) return HandOut(group, Result);
  // Sent without logLine, which would write "GetByGlobalID()" with brackets; this message has
  // none.
  SendLog(kLevelError, prefix() + "GetByGlobalID - Fatal error");
  return S_OK;
}
// The reference from creation becomes the list's own, since addChannelGroup adds none; the final
// HandOut adds a second one for the caller. The event fires once name, function and point are set,
// so listeners see a complete group. A failed creation is logged and returns S_OK with null.
HRESULT CChannelGroupCollection::NewChannelGroup(BSTR Name, IZelChannelGroup** Result) {
  if (HRESULT h = NullOut(Result); FAILED(h)) return h;
  com::ComObject<CChannelGroup>* group = nullptr;
  if (FAILED(CreateHeld(&group))) {
    logLine(kLevelError, "NewChannelGroup", "Fatal error");
    return S_OK;
  }
  group->setName(zel::CXmlString(com::BstrToUtf8(Name)));
  addChannelGroup(group);
  Fire_OnNewChannelGroup(this, group);
  return HandOut(group, Result);
}
HRESULT CChannelGroupCollection::DeleteChannelGroup(BSTR GlobalId, VARIANT* Result) {
  if (HRESULT h = InitOut(Result); FAILED(h)) return h;
  const std::string id = com::BstrToUtf8(GlobalId);
  CChannelGroup* found = nullptr;
  for (CChannelGroup* group : groups_)
    if (group->getGlobalId().get() == id) {
      found = group;
      break;
    }
  if (found != nullptr) {
    // The group is detached fully before the event: function 0, no point, no longer in the list. A
    // client that still holds it then cannot reach the project through the old point.
    found->setFunction(0);
    found->setMeteringPoint(nullptr);
    groups_.remove(found);
    Fire_OnDeleteChannelGroup(this, found);
    // Released last, because this may be the final reference and the event above still needs the
    // living object.
    UnknownOf(found)->Release();
  }
  SetBool(Result, found != nullptr);
  return S_OK;
}
HRESULT CChannelGroupCollection::get_Function(CHANNELGROUP_FUNCTION* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = static_cast<CHANNELGROUP_FUNCTION>(function_);
  return S_OK;
}
HRESULT CChannelGroupCollection::get_MeteringPoint(IZelMeteringPoint** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (meteringPoint_ == nullptr) {
    logLine(kLevelError, "get_MeteringPoint", "Fatal error");
    return S_OK;
  }
  return HandOut(meteringPoint_, pVal);
}

// Takes over the caller's reference without adding one, so after success the caller must not
// release it. Function and point are copied from the list, so a new group agrees with the list it
// stands in.
bool CChannelGroupCollection::addChannelGroup(CChannelGroup* group) {
  if (group == nullptr) {
    logLine(kLevelError, "addChannelGroup", "Parameter is NULL");
    return false;
  }
  group->setFunction(function_);
  group->setMeteringPoint(meteringPoint_);
  groups_.push_back(group);
  return true;
}
// Passes the number on to the groups already present; later ones get it in addChannelGroup. With
// an equal number the call returns early and leaves the groups as they are.
void CChannelGroupCollection::setFunction(int function) {
  if (function == function_) return;
  function_ = function;
  for (CChannelGroup* group : groups_) group->setFunction(function);
}
// As with the function, the groups follow the list. No reference to the point is taken here, so
// the point has to clear this link before it goes, which its FinalRelease does.
void CChannelGroupCollection::setMeteringPoint(CMeteringPoint* point) {
  if (point == meteringPoint_) return;
  meteringPoint_ = point;
  for (CChannelGroup* group : groups_) group->setMeteringPoint(point);
}

// ------------------------------------------------------------ metering points

CMeteringPoint::CMeteringPoint() : CMeteringBase("CMeteringPoint") {}

HRESULT CMeteringPoint::FinalConstruct() {
  struct Made {
    Owned<CChannelGroupCollection>* list;
    int function;
    const char* words;
  };
  // The numbers 1, 2 and 3 for addition, subtraction and special are the same ones startElement
  // uses; change them together. They are also what the lists hand to clients as
  // CHANNELGROUP_FUNCTION.
  const Made lists[] = {{&addition_, 1, "addition"}, {&special_, 3, "special functions"},
                        {&subtraction_, 2, "subtraction"}};
  for (const Made& m : lists) {
    // A list that cannot be made is logged and skipped, and the point is still created with S_OK.
    // Code that uses the three lists therefore has to test them first.
    if (FAILED(m.list->Create())) {
      SendLog(kLevelError,
              std::string("CMeteringPoint::CMeteringPoint - Creation of the channelgroupcollection for ") + m.words +
                  " failed");
      continue;
    }
    (*m.list)->setFunction(m.function);
    (*m.list)->setMeteringPoint(this);
  }
  return S_OK;
}

void CMeteringPoint::FinalRelease() {
  for (Owned<CChannelGroupCollection>* list : {&addition_, &special_, &subtraction_}) {
    // A client may hold a list longer than the point lives. Clearing the link first lets
    // get_MeteringPoint of that list answer null instead of using a destroyed point.
    if (*list) (*list)->setMeteringPoint(nullptr);
    list->reset();
  }
}

HRESULT CMeteringPoint::get_GlobalId(BSTR* pVal) { return values::GetText(getGlobalId(), pVal); }
HRESULT CMeteringPoint::get_Name(BSTR* pVal) { return values::GetText(getName(), pVal); }
HRESULT CMeteringPoint::put_Name(BSTR newVal) {
  return PutMarkedText(this, getName(), newVal, &CBase::setName, [&] { Fire_OnNameChange(this); });
}
HRESULT CMeteringPoint::get_Description(BSTR* pVal) { return values::GetText(getDescription(), pVal); }
HRESULT CMeteringPoint::put_Description(BSTR newVal) {
  return PutMarkedText(this, getDescription(), newVal, &CBase::setDescription,
                       [&] { Fire_OnDescriptionChange(this); });
}
HRESULT CMeteringPoint::get_Icon(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = getIcon().get();
  return S_OK;
}
HRESULT CMeteringPoint::put_Icon(LONG newVal) {
  return PutMarkedIcon(this, newVal, [&] { Fire_OnIconChange(this); });
}
HRESULT CMeteringPoint::get_ParentFolder(IUnknown** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  CMeteringPointFolder* folder = getParentFolder();
  if (folder == nullptr) return S_OK;
  *pVal = UnknownOf(folder);
  (*pVal)->AddRef();
  return S_OK;
}
HRESULT CMeteringPoint::get_Project(IZelProject** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (getParent() == nullptr) {
    SendLog(kLevelError, "CMeteringPoint::get_Project - Cast to CComObject<CProject>* failed");
    return S_OK;
  }
  return HandOutProject(getParent(), pVal);
}

HRESULT CMeteringPoint::SetParentFolder(IZelMeteringPointFolder* MPFolder, VARIANT* Result) {
  if (HRESULT h = InitOut(Result); FAILED(h)) return h;
  SetBool(Result, false);
  if (MPFolder == nullptr) return S_OK;
  auto* project = dynamic_cast<CProject*>(getParent());
  if (project == nullptr) {
    SendLog(kLevelError, "CMeteringPoint::SetParentFolder - Getting the project pointer failed");
    return S_OK;
  }
  // The folder is looked up again by its ID in this point's project, so a folder of another
  // project is refused. The checks stand before the detaching, so a refusal leaves the point where
  // it was.
  CMeteringPointFolder* folder = project->getMeteringPointFolder(IdOf(MPFolder));
  if (folder == nullptr || folder->meteringPoints() == nullptr) return S_OK;
  // The reference the old folder held moves to the new one.
  const bool held = getParentFolder() != nullptr && getParentFolder()->removeMeteringPoint(getGlobalId().get());
  // If no old folder gave up a reference, one is taken here, because each entry in a folder's list
  // must be backed by one. Without it the list would later release a reference it never had.
  if (!held) UnknownOf(this)->AddRef();
  folder->meteringPoints()->points().push_back(this);
  // Must follow the removal above, since removeMeteringPoint sets the point's folder to null.
  setParentFolder(folder);
  markProject();
  Fire_OnParentFolderChange(this, folder);
  SetBool(Result, true);
  return S_OK;
}

// Common body of the three list getters; the method name serves only the log. A list that could
// not be created gives S_OK with null.
HRESULT CMeteringPoint::handOutGroups(Owned<CChannelGroupCollection>& list, const char* method,
                                      IZelChannelGroupCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (!list) {
    SendLog(kLevelError, std::string("CMeteringPoint::") + method + " - Fatal error");
    return S_OK;
  }
  return list.HandOut(pVal);
}
HRESULT CMeteringPoint::get_ChannelGroupsAddition(IZelChannelGroupCollection** pVal) {
  return handOutGroups(addition_, "get_ChannelGroupsAddition", pVal);
}
HRESULT CMeteringPoint::get_ChannelGroupsSubtraction(IZelChannelGroupCollection** pVal) {
  return handOutGroups(subtraction_, "get_ChannelGroupsSubtraction", pVal);
}
HRESULT CMeteringPoint::get_ChannelGroupsSpecial(IZelChannelGroupCollection** pVal) {
  return handOutGroups(special_, "get_ChannelGroupsSpecial", pVal);
}
// Not available on the point: groups are made and deleted through its three lists. The result is
// cleared all the same, and a null Result is accepted.
HRESULT CMeteringPoint::NewChannelGroup(CHANNELGROUP_FUNCTION, BSTR, IZelChannelGroup** Result) {
  if (Result != nullptr) *Result = nullptr;
  return E_NOTIMPL;
}
HRESULT CMeteringPoint::DeleteChannelGroup(CHANNELGROUP_FUNCTION, BSTR, VARIANT* Result) {
  InitOut(Result);
  return E_NOTIMPL;
}
HRESULT CMeteringPoint::get_OutputDatasourceinfoID(BSTR* pVal) {
  return values::GetText(outputDatasourceinfoId_, pVal);
}
HRESULT CMeteringPoint::put_OutputDatasourceinfoID(BSTR newVal) {
  outputDatasourceinfoId_ = com::BstrToUtf8(newVal);
  return S_OK;
}
HRESULT CMeteringPoint::get_OutputChannelinfoID(BSTR* pVal) { return values::GetText(outputChannelinfoId_, pVal); }
HRESULT CMeteringPoint::put_OutputChannelinfoID(BSTR newVal) {
  outputChannelinfoId_ = com::BstrToUtf8(newVal);
  return S_OK;
}
// The stored ID is resolved anew on each call, so the answer follows the project's present data
// sources. If there is no ID, project or source list, or the ID is unknown, the result is null
// with S_OK.
HRESULT CMeteringPoint::get_OutputDatasourceinfo(IZelDatasourceinfo** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* project = dynamic_cast<CProject*>(getParent());
  if (outputDatasourceinfoId_.get().empty() || project == nullptr || project->datasourceinfos() == nullptr)
    return S_OK;
  return HandOutOrNull(
      dynamic_cast<CDatasourceinfo*>(project->datasourceinfos()->withGlobalId(outputDatasourceinfoId_.get())), pVal);
}
// Searches the channels of all data sources; the stored data source ID plays no part in it.
HRESULT CMeteringPoint::get_OutputChannelinfo(IZelChannelinfo** pVal) {
  return HandOutOrNull(dynamic_cast<CChannelinfo*>(FindProjectChannel(getParent(), outputChannelinfoId_.get())),
                       pVal);
}

CMeteringPointFolder* CMeteringPoint::getParentFolder() const {
  return dynamic_cast<CMeteringPointFolder*>(parentFolder_.get());
}
void CMeteringPoint::setParentFolder(CMeteringPointFolder* folder) { parentFolder_.set(folder); }

zel::CXmlHandler* CMeteringPoint::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  const std::pair<const char*, std::pair<Owned<CChannelGroupCollection>*, int>> lists[] = {
      {"CHANNELGROUPADDITION", {&addition_, 1}},
      {"CHANNELGROUPSUBTRACTION", {&subtraction_, 2}},
      {"CHANNELGROUPSPECIAL", {&special_, 3}}};
  for (const auto& [name, list] : lists) {
    if (tag != name) continue;
    // The null handler takes the element when no group can be made, and reading continues after
    // it.
    if (!*list.first) return &zel::gNullHandler;
    com::ComObject<CChannelGroup>* group = nullptr;
    if (FAILED(CreateHeld(&group))) return &zel::gNullHandler;
    (*list.first)->addChannelGroup(group);
    // The group was put in its list first, which gave it its point. Point and parent both have to
    // stand before the group is returned, because its CHANNEL elements are looked up through them
    // while it is being read.
    group->setParent(getParent());
    group->readIdAttribute(event);
    // The list has already set this number; a FUNCTION element inside the group is read later and
    // overwrites it.
    group->setFunction(list.second);
    return group;
  }
  if (tag == "OUTPUTCHANNELINFO"sv) {
    // Only the ID is kept and nothing is looked up, so unlike a group's channels the target need
    // not exist yet at this moment.
    outputChannelinfoId_ = getAttribute("REFERENCE", event);
    return zel::gSwallowTagSet;
  }
  if (tag == "OUTPUTDATASOURCEINFO"sv) {
    outputDatasourceinfoId_ = getAttribute("REFERENCE", event);
    return zel::gSwallowTagSet;
  }
  return CBase::startElement(event);
}

bool CMeteringPoint::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return writeElement(out, tag, depth, [&] {
    if (!CBase::streamElement(out, tag, depth)) return false;
    // Both reference elements are written even when no ID is stored.
    for (const auto& [name, id] : {std::pair{"OUTPUTCHANNELINFO", &outputChannelinfoId_},
                                   std::pair{"OUTPUTDATASOURCEINFO", &outputDatasourceinfoId_}}) {
      std::string line(static_cast<std::size_t>(depth + 1), '\t');
      line.append("<").append(name).append(" REFERENCE=\"");
      zel::CXmlText::appendEscaped(line, id->get(), true);
      line.append("\"></").append(name).append(">\n");
      out << line;
      if (!out) return false;
    }
    // There is no element around a list: each group is written directly under the point, and its
    // tag alone tells the reader which list it returns to. Two addition groups give two
    // CHANNELGROUPADDITION elements in a row.
    for (const auto& [list, name] : {std::pair{&addition_, "CHANNELGROUPADDITION"},
                                     std::pair{&subtraction_, "CHANNELGROUPSUBTRACTION"},
                                     std::pair{&special_, "CHANNELGROUPSPECIAL"}}) {
      if (!*list) continue;
      for (CChannelGroup* group : (*list)->groups())
        if (!group->streamElement(out, name, depth + 1)) return false;
    }
    return true;
  });
}

// ------------------------------------------------------------ metering-point lists
CMeteringPointCollection::CMeteringPointCollection() : CMeteringBase("CMeteringPointCollection") {}

void CMeteringPointCollection::FinalRelease() {
  for (CMeteringPoint* point : points_.takeAll()) {
    // A point that a client still holds outlives the collection; without this it would keep a link
    // to a folder that no longer lists it.
    point->setParentFolder(nullptr);
    UnknownOf(point)->Release();
  }
}

HRESULT CMeteringPointCollection::get_Count(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = static_cast<LONG>(points_.size());
  return S_OK;
}
HRESULT CMeteringPointCollection::Contains(IZelMeteringPoint* MeteringPoint, VARIANT* Result) {
  if (HRESULT h = InitOut(Result); FAILED(h)) return h;
  if (MeteringPoint == nullptr) {
    logLine(kLevelWarning, "Contains", "Argument is null");
    SetBool(Result, false);
    return S_OK;
  }
  const std::string id = IdOf(MeteringPoint);
  bool found = false;
  // Points are compared by ID and not by address.
  for (CMeteringPoint* point : points_) found = found || point->getGlobalId().get() == id;
  SetBool(Result, found);
  return S_OK;
}
HRESULT CMeteringPointCollection::GetAt(LONG Index, IZelMeteringPoint** Result) {
  if (HRESULT h = NullOut(Result); FAILED(h)) return h;
  if (Index < 0 || static_cast<std::size_t>(Index) >= points_.size()) {
    logLine(kLevelError, "getByIndex", "Index out of bounds");
    logLine(kLevelError, "GetAt", "Fatal error");
    return S_OK;
  }
  return HandOut(points_[static_cast<std::size_t>(Index)], Result);
}
// Hands the list's reference to the caller together with the point, so the caller must release it
// or store it elsewhere. The point's link to its folder is left alone; the callers clear it.
CMeteringPoint* CMeteringPointCollection::removeByGlobalId(std::string_view id) {
  for (CMeteringPoint* point : points_)
    if (point->getGlobalId().get() == id) {
      // The loop must end here, because the removal changes the list it runs over.
      points_.remove(point);
      return point;
    }
  return nullptr;
}

// ------------------------------------------------------------ metering-point folders
CMeteringPointFolder::CMeteringPointFolder() = default;
CMeteringPointFolder::~CMeteringPointFolder() = default;

// A missing collection is logged but doesn't stop the folder from being created, so the methods
// below test folders_ and points_ before use.
HRESULT CMeteringPointFolder::FinalConstruct() {
  if (FAILED(folders_.Create()))
    logLine(kLevelError, "CMeteringPointFolder", "Creation of metering point folder collection failed");
  if (FAILED(points_.Create()))
    logLine(kLevelError, "CMeteringPointFolder", "Creation of metering point collection failed");
  return S_OK;
}

void CMeteringPointFolder::FinalRelease() {
  if (folders_)
    for (CMeteringPointFolderImpl* item : folders_->takeAll()) {
      auto* child = dynamic_cast<CMeteringPointFolder*>(item);
      if (child == nullptr) continue;
      // The link upwards is cleared before the release, because a client may keep the child alive.
      // If this was the last reference, the child's own FinalRelease does the same one level down,
      // and so the tree is taken apart from the top.
      child->setParentFolder(nullptr);
      UnknownOf(child)->Release();
    }
  folders_.reset();
  points_.reset();
}

HRESULT CMeteringPointFolder::get_GlobalId(BSTR* pVal) { return values::GetText(getGlobalId(), pVal); }
HRESULT CMeteringPointFolder::get_Name(BSTR* pVal) { return values::GetText(getName(), pVal); }
HRESULT CMeteringPointFolder::put_Name(BSTR newVal) {
  return PutMarkedText(this, getName(), newVal, &CBase::setName, [&] { Fire_OnNameChange(this); });
}
HRESULT CMeteringPointFolder::get_Description(BSTR* pVal) { return values::GetText(getDescription(), pVal); }
HRESULT CMeteringPointFolder::put_Description(BSTR newVal) {
  return PutMarkedText(this, getDescription(), newVal, &CBase::setDescription,
                       [&] { Fire_OnDescriptionChange(this); });
}
HRESULT CMeteringPointFolder::get_Icon(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = getIcon().get();
  return S_OK;
}
HRESULT CMeteringPointFolder::put_Icon(LONG newVal) {
  return PutMarkedIcon(this, newVal, [&] { Fire_OnIconChange(this); });
}
HRESULT CMeteringPointFolder::get_Project(IZelProject** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (getParent() == nullptr) {
    logLine(kLevelWarning, "get_Project", "Unable to get project pointer");
    return S_OK;
  }
  return HandOutProject(getParent(), pVal);
}
HRESULT CMeteringPointFolder::get_MeteringPointFolders(IZelMeteringPointFolderCollection** pVal) {
  // Only a log entry; the call still goes on to HandOut, which also answers for a missing
  // collection.
  if (!folders_) logLine(kLevelWarning, "get_MeteringPointFolders", "No internal metering point folder collection");
  return folders_.HandOut(pVal);
}
HRESULT CMeteringPointFolder::get_MeteringPoints(IZelMeteringPointCollection** pVal) {
  if (!points_) logLine(kLevelWarning, "get_MeteringPoints", "No internal metering point collection");
  return points_.HandOut(pVal);
}
HRESULT CMeteringPointFolder::get_ParentFolder(IUnknown** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (CMeteringPointFolder* parent = getParentFolder()) {
    *pVal = UnknownOf(parent);
    (*pVal)->AddRef();
    return S_OK;
  }
  // A folder without a parent folder stands at the top level and names the project as its parent,
  // which is why the result is an IUnknown. QueryInterface adds the caller's reference itself,
  // while the branch above does so by hand.
  IZelProject* project = ProjectInterface(getParent());
  if (project == nullptr) {
    logLine(kLevelWarning, "get_ParentFolder", "Cast to CComObject<CProject>* failed");
    return S_OK;
  }
  return project->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

HRESULT CMeteringPointFolder::NewMeteringPoint(BSTR Name, IZelMeteringPoint** Result) {
  if (HRESULT h = NullOut(Result); FAILED(h)) return h;
  if (!points_) {
    logLine(kLevelWarning, "NewMeteringPoint", "No internal metering point collection");
    return S_OK;
  }
  com::ComObject<CMeteringPoint>* point = nullptr;
  if (FAILED(CreateHeld(&point))) {
    logLine(kLevelError, "NewMeteringPoint", "Creating a new metering point instance failed");
    return S_OK;
  }
  point->setName(zel::CXmlString(com::BstrToUtf8(Name)));
  // The list keeps the reference from creation, and HandOut at the end adds the caller's. Folder
  // and parent are set before the event, so a listener can already reach the project from the new
  // point.
  points_->points().push_back(point);
  point->setParentFolder(this);
  point->setParent(getParent());
  markProject();
  Fire_OnNewMeteringPoint(this, point);
  return HandOut(point, Result);
}

HRESULT CMeteringPointFolder::NewMeteringPointFolder(BSTR Name, IZelMeteringPointFolder** Result) {
  if (HRESULT h = NullOut(Result); FAILED(h)) return h;
  if (!folders_) {
    logLine(kLevelWarning, "NewMeteringPointFolder", "No internal metering point folder collection");
    return S_OK;
  }
  // Tested before anything is created, so there is nothing to undo. The child would stand one
  // level deeper, so a folder already at kMaxNesting takes no more. This refusal and a failed
  // creation return an error, while a missing collection only gives null with S_OK.
  if (level() >= kMaxNesting) return ReportFailure("NewMeteringPointFolder", NestingRefusal());
  com::ComObject<CMeteringPointFolder>* child = nullptr;
  if (HRESULT h = CreateHeld(&child); FAILED(h)) {
    logLine(kLevelError, "NewMeteringPointFolder", "Creating a new metering point folder instance failed");
    return h;
  }
  child->setName(zel::CXmlString(com::BstrToUtf8(Name)));
  folders_->push_back(child);
  child->setParentFolder(this);
  child->setParent(getParent());
  markProject();
  Fire_OnNewMeteringPointFolder(this, child);
  return HandOut(child, Result);
}

HRESULT CMeteringPointFolder::DeleteMeteringPoint(IZelMeteringPoint* MeteringPoint, VARIANT* Result) {
  if (HRESULT h = InitOut(Result); FAILED(h)) return h;
  SetBool(Result, false);
  if (MeteringPoint == nullptr) {
    logLine(kLevelError, "DeleteMeteringPoint", "Argument is NULL");
    return E_POINTER;
  }
  // A missing collection and an ID that isn't in this folder end the same way, with E_INVALIDARG.
  // Points in sub-folders are not searched.
  CMeteringPoint* point = points_ ? points_->removeByGlobalId(IdOf(MeteringPoint)) : nullptr;
  if (point == nullptr) {
    logLine(kLevelError, "DeleteMeteringPoint", "The given metering point object doesn't belong to this folder");
    return E_INVALIDARG;
  }
  point->setParentFolder(nullptr);
  markProject();
  Fire_OnDeleteMeteringPoint(this, point);
  // The reference taken over from the list is given up only after the event, so listeners still
  // receive a living point.
  UnknownOf(point)->Release();
  SetBool(Result, true);
  return S_OK;
}

HRESULT CMeteringPointFolder::DeleteMeteringPointFolder(IZelMeteringPointFolder* MeteringPointFolder,
                                                        VARIANT* Result) {
  if (HRESULT h = InitOut(Result); FAILED(h)) return h;
  SetBool(Result, false);
  if (MeteringPointFolder == nullptr) {
    SendLog(kLevelError, "CMeteringPointFolder::DeleteMeteringPointFolder - Argument is NULL");
    return E_POINTER;
  }
  // Looks among the direct children only. The link to this folder is already cleared by
  // removeChildFolder, so it isn't repeated here. What the child contains is left in place and
  // goes with it when its last reference is released.
  CMeteringPointFolder* child = removeChildFolder(IdOf(MeteringPointFolder));
  if (child == nullptr) {
    logLine(kLevelError, "DeleteMeteringPointFolder",
            "The given metering point folder object doesn't belong to this folder");
    return E_INVALIDARG;
  }
  markProject();
  Fire_OnDeleteMeteringPointFolder(this, child);
  UnknownOf(child)->Release();
  SetBool(Result, true);
  return S_OK;
}

HRESULT CMeteringPointFolder::SetParentFolder(IZelMeteringPointFolder* ParentFolder, VARIANT* Result) {
  if (HRESULT h = InitOut(Result); FAILED(h)) return h;
  // The result is a number here: 1 means not moved and 0 means moved, the reverse of the true that
  // a metering point reports on success. It is set to 1 first, so the early exits leave it so.
  SetI4(Result, 1);
  auto* project = dynamic_cast<CProject*>(getParent());
  if (project == nullptr) {
    logLine(kLevelError, "SetParentFolder", "Get the project pointer failed");
    return S_OK;
  }
  if (ParentFolder == nullptr) {
    // To the top level; the project refuses (and logs) a folder already
    // there, which keeps the one entry and its reference.
    CMeteringPointFolder* parent = getParentFolder();
    const bool held = parent != nullptr && parent->removeChildFolder(getGlobalId().get()) != nullptr;
    setParentFolder(nullptr);
    // Counts the reference for the project's entry. Coming from a parent folder, the old entry's
    // reference moves over and the count stays the same. For a folder already at the top level one
    // is added here, the project refuses, and the release below takes it away again.
    if (!held) UnknownOf(this)->AddRef();
    if (!project->addMeteringPointFolder(this)) UnknownOf(this)->Release();
    Fire_OnParentFolderChange(this, nullptr);
    SetI4(Result, 0);
    return S_OK;
  }
  const std::string id = IdOf(ParentFolder);
  // A folder under itself or under one of its descendants would be its own
  // ancestor.
  if (id == getGlobalId().get() || getChildFolder(id) != nullptr) {
    logLine(kLevelError, "SetParentFolder", "The new parent is a child of me");
    return S_OK;
  }
  // Found by ID within this folder's own project, so a folder of another project is refused. This
  // and the nesting test come before the detaching, so a refusal leaves the tree unchanged.
  CMeteringPointFolder* parent = project->getMeteringPointFolder(id);
  if (parent == nullptr || !parent->folders_) {
    logLine(kLevelError, "SetParentFolder", "The new parent doesn't belong to a project");
    return S_OK;
  }
  // Counts the deepest level after the move: the parent's level, one for this folder, and the
  // levels below it. With a parent at level 3 and two levels below, 3 + 1 + 2 = 6 passes a limit
  // of 6 but not one of 5.
  if (parent->level() + 1 + NestedLevels<CMeteringPointFolder>(children()) > kMaxNesting)
    return ReportFailure("SetParentFolder", NestingRefusal());
  // The reference that held the folder moves with it.
  if (CMeteringPointFolder* old = getParentFolder()) {
    if (old->removeChildFolder(getGlobalId().get()) == nullptr) {
      logLine(kLevelError, "SetParentFolder", "Detaching from parent folder failed");
      // No entry gave up a reference, so one is taken for the new list. The failed detaching is
      // only logged and the move goes on.
      UnknownOf(this)->AddRef();
    }
  } else if (!project->removeMeteringPointFolder(getGlobalId().get())) {
    logLine(kLevelError, "SetParentFolder", "Detaching from project failed");
    UnknownOf(this)->AddRef();
  }
  parent->folders_->push_back(this);
  // Set after the detaching, because removeChildFolder clears this link.
  setParentFolder(parent);
  Fire_OnParentFolderChange(this, parent);
  SetI4(Result, 0);
  return S_OK;
}

CMeteringPointFolder* CMeteringPointFolder::getParentFolder() const {
  return dynamic_cast<CMeteringPointFolder*>(parentFolder_.get());
}
void CMeteringPointFolder::setParentFolder(CMeteringPointFolder* folder) { parentFolder_.set(folder); }

// Counted by walking up through getParentFolder(), so the result is right only once the folder is
// linked to its parent.
int CMeteringPointFolder::level() const {
  return NestingLevel(*this, [](const CMeteringPointFolder& folder) { return folder.getParentFolder(); });
}

// Searches depth first: each child, then everything below it, then the next child. The folder
// itself isn't tested, which is why SetParentFolder compares its own ID separately. No reference
// is added to the result.
CMeteringPointFolder* CMeteringPointFolder::getChildFolder(std::string_view id) const {
  if (!folders_) {
    logLine(kLevelWarning, "getChildFolder", "No internal metering point folder collection");
    return nullptr;
  }
  for (CMeteringPointFolderImpl* item : folders_->items()) {
    auto* child = dynamic_cast<CMeteringPointFolder*>(item);
    if (child == nullptr) continue;
    if (child->getGlobalId().get() == id) return child;
    if (CMeteringPointFolder* found = child->getChildFolder(id)) return found;
  }
  return nullptr;
}

// On true the list's reference has passed to the caller without being released; SetParentFolder of
// the point gives it to the new folder. On false nothing has changed hands.
bool CMeteringPointFolder::removeMeteringPoint(std::string_view id) {
  if (!points_) {
    logLine(kLevelWarning, "removeMeteringPoint", "No internal metering point collection");
    return false;
  }
  CMeteringPoint* point = points_->removeByGlobalId(id);
  if (point == nullptr) return false;
  point->setParentFolder(nullptr);
  return true;
}

// Removes a direct child only, clears its link to this folder and returns it together with the
// list's reference. A caller that ignores the result would leave that reference without an owner.
CMeteringPointFolder* CMeteringPointFolder::removeChildFolder(std::string_view id) {
  if (!folders_) {
    logLine(kLevelWarning, "removeMeteringPointFolder", "No internal metering point folder collection");
    return nullptr;
  }
  auto* child = dynamic_cast<CMeteringPointFolder*>(folders_->withGlobalId(id));
  if (child == nullptr) return nullptr;
  folders_->remove(child);
  child->setParentFolder(nullptr);
  return child;
}

zel::CXmlHandler* CMeteringPointFolder::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "METERINGPOINTFOLDER"sv) {
    if (level() >= kMaxNesting) return RefuseNesting(tag);  // its sub-folders stand one deeper
    com::ComObject<CMeteringPointFolder>* child = nullptr;
    if (!folders_ || FAILED(CreateHeld(&child))) return &zel::gNullHandler;
    folders_->push_back(child);
    child->setParent(getParent());
    // Linked before the child is returned, because its nested METERINGPOINTFOLDER elements call
    // level(), which counts through this link. Reading itself sets no mark on the project and
    // fires no events, unlike NewMeteringPointFolder.
    child->setParentFolder(this);
    child->readIdAttribute(event);
    return child;
  }
  if (tag == "METERINGPOINT"sv) {
    com::ComObject<CMeteringPoint>* point = nullptr;
    if (!points_ || FAILED(CreateHeld(&point))) return &zel::gNullHandler;
    points_->points().push_back(point);
    // The parent has to be set before the point reads its content, since the point passes it on to
    // its channel groups.
    point->setParent(getParent());
    point->setParentFolder(this);
    point->readIdAttribute(event);
    return point;
  }
  return CBase::startElement(event);
}

bool CMeteringPointFolder::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return writeElement(out, tag, depth, [&] {
    if (!CBase::streamElement(out, tag, depth)) return false;
    // Sub-folders are written before points, and each writes its own subtree one level deeper. The
    // first failed write returns false, which passes up through all the levels and ends the
    // output.
    if (folders_)
      for (CMeteringPointFolderImpl* child : folders_->items())
        if (!child->streamElement(out, "METERINGPOINTFOLDER", depth + 1)) return false;
    if (points_)
      for (CMeteringPoint* point : points_->points())
        if (!point->streamElement(out, "METERINGPOINT", depth + 1)) return false;
    return true;
  });
}

}  // namespace quadrel
