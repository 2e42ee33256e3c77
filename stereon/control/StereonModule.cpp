// The 3D view control's module: the control and its property page, the
// type library 1.0. Registration writes the type library first (a failure
// gives SELFREG_E_TYPELIB), then the classes (SELFREG_E_CLASS); removal
// goes the same way.
#include "CStereonCtrl.h"
#include "CStereonPropPage.h"
#include "com/module.h"

namespace {

// The page's entry gives only a ProgID and a text. Registration and removal both walk the entries
// in this order, so the control's class keys are handled before the page's.
const com::ObjectEntry kObjects[] = {
    com::ObjectEntryOf<stereon::CStereonCtrl>({.progId = "STEREON.StereonCtrl.1",
                                               .text = "Stereon Control",
                                               .controlVersion = "1.0",
                                               .miscStatus = hmqt::kControlMiscStatus}),
    com::ObjectEntryOf<stereon::CStereonPropPage>(
        {.progId = "STEREON.StereonPropPage.1", .text = "Stereon Property Page"}),
};

// The module is built on the first call and then shared by the exports below, so they all work on
// one set of entries and one type library. It is given a span, which does not own its elements:
// kObjects has to be a static array that outlives it.
com::Module& ThisModule() {
  static com::Module module{std::span<const com::ObjectEntry>(kObjects),
                            com::TypeLibRegistration{LIBID_STEREONLib, "STEREONLib",
                                                     "Stereon ActiveX-Steuerelement-Modul", 1, 0}};
  // The reference stays valid after the return because the object is a function-local static.
  return module;
}

// Works on its own copy, so the constant table keeps its value. A library id already set in the
// entry wins; only GUID_NULL is replaced.
com::ClassRegistration WithLibid(com::ClassRegistration reg) {
  if (reg.libid == GUID_NULL) reg.libid = LIBID_STEREONLib;
  return reg;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid,
                                                                            REFIID riid, void** ppv) {
  return ThisModule().GetClassObject(rclsid, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return ThisModule().CanUnloadNow();
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  const std::string path = com::Module::Path();
  // An empty path is answered before any key is written, as both kinds of key are registered with
  // this path.
  if (path.empty() || FAILED(com::RegisterTypeLibKeys(ThisModule().typeLib(), path)))
    return SELFREG_E_TYPELIB;
  for (const com::ObjectEntry& entry : ThisModule().entries())
    if (FAILED(com::RegisterClassKeys(WithLibid(entry.registration), path))) return SELFREG_E_CLASS;
  return S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  // A failure here returns before the loop, so no class key has been touched yet.
  if (FAILED(com::UnregisterTypeLibKeys(ThisModule().typeLib()))) return SELFREG_E_TYPELIB;
  for (const com::ObjectEntry& entry : ThisModule().entries())
    if (FAILED(com::UnregisterClassKeys(entry.registration))) return SELFREG_E_CLASS;
  return S_OK;
}
