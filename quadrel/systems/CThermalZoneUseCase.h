// The use case of a thermal zone (or, as the global use case, of a thermal
// model): 16 values and five values with source. The owner is the building
// (marked 2 by the comparing puts); a zone listens to its use case, which
// passes on the change notices of its five values with source.
#pragma once

#include <array>
#include <cmath>
#include <string>

#include "CCriteria.h"
#include "CDataSourceSet.h"

namespace quadrel {

namespace values {
// An integer put as a number and truncated toward zero (1.7 gives 1, -2.9
// gives -2); handed out as VT_I4.
struct TruncI4 {
  using Field = zel::CXmlInteger;
  static constexpr VARTYPE vt = VT_R8;
  static LONG From(const VARIANT& v) { return static_cast<LONG>(std::trunc(v.dblVal)); }
  static void Put(VARIANT* out, int value) { SetI4(out, value); }
};
}  // namespace values
#define QUADREL_GET_TruncI4 QUADREL_GET_VARIANT
#define QUADREL_PUT_TruncI4 QUADREL_PUT_VARIANT

// Every put compares exactly and marks the building with 2.
#define QUADREL_USECASE_VALUES(QUADREL_PROPERTY)                                                                  \
  QUADREL_PROPERTY(DeviatingTemperature, "DEVIATINGTEMPERATURE", R8, Marked, 2, 0)                                \
  QUADREL_PROPERTY(AverageDomesticWaterRequirementPerPerson, "AVERAGEDOMESTICWATERREQUIREMENTPERPERSON", R8,      \
                   Marked, 2, 0)                                                                                  \
  QUADREL_PROPERTY(AverageElectricPowerConsumptionPerPerson, "AVERAGEELECTRICPOWERCONSUMPTIONPERPERSON", R8,      \
                   Marked, 2, 0)                                                                                  \
  QUADREL_PROPERTY(UnheatedArea, "UNHEATEDAREA", R8, Marked, 2, 0)                                                \
  QUADREL_PROPERTY(LimitedOperation, "LIMITEDOPERATION", TruncI4, Marked, 2, 0)                                   \
  QUADREL_PROPERTY(HolidaysWithinHeatingPeriode, "HOLIDAYSWITHINHEATINGPERIODE", TruncI4, Marked, 2, 0)           \
  QUADREL_PROPERTY(StandardInternalTemperature, "STANDARDINTERNALTEMPERATURE", R8, Marked, 2, 0)                  \
  QUADREL_PROPERTY(StandardCoolingloadTemperature, "STANDARDCOOLINGLOADTEMPERATURE", R8, Marked, 2, 0)            \
  QUADREL_PROPERTY(IsAdministrationZone, "ISADMINISTRATIONZONE", Bool, Marked, 2, 0)                              \
  QUADREL_PROPERTY(LimitedOperationAirExchange, "LIMITEDOPERATIONAIREXCHANGE", R8, Marked, 2, 0)                  \
  QUADREL_PROPERTY(HeatUpTime, "HEATUPTIME", R8, Marked, 2, 0)                                                    \
  QUADREL_PROPERTY(HeatUpAirExchange, "HEATUPAIREXCHANGE", R8, Marked, 2, 0)                                      \
  QUADREL_PROPERTY(DeltaThetaI, "DELTATHETAI", R8, Marked, 2, 0)                                                  \
  QUADREL_PROPERTY(AirExchangeRateMin, "AIREXCHANGERATEMIN", R8, Marked, 2, 0)                                    \
  QUADREL_PROPERTY(AirExchangeRateMax, "AIREXCHANGERATEMAX", R8, Marked, 2, 0)                                    \
  QUADREL_PROPERTY(IsIncreasedAirExchange, "ISINCREASEDAIREXCHANGE", Bool, Marked, 2, 0)

class CThermalZoneUseCaseImpl : public CValueElementImpl<CThermalZoneUseCaseImpl> {
  QUADREL_VALUES(QUADREL_USECASE_VALUES)
 public:
  void copyFrom(const CThermalZoneUseCaseImpl& other) { copyValues(other); }
};

class CThermalZoneUseCase : public CModelObject<CThermalZoneUseCase, CThermalZoneUseCaseImpl,
                                                ZelThermalZoneUseCase, IZelThermalZoneUseCase> {
 public:
  static constexpr const char* kClassName = "CThermalZoneUseCase";
  // The five values with source, in the order of the constructor and the file.
  enum Set { kDryBulbTemperature, kLowerDryBulbTemperature, kRelativeHumidity, kAirExchangeRate, kAirRate };
  static constexpr std::array<const char*, 5> kTags{"DRYBULBTEMPERATURE", "LOWERDRYBULBTEMPERATURE",
                                                    "RELATIVEHUMIDITY", "AIREXCHANGERATE", "AIRRATE"};

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  QUADREL_PROPERTIES(QUADREL_USECASE_VALUES)
  using CRootImpl::get_GlobalId;
  HRESULT get_DryBulbTemperature(IZelDataSourceSet** pVal) override { return required(kDryBulbTemperature, pVal); }
  HRESULT get_LowerDryBulbTemperature(IZelDataSourceSet** pVal) override {
    return required(kLowerDryBulbTemperature, pVal);
  }
  HRESULT get_RelativeHumidity(IZelDataSourceSet** pVal) override { return required(kRelativeHumidity, pVal); }
  HRESULT get_AirExchangeRate(IZelDataSourceSet** pVal) override { return required(kAirExchangeRate, pVal); }
  HRESULT get_AirRate(IZelDataSourceSet** pVal) override { return required(kAirRate, pVal); }

  CDataSourceSet* set(Set i) const { return sets_[i].get(); }
  // The owner of the use case and the building of its five sets.
  void setRoot(CRootImpl* building);

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // The 16 values and copies of the five sets for owner, the copy
  // listening to each; one reference for the caller, null when it cannot
  // be made.
  static CThermalZoneUseCase* clone(const CThermalZoneUseCase& source, CRootImpl* owner);

 private:
  HRESULT required(std::size_t i, IZelDataSourceSet** pVal) const {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    return sets_[i] ? sets_[i].HandOut(pVal) : E_POINTER;
  }
  void adopt(std::size_t i, CDataSourceSet* set) {
    sets_[i].Adopt(set);
    if (set != nullptr) set->addDependent(this);
  }
  std::array<Owned<CDataSourceSet>, 5> sets_;
};

}  // namespace quadrel
