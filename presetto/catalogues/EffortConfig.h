// The effort lists: per plant process, placement and reference area the
// effort, energy, auxiliary energy and thermal credit. An effort list has
// no part of its own; every system configuration owns one ("EFFORTCONFIGS").
//
//   <EFFORTCONFIG NAME="..."> PROCESS PLACEMENT AREA EFFORT ENERGY
//     HELPENERGY THERMALCREDIT </EFFORTCONFIG>
//
// The Middle methods give a value for any area on the straight line
// through the entry and its neighbour (same process and placement, exact
// text; the nearest area beyond the entry's towards the area asked for);
// FindWithParam finds a table entry by process (without regard to case),
// area step and placement. Walks go in position order.
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_EFFORTCONFIG_FIELDS(X)                \
  X("PROCESS", String, Process, 2, "")                 \
  X("PLACEMENT", String, Placement, 3, "")             \
  X("AREA", Double, Area, 4, 0.0)                      \
  X("EFFORT", Double, Effort, 5, 0.0)                  \
  X("ENERGY", Double, Energy, 6, 0.0)                  \
  X("HELPENERGY", Double, HelpEnergy, 7, 0.0)          \
  X("THERMALCREDIT", Double, ThermalCredit, 8, 0.0)

namespace presetto {

// Equality of two stored numbers: |a - b| <= min(|a|, |b|) * 100 epsilon
// (so only 0 equals 0).
bool EffortEqual(double a, double b);

// The area step FindWithParam looks for: the first of 100 ... 5000 not
// below the area, 10000 above 5000 (an area of 0 or below gives 100).
double EffortAreaStep(double area);

class CEffortConfig : public CatalogueEntry<CEffortConfig, EffortConfig, IZelEffortConfig> {
  PRESETTO_FIELDS(PRESETTO_EFFORTCONFIG_FIELDS)

 public:
  HRESULT MiddleEffort(VARIANT vArea, VARIANT* pVal) override;
  HRESULT MiddleEnergy(VARIANT vArea, VARIANT* pVal) override;
  HRESULT MiddleHelpEnergy(VARIANT vArea, VARIANT* pVal) override;
  HRESULT MiddleThermalCredit(VARIANT vArea, VARIANT* pVal) override;

  double area() const { return Area_.get(); }
  const std::string& process() const { return Process_.get(); }
  const std::string& placement() const { return Placement_.get(); }

 private:
  // The value of the field for the area (an entry of no list gives the
  // stored value where it would need a neighbour).
  HRESULT Middle(const char* method, zel::CXmlDouble CEffortConfig::*field, const VARIANT& vArea,
                 VARIANT* pVal);
};

class CEffortConfigCollection
    : public CatalogueCollection<CEffortConfigCollection, EffortConfigCollection,
                                 IZelEffortConfigCollection, CEffortConfig> {
 public:
  static constexpr CollectionTags kTags{"EFFORTCONFIGS", "EFFORTCONFIG", true};

  HRESULT FindWithParam(BSTR Process, VARIANT vArea, VARIANT vPlacement, VARIANT* pVal) override;
  // The nearest entry of the same process and placement (exact) whose
  // area lies beyond the entry's in the direction asked; null when none.
  CEffortConfig* Neighbour(const CEffortConfig& entry, bool larger) const;
};

}  // namespace presetto
