// A server library whose initialiser writes the file $HM_MARKER_FILE names:
// the tests see from the marker whether a program loaded the library.
#include <cstdio>
#include <cstdlib>

#include "com/types.h"

namespace {
__attribute__((constructor)) void WriteMarker() {
  const char* path = std::getenv("HM_MARKER_FILE");
  if (path == nullptr) return;
  if (std::FILE* f = std::fopen(path, "w")) {
    std::fputs("loaded\n", f);
    std::fclose(f);
  }
}
}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() { return S_OK; }
extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return S_OK; }
