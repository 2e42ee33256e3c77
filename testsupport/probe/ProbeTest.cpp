// The test machinery's own probe: cases that end, stop or fail their test
// program in the ways a case under test can, each of which the machinery
// must report as it is (testsupport/probe/check runs this program through
// CTest's groups and checks what the test command's summary says). Each
// suite runs in a group of its own, so that each way of ending a program is
// seen alone; SharedProbeTest.cpp has the ordinary failures in suites that
// share a group. None of these cases tests the suite; they are never run
// with the suite's tests.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A case that ends the whole program with exit status 0 before the last
// case of its group, which would fail, has run.
TEST(ProbeExit, First) {}
TEST(ProbeExit, Exits) { std::exit(0); }
TEST(ProbeExit, LastFails) { EXPECT_EQ(1, 2); }

// A case that kills its program (SIGABRT).
TEST(ProbeAbort, Aborts) { std::abort(); }
TEST(ProbeAbort, After) {}

// A case that never ends.
TEST(ProbeHang, First) {}
TEST(ProbeHang, Hangs) {
  for (;;) pause();
}
TEST(ProbeHang, After) {}

#if defined(__SANITIZE_ADDRESS__)
#define HM_PROBE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HM_PROBE_LEAK_CHECK 1
#endif
#endif

// A case that passes but makes its program fail at exit, after the results
// are written: a block LeakSanitizer finds lost (its exit status 23), and
// without the sanitizers a handler at exit that ends with the same status.
#ifdef HM_PROBE_LEAK_CHECK
int* volatile lost = nullptr;
#endif
TEST(ProbeAtExit, FailsOnlyAtExit) {
#ifdef HM_PROBE_LEAK_CHECK
  lost = new int[16]{};
  lost = nullptr;
#else
  std::atexit([] { _exit(23); });
#endif
}

// A suite whose set-up never ends: named after the suite, stopped at a
// case's limit.
class ProbeSetUpHangs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (;;) pause();
  }
};
TEST_F(ProbeSetUpHangs, First) {}
TEST_F(ProbeSetUpHangs, Second) {}

// A case that passes and leaves its program hanging after the results (a
// handler at exit that never returns, as a static destructor or the
// application's teardown may): stopped at a case's limit after its last
// case.
TEST(ProbeExitHangs, Passes) {
  std::atexit([] {
    for (;;) pause();
  });
}

// A child process that comes back from its case into the test program
// instead of ending.
TEST(ProbeFork, ChildFallsThrough) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) return;
  int status = 0;
  waitpid(child, &status, 0);
}
TEST(ProbeFork, After) {}

// A skipped case with its reason, a disabled case, a disabled suite.
TEST(ProbeSkip, SaysWhy) { GTEST_SKIP() << "the probe skips with a reason"; }
TEST(ProbeSkip, DISABLED_NotYet) {}
TEST(DISABLED_ProbeOff, NotYet) {}

// A suite of more cases than one process runs (40): CTest runs it in two
// groups; its disabled case is counted with one of them.
#define HM_PROBE_CASE(n) \
  TEST(ProbeMany, Passes##n) {}
#define HM_PROBE_TEN(t)                                                                                  \
  HM_PROBE_CASE(t##0) HM_PROBE_CASE(t##1) HM_PROBE_CASE(t##2) HM_PROBE_CASE(t##3) HM_PROBE_CASE(t##4) \
      HM_PROBE_CASE(t##5) HM_PROBE_CASE(t##6) HM_PROBE_CASE(t##7) HM_PROBE_CASE(t##8) HM_PROBE_CASE(t##9)
HM_PROBE_TEN(1)
HM_PROBE_TEN(2)
HM_PROBE_TEN(3)
HM_PROBE_TEN(4)
HM_PROBE_CASE(50)
TEST(ProbeMany, DISABLED_Later) {}

}  // namespace
