// The vapour-diffusion check of a layered component by the Glaser method of
// DIN 4108-3: steady temperature profile of the condensation period,
// saturation and partial pressures at every layer face, condensation planes
// and condensate mass, the water that can evaporate in the evaporation
// period, and a verdict code with its text.
//
// One object serves one run: SetLayers, SetRa, SetRi, SetClima
// (condensation), CalculateDewPeriod, SetClima (evaporation),
// CalculateEvaporationPeriod, read the results, CopyLayers.
#pragma once

#include <string>
#include <vector>

#include "lamello/CLayerRecord.h"
#include "lamello/CPsychrometrics.h"

namespace lamello {

class CDIN4108 {
 public:
  // Verdict codes.
  enum { STATE_UNDECIDED = 0, STATE_NO_CONDENSATION = 1, STATE_ACCEPTABLE = 2, STATE_NOT_ACCEPTABLE = 3 };

  // The verdict's rule, which gives the state and the verdict text
  // (RuleText) together: every page prints the text of the rule whose
  // state it colours.
  enum {
    RULE_UNDEFINED = 0,          // no verdict (a figure that is not a number)
    RULE_NO_CONDENSATE = 1,      // nothing condenses
    RULE_ACCEPTABLE = 2,         // below 0.5 kg/m2, evaporates
    RULE_ABOVE_LIMIT = 3,        // above 1.0 kg/m2
    RULE_ABSORBING_LAYERS = 4,   // 0.5 to 1.0 kg/m2, evaporates
    RULE_NOT_EVAPORATING = 5,    // does not evaporate
    RULE_SURFACE = 7,            // the inside surface lies below the dew point
    RULE_WOOD = 8                // a wood or wood-based layer gets wetter than allowed
  };

  // The surface resistances of the condensation period of DIN 4108-3:2001
  // (m2K/W): the moisture check takes these, the U-value the element's.
  static constexpr double kDewRsi = 0.25;
  static constexpr double kDewRse = 0.04;
  // The method and its edition, as every page names it with its climate.
  static constexpr const char* kMethod = "DIN 4108-3:2001";

  // The verdict of the evaporation period for a condensate a and an
  // evaporable amount E (kg/m2): "no condensate" exactly where a is not
  // above 0.
  struct Verdict {
    int textId = 0;
    int state = STATE_UNDECIDED;
    bool noCondensation = false;
    bool result = false;
    const char* log = "";
    int rule = RULE_UNDEFINED;
  };
  static Verdict Judge(double condensate, double evaporated);
  // The verdict text of a rule ("" for RULE_UNDEFINED and unknown rules).
  static const char* RuleText(int rule);

  // A condensation plane on a wood or wood-based layer: the mass-related
  // moisture increase of that layer, condensate / (rho d), against its
  // limit (5 % wood, 3 % wood-based).
  struct WoodCheck {
    int record = 0;           // the wood layer's record
    double condensate = 0;    // kg/m2 of the plane on its face
    double mass = 0;          // rho d, kg/m2
    double percent = 0;       // condensate / mass, %
    double limit = 0;         // %
    bool Exceeded() const { return percent > limit; }
  };

  // Diffusion factor N (m h Pa/kg) at the mean temperature T (K) of a layer.
  static double DiffusionFactor(double meanKelvin);

  CDIN4108();
  void Reset();

  bool SetLayers(const std::vector<CLayerRecord>& layers, int direction);
  bool SetRa(double value);
  bool SetRi(double value);
  bool SetClima(double outsideT, double outsideHumidity, double insideT, double insideHumidity, int hours);

  // The condensation period. Of a pair of diffusion factors the one less
  // favourable for condensation counts: the lower up to the first
  // condensation plane (the layer whose outside face is the plane
  // included), the upper beyond it. Every face is tried as the first
  // plane with the factors chosen for it; a choice holds where that face
  // then is the first plane, and of those the one with the most condensate
  // counts; where none holds nothing condenses. Each record hands out the
  // factor it took (mue) and its Sd.
  bool CalculateDewPeriod();
  bool CalculateEvaporationPeriod();

