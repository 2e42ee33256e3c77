// Channel folders: their tree, the channels they refer to, their templates.
#include "AdminChildren.h"

#include <vector>

#include "CProject.h"

#include "corelet/CXmlNullHandler.h"

namespace quadrel {

// ------------------------------------------------------------ channel folders
CChannelFolder::CChannelFolder() = default;
CChannelFolder::~CChannelFolder() = default;

HRESULT CChannelFolder::FinalConstruct() {
  if (HRESULT h = createAttributes(); FAILED(h)) return h;
  if (HRESULT h = channels_.Create(); FAILED(h)) return h;
  if (HRESULT h = children_.Create(); FAILED(h)) return h;
  return templates_.Create();
}

void CChannelFolder::FinalRelease() {
  if (children_) ReleaseItems<CChannelFolder>(*children_.get());
  children_.reset();
  if (templates_) ReleaseItems<CIdent>(*templates_.get());
  templates_.reset();
  if (channels_) channels_->clear();  // the datasource infos own the channels
  channels_.reset();
  releaseAttributes();
}

void CChannelFolder::fireValueEvent(int dispid) {
  if (dispid == 1) Fire_OnNameChange(this);
  if (dispid == 2) Fire_OnDescriptionChange(this);
}

void CChannelFolder::markProjectModified() { MarkProjectModified(ProjectInterface(project())); }

CChannelFolder* CChannelFolder::parentFolder() const { return dynamic_cast<CChannelFolder*>(parent_.get()); }

HRESULT CChannelFolder::get_Icon(VARIANT* pVal) {
  return Guard("get_Icon", [&] { return values::GetVariant<values::I4>(m_Icon, pVal); });
}

HRESULT CChannelFolder::put_Icon(VARIANT newVal) {
  return Guard("put_Icon", [&]() -> HRESULT {
    VARIANT converted;
    VariantInit(&converted);
    if (HRESULT h = VariantChangeType(&converted, &newVal, 0, VT_I4); FAILED(h)) return h;
    if (m_Icon.get() == converted.lVal) return S_OK;
    m_Icon = converted.lVal;
    markProjectModified();
    Fire_OnIconChange(this);
    return S_OK;
  });
}

HRESULT CChannelFolder::get_ChannelFolders(IZelChannelFolderCollection** pVal) { return children_.HandOut(pVal); }

HRESULT CChannelFolder::NewChannelFolder(BSTR Name, IZelChannelFolder** newVal) {
  return Guard("NewChannelFolder", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    if (!children_) return Unexpected("NewChannelFolder");
    com::ComObject<CChannelFolder>* child = nullptr;
    if (HRESULT h = CreateHeld(&child); FAILED(h)) return h;
    child->set_Name(com::BstrToUtf8(Name));
    if (HRESULT h = HandOut(static_cast<CChannelFolder*>(child), newVal); FAILED(h)) {
      com::detail::DefaultUnknown(child)->Release();
      return h;
    }
    children_->push_back(child);
    child->set_Project(project());
    child->setParentFolder(this);
    if (auto* p = dynamic_cast<CProject*>(project()))
      p->syncParameterCollection(static_cast<IZelChannelFolder*>(child), child->attributes(), "ZelChannelFolder");
    Fire_OnNewChannelFolder(this, child);
    markProjectModified();
    return S_OK;
  });
}

HRESULT CChannelFolder::DeleteChannelFolder(IZelChannelFolder* ChannelFolder, VARIANT* IsDeleted) {
  return Guard("DeleteChannelFolder", [&]() -> HRESULT {
    if (ChannelFolder == nullptr) return E_POINTER;
    const std::string id = IdOf(ChannelFolder);
    auto* child = children_ ? dynamic_cast<CChannelFolder*>(children_->withGlobalId(id)) : nullptr;
    if (child == nullptr) return E_INVALIDARG;
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    children_->remove(child);
    child->setParentFolder(nullptr);
    Fire_OnDeleteChannelFolder(this, child);
    markProjectModified();
    com::detail::DefaultUnknown(child)->Release();
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

HRESULT CChannelFolder::AddChannelinfo(IZelChannelinfo* ChannelinfoVal, VARIANT* IsAdded) {
  return Guard("AddChannelinfo", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsAdded); FAILED(h)) return h;
    if (ChannelinfoVal == nullptr) return E_POINTER;
    SetBool(IsAdded, false);
    if (project() == nullptr || !channels_) return S_OK;  // a folder without project finds no channel
    const std::string id = IdOf(ChannelinfoVal);
    CChannelinfo* found = nullptr;
    ForEachProjectChannel(project(), [&](CChannelinfo& channel) {
      if (channel.get_GlobalId().get() != id) return true;
      found = &channel;
      return false;
    });
    if (found == nullptr) return E_POINTER;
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
    if (channels_->withGlobalId(id) == nullptr) return S_OK;
    SetBool(IsRemoved, removeChannelinfo(id, false));
    return S_OK;
  });
}

