// Evaluator of arithmetic formulas typed by the user: decimal numbers with a
// decimal point (an optional exponent such as "1.5e3" is accepted), the
// operators + - * /, parentheses and unary minus and plus; blanks are
// ignored. There are no variables and no functions. Callers turn a decimal
// comma into a point before; a comma or any other character is a syntax
// error. Nesting is bounded (MaxDepth), so hostile input cannot exhaust the
// stack, and a result or intermediate value that is not finite (division by
// zero, overflow) is a failure.
#pragma once

#include <string>
#include <string_view>

namespace zel {

class NuvEvaluator {
 public:
  // Deepest nesting of parentheses and unary signs accepted.
  static constexpr int MaxDepth = 200;

  NuvEvaluator() = default;

  // Takes a new formula; true when it can be computed (evaluate checks
  // again, so callers may ignore the result).
  bool SetNewExpression(std::string_view expression);

  // Computes the formula. values is accepted for the callers' sake and not
  // used (there are no variables); with report a failure is also written to
  // the monitor log at level 4. Returns nonzero on success, with the value
  // in result; 0 on failure, result unchanged.
  int evaluate(double& result, const double* values = nullptr, bool report = false);

  // Why the last evaluate or SetNewExpression failed ("" after success).
  const std::string& errorText() const { return error_; }

 private:
  std::string expression_;
  std::string error_;
};

}  // namespace zel
