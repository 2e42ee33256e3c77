// The energy sources (part "EnergySourceConfigs") with their groups, a
// nested list in the same file:
//
//   <ENERGYSOURCECONFIGS>
//     <ENERGYSOURCEGROUPS> <ENERGYSOURCEGROUP NAME="..."> ... </ENERGYSOURCEGROUPS>
//     <ENERGYSOURCECONFIG NAME="..."> DESCRIPTION ENERGYSOURCEGROUP DEFAULT
//       HEATINGVALUE ... ISRENEWABLE </ENERGYSOURCECONFIG>
//   </ENERGYSOURCECONFIGS>
//
// The with-default switch is off at construction and after every SaveEx;
// the group block and the shipped sources are written only while it is on
// (SaveWithDefault, the root's saves with defaults). Reading feeds every
// group block into the one group list (first name wins); emptying the
// sources (Open with reset, Restore, RemoveAll) leaves the groups alone.
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_ENERGYSOURCECONFIG_FIELDS(X)                     \
  X("DESCRIPTION", String, Description, 12, "")                   \
  X("ENERGYSOURCEGROUP", Text, EnergySourceGroup, 2, "")          \
  X("DEFAULT", Default, Default, 17, false)                       \
  X("HEATINGVALUE", Double, Heatingvalue, 3, 0.0)                 \
  X("UNITHEATINGVALUE", String, UnitHeatingvalue, 4, "")          \
  X("UNITCONSUMPTION", String, UnitConsumption, 5, "")            \
  X("UNITWORKPRICE", String, UnitWorkprice, 10, "")               \
  X("UNITDEMANDRATE", String, UnitDemandrate, 11, "")             \
  X("FCO2", Double, fCO2, 6, 0.0)                                 \
  X("FSO2", Double, fSO2, 7, 0.0)                                 \
  X("FNOX", Double, fNOX, 8, 0.0)                                 \
  X("FQP", Double, fQP, 9, 0.0)                                   \
  X("FQPTOTAL", Double, fQPTotal, 23, 0.0)                        \
  X("BASICPRICE", Double, BasicPrice, 13, 0.0)                    \
  X("MEASUREPRICE", Double, MeasurePrice, 14, 0.0)                \
  X("WORKPRICE", Double, WorkPrice, 15, 0.0)                      \
  X("WORKPRICE2", Double, WorkPrice2, 16, 0.0)                    \
  X("DURATIONLIMITS", String, DurationLimits, 19, "000000000000000000000000") \
  X("DURATIONLIMITS2", String, DurationLimits2, 20, "000000000000000000000000") \
  X("DEMANDRATE", Double, DemandRate, 21, 0.0)                    \
  X("DISPOSALRATE", Double, DisposalRate, 22, 0.0)                \
  X("FRACTIONCALORIFIC", Double, FractionCalorific, 24, 0.0)      \
  X("ISRENEWABLE", Bool, IsRenewable, 25, false)

namespace presetto {

PRESETTO_ENTRY(EnergySourceGroup);
PRESETTO_COLLECTION(EnergySourceGroup, "ENERGYSOURCEGROUPS", "ENERGYSOURCEGROUP", true);

class CEnergySourceConfig
    : public CatalogueEntry<CEnergySourceConfig, EnergySourceConfig, IZelEnergySourceConfig> {
  PRESETTO_FIELDS(PRESETTO_ENERGYSOURCECONFIG_FIELDS)

 public:
  // The group of the stored name from the collection's group list: E_FAIL
  // when the list holds no such group or the source belongs to no list.
  HRESULT get_EnergySourceGroup(IZelEnergySourceGroup** pVal) override;
  // Keeps the group's name (the group is not checked).
  HRESULT put_EnergySourceGroup(IZelEnergySourceGroup* newVal) override;
  // A copy at the end of the collection under a free name ("%s (%d)"),
  // Default false; E_FAIL without collection.
  HRESULT Copy(VARIANT vName, IZelEnergySourceConfig** pVal) override;
};

class CEnergySourceConfigCollection
    : public CatalogueCollection<CEnergySourceConfigCollection, EnergySourceConfigCollection,
                                 IZelEnergySourceConfigCollection, CEnergySourceConfig> {
 public:
  static constexpr CollectionTags kTags{"ENERGYSOURCECONFIGS", "ENERGYSOURCECONFIG", false};
  static constexpr const char* kLogClass = "CEnergySourceConfigCollection";
  HRESULT FinalConstruct() { return OwnAll({groups_.Create()}); }
  CEnergySourceGroupCollection* groups() const { return groups_.get(); }

  HRESULT get_EnergySourceGroups(IZelEnergySourceGroupCollection** pVal) override {
    return groups_.HandOut(pVal);
  }

 protected:
  zel::CXmlHandler* startOtherElement(const zel::StartElementEvent& event) override {
    if (getString(event) == "ENERGYSOURCEGROUPS") return groups_.get();
    return zel::gSwallowTagSet;
  }
  bool streamBeforeEntries(std::ostream& out, int depth) override {
    return !withDefault() || groups_->streamElement(out, "ENERGYSOURCEGROUPS", depth);
  }

 private:
  Owned<CEnergySourceGroupCollection> groups_;
};

}  // namespace presetto