bool CChannelFolder::removeChannelinfo(std::string_view id, bool deep) {
  if (channels_)
    while (CChannelinfoImpl* entry = channels_->withGlobalId(id)) {
      channels_->remove(entry);
      Fire_OnRemoveChannelinfo(this, dynamic_cast<CChannelinfo*>(entry));
      markProjectModified();
    }
  if (deep && children_)
    for (CChannelFolderImpl* item : std::vector<CChannelFolderImpl*>(children_->items()))
      if (auto* child = dynamic_cast<CChannelFolder*>(item); child && !child->removeChannelinfo(id, true))
        return false;
  return true;
}

HRESULT CChannelFolder::get_ParentFolder(IUnknown** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (CChannelFolder* parent = parentFolder()) {
    *pVal = com::detail::DefaultUnknown(parent);
    (*pVal)->AddRef();
    return S_OK;
  }
  IZelProject* project = ProjectInterface(this->project());
  if (project == nullptr) return S_OK;
  return project->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

HRESULT CChannelFolder::AddTemplate(BSTR bstrIdent, IZelIdent** pVal) {
  return Guard("AddTemplate", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!templates_) return Unexpected("AddTemplate");
    com::ComObject<CIdent>* ident = nullptr;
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
    CIdentImpl* found = templates_ ? templates_->withGlobalId(IdOf(Ident)) : nullptr;
    if (found == nullptr) {
      SetBool(IsRemoved, false);
      return S_OK;
    }
    templates_->remove(found);
    markProjectModified();
    ReleaseItem<CIdent>(found);
    SetBool(IsRemoved, true);
    return S_OK;
  });
}

CChannelFolder* CChannelFolder::getDeepWithGlobalId(std::string_view id) const {
  return FindNested<CChannelFolder>(children(), [&](const CChannelFolder& f) { return f.get_GlobalId().get() == id; });
}
CChannelFolder* CChannelFolder::getDeepWithExternalId(std::string_view id) const {
  return FindNested<CChannelFolder>(children(), [&](const CChannelFolder& f) { return f.get_ExternalId().get() == id; });
}

bool CChannelFolder::syncAdditionalAttributes() {
  if (auto* p = dynamic_cast<CProject*>(project()))
    p->syncParameterCollection(static_cast<IZelChannelFolder*>(this), attributes(), "ZelChannelFolder");
  if (children_)
    for (CChannelFolderImpl* item : children_->items())
      if (auto* child = dynamic_cast<CChannelFolder*>(item)) child->syncAdditionalAttributes();
  return true;
}

HRESULT CChannelFolder::SetParentFolder(IZelChannelFolder* ParentFolder, VARIANT* IsSet) {
  return Guard("SetParentFolder", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsSet); FAILED(h)) return h;
    SetBool(IsSet, false);
    auto* project = dynamic_cast<CProject*>(this->project());
    if (project == nullptr) return S_OK;  // a folder without project is in no tree
    const std::string myId = get_GlobalId().get();
    // The one reference that holds the folder moves with it.
    auto detach = [&] {
      bool taken = false;
      if (CChannelFolder* old = parentFolder())
        taken = old->children_ && old->children_->withGlobalId(myId) != nullptr &&
                old->children_->remove(old->children_->withGlobalId(myId));
      else
        taken = project->removeChannelFolder(myId);
      if (!taken) com::detail::DefaultUnknown(this)->AddRef();
    };
    if (ParentFolder == nullptr) {
      if (parentFolder() != nullptr) {
        detach();
        if (!project->addChannelFolder(this)) com::detail::DefaultUnknown(this)->Release();
      }
      setParentFolder(nullptr);
      Fire_OnParentFolderChange(this, nullptr);
      SetBool(IsSet, true);
      return S_OK;
    }
    const std::string id = IdOf(ParentFolder);
    // Under itself or below itself the folder would be its own ancestor.
    if (id == myId || getDeepWithGlobalId(id) != nullptr) {
      LogLine(kLevelWarning, "SetParentFolder", "moving to child not allowed");
      return S_OK;
    }
    CChannelFolder* parent = project->getChannelFolder(id);
    if (parent == nullptr || !parent->children_) {
      LogLine(kLevelWarning, "SetParentFolder", "parent folder not in project");
      return S_OK;
    }
    detach();
    parent->children_->push_back(this);
    setParentFolder(parent);
    Fire_OnParentFolderChange(this, parent);
    SetBool(IsSet, true);
    return S_OK;
  });
}

