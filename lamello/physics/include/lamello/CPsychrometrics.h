// Moist-air properties: from a dry-bulb temperature, a relative humidity or
// a humidity ratio and a total pressure, the state of moist air
// (saturation pressure, humidity ratio, vapour partial pressure, relative
// humidity, enthalpy, dew point, densities). Out-of-range inputs are
// corrected where possible; every correction and failure is one numbered
// warning or error on the monitor log.
#pragma once

#include <mutex>

namespace lamello {

class CPsychrometrics {
 public:
  // Error and warning codes that the operations below can raise.
  enum Error { ERR_INPUT_NOT_SET = 0, ERR_PRESSURE_RANGE = 2, ERR_TEMPERATURE_BELOW_ZERO_K = 5 };
  enum Warning {
    WARN_HUMIDITY_RATIO_NEGATIVE = 1,
    WARN_RH_NEGATIVE = 5,
    WARN_RH_TOO_HIGH = 6,
    WARN_HUMIDITY_RATIO_ABOVE_SATURATION = 7,
    WARN_SATURATION_CORRELATION_RANGE = 10,
    WARN_DEW_POINT_CORRELATION_RANGE = 11
  };

  CPsychrometrics();
  CPsychrometrics(const CPsychrometrics&) = delete;
  CPsychrometrics& operator=(const CPsychrometrics&) = delete;

  // State from dry-bulb t (degC), relative humidity phi (fraction) and total
  // pressure p (Pa). False when the state could not be set.
  bool SetTdbPhiP(double t, double phi, double p);
  // State from dry-bulb t (degC), humidity ratio W (kg/kg) and p (Pa).
  bool SetTdbWP(double t, double W, double p);

  // The state's values; each fails with error 0 while no state is set.
  bool GetW(double& W) const;
  bool GetPhi(double& phi) const;
  bool GetPw(double& pw) const;
  bool GetPs(double& ps) const;
  bool GetEnthalpy(double& h) const;
  bool GetDewPoint(double& td) const;  // fails also when td is outside its correlation
  bool GetDensity(double& rho, double& rhoDryAir) const;

  // Saturation pressure of water vapour at t (degC) in Pa, over ice below
  // the triple point and over water above it (Hyland and Wexler).
  bool SaturationPressure(double t, double& ps) const;

  // The tables of the log texts and their severities (3 error, 2 notice,
  // 1 warning); codes outside the tables get the "unknown" entry.
  static const char* ErrorText(int code);
  static const char* WarningText(int code);
  static int ErrorSeverity(int code);
  static int WarningSeverity(int code);
  // Monitor level of a severity: 3 -> 3, 2 -> 5, 1 -> 4.
  static int LevelOfSeverity(int severity);

 private:
  void Reset();
  void ReportError(int code) const;
  void ReportWarning(int code) const;
  // Steps shared by both setters after the pressure and ps are known:
  // humidity ratio check, enthalpy, dew point, densities.
  void CompleteState();

  std::mutex lock_;
  bool notSet_ = true;
  bool report_ = true;
  double p_ = 101325;
  double t_ = 0;
  double psCorrelation_ = 0;
  double ps_ = 0;
  double pw_ = 0;
  double phi_ = 0;
  double W_ = 0;
  double h_ = 0;
  double td_ = 0;
  bool tdValid_ = false;
  double rho_ = 0;
  double rhoDryAir_ = 0;
};

}  // namespace lamello
