// What the building's copies and its file exchange share: the server's
// texts of copies and the copy of the service systems and models.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "CBuilding.h"

namespace quadrel {

// The server's string table: 101 "Kopie von ", 102 "Variante von ", 103
// " (Kopie)"; empty for another number.
std::string_view ServerString(int id);

// The maps of one deep copy: GlobalIds of the source building's objects to
// their copies.
struct CopyMaps {
  using Map = std::unordered_map<std::string, CRootImpl*>;
  Map energySources, storeys, parts, spaces, zones, devices;
  Map elements[7];  // by element kind: wall, window, door, roof, slab floor, covering, thermal bridge
  CRootImpl* find(const Map& map, std::string_view id) const {
    auto it = map.find(std::string(id));
    return it == map.end() ? nullptr : it->second;
  }
};

// The systems of source (by the exact class of each: heating system, water
// system, electrical system, furniture collection) and their inventory,
// then the thermal and acoustic models with their zones, copied into copy.
// False (with its log line) when the copy must fail. This is the one place
// that names the system and model kinds of the copy; each row calls the
// kind's own clone.
bool CopyServices(CBuilding& source, CBuilding& copy, CopyMaps& maps);

}  // namespace quadrel
