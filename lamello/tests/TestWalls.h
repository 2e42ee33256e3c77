// Walls used by several tests, built as the control builds them: Size
// layers between the two surface records, then the layer values.
#pragma once

#include <string>
#include <vector>

#include "lamello/CDrawing.h"

namespace lamello::test {

struct Layer {
  std::string name;
  double d;       // mm
  double lambda;  // W/(m K)
  double mue;     // 0: the layer is given by its Sd
  double Sd = 0;  // m
  int kind = 0;
};

// Fills the model with the layers (inside first) and the surface
// resistances of the Glaser check of DIN 4108-3 (Rsi 0.25, Rse 0.04); the
// climates stay the model's defaults, which are the standard climate.
inline void Fill(CDrawing& wall, const std::vector<Layer>& layers, double Ri = 0.25, double Ra = 0.04) {
  wall.SetSize(static_cast<int>(layers.size()));
  for (std::size_t i = 0; i < layers.size(); ++i) {
    CLayerRecord& r = wall.layers[i + 1];
    r.name = layers[i].name;
    r.d = layers[i].d;
    r.lambda = layers[i].lambda;
    r.mue1 = r.mue2 = layers[i].mue;
    r.Sd = layers[i].Sd;
    r.kind = layers[i].kind;
  }
  wall.Ri = Ri;
  wall.Ra = Ra;
  wall.Invalidate();
}

// The records of a filled model, for feeding the Glaser check directly.
inline std::vector<CLayerRecord> Records(const std::vector<Layer>& layers) {
  CDrawing wall;
  Fill(wall, layers);
  return wall.layers;
}

// Design values: see the derivations in StandardClimateWallsTest.cpp.
// Masonry wall with external insulation (ETICS).
inline std::vector<Layer> MasonryWithExternalInsulation() {
  return {{"Kalkgipsputz", 15, 0.70, 10},
          {"Kalksandstein 1800", 175, 0.99, 20},
          {"EPS 035", 120, 0.035, 60},
          {"Kalkzementputz", 10, 1.0, 35}};
}
// Timber-frame wall with a PE vapour retarder (sd 20 m, thermally
// negligible, entered without lambda) and OSB sheathing outside.
inline std::vector<Layer> TimberFrameWithRetarder() {
  return {{"Gipskartonplatte", 12.5, 0.25, 10},
          {"PE-Folie", 0.2, 0, 0, 20},
          {"Mineralwolle", 160, 0.048, 1},
          {"OSB", 15, 0.13, 200}};
}
// Solid brick wall insulated on the inside, without a vapour retarder.
inline std::vector<Layer> InsideInsulationWithoutRetarder() {
  return {{"Gipskartonplatte", 12.5, 0.25, 10},
          {"Mineralwolle", 60, 0.048, 1},
          {"Vollziegel 1800", 240, 0.81, 10},
          {"Kalkzementputz", 20, 1.0, 35}};
}

}  // namespace lamello::test
