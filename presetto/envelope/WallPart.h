// The classifying lists of the wall structure catalogue, read from and
// written to its part file:
// - structure groups (WALLSTRUCTUREGROUPS): each structure names its group;
//   the group gives it a default image and, by its TYPE ("roof",
//   "ceiling", anything else a wall), the kind of element for the U-value;
// - usages (WALLUSAGES): surface resistances, limit values and the stem of
//   the element codes per kind of use;
// - wall parts (WALLPARTS): named layer lists of a manufacturer.
// The part collection has no file of its own: its file operations are
// refused, and it knows the structure catalogue that owns it.
#pragma once

#include "envelope/WallLayer.h"

namespace presetto {

class CWallStructureGroup
    : public CatalogueEntry<CWallStructureGroup, WallStructureGroup, IZelWallStructureGroup> {
 public:
  CWallStructureGroup() {
    KeepDefault();
    AddField("DESCRIPTION", description_);
    AddField("IMAGE", image_);
    AddField("TYPE", type_);
  }
  PRESETTO_PROPERTY(Description, BSTR, description_)
  PRESETTO_PROPERTY(Image, BSTR, image_)
  PRESETTO_PROPERTY(Type, BSTR, type_)

  const std::string& type() const { return type_.get(); }
  const std::string& image() const { return image_.get(); }

 private:
  zel::CXmlString description_;
  zel::CXmlString image_;
  zel::CXmlString type_;
};

PRESETTO_COLLECTION(WallStructureGroup, "WALLSTRUCTUREGROUPS", "WALLSTRUCTUREGROUP", true);

class CWallUsage : public CatalogueEntry<CWallUsage, WallUsage, IZelWallUsage> {
 public:
  CWallUsage() {
    AddField("WALLSTRUCTUREGROUPTYPE", groupType_);
    AddField("TEXT", text_);
    AddField("RI", ri_);
    AddField("RA", ra_);
    AddField("PREFIX", prefix_);
    AddField("KMAX", kmax_);
    AddField("KMAXPLAN", kmaxPlan_);
  }
  PRESETTO_PROPERTY(WallStructureGroupType, BSTR, groupType_)
  PRESETTO_PROPERTY(Ri, VARIANT, ri_)
  PRESETTO_PROPERTY(Ra, VARIANT, ra_)
  PRESETTO_PROPERTY(Prefix, BSTR, prefix_)
  PRESETTO_PROPERTY(Text, BSTR, text_)
  PRESETTO_PROPERTY(Kmax, VARIANT, kmax_)
  PRESETTO_PROPERTY(KmaxPlan, VARIANT, kmaxPlan_)

 private:
  zel::CXmlString groupType_;
  zel::CXmlString text_;
  zel::CXmlDouble ri_;
  zel::CXmlDouble ra_;
  zel::CXmlString prefix_;
  zel::CXmlDouble kmax_;
  zel::CXmlDouble kmaxPlan_;
};

PRESETTO_COLLECTION(WallUsage, "WALLUSAGES", "WALLUSAGE", true);

class CWallPart : public CatalogueEntry<CWallPart, WallPart, IZelWallPart> {
 public:
  CWallPart() {
    KeepDefault();
    AddField("GROUP", group_);
    AddField("MANUFACTOR", manufactor_);
    AddField("REPORTTEXT", reportText_);
  }
  HRESULT FinalConstruct() {
    return OwnAll({layers_.Create()}, [&] { AddField("WALLLAYERS", *layers_); });
  }

  PRESETTO_PROPERTY(Group, BSTR, group_)
  HRESULT get_WallLayers(IZelWallLayerCollection** pVal) override { return layers_.HandOut(pVal); }
  PRESETTO_PROPERTY(Manufactor, BSTR, manufactor_)
  PRESETTO_PROPERTY(ReportText, BSTR, reportText_)
  // A copy in the same collection, named vName or the part's own name,
  // made unique with " (1)", " (2)", ...; Default FALSE. A copy that
  // cannot be completed is removed again: E_FAIL and a log line.
  HRESULT Copy(VARIANT vName, IZelWallPart** pVal) override;

  CWallLayerCollection* wallLayers() const { return layers_.get(); }

 private:
  zel::CXmlString group_;
  zel::CXmlString manufactor_;
  zel::CXmlString reportText_;
  Owned<CWallLayerCollection> layers_;
};

class CWallPartCollection
    : public CatalogueCollection<CWallPartCollection, WallPartCollection, IZelWallPartCollection,
                                 CWallPart> {
 public:
  static constexpr CollectionTags kTags{"WALLPARTS", "WALLPART", false};

  // The structure catalogue that owns this collection (its controlling
  // unknown, not counted); null until set. The owner clears it when it ends.
  void SetOwner(IUnknown* owner) { owner_ = owner; }
  IUnknown* owner() const { return owner_; }

  // The owning structure catalogue (a new reference); null with a log line
  // and S_OK when there is none.
  HRESULT get_WallStructures(IZelWallStructureCollection** pVal) override;

  // The parts live in the structure catalogue's file; the collection has no
  // file of its own, and every file operation is refused (E_FAIL, logged,
  // the out flag untouched).
  HRESULT Open(BSTR FileName, VARIANT vReset, VARIANT* IsOpened);
  HRESULT OpenEx(BSTR FileName, VARIANT vReset, VARIANT vDefault, VARIANT* IsOpened);
  HRESULT Save(BSTR FileName, VARIANT* IsSaved);
  HRESULT SaveEx(BSTR FileName, VARIANT vDefault, VARIANT* IsSaved);
  HRESULT Restore(VARIANT* IsRestored);
  HRESULT Flush(VARIANT* IsFlushed);
  HRESULT Import(BSTR FileName, VARIANT* IsImported);

  HRESULT OpenPart(const std::string&, const VARIANT&, VARIANT*) override;
  HRESULT OpenPartEx(const std::string&, const VARIANT&, const VARIANT&, VARIANT*) override;
  HRESULT SavePart(const std::string&, VARIANT*) override;
  HRESULT SavePartEx(const std::string&, const VARIANT&, VARIANT*) override;

 private:
  IUnknown* owner_ = nullptr;
};

}  // namespace presetto
