// The values of the layer page's rows that do not depend on the list
// control: the thickness unit (title, decimals, conversions between the
// shown thickness, the model's metres and the catalogue's centimetres),
// the rounded vapour resistance factors and density, the Sd shown for a
// layer, the group options of the material column and the tab caption
// (whether a U-value can be computed is UValueCheck.h).
#pragma once

#include <string>
#include <vector>

namespace merulin {

class ThicknessUnit {
 public:
  // The profile value "WallstructureUnitsDlg"/"UnitThickness": 1 (m), 10
  // (dm), 100 (cm) or 1000 (mm); another positive value is used as it is
  // (no unit word, no decimals); 0 or below gives 1000 (with a level-4
  // line), as no thickness could be converted with it.
  explicit ThicknessUnit(long profileValue = 1000);

  long Value() const { return unit_; }
  // "m", "dm", "cm", "mm"; "" for another unit.
  std::string Word() const;
  // "Dicke [<word>]"; "" without a unit word.
  std::string ColumnTitle() const;
  // 4, 3, 2, 2; -1 (none set) for another unit.
  int Decimals() const;

  double FromMetres(double metres) const { return metres * unit_; }
  double FromCentimetres(double centimetres) const { return centimetres * unit_ * 0.01; }
  double ToMetres(double shown) const { return shown / unit_; }
  double ToCentimetres(double shown) const { return shown / unit_ * 100.0; }
  // "<name> (<total> <word>)" with 4, 3, 2, 2 decimals; "" for another unit.
  std::string Caption(const std::string& name, double total) const;

 private:
  long unit_;
};

// µ1, µ2 and the density as the list shows them: through single precision,
// rounded half away from zero.
long RoundedWhole(double value);

// The Sd a model layer shows: the material's Sd, or when it is 0, µ1 ×
// thickness (metres), both unrounded.
double ShownSd(double sd, double mue, double thicknessMetres);

// The group options: each type once (exact comparison, first occurrence),
// none that is hidden (exact), sorted ignoring case.
std::vector<std::string> GroupOptions(const std::vector<std::string>& types,
                                      const std::vector<std::string>& hidden);

// The messages that refuse a typed thickness or λ not above 0.
std::string RefusedThicknessText();
std::string RefusedLambdaText();
// The rule these messages and the material master data state for λ.
std::string LambdaRuleText();

// The one check of a material's values, wherever they are typed (the
// material master data, a new material, the layer rows of an element or a
// catalogue structure): λ above 0; µ1 at least 1 (a smaller µ makes the
// layer's sd 0 in the condensation check); µ2 0 (taken as µ1) or at least
// 1; ρ above 0 (the area mass of an element, which its requirements may
// need, is ρ · d). A value that is not a number is refused too.
enum class MaterialValue { Lambda, Mue1, Mue2, Density };
// The rule a refused value breaks, "" when the value is taken.
std::string MaterialValueRule(MaterialValue which, double value);
// The first broken rule of a whole material, "" when all are kept.
std::string MaterialValuesRule(double lambda, double mue1, double mue2, double density);
// The message that refuses a typed value: the rule, and that the value
// before stays.
std::string RefusedValueText(const std::string& rule);
// A typed sd is the layer's µ: µ1 = µ2 = sd / d (a whole number, as the
// µ columns hold it), and the row's sd is then µ · d, the sd the Glaser
// check takes. The rule a typed sd breaks for a layer of d metres, "" when
// it is taken: the layer needs a thickness, and µ must lie between 1 and
// the µ columns' largest value.
std::string TypedSdRule(double sd, double thicknessMetres);
// The µ a typed sd gives (TypedSdRule kept).
long MueOfTypedSd(double sd, double thicknessMetres);
inline constexpr long kLargestMue = 1000000;
// The symbol a message names a value by: "λ", "µ1", "µ2", "ρ".
std::string MaterialValueSymbol(MaterialValue which);
// The value as a message states it: "µ1 = 0,5" (a decimal comma).
std::string MaterialValueStated(MaterialValue which, double value);
// The first value of a whole material (in the order λ, µ1, µ2, ρ) that the
// one check refuses: true, with which and value set; false when all are
// kept.
bool FirstRefusedValue(double lambda, double mue1, double mue2, double density, MaterialValue& which,
                       double& value);

// The one check over every layer a component stores (an element's layer
// pages, a catalogue structure's), not only over typed cells: a row never
// typed into (one "+" added, one given a free material name) holds µ and
// ρ 0, and a row read from an older file may hold them too. The first
// refused layer, in the order of the sections and their rows, is kept.
class LayerValuesCheck {
 public:
  // sections: how many the component has; the main section is named by
  // the name the user gave it only beside others (as UValueCheck does).
  explicit LayerValuesCheck(int sections = 1) : sections_(sections) {}
  // One layer of section (0 the main section), row counted from 0.
  void AddLayer(int section, const std::string& sectionName, int row, const std::string& material, double lambda,
                double mue1, double mue2, double density);
  bool Refuses() const { return !text_.empty(); }
  // "Das Bauteil wird nicht gespeichert: Schicht 2 (Mineralwolle) im
  // Bereich „Ständer“ hat µ1 = 0. <rule> Geben Sie den Wert in der Schicht
  // ein, oder löschen Sie die Schicht."; "" when no layer is refused.
  const std::string& RefusedStoreText() const { return text_; }

 private:
  int sections_;
  std::string text_;
};

}  // namespace merulin
