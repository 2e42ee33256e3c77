// Channel folders: their tree, the channels they refer to, their templates.
#include "AdminChildren.h"

#include <vector>

#include "CProject.h"

#include "corelet/CXmlNullHandler.h"

namespace quadrel {

// ------------------------------------------------------------ channel folders
CChannelFolder::CChannelFolder() = default;
// Defaulted here, where CChannelFolderCollection is a complete type; at the class definition it is
// only forward declared, although the CNestedNode base takes it as a template argument.
CChannelFolder::~CChannelFolder() = default;

// Stops at the first part that cannot be made and returns its error, so later parts may be
// missing. This is why the other methods test channels_, templates_ and children_ before using
// them.
HRESULT CChannelFolder::FinalConstruct() {
  if (HRESULT h = createAttributes(); FAILED(h)) return h;
  if (HRESULT h = channels_.Create(); FAILED(h)) return h;
  if (HRESULT h = createChildren(); FAILED(h)) return h;
  return templates_.Create();
}

// Template idents are given back before their list goes, because the list does not do it for them.
// The channels are only forgotten.
void CChannelFolder::FinalRelease() {
  releaseChildren();
  if (templates_) ReleaseItems<CIdent>(*templates_.get());
  templates_.reset();
  if (channels_) channels_->clear();  // the datasource infos own the channels
  channels_.reset();
  releaseAttributes();
}

// The numbers are the last column of QUADREL_CHANNELFOLDER_ROOT: 1 for Name, 2 for Description.
// ExternalId has 0 there and fires nothing.
void CChannelFolder::fireValueEvent(int dispid) {
  if (dispid == 1) Fire_OnNameChange(this);
  if (dispid == 2) Fire_OnDescriptionChange(this);
}

void CChannelFolder::markProjectModified() { MarkProjectModified(ProjectInterface(project())); }

HRESULT CChannelFolder::get_Icon(VARIANT* pVal) {
  return Guard("get_Icon", [&] { return values::GetVariant<values::I4>(m_Icon, pVal); });
}

HRESULT CChannelFolder::put_Icon(VARIANT newVal) {
  return Guard("put_Icon", [&]() -> HRESULT {
    VARIANT converted;
    VariantInit(&converted);
    // Accepts whatever converts to a long, so the text "7" is stored as 7. A failed conversion
    // returns its error and leaves the icon as it was.
    if (HRESULT h = VariantChangeType(&converted, &newVal, 0, VT_I4); FAILED(h)) return h;
    // Storing the same number again is a success that neither marks the project nor fires the
    // event.
    if (m_Icon.get() == converted.lVal) return S_OK;
    m_Icon = converted.lVal;
    markProjectModified();
    Fire_OnIconChange(this);
    return S_OK;
  });
}

HRESULT CChannelFolder::get_ChannelFolders(IZelChannelFolderCollection** pVal) { return children_.HandOut(pVal); }

HRESULT CChannelFolder::NewChannelFolder(BSTR Name, IZelChannelFolder** newVal) {
  return Guard("NewChannelFolder", [&] {
    return newChild("NewChannelFolder", Name, newVal, [&](CChannelFolder& child) {
      // Runs before the event, so a listener already sees the new folder with its configured
      // attributes.
      child.syncAdditionalAttributes();  // a new folder has none below it
      Fire_OnNewChannelFolder(this, &child);
      markProjectModified();
    });
  });
}

HRESULT CChannelFolder::DeleteChannelFolder(IZelChannelFolder* ChannelFolder, VARIANT* IsDeleted) {
  return Guard("DeleteChannelFolder", [&] {
    return deleteChild(ChannelFolder, IsDeleted, [&](CChannelFolder& child) {
      Fire_OnDeleteChannelFolder(this, &child);
      markProjectModified();
    });
  });
}

HRESULT CChannelFolder::AddChannelinfo(IZelChannelinfo* ChannelinfoVal, VARIANT* IsAdded) {
  return Guard("AddChannelinfo", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsAdded); FAILED(h)) return h;
    if (ChannelinfoVal == nullptr) return E_POINTER;
    SetBool(IsAdded, false);
    if (project() == nullptr || !channels_) return S_OK;  // a folder without project finds no channel
    // The argument serves only as a carrier of its GlobalId. What gets stored is the project's own
    // CChannelinfo with that id, even when the caller passed another object.
    const std::string id = IdOf(ChannelinfoVal);
    CChannelinfo* found = nullptr;
    ForEachProjectChannel(project(), [&](CChannelinfo& channel) {
      // True continues the walk, false ends it at the first match.
      if (channel.get_GlobalId().get() != id) return true;
      found = &channel;
      return false;
    });
    if (found == nullptr) return E_POINTER;
    // No check for duplicates: adding a channel twice gives two entries, and one RemoveChannelinfo
    // takes out both.
    channels_->push_back(found);
    Fire_OnAddChannelinfo(this, found);
    markProjectModified();
    SetBool(IsAdded, true);
    return S_OK;
  });
}

