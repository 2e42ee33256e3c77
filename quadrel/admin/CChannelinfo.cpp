// Channel infos: values, links to an administration entity and to an
// energy source or water terminal, sub-channels within the datasource info,
// counters, and the channel list's own lookups.
#include "AdminChildren.h"
#include "CBuilding.h"
#include "CProject.h"
#include "CSupply.h"
#include "corelet/CXmlNullHandler.h"

#include <stdexcept>

namespace quadrel {

namespace {

// Yields null both when the channel has no project and when the linked object is not a CProject,
// so one null test covers both cases for the callers.
CProject* ProjectOf(const CChannelinfo& channel) { return dynamic_cast<CProject*>(channel.project()); }

// One empty link element "<TAG REFERENCE="id"></TAG>" when the link is set.
bool WriteLink(std::ostream& out, const char* tag, const CRootImpl* target, int depth) {
  // A missing target counts as success, because streamElement joins its writers with && and a
  // false here would cut off everything after it. False therefore means that WriteReference itself
  // failed.
  return target == nullptr || WriteReference(out, tag, depth, target->get_GlobalId().get());
}
}  // namespace

// ------------------------------------------------------------ life cycle
HRESULT CChannelinfo::FinalConstruct() {
  // When the attributes cannot be created the counter list is not attempted either, so counters_
  // can be empty. FinalRelease and the counter methods test it before use.
  if (HRESULT h = createAttributes(); FAILED(h)) return h;
  return counters_.Create();
}

void CChannelinfo::FinalRelease() {
  // The counters are released through the list, so this has to happen before the list itself is
  // reset.
  if (counters_) ReleaseItems<CCounter>(*counters_.get());
  counters_.reset();
  releaseAttributes();
}

// Maps a property's dispid to its change event. Only 1, 2 and 9 have one; any other id passes
// through without effect.
void CChannelinfo::fireValueEvent(int dispid) {
  if (dispid == 1) Fire_OnNameChange(this);
  if (dispid == 2) Fire_OnDescriptionChange(this);
  if (dispid == 9) Fire_OnIconChange(this);
}

// The argument is not used. The project to mark is the one project() finds, so a channel within a
// datasource info marks that info's project.
void CChannelinfo::markModified(int) { MarkProjectModified(ProjectInterface(project())); }

CDatasourceinfo* CChannelinfo::datasource() const { return dynamic_cast<CDatasourceinfo*>(datasource_.get()); }
void CChannelinfo::set_Datasource(CDatasourceinfo* datasource) { datasource_.set(datasource); }
// The datasource info takes precedence as soon as one is linked, even if its own project is null;
// project_ counts only for a channel without a datasource info. Lookups by reference and the
// modified mark all go through here.
CRootImpl* CChannelinfo::project() const {
  CDatasourceinfo* source = datasource();
  return source ? source->project() : project_.get();
}

// Finds a channel by GlobalId in the list of this channel's own datasource info, which is the
// scope of all sub-channel relations. The channel itself can be the result too. Null when there is
// no datasource info, no list or no match.
CChannelinfo* CChannelinfo::sibling(std::string_view id) const {
  CDatasourceinfo* source = datasource();
  return source && source->channelinfos() ? source->channelinfos()->getByGlobalId(id) : nullptr;
}

HRESULT CChannelinfo::get_Datasourceinfo(IZelDatasourceinfo** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  CDatasourceinfo* source = datasource();
  // A channel without a datasource info answers E_POINTER here, whereas a missing administration
  // entity or parent channel is reported as S_OK.
  return source ? HandOut(source, pVal) : E_POINTER;
}

// ------------------------------------------------------------ administration entity
HRESULT CChannelinfo::get_AdministrationEntity(IZelAdministrationEntity** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* entity = dynamic_cast<CAdministrationEntity*>(entity_.get());
  // Having no entity is a normal state, so the call still succeeds and the caller has to test the
  // pointer it receives.
  return entity ? HandOut(entity, pVal) : S_OK;
}

HRESULT CChannelinfo::get_HasAdministrationEntity(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetBool(pVal, entity_.get() != nullptr);
  return S_OK;
}

HRESULT CChannelinfo::AddAdministrationEntity(IZelAdministrationEntity* pVal, VARIANT* Successful) {
  return Guard("AddAdministrationEntity", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    SetBool(Successful, false);
    CProject* project = ProjectOf(*this);
    // A linked entity is not replaced: the caller must remove it first. This refusal, like a
    // missing project or entity list, is S_OK with Successful at FALSE, not an error code.
    if (entity_.get() != nullptr || project == nullptr || project->entities() == nullptr) return S_OK;
    // Only the GlobalId of the argument is used. The link goes to the object that the project's
    // own list holds under that id, so an entity unknown to the project is refused.
    auto* entity = dynamic_cast<CAdministrationEntity*>(project->entities()->withGlobalId(IdOf(pVal)));
    if (entity == nullptr) return S_OK;
    // The link is set before the event fires, so a handler that asks the channel for its entity
    // already gets the new one.
    entity_.set(entity);
    Fire_OnAddAdministrationEntity(this, entity);
    markModified(1);
    SetBool(Successful, true);
    return S_OK;
  });
}

