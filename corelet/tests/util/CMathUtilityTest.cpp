/*
 * Checks the decimal rounding of CMathUtility for floats, for whole values and for doubles, with
 * tables whose rows each run as a test of their own. Results are compared exactly, so rounding has
 * to yield the very number that the expected literal stands for. Halves go away from zero and are
 * judged by the decimal as written, not by its slightly different binary value. The last test
 * covers input that rounding must hand back unchanged.
 */
#include "corelet/CMathUtility.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

using zel::CMathUtility;

namespace {

// A negative digits rounds before the decimal point: 1234.5 with -2 gives 1200. More digits than
// the value has leave it alone, as 1.5 with 5.
struct FloatCase {
  float value;
  int digits;
  float expected;
};

// gtest finds PrintTo by the argument's namespace, so it must stand beside the struct; otherwise a
// failing row is shown as raw bytes.
void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.value << " to " << c.digits; }

class CoreletRoundFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(CoreletRoundFloat, SinglePrecision) {
  const FloatCase& c = GetParam();
  EXPECT_EQ(CMathUtility::Round(c.value, c.digits), c.expected)
      << c.value << " to " << c.digits;
}

INSTANTIATE_TEST_SUITE_P(Table, CoreletRoundFloat,
                         ::testing::Values(FloatCase{2.675f, 2, 2.68f},  // 2.67499995 in binary
                                           FloatCase{1.005f, 2, 1.01f},
                                           FloatCase{0.125f, 2, 0.13f},
                                           FloatCase{-0.125f, 2, -0.13f},
                                           FloatCase{0.35f, 1, 0.4f},
                                           FloatCase{1.2344f, 3, 1.234f},
                                           FloatCase{9.996f, 2, 10.0f},
                                           FloatCase{0.04f, 1, 0.0f},
                                           FloatCase{0.05f, 1, 0.1f},
                                           FloatCase{1234.5f, -2, 1200.0f},
                                           FloatCase{1.5f, 5, 1.5f},
                                           FloatCase{0.0f, 2, 0.0f}));

struct ValueCase {
  float value;
  float expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.value; }

class CoreletRoundWhole : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CoreletRoundWhole, HalvesAwayFromZero) {
  EXPECT_EQ(CMathUtility::RoundValue(GetParam().value), GetParam().expected);
}

// Rounding halves to even would give 2 for 2.5 and 0 for 0.5, not the expected 3 and 1. The value
// 1e10 exceeds a 32-bit int, so a detour through one would spoil it.
INSTANTIATE_TEST_SUITE_P(Table, CoreletRoundWhole,
                         ::testing::Values(ValueCase{2.5f, 3.0f}, ValueCase{-2.5f, -3.0f},
                                           ValueCase{2.4999f, 2.0f}, ValueCase{0.5f, 1.0f},
                                           ValueCase{0.49f, 0.0f}, ValueCase{7.0f, 7.0f},
                                           ValueCase{1e10f, 1e10f}));

struct DoubleCase {
  double value;
  int decimals;
  double expected;
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << c.value << " to " << c.decimals; }

class CoreletRoundDouble : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(CoreletRoundDouble, DoublePrecision) {
  const DoubleCase& c = GetParam();
  EXPECT_EQ(CMathUtility::RoundDouble(c.value, c.decimals), c.expected);
}

// The double 1.005 is stored a little below its decimal, so multiplying by 100, rounding and
// dividing would give 1.0 instead of 1.01.
INSTANTIATE_TEST_SUITE_P(Table, CoreletRoundDouble,
                         ::testing::Values(DoubleCase{2.675, 2, 2.68}, DoubleCase{1.005, 2, 1.01},
                                           DoubleCase{0.285, 2, 0.29}, DoubleCase{-1.5, 0, -2.0},
                                           DoubleCase{123.456, 0, 123.0},
                                           DoubleCase{0.123456789, 4, 0.1235},
                                           DoubleCase{99.95, 1, 100.0},
                                           DoubleCase{1e-20, 3, 0.0}));

TEST(CoreletCMathUtility, NonFiniteValuesUnchanged) {
  // NaN is unequal to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(CMathUtility::Round(std::numeric_limits<float>::quiet_NaN(), 2)));
  EXPECT_EQ(CMathUtility::RoundDouble(std::numeric_limits<double>::infinity(), 2),
            std::numeric_limits<double>::infinity());
  // This is the largest finite double. Scaling it by 100 overflows to infinity, so it has to be
  // returned without that step's result.
  EXPECT_EQ(CMathUtility::RoundDouble(1.7976931348623157e308, 2), 1.7976931348623157e308);
}

}  // namespace
