#include "lamello/CDrawing.h"

#include <cmath>
#include <deque>
#include <mutex>

#include "corelet/CMathUtility.h"
#include "corelet/CMonitor.h"
#include "corelet/DString.h"
#include "lamello/CDIN4108.h"
#include "lamello/CPsychrometrics.h"
#include "lamello/LamelloStrings.h"

namespace lamello {

namespace {

// The last settled corner fields of the process, newest first. The host
// sends an element's layers again for every drawing, and draws its corner
// in several controls (the page, the zoom dialog, the report's picture),
// each with a wall model of its own, and a report each of its sections under
// their climates: a model whose records make the grid of a settled field
// takes that field instead of relaxing the same grid again.
// A settled field is not changed any more (a run on it finds it built and
// settled), so models may share it.
class SettledCorners {
 public:
  // A field of these records that settled within sweeps sweeps (a model
  // with a lower cap would not have settled it).
  std::shared_ptr<CCornerCalculation> Find(const std::vector<CLayerRecord>& records, int sweeps) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& field : fields_)
      if (field->SweepCount() <= sweeps && field->BuiltFrom(records)) return field;
    return nullptr;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    fields_.clear();
  }
  void Keep(const std::shared_ptr<CCornerCalculation>& field) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::erase(fields_, field);
    fields_.push_front(field);
    if (fields_.size() > kKept) fields_.pop_back();
  }

 private:
  static constexpr std::size_t kKept = 4;  // a grid takes about a megabyte
  std::mutex mutex_;
  std::deque<std::shared_ptr<CCornerCalculation>> fields_;
};

SettledCorners& Settled() {
  static SettledCorners settled;
  return settled;
}

constexpr double kStandardPressure = 101325;  // Pa
constexpr double kNoValue = -999;

void log(int level, const char* text) { zel::CMonitor::getMonitor()->send(level, text); }

// The inside relative humidity, %, at which a surface of temperature
// surfaceT condenses in air of temperature airT; kNoValue when the air
// calculator refuses one of them.
double CondensationHumidity(double surfaceT, double airT) {
  CPsychrometrics air;
  double W = 0, phi = 0;
  if (!air.SetTdbPhiP(surfaceT, 1.0, kStandardPressure) || !air.GetW(W)) return kNoValue;
  if (!air.SetTdbWP(airT, W, kStandardPressure) || !air.GetPhi(phi)) return kNoValue;
  return phi * 100;
}

}  // namespace

CDrawing::CDrawing() = default;
CDrawing::~CDrawing() = default;

void CDrawing::SetSize(int size) {
  layers.clear();
  calculated_ = false;
  if (size < 1) return;
  layers.assign(static_cast<std::size_t>(size) + 2, CLayerRecord{});
  CLayerRecord& in = layers.front();
  in.kind = KIND_INSIDE_SURFACE;
  in.d = 20;
  in.lambda = 1.0;
  in.mue1 = in.mue2 = 1.0;
  layers[1].firstLayer = true;
  layers[size].lastLayer = true;
  CLayerRecord& out = layers.back();
  out.kind = KIND_OUTSIDE_SURFACE;
  out.d = 20;
  out.lambda = 1.0;
  out.mue1 = out.mue2 = 1.0;
}

double CDrawing::PressureAxisTop(double ps) { return std::ceil(ps * 0.005) * 200; }

bool CDrawing::calculate() {
  if (layers.empty()) {
    log(zel::LEVEL_WARNING, "CDrawing::calculate - no layers given");
    return false;
  }
  CDIN4108 glaser;
  glaser.Reset();
  glaser.SetLayers(layers, direction);
  glaser.SetRoofSurface(roof);
  glaser.SetRa(Ra);
  glaser.SetRi(Ri);
  glaser.SetClima(dewClimate.outsideT, dewClimate.outsideHumidity, dewClimate.insideT,
                  dewClimate.insideHumidity, dewClimate.hours);
  glaser.CalculateDewPeriod();
  dewInWall_ = glaser.SumOfCondensate();

  glaser.SetClima(evaporationClimate.outsideT, evaporationClimate.outsideHumidity, evaporationClimate.insideT,
                  evaporationClimate.insideHumidity, evaporationClimate.hours);
  glaser.CalculateEvaporationPeriod();
  evaporated_ = glaser.Evaporated();
  state_ = glaser.State();
  analyseText_ = glaser.AnalyseText();
  verdictText_ = glaser.VerdictText();
  rule_ = glaser.Rule();
  surfaceCondensation_ = glaser.SurfaceCondensation();
  insideSurfaceT_ = glaser.InsideSurfaceT();
  dewPointT_ = glaser.DewPointT();
  woodChecks_ = glaser.WoodChecks();
  glaser.CopyLayers(layers);

  const double Ti = layers.front().T1;
  const double Te = layers.back().T2;
  if (Te < Ti) {
    Tmax_ = Ti;
    Tmin_ = Te;
  } else {
    log(zel::LEVEL_INFO, "CDrawing::calculate - outside temperature not below inside temperature");
    Tmax_ = Te;
    Tmin_ = Ti;
  }
  Trange_ = Tmax_ - Tmin_;
  Pmax_ = PressureAxisTop(layers.front().ps1);
  if (Pmax_ > 0.0001) {
    calculated_ = true;
    corner_.reset();
    cornerF_ = kNoValue;
    return true;
  }
  log(zel::LEVEL_WARNING, "CDrawing::calculate - internel saturation pressure less or equal to zero");
  calculated_ = false;
  return false;
}