HRESULT CChannelFolder::RemoveChannelinfo(IZelChannelinfo* Channelinfo, VARIANT* IsRemoved) {
  return Guard("RemoveChannelinfo", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsRemoved); FAILED(h)) return h;
    SetBool(IsRemoved, false);
    if (Channelinfo == nullptr || !channels_) return S_OK;
    const std::string id = IdOf(Channelinfo);
    // Tested beforehand because removeChannelinfo also answers true when it found nothing to
    // remove.
    if (channels_->withGlobalId(id) == nullptr) return S_OK;
    SetBool(IsRemoved, removeChannelinfo(id, false));
    return S_OK;
  });
}

// Looks the id up again after each removal until no entry is left, so a channel listed three times
// gives three events and three marks. The event fires when the entry is already out of the list.
bool CChannelFolder::removeChannelinfo(std::string_view id, bool deep) {
  if (channels_)
    while (CChannelinfoImpl* entry = channels_->withGlobalId(id)) {
      channels_->remove(entry);
      Fire_OnRemoveChannelinfo(this, dynamic_cast<CChannelinfo*>(entry));
      markProjectModified();
    }
  // Walks a copy of the child list, since the events fired further down can run client code that
  // changes children_ during the loop.
  if (deep && children_)
    for (CChannelFolderImpl* item : std::vector<CChannelFolderImpl*>(children_->items()))
      if (auto* child = dynamic_cast<CChannelFolder*>(item); child && !child->removeChannelinfo(id, true))
        return false;
  return true;
}

HRESULT CChannelFolder::get_ParentFolder(IUnknown** pVal) { return handOutParent(pVal); }

HRESULT CChannelFolder::AddTemplate(BSTR bstrIdent, IZelIdent** pVal) {
  return Guard("AddTemplate", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!templates_) return Unexpected("AddTemplate");
    com::ComObject<CIdent>* ident = nullptr;
    // The reference held from here on is the list's; RemoveTemplate or FinalRelease gives it back.
    // HandOut serves the caller separately.
    if (HRESULT h = CreateHeld(&ident); FAILED(h)) return h;
    ident->set_GlobalId(com::BstrToUtf8(bstrIdent));
    templates_->push_back(ident);
    markProjectModified();
    return HandOut(ident, pVal);
  });
}

HRESULT CChannelFolder::RemoveTemplate(IZelIdent* Ident, VARIANT* IsRemoved) {
  return Guard("RemoveTemplate", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsRemoved); FAILED(h)) return h;
    if (Ident == nullptr) return E_POINTER;
    // Matched by GlobalId, so the caller's ident need not be the object in the list.
    CIdentImpl* found = templates_ ? templates_->withGlobalId(IdOf(Ident)) : nullptr;
    if (found == nullptr) {
      SetBool(IsRemoved, false);
      return S_OK;
    }
    // The ident leaves the list before its reference is given back; otherwise the list could point
    // to a destroyed object.
    templates_->remove(found);
    markProjectModified();
    ReleaseItem<CIdent>(found);
    SetBool(IsRemoved, true);
    return S_OK;
  });
}

