// The building's costs: three totals and a list of cost items, each item an
// investment with three cost parts (operating, maintenance, renewing) for
// the running costs it causes. The model stores the figures and computes
// nothing from them. The building creates its costs with itself as owner,
// reads them from COSTS (which replaces them) and writes them after the
// site; the costs, every item and every part have the building as owner,
// which a change marks with 1.
#pragma once

#include <array>
#include <string>

#include "CChildObject.h"
#include "CCriteria.h"

namespace quadrel {

HRESULT HandOutBuilding(CRootImpl* building, IZelBuilding** pVal);

// ------------------------------------------------------------ cost part
// Doubles count as equal within the model's tolerance; only the four values
// are written and read (the GlobalId never: a part read is a new part).
#define QUADREL_COST_PART_VALUES(QUADREL_PROPERTY)                            \
  QUADREL_PROPERTY(Percentage, "PERCENTAGE", R8, Tolerance, 1, 0)             \
  QUADREL_PROPERTY(Absolute, "ABSOLUTE", R8, Tolerance, 1, 0)                 \
  QUADREL_PROPERTY(GrowFactor, "GROWFACTOR", R8, Tolerance, 1, 0)             \
  QUADREL_PROPERTY(GrowFactorConfig, "GROWFACTORCONFIG", Text, Marked, 1, 0)

class CCostPartImpl : public CValueElementImpl<CCostPartImpl> {
  QUADREL_VALUES(QUADREL_COST_PART_VALUES)
 public:
  // A part is set when its Absolute or its Percentage is not exactly 0;
  // only a set part is written.
  bool isSet() const { return m_Absolute.get() != 0 || m_Percentage.get() != 0; }
  // <COSTPART TYPE="type"> at depth with the four values; false at the
  // first line the stream does not take.
  bool streamPart(std::ostream& out, const char* type, int depth);
};

class CCostPart : public CPlainModelObject<CCostPart, CCostPartImpl, ZelCostPart, IZelCostPart> {
 public:
  static constexpr const char* kClassName = "CCostPart";
  QUADREL_PROPERTIES(QUADREL_COST_PART_VALUES)
};

// ------------------------------------------------------------ cost item
#define QUADREL_COST_ITEM_VALUES(QUADREL_PROPERTY)                               \
  QUADREL_PROPERTY(Type, "TYPE", Text, Marked, 1, 0)                             \
  QUADREL_PROPERTY(Invest, "INVEST", R8, Tolerance, 1, 0)                        \
  QUADREL_PROPERTY(BlindInvest, "BLINDINVEST", R8, Tolerance, 1, 0)              \
  QUADREL_PROPERTY(UsageDuration, "USAGEDURATION", R8, Tolerance, 1, 0)          \
  QUADREL_PROPERTY(GrowFactor, "GROWFACTOR", R8, Tolerance, 1, 0)                \
  QUADREL_PROPERTY(GrowFactorConfig, "GROWFACTORCONFIG", Text, Marked, 1, 0)     \
  QUADREL_PROPERTY(CalculationType, "CALCULATIONTYPE", Text, Marked, 1, 0)
#define QUADREL_COST_ITEM_ROOT(QUADREL_PROPERTY)                 \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                              \
  QUADREL_PROPERTY(Name, "NAME", Text, Marked, 1, 0)             \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Marked, 1, 0)

class CCostItemImpl : public CRecordImpl<CCostItemImpl> {
  QUADREL_VALUES(QUADREL_COST_ITEM_VALUES)
 public:
  // The seven values, Name and Description (not the ExternalId).
  void copyFrom(const CCostItemImpl& source) {
    copyValues(source);
    copyNameAndDescription(source);
  }
};

