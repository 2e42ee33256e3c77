// Every class of the object map, and that its object templates are made
// once, in the source of its part of the map (QuadrelObjectMap<N>.cpp).
//
// A class's wrappers (com::ComObject<T>, com::Creator<T>) bring with them
// the class's vtable and so every inline virtual function of the class and
// of its template bases: compiled anew in each source that makes or creates
// such an object, they were a third of the server's build. The build gives
// this header to every source of the model and of its tests before the
// source's own text (-include), so that each source that creates an object
// of the map only calls its wrappers.
#pragma once

#include "AdminChildren.h"
#include "CAcousticModel.h"
#include "CActor.h"
#include "CAdministrationEntity.h"
#include "CBuilding.h"
#include "CBuildingStorey.h"
#include "CConfiguration.h"
#include "CConsumptionRelationship.h"
#include "CCosts.h"
#include "CCounter.h"
#include "CCoveringDoor.h"
#include "CCriteria.h"
#include "CDataSourceSet.h"
#include "CDateAndTime.h"
#include "CElectricalFixture.h"
#include "CElectricalSystem.h"
#include "CEnvelopeElement.h"
#include "CGeometry.h"
#include "CHeatingSystem.h"
#include "CHeatingSystemThermalModel.h"
#include "CIdent.h"
#include "CLoadDesignCriteria.h"
#include "CMaterial.h"
#include "CMetering.h"
#include "COccupancyNumber.h"
#include "CParameter.h"
#include "CProduct.h"
#include "CProject.h"
#include "CProjectPhase.h"
#include "CProjectTeam.h"
#include "CRealEstate.h"
#include "CRepresentationItem.h"
#include "CRoot.h"
#include "CRootImpl.h"
#include "CSimulation.h"
#include "CSite.h"
#include "CSpace.h"
#include "CSpaceDevice.h"
#include "CSpaceParts.h"
#include "CSpatialElement.h"
#include "CSupply.h"
#include "CSystems.h"
#include "CTariff.h"
#include "CThermalModel.h"
#include "CThermalZone.h"
#include "CThermalZoneConnection.h"
#include "CThermalZoneUseCase.h"
#include "CWaterSystem.h"
#include "CWeatherData.h"
#include "DeviceThermalModels.h"
#include "Devices.h"
#include "Site.h"
#include "com/object.h"

#define QUADREL_OBJECT(Class) HM_COM_OBJECT_MADE_ELSEWHERE(quadrel::Class)
#define QUADREL_DEVICE(Class, ...) HM_COM_OBJECT_MADE_ELSEWHERE(quadrel::Class)
#include "QuadrelObjectMap1.def"
#include "QuadrelObjectMap2.def"
#include "QuadrelObjectMap3.def"
#include "DeviceKinds.def"
#include "QuadrelObjectMap5.def"
#undef QUADREL_DEVICE
#undef QUADREL_OBJECT
