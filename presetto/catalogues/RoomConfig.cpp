#include "catalogues/RoomConfig.h"

#include "corelet/CMonitor.h"

namespace presetto {

HRESULT CRoomConfig::Copy(BSTR NewName, IZelRoomConfig** pVal) {
  if (pVal == nullptr) return E_POINTER;
  CZelCollectionImpl* owner = collection();
  if (owner == nullptr) {
    Log(zel::LEVEL_ERROR, "CRoomConfig::Copy - collection not set");
    return E_FAIL;
  }
  auto* copy = static_cast<CRoomConfig*>(owner->CreateItem(ToUtf8(NewName), false));
  if (copy == nullptr) {
    Log(zel::LEVEL_ERROR, "CRoomConfig::Copy - configuration already exist");
    return E_FAIL;
  }
  // Every value but the name and the Default flag (a copy is the user's
  // own, also of a shipped configuration), and the usage defaults as
  // copies of their own.
  CopyValuesTo(*copy);
  if (!copy->UsageDefaults_->CopyFrom(*UsageDefaults_)) {
    // No half-made copy stays in the catalogue.
    owner->RemoveName(copy->name());
    Log(zel::LEVEL_ERROR, "CRoomConfig::Copy - configuration already exist");
    return E_FAIL;
  }
  return copy->EntryUnknown()->QueryInterface(IZelRoomConfig::iid, reinterpret_cast<void**>(pVal));
}

}  // namespace presetto
