// System configurations and total emittances (parts "SystemConfigs",
// "TotalEmittances").
//
//   <SYSTEMCONFIG NAME="..."> TEXT TYPE MANUFACTOR DESCRIPTION
//     ENERGYSOURCEGROUP CLASSIFICATION SYSTEMTYPE BUILDINGTYPE DEFAULT
//     <EFFORTCONFIGS> effort entries </EFFORTCONFIGS>
//     <CHARACTERISTICS> characteristics </CHARACTERISTICS>
//   </SYSTEMCONFIG>
//
// Both lists belong to the configuration, are written always (also empty)
// and keep their with-default switch on; a list element read twice feeds
// the same list. A total emittance is five numbers, without DEFAULT.
#pragma once

#include "catalogues/Characteristic.h"
#include "catalogues/EffortConfig.h"
#include "catalogues/FamilyTable.h"

#define PRESETTO_SYSTEMCONFIG_FIELDS(X)                                  \
  X("TEXT", String, Text, 8, "")                                         \
  X("TYPE", String, Type, 2, "")                                         \
  X("MANUFACTOR", String, Manufactor, 5, "")                             \
  X("DESCRIPTION", String, Description, 6, "")                           \
  X("ENERGYSOURCEGROUP", String, EnergySourceGroup, 3, "")               \
  X("CLASSIFICATION", String, Classification, 9, "")                     \
  X("SYSTEMTYPE", String, Systemtype, 10, "")                            \
  X("BUILDINGTYPE", Integer, BuildingType, 11, 3)                        \
  X("DEFAULT", Default, Default, 12, false)                              \
  X("EFFORTCONFIGS", Owned, EffortConfigs, 4, CEffortConfigCollection)   \
  X("CHARACTERISTICS", Owned, Characteristics, 7, CCharacteristicCollection)

#define PRESETTO_TOTALEMITTANCE_FIELDS(X)              \
  X("SAS", Double, SaS, 2, 0.0)                        \
  X("SAN", Double, SaN, 3, 0.0)                        \
  X("SAO", Double, SaO, 4, 0.0)                        \
  X("SAW", Double, SaW, 5, 0.0)                        \
  X("SAM", Double, SaM, 6, 0.0)

namespace presetto {

class CSystemConfig : public CatalogueEntry<CSystemConfig, SystemConfig, IZelSystemConfig> {
  PRESETTO_FIELDS(PRESETTO_SYSTEMCONFIG_FIELDS)

 public:
  CEffortConfigCollection* effortConfigs() const { return EffortConfigsObject(); }
  CCharacteristicCollection* characteristics() const { return CharacteristicsObject(); }
};
PRESETTO_COLLECTION(SystemConfig, "SYSTEMCONFIGS", "SYSTEMCONFIG", true);

class CTotalEmittance : public CatalogueEntry<CTotalEmittance, TotalEmittance, IZelTotalEmittance> {
  PRESETTO_FIELDS(PRESETTO_TOTALEMITTANCE_FIELDS)
};
PRESETTO_COLLECTION(TotalEmittance, "TOTALEMITTANCES", "TOTALEMITTANCE", true);

}  // namespace presetto
