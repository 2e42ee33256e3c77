// The wall model of the wall diagram: the layer records of one component,
// the climates of the condensation and evaporation periods, the surface
// resistances, the results of the last calculation, and the corner
// temperature model with its check of DIN 4108-2. The renderers of the
// control draw from it; this part has no window and no toolkit.
//
// Input fields are written directly by the control and the windowless
// object; a change that needs new results calls Invalidate().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lamello/CCornerCalculation.h"
#include "lamello/CDIN4108.h"
#include "lamello/CLayerRecord.h"
#include "lamello/CornerConditions.h"

namespace zel {
class DString;
}

namespace lamello {

// Told how a corner calculation goes; for a progress display. It must not
// change the wall model (a model changed underneath makes the run drop its
// result, but the run itself stays safe).
class ICornerProgress {
 public:
  virtual ~ICornerProgress() = default;
  // A fresh grid is relaxed (shown as "building model...").
  virtual void Building() = 0;
  // Before every third sweep: the share done, in %.
  virtual void Progress(double percent) = 0;
};

class CDrawing {
 public:
  // Drawing kinds.
  enum { KIND_NONE = -1, KIND_LAYERS = 0, KIND_WINTER = 1, KIND_SUMMER = 2, KIND_GLASER = 3, KIND_CORNER = 4 };
  // Most sweeps of a corner relaxation; a run that reaches them has not
  // converged.
  static constexpr int kMaxSweeps = 3000;
  // The corner is worked out and judged under the conditions of DIN
  // 4108-2 (CornerConditions: Rsi 0.25 m2 K/W, 20 / -5 degC, f_Rsi >= 0.70)
  // whatever the element's inside surface resistance and the drawing's
  // climate, which stay for the Glaser check and the U-value.

  CDrawing();
  ~CDrawing();
  CDrawing(const CDrawing&) = delete;
  CDrawing& operator=(const CDrawing&) = delete;

  // --- input ---
  std::vector<CLayerRecord> layers;  // empty or Size + 2 records
  // The heat flow through air layers in the Glaser check: 0 horizontal,
  // 1 (and -1) upward, 2 downward.
  int direction = 1;
  bool colorSwitch = true;           // colour or grey corner field
  double Ri = 0.04, Ra = 0.14;       // m2 K/W
  CClimate dewClimate{-10, 80, 20, 50, 1440};
  CClimate evaporationClimate{12, 70, 12, 70, 2160};
  // A roof closing rooms off against the outside air: in the evaporation
  // period its outer surface counts as 20 degC (CDIN4108::SetRoofSurface).
  bool roof = false;
  short top = 0, right = 0, left = 0, bottom = 0;  // page offsets for printing
  std::uint32_t background = 0xFFFFFF;              // RGB
  std::string caption;
  int maxSweeps = kMaxSweeps;  // cap of a corner relaxation

  // Size records of fresh layers between the two surface records, as the
  // control's Size put makes them; every earlier layer value is lost.
  void SetSize(int size);
  // Clears the calculated mark (a recalculating input changed).
  void Invalidate() { calculated_ = false; }
  bool IsCalculated() const { return calculated_; }

  // --- calculation ---
  bool calculate();
  bool CalculateWhenNeeded();
  int State();
  // Replaces the verdict code (until the next calculation).
  void SetState(int state) { state_ = state; }
  std::string AnalyseText();
  // The Glaser verdict as every page prints it (CDIN4108::VerdictText), its
  // rule, and its figures: the inside surface below the dew point, the
  // wood layers.
  std::string VerdictText();
  int Rule();
  bool SurfaceCondensation();
  double InsideSurfaceT();
  double DewPointT();
  std::vector<CDIN4108::WoodCheck> WoodChecks();
  double DewInWall();
  double Evaporated();
  bool GetFormatedLayerData(zel::DString& text);
  double GetCondensationHumidity();
  double GetCornerCondensationHumidity();

  double Tmax() const { return Tmax_; }
  double Tmin() const { return Tmin_; }
  double TemperatureRange() const { return Trange_; }
  double Pmax() const { return Pmax_; }
  // Top of the pressure axis for an inside saturation pressure: the next
  // multiple of 200 Pa at or above it.
  static double PressureAxisTop(double ps);

  bool SetDrawingType(int kind);
  int DrawingType() const { return drawingKind_; }

  // --- corner ---
  // Builds and relaxes the corner model (reusing an unchanged grid) and
  // judges the corner; runs straight through, with no event handling, and
  // keeps its model alive while it runs.
  bool CalculateCorner(ICornerProgress* progress = nullptr);
  // Lowest inside surface temperature in the corner, degC, or -999, under
  // the conditions of the check.
  double GetCornerTemperature();
  // The temperature factor f_Rsi of the last corner check, or -999 without
  // one.
  double CornerTemperatureFactor() const { return cornerF_; }
  double CornerTemperatureValue() { return GetCornerTemperature(); }
  std::shared_ptr<CCornerCalculation> CornerModel() const { return corner_; }

  struct CornerVerdict {
    bool valid = false;  // false: no temperature factor (inside = outside)
    int state = 0;
    int textId = 0;
    double f = 0;
    std::string text;
  };
  // The records of the corner model: the wall's layers with the check's
  // inside surface resistance, calculated at the check's temperatures.
  std::vector<CLayerRecord> CornerRecords() const;

  // The check of DIN 4108-2: a temperature factor f = (thetaC - thetaE) /
  // (thetaI - thetaE) of at least 0.70; the text gives the factor as
  // CornerConditions::Shown does.
  static CornerVerdict JudgeCorner(double thetaI, double thetaE, double thetaC);
  static CornerVerdict JudgeFactor(double f);

  // The models of the process share their settled corner fields: one whose
  // records make the grid of a field that settled within its cap of sweeps
  // (CCornerCalculation::BuiltFrom) takes it instead of relaxing the same
  // grid again. Forgetting them makes
  // the next run of every model relax its grid afresh.
  static void ForgetSettledCorners();

 private:
  bool calculated_ = false;
  int drawingKind_ = KIND_NONE;
  double dewInWall_ = 0;
  double evaporated_ = 0;
  int state_ = 0;
  std::string analyseText_;
  std::string verdictText_;
  int rule_ = 0;
  bool surfaceCondensation_ = false;
  double insideSurfaceT_ = 0, dewPointT_ = 0;
  std::vector<CDIN4108::WoodCheck> woodChecks_;
  std::shared_ptr<CCornerCalculation> corner_;
  double cornerF_ = -999;
  double Tmax_ = 20, Tmin_ = -10, Trange_ = 0;
  double Pmax_ = 2400;
};

}  // namespace lamello
