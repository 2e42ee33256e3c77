// The texts of the contacts window by string id.
#pragma once

#include <QString>

namespace postelle {

enum : int {
  IDS_CAPTION = 61628,           // the window's and its messages' caption
  IDS_CHOOSE_FOLDER = 61636,     // an update without a chosen location
  IDS_NO_CONTACTS_FOLDER = 61637,  // a chosen location without contacts
};

// The text of id; "" for an id the table does not hold.
QString Text(int id);

}  // namespace postelle
