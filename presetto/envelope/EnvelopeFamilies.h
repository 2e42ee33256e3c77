// The envelope catalogues (wall materials, wall structures and their
// layers, sublayers, parts, groups and usages, window and door types with
// their usages, window states, soil materials, sun protections) and the
// acoustic-properties record they embed.
//
// The wall catalogues and the acoustic record have headers of their own;
// the window, door, soil and sun-protection families are declared here with
// what the catalogue root and the class objects need of them.
#pragma once

#include "envelope/AcousticProps.h"
#include "envelope/WallLayer.h"
#include "envelope/WallMaterial.h"
#include "envelope/WallPart.h"
#include "envelope/WallStructure.h"
#include "framework/Catalogue.h"

namespace presetto {

// ---- windows and doors
PRESETTO_ENTRY(WindowUsage);
PRESETTO_COLLECTION(WindowUsage, "WINDOWUSAGES", "WINDOWUSAGE", true);
class CWindowType : public AcousticEntry<CWindowType, WindowType, IZelWindowType> {};
class CWindowTypeCollection
    : public CatalogueCollection<CWindowTypeCollection, WindowTypeCollection,
                                 IZelWindowTypeCollection, CWindowType> {
 public:
  static constexpr CollectionTags kTags{"WINDOWTYPES", "WINDOWTYPE", false};
  HRESULT FinalConstruct() { return OwnAll({usages_.Create()}); }
  CWindowUsageCollection* usages() const { return usages_.get(); }

 private:
  Owned<CWindowUsageCollection> usages_;
};

PRESETTO_ENTRY(DoorUsage);
PRESETTO_COLLECTION(DoorUsage, "DOORUSAGES", "DOORUSAGE", true);
class CDoorType : public AcousticEntry<CDoorType, DoorType, IZelDoorType> {};
class CDoorTypeCollection
    : public CatalogueCollection<CDoorTypeCollection, DoorTypeCollection, IZelDoorTypeCollection,
                                 CDoorType> {
 public:
  static constexpr CollectionTags kTags{"DOORTYPES", "DOORTYPE", false};
  HRESULT FinalConstruct() { return OwnAll({usages_.Create()}); }
  CDoorUsageCollection* usages() const { return usages_.get(); }

 private:
  Owned<CDoorUsageCollection> usages_;
};

// ---- states and materials without values of their own yet
PRESETTO_ENTRY(WindowState);
PRESETTO_COLLECTION(WindowState, "WINDOWSTATES", "WINDOWSTATE", true);
PRESETTO_ENTRY(SoilMaterial);
PRESETTO_COLLECTION(SoilMaterial, "SOILMATERIALS", "SOILMATERIAL", true);
PRESETTO_ENTRY(Sunprotection);
PRESETTO_COLLECTION(Sunprotection, "SUNPROTECTIONS", "SUNPROTECTION", true);

}  // namespace presetto
