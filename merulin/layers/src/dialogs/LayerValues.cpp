/*
 * Turns layer values into the texts, numbers and refusals that the layer dialogs show.
 * MaterialValueRule holds the limits of the single material values; FirstRefusedValue runs it over
 * all four in a fixed order, and MaterialValuesRule and LayerValuesCheck build on that.
 * MaterialValueRule, MaterialValuesRule and TypedSdRule answer with an empty string when the input
 * is accepted. Thickness units and the relation µ = sd / d, with d in metres, are handled here as
 * well.
 */
#include "layers/LayerValues.h"

#include <utility>

#include <QString>

#include <algorithm>

#include "corelet/CMathUtility.h"
#include "layers/DialogSupport.h"
#include "layers/UValueCheck.h"

namespace merulin {

namespace {
struct UnitRow {
  // How many of the unit make one metre, 100 for cm; Row uses it as the key.
  long unit;
  const char* word;
  int decimals;
};
constexpr UnitRow kUnits[] = {{1, "m", 4}, {10, "dm", 3}, {100, "cm", 2}, {1000, "mm", 2}};

// Gives nullptr for a unit outside the table, so each caller needs an answer of its own for that
// case.
const UnitRow* Row(long unit) {
  for (const UnitRow& r : kUnits)
    if (r.unit == unit) return &r;
  return nullptr;
}
}  // namespace

// Only zero and negative units are replaced by 1000. A positive unit that the table lacks, such as
// 500, is kept; Word, ColumnTitle and Caption are then empty and Decimals is -1.
ThicknessUnit::ThicknessUnit(long profileValue) : unit_(profileValue) {
  if (unit_ <= 0) {
    Log(4, "CWallstructureLayerDlg::OnInitDialog - thickness unit " + std::to_string(profileValue) +
               " unusable, 1000 (mm) taken");
    unit_ = 1000;
  }
}

std::string ThicknessUnit::Word() const {
  const UnitRow* r = Row(unit_);
  return r != nullptr ? r->word : "";
}

std::string ThicknessUnit::ColumnTitle() const {
  const UnitRow* r = Row(unit_);
  return r != nullptr ? std::string("Dicke [") + r->word + "]" : "";
}

int ThicknessUnit::Decimals() const {
  const UnitRow* r = Row(unit_);
  return r != nullptr ? r->decimals : -1;
}

// The total must already be in the unit, as nothing is converted here: "Wand" with 24 and unit 100
// gives "Wand (24.00 cm)".
std::string ThicknessUnit::Caption(const std::string& name, double total) const {
  const UnitRow* r = Row(unit_);
  if (r == nullptr) return "";
  // The number in the C locale with the unit's decimals.
  const QString number = QString::number(total, 'f', r->decimals);
  return name + " (" + number.toStdString() + " " + r->word + ")";
}

long RoundedWhole(double value) {
  return static_cast<long>(zel::CMathUtility::RoundValue(static_cast<float>(value)));
}

// An sd of exactly 0 counts as not given and is worked out instead: µ 50 at 0.2 m shows 10 m.
double ShownSd(double sd, double mue, double thicknessMetres) { return sd == 0 ? mue * thicknessMetres : sd; }

// Hidden types and duplicates are matched exactly, but sorting ignores case. "Holz" and "holz"
// therefore both stay, and the stable sort leaves them in the order in which they came.
std::vector<std::string> GroupOptions(const std::vector<std::string>& types, const std::vector<std::string>& hidden) {
  std::vector<std::string> out;
  for (const std::string& t : types) {
    if (std::find(hidden.begin(), hidden.end(), t) != hidden.end()) continue;
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  });
  return out;
}

std::string RefusedThicknessText() {
  return "Die Dicke einer Schicht muss größer als 0 sein. Die Eingabe wird nicht übernommen, der bisherige Wert "
         "bleibt.";
}

std::string LambdaRuleText() { return "Die Wärmeleitfähigkeit λ muss größer als 0 sein."; }

std::string RefusedLambdaText() { return RefusedValueText(LambdaRuleText()); }

// The comparisons are written so that NaN fails each of them and is refused. A value of 0 passes
// for Mue2 alone, where it means that µ1 applies; 0.5 is refused for both µ values.
std::string MaterialValueRule(MaterialValue which, double value) {
  switch (which) {
    case MaterialValue::Lambda: return value > 0 ? std::string() : LambdaRuleText();
    case MaterialValue::Mue1:
      return value >= 1 ? std::string()
                        : "Die Wasserdampf-Diffusionswiderstandszahl µ1 muss mindestens 1 sein (1 hat ruhende "
                          "Luft); mit einem kleineren Wert hätte die Schicht im Tauwassernachweis keinen "
                          "Diffusionswiderstand.";
    case MaterialValue::Mue2:
      return value == 0 || value >= 1 ? std::string()
                                       : "Die Wasserdampf-Diffusionswiderstandszahl µ2 muss 0 (dann gilt µ1) "
                                         "oder mindestens 1 sein.";
    case MaterialValue::Density:
      return value > 0 ? std::string()
                       : "Die Rohdichte ρ muss größer als 0 sein: ohne sie lässt sich die flächenbezogene Masse "
                         "des Bauteils nicht bestimmen.";
  }
  return {};
}

