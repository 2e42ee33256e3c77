// Electrical fixtures and conversion terms (parts "ElectricalFixtureConfigs",
// "ConversiontermConfigs"): plain families without DEFAULT (a DEFAULT
// element in a file is skipped and not written back). A conversion term is
// stored as text and never evaluated.
//
//   <ELECTRICALFIXTURECONFIG NAME="..."> RATEDPOWER SENSIBLELOADTORADIATIVE GROUP </...>
//   <CONVERSIONTERMCONFIG NAME="..."> DESCRIPTION BASEUNIT SOURCEUNIT TERM </...>
#pragma once

#include "catalogues/FamilyTable.h"

#define PRESETTO_ELECTRICALFIXTURECONFIG_FIELDS(X)                      \
  X("RATEDPOWER", Double, RatedPower, 2, 0.0)                           \
  X("SENSIBLELOADTORADIATIVE", Double, SensibleLoadToRadiative, 3, 0.0) \
  X("GROUP", String, Group, 4, "")

#define PRESETTO_CONVERSIONTERMCONFIG_FIELDS(X)        \
  X("DESCRIPTION", String, Description, 2, "")         \
  X("BASEUNIT", String, BaseUnit, 3, "")               \
  X("SOURCEUNIT", String, SourceUnit, 4, "")           \
  X("TERM", String, Term, 5, "")

namespace presetto {

class CElectricalFixtureConfig
    : public CatalogueEntry<CElectricalFixtureConfig, ElectricalFixtureConfig, IZelElectricalFixtureConfig> {
  PRESETTO_FIELDS(PRESETTO_ELECTRICALFIXTURECONFIG_FIELDS)
};
PRESETTO_COLLECTION(ElectricalFixtureConfig, "ELECTRICALFIXTURECONFIGS", "ELECTRICALFIXTURECONFIG", true);

class CConversiontermConfig
    : public CatalogueEntry<CConversiontermConfig, ConversiontermConfig, IZelConversiontermConfig> {
  PRESETTO_FIELDS(PRESETTO_CONVERSIONTERMCONFIG_FIELDS)
};
PRESETTO_COLLECTION(ConversiontermConfig, "CONVERSIONTERMCONFIGS", "CONVERSIONTERMCONFIG", true);

}  // namespace presetto
