// The supply connections of a site: energy sources and water terminals over
// one record base (short description, type, unit, prices, tax), each with
// its consumption (a value with source) and its tariffs, and their lists
// with the ShortDescription lookups of the terminal import.
//
// The owner of a connection is the building of its site; the connection
// hands that building to its consumption value and its tariffs, so changes
// of them mark it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "CDataSourceSet.h"
#include "CModelObject.h"
#include "CTariff.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

// The record values of a supply connection in file order; the COM classes
// give them their setter kinds (see the two lists below).
#define QUADREL_CONNECTION_VALUES(QUADREL_PROPERTY)                         \
  QUADREL_PROPERTY(Type, "TYPE", Text, Plain, 0, 0)                         \
  QUADREL_PROPERTY(Unit, "UNIT", Text, Plain, 0, 0)                         \
  QUADREL_PROPERTY(WorkPrice, "WORKPRICE", R8, Hidden, 0, 0)                \
  QUADREL_PROPERTY(MeasurePrice, "MEASUREPRICE", R8, Plain, 0, 0)           \
  QUADREL_PROPERTY(BasicPrice, "BASICPRICE", R8, Plain, 0, 0)               \
  QUADREL_PROPERTY(ValueAddedTax, "VALUEADDEDTAX", R8, Plain, 0, 0)         \
  QUADREL_PROPERTY(ShortDescription, "SHORTDESCRIPTION", Text, Plain, 0, 0)

class CHouseServiceConnectionImpl : public CRecordImpl<CHouseServiceConnectionImpl> {
  QUADREL_VALUES(QUADREL_CONNECTION_VALUES)
 public:
  // Name, Description and the seven values.
  void copyFrom(const CHouseServiceConnectionImpl& source) {
    copyValues(source);
    copyNameAndDescription(source);
  }
};

// ------------------------------------------------------------ the COM part both share
// Consumption, tariffs, building, IsUsed, the element with its CONSUMPTION
// line and TARIFF children, and the copies. Derived answers isUsedIn(site)
// and kName (its log class name).
template <class Derived, class Impl, class Coclass, class Itf>
class CSupplyConnection : public CModelObject<Derived, Impl, Coclass, Itf> {
  using Model = CModelClass<Derived>;

 public:
  // The consumption value and the tariff list are needed by the writer:
  // when either cannot be made, the connection is not made either.
  HRESULT FinalConstruct() {
    if (HRESULT h = consumption_.Create(); FAILED(h)) return h;
    if (HRESULT h = tariffs_.create(); FAILED(h)) return h;
    return S_OK;
  }
  void FinalRelease() {
    consumption_.reset();
    tariffs_.release();
  }

  HRESULT get_Consumption(IZelDataSourceSet** pVal) override { return consumption_.HandOut(pVal); }
  HRESULT get_Tariffs(IZelTariffCollection** pVal) override { return tariffs_.handOut(pVal); }
  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_IsUsed(VARIANT* pVal) override;
  HRESULT NewTariff(BSTR Name, IZelTariff** pVal) override {
    return Model::Guard("NewTariff", [&] { return tariffs_.newTariff(this->get_Owner(), Name, pVal); });
  }
  HRESULT DeleteTariff(IZelTariff* Tariff, VARIANT* IsDeleted) override {
    return Model::Guard("DeleteTariff", [&] { return tariffs_.deleteTariff(this->get_Owner(), Tariff, IsDeleted); });
  }

  CDataSourceSet* consumption() const { return consumption_.get(); }
  CTariffCollection* tariffs() const { return tariffs_.get(); }

