// The water system of a building: its water transfer devices (the water
// consumers, one reference each in the system's product list) and its
// simplified assumptions. It holds no simulations. The building writes it
// as "WATERSYSTEM" among its systems, reads it back
// (ReadBuildingWaterSystem) and copies it (CWaterSystem::clone).
#pragma once

#include <ostream>
#include <string>

#include "CParameter.h"
#include "CProduct.h"
#include "CSystems.h"
#include "Devices.h"
#include "IdentityMembers.h"

namespace quadrel {

class CWaterSystem : public CSystem<CWaterSystem, ZelWaterSystem, IZelWaterSystem, false>,
                     public CProxy__IZelWaterSystemEvents,
                     public com::ConnectionPointContainerImpl<CWaterSystem, CProxy__IZelWaterSystemEvents> {
  using Base = CSystem<CWaterSystem, ZelWaterSystem, IZelWaterSystem, false>;

 public:
  static constexpr const char* kClassName = "CWaterSystem";
  static constexpr const char* kKindName = "WaterSystem";
  using Interfaces = com::InterfaceMap<IZelWaterSystem, IConnectionPointContainer, ISupportErrorInfo>;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_FIRING_NAME_PUTS((*this), this)
  using Base::get_GlobalId;
  using Base::get_Name;
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  HRESULT get_Description(BSTR* pVal) override { return values::GetText(value_Description(), pVal); }
  HRESULT get_ConfigType(BSTR* pVal) override { return values::GetText(value_ConfigType(), pVal); }
  HRESULT put_ConfigType(BSTR newVal) override {
    value_ConfigType() = com::BstrToUtf8(newVal);
    return S_OK;
  }
  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_Products(IZelProductCollection** pVal) override;
  HRESULT get_WaterTransferProducts(IZelProductCollection** pVal) override;
  HRESULT NewWaterTransferDevice(BSTR Name, IZelWaterTransferDevice** newVal) override;
  HRESULT DeleteWaterTransferDevice(IZelWaterTransferDevice* WaterTransferDevice, VARIANT* IsDeleted) override;
  HRESULT get_SimplifiedAssumptions(IZelParameterCollection** pVal) override { return assumptions_.HandOut(pVal); }
  HRESULT NewSimplifiedAssumption(BSTR Name, IZelParameter** pVal) override;
  HRESULT DeleteSimplifiedAssumption(IZelParameter* pParameter, VARIANT* IsDeleted) override;

  CParameterCollection* assumptions() const { return assumptions_.get(); }
  const std::string& configType() const { return value_ConfigType().get(); }

  // "CONFIGTYPE", "PARAMETER", "WATERTRANSFERDEVICE", then the root values.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A copy for building: Name, Description, ConfigType, copies of the
  // assumptions and of the water transfer devices; new GlobalIds, no
  // ExternalId. One reference for the caller, null when it cannot be made.
  static CWaterSystem* clone(const CWaterSystem& source, CRootImpl* building);

 private:
  Owned<CParameterCollection> assumptions_;
  Owned<CProductCollection> productList_;  // what Products hands out
};


}  // namespace quadrel
