// The space, storey, workspace and project wizards (parts "SpaceWizards",
// "StoreyWizards", "WorkspaceWizards", "ProjectWizards"): a wizard's method, description and
// how it is shown. Every entry writes METHOD and DESCRIPTION first (unlike
// the dispid order of its properties). No DEFAULT element: every entry is
// written by every save.
//
//   <SPACEWIZARD NAME="..."> METHOD DESCRIPTION NORMALIMAGE SMALLIMAGE </SPACEWIZARD>
//   <STOREYWIZARD ...>  the same
//   <WORKSPACEWIZARD NAME="..."> METHOD DESCRIPTION ICON SUPPORTEDVERSION </WORKSPACEWIZARD>
//   <PROJECTWIZARD ...> the same
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_IMAGEWIZARD_FIELDS(X)                  \
  X("METHOD", String, Method, 5, "")                   \
  X("DESCRIPTION", String, Description, 4, "")         \
  X("NORMALIMAGE", String, NormalImage, 3, "")         \
  X("SMALLIMAGE", String, SmallImage, 2, "")

#define PRESETTO_WORKSPACEWIZARD_FIELDS(X)              \
  X("METHOD", String, Method, 4, "")                   \
  X("DESCRIPTION", String, Description, 3, "")         \
  X("ICON", Integer, Icon, 2, 0)                       \
  X("SUPPORTEDVERSION", Integer, SupportedVersion, 5, 0)

// The project wizards (part "ProjectWizards") write the same fields.
#define PRESETTO_PROJECTWIZARD_FIELDS(X) PRESETTO_WORKSPACEWIZARD_FIELDS(X)

namespace presetto {

class CSpaceWizard : public CatalogueEntry<CSpaceWizard, SpaceWizard, IZelSpaceWizard> {
  PRESETTO_FIELDS(PRESETTO_IMAGEWIZARD_FIELDS)
};
PRESETTO_COLLECTION(SpaceWizard, "SPACEWIZARDS", "SPACEWIZARD", true);

class CStoreyWizard : public CatalogueEntry<CStoreyWizard, StoreyWizard, IZelStoreyWizard> {
  PRESETTO_FIELDS(PRESETTO_IMAGEWIZARD_FIELDS)
};
PRESETTO_COLLECTION(StoreyWizard, "STOREYWIZARDS", "STOREYWIZARD", true);

class CWorkspaceWizard : public CatalogueEntry<CWorkspaceWizard, WorkspaceWizard, IZelWorkspaceWizard> {
  PRESETTO_FIELDS(PRESETTO_WORKSPACEWIZARD_FIELDS)
};
PRESETTO_COLLECTION(WorkspaceWizard, "WORKSPACEWIZARDS", "WORKSPACEWIZARD", true);

class CProjectWizard : public CatalogueEntry<CProjectWizard, ProjectWizard, IZelProjectWizard> {
  PRESETTO_FIELDS(PRESETTO_PROJECTWIZARD_FIELDS)
};
PRESETTO_COLLECTION(ProjectWizard, "PROJECTWIZARDS", "PROJECTWIZARD", true);

}  // namespace presetto
