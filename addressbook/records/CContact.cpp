/*
 * Ties a note's type, text and timestamp to their field names.
 */
#include "CContact.h"

namespace addressbook {

CContact::CContact() {
  addField("TYPE", type_);
  addField("TEXT", text_);
  addField("TIMESTAMP", timestamp_);
}

}  // namespace addressbook