HRESULT CChannelinfo::RemoveAdministrationEntity(VARIANT* Successful) {
  return Guard("RemoveAdministrationEntity", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    // The pointer is kept in a local because the event below still has to name the entity after
    // the link has been cleared.
    auto* entity = dynamic_cast<CAdministrationEntity*>(entity_.get());
    SetBool(Successful, entity != nullptr);
    if (entity == nullptr) return S_OK;
    entity_.set(nullptr);
    Fire_OnRemoveAdministrationEntity(this, entity);
    markModified(1);
    return S_OK;
  });
}

// Clears the link only if it points to this very object, compared by address and not by GlobalId.
// Unlike RemoveAdministrationEntity it neither fires an event nor marks the project; the result
// tells the caller whether this channel was affected.
bool CChannelinfo::forgetAdministrationEntity(CRootImpl* entity) {
  if (entity == nullptr || entity_.get() != entity) return false;
  entity_.set(nullptr);
  return true;
}

// ------------------------------------------------------------ energy source and water terminal
CEnergySourceImpl* CChannelinfo::energySource() const { return dynamic_cast<CEnergySourceImpl*>(supply_.get()); }
CWaterTerminalImpl* CChannelinfo::waterTerminal() const { return dynamic_cast<CWaterTerminalImpl*>(supply_.get()); }

HRESULT CChannelinfo::get_EnergySource(IZelEnergySource** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* source = dynamic_cast<CEnergySource*>(energySource());
  // E_POINTER also covers a channel that is linked to a water terminal. get_HasEnergySource
  // answers the question without an error code.
  return source ? HandOut(source, pVal) : E_POINTER;
}

HRESULT CChannelinfo::get_WaterTerminal(IZelWaterTerminal** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* terminal = dynamic_cast<CWaterTerminal*>(waterTerminal());
  return terminal ? HandOut(terminal, pVal) : E_POINTER;
}

HRESULT CChannelinfo::get_HasEnergySource(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetBool(pVal, energySource() != nullptr);
  return S_OK;
}

HRESULT CChannelinfo::get_HasWaterTerminal(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  SetBool(pVal, waterTerminal() != nullptr);
  return S_OK;
}

namespace {
// Attaching one supply connection: refused while either kind is linked;
// the connection is looked up through the project's sites.
template <class Lookup>
HRESULT AttachSupply(CChannelinfo& channel, CLink<CRootImpl>& link, VARIANT* Successful,
                     const char* method, const char* missing, Lookup&& lookup) {
  // Set up front so that each refusal below only needs to log and return S_OK.
  SetBool(Successful, false);
  // The link is tested without regard to its kind: with a water terminal linked, AddEnergySource
  // is refused as well until RemoveWaterTerminal has been called.
  if (link.get() != nullptr) {
    CChannelinfo::LogLine(kLevelWarning, method, "already connected");
    return S_OK;
  }
  CProject* project = ProjectOf(channel);
  CRootImpl* found = project ? lookup(*project) : nullptr;
  // A channel without a project and an id that the project does not know end in the same log line.
  if (found == nullptr) {
    CChannelinfo::LogLine(kLevelError, method, missing);
    return S_OK;
  }
  link.set(found);
  // No event is fired for supply connections; the project's modified mark is the only
  // notification.
  channel.markModified(1);
  SetBool(Successful, true);
  return S_OK;
}
}  // namespace

