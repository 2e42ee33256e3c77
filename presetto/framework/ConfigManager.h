// The catalogue root: owns one collection per catalogue part, hands each
// out through its property and opens and saves parts by name from and to
// "<base folder>/<PartName>.cfg".
//
// The part table (part order: the order in which names are compared, in
// which OpenAll and SaveAll go and the collections are released) is the
// X-list PRESETTO_PARTS below: index, part name as the file is named,
// dispid of its property, collection class, interface handed out.
//
// File operations return S_OK and report the outcome in their VT_BOOL flag
// only. A base folder that is empty names no folder and is refused (flag
// FALSE, no file touched); a part name that is none of the parts (compared
// without regard to case, nothing trimmed) gives FALSE likewise.
#pragma once

#include <string>

#include "catalogues/CatalogueFamilies.h"
#include "envelope/EnvelopeFamilies.h"
#include "framework/Catalogue.h"

#define PRESETTO_PARTS(X)                                                                        \
  X(0, DocTypes, 10, CDocTypeCollection, IZelDocTypeCollection)                                  \
  X(1, GeoLocations, 6, CGeoLocationCollection, IZelGeoLocationCollection)                       \
  X(2, BuildingUtilizations, 1, CBuildingUtilizationCollection,                                  \
    IZelBuildingUtilizationCollection)                                                           \
  X(3, StoreyWizards, 7, CStoreyWizardCollection, IZelStoreyWizardCollection)                    \
  X(4, SpaceWizards, 8, CSpaceWizardCollection, IZelSpaceWizardCollection)                       \
  X(5, ProjectWizards, 12, CProjectWizardCollection, IZelProjectWizardCollection)                \
  X(6, WorkspaceWizards, 13, CWorkspaceWizardCollection, IZelWorkspaceWizardCollection)          \
  X(7, ReferenceLocations, 14, CReferenceLocationCollection, IZelReferenceLocationCollection)    \
  X(8, ProjectRoles, 9, CNameCollection, IZelNameCollection)                                     \
  X(9, AdministrationRoles, 34, CNameCollection, IZelNameCollection)                             \
  X(10, ProjectPhases, 11, CNameCollection, IZelNameCollection)                                  \
  X(11, UserBehaviours, 15, CUserBehaviourCollection, IZelUserBehaviourCollection)               \
  X(12, BuildingConstructions, 16, CBuildingConstructionCollection,                              \
    IZelBuildingConstructionCollection)                                                          \
  X(13, WindowTypes, 17, CWindowTypeCollection, IZelWindowTypeCollection)                        \
  X(14, WallMaterials, 18, CWallMaterialCollection, IZelWallMaterialCollection)                  \
  X(15, BasementTypes, 19, CBasementTypeCollection, IZelBasementTypeCollection)                  \
  X(16, WindowStates, 21, CWindowStateCollection, IZelWindowStateCollection)                     \
  X(17, BuildingStates, 20, CBuildingStateCollection, IZelBuildingStateCollection)               \
  X(18, WallStructures, 22, CWallStructureCollection, IZelWallStructureCollection)               \
  X(19, EnergySourceConfigs, 23, CEnergySourceConfigCollection, IZelEnergySourceConfigCollection) \
  X(20, BoilerConfigs, 24, CBoilerConfigCollection, IZelBoilerConfigCollection)                  \
  X(21, TotalEmittances, 25, CTotalEmittanceCollection, IZelTotalEmittanceCollection)            \
  X(22, RadiatorConfigs, 26, CRadiatorConfigCollection, IZelRadiatorConfigCollection)            \
  X(23, WWBoilerConfigs, 27, CBoilerConfigCollection, IZelBoilerConfigCollection)                \
  X(24, DoorTypes, 28, CDoorTypeCollection, IZelDoorTypeCollection)                              \
  X(25, LightFixtureConfigs, 30, CLightFixtureConfigCollection, IZelLightFixtureConfigCollection) \
  X(26, ElectricalFixtureConfigs, 29, CElectricalFixtureConfigCollection,                        \
    IZelElectricalFixtureConfigCollection)                                                       \
  X(27, SystemConfigs, 31, CSystemConfigCollection, IZelSystemConfigCollection)                  \
  X(28, Sunprotections, 33, CSunprotectionCollection, IZelSunprotectionCollection)               \
  X(29, WatersystemConfigs, 35, CWatersystemConfigCollection, IZelWatersystemConfigCollection)   \
  X(30, SoilMaterials, 36, CSoilMaterialCollection, IZelSoilMaterialCollection)                  \
  X(31, ConversiontermConfigs, 37, CConversiontermConfigCollection,                              \
    IZelConversiontermConfigCollection)                                                          \
  X(32, ChannelTypes, 38, CNameCollection, IZelNameCollection)                                   \
  X(33, CostParameters, 39, CCostParameterCollection, IZelCostParameterCollection)               \
  X(34, MBusManufacturers, 42, CMBusManufacturerCollection, IZelMBusManufacturerCollection)      \
  X(35, FurnitureCfgs, 43, CFurnitureCfgCollection, IZelFurnitureCfgCollection)

