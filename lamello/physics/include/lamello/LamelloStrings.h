// The user texts of the wall diagram's computation (verdicts of the Glaser
// check and of the corner check), kept in one table by id.
#pragma once

#include <string>

namespace lamello {

// The text of id; "" for an id that is not in the table.
const char* LoadLamelloString(int id);

// Replaces the first "%3.2f" of a text from the table by value with two
// decimals (C locale, whatever the process locale).
std::string FormatLamelloString(int id, double value);
// The same with the text put in place of "%3.2f".
std::string FormatLamelloString(int id, const std::string& valueText);

// value with the given number of decimals, C locale, rounded half away
// from zero as the number reads (zel::CMathUtility::RoundDouble): 0.075
// gives "0.08" like 0.125 gives "0.13"; a value rounding to zero has no
// sign.
std::string FormatFixed(double value, int decimals);

}  // namespace lamello
