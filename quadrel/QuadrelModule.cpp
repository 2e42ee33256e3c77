// The server module: the application object with the load and unload
// duties, the object map and the four exported entry points.
//
// The object map lists the classes that are built; each registers the row
// of the registration table with its class id, so DllRegisterServer writes
// exactly the classes the server can create.
#include <string>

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
// Envelope elements and spaces.
#include "CSpaceDevice.h"

// Building elements.
#include "CCoveringDoor.h"
#include "CSystems.h"

// The building.
#include "CBuildingStorey.h"

// Service systems and models.
#include "CSimulation.h"
#include "CThermalModel.h"
#include "CWaterSystem.h"
#include "CHeatingSystem.h"

// Administration and site data.

#include "QuadrelClasses.h"
#include "com/module.h"
#include "corelet/CMonitor.h"
#include "quadrel.h"

namespace {

template <class T>
com::ObjectEntry Entry() {
  return com::ObjectEntryOf<T>(quadrel::RegistrationOf(T::GetObjectCLSID()));
}

const com::ObjectEntry kObjects[] = {
    Entry<quadrel::CRoot>(),
    Entry<quadrel::CParameter>(),
    Entry<quadrel::CParameterCollection>(),
    Entry<quadrel::CIdent>(),
    Entry<quadrel::CIdentCollection>(),
    Entry<quadrel::CProjectPhase>(),
    Entry<quadrel::CProjectPhaseCollection>(),
    Entry<quadrel::CProjectTeam>(),
    Entry<quadrel::CActor>(),
    Entry<quadrel::CActorCollection>(),
    Entry<quadrel::CProject>(),
    Entry<quadrel::CBuilding>(),
    Entry<quadrel::CBuildingCollection>(),
    Entry<quadrel::CZelDocument>(),
    Entry<quadrel::CDocumentCollection>(),
    Entry<quadrel::CDatasourceinfo>(),
    Entry<quadrel::CDatasourceinfoCollection>(),
    Entry<quadrel::CChannelinfo>(),
    Entry<quadrel::CChannelinfoCollection>(),
    Entry<quadrel::CAdministrationEntity>(),
    Entry<quadrel::CAdministrationEntityCollection>(),
    Entry<quadrel::CAdministrationGroup>(),
    Entry<quadrel::CAdministrationGroupCollection>(),
    Entry<quadrel::CRealEstate>(),
    Entry<quadrel::CRealEstateCollection>(),
    Entry<quadrel::CChannelFolder>(),
    Entry<quadrel::CChannelFolderCollection>(),
    Entry<quadrel::CAnalysersheetinfo>(),
    Entry<quadrel::CAnalysersheetinfoCollection>(),
    Entry<quadrel::CMeteringPointFolder>(),
    Entry<quadrel::CMeteringPointFolderCollection>(),
    Entry<quadrel::CCounter>(),
    Entry<quadrel::CCounterCollection>(),
    Entry<quadrel::CMeteringPoint>(),
    Entry<quadrel::CMeteringPointCollection>(),
    Entry<quadrel::CChannelGroup>(),
    Entry<quadrel::CChannelGroupCollection>(),
    Entry<quadrel::CDateAndTime>(),
    Entry<quadrel::CGeographicalLocation>(),
    Entry<quadrel::CSite>(),
    Entry<quadrel::CGeometricRepresentationItem>(),
    Entry<quadrel::CGeometricRepresentationCollection>(),
    Entry<quadrel::CCartesianPoint>(),
    Entry<quadrel::CCartesianPointCollection>(),
    Entry<quadrel::CDirection>(),
    Entry<quadrel::CBoundingBox>(),
    Entry<quadrel::CPolyline>(),
    Entry<quadrel::CExtrudedAreaSolid>(),
    Entry<quadrel::CSimpleSolid>(),
    Entry<quadrel::CPlacement>(),
    Entry<quadrel::CProduct>(),
    Entry<quadrel::CProductCollection>(),
    Entry<quadrel::CElement>(),
    Entry<quadrel::CAcousticProperties>(),
    Entry<quadrel::CShadingProperties>(),
    Entry<quadrel::CDataSourceSet>(),
    Entry<quadrel::CMaterial>(),
    Entry<quadrel::CMaterialLayer>(),
    Entry<quadrel::CMaterialLayerCollection>(),
    Entry<quadrel::CMaterialSublayer>(),
    Entry<quadrel::CMaterialSublayerCollection>(),
    Entry<quadrel::CMaterialLayerSet>(),
    Entry<quadrel::CGlazingProperties>(),
    Entry<quadrel::CDoorCfg>(),
    Entry<quadrel::CCoveringCfg>(),
    Entry<quadrel::CWallCfg>(),
    Entry<quadrel::CSlabFloorCfg>(),
    Entry<quadrel::CRoofCfg>(),
    Entry<quadrel::CWindowCfg>(),
    Entry<quadrel::CThermalBridgeCfg>(),
    Entry<quadrel::CConfigurationCollection>(),
    Entry<quadrel::CBuildingCfg>(),
    Entry<quadrel::CBuildingElement>(),
    Entry<quadrel::CWall>(),
    Entry<quadrel::CRoof>(),
    Entry<quadrel::CSlabFloor>(),
    Entry<quadrel::CWindow>(),
    Entry<quadrel::CThermalBridge>(),
    // Site and supply data.
    Entry<quadrel::CTariff>(),
    Entry<quadrel::CTariffCollection>(),
    Entry<quadrel::CGeometricCriteria>(),
    Entry<quadrel::CLightDesignCriteria>(),
    Entry<quadrel::CDomesticwaterDesignCriteria>(),
    Entry<quadrel::CEnergySource>(),
    Entry<quadrel::CEnergySourceCollection>(),
    Entry<quadrel::CWaterTerminal>(),
    Entry<quadrel::CWaterTerminalCollection>(),
    Entry<quadrel::CWeatherData>(),
    Entry<quadrel::CEnergySourceConsumptionRelationship>(),
    Entry<quadrel::CEnergySourceConsumptionRelationshipCollection>(),
    Entry<quadrel::CLoadDesignCriteria>(),
    Entry<quadrel::COccupancyNumber>(),
    Entry<quadrel::COccupancyNumberCollection>(),
    Entry<quadrel::CSpatialElement>(),
    Entry<quadrel::CSpatialElementElementRelationship>(),
    Entry<quadrel::CSpatialElementElementRelationshipCollection>(),
    Entry<quadrel::CSpace>(),
    Entry<quadrel::CSpaceCollection>(),
    Entry<quadrel::CRegion>(),
    Entry<quadrel::CRegionCollection>(),
    Entry<quadrel::CBuildingStorey>(),
    Entry<quadrel::CBuildingPart>(),
    Entry<quadrel::CZelDocumentType>(),
    // Plant devices.
#define QUADREL_DEVICE(Class, ...) Entry<quadrel::Class>(),
#include "DeviceKinds.def"
#undef QUADREL_DEVICE
    // Envelope elements and spaces.
    Entry<quadrel::CElectricalAppliance>(),
    Entry<quadrel::CElectricalFixture>(),
    Entry<quadrel::CLightFixture>(),
    Entry<quadrel::CFurniture>(),

    // Building elements.
    Entry<quadrel::CCovering>(),
    Entry<quadrel::CDoor>(),
    Entry<quadrel::CBuildingSystemRelationship>(),
    Entry<quadrel::CBuildingSystemRelationshipCollection>(),
    Entry<quadrel::CHeatingSystem>(),
    Entry<quadrel::CWaterSystem>(),
    Entry<quadrel::CElectricalSystem>(),
    Entry<quadrel::CFurnitureCollection>(),
    Entry<quadrel::CThermalModel>(),
    Entry<quadrel::CThermalModelCollection>(),
    Entry<quadrel::CAcousticModel>(),
    Entry<quadrel::CAcousticModelCollection>(),

    // The building.
    Entry<quadrel::CBuildingStoreyCollection>(),
    Entry<quadrel::CBuildingPartCollection>(),
    Entry<quadrel::CCosts>(),
    Entry<quadrel::CCostItem>(),
    Entry<quadrel::CCostItemCollection>(),
    Entry<quadrel::CCostPart>(),

    // Service systems and models.
    Entry<quadrel::CThermalZoneUseCase>(),
    Entry<quadrel::CSimulation>(),
    Entry<quadrel::CSimulationCollection>(),
    Entry<quadrel::CSimulationResultSet>(),
    Entry<quadrel::CSimulationResultSetCollection>(),
    Entry<quadrel::CSimulationResult>(),
    Entry<quadrel::CSimulationResultCollection>(),
    Entry<quadrel::CThermalZone>(),
    Entry<quadrel::CThermalZoneCollection>(),
    Entry<quadrel::CThermalZoneConnection>(),
    Entry<quadrel::CThermalZoneConnectionCollection>(),
    Entry<quadrel::CMeter>(),
    Entry<quadrel::CAcousticZone>(),
    Entry<quadrel::CAcousticZoneCollection>(),
    Entry<quadrel::CBareSystem>(),
    Entry<quadrel::CHeatingSystemThermalModel>(),
    Entry<quadrel::CHeatingSystemThermalModelCollection>(),
    Entry<quadrel::CHeatDeviceThermalModel>(),
    Entry<quadrel::CHeatBenefitTransferDeviceThermalModel>(),
    Entry<quadrel::CHeatDistributionDeviceThermalModel>(),
    Entry<quadrel::CHeatDeviceThermalModelCollection>(),
    Entry<quadrel::CHeatTransferDeviceThermalModel>(),
    Entry<quadrel::CHeatStorageDeviceThermalModel>(),

    // Administration and site data.

};

}  // namespace

