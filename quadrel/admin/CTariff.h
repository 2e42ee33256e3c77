// Tariffs: one price schedule of a supply connection (an energy source or a
// water terminal): work price, demand rate, disposal rate, the units of the
// first two and a mask of the 24 hours of the day at which it applies. The
// owner of a tariff is the building of its connection; it is only marked.
#pragma once

#include <string>

#include "CChildObject.h"
#include "Children.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

#define QUADREL_TARIFF_VALUES(QUADREL_PROPERTY)                           \
  QUADREL_PROPERTY(WorkPrice, "WORKPRICE", R8, Marked, 2, 0)              \
  QUADREL_PROPERTY(DemandRate, "DEMANDRATE", R8, Marked, 2, 0)            \
  QUADREL_PROPERTY(DurationLimits, "DURATIONLIMITS", Text, Marked, 2, 0)  \
  QUADREL_PROPERTY(DisposalRate, "DISPOSALRATE", R8, Marked, 2, 0)        \
  QUADREL_PROPERTY(UnitWorkprice, "UNITWORKPRICE", Text, Marked, 2, 0)    \
  QUADREL_PROPERTY(UnitDemandrate, "UNITDEMANDRATE", Text, Marked, 2, 0)
#define QUADREL_TARIFF_ROOT(QUADREL_PROPERTY)                  \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                            \
  QUADREL_PROPERTY(Name, "NAME", Text, Marked, 1, 0)           \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Marked, 1, 0)

class CTariffImpl : public CRecordImpl<CTariffImpl> {
  QUADREL_VALUES(QUADREL_TARIFF_VALUES)
 public:
  // The six values, Name and Description (not the ExternalId).
  void copyFrom(const CTariffImpl& source) {
    copyValues(source);
    copyNameAndDescription(source);
  }
};

class CTariff : public com::ComObjectRoot,
                public com::ComCoClass<CTariff, Tariff::clsid>,
                public CRecordElement<CTariffImpl>,
                public com::DispatchImpl<IZelTariff>,
                public CModelClass<CTariff> {
 public:
  using Impl_ = CTariffImpl;
  static constexpr const char* kClassName = "CTariff";
  using Interfaces = com::InterfaceMap<IZelTariff>;

  QUADREL_PROPERTIES(QUADREL_TARIFF_VALUES)
  QUADREL_PROPERTIES(QUADREL_TARIFF_ROOT)
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  // Sets hour vTimeOfDay (1..24) of the mask to "1" (vValid non-zero) or
  // "0"; a shorter mask is first filled up to 24 characters with "0". The
  // mask is stored without marking anything.
  HRESULT SetValidAt(VARIANT vTimeOfDay, VARIANT vValid) override;
  // Whether character vTimeOfDay of the mask is "1" (false when the mask is
  // shorter than that).
  HRESULT IsValidAt(VARIANT vTimeOfDay, VARIANT* pValid) override;

  // A new GlobalId (outside the interface): a different text is stored and
  // marks the owner with 1.
  HRESULT put_GlobalId(BSTR newVal);

  // A new tariff with the source's values, Name and Description, owned by
  // owner; one reference for the caller, null when it cannot be made.
  static CTariff* clone(const CTariffImpl& source, CRootImpl* owner);
};
QUADREL_COLLECTION(CTariffCollection, TariffCollection, IZelTariffCollection, CTariff, IZelTariff,
                   kReportingCollection);

// The tariffs of a supply connection: made with the connection, written as
// "TARIFF" elements, copied with new GlobalIds.
class CTariffList {
 public:
  HRESULT create() { return tariffs_.Create(); }
  void release() {
    if (tariffs_) ReleaseItems<CTariff>(*tariffs_);
    tariffs_.reset();
  }
  CTariffCollection* get() const { return tariffs_.get(); }
  HRESULT handOut(IZelTariffCollection** pVal) const { return tariffs_.HandOut(pVal); }

  // A new tariff named name and owned by owner, appended once its interface
  // is handed out; owner is marked with 1.
  HRESULT newTariff(CRootImpl* owner, BSTR name, IZelTariff** pVal);
  // Takes out and releases the first tariff with the GlobalId of tariff
  // and marks owner with 1; IsDeleted false when none has it.
  HRESULT deleteTariff(CRootImpl* owner, IZelTariff* tariff, VARIANT* IsDeleted);
  // Replaces the tariffs by copies of those of source, owned by owner.
  bool copyFrom(const CTariffList& source, CRootImpl* owner);
  zel::CXmlHandler* read(CRootImpl* owner, const zel::StartElementEvent& event);
  bool write(std::ostream& out, int depth) const;

 private:
  Owned<CTariffCollection> tariffs_;
};

}  // namespace quadrel