// Without a CProject this folder's own step is skipped, but the walk still goes down to the
// children. The result is true in either case.
bool CChannelFolder::syncAdditionalAttributes() {
  if (auto* p = dynamic_cast<CProject*>(project()))
    p->syncParameterCollection(static_cast<IZelChannelFolder*>(this), attributes(), "ZelChannelFolder");
  if (children_)
    for (CChannelFolderImpl* item : children_->items())
      if (auto* child = dynamic_cast<CChannelFolder*>(item)) child->syncAdditionalAttributes();
  return true;
}

HRESULT CChannelFolder::SetParentFolder(IZelChannelFolder* ParentFolder, VARIANT* IsSet) {
  static constexpr NestedMove<CChannelFolder, CProject> kMove = {
      "SetParentFolder", "parent folder not in project", &CProject::removeChannelFolder, &CProject::addChannelFolder,
      &CProject::getChannelFolder};
  return Guard("SetParentFolder", [&] {
    return moveBelow(ParentFolder, IsSet, kMove,
                     [&](CChannelFolder* parent) { Fire_OnParentFolderChange(this, parent); });
  });
}

zel::CXmlHandler* CChannelFolder::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "CHANNELINFO"sv) {
    const std::string id = getAttribute("REFERENCE", event);
    // Only channels already in the project can be found, so the datasource infos must be read
    // before the folders. An unknown REFERENCE is dropped without an error.
    ForEachProjectChannel(project(), [&](CChannelinfo& channel) {
      if (channel.get_GlobalId().get() != id) return true;
      if (channels_) channels_->push_back(&channel);
      return false;
    });
    return zel::gSwallowTagSet;
  }
  if (tag == "TEMPLATE"sv)
    return templates_ ? ReadNewChild<CIdent>(nullptr, event, *templates_.get()) : &zel::gNullHandler;
  // The child folder handles its own nested elements in the same way, which rebuilds the tree to
  // whatever depth was written.
  if (tag == "CHANNELFOLDER"sv) return readChild(event);
  return CChannelFolderImpl::startElement(event);
}

bool CChannelFolder::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CChannelFolderImpl::streamElement(out, tag, depth) ||
        !attributes()->streamAdditionalAttributes(out, depth + 1))
      return false;
    // Writes only the GlobalId, since the channel's data belong to its datasource info. A channel
    // listed twice is written twice, and startElement restores both entries.
    if (channels_)
      for (CChannelinfoImpl* channel : channels_->items()) {
        if (!WriteReference(out, "CHANNELINFO", depth + 1, channel->get_GlobalId().get())) {
          LogLine(kLevelError, "streamElement", "unexpected error");
          return false;
        }
      }
    // A missing list counts as written; the first failure skips the rest.
    return (!templates_ || StreamItems(*templates_.get(), out, "TEMPLATE", depth + 1)) &&
           (!children_ || StreamItems(*children_.get(), out, "CHANNELFOLDER", depth + 1));
  });
}

// ------------------------------------------------------------ folder lists
CChannelFolder* CChannelFolderCollection::deepWithGlobalId(std::string_view id) const {
  // With folders A and B, and A1 below A, the order is A, A1, B: a match in A1 wins over one in B.
  return DeepWithGlobalId<CChannelFolder>(this, id);
}

CChannelFolder* CChannelFolderCollection::deepWithExternalId(std::string_view id) const {
  return DeepWithExternalId<CChannelFolder>(this, id);
}

HRESULT CChannelFolderCollection::GetDeepWithGlobalId(BSTR GlobalId, IZelChannelFolder** newVal) {
  return Guard("GetDeepWithGlobalId", [&] { return HandOutFound(deepWithGlobalId(com::BstrToUtf8(GlobalId)), newVal); });
}

HRESULT CChannelFolderCollection::GetDeepWithExternalId(BSTR ExternalId, IZelChannelFolder** newVal) {
  return Guard("GetDeepWithExternalId",
               [&] { return HandOutFound(deepWithExternalId(com::BstrToUtf8(ExternalId)), newVal); });
}

}  // namespace quadrel
