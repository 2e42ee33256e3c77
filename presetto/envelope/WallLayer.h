// Wall layers and sublayers: the build-up of a wall structure or wall part
// as an ordered list of layers (position order = order in the build-up),
// and sublayers, further layer lists that each cover a share of the
// structure's area (the inhomogeneous sections of EN ISO 6946).
//
//   <WALLLAYERS>
//     <WALLLAYER NAME="..."> MATERIAL TYPE TEXTURE THICKNESS LAMBDA MUE MUE2
//       DISPLAYTYPE RO SPECIFICHEATCAPACITY SD ACOUSTICPROPERTIES </WALLLAYER>
//   </WALLLAYERS>
//   <WALLSUBLAYERS>
//     <WALLSUBLAYER NAME="..."> SUBLAYERPART <WALLLAYERS>...</WALLLAYERS> </WALLSUBLAYER>
//   </WALLSUBLAYERS>
//
// A layer keeps its own copy of the material values (MATERIAL is the name
// it was taken from, not a link); THICKNESS is in centimetres. Layers have
// no Default flag in their file; both collections write every entry.
#pragma once

#include "envelope/AcousticProps.h"

namespace presetto {

class CWallLayer : public MaterialValuesEntry<CWallLayer, WallLayer, IZelWallLayer> {
 public:
  CWallLayer();

  PRESETTO_PROPERTY(Material, BSTR, material_)
  PRESETTO_PROPERTY(Thickness, VARIANT, thickness_)
  PRESETTO_PROPERTY(Texture, BSTR, texture_)

  // Copies every value (also the acoustic record and the texture) into
  // target; not the name and not the Default flag.
  void CopyValues(CWallLayer& target) const;

  // For the U-value: thickness in centimetres, λ, display type.
  double thickness() const { return thickness_.get(); }
  double lambda() const { return lambda_.get(); }
  int displayType() const { return displayType_.get(); }

 private:
  zel::CXmlString material_;
  zel::CXmlDouble thickness_;
  zel::CXmlString texture_;
};

PRESETTO_COLLECTION(WallLayer, "WALLLAYERS", "WALLLAYER", true);

// Copies each layer of source, in position order, into target as a new
// layer of the same name. False when a layer cannot be made (its name is
// taken in target, or its creation fails); the layers made before stay.
bool CopyLayers(const CWallLayerCollection& source, CWallLayerCollection& target);

class CWallSublayer : public CatalogueEntry<CWallSublayer, WallSublayer, IZelWallSublayer> {
 public:
  CWallSublayer() { AddField("SUBLAYERPART", part_); }
  HRESULT FinalConstruct() {
    return OwnAll({layers_.Create()}, [&] { AddField("WALLLAYERS", *layers_); });
  }

  HRESULT get_WallLayers(IZelWallLayerCollection** pVal) override { return layers_.HandOut(pVal); }
  PRESETTO_PROPERTY(SublayerPart, VARIANT, part_)

  // Copies the area fraction and, by name, every layer into target; false
  // when a layer cannot be made there (a name target already holds is
  // refused).
  bool CopyValues(CWallSublayer& target) const;

  double sublayerPart() const { return part_.get(); }
  CWallLayerCollection* wallLayers() const { return layers_.get(); }

 private:
  zel::CXmlDouble part_;
  Owned<CWallLayerCollection> layers_;
};

class CWallSublayerCollection
    : public CatalogueCollection<CWallSublayerCollection, WallSublayerCollection,
                                 IZelWallSublayerCollection, CWallSublayer> {
 public:
  static constexpr CollectionTags kTags{"WALLSUBLAYERS", "WALLSUBLAYER", true};

  // The sum of the area fractions of every sublayer (0 for none).
  double GetSublayerPartSum() const;
};

}  // namespace presetto
