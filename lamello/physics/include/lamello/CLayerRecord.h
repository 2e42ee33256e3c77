// One record of a component's layer stack: record 0 is the inside surface
// (Kind 8), records 1..Size the real layers from the inside out, record
// Size + 1 the outside surface (Kind 9). Input fields are written by the
// control; the calculation fills the result fields.
#pragma once

#include <string>

namespace lamello {

// Record kinds with a meaning of their own; 0 to 7 also select the hatch of
// the layer diagram.
enum LayerKind : int {
  KIND_AIR_LAYER = 6,       // unventilated air layer
  KIND_INSIDE_SURFACE = 8,  // inside surface resistance
  KIND_OUTSIDE_SURFACE = 9  // outside surface resistance
};

// Whether a layer is wood, as its material group says: the Glaser check
// limits the mass-related moisture increase by condensate of wood to 5 %
// and of wood-based materials to 3 %. Any other group does not say (a
// wood-fibre insulation is filed with the insulation materials).
enum WoodClass : int { WOOD_UNKNOWN = 0, WOOD_SOLID = 1, WOOD_BASED = 2 };

struct CLayerRecord {
  bool lastLayer = false;   // record Size: the outermost real layer
  bool firstLayer = false;  // record 1: the innermost real layer
  std::string name;
  int kind = 0;
  bool hybrid = false;  // part of a composite (rafter) construction
  double d = 0;         // thickness, mm
  double lambda = 0;    // W/(m K); surfaces get d * 0.001 / R
  double R = 0;         // m2 K/W (result)
  double mue1 = 0;      // lower vapour diffusion resistance factor
  double mue2 = 0;      // upper factor (mue1 when below 1e-8)
  double Sd = 0;        // diffusion-equivalent air layer thickness, m
  bool sdDerived = true;  // Sd follows from mue and d (cleared when Sd is given)
  double mue = 0;       // the factor the Glaser check took of mue1 / mue2 (result; 0 when Sd is given)
  double Z = 0;         // vapour diffusion resistance, m2 h Pa/kg (result)
  double T1 = 0, ps1 = 0, p1 = 0;  // inside face: degC, Pa, Pa (results)
  double T2 = 0, ps2 = 0, p2 = 0;  // outside face (results)
  double condensate = 0;           // kg/m2 at the outside face (result)
  double rho = 0;                  // density, kg/m3 (0: not known)
  int wood = WOOD_UNKNOWN;         // WoodClass of the material's group

  bool operator==(const CLayerRecord&) const = default;
};

// The climate of a period (condensation or evaporation).
struct CClimate {
  double outsideT = 0;         // degC
  double outsideHumidity = 0;  // %
  double insideT = 0;          // degC
  double insideHumidity = 0;   // %
  int hours = 0;
};

}  // namespace lamello
