/*
 * Stores the user-defined flag, passes dimension calculations on to the linked calculator, and
 * decides whether a space has domestic-water data. Both Calc methods run through calculate, which
 * takes the wanted calculation as a member pointer, so a lacking calculator and an exception are
 * treated alike for both. Their results go to the caller only; the stored dimensions are written
 * here just when the flag is put to false.
 */
#include "CCriteria.h"

namespace quadrel {

HRESULT CGeometricCriteria::put_IsUserdefined(VARIANT newVal) {
  return Guard("put_IsUserdefined", [&]() -> HRESULT {
    if (HRESULT h = values::PutVariant<values::Bool>(this, "put_IsUserdefined", m_IsUserdefined, newVal,
                                                      Setter::Plain, 0, 0);
        FAILED(h))
      return h;
    // Tests the stored flag after conversion, so a put that failed above leaves both dimensions as
    // they were.
    if (!m_IsUserdefined.get()) {
      m_EquivalentLength = 0.0;
      m_EquivalentWide = 0.0;
    }
    return S_OK;
  });
}

HRESULT CGeometricCriteria::calculate(const char* method, BSTR bstrMethod, VARIANT* newVal,
                                      double (CGeometricCriteriaCalc::*calc)(const std::string&)) {
  if (HRESULT h = InitOut(newVal); FAILED(h)) return h;
  double result = 0;
  try {
    // Without a calculator the caller still gets S_OK and 0, and only the log tells this from a
    // computed 0.
    if (CGeometricCriteriaCalc* parent = calcParent())
      result = (parent->*calc)(com::BstrToUtf8(bstrMethod));
    else
      LogLine(kLevelWarning, method, "calculation parent class not set");
  } catch (...) {
    LogLine(kLevelError, method, "unexpected error");
    result = 0;
  }
  values::R8::Put(newVal, result);
  return S_OK;
}

HRESULT CGeometricCriteria::CalcEquivalentLength(BSTR bstrMethod, VARIANT* newVal) {
  return calculate("CalcEquivalentLength", bstrMethod, newVal, &CGeometricCriteriaCalc::CalcEquivalentLength);
}

HRESULT CGeometricCriteria::CalcEquivalentArea(BSTR bstrMethod, VARIANT* newVal) {
  return calculate("CalcEquivalentArea", bstrMethod, newVal, &CGeometricCriteriaCalc::CalcEquivalentArea);
}

// PeakTappings is not consulted, since its initial 1 would make every new object count as defined.
bool CDomesticwaterDesignCriteria::isDefined() const {
  for (double value : {m_AverageWarmWaterRequirementPerPerson.get(), m_AverageColdWaterRequirementPerPerson.get(),
                       m_WarmWaterTemperature.get(), m_ColdWaterTemperature.get(),
                       m_MaintenanceWaterTemperature.get(), m_AverageMaintenanceWaterRequirementPerArea.get(),
                       m_AverageColdMaintenanceWaterRequirementPerArea.get()})
    if (value != 0) return true;
  const std::string& profile = m_NormProfile.get();
  if (!profile.empty() && profile != "NODEMAND") return true;
  return m_ExternalDemand.get() != 0;
}

}  // namespace quadrel
