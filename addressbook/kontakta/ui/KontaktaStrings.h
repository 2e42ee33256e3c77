// The address book's texts by string id (Strings.def).
#pragma once

#include <QString>

namespace kontakta {

// The text of id; "" for an id the table does not hold.
QString Text(int id);
// The part of a command text before its line break (the prompt) or after
// it (the short name).
QString Prompt(int id);
QString ShortName(int id);

// Ids the windows refer to by name.
enum : int {
  IDS_NEW_ENTRY = 110,
  IDS_NAME_REQUIRED = 108,
  IDS_SURE = 109,
  IDS_CANCEL_LOSES = 61627,
  IDS_CAPTION = 61628,
  IDS_TAB_BASE = 61629,
  IDS_TAB_CONTACTS = 61630,
  IDS_KIND_FIRST = 61634,  // the five contact kinds 0 ... 4
  IDS_DELETE_NOTE = 61639,
};

}  // namespace kontakta
