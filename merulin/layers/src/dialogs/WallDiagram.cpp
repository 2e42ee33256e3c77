#include "layers/WallDiagram.h"

#include "com/Bstr.h"
#include "lamello.h"

namespace merulin {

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
  c.put_Size(static_cast<SHORT>(layers.size()));
  if (layers.empty()) return;
  c.put_Ri(ri);
  c.put_Ra(ra);
  c.put_Direction(direction);
  c.put_HybridElement(-1, hybrid ? TRUE : FALSE);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const DiagramLayer& l = layers[i];
    const SHORT k = static_cast<SHORT>(i + 1);
    c.put_Name(k, com::Bstr(l.name));
    c.put_Thickness(k, l.thicknessMm);
    c.put_Lambda(k, l.lambda);
    c.put_Mue(k, l.mue);
    c.put_Mue2(k, l.mue2);
    if (l.sd > 0) c.put_Sd(k, l.sd);
    c.put_Kind(k, l.kind);
  }
  c.put_NotDrawSteamDiffusion(TRUE);
}

}  // namespace merulin
