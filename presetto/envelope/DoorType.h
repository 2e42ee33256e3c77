// The door-type catalogue (part "DoorTypes") with its nested usages: the
// door counterpart of the window types (see TypeCatalogue.h). A door type
// has the value RO besides and keeps GLAZINGFRACTION before EXPONENT:
//
//   <DOORTYPE NAME="..."> CATEGORIE DESCRIPTION DEFAULT K_VALUE E_VALUE IMAGE
//     GLAZINGFRACTION EXPONENT GLAZINGTRANSLUCENCE RO CONVECTIVEFRACTION
//     INTERNALCONVECTIVESURFACECOEFFICIENT INTERNALTOTALSURFACECOEFFICIENT
//     EXTERNALTOTALSURFACECOEFFICIENT INTERNALEMISSIVITY EXTERNALEMISSIVITY
//     BEAMRADIATIONTRANSMITTANCED65 REPORTTEXT ACOUSTICPROPERTIES </DOORTYPE>
//
// The door usage catalogue has no file operations of its own: it changes
// only through NewItem, RemoveAll and the door-type part file.
#pragma once

#include "envelope/TypeCatalogue.h"

namespace presetto {

class CDoorUsage : public UsageEntry<CDoorUsage, DoorUsage, IZelDoorUsage> {};
PRESETTO_COLLECTION(DoorUsage, "DOORUSAGES", "DOORUSAGE", true);

class CDoorType : public OpeningTypeEntry<CDoorType, DoorType, IZelDoorType> {
 public:
  CDoorType() {
    AddField("CATEGORIE", categorie_);
    AddField("DESCRIPTION", description_);
    KeepDefault();
    AddField("K_VALUE", kValue_);
    AddField("E_VALUE", eValue_);
    AddField("IMAGE", image_);
    AddField("GLAZINGFRACTION", glazingFraction_);
    AddField("EXPONENT", exponent_);
    AddField("GLAZINGTRANSLUCENCE", glazingTranslucence_);
    AddField("RO", ro_);
    AddField("CONVECTIVEFRACTION", convectiveFraction_);
    AddField("INTERNALCONVECTIVESURFACECOEFFICIENT", internalConvective_);
    AddField("INTERNALTOTALSURFACECOEFFICIENT", internalTotal_);
    AddField("EXTERNALTOTALSURFACECOEFFICIENT", externalTotal_);
    AddField("INTERNALEMISSIVITY", internalEmissivity_);
    AddField("EXTERNALEMISSIVITY", externalEmissivity_);
    AddField("BEAMRADIATIONTRANSMITTANCED65", beamTransmittance_);
    AddField("REPORTTEXT", reportText_);
  }
  PRESETTO_PROPERTY(Ro, VARIANT, ro_)

 private:
  zel::CXmlDouble ro_{0.0};
};

class CDoorTypeCollection;
struct DoorTypeTraits {
  using Coclass = DoorTypeCollection;
  using Interface = IZelDoorTypeCollection;
  using Entry = CDoorType;
  using Usages = CDoorUsageCollection;
  static constexpr const char* kRootTag = "DOORTYPES";
  static constexpr const char* kItemTag = "DOORTYPE";
  static constexpr const char* kUsagesTag = "DOORUSAGES";
  static constexpr const char* kClassName = "CDoorTypeCollection";
};
class CDoorTypeCollection : public TypeCatalogue<CDoorTypeCollection, DoorTypeTraits> {
 public:
  HRESULT get_DoorUsages(IZelDoorUsageCollection** pVal) override { return HandOutUsages(pVal); }
};

}  // namespace presetto
