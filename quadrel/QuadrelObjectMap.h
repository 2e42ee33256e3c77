// The object map of the server: the classes it builds, each with its
// creator and the row of the registration table with its class id, so that
// DllRegisterServer writes exactly the classes the server can create.
//
// The map is made in parts, each its own source with its rows in a table
// (QuadrelObjectMap<N>.def; part 4 is DeviceKinds.def): an entry
// instantiates the whole object template of its class, and the two hundred
// classes in one source kept the compiler busy for minutes after the rest
// of the build was done. Each part also makes its classes' object
// templates for the whole model (QuadrelObjects.h). QuadrelModule.cpp joins
// the parts in their order.
#pragma once

#include <span>

#include "QuadrelClasses.h"
#include "com/module.h"

namespace quadrel {

// The map's entry of a class.
template <class T>
com::ObjectEntry MapEntry() {
  return com::ObjectEntryOf<T>(RegistrationOf(T::GetObjectCLSID()));
}

std::span<const com::ObjectEntry> ObjectMapPart1();
std::span<const com::ObjectEntry> ObjectMapPart2();
std::span<const com::ObjectEntry> ObjectMapPart3();
std::span<const com::ObjectEntry> ObjectMapPart4();
std::span<const com::ObjectEntry> ObjectMapPart5();

}  // namespace quadrel
