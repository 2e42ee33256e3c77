// The M-Bus device catalogue (part "MBusManufacturers"): four levels,
// each list nested in the element of its owner.
//
//   <MBUSMANUFACTURER NAME="..."> DEFAULT COMPANY
//     <MBUSDEVICES> <MBUSDEVICE NAME="..."> DEFAULT DESCRIPTION MEDIUM VERSION BAUDRATES
//       <MBUSTELEGRAMS> <MBUSTELEGRAM NAME="..."> PAGE ADDRESS POS_OF_ID
//         <MBUSVALUES> <MBUSVALUE NAME="..."> TYPE UNIT DESCRIPTION </MBUSVALUE> </MBUSVALUES>
//       </MBUSTELEGRAM> </MBUSTELEGRAMS>
//     </MBUSDEVICE> </MBUSDEVICES>
//   </MBUSMANUFACTURER>
//
// The nested lists keep their with-default switch on: only manufacturers
// are filtered by the shipped-entry rule. A device list knows the
// manufacturer that made it by a pointer the manufacturer clears when it
// ends; a value knows its 1-based position.
#pragma once

#include "catalogues/FamilyTable.h"

namespace presetto {
class CMBusManufacturer;
class CMBusDeviceCollection;
class CMBusTelegramCollection;
class CMBusValueCollection;
}  // namespace presetto

#define PRESETTO_MBUSMANUFACTURER_FIELDS(X)                               \
  X("DEFAULT", Default, Default, 4, false)                                \
  X("COMPANY", String, Company, 2, "")                                    \
  X("MBUSDEVICES", Owned, MBusDevices, 3, CMBusDeviceCollection)

#define PRESETTO_MBUSDEVICE_FIELDS(X)                                     \
  X("DEFAULT", Default, Default, 3, false)                                \
  X("DESCRIPTION", String, Description, 2, "")                            \
  X("MEDIUM", Integer, Medium, 4, 0)                                      \
  X("VERSION", String, Version, 5, "")                                    \
  X("BAUDRATES", String, BaudRates, 6, "")                                \
  X("MBUSTELEGRAMS", Owned, MBusTelegrams, 7, CMBusTelegramCollection)

#define PRESETTO_MBUSTELEGRAM_FIELDS(X)                                   \
  X("PAGE", String, Page, 2, "")                                          \
  X("ADDRESS", Integer, Address, 3, 0)                                    \
  X("POS_OF_ID", Integer, PosOfID, 4, 0)                                  \
  X("MBUSVALUES", Owned, MBusValues, 5, CMBusValueCollection)

#define PRESETTO_MBUSVALUE_FIELDS(X)                                      \
  X("TYPE", String, Type, 4, "")                                          \
  X("UNIT", String, Unit, 3, "")                                          \
  X("DESCRIPTION", String, Description, 2, "")

namespace presetto {

class CMBusValue : public CatalogueEntry<CMBusValue, MBusValue, IZelMBusValue> {
  PRESETTO_FIELDS(PRESETTO_MBUSVALUE_FIELDS)

 public:
  // 1-based; a put clamps to 1 ... count with a level-4 line and moves the
  // value there; E_FAIL for an unconvertible argument or a value of no list.
  HRESULT get_Position(VARIANT* pVal) override;
  HRESULT put_Position(VARIANT newVal) override;
  const std::string& type() const { return Type_.get(); }
};

class CMBusValueCollection
    : public CatalogueCollection<CMBusValueCollection, MBusValueCollection, IZelMBusValueCollection,
                                 CMBusValue> {
 public:
  static constexpr CollectionTags kTags{"MBUSVALUES", "MBUSVALUE", true};
  // The first value whose type equals the text without regard to case.
  HRESULT FindWithType(BSTR Type, VARIANT* pVal) override;
};

class CMBusTelegram : public CatalogueEntry<CMBusTelegram, MBusTelegram, IZelMBusTelegram> {
  PRESETTO_FIELDS(PRESETTO_MBUSTELEGRAM_FIELDS)
};
PRESETTO_COLLECTION(MBusTelegram, "MBUSTELEGRAMS", "MBUSTELEGRAM", true);

class CMBusDevice : public CatalogueEntry<CMBusDevice, MBusDevice, IZelMBusDevice> {
  PRESETTO_FIELDS(PRESETTO_MBUSDEVICE_FIELDS)

 public:
  HRESULT get_MBusManufacturer(IZelMBusManufacturer** pVal) override;
  // A copy with its telegrams and values under a free name ("%s (%d)"),
  // Default false; a copy that cannot be completed is removed again.
  HRESULT Copy(VARIANT vName, IZelMBusDevice** pVal) override;

 private:
  bool CopyTelegramsTo(CMBusDevice& target) const;
};

class CMBusDeviceCollection
    : public CatalogueCollection<CMBusDeviceCollection, MBusDeviceCollection, IZelMBusDeviceCollection,
                                 CMBusDevice> {
 public:
  static constexpr CollectionTags kTags{"MBUSDEVICES", "MBUSDEVICE", true};
  // Not counted: the manufacturer clears it when it ends.
  CMBusManufacturer* manufacturer() const { return manufacturer_; }
  void setManufacturer(CMBusManufacturer* m) { manufacturer_ = m; }

 private:
  CMBusManufacturer* manufacturer_ = nullptr;
};

class CMBusManufacturer
    : public CatalogueEntry<CMBusManufacturer, MBusManufacturer, IZelMBusManufacturer> {
  PRESETTO_FIELDS_NO_CONSTRUCT(PRESETTO_MBUSMANUFACTURER_FIELDS)

 public:
  HRESULT FinalConstruct() {
    HRESULT h = BuildFields();
    if (SUCCEEDED(h)) MBusDevices_->setManufacturer(this);
    return h;
  }
  ~CMBusManufacturer() override {
    if (MBusDevices_) MBusDevices_->setManufacturer(nullptr);
  }
};

class CMBusManufacturerCollection
    : public CatalogueCollection<CMBusManufacturerCollection, MBusManufacturerCollection,
                                 IZelMBusManufacturerCollection, CMBusManufacturer> {
 public:
  static constexpr CollectionTags kTags{"MBUSMANUFACTURERS", "MBUSMANUFACTURER", true};
};

}  // namespace presetto
