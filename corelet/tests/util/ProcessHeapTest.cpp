#include "corelet/ProcessHeap.h"

#include <gtest/gtest.h>

#include "testsupport/Environment.h"
#include <malloc.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// GCC says so by a macro of its own, clang by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HM_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HM_ADDRESS_SANITIZER 1
#endif

// A model read and closed again: 64 MB in blocks of the size of a wall's
// or a layer's objects. Once freed, the heap still holds the memory for the
// next read instead of having handed it back to the system.
TEST(ProcessHeap, AClosedModelsMemoryStaysInTheHeapForTheNextRead) {
#if defined(HM_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the sanitizers' allocator keeps a heap of its own";
#endif
  ASSERT_TRUE(zel::KeepFreedHeap());
  constexpr std::size_t kBlock = 200;
  constexpr std::size_t kModel = std::size_t{64} << 20;
  {
    std::vector<std::unique_ptr<char[]>> model;
    model.reserve(kModel / kBlock);
    for (std::size_t i = 0; i < kModel / kBlock; ++i) {
      model.emplace_back(new char[kBlock]);
      std::memset(model.back().get(), 1, kBlock);
    }
  }
  const struct mallinfo2 heap = ::mallinfo2();
  EXPECT_GE(heap.fordblks, kModel * 3 / 4) << "free bytes kept in the heap";
  EXPECT_LE(heap.fordblks, zel::kKeptFreedHeap);
}

// What the heap keeps is bounded by the trim threshold alone: a large block
// (a file's text, a long list) is mapped apart and goes back to the system
// when freed, whatever large blocks the process freed before.
TEST(ProcessHeap, ALargeBlockGoesBackToTheSystemWhenFreed) {
#if defined(HM_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the sanitizers' allocator keeps a heap of its own";
#endif
  // The heap carves a large block out of free memory it holds: after earlier
  // tests of the process freed some (the one above keeps 64 MB), the check
  // runs in a process of its own.
  if (::mallinfo2().fordblks >= zel::kMappedBlock) {
    testsupport::RunCurrentTestAlone();
    return;
  }
  ASSERT_TRUE(zel::KeepFreedHeap());
  for (const std::size_t size : {zel::kMappedBlock, std::size_t{1} << 20, std::size_t{16} << 20}) {
    const std::size_t mappedBefore = ::mallinfo2().hblkhd;
    auto block = std::make_unique<char[]>(size);
    std::memset(block.get(), 1, size);
    EXPECT_GE(::mallinfo2().hblkhd, mappedBefore + size) << size << " bytes mapped apart";
    const std::size_t freeBefore = ::mallinfo2().fordblks;
    block.reset();
    EXPECT_EQ(::mallinfo2().hblkhd, mappedBefore) << size << " bytes handed back";
    EXPECT_LT(::mallinfo2().fordblks, freeBefore + size / 2) << size << " bytes not kept in the heap";
  }
}

}  // namespace
