// The object map, part 3: criteria, energy sources, weather, occupancy, spatial elements and spaces.
// See QuadrelObjectMap.h.
#include "QuadrelObjectMap.h"

#include "CActor.h"
#include "CBuilding.h"
#include "CConfiguration.h"
#include "CCriteria.h"
#include "CDataSourceSet.h"
#include "CEnvelopeElement.h"
#include "CDateAndTime.h"
#include "CMaterial.h"
#include "CProduct.h"
#include "CIdent.h"
#include "CParameter.h"
#include "CProject.h"
#include "CProjectPhase.h"
#include "CProjectTeam.h"
#include "Devices.h"
#include "CRoot.h"
#include "CRootImpl.h"
#include "CLoadDesignCriteria.h"
#include "COccupancyNumber.h"
#include "CTariff.h"
#include "Site.h"
#include "CSpace.h"
#include "CSpaceDevice.h"
#include "CCoveringDoor.h"
#include "CSystems.h"
#include "CBuildingStorey.h"
#include "CSimulation.h"
#include "CThermalModel.h"
#include "CWaterSystem.h"
#include "CHeatingSystem.h"

namespace quadrel {

std::span<const com::ObjectEntry> ObjectMapPart3() {
  static const com::ObjectEntry kObjects[] = {
      MapEntry<CGeometricCriteria>(),
      MapEntry<CLightDesignCriteria>(),
      MapEntry<CDomesticwaterDesignCriteria>(),
      MapEntry<CEnergySource>(),
      MapEntry<CEnergySourceCollection>(),
      MapEntry<CWaterTerminal>(),
      MapEntry<CWaterTerminalCollection>(),
      MapEntry<CWeatherData>(),
      MapEntry<CEnergySourceConsumptionRelationship>(),
      MapEntry<CEnergySourceConsumptionRelationshipCollection>(),
      MapEntry<CLoadDesignCriteria>(),
      MapEntry<COccupancyNumber>(),
      MapEntry<COccupancyNumberCollection>(),
      MapEntry<CSpatialElement>(),
      MapEntry<CSpatialElementElementRelationship>(),
      MapEntry<CSpatialElementElementRelationshipCollection>(),
      MapEntry<CSpace>(),
      MapEntry<CSpaceCollection>(),
      MapEntry<CRegion>(),
      MapEntry<CRegionCollection>(),
      MapEntry<CBuildingStorey>(),
      MapEntry<CBuildingPart>(),
      MapEntry<CZelDocumentType>(),
  };
  return kObjects;
}

}  // namespace quadrel
