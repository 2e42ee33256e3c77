#include "AdminChildren.h"

#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {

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

// ------------------------------------------------------------ metering-point folders
HRESULT CMeteringPointFolder::get_GlobalId(BSTR* pVal) {
  return Guard("get_GlobalId", [&] { return values::GetText(getGlobalId(), pVal); });
}
HRESULT CMeteringPointFolder::get_Name(BSTR* pVal) {
  return Guard("get_Name", [&] { return values::GetText(getName(), pVal); });
}
HRESULT CMeteringPointFolder::put_Name(BSTR newVal) {
  return Guard("put_Name", [&] {
    setName(com::BstrToUtf8(newVal));
    return S_OK;
  });
}
HRESULT CMeteringPointFolder::get_Description(BSTR* pVal) {
  return Guard("get_Description", [&] { return values::GetText(getDescription(), pVal); });
}
HRESULT CMeteringPointFolder::put_Description(BSTR newVal) {
  return Guard("put_Description", [&] {
    setDescription(com::BstrToUtf8(newVal));
    return S_OK;
  });
}
HRESULT CMeteringPointFolder::get_Project(IZelProject** pVal) { return HandOutProject(project_.get(), pVal); }

bool CMeteringPointFolder::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteStartTag(out, tag, depth, getGlobalId().get()) && CBase::streamElement(out, tag, depth) &&
         WriteEndTag(out, tag, depth);
}

}  // namespace quadrel