  // The owner (the site's building) of the connection, its consumption
  // value and its tariffs.
  void setRoot(CRootImpl* building) {
    this->set_Owner(building);
    if (consumption_) consumption_->setRoot(building);
    if (CTariffCollection* list = tariffs_.get())
      for (CTariffImpl* tariff : list->items()) tariff->set_Owner(building);
  }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // Start tag with ID, the record values, the CONSUMPTION line, the tariffs.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteObjectElement(out, tag, depth, *this, [&] {
      return Impl::streamElement(out, tag, depth) && consumption_ &&
             WriteValueWithSource(out, "CONSUMPTION", depth + 1, *consumption_, false) &&
             tariffs_.write(out, depth + 1);
    });
  }

  // The values (Impl's copyFrom) and copies of the source's tariffs owned
  // by this connection's owner; GlobalId, owner and consumption stay.
  bool copyFrom(const Derived& source) {
    static_cast<Impl&>(*this).copyFrom(source);
    return tariffs_.copyFrom(source.tariffs_, this->get_Owner());
  }
  // A new connection with the source's values, a copy of its consumption
  // and copies of its tariffs, all owned by owner; one reference for the
  // caller, null when it cannot be made.
  static Derived* clone(const Derived& source, CRootImpl* owner) {
    return NewHeldWith<Derived>([&](Derived& copy) {
      static_cast<Impl&>(copy).copyFrom(source);
      copy.set_Owner(owner);
      if (!source.consumption_) return false;
      CDataSourceSet* value = CDataSourceSet::clone(*source.consumption_, owner);
      if (value == nullptr) return false;
      copy.consumption_.Adopt(value);
      return copy.tariffs_.copyFrom(source.tariffs_, owner);
    });
  }

 protected:
  ~CSupplyConnection() = default;

 private:
  Owned<CDataSourceSet> consumption_;
  CTariffList tariffs_;
};

// ------------------------------------------------------------ energy sources
#define QUADREL_ENERGY_SOURCE_VALUES(QUADREL_PROPERTY)                                               \
  QUADREL_PROPERTY(HeatValue, "HEATVALUE", R8, Plain, 0, 0)                                          \
  QUADREL_PROPERTY(UnitHeatvalue, "UNITHEATVALUE", Text, Plain, 0, 0)                                \
  QUADREL_PROPERTY(PrimaryEnergyCoefficient, "PRIMARYENERGYCOEFFICIENT", R8, Plain, 0, 0)            \
  QUADREL_PROPERTY(PrimaryEnergyCoefficientTotal, "PRIMARYENERGYCOEFFICIENTTOTAL", R8, Plain, 0, 0)  \
  QUADREL_PROPERTY(CO2PollutionCoefficient, "CO2POLLUTIONCOEFFICIENT", R8, Plain, 0, 0)              \
  QUADREL_PROPERTY(SO2PollutionCoefficient, "SO2POLLUTIONCOEFFICIENT", R8, Plain, 0, 0)              \
  QUADREL_PROPERTY(NOxPollutionCoefficient, "NOXPOLLUTIONCOEFFICIENT", R8, Plain, 0, 0)              \
  QUADREL_PROPERTY(FractionCalorific, "FRACTIONCALORIFIC", R8, Plain, 0, 0)                          \
  QUADREL_PROPERTY(IsRenewable, "ISRENEWABLE", Bool, Plain, 0, 0)
// The energy source stores every put plainly.
#define QUADREL_ENERGY_SOURCE_CONNECTION(QUADREL_PROPERTY)                  \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                         \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)                         \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 0, 0)           \
  QUADREL_CONNECTION_VALUES(QUADREL_PROPERTY)

class CEnergySourceImpl : public CRecordImpl<CEnergySourceImpl, CHouseServiceConnectionImpl> {
  QUADREL_VALUES(QUADREL_ENERGY_SOURCE_VALUES)
 public:
  // Name, Description, the seven connection values and the nine own ones.
  void copyFrom(const CEnergySourceImpl& source) {
    CHouseServiceConnectionImpl::copyFrom(source);
    copyValues(source);
  }
};

class CEnergySource : public CSupplyConnection<CEnergySource, CEnergySourceImpl, ZelEnergySource, IZelEnergySource> {
 public:
  static constexpr const char* kClassName = "CEnergySource";

  QUADREL_PROPERTIES(QUADREL_ENERGY_SOURCE_CONNECTION)
  QUADREL_PROPERTIES(QUADREL_ENERGY_SOURCE_VALUES)
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  // WorkPrice: outside the interface; stored without comparing.
  HRESULT get_WorkPrice(VARIANT* pVal) { return values::GetVariant<values::R8>(m_WorkPrice, pVal); }
  HRESULT put_WorkPrice(VARIANT newVal) {
    return values::PutVariant<values::R8>(this, "put_WorkPrice", m_WorkPrice, newVal, Setter::Plain, 0, 0);
  }
};

