// Rounding helpers.
//
// Rounding mode: half away from zero, applied to the shortest decimal text
// that reads back to the given value (its single-precision text for the
// float overloads). So 2.675f rounds to 2.68 and 0.125 to 0.13 as a reader
// of those numbers expects, although neither is exactly representable in
// binary. Values that are not finite come back unchanged.
#pragma once

namespace zel {

class CMathUtility {
 public:
  // value rounded to digits decimal places (a negative count rounds to
  // tens, hundreds, ...), in single precision.
  static float Round(float value, int digits);
  // The nearest whole number (halves away from zero: 2.5 gives 3, -2.5
  // gives -3).
  static float RoundValue(float value);
  // value rounded to decimals decimal places, in double precision.
  static double RoundDouble(double value, int decimals);
};

}  // namespace zel
