// Elements inside the heated envelope, heated on both sides: "ZD" the
// ceiling between heated storeys, "ZW" the wall between heated rooms (the
// code's first two letters, any case). They get no requirement verdict, no
// temperature factor, and no moisture or corner verdict; where a field
// would show one it says kBothSidesHeated. The one rule for the document,
// the requirement dialog, the pages and the reports.
#pragma once

#include <cctype>
#include <string>

namespace merulin {

inline constexpr const char* kBothSidesHeated = "beide Seiten beheizt";

inline bool BothSidesHeated(const std::string& code) {
  if (code.size() < 2) return false;
  const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
  const char b = static_cast<char>(std::toupper(static_cast<unsigned char>(code[1])));
  return a == 'Z' && (b == 'D' || b == 'W');
}

}  // namespace merulin
