/*
 * Registers a material's fields in file order, with the identity first and the Default flag
 * between DESCRIPTION and LAMBDA, and counts the catalogue's entries by display type.
 */
#include "envelope/WallMaterial.h"

#include "com/ComPtr.h"

namespace presetto {

CWallMaterial::CWallMaterial() {
  KeepIdentity();
  AddField("TYPE", type_);
  AddField("SUBTYPE", subType_);
  AddField("NUMBER", number_);
  AddField("SOURCE", source_);
  AddField("DESCRIPTION", description_);
  KeepDefault();
  AddField("LAMBDA", lambda_);
  AddField("MUE", mue_);
  AddField("MUE2", mue2_);
  AddField("RO", ro_);
  AddField("DISPLAYTYPE", displayType_);
  AddField("SPECIFICHEATCAPACITY", heatCapacity_);
  AddField("SD", sd_);
}

HRESULT CWallMaterialCollection::CountDisplayType(VARIANT newVal, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  long wanted = 0;
  if (newVal.vt == VT_I4) {
    wanted = newVal.lVal;
  } else {
    // Other variant types are converted in a local copy, leaving the caller's value unchanged; the
    // text "6" becomes 6, for example. A VT_I4 result owns no memory, so it needs no clearing.
    VARIANT converted;
    VariantInit(&converted);
    HRESULT h = VariantChangeType(&converted, &newVal, 0, VT_I4);
    if (FAILED(h)) return h;
    wanted = converted.lVal;
  }
  long count = 0;
  for (long i = 0; i < Count(); ++i) {
    com::ComPtr<IZelWallMaterial> material;
    if (FAILED(ItemAt(i)->EntryUnknown()->QueryInterface(
            IZelWallMaterial::iid, reinterpret_cast<void**>(&material))))
      continue;
    VARIANT type;
    VariantInit(&type);
    // Entries whose value cannot be read as VT_I4 are left out of the count, not reported as
    // errors.
    if (SUCCEEDED(material->get_DisplayType(&type)) && type.vt == VT_I4 && type.lVal == wanted)
      ++count;
  }
  pVal->vt = VT_I4;
  pVal->lVal = count;
  return S_OK;
}

}  // namespace presetto
