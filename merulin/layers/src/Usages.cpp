/*
 * Holds the usages of building elements for Germany and Austria with their U or R limits and
 * requirement texts, and judges an element against them. FindUsage turns a stored usage or a short
 * name into a table row, crossing to the other country's counterpart where needed; that row then
 * goes to JudgeByUsage and the text functions. For German new buildings NewBuildingRuleOf first
 * picks the R that applies from the element's mass and sections, and judgement and texts take it
 * from there. The catalogue country is process-wide state and has to be set before short names are
 * looked up.
 */
#include "layers/Usages.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

namespace merulin {
namespace {

using Flow = physics::CCalc6946::HeatFlow;

// Austria: OIB-Richtlinie 6.
const UsageParagraph O1{"Es gilt der Wert 0,35 W/m²K für WÄNDE gegen Außenluft."};
// Together with O1 this makes the band of kAOuterWall. JudgeByUsage does not check whether the 2%
// share is kept, so U = 0,50 is reported as kUsageBand, neither met nor exceeded.
const UsageParagraph O2{
    "Es gilt der Wert 0,70 W/m²K für kleinflächige WÄNDE gegen Außenluft (z.B. bei Gaupen), die 2% der "
    "Wände des gesamten Gebäudes gegen Außenluft nicht überschreiten, sofern die ÖNORM B 8110-2 "
    "(Kondensatfreiheit) eingehalten wird."};
const UsageParagraph O3{
    "Es gilt der Wert 0,20 W/m²K für DECKEN gegen Außenluft, gegen Dachräume (durchlüftet oder ungedämmt) "
    "und über Durchfahrten sowie DACHSCHRÄGEN gegen Außenluft."};
const UsageParagraph O4{"Es gilt der Wert 0,40 W/m²K für ERDBERÜHRTE WÄNDE UND FUSSBÖDEN."};
const UsageParagraph O5{"Es gilt der Wert 0,40 W/m²K für INNENDECKEN gegen unbeheizte Gebäudeteile."};
const UsageParagraph O6{"Es gilt der Wert 0,90 W/m²K für INNENDECKEN gegen getrennte Wohn- und Betriebseinheiten."};
const UsageParagraph O7{"Es gilt der Wert 0,35 W/m²K für WÄNDE gegen unbeheizte oder nicht ausgebaute Dachräume."};
const UsageParagraph O8{"Es gilt der Wert 0,50 W/m²K für WÄNDE gegen andere Bauwerke an Grundstücks- bzw. Bauplatzgrenzen."};
const UsageParagraph O9{
    "Es gilt der Wert 0,60 W/m²K für WÄNDE gegen unbeheizte, frostfrei zu haltende Gebäudeteile "
    "(ausgenommen Dachräume)."};
const UsageParagraph O10{"Es gilt der Wert 0,90 W/m²K für TRENNWÄNDE zwischen Wohn- oder Betriebseinheiten."};

// Germany, existing buildings: ZoDI.
const UsageParagraph E1{"Es gilt der Wert 0,35 W/m²K, soweit bei beheizten Räumen Außenwände gegen die Außenluft",
                   "in der Weise erneuert werden, dass Bekleidungen in Form von Platten oder plattenartigen",
                   "Bauteilen oder Verschalungen sowie Mauerwerks-Vorsatzschalen angebracht werden,",
                   "Dämmschichten eingebaut werden oder bei einer bestehenden Wand mit einem",
                   "Wärmedurchgangskoeffizienten größer 0,9 W/m²K der Außenputz erneuert wird."};
const UsageParagraph E2{"Es gilt der Wert 0,45 W/m²K, soweit bei beheizten Räumen Außenwände gegen die Außenluft",
                   "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass auf der Innenseite",
                   "Bekleidungen oder Verschalungen aufgebracht werden oder neue Ausfachungen in",
                   "Fachwerkwände eingesetzt werden."};
const UsageParagraph E3{
    "Es gilt der Wert 0,40 W/m²K, soweit bei beheizten Räumen Außenwände gegen Erdreich in der Weise "
    "erneuert werden, dass außenseitige Bekleidungen oder Verschalungen, Feuchtigkeitssperren oder Drainagen "
    "angebracht oder erneuert werden."};
const UsageParagraph E4{
    "Es gilt der Wert 0,50 W/m²K, soweit bei beheizten Räumen Außenwänden gegen Erdreich ersetzt, erstmalig "
    "eingebaut oder in einer Weise erneuert werden, dass innenseitige Bekleidungen oder Verschalungen an "
    "Wänden angebracht werden."};
const UsageParagraph E5{
    "Es gilt der Wert 0,50 W/m²K, soweit bei beheizten Räumen Decken, die an unbeheizte Räume oder an "
    "Erdreich grenzen,",
    "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass auf der beheizten Seite "
    "Fußbodenaufbauten aufgebaut oder Dämmschichten eingebaut werden."};
const UsageParagraph E6{
    "Es gilt der Wert 0,30 W/m²K, soweit bei beheizten Räumen Decken unter nicht ausgebauten Dachräumen",
    "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass Dämmschichten eingebaut werden."};
const UsageParagraph E7{
    "Es gilt der Wert 0,40 W/m²K, soweit bei beheizten Räumen Decken, die an unbeheizte Räume grenzen, in "
    "der Weise erneuert werden, dass Deckenbekleidungen an der Kaltseite angebracht werden."};
const UsageParagraph E8{"Es gilt der Wert 0,25 W/m²K, soweit bei beheizten Räumen Flachdächer",
                   "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass die Dachhaut ersetzt "
                   "oder Dämmschichten eingebaut werden."};
const UsageParagraph E9{"Es gilt der Wert 0,30 W/m²K, soweit bei beheizten Räumen Steildächer (einschließlich Dachschrägen)",
                   "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass die Dachhaut, "
                   "Bekleidungen oder Verschalungen ersetzt oder Dämmschichten eingebaut werden."};
const UsageParagraph E10{"Es gilt der Wert 0,5 W/m²K soweit bei beheizten Räumen Wände, die an unbeheizte Räume grenzen,",
                    "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass Bekleidungen oder "
                    "Verschalungen angebracht oder Dämmschichten eingebaut werden."};
// Ceilings that close heated rooms downward against outside air (over a
// passage) take the external walls' values: 0,35 where the cold side is
// clad or insulated, 0,45 where the ceiling is replaced, first built or
// renewed on the heated side.
const UsageParagraph E11{
    "Es gilt der Wert 0,35 W/m²K, soweit bei beheizten Räumen Decken, die Räume nach unten gegen die Außenluft "
    "abgrenzen (z.B. über Durchfahrten), in der Weise erneuert werden, dass an der Unterseite Bekleidungen oder "
    "Verschalungen angebracht oder Dämmschichten eingebaut werden."};
const UsageParagraph E12{
    "Es gilt der Wert 0,45 W/m²K, soweit bei beheizten Räumen Decken, die Räume nach unten gegen die Außenluft "
    "abgrenzen, ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass auf der beheizten Seite "
    "Fußbodenaufbauten oder Bekleidungen aufgebracht werden."};

// Germany, new buildings: DIN 4108-2. The limits are the U-values of the
// resistances R (upper) and, for a band, R2 (lower resistance, higher U).
const UsageParagraph D1{
    "Es gilt der R-Wert 1,2 m²K/W (U-Wert zzgl. Rsi, Rse) für Außenwände, Wände von Aufenthaltsräumen gegen "
    "Bodenräume, Durchfahrten, offene Hausflure, Garagen, Erdreich."};
const UsageParagraph D2{"Die Empfehlung für den Neubau sind U-Werte zwischen 0,20 - 0,30 W/m²K."};
const UsageParagraph D3{
    "Der Mindestwärmeschutz muss an jeder Stelle vorhanden sein.",
    "Das gilt auch für Nischen unter Fenstern, Brüstungen, Fensterstürze, Wandbereiche hinter Heizkörpern "
    "und Rohrkanäle."};
const UsageParagraph D4{
    "Es gilt der R-Wert 0,25 m²K/W (U-Wert zzgl. Rsi, Rse) für Treppenraumwände zu Treppenräumen mit "
    "wesentlich niedrigeren Innentemperaturen <= 10°C, aber mindestens frostfrei."};
const UsageParagraph D5{"Es gilt der R-Wert 0,07 m²K/W für Treppenraumwände zu Treppenräumen mit Innentemperaturen > 10°C."};
// The sentence ends open and D7 completes it, so the two have to stay next to each other in this
// order wherever they are listed.
const UsageParagraph D6{"Es gilt der R-Wert 0,90 m²K/W (U-Wert zzgl. Rsi, Rse) für"};
const UsageParagraph D7{"Unterer Abschluss nicht unterkellerter Aufenthaltsräume,",
                   "Decken unter nicht ausgebauten Dachräumen u.ä. sowie",
                   "Kellerdecken und Decken gegen abgeschlossene, nicht beheizte Hausflure u.ä.."};
const UsageParagraph D8{
    "Bei Gebäuden mit nicht ausgebauten Dachräumen, bei denen die oberste Geschossdecke den "
    "Mindestwärmeschutz erhält, ist zur Erfüllung der Mindestanforderungen ein Wärmeschutz der Dächer nicht "
    "erforderlich."};
const UsageParagraph D9{
    "Für Bauteile, die an das Erdreich grenzen, wird der Mindestwärmeschutz aus den raumseitigen Schichten "
    "zur Abdichtung berechnet. Bei einer Perimeterdämmung geht ergänzend die Wärmedämmschicht außerhalb der "
    "Abdichtung in die Berechnung ein."};
const UsageParagraph D10{"Die Empfehlung für den Neubau sind U-Werte zwischen 0,20 - 0,35 W/m²K."};
const UsageParagraph D11{
    "Es gilt der R-Wert 1,75 m²K/W (U-Wert zzgl. Rsi, Rse) für Decken nach unten, die Aufenthaltsräume gegen "
    "die Ausssenluft abgrenzen."};
const UsageParagraph D12{
    "Es gilt der R-Wert 1,2 m²K/W (U-Wert zzgl. Rsi, Rse) für Decken und Dächer nach oben, die "
    "Aufenthaltsräume gegen die Ausssenluft abgrenzen."};
const UsageParagraph D13{"Die Empfehlung für den Neubau sind U-Werte zwischen 0,15 - 0,20 W/m²K."};


// Austria: each usage its own line of the table (both buttons).
const UsageLimit kAOuterWall{"0,35 - 0,70 W/m²K", {&O1, &O2}, 0.70, 0.35};
// A lower value of 0 means there is no band: Above then knows only met and exceeded.
const UsageLimit kAGround{"0,40 W/m²K", {&O4}, 0.40, 0};
const UsageLimit kAWallAttic{"0,35 W/m²K", {&O7}, 0.35, 0};
const UsageLimit kAWallUnheated{"0,60 W/m²K", {&O9}, 0.60, 0};
const UsageLimit kAWallUnits{"0,90 W/m²K", {&O10}, 0.90, 0};
const UsageLimit kAWallBoundary{"0,50 W/m²K", {&O8}, 0.50, 0};
const UsageLimit kAOutside{"0,20 W/m²K", {&O3}, 0.20, 0};
const UsageLimit kACeilingUnheated{"0,40 W/m²K", {&O5}, 0.40, 0};
const UsageLimit kACeilingUnits{"0,90 W/m²K", {&O6}, 0.90, 0};

// Germany, "Bestand".
const UsageLimit kEOuterWall{"0,35 - 0,45 W/m²K", {&E1, &E2}, 0.45, 0.35};
const UsageLimit kEDownOutside{"0,35 - 0,45 W/m²K", {&E11, &E12}, 0.45, 0.35};
const UsageLimit kEGroundWall{"0,4 - 0,5 W/m²K", {&E3, &E4}, 0.5, 0.4};
const UsageLimit kEGroundFloor{"0,5 W/m²K", {&E5}, 0.5, 0};
const UsageLimit kEAttic{"0,3 W/m²K", {&E6}, 0.3, 0};
// U = 0,45 falls in the band: too much for a covering added on the cold side (E7), allowed for
// work on the heated side (E5).
const UsageLimit kECellar{"0,4 - 0,5 W/m²K", {&E7, &E5}, 0.5, 0.4};
const UsageLimit kERoof{"0,25 - 0,3 W/m²K", {&E8, &E9}, 0.3, 0.25};
// Walls against unheated rooms, a staircase's too.
const UsageLimit kEUnheatedWall{"0,5 W/m²K", {&E10}, 0.5, 0};

// Germany, "Neubau": a wall against unheated rooms is held to the walls'
// R 1,2, the staircase rows only a wall against a staircase. External
// walls, roofs and ceilings under an unheated attic are held to the rule
// for light and framed elements as well.
const UsageResistance kNOuterWall{1.2, 0, {&D1, &D2, &D3}, true};
// Same R as kNOuterWall but not marked light, so a wall against ground or unheated rooms keeps 1,2
// whatever its mass.
const UsageResistance kNWall{1.2, 0, {&D1, &D2, &D3}, false};
// R = 0,30 is met, 0,10 lies in the band for a staircase above 10 °C, and 0,05 is exceeded.
const UsageResistance kNStaircase{0.25, 0.07, {&D4, &D5}, false};
const UsageResistance kNAtticCeiling{0.9, 0, {&D6, &D7, &D8, &D9, &D10}, true};
const UsageResistance kNCeiling{0.9, 0, {&D6, &D7, &D8, &D9, &D10}, false};
const UsageResistance kNDownOutside{1.75, 0, {&D11, &D10}, false};
const UsageResistance kNRoof{1.2, 0, {&D12, &D13}, true};

// The rows of data/system/config/<D|A>/WallStructures.cfg (WALLUSAGE), in
// their order.
const std::vector<Usage> kGermany{
    {"Außenwand", "Außenwand gegen Außenluft", "wall", "AW", 0.24, Flow::Horizontal, false, &kEOuterWall,
     &kNOuterWall, "FX_1_0"},
    {"Außenwand gegen Erdreich", "Wand gegen Erdreich", "wall", "AE", 0.30, Flow::Horizontal, false, &kEGroundWall,
     &kNWall, "FX_0_6"},
    {"Wand gegen unbeheizt", "Wand gegen unbeheizte Räume", "wall", "IW", 0.30, Flow::Horizontal, false,
     &kEUnheatedWall, &kNWall, "FX_0_5"},
    {"Wand gegen Treppenraum", "Wand gegen Treppenraum", "wall", "TR", 0.30, Flow::Horizontal, false,
     &kEUnheatedWall, &kNStaircase, "FX_0_5"},
    {"Innenwand", "Innenwand zwischen beheizten Räumen", "wall", "ZW", 0.0, Flow::Horizontal, true, nullptr, nullptr,
     ""},
    {"Steildach", "Dachfläche, Dachschräge", "roof", "DA", 0.24, Flow::Upward, false, &kERoof, &kNRoof, "FX_1_0"},
    {"Flachdach", "Flachdach mit Abdichtung", "roof", "DA", 0.20, Flow::Upward, false, &kERoof, &kNRoof, "FX_1_0"},
    {"Oberste Geschossdecke", "Decke gegen unbeheizten Dachraum", "ceiling", "DE", 0.24, Flow::Upward, false,
     &kEAttic, &kNAtticCeiling, "FX_0_8"},
    {"Kellerdecke", "Decke gegen unbeheizten Keller", "ceiling", "DK", 0.30, Flow::Downward, false, &kECellar,
     &kNCeiling, "FX_0_6"},
    {"Bodenplatte", "Fußboden gegen Erdreich", "ceiling", "FB", 0.30, Flow::Downward, false, &kEGroundFloor,
     &kNCeiling, "FX_0_6"},
    {"Decke gegen Außenluft", "Decke nach unten gegen Außenluft", "ceiling", "FA", 0.24, Flow::Downward, false,
     &kEDownOutside, &kNDownOutside, "FX_1_0"},
    {"Geschossdecke", "Decke zwischen beheizten Geschossen", "ceiling", "ZD", 0.0, Flow::Upward, true, nullptr,
     nullptr, ""},
};

// Walls and ceilings between dwelling or business units are heated on
// both sides: their limit stays, moisture, corner, factor and heat loss
// do not apply. A wall against the attic takes the attic's factor, a wall
// against other unheated parts the buffer room's; a wall at the plot
// boundary counts as the building's boundary.
const std::vector<Usage> kAustria{
    {"Außenwand", "Wand gegen Außenluft", "wall", "AW", 0.35, Flow::Horizontal, false, &kAOuterWall, nullptr,
     "FX_1_0"},
    {"Wand erdberührt", "Erdberührte Wand", "wall", "AE", 0.40, Flow::Horizontal, false, &kAGround, nullptr,
     "FX_0_8_2"},
    {"Wand gegen Dachraum", "Wand gegen unbeheizten oder nicht ausgebauten Dachraum", "wall", "IW", 0.35,
     Flow::Horizontal, false, &kAWallAttic, nullptr, "FX_0_9"},
    {"Wand gegen unbeheizt", "Wand gegen unbeheizte, frostfrei zu haltende Gebäudeteile", "wall", "IW", 0.60,
     Flow::Horizontal, false, &kAWallUnheated, nullptr, "FX_0_7_2"},
    {"Trennwand", "Wand zwischen Wohn- oder Betriebseinheiten", "wall", "IW", 0.90, Flow::Horizontal, true,
     &kAWallUnits, nullptr, ""},
    {"Grenzwand", "Wand gegen andere Bauwerke an Grundstücks- bzw. Bauplatzgrenzen", "wall", "AW", 0.50,
     Flow::Horizontal, false, &kAWallBoundary, nullptr, "FX_1_0"},
    {"Dach", "Decke, Dachschräge gegen Außenluft", "roof", "DA", 0.20, Flow::Upward, false, &kAOutside, nullptr,
     "FX_1_0"},
    {"Decke gegen Dachraum", "Decke gegen Dachraum (durchlüftet oder ungedämmt)", "roof", "DA", 0.20, Flow::Upward,
     false, &kAOutside, nullptr, "FX_1_0"},
    {"Decke gegen unbeheizt", "Decke gegen unbeheizte Gebäudeteile", "ceiling", "DK", 0.40, Flow::Downward, false,
     &kACeilingUnheated, nullptr, "FX_0_7_1"},
    {"Fußboden erdberührt", "Erdberührter Fußboden", "ceiling", "FB", 0.40, Flow::Downward, false, &kAGround,
     nullptr, "FX_0_7_3"},
    {"Decke über Außenluft", "Decke über Außenluft", "ceiling", "FA", 0.20, Flow::Downward, false, &kAOutside,
     nullptr, "FX_1_0"},
    {"Trenndecke", "Decke zwischen Wohn- oder Betriebseinheiten", "ceiling", "DE", 0.90, Flow::Upward, true,
     &kACeilingUnits, nullptr, ""},
};

// Lets Usages return a reference for an unknown country too.
const std::vector<Usage> kNone;

// The other country's usages that have no counterpart here: a stand-in of
// the same kind, heat flow and heated sides, with no requirement and no
// factor row. Austria sets no limit for a wall or ceiling between heated
// rooms of one unit (its 0,90 holds only between units); Germany has no
// usage for a wall at the plot boundary.
const std::vector<Usage> kStandInsInAustria{
    {"Innenwand", "Innenwand zwischen beheizten Räumen", "wall", "ZW", 0.0, Flow::Horizontal, true, nullptr, nullptr,
     ""},
    {"Geschossdecke", "Decke zwischen beheizten Geschossen", "ceiling", "ZD", 0.0, Flow::Upward, true, nullptr,
     nullptr, ""},
};
const std::vector<Usage> kStandInsInGermany{
    {"Grenzwand", "Wand gegen andere Bauwerke an Grundstücks- bzw. Bauplatzgrenzen", "wall", "AW", 0.0,
     Flow::Horizontal, false, nullptr, nullptr, ""},
};

// Each usage of one country and the usage of the other that means the
// same; null: none there, with the reason.
struct Counterpart {
  // Has to match Usage::name letter for letter; a row that does not match is simply not found.
  const char* from;    // the usage's name in its own country
  const char* to;      // the other country's usage, null: none
  const char* reason;  // why there is none
};
// Several rows may share a target, so the way back is not the inverse: "Flachdach" goes to "Dach",
// and "Dach" returns as "Steildach".
const std::vector<Counterpart> kGermanyToAustria{
    {"Außenwand", "Außenwand", nullptr},
    {"Außenwand gegen Erdreich", "Wand erdberührt", nullptr},
    {"Wand gegen unbeheizt", "Wand gegen unbeheizt", nullptr},
    // A staircase is a buffer room kept frost-free.
    {"Wand gegen Treppenraum", "Wand gegen unbeheizt", nullptr},
    {"Innenwand", nullptr,
     "keine Entsprechung in Österreich: OIB-Richtlinie 6 stellt an Wände zwischen beheizten Räumen einer "
     "Einheit keine Anforderung (0,90 W/m²K gilt nur zwischen Wohn- oder Betriebseinheiten)"},
    {"Steildach", "Dach", nullptr},
    {"Flachdach", "Dach", nullptr},
    {"Oberste Geschossdecke", "Decke gegen Dachraum", nullptr},
    {"Kellerdecke", "Decke gegen unbeheizt", nullptr},
    {"Bodenplatte", "Fußboden erdberührt", nullptr},
    {"Decke gegen Außenluft", "Decke über Außenluft", nullptr},
    {"Geschossdecke", nullptr,
     "keine Entsprechung in Österreich: OIB-Richtlinie 6 stellt an Decken zwischen beheizten Geschossen einer "
     "Einheit keine Anforderung (0,90 W/m²K gilt nur zwischen Wohn- oder Betriebseinheiten)"},
};
const std::vector<Counterpart> kAustriaToGermany{
    {"Außenwand", "Außenwand", nullptr},
    {"Wand erdberührt", "Außenwand gegen Erdreich", nullptr},
    // A wall against an unheated attic is a wall against unheated rooms.
    {"Wand gegen Dachraum", "Wand gegen unbeheizt", nullptr},
    {"Wand gegen unbeheizt", "Wand gegen unbeheizt", nullptr},
    // Between units both sides are heated; Germany's wall and ceiling
    // between heated rooms have no requirement either.
    {"Trennwand", "Innenwand", nullptr},
    {"Grenzwand", nullptr,
     "keine Entsprechung in Deutschland: für Wände gegen andere Bauwerke an Grundstücksgrenzen ist keine "
     "Verwendung hinterlegt"},
    {"Dach", "Steildach", nullptr},
    {"Decke gegen Dachraum", "Oberste Geschossdecke", nullptr},
    {"Decke gegen unbeheizt", "Kellerdecke", nullptr},
    {"Fußboden erdberührt", "Bodenplatte", nullptr},
    {"Decke über Außenluft", "Decke gegen Außenluft", nullptr},
    {"Trenndecke", "Geschossdecke", nullptr},
};

// Null for any text other than these two keys; check it before comparing it or making a
// std::string of it.
const char* OtherCountry(const std::string& country) {
  return country == "GERMANY" ? "AUSTRIA" : country == "AUSTRIA" ? "GERMANY" : nullptr;
}

// A stored usage may be the short name or the long text; both are accepted, with exact spelling.
bool Names(const Usage& u, const std::string& stored) { return stored == u.name || stored == u.text; }

// Returns a pointer into the table it is given. For the tables here that stays valid for the whole
// run, which NoCounterpartReason relies on when it compares addresses.
const Usage* Named(const std::vector<Usage>& usages, const std::string& name) {
  for (const Usage& u : usages)
    if (Names(u, name)) return &u;
  return nullptr;
}

// Compares two letters without regard to case, so "aw12" matches "AW"; a name of one letter
// matches nothing. The code has to be upper case, as only the name is converted.
bool StartsWithCode(const std::string& shortName, const char* code) {
  // toupper is undefined for a negative char, and the bytes of a UTF-8 umlaut are negative where
  // char is signed, hence the cast.
  for (int i = 0; i < 2; ++i)
    if (i >= static_cast<int>(shortName.size()) ||
        std::toupper(static_cast<unsigned char>(shortName[static_cast<std::size_t>(i)])) != code[i])
      return false;
  return true;
}

// A value equal to a limit still meets it. With 0,70 and 0,35: 0,35 is met, 0,36 to 0,70 is the
// band, 0,71 is exceeded. JudgeByUsage passes U rounded to three decimals, so 0,3504 becomes 0,35
// and is met.
int Above(double u, double upper, double lower) {
  if (u > upper) return kUsageExceeded;
  if (lower > 0 && u > lower) return kUsageBand;
  return kUsageMet;
}

// "%.<decimals>f" in the C locale.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// R rounded once to three decimals, as the report prints it, held to a
// limit.
bool Reaches(double r, double limit) { return RoundedResistance(r) >= limit - 1e-9; }

// "%.2f" with a decimal comma.
std::string Comma2(double value) {
  std::string text = Fixed(value, 2);
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

}  // namespace

// Keys are compared exactly; any other country gets the empty table, so lookups find nothing
// instead of failing.
const std::vector<Usage>& Usages(const std::string& country) {
  if (country == "GERMANY") return kGermany;
  if (country == "AUSTRIA") return kAustria;
  return kNone;
}

const Usage* CounterpartOf(const std::string& from, const std::string& usageName, const std::string& to) {
  const Usage* own = Named(Usages(from), usageName);
  // OtherCountry is tested for null first, because comparing a std::string with a null pointer is
  // undefined.
  if (own == nullptr || OtherCountry(from) == nullptr || to != OtherCountry(from)) return nullptr;
  const std::vector<Counterpart>& table = from == "GERMANY" ? kGermanyToAustria : kAustriaToGermany;
  const std::vector<Usage>& standIns = to == "AUSTRIA" ? kStandInsInAustria : kStandInsInGermany;
  for (const Counterpart& c : table) {
    if (own->name != std::string(c.from)) continue;
    return c.to != nullptr ? Named(Usages(to), c.to) : Named(standIns, own->name);
  }
  return nullptr;
}

std::string NoCounterpartReason(const Usage* usage) {
  if (usage == nullptr) return {};
  const auto reasonIn = [&](const std::vector<Usage>& standIns, const std::vector<Counterpart>& table) {
    for (const Usage& u : standIns)
      if (&u == usage)
        for (const Counterpart& c : table)
          if (c.to == nullptr && std::string(c.from) == u.name) return std::string(c.reason);
    return std::string();
  };
  const std::string inAustria = reasonIn(kStandInsInAustria, kGermanyToAustria);
  return !inAustria.empty() ? inAustria : reasonIn(kStandInsInGermany, kAustriaToGermany);
}

// Looks up in falling order of certainty: the stored usage in this country, the stored usage in
// the other country, then the first two letters of the short name. A stored text known in neither
// country falls through to the short name. Without a hit, or for an unknown country, the result is
// empty.
UsageFinding FindUsage(const std::string& country, const std::string& storedUsage, const std::string& shortName) {
  const std::vector<Usage>& usages = Usages(country);
  if (!storedUsage.empty()) {
    if (const Usage* own = Named(usages, storedUsage)) return {own, UsageFound::kStored};
    // A catalogue made under the other country: its usage is judged as
    // the usage here that means the same, never by the short name's
    // letters (which stand for other usages here).
    if (const char* other = OtherCountry(country)) {
      if (const Usage* counterpart = CounterpartOf(other, storedUsage, country))
        return {counterpart, NoCounterpartReason(counterpart).empty() ? UsageFound::kCounterpart
                                                                      : UsageFound::kNoCounterpart};
    }
  }
  // No usage stored (older files): the short name's letters mean what they
  // mean in the catalogue's own country; an element of the other
  // country's catalogue is then judged as that usage's counterpart here.
  const char* other = OtherCountry(country);
  // An element "DE1" from a German catalogue judged in Austria is a ceiling under the attic
  // (0,20), while Austria's own DE would be a ceiling between units (0,90).
  if (other != nullptr && CatalogueCountry() == other) {
    for (const Usage& u : Usages(other))
      if (StartsWithCode(shortName, u.code))
        if (const Usage* counterpart = CounterpartOf(other, u.name, country))
          return {counterpart, UsageFound::kShortName};
    // The letters are not tried in this country's table, where they may stand for another usage.
    return {};
  }
  // The first row with the code wins, so the order of the tables decides: in Germany "DA" gives
  // "Steildach" and letters cannot reach "Flachdach"; in Austria "IW" gives "Wand gegen Dachraum".
  for (const Usage& u : usages)
    if (StartsWithCode(shortName, u.code)) return {&u, UsageFound::kShortName};
  return {};
}

namespace {
// Held in a function so that the string exists at its first use, even from another file's static
// initialisation.
std::string& CatalogueCountryHeld() {
  static std::string country;
  return country;
}
bool& CatalogueCountryRecordedHeld() {
  // True until told otherwise: before a country is set, AssumedUsageNote does not speak of an
  // assumed one.
  static bool recorded = true;
  return recorded;
}
}  // namespace

// The two values belong together and are replaced as a pair. With an empty country the short
// name's letters are read in the country the element is judged in. Nothing is cached, so the
// change shows in the next lookup.
void SetCatalogueCountry(const std::string& country, bool recorded) {
  CatalogueCountryHeld() = country;
  CatalogueCountryRecordedHeld() = recorded;
}
const std::string& CatalogueCountry() { return CatalogueCountryHeld(); }
bool CatalogueCountryRecorded() { return CatalogueCountryRecordedHeld(); }

// Tells a catalogue's country from usages known in one country only. "Steildach" speaks for
// Germany, "Dach" for Austria, "Außenwand" for neither, as both have it.
std::string CountryOfStoredUsages(const std::vector<std::string>& storedUsages) {
  const auto onlyIn = [](const std::string& stored, const char* country) {
    return Named(Usages(country), stored) != nullptr && Named(Usages(OtherCountry(country)), stored) == nullptr;
  };
  bool germany = false, austria = false;
  for (const std::string& stored : storedUsages) {
    germany = germany || onlyIn(stored, "GERMANY");
    austria = austria || onlyIn(stored, "AUSTRIA");
  }
  // Equal flags mean no evidence or contradicting evidence; both leave the country open.
  return germany == austria ? std::string() : germany ? "GERMANY" : "AUSTRIA";
}

const Usage* UsageOf(const std::string& country, const std::string& storedUsage, const std::string& shortName) {
  return FindUsage(country, storedUsage, shortName).usage;
}

// Gives a note only where the usage was guessed from the short name; a stored usage, a counterpart
// of a stored one or no hit gives an empty text.
std::string AssumedUsageNote(const std::string& country, const std::string& storedUsage,
                             const std::string& shortName) {
  const UsageFinding found = FindUsage(country, storedUsage, shortName);
  if (found.how != UsageFound::kShortName) return {};
  const auto named = [](const std::string& c) { return std::string(c == "GERMANY" ? "Deutschland" : "Österreich"); };
  // Where the catalogue does not record its country, the letters were read
  // in a country assumed (the one its elements' usages tell, else this
  // one): the note says so, and which.
  const std::string read = CatalogueCountry().empty() ? country : CatalogueCountry();
  const std::string assumed =
      CatalogueCountryRecorded() ? std::string() : "Land des Katalogs nicht gespeichert, angenommen: " + named(read);
  // found.usage is not null here, since FindUsage reports kShortName only together with a usage.
  std::string note = std::string("Verwendung aus dem Kurznamen angenommen: ") + found.usage->text;
  if (!assumed.empty()) note += " (" + assumed + ")";
  // Guessed in the catalogue's own country: that usage, and what it is
  // judged as here.
  const char* other = OtherCountry(country);
  // Repeats the letter search of FindUsage, so it names the same row. For "DK2" from a recorded
  // German catalogue judged in Austria the note ends in "Decke gegen unbeheizten Keller (Katalog
  // Deutschland), beurteilt als Decke gegen unbeheizte Gebäudeteile".
  if (other != nullptr && CatalogueCountry() == other)
    for (const Usage& u : Usages(other))
      if (StartsWithCode(shortName, u.code))
        return std::string("Verwendung aus dem Kurznamen angenommen: ") + u.text + " (" +
               (assumed.empty() ? "Katalog " + named(other) : assumed) + "), beurteilt als " + found.usage->text;
  return note;
}

// The whole type has to match, in upper or lower case: "fgt66" counts, "FGT660" does not.
bool NewBuildingBasis(const std::string& buildingType) {
  std::string upper;
  for (const char c : buildingType) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "FGT66" || upper == "FGT0";
}

std::string BasisText(const std::string& country, bool newBuilding) {
  if (country == "AUSTRIA") return "OIB-Richtlinie 6";
  if (country != "GERMANY") return {};
  return newBuilding ? "Neubau nach DIN 4108-2" : "Bestand nach ZoDI";
}

// The section masses are weighted by share and not divided by the sum of shares, so the shares
// have to be fractions of 1. With 0,85 at 60 kg/m² and 0,15 at 90 kg/m²: 51 + 13,5 = 64,5 kg/m².
double ElementBuild::AreaMass() const {
  double mass = 0;
  for (const BuildSection& s : sections) mass += s.share * s.mass;
  return mass;
}

// Returns the first hit in section order, as the layer number the texts print; 0 means that no
// section reports one.
int ElementBuild::LayerWithoutDensity() const {
  for (const BuildSection& s : sections)
    if (s.layerWithoutDensity > 0) return s.layerWithoutDensity;
  return 0;
}

// Sections with share 0 are left out, so a main section beside one without a share is not framed.
bool ElementBuild::Framed() const {
  int shared = 0;
  for (const BuildSection& s : sections)
    if (s.share > 0) ++shared;
  return shared > 1;
}

// A single section's own r counts whatever meanR holds; with several sections, or none, meanR is
// taken. A result of 0 makes the callers derive R from U.
double ElementBuild::LayersR() const {
  return sections.size() == 1 ? sections.front().r : meanR;
}

// The section with the largest share; on a tie the first one stays. The pointer leads into
// sections, so a NewBuildingRule that carries it must not outlive the build. Null only without
// sections.
const BuildSection* ElementBuild::Bay() const {
  const BuildSection* bay = nullptr;
  for (const BuildSection& s : sections)
    if (bay == nullptr || s.share > bay->share) bay = &s;
  return bay;
}

// Decides which R holds the element: the usage's own, or the light rule when the usage is marked
// light and the mass is below kLightAreaMass. An external wall of 64,5 kg/m² with sections of 0,85
// and 0,15 is kFramed, and the same mass in one section is kLight; at the limit itself the wall's
// 1,2 stays. A usage without a new-building entry leaves rule.r at its initial value, which the
// text functions test for.
NewBuildingRule NewBuildingRuleOf(const Usage* usage, const ElementBuild& build) {
  NewBuildingRule rule;
  if (usage == nullptr || usage->newBuilding == nullptr) return rule;
  const UsageResistance& n = *usage->newBuilding;
  rule.r = n.r;
  rule.r2 = n.r2;
  if (build.sections.empty()) return rule;
  // Without a density the area mass is not known: the usage's own R.
  rule.layerWithoutDensity = build.LayerWithoutDensity();
  if (rule.layerWithoutDensity > 0) return rule;
  rule.areaMass = build.AreaMass();
  if (!n.light || rule.areaMass >= kLightAreaMass) return rule;
  rule.r = kLightR;
  // The light rule has no band, so a lower limit of the usage must not survive.
  rule.r2 = 0;
  if (build.Framed()) {
    rule.kind = NewBuildingRule::kFramed;
    rule.meanR = kFramedMeanR;
    // Framed() means at least two sections, so the bay is not null; later code dereferences it for
    // kFramed without a test.
    rule.bay = build.Bay();
  } else {
    rule.kind = NewBuildingRule::kLight;
  }
  return rule;
}

// Spells out the rule that NewBuildingRuleOf chose, with the mass that decided it. Empty if the
// usage has no new-building R.
std::string NewBuildingRuleText(const Usage* usage, const ElementBuild& build) {
  const NewBuildingRule rule = NewBuildingRuleOf(usage, build);
  if (rule.r == 0) return {};
  const std::string mass = "flächenbezogene Masse " + AreaMassText(rule.areaMass) + " kg/m²";
  switch (rule.kind) {
    case NewBuildingRule::kLight:
      return "Leichtes Bauteil (" + mass + " unter 100 kg/m²): R ≥ 1,75 m²K/W";
    case NewBuildingRule::kFramed:
      return "Leichtes Bauteil in Rahmen- oder Skelettbauart (" + mass + " unter 100 kg/m²): R ≥ 1,75 m²K/W im "
             "Gefach „" + rule.bay->name + "“ (R = " + ResistanceText(rule.bay->r) + " m²K/W), im Mittel R ≥ 1,0 m²K/W";
    case NewBuildingRule::kUsage:
      break;
  }
  // The light kinds have returned above. A staircase wall reads "R ≥ 0,25 m²K/W (Grenzbereich bis
  // R ≥ 0,07 m²K/W)".
  std::string text = "R ≥ " + Fixed(rule.r, 2) + " m²K/W";
  for (char& c : text)
    if (c == '.') c = ',';
  if (rule.r2 > 0) {
    std::string r2 = Fixed(rule.r2, 2);
    for (char& c : r2)
      if (c == '.') c = ',';
    text += " (Grenzbereich bis R ≥ " + r2 + " m²K/W)";
  }
  // usage is not null here, because rule.r would otherwise still be 0. Only usages marked light
  // mention the mass, as for the others it decides nothing.
  if (usage->newBuilding->light && rule.layerWithoutDensity > 0)
    text += " (" + UnknownAreaMassText(build) + ")";
  else if (usage->newBuilding->light && !build.sections.empty())
    text += " (" + mass + ", kein leichtes Bauteil)";
  return text;
}

int AreaMassDecimals(double mass) {
  // A mass below the limit reads below it: 99,6 is not "100 unter 100".
  int decimals = 0;
  // Adds decimals while rounding would lift the mass to the limit, three at most: 99,96 rounds to
  // 100 and to 100,0, so it is printed with two. For 64,2, and from the limit upward, none is
  // added.
  while (decimals < 3 && mass < kLightAreaMass &&
         std::round(mass * std::pow(10.0, decimals)) >= kLightAreaMass * std::pow(10.0, decimals))
    ++decimals;
  return decimals;
}

std::string AreaMassText(double mass) {
  std::string text = Fixed(mass, AreaMassDecimals(mass));
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

std::string UnknownAreaMassText(const ElementBuild& build) {
  const int layer = build.LayerWithoutDensity();
  if (layer == 0) return {};
  return "flächenbezogene Masse nicht bestimmbar: Schicht " + std::to_string(layer) + " ohne Rohdichte";
}

double RoundedResistance(double r) {
  // The figure every field prints ("%.3f" of the binary value, whatever
  // the locale): 1.7495, a hair below in binary, is 1.749 in the R field,
  // the layer table and the calculation text, and so it is judged.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, r, std::chars_format::fixed, 3);
  // Fails only if the number does not fit into 64 characters; the value is then used unrounded.
  if (written.ec != std::errc()) return r;
  double rounded = 0;
  // Reading the text back gives the double closest to the printed decimal, so a printed 1.750 is
  // the same value as a limit written 1.75.
  const auto read = std::from_chars(text, written.ptr, rounded);
  return read.ec == std::errc() ? rounded : r;
}

// Takes the surface resistances out of U: 0,24 with 0,13 and 0,04 gives 4,1667 - 0,17 = 3,997. A U
// of 0 or less counts as not known and gives 0. A large U can give a negative R.
double ResistanceOfU(double u, double rsi, double rse) {
  if (u <= 0) return 0;
  return RoundedResistance(1.0 / u - rsi - rse);
}

// Rounds by the same function as the judgement, so the figure shown is the one that is compared.
std::string ResistanceText(double r) {
  std::string text = Fixed(RoundedResistance(r), 3);
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

std::string NewBuildingLimitText(const Usage* usage, const ElementBuild& build) {
  const NewBuildingRule rule = NewBuildingRuleOf(usage, build);
  if (rule.r == 0) return {};
  if (rule.kind == NewBuildingRule::kFramed)
    return "Gefach R ≥ " + Comma2(rule.r) + " m²K/W, Mittel R ≥ " + Comma2(rule.meanR) + " m²K/W";
  std::string text = "R ≥ " + Comma2(rule.r) + " m²K/W";
  if (rule.r2 > 0) text += " (Grenzbereich bis R ≥ " + Comma2(rule.r2) + " m²K/W)";
  return text;
}

// Shows the R that JudgeByUsage compares, picked the same way: the layers' own R, else the one
// from U. Empty if neither is above 0. A framed element shows the bay first, then the mean.
std::string JudgedResistanceText(const Usage* usage, const ElementBuild& build, double u, double rsi, double rse) {
  const double own = build.LayersR();
  const double r = own > 0 ? own : ResistanceOfU(u, rsi, rse);
  if (r <= 0) return {};
  std::string text = "R = " + ResistanceText(r) + " m²K/W";
  const NewBuildingRule rule = NewBuildingRuleOf(usage, build);
  if (rule.kind == NewBuildingRule::kFramed && rule.bay != nullptr)
    text = "Gefach „" + rule.bay->name + "“: R = " + ResistanceText(rule.bay->r) + " m²K/W; im Mittel " + text;
  return text;
}

// Goes by the name, over both countries' tables; a row renamed there has to be renamed here, or
// its element no longer counts as lying against ground.
bool AgainstGround(const Usage* usage) {
  if (usage == nullptr) return false;
  for (const char* name : {"Außenwand gegen Erdreich", "Bodenplatte", "Wand erdberührt", "Fußboden erdberührt"})
    if (std::string(usage->name) == name) return true;
  return false;
}

// Follows the branches of JudgeByUsage: false is the case where that returns kUsageNoRequirement.
// A usage without a new-building entry, as in Austria's table, is held to its existing limit even
// with newBuilding set.
bool HasRequirement(const Usage* usage, bool newBuilding) {
  if (usage == nullptr) return false;
  if (newBuilding && usage->newBuilding != nullptr) return true;
  return usage->existing != nullptr;
}

// The reverse of ResistanceOfU, apart from that one's rounding: 3,997 + 0,17 = 4,167 gives 0,24. A
// sum of 0 gives 0 rather than a division by zero.
double UFromResistance(double r, double rsi, double rse) {
  const double sum = rsi + rse + r;
  return sum == 0 ? 0 : 1.0 / sum;
}

// A usage with a new-building entry is compared by R, where more is better; otherwise U counts,
// where less is better. The new-building branch returns on its own, so an element is not judged by
// both.
int JudgeByUsage(const Usage* usage, bool newBuilding, double u, double rsi, double rse, const ElementBuild& build) {
  if (usage == nullptr) return kUsageNoRequirement;
  if (newBuilding && usage->newBuilding != nullptr) {
    // DIN 4108-2 sets R, not U: the element's own R of its layers,
    // without an unheated space's Ru and the correction dU (and a framed
    // one's bay R), rounded once as printed, held to the rule's R.
    const NewBuildingRule rule = NewBuildingRuleOf(usage, build);
    // Without an own R the one implied by U takes its place, so an element known only by its
    // U-value can still be judged.
    const double own = build.LayersR();
    const double r = own > 0 ? own : ResistanceOfU(u, rsi, rse);
    // Both the bay and the mean have to reach their limit, and there is no band: a well-insulated
    // bay does not make up for a weak mean.
    if (rule.kind == NewBuildingRule::kFramed)
      return Reaches(rule.bay->r, rule.r) && Reaches(r, rule.meanR) ? kUsageMet : kUsageExceeded;
    if (Reaches(r, rule.r)) return kUsageMet;
    if (rule.r2 > 0 && Reaches(r, rule.r2)) return kUsageBand;
    return kUsageExceeded;
  }
  if (usage->existing == nullptr) return kUsageNoRequirement;
  // The U-value as it is shown, three decimals.
  return Above(std::round(u * 1000.0) / 1000.0, usage->existing->upper, usage->existing->lower);
}

// Gives the paragraphs of the basis that JudgeByUsage would apply, as one text with CRLF line ends
// and a blank line between paragraphs. For a new building a lead sentence on the light rule may
// come first.
std::string RequirementParagraphs(const Usage* usage, bool newBuilding, const ElementBuild& build) {
  if (usage == nullptr) return {};
  const std::vector<const UsageParagraph*>* paragraphs = nullptr;
  std::string text;
  if (newBuilding && usage->newBuilding != nullptr) {
    paragraphs = &usage->newBuilding->paragraphs;
    // The rule for light and framed elements comes first where it holds
    // the element, and the area mass it was decided by wherever the usage
    // knows that rule.
    const NewBuildingRule rule = NewBuildingRuleOf(usage, build);
    const std::string mass = "flächenbezogene Masse " + AreaMassText(rule.areaMass) + " kg/m²";
    if (rule.kind == NewBuildingRule::kLight)
      text = "Leichtes Bauteil (" + mass + " unter 100 kg/m²): für Außenwände, Decken unter nicht ausgebauten "
             "Dachräumen und Dächer mit einer flächenbezogenen Masse unter 100 kg/m² gilt statt des folgenden "
             "Werts der R-Wert 1,75 m²K/W (U-Wert zzgl. Rsi, Rse).";
    else if (rule.kind == NewBuildingRule::kFramed)
      text = "Leichtes Bauteil in Rahmen- oder Skelettbauart (" + mass + " unter 100 kg/m²): statt des folgenden "
             "Werts gilt im Gefachbereich der R-Wert 1,75 m²K/W (hier „" + rule.bay->name + "“ mit R = " +
             ResistanceText(rule.bay->r) + " m²K/W), für das gesamte Bauteil im Mittel der R-Wert 1,0 m²K/W (U-Wert "
             "zzgl. Rsi, Rse).";
    else if (usage->newBuilding->light && rule.layerWithoutDensity > 0)
      text = "Die Regel für leichte Bauteile wird nicht angewandt (" + UnknownAreaMassText(build) +
             "): es gilt der folgende Wert.";
    else if (usage->newBuilding->light && !build.sections.empty())
      text = "Kein leichtes Bauteil (" + mass + ", ab 100 kg/m²): es gilt der folgende Wert.";
  } else if (usage->existing != nullptr) {
    paragraphs = &usage->existing->paragraphs;
  }
  if (paragraphs == nullptr) return {};
  for (const UsageParagraph* p : *paragraphs) {
    // Tested so that a text without a lead sentence does not begin with blank lines.
    if (!text.empty()) text += "\r\n\r\n";
    // A space is put between the pieces, so a piece needs none at its end; adjacent literals
    // without a comma form one piece and do need it.
    std::string joined;
    for (const char* piece : *p) {
      if (!joined.empty()) joined += ' ';
      joined += piece;
    }
    text += joined;
  }
  return text;
}

}  // namespace merulin
