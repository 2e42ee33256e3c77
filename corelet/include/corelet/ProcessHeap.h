// How the process's heap hands freed memory back to the system.
#pragma once

#include <cstddef>

namespace zel {

// The freed heap a process keeps once KeepFreedHeap has run: a model or
// catalogue closed and read again takes its memory back from the heap
// instead of faulting every page in anew (the system's default hands all
// but 128 KB back at once, which made reading a large file a second time
// about a third slower).
inline constexpr std::size_t kKeptFreedHeap = std::size_t{128} << 20;

// Sets the process's heap to keep up to kKeptFreedHeap of freed memory and
// to serve blocks below 32 MB from the heap rather than from mappings of
// their own. Called once at a program's start, before its threads. False
// when the allocator does not take the settings (under the sanitizers,
// whose allocator has its own).
bool KeepFreedHeap();

}  // namespace zel