zel::CXmlHandler* CChannelFolder::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "CHANNELINFO") {
    const std::string id = getAttribute("REFERENCE", event);
    ForEachProjectChannel(project(), [&](CChannelinfo& channel) {
      if (channel.get_GlobalId().get() != id) return true;
      if (channels_) channels_->push_back(&channel);
      return false;
    });
    return zel::gSwallowTagSet;
  }
  if (tag == "TEMPLATE")
    return templates_ ? ReadNewChild<CIdent>(nullptr, event, *templates_.get()) : &zel::gNullHandler;
  if (tag == "CHANNELFOLDER") {
    if (!children_) return &zel::gNullHandler;
    zel::CXmlHandler* h = ReadNewChild<CChannelFolder>(nullptr, event, *children_.get());
    if (auto* child = dynamic_cast<CChannelFolder*>(h)) {
      child->set_Project(project());
      child->setParentFolder(this);
    }
    return h;
  }
  return CChannelFolderImpl::startElement(event);
}

bool CChannelFolder::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    if (!CChannelFolderImpl::streamElement(out, tag, depth) ||
        !attributes()->streamAdditionalAttributes(out, depth + 1))
      return false;
    if (channels_)
      for (CChannelinfoImpl* channel : channels_->items()) {
        if (!WriteReference(out, "CHANNELINFO", depth + 1, channel->get_GlobalId().get())) {
          LogLine(kLevelError, "streamElement", "unexpected error");
          return false;
        }
      }
    return (!templates_ || StreamItems(*templates_.get(), out, "TEMPLATE", depth + 1)) &&
           (!children_ || StreamItems(*children_.get(), out, "CHANNELFOLDER", depth + 1));
  });
}

// ------------------------------------------------------------ folder lists
CChannelFolder* CChannelFolderCollection::deepWithGlobalId(std::string_view id) const {
  for (CChannelFolderImpl* item : items()) {
    auto* folder = dynamic_cast<CChannelFolder*>(item);
    if (folder == nullptr) continue;
    if (folder->get_GlobalId().get() == id) return folder;
    if (CChannelFolder* below = folder->getDeepWithGlobalId(id)) return below;
  }
  return nullptr;
}

CChannelFolder* CChannelFolderCollection::deepWithExternalId(std::string_view id) const {
  for (CChannelFolderImpl* item : items()) {
    auto* folder = dynamic_cast<CChannelFolder*>(item);
    if (folder == nullptr) continue;
    if (folder->get_ExternalId().get() == id) return folder;
    if (CChannelFolder* below = folder->getDeepWithExternalId(id)) return below;
  }
  return nullptr;
}

HRESULT CChannelFolderCollection::GetDeepWithGlobalId(BSTR GlobalId, IZelChannelFolder** newVal) {
  return Guard("GetDeepWithGlobalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    CChannelFolder* found = deepWithGlobalId(com::BstrToUtf8(GlobalId));
    return found != nullptr ? HandOut(found, newVal) : S_OK;
  });
}

HRESULT CChannelFolderCollection::GetDeepWithExternalId(BSTR ExternalId, IZelChannelFolder** newVal) {
  return Guard("GetDeepWithExternalId", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    CChannelFolder* found = deepWithExternalId(com::BstrToUtf8(ExternalId));
    return found != nullptr ? HandOut(found, newVal) : S_OK;
  });
}

}  // namespace quadrel
