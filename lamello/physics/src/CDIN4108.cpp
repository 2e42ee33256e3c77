#include "lamello/CDIN4108.h"

#include <algorithm>
#include <cmath>

#include "corelet/CMonitor.h"
#include "lamello/LamelloStrings.h"

namespace lamello {

namespace {

constexpr double kStandardPressure = 101325;  // Pa

void log(int level, const char* text) { zel::CMonitor::getMonitor()->send(level, text); }

}  // namespace

CDIN4108::CDIN4108() { Reset(); }

void CDIN4108::Reset() {
  textId1_ = textId2_ = 0;
  state_ = STATE_UNDECIDED;
  direction_ = 0;
  Ra_ = Ri_ = 0;
  saturationCalculated_ = temperaturesCalculated_ = climaDefined_ = noCondensation_ = false;
  layers_.clear();
  outsideT_ = outsideHumidity_ = insideT_ = insideHumidity_ = 0;
  hours_ = 0;
  evaporated_ = gIn_ = gOut_ = Zin_ = Zout_ = 0;
  firstPlane_ = lastPlane_ = -1;
  roofSurface_ = false;
  rule_ = RULE_UNDEFINED;
  surfaceCondensation_ = false;
  dewPointT_ = 0;
  woodChecks_.clear();
}

bool CDIN4108::SetLayers(const std::vector<CLayerRecord>& layers, int direction) {
  Reset();
  layers_ = layers;
  direction_ = direction;
  return true;
}

bool CDIN4108::SetRa(double value) {
  if (!(value >= 0 && value < 10)) {
    log(zel::LEVEL_WARNING, "CDIN4108::SetRa - Ra is out of valid range");
    return false;
  }
  Ra_ = value;
  return true;
}

bool CDIN4108::SetRi(double value) {
  if (!(value >= 0 && value < 10)) {
    log(zel::LEVEL_WARNING, "CDIN4108::SetRi - Ri is out of valid range");
    return false;
  }
  Ri_ = value;
  return true;
}

bool CDIN4108::SetClima(double outsideT, double outsideHumidity, double insideT, double insideHumidity,
                        int hours) {
  if (!(outsideT >= -50 && outsideT <= 60)) {
    log(zel::LEVEL_ERROR, "CDIN4108::SetClima - ambient temperature out of range");
    return false;
  }
  outsideT_ = outsideT;
  if (!(outsideHumidity >= 10 && outsideHumidity <= 100)) {
    log(zel::LEVEL_ERROR, "CDIN4108::SetClima - ambient humidity out of range");
    return false;
  }
  outsideHumidity_ = outsideHumidity;
  if (!(insideT >= 0 && insideT <= 60)) {
    log(zel::LEVEL_ERROR, "CDIN4108::SetClima - inside temperature out of range");
    return false;
  }
  insideT_ = insideT;
  if (!(insideHumidity >= 10 && insideHumidity <= 100)) {
    log(zel::LEVEL_ERROR, "CDIN4108::SetClima - inside humidity out of range");
    return false;
  }
  insideHumidity_ = insideHumidity;
  if (!(hours >= 0 && hours <= 8760)) {
    log(zel::LEVEL_ERROR, "CDIN4108::SetClima - duration out of range");
    return false;
  }
  hours_ = hours;
  if (insideT - outsideT < -0.0001)
    log(zel::LEVEL_INFO, "CDIN4108::SetKlima - inside temperature less than ambient temperature");
  climaDefined_ = true;
  temperaturesCalculated_ = false;
  saturationCalculated_ = false;
  log(zel::LEVEL_INFO, "CDIN4108::SetKlima - succeeded");
  return true;
}

void CDIN4108::CalculateHeatTransmitResistant() {
  for (CLayerRecord& r : layers_) {
    if (r.kind == KIND_INSIDE_SURFACE) {
      r.R = Ri_;
      r.lambda = Ri_ > 0 ? r.d * 0.001 / Ri_ : 400;
    } else if (r.kind == KIND_OUTSIDE_SURFACE) {
      r.R = Ra_;
      r.lambda = Ra_ > 0 ? r.d * 0.001 / Ra_ : 400;
    } else if (r.lambda == 0) {
      r.R = 0;
      log(zel::LEVEL_INFO, "CDIN4108::CalculateLs - zero lamda value found");
    } else if (r.kind == KIND_AIR_LAYER) {
      if (r.lambda < 0.015 || r.lambda > 0.035)
        log(zel::LEVEL_WARNING,
            "CDIN4108::CalculateHeatTransmitResistant - given lamda value does not correspond to "
            "air/gas layer");
      // Convective coefficient (1.25 horizontal heat flow, 0.12 d^-0.44
      // downwards, 1.95 upwards) and radiative coefficient of an
      // unventilated air layer.
      const double h0 = direction_ == 0   ? 1.25
                        : direction_ == 2 ? 0.12 * std::pow(r.d * 0.001, -0.44)
                                          : 1.95;
      r.R = 1 / (std::max(h0, r.lambda / (r.d * 0.001)) + 4.172727272727272);
    } else {
      r.R = r.d * 0.001 / r.lambda;
    }
  }
}

bool CDIN4108::CalculateTemperatures() {
  if (!climaDefined_) {
    log(zel::LEVEL_ERROR, "CDIN4108::CalculateTemperatures -> Climatic conditions not defined.");
    return false;
  }
  if (layers_.empty()) {
    log(zel::LEVEL_WARNING, "CDIN4108::CalculateTemperatures -> empty array layer");
    return false;
  }
  CalculateHeatTransmitResistant();
  double sumR = 0;
  for (const CLayerRecord& r : layers_) sumR += r.R;
  const double q = (insideT_ - outsideT_) / sumR;
  layers_[0].T1 = insideT_;
  for (std::size_t i = 0; i + 1 < layers_.size(); ++i) {
    layers_[i].T2 = layers_[i].T1 - q * layers_[i].R;
    layers_[i + 1].T1 = layers_[i].T2;
  }
  CLayerRecord& last = layers_.back();
  last.T2 = outsideT_;
  // The profile must close on the outside air temperature; it does not
  // when the sum of resistances is 0 or the numbers are not finite.
  if (std::fabs(last.T1 - outsideT_ - q * last.R) <= 0.1) {
    temperaturesCalculated_ = true;
    saturationCalculated_ = false;
    return true;
  }
  log(zel::LEVEL_ERROR, "CDIN4108::CalculateTemperatures -> calculation failed.");
  return false;
}

bool CDIN4108::CalculateSaturationPressures() {
  if (!temperaturesCalculated_) {
    log(zel::LEVEL_ERROR, "CDIN4108::CalculateSaturationPressures -> Temperatures not calculated.");
    return false;
  }
  for (CLayerRecord& r : layers_) {
    // The humidity does not change the saturation pressure.
    double ps = 0;
    r.ps1 = (air_.SetTdbPhiP(r.T1, 0.5, kStandardPressure) && air_.GetPs(ps)) ? ps : 0;
    ps = 0;
    r.ps2 = (air_.SetTdbPhiP(r.T2, 0.5, kStandardPressure) && air_.GetPs(ps)) ? ps : 0;
  }
  saturationCalculated_ = true;
  return true;
}

double CDIN4108::DiffusionFactor(double T) {
  // 1 / diffusion coefficient of water vapour in air: R_v T / (delta_0 (T / 273.15)^1.81).
  return 462 * T / (0.08033122131754257 * std::pow(T * 0.0036609921288669233, 1.81));
}

bool CDIN4108::CalculateDiffusionResistant() {
  // Of a pair of factors the lower for every layer up to the candidate
  // first plane (firstPlane_, the layer whose outside face it is included),
  // the upper for every layer beyond it; without a candidate every layer
  // takes its lower factor (CalculateDewPeriod chooses the candidate).
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    CLayerRecord& r = layers_[i];
    if (r.kind == KIND_INSIDE_SURFACE || r.kind == KIND_OUTSIDE_SURFACE) {
      r.Z = 0;
      continue;
    }
    if (r.mue1 >= 1e-8 || r.mue2 >= 1e-8) {
      if (r.mue2 < 1e-8) r.mue2 = r.mue1;
    } else if (r.Sd > 0) {
      r.sdDerived = false;
    } else {
      log(zel::LEVEL_ERROR, "CDIN4108::CalculateDiffusionResistant - neither mue nor Sd value valid");
      return false;
    }
    const double T = (r.T1 + r.T2) / 2 + 273.15;
    const double N = DiffusionFactor(T);
    const bool warmSide = firstPlane_ < 0 || static_cast<int>(i) <= firstPlane_;
    const double mue = warmSide ? std::min(r.mue1, r.mue2) : std::max(r.mue1, r.mue2);
    if (r.Sd <= 1e-6 || r.sdDerived) {
      r.Z = mue * r.d * 0.001 * N;
      r.Sd = mue * r.d * 0.001;
      r.sdDerived = true;
      r.mue = mue;
    } else {
      r.Z = N * r.Sd;
      r.mue = 0;
    }
  }
  return true;
}

