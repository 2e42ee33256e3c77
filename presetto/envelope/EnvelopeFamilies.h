// The envelope catalogues (wall materials, wall structures and their
// layers, sublayers, parts, groups and usages, window and door types with
// their usages, window states, soil materials, sun protections) and the
// acoustic-properties record they embed.
//
// Each catalogue has a header of its own; this one brings them together for
// the catalogue root and the class objects.
#pragma once

#include "envelope/AcousticProps.h"
#include "envelope/DoorType.h"
#include "envelope/SoilAndSunprotection.h"
#include "envelope/WallLayer.h"
#include "envelope/WallMaterial.h"
#include "envelope/WallPart.h"
#include "envelope/WallStructure.h"
#include "envelope/WindowType.h"
#include "framework/Catalogue.h"
