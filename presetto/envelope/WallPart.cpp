/*
 * Copies a wall part inside its own collection, leads from the part collection back to its owning
 * structure catalogue, and refuses file operations. A copy is built in place: the new entry is
 * created under a free name, then filled, and removed again if a step fails. The file operations
 * all end in Refuse, which logs the operation and returns E_FAIL.
 */
#include "envelope/WallPart.h"

#include "corelet/CMonitor.h"

namespace presetto {

HRESULT CWallPart::Copy(VARIANT vName, IZelWallPart** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  CZelCollectionImpl* owner = collection();
  CWallPart* copy = nullptr;
  // Each failure is thrown to reach the one cleanup path below, which also keeps exceptions such
  // as a failed allocation from crossing the COM boundary. The thrown value is not examined; the
  // caller gets E_FAIL.
  try {
    if (owner == nullptr) throw E_FAIL;
    const std::string name = FreeCopyName(*owner, CopyBaseName(vName, this->name()));
    copy = static_cast<CWallPart*>(owner->CreateItem(name, false));
    if (copy == nullptr) throw E_FAIL;
    copy->setDefault(false);
    copy->group_ = group_.get();
    copy->manufactor_ = manufactor_.get();
    copy->reportText_ = reportText_.get();
    // The copy has a layer collection of its own, so later edits to its layers do not reach the
    // original part.
    if (!CopyLayers(*layers_, *copy->layers_)) throw E_FAIL;
    return copy->EntryUnknown()->QueryInterface(IZelWallPart::iid, reinterpret_cast<void**>(pVal));
  } catch (...) {
    // A half-made copy does not stay in the collection.
    if (copy != nullptr) owner->RemoveName(copy->name());
    Log(zel::LEVEL_ERROR, "CWallPart::Copy - unexpected error");
    return E_FAIL;
  }
}

HRESULT CWallPartCollection::get_WallStructures(IZelWallStructureCollection** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  // S_OK alone does not promise a catalogue here; callers must also test the returned pointer
  // before using it.
  if (owner_ == nullptr) {
    Log(zel::LEVEL_ERROR, "CWallPartCollection::get_WallStructures - pointer not set");
    return S_OK;
  }
  return owner_->QueryInterface(IZelWallStructureCollection::iid, reinterpret_cast<void**>(pVal));
}

namespace {
HRESULT Refuse(const char* operation) {
  Log(zel::LEVEL_ERROR, std::string("CWallPartCollection::") + operation + " - not implemented");
  return E_FAIL;
}
}  // namespace

HRESULT CWallPartCollection::Open(BSTR, VARIANT, VARIANT*) { return Refuse("Open"); }
HRESULT CWallPartCollection::OpenEx(BSTR, VARIANT, VARIANT, VARIANT*) { return Refuse("OpenEx"); }
HRESULT CWallPartCollection::Save(BSTR, VARIANT*) { return Refuse("Save"); }
HRESULT CWallPartCollection::SaveEx(BSTR, VARIANT, VARIANT*) { return Refuse("SaveEx"); }
HRESULT CWallPartCollection::Restore(VARIANT*) { return Refuse("Restore"); }
HRESULT CWallPartCollection::Flush(VARIANT*) { return Refuse("Flush"); }
HRESULT CWallPartCollection::Import(BSTR, VARIANT*) { return Refuse("Import"); }
// Logged under the public name, so a refused OpenPart reads "CWallPartCollection::Open - not
// implemented"; the three variants below follow the same pattern.
HRESULT CWallPartCollection::OpenPart(const std::string&, const VARIANT&, VARIANT*) {
  return Refuse("Open");
}
HRESULT CWallPartCollection::OpenPartEx(const std::string&, const VARIANT&, const VARIANT&,
                                        VARIANT*) {
  return Refuse("OpenEx");
}
HRESULT CWallPartCollection::SavePart(const std::string&, VARIANT*) { return Refuse("Save"); }
HRESULT CWallPartCollection::SavePartEx(const std::string&, const VARIANT&, VARIANT*) {
  return Refuse("SaveEx");
}

}  // namespace presetto
