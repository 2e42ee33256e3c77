// EN ISO 6946 calculator: the thermal transmittance U of a plane component
// from its layers.
//
// A caller builds one calculator per calculation: it adds one section
// (CCalc6946Item) per part of the component with the part's share of the
// area, adds each section's layers from the inside face outwards
// (thickness in m, conductivity in W/(m K), material display type) and asks
// for U. One section: the layers lie in series. Several sections: the upper
// limit R'T (parallel paths) and the lower limit R''T (slices across the
// sections) of the total resistance, their mean RT, U = 1/RT and the
// relative error e in percent.
//
// The same source is compiled twice:
//  - the main program's build knows the resistance of an unheated space Ru,
//    the explanatory sentence, the rounded error, the two setters and
//    CCalc6946Item::calcUValue;
//  - the catalogue server's build (HM_CALC6946_CATALOGUE defined) has none
//    of them, calculates without Ru, and its air-layer rule also knows the
//    element codes "AN" and "FN".
// Users name both physics::CCalc6946. The catalogue server's build puts its
// classes into the inline namespace physics::catalogue: the two builds are
// different classes, and a process that holds both (the main program with
// the catalogue server loaded, a test program linking both) must not see
// two definitions under one linker name.
#pragma once

#include <string>
#include <vector>

namespace physics {
#if defined(HM_CALC6946_CATALOGUE)
inline namespace catalogue {
#endif

class CCalc6946;
class CCalc6946Item;

// One layer of a section (or the slice of it the calculator looks at).
class CCalc6946Layer {
 public:
  CCalc6946Layer(CCalc6946Item* owner, double d, double lambda, int displayType);
  virtual ~CCalc6946Layer();
  CCalc6946Layer(const CCalc6946Layer&) = delete;
  CCalc6946Layer& operator=(const CCalc6946Layer&) = delete;

  double m_d;           // thickness, m
  double m_lambda;      // thermal conductivity, W/(m K)
  int m_displayType;    // material display type; 6 is an unventilated air layer
  CCalc6946Item* m_owner;
};

// One section of the component: its layers in depth order and its share of
// the area.
class CCalc6946Item {
 public:
  CCalc6946Item(CCalc6946* owner, double share);
  virtual ~CCalc6946Item();
  CCalc6946Item(const CCalc6946Item&) = delete;
  CCalc6946Item& operator=(const CCalc6946Item&) = delete;

  // Appends the layer (inside flat) or puts it in front of the others; the
  // section owns it.
  CCalc6946Layer* addLayer(double d, double lambda, int displayType);
  // The layer at index; beyond the last one: logged, nullptr.
  CCalc6946Layer* getLayerAt(int index) const;
  int getCount() const;
  double getShare() const { return m_share; }

#if !defined(HM_CALC6946_CATALOGUE)
  // The sum of the layer resistances of this section (a resistance, despite
  // the name); 0 when the owning calculator's input is not valid.
  double calcUValue();
#endif

  // Depth helpers; depth is measured from the face of layer 0.
  double getThickness() const;
  // First running sum of thicknesses above x (not equal to it); -1: none.
  double getNextBoundary(double x) const;
  // First layer whose running sum reaches x; else the last layer.
  CCalc6946Layer* getLayerAtDepth(double x) const;

 private:
  std::vector<CCalc6946Layer*> m_layers;
  double m_share;
  CCalc6946* m_owner;
};

class CCalc6946 {
 public:
  // The direction of the heat flow through the element, which its usage
  // tells (merulin::Usage; the catalogue server's structures their group's
  // kind): it chooses the convective coefficient of an unventilated air
  // layer.
  enum class HeatFlow { Horizontal, Upward, Downward };

  CCalc6946(HeatFlow heatFlow, double rsi, double rse, int insideFlat);
  virtual ~CCalc6946();
  CCalc6946(const CCalc6946&) = delete;
  CCalc6946& operator=(const CCalc6946&) = delete;

  // Creates a section with the share and appends it; the calculator owns it.
  CCalc6946Item* addItem(double share);
  int getCount() const;
  // False without sections, with a section without layers or with a layer
  // of thickness 0.
  bool isValid() const;

#if defined(HM_CALC6946_CATALOGUE)
  double calcUValue();
#else
  // Stores ru, computes every result and returns U (0: no value).
  double calcUValue(double ru);
  // The explanatory sentence of the result (recalculates); "" when U is 0.
  void getDescription(std::string& text);
  // e of the last calculation rounded to a whole number.
  long getRoundedError() const;
  // Store and recalculate with the stored Ru.
  void setSurfaceResistances(double rsi, double rse);
  void setInsideFlat(int insideFlat);
  double getRu() const { return m_ru; }
#endif

  // The resistance of one layer or slice of thickness d; reads only the
  // heat flow.
  double calcLayerResistance(double d, double lambda, int displayType) const;

  double getNextBorder(double previous) const;

  // |a - b| <= min(|a|, |b|) * 2.220446e-14; against 0 an exact test.
  static bool isEqual(double a, double b);

  int getInsideFlat() const { return m_insideFlat; }
  HeatFlow getHeatFlow() const { return m_heatFlow; }
  double getRsi() const { return m_rsi; }
  double getRse() const { return m_rse; }
  // Results of the last calculation.
  double getR() const { return m_r; }
  double getRUpper() const { return m_rUpper; }
  double getRLower() const { return m_rLower; }
  double getError() const { return m_e; }
  double getU() const { return m_u; }

 private:
  // Rse + Rsi (+ Ru in the main program's build).
  double surroundingResistance() const;
  double calculate();

  std::vector<CCalc6946Item*> m_items;
  HeatFlow m_heatFlow;
  double m_rsi;
  double m_rse;
#if !defined(HM_CALC6946_CATALOGUE)
  double m_ru = 0.0;
#endif
  int m_insideFlat;
  double m_r = 0.0;       // Rn (one section) or RT
  double m_rUpper = 0.0;  // R'T
  double m_rLower = 0.0;  // R''T
  double m_e = 0.0;       // relative error, %
  double m_u = 0.0;
};

#if defined(HM_CALC6946_CATALOGUE)
}  // namespace catalogue
#endif
}  // namespace physics
