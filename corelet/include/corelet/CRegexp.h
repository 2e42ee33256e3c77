// Regular expressions in the ECMAScript syntax (".", classes with ranges
// and escapes, "?", "*", "+", groups, alternation, "^" and "$"). Match
// searches the text (callers anchor with "^" and "$" to match it whole) and
// keeps the groups for operator[]. Texts of any length are matched on the
// calling thread (PCRE2, compiled to machine code where it can be); a
// pattern that backtracks without end stops at a match limit that grows
// with the text, answers no match and logs a warning (level 4).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class CRegexp {
 public:
  // Flags of the constructor.
  static constexpr int IgnoreCase = 0x1;

  // A pattern that does not compile gives an object whose Match is always
  // false (IsValid tells).
  CRegexp(std::string_view pattern, int flags = 0);
  ~CRegexp();
  CRegexp(const CRegexp&) = delete;
  CRegexp& operator=(const CRegexp&) = delete;

  bool IsValid() const;

  // True when the pattern occurs in text; the groups of that occurrence are
  // kept until the next call. A match that exceeds the match limit gives
  // false.
  bool Match(std::string_view text);

  // Group n of the last match: 0 the whole match, 1 the first group. A
  // group that did not take part, an index out of range or no match gives
  // "".
  std::string operator[](int n) const;
  // Number of groups of the pattern (without group 0).
  int GroupCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zel
