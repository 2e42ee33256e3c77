// The furniture configurations (part "FurnitureCfgs"): named pieces of
// furniture with category, description, graphic, four quantities and the
// embedded acoustic record. The collection starts with the with-default
// flag off; since the family never reads or writes DEFAULT, every entry is
// written anyway.
//
//   <FURNITURECFG NAME="..."> CATEGORIE DESCRIPTION GRAPHICREPRESENTATION
//     VOLUMEQUANTITY SURFACEQUANTITY FLOORCOVERAGE WALLCOVERAGE
//     ACOUSTICPROPERTIES </FURNITURECFG>
#pragma once

#include "catalogues/FamilyTable.h"
#include "envelope/AcousticProps.h"

#define PRESETTO_FURNITURECFG_FIELDS(X)                                \
  X("CATEGORIE", String, Categorie, 2, "")                             \
  X("DESCRIPTION", String, Description, 3, "")                         \
  X("GRAPHICREPRESENTATION", String, GraphicRepresentation, 4, "")     \
  X("VOLUMEQUANTITY", Double, VolumeQuantity, 5, 0.0)                  \
  X("SURFACEQUANTITY", Double, SurfaceQuantity, 6, 0.0)                \
  X("FLOORCOVERAGE", Double, FloorCoverage, 7, 0.0)                    \
  X("WALLCOVERAGE", Double, WallCoverage, 8, 0.0)                      \
  X("ACOUSTICPROPERTIES", Acoustic, AcousticProps, 9, 0)

namespace presetto {

class CFurnitureCfg : public AcousticEntry<CFurnitureCfg, FurnitureCfg, IZelFurnitureCfg> {
  PRESETTO_FIELDS(PRESETTO_FURNITURECFG_FIELDS)
};
PRESETTO_COLLECTION(FurnitureCfg, "FURNITURECFGS", "FURNITURECFG", false);

}  // namespace presetto
