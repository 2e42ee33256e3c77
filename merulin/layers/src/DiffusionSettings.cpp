/*
 * Turns ten climate values, five for winter and five for summer, into one comma-separated text and
 * back. Writing joins the members through formatReal; reading goes through split, which must yield
 * exactly ten parts, and then fills the real fields by index and the durations at positions 4 and
 * 9 as integers. Any other number of parts gives the defaults of a fresh object. Both directions
 * use a decimal point whatever the process locale.
 */
#include "layers/DiffusionSettings.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace merulin {

namespace {

constexpr double kTolerance = 2.220446e-14;

// The tolerance is relative to the smaller magnitude, so against 0 only an exact 0 is equal, and
// NaN equals nothing. At 20 the allowed gap is about 4.4e-13: enough for rounding noise, not for a
// change in the second decimal.
bool isEqual(double a, double b) {
  return std::fabs(a - b) <= std::min(std::fabs(a), std::fabs(b)) * kTolerance;
}

// The "C" locale, made once; the conversions use it explicitly so that a
// process locale with a decimal comma does not change what is read.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return locale;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trim(std::string_view s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && isSpace(s[begin])) ++begin;
  while (end > begin && isSpace(s[end - 1])) --end;
  return std::string(s.substr(begin, end - begin));
}

// The list of a value field: first value, last value, step.
struct ListRange {
  int first, last, step;
};

// Fields 1-4 and 6-9 (0-based 0-3 and 5-8); the durations have no list.
constexpr ListRange kLists[10] = {{0, 60, 1},   {-50, 60, 1}, {10, 90, 5},  {10, 100, 5},
                                  {0, 0, 0},    {0, 60, 1},   {-50, 60, 1}, {10, 100, 5},
                                  {10, 100, 5}, {0, 0, 0}};

// Maps a 0-based field to its member; null for 4, 9 and anything out of range tells the readers to
// handle a duration apart. The pointer goes into s and is good only as long as s lives.
double* realField(DiffusionSettings& s, int field) {
  switch (field) {
    case 0: return &s.insideTemperatureWinter;
    case 1: return &s.outsideTemperatureWinter;
    case 2: return &s.insideRelativeHumidityWinter;
    case 3: return &s.outsideRelativeHumidityWinter;
    case 5: return &s.insideTemperatureSummer;
    case 6: return &s.outsideTemperatureSummer;
    case 7: return &s.insideRelativeHumiditySummer;
    case 8: return &s.outsideRelativeHumiditySummer;
    default: return nullptr;
  }
}

}  // namespace

bool DiffusionSettings::isStandard() const {
  const DiffusionSettings s;
  return isEqual(insideTemperatureWinter, s.insideTemperatureWinter) &&
         isEqual(outsideTemperatureWinter, s.outsideTemperatureWinter) &&
         isEqual(insideRelativeHumidityWinter, s.insideRelativeHumidityWinter) &&
         isEqual(outsideRelativeHumidityWinter, s.outsideRelativeHumidityWinter) &&
         durationWinter == s.durationWinter &&
         isEqual(insideTemperatureSummer, s.insideTemperatureSummer) &&
         isEqual(outsideTemperatureSummer, s.outsideTemperatureSummer) &&
         isEqual(insideRelativeHumiditySummer, s.insideRelativeHumiditySummer) &&
         isEqual(outsideRelativeHumiditySummer, s.outsideRelativeHumiditySummer) &&
         durationSummer == s.durationSummer;
}

// The largest double needs 309 digits, a sign, the point and two decimals, so the buffer holds any
// finite value. to_chars ignores the locale: 20.5 gives "20.50".
std::string DiffusionSettings::formatReal(double value) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (result.ec != std::errc()) return "0.00";
  return std::string(buffer, result.ptr);
}

std::string DiffusionSettings::formatAll() const {
  return formatReal(insideTemperatureWinter) + "," + formatReal(outsideTemperatureWinter) + "," +
         formatReal(insideRelativeHumidityWinter) + "," +
         formatReal(outsideRelativeHumidityWinter) + "," + std::to_string(durationWinter) + "," +
         formatReal(insideTemperatureSummer) + "," + formatReal(outsideTemperatureSummer) + "," +
         formatReal(insideRelativeHumiditySummer) + "," +
         formatReal(outsideRelativeHumiditySummer) + "," + std::to_string(durationSummer);
}