HRESULT CChannelinfo::AddEnergySource(IZelEnergySource* pVal, VARIANT* Successful) {
  return Guard("AddEnergySource", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    // The lookup below captures id by reference. That works because AttachSupply calls it before
    // returning and does not keep it.
    const std::string id = IdOf(pVal);
    return AttachSupply(*this, supply_, Successful, "AddEnergySource", "energysource not found.",
                        [&](CProject& p) -> CRootImpl* { return p.getEnergySource(id); });
  });
}

HRESULT CChannelinfo::AddWaterTerminal(IZelWaterTerminal* pVal, VARIANT* Successful) {
  return Guard("AddWaterTerminal", [&]() -> HRESULT {
    if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
    if (pVal == nullptr) return E_POINTER;
    const std::string id = IdOf(pVal);
    return AttachSupply(*this, supply_, Successful, "AddWaterTerminal", "waterterminal not found.",
                        [&](CProject& p) -> CRootImpl* { return p.getWaterTerminal(id); });
  });
}

HRESULT CChannelinfo::RemoveEnergySource(VARIANT* Successful) {
  if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
  // The kind is checked before clearing, since the link is shared: with a water terminal linked
  // this leaves it in place and answers FALSE.
  const bool linked = energySource() != nullptr;
  if (linked) {
    supply_.set(nullptr);
    markModified(1);
  }
  SetBool(Successful, linked);
  return S_OK;
}

HRESULT CChannelinfo::RemoveWaterTerminal(VARIANT* Successful) {
  if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
  const bool linked = waterTerminal() != nullptr;
  if (linked) {
    supply_.set(nullptr);
    markModified(1);
  }
  SetBool(Successful, linked);
  return S_OK;
}

// The supply counterpart of forgetAdministrationEntity: it compares by address, clears without
// marking the project, and returns true only if the link pointed to this connection.
bool CChannelinfo::forgetSupply(CRootImpl* connection) {
  if (connection == nullptr || supply_.get() != connection) return false;
  supply_.set(nullptr);
  return true;
}

// Moves the supply link from a connection of the old building to the one with the same GlobalId in
// the new building. It relies on both buildings still being alive and on the GlobalIds having been
// carried over.
void CChannelinfo::reconnectBuilding(CRootImpl* oldBuilding, CRootImpl* newBuilding) {
  try {
    CRootImpl* linked = supply_.get();
    if (linked == nullptr) return;
    const std::string id = linked->get_GlobalId().get();
    auto* from = dynamic_cast<CBuilding*>(oldBuilding);
    auto* to = dynamic_cast<CBuilding*>(newBuilding);
    // The kind must be read while the link still points to the old connection. It selects the
    // lookup in both buildings, so a water terminal is replaced only by a water terminal.
    const bool water = waterTerminal() != nullptr;
    CRootImpl* target = nullptr;
    if (from != nullptr && to != nullptr) {
      if (water && from->getWaterTerminal(id) != nullptr) target = to->getWaterTerminal(id);
      if (!water && from->getEnergySource(id) != nullptr) target = to->getEnergySource(id);
    }
    supply_.set(target);
  } catch (...) {
    LogLine(kLevelError, "reconnectBuilding", "reconnect failed");
  }
}

