/*
 * Supplies the parts of the envelope elements that need no template: the failure texts of their
 * read-through getters and a few conversion and relation helpers. A getter in CEnvelopeElement
 * passes its own name to readThrough, which finds the row by that string before it looks for a
 * configuration. The number helpers sit between VARIANT values and plain C++ numbers, for the
 * truncating puts and for a space's questions about thickness and length. The relation helpers
 * read the link that addElement sets on an opening, and CWindow forwards to them.
 */
#include "CEnvelopeElement.h"

#include <cmath>
#include <limits>

namespace quadrel {

// The read-through texts of each kind, as the kinds word them.
const ReadThroughText CWall::kTexts[7] = {
    {"get_IsPreFacade", "The element configuration can't be found!", "The element has a wrong configuration type!"},
    {"get_ThermalRating", "The wall configuration can't be found!", "The wall has a wrong configuration type!"},
    {"get_ThermalRatingFacade", "The wall configuration can't be found!", "The wall has a wrong configuration type!"},
    {"get_AbsorptionCoefficient", "The wall configuration can't be found!",
     "The wall has a wrong configuration type!"},
    {"get_Thickness", "The wall configuration can't be found!", "The wall has a wrong configuration type!"},
    {"get_MaterialLayerSet", "The wall configuration can't be found!", "The wall has a wrong configuration type!"},
    {"get_Configuration", "The configuration can't be found!", "The configuration has a wrong configuration type!"},
};

// Rows are matched by the member string, so their order is free but the spelling must equal "get_"
// plus the member name. The roof has no get_IsPreFacade row, so that template getter ends in
// E_UNEXPECTED here.
const ReadThroughText CRoof::kTexts[6] = {
    {"get_ThermalRating", "The roof configuration can't be found!", "The roof has a wrong configuration type!"},
    {"get_ThermalRatingFacade", "The roof configuration can't be found!", "The roof has a wrong configuration type!"},
    {"get_AbsorptionCoefficient", "The roof configuration can't be found!",
     "The roof has a wrong configuration type!"},
    {"get_Thickness", "The roof configuration can't be found!", "The roof has a wrong configuration type!"},
    {"get_MaterialLayerSet", "The roof configuration can't be found!", "The roof has a wrong configuration type!"},
    {"get_Configuration", "The configuration can't be found!", "The configuration has a wrong configuration type!"},
};

const ReadThroughText CSlabFloor::kTexts[6] = {
    {"get_ThermalRating", "The slab floor configuration can't be found!",
     "The slab floor has a wrong configuration type!"},
    {"get_ThermalRatingFacade", "The slab floor configuration can't be found!",
     "The slab floor has a wrong configuration type!"},
    {"get_AbsorptionCoefficient", "The slab floor configuration can't be found!",
     "The slab floor has a wrong configuration type!"},
    {"get_Thickness", "The slab floor configuration can't be found!", "The slab floor has a wrong configuration type!"},
    {"get_MaterialLayerSet", "The slab floor configuration can't be found!",
     "The slab floor has a wrong configuration type!"},
    {"get_Configuration", "The configuration can't be found!", "The configuration has a wrong configuration type!"},
};

// With no get_Thickness row, the getter fails for a window and thickness() answers false.
const ReadThroughText CWindow::kTexts[8] = {
    {"get_IsPreFacade", "The element configuration can't be found!", "The element has a wrong configuration type!"},
    {"get_ThermalTransmittanceCoefficient", "The window configuration can't be found!",
     "The window has a wrong configuration type!"},
    {"get_Infiltration", "The window configuration can't be found!", "The window has a wrong configuration type!"},
    {"get_InfiltrationFlow", "The window configuration can't be found!", "The window has a wrong configuration type!"},
    {"get_ShadingProperties", "The Window configuration can't be found!",
     "The window has a wrong configuration type!"},
    {"get_GlazingProperties", "The window configuration can't be found!",
     "The window has a wrong configuration type!"},
    {"get_AcousticProperties", "The configuration can't be found!",
     "The configuration has a wrong configuration type!"},
    {"get_Configuration", "The configuration can't be found!", "The configuration has a wrong configuration type!"},
};

const ReadThroughText CThermalBridge::kTexts[2] = {
    {"get_LossCoefficient", "The configuration can't be found!", "The element has a wrong configuration type!"},
    {"get_Configuration", "The configuration can't be found!", "The configuration has a wrong configuration type!"},
};

// Goes through VT_R8 because a direct change to VT_I4 would round: 2.7 gives 2 and -2.7 gives -2
// here. On failure out is left as it was.
HRESULT TruncatedInteger(const VARIANT& v, int& out) {
  VARIANT converted;
  VariantInit(&converted);
  if (HRESULT h = VariantChangeType(&converted, &v, 0, VT_R8); FAILED(h)) return h;
  const double t = std::trunc(converted.dblVal);
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  // Testing after truncation lets 2147483647.9 pass as 2147483647, and the cast below is then
  // always in range.
  if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max())) return DISP_E_OVERFLOW;
  out = static_cast<int>(t);
  return S_OK;
}

bool ReadDouble(HRESULT h, VARIANT& v, double& out) {
  VARIANT converted;
  VariantInit(&converted);
  // A failed h skips the conversion. The converted copy holds a plain double, so only v needs
  // clearing.
  const bool ok = SUCCEEDED(h) && SUCCEEDED(VariantChangeType(&converted, &v, 0, VT_R8));
  if (ok) out = converted.dblVal;
  // Runs on failure as well, so the caller never has to clear v.
  VariantClear(&v);
  return ok;
}

HRESULT IsRelatedOf(const CBuildingElementImpl& opening, VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  // Looks only at whether a link is set; the kind of the linked element is checked in
  // RelatedElementOf.
  SetBool(pVal, opening.get_RelatedElement() != nullptr);
  return S_OK;
}

HRESULT RelatedElementOf(const CBuildingElementImpl& opening, IUnknown** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  CRootImpl* related = opening.get_RelatedElement();
  const int kind = ElementKindOf(related);
  // This test also justifies the static_cast below: only a wall or roof gets that far. The
  // reference added afterwards belongs to the caller, who must release it.
  if (kind != ElementKindIndex("Wall") && kind != ElementKindIndex("Roof")) return E_FAIL;
  *pVal = static_cast<CElementImpl*>(related)->unknown();
  (*pVal)->AddRef();
  return S_OK;
}

HRESULT CWindow::IsRelated(VARIANT* pVal) { return IsRelatedOf(*this, pVal); }

HRESULT CWindow::get_RelatedElement(IUnknown** pVal) { return RelatedElementOf(*this, pVal); }

}  // namespace quadrel
