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

// Hands the free memory of the heap back to the system, wherever it lies
// (malloc_trim(0)): KeepFreedHeap keeps up to kKeptFreedHeap at its top,
// and what lies free between blocks in use stays with any setting. For a
// program that has just let a large model go for a small one, so that it
// holds about what the small one needs again.
void ReturnFreedHeap();

// Called first thing in main with main's argv: unless the heap asks for
// large (2 MB) pages already, the program starts itself again (the same
// process, arguments and environment) with glibc.malloc.hugetlb=1 added to
// GLIBC_TUNABLES, which the C library reads only when a program starts, so
// that a large model is read into 2 MB pages instead of faulting in every
// 4 KB page of it (the faults were a third of reading a large project).
// The restarted program gives GLIBC_TUNABLES its former value back, so that
// the programs it starts see the environment it was started with.
// Returns (without a restart) where large pages would bring nothing or
// cannot be had: the system gives them to no program that asks (or to
// every program anyway), under the sanitizers or valgrind (allocators of
// their own), when the restart was tried already, or when it fails.
void RestartWithLargeHeapPages(char** argv);

}  // namespace zel
