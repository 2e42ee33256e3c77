// The envelope catalogues (wall materials, wall structures and their
// layers, sublayers, parts, groups and usages, window and door types with
// their usages, window states, soil materials, sun protections) and the
// acoustic-properties record they embed.
//
// Declared here with what the catalogue root and the class objects need of
// them: their classes, tags, start switches, owned sub-collections and
// embedded records. Their own values and interface members are added
// family by family (see framework/Catalogue.h for how).
#pragma once

#include "framework/Catalogue.h"

namespace presetto {

// The acoustic-properties record: sound absorption per octave band and the
// weighted value; written with a NAME attribute only when it has a name.
class CAcousticProps : public CatalogueEntry<CAcousticProps, AcousticProps, IZelAcousticProps> {
 public:
  CAcousticProps() {
    AddField("A125HZ", a125_);
    AddField("A250HZ", a250_);
    AddField("A500HZ", a500_);
    AddField("A1000HZ", a1000_);
    AddField("A2000HZ", a2000_);
    AddField("A4000HZ", a4000_);
    AddField("AW", aw_);
  }

 private:
  zel::CXmlDouble a125_, a250_, a500_, a1000_, a2000_, a4000_, aw_;
};

// An entry that embeds an acoustic-properties record ("ACOUSTICPROPERTIES").
template <class Derived, class Coclass, class IEntry>
class AcousticEntry : public CatalogueEntry<Derived, Coclass, IEntry> {
 public:
  HRESULT FinalConstruct() {
    return OwnAll({acoustic_.Create()}, [&] { this->AddField("ACOUSTICPROPERTIES", *acoustic_); });
  }
  CAcousticProps* acousticProperties() const { return acoustic_.get(); }

 protected:
  Owned<CAcousticProps> acoustic_;
};

// ---- layers, sublayers and parts
class CWallLayer : public AcousticEntry<CWallLayer, WallLayer, IZelWallLayer> {};
PRESETTO_COLLECTION(WallLayer, "WALLLAYERS", "WALLLAYER", true);

// An entry that owns a wall-layer collection ("WALLLAYERS").
template <class Derived, class Coclass, class IEntry>
class LayeredEntry : public CatalogueEntry<Derived, Coclass, IEntry> {
 public:
  HRESULT FinalConstruct() {
    return OwnAll({layers_.Create()}, [&] { this->AddField("WALLLAYERS", *layers_); });
  }
  CWallLayerCollection* wallLayers() const { return layers_.get(); }

 protected:
  Owned<CWallLayerCollection> layers_;
};

class CWallSublayer : public LayeredEntry<CWallSublayer, WallSublayer, IZelWallSublayer> {};
PRESETTO_COLLECTION(WallSublayer, "WALLSUBLAYERS", "WALLSUBLAYER", true);
class CWallPart : public LayeredEntry<CWallPart, WallPart, IZelWallPart> {};
PRESETTO_COLLECTION(WallPart, "WALLPARTS", "WALLPART", false);

// ---- wall structures
PRESETTO_ENTRY(WallStructureGroup);
PRESETTO_COLLECTION(WallStructureGroup, "WALLSTRUCTUREGROUPS", "WALLSTRUCTUREGROUP", true);
PRESETTO_ENTRY(WallUsage);
PRESETTO_COLLECTION(WallUsage, "WALLUSAGES", "WALLUSAGE", true);

class CWallStructure : public CatalogueEntry<CWallStructure, WallStructure, IZelWallStructure> {
 public:
  HRESULT FinalConstruct() {
    return OwnAll({layers_.Create(), sublayers_.Create()}, [&] {
      AddField("WALLLAYERS", *layers_);
      AddField("WALLSUBLAYERS", *sublayers_);
    });
  }
  CWallLayerCollection* wallLayers() const { return layers_.get(); }
  CWallSublayerCollection* wallSublayers() const { return sublayers_.get(); }

 private:
  Owned<CWallLayerCollection> layers_;
  Owned<CWallSublayerCollection> sublayers_;
};

class CWallStructureCollection
    : public CatalogueCollection<CWallStructureCollection, WallStructureCollection,
                                 IZelWallStructureCollection, CWallStructure> {
 public:
  static constexpr CollectionTags kTags{"WALLSTRUCTURES", "WALLSTRUCTURE", false};
  HRESULT FinalConstruct() { return OwnAll({groups_.Create(), usages_.Create(), parts_.Create()}); }
  CWallStructureGroupCollection* groups() const { return groups_.get(); }
  CWallUsageCollection* usages() const { return usages_.get(); }
  CWallPartCollection* parts() const { return parts_.get(); }

 private:
  Owned<CWallStructureGroupCollection> groups_;
  Owned<CWallUsageCollection> usages_;
  Owned<CWallPartCollection> parts_;
};

// ---- wall materials
class CWallMaterial : public AcousticEntry<CWallMaterial, WallMaterial, IZelWallMaterial> {
 public:
  CWallMaterial() { KeepDefault(); }
};
class CWallMaterialCollection
    : public CatalogueCollection<CWallMaterialCollection, WallMaterialCollection,
                                 IZelWallMaterialCollection, CWallMaterial> {
 public:
  static constexpr CollectionTags kTags{"WALLMATERIALS", "WALLMATERIAL", false};
  // SaveWithDefault with an empty file name writes to the remembered file.
  static constexpr bool kFlushOnEmptyName = true;
};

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
