// Whether a catalogue structure allows a U-value (UValueCheck over the
// whole structure): its layers with the values the layer pages made of it
// show (a layer that names a catalogue material without values of its own
// has the material's λ), the main layer's share what the parts leave. The
// structure lists (the element page's structure choice, the structure
// master data) show the dash for a structure it refuses, not the U-value
// the catalogue holds for it.
#pragma once

#include "layers/UValueCheck.h"

struct IZelWallStructure;

namespace merulin {

// A structure that cannot be read counts as computable (its stored
// U-value is shown as before).
UValueCheck CheckStructure(IZelWallStructure* structure);

}  // namespace merulin
