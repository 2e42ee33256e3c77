/*
 * Reads and writes string and 32-bit values under one registry key, held as a hive and a path. The
 * constructor puts a process-wide, mutex-guarded base key in front of a relative name, while
 * FullPath skips that step. The base is read when an object is built, so a later SetBaseKey does
 * not move existing objects. The accessors look the path up in the default registry on each call
 * and report failure as false.
 */
#include "corelet/CRegistryKey.h"
#include "corelet/CStringUtility.h"

#include <cctype>
#include <mutex>

namespace zel {

namespace {

std::mutex& baseMutex() {
  static std::mutex m;
  return m;
}
std::string& baseKey() {
  static std::string key;
  return key;
}

bool startsWithSoftware(std::string_view name) {
  return CStringUtility::startsWithNoCase(name, "software\\");
}

std::string trimSeparators(std::string_view key) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  return std::string(key);
}

}  // namespace

void CRegistryKey::SetBaseKey(std::string_view key) {
  std::lock_guard<std::mutex> lock(baseMutex());
  baseKey() = trimSeparators(key);
}

std::string CRegistryKey::BaseKey() {
  std::lock_guard<std::mutex> lock(baseMutex());
  return baseKey();
}

// A key that starts with "software\" in any letter case is taken as complete; others go below the
// base. With base "Software\Base", "\Ui\" gives "Software\Base\Ui", and an empty name gives the
// base itself.
std::string CRegistryKey::Resolve(std::string_view name) {
  const std::string key = trimSeparators(name);
  if (startsWithSoftware(key)) return key;
  const std::string base = BaseKey();
  if (base.empty()) return key;
  return key.empty() ? base : base + "\\" + key;
}

CRegistryKey::CRegistryKey(std::string_view name, registry::Hive hive)
    : hive_(hive), path_(Resolve(name)) {}

CRegistryKey CRegistryKey::FullPath(std::string_view path, registry::Hive hive) {
  return CRegistryKey(hive, trimSeparators(path));
}

bool CRegistryKey::exists() const {
  return registry::Registry::Default().KeyExists(hive_, path_);
}

// On failure out keeps its old value, so a caller can preload a default.
bool CRegistryKey::get(std::string_view name, std::string& out) const {
  std::string value;
  if (registry::Registry::Default().GetString(hive_, path_, name, value) != registry::ERROR_SUCCESS)
    return false;
  out = std::move(value);
  return true;
}

bool CRegistryKey::get(std::string_view name, std::uint32_t& out) const {
  std::uint32_t value = 0;
  if (registry::Registry::Default().GetDword(hive_, path_, name, value) != registry::ERROR_SUCCESS)
    return false;
  out = value;
  return true;
}

bool CRegistryKey::get(std::string_view name, int& out) const {
  std::uint32_t value = 0;
  if (!get(name, value)) return false;
  out = static_cast<int>(static_cast<std::int32_t>(value));
  return true;
}

bool CRegistryKey::get(std::string_view name, long& out) const {
  std::uint32_t value = 0;
  if (!get(name, value)) return false;
  // Going through int32_t keeps the sign where long has 64 bits: a stored 0xFFFFFFFF reads as -1,
  // not 4294967295.
  out = static_cast<long>(static_cast<std::int32_t>(value));
  return true;
}

// The key is created before the value is written, and a failed creation skips the write.
bool CRegistryKey::set(std::string_view name, std::string_view text) {
  auto& reg = registry::Registry::Default();
  return reg.CreateKey(hive_, path_) == registry::ERROR_SUCCESS &&
         reg.SetString(hive_, path_, name, text) == registry::ERROR_SUCCESS;
}

bool CRegistryKey::set(std::string_view name, std::uint32_t value) {
  auto& reg = registry::Registry::Default();
  return reg.CreateKey(hive_, path_) == registry::ERROR_SUCCESS &&
         reg.SetDword(hive_, path_, name, value) == registry::ERROR_SUCCESS;
}

bool CRegistryKey::set(std::string_view name, int value) {
  return set(name, static_cast<std::uint32_t>(value));
}

bool CRegistryKey::set(std::string_view name, long value) {
  return set(name, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}

// A value that is already absent counts as removed, so repeating the call still returns true.
bool CRegistryKey::remove(std::string_view name) {
  const registry::Status st = registry::Registry::Default().DeleteValue(hive_, path_, name);
  return st == registry::ERROR_SUCCESS || st == registry::ERROR_FILE_NOT_FOUND;
}

}  // namespace zel
