// The building constructions (part "BuildingConstructions"): named kinds of
// construction with one number, tau.
//
//   <BUILDINGCONSTRUCTION NAME="..."> TAU </BUILDINGCONSTRUCTION>
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_BUILDINGCONSTRUCTION_FIELDS(X) X("TAU", Double, tau, 2, 0.0)

namespace presetto {

class CBuildingConstruction
    : public CatalogueEntry<CBuildingConstruction, BuildingConstruction, IZelBuildingConstruction> {
  PRESETTO_FIELDS(PRESETTO_BUILDINGCONSTRUCTION_FIELDS)
};
PRESETTO_COLLECTION(BuildingConstruction, "BUILDINGCONSTRUCTIONS", "BUILDINGCONSTRUCTION", true);

}  // namespace presetto
