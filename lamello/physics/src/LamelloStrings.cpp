/*
 * Holds the German verdict texts by number and puts figures into them. A number goes through
 * FormatFixed, which rounds it the way a reader would, and the resulting text replaces the
 * placeholder in the table's entry. The placeholder is only searched for as plain text and is
 * never run through printf.
 */
#include "lamello/LamelloStrings.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "corelet/CMathUtility.h"

namespace lamello {

namespace {

struct Entry {
  int id;
  const char* text;
};

// The string table. Text 203 ends with a blank, 209 too.
constexpr Entry kStrings[] = {
    {201, "Es findet kein Tauwasserausfall statt."},
    {202,
     "Der Tauwasserausfall liegt in einem kritischen Bereich. Sie ist bei nicht "
     "wasseraufnahmefähigen Schichten sowie bei nicht feuchteresistenden Werkstoffen "
     "unzulässig."},
    {203,
     "Der Tauwasserausfall ist unbedenklich, ausgenommen Holz- und Holzwerkstoffe ( vgl. "
     "DIN 68 800 Teil 2) sowie korrodierbare Werkstoffe. "},
    {204,
     "Der Tauwasserausfall ist grösser als die Verdunstung. Es ist mit einer wachsenden "
     "Durchfeuchtung der Bauteile zu rechnen."},
    {205, "Der Tauwasserausfall ist grösser als 1.0 kg/m². Dies ist für alle Bauteile unzulässig."},
    {206, "Nicht definierter Fall"},
    {209,
     "Der Temperaturfaktor 'f Rsi' beträgt für diesen Schichtaufbau %3.2f und ist damit "
     "nach DIN 4108-2 in Ordnung (min. 0,70). "},
    {210,
     "Der Temperaturfaktor 'f Rsi' beträgt für diesen Schichtaufbau %3.2f und ist damit "
     "nach DIN 4108-2 zu klein ( min. 0,70) ."},
    {212, "Bei Sparrendächern ist Tauwasserausfall im Balkenbereich zulässig."},
    {213,
     "Tauwasser auf der raumseitigen Oberfläche: Die Oberflächentemperatur liegt unter der Taupunkttemperatur "
     "der Raumluft. Dies ist unzulässig; eine Tauwassermenge im Bauteil nach dem Glaser-Verfahren wird dafür "
     "nicht angegeben."},
    {214,
     "Der Tauwasserausfall ist unzulässig: Er erhöht den massebezogenen Feuchtegehalt einer Schicht aus Holz um "
     "mehr als 5 % oder aus Holzwerkstoff um mehr als 3 %, nach DIN 4108-3:2001, Abschnitt 4.2.1."},
};

}  // namespace

// An unknown id gives an empty text rather than null, so FormatLamelloString can build a
// std::string from it directly.
const char* LoadLamelloString(int id) {
  for (const Entry& e : kStrings)
    if (e.id == id) return e.text;
  return "";
}

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  // Rounded as a reader rounds the number he is shown (0.075 gives 0.08,
  // as 0.125 gives 0.13), not by its binary value; then written.
  const double rounded = decimals >= 0 && decimals <= 15 ? zel::CMathUtility::RoundDouble(value, decimals) : value;
  // The largest double has 309 digits before the point; with sign, point and 15 decimals that
  // still fits.
  char buf[400];
  // to_chars ignores the locale and writes a decimal point. Negative zero compares equal to 0 and
  // is replaced, so -0.004 with two decimals reads 0.00 without a sign.
  const auto res = std::to_chars(buf, buf + sizeof buf, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed,
                                 decimals);
  // Reached when so many decimals are asked for that the buffer is too short.
  if (res.ec != std::errc()) return {};
  // to_chars writes no terminating zero, so the end comes from res.ptr.
  return std::string(buf, res.ptr);
}

std::string FormatLamelloString(int id, double value) {
  // Width 3 never pads a number with two decimals.
  return FormatLamelloString(id, FormatFixed(value, 2));
}

// Takes ready text because JudgeFactor may need three decimals, as in 0.697, where two would read
// as the least factor. A text without the placeholder, such as 201, comes back unchanged.
std::string FormatLamelloString(int id, const std::string& valueText) {
  std::string text = LoadLamelloString(id);
  constexpr std::string_view kPlace = "%3.2f";
  const auto pos = text.find(kPlace);
  if (pos == std::string::npos) return text;
  text.replace(pos, kPlace.size(), valueText);
  return text;
}

}  // namespace lamello
