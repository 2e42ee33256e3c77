// The identity of an entry of a user master-data file (a material, a
// structure) that was written without one (by an older version) or is
// made anew: made of the entry's name, so that every program that reads
// the same file or makes an entry of the same name gives it the same
// identity. It stays with the entry through every rename; attempt counts
// up from 0 where an identity is held by another entry already (one made
// under that name and renamed since).
#pragma once

#include <string>

#include "corelet/CFileUtility.h"

namespace zel {

inline std::string EntryIdentityOf(const std::string& name, int attempt = 0) {
  return "N" + CFileUtility::nameHash(attempt == 0 ? name : name + '\x1f' + std::to_string(attempt));
}

}  // namespace zel
