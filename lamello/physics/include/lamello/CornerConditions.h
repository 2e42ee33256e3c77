// The conditions of the corner check of DIN 4108-2, defined once: the
// check, the temperature drawing, the report and the texts read them from
// here, so screen and paper give one corner temperature under conditions
// they name alike.
#pragma once

#include <string>

namespace lamello {

struct CornerConditions {
  static constexpr double kRsi = 0.25;          // inside surface resistance, m2 K/W
  static constexpr double kInsideT = 20;        // inside air, degC
  static constexpr double kOutsideT = -5;       // outside air, degC
  static constexpr double kLeastFactor = 0.70;  // least temperature factor f_Rsi

  // The temperature factor of a corner temperature under these conditions.
  static constexpr double Factor(double thetaC) { return (thetaC - kOutsideT) / (kInsideT - kOutsideT); }

  // The factor as it is judged: rounded to three decimals.
  static double Judged(double f);
  // Whether a factor meets the criterion f_Rsi >= 0.70, judged as above.
  static bool Meets(double f);
  // The factor as it is shown: rounded to two decimals like every other
  // figure ((7.95 + 5) / 25 = 0.518 is shown 0.52); a factor that fails but
  // would round to the least factor is shown with three decimals instead
  // (0.699, never 0.70).
  static int ShownDecimals(double f);
  static double Shown(double f);
  static std::string ShownText(double f);

  // "DIN 4108-2: Rsi = 0.25 m²K/W, θi = 20 °C, θe = -5 °C" (C locale).
  static std::string Text();
  // Text() and ", fRsi ≥ 0.70".
  static std::string TextWithCriterion();
};

}  // namespace lamello
