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
// layer set stores (UsageType). A usage of the other country's catalogue
// is judged as the usage of this country that means the same (one table,
// both ways); one without such a counterpart has no requirement here, and
// says why. Only where a file stores no usage, or one that names none of
// either country's, the first two letters of the element's short name
// choose: the country's first usage made with that code, which the
// element's screens and report then name as assumed.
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
// and Rse. light: the usage is one DIN 4108-2 holds to its rule for light
// and framed elements (external walls, roofs, ceilings under an unheated
// attic).
struct UsageResistance {
  double r, r2;
  std::vector<const UsageParagraph*> paragraphs;
  bool light;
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

// How an element's usage was found.
enum class UsageFound {
  kStored,       // the element stores this country's usage (name or text)
  kCounterpart,  // it stores the other country's usage: its counterpart
  kNoCounterpart,  // the other country's usage without one here (no requirement)
  kShortName,    // it stores none of them: assumed from the short name
  kNone          // neither finds one
};
struct UsageFinding {
  const Usage* usage = nullptr;
  UsageFound how = UsageFound::kNone;
};
UsageFinding FindUsage(const std::string& country, const std::string& storedUsage, const std::string& shortName);

// The country of the catalogue (project) the elements belong to, as the
// usages they store tell it: the country whose usage names (or texts) of
// its own, none the other country has too, they store; "" where none or
// both do. An element that stores no usage is guessed from its short name
// in that country, then judged here through the counterpart table.
std::string CountryOfStoredUsages(const std::vector<std::string>& storedUsages);
// The country of the open catalogue, which its document keeps and hands
// here whenever it learns it (CVokDoc::NoteCatalogueCountry): the one the
// catalogue records, else the one its elements' usages tell
// (CountryOfStoredUsages; recorded false); "" none. FindUsage reads it,
// and AssumedUsageNote says where a short name was read in a country
// assumed (not recorded).
void SetCatalogueCountry(const std::string& country, bool recorded = true);
const std::string& CatalogueCountry();
bool CatalogueCountryRecorded();
// The element's usage (FindUsage): the one whose name (or text) the
// element stores; for a usage of the other country, its counterpart here,
// or, without one, a stand-in of the same kind, heat flow and heated sides
// with no requirement; where it stores none of them, the first whose code
// the short name starts with (any case), in the catalogue's country
// (CatalogueCountry) and through the counterpart table where that is the
// other one; null when neither finds one.
const Usage* UsageOf(const std::string& country, const std::string& storedUsage, const std::string& shortName);
// The usage of the other country's catalogue that the usage named (name
// or text) of country "from" is judged as in country "to": its
// counterpart, or the stand-in where it has none (NoCounterpartReason
// says why); null for a name of no usage of "from".
const Usage* CounterpartOf(const std::string& from, const std::string& usageName, const std::string& to);
// Why a stand-in of the other country's usage has no requirement here
// ("" for every other usage).
std::string NoCounterpartReason(const Usage* usage);
// What the element's screens and report say where the usage was assumed
// from the short name: "Verwendung aus dem Kurznamen angenommen: <text>";
// "" where the element stores its usage or none is found.
std::string AssumedUsageNote(const std::string& country, const std::string& storedUsage,
                             const std::string& shortName);

// The building state ("FGT82" unsaniertes, "FGT75" teilsaniertes, "FGT66"
// saniertes Gebäude, "FGT0" Neubau; any case) and the basis Germany
// judges it on: a renovated building and a new one on the minimum
// protection of new buildings (DIN 4108-2, "Neubau"); an unrenovated or
// partly renovated one, and any other or no state, on the values for
// work on existing buildings (ZoDI, "Bestand"). The one rule the U-value
// field, the "…" dialog, the zoom dialog and the report read.
bool NewBuildingBasis(const std::string& buildingType);
// The basis as the report names it: "Neubau nach DIN 4108-2", "Bestand
// nach ZoDI", "OIB-Richtlinie 6" (Austria, whatever the state); "" for
// another country.
std::string BasisText(const std::string& country, bool newBuilding);

// An element's build as DIN 4108-2's rule for light and framed elements
// reads it: each section (one for a homogeneous element) with its share,
// the resistance R of its layers (air layers by the usage's heat flow)
// and its area mass Σ ρ·d. No sections: not known (the usage's own R).
struct BuildSection {
  std::string name;
  double share = 0;
  double r = 0;     // m²K/W
  double mass = 0;  // kg/m²
  // The element's number (counted over all sections, as the layer table
  // numbers them) of its first layer that stores no density (ρ 0, files
  // from before ρ was required); 0: every layer has one.
  int layerWithoutDensity = 0;
};
struct ElementBuild {
  std::vector<BuildSection> sections;
  // A framed element's R as a whole: RT - Rsi - Rse of the combined
  // method over its sections, with neither the unheated space's Ru nor the
  // correction dU; 0: not known.
  double meanR = 0;
  // Σ share · mass over the sections, kg/m².
  double AreaMass() const;
  // The number of the element's first layer without a density: its area
  // mass is not known then; 0: known.
  int LayerWithoutDensity() const;
  // More than one section with a share: studs, rafters or beams.
  bool Framed() const;
  // The bay of a framed element: its section of the largest share (the
  // first of equal ones); null without sections.
  const BuildSection* Bay() const;
  // The element's own R, which the minimum protection judges: one
  // section's R of its layers, a framed element's meanR; 0: not known.
  double LayersR() const;
};
inline constexpr double kLightAreaMass = 100.0;  // kg/m²: below it an element is light
inline constexpr double kLightR = 1.75;          // light: R, framed: R of the bay
inline constexpr double kFramedMeanR = 1.0;      // framed: R of the whole element

// The rule of DIN 4108-2 that holds the element of that usage and build
// in "Neubau": the usage's own R (R2 a band), R 1,75 for a light element,
// or R 1,75 in the bay and R 1,0 on average for a light framed one.
struct NewBuildingRule {
  enum Kind { kUsage, kLight, kFramed } kind = kUsage;
  double r = 0, r2 = 0;  // kUsage: the usage's R and R2; kLight, kFramed: 1,75
  double meanR = 0;      // kFramed: 1,0
  double areaMass = 0;   // the element's, kg/m² (0: not known)
  const BuildSection* bay = nullptr;  // kFramed
  // A layer stores no density (ElementBuild::LayerWithoutDensity): the
  // area mass is not known, the element is not held to the rule for
  // light elements but to the usage's own R.
  int layerWithoutDensity = 0;
};
// Null usage or none for new buildings: kUsage with r 0.
NewBuildingRule NewBuildingRuleOf(const Usage* usage, const ElementBuild& build);
// What the report and the "…" dialog name as the rule that applied, with
// the area mass: "Leichtes Bauteil (flächenbezogene Masse 31 kg/m² unter
// 100 kg/m²): R ≥ 1,75 m²K/W", …; "" where the usage has no R rule.
std::string NewBuildingRuleText(const Usage* usage, const ElementBuild& build);
// The area mass as the rule's text prints it: whole kg/m², with as many
// decimals as it takes for a mass below 100 kg/m² to read below it
// ("99,6"); decimal comma.
std::string AreaMassText(double mass);
int AreaMassDecimals(double mass);

// "flächenbezogene Masse nicht bestimmbar: Schicht n ohne Rohdichte"
// where a layer of the build stores no density, else "".
std::string UnknownAreaMassText(const ElementBuild& build);

// 1/U - Rsi - Rse, rounded once to three decimals as RoundedResistance
// rounds it; 0 for U 0. The minimum protection judges the element's own R
// (ElementBuild::LayersR) and takes this only where the build is not
// known.
double ResistanceOfU(double u, double rsi, double rse);
// R rounded to three decimals as every field, table and text prints it
// (the nearest of its binary value, as "%.3f" does): the figure judged is
// the figure printed.
double RoundedResistance(double r);
// "1,751" (three decimals, decimal comma).
std::string ResistanceText(double r);
// The limit as the "…" dialog and the report give it in "Neubau": the R
// the rule asks for, with its unit ("R ≥ 1,20 m²K/W", for a framed element
// "Gefach R ≥ 1,75 m²K/W, Mittel R ≥ 1,00 m²K/W", for a band "R ≥ 0,25
// m²K/W (Grenzbereich bis R ≥ 0,07 m²K/W)"); "" without an R rule.
std::string NewBuildingLimitText(const Usage* usage, const ElementBuild& build);
// The R the rule judges, as the "…" dialog and the report print it: "R =
// 0,737 m²K/W", for a framed element "Gefach „Gefach“: R = 1,750 m²K/W; im
// Mittel R = 1,412 m²K/W" (the element's own R, without Ru and dU); where
// the build is not known, the R of u; "" without either.
std::string JudgedResistanceText(const Usage* usage, const ElementBuild& build, double u = 0, double rsi = 0,
                                 double rse = 0);

// The verdicts on a U-value.
enum UsageVerdict { kUsageMet = 0, kUsageBand = 1, kUsageExceeded = 2, kUsageNoRequirement = -1 };

// Whether a requirement holds for the usage (null: none) in the building
// state (newBuilding: Germany's "Neubau").
bool HasRequirement(const Usage* usage, bool newBuilding);
// The verdict on u (as calculated: the U-value limits are held to u at
// the three decimals it is shown with). Germany's "Neubau" judges R, not
// U: the element's own R (ElementBuild::LayersR: its layers, without Ru
// and dU; ResistanceOfU of u only where the build is not known), and for
// a framed element its bay's R, each rounded once to three decimals as
// printed, against the R of the rule; build gives the rule for light and
// framed elements (NewBuildingRuleOf).
int JudgeByUsage(const Usage* usage, bool newBuilding, double u, double rsi, double rse,
                 const ElementBuild& build = {});
// 1 / (rsi + rse + r); 0 when the sum is 0.
double UFromResistance(double r, double rsi, double rse);
// The paragraphs of the requirement, joined by an empty line ("\r\n\r\n");
// in "Neubau" the rule that applied to the build first.
std::string RequirementParagraphs(const Usage* usage, bool newBuilding, const ElementBuild& build = {});

// Whether both sides of the element are heated.
inline bool BothSidesHeated(const Usage* usage) { return usage != nullptr && usage->bothSidesHeated; }

// What a moisture or corner field says instead of a verdict for an element
// against the ground (a floor on the ground, a wall against soil).
inline constexpr const char* kAgainstGround = "nicht bewertet: erdberührt";
// Whether the usage's element borders on the ground: Germany's "Außenwand
// gegen Erdreich" and "Bodenplatte", Austria's "Wand erdberührt" and
// "Fußboden erdberührt". The Glaser check's outside climate and the
// corner's -5 °C outside air do not stand for the soil, so neither is
// judged; the U-value requirement holds.
bool AgainstGround(const Usage* usage);
// Why the element's moisture and corner are not judged: kBothSidesHeated,
// kAgainstGround; null where they are.
inline const char* MoistureNotJudged(const Usage* usage) {
  return BothSidesHeated(usage) ? kBothSidesHeated : AgainstGround(usage) ? kAgainstGround : nullptr;
}
// The heat flow of its air layers; upward for an element without a usage.
inline physics::CCalc6946::HeatFlow HeatFlowOf(const Usage* usage) {
  return usage != nullptr ? usage->heatFlow : physics::CCalc6946::HeatFlow::Upward;
}

}  // namespace merulin
