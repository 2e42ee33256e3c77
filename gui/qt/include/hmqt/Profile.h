// A program's or control's profile: typed values under
// HKEY_CURRENT_USER\Software\<base key>\<section> in the registry database.
// The base key is the caller's ("Halvemark\Tabulo"). Reads are typed: a
// value of another type reads as missing, like a missing one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hmqt {

class Profile {
 public:
  explicit Profile(std::string baseKey);

  // "Software\<base key>\<section>" (the base key's own values for "").
  std::string KeyPath(std::string_view section) const;

  std::optional<std::string> GetString(std::string_view section, std::string_view entry) const;
  std::optional<std::uint32_t> GetDword(std::string_view section, std::string_view entry) const;
  std::optional<std::vector<std::uint8_t>> GetBinary(std::string_view section,
                                                     std::string_view entry) const;
  // A list of texts (REG_MULTI_SZ): false, leaving list untouched, when the
  // value is missing or of another type.
  bool GetStringList(std::string_view section, std::string_view entry,
                     std::vector<std::string>& list) const;
  // The text, or fallback when missing or of another type.
  std::string GetString(std::string_view section, std::string_view entry,
                        std::string_view fallback) const;
  std::uint32_t GetDword(std::string_view section, std::string_view entry,
                         std::uint32_t fallback) const;

  // Writes create the key; false when the registry refused.
  bool SetString(std::string_view section, std::string_view entry, std::string_view text);
  bool SetDword(std::string_view section, std::string_view entry, std::uint32_t value);
  bool SetBinary(std::string_view section, std::string_view entry,
                 const std::vector<std::uint8_t>& data);
  bool SetStringList(std::string_view section, std::string_view entry,
                     const std::vector<std::string>& list);
  // Removes one value, or the section with everything below it. A missing
  // one is no failure.
  bool Remove(std::string_view section, std::string_view entry);
  bool RemoveSection(std::string_view section);

 private:
  std::string base_;
};

}  // namespace hmqt
