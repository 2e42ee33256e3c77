/*
 * Works out the state of moist air from its temperature, its pressure and either relative humidity
 * or humidity ratio. Both setters clear the old state, check the pressure, take the saturation
 * pressure, then let CompleteState derive the remaining values from W_; only at the end do they
 * clear notSet_, so the getters refuse a state that failed halfway. Impossible humidities are
 * limited with a warning, while a bad pressure or temperature fails the call. CDrawing chains the
 * two setters: it saturates air at a surface temperature, carries W to the room temperature and
 * reads phi there.
 */
#include "lamello/CPsychrometrics.h"

#include <cmath>

#include "corelet/CMonitor.h"

namespace lamello {

namespace {

constexpr double kMaxPressure = 500000;  // Pa, about 5 atm
constexpr double kRatio = 0.6222;        // molar mass ratio water / dry air

struct Coded {
  const char* text;
  int severity;
};

// An entry's position is its code, so new texts belong at the end; slot 1 stays filled to keep the
// later codes in place.
constexpr Coded kErrors[] = {
    {"Input not set.", 3},
    {"Unknown error code.", 3},  // code 1 is not used
    {"Pressure out of valid range (0-5 atm).", 2},
    {"Calculation not possible", 3},
    {"Calculation error.", 3},
    {"Temperature is below zero [K].", 3},
    {"Wet bulb temperature was greater than the dry bulb temperature and  saturation pressure is "
     "greater than total system pressure.",
     3},
    {"Saturation pressure is greater than total system pressure.", 3},
    {"Dew point temperature was greater than the dry bulb temperature and  saturation pressure is "
     "greater than total system pressure.",
     1},
    {"Can't find boiling temp at pressure (max iteration count exceeded)", 3},
    {"Input values not valid or out of range", 3},
};
constexpr Coded kUnknownError = {"Unknown error code.", 3};

constexpr Coded kWarnings[] = {
    {"Enthalpy was less than possible for the given humidity ratio. Setting air as saturated and "
     "enthalby for the given humitity ratio.",
     2},
    {"Humidity ratio vas less than zero. Assuming dry air and setting humidity ratio to zero", 2},
    {"Wet bulb temperature was greater than the dry bulb temperature. Setting air as saturated and "
     "WB equal to DB.",
     2},
    {"Dew point temperature can't be greater than dry bulb. Setting dew point equal to dry bulb.", 2},
    {"Wet bulb temperature was below that for dry air at given dry bulb.Assuming dry air and a new "
     "wet bulb was found.",
     2},
    {"Relativ humidity was less than zero. Setting relative humidity to zero.", 2},
    {"Relativ humidity was greater than possible. Setting relative humidity to maximum (not "
     "necessarily 1!).",
     2},
    {"Humidity ratio is above the saturation of humidity ratio for the given dry bulb. Assuming air "
     "as saturated at the given dry bulb with a appropriate humidity ratio.",
     2},
    {"Enthalpy was greater than that for saturated air at the given dry bulb. Assuming air as "
     "saturated with appropiate enthalpy.",
     2},
    {"Enthalpy was less than that for dry bulb. Assuming dry air with appropriate enthalpy", 2},
    {"Terms are outside the water vapor saturation pressure correlation. Temperatures are allowed "
     "from -100 to 200 C.",
     1},
    {"Terms are outside of the dew point temperature correlation. Temperatures are allowed from -60 "
     "to 70 C.",
     1},
};
constexpr Coded kUnknownWarning = {"Unknown warning.", 1};

// Codes outside the table get the fallback entry, so callers may pass any int without reading past
// the array.
const Coded& errorEntry(int code) {
  constexpr int n = sizeof kErrors / sizeof kErrors[0];
  return (code >= 0 && code < n && code != 1) ? kErrors[code] : kUnknownError;
}
const Coded& warningEntry(int code) {
  constexpr int n = sizeof kWarnings / sizeof kWarnings[0];
  return (code >= 0 && code < n) ? kWarnings[code] : kUnknownWarning;
}

}  // namespace

const char* CPsychrometrics::ErrorText(int code) { return errorEntry(code).text; }
const char* CPsychrometrics::WarningText(int code) { return warningEntry(code).text; }
int CPsychrometrics::ErrorSeverity(int code) { return errorEntry(code).severity; }
int CPsychrometrics::WarningSeverity(int code) { return warningEntry(code).severity; }

int CPsychrometrics::LevelOfSeverity(int severity) {
  switch (severity) {
    case 3: return zel::LEVEL_ERROR;
    case 2: return zel::LEVEL_NOTICE;
    default: return zel::LEVEL_WARNING;
  }
}

CPsychrometrics::CPsychrometrics() { Reset(); }

// Takes no lock: the setters call it while holding lock_, and a std::mutex must not be locked
// twice by one thread.
void CPsychrometrics::Reset() {
  notSet_ = true;
  p_ = 101325;
  t_ = psCorrelation_ = ps_ = pw_ = phi_ = W_ = h_ = td_ = rho_ = rhoDryAir_ = 0;
  tdValid_ = false;
}

// report_ silences only the message; the return values and the limiting of inputs stay the same.
void CPsychrometrics::ReportError(int code) const {
  if (report_) zel::CMonitor::getMonitor()->send(LevelOfSeverity(ErrorSeverity(code)), ErrorText(code));
}

void CPsychrometrics::ReportWarning(int code) const {
  if (report_)
    zel::CMonitor::getMonitor()->send(LevelOfSeverity(WarningSeverity(code)), WarningText(code));
}

// Gives ps in Pa for t in degC. Outside -100 to 200 degC it only warns and still evaluates the
// correlation; it fails only at or below zero kelvin, where the division and the logarithm have no
// meaning.
bool CPsychrometrics::SaturationPressure(double t, double& ps) const {
  // 273.15 as a single-precision number, as the correlation was fitted with.
  const double T = t + 273.1499938964844;
  if (T < 173.15 || T > 473.15) ReportWarning(WARN_SATURATION_CORRELATION_RANGE);
  if (T <= 0) {
    ps = 0;
    ReportError(ERR_TEMPERATURE_BELOW_ZERO_K);
    return false;
  }
  double lnps;
  if (T < 273.15) {  // over ice (0 degC itself falls here)
    lnps = -5674.5359 / T + 6.3925247 - 0.009677843 * T + 6.2215701e-07 * T * T +
           2.0747825e-09 * T * T * T - 9.484024e-13 * T * T * T * T + 4.1635019 * std::log(T);
  } else {  // over liquid water
    lnps = -5800.2206 / T + 1.3914993 - 0.048640239 * T + 4.1764768e-05 * T * T -
           1.4452093e-08 * T * T * T + 6.5459673 * std::log(T);
  }
  ps = std::exp(lnps);
  return true;
}

// Expects p_, t_, ps_ and W_ to be set. W_ is limited first because enthalpy, vapour pressure, dew
// point and densities all follow from it.
void CPsychrometrics::CompleteState() {
  // At ps_ >= p_ the saturation ratio would divide by zero or turn negative, so no upper limit is
  // applied there.
  if (ps_ < p_) {
    const double Wsat = kRatio * ps_ / (p_ - ps_);
    if (W_ > Wsat) {
      ReportWarning(WARN_HUMIDITY_RATIO_ABOVE_SATURATION);
      W_ = Wsat;
    }
  }
  if (W_ < 0) {
    ReportWarning(WARN_HUMIDITY_RATIO_NEGATIVE);
    W_ = 0;
  }
  // kJ per kg of dry air, counted from dry air at 0 degC: 20 degC with W = 0.01 gives 25.4 + 20.2
  // = 45.6.
  h_ = (1.866 * t_ + 2501) * W_ + 1.01 * t_;

  // The inverse of W = kRatio * pv / (p - pv). With W_ no longer negative the divisor is at least
  // kRatio.
  pw_ = p_ * W_ / (W_ + kRatio);
  // The logarithm of zero is avoided for dry air. Alpha 0 then gives -35.957, the second formula
  // gives -60.45, and the range check below marks the dew point as not valid.
  const double alpha = pw_ > 0 ? std::log(pw_) : 0;
  td_ = 1.1689 * alpha * alpha - 1.8726 * alpha - 35.957;
  // The first formula serves dew points from 0 degC up; a negative result means the one for frost
  // has to be used instead.
  if (td_ < 0) td_ = 0.37 * alpha * alpha + 7.0322 * alpha - 60.45;
  if (td_ > 70 || td_ < -60) {
    ReportWarning(WARN_DEW_POINT_CORRELATION_RANGE);
    tdValid_ = false;
  } else {
    tdValid_ = true;
  }

  // The last factor takes the vapour's share out of the total pressure, its constant being about 1
  // / kRatio. Dry air at 20 degC and 101325 Pa gives 1.204 kg/m³.
  rhoDryAir_ = p_ / (287.055 * (t_ + 273.15) * (1 + 1.60720022562014897 * W_));
  rho_ = rhoDryAir_ * (1 + W_);
}

// phi is a fraction, not a percentage. GetPhi returns the limited value, not necessarily the one
// passed in.
bool CPsychrometrics::SetTdbPhiP(double t, double phi, double p) {
  std::lock_guard<std::mutex> guard(lock_);
  Reset();
  p_ = p;
  t_ = t;
  phi_ = phi;
  if (p > kMaxPressure || p <= 0) {
    ReportError(ERR_PRESSURE_RANGE);
    return false;
  }
  if (!SaturationPressure(t, psCorrelation_)) return false;
  ps_ = psCorrelation_;

  if (phi_ < 0) {
    ReportWarning(WARN_RH_NEGATIVE);
    phi_ = 0;
  } else if (ps_ >= p_) {
    // Here the air could hold vapour up to the total pressure, which would make p_ - pv zero. The
    // limit keeps pv at 99 % of p_: with ps_ = 200000 and p_ = 101325, phiMax is 0.50.
    const double phiMax = 0.99 * p_ / ps_;
    if (phi_ >= phiMax) {
      ReportWarning(WARN_RH_TOO_HIGH);
      phi_ = phiMax;
    }
  } else if (phi_ > 1) {
    ReportWarning(WARN_RH_TOO_HIGH);
    phi_ = 1;
  }
  const double pv = ps_ * phi_;
  W_ = kRatio * pv / (p_ - pv);
  CompleteState();
  notSet_ = false;
  return true;
}

// Starts from the humidity ratio, which stays the same when air is heated or cooled without
// condensing.
bool CPsychrometrics::SetTdbWP(double t, double W, double p) {
  std::lock_guard<std::mutex> guard(lock_);
  Reset();
  W_ = W;
  p_ = p;
  t_ = t;
  if (p > kMaxPressure || p <= 0) {
    ReportError(ERR_PRESSURE_RANGE);
    return false;
  }
  if (!SaturationPressure(t, psCorrelation_)) return false;
  ps_ = psCorrelation_;
  CompleteState();
  // Must follow CompleteState, which sets pw_ from the limited W_. A W above saturation therefore
  // ends as phi = 1: at 10 degC, 0.02 is cut to about 0.0076.
  phi_ = pw_ / ps_;
  notSet_ = false;
  return true;
}

// Like the other getters, leaves the caller's variable untouched when it returns false.
bool CPsychrometrics::GetW(double& W) const {
  if (notSet_) return ReportError(ERR_INPUT_NOT_SET), false;
  W = W_;
  return true;
}
bool CPsychrometrics::GetPhi(double& phi) const {
  if (notSet_) return ReportError(ERR_INPUT_NOT_SET), false;
  phi = phi_;
  return true;
}
bool CPsychrometrics::GetPw(double& pw) const {
  if (notSet_) return ReportError(ERR_INPUT_NOT_SET), false;
  pw = pw_;
  return true;
}
bool CPsychrometrics::GetPs(double& ps) const {
  if (notSet_) return ReportError(ERR_INPUT_NOT_SET), false;
  ps = ps_;
  return true;
}
bool CPsychrometrics::GetEnthalpy(double& h) const {
  if (notSet_) return ReportError(ERR_INPUT_NOT_SET), false;
  h = h_;
  return true;
}
bool CPsychrometrics::GetDewPoint(double& td) const {
  if (notSet_) return ReportError(ERR_INPUT_NOT_SET), false;
  // No report here, since the warning was sent when the state was set; the other values of that
  // state remain readable.
  if (!tdValid_) return false;
  td = td_;
  return true;
}
bool CPsychrometrics::GetDensity(double& rho, double& rhoDryAir) const {
  if (notSet_) return ReportError(ERR_INPUT_NOT_SET), false;
  rho = rho_;
  rhoDryAir = rhoDryAir_;
  return true;
}

}  // namespace lamello
