#include "corelet/ProcessHeap.h"

#include <malloc.h>

namespace zel {

bool KeepFreedHeap() {
  // Fixed thresholds also end glibc's own raising of the mapping threshold,
  // which would otherwise start at 128 KB.
  const bool trim = ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreedHeap)) == 1;
  const bool map = ::mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1;
  return trim && map;
}

}  // namespace zel
