// The configuration parameters of a building usage: free name, type and
// value triples, stored as the PARAMETERS block inside the usage's element.
// VALUE is kept as text whatever TYPE says; the name can be changed (the
// catalogue's rename). No DEFAULT element: every parameter is written. The
// list's own Save, SaveEx and Flush (not on its interface) write the root
// "CONFIGPARAMETERS".
//
//   <CONFIGPARAMETER NAME="..."> TYPE VALUE </CONFIGPARAMETER>
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_CONFIGPARAMETER_FIELDS(X) \
  X("TYPE", String, Type, 2, "")           \
  X("VALUE", String, Value, 3, "")

namespace presetto {

class CConfigParameter : public CatalogueEntry<CConfigParameter, ConfigParameter, IZelConfigParameter> {
  PRESETTO_FIELDS(PRESETTO_CONFIGPARAMETER_FIELDS)
};
PRESETTO_COLLECTION(ConfigParameter, "CONFIGPARAMETERS", "CONFIGPARAMETER", true);

}  // namespace presetto
