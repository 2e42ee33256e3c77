// The boundary conditions of the vapour-diffusion check and of the
// temperature profile: the DiffusionSettings text of an element
// configuration.
//
// The text is empty (the standard conditions) or ten fields separated by
// commas, "%.2f,%.2f,%.2f,%.2f,%d,%.2f,%.2f,%.2f,%.2f,%d": for the
// condensation period the air temperature on the warm and on the cold side
// (°C), the relative humidity on the warm and on the cold side (%) and the
// duration (h); then the same five for the evaporation period. Numbers are
// written and read in the C locale whatever the process locale is. The model
// stores the text unchanged; only the main program interprets it, and its
// readers differ in how they convert the parts (see the read functions).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace merulin {

class DiffusionSettings {
 public:
  // The standard conditions.
  double insideTemperatureWinter = 20.0;
  double outsideTemperatureWinter = -10.0;
  double insideRelativeHumidityWinter = 50.0;
  double outsideRelativeHumidityWinter = 80.0;
  int durationWinter = 1440;
  double insideTemperatureSummer = 12.0;
  double outsideTemperatureSummer = 12.0;
  double insideRelativeHumiditySummer = 70.0;
  double outsideRelativeHumiditySummer = 70.0;
  int durationSummer = 2160;

  static DiffusionSettings standard() { return DiffusionSettings(); }

  // True when all ten values are the standard ones (the reals by the
  // relative rule, the durations exactly).
  bool isStandard() const;
  // The text to store: "" for the standard conditions, else the ten values.
  std::string format() const;
  // The ten values formatted, also for the standard conditions.
  std::string formatAll() const;

  // The parts of a text: split at every comma, each part trimmed of white
  // space, a last part that is empty after trimming dropped.
  static std::vector<std::string> split(std::string_view text);

  // The element view's reading (values for the wall diagram): parts 1-4 and
  // 6-9 as reals (text that is no number reads as 0), parts 5 and 10 as
  // integers. Anything but exactly ten parts: the standard values.
  static DiffusionSettings read(std::string_view text);
  // The report's reading: all ten parts as integers (21.50 gives 21); the
  // standard values as integers unless there are exactly ten parts.
  static std::array<int, 10> readIntegers(std::string_view text);
  // The boundary-conditions dialog's reading: each of the eight values is
  // taken only when its part is, as text, one of the entries its list
  // offers ("%.2f" of the list's range and step); otherwise that field
  // keeps its standard value. The durations as integers. Anything but
  // exactly ten parts: the standard values.
  static DiffusionSettings readListEntries(std::string_view text);
  // The entries the dialog's list of field (0-based, 0-3 and 5-8) offers.
  static std::vector<std::string> listEntries(int field);

  // C-locale conversions of one part, as the C library's text-to-double
  // and text-to-integer conversions read it in the "C" locale.
  static double toDouble(const std::string& part);
  static int toInteger(const std::string& part);
  // "%.2f" in the C locale.
  static std::string formatReal(double value);
};

}  // namespace merulin
