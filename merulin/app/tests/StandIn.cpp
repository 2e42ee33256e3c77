// A stand-in component: its registration appends its own file name to the
// file named by MERULIN_STANDIN_LOG. The file named by
// MERULIN_STANDIN_FAIL_ONCE fails its first registration (noted as
// "<name> failed").
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "com/types.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) return E_FAIL;
  const std::string path = info.dli_fname;
  const std::string name = path.substr(path.rfind('/') + 1);
  const char* log = std::getenv("MERULIN_STANDIN_LOG");
  const char* failOnce = std::getenv("MERULIN_STANDIN_FAIL_ONCE");
  bool fail = false;
  if (log && failOnce && name == failOnce) {
    const std::string marker = std::string(log) + ".failed";
    if (std::FILE* m = std::fopen(marker.c_str(), "r")) {
      std::fclose(m);
    } else if (std::FILE* created = std::fopen(marker.c_str(), "w")) {
      std::fclose(created);
      fail = true;
    }
  }
  if (log) {
    if (std::FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s%s\n", name.c_str(), fail ? " failed" : "");
      std::fclose(f);
    }
  }
  return fail ? E_FAIL : S_OK;
}
