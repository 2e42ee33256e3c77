#include "corelet/CMathUtility.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zel {

namespace {

// Rounds the decimal scientific text "[-]d[.ddd]e[+-]xx" half away from
// zero at `decimals` places after the decimal point and reads it back as T.
template <typename T>
T roundDecimal(T value, int decimals) {
  if (!std::isfinite(value) || value == T(0)) return value;
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (res.ec != std::errc()) return value;
  const std::string text(buf, res.ptr);

  const bool negative = text[0] == '-';
  const std::size_t ePos = text.find('e');
  std::string digits;  // significant digits d1 d2 d3 ...
  for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
    if (text[i] != '.') digits += text[i];
  const int exponent = std::atoi(text.c_str() + ePos + 1);

  // The value is 0.d1d2d3... * 10^(exponent + 1); keep the digits up to the
  // place 10^-decimals.
  const long long keep = static_cast<long long>(exponent) + 1 + decimals;
  if (keep >= static_cast<long long>(digits.size())) return value;  // nothing to cut
  if (keep < 0) return negative ? -T(0) : T(0);

  std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
  const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
  int shift = 0;  // a carry out of the first digit adds one place
  if (up) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0)
      ++kept[static_cast<std::size_t>(i)];
    else {
      kept.insert(kept.begin(), '1');
      shift = 1;
    }
  }
  if (kept.empty()) return negative ? -T(0) : T(0);

  // Back to text: 0.kept * 10^(exponent + 1 + shift), read in the C locale.
  const std::string out = (negative ? "-0." : "0.") + kept + "e" + std::to_string(exponent + 1 + shift);
  T result{};
  const auto back = std::from_chars(out.data(), out.data() + out.size(), result);
  if (back.ec != std::errc()) return value;
  return result;
}

}  // namespace

float CMathUtility::Round(float value, int digits) { return roundDecimal<float>(value, digits); }

float CMathUtility::RoundValue(float value) { return roundDecimal<float>(value, 0); }

double CMathUtility::RoundDouble(double value, int decimals) {
  return roundDecimal<double>(value, decimals);
}

}  // namespace zel
