#include "AdminChildren.h"

#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlText.h"

namespace quadrel {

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
