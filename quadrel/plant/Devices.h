// The plant device classes: each is its row of DeviceKinds.def, its value
// table (in the order of the file) and, for a few, members of its own.
// Value rows without a member of the interface are Hidden; members that
// reach a base value are listed in the class's MEMBERS table.
#pragma once

#include <ostream>
#include <string>

#include "CDataSourceSet.h"
#include "CDevice.h"

namespace quadrel {

// What a device needs of the system that holds it (the heating system):
// its products by GlobalId, first match.
class CDeviceHost {
 public:
  // Returns null when there is no such product. The result can be any kind of product, so the
  // caller casts it to the class it needs.
  virtual CRootImpl* findProduct(std::string_view globalId) = 0;

 protected:
  // Protected and not virtual: a system is never deleted through this interface, which only lends
  // a lookup.
  ~CDeviceHost() = default;
};

// An owned child made with the device (Com), read from its Tag (a second
// element replaces the first, which is released), written after the
// values and copied with the device (an owner-taking child takes the
// copy's owner).
#define QUADREL_OWNED_CHILD(Class, Com, Tag)                                                     \
  HRESULT createChild() { return child_.Create(); }                                             \
  void releaseChild() { child_.reset(); }                                                       \
  zel::CXmlHandler* readChild(const std::string& tag, const zel::StartElementEvent& event) {   \
    return tag == Tag ? ReadOwnedPart(child_, event) : nullptr;                                 \
  }                                                                                             \
  bool streamChild(std::ostream& out, int depth) { return !child_ || child_->streamElement(out, Tag, depth); } \
  bool copyChild(const Class& source, CRootImpl* owner) {                                       \
    if (!source.child_) return true;                                                            \
    Com* copy = Com::clone(*source.child_, owner);                                              \
    if (copy == nullptr) return false;                                                          \
    child_.Adopt(copy);                                                                         \
    return true;                                                                                \
  }                                                                                             \
  Com* child() const { return child_.get(); }                                                   \
                                                                                                \
 private:                                                                                       \
  Owned<Com> child_;                                                                            \
                                                                                                \
 public:

// ------------------------------------------------------------ generic classes
class CHeatGenerationDevice
    : public CDevice<CHeatGenerationDevice, CHeatTransferDeviceImpl, IZelHeatGenerationDevice> {};
// Same record as CHeatGenerationDevice, so both carry the same values in the file; the class and
// the interface are what tell them apart.
class CCentralHeatGenerationDevice
    : public CDevice<CCentralHeatGenerationDevice, CHeatTransferDeviceImpl, IZelCentralHeatGenerationDevice> {};
// Nothing of its own either. A value added to CHeatTransferDeviceImpl reaches this class and the
// two above together.
class CDecentralHeatGenerationDevice
    : public CDevice<CDecentralHeatGenerationDevice, CHeatTransferDeviceImpl, IZelDecentralHeatGenerationDevice> {};
// Stands on the record without heat generation values, so neither HEATOUTPUT nor RATEDPOWER
// belongs to it.
class CHeatBenefitTransferDevice
    : public CDevice<CHeatBenefitTransferDevice, CHeatBenefitTransferDeviceImpl, IZelHeatBenefitTransferDevice> {};
// The record adds nothing to the six distribution flow values, but being a type of its own it lets
// the fluid-moving device share this base.
class CHeatDistributionDevice
    : public CDevice<CHeatDistributionDevice, CHeatDistributionDeviceImpl, IZelHeatDistributionDevice> {};
// The plainest device: the six distribution flow values, and after them those of the element base.
class CDistributionFlowElement
    : public CDevice<CDistributionFlowElement, CDistributionFlowElementImpl, IZelDistributionFlowElement> {};

// A value with source a device owns (the fluid-moving device's PROFILE,
// the water transfer device's CONSUMPTION): made with the device, written
// as one line after the values through the value-with-source codec (with
// the monthly values), copied for the copy's owner.
class CDeviceValueWithSource {
 public:
  // Keeps the pointer and not a copy of the text, so the tag has to outlive the object. The
  // devices below pass string literals.
  explicit CDeviceValueWithSource(const char* tag) : tag_(tag) {}
  // Has to succeed before readInto can store anything, since that function fills only a set that
  // exists. replace makes its own set and does not depend on it.
  HRESULT create() { return value_.Create(); }
  // Afterwards get() is null, write puts out nothing and reports success, and copying from this
  // object changes nothing.
  void release() { value_.reset(); }
  CDataSourceSet* get() const { return value_.get(); }
  // The element read into a new set that replaces the one held.
  zel::CXmlHandler* replace(const std::string& tag, const zel::StartElementEvent& event);
  // The element read into the set held.
  zel::CXmlHandler* readInto(const std::string& tag, const zel::StartElementEvent& event);
  // True when the element was written or there was none to write.
  bool write(std::ostream& out, int depth) const;
  // Clones the source's set for the given owner and then drops the set held here. If the clone
  // fails, the result is false and the held set stays.
  bool copy(const CDeviceValueWithSource& source, CRootImpl* owner);
  HRESULT handOut(IZelDataSourceSet** pVal) { return value_.HandOut(pVal); }

