// The common part of every property page: the objects, the dirty flag, the
// change handler and the widget's life. A page class gives its title, builds
// its widget, fills it from the first object and stores it into all.
//
//   class CMyPage : public hmqt::PropertyPageBase {
//     std::string Title() const override { return "Allgemein"; }
//     QWidget* BuildPage(QWidget* parent) override;  // connect edits to MarkDirty()
//     void Fill() override;                          // ReadProperty(...)
//     HRESULT Store() override;                      // WriteProperty(...)
//   };
//   IHmPropertyPage* page = new CMyPage;  // one reference
//
// A page made by a server's class factory derives from it through
// com::ComObjectRoot and answers IHmPropertyPage in its interface map.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/Variant.h"
#include "hmqt/PropertyPage.h"

namespace hmqt {

class PropertyPageImpl : public IHmPropertyPage {
 public:
  HRESULT GetTitle(std::string& title) override {
    title = Title();
    return S_OK;
  }
  HRESULT SetObjects(ULONG count, IUnknown** objects) override {
    if (count > 0 && objects == nullptr) return E_POINTER;
    objects_.clear();
    for (ULONG i = 0; i < count; ++i)
      if (objects[i] != nullptr) objects_.emplace_back(objects[i]);
    return S_OK;
  }
  HRESULT CreatePage(QWidget* parent, QWidget** page) override {
    if (page == nullptr) return E_POINTER;
    *page = nullptr;
    if (widget_ != nullptr) return E_UNEXPECTED;
    widget_ = BuildPage(parent);
    if (widget_ == nullptr) return E_FAIL;
    filling_ = true;
    Fill();
    filling_ = false;
    dirty_ = false;
    *page = widget_;
    return S_OK;
  }
  HRESULT DestroyPage() override {
    if (widget_ == nullptr) return S_FALSE;
    delete widget_.data();
    return S_OK;
  }
  HRESULT Apply() override {
    if (widget_ == nullptr) return E_UNEXPECTED;
    const HRESULT h = Store();
    if (SUCCEEDED(h)) dirty_ = false;
    return h;
  }
  HRESULT IsPageDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT SetChangeHandler(std::function<void()> handler) override {
    changed_ = std::move(handler);
    return S_OK;
  }

 protected:
  virtual ~PropertyPageImpl() = default;

  virtual std::string Title() const = 0;
  virtual QWidget* BuildPage(QWidget* parent) = 0;
  virtual void Fill() = 0;
  virtual HRESULT Store() = 0;

  // Edits call this; changes made while filling do not count.
  void MarkDirty() {
    if (filling_) return;
    dirty_ = true;
    if (changed_) changed_();
  }
  const std::vector<com::ComPtr<IUnknown>>& objects() const { return objects_; }
  QWidget* widget() const { return widget_; }

  // The first object's property converted to vt; false when it has none.
  bool ReadProperty(const char* name, VARTYPE vt, com::Variant& out) const {
    if (objects_.empty()) return false;
    com::Variant v;
    if (FAILED(GetPropertyByName(objects_.front().get(), name, &v))) return false;
    return SUCCEEDED(out.ChangeType(vt, &v));
  }
  // Writes the property into every object; the first failure, if any.
  HRESULT WriteProperty(const char* name, const VARIANT& value) const {
    HRESULT result = S_OK;
    for (const auto& object : objects_) {
      const HRESULT h = PutPropertyByName(object.get(), name, value);
      if (FAILED(h) && SUCCEEDED(result)) result = h;
    }
    return result;
  }

 private:
  std::vector<com::ComPtr<IUnknown>> objects_;
  QPointer<QWidget> widget_;
  std::function<void()> changed_;
  bool dirty_ = false;
  bool filling_ = false;
};

}  // namespace hmqt
