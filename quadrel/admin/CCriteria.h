// The design criteria of spaces and thermal models that hold no value with
// source: geometric criteria (dimensions whose calculation the owning
// thermal model or zone makes), light design criteria and domestic-water
// design criteria of a space. Each writes its element with its GlobalId and
// its values only; the owner is the building, which the comparing puts mark.
#pragma once

#include <string>

#include "CLink.h"
#include "Children.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

// A model object that answers for IUnknown, IDispatch and Itf only: no
// error information, no events.
template <class Derived, class Impl, class Coclass, class Itf>
class CPlainModelObject : public com::ComObjectRoot,
                          public com::ComCoClass<Derived, Coclass::clsid>,
                          public Impl,
                          public com::DispatchImpl<Itf>,
                          public CModelClass<Derived> {
 public:
  using Impl_ = Impl;
  using Interfaces = com::InterfaceMap<Itf>;
  using CModelClass<Derived>::Guard;

  // A new object with the source's values owned by owner; one reference for
  // the caller, null when it cannot be made.
  static Derived* clone(const Impl& source, CRootImpl* owner) {
    return NewHeldWith<Derived>([&](Derived& copy) {
      copy.copyValues(source);
      copy.set_Owner(owner);
      return true;
    });
  }
};

// ------------------------------------------------------------ geometric criteria
// What the owner of geometric criteria (thermal model, thermal zone)
// computes for them.
class CGeometricCriteriaCalc {
 public:
  virtual double CalcEquivalentArea(const std::string& method) = 0;
  virtual double CalcEquivalentLength(const std::string& method) = 0;

 protected:
  ~CGeometricCriteriaCalc() = default;
};

#define QUADREL_GEOMETRIC_CRITERIA_VALUES(QUADREL_PROPERTY)                      \
  QUADREL_PROPERTY(EquivalentLength, "EQUIVALENTLENGTH", R8, Plain, 0, 0)        \
  QUADREL_PROPERTY(EquivalentWide, "EQUIVALENTWIDE", R8, Plain, 0, 0)            \
  QUADREL_PROPERTY(IsUserdefined, "ISUSERDEFINED", Bool, Hidden, 0, 0)           \
  QUADREL_PROPERTY(ComputationMethod, "COMPUTATIONMETHOD", Text, Plain, 0, 0)

class CGeometricCriteriaImpl : public CValueElementImpl<CGeometricCriteriaImpl> {
  QUADREL_VALUES(QUADREL_GEOMETRIC_CRITERIA_VALUES)
};

class CGeometricCriteria : public CPlainModelObject<CGeometricCriteria, CGeometricCriteriaImpl,
                                                    ZelGeometricCriteria, IZelGeometricCriteria> {
 public:
  static constexpr const char* kClassName = "CGeometricCriteria";

  QUADREL_PROPERTIES(QUADREL_GEOMETRIC_CRITERIA_VALUES)
  HRESULT get_IsUserdefined(VARIANT* pVal) override {
    return values::GetVariant<values::Bool>(m_IsUserdefined, pVal);
  }
  // Stores the flag; false also sets both dimensions to 0.
  HRESULT put_IsUserdefined(VARIANT newVal) override;
  HRESULT CalcEquivalentLength(BSTR bstrMethod, VARIANT* newVal) override;
  HRESULT CalcEquivalentArea(BSTR bstrMethod, VARIANT* newVal) override;

  // The thermal model or zone that computes for the criteria (not owned;
  // an owner that ends is no longer asked).
  template <class Parent>
  void setCalcParent(Parent* parent) {
    static_assert(std::is_base_of_v<CRootImpl, Parent> && std::is_base_of_v<CGeometricCriteriaCalc, Parent>);
    calcParent_.set(parent);
  }
  CGeometricCriteriaCalc* calcParent() const { return dynamic_cast<CGeometricCriteriaCalc*>(calcParent_.get()); }

 private:
  HRESULT calculate(const char* method, BSTR bstrMethod, VARIANT* newVal,
                    double (CGeometricCriteriaCalc::*calc)(const std::string&));
  CLink<CRootImpl> calcParent_;
};

// ------------------------------------------------------------ light design criteria
#define QUADREL_LIGHT_CRITERIA_VALUES(QUADREL_PROPERTY)                                       \
  QUADREL_PROPERTY(EN, "EN", R8, Marked, 2, 0)                                                \
  QUADREL_PROPERTY(EtaB, "ETAB", R8, Marked, 2, 0)                                            \
  QUADREL_PROPERTY(NormProfile, "NORMPROFILE", I4, Marked, 2, 0)                              \
  QUADREL_PROPERTY(Mode, "MODE", Text, Plain, 0, 0)                                           \
  QUADREL_PROPERTY(UsagelevelHeight, "USAGELEVELHEIGHT", R8, Plain, 0, 0)                     \
  QUADREL_PROPERTY(PresenceControl, "PRESENCECONTROL", Text, Plain, 0, 0)                     \
  QUADREL_PROPERTY(DaylightDependingControl, "DAYLIGHTDEPENDINGCONTROL", Text, Plain, 0, 0)   \
  QUADREL_PROPERTY(ArtificialLightingMode, "ARTIFICIALLIGHTNINGMODE", Text, Plain, 0, 0)      \
  QUADREL_PROPERTY(DaylightMode, "DAYLIGHTMODE", Text, Plain, 0, 0)                           \
  QUADREL_PROPERTY(DaylightRatio, "DAYLIGHTRATIO", R8, Plain, 0, 0)                           \
  QUADREL_PROPERTY(ReductionFactor, "REDUCTIONFACTOR", R8, Plain, 0, 0)                       \
  QUADREL_PROPERTY(RelativeAbsenceCA, "RELATIVEABSENCECA", R8, Plain, 0, 0)                   \
  QUADREL_PROPERTY(SpaceIndexK, "SPACEINDEXK", R8, Plain, 0, 0)                               \
  QUADREL_PROPERTY(BuildingUsageFT, "BUILDINGUSAGEFT", R8, Plain, 0, 0)

