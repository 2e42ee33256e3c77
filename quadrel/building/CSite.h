// The geographical location and the site of a building: both made by the
// building in its construction, owned by it (one reference each) and
// written as its GEOGRAPHICALLOCATION and SITE children.
#pragma once

#include <ostream>
#include <string>

#include "CModelObject.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

#define QUADREL_LOCATION_VALUES(QUADREL_PROPERTY)            \
  QUADREL_PROPERTY(Latitude, "LATITUDE", R8, Hidden, 0, 0)   \
  QUADREL_PROPERTY(Longitude, "LONGITUDE", R8, Hidden, 0, 0)

// Latitude and longitude; no name, external id or description is stored.
class CGeographicalLocationImpl : public CValueElementImpl<CGeographicalLocationImpl> {
  QUADREL_VALUES(QUADREL_LOCATION_VALUES)
 public:
  double latitude() const { return m_Latitude.get(); }
  double longitude() const { return m_Longitude.get(); }
};

class CGeographicalLocation : public CModelObject<CGeographicalLocation, CGeographicalLocationImpl,
                                                  ZelGeographicalLocation, IZelGeographicalLocation> {
 public:
  static constexpr const char* kClassName = "CGeographicalLocation";

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;
  HRESULT get_Latitude(VARIANT* pVal) override { return values::GetVariant<values::R8>(m_Latitude, pVal); }
  HRESULT put_Latitude(VARIANT newVal) override { return putCoordinate("put_Latitude", m_Latitude, newVal); }
  HRESULT get_Longitude(VARIANT* pVal) override { return values::GetVariant<values::R8>(m_Longitude, pVal); }
  HRESULT put_Longitude(VARIANT newVal) override { return putCoordinate("put_Longitude", m_Longitude, newVal); }

  // A changed coordinate marks the owning building (2) and fires its
  // OnTrueNorthChange; without a building nothing is told.
  void fireValueEvent(int dispid);

  // A new location with the source's numbers owned by building; one
  // reference for the caller, null when it cannot be made.
  static CGeographicalLocation* clone(const CGeographicalLocationImpl& source, CRootImpl* building);

 private:
  HRESULT putCoordinate(const char* method, zel::CXmlDouble& field, const VARIANT& newVal) {
    return Guard(method, [&] {
      return values::PutVariant<values::R8>(this, method, field, newVal, Setter::Tolerance, 0, kTrueNorthChange);
    });
  }
  static constexpr int kTrueNorthChange = 18;
};

#define QUADREL_SITE_VALUES(QUADREL_PROPERTY) QUADREL_PROPERTY(TrueNorth, "TRUENORTH", I4, Hidden, 0, 0)

// The site in its least form: TrueNorth, the angle of the site's north in
// whole degrees.
class CSiteImpl : public CValueElementImpl<CSiteImpl> {
  QUADREL_VALUES(QUADREL_SITE_VALUES)
 public:
  int trueNorth() const { return m_TrueNorth.get(); }
  void set_TrueNorth(int degrees) { m_TrueNorth = degrees; }
};

class CSite : public CModelObject<CSite, CSiteImpl, ZelSite, IZelSite> {
 public:
  static constexpr const char* kClassName = "CSite";

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;
  HRESULT get_TrueNorth(VARIANT* pVal) override { return values::GetVariant<values::I4>(m_TrueNorth, pVal); }
  // Stores a changed angle, marks the owning building (2) and fires its
  // OnTrueNorthChange.
  HRESULT put_TrueNorth(VARIANT newVal) override {
    return Guard("put_TrueNorth", [&] {
      return values::PutVariant<values::I4>(this, "put_TrueNorth", m_TrueNorth, newVal, Setter::Marked, 0, 18);
    });
  }
  void fireValueEvent(int dispid);
};

}  // namespace quadrel
