// Writes and removes the registry keys of classes and type libraries.
#include "com/registrar.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "registry/registry.h"

namespace com {
namespace {

using registry::ERROR_SUCCESS;
using registry::Hive;
using registry::Registry;
using registry::Status;

// Turns class and type library descriptions into keys below HKEY_CLASSES_ROOT and removes them
// again. The register and unregister functions send their steps through a Writer, which skips the
// rest after the first failure, and turn that status or an exception into one SELFREG code. They
// do not undo steps done before a failure; InOneTransaction lets a caller run several such
// functions inside one registry batch. ModuleFileOf finds the path of the binary that holds a
// given address.
constexpr Hive kRoot = Hive::ClassesRoot;

bool Given(const char* text) { return text != nullptr && *text != '\0'; }

// Collects the first failure of a sequence of registry writes.
struct Writer {
  Registry& reg = Registry::Default();
  Status status = ERROR_SUCCESS;

  void Key(const std::string& key) {
    if (status == ERROR_SUCCESS) status = reg.CreateKey(kRoot, key);
  }
  void String(const std::string& key, const std::string& name, const std::string& text) {
    if (status == ERROR_SUCCESS) status = reg.SetString(kRoot, key, name, text);
  }
  void Delete(const std::string& key) {
    if (status != ERROR_SUCCESS) return;
    Status s = reg.DeleteKey(kRoot, key);
    // A key that is already gone counts as deleted, so a first registration can clear its class
    // key and unregistering twice succeeds.
    if (s != ERROR_SUCCESS && s != registry::ERROR_FILE_NOT_FOUND) status = s;
  }
};

std::string VersionKey(const TypeLibRegistration& lib) {
  // Two 32-bit numbers take at most 10 digits each, so with the dot and the terminator no more
  // than 22 of the 32 bytes are used.
  char version[32];
  std::snprintf(version, sizeof version, "%u.%u", static_cast<unsigned>(lib.majorVersion),
                static_cast<unsigned>(lib.minorVersion));
  return "TypeLib\\" + GuidToString(lib.libid) + "\\" + version;
}

}  // namespace

HRESULT RegisterClassKeys(const ClassRegistration& reg, const std::string& modulePath) {
  try {
    Writer w;
    const std::string clsid = GuidToString(reg.clsid);
    const std::string text = reg.text ? reg.text : "";
    if (Given(reg.progId)) {
      w.String(reg.progId, "", text);
      w.String(std::string(reg.progId) + "\\CLSID", "", clsid);
    }
    if (Given(reg.viProgId)) {
      w.String(reg.viProgId, "", reg.viText ? reg.viText : text);
      w.String(std::string(reg.viProgId) + "\\CLSID", "", clsid);
      // CurVer lets ClsidFromProgId go from the version-independent name to the current ProgID,
      // whose CLSID it tries first.
      if (Given(reg.progId)) w.String(std::string(reg.viProgId) + "\\CurVer", "", reg.progId);
    }
    // The class key is replaced as a whole, so nothing of an older
    // registration (a former ThreadingModel, say) survives.
    const std::string key = "CLSID\\" + clsid;
    w.Delete(key);
    w.String(key, "", text);
    if (Given(reg.progId)) w.String(key + "\\ProgID", "", reg.progId);
    if (Given(reg.viProgId)) w.String(key + "\\VersionIndependentProgID", "", reg.viProgId);
    w.Key(key + "\\Programmable");
    w.String(key + "\\InprocServer32", "", modulePath);
    if (Given(reg.threadingModel))
      w.String(key + "\\InprocServer32", "ThreadingModel", reg.threadingModel);
    if (reg.libid != GUID_NULL) w.String(key + "\\TypeLib", "", GuidToString(reg.libid));
    // A non-null controlVersion marks the class as a control, even if the string is empty.
    if (reg.controlVersion != nullptr) {
      w.Key(key + "\\Control");
      w.Key(key + "\\Insertable");
      w.String(key + "\\MiscStatus", "", "0");
      w.String(key + "\\MiscStatus\\1", "", std::to_string(reg.miscStatus));
      w.String(key + "\\Version", "", reg.controlVersion);
    }
    return w.status == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

HRESULT InOneTransaction(const std::function<HRESULT()>& writes) {
  HRESULT result = S_OK;
  const Status s = Registry::Default().Batch([&] {
    result = writes();
    return ERROR_SUCCESS;
  });
  // A failure from writes is returned as it is; a failed batch replaces only a success, so S_OK
  // from writes with a failed Batch gives SELFREG_E_CLASS.
  return s != ERROR_SUCCESS && SUCCEEDED(result) ? SELFREG_E_CLASS : result;
}

HRESULT UnregisterClassKeys(const ClassRegistration& reg) {
  try {
    Writer w;
    if (Given(reg.progId)) w.Delete(reg.progId);
    if (Given(reg.viProgId)) w.Delete(reg.viProgId);
    w.Delete("CLSID\\" + GuidToString(reg.clsid));
    return w.status == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

HRESULT RegisterTypeLibKeys(const TypeLibRegistration& lib, const std::string& path) {
  try {
    Writer w;
    const std::string key = VersionKey(lib);
    w.String(key, "", Given(lib.helpText) ? lib.helpText : (lib.name ? lib.name : ""));
    w.String(key + "\\0\\linux", "", path);
    w.String(key + "\\FLAGS", "", "0");
    // For /opt/app/lib.so the help folder becomes /opt/app.
    std::string folder = std::filesystem::path(path).parent_path().string();
    w.String(key + "\\HELPDIR", "", folder);
    return w.status == ERROR_SUCCESS ? S_OK : SELFREG_E_TYPELIB;
  } catch (...) {
    return SELFREG_E_TYPELIB;
  }
}

HRESULT UnregisterTypeLibKeys(const TypeLibRegistration& lib) {
  try {
    Writer w;
    w.Delete("TypeLib\\" + GuidToString(lib.libid));
    return w.status == ERROR_SUCCESS ? S_OK : SELFREG_E_TYPELIB;
  } catch (...) {
    return SELFREG_E_TYPELIB;
  }
}

std::string ModuleFileOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0')
    return "";
  std::error_code ec;
  // The loader may report a relative name, which is resolved against the current directory at the
  // time of the call. The absolute result matters because class creation refuses a library path
  // that does not start with a slash.
  std::filesystem::path p = std::filesystem::absolute(info.dli_fname, ec);
  if (ec) return "";
  return p.lexically_normal().string();
}

}  // namespace com
