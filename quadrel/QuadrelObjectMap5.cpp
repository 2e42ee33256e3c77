// The object map, part 5: fixtures, coverings, doors, systems, models, costs and simulation.
// See QuadrelObjectMap.h.
#include "QuadrelObjectMap.h"
#include "QuadrelObjects.h"

namespace quadrel {

std::span<const com::ObjectEntry> ObjectMapPart5() {
  static const com::ObjectEntry kObjects[] = {
#define QUADREL_OBJECT(Class) MapEntry<Class>(),
#include "QuadrelObjectMap5.def"
#undef QUADREL_OBJECT
  };
  return kObjects;
}

}  // namespace quadrel

// The object templates of these classes, for every source of the model.
#define QUADREL_OBJECT(Class) HM_COM_MAKE_OBJECT(quadrel::Class)
#include "QuadrelObjectMap5.def"
#undef QUADREL_OBJECT
