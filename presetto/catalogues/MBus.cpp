/*
 * Moves and finds values within their list, leads a device to its manufacturer and duplicates
 * devices. A device reaches its manufacturer through the device list that owns it, and its copy is
 * created in that same list, so both need a device that belongs to one. Copying goes level by
 * level, since the field table's copy leaves owned lists out.
 */
#include "catalogues/MBus.h"

#include "corelet/CMonitor.h"
#include "corelet/CStringUtility.h"

namespace presetto {

// ------------------------------------------------------------ values
HRESULT CMBusValue::get_Position(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  // The caller must pass an initialised VARIANT, because VariantClear releases whatever its type
  // says it holds.
  VariantClear(pVal);
  pVal->vt = VT_I4;
  pVal->lVal = position() + 1;
  return S_OK;
}

HRESULT CMBusValue::put_Position(VARIANT newVal) {
  long wanted = 0;
  if (FAILED(IndexArgument(newVal, &wanted))) {
    Log(zel::LEVEL_ERROR, "CMBusValue::put_Position - unexpected type");
    return E_FAIL;
  }
  CZelCollectionImpl* list = collection();
  if (list == nullptr) return E_FAIL;  // no count to place it against
  --wanted;  // 1-based
  // Tested before clamping, so an unchanged position causes neither a move nor a warning.
  if (wanted == position()) return S_OK;
  // With 3 values, a put of 7 becomes index 6 and is cut to 2, the last place; a put of 0 becomes
  // -1 and is raised to 0.
  if (wanted > list->Count() - 1) {
    Log(zel::LEVEL_WARNING, "CMBusValue::put_Position - position is higher than available count ... set to max");
    wanted = list->Count() - 1;
  }
  if (wanted < 0) {
    Log(zel::LEVEL_WARNING, "CMBusValue::put_Position - position is lower than 1 ... set to min");
    wanted = 0;
  }
  list->MoveItem(position(), wanted);
  return S_OK;
}

HRESULT CMBusValueCollection::FindWithType(BSTR Type, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  const std::string type = ToUtf8(Type);
  // The result is a zero-based index, unlike Position, which counts from 1; -1 means that no type
  // matched.
  long found = -1;
  for (long i = 0; i < Count() && found < 0; ++i)
    if (zel::CStringUtility::equalsNoCase(static_cast<CMBusValue*>(ItemAt(i))->type(), type)) found = i;
  VariantClear(pVal);
  pVal->vt = VT_I4;
  pVal->lVal = found;
  return S_OK;
}

// ------------------------------------------------------------ devices
HRESULT CMBusDevice::get_MBusManufacturer(IZelMBusManufacturer** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  auto* list = dynamic_cast<CMBusDeviceCollection*>(collection());
  if (list == nullptr) {
    Log(zel::LEVEL_ERROR, "CMBusDevice::get_MBusManufacturer - unexpected error");
    return E_FAIL;
  }
  if (list->manufacturer() == nullptr) {
    Log(zel::LEVEL_ERROR, "CMBusDevice::get_MBusManufacturer - manufacturer not set");
    // Succeeds with a null pointer, so callers must check the pointer as well as the result.
    return S_OK;
  }
  return list->manufacturer()->EntryUnknown()->QueryInterface(IZelMBusManufacturer::iid,
                                                              reinterpret_cast<void**>(pVal));
}

bool CMBusDevice::CopyTelegramsTo(CMBusDevice& target) const {
  CMBusTelegramCollection& from = *MBusTelegramsObject();
  CMBusTelegramCollection& to = *target.MBusTelegramsObject();
  for (long i = 0; i < from.Count(); ++i) {
    auto* source = static_cast<CMBusTelegram*>(from.ItemAt(i));
    auto* telegram = static_cast<CMBusTelegram*>(to.CreateItem(source->name(), false));
    // Stopping here leaves the target partly filled; Copy then removes it from the list.
    if (telegram == nullptr) return false;
    source->CopyValuesTo(*telegram);
    CMBusValueCollection& values = *source->MBusValuesObject();
    for (long j = 0; j < values.Count(); ++j) {
      auto* value = static_cast<CMBusValue*>(values.ItemAt(j));
      // The new telegram already owns its value list, made when the entry was constructed, so
      // values are added to that one in source order.
      auto* copy = static_cast<CMBusValue*>(telegram->MBusValuesObject()->CreateItem(value->name(), false));
      if (copy == nullptr) return false;
      value->CopyValuesTo(*copy);
    }
  }
  return true;
}

HRESULT CMBusDevice::Copy(VARIANT vName, IZelMBusDevice** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  if (auto* copy = CreateCopyEntry<CMBusDevice>(*this, vName)) {
    CopyValuesTo(*copy);
    if (CopyTelegramsTo(*copy))
      return copy->EntryUnknown()->QueryInterface(IZelMBusDevice::iid, reinterpret_cast<void**>(pVal));
    // No half-made device stays in the catalogue.
    collection()->RemoveName(copy->name());
  }
  Log(zel::LEVEL_ERROR, "CMBusDevice::Copy - unexpected error");
  return E_FAIL;
}

}  // namespace presetto
