// The module of an in-process server: its object map, the class factories
// it caches, its lock count and the four exported entry points.
//
//   // in one source file of the server library:
//   const com::ObjectEntry kObjects[] = {
//       com::ObjectEntryOf<CFoo>({.progId = "Test.Foo.1", .viProgId = "Test.Foo",
//                                 .text = "Foo Class"}),
//       com::ObjectEntryOf<CBar>({...}),
//   };
//   HM_COM_MODULE(kObjects, (com::TypeLibRegistration{LIBID_Test, "TestLib",
//                                                     "Test 1.0 Type Library"}))
//
// HM_COM_MODULE defines the module of the library and exports with C
// linkage DllGetClassObject, DllCanUnloadNow, DllRegisterServer and
// DllUnregisterServer. The class id of each entry comes from its class
// (ComCoClass); the registration's libid defaults to the module's.
//
// Unloading: g++ makes inline variables (every interface's `iid`) GNU-unique
// symbols, and the dynamic loader never unloads a library that defines one.
// A server that should be unloadable (CoFreeUnusedLibraries) is compiled
// with -fno-gnu-unique; without it everything works, the library just stays.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "com/object.h"
#include "com/registrar.h"

namespace com {

struct ObjectEntry {
  ClassRegistration registration;  // holds the class id
  InstanceCreator createInstance;
};

template <class T>
constexpr ObjectEntry ObjectEntryOf(ClassRegistration registration) {
  registration.clsid = T::GetObjectCLSID();
  return ObjectEntry{registration, &Creator<T>::CreateInstance};
}

// The signatures of the exported entry points.
using DllGetClassObjectFunc = HRESULT (*)(REFCLSID rclsid, REFIID riid, void** ppv);
using DllCanUnloadNowFunc = HRESULT (*)();
using DllRegisterServerFunc = HRESULT (*)();
using DllUnregisterServerFunc = HRESULT (*)();

class HM_COM_HIDDEN Module {
 public:
  Module(std::span<const ObjectEntry> entries, TypeLibRegistration typeLib)
      : entries_(entries), typeLib_(typeLib), factories_(new IClassFactory*[entries.size()]()) {}
  ~Module() { Term(); }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The class object of the first entry with that class id: created once
  // and cached; every call hands out the same one.
  HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].registration.clsid != rclsid) continue;
      std::lock_guard<std::mutex> guard(mutex_);
      if (factories_[i] == nullptr) {
        factories_[i] = new (std::nothrow) ClassFactory(entries_[i].createInstance);
        if (factories_[i] == nullptr) return E_OUTOFMEMORY;
      }
      return factories_[i]->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
  }

  HRESULT CanUnloadNow() const { return ModuleLockCount() == 0 ? S_OK : S_FALSE; }

  // Each class in map order, then the type library, in one transaction of
  // the registry; the first failure ends it (what was written before
  // stays).
  HRESULT RegisterServer() {
    const std::string path = Path();
    if (path.empty()) return SELFREG_E_CLASS;
    return InOneTransaction([&] {
      for (const ObjectEntry& entry : entries_) {
        HRESULT h = RegisterClassKeys(WithLibid(entry.registration), path);
        if (FAILED(h)) return h;
      }
      if (typeLib_.libid == GUID_NULL) return S_OK;
      return RegisterTypeLibKeys(typeLib_, path);
    });
  }
  // Removes what RegisterServer writes, in one transaction; always S_OK.
  HRESULT UnregisterServer() {
    InOneTransaction([&] {
      for (const ObjectEntry& entry : entries_) UnregisterClassKeys(entry.registration);
      if (typeLib_.libid != GUID_NULL) UnregisterTypeLibKeys(typeLib_);
      return S_OK;
    });
    return S_OK;
  }

  // Releases the cached class factories (the library is being unloaded).
  void Term() {
    std::lock_guard<std::mutex> guard(mutex_);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (factories_[i] != nullptr) factories_[i]->Release();
      factories_[i] = nullptr;
    }
  }

  // The absolute file name of this library.
  static std::string Path() { return ModuleFileOf(reinterpret_cast<const void*>(&detail::g_moduleLockCount)); }

  std::span<const ObjectEntry> entries() const { return entries_; }
  const TypeLibRegistration& typeLib() const { return typeLib_; }

 private:
  ClassRegistration WithLibid(ClassRegistration reg) const {
    if (reg.libid == GUID_NULL) reg.libid = typeLib_.libid;
    return reg;
  }

  std::span<const ObjectEntry> entries_;
  TypeLibRegistration typeLib_;
  std::unique_ptr<IClassFactory*[]> factories_;
  std::mutex mutex_;
};

}  // namespace com

// Defines the library's module over the object map `entries` and exports
// the four entry points. typeLib: a com::TypeLibRegistration (in
// parentheses when written with braces).
#define HM_COM_MODULE(entries, typeLib)                                                  \
  HM_COM_HIDDEN ::com::Module& HmComThisModule() {                                       \
    static ::com::Module module{std::span<const ::com::ObjectEntry>(entries), typeLib};  \
    return module;                                                                        \
  }                                                                                       \
  extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(           \
      REFCLSID rclsid, REFIID riid, void** ppv) {                                         \
    return HmComThisModule().GetClassObject(rclsid, riid, ppv);                          \
  }                                                                                       \
  extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {          \
    return HmComThisModule().CanUnloadNow();                                              \
  }                                                                                       \
  extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {        \
    return HmComThisModule().RegisterServer();                                            \
  }                                                                                       \
  extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {      \
    return HmComThisModule().UnregisterServer();                                          \
  }
