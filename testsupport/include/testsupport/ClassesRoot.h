// What a registration left below HKEY_CLASSES_ROOT, read in a test of a
// server's or control's registration. Header only: the test links the
// registry (through the COM runtime).
#pragma once

#include <string>

#include "registry/registry.h"

namespace testsupport {

inline bool ClassesRootKeyExists(const std::string& key) {
  return registry::Registry::Default().KeyExists(registry::Hive::ClassesRoot, key);
}

// A value's text ("" when it is missing); name "" is the key's default.
inline std::string ClassesRootText(const std::string& key, const char* name = "") {
  std::string out;
  registry::Registry::Default().GetString(registry::Hive::ClassesRoot, key, name, out);
  return out;
}

}  // namespace testsupport