 private:
  // Compared by content with the tag read and used again for writing, so a set is read back under
  // the name it was written with.
  const char* tag_;
  // Null before create and after release; the members above allow for both.
  Owned<CDataSourceSet> value_;
};

// ------------------------------------------------------------ device kinds
#define QUADREL_BURNER_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(OperatingMode, "OPERATINGMODE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(MaximumHeatingPerformance, "MAXIMUMHEATINGPERFORMANCE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(MinimumHeatingPerformance, "MINIMUMHEATINGPERFORMANCE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(HasRALMark, "HASRALMARK", Bool, Plain, 0, 0)
// In the file the four burner values come first, then the five heat transfer values from
// HEATOUTPUT to RATEDPOWER, then the six from PLACEMENT to YEAROFCONSTRUCTION. Copying runs the
// other way, from the base up.
class CBurnerImpl : public CDeviceRecord<CBurnerImpl, CHeatTransferDeviceImpl> {
  // Gives the record its reading, writing and copying from one table, so a row left out of the
  // table is neither stored nor copied.
  QUADREL_VALUES(QUADREL_BURNER_VALUES)
};
// Inherited values that the interface also offers. They are stored by the records below
// CBurnerImpl, so this table must not go into QUADREL_VALUES, or they would be in the file twice.
// Type is the text that the element base keeps.
#define QUADREL_BURNER_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(YearOfConstruction, "YEAROFCONSTRUCTION", I4, Plain, 0, 0) \
  QUADREL_PROPERTY(ThermalEfficiency, "THERMALEFFICIENCY", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(Type, "TYPE", Text, Plain, 0, 0)
// Serves as the owned BURNER child of CHallHeating and CLiquidOrGasFuelBoiler, so a new burner
// value shows up inside both of these elements.
class CBurner : public CDevice<CBurner, CBurnerImpl, IZelBurner> {
 public:
  // The same table as in CBurnerImpl: one row gives both the stored value and the interface
  // member, which keeps name, tag and type in step.
  QUADREL_PROPERTIES(QUADREL_BURNER_VALUES)
  QUADREL_PROPERTIES(QUADREL_BURNER_MEMBERS)
};

// The row is Marked with arguments of its own, where most rows are Plain with zeros. Keep the
// whole row together when it is moved or copied.
#define QUADREL_FLOWFITTING_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(IsLockable, "ISLOCKABLE", Bool, Marked, 2, 0)
// Stands directly on the distribution flow record, so ISLOCKABLE is followed at once by PLACEMENT,
// with no heat values between.
class CFlowFittingImpl : public CDeviceRecord<CFlowFittingImpl, CDistributionFlowElementImpl> {
  QUADREL_VALUES(QUADREL_FLOWFITTING_VALUES)
};
// Besides being a device, it is the FLOWFITTING child that CLocalHotWaterSupplayDevice creates and
// owns.
class CFlowFitting : public CDevice<CFlowFitting, CFlowFittingImpl, IZelFlowFitting> {
 public:
  QUADREL_PROPERTIES(QUADREL_FLOWFITTING_VALUES)
};

// The tag DISTRIBUTIONTYPE is used by CAirOutlet as well, but the two rows are separate values in
// separate records.
#define QUADREL_HALLHEATING_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(DistributionType, "DISTRIBUTIONTYPE", Text, Plain, 0, 0)
// One value over the heat transfer record. Its copy first takes the base values and then
// DistributionType.
class CHallHeatingImpl : public CDeviceRecord<CHallHeatingImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_HALLHEATING_VALUES)
};
// The two come from different levels: RatedPower from the heat transfer record, ControllerType
// from the distribution flow record below it.
#define QUADREL_HALLHEATING_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(RatedPower, "RATEDPOWER", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(ControllerType, "CONTROLLERTYPE", Text, Plain, 0, 0)
// The burner is made with the device, so a new hall heating already has one before any BURNER
// element is read. On copying, a source without a burner leaves the copy's own in place.
class CHallHeating : public CDevice<CHallHeating, CHallHeatingImpl, IZelHallHeating> {
 public:
  QUADREL_PROPERTIES(QUADREL_HALLHEATING_VALUES)
  QUADREL_PROPERTIES(QUADREL_HALLHEATING_MEMBERS)
  QUADREL_OWNED_CHILD(CHallHeating, CBurner, "BURNER")
  HRESULT get_Burner(IZelBurner** pVal) override;
};

// The two flags are independent values: nothing in the table ties IsElectricalPreHeated to
// IsSoilHeatExchanger or to the temperature.
#define QUADREL_HEATEXCHANGER_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(Coefficient, "COEFFICIENT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(IsElectricalPreHeated, "ISELECTRICALPREHEATED", Bool, Plain, 0, 0) \
  QUADREL_PROPERTY(IsSoilHeatExchanger, "ISSOILHEATEXCHANGER", Bool, Plain, 0, 0) \
  QUADREL_PROPERTY(PreHeatingCategoryTemperature, "PREHEATINGCATEGORYTEMPERATURE", R8, Plain, 0, 0)
// Four values over the heat transfer record. The link from a heat pump is not among them, because
// the pump keeps it.
class CHeatExchangerImpl : public CDeviceRecord<CHeatExchangerImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_HEATEXCHANGER_VALUES)
};
// The class a heat pump looks for among the products of its system. The pump stores only the
// GlobalId in the file, so this id has to stay the same between writing and reading.
class CHeatExchanger : public CDevice<CHeatExchanger, CHeatExchangerImpl, IZelHeatExchanger> {
 public:
  QUADREL_PROPERTIES(QUADREL_HEATEXCHANGER_VALUES)
};

// Offers the six boiler values and, from the heat transfer record, ThermalEfficiency and
// RatedPower. The order here has no bearing on the file, which follows the tables of the records.
#define QUADREL_LIQUIDORGASFUELBOILER_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(ThermalEfficiency, "THERMALEFFICIENCY", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(ThermalEfficiency30, "THERMALEFFICIENCY30", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(StandbyEffort, "STANDBYEFFORT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RatedPower, "RATEDPOWER", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(Teta30, "TETA30", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(BetaPL, "BETAPL", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RatedPower30, "RATEDPOWER30", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RatedPowerSB, "RATEDPOWERSB", R8, Plain, 0, 0)
// Has no values of its own and so uses CBoilerImpl directly; its file starts with STANDBYEFFORT. A
// value meant for this boiler alone needs a record of its own, since CBoilerImpl also underlies
// the solid fuel boiler.
class CLiquidOrGasFuelBoiler : public CDevice<CLiquidOrGasFuelBoiler, CBoilerImpl, IZelLiquidOrGasFuelBoiler> {
 public:
  QUADREL_PROPERTIES(QUADREL_LIQUIDORGASFUELBOILER_MEMBERS)
  QUADREL_OWNED_CHILD(CLiquidOrGasFuelBoiler, CBurner, "BURNER")
  HRESULT get_Burner(IZelBurner** pVal) override;
};

