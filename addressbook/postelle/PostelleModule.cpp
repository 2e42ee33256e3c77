// The module of the book of the user's contacts: one creatable class, the
// manager, registered with its versioned and version-independent ProgID,
// "OutlookManager Class" and the apartment model, and the type library 1.0;
// the contacts window and the desktop's opener.
#include "COutlookManager.h"
#include "PostelleWindows.h"
#include "com/module.h"

namespace {

[[maybe_unused]] const bool kWindowsInstalled = (postelle::InstallWindows(), true);

const com::ObjectEntry kObjects[] = {
    com::ObjectEntryOf<postelle::COutlookManager>({.progId = "Postelle.OutlookManager.1",
                                                   .viProgId = "Postelle.OutlookManager",
                                                   .text = "OutlookManager Class"}),
};

}  // namespace

HM_COM_MODULE(kObjects, (com::TypeLibRegistration{LIBID_POSTELLELib, "POSTELLELib", "Postelle 1.0 Typbibliothek", 1, 0}))
