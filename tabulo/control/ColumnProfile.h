// A column's layout in the host's profile: DWORD values "<header>_visible",
// "<header>" (the width) and "<header>_pos" (the place in the header's
// display order, -1 when hidden) under
// HKEY_CURRENT_USER\Software\Halvemark\Tabulo\<section>. Columns with equal
// header texts share their entries.
#pragma once

#include <optional>
#include <string>

#include "hmqt/Profile.h"

namespace tabulo {

// The profile base key of the list control.
inline constexpr const char* kTabuloProfileKey = "Halvemark\\Tabulo";

struct ColumnLayout {
  bool visible = true;
  int width = 0;
  int position = -1;
};

// What a restore applies; an entry missing or out of range is empty.
struct RestoredLayout {
  std::optional<bool> visible;
  std::optional<int> position;
  std::optional<int> width;
};

// Writes _visible, the width, then _pos; false when the registry refused.
bool StoreColumnProfile(hmqt::Profile& profile, const std::string& section,
                        const std::string& header, const ColumnLayout& layout);

// Reads the entries in the order _visible, _pos, width. The store is
// editable, so every value is checked: _visible must be 0 or 1; a hidden
// column takes nothing else; _pos must name a place among columnCount;
// the width must lie in 0..32767.
RestoredLayout ReadColumnProfile(const hmqt::Profile& profile, const std::string& section,
                                 const std::string& header, int columnCount);

}  // namespace tabulo