// Tag and member name are independent. TemperatureHysteresis is stored as TEMPERATUREHYSRERESIS,
// and a value is found again only under the spelling it was written with.
#define QUADREL_SOLIDFUELBOILER_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(FanType, "FANTYPE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(IsDomesticwaterSummer, "ISDOMESTICWATERSUMMER", Bool, Plain, 0, 0) \
  QUADREL_PROPERTY(HeatOutputMiddle, "HEATOUTPUTMIDDLE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(HeatOutputMin, "HEATOUTPUTMIN", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(HeatOutputMax, "HEATOUTPUTMAX", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(HeatOutput30, "HEATOUTPUT30", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(PowerPartDistribution, "POWERPARTDISTRIBUTION", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(TemperatureHysteresis, "TEMPERATUREHYSRERESIS", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(InstallationArea, "INSTALLATIONAREA", R8, Plain, 0, 0)
// The deepest record here. The file holds 9 values of its own, then 6 boiler values, 5 heat
// transfer values and 6 distribution flow values, 26 before those of the element base.
class CSolidFuelBoilerImpl : public CDeviceRecord<CSolidFuelBoilerImpl, CBoilerImpl> {
  QUADREL_VALUES(QUADREL_SOLIDFUELBOILER_VALUES)
};
// The set differs from that of the liquid or gas boiler: Teta30 is not listed, yet it is still
// read, written and copied, because CBoilerImpl holds it.
#define QUADREL_SOLIDFUELBOILER_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(ThermalEfficiency, "THERMALEFFICIENCY", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(StandbyEffort, "STANDBYEFFORT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RatedPower, "RATEDPOWER", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(ThermalEfficiency30, "THERMALEFFICIENCY30", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RatedPower30, "RATEDPOWER30", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(BetaPL, "BETAPL", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RatedPowerSB, "RATEDPOWERSB", R8, Plain, 0, 0)
// Shares the boiler record with CLiquidOrGasFuelBoiler but owns no burner, so it declares no child
// functions.
class CSolidFuelBoiler : public CDevice<CSolidFuelBoiler, CSolidFuelBoilerImpl, IZelSolidFuelBoiler> {
 public:
  QUADREL_PROPERTIES(QUADREL_SOLIDFUELBOILER_VALUES)
  QUADREL_PROPERTIES(QUADREL_SOLIDFUELBOILER_MEMBERS)
};

// OperatingHoursPerMonth is an I4, so it holds whole hours only; the other numbers are R8 and the
// two types are text.
#define QUADREL_SOLARHEATINGPLANT_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(CollectorArea, "COLLECTORAREA", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(CollectorType, "COLLECTORTYPE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(StorageType, "STORAGETYPE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(Eta0, "ETA0", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(K1, "K1", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(K2, "K2", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(IAM50, "IAM50", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EffC, "EFFC", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(OperatingHoursPerMonth, "OPERATINGHOURSPERMONTH", I4, Plain, 0, 0) \
  QUADREL_PROPERTY(Orientation, "ORIENTATION", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(Slope, "SLOPE", R8, Plain, 0, 0)
// Eleven values over the heat transfer record, which adds HEATOUTPUT, the two standard
// temperatures, THERMALEFFICIENCY and RATEDPOWER after them.
class CSolarHeatingPlantImpl : public CDeviceRecord<CSolarHeatingPlantImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_SOLARHEATINGPLANT_VALUES)
};
// RatedPower is the one inherited value listed here. The other heat transfer values are in the
// file without being in this table.
#define QUADREL_SOLARHEATINGPLANT_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(RatedPower, "RATEDPOWER", R8, Plain, 0, 0)
// Joins both tables on the interface, so a caller cannot tell which record a property comes from.
class CSolarHeatingPlant : public CDevice<CSolarHeatingPlant, CSolarHeatingPlantImpl, IZelSolarHeatingPlant> {
 public:
  QUADREL_PROPERTIES(QUADREL_SOLARHEATINGPLANT_VALUES)
  QUADREL_PROPERTIES(QUADREL_SOLARHEATINGPLANT_MEMBERS)
};

// POWERCOEFFICIENT is also a tag of the heat pump. The rows belong to different records, so
// changing one leaves the other as it is.
#define QUADREL_COMBINEDHEATPOWER_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(LoadingLevel, "LOADINGLEVEL", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(PowerCoefficient, "POWERCOEFFICIENT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(UtilisationLevel, "UTILISATIONLEVEL", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(CombustionCapacity, "COMBUSTIONCAPACITY", R8, Plain, 0, 0)
// Four values of its own, first in the file and last in a copy.
class CCombinedHeatPowerImpl : public CDeviceRecord<CCombinedHeatPowerImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_COMBINEDHEATPOWER_VALUES)
};
// Has no MEMBERS table, so the four values above are what it adds to the interface here.
class CCombinedHeatPower : public CDevice<CCombinedHeatPower, CCombinedHeatPowerImpl, IZelCombinedHeatPower> {
 public:
  QUADREL_PROPERTIES(QUADREL_COMBINEDHEATPOWER_VALUES)
};

// InsulationType lies two levels down, in the distribution flow record, and is only passed
// through.
#define QUADREL_DISTRICTHEATDELIVERYSTATION_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(InsulationType, "INSULATIONTYPE", Text, Plain, 0, 0)
// Uses the common heat transfer record as it is, since a passed-through property needs no storage
// of its own.
class CDistrictHeatDeliveryStation : public CDevice<CDistrictHeatDeliveryStation, CHeatTransferDeviceImpl, IZelDistrictHeatDeliveryStation> {
 public:
  QUADREL_PROPERTIES(QUADREL_DISTRICTHEATDELIVERYSTATION_MEMBERS)
};

