// The room configurations: named usage profiles of a kind of room, kept in
// the building-usage part file as its ROOMCONFIGS block (no part of their
// own). 59 children in file order (the spellings are those of the files and
// clients: REALTIVEHUMIDITY, LIGHTEFFICENCY, LigthingType,
// OperatingEfficency, AirexchangeMin). DEFAULT is always written; whether a
// shipped configuration is written at all follows the collection's own
// with-default flag, which only the building-usage catalogue sets.
//
// Copy(NewName) makes a new configuration in the same collection with every
// value but the name and the Default flag, and copies of the usage defaults.
#pragma once

#include "catalogues/FamilyTable.h"
#include "catalogues/UsageDefault.h"

// clang-format off
#define PRESETTO_ROOMCONFIG_FIELDS(X) \
  X("DESCRIPTION", String, Description, 2, "") \
  X("NORMCONFIGTYPE", String, NormConfigType, 32, "") \
  X("DEFAULT", Default, Default, 30, false) \
  X("ETAB", Double, EtaB, 3, 0.0) \
  X("EN", Integer, EN, 4, 0) \
  X("ELECTRICALFIXTUREDEFAULT", Double, ElectricalFixtureDefault, 5, 0.0) \
  X("LIGHTFIXTUREDEFAULT", Double, LightFixtureDefault, 6, 0.0) \
  X("OCCUPANCYDEFAULT", Double, OccupancyDefault, 7, 0.0) \
  X("COLDWATER", Double, ColdWater, 9, 0.0) \
  X("HOTWATER", Double, HotWater, 10, 0.0) \
  X("COLDWATERTEMPERATURE", Double, ColdWaterTemperature, 11, 0.0) \
  X("HOTWATERTEMPERATURE", Double, HotWaterTemperature, 12, 0.0) \
  X("MAINTENANCEWATERTEMPERATURE", Double, MaintenanceWaterTemperature, 13, 0.0) \
  X("MAINTENANCEWATER", Double, MaintenanceWater, 14, 0.0) \
  X("STANDARDINTERNALTEMPERATURE", Double, StandardInternalTemperature, 15, 0.0) \
  X("STANDARDCOOLINGLOADTEMPERATURE", Double, StandardCoolingloadTemperature, 31, 0.0) \
  X("AIREXCHANGEMIN", Double, AirexchangeMin, 16, 0.0) \
  X("ISADMINISTRATIVEUSAGE", Bool, IsAdministrativeUsage, 17, false) \
  X("AIREXCHANGECONSTRAINT", String, AirExchangeConstraint, 18, "") \
  X("AIREXCHANGERATE", String, AirExchangeRate, 19, "") \
  X("OUTSIDEAIRPERPERSON", Double, OutsideAirPerPerson, 20, 0.0) \
  X("ISSMOKINGALLOWED", Bool, IsSmokingAllowed, 21, false) \
  X("DRYBULBTEMPERATURE", String, DryBulbTemperature, 22, "") \
  X("LOWERDRYBULBTEMPERATURE", String, LowerDryBulbTemperature, 52, "") \
  X("REALTIVEHUMIDITY", String, RelativeHumidity, 23, "") \
  X("HUMIDITYBANDWIDTH", Double, HumidityBandWidth, 24, 0.0) \
  X("HEATINGCATEGORYTEMPERATURECHANNEL", String, HeatingCategoryTemperatureChannel, 26, "") \
  X("HEATINGCATEGORYTEMPERATURE", Double, HeatingCategoryTemperature, 25, 0.0) \
  X("COOLINGCATEGORYTEMPERATURECHANNEL", String, CoolingCategoryTemperatureChannel, 28, "") \
  X("COOLINGCATEGORYTEMPERATURE", Double, CoolingCategoryTemperature, 27, 0.0) \
  X("NORMDOMESTICWATERTYPE", String, NormDomesticWaterType, 33, "") \
  X("EXTERNALDEMAND", Double, ExternalDemand, 34, 0.0) \
  X("NORMBASEDON", String, NormBasedOn, 35, "") \
  X("NORMMULTIPLIER", Double, NormMultiplier, 36, 0.0) \
  X("NORMDEMAND", Double, NormDemand, 37, 0.0) \
  X("PEAKTAPPINGS", Integer, PeakTappings, 38, 0) \
  X("MAINTENANCEFACTOR", Double, MaintenanceFactor, 39, 0.0) \
  X("LIGHTINGTYPE", String, LigthingType, 40, "") \
  X("LAMPTYPE", String, LampType, 41, "") \
  X("LIGHTEFFICENCY", Double, LightEfficency, 43, 0.0) \
  X("OPERATINGEFFICIENCY", Double, OperatingEfficency, 44, 0.0) \
  X("USAGELEVELHEIGHT", Double, UsagelevelHeight, 45, 0.0) \
  X("PRESENCECONTROL", String, PresenceControl, 46, "") \
  X("DAYLIGHTDEPENDINGCONTROL", String, DaylightDependingControl, 47, "") \
  X("ARTIFICIALLIGHTINGMODE", String, ArtificialLightingMode, 48, "") \
  X("REDUCTIONFACTOR", Double, ReductionFactor, 42, 0.0) \
  X("DELTATHETAI", Double, DeltaThetaI, 49, 0.0) \
  X("SETPOINTCOOLINGTEMPERATURE", Double, SetpointCoolingTemperature, 50, 0.0) \
  X("SETPOINTHEATINGTEMPERATURE", Double, SetpointHeatingTemperature, 51, 0.0) \
  X("USAGEDEFAULTS", Owned, UsageDefaults, 8, CUsageDefaultCollection) \
  X("AIREXCHANGERATEMIN", Double, AirExchangeRateMin, 53, 0.0) \
  X("AIREXCHANGERATEMAX", Double, AirExchangeRateMax, 54, 0.0) \
  X("OCCUPANCYDENSITY", String, OccupancyDensity, 55, "") \
  X("RELATIVEABSENCECA", Double, RelativeAbsenceCA, 56, 0.0) \
  X("SPACEINDEXK", Double, SpaceIndexK, 57, 0.0) \
  X("BUILDINGUSAGEFT", Double, BuildingUsageFT, 58, 0.0) \
  X("OPERATINGHOURSPERDAYCOOLING", Integer, OperatingHoursPerDayCooling, 59, 0) \
  X("OPERATINGHOURSPERDAYHEATING", Integer, OperatingHoursPerDayHeating, 60, 0) \
  X("OPERATINGDAYSPERYEAR", Integer, OperatingDaysPerYear, 61, 0)
// clang-format on

namespace presetto {

class CRoomConfig : public CatalogueEntry<CRoomConfig, RoomConfig, IZelRoomConfig> {
  PRESETTO_FIELDS(PRESETTO_ROOMCONFIG_FIELDS)

 public:
  HRESULT Copy(BSTR NewName, IZelRoomConfig** pVal) override;
};

PRESETTO_COLLECTION(RoomConfig, "ROOMCONFIGS", "ROOMCONFIG", false);

}  // namespace presetto
