// The geographic locations (part "GeoLocations"): named places with
// longitude, latitude and altitude, stored as given (no unit, no range).
// Written in that order; read in any order.
//
//   <GEOLOCATION NAME="..."> LONGITUDE LATITUDE ALTITUDE </GEOLOCATION>
//
// A reference location embeds one nameless entry of this class.
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_GEOLOCATION_FIELDS(X)          \
  X("LONGITUDE", Double, Longitude, 2, 0.0)     \
  X("LATITUDE", Double, Latitude, 3, 0.0)       \
  X("ALTITUDE", Double, Altitude, 4, 0.0)

namespace presetto {

class CGeoLocation : public CatalogueEntry<CGeoLocation, GeoLocation, IZelGeoLocation> {
  PRESETTO_FIELDS(PRESETTO_GEOLOCATION_FIELDS)
};
PRESETTO_COLLECTION(GeoLocation, "GEOLOCATIONS", "GEOLOCATION", true);

}  // namespace presetto
