/*
 * Keeps typed settings in the current user's registry hive, below "Software\" and the base key,
 * with each section as a subkey. The object holds only the base key: every read and write goes
 * straight to Registry::Default(), so there is nothing to flush. Reads demand the exact value type
 * and treat a different one like a missing entry. Writes and removals report success as a bool,
 * which drops the registry's status code.
 */
#include "hmqt/Profile.h"

#include "registry/registry.h"

namespace hmqt {

namespace {
using registry::Hive;
using registry::Registry;

// No conversion takes place: a number stored as REG_DWORD is not found by GetString. On false, out
// must not be used.
bool ReadTyped(const std::string& key, std::string_view entry, registry::ValueType type,
               registry::Value& out) {
  return Registry::Default().GetValue(Hive::CurrentUser, key, entry, out) ==
             registry::ERROR_SUCCESS &&
         out.type == type;
}

bool Ok(registry::Status s) { return s == registry::ERROR_SUCCESS; }
}  // namespace

Profile::Profile(std::string baseKey) : base_(std::move(baseKey)) {}

// With base key "A", section "B" gives "Software\A\B" and an empty section gives "Software\A". The
// section is appended as it is, so backslashes in it name deeper keys.
std::string Profile::KeyPath(std::string_view section) const {
  std::string key = "Software\\" + base_;
  if (!section.empty()) {
    key += '\\';
    key += section;
  }
  return key;
}

std::optional<std::string> Profile::GetString(std::string_view section,
                                              std::string_view entry) const {
  registry::Value v;
  if (!ReadTyped(KeyPath(section), entry, registry::REG_SZ, v)) return std::nullopt;
  return v.text;
}

std::optional<std::uint32_t> Profile::GetDword(std::string_view section,
                                               std::string_view entry) const {
  registry::Value v;
  if (!ReadTyped(KeyPath(section), entry, registry::REG_DWORD, v)) return std::nullopt;
  return v.dword;
}

std::optional<std::vector<std::uint8_t>> Profile::GetBinary(std::string_view section,
                                                            std::string_view entry) const {
  registry::Value v;
  if (!ReadTyped(KeyPath(section), entry, registry::REG_BINARY, v)) return std::nullopt;
  return v.data;
}

// list is replaced only on success; otherwise it keeps its contents, so callers can fill in
// defaults beforehand.
bool Profile::GetStringList(std::string_view section, std::string_view entry,
                            std::vector<std::string>& list) const {
  registry::Value v;
  if (!ReadTyped(KeyPath(section), entry, registry::REG_MULTI_SZ, v)) return false;
  list = std::move(v.list);
  return true;
}

// The fallback also covers an entry of another type, but not a stored empty string, which is
// returned as such.
std::string Profile::GetString(std::string_view section, std::string_view entry,
                               std::string_view fallback) const {
  auto v = GetString(section, entry);
  return v ? *v : std::string(fallback);
}

std::uint32_t Profile::GetDword(std::string_view section, std::string_view entry,
                                std::uint32_t fallback) const {
  return GetDword(section, entry).value_or(fallback);
}

bool Profile::SetString(std::string_view section, std::string_view entry, std::string_view text) {
  return Ok(Registry::Default().SetString(Hive::CurrentUser, KeyPath(section), entry, text));
}

bool Profile::SetDword(std::string_view section, std::string_view entry, std::uint32_t value) {
  return Ok(Registry::Default().SetDword(Hive::CurrentUser, KeyPath(section), entry, value));
}

bool Profile::SetBinary(std::string_view section, std::string_view entry,
                        const std::vector<std::uint8_t>& data) {
  registry::Value v;
  // The type has to be set along with the data, since GetBinary accepts the entry only with this
  // tag.
  v.type = registry::REG_BINARY;
  v.data = data;
  return Ok(Registry::Default().SetValue(Hive::CurrentUser, KeyPath(section), entry, v));
}

bool Profile::SetStringList(std::string_view section, std::string_view entry,
                            const std::vector<std::string>& list) {
  registry::Value v;
  v.type = registry::REG_MULTI_SZ;
  v.list = list;
  return Ok(Registry::Default().SetValue(Hive::CurrentUser, KeyPath(section), entry, v));
}

bool Profile::Remove(std::string_view section, std::string_view entry) {
  const registry::Status s =
      Registry::Default().DeleteValue(Hive::CurrentUser, KeyPath(section), entry);
  // An entry that does not exist already is in the wanted state, so removing it twice succeeds
  // both times.
  return Ok(s) || s == registry::ERROR_FILE_NOT_FOUND;
}

// An empty section addresses the base key itself, not a subkey. As with Remove, a missing key
// counts as success.
bool Profile::RemoveSection(std::string_view section) {
  const registry::Status s = Registry::Default().DeleteKey(Hive::CurrentUser, KeyPath(section));
  return Ok(s) || s == registry::ERROR_FILE_NOT_FOUND;
}

}  // namespace hmqt
