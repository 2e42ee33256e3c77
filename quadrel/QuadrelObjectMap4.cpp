// The object map, part 4: the plant devices (DeviceKinds.def).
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

std::span<const com::ObjectEntry> ObjectMapPart4() {
  static const com::ObjectEntry kObjects[] = {
#define QUADREL_DEVICE(Class, ...) MapEntry<Class>(),
#include "DeviceKinds.def"
#undef QUADREL_DEVICE
  };
  return kObjects;
}

}  // namespace quadrel
