/*
 * Ties each member of an entry to the XML element that fills it.
 */
#include "CTelecommunication.h"

namespace addressbook {

CTelecommunication::CTelecommunication() {
  addField("NUMBER", number_);
  addField("NOTES", notes_);
  addField("MAINTELECOMMUNICATION", mainTC_);
  addField("TYPE", type_);
  addField("PLACE", place_);
}

}  // namespace addressbook
