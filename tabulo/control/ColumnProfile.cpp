/*
 * Saves a column's layout as three DWORDs and restores only values that pass their checks.
 * Negative numbers travel as their 32-bit pattern: -1 is stored as 0xFFFFFFFF and cast back on
 * reading.
 */
#include "ColumnProfile.h"

#include <cstdint>

namespace tabulo {

bool StoreColumnProfile(hmqt::Profile& profile, const std::string& section,
                        const std::string& header, const ColumnLayout& layout) {
  const auto dword = [](int v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)); };
  // The first refused write stops the chain; values written before it stay.
  return profile.SetDword(section, header + "_visible", layout.visible ? 1 : 0) &&
         profile.SetDword(section, header, dword(layout.width)) &&
         profile.SetDword(section, header + "_pos", dword(layout.visible ? layout.position : -1));
}

RestoredLayout ReadColumnProfile(const hmqt::Profile& profile, const std::string& section,
                                 const std::string& header, int columnCount) {
  RestoredLayout out;
  const auto read = [&](const std::string& entry) -> std::optional<std::int32_t> {
    auto v = profile.GetDword(section, entry);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
  };
  if (auto v = read(header + "_visible"); v && (*v == 0 || *v == 1)) out.visible = *v == 1;
  // An empty optional does not equal false, so a missing or invalid _visible still lets position
  // and width be read.
  if (out.visible == false) return out;
  // With five columns, 0 to 4 pass; -1 or 5 leaves the position empty.
  if (auto p = read(header + "_pos"); p && *p >= 0 && *p < columnCount) out.position = *p;
  if (auto w = read(header); w && *w >= 0 && *w <= 32767) out.width = *w;
  return out;
}

}  // namespace tabulo
