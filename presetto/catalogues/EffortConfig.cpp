/*
 * Looks up effort entries by process, area and placement, and estimates their values for areas
 * between the listed ones. FindWithParam rounds the area up to a fixed step and gives the index of
 * a matching entry; the four Middle methods then work from one entry, drawing a straight line to
 * the nearest entry of the same process and placement, which Neighbour finds.
 */
#include "catalogues/EffortConfig.h"

#include <algorithm>
#include <cmath>

#include "corelet/CMonitor.h"
#include "corelet/CStringUtility.h"

namespace presetto {

bool EffortEqual(double a, double b) {
  // The tolerance scales with the smaller magnitude, so it shrinks to nothing beside zero: only an
  // exact 0 equals 0.
  return std::fabs(a - b) <= std::min(std::fabs(a), std::fabs(b)) * 2.220446049250313e-14;
}

double EffortAreaStep(double area) {
  static constexpr double kSteps[] = {100, 150, 200, 300, 500, 750, 1000, 1500, 2500, 5000};
  for (double step : kSteps)
    if (!(step < area)) return step;
  return 10000;
}

HRESULT CEffortConfig::MiddleEffort(VARIANT vArea, VARIANT* pVal) {
  return Middle("MiddleEffort", &CEffortConfig::Effort_, vArea, pVal);
}
HRESULT CEffortConfig::MiddleEnergy(VARIANT vArea, VARIANT* pVal) {
  return Middle("MiddleEnergy", &CEffortConfig::Energy_, vArea, pVal);
}
HRESULT CEffortConfig::MiddleHelpEnergy(VARIANT vArea, VARIANT* pVal) {
  return Middle("MiddleHelpEnergy", &CEffortConfig::HelpEnergy_, vArea, pVal);
}
HRESULT CEffortConfig::MiddleThermalCredit(VARIANT vArea, VARIANT* pVal) {
  return Middle("MiddleThermalCredit", &CEffortConfig::ThermalCredit_, vArea, pVal);
}

// The member pointer picks which value is estimated, so the four public methods share one
// calculation.
HRESULT CEffortConfig::Middle(const char* method, zel::CXmlDouble CEffortConfig::*field,
                              const VARIANT& vArea, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  VARIANT converted;
  VariantInit(&converted);
  HRESULT h = VariantChangeType(&converted, &vArea, 0, VT_R8);
  if (FAILED(h)) {
    Log(zel::LEVEL_ERROR, std::string("CEffortConfig::") + method + " - error getting area param");
    return h;
  }
  const double x = converted.dblVal;
  const double a = Area_.get();
  const double v = (this->*field).get();
  double result = v;
  auto* list = dynamic_cast<CEffortConfigCollection*>(collection());
  // The entry's own value is the answer when the requested area is 0 or its own, when the entry
  // has area 0, or when it is in no list. The same holds when no neighbour is found.
  if (!EffortEqual(x, 0) && !EffortEqual(x, a) && !EffortEqual(a, 0) && list != nullptr) {
    if (const CEffortConfig* n = list->Neighbour(*this, x > a)) {
      double xlo = a, ylo = v, xhi = n->Area_.get(), yhi = (n->*field).get();
      if (xhi < xlo) {
        std::swap(xlo, xhi);
        std::swap(ylo, yhi);
      }
      // With 10 at area 100 and 14 at area 200, area 150 gives 10 + 4 / 100 * 50 = 12. The divisor
      // is not zero because Neighbour passes over entries of equal area.
      result = ylo + (yhi - ylo) / (xhi - xlo) * (x - xlo);
    }
  }
  h = VariantClear(pVal);
  if (FAILED(h)) return h;
  pVal->vt = VT_R8;
  pVal->dblVal = result;
  return S_OK;
}

CEffortConfig* CEffortConfigCollection::Neighbour(const CEffortConfig& entry, bool larger) const {
  CEffortConfig* best = nullptr;
  const double a = entry.area();
  for (long i = 0; i < Count(); ++i) {
    auto* other = dynamic_cast<CEffortConfig*>(ItemAt(i));
    // Process and placement must match exactly here, case included, while FindWithParam ignores
    // case.
    if (other == nullptr || other->process() != entry.process() || other->placement() != entry.placement())
      continue;
    const double b = other->area();
    if (EffortEqual(a, b) || (larger ? !(b > a) : !(b < a))) continue;
    // Keeps the closest area on the wanted side, so the list need not be sorted; of equal areas
    // the first stays.
    if (best == nullptr || (larger ? b < best->area() : b > best->area())) best = other;
  }
  return best;
}

HRESULT CEffortConfigCollection::FindWithParam(BSTR Process, VARIANT vArea, VARIANT vPlacement,
                                               VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  double step = 0;
  if (vArea.vt != VT_EMPTY && !com::IsMissing(vArea)) {
    VARIANT area;
    VariantInit(&area);
    // The step stays 0, meaning any area, only when the area is absent or cannot be converted,
    // since EffortAreaStep returns at least 100.
    if (SUCCEEDED(VariantChangeType(&area, &vArea, 0, VT_R8))) step = EffortAreaStep(area.dblVal);
  }
  std::string placement;
  if (vPlacement.vt != VT_EMPTY && !com::IsMissing(vPlacement)) {
    VARIANT text;
    VariantInit(&text);
    if (SUCCEEDED(VariantChangeType(&text, &vPlacement, 0, VT_BSTR))) {
      placement = ToUtf8(text.bstrVal);
      VariantClear(&text);
    }
  }
  const std::string process = ToUtf8(Process);
  long found = -1;
  for (long i = 0; i < Count() && found < 0; ++i) {
    auto* e = dynamic_cast<CEffortConfig*>(ItemAt(i));
    if (e == nullptr || !zel::CStringUtility::equalsNoCase(e->process(), process)) continue;
    // An entry with area 0 fits any request; otherwise a request for 160 becomes step 200 and
    // matches only entries of 200.
    if (!(EffortEqual(e->area(), 0) || step == 0 || EffortEqual(e->area(), step))) continue;
    if (e->placement().empty() || placement.empty() ||
        zel::CStringUtility::equalsNoCase(e->placement(), placement))
      found = i;
  }
  HRESULT h = VariantClear(pVal);
  if (FAILED(h)) return h;
  pVal->vt = VT_I4;
  // No match is reported as -1 with S_OK, not as an error.
  pVal->lVal = found;
  return S_OK;
}

}  // namespace presetto
