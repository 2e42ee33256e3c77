// The wall diagram's module: the control with its property page and the
// windowless wall structure object, the type library 1.0.
#include "CLamelloCtrl.h"
#include "CLamelloPropPage.h"
#include "CWallStructure.h"
#include "com/module.h"

namespace {

// Registration takes its ProgIDs and texts from this table, and the registry test compares them
// literally, so change both together. Only the wall structure has a version-independent ProgID.
const com::ObjectEntry kObjects[] = {
    com::ObjectEntryOf<lamello::CLamelloCtrl>({.progId = "LAMELLO.LamelloCtrl.1",
                                               .text = "Lamello Control",
                                               .controlVersion = "1.0",
                                               .miscStatus = hmqt::kControlMiscStatus}),
    com::ObjectEntryOf<lamello::CLamelloPropPage>(
        {.progId = "LAMELLO.LamelloPropPage.1", .text = "Lamello Property Page"}),
    com::ObjectEntryOf<lamello::CWallStructure>({.progId = "Lamello.WallStructure.1",
                                                 .viProgId = "Lamello.WallStructure",
                                                 .text = "WallStructure Class"}),
};

}  // namespace

// The parentheses around the type library argument keep the commas inside its braces from
// splitting it into several macro arguments. The final 1, 0 is the library version.
HM_COM_MODULE(kObjects, (com::TypeLibRegistration{LIBID_LAMELLOLib, "LAMELLOLib",
                                                  "Lamello ActiveX Control module", 1, 0}))
