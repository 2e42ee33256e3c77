#include "corelet/ProcessHeap.h"

#include <gtest/gtest.h>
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

}  // namespace