HM_COM_MODULE(kObjects, (com::TypeLibRegistration{LIBID_QUADRELLib, "QUADRELLib",
                                                  "Quadrel 1.0 Type Library"}))

namespace {

constexpr const char* kMonitorKey = "SOFTWARE\\Draftlex\\Draftlex";

// The application object of the library: built when the library is loaded,
// destroyed when it is unloaded.
class CQuadrelApp {
 public:
  CQuadrelApp() { InitInstance(); }
  ~CQuadrelApp() { ExitInstance(); }
  CQuadrelApp(const CQuadrelApp&) = delete;
  CQuadrelApp& operator=(const CQuadrelApp&) = delete;

 private:
  // Sets up the module and the id generator, then binds the process's
  // monitor to the server's key. The monitor is the host's too: the key it
  // had is kept and given back at unload.
  void InitInstance() {
    HmComThisModule();
    quadrel::IdGenerator();
    zel::CMonitor* monitor = zel::CMonitor::getMonitor();
    hostKey_ = monitor->currentKey();
    monitor->initialize(kMonitorKey);
  }
  // Releases the class factories; the monitor goes back to the host's key
  // (cleaned up only when the host had none). A host that bound the monitor
  // to a key of its own meanwhile keeps it.
  void ExitInstance() {
    HmComThisModule().Term();
    zel::CMonitor* monitor = zel::CMonitor::getMonitor();
    if (monitor->currentKey() != kMonitorKey) return;
    if (hostKey_.empty())
      monitor->cleanup();
    else
      monitor->initialize(hostKey_);
  }

  std::string hostKey_;
};

CQuadrelApp theApp;

}  // namespace
