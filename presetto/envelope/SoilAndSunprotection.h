// Two small catalogues of plain entries: the soil materials (part
// "SoilMaterials") and the sun protections (part "Sunprotections").
//
//   <SOILMATERIAL NAME="..."> DESCRIPTION LAMBDA DENSITY SPECIFICHEAT </SOILMATERIAL>
//   <SUNPROTECTION NAME="..."> TEXT TYPE DESCRIPTION B_VALUE </SUNPROTECTION>
//
// Neither keeps the Default flag (a DEFAULT element is skipped), so every
// entry is written by every save. TYPE is text.
#pragma once

#include "framework/Catalogue.h"

namespace presetto {

class CSoilMaterial : public CatalogueEntry<CSoilMaterial, SoilMaterial, IZelSoilMaterial> {
 public:
  CSoilMaterial() {
    AddField("DESCRIPTION", description_);
    AddField("LAMBDA", lambda_);
    AddField("DENSITY", density_);
    AddField("SPECIFICHEAT", specificHeat_);
  }
  PRESETTO_PROPERTY(Description, BSTR, description_)
  PRESETTO_PROPERTY(Lambda, VARIANT, lambda_)
  PRESETTO_PROPERTY(Density, VARIANT, density_)
  PRESETTO_PROPERTY(SpecificHeat, VARIANT, specificHeat_)

 private:
  zel::CXmlString description_;
  zel::CXmlDouble lambda_{0.0};
  zel::CXmlDouble density_{0.0};
  zel::CXmlDouble specificHeat_{0.0};
};
PRESETTO_COLLECTION(SoilMaterial, "SOILMATERIALS", "SOILMATERIAL", true);

class CSunprotection : public CatalogueEntry<CSunprotection, Sunprotection, IZelSunprotection> {
 public:
  CSunprotection() {
    AddField("TEXT", text_);
    AddField("TYPE", type_);
    AddField("DESCRIPTION", description_);
    AddField("B_VALUE", bValue_);
  }
  PRESETTO_PROPERTY(Text, BSTR, text_)
  PRESETTO_PROPERTY(Type, BSTR, type_)
  PRESETTO_PROPERTY(Description, BSTR, description_)
  PRESETTO_PROPERTY(b_Value, VARIANT, bValue_)

 private:
  zel::CXmlString text_;
  zel::CXmlString type_;
  zel::CXmlString description_;
  zel::CXmlDouble bValue_{0.0};
};
PRESETTO_COLLECTION(Sunprotection, "SUNPROTECTIONS", "SUNPROTECTION", true);

}  // namespace presetto
