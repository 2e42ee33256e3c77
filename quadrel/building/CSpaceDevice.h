// The devices and the furniture a space holds, in their first form: the
// electrical fixture, the electrical appliance, the light fixture and the
// piece of furniture. Each is an element of its kind (a space's relationship
// list tells them apart by it and releases them through it) with its texts,
// the space it stands in (the element's Space link) and a placement. The
// service systems that make, move, read and write them complete the classes.
//
// All puts store without comparison and mark nothing.
#pragma once

#include <string_view>

#include "CModelObject.h"
#include "CProduct.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

// The space as IZelSpace (null with S_OK when none or not a space).
HRESULT HandOutSpaceOf(CRootImpl* space, IZelSpace** pVal);

// The text members override only where the kind's interface has them
// (furniture has no ConfigType), so clang's consistency check does not
// apply here.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
template <class Derived, class Coclass, class Itf>
class CSpaceDevice : public CBareProduct<Derived, CElementImpl, Coclass, Itf> {
 public:
  const char* elementKind() const override { return Derived::kElementKind; }

  // (The furniture's interface has no ConfigType.)
#define QUADREL_DEVICE_TEXT(Member, Field)                                                \
  HRESULT get_##Member(BSTR* pVal) { return values::GetText(this->Field(), pVal); }       \
  HRESULT put_##Member(BSTR newVal) {                                                    \
    return values::PutText(this, this->Field(), newVal, Setter::Plain, 0, 0);             \
  }
  QUADREL_DEVICE_TEXT(Name, value_Name)
  QUADREL_DEVICE_TEXT(Description, value_Description)
  QUADREL_DEVICE_TEXT(ExternalId, value_ExternalId)
  QUADREL_DEVICE_TEXT(ConfigType, value_ConfigType)
#undef QUADREL_DEVICE_TEXT
  HRESULT get_Space(IZelSpace** pVal) override { return HandOutSpaceOf(CElementImpl::get_Space(), pVal); }
  HRESULT get_Placement(IZelPlacement** pVal) override { return CProductParts<Derived>::get_Placement(pVal); }
  HRESULT NewPlacement(IZelPlacement** pVal) override { return CProductParts<Derived>::NewPlacement(pVal); }
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// One row per kind: the class, its coclass and interface, its kind name.
#define QUADREL_SPACE_DEVICES(QUADREL_SPACE_DEVICE)                                            \
  QUADREL_SPACE_DEVICE(CElectricalAppliance, ZelElectricalAppliance, IZelElectricalAppliance, \
                       "ElectricalAppliance")                                                  \
  QUADREL_SPACE_DEVICE(CElectricalFixture, ZelElectricalFixture, IZelElectricalFixture, "ElectricalFixture") \
  QUADREL_SPACE_DEVICE(CLightFixture, ZelLightFixture, IZelLightFixture, "LightFixture")      \
  QUADREL_SPACE_DEVICE(CFurniture, ZelFurniture, IZelFurniture, "Furniture")

#define QUADREL_SPACE_DEVICE(Class, Coclass, Itf, Kind)                  \
  class Class : public CSpaceDevice<Class, Coclass, Itf> {               \
   public:                                                               \
    static constexpr const char* kClassName = #Class;                    \
    static constexpr const char* kElementKind = Kind;                    \
  };
QUADREL_SPACE_DEVICES(QUADREL_SPACE_DEVICE)
#undef QUADREL_SPACE_DEVICE

}  // namespace quadrel
