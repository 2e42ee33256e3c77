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

class CWallMaterial : public AcousticEntry<CWallMaterial, WallMaterial, IZelWallMaterial> {
 public:
  CWallMaterial();

  HRESULT get_Description(BSTR* pVal) override { return GetValue(description_, pVal); }
  HRESULT put_Description(BSTR newVal) override { return PutValue(description_, newVal); }
  HRESULT get_Lambda(VARIANT* pVal) override { return GetValue(lambda_, pVal); }
  HRESULT put_Lambda(VARIANT newVal) override { return PutValue(lambda_, newVal); }
  HRESULT get_Mue(VARIANT* pVal) override { return GetValue(mue_, pVal); }
  HRESULT put_Mue(VARIANT newVal) override { return PutValue(mue_, newVal); }
  HRESULT get_DisplayType(VARIANT* pVal) override { return GetValue(displayType_, pVal); }
  HRESULT put_DisplayType(VARIANT newVal) override { return PutValue(displayType_, newVal); }
  HRESULT get_Ro(VARIANT* pVal) override { return GetValue(ro_, pVal); }
  HRESULT put_Ro(VARIANT newVal) override { return PutValue(ro_, newVal); }
  HRESULT get_Mue2(VARIANT* pVal) override { return GetValue(mue2_, pVal); }
  HRESULT put_Mue2(VARIANT newVal) override { return PutValue(mue2_, newVal); }
  HRESULT get_SpecificHeatCapacity(VARIANT* pVal) override { return GetValue(heatCapacity_, pVal); }
  HRESULT put_SpecificHeatCapacity(VARIANT newVal) override {
    return PutValue(heatCapacity_, newVal);
  }
  HRESULT get_SubType(BSTR* pVal) override { return GetValue(subType_, pVal); }
  HRESULT put_SubType(BSTR newVal) override { return PutValue(subType_, newVal); }
  HRESULT get_Sd(VARIANT* pVal) override { return GetValue(sd_, pVal); }
  HRESULT put_Sd(VARIANT newVal) override { return PutValue(sd_, newVal); }
  HRESULT get_Source(BSTR* pVal) override { return GetValue(source_, pVal); }
  HRESULT put_Source(BSTR newVal) override { return PutValue(source_, newVal); }
  HRESULT get_Type(BSTR* pVal) override { return GetValue(type_, pVal); }
  HRESULT put_Type(BSTR newVal) override { return PutValue(type_, newVal); }
  HRESULT get_AcousticProps(IZelAcousticProps** pVal) override { return HandOutAcoustic(pVal); }
  HRESULT get_Number(BSTR* pVal) override { return GetValue(number_, pVal); }
  HRESULT put_Number(BSTR newVal) override { return PutValue(number_, newVal); }

 private:
  zel::CXmlString description_;
  zel::CXmlDouble lambda_;
  zel::CXmlDouble mue_;
  zel::CXmlDouble mue2_;
  zel::CXmlInteger displayType_;
  zel::CXmlDouble ro_;
  zel::CXmlDouble heatCapacity_;
  zel::CXmlString subType_;
  zel::CXmlDouble sd_;
  zel::CXmlString source_;
  zel::CXmlString type_;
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
