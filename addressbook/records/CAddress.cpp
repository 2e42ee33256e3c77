/*
 * Ties the members of an address to the field names they have in the record.
 */
#include "CAddress.h"

namespace addressbook {

CAddress::CAddress() {
  addField("PLACE", place_);
  addField("STREET", street_);
  addField("CITY", city_);
  addField("POSTALCODE", postalCode_);
  addField("STATE", state_);
  addField("COUNTRY", country_);
  addField("MAINADDRESS", mainAddress_);
}

}  // namespace addressbook
