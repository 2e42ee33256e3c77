// The wall diagram control (Lamello) as the main program feeds it: one
// layer put (shared with the element pages), and the single-structure
// dialog's drawing of one page without the vapour-diffusion diagram.
// Kept apart from the catalogue's interfaces (both type libraries name a
// class "WallStructure").
#pragma once

#include <string>
#include <vector>

#include "physics/CCalc6946.h"

struct IDispatch;

namespace merulin {

// One layer of the control: kind is the material display type.
struct DiagramLayer {
  std::string name;
  double thicknessMm = 0, lambda = 0, mue = 0, mue2 = 0, sd = 0;
  short kind = 0;
  bool putSd = true;  // false: Sd is left as the control has it
  // What the Glaser check's wood rule reads (not put on the control): the
  // material's group ("Holz", "Holzwerkstoffe", ...) and its density,
  // kg/m³ (0 where not known).
  std::string group;
  double density = 0;
};
// Puts one layer (index 1-based): Name, Thickness, Lambda, Mue, Mue2, Sd
// (when putSd) and Kind. The control hatches kinds 0 to 7 only and takes 8
// and 9 for its surface records, so any other display type goes as 0.
void PutDiagramLayer(IDispatch* diagram, short index, const DiagramLayer& layer);

// The Direction for the heat flow through air layers that the U-value
// takes for the element's usage (0 horizontal, 1 upward, 2 downward), so
// that the Glaser check and the U-value give a layer the same resistance.
short DiagramDirection(physics::CCalc6946::HeatFlow heatFlow);

// The three drawing switches off (the control only repaints).
void ResetDiagram(IDispatch* diagram);
// Size = layers (nothing more without layers), Ri, Ra, Direction,
// HybridElement of every layer, the layers from 1, and the layers drawn.
void DrawDiagram(IDispatch* diagram, double ri, double ra, short direction, bool hybrid,
                 const std::vector<DiagramLayer>& layers);

}  // namespace merulin
