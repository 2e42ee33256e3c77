// The object map, part 4: the plant devices (DeviceKinds.def).
// See QuadrelObjectMap.h.
#include "QuadrelObjectMap.h"
#include "QuadrelObjects.h"

namespace quadrel {

std::span<const com::ObjectEntry> ObjectMapPart4() {
  static const com::ObjectEntry kObjects[] = {
#define QUADREL_DEVICE(Class, ...) MapEntry<Class>(),
#include "DeviceKinds.def"
#undef QUADREL_DEVICE
  };
  return kObjects;
}

}  // namespace quadrel

// The object templates of these classes, for every source of the model.
#define QUADREL_DEVICE(Class, ...) HM_COM_MAKE_OBJECT(quadrel::Class)
#include "DeviceKinds.def"
#undef QUADREL_DEVICE
