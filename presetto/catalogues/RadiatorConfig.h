// Radiator, water-system and light-fixture configurations (parts
// "RadiatorConfigs", "WatersystemConfigs", "LightFixtureConfigs"): plain
// families of building-services equipment types. None keeps DEFAULT: every
// entry is written by every save.
//
//   <RADIATORCONFIG NAME="..."> TEXT TYPE PRECONTROL </RADIATORCONFIG>
//   <WATERSYSTEMCONFIG NAME="..."> TYPE CONSUMPTION </WATERSYSTEMCONFIG>
//   <LIGHTFIXTURECONFIG NAME="..."> RATEDPOWER ETA MYB
//     SENSIBLELOADTORADIATIVE BUILTINTYPE OUTFLOWTYPE AIRFLOWRATE </...>
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_RADIATORCONFIG_FIELDS(X)              \
  X("TEXT", String, Text, 2, "")                       \
  X("TYPE", String, Type, 3, "")                       \
  X("PRECONTROL", Bool, Precontrol, 4, false)

#define PRESETTO_WATERSYSTEMCONFIG_FIELDS(X)           \
  X("TYPE", String, Type, 2, "")                       \
  X("CONSUMPTION", Double, Consumption, 3, 0.0)

#define PRESETTO_LIGHTFIXTURECONFIG_FIELDS(X)                         \
  X("RATEDPOWER", Double, RatedPower, 2, 0.0)                         \
  X("ETA", Double, Eta, 3, 0.0)                                       \
  X("MYB", Double, MyB, 4, 0.0)                                       \
  X("SENSIBLELOADTORADIATIVE", Double, SensibleLoadToRadiative, 5, 0.0) \
  X("BUILTINTYPE", String, BuiltinType, 6, "")                        \
  X("OUTFLOWTYPE", String, OutflowType, 7, "")                        \
  X("AIRFLOWRATE", Double, AirflowRate, 8, 0.0)

namespace presetto {

class CRadiatorConfig : public CatalogueEntry<CRadiatorConfig, RadiatorConfig, IZelRadiatorConfig> {
  PRESETTO_FIELDS(PRESETTO_RADIATORCONFIG_FIELDS)
};
PRESETTO_COLLECTION(RadiatorConfig, "RADIATORCONFIGS", "RADIATORCONFIG", true);

class CWatersystemConfig
    : public CatalogueEntry<CWatersystemConfig, WatersystemConfig, IZelWatersystemConfig> {
  PRESETTO_FIELDS(PRESETTO_WATERSYSTEMCONFIG_FIELDS)
};
PRESETTO_COLLECTION(WatersystemConfig, "WATERSYSTEMCONFIGS", "WATERSYSTEMCONFIG", true);

class CLightFixtureConfig
    : public CatalogueEntry<CLightFixtureConfig, LightFixtureConfig, IZelLightFixtureConfig> {
  PRESETTO_FIELDS(PRESETTO_LIGHTFIXTURECONFIG_FIELDS)
};
PRESETTO_COLLECTION(LightFixtureConfig, "LIGHTFIXTURECONFIGS", "LIGHTFIXTURECONFIG", true);

}  // namespace presetto
