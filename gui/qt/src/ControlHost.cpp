/*
 * Hosts a COM control inside a Qt widget, from finding its class to taking it down. Create
 * resolves the class, makes the control, gives it a Site, loads or initialises its state and lets
 * it build its widget. The control reaches the host through the Site alone, for ambient properties
 * and change notices. Destroy undoes all this and serves as the clean-up for a failed Create, for
 * a new Create and for the destructor.
 */
#include "hmqt/ControlHost.h"

#include <QtGui/QResizeEvent>

#include "com/coapi.h"
#include "com/object.h"
#include "hmqt/PropertyPage.h"
#include "hmqt/Runners.h"

namespace hmqt {

// The site a control holds. It outlives the host when the control keeps a
// reference too long; after Detach it answers nothing of the host.
class ControlHost::Site final : public com::SimpleObject<IHmControlSite> {
 public:
  explicit Site(ControlHost* host) : host_(host) {}
  void Detach() { host_ = nullptr; }

  HRESULT GetAmbientProperty(DISPID id, VARIANT* value) override {
    if (value == nullptr) return E_POINTER;
    if (host_ == nullptr) return E_UNEXPECTED;
    // VariantClear reads the old type, so the caller must pass an initialised VARIANT; for an
    // unknown id it stays empty.
    VariantClear(value);
    switch (id) {
      case DISPID_AMBIENT_LOCALEID:
        value->vt = VT_I4;
        value->lVal = static_cast<LONG>(host_->locale_);
        return S_OK;
      case DISPID_AMBIENT_BACKCOLOR:
        value->vt = VT_I4;
        value->lVal = static_cast<LONG>(host_->backColor_);
        return S_OK;
      case DISPID_AMBIENT_USERMODE:
        value->vt = VT_BOOL;
        value->boolVal = host_->userMode_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  // Answers S_OK even when detached or without a handler, so the control sees no failure from a
  // late notice.
  HRESULT OnModified() override {
    if (host_ != nullptr && host_->onModified_) host_->onModified_();
    return S_OK;
  }

 private:
  ControlHost* host_;
};

ControlHost::ControlHost(QWidget* parent) : QWidget(parent) {}

ControlHost::~ControlHost() { Destroy(); }

namespace {
// A leading brace selects the CLSID form; other text, the empty string included, is looked up as a
// ProgID.
HRESULT ResolveClass(std::string_view nameOrClsid, CLSID& clsid) {
  if (!nameOrClsid.empty() && nameOrClsid.front() == '{')
    return com::GuidFromString(nameOrClsid, clsid) ? S_OK : CO_E_CLASSSTRING;
  const std::u16string name = com::Utf8ToUtf16(nameOrClsid);
  return CLSIDFromProgID(name.c_str(), &clsid);
}
}  // namespace

HRESULT ControlHost::Create(std::string_view nameOrClsid, const PropertyBag* bag) {
  // The old control goes first, so a Create that fails leaves the host empty instead of keeping
  // the previous control.
  Destroy();
  CLSID clsid;
  HRESULT h = ResolveClass(nameOrClsid, clsid);
  if (FAILED(h)) return h;
  com::ComPtr<IHmControl> control;
  h = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IHmControl,
                       reinterpret_cast<void**>(&control));
  if (FAILED(h)) return h;
  com::ComPtr<IDispatch> dispatch;
  h = control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  if (FAILED(h)) return h;

  // The members are set before the control is called, because it may ask the site for ambient
  // values at once and Destroy needs them if a later step fails. The returns above need no
  // clean-up, as they leave the members untouched.
  site_ = new Site(this);
  control_ = control;
  dispatch_ = dispatch;
  h = control_->SetClientSite(site_);
  // State comes before the widget, so CreateWidget already finds the loaded or default values.
  if (SUCCEEDED(h)) h = bag != nullptr ? control_->Load(*bag) : control_->InitNew();
  QWidget* widget = nullptr;
  if (SUCCEEDED(h)) h = control_->CreateWidget(this, &widget);
  if (FAILED(h)) {
    Destroy();
    return h;
  }
  widget_ = widget;
  // A control may succeed without giving a widget; Create still returns S_OK then.
  if (widget_ != nullptr) {
    widget_->setGeometry(rect());
    widget_->show();
  }
  return S_OK;
}

// Does nothing on an empty host, so it can be called repeatedly. Sinks are disconnected first,
// newest to oldest, so they get no events from the teardown that follows.
void ControlHost::Destroy() {
  for (auto it = connections_.rbegin(); it != connections_.rend(); ++it)
    it->point->Unadvise(it->cookie);
  connections_.clear();
  if (control_ != nullptr) {
    control_->DestroyWidget();
    control_->SetClientSite(nullptr);
  }
  widget_ = nullptr;
  if (site_ != nullptr) {
    // Detach must precede Release: a control still holding a reference would otherwise reach the
    // host through a stale pointer.
    site_->Detach();
    site_->Release();
    site_ = nullptr;
  }
  dispatch_.reset();
  control_.reset();
}

HRESULT ControlHost::Advise(IUnknown* sink, REFIID iid) {
  if (sink == nullptr) return E_POINTER;
  if (control_ == nullptr) return E_UNEXPECTED;
  com::ComPtr<IConnectionPointContainer> container;
  HRESULT h = control_->QueryInterface(IID_IConnectionPointContainer,
                                       reinterpret_cast<void**>(&container));
  if (FAILED(h)) return h;
  Connection c;
  h = container->FindConnectionPoint(iid, &c.point);
  if (FAILED(h)) return h;
  h = c.point->Advise(sink, &c.cookie);
  if (FAILED(h)) return h;
  // Recorded only once Advise has succeeded, so Destroy has a valid cookie for each entry.
  connections_.push_back(std::move(c));
  return S_OK;
}

HRESULT ControlHost::Save(PropertyBag& bag, bool clearDirty) {
  if (control_ == nullptr) return E_UNEXPECTED;
  return control_->Save(bag, clearDirty ? TRUE : FALSE);
}

// Gives -1 when no sheet can be shown (no control, no page classes or no page in the sheet), else
// the dialog's result code.
int ControlHost::ShowProperties(const std::string& caption) {
  if (control_ == nullptr) return -1;
  std::vector<CLSID> pages;
  if (FAILED(control_->GetPropertyPages(pages)) || pages.empty()) return -1;
  PropertySheet sheet(this, caption, pages, {control_.get()});
  if (sheet.pageCount() == 0) return -1;
  return ExecDialog(sheet);
}

void ControlHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (widget_ != nullptr) widget_->setGeometry(rect());
}

}  // namespace hmqt
