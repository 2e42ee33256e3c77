// The covering and the door: two more rows of the envelope template. A
// covering keeps only the building element's values and always lies
// between two spaces; a door adds IsExterior (written first) and sits in a
// wall or roof. Both read their build-up through their configuration
// (CCoveringCfg, CDoorCfg exactly).
#pragma once

#include "CEnvelopeElement.h"

namespace quadrel {

// The covering has no values of its own.
class CCoveringImpl : public CEnvelopeImpl<CCoveringImpl> {
 public:
  zel::CXmlHandler* readValue(const std::string&) { return nullptr; }
  bool streamValues(std::ostream&, int) { return true; }
  template <class Other>
  void copyValues(const Other&) {}
};

class CCovering
    : public CEnvelopeElement<CCovering, CCoveringImpl, ZelCovering, IZelCovering, CCoveringCfg, IZelCoveringCfg> {
 public:
  static constexpr const char* kClassName = "CCovering";
  static constexpr const char* kElementKind = "Covering";
  static constexpr bool kGroundRule = false, kConfigTypeEvent = true, kGeometry = true, kHoldsOpenings = false;
  static const ReadThroughText kTexts[3];
  static std::string typeAttribute(const CCoveringImpl&) { return {}; }
  static int copyReferences(const CCoveringImpl&) { return 2; }

  QUADREL_PRODUCT_MEMBERS(CCovering)
};

class CDoor : public CEnvelopeElement<CDoor, CDoorImpl, ZelDoor, IZelDoor, CDoorCfg, IZelDoorCfg> {
 public:
  static constexpr const char* kClassName = "CDoor";
  static constexpr const char* kElementKind = "Door";
  static constexpr bool kGroundRule = false, kConfigTypeEvent = true, kGeometry = true, kHoldsOpenings = false;
  static const ReadThroughText kTexts[8];
  static std::string typeAttribute(const CDoorImpl& d) { return d.m_IsExterior.get() ? "EXTERNAL" : "INTERNAL"; }
  static int copyReferences(const CDoorImpl& d) { return d.m_IsExterior.get() ? 1 : 2; }

  QUADREL_PRODUCT_MEMBERS(CDoor)
  QUADREL_PROPERTIES(QUADREL_OPENING_VALUES)
  HRESULT IsRelated(VARIANT* pVal) override { return IsRelatedOf(*this, pVal); }
  HRESULT get_RelatedElement(IUnknown** pVal) override { return RelatedElementOf(*this, pVal); }
};

}  // namespace quadrel
