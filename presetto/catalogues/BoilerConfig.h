// The boiler catalogues (parts "BoilerConfigs" and "WWBoilerConfigs", one
// class, the same file layout) with the burner list that travels in their
// file:
//
//   <BOILERCONFIGS>
//     <BURNERCONFIGS> <BURNERCONFIG NAME="..."> TEXT ENERGYSOURCE </...> </BURNERCONFIGS>
//     <BOILERCONFIG NAME="..."> TEXT TYPE ENERGYSOURCE </BOILERCONFIG>
//   </BOILERCONFIGS>
//
// The burner block is written first and always, with every burner.
// Reading feeds every BURNERCONFIGS element, wherever it stands and however
// often, into the one burner list (the first definition of a name wins).
// Emptying the boilers (Open with reset, Restore, RemoveAll) leaves the
// burners and their edits alone. The burner list is one object for the
// collection's life and has file operations of its own.
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_BOILERCONFIG_FIELDS(X)                \
  X("TEXT", String, Text, 2, "")                       \
  X("TYPE", String, Type, 4, "")                       \
  X("ENERGYSOURCE", String, Energysource, 3, "")

#define PRESETTO_BURNERCONFIG_FIELDS(X)                \
  X("TEXT", String, Text, 2, "")                       \
  X("ENERGYSOURCE", String, Energysource, 3, "")

namespace presetto {

class CBurnerConfig : public CatalogueEntry<CBurnerConfig, BurnerConfig, IZelBurnerConfig> {
  PRESETTO_FIELDS(PRESETTO_BURNERCONFIG_FIELDS)
};
PRESETTO_COLLECTION(BurnerConfig, "BURNERCONFIGS", "BURNERCONFIG", true);

class CBoilerConfig : public CatalogueEntry<CBoilerConfig, BoilerConfig, IZelBoilerConfig> {
  PRESETTO_FIELDS(PRESETTO_BOILERCONFIG_FIELDS)
};

// Writes every entry on a plain Save, also after a SaveEx (no boiler is
// ever shipped-marked).
class CBoilerConfigCollection
    : public CatalogueCollection<CBoilerConfigCollection, BoilerConfigCollection,
                                 IZelBoilerConfigCollection, CBoilerConfig> {
 public:
  static constexpr CollectionTags kTags{"BOILERCONFIGS", "BOILERCONFIG", true, true};
  static constexpr const char* kLogClass = "CBoilerConfigCollection";
  HRESULT FinalConstruct() { return OwnAll({burners_.Create()}); }
  CBurnerConfigCollection* burners() const { return burners_.get(); }

  HRESULT get_BurnerConfigs(IZelBurnerConfigCollection** pVal) override { return burners_.HandOut(pVal); }

 protected:
  zel::CXmlHandler* startOtherElement(const zel::StartElementEvent& event) override {
    if (getString(event) == "BURNERCONFIGS") return burners_.get();
    return zel::gSwallowTagSet;
  }
  bool streamBeforeEntries(std::ostream& out, int depth) override {
    return burners_->streamElement(out, "BURNERCONFIGS", depth);
  }

 private:
  Owned<CBurnerConfigCollection> burners_;
};

}  // namespace presetto
