// A generated element catalogue as an office keeps one: n elements
// (external walls, roofs and slab floors in turn), each with its layer set
// of three main layers and one sublayer of three layers (two sections),
// every object with an id of its own (about 21 an element, 12 KB), written to a project file by a forked child so
// that the caller's heap does not grow by it.
#pragma once

#include <string>

namespace bench {
// Writes the catalogue of n elements to path; false when it failed.
bool WriteCatalogue(const std::string& path, int n);
}  // namespace bench
