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

// The name as the catalogue keeps it (a '"' as "''"), so that an entry
// gets the same identity in the catalogue and in a reader of the file.
inline std::string EntryIdentityOf(std::string name, int attempt = 0) {
  for (std::string::size_type at = 0; (at = name.find('"', at)) != std::string::npos; at += 2) name.replace(at, 1, "''");
  return "N" + CFileUtility::nameHash(attempt == 0 ? name : name + '\x1f' + std::to_string(attempt));
}

// The identity an entry read from a file is known by, in the catalogue as
// in every reader of the file (the one rule for both): the identity the
// file gives it (fileIdentity, "" none) unless an entry read before holds
// it, else the one made of its name, attempt counting up past identities
// held. held(identity): whether an entry read before holds it; where the
// catalogue reads the shipped entries before the user's file, those count
// too.
template <class Held>
std::string TakeEntryIdentity(const std::string& fileIdentity, const std::string& name, Held&& held) {
  if (!fileIdentity.empty() && !held(fileIdentity)) return fileIdentity;
  int attempt = 0;
  while (held(EntryIdentityOf(name, attempt))) ++attempt;
  return EntryIdentityOf(name, attempt);
}

}  // namespace zel