// ------------------------------------------------------------ water terminals
// Every put compares: texts mark 1 and tell the dependants, prices mark 1,
// DisposalPortion marks 2.
#define QUADREL_WATER_TERMINAL_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(DisposalPortion, "DISPOSALPORTION", R8, Marked, 2, 0)
#define QUADREL_WATER_TERMINAL_CONNECTION(QUADREL_PROPERTY)                       \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                               \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 1, 1)                           \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 1, 1)             \
  QUADREL_PROPERTY(ShortDescription, "SHORTDESCRIPTION", Text, Notifying, 1, 1)   \
  QUADREL_PROPERTY(Type, "TYPE", Text, Notifying, 1, 1)                           \
  QUADREL_PROPERTY(Unit, "UNIT", Text, Notifying, 1, 1)                           \
  QUADREL_PROPERTY(BasicPrice, "BASICPRICE", R8, Marked, 1, 0)                    \
  QUADREL_PROPERTY(MeasurePrice, "MEASUREPRICE", R8, Marked, 1, 0)                \
  QUADREL_PROPERTY(ValueAddedTax, "VALUEADDEDTAX", R8, Marked, 1, 0)

class CWaterTerminalImpl : public CRecordImpl<CWaterTerminalImpl, CHouseServiceConnectionImpl> {
  QUADREL_VALUES(QUADREL_WATER_TERMINAL_VALUES)
 public:
  CWaterTerminalImpl() { m_DisposalPortion = 1.0; }
  void copyFrom(const CWaterTerminalImpl& source) {
    CHouseServiceConnectionImpl::copyFrom(source);
    copyValues(source);
  }
};

class CWaterTerminal
    : public CSupplyConnection<CWaterTerminal, CWaterTerminalImpl, ZelWaterTerminal, IZelWaterTerminal> {
 public:
  static constexpr const char* kClassName = "CWaterTerminal";

  QUADREL_PROPERTIES(QUADREL_WATER_TERMINAL_CONNECTION)
  QUADREL_PROPERTIES(QUADREL_WATER_TERMINAL_VALUES)
  using CRootImpl::get_Description;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  // A changed text tells the dependants (after it is stored).
  void fireValueEvent(int) { notifyDependents(); }

  // WorkPrice: outside the interface; compares and marks 1 like BasicPrice.
  HRESULT get_WorkPrice(VARIANT* pVal) { return values::GetVariant<values::R8>(m_WorkPrice, pVal); }
  HRESULT put_WorkPrice(VARIANT newVal) {
    return values::PutVariant<values::R8>(this, "put_WorkPrice", m_WorkPrice, newVal, Setter::Marked, 1, 0);
  }
};

// ------------------------------------------------------------ lists
// A list of supply connections with the ShortDescription lookups (exact,
// case-sensitive) and a GlobalId index for resolving links while a file is
// read.
template <class Derived, class Coclass, class Itf, class ItemCom, class ItemItf>
class CSupplyCollection : public com::ComObjectRoot,
                          public com::ComCoClass<Derived, Coclass::clsid>,
                          public CCollection<Derived, Itf, ItemCom, ItemItf, typename ItemCom::Impl_> {
  using Base = CCollection<Derived, Itf, ItemCom, ItemItf, typename ItemCom::Impl_>;
  using Item = typename ItemCom::Impl_;

 public:
  using Interfaces = com::InterfaceMap<Itf>;

  // The first item with that short description, or null.
  Item* withShortDescription(std::string_view text) const {
    for (Item* item : this->items())
      if (item->m_ShortDescription.get() == text) return item;
    return nullptr;
  }
  bool existShortDescription(std::string_view text) const { return withShortDescription(text) != nullptr; }

  HRESULT ExistShortDescription(BSTR ShortDescription, VARIANT* Exists) override {
    return this->Guard("ExistShortDescription", [&]() -> HRESULT {
      if (HRESULT h = InitOut(Exists); FAILED(h)) return h;
      bool found = false;
      try {
        found = existShortDescription(com::BstrToUtf8(ShortDescription));
      } catch (...) {
        this->LogLine(kLevelError, "ExistShortDescription", "unexpected exception");
      }
      SetBool(Exists, found);
      return S_OK;
    });
  }
  HRESULT GetWithShortDescription(BSTR ShortDescription, ItemItf** pVal) override {
    return this->Guard("GetWithShortDescription", [&]() -> HRESULT {
      if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
      Item* found = nullptr;
      try {
        found = withShortDescription(com::BstrToUtf8(ShortDescription));
      } catch (...) {
        this->LogLine(kLevelError, "GetWithShortDescription", "unexpected exception");
        return S_OK;
      }
      if (found == nullptr) return this->ReportOnly("GetWithShortDescription", "unknown shortdescription");
      return HandOut(static_cast<ItemCom*>(found), pVal);
    });
  }

  // The first item with that GlobalId, found through an index that is
  // made again only when it misses or is out of date (GlobalIds are
  // taken after the items are listed).
  Item* findGlobalId(std::string_view id) {
    if (Item* item = lookup(id)) return item;
    index_.clear();
    for (Item* item : this->items()) index_.emplace(item->get_GlobalId().get(), item);
    return lookup(id);
  }

 private:
  Item* lookup(std::string_view id) const {
    auto it = index_.find(std::string(id));
    if (it == index_.end()) return nullptr;
    Item* item = it->second;
    // The entry may be of an item that left or took another id.
    if (this->indexOf(item) < 0 || item->get_GlobalId().get() != id) return nullptr;
    return item;
  }
  std::unordered_map<std::string, Item*> index_;
};

