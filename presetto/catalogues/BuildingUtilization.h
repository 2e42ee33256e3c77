// The building usages (part "BuildingUtilizations"). The part file holds
// three catalogues, always in this order whatever the order read:
//
//   <BUILDINGUTILIZATIONS>
//     <BUILDINGUTILIZATIONGROUPS> the usage groups </...>
//     <ROOMCONFIGS> the room configurations </ROOMCONFIGS>
//     <BUILDINGUTILIZATION NAME="..."> DEFAULT BUILDINGUTILIZATIONGROUP
//       BASEMENT LOFT STOREYSMIN STOREYSMAX IMAGE
//       <ROOMCONFIGS> <ROOMCONFIG HREF="..."></ROOMCONFIG> ... </ROOMCONFIGS>
//       <PARAMETERS> <CONFIGPARAMETER NAME="..."> ... </PARAMETERS>
//     </BUILDINGUTILIZATION>
//   </BUILDINGUTILIZATIONS>
//
// Reading feeds every group and room-configuration block into the one
// group and room-configuration catalogue (the first definition of a name
// wins). Emptying the usages (Open with reset, Restore, RemoveAll) leaves
// groups and room configurations alone. Shipped room configurations are
// written exactly when shipped usages are.
//
// A usage names its group and its room configurations; the room names are
// resolved through the room-configuration catalogue of the collection the
// usage belongs to. A usage of no collection answers its group with E_FAIL.
#pragma once

#include "catalogues/BuildingUtilizationGroup.h"
#include "catalogues/ConfigParameter.h"
#include "catalogues/FamilyTable.h"
#include "catalogues/ReferenceCollection.h"
#include "catalogues/RoomConfig.h"

#define PRESETTO_BUILDINGUTILIZATION_FIELDS(X)                                      \
  X("DEFAULT", Default, Default, 12, false)                                         \
  X("BUILDINGUTILIZATIONGROUP", Text, BuildingUtilizationGroup, 2, "")              \
  X("BASEMENT", String, Basement, 3, "")                                            \
  X("LOFT", String, Loft, 4, "")                                                    \
  X("STOREYSMIN", Integer, StoreysMin, 5, 0)                                        \
  X("STOREYSMAX", Integer, StoreysMax, 6, 0)                                        \
  X("IMAGE", String, Image, 7, "")                                                  \
  X("ROOMCONFIGS", Owned, RoomConfigs, 8, CReferenceCollection)                     \
  X("PARAMETERS", Owned, ConfigParameters, 11, CConfigParameterCollection)

namespace presetto {

class CBuildingUtilization
    : public CatalogueEntry<CBuildingUtilization, BuildingUtilization, IZelBuildingUtilization> {
  PRESETTO_FIELDS(PRESETTO_BUILDINGUTILIZATION_FIELDS)

 public:
  // The group of the usage by name, from the group catalogue of the usage's
  // collection: E_FAIL when there is no such group or no collection.
  HRESULT get_BuildingUtilizationGroup(IZelBuildingUtilizationGroup** pVal) override;
  // Keeps the group's name.
  HRESULT put_BuildingUtilizationGroup(IZelBuildingUtilizationGroup* newVal) override;
  // Adds the configuration's name unless a reference of exactly that name
  // (case counts) is listed; removes the first reference of exactly that
  // name.
  HRESULT AddRoomConfig(IZelRoomConfig* pConfig, VARIANT* IsAdded) override;
  HRESULT RemoveRoomConfig(IZelRoomConfig* pConfig, VARIANT* IsRemoved) override;

  // Binds the reference list to the room configurations of the collection.
  HRESULT OnCollectionSet() override;
};

class CBuildingUtilizationCollection
    : public CatalogueCollection<CBuildingUtilizationCollection, BuildingUtilizationCollection,
                                 IZelBuildingUtilizationCollection, CBuildingUtilization> {
 public:
  static constexpr CollectionTags kTags{"BUILDINGUTILIZATIONS", "BUILDINGUTILIZATION", false};
  static constexpr const char* kLogClass = "CBuildingUtilizationCollection";

  HRESULT FinalConstruct() { return OwnAll({groups_.Create(), roomConfigs_.Create()}); }
  CBuildingUtilizationGroupCollection* groups() const { return groups_.get(); }
  CRoomConfigCollection* roomConfigs() const { return roomConfigs_.get(); }

  HRESULT get_BuildingUtilizationGroups(IZelBuildingUtilizationGroupCollection** pVal) override {
    return groups_.HandOut(pVal);
  }
  HRESULT get_RoomConfigs(IZelRoomConfigCollection** pVal) override { return roomConfigs_.HandOut(pVal); }
  // GetWithName with a name given as any VARIANT that converts to text.
  HRESULT GetWithNameV(VARIANT vName, IZelBuildingUtilization** pVal) override;

 protected:
  zel::CXmlHandler* startOtherElement(const zel::StartElementEvent& event) override;
  bool streamBeforeEntries(std::ostream& out, int depth) override;

 private:
  Owned<CBuildingUtilizationGroupCollection> groups_;
  Owned<CRoomConfigCollection> roomConfigs_;
};

}  // namespace presetto
