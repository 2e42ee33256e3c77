// The wall structure catalogue (part "WallStructures"): the standard
// build-ups of walls, roofs and ceilings. Each structure has a main layer
// list, optional sublayers (sections covering a share of the area), the
// name of its group and the values shown with it. The catalogue also owns
// the structure groups, the usages and the wall parts (see WallPart.h).
//
//   <WALLSTRUCTURES>
//     <WALLSTRUCTUREGROUPS> ... </WALLSTRUCTUREGROUPS>
//     <WALLUSAGES> ... </WALLUSAGES>          only in files written with
//                                             the with-default flag set
//     <WALLPARTS> ... </WALLPARTS>
//     <WALLSTRUCTURE NAME="..."> WALLSTRUCTUREGROUP DEFAULT IMAGE LAYERNAME
//       LAYERPART REPORTTEXT UVALUE ISINSIDEFLAT FIRERESISTANCECLASS
//       SOUNDREDUCTIONINDEX INTERNALCONVECTIVESURFACECOEFFICIENT
//       INTERNALTOTALSURFACECOEFFICIENT EXTERNALTOTALSURFACECOEFFICIENT
//       INTERNALEMISSIVITY EXTERNALEMISSIVITY ABSORPTIONCOEFFICIENT
//       WALLLAYERS WALLSUBLAYERS </WALLSTRUCTURE>
//   </WALLSTRUCTURES>
//
// Emptying or re-reading the structures leaves groups, usages and parts
// alone; each of those keeps the first definition of a name.
#pragma once

#include "envelope/WallLayer.h"
#include "envelope/WallPart.h"

namespace presetto {

class CWallStructureCollection;

class CWallStructure : public CatalogueEntry<CWallStructure, WallStructure, IZelWallStructure> {
 public:
  CWallStructure();
  HRESULT FinalConstruct() {
    return OwnAll({layers_.Create(), sublayers_.Create()}, [&] {
      AddField("WALLLAYERS", *layers_);
      AddField("WALLSUBLAYERS", *sublayers_);
    });
  }

  HRESULT get_WallStructureGroup(IZelWallStructureGroup** pVal) override;
  HRESULT put_WallStructureGroup(IZelWallStructureGroup* newVal) override;
  HRESULT get_WallLayers(IZelWallLayerCollection** pVal) override { return layers_.HandOut(pVal); }
  HRESULT get_Image(BSTR* pVal) override;
  HRESULT put_Image(BSTR newVal) override { return PutValue(image_, newVal); }
  HRESULT get_WallSublayers(IZelWallSublayerCollection** pVal) override {
    return sublayers_.HandOut(pVal);
  }
  HRESULT get_LayerPart(VARIANT* pVal) override { return GetValue(layerPart_, pVal); }
  // Not in the interface: the area fraction of the main layer list.
  HRESULT put_LayerPart(VARIANT newVal) { return PutValue(layerPart_, newVal); }
  PRESETTO_PROPERTY(LayerName, BSTR, layerName_)
  PRESETTO_PROPERTY(ReportText, BSTR, reportText_)
  // The stored U-value, or when it is 0 the one calculated by EN ISO 6946
  // from the layers (always VT_R8 and S_OK; 0 when it cannot be had).
  HRESULT get_UValue(VARIANT* pVal) override;
  HRESULT put_UValue(VARIANT newVal) override { return PutValue(uValue_, newVal); }
  HRESULT Copy(VARIANT vName, IZelWallStructure** pVal) override;
  PRESETTO_PROPERTY(IsInsideFlat, VARIANT, insideFlat_)
  PRESETTO_PROPERTY(FireResistanceClass, BSTR, fireResistance_)
  PRESETTO_PROPERTY(SoundReductionIndex, VARIANT, soundReduction_)
  PRESETTO_PROPERTY(InternalConvectiveSurfaceCoefficient, VARIANT, internalConvective_)
  PRESETTO_PROPERTY(InternalTotalSurfaceCoefficient, VARIANT, internalTotal_)
  PRESETTO_PROPERTY(ExternalTotalSurfaceCoefficient, VARIANT, externalTotal_)
  PRESETTO_PROPERTY(InternalEmissivity, VARIANT, internalEmissivity_)
  PRESETTO_PROPERTY(ExternalEmissivity, VARIANT, externalEmissivity_)
  PRESETTO_PROPERTY(AbsorptionCoefficient, VARIANT, absorption_)

  const std::string& groupName() const { return group_.get(); }
  CWallLayerCollection* wallLayers() const { return layers_.get(); }
  CWallSublayerCollection* wallSublayers() const { return sublayers_.get(); }

 private:
  // The group of the stored name in the owning catalogue, or null.
  CWallStructureGroup* FindGroup() const;
  CWallStructureCollection* owner() const;
  double CalculateUValue() const;

  zel::CXmlString group_;
  zel::CXmlString image_;
  zel::CXmlDouble layerPart_;
  zel::CXmlString layerName_;
  zel::CXmlString reportText_;
  zel::CXmlDouble uValue_;
  zel::CXmlBool insideFlat_;
  zel::CXmlString fireResistance_;
  zel::CXmlDouble soundReduction_;
  zel::CXmlDouble internalConvective_;
  zel::CXmlDouble internalTotal_;
  zel::CXmlDouble externalTotal_;
  zel::CXmlDouble internalEmissivity_;
  zel::CXmlDouble externalEmissivity_;
  zel::CXmlDouble absorption_;
  Owned<CWallLayerCollection> layers_;
  Owned<CWallSublayerCollection> sublayers_;
};

class CWallStructureCollection
    : public CatalogueCollection<CWallStructureCollection, WallStructureCollection,
                                 IZelWallStructureCollection, CWallStructure> {
 public:
  static constexpr CollectionTags kTags{"WALLSTRUCTURES", "WALLSTRUCTURE", false};
  // SaveWithDefault with an empty file name writes to the remembered file.
  static constexpr bool kFlushOnEmptyName = true;
  static constexpr const char* kLogClass = "CWallStructureCollection";

  HRESULT FinalConstruct();
  void FinalRelease();

  HRESULT get_WallStructureGroups(IZelWallStructureGroupCollection** pVal) override {
    return groups_.HandOut(pVal);
  }
  HRESULT get_WallUsages(IZelWallUsageCollection** pVal) override { return usages_.HandOut(pVal); }
  HRESULT get_WallParts(IZelWallPartCollection** pVal) override { return parts_.HandOut(pVal); }
  // The number of structures whose group name equals GroupName exactly.
  HRESULT CountForGroup(BSTR GroupName, VARIANT* pVal) override;


  CWallStructureGroupCollection* groups() const { return groups_.get(); }
  CWallUsageCollection* usages() const { return usages_.get(); }
  CWallPartCollection* parts() const { return parts_.get(); }

 protected:
  zel::CXmlHandler* startOtherElement(const zel::StartElementEvent& event) override;
  // Before the structures: groups, usages (with the with-default flag
  // only) and parts. Any part that cannot be written fails the write, so
  // that a save never replaces the file with a part of the catalogue.
  bool streamBeforeEntries(std::ostream& out, int depth) override;

 private:
  Owned<CWallStructureGroupCollection> groups_;
  Owned<CWallUsageCollection> usages_;
  Owned<CWallPartCollection> parts_;
};

}  // namespace presetto
