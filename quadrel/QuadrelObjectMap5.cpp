// The object map, part 5: fixtures, coverings, doors, systems, models, costs and simulation.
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

std::span<const com::ObjectEntry> ObjectMapPart5() {
  static const com::ObjectEntry kObjects[] = {
      // Envelope elements and spaces.
      MapEntry<CElectricalAppliance>(),
      MapEntry<CElectricalFixture>(),
      MapEntry<CLightFixture>(),
      MapEntry<CFurniture>(),

      // Building elements.
      MapEntry<CCovering>(),
      MapEntry<CDoor>(),
      MapEntry<CBuildingSystemRelationship>(),
      MapEntry<CBuildingSystemRelationshipCollection>(),
      MapEntry<CHeatingSystem>(),
      MapEntry<CWaterSystem>(),
      MapEntry<CElectricalSystem>(),
      MapEntry<CFurnitureCollection>(),
      MapEntry<CThermalModel>(),
      MapEntry<CThermalModelCollection>(),
      MapEntry<CAcousticModel>(),
      MapEntry<CAcousticModelCollection>(),

      // The building.
      MapEntry<CBuildingStoreyCollection>(),
      MapEntry<CBuildingPartCollection>(),
      MapEntry<CCosts>(),
      MapEntry<CCostItem>(),
      MapEntry<CCostItemCollection>(),
      MapEntry<CCostPart>(),

      // Service systems and models.
      MapEntry<CThermalZoneUseCase>(),
      MapEntry<CSimulation>(),
      MapEntry<CSimulationCollection>(),
      MapEntry<CSimulationResultSet>(),
      MapEntry<CSimulationResultSetCollection>(),
      MapEntry<CSimulationResult>(),
      MapEntry<CSimulationResultCollection>(),
      MapEntry<CThermalZone>(),
      MapEntry<CThermalZoneCollection>(),
      MapEntry<CThermalZoneConnection>(),
      MapEntry<CThermalZoneConnectionCollection>(),
      MapEntry<CMeter>(),
      MapEntry<CAcousticZone>(),
      MapEntry<CAcousticZoneCollection>(),
      MapEntry<CBareSystem>(),
      MapEntry<CHeatingSystemThermalModel>(),
      MapEntry<CHeatingSystemThermalModelCollection>(),
      MapEntry<CHeatDeviceThermalModel>(),
      MapEntry<CHeatBenefitTransferDeviceThermalModel>(),
      MapEntry<CHeatDistributionDeviceThermalModel>(),
      MapEntry<CHeatDeviceThermalModelCollection>(),
      MapEntry<CHeatTransferDeviceThermalModel>(),
      MapEntry<CHeatStorageDeviceThermalModel>(),
  };
  return kObjects;
}

}  // namespace quadrel
