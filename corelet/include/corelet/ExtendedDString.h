// DString with splitting and a hand-over as a BSTR.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "com/oleauto.h"
#include "corelet/DString.h"

namespace zel {

class ExtendedDString : public DString {
 public:
  using DString::DString;
  using DString::operator=;

  // Replaces parts by the pieces of the text between separators (an empty
  // text gives no piece; "a;;b" gives "a", "", "b"). An empty separator
  // gives the whole text as one piece. Returns the number of pieces.
  std::size_t Split(std::vector<std::string>& parts, std::string_view separator) const;
  std::size_t Split(std::vector<std::string>& parts, char separator) const;

  // A new BSTR holding the text (the caller frees it); the buffer is empty
  // afterwards.
  BSTR DetachBSTR();
};

}  // namespace zel
