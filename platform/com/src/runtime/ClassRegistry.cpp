// Object creation over the class registry.
//
// A class is found below HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32;
// its library is loaded only from an absolute path that names a regular
// file inside the program folder or, while the running program lies in
// it, the build tree (named by a mark the build leaves beside the
// program, see TrustedBuildTree). Loaded libraries stay
// cached with their entry points, and each class's factory is remembered
// after the first lookup, so creating another object of a known class costs
// one map lookup and the factory's CreateInstance.
//
// The remembered factory is not referenced: a server keeps its class
// objects for as long as it is loaded (the module of every server caches
// them until it unloads), and only this runtime unloads the libraries it
// loaded, forgetting their factories first. Holding a reference here would
// count as a client lock and keep the server's DllCanUnloadNow at S_FALSE
// after its last object is gone.
//
// CoInitialize only counts apartments: creation works without it. When the
// last apartment ends (CoUninitialize), the libraries that answer
// DllCanUnloadNow with S_OK are unloaded.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "com/coapi.h"
#include "com/module.h"
#include "com/oleauto.h"
#include "registry/registry.h"

namespace {

using registry::Hive;
using registry::Registry;

struct Library {
  std::string path;  // resolved
  void* handle = nullptr;
  com::DllGetClassObjectFunc getClassObject = nullptr;
  com::DllCanUnloadNowFunc canUnloadNow = nullptr;
};

struct CachedClass {
  IClassFactory* factory = nullptr;  // not referenced (see above)
  Library* library = nullptr;
};

struct Runtime {
  // Recursive: a library's initialisation or a class object may create
  // objects itself while the runtime loads it.
  std::recursive_mutex mutex;
  std::map<std::string, std::unique_ptr<Library>> libraries;  // by resolved path
  std::unordered_map<CLSID, CachedClass, com::GuidHash> classes;
  int apartments = 0;
  std::string programFolder;  // set by SetProgramFolder
};

// Never destroyed: libraries and factories may outlive static destruction.
Runtime& TheRuntime() {
  static Runtime* runtime = new Runtime;
  return *runtime;
}

std::atomic<com::LogHook> g_logHook{nullptr};
thread_local int t_initCount = 0;

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return "";
  return buf;
}

bool IsInside(const std::string& resolved, const std::string& folder) {
  if (folder.empty()) return false;
  const std::string root = RealPath(folder);
  if (root.empty()) return false;
  if (root == "/") return true;
  return resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
         resolved[root.size()] == '/';
}

// The build tree's own programs (tests, benchmarks, fuzz replays) name the
// tree in the environment (kBuildTreeVariable), so that they and the staged
// programs they start also load the libraries built elsewhere in the tree
// (test servers, the components beside the tests). It counts only while the
// running program itself lies in the tree it names. No file beside a
// program widens what it trusts: a program folder copied or installed
// elsewhere trusts nothing but itself.
std::string TrustedBuildTree() {
  static const std::string tree = [] {
    const char* value = std::getenv(com::kBuildTreeVariable);
    if (!value) return std::string();
    const std::string named = RealPath(value);
    if (named.size() < 2 || named[0] != '/') return std::string();
    const std::string exe = RealPath("/proc/self/exe");
    const bool inside = exe.size() > named.size() && exe.compare(0, named.size(), named) == 0 &&
                        exe[named.size()] == '/';
    return inside ? named : std::string();
  }();
  return tree;
}

// Why a library path may not be loaded, or null when it may; resolved gets
// the path with links resolved.
const char* RefusalReason(const std::string& path, std::string& resolved) {
  if (path.empty() || path[0] != '/') return "not an absolute path";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "no such file";
  if (S_ISDIR(st.st_mode)) return "a folder, not a library";
  if (S_ISFIFO(st.st_mode)) return "a FIFO, not a library";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  resolved = RealPath(path);
  if (resolved.empty()) return "cannot be resolved";
  if (IsInside(resolved, com::ProgramFolder())) return nullptr;
  const std::string tree = TrustedBuildTree();
  if (tree.empty()) return "outside the program folder";
  if (IsInside(resolved, tree)) return nullptr;
  return "outside the program folder and the build tree";
}

