// The probe control: what a control library looks like on hm_qt, small
// enough to show every step of hosting.
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include "Probe.h"
#include "com/Bstr.h"
#include "com/connection.h"
#include "com/module.h"
#include "hmqt/Control.h"
#include "hmqt/PropertyPage.h"

namespace {

// A control with a label as its widget and simple members as its properties. The setters store
// their value and go through Modified, which marks the control dirty and tells the site; Save and
// Load carry the caption and the back colour only.
class CProbe : public com::ComObjectRoot,
               public com::ComCoClass<CProbe, Probe::clsid>,
               public com::DispatchImpl<_DProbeServer>,
               public hmqt::IHmControl,
               public CProxy__DProbeEvents,
               public com::ConnectionPointContainerImpl<CProbe, CProxy__DProbeEvents> {
 public:
  using Interfaces = com::InterfaceMap<_DProbeServer, hmqt::IHmControl, IConnectionPointContainer>;
  static constexpr bool Aggregatable = false;

  // IHmControl
  HRESULT SetClientSite(hmqt::IHmControlSite* site) override {
    site_ = site;
    if (site_ != nullptr) {
      com::Variant v;
      if (SUCCEEDED(site_->GetAmbientProperty(DISPID_AMBIENT_LOCALEID, &v)) && v.vt == VT_I4)
        locale_ = v.lVal;
    }
    return S_OK;
  }
  HRESULT InitNew() override {
    caption_ = "Probe";
    dirty_ = false;
    return S_OK;
  }
  HRESULT Load(const hmqt::PropertyBag& bag) override {
    // The version must be the one Save writes. It is checked first, so a refused bag changes
    // nothing.
    if (bag.version != 0x00010001) return E_FAIL;
    com::Variant v;
    // A value the bag lacks leaves the member as it is.
    if (bag.Read("Caption", VT_BSTR, v)) caption_ = com::BstrToUtf8(v.bstrVal);
    LONG n = 0;
    if (bag.ReadLong("BackColor", n)) back_ = static_cast<OLE_COLOR>(n);
    dirty_ = false;
    return S_OK;
  }
  HRESULT Save(hmqt::PropertyBag& bag, BOOL clearDirty) override {
    bag.version = 0x00010001;
    bag.Write("Caption", com::Variant(caption_));
    bag.Write("BackColor", com::Variant(static_cast<LONG>(back_)));
    // Without clearDirty, as when a copy is saved, the control still counts as changed.
    if (clearDirty) dirty_ = false;
    return S_OK;
  }
  HRESULT CreateWidget(QWidget* parent, QWidget** widget) override {
    if (widget == nullptr) return E_POINTER;
    // One widget at a time: a second call fails until the first label is gone.
    if (label_ != nullptr) return E_UNEXPECTED;
    label_ = new QLabel(QString::fromStdString(caption_), parent);
    label_->setObjectName("probe");
    *widget = label_;
    return S_OK;
  }
  // Answers S_FALSE if there is no label, be it never created or already deleted with its parent.
  // Deleting it clears label_, so CreateWidget may be called again.
  HRESULT DestroyWidget() override {
    if (label_ == nullptr) return S_FALSE;
    delete label_.data();
    return S_OK;
  }
  HRESULT GetPropertyPages(std::vector<CLSID>& pages) override {
    pages = {hmqt::CLSID_HmStockColorPage, hmqt::CLSID_HmStockFontPage};
    return S_OK;
  }
  // S_FALSE also passes SUCCEEDED, so a caller has to compare with S_OK.
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }

  // _DProbe
  HRESULT get_Caption(BSTR* p) override {
    *p = com::AllocBstr(caption_);
    return S_OK;
  }
  HRESULT put_Caption(BSTR v) override {
    caption_ = com::BstrToUtf8(v);
    // Before the widget exists the text just waits in caption_, from which CreateWidget fills the
    // label.
    if (label_ != nullptr) label_->setText(QString::fromStdString(caption_));
    return Modified();
  }
  HRESULT get_Count(LONG* p) override {
    *p = count_;
    return S_OK;
  }
  HRESULT put_Count(LONG v) override {
    count_ = v;
    return Modified();
  }
  HRESULT get_AmbientLocale(LONG* p) override {
    *p = locale_;
    return S_OK;
  }
  HRESULT get_BackColor(OLE_COLOR* p) override {
    *p = back_;
    return S_OK;
  }
  HRESULT put_BackColor(OLE_COLOR v) override {
    back_ = v;
    return Modified();
  }
  HRESULT get_ForeColor(OLE_COLOR* p) override {
    *p = fore_;
    return S_OK;
  }
  HRESULT put_ForeColor(OLE_COLOR v) override {
    fore_ = v;
    return Modified();
  }
  // By COM convention the caller frees the returned string.
  HRESULT get_FontName(BSTR* p) override {
    *p = com::AllocBstr(fontName_);
    return S_OK;
  }
  HRESULT put_FontName(BSTR v) override {
    fontName_ = com::BstrToUtf8(v);
    return Modified();
  }
  HRESULT get_FontSize(LONG* p) override {
    *p = fontSize_;
    return S_OK;
  }
  HRESULT put_FontSize(LONG v) override {
    fontSize_ = v;
    return Modified();
  }
  HRESULT get_FontBold(BOOL* p) override {
    *p = bold_;
    return S_OK;
  }
  HRESULT put_FontBold(BOOL v) override {
    bold_ = v;
    return Modified();
  }
  HRESULT get_FontItalic(BOOL* p) override {
    *p = italic_;
    return S_OK;
  }
  HRESULT put_FontItalic(BOOL v) override {
    italic_ = v;
    return Modified();
  }
  HRESULT Ping(LONG n, BOOL* result) override {
    // Starts as FALSE, so the ping succeeds unless a listener sets the veto: a veto of TRUE gives
    // a result of FALSE.
    BOOL veto = FALSE;
    Fire_Pinged(n, &veto);
    *result = veto ? FALSE : TRUE;
    return S_OK;
  }
  HRESULT Touch() override { return Modified(); }

 private:
  HRESULT Modified() {
    // Marked before the site is told, so a site that asks IsDirty from within OnModified already
    // gets S_OK.
    dirty_ = true;
    if (site_ != nullptr) site_->OnModified();
    return S_OK;
  }

  com::ComPtr<hmqt::IHmControlSite> site_;
  // The label belongs to its Qt parent, which may delete it first; QPointer then turns null and
  // does not dangle.
  QPointer<QLabel> label_;
  std::string caption_ = "Probe";
  std::string fontName_ = "DejaVu Sans";
  LONG count_ = 0;
  LONG locale_ = 0;
  LONG fontSize_ = 9;
  OLE_COLOR back_ = 0x00FFFFFF;
  OLE_COLOR fore_ = 0;
  BOOL bold_ = FALSE;
  BOOL italic_ = FALSE;
  bool dirty_ = false;
};

// The table handed to the module macro below. It lists CProbe with a versioned and a
// version-independent ProgID.
const com::ObjectEntry kObjects[] = {
    com::ObjectEntryOf<CProbe>({.progId = "ProbeLib.Probe.1",
                                .viProgId = "ProbeLib.Probe",
                                .text = "Probe Control",
                                .controlVersion = "1.1",
                                .miscStatus = hmqt::kControlMiscStatus}),
};

}  // namespace

HM_COM_MODULE(kObjects, (com::TypeLibRegistration{LIBID_ProbeLib, "ProbeLib", "Probe library", 1, 1}))
