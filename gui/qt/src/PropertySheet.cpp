/*
 * Shows COM property pages as tabs of a dialog and reads or sets properties of COM objects by name
 * through IDispatch. The constructor creates each page, gives it the objects, lets it build its
 * widget and then listens for changes, which switch the apply button on and off. The destructor
 * takes these steps back. GetPropertyByName and PutPropertyByName do not depend on the dialog.
 */
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "com/Bstr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "hmqt/PropertyPage.h"
#include "src/StockPages.h"

namespace hmqt {

namespace {
HRESULT DispIdOf(IDispatch* d, const char* name, DISPID& id) {
  const std::u16string wide = com::Utf8ToUtf16(name);
  // names points into the buffer of wide, which therefore has to live until GetIDsOfNames has
  // returned.
  LPOLESTR names[1] = {const_cast<LPOLESTR>(wide.c_str())};
  return d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
}

// Yields a null pointer both for a null object and for one without IDispatch; the callers turn
// either into E_NOINTERFACE.
com::ComPtr<IDispatch> DispatchOf(IUnknown* object) {
  com::ComPtr<IDispatch> d;
  if (object != nullptr) object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
  return d;
}
}  // namespace

HRESULT GetPropertyByName(IUnknown* object, const char* name, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  com::ComPtr<IDispatch> d = DispatchOf(object);
  if (d == nullptr) return E_NOINTERFACE;
  DISPID id;
  HRESULT h = DispIdOf(d.get(), name, id);
  if (FAILED(h)) return h;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // value must already be an initialised VARIANT. It is cleared only once the name is resolved, so
  // an unknown name leaves it unchanged.
  VariantClear(value);
  return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value, nullptr,
                   nullptr);
}

HRESULT PutPropertyByName(IUnknown* object, const char* name, const VARIANT& value) {
  com::ComPtr<IDispatch> d = DispatchOf(object);
  if (d == nullptr) return E_NOINTERFACE;
  DISPID id;
  HRESULT h = DispIdOf(d.get(), name, id);
  if (FAILED(h)) return h;
  com::Variant arg(value);
  // Automation expects the new value of a property put as an argument named DISPID_PROPERTYPUT.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&arg, &named, 1, 1};
  return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr,
                   nullptr, nullptr);
}

HRESULT CreatePropertyPage(REFCLSID clsid, IHmPropertyPage** page) {
  if (page == nullptr) return E_POINTER;
  *page = nullptr;
  // The two stock pages are built directly; other class IDs go through CoCreateInstance.
  if (clsid == CLSID_HmStockColorPage) return CreateStockColorPage(page);
  if (clsid == CLSID_HmStockFontPage) return CreateStockFontPage(page);
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IHmPropertyPage,
                          reinterpret_cast<void**>(page));
}

PropertySheet::PropertySheet(QWidget* parent, const std::string& caption,
                             const std::vector<CLSID>& pages,
                             const std::vector<IUnknown*>& objects)
    : QDialog(parent) {
  setWindowTitle(QString::fromStdString(caption));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  apply_ = new QPushButton(QStringLiteral("Übernehmen"), this);
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(apply_);
  layout->addLayout(buttons);

  std::vector<IUnknown*> objs(objects);
  for (const CLSID& clsid : pages) {
    com::ComPtr<IHmPropertyPage> page;
    // A page that cannot be created, or refuses the objects, is left out and the sheet opens with
    // the rest.
    if (FAILED(CreatePropertyPage(clsid, &page))) continue;
    std::string title;
    page->GetTitle(title);
    if (FAILED(page->SetObjects(static_cast<ULONG>(objs.size()), objs.data()))) continue;
    QWidget* widget = nullptr;
    if (FAILED(page->CreatePage(tabs_, &widget)) || widget == nullptr) {
      // The page has accepted the objects by now, so they are withdrawn before it is dropped.
      page->SetObjects(0, nullptr);
      continue;
    }
    // The handler holds this, which is why the destructor resets it.
    page->SetChangeHandler([this] { UpdateApply(); });
    tabs_->addTab(widget, QString::fromStdString(title));
    pages_.push_back(std::move(page));
  }
  UpdateApply();
  connect(ok_, &QPushButton::clicked, this, [this] {
    ApplyAll();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(apply_, &QPushButton::clicked, this, [this] { ApplyAll(); });
}

PropertySheet::~PropertySheet() {
  for (auto& page : pages_) {
    // The handler goes first, so that a page reporting a change while it is taken down does not
    // reach the sheet. The tab widget still exists here, as Qt deletes child widgets only after
    // this body.
    page->SetChangeHandler(nullptr);
    page->DestroyPage();
    page->SetObjects(0, nullptr);
  }
}

int PropertySheet::pageCount() const { return static_cast<int>(pages_.size()); }

// Counts the pages shown, in tab order; skipped ones have no index, so it can differ from the
// position in the constructor's list. Outside the range it returns null.
IHmPropertyPage* PropertySheet::page(int index) const {
  return index >= 0 && index < pageCount() ? pages_[index].get() : nullptr;
}

// Applies the dirty pages only and carries on after a failure, so one refusing page does not hold
// back the others; the result is false if one failed.
bool PropertySheet::ApplyAll() {
  bool ok = true;
  for (auto& page : pages_)
    if (page->IsPageDirty() == S_OK && FAILED(page->Apply())) ok = false;
  UpdateApply();
  return ok;
}

void PropertySheet::UpdateApply() {
  bool dirty = false;
  // Compared with S_OK because S_FALSE, the usual "no", is a success code too and would pass
  // SUCCEEDED.
  for (auto& page : pages_) dirty = dirty || page->IsPageDirty() == S_OK;
  apply_->setEnabled(dirty);
}

}  // namespace hmqt
