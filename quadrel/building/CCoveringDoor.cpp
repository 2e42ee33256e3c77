/*
 * Holds the constant error texts for properties that coverings and doors read through their
 * configuration. Each row gives a getter's name, the text for a configuration that is not found
 * and the text for one of the wrong type. The array sizes are repeated in the class declarations,
 * so a new row means changing both places.
 */
#include "CCoveringDoor.h"

namespace quadrel {

// The read-through texts, as the two kinds word them.
const ReadThroughText CCovering::kTexts[3] = {
    {"get_ThermalRating", "The covering configuration can't be found!", "The covering has a wrong configuration type!"},
    {"get_MaterialLayerSet", "The covering configuration can't be found!",
     "The covering has a wrong configuration type!"},
    {"get_Configuration", "The configuration can't be found!", "The configuration has a wrong configuration type!"},
};

// The wording differs by row, "The door" in some and "The Door" in others, so a search for a
// message must ignore case.
const ReadThroughText CDoor::kTexts[8] = {
    {"get_IsPreFacade", "The configuration can't be found!", "The element has a wrong configuration type!"},
    {"get_ThermalTransmittanceCoefficient", "The door configuration can't be found!",
     "The door has a wrong configuration type!"},
    {"get_Infiltration", "The door configuration can't be found!", "The door has a wrong configuration type!"},
    {"get_InfiltrationFlow", "The door configuration can't be found!", "The door has a wrong configuration type!"},
    {"get_ShadingProperties", "The Door configuration can't be found!", "The Door has a wrong configuration type!"},
    {"get_GlazingProperties", "The Door configuration can't be found!", "The Door has a wrong configuration type!"},
    {"get_AcousticProperties", "The Door configuration can't be found!", "The Door has a wrong configuration type!"},
    {"get_Configuration", "The configuration can't be found!", "The configuration has a wrong configuration type!"},
};

}  // namespace quadrel