double CDIN4108::PartialPressure(double t, double humidityPercent) {
  double pw = 0;
  if (air_.SetTdbPhiP(t, humidityPercent / 100, kStandardPressure) && air_.GetPw(pw)) return pw;
  return 0;
}

bool CDIN4108::CalculatePartialPressuresDuringDewPeriod() {
  if (!saturationCalculated_) {
    log(zel::LEVEL_ERROR,
        "CDIN4108::CalculatePartialPressuresDuringDewPeriod -> m_bSaturationCalculated not calculated.");
    return false;
  }
  if (!CalculateDiffusionResistant()) return false;
  for (CLayerRecord& r : layers_) r.condensate = 0;

  double Ztotal = 0;
  for (const CLayerRecord& r : layers_) Ztotal += r.Z;
  const double pi = PartialPressure(insideT_, insideHumidity_);
  const double pe = PartialPressure(outsideT_, outsideHumidity_);

  // The vapour-pressure line by the tangent construction: over the
  // cumulative diffusion resistance it is the lower convex hull of the
  // inside air, the saturation pressure of every interface and the outside
  // air. The interfaces where it touches saturation are the condensation
  // planes; between two consecutive hull points the flux is the pressure
  // difference over the resistance between them.
  struct Point {
    double x, p;
    int face;  // index of the record whose outside face this is; -1 for the air
  };
  const std::size_t faces = layers_.size() - 1;
  std::vector<Point> points;
  points.reserve(faces + 2);
  const Point start{0, pi, -1};
  // A face without resistance between it and the inside air (the inside
  // surface) is no Glaser plane: where the inside air is saturated for it,
  // water condenses on the room's surface, and the check gives no amount.
  bool surface = false;
  double x = 0;
  for (std::size_t i = 0; i < faces; ++i) {
    x += layers_[i].Z;
    const Point face{x, layers_[i].ps2, static_cast<int>(i)};
    if (x <= 1e-7) {
      if (face.p <= pi) surface = true;
      continue;
    }
    if (Ztotal - x <= 0) {
      if (face.p < pe)
        log(zel::LEVEL_WARNING, "CDIN4108::CalculatePartialPressuresDuringDewPeriod - dew on last layer.");
      continue;
    }
    points.push_back(face);
  }
  if (surface)
    log(zel::LEVEL_NOTICE,
        "CDIN4108::CalculatePartialPressuresDuringDewPeriod - inside surface below the dew point of the inside air.");
  std::vector<Point> hull{start};
  auto below = [](const Point& o, const Point& a, const Point& b) {
    // b lies on or below the line from o through a: a is no hull point.
    return (a.x - o.x) * (b.p - o.p) - (a.p - o.p) * (b.x - o.x) <= 0;
  };
  points.push_back({Ztotal, pe, -1});
  for (const Point& q : points) {
    // (Of two faces at the same resistance the higher one drops out here
    // too, as soon as a point beyond them arrives.)
    while (hull.size() >= 2 && below(hull[hull.size() - 2], hull.back(), q)) hull.pop_back();
    hull.push_back(q);
  }

  auto flux = [](const Point& a, const Point& b) { return (a.p - b.p) / (b.x - a.x); };
  Zin_ = Zout_ = 0;
  lastPlane_ = -1;
  gIn_ = gOut_ = (pi - pe) / Ztotal;
  layers_.front().p1 = pi;
  layers_.back().p2 = pe;
  // Pressures at the faces on the hull line.
  std::size_t seg = 0;
  x = 0;
  for (std::size_t i = 0; i < faces; ++i) {
    x += layers_[i].Z;
    while (seg + 2 < hull.size() && hull[seg + 1].x < x) ++seg;
    const Point& a = hull[seg];
    const Point& b = hull[std::min(seg + 1, hull.size() - 1)];
    double p = b.x > a.x ? a.p + (x - a.x) / (b.x - a.x) * (b.p - a.p) : a.p;
    if (x <= 1e-7) p = pi;
    layers_[i].p2 = p;
    layers_[i + 1].p1 = p;
  }
  // Condensate of every plane: flux in minus flux out over the period
  // (never below 0: the line is convex).
  bool first = true;
  for (std::size_t k = 1; k + 1 < hull.size(); ++k) {
    const Point& plane = hull[k];
    if (plane.face < 0) continue;
    const double in = flux(hull[k - 1], plane);
    const double out = flux(plane, hull[k + 1]);
    layers_[plane.face].p2 = plane.p;
    layers_[plane.face + 1].p1 = plane.p;
    layers_[plane.face].condensate = std::max(0.0, (in - out) * hours_);
    if (first) {
      Zin_ = plane.x;
      gIn_ = in;
      first = false;
    }
    Zout_ = Ztotal - plane.x;
    gOut_ = out;
    lastPlane_ = plane.face;
  }
  surfaceCondensation_ = surface;
  if (surface) {
    for (CLayerRecord& r : layers_) r.condensate = 0;
    Zin_ = Zout_ = 0;
    lastPlane_ = -1;
  }
  // "No condensate" is decided on the amount handed out, nothing else.
  noCondensation_ = !surface && !(SumOfCondensate() > 0);
  return true;
}

