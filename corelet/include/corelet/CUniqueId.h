// Generator of unique id texts (the global ids of model objects and the ids
// of address-book records). Each id is a random 128-bit identifier (version
// 4, 122 random bits from the operating system's random source) in the
// braced form "{8-4-4-4-12}" with upper-case hex digits, so ids stay unique
// across processes, machines and time without coordination.
#pragma once

#include <string>

namespace zel {

class CUniqueId {
 public:
  // The seed is accepted for the callers' sake; ids do not depend on it.
  explicit CUniqueId(double seed = 1.0);

  // A new id on every call; safe to call from several threads.
  std::string CreateId();

 private:
  double seed_;
};

}  // namespace zel
