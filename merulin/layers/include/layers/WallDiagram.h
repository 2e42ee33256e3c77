// The wall diagram control (Lamello) as the single-structure dialog feeds
// it: the layers of one page drawn without the vapour-diffusion diagram.
// Kept apart from the catalogue's interfaces (both type libraries name a
// class "WallStructure").
#pragma once

#include <string>
#include <vector>

struct IDispatch;

namespace merulin {

struct DiagramLayer {
  std::string name;
  double thicknessMm = 0, lambda = 0, mue = 0, mue2 = 0;
  double sd = 0;  // put only when above 0
  short kind = 0;
};

// The three drawing switches off (the control only repaints).
void ResetDiagram(IDispatch* diagram);
// Size = layers (nothing more without layers), Ri, Ra, Direction,
// HybridElement of every layer, the layers from 1, and the layers drawn.
void DrawDiagram(IDispatch* diagram, double ri, double ra, short direction, bool hybrid,
                 const std::vector<DiagramLayer>& layers);

}  // namespace merulin