// ThermalEfficiency is the value of the heat transfer record, not a second one.
#define QUADREL_CENTRALHOTWATERSUPPLAYDEVICE_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(ThermalEfficiency, "THERMALEFFICIENCY", R8, Plain, 0, 0)
// The class name is part of its interface's name as well, so its spelling has to be kept in both
// places. CLocalHotWaterSupplayDevice is the counterpart with a value and a child of its own.
class CCentralHotWaterSupplayDevice : public CDevice<CCentralHotWaterSupplayDevice, CHeatTransferDeviceImpl, IZelCentralHotWaterSupplayDevice> {
 public:
  QUADREL_PROPERTIES(QUADREL_CENTRALHOTWATERSUPPLAYDEVICE_MEMBERS)
};

// The row order is the order in the file and follows no sorting: EPSA7W35, for example, comes
// before EPSA2W35. Sorting the rows would change every file written. NumberOfWorkingHoursPerYear
// is the one I4 among the numbers.
#define QUADREL_HEATPUMP_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(IsUsedOnlyForPreHeating, "ISUSEDONLYFORPREHEATING", Bool, Plain, 0, 0) \
  QUADREL_PROPERTY(IsUsedForDomesticwater, "ISUSEDFORDOMESTICWATER", Bool, Plain, 0, 0) \
  QUADREL_PROPERTY(PercentageOfElectricPostHeating, "PERCENTAGEOFELECTRICPOSTHEATING", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(Temperature, "TEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(NumberOfWorkingHoursPerYear, "NUMBEROFWORKINGHOURSPERYEAR", I4, Plain, 0, 0) \
  QUADREL_PROPERTY(Source, "SOURCE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(AnnualActivityrate, "ANNUALACTIVITYRATE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(PowerCoefficient, "POWERCOEFFICIENT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(HeatBenefit04, "HEATBENEFIT04", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(DeltaTempB, "DELTATEMPB", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(DeltaTempM, "DELTATEMPM", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EpsB0W35, "EPSB0W35", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EpsW10W35, "EPSW10W35", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EpsA7W35, "EPSA7W35", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EpsA2W35, "EPSA2W35", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EpsA10W35, "EPSA10W35", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EpsA20W40, "EPSA20W40", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EpsN, "EPSN", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EpsNA3, "EPSNA3", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EpsNA4, "EPSNA4", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EpsNA10, "EPSNA10", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EpsNA20, "EPSNA20", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RelatedRatedPower, "RELATEDRATEDPOWER", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(OperatingAirExchange, "OPERATINGAIREXCHANGE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(DomesticwaterTemperature, "DOMESTICWATERTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(SpecificTransmissionLossBasement, "SPECIFICTRANSMISSIONLOSSBASEMENT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(SpecificTransmissionLossInternal, "SPECIFICTRANSMISSIONLOSSINTERNAL", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(SystemComponentsLosses, "SYSTEMCOMPONENTSLOSSES", R8, Plain, 0, 0)
// Holds 28 values of its own. The linked exchanger is not a value and so is not copied here;
// linkExchanger sets it on the copy.
class CHeatPumpImpl : public CDeviceRecord<CHeatPumpImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_HEATPUMP_VALUES)
};
// Of the two standard temperatures only the inlet is listed; the outlet is still stored by the
// heat transfer record.
#define QUADREL_HEATPUMP_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(StandardInletTemperature, "STANDARDINLETTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RatedPower, "RATEDPOWER", R8, Plain, 0, 0)
// Refers to an exchanger without owning it. The link is written as an id and found again through
// the parent system, so the pump only makes sense together with the system that holds both.
class CHeatPump : public CDevice<CHeatPump, CHeatPumpImpl, IZelHeatPump> {
 public:
  QUADREL_PROPERTIES(QUADREL_HEATPUMP_VALUES)
  QUADREL_PROPERTIES(QUADREL_HEATPUMP_MEMBERS)
  HRESULT AddHeatExchanger(IZelHeatExchanger* pVal, VARIANT* IsAdded) override;
  // Unlinks only; the exchanger remains a product of the heating system. With no link set, the
  // answer is false and a warning is logged.
  HRESULT RemoveHeatExchanger(VARIANT* IsRemoved) override;
  // Tests the link at the time of the call, so the answer turns to false by itself once the
  // exchanger has ended.
  HRESULT HasHeatExchanger(VARIANT* pVal) override;
  // No exchanger is S_OK with an empty result, so callers have to check the pointer and not just
  // the HRESULT.
  HRESULT get_HeatExchanger(IZelHeatExchanger** pVal) override;
  // A borrowed pointer, null without a link. It should not be kept beyond the life of the
  // exchanger.
  CRootImpl* heatExchanger() const { return exchanger_.get(); }
  // The heating system's copy links the copy of the exchanger.
  void linkExchanger(CRootImpl* exchanger) { exchanger_.set(exchanger); }

  // HEATEXCHANGER: the link, resolved at once against the products of the
  // heating system; an unknown one is logged and dropped.
  zel::CXmlHandler* readChild(const std::string& tag, const zel::StartElementEvent& event);
  // Writes a reference with the exchanger's GlobalId, not the exchanger's values; writing those
  // here too would double the product in the file.
  bool streamChild(std::ostream& out, int depth);

 private:
  // The linked exchanger of the same heating system (no reference).
  CLink<CRootImpl> exchanger_;
};

// Text, one flag and R8 numbers, 18 in all. Outlet and inlet temperatures do not follow one
// another in pairs, and the order has to stay because the file is written in it.
#define QUADREL_COLDGENERATOR_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(TypeControl, "TYPECONTROL", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(TypeCondensor, "TYPECONDENSOR", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(TypeCompressor, "TYPECOMPRESSOR", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(RefrigerantMedium, "REFRIGERANTMEDIUM", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(Recooling, "RECOOLING", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(ColdWaterInlet, "COLDWATERINLET", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(RecoolingCircuit, "RECOOLINGCIRCUIT", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(SteamGeneration, "STEAMGENERATION", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(AdditionalSilencer, "ADDITIONALSILENCER", Bool, Plain, 0, 0) \
  QUADREL_PROPERTY(WaterOutletTemperature, "WATEROUTLETTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(HeatWaterInletTemperature, "HEATWATERINLETTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(WaterInletTemperature, "WATERINLETTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RecoolingOutletTemperature, "RECOOLINGOUTLETTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RecoolingInletTemperature, "RECOOLINGINLETTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(HeatWaterOutletTemperature, "HEATWATEROUTLETTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(PartLoadValue, "PARTLOADVALUE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EnergyEfficiencyRatio, "ENERGYEFFICIENCYRATIO", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(CoefficientOfPerformance, "COEFFICIENTOFPERFORMANCE", R8, Plain, 0, 0)
// Built on the heat transfer record, so a cold generator also stores HEATOUTPUT, RATEDPOWER and
// the rest of that record.
class CColdGeneratorImpl : public CDeviceRecord<CColdGeneratorImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_COLDGENERATOR_VALUES)
};
// Offers its own values and lists no inherited ones.
class CColdGenerator : public CDevice<CColdGenerator, CColdGeneratorImpl, IZelColdGenerator> {
 public:
  QUADREL_PROPERTIES(QUADREL_COLDGENERATOR_VALUES)
};

// Both tags are also the last two of the local cold generator's table.
#define QUADREL_COLDWATEREMISSION_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(SpecificFanPower, "SPECIFICFANPOWER", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EmissionType, "EMISSIONTYPE", Text, Plain, 0, 0)
// CHeatBenefitTransferDeviceImpl has no values, so after EMISSIONTYPE the file goes straight on to
// PLACEMENT.
class CColdWaterEmissionImpl : public CDeviceRecord<CColdWaterEmissionImpl, CHeatBenefitTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_COLDWATEREMISSION_VALUES)
};
// Belongs to the transfer family and not to the generators, so it has no RatedPower.
class CColdWaterEmission : public CDevice<CColdWaterEmission, CColdWaterEmissionImpl, IZelColdWaterEmission> {
 public:
  QUADREL_PROPERTIES(QUADREL_COLDWATEREMISSION_VALUES)
};

// Ten of the 14 rows also stand in the table of the cold generator; RoomSystem,
// EvaporationTemperature, SpecificFanPower and EmissionType do not. The tables share no base, so a
// change to a common row has to be made in both.
#define QUADREL_LOCALCOLDGENERATOR_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(TypeControl, "TYPECONTROL", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(TypeCondensor, "TYPECONDENSOR", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(TypeCompressor, "TYPECOMPRESSOR", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(RefrigerantMedium, "REFRIGERANTMEDIUM", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(RoomSystem, "ROOMSYSTEM", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(Recooling, "RECOOLING", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(ColdWaterInlet, "COLDWATERINLET", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(RecoolingCircuit, "RECOOLINGCIRCUIT", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(AdditionalSilencer, "ADDITIONALSILENCER", Bool, Plain, 0, 0) \
  QUADREL_PROPERTY(EvaporationTemperature, "EVAPORATIONTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RecoolingOutletTemperature, "RECOOLINGOUTLETTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RecoolingInletTemperature, "RECOOLINGINLETTEMPERATURE", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(SpecificFanPower, "SPECIFICFANPOWER", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(EmissionType, "EMISSIONTYPE", Text, Plain, 0, 0)
// Derives from the heat transfer record and not from CColdGeneratorImpl, so code that handles a
// CColdGeneratorImpl does not reach this class.
class CLocalColdGeneratorImpl : public CDeviceRecord<CLocalColdGeneratorImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_LOCALCOLDGENERATOR_VALUES)
};
// One device that joins generator values with the fan power and emission type found on
// CColdWaterEmission.
class CLocalColdGenerator : public CDevice<CLocalColdGenerator, CLocalColdGeneratorImpl, IZelLocalColdGenerator> {
 public:
  QUADREL_PROPERTIES(QUADREL_LOCALCOLDGENERATOR_VALUES)
};

// A whole number, stored as I4.
#define QUADREL_LOCALHOTWATERSUPPLAYDEVICE_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(NumDevices, "NUMDEVICES", I4, Plain, 0, 0)
// A record of its own for this single value, so that NUMDEVICES does not reach the other devices
// on CHeatTransferDeviceImpl.
class CLocalHotWaterSupplayDeviceImpl : public CDeviceRecord<CLocalHotWaterSupplayDeviceImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_LOCALHOTWATERSUPPLAYDEVICE_VALUES)
};
// Passed through from the heat transfer record, as for the central device.
#define QUADREL_LOCALHOTWATERSUPPLAYDEVICE_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(ThermalEfficiency, "THERMALEFFICIENCY", R8, Plain, 0, 0)
// Owns its flow fitting the way a boiler owns its burner: made with the device, replaced by a
// FLOWFITTING element and cloned with a copy. The getter hands the child out directly, without the
// failure text that get_Burner has for a missing one.
class CLocalHotWaterSupplayDevice : public CDevice<CLocalHotWaterSupplayDevice, CLocalHotWaterSupplayDeviceImpl, IZelLocalHotWaterSupplayDevice> {
 public:
  QUADREL_PROPERTIES(QUADREL_LOCALHOTWATERSUPPLAYDEVICE_VALUES)
  QUADREL_PROPERTIES(QUADREL_LOCALHOTWATERSUPPLAYDEVICE_MEMBERS)
  QUADREL_OWNED_CHILD(CLocalHotWaterSupplayDevice, CFlowFitting, "FLOWFITTING")
  HRESULT get_FlowFitting(IZelFlowFitting** pVal) override { return child_.HandOut(pVal); }
};

// ControllerType comes from the distribution flow record. The two electric classes that follow
// have the same single row in tables of their own, so each can grow separately.
#define QUADREL_ELECTRICDIRECTHEATAPPLIANCE_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(ControllerType, "CONTROLLERTYPE", Text, Plain, 0, 0)
// No record of its own: the file holds the 5 heat transfer values and then the 6 distribution flow
// values.
class CElectricDirectHeatAppliance : public CDevice<CElectricDirectHeatAppliance, CHeatTransferDeviceImpl, IZelElectricDirectHeatAppliance> {
 public:
  QUADREL_PROPERTIES(QUADREL_ELECTRICDIRECTHEATAPPLIANCE_MEMBERS)
};

// Stored below as CONTROLLERTYPE; the row only makes it a property of this interface.
#define QUADREL_ELECTRICSTORAGEHEATER_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(ControllerType, "CONTROLLERTYPE", Text, Plain, 0, 0)
// Differs from the direct heat appliance in class and interface, not in stored values.
class CElectricStorageHeater : public CDevice<CElectricStorageHeater, CHeatTransferDeviceImpl, IZelElectricStorageHeater> {
 public:
  QUADREL_PROPERTIES(QUADREL_ELECTRICSTORAGEHEATER_MEMBERS)
};

// A value needed by this heater alone would call for a VALUES table and a record, not for a row
// here, since MEMBERS rows reach values that a base already stores.
#define QUADREL_ELECTRICUNDERFLOORHEATING_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(ControllerType, "CONTROLLERTYPE", Text, Plain, 0, 0)
// Counts as a heat generation device, while the plain CUnderfloorHeating below stands on the
// transfer record; the two have no own values in common.
class CElectricUnderfloorHeating : public CDevice<CElectricUnderfloorHeating, CHeatTransferDeviceImpl, IZelElectricUnderfloorHeating> {
 public:
  QUADREL_PROPERTIES(QUADREL_ELECTRICUNDERFLOORHEATING_MEMBERS)
};

// Adds no property, yet the values of the heat transfer record are still read, written and copied
// for it.
class CElectricWarmWaterHeating : public CDevice<CElectricWarmWaterHeating, CHeatTransferDeviceImpl, IZelElectricWarmWaterHeating> {
 public:
};

// Like the heater above, all its data lies in the base records.
class COven : public CDevice<COven, CHeatTransferDeviceImpl, IZelOven> {
 public:
};

// Shares its record with COven, so a value added there for one of them would appear in the file of
// both.
class CTiledStove : public CDevice<CTiledStove, CHeatTransferDeviceImpl, IZelTiledStove> {
 public:
};

// OutsideArea is the Marked row here and Direction a Plain one; the two kinds can be mixed in one
// table.
#define QUADREL_TUBE_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(Direction, "DIRECTION", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(OutsideArea, "OUTSIDEAREA", R8, Marked, 2, 0)
// Two values in front of the distribution flow values. The length of a tube is not here because
// the base already has LengthQuantity.
class CTubeImpl : public CDeviceRecord<CTubeImpl, CDistributionFlowElementImpl> {
  QUADREL_VALUES(QUADREL_TUBE_VALUES)
};
// Offers Direction and OutsideArea; LengthQuantity is stored but not listed as a property in this
// class.
class CTube : public CDevice<CTube, CTubeImpl, IZelTube> {
 public:
  QUADREL_PROPERTIES(QUADREL_TUBE_VALUES)
};

// An I4, unlike the R8 temperatures of the other devices, so it holds no fraction of a degree.
#define QUADREL_TUBEREGISTER_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(DesignTemperature, "DESIGNTEMPERATURE", I4, Plain, 0, 0)
// Stands on the heat transfer record, whereas CTubeImpl stands on the distribution flow record;
// the two are not related beyond that base.
class CTubeRegisterImpl : public CDeviceRecord<CTubeRegisterImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_TUBEREGISTER_VALUES)
};
// One property of its own; the rated values stay in the record.
class CTubeRegister : public CDevice<CTubeRegister, CTubeRegisterImpl, IZelTubeRegister> {
 public:
  QUADREL_PROPERTIES(QUADREL_TUBEREGISTER_VALUES)
};

// PERCENTAGEOFCOVEREDHEATINGAREA is a row of the radiator too, and INSTALLATIONTYPE one of the
// storage device, each stored separately.
#define QUADREL_UNDERFLOORHEATING_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(PercentageOfCoveredHeatingArea, "PERCENTAGEOFCOVEREDHEATINGAREA", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(IsSingleSpaceControlled, "ISSINGLESPACECONTROLLED", Bool, Plain, 0, 0) \
  QUADREL_PROPERTY(InstallationType, "INSTALLATIONTYPE", Text, Plain, 0, 0)
// Its three values are followed directly by the distribution flow values, as the family base
// between them is empty.
class CUnderfloorHeatingImpl : public CDeviceRecord<CUnderfloorHeatingImpl, CHeatBenefitTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_UNDERFLOORHEATING_VALUES)
};
// Has neither rated power nor efficiency: those belong to the device that generates the heat.
class CUnderfloorHeating : public CDevice<CUnderfloorHeating, CUnderfloorHeatingImpl, IZelUnderfloorHeating> {
 public:
  QUADREL_PROPERTIES(QUADREL_UNDERFLOORHEATING_VALUES)
};

