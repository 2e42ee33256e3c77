#include "AdminChildren.h"

#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {

// ------------------------------------------------------------ channel infos
HRESULT CChannelinfo::FinalConstruct() {
  if (HRESULT h = Base::FinalConstruct(); FAILED(h)) return h;
  return counters_.Create();
}

void CChannelinfo::FinalRelease() {
  if (counters_) ReleaseItems<CCounter>(*counters_.get());
  counters_.reset();
  Base::FinalRelease();
}

HRESULT CChannelinfo::get_Counters(IZelCounterCollection** pVal) {
  if (HRESULT h = counters_.HandOut(pVal); FAILED(h)) return h;
  return counters_ ? S_OK : E_FAIL;
}

HRESULT CChannelinfo::NewCounter(VARIANT vDateTime, IZelCounter** newVal) {
  return Guard("NewCounter", [&]() -> HRESULT {
    if (HRESULT h = NullOut(newVal); FAILED(h)) return h;
    if (!counters_) return Unexpected("NewCounter");
    zel::CDateTime now;
    now.SetCurrentTime();
    double date = now.GetDATE();
    if (IsGiven(vDateTime)) {
      VARIANT converted;
      VariantInit(&converted);
      if (FAILED(VariantChangeType(&converted, &vDateTime, 0, VT_DATE)))
        return ReportFailure("NewCounter", "the VARIANT type of vDateTime is not supported!");
      date = converted.date;
    }
    com::ComObject<CCounter>* counter = nullptr;
    if (HRESULT h = CreateHeld(&counter); FAILED(h)) return h;
    counter->setChannel(this);
    counter->m_BuiltinDate = date;
    counters_->add(counter);
    MarkProjectModified(ProjectInterface(project()));
    return HandOut(counter, newVal);
  });
}

HRESULT CChannelinfo::DeleteCounter(IZelCounter* Counter, VARIANT* IsDeleted) {
  return Guard("DeleteCounter", [&]() -> HRESULT {
    if (Counter == nullptr) return E_POINTER;
    if (!counters_) return Unexpected("DeleteCounter");
    long index = -1;
    BSTR id = nullptr;
    if (HRESULT h = Counter->get_GlobalId(&id); FAILED(h)) return h;
    const std::string text = com::BstrToUtf8(id);
    SysFreeString(id);
    index = counters_->indexOfGlobalId(text);
    if (index < 0) return E_INVALIDARG;
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    CCounterImpl* found = (*counters_)[static_cast<std::size_t>(index)];
    counters_->take(found);
    MarkProjectModified(ProjectInterface(project()));
    ReleaseItem<CCounter>(found);
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

HRESULT CChannelinfo::get_CurrentCounter(IZelCounter** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  if (!counters_ || counters_->empty()) return S_OK;
  return counters_->itemAt(counters_->size() - 1, pVal);
}

zel::CXmlHandler* CChannelinfo::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "COUNTER") {
    if (!counters_) return &zel::gNullHandler;
    zel::CXmlHandler* h = ReadNewChild<CCounter>(nullptr, event, *counters_.get());
    if (auto* counter = dynamic_cast<CCounter*>(h)) counter->setChannel(this);
    return h;
  }
  return Base::startElement(event);
}

bool CChannelinfo::writeChildren(std::ostream& out, int depth) {
  return !counters_ || StreamItems(*counters_.get(), out, "COUNTER", depth);
}

// ------------------------------------------------------------ datasource infos
HRESULT CDatasourceinfo::FinalConstruct() {
  if (HRESULT h = Base::FinalConstruct(); FAILED(h)) return h;
  return channels_.Create();
}

void CDatasourceinfo::FinalRelease() {
  if (channels_) ReleaseItems<CChannelinfo>(*channels_.get());
  channels_.reset();
  Base::FinalRelease();
}

HRESULT CDatasourceinfo::NewChannelinfo(BSTR Name, IZelChannelinfo** pVal) {
  return Guard("NewChannelinfo", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!channels_) return Unexpected("NewChannelinfo");
    com::ComObject<CChannelinfo>* channel = nullptr;
    if (HRESULT h = CreateHeld(&channel); FAILED(h)) return h;
    channel->set_Name(com::BstrToUtf8(Name));
    channel->set_Project(project());
    channels_->push_back(channel);
    return HandOut(channel, pVal);
  });
}

HRESULT CDatasourceinfo::get_Building(IZelBuilding** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  IZelBuilding* building = dynamic_cast<IZelBuilding*>(building_.get());
  if (building == nullptr) return S_OK;
  building->AddRef();
  *pVal = building;
  return S_OK;
}

zel::CXmlHandler* CDatasourceinfo::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "CHANNELINFO") {
    if (!channels_) return &zel::gNullHandler;
    zel::CXmlHandler* h = ReadNewChild<CChannelinfo>(nullptr, event, *channels_.get());
    if (auto* channel = dynamic_cast<CChannelinfo*>(h)) channel->set_Project(project());
    return h;
  }
  return Base::startElement(event);
}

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
         attributes()->streamAdditionalAttributes(out, depth + 1) && writeChildren(out, depth + 1) &&
         WriteEndTag(out, tag, depth);
}

bool CDatasourceinfo::writeChildren(std::ostream& out, int depth) {
  return !channels_ || StreamItems(*channels_.get(), out, "CHANNELINFO", depth);
}

// ------------------------------------------------------------ channel folders
HRESULT CChannelFolder::FinalConstruct() {
  if (HRESULT h = Base::FinalConstruct(); FAILED(h)) return h;
  return templates_.Create();
}

void CChannelFolder::FinalRelease() {
  if (templates_) ReleaseItems<CIdent>(*templates_.get());
  templates_.reset();
  Base::FinalRelease();
}

HRESULT CChannelFolder::AddTemplate(BSTR bstrIdent, IZelIdent** pVal) {
  return Guard("AddTemplate", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    if (!templates_) return Unexpected("AddTemplate");
    com::ComObject<CIdent>* ident = nullptr;
    if (HRESULT h = CreateHeld(&ident); FAILED(h)) return h;
    ident->set_GlobalId(com::BstrToUtf8(bstrIdent));
    templates_->push_back(ident);
    MarkProjectModified(ProjectInterface(project()));
    return HandOut(ident, pVal);
  });
}

HRESULT CChannelFolder::RemoveTemplate(IZelIdent* Ident, VARIANT* IsRemoved) {
  return Guard("RemoveTemplate", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsRemoved); FAILED(h)) return h;
    if (Ident == nullptr) return E_POINTER;
    BSTR id = nullptr;
    if (HRESULT h = Ident->get_GlobalId(&id); FAILED(h)) return h;
    const std::string text = com::BstrToUtf8(id);
    SysFreeString(id);
    CIdentImpl* found = templates_ ? templates_->withGlobalId(text) : nullptr;
    if (found == nullptr) {
      SetBool(IsRemoved, false);
      return S_OK;
    }
    templates_->remove(found);
    MarkProjectModified(ProjectInterface(project()));
    ReleaseItem<CIdent>(found);
    SetBool(IsRemoved, true);
    return S_OK;
  });
}

zel::CXmlHandler* CChannelFolder::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "TEMPLATE")
    return templates_ ? ReadNewChild<CIdent>(nullptr, event, *templates_.get()) : &zel::gNullHandler;
  return Base::startElement(event);
}

bool CChannelFolder::writeChildren(std::ostream& out, int depth) {
  return !templates_ || StreamItems(*templates_.get(), out, "TEMPLATE", depth);
}

}  // namespace quadrel