// The array order decides which defect is reported when several values are refused. The output
// parameters are written only when the result is true.
bool FirstRefusedValue(double lambda, double mue1, double mue2, double density, MaterialValue& which,
                       double& value) {
  const std::pair<MaterialValue, double> values[] = {{MaterialValue::Lambda, lambda},
                                                      {MaterialValue::Mue1, mue1},
                                                      {MaterialValue::Mue2, mue2},
                                                      {MaterialValue::Density, density}};
  for (const auto& [w, v] : values)
    if (!MaterialValueRule(w, v).empty()) {
      which = w;
      value = v;
      return true;
    }
  return false;
}

std::string MaterialValuesRule(double lambda, double mue1, double mue2, double density) {
  MaterialValue which = MaterialValue::Lambda;
  double value = 0;
  return FirstRefusedValue(lambda, mue1, mue2, density, which, value) ? MaterialValueRule(which, value)
                                                                      : std::string();
}

std::string MaterialValueSymbol(MaterialValue which) {
  switch (which) {
    case MaterialValue::Lambda: return "λ";
    case MaterialValue::Mue1: return "µ1";
    case MaterialValue::Mue2: return "µ2";
    case MaterialValue::Density: return "ρ";
  }
  return {};
}

std::string MaterialValueStated(MaterialValue which, double value) {
  // As the user reads and types it: a decimal comma, no trailing zeros.
  QString number = QString::number(value == 0 ? 0.0 : value, 'g', 10);
  number.replace('.', ',');
  return MaterialValueSymbol(which) + " = " + number.toStdString();
}

void LayerValuesCheck::AddLayer(int section, const std::string& sectionName, int row, const std::string& material,
                                double lambda, double mue1, double mue2, double density) {
  // The first refused layer fixes the text, so later calls change nothing and the order of the
  // calls decides which layer is named.
  if (!text_.empty()) return;
  MaterialValue which = MaterialValue::Lambda;
  double value = 0;
  if (!FirstRefusedValue(lambda, mue1, mue2, density, which, value)) return;
  text_ = "Das Bauteil wird nicht gespeichert: " + LayerCalled(row, material) +
          SectionBeside(section, sectionName, sections_ > 1) + " hat " + MaterialValueStated(which, value) + ". " +
          MaterialValueRule(which, value) + " Geben Sie den Wert in der Schicht ein, oder löschen Sie die Schicht.";
}

// The thickness must not be 0; TypedSdRule tests that before it calls this. An sd of 10 m at 0.2 m
// gives µ 50.
long MueOfTypedSd(double sd, double thicknessMetres) { return RoundedWhole(sd / thicknessMetres); }

std::string TypedSdRule(double sd, double thicknessMetres) {
  // Negated so that a NaN thickness is refused too, which a plain "<= 0" would let through.
  if (!(thicknessMetres > 0))
    return "Ein sd-Wert setzt die Diffusionswiderstandszahl µ = sd / d der Schicht; dazu braucht die Schicht eine "
           "Dicke.";
  // The limits are applied to the rounded µ, while the message names the unrounded bounds for sd.
  // At 0.2 m the lower one is 0,2 m, the sd that gives µ 1.
  if (!(sd > 0) || MueOfTypedSd(sd, thicknessMetres) < 1 || MueOfTypedSd(sd, thicknessMetres) > kLargestMue) {
    const auto metres = [](double v) {
      QString number = QString::number(v, 'g', 10);
      number.replace('.', ',');
      return number.toStdString() + " m";
    };
    return "Ein sd-Wert setzt die Diffusionswiderstandszahl µ1 = µ2 = sd / d der Schicht; bei einer Dicke von " +
           metres(thicknessMetres) + " muss er zwischen " + metres(thicknessMetres) + " (µ 1) und " +
           metres(thicknessMetres * kLargestMue) + " (µ 1000000) liegen.";
  }
  return {};
}

std::string RefusedValueText(const std::string& rule) {
  return rule + " Die Eingabe wird nicht übernommen, der bisherige Wert bleibt.";
}

}  // namespace merulin