// ------------------------------------------------------------ copy
HRESULT CChannelinfo::CopyFrom(IZelChannelinfo* Org, VARIANT* Successful) {
  // Problems are reported through Successful and the log; the return value stays S_OK once the out
  // parameter is accepted, even for a null Org.
  if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
  SetBool(Successful, false);
  if (Org == nullptr) {
    LogLine(kLevelError, "CopyFrom", "NULL pointer for org");
    return S_OK;
  }
  try {
    // Copies one text through a getter of the interface and the matching setter of this class. The
    // exception ends the whole copy at the first failure, but nothing is rolled back: if Type
    // fails, Description and Icon already hold the new values.
    auto text = [&](HRESULT (IZelChannelinfo::*get)(BSTR*), HRESULT (CChannelinfo::*put)(BSTR)) {
      if (!CopyTextProperty(Org, get, this, put)) throw std::runtime_error("text");
    };
    // Only Description, Icon, Type, Signaltype, Location and Subtype are taken over. Identifying
    // values such as the channel id and the external id stay those of this channel.
    text(&IZelChannelinfo::get_Description, &CChannelinfo::put_Description);
    VARIANT icon;
    VariantInit(&icon);
    if (FAILED(Org->get_Icon(&icon)) || FAILED(put_Icon(icon))) throw std::runtime_error("icon");
    text(&IZelChannelinfo::get_Type, &CChannelinfo::put_Type);
    text(&IZelChannelinfo::get_Signaltype, &CChannelinfo::put_Signaltype);
    text(&IZelChannelinfo::get_Location, &CChannelinfo::put_Location);
    text(&IZelChannelinfo::get_Subtype, &CChannelinfo::put_Subtype);
    SetBool(Successful, true);
  } catch (...) {
    LogLine(kLevelError, "CopyFrom", "unexpected error");
  }
  return S_OK;
}

// ------------------------------------------------------------ sub-channels
HRESULT CChannelinfo::AddSubChannel(IZelChannelinfo* pVal, VARIANT* Successful) {
  if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
  if (pVal == nullptr) return E_POINTER;
  SetBool(Successful, false);
  try {
    const std::string candidate = IdOf(pVal);
    // The candidate may be neither this channel nor one of its ancestors.
    std::string walk = get_GlobalId().get();
    // Walks from this channel up to its topmost ancestor by GlobalId. If A is the parent of B and
    // B of C, then C.AddSubChannel(A) visits C, B and A, meets the candidate and is refused.
    // Starting at the channel itself also refuses adding it to itself.
    for (std::size_t steps = 0; !walk.empty(); ++steps) {
      if (walk == candidate) {
        LogLine(kLevelWarning, "AddSubChannel", "recursive entry not allowed");
        return S_OK;
      }
      CChannelinfo* up = sibling(walk);
      // Both conditions merely end the walk. An ancestor that cannot be found is treated like the
      // top of the chain, and the candidate still has to pass the lookup below.
      if (up == nullptr || steps > 100000) break;  // a broken file may hold a loop
      walk = up->m_SubChannelOf.get();
    }
    // The candidate must belong to the same datasource info, since parents are later looked up
    // there by GlobalId too.
    CChannelinfo* sub = sibling(candidate);
    if (sub == nullptr) {
      LogLine(kLevelWarning, "AddSubChannel", "channel not found");
      return S_OK;
    }
    // The relation is stored only in the child, as the GlobalId of its parent. A channel thus has
    // one parent at most, and adding it here takes it away from a previous one without an event
    // for that parent.
    sub->m_SubChannelOf = get_GlobalId().get();
    Fire_OnAddSubChannel(this, sub);
    SetBool(Successful, true);
  } catch (...) {
    LogLine(kLevelError, "AddSubChannel", "unexpected error");
  }
  return S_OK;
}

HRESULT CChannelinfo::RemoveSubChannel(IZelChannelinfo* pVal, VARIANT* Successful) {
  if (HRESULT h = InitOut(Successful); FAILED(h)) return h;
  if (pVal == nullptr) return E_POINTER;
  SetBool(Successful, false);
  try {
    CChannelinfo* sub = sibling(IdOf(pVal));
    if (sub == nullptr) {
      LogLine(kLevelWarning, "RemoveSubChannel", "channel not found");
      return S_OK;
    }
    sub->m_SubChannelOf = std::string();
    Fire_OnRemoveSubChannel(this, sub);
    SetBool(Successful, true);
  } catch (...) {
    LogLine(kLevelError, "RemoveSubChannel", "unexpected error");
  }
  return S_OK;
}

