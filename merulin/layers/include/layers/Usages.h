// The usages of the shipped wall catalogue of each country (the WALLUSAGE
// rows of data/system/config/<D|A>/WallStructures.cfg, written by
// tools/catalogues/wallcatalogues.py), and all the program decides by an
// element's usage: its kind, the heat flow through its air layers, whether
// both sides are heated, its U-value requirement (limit, paragraphs and
// verdict; "Bestand" and "Neubau" in Germany, OIB-Richtlinie 6 in Austria)
// and the report page's temperature-factor row. The one place the
// document, the requirement dialog, the pages, the calculator's callers and
// the reports read it from.
//
// An element is judged by the usage it was made with: the usage name its
// layer set stores (UsageType). Only where a file stores no usage, or one
// that names none of the country's, the first two letters of the element's
// short name choose: the country's first usage made with that code.
#pragma once

#include <string>
#include <vector>

#include "physics/CCalc6946.h"

namespace merulin {

// What a field says instead of a verdict for an element heated on both
// sides (inside the heated envelope).
inline constexpr const char* kBothSidesHeated = "beide Seiten beheizt";

// A paragraph of a requirement's text: its pieces, joined by a blank.
using UsageParagraph = std::vector<const char*>;

// A limit in W/m²K: its text, the paragraphs of the rule, and the test
// "exceeded above upper, band above lower" (lower 0: no band).
struct UsageLimit {
  const char* limit;
  std::vector<const UsageParagraph*> paragraphs;
  double upper, lower;
};

// Germany's minimum thermal protection of new buildings (DIN 4108-2): the
// thermal resistance R of the limit and, for a band, the lower resistance
// R2 (0: none); the limits are the U-values of them with the element's Rsi
// and Rse.
struct UsageResistance {
  double r, r2;
  std::vector<const UsageParagraph*> paragraphs;
};

struct Usage {
  const char* name;  // the catalogue's name, which an element stores
  const char* text;  // the text the "Verwendung" list shows
  const char* kind;  // "wall", "roof" or "ceiling"
  const char* code;  // the short name's letters "Neues Bauteil" gives
  double kmax;       // the catalogue's KMAX (0: no requirement)
  physics::CCalc6946::HeatFlow heatFlow;
  bool bothSidesHeated;  // no moisture, corner, factor or heat loss
  // "Bestand" (Germany's ZoDI; Austria's OIB line for both buttons); null:
  // no requirement.
  const UsageLimit* existing;
  // "Neubau" in Germany (DIN 4108-2); null in Austria (existing serves)
  // and where there is none.
  const UsageResistance* newBuilding;
  const char* factorKey;  // the report page's usage row, "" none
};

// The shipped usages of "GERMANY" or "AUSTRIA" in the catalogue's order;
// none for another country.
const std::vector<Usage>& Usages(const std::string& country);

// The element's usage: the one whose name (or text) the element stores;
// where it stores a usage of the other country that is heated on both
// sides, this country's usage of the same kind heated on both sides;
// where it stores none of them, the first whose code the short name starts
// with (any case); null when neither finds one.
const Usage* UsageOf(const std::string& country, const std::string& storedUsage, const std::string& shortName);

// The verdicts on a U-value.
enum UsageVerdict { kUsageMet = 0, kUsageBand = 1, kUsageExceeded = 2, kUsageNoRequirement = -1 };

// Whether a requirement holds for the usage (null: none) in the building
// state (newBuilding: Germany's "Neubau").
bool HasRequirement(const Usage* usage, bool newBuilding);
// The verdict on u; rsi and rse turn Germany's R limits into U-values.
int JudgeByUsage(const Usage* usage, bool newBuilding, double u, double rsi, double rse);
// 1 / (rsi + rse + r); 0 when the sum is 0.
double UFromResistance(double r, double rsi, double rse);
// The paragraphs of the requirement, joined by an empty line ("\r\n\r\n").
std::string RequirementParagraphs(const Usage* usage, bool newBuilding);

// Whether both sides of the element are heated.
inline bool BothSidesHeated(const Usage* usage) { return usage != nullptr && usage->bothSidesHeated; }
// The heat flow of its air layers; upward for an element without a usage.
inline physics::CCalc6946::HeatFlow HeatFlowOf(const Usage* usage) {
  return usage != nullptr ? usage->heatFlow : physics::CCalc6946::HeatFlow::Upward;
}

}  // namespace merulin
