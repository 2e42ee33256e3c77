// regsvr [-u] [-s] PATH: registers (or with -u unregisters) the in-process
// server library at PATH by calling its DllRegisterServer (or
// DllUnregisterServer). -s prints nothing. The path is checked with the
// component runtime's own rule before the library is loaded (a library the
// runtime would refuse is neither loaded nor registered). The exit code is
// 0 on success, non-zero when the file is missing, is refused (the message
// says why), does not load, lacks the entry point or the entry point fails.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "com/coapi.h"
#include "com/types.h"

namespace {

enum Exit { kOk = 0, kUsage = 1, kNoFile = 2, kNoLoad = 3, kNoEntry = 4, kFailed = 5, kRefused = 6 };

void Usage() { std::fprintf(stderr, "usage: regsvr [-u] [-s] PATH\n"); }

std::string HexCode(HRESULT h) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(h));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  bool silent = false;
  const char* pathArg = nullptr;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (options && std::strcmp(a, "--") == 0) {
      options = false;
    } else if (options && (std::strcmp(a, "-u") == 0 || std::strcmp(a, "/u") == 0)) {
      unregister = true;
    } else if (options && (std::strcmp(a, "-s") == 0 || std::strcmp(a, "/s") == 0)) {
      silent = true;
    } else if (options && a[0] == '-' && a[1] != '\0') {
      Usage();
      return kUsage;
    } else if (pathArg == nullptr) {
      pathArg = a;
    } else {
      Usage();
      return kUsage;
    }
  }
  if (pathArg == nullptr || *pathArg == '\0') {
    Usage();
    return kUsage;
  }

  // The library registers the path it is loaded from: make it absolute.
  std::error_code ec;
  std::string path = std::filesystem::absolute(pathArg, ec).lexically_normal().string();
  struct stat st {};
  if (ec || ::stat(path.c_str(), &st) != 0) {
    if (!silent) std::fprintf(stderr, "regsvr: %s: no such file\n", pathArg);
    return kNoFile;
  }
  // Registering a library the runtime will not load would report success
  // for a class that cannot be created, and loading it runs its code.
  const std::string refusal = com::LibraryPathRefusal(path);
  if (!refusal.empty()) {
    if (!silent) std::fprintf(stderr, "regsvr: %s: refused: %s\n", path.c_str(), refusal.c_str());
    return kRefused;
  }

  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* err = ::dlerror();
    if (!silent) std::fprintf(stderr, "regsvr: %s: cannot load: %s\n", path.c_str(), err ? err : "");
    return kNoLoad;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto fn = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, entry));
  if (fn == nullptr) {
    if (!silent) std::fprintf(stderr, "regsvr: %s: %s not found\n", path.c_str(), entry);
    ::dlclose(handle);
    return kNoEntry;
  }
  HRESULT h = fn();
  ::dlclose(handle);
  if (FAILED(h)) {
    if (!silent)
      std::fprintf(stderr, "regsvr: %s in %s failed: %s (%s)\n", entry, path.c_str(),
                   HResultText(h).c_str(), HexCode(h).c_str());
    return kFailed;
  }
  if (!silent) std::printf("%s in %s succeeded.\n", entry, path.c_str());
  return kOk;
}
