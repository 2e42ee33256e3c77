// The devices and the furniture a space holds: the electrical fixture, the
// electrical appliance, the light fixture, the meter and the piece of
// furniture (the classes live with their systems).
#pragma once

#include "CElectricalFixture.h"
