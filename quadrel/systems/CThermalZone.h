// Thermal zones: spaces and heating devices of the building treated as one
// thermally uniform volume, with their own use case, load design criteria
// and geometric criteria. A zone is a simulating unit (result sets name
// it). Spaces and devices are plain lists of objects the building owns
// (tracked: an object that ends leaves them). A change notice of the use
// case or the criteria fires the zone's OnModified.
//
// The calculations (heated test, A, V, Ve, AN, conditioning, demand,
// adjacency, equivalent area and length) are computed on each call
// (CThermalCalc.cpp).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "CCriteria.h"
#include "CLink.h"
#include "CLoadDesignCriteria.h"
#include "CProduct.h"
#include "CProductImpl.h"
#include "CSpace.h"
#include "CThermalZoneUseCase.h"
#include "IdentityMembers.h"
#include "quadrel.h"

namespace quadrel {

class CThermalModel;

#define QUADREL_ZONE_VALUES(QUADREL_PROPERTY)                                        \
  QUADREL_PROPERTY(NormConfigType, "NORMCONFIGTYPE", Text, Plain, 0, 0)              \
  QUADREL_PROPERTY(PossibleConditioning, "POSSIBLECONDITIONING", Text, Fallback, 0, 0) \
  QUADREL_PROPERTY(IsBoundary, "ISBOUNDARY", Bool, Plain, 0, 0)

class CThermalZoneImpl : public CConfigurableImpl, public CSimulatingUnitImpl {
  QUADREL_VALUES(QUADREL_ZONE_VALUES)
 public:
  // CONFIGTYPE, the three values, then the simulating unit's fields.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;
  // Every configuration value, ReportText, Name, Description and the three.
  void copyFrom(const CThermalZoneImpl& other) {
    CConfigurableImpl::copyFrom(other);
    CSimulatingUnitImpl::copyValues(static_cast<const CSimulatingUnitImpl&>(other));
    copyNameAndDescription(other);
    copyValues(other);
  }
};

// Which spaces lie in a heated zone of a model: built once per calculation
// over the whole model (A/V), so that each zone's envelope test asks it
// instead of walking every zone.
using HeatedSpaceIndex = std::unordered_map<std::string, bool>;

class CThermalZone : public com::ComObjectRoot,
                     public com::ComCoClass<CThermalZone, ZelThermalZone::clsid>,
                     public CThermalZoneImpl,
                     public CGeometricCriteriaCalc,
                     public CProxy__IZelThermalZoneEvents,
                     public com::ConnectionPointContainerImpl<CThermalZone, CProxy__IZelThermalZoneEvents>,
                     public com::DispatchImpl<IZelThermalZone>,
                     public CModelClass<CThermalZone> {
 public:
  using Impl = CThermalZoneImpl;
  static constexpr const char* kClassName = "CThermalZone";
  using Interfaces = com::InterfaceMap<IZelThermalZone, IConnectionPointContainer>;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_IDENTITY_MEMBERS()
  HRESULT get_ConfigType(BSTR* pVal) override { return values::GetText(m_ConfigType, pVal); }
  HRESULT put_ConfigType(BSTR newVal) override {
    m_ConfigType = com::BstrToUtf8(newVal);
    return S_OK;
  }
  QUADREL_PROPERTIES(QUADREL_ZONE_VALUES)
  HRESULT get_PossibleConditioning(BSTR* pVal) override;
  HRESULT get_Spaces(IZelSpaceCollection** pVal) override { return spaces_.HandOut(pVal); }
  HRESULT get_ThermalModel(IZelThermalModel** pVal) override;
  HRESULT AddSpace(IZelSpace* pVal, VARIANT* Successful) override;
  HRESULT RemoveSpace(IZelSpace* pVal, VARIANT* Successful) override;
  HRESULT get_LoadDesignCriteria(IZelLoadDesignCriteria** pVal) override { return required(load_, pVal); }
  HRESULT get_ThermalZoneUseCase(IZelThermalZoneUseCase** pVal) override { return required(useCase_, pVal); }
  HRESULT get_GeometricCriteria(IZelGeometricCriteria** pVal) override { return required(geometric_, pVal); }
  HRESULT BelongSpaceToThermalZone(IZelSpace* Space, VARIANT* retVal) override;
  HRESULT BelongElementWithIDToThermalZone(BSTR GlobalId, VARIANT* retVal) override;
  HRESULT IsAdjacentZone(IZelThermalZone* Zone, VARIANT* retVal) override;
  HRESULT CalcA(VARIANT* newVal) override;
  HRESULT CalcV(VARIANT* newVal) override;
  HRESULT CalcVe(VARIANT* newVal) override;
  HRESULT CalcAN(VARIANT* newVal) override;
  HRESULT get_Products(IZelProductCollection** pVal) override;
  HRESULT AddProduct(IZelRoot* pVal, VARIANT* Successful) override;
  HRESULT RemoveProduct(IZelRoot* pVal, VARIANT* Successful) override;
  HRESULT HasDemand(BSTR bstrProcess, VARIANT* pVal) override;
  HRESULT GetAdjacentZoneForElementWithID(BSTR GlobalId, IZelThermalZone** pVal) override;

  // CGeometricCriteriaCalc
  double CalcEquivalentArea(const std::string& method) override;
  double CalcEquivalentLength(const std::string& method) override;

  // A change notice of the use case or the criteria: OnModified, passed
  // on to nobody.
  void notifyDependents() override;

  // ---- for the model and the calculations
  CThermalModel* thermalModel() const;
  void setThermalModel(CRootImpl* model) { model_.set(model); }
  CSpaceCollection* spaces() const { return spaces_.get(); }
  CProductCollection* products() const { return products_.get(); }
  CThermalZoneUseCase* useCase() const { return useCase_.get(); }
  CLoadDesignCriteria* loadCriteria() const { return load_.get(); }
  CGeometricCriteria* geometricCriteria() const { return geometric_.get(); }
  bool hasSpace(std::string_view spaceId) const { return spaces_ && spaces_->withGlobalId(spaceId) != nullptr; }
  // Whether the use case's dry-bulb temperature names a channel.
  bool isHeated() const;
  // The building that owns the zone's model (null without).
  CRootImpl* modelBuilding() const;
  // The envelope area A, asking index (when given) which spaces are heated.
  double calcA(const HeatedSpaceIndex* index) const;
  double calcV() const;
  double calcVe() const;
  double calcAN() const;
  bool belongsElement(std::string_view elementId) const;

  // The owner of the zone, its configuration part, its criteria and use
  // case, and the building of its space list.
  void setRoot(CRootImpl* owner);
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A new zone with the source's values and copies of its use case and
  // criteria for owner; no spaces, products or model (the caller adds
  // them). One reference for the caller, null when it cannot be made.
  static CThermalZone* clone(const CThermalZone& source, CRootImpl* owner);

 private:
  template <class T, class I>
  static HRESULT required(const Owned<T>& part, I** pVal) {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    return part ? part.HandOut(pVal) : E_POINTER;
  }
  void adoptUseCase(CThermalZoneUseCase* useCase);
  void adoptLoad(CLoadDesignCriteria* criteria);
  void adoptGeometric(CGeometricCriteria* criteria);

  Owned<CSpaceCollection> spaces_;
  Owned<CLoadDesignCriteria> load_;
  Owned<CGeometricCriteria> geometric_;
  Owned<CThermalZoneUseCase> useCase_;
  Owned<CProductCollection> products_;
  CLink<CRootImpl> model_;
};

class CThermalZoneCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CThermalZoneCollection, ZelThermalZoneCollection::clsid>,
      public CCollection<CThermalZoneCollection, IZelThermalZoneCollection, CThermalZone, IZelThermalZone,
                         CThermalZoneImpl> {
 public:
  static constexpr const char* kClassName = "CThermalZoneCollection";
  static constexpr CollectionPolicy kPolicy = kQuietCollection;
  using Interfaces = com::InterfaceMap<IZelThermalZoneCollection>;
};

}  // namespace quadrel