// OperatingHoursPerDay is an I4 here but an R8 in the fluid-moving device, so code that copies it
// from one to the other has to convert.
#define QUADREL_CIRCULATINGFLOWELEMENT_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(OperatingHoursPerDay, "OPERATINGHOURSPERDAY", I4, Plain, 0, 0) \
  QUADREL_PROPERTY(IsElectricalHeated, "ISELECTRICALHEATED", Bool, Marked, 2, 0) \
  QUADREL_PROPERTY(CirculationType, "CIRCULATIONTYPE", Text, Plain, 0, 0)
// Like the tube and the flow fitting, it stands on the distribution flow record without a family
// base between.
class CCirculatingFlowElementImpl : public CDeviceRecord<CCirculatingFlowElementImpl, CDistributionFlowElementImpl> {
  QUADREL_VALUES(QUADREL_CIRCULATINGFLOWELEMENT_VALUES)
};
// Gets its three properties from the record's table and lists no inherited ones.
class CCirculatingFlowElement : public CDevice<CCirculatingFlowElement, CCirculatingFlowElementImpl, IZelCirculatingFlowElement> {
 public:
  QUADREL_PROPERTIES(QUADREL_CIRCULATINGFLOWELEMENT_VALUES)
};

// RatedPower is a row here, although other devices inherit it, because the base of this device has
// no heat transfer values. OperatingHoursPerDay is an R8 and can hold parts of an hour.
#define QUADREL_FLUIDMOVINGDEVICE_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(RatedPower, "RATEDPOWER", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RelatedRatedPower, "RELATEDRATEDPOWER", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(PowerSupply, "POWERSUPPLY", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(OperatingMode, "OPERATINGMODE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(OperatingHoursPerDay, "OPERATINGHOURSPERDAY", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(Refrigerant, "REFRIGERANT", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(RefrigerantHeatCapacity, "REFRIGERANTHEATCAPACITY", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RefrigerantDensity, "REFRIGERANTDENSITY", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RefrigerantViscosity, "REFRIGERANTVISCOSITY", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(SpecificPreasureGradient, "SPECIFICPREASUREGRADIENT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(ProportionSingleResistances, "PROPORTIONSINGLERESISTANCES", R8, Plain, 0, 0)
// The base contributes only the distribution flow values, so RATEDPOWER is in the file once, as
// the first of these eleven.
class CFluidMovingDeviceImpl : public CDeviceRecord<CFluidMovingDeviceImpl, CHeatDistributionDeviceImpl> {
  QUADREL_VALUES(QUADREL_FLUIDMOVINGDEVICE_VALUES)
};
// Type is kept by the element base and needs no row in the value table.
#define QUADREL_FLUIDMOVINGDEVICE_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(Type, "TYPE", Text, Plain, 0, 0)
// Adds two things to its values: the relationships to energy sources and the PROFILE set. The
// profile goes through the child functions, as the burner of a boiler does.
class CFluidMovingDevice : public CDevice<CFluidMovingDevice, CFluidMovingDeviceImpl, IZelFluidMovingDevice> {
 public:
  QUADREL_PROPERTIES(QUADREL_FLUIDMOVINGDEVICE_VALUES)
  QUADREL_PROPERTIES(QUADREL_FLUIDMOVINGDEVICE_MEMBERS)
  QUADREL_CONSUMPTION_RELATIONSHIP_MEMBERS
  // PROFILE after the values, in every case; a later one replaces it.
  HRESULT createChild() { return profile_.create(); }
  // Counterpart of createChild; profile() is null from then on.
  void releaseChild() { profile_.release(); }
  // Replaces the set instead of filling it, so a pointer taken from profile() before the read is
  // no longer the current one.
  zel::CXmlHandler* readChild(const std::string& tag, const zel::StartElementEvent& event) {
    return profile_.replace(tag, event);
  }
  // Passes the result of the write on, so a failed PROFILE is not lost.
  bool streamChild(std::ostream& out, int depth) { return profile_.write(out, depth); }
  // The owner given is that of the copy, so the cloned set does not depend on the source device.
  bool copyChild(const CFluidMovingDevice& source, CRootImpl* owner) { return profile_.copy(source.profile_, owner); }
  // Goes straight to the set, without the check and failure text that get_Consumption has.
  HRESULT get_Profile(IZelDataSourceSet** pVal) override { return profile_.handOut(pVal); }
  // Borrowed from the device and null after release.
  CDataSourceSet* profile() const { return profile_.get(); }

