/*
 * Turns an element's untyped space link into an interface pointer by dynamic cast.
 */
#include "CSpaceDevice.h"

#include "CSpace.h"

namespace quadrel {

HRESULT HandOutSpaceOf(CRootImpl* space, IZelSpace** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* s = dynamic_cast<CSpace*>(space);
  return s ? HandOut(s, pVal) : S_OK;
}

}  // namespace quadrel
