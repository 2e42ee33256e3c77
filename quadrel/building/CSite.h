// The geographical location and the site of a building: both made by the
// building in its construction, owned by it (one reference each) and
// written as its GEOGRAPHICALLOCATION and SITE children. The site itself
// is in admin/Site.h.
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

}  // namespace quadrel

#include "Site.h"