// Builds a new list on each call by searching the datasource info for channels that name this one
// as parent. It holds direct children only, in the order of the datasource info, and does not
// follow later changes.
HRESULT CChannelinfo::get_SubChannelinfos(IZelChannelinfoCollection** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  com::ComObject<CChannelinfoCollection>* list = nullptr;
  if (FAILED(CreateHeld(&list))) return S_OK;
  const std::string self = get_GlobalId().get();
  if (CDatasourceinfo* source = datasource(); source && source->channelinfos())
    for (CChannelinfoImpl* item : source->channelinfos()->items())
      if (item->m_SubChannelOf.get() == self) list->push_back(item);
  const HRESULT h = HandOut(static_cast<CChannelinfoCollection*>(list), pVal);
  // Released only after HandOut, so that the list is still alive while pVal is being filled; the
  // result is kept in h because the list may be gone afterwards.
  com::detail::DefaultUnknown(list)->Release();
  return h;
}

HRESULT CChannelinfo::get_IsSubChannel(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  // Looks only at the stored id, not at whether such a channel exists. The answer can be TRUE
  // while get_ParentChannel finds nothing.
  SetBool(pVal, !m_SubChannelOf.get().empty());
  return S_OK;
}

HRESULT CChannelinfo::get_ParentChannel(IZelChannelinfo** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  try {
    // No parent is S_OK without a log line; a stored id that no longer matches a channel is S_OK
    // with a warning; only an exception leads to E_FAIL.
    if (m_SubChannelOf.get().empty()) return S_OK;
    CChannelinfo* parent = sibling(m_SubChannelOf.get());
    if (parent == nullptr) {
      LogLine(kLevelWarning, "get_ParentChannel", "parent channel not found");
      return S_OK;
    }
    return HandOut(parent, pVal);
  } catch (...) {
    LogLine(kLevelError, "get_ParentChannel", "unexpected error");
    return E_FAIL;
  }
}

// ------------------------------------------------------------ counters
HRESULT CChannelinfo::get_Counters(IZelCounterCollection** pVal) {
  if (HRESULT h = counters_.HandOut(pVal); FAILED(h)) return h;
  return counters_ ? S_OK : E_FAIL;
}

HRESULT CChannelinfo::NewCounter(VARIANT vDateTime, IZelCounter** newVal) {
  return Guard("NewCounter", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    if (!counters_) return Unexpected("NewCounter");
    zel::CDateTime now;
    // The current time is the default and stays in effect when the caller gives no date.
    now.SetCurrentTime();
    double date = now.GetDATE();
    if (IsGiven(vDateTime)) {
      VARIANT converted;
      // VariantChangeType clears its destination first, so the variant has to be initialised.
      // Other types are accepted if they convert: the double 45000.5 becomes day 45000 at noon.
      // The conversion comes before the counter is created, so a failure leaves nothing to undo.
      VariantInit(&converted);
      if (FAILED(VariantChangeType(&converted, &vDateTime, 0, VT_DATE)))
        return ReportFailure("NewCounter", "the VARIANT type of vDateTime is not supported!");
      date = converted.date;
    }
    com::ComObject<CCounter>* counter = nullptr;
    if (HRESULT h = CreateHeld(&counter); FAILED(h)) return h;
    // Dated before it joins the channel: the list files it once, under
    // that date.
    counter->m_BuiltinDate = date;
    counter->setChannel(this);
    counters_->add(counter);
    // Fired once the counter has its date, its channel and its place in the list, so handlers see
    // it complete.
    Fire_OnNewCounter(this, counter);
    markModified(1);
    return HandOut(counter, newVal);
  });
}

