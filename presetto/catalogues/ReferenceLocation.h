// The reference locations (part "ReferenceLocations"): named locations with
// the values Ta, Tam, Tamin, z and gT, a TRY number, a wind-speed type, a
// postal code, a country and an embedded, nameless geographic location.
//
//   <REFERENCELOCATION NAME="..."> DEFAULT COUNTRY PLZ TA TAM TAMIN Z GT TRY
//     WINDSPEEDTYPE <GEOLOCATION> LONGITUDE LATITUDE ALTITUDE </GEOLOCATION>
//   </REFERENCELOCATION>
//
// The geographic location is an object of its own that the reference
// location holds one reference to: a client that keeps it keeps a working
// object also after the reference location is gone. A NAME on its element
// is not read.
//
// The collection also counts, hands out and resets its shipped entries
// (CountDefault, GetDefaultAt in position order, ResetDefault) and offers
// SaveEx, through which the root saves the part.
#pragma once

#include "catalogues/FamilyTable.h"
#include "catalogues/GeoLocation.h"

#define PRESETTO_REFERENCELOCATION_FIELDS(X)                    \
  X("DEFAULT", Default, Default, 2, false)                      \
  X("COUNTRY", String, Country, 12, "")                         \
  X("PLZ", Integer, PLZ, 11, 0)                                 \
  X("TA", Double, Ta, 3, 0.0)                                   \
  X("TAM", Double, Tam, 4, 0.0)                                 \
  X("TAMIN", Double, Tamin, 5, 0.0)                             \
  X("Z", Double, z, 6, 0.0)                                     \
  X("GT", Double, gT, 7, 0.0)                                   \
  X("TRY", Integer, Try, 8, 0)                                  \
  X("WINDSPEEDTYPE", String, WindspeedType, 10, "")             \
  X("GEOLOCATION", Owned, GeoLocation, 9, CGeoLocation)

namespace presetto {

class CReferenceLocation
    : public CatalogueEntry<CReferenceLocation, ReferenceLocation, IZelReferenceLocation> {
  PRESETTO_FIELDS(PRESETTO_REFERENCELOCATION_FIELDS)
};

class CReferenceLocationCollection
    : public CatalogueCollection<CReferenceLocationCollection, ReferenceLocationCollection,
                                 IZelReferenceLocationCollection, CReferenceLocation> {
 public:
  static constexpr CollectionTags kTags{"REFERENCELOCATIONS", "REFERENCELOCATION", true};

  HRESULT get_CountDefault(VARIANT* pVal) override;
  HRESULT GetDefaultAt(VARIANT Index, IZelReferenceLocation** pVal) override;
  HRESULT ResetDefault() override;
  HRESULT SaveEx(BSTR FileName, VARIANT vDefault, VARIANT* IsSaved) override;
};

}  // namespace presetto
