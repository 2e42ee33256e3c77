// The building states (part "BuildingStates"): named states of a building
// with one number, the structure coefficient.
//
//   <BUILDINGSTATE NAME="..."> STRUCTURECOEFFICIENT </BUILDINGSTATE>
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_BUILDINGSTATE_FIELDS(X) X("STRUCTURECOEFFICIENT", Double, StructureCoefficient, 2, 0.0)

namespace presetto {

class CBuildingState : public CatalogueEntry<CBuildingState, BuildingState, IZelBuildingState> {
  PRESETTO_FIELDS(PRESETTO_BUILDINGSTATE_FIELDS)
};
PRESETTO_COLLECTION(BuildingState, "BUILDINGSTATES", "BUILDINGSTATE", true);

}  // namespace presetto
