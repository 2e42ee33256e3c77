#pragma once

#include <string>

struct IDispatch;

namespace layerstest {

struct DiagramProbe {
  short size = 0, direction = -1, kind = -1;
  double thickness = 0, mue2 = 0, sd = 0;
  // The control's own layer table (FormatedLayerData): a heading, then a
  // line a record, cells apart by TAB.
  std::string table;
};
DiagramProbe ReadDiagram(IDispatch* diagram, short layer);

}  // namespace layerstest
