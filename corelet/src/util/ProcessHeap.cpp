#include "corelet/ProcessHeap.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zel {

bool KeepFreedHeap() {
  // Setting a threshold fixes the mapping threshold at its start value,
  // kMappedBlock, too: glibc no longer raises it when a mapped block is
  // freed, so a large block never ends up in the kept heap.
  return ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreedHeap)) == 1;
}

void ReturnFreedHeap() { ::malloc_trim(0); }

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HM_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HM_OWN_ALLOCATOR 1
#endif

[[maybe_unused]] constexpr const char* kLargePages = "glibc.malloc.hugetlb=1";
// Set for the restarted program, so that it never restarts again: "=" and
// GLIBC_TUNABLES' former value, or empty when it had none.
[[maybe_unused]] constexpr const char* kRestarted = "HM_HEAP_RESTARTED";

// Whether the system gives large pages to a program that asks for them
// (madvise), as opposed to never or to every program anyway (always).
[[maybe_unused]] bool LargePagesOnRequest() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  return modes.find("[madvise]") != std::string::npos;
}

}  // namespace

void RestartWithLargeHeapPages(char** argv) {
#if defined(HM_OWN_ALLOCATOR)
  (void)argv;
#else
  if (const char* before = std::getenv(kRestarted)) {
    // Restarted: the setting is read; the environment as it was.
    if (*before == '\0')
      ::unsetenv("GLIBC_TUNABLES");
    else
      ::setenv("GLIBC_TUNABLES", before + 1, 1);
    ::unsetenv(kRestarted);
    return;
  }
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  const std::string former = tunables != nullptr ? tunables : "";
  if (argv == nullptr || argv[0] == nullptr || former.find(kLargePages) != std::string::npos) return;
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload != nullptr && std::string(preload).find("vgpreload") != std::string::npos) return;
  if (!LargePagesOnRequest()) return;
  const std::string kept = tunables != nullptr ? "=" + former : "";
  const std::string value = former.empty() ? kLargePages : former + ":" + kLargePages;
  if (::setenv(kRestarted, kept.c_str(), 1) != 0 || ::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  // Not restarted: the program runs on as it is, its environment as it was.
  if (tunables != nullptr)
    ::setenv("GLIBC_TUNABLES", former.c_str(), 1);
  else
    ::unsetenv("GLIBC_TUNABLES");
  ::unsetenv(kRestarted);
#endif
}

}  // namespace zel