// Standard values are written as an empty text, which read turns back into the defaults because
// split yields no parts for it.
std::string DiffusionSettings::format() const { return isStandard() ? std::string() : formatAll(); }

std::vector<std::string> DiffusionSettings::split(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      parts.push_back(trim(text.substr(start)));
      break;
    }
    parts.push_back(trim(text.substr(start, comma - start)));
    start = comma + 1;
  }
  // Drops one empty part at the end, so a trailing comma after ten values does no harm, while ten
  // fields with an empty last one count as nine.
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  return parts;
}

// Reads the leading number and ignores the rest; text without a number gives 0, with no error
// reported.
double DiffusionSettings::toDouble(const std::string& part) {
  return strtod_l(part.c_str(), nullptr, cLocale());
}

// Stops at the first character after the sign that is not a digit, so "20.00" gives 20 and "-5.7"
// gives -5.
int DiffusionSettings::toInteger(const std::string& part) {
  const long value = strtol_l(part.c_str(), nullptr, 10, cLocale());
  // Out of the int range: saturate rather than wrap.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

DiffusionSettings DiffusionSettings::read(std::string_view text) {
  DiffusionSettings s;
  const std::vector<std::string> parts = split(text);
  if (parts.size() != 10) return s;
  for (int field = 0; field < 10; ++field)
    if (double* value = realField(s, field)) *value = toDouble(parts[field]);
  s.durationWinter = toInteger(parts[4]);
  s.durationSummer = toInteger(parts[9]);
  return s;
}

// Cuts fractions off instead of rounding, for the defaults as for the parsed parts.
std::array<int, 10> DiffusionSettings::readIntegers(std::string_view text) {
  const std::vector<std::string> parts = split(text);
  if (parts.size() != 10) {
    const DiffusionSettings s;
    return {static_cast<int>(s.insideTemperatureWinter),
            static_cast<int>(s.outsideTemperatureWinter),
            static_cast<int>(s.insideRelativeHumidityWinter),
            static_cast<int>(s.outsideRelativeHumidityWinter),
            s.durationWinter,
            static_cast<int>(s.insideTemperatureSummer),
            static_cast<int>(s.outsideTemperatureSummer),
            static_cast<int>(s.insideRelativeHumiditySummer),
            static_cast<int>(s.outsideRelativeHumiditySummer),
            s.durationSummer};
  }
  std::array<int, 10> values{};
  for (int field = 0; field < 10; ++field) values[field] = toInteger(parts[field]);
  return values;
}

// Field 2 gives "10.00", "15.00" and so on up to "90.00". Step 0 marks a field without a list and
// must be caught here, since the loop would not end with it.
std::vector<std::string> DiffusionSettings::listEntries(int field) {
  std::vector<std::string> entries;
  if (field < 0 || field > 9 || kLists[field].step == 0) return entries;
  const ListRange& r = kLists[field];
  for (int v = r.first; v <= r.last; v += r.step) entries.push_back(formatReal(v));
  return entries;
}

// A real value counts only if its text is exactly one of listEntries: "25.00" is taken for field
// 0, while "25" or "25.50" leaves the default. The durations are taken unchecked.
DiffusionSettings DiffusionSettings::readListEntries(std::string_view text) {
  DiffusionSettings s;
  const std::vector<std::string> parts = split(text);
  if (parts.size() != 10) return s;
  for (int field = 0; field < 10; ++field) {
    double* value = realField(s, field);
    if (value == nullptr) continue;
    const std::vector<std::string> entries = listEntries(field);
    if (std::find(entries.begin(), entries.end(), parts[field]) != entries.end())
      *value = toDouble(parts[field]);
  }
  s.durationWinter = toInteger(parts[4]);
  s.durationSummer = toInteger(parts[9]);
  return s;
}

}  // namespace merulin