bool CDIN4108::CalculateDewPeriod() {
  firstPlane_ = -1;
  if (!CalculateTemperatures()) {
    log(zel::LEVEL_ERROR, "CDIN4108::CalculateDewPeriod -> calculation of temperatures failed");
    return false;
  }
  if (!CalculateSaturationPressures()) {
    log(zel::LEVEL_ERROR, "CDIN4108::CalculateDewPeriod -> calculation of saturation pressures failed");
    return false;
  }
  if (!CalculatePartialPressuresDuringDewPeriod()) {
    log(zel::LEVEL_ERROR, "DIN4108::CalculateDewPeriod -> calculation of partial pressures failed");
    return false;
  }
  // Of a pair of factors the one less favourable for condensation counts:
  // the lower up to the first plane, the upper beyond it. Which face is the
  // first plane depends on that choice, so every face is tried: for a
  // candidate k the layers up to and including the one whose outside face
  // is k take their lower factor, those beyond their upper; the choice
  // holds where k then really is the first plane. Of the choices that hold
  // the one with the most condensate counts; where none holds, nothing
  // condenses (every layer then takes its lower factor).
  const int candidates = static_cast<int>(layers_.size()) - 1;
  int chosen = -1;
  double most = 0;
  for (int k = 0; k < candidates; ++k) {
    firstPlane_ = k;
    if (!CalculatePartialPressuresDuringDewPeriod()) {
      log(zel::LEVEL_ERROR, "DIN4108::CalculateDewPeriod -> calculation of partial pressures failed");
      return false;
    }
    if (FirstPlane() != k) continue;
    const double condensate = SumOfCondensate();
    if (chosen < 0 || condensate > most) {
      chosen = k;
      most = condensate;
    }
  }
  firstPlane_ = chosen;
  if (!CalculatePartialPressuresDuringDewPeriod()) {
    log(zel::LEVEL_ERROR, "DIN4108::CalculateDewPeriod -> calculation of partial pressures failed");
    return false;
  }
  if (chosen < 0 && FirstPlane() >= 0) {
    // No choice holds its plane, yet the lower factors alone find one:
    // by the rule nothing condenses.
    log(zel::LEVEL_WARNING, "CDIN4108::CalculateDewPeriod - no choice of factors holds its first plane");
    for (CLayerRecord& r : layers_) r.condensate = 0;
    gIn_ = gOut_;
    Zin_ = Zout_ = 0;
    lastPlane_ = -1;
    noCondensation_ = !surfaceCondensation_;
  }
  dewPointT_ = DewPoint(PartialPressure(insideT_, insideHumidity_));
  return true;
}

