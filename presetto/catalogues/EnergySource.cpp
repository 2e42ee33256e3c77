/*
 * Resolves a source's group by its stored name in the owning collection's group list, and copies a
 * source within that collection; both fail for a source without one.
 */
#include "catalogues/EnergySource.h"

#include "corelet/CMonitor.h"

namespace presetto {

HRESULT CEnergySourceConfig::get_EnergySourceGroup(IZelEnergySourceGroup** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  auto* owner = dynamic_cast<CEnergySourceConfigCollection*>(collection());
  if (owner == nullptr) return E_FAIL;
  return EntryOfName(*owner->groups(), EnergySourceGroup_.get(), pVal);
}

HRESULT CEnergySourceConfig::put_EnergySourceGroup(IZelEnergySourceGroup* newVal) {
  std::string name;
  HRESULT h = NameOfEntry(newVal, &name);
  // Only the name is kept, so a group missing from the owner's list is accepted here and fails in
  // the getter.
  if (SUCCEEDED(h)) EnergySourceGroup_ = name;
  return h;
}

HRESULT CEnergySourceConfig::Copy(VARIANT vName, IZelEnergySourceConfig** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  auto* copy = CreateCopyEntry<CEnergySourceConfig>(*this, vName);
  if (copy == nullptr) {
    Log(zel::LEVEL_ERROR, "CEnergySourceConfig::Copy - unexpected error");
    return E_FAIL;
  }
  // Default is not among the copied values.
  CopyValuesTo(*copy);
  return copy->EntryUnknown()->QueryInterface(IZelEnergySourceConfig::iid, reinterpret_cast<void**>(pVal));
}

}  // namespace presetto
