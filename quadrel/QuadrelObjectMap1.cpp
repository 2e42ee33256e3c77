// The object map, part 1: the root, the project and its team, buildings, documents, data sources, administration, metering and the site.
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

std::span<const com::ObjectEntry> ObjectMapPart1() {
  static const com::ObjectEntry kObjects[] = {
      MapEntry<CRoot>(),
      MapEntry<CParameter>(),
      MapEntry<CParameterCollection>(),
      MapEntry<CIdent>(),
      MapEntry<CIdentCollection>(),
      MapEntry<CProjectPhase>(),
      MapEntry<CProjectPhaseCollection>(),
      MapEntry<CProjectTeam>(),
      MapEntry<CActor>(),
      MapEntry<CActorCollection>(),
      MapEntry<CProject>(),
      MapEntry<CBuilding>(),
      MapEntry<CBuildingCollection>(),
      MapEntry<CZelDocument>(),
      MapEntry<CDocumentCollection>(),
      MapEntry<CDatasourceinfo>(),
      MapEntry<CDatasourceinfoCollection>(),
      MapEntry<CChannelinfo>(),
      MapEntry<CChannelinfoCollection>(),
      MapEntry<CAdministrationEntity>(),
      MapEntry<CAdministrationEntityCollection>(),
      MapEntry<CAdministrationGroup>(),
      MapEntry<CAdministrationGroupCollection>(),
      MapEntry<CRealEstate>(),
      MapEntry<CRealEstateCollection>(),
      MapEntry<CChannelFolder>(),
      MapEntry<CChannelFolderCollection>(),
      MapEntry<CAnalysersheetinfo>(),
      MapEntry<CAnalysersheetinfoCollection>(),
      MapEntry<CMeteringPointFolder>(),
      MapEntry<CMeteringPointFolderCollection>(),
      MapEntry<CCounter>(),
      MapEntry<CCounterCollection>(),
      MapEntry<CMeteringPoint>(),
      MapEntry<CMeteringPointCollection>(),
      MapEntry<CChannelGroup>(),
      MapEntry<CChannelGroupCollection>(),
      MapEntry<CDateAndTime>(),
      MapEntry<CGeographicalLocation>(),
      MapEntry<CSite>(),
  };
  return kObjects;
}

}  // namespace quadrel
