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
  // Opens a location; false (with a reason for the log) when it cannot be read.
  virtual bool Open(const std::string& location, std::string& reason) = 0;
  virtual const std::vector<CContactItem>& Items() const = 0;
};

}  // namespace postelle
