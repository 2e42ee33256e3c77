// Where the contacts come from: a location is opened, then its items are
// handed out one by one.
#pragma once

#include <string>
#include <vector>

#include "CContactItem.h"

namespace postelle {

class IContactsSource {
 public:
  virtual ~IContactsSource() = default;
  // Opens a location; false when it cannot be read, with the reason in
  // German naming the file or folder tried (for the user and the log).
  virtual bool Open(const std::string& location, std::string& reason) = 0;
  virtual const std::vector<CContactItem>& Items() const = 0;
};

}  // namespace postelle
