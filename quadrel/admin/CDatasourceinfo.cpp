// Datasource infos: their channels (new, delete), the building they belong
// to, the copy, the attribute sweep, and the list's lookups.
#include <stdexcept>

#include "AdminChildren.h"
#include "CBuilding.h"
#include "CProject.h"
#include "com/ComPtr.h"
#include "com/dispatch.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {


// The first failing step ends the construction, so channels_ can still be empty when FinalRelease
// runs.
HRESULT CDatasourceinfo::FinalConstruct() {
  if (HRESULT h = createAttributes(); FAILED(h)) return h;
  if (HRESULT h = channels_.Create(); FAILED(h)) return h;
  channels_->set_Datasource(this);
  return S_OK;
}

// The channels are released while the list still exists, because the list is what leads to them;
// once it is reset they could no longer be reached.
void CDatasourceinfo::FinalRelease() {
  if (channels_) ReleaseItems<CChannelinfo>(*channels_.get());
  channels_.reset();
  releaseAttributes();
}

// Ids other than 1 and 2 fire no event.
void CDatasourceinfo::fireValueEvent(int dispid) {
  if (dispid == 1) Fire_OnNameChange(this);
  if (dispid == 2) Fire_OnDescriptionChange(this);
}

HRESULT CDatasourceinfo::get_MeasurementModule(BSTR* pVal) {
  return values::GetText(m_MeasurementModule, pVal);
}

HRESULT CDatasourceinfo::put_MeasurementModule(BSTR newVal) {
  return Guard("put_MeasurementModule", [&]() -> HRESULT {
    // Putting the text already stored ends here, so it neither marks the building as modified nor
    // notifies dependents.
    if (!AssignIfChanged(m_MeasurementModule, com::BstrToUtf8(newVal))) return S_OK;
    MarkBuildingModified(building(), 1);
    notifyDependents();
    return S_OK;
  });
}

HRESULT CDatasourceinfo::NewChannelinfo(BSTR Name, IZelChannelinfo** pVal) {
  return Guard("NewChannelinfo", [&]() -> HRESULT {
    // Clears the result before anything can fail, so the caller holds null after each later error.
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!channels_) return Unexpected("NewChannelinfo");
    com::ComObject<CChannelinfo>* channel = nullptr;
    if (HRESULT h = CreateHeld(&channel); FAILED(h)) return h;
    channel->set_Name(com::BstrToUtf8(Name));
    channels_->push_back(channel);
    channel->set_Datasource(this);
    // Fired only after the channel is named, listed and linked to this datasource, so a listener
    // that looks it up finds it complete.
    Fire_OnNewChannelinfo(this, channel);
    MarkProjectModified(ProjectInterface(project()));
    return HandOut(static_cast<CChannelinfo*>(channel), pVal);
  });
}

