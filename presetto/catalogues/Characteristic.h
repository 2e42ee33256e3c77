// The characteristic lists: named, typed parameters nested in another
// family's entry (a system configuration keeps one list as its child
// element CHARACTERISTICS). A characteristic holds a unit, a type name and
// its value as text; Value hands the text out, and takes it in, as the type
// the type name says:
//
//   "DOUBLE"   read like strtod (C locale: "12abc" is 12, "3,5" is 3),
//              written with "%f" (six decimals)
//   "INTEGER"  read like atoi, written with "%d"
//   "BOOL"     "TRUE" in any case is true; written "TRUE" or "FALSE"
//   anything else (also empty): the text itself
//
// Type names compare without regard to case; changing the type leaves the
// text alone. Numbers use the C locale whatever the process locale is.
//
//   <CHARACTERISTIC NAME="..."> UNIT TYPE VALUE </CHARACTERISTIC>
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_CHARACTERISTIC_FIELDS(X) \
  X("UNIT", String, Unit, 2, "")          \
  X("TYPE", String, Type, 3, "")          \
  X("VALUE", Text, Value, 4, "")

namespace presetto {

class CCharacteristic : public CatalogueEntry<CCharacteristic, Characteristic, IZelCharacteristic> {
  PRESETTO_FIELDS(PRESETTO_CHARACTERISTIC_FIELDS)

 public:
  HRESULT get_Value(VARIANT* pVal) override;
  HRESULT put_Value(VARIANT newVal) override;
};
// The list has no Open, Save or Remove on its interface; it is read and
// written inside its owner's element (Save and SaveEx with the root
// "CHARACTERISTICS" remain as plain members).
PRESETTO_COLLECTION(Characteristic, "CHARACTERISTICS", "CHARACTERISTIC", true);

}  // namespace presetto
