/*
 * Splits the held text at a separator, or hands it over as a BSTR and leaves the object empty.
 */
#include "corelet/ExtendedDString.h"

namespace zel {

// Neighbouring and trailing separators give empty parts: "a,,b," split at "," yields "a", "", "b"
// and "", so 4. An empty text yields no part at all.
std::size_t ExtendedDString::Split(std::vector<std::string>& parts,
                                   std::string_view separator) const {
  parts.clear();
  if (text_.empty()) return 0;
  // An empty separator would be found at every position without moving start on, so the loop would
  // never end.
  if (separator.empty()) {
    parts.push_back(text_);
    return 1;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t hit = text_.find(separator, start);
    if (hit == std::string::npos) {
      parts.push_back(text_.substr(start));
      break;
    }
    parts.push_back(text_.substr(start, hit - start));
    start = hit + separator.size();
  }
  return parts.size();
}

std::size_t ExtendedDString::Split(std::vector<std::string>& parts, char separator) const {
  return Split(parts, std::string_view(&separator, 1));
}

BSTR ExtendedDString::DetachBSTR() {
  BSTR out = com::AllocBstr(text_);
  text_.clear();
  return out;
}

}  // namespace zel
