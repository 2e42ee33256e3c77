// A key of the registry (below HKEY_CURRENT_USER unless another hive is
// given) with typed reads and writes.
//
// Names: a name that begins with "Software\" (any case) is a full key path
// of the hive ("SOFTWARE\Halvemark\Merulin"). Any other name ("Monitoring")
// lies below the program's key, the key the monitor was initialised with
// (CMonitor::initialize sets it through SetBaseKey); without a program key
// the name is taken as a full path too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "registry/registry.h"

namespace zel {

class CRegistryKey {
 public:
  explicit CRegistryKey(std::string_view name,
                        registry::Hive hive = registry::Hive::CurrentUser);

  // The key at a full path of the hive, never resolved below the program
  // key.
  static CRegistryKey FullPath(std::string_view path,
                               registry::Hive hive = registry::Hive::CurrentUser);

  // The full path of the key in its hive.
  const std::string& path() const { return path_; }
  registry::Hive hive() const { return hive_; }
  bool exists() const;

  // Reads a value: true with the value in out, false (out unchanged) when
  // the key or the value is missing or has another type. Numbers are
  // REG_DWORD values (negative numbers are kept as their 32-bit pattern).
  bool get(std::string_view name, std::string& out) const;
  bool get(std::string_view name, std::uint32_t& out) const;
  bool get(std::string_view name, int& out) const;
  bool get(std::string_view name, long& out) const;

  // Writes a value, creating the key with its parents; true on success.
  bool set(std::string_view name, std::string_view text);
  bool set(std::string_view name, const char* text) { return set(name, std::string_view(text)); }
  bool set(std::string_view name, std::uint32_t value);
  bool set(std::string_view name, int value);
  bool set(std::string_view name, long value);

  // Removes a value; true when it is gone afterwards.
  bool remove(std::string_view name);

  // The program key below which relative names are resolved.
  static void SetBaseKey(std::string_view key);
  static std::string BaseKey();
  // The full path a name stands for (see above).
  static std::string Resolve(std::string_view name);

 private:
  CRegistryKey(registry::Hive hive, std::string path) : hive_(hive), path_(std::move(path)) {}

  registry::Hive hive_;
  std::string path_;
};

}  // namespace zel
