/*
 * Holds one collection for each entry of PRESETTO_PARTS and loads or saves them as files under a
 * base path. FinalConstruct fills the slots and FinalRelease empties them; between the two, a
 * part's index selects both its name in kParts and its object in slots_. Calls for one part
 * resolve name and file through Choose, while OpenAll and SaveAll walk the slots in index order.
 * These calls report their outcome in the flag VARIANT and return S_OK even when nothing was
 * opened or saved; a null flag pointer gives E_POINTER.
 */
#include "framework/ConfigManager.h"
#include "corelet/CStringUtility.h"

namespace presetto {

namespace {
// The macro drops the index argument, so a part's place in the list must equal its index:
// CreatePart stores by that index, FindPart returns the row.
const CConfigManager::PartInfo kParts[CConfigManager::kPartCount] = {
#define PRESETTO_PART_INFO(index, name, dispid, cls, itf) {#name, dispid},
    PRESETTO_PARTS(PRESETTO_PART_INFO)
#undef PRESETTO_PART_INFO
};


// Lets Open and Save act as OpenEx and SaveEx with a TRUE vDefault.
VARIANT TrueFlag() {
  VARIANT v;
  SetFlag(&v, true);
  return v;
}
}  // namespace

const CConfigManager::PartInfo& CConfigManager::Part(int index) { return kParts[index]; }

int CConfigManager::FindPart(const std::string& name) {
  for (int i = 0; i < kPartCount; ++i)
    if (zel::CStringUtility::equalsNoCase(name, kParts[i].name)) return i;
  return -1;
}

std::string CConfigManager::PartFile(const std::string& base, int index) {
  // An empty base stays empty, which Choose takes as a refusal. Otherwise "/data" and "/data/"
  // both give "/data/X.cfg" for a part named X.
  if (base.empty()) return std::string();
  std::string file = base;
  if (file.back() != '/') file += '/';
  file += kParts[index].name;
  file += ".cfg";
  return file;
}

template <class C>
HRESULT CConfigManager::CreatePart(int index) {
  com::ComObject<C>* p = nullptr;
  HRESULT h = CreateInternal(&p);
  if (FAILED(h)) return h;
  // The object starts with a count of 0; this is the slot's own reference, given back in
  // FinalRelease. impl is an uncounted pointer to the same object.
  p->AddRef();
  slots_[index].impl = p;
  slots_[index].unknown = com::detail::DefaultUnknown(static_cast<C*>(p));
  return S_OK;
}

HRESULT CConfigManager::FinalConstruct() {
  // A root without one of its parts would hand out nothing for it; it is
  // not made at all then.
#define PRESETTO_PART_CREATE(index, name, dispid, cls, itf) \
  if (FAILED(CreatePart<cls>(index))) return E_OUTOFMEMORY;
  PRESETTO_PARTS(PRESETTO_PART_CREATE)
#undef PRESETTO_PART_CREATE
  return S_OK;
}

void CConfigManager::FinalRelease() {
  for (Slot& slot : slots_) {
    if (slot.unknown == nullptr) continue;
    IUnknown* unknown = slot.unknown;
    // The slot is cleared before the release, so it never holds a pointer to a destroyed object.
    slot = Slot{};
    unknown->Release();
  }
}

HRESULT CConfigManager::get_Plz2Trys(IZelPlz2TryCollection** pVal) {
  if (pVal == nullptr) return E_POINTER;
  com::ComObject<CPlz2TryCollection>* p = nullptr;
  if (FAILED(CreateInternal(&p))) return E_FAIL;
  // Unlike the parts in slots_, this collection is made anew on each call. The temporary reference
  // keeps it alive during QueryInterface; after Release only the caller's reference remains, or
  // the object goes away if the query failed.
  p->AddRef();
  HRESULT h = p->QueryInterface(IZelPlz2TryCollection::iid, reinterpret_cast<void**>(pVal));
  p->Release();
  return h;
}

CZelCollectionImpl* CConfigManager::Choose(BSTR basePath, BSTR configPart, VARIANT* flag,
                                           std::string* file) {
  // Set first, so an unknown part or an empty base path leaves FALSE for the caller.
  SetFlag(flag, false);
  const int index = FindPart(ToUtf8(configPart));
  if (index < 0) return nullptr;
  *file = PartFile(ToUtf8(basePath), index);
  if (file->empty()) return nullptr;
  return slots_[index].impl;
}

HRESULT CConfigManager::Open(BSTR BasePath, BSTR ConfigPart, VARIANT vReset, VARIANT* IsOpened) {
  if (IsOpened == nullptr) return E_POINTER;
  std::string file;
  if (CZelCollectionImpl* part = Choose(BasePath, ConfigPart, IsOpened, &file))
    part->OpenPartEx(file, vReset, TrueFlag(), IsOpened);
  return S_OK;
}

HRESULT CConfigManager::OpenEx(BSTR BasePath, BSTR ConfigPart, VARIANT vReset, VARIANT vDefault,
                               VARIANT* IsOpened) {
  if (IsOpened == nullptr) return E_POINTER;
  std::string file;
  if (CZelCollectionImpl* part = Choose(BasePath, ConfigPart, IsOpened, &file))
    part->OpenPartEx(file, vReset, vDefault, IsOpened);
  return S_OK;
}

HRESULT CConfigManager::Save(BSTR BasePath, BSTR ConfigPart, VARIANT* IsSaved) {
  if (IsSaved == nullptr) return E_POINTER;
  std::string file;
  if (CZelCollectionImpl* part = Choose(BasePath, ConfigPart, IsSaved, &file))
    part->SavePartEx(file, TrueFlag(), IsSaved);
  return S_OK;
}

HRESULT CConfigManager::SaveEx(BSTR BasePath, BSTR ConfigPart, VARIANT vDefault,
                               VARIANT* IsSaved) {
  if (IsSaved == nullptr) return E_POINTER;
  std::string file;
  if (CZelCollectionImpl* part = Choose(BasePath, ConfigPart, IsSaved, &file))
    part->SavePartEx(file, vDefault, IsSaved);
  return S_OK;
}

HRESULT CConfigManager::OpenAll(BSTR BasePath, VARIANT vReset, VARIANT* IsOpened) {
  if (IsOpened == nullptr) return E_POINTER;
  const std::string base = ToUtf8(BasePath);
  if (base.empty()) {
    SetFlag(IsOpened, false);
    return S_OK;
  }
  for (int i = 0; i < kPartCount; ++i) {
    // A part that refuses vReset leaves the flag as it is: it must not
    // carry a TRUE of an earlier call over into this one.
    SetFlag(IsOpened, false);
    slots_[i].impl->OpenPart(PartFile(base, i), vReset, IsOpened);
    // Stops at the first part that fails. If that is index 2, parts 0 and 1 keep what they have
    // just loaded and later parts are not touched.
    if (!FlagIsTrue(IsOpened)) return S_OK;
  }
  SetFlag(IsOpened, true);
  return S_OK;
}

HRESULT CConfigManager::SaveAll(BSTR BasePath, VARIANT* IsSaved) {
  if (IsSaved == nullptr) return E_POINTER;
  const std::string base = ToUtf8(BasePath);
  if (base.empty()) {
    SetFlag(IsSaved, false);
    return S_OK;
  }
  for (int i = 0; i < kPartCount; ++i) {
    SetFlag(IsSaved, false);
    slots_[i].impl->SavePart(PartFile(base, i), IsSaved);
    // Files written before the failing part stay on disk; nothing is rolled back.
    if (!FlagIsTrue(IsSaved)) return S_OK;
  }
  SetFlag(IsSaved, true);
  return S_OK;
}

}  // namespace presetto
