#pragma once

struct IDispatch;

namespace layerstest {

struct DiagramProbe {
  short size = 0, direction = -1, kind = -1;
  double thickness = 0, mue2 = 0, sd = 0;
};
DiagramProbe ReadDiagram(IDispatch* diagram, short layer);

}  // namespace layerstest