 private:
  // The tag is fixed here and used for both reading and writing.
  CDeviceValueWithSource profile_{"PROFILE"};
};

// The cold generator has a STEAMGENERATION row too; the two are separate values.
#define QUADREL_ACSTEAMMOISTENER_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(SteamGeneration, "STEAMGENERATION", Text, Plain, 0, 0)
// One text value over the heat transfer record, whose rated values follow it in the file.
class CACSteamMoistenerImpl : public CDeviceRecord<CACSteamMoistenerImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_ACSTEAMMOISTENER_VALUES)
};
// Separate from the water moistener: they share the heat transfer record and nothing nearer.
class CACSteamMoistener : public CDevice<CACSteamMoistener, CACSteamMoistenerImpl, IZelACSteamMoistener> {
 public:
  QUADREL_PROPERTIES(QUADREL_ACSTEAMMOISTENER_VALUES)
};

// SetpointMoisture is text although it stands among numbers, so a caller who needs a figure has to
// parse it. ThetaVL and ThetaRL are R8.
#define QUADREL_ACWATERMOISTENER_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(TypeControl, "TYPECONTROL", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(SetpointMoisture, "SETPOINTMOISTURE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(ThetaVL, "THETAVL", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(ThetaRL, "THETARL", R8, Plain, 0, 0)
// Four values of its own, then the heat transfer and the distribution flow values.
class CACWaterMoistenerImpl : public CDeviceRecord<CACWaterMoistenerImpl, CHeatTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_ACWATERMOISTENER_VALUES)
};
// Lists no inherited property, so its interface table is the record's own.
class CACWaterMoistener : public CDevice<CACWaterMoistener, CACWaterMoistenerImpl, IZelACWaterMoistener> {
 public:
  QUADREL_PROPERTIES(QUADREL_ACWATERMOISTENER_VALUES)
};

