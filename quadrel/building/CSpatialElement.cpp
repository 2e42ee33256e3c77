/*
 * Implements the lookups over an owner's element relationships and the handing out of the related
 * elements. The searches by id, external id or name all run through findElement, which passes over
 * elements of no known kind, and differ in how they report a miss. GetElementsAs builds a second
 * list over the same relationship objects, and holdsReferences_ tells the two sorts of list apart
 * when they are released.
 */
#include "CSpatialElement.h"

#include "com/Bstr.h"

namespace quadrel {

IUnknown* ElementUnknown(CRootImpl* element) {
  // The kind test must come first, since the static_cast below checks nothing itself. The caller
  // owns the reference added here.
  if (ElementKindOf(element) < 0) return nullptr;
  IUnknown* u = static_cast<CElementImpl*>(element)->unknown();
  if (u != nullptr) u->AddRef();
  return u;
}

HRESULT CSpatialElementElementRelationship::get_Element(IUnknown** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  *pVal = ElementUnknown(CElementRelationshipImpl::get_Element());
  return *pVal ? S_OK : E_INVALIDARG;
}

HRESULT CSpatialElementElementRelationship::get_SpatialElement(IZelSpatialElement** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  auto* owner = dynamic_cast<CSpatialElement*>(CElementRelationshipImpl::get_SpatialElement());
  return owner ? HandOut(owner, pVal) : S_OK;
}

void CSpatialElementElementRelationshipCollection::FinalRelease() {
  // Only a filtered list owns its entries' references. An owner's list gets its items released in
  // releaseRelationships, so here it just drops the pointers; releasing them again would take
  // references it does not hold.
  if (holdsReferences_)
    ReleaseItems<CSpatialElementElementRelationship>(*this);
  else
    clear();
}

HRESULT CSpatialElementElementRelationshipCollection::GetElementsAs(
    BSTR ElementType, IZelSpatialElementElementRelationshipCollection** pVal) {
  return Guard("GetElementsAs", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const int kind = ElementKindIndex(com::BstrToUtf8(ElementType));
    // An unknown type name is an error, while a known kind without matches gives an empty list.
    if (kind < 0) return E_INVALIDARG;
    com::ComObject<CSpatialElementElementRelationshipCollection>* filtered = nullptr;
    if (HRESULT h = CreateHeld(&filtered); FAILED(h)) return h;
    // Set before the first entry goes in, so that FinalRelease gives back the reference added for
    // each one below.
    filtered->holdsReferences_ = true;
    for (CElementRelationshipImpl* r : *this)
      if (ElementKindOf(r->get_Element()) == kind) {
        auto* com = dynamic_cast<CSpatialElementElementRelationship*>(r);
        if (com == nullptr) continue;
        com::detail::DefaultUnknown(com)->AddRef();
        filtered->push_back(r);
      }
    HRESULT h = HandOut(static_cast<CSpatialElementElementRelationshipCollection*>(filtered), pVal);
    // Drops the reference from CreateHeld; the client's own keeps the list alive, and if HandOut
    // failed the list goes away here.
    com::detail::DefaultUnknown(filtered)->Release();
    return h;
  });
}

HRESULT CSpatialElementElementRelationshipCollection::GetWithElementId(BSTR GlobalId,
                                                                        IZelSpatialElementElementRelationship** pVal) {
  return Guard("GetWithElementId", [&]() -> HRESULT {
    const std::string id = com::BstrToUtf8(GlobalId);
    const long i = findElement(0, [&](CRootImpl& e) { return e.get_GlobalId().get() == id; });
    // A miss asks for index size(), for example 3 in a list of three, so itemAt's handling of a
    // bad index decides the result.
    return itemAt(i < 0 ? size() : static_cast<std::size_t>(i), pVal);
  });
}

HRESULT CSpatialElementElementRelationshipCollection::FindFirstElement(BSTR Name, VARIANT* pVal) {
  return Guard("FindFirstElement", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    const std::string name = com::BstrToUtf8(Name);
    SetI4(pVal, findElement(0, [&](CRootImpl& e) { return e.get_Name().get() == name; }));
    return S_OK;
  });
}

HRESULT CSpatialElementElementRelationshipCollection::FindNextElement(VARIANT CurrentIndex, BSTR Name,
                                                                       VARIANT* pVal) {
  return Guard("FindNextElement", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    LONG current = 0;
    long found = -1;
    // The search starts one past the given index: -1 starts at 0 and 2 starts at 3. Lower or
    // unconvertible values give -1 with S_OK. A caller's loop must stop at -1, because passing it
    // back starts again from the front.
    if (SUCCEEDED(ArgToI4(CurrentIndex, current)) && current >= -1) {
      const std::string name = com::BstrToUtf8(Name);
      found = findElement(current + 1, [&](CRootImpl& e) { return e.get_Name().get() == name; });
    }
    SetI4(pVal, found);
    return S_OK;
  });
}

HRESULT CSpatialElementElementRelationshipCollection::GetFirstElement(BSTR Name, IUnknown** pVal) {
  return Guard("GetFirstElement", [&]() -> HRESULT {
    if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
    const std::string name = com::BstrToUtf8(Name);
    const long i = findElement(0, [&](CRootImpl& e) { return e.get_Name().get() == name; });
    // A miss leaves null with S_OK, unlike get_Element, which returns E_INVALIDARG when it has no
    // element to give.
    if (i >= 0) *pVal = ElementUnknown((*this)[static_cast<std::size_t>(i)]->get_Element());
    return S_OK;
  });
}

HRESULT CSpatialElementElementRelationshipCollection::GetWithExternalId(
    BSTR ExternalId, IZelSpatialElementElementRelationship** pVal) {
  return Guard("GetWithExternalId", [&]() -> HRESULT {
    const std::string id = com::BstrToUtf8(ExternalId);
    const long i = findElement(0, [&](CRootImpl& e) { return e.get_ExternalId().get() == id; });
    return itemAt(i < 0 ? size() : static_cast<std::size_t>(i), pVal);
  });
}

}  // namespace quadrel
