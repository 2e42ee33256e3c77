// The object map, part 3: criteria, energy sources, weather, occupancy,
// spatial elements and spaces.
// See QuadrelObjectMap.h.
#include "QuadrelObjectMap.h"
#include "QuadrelObjects.h"

namespace quadrel {

std::span<const com::ObjectEntry> ObjectMapPart3() {
  static const com::ObjectEntry kObjects[] = {
#define QUADREL_OBJECT(Class) MapEntry<Class>(),
#include "QuadrelObjectMap3.def"
#undef QUADREL_OBJECT
  };
  return kObjects;
}

}  // namespace quadrel

// The object templates of these classes, for every source of the model.
#define QUADREL_OBJECT(Class) HM_COM_MAKE_OBJECT(quadrel::Class)
#include "QuadrelObjectMap3.def"
#undef QUADREL_OBJECT