// ISTEMPERATUREPRECONTROLLED is a row of the radiator as well, with the same type.
#define QUADREL_AIROUTLET_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(IsTemperaturePreControlled, "ISTEMPERATUREPRECONTROLLED", Bool, Plain, 0, 0) \
  QUADREL_PROPERTY(DistributionType, "DISTRIBUTIONTYPE", Text, Plain, 0, 0)
// An outlet passes heat on and does not generate it, hence the base without rated values.
class CAirOutletImpl : public CDeviceRecord<CAirOutletImpl, CHeatBenefitTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_AIROUTLET_VALUES)
};
// The flag and the distribution type are the properties it adds; the placement and the rest stay
// in the base record.
class CAirOutlet : public CDevice<CAirOutlet, CAirOutletImpl, IZelAirOutlet> {
 public:
  QUADREL_PROPERTIES(QUADREL_AIROUTLET_VALUES)
};

// Without values or properties of its own; it shares the heat transfer record and takes nothing
// from CColdGenerator.
class CChillerGenerator : public CDevice<CChillerGenerator, CHeatTransferDeviceImpl, IZelChillerGenerator> {
 public:
};

// The percentage row equals that of the underfloor heating and the flag that of the air outlet.
// Neither comes from a common base, so a change of type has to be repeated there.
#define QUADREL_RADIATOR_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(PercentageOfCoveredHeatingArea, "PERCENTAGEOFCOVEREDHEATINGAREA", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(IsTemperaturePreControlled, "ISTEMPERATUREPRECONTROLLED", Bool, Plain, 0, 0)
// Follows the pattern of the transfer family: own values first, then directly PLACEMENT.
class CRadiatorImpl : public CDeviceRecord<CRadiatorImpl, CHeatBenefitTransferDeviceImpl> {
  QUADREL_VALUES(QUADREL_RADIATOR_VALUES)
};
// Both properties come from the record's table.
class CRadiator : public CDevice<CRadiator, CRadiatorImpl, IZelRadiator> {
 public:
  QUADREL_PROPERTIES(QUADREL_RADIATOR_VALUES)
};

