// main() of every test program: sets up the per-process environment before
// any test runs, then runs GoogleTest.
#include <gtest/gtest.h>

#include "testsupport/CaseRecord.h"
#include "testsupport/Environment.h"

int main(int argc, char** argv) {
  testsupport::TempDir();
  ::testing::InitGoogleTest(&argc, argv);
  testsupport::WatchCases();
  return RUN_ALL_TESTS();
}
