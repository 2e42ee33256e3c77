// The services, usage and location catalogues: document types, locations,
// wizards, usages with their groups, room configurations and parameters,
// boilers and burners, system and energy-source configurations, fixtures,
// cost parameters, M-Bus devices, communication channels, name lists and
// the postal-code table.
//
// A family with its values has a header of its own, its fields one table
// (see FamilyTable.h); the families declared here hold what the catalogue
// root and the class objects need of them so far: their classes, tags,
// start switches, owned sub-collections and embedded records.
#pragma once

#include "catalogues/BoilerConfig.h"
#include "catalogues/BuildingConstruction.h"
#include "catalogues/BuildingState.h"
#include "catalogues/BuildingUtilization.h"
#include "catalogues/Characteristic.h"
#include "catalogues/CommunicationChannel.h"
#include "catalogues/CostParameter.h"
#include "catalogues/DocType.h"
#include "catalogues/EnergySource.h"
#include "catalogues/EffortConfig.h"
#include "catalogues/ElectricalFixtureConfig.h"
#include "catalogues/FurnitureCfg.h"
#include "catalogues/GeoLocation.h"
#include "catalogues/MBus.h"
#include "catalogues/NameList.h"
#include "catalogues/Plz2Try.h"
#include "catalogues/RadiatorConfig.h"
#include "catalogues/ReferenceLocation.h"
#include "catalogues/SystemConfig.h"
#include "catalogues/UserBehaviour.h"
#include "catalogues/Wizards.h"
#include "envelope/EnvelopeFamilies.h"
#include "framework/Catalogue.h"

namespace presetto {

// ---- plain families
PRESETTO_ENTRY(BasementType);
PRESETTO_COLLECTION(BasementType, "BASEMENTTYPES", "BASEMENTTYPE", true);

}  // namespace presetto
