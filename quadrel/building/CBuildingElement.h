// The implementation base of every envelope element of a building
// (covering, door, wall, window, roof, slab floor, thermal bridge): its
// quantities, orientation, the two opening values, symbol type and
// direction, and the links to the (at most two) spaces it bounds and to
// the wall or roof it sits in.
//
// The values are written in table order before the element base's; the
// links are never written by the element (the spaces and the building
// restore them).
#pragma once

#include <span>
#include <string_view>

#include "CLink.h"
#include "CProductImpl.h"
#include "Record.h"

namespace quadrel {

#define QUADREL_BUILDING_ELEMENT_VALUES(QUADREL_PROPERTY)                 \
  QUADREL_PROPERTY(AreaQuantity, "AREAQUANTITY", R8, Plain, 0, 0)         \
  QUADREL_PROPERTY(LengthQuantity, "LENGTHQUANTITY", R8, Plain, 0, 0)     \
  QUADREL_PROPERTY(HeightQuantity, "HEIGHTQUANTITY", R8, Plain, 0, 0)     \
  QUADREL_PROPERTY(VolumeQuantity, "VOLUMEQUANTITY", R8, Plain, 0, 0)     \
  QUADREL_PROPERTY(WeightQuantity, "WEIGHTQUANTITY", R8, Plain, 0, 0)     \
  QUADREL_PROPERTY(Azimuth, "AZIMUTH", I4, Plain, 0, 0)                   \
  QUADREL_PROPERTY(Inclination, "INCLINATION", I4, Plain, 0, 0)           \
  QUADREL_PROPERTY(Bu, "BU", R8, Plain, 0, 0)                             \
  QUADREL_PROPERTY(Direction, "DIRECTION", I4, Plain, 0, 0)               \
  QUADREL_PROPERTY(SymbolType, "SYMBOLTYPE", Text, Plain, 0, 0)           \
  QUADREL_PROPERTY(Fx, "FX", R8, Plain, 0, 0)

class CBuildingElementImpl : public CRecordImpl<CBuildingElementImpl, CElementImpl> {
  QUADREL_VALUES(QUADREL_BUILDING_ELEMENT_VALUES)
 public:
  // Space is the element base's link; OtherSpace the neighbour across an
  // interior element; RelatedElement the wall or roof a door or window
  // sits in. None holds a reference; none marks anything.
  CRootImpl* get_OtherSpace() const { return otherSpace_.get(); }
  void set_OtherSpace(CRootImpl* space) { otherSpace_.set(space); }
  CRootImpl* get_RelatedElement() const { return relatedElement_.get(); }
  void set_RelatedElement(CRootImpl* element) { relatedElement_.set(element); }

  // The element base's values, then the eleven values, last the ExternalId;
  // the links are not copied.
  void copyFrom(const CBuildingElementImpl& other) {
    CElementImpl::copyFrom(other);
    copyValues(other);
    set_ExternalId(other.get_ExternalId().get());
  }
  // A space lets go of the element: Space when it is that space (by
  // GlobalId), else OtherSpace when it is.
  void removeReference(CRootImpl* object) override {
    if (object == nullptr) return;
    const std::string& id = object->get_GlobalId().get();
    if (CRootImpl* s = get_Space(); s != nullptr && s->get_GlobalId().get() == id) {
      set_Space(nullptr);
      return;
    }
    if (CRootImpl* s = get_OtherSpace(); s != nullptr && s->get_GlobalId().get() == id) set_OtherSpace(nullptr);
  }

 private:
  CLink<CRootImpl> otherSpace_;
  CLink<CRootImpl> relatedElement_;
};

// ------------------------------------------------------------ element kinds
// The twelve element kinds an element relationship tells apart, in the
// order every test of kinds takes them: Wall, Window, Door, Roof,
// SlabFloor, Covering, ThermalBridge, ElectricalAppliance,
// ElectricalFixture, LightFixture, Furniture, Meter. An element's kind is
// what its concrete class answers in elementKind(); a later kind is one
// more name here and that answer.
std::span<const char* const> ElementKinds();
// The index of the kind named exactly (case-sensitive) name, or -1.
int ElementKindIndex(std::string_view name);
// The kind of element (an element answering one of the twelve names), or -1.
int ElementKindOf(CRootImpl* element);
// The one release an element relationship gives its element: through the
// element's COM identity when it is of one of the kinds; otherwise the
// line "CSpatialElementElementRelationship::~CSpatialElementElementRelationship
// - unknown element type" (level 4) and nothing released. False when
// nothing was released.
bool ReleaseElementOfKind(CRootImpl* element);

// The record of one element held by a spatial element (a space; a wall or
// roof holding its openings): it takes the one reference the owner hands
// it with the element and gives it back once, through the element's kind,
// when the record ends.
class CElementRelationshipImpl : public CRootImpl {
 public:
  CElementRelationshipImpl() = default;
  CElementRelationshipImpl(const CElementRelationshipImpl&) = delete;
  ~CElementRelationshipImpl() override { release(); }

  CRootImpl* get_Element() const { return element_; }
  // Takes over one reference of element (the one held before is given back).
  void adoptElement(CRootImpl* element) {
    release();
    element_ = element;
  }
  CRootImpl* get_SpatialElement() const { return spatialElement_.get(); }
  void set_SpatialElement(CRootImpl* owner) { spatialElement_.set(owner); }

 private:
  void release() {
    CRootImpl* element = element_;
    element_ = nullptr;
    if (element != nullptr) ReleaseElementOfKind(element);
  }
  CRootImpl* element_ = nullptr;
  CLink<CRootImpl> spatialElement_;
};

}  // namespace quadrel
