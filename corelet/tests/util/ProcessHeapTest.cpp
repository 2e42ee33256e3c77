#include "corelet/ProcessHeap.h"

#include <gtest/gtest.h>

#include "testsupport/Environment.h"
#include <malloc.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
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

// Whether the heap's mapping asks for large pages ("hg" among its flags).
bool HeapAsksForLargePages() {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inHeap = false;
  while (std::getline(smaps, line)) {
    if (line.find("[heap]") != std::string::npos) inHeap = true;
    if (inHeap && line.rfind("VmFlags:", 0) == 0) {
      if (line.find(" hg") != std::string::npos) return true;
      inHeap = false;
    }
  }
  return false;
}

// A program that restarts itself for large pages reads 64 MB of model
// into a heap that asks the system for them, with the environment it was
// started with. The restarted program is this test again in a process of
// its own, which writes what it found to a file (named in the environment).
TEST(ProcessHeap, AProgramRestartedForLargePagesHasThemAndItsEnvironment) {
#if defined(HM_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the sanitizers' allocator keeps a heap of its own";
#endif
  if (const char* report = std::getenv("HM_HEAP_TEST_REPORT")) {
    // The restarted program: the restart's mark consumed, the environment
    // as before.
    zel::RestartWithLargeHeapPages(nullptr);
    std::vector<std::unique_ptr<char[]>> model;
    for (std::size_t i = 0; i < (std::size_t{64} << 20) / 200; ++i) model.emplace_back(new char[200]);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::ofstream(report) << (HeapAsksForLargePages() ? "hg" : "no") << "\n"
                          << (tunables ? tunables : "<none>") << "\n"
                          << (std::getenv("HM_HEAP_RESTARTED") ? "marked" : "unmarked") << "\n";
    std::_Exit(0);
  }
  std::ifstream modes("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string mode;
  std::getline(modes, mode);
  if (mode.find("[madvise]") == std::string::npos)
    GTEST_SKIP() << "large pages are not given on request here: " << mode;
  const std::string report = testsupport::CurrentTestDir() + "/report.txt";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("HM_HEAP_TEST_REPORT", report.c_str(), 1);
    ::setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=7", 1);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=ProcessHeap.AProgramRestartedForLargePagesHasThemAndItsEnvironment";
    char* argv[] = {self.data(), filter.data(), nullptr};
    zel::RestartWithLargeHeapPages(argv);
    std::_Exit(3);  // not restarted
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "3: the program did not restart";
  std::ifstream in(report);
  std::string pages, tunables, mark;
  std::getline(in, pages);
  std::getline(in, tunables);
  std::getline(in, mark);
  EXPECT_EQ(pages, "hg") << "the heap asks for large pages";
  EXPECT_EQ(tunables, "glibc.malloc.tcache_count=7") << "the environment as it was started with";
  EXPECT_EQ(mark, "unmarked");
}

}  // namespace