int CDIN4108::FirstPlane() const {
  for (std::size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].condensate > 0) return static_cast<int>(i);
  return -1;
}

CDIN4108::Verdict CDIN4108::Judge(double a, double E) {
  // One rule gives the state, the text id and the verdict text (rule): the
  // first row that holds applies.
  if (std::isnan(a) || std::isnan(E))
    return {206, STATE_NOT_ACCEPTABLE, false, false, "CDIN4108::CalculateEvaporationPeriod -> Vapor Diffusion NOT OK",
            RULE_UNDEFINED};
  if (!(a > 0))
    return {201, STATE_NO_CONDENSATION, true, true,
            "CDIN4108::CalculateEvaporationPeriod -> dew in wall is zero so nothing to calculate:", RULE_NO_CONDENSATE};
  if (E <= a)
    return {204, STATE_NOT_ACCEPTABLE, false, true,
            "CDIN4108::CalculateEvaporationPeriod -> water will precipitate and will NOT totally evaporate",
            a > 1.0 ? RULE_ABOVE_LIMIT : RULE_NOT_EVAPORATING};
  if (a > 1.0)
    return {205, STATE_NOT_ACCEPTABLE, false, true,
            "CDIN4108::CalculateEvaporationPeriod -> more than 1 kg water will precipitate > wall structure heavily "
            "jeopardized",
            RULE_ABOVE_LIMIT};
  if (a < 0.5)
    return {203, STATE_ACCEPTABLE, true, true,
            "CDIN4108::CalculateEvaporationPeriod -> water will precipitate and will totally evaporate",
            RULE_ACCEPTABLE};
  // 0.5 to 1.0 kg/m2 (both included) that evaporates.
  return {202, STATE_ACCEPTABLE, true, true,
          "CDIN4108::CalculateEvaporationPeriod -> special case: Vapor Diffusion OK but should be checked by an "
          "physican",
          RULE_ABSORBING_LAYERS};
}