namespace presetto {

class CConfigManager : public com::ComObjectRoot,
                       public com::ComCoClass<CConfigManager, ConfigManager::clsid>,
                       public com::DispatchImpl<IZelConfigManager> {
 public:
  using Interfaces = com::InterfaceMap<IZelConfigManager>;
  static constexpr int kPartCount = 36;

  struct PartInfo {
    const char* name;  // as the file is named
    DISPID dispid;     // of the part's property
  };
  static const PartInfo& Part(int index);
  // The index of the part whose name equals name without regard to case,
  // -1 when none.
  static int FindPart(const std::string& name);
  // "<base>/<PartName>.cfg"; "" when the base folder is empty.
  static std::string PartFile(const std::string& base, int index);

  HRESULT FinalConstruct();
  void FinalRelease();

  // The collection of a part (index in part order).
  CZelCollectionImpl* Collection(int index) const { return slots_[index].impl; }

#define PRESETTO_PART_GETTER(index, name, dispid, cls, itf) \
  HRESULT get_##name(itf** pVal) override { return HandOut(index, pVal); }
  PRESETTO_PARTS(PRESETTO_PART_GETTER)
#undef PRESETTO_PART_GETTER

  HRESULT get_Plz2Trys(IZelPlz2TryCollection** pVal) override;

  HRESULT Open(BSTR BasePath, BSTR ConfigPart, VARIANT vReset, VARIANT* IsOpened) override;
  HRESULT OpenEx(BSTR BasePath, BSTR ConfigPart, VARIANT vReset, VARIANT vDefault,
                 VARIANT* IsOpened) override;
  HRESULT Save(BSTR BasePath, BSTR ConfigPart, VARIANT* IsSaved) override;
  HRESULT SaveEx(BSTR BasePath, BSTR ConfigPart, VARIANT vDefault, VARIANT* IsSaved) override;
  HRESULT OpenAll(BSTR BasePath, VARIANT vReset, VARIANT* IsOpened) override;
  HRESULT SaveAll(BSTR BasePath, VARIANT* IsSaved) override;

 private:
  struct Slot {
    CZelCollectionImpl* impl = nullptr;
    IUnknown* unknown = nullptr;  // the root's reference
  };
  template <class C>
  HRESULT CreatePart(int index);
  template <class Q>
  HRESULT HandOut(int index, Q** pVal) const {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    if (slots_[index].unknown == nullptr) return E_FAIL;
    return slots_[index].unknown->QueryInterface(Q::iid, reinterpret_cast<void**>(pVal));
  }
  // The part's collection and file for Open, OpenEx, Save and SaveEx; null
  // (and the flag FALSE) when the name or the folder is refused.
  CZelCollectionImpl* Choose(BSTR basePath, BSTR configPart, VARIANT* flag, std::string* file);

  Slot slots_[kPartCount];
};

}  // namespace presetto
