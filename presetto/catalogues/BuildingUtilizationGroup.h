// The usage groups: one catalogue per building-usage catalogue, stored as
// the BUILDINGUTILIZATIONGROUPS block of the usage part file (it can also
// be saved to and opened from a file of its own with that root). No
// DEFAULT element: every group is always written.
//
//   <BUILDINGUTILIZATIONGROUP NAME="..."> ENTITIESMIN ENTITIESMAX FORM TYPE </...>
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_BUILDINGUTILIZATIONGROUP_FIELDS(X) \
  X("ENTITIESMIN", Integer, EntitiesMin, 2, 0)      \
  X("ENTITIESMAX", Integer, EntitiesMax, 3, 0)      \
  X("FORM", String, Form, 4, "")                    \
  X("TYPE", String, Type, 5, "")

namespace presetto {

class CBuildingUtilizationGroup
    : public CatalogueEntry<CBuildingUtilizationGroup, BuildingUtilizationGroup,
                            IZelBuildingUtilizationGroup> {
  PRESETTO_FIELDS(PRESETTO_BUILDINGUTILIZATIONGROUP_FIELDS)
};
PRESETTO_COLLECTION(BuildingUtilizationGroup, "BUILDINGUTILIZATIONGROUPS",
                    "BUILDINGUTILIZATIONGROUP", true);

}  // namespace presetto