  // The outer surface temperature of a roof that closes rooms off against
  // the outside air, in the evaporation period (DIN 4108-3:2001-07).
  static constexpr double kRoofSurfaceT = 20;
  // Whether the component is such a roof: its evaporation period then
  // takes the planes at the temperatures between the inside air and an
  // outer surface of kRoofSurfaceT. Kept until Reset (SetLayers).
  void SetRoofSurface(bool roof) { roofSurface_ = roof; }
  bool RoofSurface() const { return roofSurface_; }

  // Inner steps, usable one by one.
  bool CalculateTemperatures();
  void CalculateHeatTransmitResistant();
  bool CalculateSaturationPressures();
  bool CalculateDiffusionResistant();
  bool CalculatePartialPressuresDuringDewPeriod();

  double SumOfCondensate() const;
  double Evaporated() const { return evaporated_; }
  int State() const { return state_; }
  int Rule() const { return rule_; }
  // The inside surface below the dew point of the inside air: no Glaser
  // amount is given (every plane 0), the verdict is RULE_SURFACE.
  bool SurfaceCondensation() const { return surfaceCondensation_; }
  // The inside surface temperature of the condensation period and the dew
  // point temperature of its inside air, degC.
  double InsideSurfaceT() const { return layers_.empty() ? 0 : layers_.front().T2; }
  double DewPointT() const { return dewPointT_; }
  const std::vector<WoodCheck>& WoodChecks() const { return woodChecks_; }
  // The sentences that give the verdict's own figures: the surface and dew
  // point temperatures, each wood layer's moisture increase; "" without.
  std::string Remarks() const;
  // The verdict as every page prints it: the rule's text, and the
  // remarks.
  std::string VerdictText() const;
  int TextId1() const { return textId1_; }
  int TextId2() const { return textId2_; }
  bool NoCondensation() const { return noCondensation_; }
  double Ra() const { return Ra_; }
  double Ri() const { return Ri_; }
  double Zin() const { return Zin_; }
  double Zout() const { return Zout_; }
  // The climate values stored so far.
  CClimate Clima() const { return {outsideT_, outsideHumidity_, insideT_, insideHumidity_, hours_}; }
  // Text 1, with "\r\n" and text 2 when there is one; "???" without text 1.
  std::string AnalyseText() const;
  const std::vector<CLayerRecord>& Layers() const { return layers_; }
  void CopyLayers(std::vector<CLayerRecord>& out) const { out = layers_; }

 private:
  // Vapour partial pressure of air at t (degC) and relative humidity in %.
  double PartialPressure(double t, double humidityPercent);
  double SaturationPressure(double t);
  // The record whose outside face is the first condensation plane; -1
  // without condensate.
  int FirstPlane() const;
  // The temperature of a record's outside face in the evaporation period
  // of a roof: linear over the resistances from the inside air to the
  // outer surface at kRoofSurfaceT.
  double EvaporationTemperatureAt(int face) const;

  int textId1_ = 0;
  int textId2_ = 0;
  int state_ = STATE_UNDECIDED;
  int direction_ = 0;
  double Ra_ = 0;
  double Ri_ = 0;
  bool saturationCalculated_ = false;
  bool temperaturesCalculated_ = false;
  bool climaDefined_ = false;
  bool noCondensation_ = false;
  std::vector<CLayerRecord> layers_;
  CPsychrometrics air_;
  double outsideT_ = 0, outsideHumidity_ = 0, insideT_ = 0, insideHumidity_ = 0;
  int hours_ = 0;
  double evaporated_ = 0;
  double gIn_ = 0, gOut_ = 0;
  double Zin_ = 0, Zout_ = 0;
  // The temperature at which the saturation pressure is ps, degC.
  double DewPoint(double ps);
  // The wood layers on either side of every plane (woodChecks_).
  void CheckWood();

  int rule_ = RULE_UNDEFINED;
  bool surfaceCondensation_ = false;
  double dewPointT_ = 0;
  std::vector<WoodCheck> woodChecks_;
  int firstPlane_ = -1;  // the candidate first plane the factors are chosen for
  int lastPlane_ = -1;   // the outermost plane of the last pass
  bool roofSurface_ = false;
};

}  // namespace lamello
