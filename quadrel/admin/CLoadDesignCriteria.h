// Load design criteria of a thermal model or zone: 38 values (one table)
// and five values with source (air flows and temperatures, with their
// monthly values in the file). The criteria listen to their five children
// and pass a change on to their own dependants. The owner is the building,
// marked by the comparing puts.
#pragma once

#include <array>
#include <string>

#include "CCriteria.h"
#include "CDataSourceSet.h"

namespace quadrel {

// Element, property, type, setter kind: dispids 2-9, 12 and 15 compare and
// mark 2, the others store plainly. Element 14 is spelled as the files
// have it.
#define QUADREL_LOAD_CRITERIA_VALUES(QUADREL_PROPERTY)                                                           \
  QUADREL_PROPERTY(OutsideAirPerPerson, "OUTSIDEAIRPERPERSON", R8, Marked, 2, 0)                                 \
  QUADREL_PROPERTY(OutsideAirPerArea, "OUTSIDEAIRPERAREA", R8, Marked, 2, 0)                                     \
  QUADREL_PROPERTY(IsSmokingAllowed, "ISSMOKINGALLOWED", Bool, Marked, 2, 0)                                     \
  QUADREL_PROPERTY(HumidityBandWidth, "HUMIDITYBANDWIDTH", R8, Marked, 2, 0)                                     \
  QUADREL_PROPERTY(TemperatureBandWidth, "TEMPERATUREBANDWIDTH", R8, Marked, 2, 0)                               \
  QUADREL_PROPERTY(AirExchangeConstraint, "AIREXCHANGECONSTRAINT", Text, Marked, 2, 0)                           \
  QUADREL_PROPERTY(HeatRecoveryUtilisation, "HEATRECOVERYUTILISATION", R8, Marked, 2, 0)                         \
  QUADREL_PROPERTY(HeatingPowerMax, "HEATINGPOWERMAX", R8, Marked, 2, 0)                                         \
  QUADREL_PROPERTY(CoolingPowerMax, "COOLINGPOWERMAX", R8, Marked, 2, 0)                                         \
  QUADREL_PROPERTY(MechanicalAirflowTimeslice, "MECHANICALAIRFLOWTIMESLICE", R8, Marked, 2, 0)                   \
  QUADREL_PROPERTY(VentilationType, "VENTILATIONTYPE", Text, Plain, 0, 0)                                        \
  QUADREL_PROPERTY(AirConditioning, "AIRCONDITIONING", Text, Plain, 0, 0)                                        \
  QUADREL_PROPERTY(VolumeFlow, "VOLUMEFLOW", Text, Plain, 0, 0)                                                  \
  QUADREL_PROPERTY(IsMechanicalVentilationSwitchedOff, "ISMECHANOCALVENTILATIONSWITCHEDOFF", Bool, Plain, 0, 0)  \
  QUADREL_PROPERTY(MinAirflowDesign, "MINAIRFLOWDESIGN", R8, Plain, 0, 0)                                        \
  QUADREL_PROPERTY(IncomingExchangeRate, "INCOMINGEXCHANGERATE", R8, Plain, 0, 0)                                \
  QUADREL_PROPERTY(HumidificationType, "HUMIDIFICATIONTYPE", Text, Plain, 0, 0)                                  \
  QUADREL_PROPERTY(HeatRecoveryType, "HEATRECOVERYTYPE", Text, Plain, 0, 0)                                      \
  QUADREL_PROPERTY(OutgoingDeltaPComplete, "OUTGOINGDELTAPCOMPLETE", R8, Plain, 0, 0)                            \
  QUADREL_PROPERTY(IncomingDeltaPComplete, "INCOMINGDELTAPCOMPLETE", R8, Plain, 0, 0)                            \
  QUADREL_PROPERTY(OutgoingEta, "OUTGOINGETA", R8, Plain, 0, 0)                                                  \
  QUADREL_PROPERTY(IncomingEta, "INCOMINGETA", R8, Plain, 0, 0)                                                  \
  QUADREL_PROPERTY(OutgoingDeltaP, "OUTGOINGDELTAP", R8, Plain, 0, 0)                                            \
  QUADREL_PROPERTY(IncomingDeltaP, "INCOMINGDELTAP", R8, Plain, 0, 0)                                            \
  QUADREL_PROPERTY(IncomingThetaSU, "INCOMINGTHETASU", R8, Plain, 0, 0)                                          \
  QUADREL_PROPERTY(IncomingThetaWI, "INCOMINGTHETAWI", R8, Plain, 0, 0)                                          \
  QUADREL_PROPERTY(OutgoingAirflowDesign, "OUTGOINGAIRFLOWDESIGN", R8, Plain, 0, 0)                              \
  QUADREL_PROPERTY(IncomingAirflowDesign, "INCOMINGAIRFLOWDESIGN", R8, Plain, 0, 0)                              \
  QUADREL_PROPERTY(IsNonOperatingTimes, "ISNONOPERATINGTIMES", Bool, Plain, 0, 0)                                \
  QUADREL_PROPERTY(IsCoolingSwitchedOffWhileNonOperatingTimes, "ISCOOLINGSWITCHEDOFFWHILENONOPERATINGTIMES", Bool, \
                   Plain, 0, 0)                                                                                  \
  QUADREL_PROPERTY(IsCoolingSystemIsDemandDependent, "ISCOOLINGSYSTEMISDEMANDDEPENDENT", Bool, Plain, 0, 0)      \
  QUADREL_PROPERTY(IsCoolingAlsoOutsideOperatingTimes, "ISCOOLINGALSOOUTSIDEOPERATINGTIMES", Bool, Plain, 0, 0)  \
  QUADREL_PROPERTY(OperationModeHeatingOperatingTimes, "OPERATINGMODEHEATINGOPERATINGTIMES", Text, Plain, 0, 0)  \
  QUADREL_PROPERTY(OperationModeHeatingNonOperatingTimes, "OPERATINGMODEHEATINGNONOPERATINGTIMES", Text, Plain, 0, \
                   0)                                                                                            \
  QUADREL_PROPERTY(IsSwitchOffHumidification, "ISSWITCHOFFHUMIDIFICATION", Bool, Plain, 0, 0)                    \
  QUADREL_PROPERTY(OperatingHoursPerDayCooling, "OPERATINGHOURSPERDAYCOOLING", I4, Plain, 0, 0)                  \
  QUADREL_PROPERTY(OperatingHoursPerDayHeating, "OPERATINGHOURSPERDAYHEATING", I4, Plain, 0, 0)                  \
  QUADREL_PROPERTY(OperatingDaysPerYear, "OPERATINGDAYSPERYEAR", I4, Plain, 0, 0)

class CLoadDesignCriteriaImpl : public CValueElementImpl<CLoadDesignCriteriaImpl> {
  QUADREL_VALUES(QUADREL_LOAD_CRITERIA_VALUES)
};

class CLoadDesignCriteria : public CPlainModelObject<CLoadDesignCriteria, CLoadDesignCriteriaImpl,
                                                     ZelLoadDesignCriteria, IZelLoadDesignCriteria> {
 public:
  static constexpr const char* kClassName = "CLoadDesignCriteria";
  // The five children in file order.
  static constexpr std::array<const char*, 5> kTags{"INCOMINGAIRFLOW", "OUTGOINGAIRFLOW",
                                                    "HEATINGCATEGORYTEMPERATURE", "COOLINGCATEGORYTEMPERATURE",
                                                    "INCOMINGAIRFLOWTEMPERATURE"};

  // The writer needs all five children: criteria whose child cannot be
  // made are not made either.
  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  QUADREL_PROPERTIES(QUADREL_LOAD_CRITERIA_VALUES)
  using CRootImpl::get_GlobalId;
  // A missing child: null for the two air flows, E_POINTER for the three
  // temperatures.
  HRESULT get_IncomingAirflow(IZelDataSourceSet** pVal) override { return children_[0].HandOut(pVal); }
  HRESULT get_OutgoingAirflow(IZelDataSourceSet** pVal) override { return children_[1].HandOut(pVal); }
  HRESULT get_HeatingCategoryTemperature(IZelDataSourceSet** pVal) override { return required(2, pVal); }
  HRESULT get_CoolingCategoryTemperature(IZelDataSourceSet** pVal) override { return required(3, pVal); }
  HRESULT get_IncomingAirflowTemperature(IZelDataSourceSet** pVal) override { return required(4, pVal); }

  CDataSourceSet* child(std::size_t i) const { return children_[i].get(); }
  // The owner of the criteria and the building of the five children.
  void setRoot(CRootImpl* building);

  // A child element replaces that child (the criteria listen to the new
  // one); the 38 value elements go to their values; the rest is skipped.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // The 38 values and copies of the five children for owner, the copy
  // listening once to each; one reference for the caller, null when it
  // cannot be made.
  static CLoadDesignCriteria* clone(const CLoadDesignCriteria& source, CRootImpl* owner);

 private:
  HRESULT required(std::size_t i, IZelDataSourceSet** pVal) const {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    return children_[i] ? children_[i].HandOut(pVal) : E_POINTER;
  }
  void adopt(std::size_t i, CDataSourceSet* child) {
    children_[i].Adopt(child);
    if (child != nullptr) child->addDependent(this);
  }
  std::array<Owned<CDataSourceSet>, 5> children_;
};

}  // namespace quadrel
