#include "lamello/CornerConditions.h"

#include <cmath>

#include "corelet/CMathUtility.h"
#include "lamello/LamelloStrings.h"

namespace lamello {

double CornerConditions::Judged(double f) { return zel::CMathUtility::RoundDouble(f, 3); }

bool CornerConditions::Meets(double f) {
  // Rounded figures are compared with a margin far below their last digit.
  return Judged(f) >= kLeastFactor - 1e-9;
}

int CornerConditions::ShownDecimals(double f) {
  if (Meets(f) || !std::isfinite(f)) return 2;
  // Below the least factor: two decimals unless they would read as it.
  return zel::CMathUtility::RoundDouble(f, 2) >= kLeastFactor - 1e-9 ? 3 : 2;
}

double CornerConditions::Shown(double f) {
  if (!std::isfinite(f)) return f;
  return ShownDecimals(f) == 3 ? Judged(f) : zel::CMathUtility::RoundDouble(f, 2);
}

std::string CornerConditions::ShownText(double f) { return FormatFixed(Shown(f), ShownDecimals(f)); }

std::string CornerConditions::Text() {
  // Whole degrees are written without decimals.
  const auto degrees = [](double t) { return FormatFixed(t, t == std::floor(t) ? 0 : 1); };
  return "DIN 4108-2: Rsi = " + FormatFixed(kRsi, 2) + " m²K/W, θi = " + degrees(kInsideT) + " °C, θe = " +
         degrees(kOutsideT) + " °C";
}

std::string CornerConditions::TextWithCriterion() { return Text() + ", fRsi ≥ " + FormatFixed(kLeastFactor, 2); }

}  // namespace lamello
