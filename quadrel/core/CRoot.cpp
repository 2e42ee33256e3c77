/*
 * Gives the bare root object its COM getter, which copies the GlobalId into a new string, and its
 * XML element, written by CRootImpl.
 */
#include "CRoot.h"

#include "com/oleauto.h"

namespace quadrel {

HRESULT CRoot::get_GlobalId(BSTR* pVal) {
  return Guard("get_GlobalId", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    *pVal = com::AllocBstr(CRootImpl::get_GlobalId().get());
    return S_OK;
  });
}

bool CRoot::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return streamObjectElement(out, tag, depth);
}

}  // namespace quadrel
