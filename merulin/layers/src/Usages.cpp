#include "layers/Usages.h"

#include <cctype>

namespace merulin {
namespace {

using Flow = physics::CCalc6946::HeatFlow;

// Austria: OIB-Richtlinie 6.
const UsageParagraph O1{"Es gilt der Wert 0,35 W/m²K für WÄNDE gegen Außenluft."};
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
const UsageLimit kEGroundWall{"0,4 - 0,5 W/m²K", {&E3, &E4}, 0.5, 0.4};
const UsageLimit kEGroundFloor{"0,5 W/m²K", {&E5}, 0.5, 0};
const UsageLimit kEAttic{"0,3", {&E6}, 0.3, 0};
const UsageLimit kECellar{"0,4 - 0,5 W/m²K", {&E7, &E5}, 0.5, 0.4};
const UsageLimit kERoof{"0,25 - 0,3 W/m²K", {&E8, &E9}, 0.3, 0.25};
// Walls against unheated rooms, a staircase's too.
const UsageLimit kEUnheatedWall{"0,5 W/m²K", {&E10}, 0.5, 0};

// Germany, "Neubau": a wall against unheated rooms is held to the walls'
// R 1,2, the staircase rows only a wall against a staircase.
const UsageResistance kNWall{1.2, 0, {&D1, &D2, &D3}};
const UsageResistance kNStaircase{0.25, 0.07, {&D4, &D5}};
const UsageResistance kNCeiling{0.9, 0, {&D6, &D7, &D8, &D9, &D10}};
const UsageResistance kNDownOutside{1.75, 0, {&D11, &D10}};
const UsageResistance kNRoof{1.2, 0, {&D12, &D13}};

// The rows of data/system/config/<D|A>/WallStructures.cfg (WALLUSAGE), in
// their order.
const std::vector<Usage> kGermany{
    {"Außenwand", "Außenwand gegen Außenluft", "wall", "AW", 0.24, Flow::Horizontal, false, &kEOuterWall, &kNWall,
     "FX_1_0"},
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
     &kEAttic, &kNCeiling, "FX_0_8"},
    {"Kellerdecke", "Decke gegen unbeheizten Keller", "ceiling", "DK", 0.30, Flow::Downward, false, &kECellar,
     &kNCeiling, "FX_0_6"},
    {"Bodenplatte", "Fußboden gegen Erdreich", "ceiling", "FB", 0.30, Flow::Downward, false, &kEGroundFloor,
     &kNCeiling, "FX_0_6"},
    {"Decke gegen Außenluft", "Decke nach unten gegen Außenluft", "ceiling", "FA", 0.24, Flow::Downward, false,
     &kEOuterWall, &kNDownOutside, "FX_0_6"},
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

const std::vector<Usage> kNone;

bool StartsWithCode(const std::string& shortName, const char* code) {
  for (int i = 0; i < 2; ++i)
    if (i >= static_cast<int>(shortName.size()) ||
        std::toupper(static_cast<unsigned char>(shortName[static_cast<std::size_t>(i)])) != code[i])
      return false;
  return true;
}

int Above(double u, double upper, double lower) {
  if (u > upper) return kUsageExceeded;
  if (lower > 0 && u > lower) return kUsageBand;
  return kUsageMet;
}

}  // namespace

const std::vector<Usage>& Usages(const std::string& country) {
  if (country == "GERMANY") return kGermany;
  if (country == "AUSTRIA") return kAustria;
  return kNone;
}

const Usage* UsageOf(const std::string& country, const std::string& storedUsage, const std::string& shortName) {
  const std::vector<Usage>& usages = Usages(country);
  if (!storedUsage.empty()) {
    for (const Usage& u : usages)
      if (storedUsage == u.name || storedUsage == u.text) return &u;
    // A catalogue made under the other country: an element heated on both
    // sides there is heated on both sides here too (a wall between
    // dwellings stays inside the envelope whatever the country's rules),
    // so it takes this country's usage of that kind between heated rooms
    // rather than what its short name's letters stand for here.
    for (const char* other : {"GERMANY", "AUSTRIA"}) {
      if (country == other) continue;
      for (const Usage& foreign : Usages(other)) {
        if (!foreign.bothSidesHeated || (storedUsage != foreign.name && storedUsage != foreign.text)) continue;
        for (const Usage& u : usages)
          if (u.bothSidesHeated && std::string(u.kind) == foreign.kind) return &u;
      }
    }
  }
  for (const Usage& u : usages)
    if (StartsWithCode(shortName, u.code)) return &u;
  return nullptr;
}

bool HasRequirement(const Usage* usage, bool newBuilding) {
  if (usage == nullptr) return false;
  if (newBuilding && usage->newBuilding != nullptr) return true;
  return usage->existing != nullptr;
}

double UFromResistance(double r, double rsi, double rse) {
  const double sum = rsi + rse + r;
  return sum == 0 ? 0 : 1.0 / sum;
}

int JudgeByUsage(const Usage* usage, bool newBuilding, double u, double rsi, double rse) {
  if (usage == nullptr) return kUsageNoRequirement;
  if (newBuilding && usage->newBuilding != nullptr) {
    const UsageResistance& n = *usage->newBuilding;
    if (u <= UFromResistance(n.r, rsi, rse)) return kUsageMet;
    if (n.r2 > 0 && u <= UFromResistance(n.r2, rsi, rse)) return kUsageBand;
    return kUsageExceeded;
  }
  if (usage->existing == nullptr) return kUsageNoRequirement;
  return Above(u, usage->existing->upper, usage->existing->lower);
}

std::string RequirementParagraphs(const Usage* usage, bool newBuilding) {
  if (usage == nullptr) return {};
  const std::vector<const UsageParagraph*>* paragraphs = nullptr;
  if (newBuilding && usage->newBuilding != nullptr)
    paragraphs = &usage->newBuilding->paragraphs;
  else if (usage->existing != nullptr)
    paragraphs = &usage->existing->paragraphs;
  if (paragraphs == nullptr) return {};
  std::string text;
  for (const UsageParagraph* p : *paragraphs) {
    if (!text.empty()) text += "\r\n\r\n";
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
