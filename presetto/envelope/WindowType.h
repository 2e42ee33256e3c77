// The window catalogues: the window types (part "WindowTypes") with their
// nested usages, and the window states (part "WindowStates", the number of
// panes of a glazing state).
//
//   <WINDOWTYPE NAME="..."> CATEGORIE DESCRIPTION DEFAULT K_VALUE E_VALUE
//     IMAGE EXPONENT GLAZINGTRANSLUCENCE GLAZINGFRACTION CONVECTIVEFRACTION
//     INTERNALCONVECTIVESURFACECOEFFICIENT INTERNALTOTALSURFACECOEFFICIENT
//     EXTERNALTOTALSURFACECOEFFICIENT INTERNALEMISSIVITY EXTERNALEMISSIVITY
//     BEAMRADIATIONTRANSMITTANCED65 REPORTTEXT ACOUSTICPROPERTIES </WINDOWTYPE>
//   <WINDOWSTATE NAME="..."> GLASSES </WINDOWSTATE>
//
// Usages and states never carry the Default flag: every one is written by
// every save.
#pragma once

#include "envelope/TypeCatalogue.h"

namespace presetto {

class CWindowUsage : public UsageEntry<CWindowUsage, WindowUsage, IZelWindowUsage> {};
// Reached only through the window-type catalogue, and stored in its file.
PRESETTO_COLLECTION(WindowUsage, "WINDOWUSAGES", "WINDOWUSAGE", true);

class CWindowType : public OpeningTypeEntry<CWindowType, WindowType, IZelWindowType> {
 public:
  CWindowType() {
    glazingFraction_ = 0.9;  // a new window is mostly glass
    AddField("CATEGORIE", categorie_);
    AddField("DESCRIPTION", description_);
    KeepDefault();
    AddField("K_VALUE", kValue_);
    AddField("E_VALUE", eValue_);
    AddField("IMAGE", image_);
    AddField("EXPONENT", exponent_);
    AddField("GLAZINGTRANSLUCENCE", glazingTranslucence_);
    AddField("GLAZINGFRACTION", glazingFraction_);
    AddField("CONVECTIVEFRACTION", convectiveFraction_);
    AddField("INTERNALCONVECTIVESURFACECOEFFICIENT", internalConvective_);
    AddField("INTERNALTOTALSURFACECOEFFICIENT", internalTotal_);
    AddField("EXTERNALTOTALSURFACECOEFFICIENT", externalTotal_);
    AddField("INTERNALEMISSIVITY", internalEmissivity_);
    AddField("EXTERNALEMISSIVITY", externalEmissivity_);
    AddField("BEAMRADIATIONTRANSMITTANCED65", beamTransmittance_);
    AddField("REPORTTEXT", reportText_);
  }
};

class CWindowTypeCollection;
struct WindowTypeTraits {
  using Coclass = WindowTypeCollection;
  using Interface = IZelWindowTypeCollection;
  using Entry = CWindowType;
  using Usages = CWindowUsageCollection;
  static constexpr const char* kRootTag = "WINDOWTYPES";
  static constexpr const char* kItemTag = "WINDOWTYPE";
  static constexpr const char* kUsagesTag = "WINDOWUSAGES";
  static constexpr const char* kClassName = "CWindowTypeCollection";
};
class CWindowTypeCollection : public TypeCatalogue<CWindowTypeCollection, WindowTypeTraits> {
 public:
  HRESULT get_WindowUsages(IZelWindowUsageCollection** pVal) override { return HandOutUsages(pVal); }
};

class CWindowState : public CatalogueEntry<CWindowState, WindowState, IZelWindowState> {
 public:
  CWindowState() { AddField("GLASSES", glasses_); }
  PRESETTO_PROPERTY(Glasses, VARIANT, glasses_)

 private:
  zel::CXmlInteger glasses_{0};
};
PRESETTO_COLLECTION(WindowState, "WINDOWSTATES", "WINDOWSTATE", true);

}  // namespace presetto