// Loads (or finds) the library of a registered path.
HRESULT LoadLibrary(Runtime& rt, const std::string& path, Library*& out) {
  std::string resolved;
  if (const char* reason = RefusalReason(path, resolved)) {
    com::Log(3, std::string("CoCreateInstance - class library refused (") + reason + "): " + path);
    return REGDB_E_CLASSNOTREG;
  }
  auto it = rt.libraries.find(resolved);
  if (it != rt.libraries.end()) {
    out = it->second.get();
    return S_OK;
  }
  void* handle = ::dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* err = ::dlerror();
    com::Log(3, "CoCreateInstance - class library does not load: " + resolved + ": " +
                    (err ? err : ""));
    return CO_E_DLLNOTFOUND;
  }
  auto lib = std::make_unique<Library>();
  lib->path = resolved;
  lib->handle = handle;
  lib->getClassObject =
      reinterpret_cast<com::DllGetClassObjectFunc>(::dlsym(handle, "DllGetClassObject"));
  lib->canUnloadNow =
      reinterpret_cast<com::DllCanUnloadNowFunc>(::dlsym(handle, "DllCanUnloadNow"));
  if (lib->getClassObject == nullptr) {
    com::Log(3, "CoCreateInstance - class library without DllGetClassObject: " + resolved);
    ::dlclose(handle);
    return CO_E_ERRORINDLL;
  }
  out = lib.get();
  rt.libraries.emplace(resolved, std::move(lib));
  return S_OK;
}

// The class factory of a class with one reference for the caller.
HRESULT GetFactory(REFCLSID clsid, IClassFactory** out) {
  Runtime& rt = TheRuntime();
  std::lock_guard<std::recursive_mutex> guard(rt.mutex);
  auto it = rt.classes.find(clsid);
  if (it != rt.classes.end()) {
    it->second.factory->AddRef();
    *out = it->second.factory;
    return S_OK;
  }

  std::string path;
  registry::Status s = Registry::Default().GetString(
      Hive::ClassesRoot, "CLSID\\" + com::GuidToString(clsid) + "\\InprocServer32", "", path);
  if (s == registry::ERROR_FILE_NOT_FOUND) return REGDB_E_CLASSNOTREG;
  if (s != registry::ERROR_SUCCESS) return REGDB_E_READREGDB;

  Library* lib = nullptr;
  HRESULT h = LoadLibrary(rt, path, lib);
  if (FAILED(h)) return h;
  IClassFactory* factory = nullptr;
  h = lib->getClassObject(clsid, IClassFactory::iid, reinterpret_cast<void**>(&factory));
  if (FAILED(h)) return h;
  if (factory == nullptr) return E_UNEXPECTED;
  rt.classes[clsid] = CachedClass{factory, lib};
  *out = factory;  // the reference DllGetClassObject gave is the caller's
  return S_OK;
}

// Unloads the libraries that may go, forgetting their factories first.
void FreeUnused(Runtime& rt) {
  for (auto it = rt.libraries.begin(); it != rt.libraries.end();) {
    Library& lib = *it->second;
    if (lib.canUnloadNow != nullptr && lib.canUnloadNow() == S_OK) {
      std::erase_if(rt.classes, [&lib](const auto& entry) { return entry.second.library == &lib; });
      ::dlclose(lib.handle);
      it = rt.libraries.erase(it);
    } else {
      ++it;
    }
  }
}

std::u16string View(LPCOLESTR text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, 0); }

// Every thread is an apartment of its own; the model flags are accepted
// and not told apart.
HRESULT CoInitializeEx(void*, DWORD) {
  if (t_initCount++ > 0) return S_FALSE;
  Runtime& rt = TheRuntime();
  std::lock_guard<std::recursive_mutex> guard(rt.mutex);
  ++rt.apartments;
  return S_OK;
}

