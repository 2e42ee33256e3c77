// The object map, part 1: the root, the project and its team, buildings,
// documents, data sources, administration, metering and the site.
// See QuadrelObjectMap.h.
#include "QuadrelObjectMap.h"
#include "QuadrelObjects.h"

namespace quadrel {

std::span<const com::ObjectEntry> ObjectMapPart1() {
  static const com::ObjectEntry kObjects[] = {
#define QUADREL_OBJECT(Class) MapEntry<Class>(),
#include "QuadrelObjectMap1.def"
#undef QUADREL_OBJECT
  };
  return kObjects;
}

}  // namespace quadrel

// The object templates of these classes, for every source of the model.
#define QUADREL_OBJECT(Class) HM_COM_MAKE_OBJECT(quadrel::Class)
#include "QuadrelObjectMap1.def"
#undef QUADREL_OBJECT