// ThermalEfficiency, StandbyEffort and RatedPower have the tags of the boiler and heat transfer
// records, but this device derives from neither, so it has to store them itself.
#define QUADREL_STORAGEDEVICE_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(ThermalEfficiency, "THERMALEFFICIENCY", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(InstallationType, "INSTALLATIONTYPE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(Volume, "VOLUME", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(SolarSubVolume, "SOLARSUBVOLUME", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(StandbyEffort, "STANDBYEFFORT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(SolarStandbyEffort, "SOLARSTANDBYEFFORT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(RatedPower, "RATEDPOWER", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(TemperatureMax, "TEMPERATUREMAX", R8, Plain, 0, 0)
// Moving this record onto CHeatTransferDeviceImpl would give THERMALEFFICIENCY and RATEDPOWER two
// places each, one here and one in the base.
class CStorageDeviceImpl : public CDeviceRecord<CStorageDeviceImpl, CDistributionFlowElementImpl> {
  QUADREL_VALUES(QUADREL_STORAGEDEVICE_VALUES)
};
// Offers Type and three of the six distribution flow values. LengthQuantity, ThermalRating and
// ControllerType are stored but not listed.
#define QUADREL_STORAGEDEVICE_MEMBERS(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(Type, "TYPE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(InsulationType, "INSULATIONTYPE", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(Placement, "PLACEMENT", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(YearOfConstruction, "YEAROFCONSTRUCTION", I4, Plain, 0, 0)
// Here ThermalEfficiency and RatedPower come from the device's own record, while for a heat pump
// or boiler the same names reach a base value.
class CStorageDevice : public CDevice<CStorageDevice, CStorageDeviceImpl, IZelStorageDevice> {
 public:
  QUADREL_PROPERTIES(QUADREL_STORAGEDEVICE_VALUES)
  QUADREL_PROPERTIES(QUADREL_STORAGEDEVICE_MEMBERS)
};

// ------------------------------------------------------------ water transfer device
class CWaterTransferDevice
    : public CDevice<CWaterTransferDevice, CDistributionFlowElementImpl, IZelWaterTransferDevice> {
 public:
  // Needed before reading: CONSUMPTION is read into the set made here, and without one the element
  // would be skipped.
  HRESULT createChild() { return consumption_.create(); }
  // After this a CONSUMPTION element is swallowed without effect, and get_Consumption reports a
  // failure.
  void releaseChild() { consumption_.release(); }
  // Fills the existing set, where the fluid-moving device makes a new one for each PROFILE. A
  // second CONSUMPTION is read into the same object.
  zel::CXmlHandler* readChild(const std::string& tag, const zel::StartElementEvent& event) {
    return consumption_.readInto(tag, event);
  }
  // CONSUMPTION after the links, in every case.
  bool streamTrailer(std::ostream& out, int depth) { return consumption_.write(out, depth); }
  // Returns false if the set could not be cloned; the copy then still has the set it was created
  // with.
  bool copyChild(const CWaterTransferDevice& source, CRootImpl* owner) {
    return consumption_.copy(source.consumption_, owner);
  }
  // Reports a failure when there is no set, so a successful call means there was one to hand out.
  HRESULT get_Consumption(IZelDataSourceSet** pVal) override;
  // The plain pointer for use inside the program: null without a set, and owned by the device.
  CDataSourceSet* consumption() const { return consumption_.get(); }

 private:
  // Written through streamTrailer and not streamChild, which puts it behind the links and not
  // directly behind the values.
  CDeviceValueWithSource consumption_{"CONSUMPTION"};
};

}  // namespace quadrel
