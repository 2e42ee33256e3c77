// The object map, part 2: geometry, products, materials, configurations, envelope elements and tariffs.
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

// Gives the entries of this part as a view of a static array. The array is built at the first call
// and lives until the library is unloaded, so the span stays valid after the return. ObjectMap()
// in QuadrelModule.cpp copies the entries behind those of part 1, so the order of the rows here is
// their order in the joined map.
std::span<const com::ObjectEntry> ObjectMapPart2() {
  // MapEntry asks each class for its class id and looks up the registration row by it. A class
  // without a row in QuadrelClasses.def still compiles and gets an entry, but one whose
  // registration carries nothing beyond the class id. The full definition of each class must be
  // visible here, as its static GetObjectCLSID is called.
  static const com::ObjectEntry kObjects[] = {
      MapEntry<CGeometricRepresentationItem>(),
      MapEntry<CGeometricRepresentationCollection>(),
      MapEntry<CCartesianPoint>(),
      MapEntry<CCartesianPointCollection>(),
      MapEntry<CDirection>(),
      MapEntry<CBoundingBox>(),
      MapEntry<CPolyline>(),
      MapEntry<CExtrudedAreaSolid>(),
      MapEntry<CSimpleSolid>(),
      MapEntry<CPlacement>(),
      MapEntry<CProduct>(),
      MapEntry<CProductCollection>(),
      MapEntry<CElement>(),
      MapEntry<CAcousticProperties>(),
      MapEntry<CShadingProperties>(),
      MapEntry<CDataSourceSet>(),
      MapEntry<CMaterial>(),
      MapEntry<CMaterialLayer>(),
      MapEntry<CMaterialLayerCollection>(),
      MapEntry<CMaterialSublayer>(),
      MapEntry<CMaterialSublayerCollection>(),
      MapEntry<CMaterialLayerSet>(),
      MapEntry<CGlazingProperties>(),
      MapEntry<CDoorCfg>(),
      MapEntry<CCoveringCfg>(),
      MapEntry<CWallCfg>(),
      MapEntry<CSlabFloorCfg>(),
      MapEntry<CRoofCfg>(),
      MapEntry<CWindowCfg>(),
      MapEntry<CThermalBridgeCfg>(),
      MapEntry<CConfigurationCollection>(),
      MapEntry<CBuildingCfg>(),
      MapEntry<CBuildingElement>(),
      MapEntry<CWall>(),
      MapEntry<CRoof>(),
      MapEntry<CSlabFloor>(),
      MapEntry<CWindow>(),
      MapEntry<CThermalBridge>(),
      // Site and supply data.
      MapEntry<CTariff>(),
      MapEntry<CTariffCollection>(),
  };
  return kObjects;
}

}  // namespace quadrel
