// Linked into every benchmark: the heap set as Merulin sets it at its start
// (see merulin/app/src/main.cpp), before anything is measured.
#include "corelet/ProcessHeap.h"

namespace {
[[maybe_unused]] const bool kHeapKept = zel::KeepFreedHeap();
}  // namespace
