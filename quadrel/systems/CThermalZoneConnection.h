// An air flow from one thermal zone to another of the same model, with the
// air rate as a value with source. The zones and the model are tracked
// links (no references); the model creates, deletes and copies
// connections and keeps them in its connection collection.
#pragma once

#include <ostream>
#include <string>

#include "CDataSourceSet.h"
#include "CLink.h"
#include "Children.h"
#include "Values.h"
#include "quadrel.h"

namespace quadrel {

class CThermalZone;
class CThermalModel;

class CThermalZoneConnectionImpl : public CRootImpl {
 public:
  CThermalZone* fromZone() const;
  CThermalZone* toZone() const;
  void setFromZone(CRootImpl* zone) { from_.set(zone); }
  void setToZone(CRootImpl* zone) { to_.set(zone); }
  CThermalModel* thermalModel() const;
  void setThermalModel(CRootImpl* model) { model_.set(model); }
  std::string fromId() const { return from_.get() ? from_.get()->get_GlobalId().get() : std::string(); }
  std::string toId() const { return to_.get() ? to_.get()->get_GlobalId().get() : std::string(); }

  // Nothing of the connection's own is read or written here.
  zel::CXmlHandler* startElement(const zel::StartElementEvent&) override { return &zel::gNullHandler; }

 private:
  CLink<CRootImpl> from_;
  CLink<CRootImpl> to_;
  CLink<CRootImpl> model_;
};

class CThermalZoneConnection
    : public com::ComObjectRoot,
      public com::ComCoClass<CThermalZoneConnection, ZelThermalZoneConnection::clsid>,
      public CThermalZoneConnectionImpl,
      public com::DispatchImpl<IZelThermalZoneConnection>,
      public CModelClass<CThermalZoneConnection> {
 public:
  using Impl = CThermalZoneConnectionImpl;
  static constexpr const char* kClassName = "CThermalZoneConnection";
  using Interfaces = com::InterfaceMap<IZelThermalZoneConnection>;

  HRESULT FinalConstruct() { return airRate_.Create(); }
  void FinalRelease() { airRate_.reset(); }

  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(value_GlobalId(), pVal); }
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  HRESULT get_FromZone(IZelThermalZone** pVal) override;
  HRESULT put_FromZone(IZelThermalZone* newVal) override { return putZone("put_FromZone", newVal, true); }
  HRESULT get_ToZone(IZelThermalZone** pVal) override;
  HRESULT put_ToZone(IZelThermalZone* newVal) override { return putZone("put_ToZone", newVal, false); }
  HRESULT get_AirRate(IZelDataSourceSet** pVal) override;
  HRESULT get_ThermalModel(IZelThermalModel** pVal) override;

  CDataSourceSet* airRate() const { return airRate_.get(); }

  // "AIRRATE" replaces the air rate; everything else is ignored.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // ID, FROM and TO on the start tag, the air rate inside; never fails on
  // its own.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A new connection with a copy of the source's air rate for owner; the
  // caller sets the zones and the model. One reference for the caller, or
  // null (logged).
  static CThermalZoneConnection* clone(const CThermalZoneConnection& source, CRootImpl* owner);

 private:
  HRESULT putZone(const char* method, IZelThermalZone* zone, bool from);
  Owned<CDataSourceSet> airRate_;
};

class CThermalZoneConnectionCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CThermalZoneConnectionCollection, ZelThermalZoneConnectionCollection::clsid>,
      public com::DispatchImpl<IZelThermalZoneConnectionCollection>,
      public CCollectionImpl<CThermalZoneConnectionImpl*>,
      public CModelClass<CThermalZoneConnectionCollection> {
 public:
  static constexpr const char* kClassName = "CThermalZoneConnectionCollection";
  using Interfaces = com::InterfaceMap<IZelThermalZoneConnectionCollection>;

  HRESULT get_Count(VARIANT* pVal) override;
  HRESULT GetAt(VARIANT Index, IZelThermalZoneConnection** pVal) override;
  HRESULT GetConnectionsAs(BSTR ZoneId, IZelThermalZoneConnectionCollection** newVal) override;
  HRESULT GetWithGlobalId(BSTR GlobalId, IZelThermalZoneConnection** newVal) override;
  HRESULT get_ThermalModel(IZelThermalModel** pVal) override;

  void setThermalModel(CRootImpl* model) { model_.set(model); }
  // The first connection from one zone to the other (by GlobalId), or null.
  CThermalZoneConnectionImpl* between(std::string_view fromId, std::string_view toId) const;

 private:
  CLink<CRootImpl> model_;
};

}  // namespace quadrel
