/*
 * Sorts elements by looking up their kind name in one fixed list, where -1 stands for null,
 * foreign or unnamed objects. That same lookup decides whether an element's COM reference may be
 * given back.
 */
#include "CBuildingElement.h"

#include <array>

#include "ModelClass.h"

namespace quadrel {

std::span<const char* const> ElementKinds() {
  static constexpr std::array<const char*, 12> kinds = {
      "Wall",          "Window",  "Door",         "Roof",       "SlabFloor", "Covering",
      "ThermalBridge", "ElectricalAppliance", "ElectricalFixture", "LightFixture", "Furniture", "Meter"};
  return kinds;
}

int ElementKindIndex(std::string_view name) {
  const auto kinds = ElementKinds();
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (name == kinds[i]) return static_cast<int>(i);
  return -1;
}

int ElementKindOf(CRootImpl* element) {
  auto* e = dynamic_cast<CElementImpl*>(element);
  const char* name = e ? e->elementKind() : nullptr;
  return name ? ElementKindIndex(name) : -1;
}

double StoredElementArea(CRootImpl* element) {
  auto* e = dynamic_cast<CBuildingElementImpl*>(element);
  return e ? e->value_AreaQuantity().get() : 0.0;
}

bool ReleaseElementOfKind(CRootImpl* element) {
  // The static_cast relies on the test before it: an index of 0 or more means the dynamic_cast in
  // ElementKindOf found a CElementImpl, so null or an unrelated object takes the nullptr branch.
  IUnknown* unknown = ElementKindOf(element) >= 0 ? static_cast<CElementImpl*>(element)->unknown() : nullptr;
  if (unknown == nullptr) {
    SendLog(kLevelWarning, FailureText("CSpatialElementElementRelationship", "~CSpatialElementElementRelationship",
                                       false, "unknown element type"));
    return false;
  }
  unknown->Release();
  return true;
}

}  // namespace quadrel