class CEnergySourceCollection : public CSupplyCollection<CEnergySourceCollection, ZelEnergySourceCollection, IZelEnergySourceCollection,
                                                         CEnergySource, IZelEnergySource> {
 public:
  static constexpr const char* kClassName = "CEnergySourceCollection";
  static constexpr CollectionPolicy kPolicy = kQuietNullCheckedCollection;
};

class CWaterTerminalCollection : public CSupplyCollection<CWaterTerminalCollection, ZelWaterTerminalCollection, IZelWaterTerminalCollection,
                                                          CWaterTerminal, IZelWaterTerminal> {
 public:
  static constexpr const char* kClassName = "CWaterTerminalCollection";
  static constexpr CollectionPolicy kPolicy = kReportingCollection;
};

// ------------------------------------------------------------ shared members
template <class Derived, class Impl, class Coclass, class Itf>
zel::CXmlHandler* CSupplyConnection<Derived, Impl, Coclass, Itf>::startElement(const zel::StartElementEvent& event) {
  const std::string tag = this->getString(event);
  if (tag == "CONSUMPTION"sv) {
    com::ComObject<CDataSourceSet>* value = nullptr;
    if (FAILED(CreateHeld(&value))) return zel::gSwallowTagSet;
    ReadValueWithSource(event, *value, false);
    value->setRoot(this->get_Owner());
    consumption_.Adopt(value);
    return zel::gSwallowTagSet;
  }
  if (tag == "TARIFF"sv) return tariffs_.read(this->get_Owner(), event);
  return Impl::startElement(event);
}

// Whether object is a building.
bool IsBuilding(CRootImpl* object);
// The building's IZelBuilding, or null (CConfiguration.cpp).
HRESULT HandOutBuilding(CRootImpl* building, IZelBuilding** pVal);
// Whether the building's site has the energy source or water terminal in
// use; false (with the line "<class>::get_IsUsed - building not set") when
// there is no building.
bool IsEnergySourceUsed(CRootImpl* building, const std::string& globalId);
bool IsWaterTerminalUsed(CRootImpl* building, const std::string& globalId);

template <class Derived, class Impl, class Coclass, class Itf>
HRESULT CSupplyConnection<Derived, Impl, Coclass, Itf>::get_Building(IZelBuilding** pVal) {
  return Model::Guard("get_Building", [&] { return HandOutBuilding(this->get_Owner(), pVal); });
}

template <class Derived, class Impl, class Coclass, class Itf>
HRESULT CSupplyConnection<Derived, Impl, Coclass, Itf>::get_IsUsed(VARIANT* pVal) {
  return Model::Guard("get_IsUsed", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    CRootImpl* building = this->get_Owner();
    if (!IsBuilding(building)) {
      Model::LogLine(kLevelError, "get_IsUsed", "building not set");
      SetBool(pVal, false);
      return S_OK;
    }
    const std::string& id = this->CRootImpl::get_GlobalId().get();
    if constexpr (std::is_same_v<Derived, CEnergySource>)
      SetBool(pVal, IsEnergySourceUsed(building, id));
    else
      SetBool(pVal, IsWaterTerminalUsed(building, id));
    return S_OK;
  });
}

}  // namespace quadrel
