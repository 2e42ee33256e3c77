// The usage defaults of a room configuration: named rows with a group, a
// type, a profile, a count and a percentage, kept only inside their room
// configuration (its child element USAGEDEFAULTS). No DEFAULT element: every
// row is written whenever its room configuration is.
//
//   <USAGEDEFAULT NAME="..."> GROUP TYPE PROFILE COUNT PERCENTAGE </USAGEDEFAULT>
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_USAGEDEFAULT_FIELDS(X)            \
  X("GROUP", String, Group, 2, "")                 \
  X("TYPE", String, Type, 4, "")                   \
  X("PROFILE", String, Profile, 3, "")             \
  X("COUNT", Integer, Count, 5, 0)                 \
  X("PERCENTAGE", Double, Percentage, 6, 0.0)

namespace presetto {

class CUsageDefault : public CatalogueEntry<CUsageDefault, UsageDefault, IZelUsageDefault> {
  PRESETTO_FIELDS(PRESETTO_USAGEDEFAULT_FIELDS)
};

class CUsageDefaultCollection
    : public CatalogueCollection<CUsageDefaultCollection, UsageDefaultCollection,
                                 IZelUsageDefaultCollection, CUsageDefault> {
 public:
  static constexpr CollectionTags kTags{"USAGEDEFAULTS", "USAGEDEFAULT", true};
  // Replaces the rows by copies of source's: same names, order and values.
  // False (with the rows copied so far) when a row cannot be made.
  bool CopyFrom(const CUsageDefaultCollection& source);
};

}  // namespace presetto
