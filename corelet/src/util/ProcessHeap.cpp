#include "corelet/ProcessHeap.h"

#include <malloc.h>

namespace zel {

bool KeepFreedHeap() {
  // Setting a threshold fixes the mapping threshold at its start value,
  // kMappedBlock, too: glibc no longer raises it when a mapped block is
  // freed, so a large block never ends up in the kept heap.
  return ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreedHeap)) == 1;
}

}  // namespace zel
