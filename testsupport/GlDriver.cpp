// Linked into the GUI tests that draw with OpenGL (hm_test ... XVFB).
// Mesa loads its software driver when a context is first made and unloads
// it when the display closes, so at exit LeakSanitizer could not name the
// driver's process-wide allocations (its frames point into nothing). Kept
// loaded from the start, they carry the driver's name and are suppressed
// by testsupport/lsan-qt.supp.
#include <dlfcn.h>

#include <initializer_list>

namespace {

__attribute__((constructor)) void KeepGlDriverLoaded() {
  for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "swrast_dri.so"})
    if (dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE) != nullptr) return;
}

}  // namespace