// The channel is looked up by its GlobalId in this datasource's own list, so a channel of another
// datasource gives E_INVALIDARG. IsDeleted is initialised only after that check and stays
// untouched when the argument is refused.
HRESULT CDatasourceinfo::DeleteChannelinfo(IZelChannelinfo* Channelinfo, VARIANT* IsDeleted) {
  return Guard("DeleteChannelinfo", [&]() -> HRESULT {
    if (Channelinfo == nullptr) return E_POINTER;
    // A copy of the id, which is still needed for the sub-channels after the channel has left the
    // list.
    const std::string id = IdOf(Channelinfo);
    if (!channels_ || channels_->withGlobalId(id) == nullptr) return E_INVALIDARG;
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (auto* p = dynamic_cast<CProject*>(project())) p->removeChannelinfoFromFolders(id);
    CChannelinfo* gone = channels_->getByGlobalId(id);
    if (gone == nullptr) {
      SetBool(IsDeleted, false);
      return S_OK;
    }
    // The order matters: the channel leaves the list first, so listeners no longer find it there,
    // but its release comes last because the event still passes the object itself.
    channels_->remove(gone);
    Fire_OnDeleteChannelinfo(this, gone);
    // Its sub-channels become top-level channels.
    for (CChannelinfoImpl* item : channels_->items())
      if (item->m_SubChannelOf.get() == id) item->m_SubChannelOf = std::string();
    MarkProjectModified(ProjectInterface(project()));
    ReleaseItem<CChannelinfo>(static_cast<CChannelinfoImpl*>(gone));
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

// A datasource without a building answers null with S_OK, so callers must test the pointer and not
// only the result.
HRESULT CDatasourceinfo::get_Building(IZelBuilding** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* building = dynamic_cast<CBuilding*>(building_.get());
  return building ? HandOut(building, pVal) : S_OK;
}

// Virtual means that no building is linked; the answer is derived on each call and so follows
// SetParentBuilding at once.
HRESULT CDatasourceinfo::get_IsVirtual(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetBool(pVal, building_.get() == nullptr);
  return S_OK;
}

// Copies description, icon, measurement module and additional attributes; name, datasource id,
// channels and building are not taken over. Failure shows only in Successful, as the result is
// S_OK even for a null Org. The values are put one after the other, so those copied before a
// failure stay.
HRESULT CDatasourceinfo::CopyFrom(IZelDatasourceinfo* Org, VARIANT* Successful) {
  if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
  SetBool(Successful, false);
  if (Org == nullptr) {
    LogLine(kLevelError, "CopyFrom", "NULL pointer for org");
    return S_OK;
  }
  try {
    // Pairs a getter of the source with the matching put of this object; a failed copy throws,
    // which skips the remaining steps and leaves Successful at false.
    auto text = [&](HRESULT (IZelDatasourceinfo::*get)(BSTR*), HRESULT (CDatasourceinfo::*put)(BSTR)) {
      if (!CopyTextProperty(Org, get, this, put)) throw std::runtime_error("text");
    };
    text(&IZelDatasourceinfo::get_Description, &CDatasourceinfo::put_Description);
    VARIANT icon;
    VariantInit(&icon);
    if (FAILED(Org->get_Icon(&icon)) || FAILED(put_Icon(icon))) throw std::runtime_error("icon");
    text(&IZelDatasourceinfo::get_MeasurementModule, &CDatasourceinfo::put_MeasurementModule);
    com::ComPtr<IZelParameterCollection> from;
    // A source without an attribute list skips this step, and the copy still counts as successful.
    if (SUCCEEDED(Org->get_AdditionalAttributes(&from)) && from && attributes() != nullptr) {
      VARIANT mode;
      VariantInit(&mode);
      mode.vt = VT_I4;
      mode.lVal = 1;
      VARIANT ok;
      VariantInit(&ok);
      attributes()->CopyFrom(from.get(), mode, &ok);
    }
    SetBool(Successful, true);
  } catch (...) {
    LogLine(kLevelError, "CopyFrom", "unexpected error");
  }
  return S_OK;
}

// Links the datasource to a building of the same project, or detaches it when ParentBuilding is
// null. A refused building gives S_OK with IsSet false, and the old link stays.
HRESULT CDatasourceinfo::SetParentBuilding(IZelBuilding* ParentBuilding, VARIANT* IsSet) {
  if (HRESULT h = InitOut(IsSet); FAILED(h)) return h;
  SetBool(IsSet, false);
  try {
    CBuilding* target = nullptr;
    if (ParentBuilding != nullptr) {
      auto* p = dynamic_cast<CProject*>(project());
      // Searches the project by id, so the link points to the project's own object and not to
      // whatever object the client passed in.
      target = p && p->buildings() ? dynamic_cast<CBuilding*>(p->buildings()->withGlobalId(IdOf(ParentBuilding)))
                                   : nullptr;
      if (target == nullptr) {
        LogLine(kLevelWarning, "SetParentBuilding", "parent building not in project");
        return S_OK;
      }
      // A building with a non-empty CopyOf is a variant and cannot be a parent.
      if (!target->get_CopyOf().get().empty()) {
        LogLine(kLevelError, "SetParentBuilding", "operation not allowed for building variants");
        return S_OK;
      }
    }
    // Read before the link is changed, because the channels need the former building to compare
    // with.
    CRootImpl* old = building_.get();
    building_.set(target);
    reconnectBuilding(old, target);
    // The event with id 5 is not part of the event interface; it is fired
    // by its dispatch id.
    IDispatch* self = static_cast<IZelDatasourceinfo*>(this);
    // Stays null when the datasource was detached, so listeners get a null second argument.
    IDispatch* fresh = target ? static_cast<IDispatch*>(static_cast<IZelBuilding*>(target)) : nullptr;
    com::ArgList call(2);
    call.add(com::ArgType::ItfDispatch, &self);
    call.add(com::ArgType::ItfDispatch, &fresh);
    call.fire(connectionPoint(), 5);
    SetBool(IsSet, true);
  } catch (...) {
    LogLine(kLevelError, "SetParentBuilding", "unexpected error");
  }
  return S_OK;
}

// Moves the links from one building object to another. Buildings are compared by GlobalId, not by
// address: a datasource linked to A follows a change from A to B, while one linked to C keeps C.
// The channels are told in either case. After SetParentBuilding the own link is already the new
// one, so there the call mainly serves the channels.
void CDatasourceinfo::reconnectBuilding(CRootImpl* oldBuilding, CRootImpl* newBuilding) {
  try {
    if (building_.get() != nullptr && oldBuilding != nullptr &&
        building_.get()->get_GlobalId().get() == oldBuilding->get_GlobalId().get())
      building_.set(newBuilding);
    if (channels_)
      for (CChannelinfoImpl* item : channels_->items())
        if (auto* channel = dynamic_cast<CChannelinfo*>(item)) channel->reconnectBuilding(oldBuilding, newBuilding);
  } catch (...) {
    LogLine(kLevelError, "reconnectBuilding", "reconnect failed");
  }
}

// Takes the entity with this id away from each channel that uses it. True also when no channel
// does; the first channel that refuses ends the loop with false, and channels handled before it
// stay without the entity.
bool CDatasourceinfo::removeAdministrationEntity(std::string_view id) {
  if (!channels_) return true;
  for (CChannelinfoImpl* item : channels_->items()) {
    auto* channel = dynamic_cast<CChannelinfo*>(item);
    if (channel == nullptr || channel->administrationEntity() == nullptr ||
        channel->administrationEntity()->get_GlobalId().get() != id)
      continue;
    VARIANT ok;
    VariantInit(&ok);
    if (FAILED(channel->RemoveAdministrationEntity(&ok)) || ok.boolVal == VARIANT_FALSE) return false;
  }
  return true;
}

// Flag 0 removes all attributes; otherwise an attribute goes when it shares at least one bit with
// the flag. With flag 6, an attribute flagged 2 is removed (2 & 6 = 2) and one flagged 1 stays (1
// & 6 = 0). Without an attribute list the answer is still true.
HRESULT CDatasourceinfo::DeleteAllAdditionalAttribute(VARIANT vFlag, VARIANT* IsDeleted) {
  return Guard("DeleteAllAdditionalAttribute", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    LONG flag = 0;
    if (FAILED(ArgToI4(vFlag, flag)))
      return ReportFailure("DeleteAllAdditionalAttribute", "unknown flag type (expected I4) !");
    if (CParameterCollection* list = attributes()) {
      IUnknown* self = static_cast<IZelDatasourceinfo*>(this);
      // Runs from the end, so a removal does not shift entries still to be visited. The test comes
      // before the decrement: with size 3 the body sees 2, 1, 0, and the unsigned index never
      // wraps inside it.
      for (std::size_t i = list->size(); i-- > 0;) {
        CParameterImpl* p = (*list)[i];
        if (flag == 0 || (p->m_Flag.get() & flag) != 0) list->removeParameter(p->get_GlobalId().get(), self);
      }
    }
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

zel::CXmlHandler* CDatasourceinfo::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "CHANNELINFO"sv) {
    // Without a list there is nowhere to put the channel, so its element goes to the null handler.
    if (!channels_) return &zel::gNullHandler;
    zel::CXmlHandler* h = ReadNewChild<CChannelinfo>(nullptr, event, *channels_.get());
    // The handler returned may be something other than a channel; only a real channel gets its
    // link back to this datasource.
    if (auto* channel = dynamic_cast<CChannelinfo*>(h)) channel->set_Datasource(this);
    return h;
  }
  return CDatasourceinfoImpl::startElement(event);
}

// Writes its own start tag because it carries REFERENCE, the id of the building, which is left
// empty for a virtual datasource. Values, attributes, channels and end tag follow in this order,
// and the first part that fails stops the rest.
bool CDatasourceinfo::streamElement(std::ostream& out, const std::string& tag, int depth) {
  std::string line(static_cast<std::size_t>(depth), '\t');
  line.append("<").append(tag).append(" ID=\"");
  zel::CXmlText::appendEscaped(line, get_GlobalId().get(), true);
  line.append("\" REFERENCE=\"");
  if (building_.get() != nullptr) zel::CXmlText::appendEscaped(line, building_.get()->get_GlobalId().get(), true);
  line.append("\">\n");
  out << line;
  if (!out) return false;
  return CDatasourceinfoImpl::streamElement(out, tag, depth) &&
         attributes()->streamAdditionalAttributes(out, depth + 1) &&
         (!channels_ || StreamItems(*channels_.get(), out, "CHANNELINFO", depth + 1)) && WriteEndTag(out, tag, depth);
}

// ------------------------------------------------------------ lists
HRESULT CDatasourceinfoCollection::GetWithDatasourceId(BSTR DatasourceId, IZelDatasourceinfo** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  const std::string text = com::BstrToUtf8(DatasourceId);
  // The first match in list order wins; without one the result is null with S_OK.
  for (std::size_t i = 0; i < size(); ++i)
    if ((*this)[i]->m_DatasourceId.get() == text) return itemAt(i, pVal);
  return S_OK;
}

// Searches the channels of each datasource in list order and hands out the first match, so an id
// used in two datasources gives the channel of the earlier one. No match is null with S_OK.
HRESULT CDatasourceinfoCollection::GetChannelWithChannelId(BSTR ChannelId, IZelChannelinfo** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  const std::string text = com::BstrToUtf8(ChannelId);
  for (CDatasourceinfoImpl* item : items()) {
    auto* source = dynamic_cast<CDatasourceinfo*>(item);
    if (source == nullptr || source->channelinfos() == nullptr) continue;
    for (CChannelinfoImpl* c : source->channelinfos()->items())
      if (c->m_ChannelId.get() == text)
        if (auto* channel = dynamic_cast<CChannelinfo*>(c)) return HandOut(channel, pVal);
  }
  return S_OK;
}

CDatasourceinfo* CDatasourceinfoCollection::getByGlobalId(std::string_view id) const {
  return dynamic_cast<CDatasourceinfo*>(withGlobalId(id));
}

// Valid are 0 to size - 1: in a list of 3, both -1 and 3 are logged and give null.
CDatasourceinfo* CDatasourceinfoCollection::getByIndex(long index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= size()) {
    SendLog(kLevelError, "CDatasourceinfoCollection::getByIndex - Index out of bounds");
    return nullptr;
  }
  auto* source = dynamic_cast<CDatasourceinfo*>((*this)[static_cast<std::size_t>(index)]);
  if (source == nullptr) SendLog(kLevelError, "CDatasourceinfoCollection::getByIndex - Fatal error");
  return source;
}

}  // namespace quadrel