bool CDrawing::CalculateWhenNeeded() {
  if (!calculated_) calculate();
  return calculated_;
}

int CDrawing::State() { return CalculateWhenNeeded() ? state_ : 0; }
std::string CDrawing::AnalyseText() { return CalculateWhenNeeded() ? analyseText_ : std::string(); }
std::string CDrawing::VerdictText() { return CalculateWhenNeeded() ? verdictText_ : std::string(); }
int CDrawing::Rule() { return CalculateWhenNeeded() ? rule_ : 0; }
bool CDrawing::SurfaceCondensation() { return CalculateWhenNeeded() && surfaceCondensation_; }
double CDrawing::InsideSurfaceT() { return CalculateWhenNeeded() ? insideSurfaceT_ : 0; }
double CDrawing::DewPointT() { return CalculateWhenNeeded() ? dewPointT_ : 0; }
std::vector<CDIN4108::WoodCheck> CDrawing::WoodChecks() {
  return CalculateWhenNeeded() ? woodChecks_ : std::vector<CDIN4108::WoodCheck>();
}
double CDrawing::DewInWall() { return CalculateWhenNeeded() ? dewInWall_ : 0; }
double CDrawing::Evaporated() { return CalculateWhenNeeded() ? evaporated_ : 0; }

bool CDrawing::SetDrawingType(int kind) {
  if (kind == KIND_SUMMER) {
    log(zel::LEVEL_NOTICE, "CDrawing::SetDrawingType - SUMMER_STEAM_DIFUSSION not supported");
    return false;
  }
  drawingKind_ = kind;
  return true;
}

bool CDrawing::GetFormatedLayerData(zel::DString& text) {
  if (!CalculateWhenNeeded()) {
    log(zel::LEVEL_ERROR, "CDrawing::GetFormatedLayerData - calculating layers failed");
    return false;
  }
  text << "layer\tName\tThickness cm\tLamda W/mK\tHeatTransmitResistant K/W\tMue1\tMue2\tSd\tTi\tTa\t"
          "SaturationPressure_I\tSaturationPressure_A\tPartialPressure_I\tPartialPressure_A\tDew\n";
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const CLayerRecord& r = layers[i];
    text << static_cast<int>(i) << '\t' << r.name << '\t' << r.d * 0.1 << '\t' << r.lambda << '\t' << r.R << '\t'
         << r.mue1 << '\t' << r.mue2 << '\t' << r.Sd << '\t' << r.T1 << '\t' << r.T2 << '\t' << r.ps1 << '\t'
         << r.ps2 << '\t' << r.p1 << '\t' << r.p2 << '\t' << r.condensate << '\n';
  }
  return true;
}

double CDrawing::GetCondensationHumidity() {
  if (layers.size() < 3) {
    log(zel::LEVEL_NOTICE, "CDrawing::GetCondensationHumidity - no wall");
    return kNoValue;
  }
  if (!CalculateWhenNeeded()) return kNoValue;
  return CondensationHumidity(layers[1].T1, layers[0].T1);
}

double CDrawing::GetCornerCondensationHumidity() {
  if (layers.size() < 3) {
    log(zel::LEVEL_NOTICE, "CDrawing::GetCornerCondensationHumidity - no wall");
    return kNoValue;
  }
  if (!CalculateWhenNeeded()) return kNoValue;
  const double corner = GetCornerTemperature();
  if (corner == kNoValue) return kNoValue;
  // The corner's temperature holds at the check's inside air.
  return CondensationHumidity(corner, CornerConditions::kInsideT);
}

