// Reads back what the wall diagram control holds (apart from the tests
// that include the catalogue's interfaces: both name a "WallStructure").
#include "WallDiagramProbe.h"

#include "com/Bstr.h"
#include "lamello.h"

namespace layerstest {

DiagramProbe ReadDiagram(IDispatch* diagram, short layer) {
  DiagramProbe p;
  _DLamelloClient c(diagram);
  c.get_Size(&p.size);
  c.get_Direction(&p.direction);
  c.get_Thickness(layer, &p.thickness);
  c.get_Mue2(layer, &p.mue2);
  c.get_Sd(layer, &p.sd);
  c.get_Kind(layer, &p.kind);
  BSTR table = nullptr;
  c.get_FormatedLayerData(&table);
  p.table = com::BstrToUtf8(table);
  SysFreeString(table);
  return p;
}

}  // namespace layerstest