class CLightDesignCriteriaImpl : public CValueElementImpl<CLightDesignCriteriaImpl> {
  QUADREL_VALUES(QUADREL_LIGHT_CRITERIA_VALUES)
};

class CLightDesignCriteria : public CPlainModelObject<CLightDesignCriteria, CLightDesignCriteriaImpl,
                                                      ZelLightDesignCriteria, IZelLightDesignCriteria> {
 public:
  static constexpr const char* kClassName = "CLightDesignCriteria";
  QUADREL_PROPERTIES(QUADREL_LIGHT_CRITERIA_VALUES)
};

// ------------------------------------------------------------ domestic-water design criteria
#define QUADREL_DOMESTICWATER_CRITERIA_VALUES(QUADREL_PROPERTY)                                                      \
  QUADREL_PROPERTY(AverageWarmWaterRequirementPerPerson, "AVERAGEWARMWATERREQUIREMENTPERPERSON", R8, Marked, 2, 0)   \
  QUADREL_PROPERTY(AverageColdWaterRequirementPerPerson, "AVERAGECOLDWATERREQUIREMENTPERPERSON", R8, Marked, 2, 0)   \
  QUADREL_PROPERTY(AverageMaintenanceWaterRequirementPerArea, "AVERAGEMAINTENANCEWATERREQUIREMENTPERAREA", R8,       \
                   Marked, 2, 0)                                                                                     \
  QUADREL_PROPERTY(AverageColdMaintenanceWaterRequirementPerArea, "AVERAGECOLDMAINTENANCEWATERREQUIREMENTPERAREA",   \
                   R8, Marked, 2, 0)                                                                                 \
  QUADREL_PROPERTY(WarmWaterTemperature, "WARMWATERTEMPERATURE", R8, Marked, 2, 0)                                   \
  QUADREL_PROPERTY(ColdWaterTemperature, "COLDWATERTEMPERATURE", R8, Marked, 2, 0)                                   \
  QUADREL_PROPERTY(MaintenanceWaterTemperature, "MAINTENANCEWATERTEMPERATURE", R8, Marked, 2, 0)                     \
  QUADREL_PROPERTY(NormProfile, "NORMPROFILE", Text, Plain, 0, 0)                                                    \
  QUADREL_PROPERTY(ExternalDemand, "EXTERNALDEMAND", R8, Marked, 2, 0)                                               \
  QUADREL_PROPERTY(NormBasedOn, "NORMBASEDON", Text, Plain, 0, 0)                                                    \
  QUADREL_PROPERTY(NormMultiplier, "NORMMULTIPLIER", R8, Marked, 2, 0)                                               \
  QUADREL_PROPERTY(NormReferenceArea, "NORMREFERENCEAREA", R8, Marked, 2, 0)                                         \
  QUADREL_PROPERTY(DemandOnArea, "DEMANDONAREA", R8, Marked, 2, 0)                                                   \
  QUADREL_PROPERTY(DemandOnUse, "DEMANDONUSE", R8, Marked, 2, 0)                                                     \
  QUADREL_PROPERTY(PeakTappings, "PEAKTAPPINGS", I4, Marked, 2, 0)

class CDomesticwaterDesignCriteriaImpl : public CValueElementImpl<CDomesticwaterDesignCriteriaImpl> {
  QUADREL_VALUES(QUADREL_DOMESTICWATER_CRITERIA_VALUES)
 public:
  CDomesticwaterDesignCriteriaImpl() { m_PeakTappings = 1; }
};

class CDomesticwaterDesignCriteria
    : public CPlainModelObject<CDomesticwaterDesignCriteria, CDomesticwaterDesignCriteriaImpl,
                               ZelDomesticwaterDesignCriteria, IZelDomesticwaterDesignCriteria> {
 public:
  static constexpr const char* kClassName = "CDomesticwaterDesignCriteria";
  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  QUADREL_PROPERTIES(QUADREL_DOMESTICWATER_CRITERIA_VALUES)
  using CRootImpl::get_GlobalId;

  // Whether the space has domestic-water data: a requirement or temperature
  // not exactly 0, else a norm profile other than "" and "NODEMAND"
  // (case-sensitive), else an external demand not 0.
  bool isDefined() const;
};

}  // namespace quadrel
