// A stand-in component: its registration appends its own file name to the
// file named by MERULIN_STANDIN_LOG.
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
  if (const char* log = std::getenv("MERULIN_STANDIN_LOG")) {
    if (std::FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s\n", name.c_str());
      std::fclose(f);
    }
  }
  return S_OK;
}