HRESULT CChannelinfo::DeleteCounter(IZelCounter* Counter, VARIANT* IsDeleted) {
  return Guard("DeleteCounter", [&]() -> HRESULT {
    if (Counter == nullptr) return E_POINTER;
    if (!counters_) return Unexpected("DeleteCounter");
    // The counter is identified by GlobalId within this channel's list, and a counter of another
    // channel gives E_INVALIDARG.
    const long index = counters_->indexOfGlobalId(IdOf(Counter));
    if (index < 0) return E_INVALIDARG;
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    CCounterImpl* found = (*counters_)[static_cast<std::size_t>(index)];
    // The order matters: the counter leaves the list first, so handlers no longer find it there,
    // and it is released last because the event still passes it on.
    counters_->take(found);
    Fire_OnDeleteCounter(this, dynamic_cast<CCounter*>(found));
    markModified(1);
    ReleaseItem<CCounter>(found);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

HRESULT CChannelinfo::get_CurrentCounter(IZelCounter** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  // The test for an empty list also protects the index below, as size() - 1 would wrap around at
  // zero. The last counter in list order is the current one.
  if (!counters_ || counters_->empty()) return S_OK;
  return counters_->itemAt(counters_->size() - 1, pVal);
}

// ------------------------------------------------------------ file
zel::CXmlHandler* CChannelinfo::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  if (tag == "COUNTER"sv) {
    // Without a list the element is still consumed, by a handler that ignores its content, so the
    // rest of the file can be read.
    if (!counters_) return &zel::gNullHandler;
    zel::CXmlHandler* h = ReadNewChild<CCounter>(nullptr, event, *counters_.get());
    // The reader may return a handler that is not a counter, hence the cast. The channel is set
    // before the counter's own content is read, which starts only after this method has returned
    // the handler.
    if (auto* counter = dynamic_cast<CCounter*>(h)) counter->setChannel(this);
    return h;
  }
  const bool isEntity = tag == "ADMINISTRATIONENTITY"sv;
  // These three elements carry only a reference, which is resolved immediately. Entities, energy
  // sources and water terminals must therefore already be in the project when its channels are
  // read; otherwise the link is logged as not found and stays unset.
  if (isEntity || tag == "ENERGYSOURCE"sv || tag == "WATERTERMINAL"sv) {
    const std::string id = getAttribute("REFERENCE", event);
    CProject* p = ProjectOf(*this);
    CRootImpl* found = nullptr;
    if (p != nullptr) {
      if (isEntity)
        found = p->entities() ? p->entities()->withGlobalId(id) : nullptr;
      else if (tag == "ENERGYSOURCE"sv)
        found = p->getEnergySource(id);
      else
        found = p->getWaterTerminal(id);
    }
    if (found == nullptr)
      LogLine(kLevelError, "startElement",
              isEntity ? "AdministrationEntity not found"
                       : (tag == "ENERGYSOURCE"sv ? "Energysource not found" : "Waterterminal not found"));
    else if (isEntity)
      entity_.set(found);
    else if (!hasSupply())  // a file naming both keeps the first
      supply_.set(found);
    // Returned for unresolved references too, so that these tags do not reach the base class.
    return zel::gSwallowTagSet;
  }
  return CChannelinfoImpl::startElement(event);
}

bool CChannelinfo::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    // The && chain fixes the order in the file and stops at the first writer that fails. Both
    // supply lines read the same link: the one whose cast yields null writes nothing and lets the
    // chain go on.
    return CChannelinfoImpl::streamValues(out, depth) && CRootImpl::streamElement(out, tag, depth) &&
           attributes()->streamAdditionalAttributes(out, depth + 1) &&
           WriteLink(out, "ADMINISTRATIONENTITY", entity_.get(), depth + 1) &&
           WriteLink(out, "ENERGYSOURCE", energySource(), depth + 1) &&
           WriteLink(out, "WATERTERMINAL", waterTerminal(), depth + 1) &&
           (!counters_ || StreamItems(*counters_.get(), out, "COUNTER", depth + 1));
  });
}

// ------------------------------------------------------------ channel lists
namespace {
// Shared search of the lookups below: the zero-based position of the first channel that matches,
// or -1. With duplicates the earliest in list order wins.
template <class Match>
long FindChannel(const CChannelinfoCollection& list, Match&& match) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (match(*list[i])) return static_cast<long>(i);
  return -1;
}
}  // namespace

