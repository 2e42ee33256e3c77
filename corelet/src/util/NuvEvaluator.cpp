/*
 * Checks and computes formulas made of numbers, the four basic operators, signs and parentheses.
 * The parser builds no tree: setting an expression runs a whole parse and drops the value, and
 * evaluating parses the stored text again. Each run takes a new Parser, whose first error becomes
 * the evaluator's error text. The nesting depth is handed down through the calls to bound the
 * recursion.
 */
#include "corelet/NuvEvaluator.h"

#include <charconv>
#include <cmath>

#include "corelet/CMonitor.h"

namespace zel {

namespace {

// Recursive-descent parser that computes while it reads:
//   sum     := product (("+" | "-") product)*
//   product := unary (("*" | "/") unary)*
//   unary   := ("+" | "-") unary | primary
//   primary := number | "(" sum ")"
class Parser {
 public:
  // Only a view is kept, so the text must outlive the parser.
  explicit Parser(std::string_view text) : s_(text) {}

  // Sets out only when the whole text was used. For "2 3" the sum ends after the 2, and the 3 is
  // reported as unexpected at position 3.
  bool run(double& out) {
    double v = 0;
    if (!sum(v, 0)) return false;
    skipBlanks();
    if (pos_ != s_.size()) return fail("unexpected character");
    out = v;
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool fail(const char* why) {
    // The first error stays, as it is the one closest to the cause; positions count from 1.
    if (error_.empty()) error_ = std::string(why) + " at position " + std::to_string(pos_ + 1);
    return false;
  }

  void skipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }

  bool peek(char c) {
    skipBlanks();
    return pos_ < s_.size() && s_[pos_] == c;
  }

  bool finite(double v) { return std::isfinite(v) || fail("result is not a finite number"); }

  // The loop folds each term into out at once, which makes the operators group from the left:
  // 8-3-2 is (8-3)-2 = 3.
  bool sum(double& out, int depth) {
    if (!product(out, depth)) return false;
    for (;;) {
      if (peek('+')) {
        ++pos_;
        double r = 0;
        if (!product(r, depth)) return false;
        out += r;
      } else if (peek('-')) {
        ++pos_;
        double r = 0;
        if (!product(r, depth)) return false;
        out -= r;
      } else {
        return true;
      }
      if (!finite(out)) return false;
    }
  }

  bool product(double& out, int depth) {
    if (!unary(out, depth)) return false;
    for (;;) {
      if (peek('*')) {
        ++pos_;
        double r = 0;
        if (!unary(r, depth)) return false;
        out *= r;
      } else if (peek('/')) {
        ++pos_;
        double r = 0;
        if (!unary(r, depth)) return false;
        // Comparing with 0.0 catches negative zero too. Without this the user would get the vaguer
        // message about a result that isn't finite.
        if (r == 0.0) return fail("division by zero");
        out /= r;
      } else {
        return true;
      }
      // Checked after each step, so an overflow such as 1e308*10 stops here and can't vanish in a
      // later division.
      if (!finite(out)) return false;
    }
  }

  bool unary(double& out, int depth) {
    // Signs and parentheses count alike, since both recurse: in "-(-1)" the 1 is reached at depth
    // 3. Every nested level passes through here, which makes one check enough.
    if (depth >= NuvEvaluator::MaxDepth) return fail("formula nested too deeply");
    if (peek('-')) {
      ++pos_;
      if (!unary(out, depth + 1)) return false;
      out = -out;
      return true;
    }
    if (peek('+')) {
      ++pos_;
      return unary(out, depth + 1);
    }
    return primary(out, depth);
  }

  bool primary(double& out, int depth) {
    skipBlanks();
    if (pos_ >= s_.size()) return fail("unexpected end of formula");
    if (s_[pos_] == '(') {
      ++pos_;
      if (!sum(out, depth + 1)) return false;
      if (!peek(')')) return fail("missing \")\"");
      ++pos_;
      return true;
    }
    return number(out);
  }

  // digits ["." digits] [("e" | "E") ["+" | "-"] digits], or "." digits.
  bool number(double& out) {
    const std::size_t start = pos_;
    auto digits = [&] {
      std::size_t n = 0;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_, ++n;
      return n;
    };
    // Digits on both sides of the point are added up, so "5." and ".5" are both numbers while "."
    // alone is not.
    std::size_t mantissa = digits();
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      mantissa += digits();
    }
    if (mantissa == 0) {
      // Moves back so that the message names where the number should begin, not the place after a
      // lone point.
      pos_ = start;
      return fail("number expected");
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      // "2e" is an error here rather than the number 2 followed by a stray letter.
      if (digits() == 0) return fail("exponent expected");
    }
    // from_chars reads in the C locale whatever the process locale is.
    const char* first = s_.data() + start;
    const char* last = s_.data() + pos_;
    double v = 0;
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last) return fail("number out of range");
    out = v;
    return finite(out);
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

// The expression is stored even when it is faulty; evaluate then fails on it with the same error.
bool NuvEvaluator::SetNewExpression(std::string_view expression) {
  expression_.assign(expression);
  double ignored = 0;
  Parser parser(expression_);
  const bool ok = parser.run(ignored);
  error_ = ok ? std::string() : parser.error();
  return ok;
}

// Returns 1 and sets result, or returns 0 and leaves result as it was. The unnamed array has no
// influence on the value.
int NuvEvaluator::evaluate(double& result, const double*, bool report) {
  Parser parser(expression_);
  double value = 0;
  if (parser.run(value)) {
    error_.clear();
    result = value;
    return 1;
  }
  error_ = parser.error();
  if (report)
    CMonitor::getMonitor()->send(LEVEL_WARNING,
                                 "NuvEvaluator::evaluate - " + error_ + ": " + expression_);
  return 0;
}

}  // namespace zel