std::vector<CLayerRecord> CDrawing::CornerRecords() const {
  // The calculated records with the check's inside surface resistance, and
  // the profile through them again at the check's temperatures (the layers' own resistances, air layers
  // included, stay as the Glaser check gave them).
  std::vector<CLayerRecord> records = layers;
  if (records.size() < 3) return records;
  CLayerRecord& inside = records.front();
  inside.R = CornerConditions::kRsi;
  inside.lambda = inside.d * 0.001 / CornerConditions::kRsi;
  double sumR = 0;
  for (const CLayerRecord& r : records) sumR += r.R;
  if (!(sumR > 0)) return records;
  const double q = (CornerConditions::kInsideT - CornerConditions::kOutsideT) / sumR;
  double T = CornerConditions::kInsideT;
  for (CLayerRecord& r : records) {
    r.T1 = T;
    T -= q * r.R;
    r.T2 = T;
  }
  records.back().T2 = CornerConditions::kOutsideT;
  return records;
}

CDrawing::CornerVerdict CDrawing::JudgeCorner(double thetaI, double thetaE, double thetaC) {
  const double span = thetaI - thetaE;
  if (!(std::fabs(span) > 1e-9) || !std::isfinite(thetaC)) return {};  // no temperature factor
  return JudgeFactor((thetaC - thetaE) / span);
}

CDrawing::CornerVerdict CDrawing::JudgeFactor(double f) {
  CornerVerdict v;
  if (!std::isfinite(f)) return v;
  v.valid = true;
  v.f = f;
  const bool met = CornerConditions::Meets(f);
  v.textId = met ? 209 : 210;
  v.state = met ? 1 : 2;
  v.text = FormatLamelloString(v.textId, CornerConditions::ShownText(f));
  return v;
}

void CDrawing::ForgetSettledCorners() { Settled().Clear(); }

bool CDrawing::CalculateCorner(ICornerProgress* progress) {
  if (!calculated_) {
    log(zel::LEVEL_ERROR, "CDrawing::DrawCornerTemperature - layers not calculated or not valid");
    return false;
  }
  const std::vector<CLayerRecord> records = CornerRecords();
  if (!corner_) {
    corner_ = Settled().Find(records, maxSweeps);
    if (!corner_) corner_ = std::make_shared<CCornerCalculation>();
  }
  if (layers.size() < 3) return false;
  // The run keeps its own reference: whatever the observer does to the
  // wall model, the grid being relaxed stays alive until the run ends.
  const std::shared_ptr<CCornerCalculation> corner = corner_;
  corner->SetLayers(records);
  int value = 0;
  if (!corner->Build_FiniteElement_Model(value)) {
    log(zel::LEVEL_ERROR, "CDrawing::DrawCornerTemperature - building finite elements failed");
    return false;
  }
  if (value > 0) {
    if (progress) progress->Building();
    const double start = value;
    int sweeps = 0;
    while (value > 0) {
      if (sweeps >= maxSweeps) {
        // The field has not settled: no corner temperature is read from it.
        log(zel::LEVEL_WARNING, "CDrawing::DrawCornerTemperature - iteration exceeded maximum - calculation failed");
        corner->SetConverged(false);
        break;
      }
      if (progress && sweeps % 3 == 0) progress->Progress(100 - value / start * 100);
      value = corner->Sweep();
      ++sweeps;
    }
    corner->FindIsolines(6);
  }
  if (corner_ != corner || !calculated_) {
    log(zel::LEVEL_WARNING, "CDrawing::DrawCornerTemperature - wall changed during the corner calculation; result dropped");
    return false;
  }
  if (corner->IsConverged()) Settled().Keep(corner);

  // The verdict, from the profile the grid was built on (faces swapped:
  // the last reversed record is the inside surface). A model without a
  // settled corner (logged by GetCornerTemperature) is judged by the plain
  // inside surface temperature.
  const std::vector<CLayerRecord>& rev = corner->Layers();
  const double thetaI = rev.back().T2;
  const double thetaE = rev.front().T1;
  double thetaC = GetCornerTemperature();
  if (thetaC < -100) thetaC = rev.back().T1;
  const CornerVerdict v = JudgeCorner(thetaI, thetaE, thetaC);
  cornerF_ = v.valid ? v.f : kNoValue;
  if (!v.valid) {
    log(zel::LEVEL_ERROR,
        "CDrawing::DrawCornerTemperature - inside and outside air temperature are equal: no temperature factor");
    state_ = 0;
    analyseText_.clear();
    return true;
  }
  state_ = v.state;
  analyseText_ = v.text;
  log(zel::LEVEL_INFO, analyseText_.c_str());
  return true;
}

double CDrawing::GetCornerTemperature() {
  if (!CalculateWhenNeeded()) return kNoValue;
  if (!corner_) CalculateCorner(nullptr);
  if (corner_ && corner_->IsConverged()) {
    const int node = corner_->CornerNode();
    if (node >= 0) return corner_->Nodes()[node].T;
  }
  log(zel::LEVEL_ERROR, "CDrawing::GetCornerTemperature - invalid model or calculation failed");
  return kNoValue;
}

}  // namespace lamello
