// Test classes of the model core built on the class pattern: collections of
// root objects with each edge policy, a widget with events and failures, a
// project stand-in, and helpers that capture log lines and error texts.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CCollectionImpl.h"
#include "CRoot.h"
#include "ModelClass.h"
#include "QuadrelTest.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/connection.h"
#include "com/oleauto.h"
#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"

namespace qt {

using quadrel::CRoot;

// A new root object (one reference for the caller) with a name.
inline com::ComPtr<IZelRoot> NewRoot(const std::string& name, CRoot** impl = nullptr) {
  com::ComPtr<IZelRoot> root;
  EXPECT_EQ(CRoot::CreateInstance(&root), S_OK);
  CRoot* object = static_cast<CRoot*>(root.get());
  object->set_Name(name);
  if (impl) *impl = object;
  return root;
}

// ------------------------------------------------------------ collections
template <class Derived, const CLSID& Clsid>
class CQtCollectionBase : public com::ComObjectRoot,
                          public com::ComCoClass<Derived, Clsid>,
                          public quadrel::CCollection<Derived, IQtRootCollection, CRoot, IZelRoot> {
 public:
  using Interfaces = com::InterfaceMap<IQtRootCollection>;
  // Puts an item in with one reference for the list (what an owner does).
  void Add(IZelRoot* item) {
    item->AddRef();
    this->push_back(static_cast<CRoot*>(item));
  }
  // Takes the item out and gives the list's reference back.
  void Remove(IZelRoot* item) {
    if (this->remove(static_cast<CRoot*>(item))) item->Release();
  }
  ~CQtCollectionBase() {
    for (quadrel::CRootImpl* item : this->takeAll()) static_cast<IZelRoot*>(dynamic_cast<CRoot*>(item))->Release();
  }
};

class CQtQuietCollection : public CQtCollectionBase<CQtQuietCollection, QtQuietCollection::clsid> {
 public:
  static constexpr const char* kClassName = "CQtQuietCollection";
  static constexpr quadrel::CollectionPolicy kPolicy = quadrel::kQuietCollection;
};
class CQtReportingCollection
    : public CQtCollectionBase<CQtReportingCollection, QtReportingCollection::clsid> {
 public:
  static constexpr const char* kClassName = "CQtReportingCollection";
  static constexpr quadrel::CollectionPolicy kPolicy = quadrel::kReportingCollection;
};
class CQtSilentGetFirstCollection
    : public CQtCollectionBase<CQtSilentGetFirstCollection, QtSilentGetFirstCollection::clsid> {
 public:
  static constexpr const char* kClassName = "CQtSilentGetFirstCollection";
  static constexpr quadrel::CollectionPolicy kPolicy = quadrel::kReportingSilentGetFirstCollection;
};
class CQtNullCheckedCollection
    : public CQtCollectionBase<CQtNullCheckedCollection, QtNullCheckedCollection::clsid> {
 public:
  static constexpr const char* kClassName = "CQtNullCheckedCollection";
  static constexpr quadrel::CollectionPolicy kPolicy = quadrel::kQuietNullCheckedCollection;
};

// ------------------------------------------------------------ project stand-in
class CQtProject : public com::ComObjectRoot,
                   public com::ComCoClass<CQtProject, QtProject::clsid>,
                   public com::DispatchImpl<IQtProject> {
 public:
  using Interfaces = com::InterfaceMap<IQtProject>;
  ~CQtProject() { VariantClear(&mark_); }
  HRESULT get_IsModified(VARIANT* pVal) override {
    VariantInit(pVal);
    return VariantCopy(pVal, &mark_);
  }
  HRESULT put_IsModified(VARIANT newVal) override {
    ++puts;
    return VariantCopy(&mark_, &newVal);
  }
  int puts = 0;

 private:
  VARIANT mark_{};
};

// ------------------------------------------------------------ widget
// Follows the class pattern: a root object with a name event, argument
// checks, a missing-owner check and a body that throws.
template <class Derived, const CLSID& Clsid>
class CQtWidgetBase : public com::ComObjectRoot,
                      public com::ComCoClass<Derived, Clsid>,
                      public quadrel::CRootImpl,
                      public CProxy__IQtWidgetEvents,
                      public com::ConnectionPointContainerImpl<Derived, CProxy__IQtWidgetEvents>,
                      public com::DispatchImpl<IQtWidget>,
                      public com::SupportErrorInfo<IQtWidget>,
                      public quadrel::CModelClass<Derived> {
  using Model = quadrel::CModelClass<Derived>;

 public:
  using Impl = quadrel::CRootImpl;
  using Interfaces = com::InterfaceMap<IQtWidget, com::Via<IZelRoot, IQtWidget>,
                                       IConnectionPointContainer, ISupportErrorInfo>;

  HRESULT get_GlobalId(BSTR* pVal) override {
    if (HRESULT h = quadrel::InitOut(pVal); FAILED(h)) return h;
    *pVal = com::AllocBstr(Impl::get_GlobalId().get());
    return S_OK;
  }
  using Impl::get_GlobalId;
  HRESULT get_Name(BSTR* pVal) override {
    if (HRESULT h = quadrel::InitOut(pVal); FAILED(h)) return h;
    *pVal = com::AllocBstr(Impl::get_Name().get());
    return S_OK;
  }
  using Impl::get_Name;
  // Fires OnNameChange and marks the project only when the name changes.
  HRESULT put_Name(BSTR newVal) override {
    return Model::Guard("put_Name", [&]() -> HRESULT {
      if (!this->changeName(com::BstrToUtf8(newVal))) return S_OK;
      this->Fire_OnNameChange(static_cast<IQtWidget*>(this));
      quadrel::MarkProjectModified(project_.get());
      return S_OK;
    });
  }
  // vIndex optional (default 7); a value that is no number is an invalid argument.
  HRESULT Check(VARIANT vIndex, VARIANT* pVal) override {
    return Model::Guard("Check", [&]() -> HRESULT {
      if (HRESULT h = quadrel::InitOut(pVal); FAILED(h)) return h;
      LONG index = 7;
      if (quadrel::IsGiven(vIndex) && FAILED(quadrel::ArgToI4(vIndex, index)))
        return Model::ReportFailure("Check", "invalid argument!");
      quadrel::SetI4(pVal, index);
      return S_OK;
    });
  }
  HRESULT Adopt(IZelRoot* Item, IZelRoot** pVal) override {
    return Model::Guard("Adopt", [&]() -> HRESULT {
      if (HRESULT h = quadrel::NullOut(pVal); FAILED(h)) return h;
      if (Item == nullptr) return E_POINTER;
      Item->AddRef();
      *pVal = Item;
      return S_OK;
    });
  }
  HRESULT Explode(IZelRoot** pVal) override {
    return Model::Guard("Explode", [&]() -> HRESULT {
      if (HRESULT h = quadrel::NullOut(pVal); FAILED(h)) return h;
      throw std::runtime_error("boom");
    });
  }
  HRESULT OwnerName(BSTR* pVal) override {
    return Model::Guard("OwnerName", [&]() -> HRESULT {
      if (HRESULT h = quadrel::InitOut(pVal); FAILED(h)) return h;
      if (this->get_Owner() == nullptr) return Model::Unexpected("OwnerName");
      *pVal = com::AllocBstr(this->get_Owner()->get_Name().get());
      return S_OK;
    });
  }
  HRESULT putref_Project(IDispatch* newVal) override {
    project_ = newVal;
    return S_OK;
  }

 private:
  com::ComPtr<IDispatch> project_;
};

class CQtWidget : public CQtWidgetBase<CQtWidget, QtWidget::clsid> {
 public:
  static constexpr const char* kClassName = "CQtWidget";
};
class CQtMeteringWidget : public CQtWidgetBase<CQtMeteringWidget, QtMeteringWidget::clsid> {
 public:
  static constexpr const char* kClassName = "CQtMeteringWidget";
  static constexpr bool kMeteringStyle = true;
};

// ------------------------------------------------------------ log capture
// Binds the process's monitor to a test key whose "Monitoring" values name
// a receiver, and receives the lines sent.
class LogCapture {
 public:
  static constexpr const char* kKey = "SOFTWARE\\Halvemark\\QuadrelTest";
  LogCapture() : receiver_((Settings().set("WindowName", "Quadrel Test"), "Quadrel Test")) {
    Settings().set("WindowPriority", 7);
    zel::CMonitor::getMonitor()->initialize(kKey);
  }
  ~LogCapture() { zel::CMonitor::getMonitor()->cleanup(); }
  bool isOpen() const { return receiver_.isOpen(); }
  // The message parts (without date, time and level) of the lines sent so
  // far, each prefixed by its level digit and a blank.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const std::string& line : receiver_.receiveSent()) {
      if (line.size() < 30) continue;
      out.push_back(LevelDigit(line.substr(20, 10)) + " " + line.substr(30));
    }
    return out;
  }

 private:
  static zel::CRegistryKey Settings() {
    return zel::CRegistryKey::FullPath(std::string(kKey) + "\\Monitoring");
  }
  static std::string LevelDigit(const std::string& word) {
    const char* words[] = {"EMERGENCY", "ALERT", "CRITICAL", "ERROR", "WARNING", "NOTICE", "INFO", "DEBUG"};
    for (int i = 0; i < 8; ++i)
      if (word.rfind(words[i], 0) == 0) return std::to_string(i);
    return "?";
  }
  zel::CMonitorReceiver receiver_;
};

// The thread's error description ("" when none); clears it.
inline std::string TakeErrorDescription() {
  std::string source, description;
  com::TakeErrorTexts(&source, &description);
  return description;
}

inline com::Bstr Text(const char* text) { return com::Bstr(text); }

inline bool IsTrue(const VARIANT& v) { return v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE; }

// An object's reference count (taken by an AddRef and Release).
inline ULONG RefsOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// How often part occurs in text (overlapping occurrences counted).
inline std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace qt
