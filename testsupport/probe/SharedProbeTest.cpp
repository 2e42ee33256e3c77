// The test machinery's second probe: the ordinary ways a case fails or
// skips, in suites that share one process as the suites of every test
// program do (testsupport/probe/check). After each failure the cases behind
// it in the group must run and be counted, and the group must end at once,
// not at a limit.
#include <gtest/gtest.h>

namespace {

// An assertion fails and the case goes on.
TEST(ProbeFailGoesOn, First) {}
TEST(ProbeFailGoesOn, FailsAndGoesOn) {
  EXPECT_EQ(1, 2);
  EXPECT_EQ(3, 3);
}
TEST(ProbeFailGoesOn, After) {}

// A fatal assertion ends its case.
TEST(ProbeAssert, Fails) {
  ASSERT_EQ(1, 2);
  ADD_FAILURE() << "a fatal assertion did not end its case";
}
TEST(ProbeAssert, After) {}

// A suite whose set-up fails: GoogleTest skips its cases, the machinery
// counts them failed.
class ProbeSetUpFails : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FAIL() << "the probe's set-up fails"; }
};
TEST_F(ProbeSetUpFails, First) {}
TEST_F(ProbeSetUpFails, Second) {}

// A skip with its reason, and a case after everything else.
TEST(ProbeSkipShared, SaysWhy) { GTEST_SKIP() << "the shared probe skips with a reason"; }
TEST(ProbeSkipShared, Passes) {}

}  // namespace