const char* CDIN4108::RuleText(int rule) {
  switch (rule) {
    case RULE_NO_CONDENSATE:
      return "Es findet kein Tauwasserausfall (infolge Diffusion) statt. Tauwasserbildung infolge von "
             "unkontrollierten Luftströmungen (Konvektion) durch das Bauteil ist durch luftdichte Konstruktionen "
             "nach DIN 4108-2 und DIN 4108-7 zu vermeiden.";
    case RULE_ACCEPTABLE:
      return "Der Tauwasserausfall ist unbedenklich. Eine Erhöhung des massebezogenen Feuchtegehaltes durch "
             "Tauwasserausfall bei Holz um mehr als 5% sowie bei Holzwerkstoffen um mehr als 3% ist unzulässig. "
             "Bei Sparrendächern ist Tauwasserausfall im Balkenbereich zulässig.";
    case RULE_ABOVE_LIMIT:
      return "Der Tauwasserausfall ist grösser als 1,0 kg/m². Dies ist für alle Bauteile nach DIN 4108-3 "
             "unzulässig. Bei Sparrendächern ist Tauwasserausfall im Balkenbereich zulässig.";
    case RULE_ABSORBING_LAYERS:
      return "Der Tauwasserausfall ist unbedenklich, wenn das Tauwasser im Bereich von wasseraufnahmefähigen "
             "Schichten ausfällt. Eine Tauwassermenge von größer 0,500 kg/m² in Bereich von nicht "
             "wasseraufnahmefähigen Schichten sowie nicht feuchteresistenden Werkstoffen ist unzulässig, es sei "
             "denn, die Verdunstungsmenge beträgt das 5fache der auftretenden Tauwassermenge.Eine Erhöhung des "
             "massebezogenen Feuchtegehaltes durch Tauwasserausfall bei Holz um mehr als 5% sowie bei "
             "Holzwerkstoffen um mehr als 3% ist unzulässig. Bei Sparrendächern ist Tauwasserausfall im "
             "Balkenbereich zulässig.";
    case RULE_NOT_EVAPORATING:
      return "Der Tauwasserausfall ist grösser als die Verdunstung. Es ist mit einer wachsenden Durchfeuchtung "
             "der Bauteile zu rechnen. Dies ist nach DIN 4108-3 unzulässig.";
    case RULE_SURFACE:
      return LoadLamelloString(213);
    case RULE_WOOD:
      return LoadLamelloString(214);
    default:
      return "";
  }
}

