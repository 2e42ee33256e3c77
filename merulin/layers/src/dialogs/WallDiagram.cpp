/*
 * Passes layers and surface values to the diagram control through its dispatch client. DrawDiagram
 * sets the size, then the common values, then each layer through PutDiagramLayer. ResetDiagram and
 * DrawDiagram ignore a null diagram, whereas PutDiagramLayer does not test for it.
 */
#include "layers/WallDiagram.h"

#include "com/Bstr.h"
#include "lamello.h"
#include "physics/CCalc6946.h"

namespace merulin {

void PutDiagramLayer(IDispatch* diagram, short index, const DiagramLayer& l) {
  _DLamelloClient c(diagram);
  c.put_Name(index, com::Bstr(l.name));
  c.put_Thickness(index, l.thicknessMm);
  c.put_Lambda(index, l.lambda);
  c.put_Mue(index, l.mue);
  c.put_Mue2(index, l.mue2);
  // Without putSd the control's sd is left untouched, not set to 0.
  if (l.putSd) c.put_Sd(index, l.sd);
  // A layer of a later display type (plasterboard 8, ...) must not become
  // a surface resistance.
  c.put_Kind(index, l.kind >= 0 && l.kind <= 7 ? l.kind : 0);
}

short DiagramDirection(physics::CCalc6946::HeatFlow heatFlow) {
  switch (heatFlow) {
    case physics::CCalc6946::HeatFlow::Horizontal: return 0;
    case physics::CCalc6946::HeatFlow::Downward: return 2;
    default: return 1;
  }
}

void ResetDiagram(IDispatch* diagram) {
  if (!diagram) return;
  _DLamelloClient c(diagram);
  c.put_NotDrawSteamDiffusion(FALSE);
  c.put_SummerDrawSteamDiffusion(FALSE);
  c.put_WinterDrawSteamDiffusion(FALSE);
}

void DrawDiagram(IDispatch* diagram, double ri, double ra, short direction, bool hybrid,
                 const std::vector<DiagramLayer>& layers) {
  if (!diagram) return;
  _DLamelloClient c(diagram);
  c.put_NotDrawSteamDiffusion(FALSE);
  // Set before the empty case returns, so that the control also learns of a size of 0.
  c.put_Size(static_cast<SHORT>(layers.size()));
  if (layers.empty()) return;
  c.put_Ri(ri);
  c.put_Ra(ra);
  c.put_Direction(direction);
  c.put_HybridElement(-1, hybrid ? TRUE : FALSE);
  // The control's layers are counted from 1.
  for (std::size_t i = 0; i < layers.size(); ++i) PutDiagramLayer(diagram, static_cast<short>(i + 1), layers[i]);
  // Switched on only after all layers are written; an empty list leaves it FALSE.
  c.put_NotDrawSteamDiffusion(TRUE);
}

}  // namespace merulin
