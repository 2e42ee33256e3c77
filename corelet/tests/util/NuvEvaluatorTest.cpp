/*
 * Feeds arithmetic texts to the evaluator and checks both the number and the way failure is told.
 * An expression is set first and then evaluated; a result other than 0 from evaluate means
 * success. On failure the caller's number stays untouched and an error text is kept until a good
 * expression takes its place. Nesting is bounded, the length of a flat chain is not held to that
 * bound, and the process locale has no say in the decimal sign.
 */
#include "corelet/NuvEvaluator.h"

#include <gtest/gtest.h>

#include <ostream>

#include <clocale>
#include <cmath>

#include "GermanLocale.h"

using zel::NuvEvaluator;

namespace {

struct GoodCase {
  std::string text;
  double value;
};

// GoogleTest finds this by argument-dependent lookup and names a failing row by its expression.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.text; }

class CoreletEvaluatorValues : public ::testing::TestWithParam<GoodCase> {};

TEST_P(CoreletEvaluatorValues, Computes) {
  NuvEvaluator ev;
  EXPECT_TRUE(ev.SetNewExpression(GetParam().text));
  // No row has this value, so a result that was never written cannot pass.
  double result = -999;
  EXPECT_NE(ev.evaluate(result, nullptr, false), 0) << GetParam().text << ": " << ev.errorText();
  EXPECT_DOUBLE_EQ(result, GetParam().value) << GetParam().text;
}

// Equal operators group from the left: 10-4-3 is 6-3 = 3, not 10-1 = 9, and 8/4/2 is 1, not 4. In
// the nested row, 2/(1+1) = 1, (4-1)*1 = 3, 3+3 = 6 and 2*6 = 12.
INSTANTIATE_TEST_SUITE_P(Table, CoreletEvaluatorValues,
                         ::testing::Values(GoodCase{"2*3.5", 7}, GoodCase{"1.5+1", 2.5},
                                           GoodCase{"42", 42}, GoodCase{" 0.25 ", 0.25},
                                           GoodCase{".5+1.", 1.5}, GoodCase{"1+2*3", 7},
                                           GoodCase{"(1+2)*3", 9}, GoodCase{"10-4-3", 3},
                                           GoodCase{"8/4/2", 1}, GoodCase{"-3+5", 2},
                                           GoodCase{"2*-3", -6}, GoodCase{"--2", 2},
                                           GoodCase{"+(4)", 4}, GoodCase{"((((1.5))))*2", 3},
                                           GoodCase{"2*(3+(4-1)*(2/(1+1)))", 12},
                                           GoodCase{"1.5e3/3", 500}));

class CoreletEvaluatorFailures : public ::testing::TestWithParam<std::string> {};

TEST_P(CoreletEvaluatorFailures, FailCleanlyAndKeepResult) {
  NuvEvaluator ev;
  EXPECT_FALSE(ev.SetNewExpression(GetParam()));
  double result = 123.0;
  EXPECT_EQ(ev.evaluate(result, nullptr, false), 0) << GetParam();
  EXPECT_EQ(result, 123.0);
  EXPECT_FALSE(ev.errorText().empty());
}

// The last row needs its explicit length: as a plain C string it would end at the zero byte and be
// the valid "1". Its literal is split so that the 2 is not read as part of the octal escape.
INSTANTIATE_TEST_SUITE_P(Table, CoreletEvaluatorFailures,
                         ::testing::Values("1/0", "0/0", "1,5", "", "   ", "1+", "*2", "(1+2",
                                           "1+2)", "()", "abc", "2x", "1..5", "1e", "1e400",
                                           "1e308*10", "sin(1)", "x+1", "1 2",
                                           std::string("1\0" "2", 3)));

TEST(CoreletNuvEvaluator, DeepNestingFailsWithoutExhaustingTheStack) {
  NuvEvaluator ev;
  double result = 0;
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  ev.SetNewExpression(deep);
  EXPECT_EQ(ev.evaluate(result), 0);
  // The second call shows that the failure stays with the expression.
  EXPECT_EQ(ev.evaluate(result), 0);
  // Signs nest as brackets do, so a long run of them must meet the bound as well.
  ev.SetNewExpression(std::string(100000, '-') + "1");
  EXPECT_EQ(ev.evaluate(result), 0);
  // Within the bound nesting works.
  const int depth = NuvEvaluator::MaxDepth / 2;
  ev.SetNewExpression(std::string(depth, '(') + "2" + std::string(depth, ')'));
  EXPECT_NE(ev.evaluate(result), 0) << ev.errorText();
  EXPECT_EQ(result, 2);
}

TEST(CoreletNuvEvaluator, LongFlatChainIsFine) {
  // One plus 50000 further ones gives 50001, far more terms than a recursion per term could be
  // trusted with.
  std::string text = "1";
  for (int i = 0; i < 50000; ++i) text += "+1";
  NuvEvaluator ev;
  ev.SetNewExpression(text);
  double result = 0;
  EXPECT_NE(ev.evaluate(result), 0);
  EXPECT_EQ(result, 50001);
}

TEST_F(CoreletGermanLocale, EvaluatorReadsADecimalPointWhateverTheProcessLocale) {
  NuvEvaluator ev;
  ev.SetNewExpression("1.25*2");
  double result = 0;
  EXPECT_NE(ev.evaluate(result), 0);
  EXPECT_EQ(result, 2.5);
  ev.SetNewExpression("1,25*2");
  EXPECT_EQ(ev.evaluate(result), 0);
}

TEST(CoreletNuvEvaluator, NewExpressionReplacesTheOld) {
  NuvEvaluator ev;
  double result = 0;
  ev.SetNewExpression("1/0");
  EXPECT_EQ(ev.evaluate(result), 0);
  ev.SetNewExpression("1/4");
  EXPECT_NE(ev.evaluate(result), 0);
  EXPECT_EQ(result, 0.25);
  EXPECT_EQ(ev.errorText(), "");
}

}  // namespace