class CCostItem : public com::ComObjectRoot,
                  public com::ComCoClass<CCostItem, ZelCostItem::clsid>,
                  public CCostItemImpl,
                  public com::DispatchImpl<IZelCostItem>,
                  public CModelClass<CCostItem> {
 public:
  using Impl_ = CCostItemImpl;
  static constexpr const char* kClassName = "CCostItem";
  using Interfaces = com::InterfaceMap<IZelCostItem>;

  // The kinds of part in the order the item makes, writes and releases
  // them, with their TYPE texts.
  enum PartKind { kOperating, kMaintenance, kRenewing, kPartKinds };
  static constexpr std::array<const char*, kPartKinds> kPartTypes{"OPERATING", "MAINTENANCE", "RENEWING"};

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_COST_ITEM_VALUES)
  QUADREL_PROPERTIES(QUADREL_COST_ITEM_ROOT)
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  HRESULT get_PartRenewing(IZelCostPart** pVal) override { return parts_[kRenewing].HandOut(pVal); }
  HRESULT get_PartMaintenance(IZelCostPart** pVal) override { return parts_[kMaintenance].HandOut(pVal); }
  HRESULT get_PartOperating(IZelCostPart** pVal) override { return parts_[kOperating].HandOut(pVal); }
  HRESULT get_HasRenewing(VARIANT* pVal) override { return hasPart(kRenewing, pVal); }
  HRESULT get_HasMaintenance(VARIANT* pVal) override { return hasPart(kMaintenance, pVal); }
  HRESULT get_HasOperating(VARIANT* pVal) override { return hasPart(kOperating, pVal); }

  CCostPart* part(PartKind kind) const { return parts_[kind].get(); }
  // The owner of the item and of its parts.
  void setOwner(CRootImpl* owner);

  // "COSTPART" replaces the part its TYPE names (exact text); a part of any
  // other TYPE is read and kept nowhere.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // The values and root fields, then every set part; false at the first
  // failure (a failing part included), so the save keeps the old file.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A new item with the source's values, Name, Description and copies of
  // its parts, owned by owner; one reference for the caller, null when it
  // cannot be made.
  static CCostItem* clone(const CCostItem& source, CRootImpl* owner);

 private:
  HRESULT hasPart(PartKind kind, VARIANT* pVal);
  std::array<Owned<CCostPart>, kPartKinds> parts_;
};
QUADREL_COLLECTION(CCostItemCollection, ZelCostItemCollection, IZelCostItemCollection, CCostItem, IZelCostItem,
                   kReportingCollection);

// ------------------------------------------------------------ costs
#define QUADREL_COSTS_VALUES(QUADREL_PROPERTY)                                  \
  QUADREL_PROPERTY(Investments, "INVESTMENTS", R8, Exact, 1, 0)                 \
  QUADREL_PROPERTY(CapitalCharges, "CAPITALCHARGES", R8, Exact, 1, 0)           \
  QUADREL_PROPERTY(MaintenanceCosts, "MAINTENANCECOSTS", R8, Exact, 1, 0)

class CCostsImpl : public CValueElementImpl<CCostsImpl> {
  QUADREL_VALUES(QUADREL_COSTS_VALUES)
};

class CCosts : public CPlainModelObject<CCosts, CCostsImpl, ZelCosts, IZelCosts> {
 public:
  static constexpr const char* kClassName = "CCosts";

  HRESULT FinalConstruct() { return items_.Create(); }
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_COSTS_VALUES)
  HRESULT get_GlobalId(BSTR* pVal) override { return values::GetText(value_GlobalId(), pVal); }
  HRESULT get_Building(IZelBuilding** pVal) override { return HandOutBuilding(get_Owner(), pVal); }
  HRESULT get_CostItems(IZelCostItemCollection** pVal) override { return items_.HandOut(pVal); }
  // A new item named Name, owned (with its parts) by the costs' owner and
  // appended once its interface is handed out; marks the building 1.
  HRESULT NewCostItem(BSTR Name, IZelCostItem** newVal) override;
  // Null: E_POINTER; not in the list: E_INVALIDARG; else the item with
  // Item's GlobalId is taken out and released, the building marked 1.
  HRESULT DeleteCostItem(IZelCostItem* Item, VARIANT* IsDeleted) override;

  CCostItemCollection* items() const { return items_.get(); }

  // "COSTITEM" appends an item; the three totals go to the values; every
  // other element is skipped.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // New costs with the source's totals and copies of its items, owned by
  // owner; one reference for the caller, null when they cannot be made.
  static CCosts* clone(const CCosts& source, CRootImpl* owner);

 private:
  Owned<CCostItemCollection> items_;
};

}  // namespace quadrel
