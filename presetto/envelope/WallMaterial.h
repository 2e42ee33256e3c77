// The wall material catalogue (part "WallMaterials"): named building
// materials with their thermal, hygric and acoustic values, from which the
// layer editor composes walls, roofs and ceilings.
//
//   <WALLMATERIALS>
//     <WALLMATERIAL NAME="...">
//       TYPE SUBTYPE NUMBER SOURCE DESCRIPTION DEFAULT LAMBDA MUE MUE2 RO
//       DISPLAYTYPE SPECIFICHEATCAPACITY SD ACOUSTICPROPERTIES
//     </WALLMATERIAL>
//   </WALLMATERIALS>
//
// LAMBDA in W/(m K); DISPLAYTYPE 6 marks an unventilated air layer for the
// U-value calculation. The collection starts without its Default entries
// in a plain Save or Flush; SaveEx and SaveWithDefault write them too.
#pragma once

#include "envelope/AcousticProps.h"

namespace presetto {

class CWallMaterial : public MaterialValuesEntry<CWallMaterial, WallMaterial, IZelWallMaterial> {
 public:
  CWallMaterial();

  PRESETTO_PROPERTY(Description, BSTR, description_)
  PRESETTO_PROPERTY(SubType, BSTR, subType_)
  PRESETTO_PROPERTY(Source, BSTR, source_)
  PRESETTO_PROPERTY(Number, BSTR, number_)

 private:
  zel::CXmlString description_;
  zel::CXmlString subType_;
  zel::CXmlString source_;
  zel::CXmlString number_;
};

class CWallMaterialCollection
    : public CatalogueCollection<CWallMaterialCollection, WallMaterialCollection,
                                 IZelWallMaterialCollection, CWallMaterial> {
 public:
  static constexpr CollectionTags kTags{"WALLMATERIALS", "WALLMATERIAL", false};
  // SaveWithDefault with an empty file name writes to the remembered file.
  static constexpr bool kFlushOnEmptyName = true;

  // The number of entries of a display type (newVal converted to an
  // integer; a failed conversion is returned and pVal left alone).
  HRESULT CountDisplayType(VARIANT newVal, VARIANT* pVal) override;
};

}  // namespace presetto