bool CDIN4108::CalculateEvaporationPeriod() {
  evaporated_ = 0;
  woodChecks_.clear();
  if (surfaceCondensation_) {
    // Water on the room's surface: no amount in the component, no
    // evaporation, and not acceptable.
    log(zel::LEVEL_NOTICE, "CDIN4108::CalculateEvaporationPeriod -> inside surface below the dew point");
    textId1_ = 213;
    state_ = STATE_NOT_ACCEPTABLE;
    rule_ = RULE_SURFACE;
    return true;
  }
  if (noCondensation_) {
    log(zel::LEVEL_INFO, "CDIN4108::CalculateEvaporationPeriod -> dew in wall is zero so nothing to calculate:");
    textId1_ = 201;
    state_ = STATE_NO_CONDENSATION;
    rule_ = RULE_NO_CONDENSATE;
    return true;
  }
  // The condensation planes are taken at the saturation pressures of the
  // evaporation climate's air temperatures. A roof that closes rooms off
  // against the outside air has its outer surface at 20 degC in this
  // period: the first and the last plane then take the temperature of the
  // steady profile between the inside air and that surface.
  double psi = 0, pso = 0;
  if (roofSurface_ && firstPlane_ >= 0 && lastPlane_ >= 0) {
    psi = SaturationPressure(EvaporationTemperatureAt(firstPlane_));
    pso = SaturationPressure(EvaporationTemperatureAt(lastPlane_));
  } else {
    if (!air_.SaturationPressure(insideT_, psi)) psi = 0;
    if (!air_.SaturationPressure(outsideT_, pso)) pso = 0;
  }
  gIn_ = Zin_ > 1e-6 ? (psi - PartialPressure(insideT_, insideHumidity_)) / Zin_ : 0;
  gOut_ = Zout_ > 1e-6 ? (pso - PartialPressure(outsideT_, outsideHumidity_)) / Zout_ : 0;
  // An evaporation climate that drives vapour in evaporates nothing.
  evaporated_ = std::max(0.0, (gIn_ + gOut_) * hours_);

  for (std::size_t i = 0; i + 1 < layers_.size(); ++i) {
    if (layers_[i].condensate > 0.0001 && layers_[i].hybrid) {
      textId2_ = 212;
      state_ = STATE_ACCEPTABLE;
    }
  }
  const Verdict v = Judge(SumOfCondensate(), evaporated_);
  log(zel::LEVEL_NOTICE, v.log);
  textId1_ = v.textId;
  state_ = v.state;
  rule_ = v.rule;
  noCondensation_ = v.noCondensation;
  // A wood or wood-based layer wetter than its limit makes an acceptable
  // amount unacceptable.
  CheckWood();
  const bool woodExceeded = std::any_of(woodChecks_.begin(), woodChecks_.end(),
                                        [](const WoodCheck& w) { return w.Exceeded(); });
  if (woodExceeded && state_ != STATE_NOT_ACCEPTABLE) {
    textId1_ = 214;
    state_ = STATE_NOT_ACCEPTABLE;
    rule_ = RULE_WOOD;
    noCondensation_ = false;
  }
  return v.result;
}

