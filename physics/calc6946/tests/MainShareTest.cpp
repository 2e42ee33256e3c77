// The main section's share: what the other sections leave, with one
// tolerance for the rest of shares that add up to 100 %.
#include "physics/MainShare.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(MainShare, IsWhatTheOtherSectionsLeave) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct Case {
    std::vector<double> others;
    double main;
  } cases[] = {
      {{}, 1.0},                                   // no other section: the whole component
      {{0.12}, 0.88},                              // a stud share
      {{0.6, 0.4}, 0.0},                           // 60 % + 40 %: nothing left
      {{0.7, 0.2, 0.1}, 0.0},                      // 100 % that leaves a binary rest of 2.8e-17
      {{0.3, 0.3, 0.3, 0.1}, 0.0},                 // the same, the rest below 0
      {{0.6, 0.5}, 0.0},                           // above 100 %
      {{0.5, 0.499999}, 1e-6},                     // a small share that is a share
      {{0.3333, 0.3333, 0.3333}, 0.0001},          // three thirds as the pages keep them
      {{nan}, 0.0},                                // not a number
      {{-0.2}, 1.2},                               // taken as given (the check refuses the section)
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(physics::MainShare(c.others), c.main, 1e-12) << ::testing::PrintToString(c.others);
    if (c.main == 0.0) {
      EXPECT_EQ(physics::MainShare(c.others), 0.0) << ::testing::PrintToString(c.others);
    }
  }
  // The rest the tolerance takes is far below a share a user can type
  // (0.01 % is 1e-4).
  EXPECT_EQ(physics::MainShare({1.0 - physics::kShareTolerance}), 0.0);
  EXPECT_GT(physics::MainShare({1.0 - 1e-4}), 0.0);
  static_assert(physics::MainShare({0.25, 0.25}) == 0.5);
}

}  // namespace
