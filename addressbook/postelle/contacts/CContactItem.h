// One item of a contacts source: a contact or not (a group, an empty card),
// with its entry
// id, the file it came from and its property values by the names the import
// reads (FileAs, Title, FirstName, ..., HomeTelephoneNumber, ...,
// BusinessAddressCountry, PrimaryTelephoneNumber).
#pragma once

#include <map>
#include <string>

namespace postelle {

struct CContactItem {
  bool isContact = true;
  std::string entryId;
  std::string file;
  std::map<std::string, std::string> properties;
  // Why a card that is no contact was not taken ("Gruppe, keine Person",
  // "leere Karte"), for the message after an update.
  std::string skipReason;

  // The value of a property, "" when the item has none.
  const std::string& Get(const std::string& name) const {
    static const std::string empty;
    auto it = properties.find(name);
    return it == properties.end() ? empty : it->second;
  }
};

}  // namespace postelle
