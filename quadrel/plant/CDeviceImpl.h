// The records every plant device stands on:
//
//   CElementImpl -> CDistributionFlowElementImpl (placement, insulation,
//                   length, rating, controller, year; the parent system)
//                -> CHeatTransferDeviceImpl (the rated values of a heat
//                   generation device) -> CBoilerImpl (the boiler data)
//                -> CHeatBenefitTransferDeviceImpl, CHeatDistributionDeviceImpl
//                   (no values of their own)
//
// Each writes its own values (in the order of its table, which is the
// order of the file and not that of the class) before those of its base
// and reads its own tags first. Copies take the values only: no GlobalId,
// external id, owner, parent system, space or relationships.
#pragma once

#include <string>

#include "CLink.h"
#include "CProductImpl.h"
#include "Record.h"

namespace quadrel {

#define QUADREL_DISTRIBUTION_FLOW_VALUES(QUADREL_PROPERTY)                 \
  QUADREL_PROPERTY(Placement, "PLACEMENT", Text, Plain, 0, 0)              \
  QUADREL_PROPERTY(InsulationType, "INSULATIONTYPE", Text, Plain, 0, 0)    \
  QUADREL_PROPERTY(LengthQuantity, "LENGTHQUANTITY", R8, Plain, 0, 0)      \
  QUADREL_PROPERTY(ThermalRating, "THERMALRATING", R8, Plain, 0, 0)        \
  QUADREL_PROPERTY(ControllerType, "CONTROLLERTYPE", Text, Plain, 0, 0)    \
  QUADREL_PROPERTY(YearOfConstruction, "YEAROFCONSTRUCTION", I4, Plain, 0, 0)

class CDistributionFlowElementImpl : public CRecordImpl<CDistributionFlowElementImpl, CElementImpl> {
  QUADREL_VALUES(QUADREL_DISTRIBUTION_FLOW_VALUES)
 public:
  // The heating (or water) system that holds the device: a link without a
  // reference that reads null once the system has ended.
  CRootImpl* getParentSystem() const { return parentSystem_.get(); }
  void setParentSystem(CRootImpl* system) { parentSystem_.set(system); }

  // The element's type text (the element base keeps it).
  zel::CXmlString& value_Type() { return CElementImpl::get_Type(); }

  // The element copy, then the six values. The external id stays the
  // copy's own (empty).
  void copyFrom(const CDistributionFlowElementImpl& other) {
    const std::string externalId = get_ExternalId().get();
    CElementImpl::copyFrom(other);
    set_ExternalId(externalId);
    copyValues(other);
  }

 private:
  CLink<CRootImpl> parentSystem_;
};

// A record over Base with the value table of Derived (readValue,
// streamValues, copyValues): its values first in the file, its copy after
// the base's.
template <class Derived, class Base>
class CDeviceRecord : public CRecordImpl<Derived, Base> {
 public:
  void copyFrom(const Derived& other) {
    Base::copyFrom(other);
    static_cast<Derived*>(this)->copyValues(other);
  }
};

#define QUADREL_HEAT_TRANSFER_VALUES(QUADREL_PROPERTY)                                 \
  QUADREL_PROPERTY(HeatOutput, "HEATOUTPUT", R8, Plain, 0, 0)                          \
  QUADREL_PROPERTY(StandardInletTemperature, "STANDARDINLETTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(StandardOutletTemperature, "STANDARDOUTLETTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(ThermalEfficiency, "THERMALEFFICIENCY", R8, Plain, 0, 0)            \
  QUADREL_PROPERTY(RatedPower, "RATEDPOWER", R8, Plain, 0, 0)

class CHeatTransferDeviceImpl : public CDeviceRecord<CHeatTransferDeviceImpl, CDistributionFlowElementImpl> {
  QUADREL_VALUES(QUADREL_HEAT_TRANSFER_VALUES)
};

#define QUADREL_BOILER_VALUES(QUADREL_PROPERTY)                                \
  QUADREL_PROPERTY(StandbyEffort, "STANDBYEFFORT", R8, Plain, 0, 0)            \
  QUADREL_PROPERTY(ThermalEfficiency30, "THERMALEFFICIENCY30", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(Teta30, "TETA30", R8, Plain, 0, 0)                          \
  QUADREL_PROPERTY(BetaPL, "BETAPL", R8, Plain, 0, 0)                          \
  QUADREL_PROPERTY(RatedPower30, "RATEDPOWER30", R8, Plain, 0, 0)              \
  QUADREL_PROPERTY(RatedPowerSB, "RATEDPOWERSB", R8, Plain, 0, 0)

class CBoilerImpl : public CDeviceRecord<CBoilerImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_BOILER_VALUES)
};

// The two family bases without values of their own.
class CHeatBenefitTransferDeviceImpl : public CDistributionFlowElementImpl {};
class CHeatDistributionDeviceImpl : public CDistributionFlowElementImpl {};


}  // namespace quadrel