void CDIN4108::CheckWood() {
  woodChecks_.clear();
  // A plane lies between two layers: the whole amount counts for a wood
  // layer on either side of it.
  for (std::size_t i = 0; i + 1 < layers_.size(); ++i) {
    const double c = layers_[i].condensate;
    if (!(c > 0)) continue;
    for (std::size_t j : {i, i + 1}) {
      const CLayerRecord& r = layers_[j];
      if (r.kind == KIND_INSIDE_SURFACE || r.kind == KIND_OUTSIDE_SURFACE) continue;
      if (r.wood != WOOD_SOLID && r.wood != WOOD_BASED) continue;
      const double mass = r.rho * r.d * 0.001;
      if (!(mass > 0)) continue;
      woodChecks_.push_back({static_cast<int>(j), c, mass, c / mass * 100, r.wood == WOOD_SOLID ? 5.0 : 3.0});
    }
  }
}

double CDIN4108::DewPoint(double ps) {
  if (!(ps > 0)) return 0;
  double lo = -60, hi = 60;
  for (int k = 0; k < 60; ++k) {
    const double mid = (lo + hi) / 2;
    (SaturationPressure(mid) < ps ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

std::string CDIN4108::Remarks() const {
  std::string text;
  auto add = [&](const std::string& sentence) { text += (text.empty() ? "" : "\n") + sentence; };
  if (surfaceCondensation_)
    add("Raumseitige Oberflächentemperatur θsi = " + FormatFixed(InsideSurfaceT(), 2) +
        " °C, Taupunkttemperatur der Raumluft θs = " + FormatFixed(dewPointT_, 2) + " °C (Tauperiode, Rsi = " +
        FormatFixed(Ri_, 2) + " m²K/W).");
  for (const WoodCheck& w : woodChecks_) {
    const CLayerRecord& r = layers_[static_cast<std::size_t>(w.record)];
    add("Schicht „" + r.name + "“ (" + (r.wood == WOOD_SOLID ? "Holz" : "Holzwerkstoff") +
        "): Erhöhung des massebezogenen Feuchtegehaltes " + FormatFixed(w.condensate, 3) + " kg/m² / " +
        FormatFixed(w.mass, 2) + " kg/m² = " + FormatFixed(w.percent, 1) + " %, Grenze " +
        FormatFixed(w.limit, 0) + " % nach " + kMethod + ", Abschnitt 4.2.1: " +
        (w.Exceeded() ? "unzulässig." : "eingehalten."));
  }
  return text;
}

std::string CDIN4108::VerdictText() const {
  std::string text = RuleText(rule_);
  const std::string remarks = Remarks();
  if (!remarks.empty()) text += (text.empty() ? "" : "\n\n") + remarks;
  return text;
}

double CDIN4108::EvaporationTemperatureAt(int face) const {
  // The resistances from the inside air to the outer surface: every record
  // but the outside surface's.
  double total = 0, toFace = 0;
  for (std::size_t i = 0; i + 1 < layers_.size(); ++i) {
    total += layers_[i].R;
    if (static_cast<int>(i) <= face) toFace += layers_[i].R;
  }
  if (!(total > 0)) return insideT_;
  return insideT_ + (kRoofSurfaceT - insideT_) * toFace / total;
}

double CDIN4108::SaturationPressure(double t) {
  double ps = 0;
  return air_.SaturationPressure(t, ps) ? ps : 0;
}

double CDIN4108::SumOfCondensate() const {
  double sum = 0;
  for (const CLayerRecord& r : layers_) sum += r.condensate;
  return sum;
}

std::string CDIN4108::AnalyseText() const {
  if (textId1_ == 0) return "???";
  std::string text = LoadLamelloString(textId1_);
  if (textId2_ > 0) {
    text += "\r\n";
    text += LoadLamelloString(textId2_);
  }
  // The verdict's own figures (surface and dew point, wood layers).
  const std::string remarks = Remarks();
  if (!remarks.empty()) text += "\r\n";
  for (const char ch : remarks) text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return text;
}

}  // namespace lamello