HRESULT CChannelinfoCollection::GetWithChannelId(BSTR ChannelId, IZelChannelinfo** pVal) {
  const std::string text = com::BstrToUtf8(ChannelId);
  const long i = FindChannel(*this, [&](const CChannelinfoImpl& c) { return c.m_ChannelId.get() == text; });
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  // No match is S_OK, so callers have to test the returned pointer and not the result code.
  return i < 0 ? S_OK : itemAt(static_cast<std::size_t>(i), pVal);
}

HRESULT CChannelinfoCollection::get_Datasourceinfo(IZelDatasourceinfo** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* source = dynamic_cast<CDatasourceinfo*>(datasource_.get());
  // Unlike the getter of a single channel, a list without a datasource info answers S_OK.
  return source ? HandOut(source, pVal) : S_OK;
}

HRESULT CChannelinfoCollection::FindWithType(BSTR Type, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  const std::string text = com::BstrToUtf8(Type);
  // Returns the position itself: for the types "a", "b", "b" a search for "b" gives 1, and an
  // unknown type gives -1. The comparison is exact, including case.
  SetI4(pVal, FindChannel(*this, [&](const CChannelinfoImpl& c) { return c.m_Type.get() == text; }));
  return S_OK;
}

HRESULT CChannelinfoCollection::GetWithType(BSTR Type, IZelChannelinfo** pVal) {
  const std::string text = com::BstrToUtf8(Type);
  const long i = FindChannel(*this, [&](const CChannelinfoImpl& c) { return c.m_Type.get() == text; });
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return i < 0 ? S_OK : itemAt(static_cast<std::size_t>(i), pVal);
}

HRESULT CChannelinfoCollection::GetWithExternalId(BSTR GlobalId, IZelChannelinfo** pVal) {
  const std::string text = com::BstrToUtf8(GlobalId);
  // Despite its name the parameter is compared with the external id of the channels, not with
  // their GlobalId.
  const long i = FindChannel(*this, [&](const CChannelinfoImpl& c) { return c.get_ExternalId().get() == text; });
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  return i < 0 ? S_OK : itemAt(static_cast<std::size_t>(i), pVal);
}

// An unknown id gives null silently, as callers such as sibling treat that as an ordinary result.
// Only an item that is not a CChannelinfo is logged.
CChannelinfo* CChannelinfoCollection::getByGlobalId(std::string_view id) const {
  CChannelinfoImpl* item = withGlobalId(id);
  if (item == nullptr) return nullptr;
  auto* channel = dynamic_cast<CChannelinfo*>(item);
  if (channel == nullptr) SendLog(kLevelError, "CChannelinfoCollection::getByGlobalId - Fatal error");
  return channel;
}

CChannelinfo* CChannelinfoCollection::getByIndex(long index) const {
  // Valid positions run from 0 to size() - 1. In a list of three channels both -1 and 3 are logged
  // and give null.
  if (index < 0 || static_cast<std::size_t>(index) >= size()) {
    SendLog(kLevelError, "CChannelinfoCollection::getByIndex - Index out of bounds");
    return nullptr;
  }
  auto* channel = dynamic_cast<CChannelinfo*>((*this)[static_cast<std::size_t>(index)]);
  if (channel == nullptr) SendLog(kLevelError, "CChannelinfoCollection::getByIndex - Fatal error");
  return channel;
}

// ------------------------------------------------------------ the project's channels
void ForEachProjectChannel(CRootImpl* project, const std::function<bool(CChannelinfo&)>& visit) {
  auto* p = dynamic_cast<CProject*>(project);
  if (p == nullptr || p->datasourceinfos() == nullptr) return;
  for (CRootImpl* item : p->datasourceinfos()->items()) {
    auto* source = dynamic_cast<CDatasourceinfo*>(item);
    // A datasource info without a channel list is passed over, and the walk goes on with the next
    // one.
    if (source == nullptr || source->channelinfos() == nullptr) continue;
    for (CChannelinfoImpl* c : source->channelinfos()->items())
      if (auto* channel = dynamic_cast<CChannelinfo*>(c); channel && !visit(*channel)) return;
  }
}

}  // namespace quadrel
