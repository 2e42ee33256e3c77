/*
 * Ties a building utilization to entries of two other catalogues by name: one group and a list of
 * room configurations. The entry reaches both catalogues through its owning collection, so these
 * references can be resolved only once it belongs to one. The collection also carries both
 * catalogues in its own file and writes them ahead of its entries.
 */
#include "catalogues/BuildingUtilization.h"

#include "com/ComPtr.h"

namespace presetto {

namespace {

// Where the reference list names the configuration (exactly, case
// counting), -1 when nowhere; name is the configuration's name as the
// catalogue stores it.
HRESULT Listed(const zel::CSortStringArray& names, IZelRoomConfig* config, std::string* name, long* at) {
  // The name has to pass QuoteRule before the search; a name changed by that rule would otherwise
  // be missed, and adding it again would list it twice.
  HRESULT h = NameOfEntry(config, name);
  if (FAILED(h)) return h;
  *name = QuoteRule(*name);
  *at = names.Find(*name, true);
  return S_OK;
}

// Clearing first frees whatever the caller's variant still holds, so that variant must be
// initialised.
void SetOutFlag(VARIANT* flag, bool value) {
  VariantClear(flag);
  SetFlag(flag, value);
}

}  // namespace

// Fails when the entry has no collection or one of another type.
HRESULT CBuildingUtilization::OnCollectionSet() {
  auto* owner = dynamic_cast<CBuildingUtilizationCollection*>(collection());
  if (owner == nullptr) return E_FAIL;
  com::ComPtr<IZelRoomConfigCollection> catalogue;
  HRESULT h = owner->get_RoomConfigs(&catalogue);
  if (FAILED(h)) return h;
  RoomConfigs_->SetTarget(catalogue.get(), "ROOMCONFIG");
  return S_OK;
}

HRESULT CBuildingUtilization::get_BuildingUtilizationGroup(IZelBuildingUtilizationGroup** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  auto* owner = dynamic_cast<CBuildingUtilizationCollection*>(collection());
  if (owner == nullptr) return E_FAIL;
  com::ComPtr<IZelBuildingUtilizationGroupCollection> groups;
  HRESULT h = owner->get_BuildingUtilizationGroups(&groups);
  if (FAILED(h)) return h;
  // Only the name is stored, so the group is looked up anew on every read.
  return EntryOfName(*groups, BuildingUtilizationGroup_.get(), pVal);
}

HRESULT CBuildingUtilization::put_BuildingUtilizationGroup(IZelBuildingUtilizationGroup* newVal) {
  std::string name;
  HRESULT h = NameOfEntry(newVal, &name);
  // A failed call leaves the previous group in place.
  if (SUCCEEDED(h)) BuildingUtilizationGroup_ = name;
  return h;
}

HRESULT CBuildingUtilization::AddRoomConfig(IZelRoomConfig* pConfig, VARIANT* IsAdded) {
  if (IsAdded == nullptr) return E_POINTER;
  zel::CSortStringArray& names = RoomConfigs_->names();
  std::string name;
  long at = -1;
  HRESULT h = Listed(names, pConfig, &name, &at);
  if (FAILED(h)) return h;
  if (at < 0) names.Add(name);
  // The position dates from before the Add, so a negative one means the name is new. Adding a
  // listed name succeeds and reports false.
  SetOutFlag(IsAdded, at < 0);
  return S_OK;
}

HRESULT CBuildingUtilization::RemoveRoomConfig(IZelRoomConfig* pConfig, VARIANT* IsRemoved) {
  if (IsRemoved == nullptr) return E_POINTER;
  zel::CSortStringArray& names = RoomConfigs_->names();
  std::string name;
  long at = -1;
  HRESULT h = Listed(names, pConfig, &name, &at);
  if (FAILED(h)) return h;
  // A name that is not listed is no error; only the flag tells.
  if (at >= 0) names.RemoveAt(at);
  SetOutFlag(IsRemoved, at >= 0);
  return S_OK;
}

HRESULT CBuildingUtilizationCollection::GetWithNameV(VARIANT vName, IZelBuildingUtilization** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  if (vName.vt == VT_BSTR) return GetWithName(vName.bstrVal, pVal);
  VARIANT name;
  VariantInit(&name);
  // Other types are looked up by their text, so the number 5 finds the entry named "5". The
  // converted string belongs to this method and is freed whether or not the lookup succeeds.
  HRESULT h = VariantChangeType(&name, &vName, 0, VT_BSTR);
  if (FAILED(h)) return h;
  h = GetWithName(name.bstrVal, pVal);
  VariantClear(&name);
  return h;
}

// The two embedded blocks are read by their own collections; other unknown elements are skipped.
zel::CXmlHandler* CBuildingUtilizationCollection::startOtherElement(const zel::StartElementEvent& event) {
  const std::string& element = getString(event);
  if (element == "BUILDINGUTILIZATIONGROUPS") return groups_.get();
  if (element == "ROOMCONFIGS") return roomConfigs_.get();
  return zel::gSwallowTagSet;
}

bool CBuildingUtilizationCollection::streamBeforeEntries(std::ostream& out, int depth) {
  if (!groups_->streamElement(out, "BUILDINGUTILIZATIONGROUPS", depth)) return false;
  // Shipped room configurations are written exactly when shipped usages are.
  roomConfigs_->setWithDefault(withDefault());
  const bool written = roomConfigs_->streamElement(out, "ROOMCONFIGS", depth);
  // Reset even after a failed write, so the setting does not leak into a later write of the room
  // configurations alone.
  roomConfigs_->setWithDefault(false);
  return written;
}

}  // namespace presetto
