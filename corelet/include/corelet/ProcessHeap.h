// How the process's heap hands freed memory back to the system.
#pragma once

#include <cstddef>

namespace zel {

// The free memory at the top of the heap that a process keeps once
// KeepFreedHeap has run: a model or catalogue closed and read again takes
// its memory back from the heap instead of faulting every page in anew
// (the system's default hands all but 128 KB back at once, which made
// reading a large file a second time about a third slower).
inline constexpr std::size_t kKeptFreedHeap = std::size_t{128} << 20;

// The block size from which the heap maps a block apart; such a block goes
// back to the system as soon as it is freed.
inline constexpr std::size_t kMappedBlock = std::size_t{128} << 10;

// Sets the heap's trim threshold to kKeptFreedHeap: free memory at the top
// of the heap goes back to the system only once more than that lies there.
// Blocks of kMappedBlock and more keep mappings of their own (the fixed
// threshold also ends the allocator's raising of it as large blocks are
// freed), so they are never kept. What lies free between blocks in use
// stays in the heap, as with any setting. Called once at a program's
// start, before its threads. False when the allocator does not take the
// setting (under the sanitizers, whose allocator has its own).
bool KeepFreedHeap();

}  // namespace zel
