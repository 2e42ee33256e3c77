/*
 * Implements a region's COM calls, its copying and its XML reading and writing, plus the external
 * id lookup of the region list. Reading and writing split the work between the product parts, the
 * attribute list and the CRegionImpl base. The attribute list may be null, so each use here tests
 * it first.
 */
#include "CSpaceParts.h"

#include "CConfiguration.h"
#include "CSpace.h"
#include "com/Bstr.h"

namespace quadrel {

HRESULT CRegion::get_Building(IZelBuilding** pVal) { return HandOutBuilding(get_Owner(), pVal); }

HRESULT CRegion::get_Space(IZelSpace** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* space = dynamic_cast<CSpace*>(CRegionImpl::get_Space());
  return space ? HandOut(space, pVal) : S_OK;
}

void CRegion::fireValueEvent(int dispid) {
  IZelRegion* self = this;
  // The ids are the last column of QUADREL_REGION_ROOT and must stay in step with it: ExternalId
  // is 3 and Label 4, though Label is listed first there.
  switch (dispid) {
    case 1: Fire_OnNameChange(self); break;
    case 2: Fire_OnDescriptionChange(self); break;
    case 3: Fire_OnExternalIdChange(self); break;
    case 4: Fire_OnLabelChange(self); break;
    default: break;
  }
}

bool CRegion::deleteParameter(std::string_view globalId) {
  if (attributes() == nullptr || !attributes()->removeParameter(globalId, static_cast<IZelRegion*>(this))) {
    LogLine(kLevelError, "deleteParameter", "unknown id!");
    return false;
  }
  return true;
}

HRESULT CRegion::DeleteAllAdditionalAttribute(VARIANT vFlag, VARIANT* IsDeleted) {
  return Guard("DeleteAllAdditionalAttribute", [&]() -> HRESULT {
    LONG flag = 0;
    // The flag is converted before IsDeleted is touched, so a bad flag leaves the caller's variant
    // as it was.
    if (FAILED(ArgToI4(vFlag, flag))) {
      // The error information keeps the text's "!".
      LogLine(kLevelError, "DeleteAllAdditionalAttribute", "unknown flag type (expected I4) !");
      return ReportOnly("DeleteAllAdditionalAttribute", "unknown flag type (expected I4) !");
    }
    if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
    if (CParameterCollection* list = attributes()) {
      // Ids are gathered first because deleteParameter changes the list this loop walks.
      std::vector<std::string> gone;
      for (auto it = list->items().rbegin(); it != list->items().rend(); ++it) {
        auto* p = dynamic_cast<CParameter*>(*it);
        if (p == nullptr) continue;
        // Flag 0 takes every parameter; otherwise one shared bit is enough. With flag 6, a
        // parameter flagged 4 goes and one flagged 1 stays.
        if (flag == 0 || (p->value_Flag().get() & flag) != 0) gone.push_back(p->get_GlobalId().get());
      }
      for (const std::string& id : gone) deleteParameter(id);
    }
    // True even when nothing matched or there is no list.
    SetBool(IsDeleted, true);
    return S_OK;
  });
}

CRegion* CRegion::clone(CRootImpl* owner) {
  return NewHeldWith<CRegion>([&](CRegion& copy) {
    // copyFrom empties ExternalId, so the copy is not found under the source's external id.
    copy.copyFrom(*this);
    copy.set_Owner(owner);
    if (attributes() && copy.attributes())
      for (CParameterImpl* p : attributes()->items())
        if (CParameter* c = CParameter::clone(*p)) copy.attributes()->append(c);
    if (CPlacement* p = placement()) copy.setPlacement(CPlacement::clone(*p));
    CopyGeometricRepresentation(*this, copy);
    return true;
  });
}

zel::CXmlHandler* CRegion::startElement(const zel::StartElementEvent& event) {
  if (zel::CXmlHandler* h = readProductPart(event)) return h;
  // Without a list the element goes to gNullHandler and never reaches the base class.
  if (getString(event) == "ADDITIONALATTRIBUTE"sv)
    return attributes() ? attributes()->readAdditionalAttribute(event) : &zel::gNullHandler;
  return CRegionImpl::startElement(event);
}

bool CRegion::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteObjectElement(out, tag, depth, *this, [&] {
    // The && chain fixes the order of the output and stops at the first part that fails.
    return CRegionImpl::streamElement(out, tag, depth) &&
           (!attributes() || attributes()->streamAdditionalAttributes(out, depth + 1)) &&
           writeProductParts(out, depth + 1);
  });
}

HRESULT CRegionCollection::GetWithExternalId(BSTR GlobalId, IZelRegion** pVal) {
  return Guard("GetWithExternalId", [&] { return ItemWithExternalId(*this, GlobalId, pVal); });
}

}  // namespace quadrel
