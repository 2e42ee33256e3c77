// The building's costs in their least form: identity, the three totals
// and the copy. The building creates its costs with itself as owner, reads
// them from COSTS (which replaces them) and writes them after the site; a
// changed total marks the building 1.
#pragma once

#include "CCriteria.h"

namespace quadrel {

HRESULT HandOutBuilding(CRootImpl* building, IZelBuilding** pVal);

#define QUADREL_COSTS_VALUES(QUADREL_PROPERTY)                                  \
  QUADREL_PROPERTY(Investments, "INVESTMENTS", R8, Exact, 1, 0)                 \
  QUADREL_PROPERTY(CapitalCharges, "CAPITALCHARGES", R8, Exact, 1, 0)           \
  QUADREL_PROPERTY(MaintenanceCosts, "MAINTENANCECOSTS", R8, Exact, 1, 0)

class CCostsImpl : public CValueElementImpl<CCostsImpl> {
  QUADREL_VALUES(QUADREL_COSTS_VALUES)
};

class CCosts : public CPlainModelObject<CCosts, CCostsImpl, ZelCosts, IZelCosts> {
 public:
  static constexpr const char* kClassName = "CCosts";
  QUADREL_PROPERTIES(QUADREL_COSTS_VALUES)
  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(value_GlobalId(), pVal); }
  HRESULT get_Building(IZelBuilding** pVal) override { return HandOutBuilding(get_Owner(), pVal); }
};

}  // namespace quadrel
