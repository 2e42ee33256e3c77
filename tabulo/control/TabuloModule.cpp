// The list control's module: the control and its two property pages, the
// type library 1.1.
#include "CTabuloCtrl.h"
#include "CTabuloPropPage.h"
#include "CTabuColumn.h"
#include "CTabuRow.h"
#include "com/module.h"

namespace {

// One entry for each class the module registers, with its class type as the template argument. The
// designated initializers must follow the member order of the entry's struct, and a field left
// out, such as viProgId for the property pages, takes its default. Hosts can look classes up by
// these ids, so changing one breaks them.
const com::ObjectEntry kObjects[] = {
    com::ObjectEntryOf<tabulo::CTabuloCtrl>({.progId = "TABULO.TabuloCtrl.1",
                                             .viProgId = "TABULO.TabuloCtrl",
                                             .text = "Tabulo Control",
                                             .controlVersion = "1.1",
                                             .miscStatus = hmqt::kControlMiscStatus}),
    com::ObjectEntryOf<tabulo::CTabuloPropPage>(
        {.progId = "TABULO.TabuloPropPage.1", .text = "Tabulo Eigenschaften"}),
    com::ObjectEntryOf<tabulo::CTabuloPropPage2>(
        {.progId = "Tabulo.CTabuloPropPage2", .text = "Tabulo Buttons"}),
    com::ObjectEntryOf<tabulo::CTabuColumn>({.progId = "TABULO.Column.1",
                                             .viProgId = "TABULO.Column",
                                             .text = "Column of the list"}),
    com::ObjectEntryOf<tabulo::CTabuRow>({.progId = "TABULO.Row.1", .viProgId = "TABULO.Row",
                                          .text = "Row of the list"}),
};

}  // namespace

// The outer parentheses keep the commas inside the braces from being taken as separators of macro
// arguments.
HM_COM_MODULE(kObjects, (com::TypeLibRegistration{LIBID_TABULOLib, "TABULOLib",
                                                  "Tabulo ActiveX Control module", 1, 1}))