void CoUninitialize() {
  if (t_initCount == 0) return;  // unbalanced: nothing to end
  if (--t_initCount > 0) return;
  Runtime& rt = TheRuntime();
  std::lock_guard<std::recursive_mutex> guard(rt.mutex);
  if (--rt.apartments == 0) FreeUnused(rt);
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if ((dwClsContext & CLSCTX_ALL) == 0) return E_INVALIDARG;
  // Only in-process servers exist here.
  if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  try {
    IClassFactory* factory = nullptr;
    HRESULT h = GetFactory(rclsid, &factory);
    if (FAILED(h)) return h;
    h = factory->QueryInterface(riid, ppv);
    factory->Release();
    return h;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if ((dwClsContext & CLSCTX_ALL) == 0) return E_INVALIDARG;
  if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  if (pUnkOuter != nullptr && riid != IUnknown::iid) return CLASS_E_NOAGGREGATION;
  try {
    IClassFactory* factory = nullptr;
    HRESULT h = GetFactory(rclsid, &factory);
    if (FAILED(h)) return h;
    h = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return h;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid) {
  if (lpszProgID == nullptr || lpclsid == nullptr) return E_INVALIDARG;
  *lpclsid = CLSID_NULL;
  try {
    return com::ClsidFromProgId(com::Utf16ToUtf8(View(lpszProgID)), *lpclsid);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// The braced form only; anything else is CO_E_CLASSSTRING.
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
  if (lpsz == nullptr || pclsid == nullptr) return E_INVALIDARG;
  *pclsid = CLSID_NULL;
  try {
    std::string text = com::Utf16ToUtf8(View(lpsz));
    if (text.size() != 38 || !com::GuidFromString(text, *pclsid)) {
      *pclsid = CLSID_NULL;
      return CO_E_CLASSSTRING;
    }
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
  if (lplpszProgID == nullptr) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  try {
    std::string progId;
    HRESULT h = com::ProgIdFromClsid(clsid, progId);
    if (FAILED(h)) return h;
    std::u16string wide = com::Utf8ToUtf16(progId);
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
    if (out == nullptr) return E_OUTOFMEMORY;
    std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
    *lplpszProgID = out;
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

void CoFreeUnusedLibraries() {
  Runtime& rt = TheRuntime();
  std::lock_guard<std::recursive_mutex> guard(rt.mutex);
  FreeUnused(rt);
}

namespace com {

namespace {
// The class id registered under a ProgID key: the CLSID below the key the
// CurVer value names (a version-independent ProgID), else its own.
HRESULT ReadProgIdClsid(const std::string& progId, CLSID& out) {
  Registry& reg = Registry::Default();
  std::string text;
  registry::Status s = reg.GetString(Hive::ClassesRoot, progId + "\\CLSID", "", text);
  if (s == registry::ERROR_SUCCESS) return GuidFromString(text, out) ? S_OK : CO_E_CLASSSTRING;
  if (s == registry::ERROR_FILE_NOT_FOUND) return CO_E_CLASSSTRING;
  return REGDB_E_READREGDB;
}
}  // namespace

HRESULT ClsidFromProgId(const std::string& progId, CLSID& out) {
  out = CLSID_NULL;
  if (progId.empty()) return CO_E_CLASSSTRING;
  if (progId.front() == '{') {
    if (progId.size() == 38 && GuidFromString(progId, out)) return S_OK;
    out = CLSID_NULL;
    return CO_E_CLASSSTRING;
  }
  // A key path separator would name another key than the ProgID's.
  if (progId.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
  std::string current;
  registry::Status s =
      Registry::Default().GetString(Hive::ClassesRoot, progId + "\\CurVer", "", current);
  if (s == registry::ERROR_SUCCESS && !current.empty() && current != progId &&
      current.find('\\') == std::string::npos) {
    CLSID viaCurVer;
    if (SUCCEEDED(ReadProgIdClsid(current, viaCurVer))) {
      out = viaCurVer;
      return S_OK;
    }
  }
  HRESULT h = ReadProgIdClsid(progId, out);
  if (FAILED(h)) out = CLSID_NULL;
  return h;
}

HRESULT ProgIdFromClsid(const CLSID& clsid, std::string& out) {
  out.clear();
  registry::Status s = Registry::Default().GetString(
      Hive::ClassesRoot, "CLSID\\" + GuidToString(clsid) + "\\ProgID", "", out);
  if (s == registry::ERROR_SUCCESS && !out.empty()) return S_OK;
  out.clear();
  if (s == registry::ERROR_SUCCESS || s == registry::ERROR_FILE_NOT_FOUND) return REGDB_E_CLASSNOTREG;
  return REGDB_E_READREGDB;
}

void SetLogHook(LogHook hook) { g_logHook.store(hook); }

void Log(int level, const std::string& text) {
  if (LogHook hook = g_logHook.load()) {
    try {
      hook(level, text);
    } catch (...) {
    }
    return;
  }
  // Without a monitor, errors and warnings still reach the developer.
  if (level <= 4) std::fprintf(stderr, "%s\n", text.c_str());
}

std::string ProgramFolder() {
  Runtime& rt = TheRuntime();
  {
    std::lock_guard<std::recursive_mutex> guard(rt.mutex);
    if (!rt.programFolder.empty()) return rt.programFolder;
  }
  std::string exe = RealPath("/proc/self/exe");
  auto slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

void SetProgramFolder(const std::string& folder) {
  Runtime& rt = TheRuntime();
  std::lock_guard<std::recursive_mutex> guard(rt.mutex);
  rt.programFolder = folder;
}

bool IsLoadablePath(const std::string& path) { return LibraryPathRefusal(path).empty(); }

std::string LibraryPathRefusal(const std::string& path) {
  std::string resolved;
  const char* reason = RefusalReason(path, resolved);
  return reason ? reason : "";
}

}  // namespace com
