// The user behaviours (part "UserBehaviours"): named sets of the factors
// fNU, dti, fNUWW, fHHS and an unheated area. No DEFAULT element: every
// entry counts as the user's own and is written by every save.
//
//   <USERBEHAVIOUR NAME="..."> FNU DTI FNUWW FHHS UNHEATEDAREA </USERBEHAVIOUR>
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_USERBEHAVIOUR_FIELDS(X)               \
  X("FNU", Double, fNU, 2, 0.0)                        \
  X("DTI", Double, dti, 3, 0.0)                        \
  X("FNUWW", Double, fNUWW, 4, 0.0)                    \
  X("FHHS", Double, fHHS, 5, 0.0)                      \
  X("UNHEATEDAREA", Double, UnheatedArea, 6, 0.0)

namespace presetto {

class CUserBehaviour : public CatalogueEntry<CUserBehaviour, UserBehaviour, IZelUserBehaviour> {
  PRESETTO_FIELDS(PRESETTO_USERBEHAVIOUR_FIELDS)
};
PRESETTO_COLLECTION(UserBehaviour, "USERBEHAVIOURS", "USERBEHAVIOUR", true);

}  // namespace presetto
