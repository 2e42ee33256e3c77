// Energy-source consumption relationships: one consumer of a building (a
// plant device, appliance, fixture or meter) uses one energy source of the
// building's site, with a consumption value. The relationship links the
// site's energy source without a reference (a source that ends is no
// longer named) and owns its consumption value.
//
// CConsumptionRelationships<Derived> is what every consumer class adds:
// its relationship list, the three automation members (through
// QUADREL_CONSUMPTION_RELATIONSHIP_MEMBERS), the reader of
// "ENERGYSOURCECONSUMPTIONRELATIONSHIP" elements, the writer and the copy.
#pragma once

#include <string>

#include "CChildObject.h"
#include "CDataSourceSet.h"
#include "CLink.h"
#include "CSupply.h"

namespace quadrel {

class CEnergySourceConsumptionRelationshipImpl : public CRootImpl {
 public:
  CEnergySourceImpl* energySource() const { return energySource_.get(); }
  void setEnergySource(CEnergySourceImpl* source) { energySource_.set(source); }
  CDataSourceSet* consumption() const { return consumption_.get(); }

  // The collection's name lookups go by the energy source's Name; a
  // relationship without one never matches.
  const std::string* collectionName() const {
    return energySource() ? &energySource()->get_Name().get() : nullptr;
  }

 protected:
  Owned<CDataSourceSet> consumption_;

 private:
  CLink<CEnergySourceImpl> energySource_;
};

class CEnergySourceConsumptionRelationship
    : public CModelObject<CEnergySourceConsumptionRelationship, CEnergySourceConsumptionRelationshipImpl,
                          ZelEnergySourceConsumptionRelationship, IZelEnergySourceConsumptionRelationship> {
 public:
  static constexpr const char* kClassName = "CEnergySourceConsumptionRelationship";

  // The consumption value is needed by the writer: a relationship whose
  // value cannot be made is not made either.
  HRESULT FinalConstruct() { return consumption_.Create(); }
  void FinalRelease() { consumption_.reset(); }

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;
  HRESULT get_EnergySource(IZelEnergySource** pVal) override;
  HRESULT get_Consumption(IZelDataSourceSet** pVal) override;

  // A new relationship with a copy of the source's consumption owned by
  // building and no energy source (the caller links one); one reference
  // for the caller, null when it cannot be made.
  static CEnergySourceConsumptionRelationship* clone(const CEnergySourceConsumptionRelationshipImpl& source,
                                                     CRootImpl* building);
  // A new relationship of source with its consumption read from the
  // element's attributes; null when it cannot be made.
  static CEnergySourceConsumptionRelationship* make(CEnergySourceImpl* source);
  void readConsumption(const zel::StartElementEvent& event) { ReadValueWithSource(event, *consumption_, false); }
};

class CEnergySourceConsumptionRelationshipCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CEnergySourceConsumptionRelationshipCollection,
                             ZelEnergySourceConsumptionRelationshipCollection::clsid>,
      public CCollection<CEnergySourceConsumptionRelationshipCollection,
                         IZelEnergySourceConsumptionRelationshipCollection, CEnergySourceConsumptionRelationship,
                         IZelEnergySourceConsumptionRelationship, CEnergySourceConsumptionRelationshipImpl>,
      public com::SupportErrorInfo<IZelEnergySourceConsumptionRelationshipCollection> {
 public:
  static constexpr const char* kClassName = "CEnergySourceConsumptionRelationshipCollection";
  static constexpr CollectionPolicy kPolicy = kReportingSilentGetFirstCollection;
  using Interfaces = com::InterfaceMap<IZelEnergySourceConsumptionRelationshipCollection, ISupportErrorInfo>;

  // The Name of the first energy source not called "POWER", "POWER" when
  // all are, "" for an empty list.
  HRESULT get_MainSource(BSTR* Source) override;
};

// Finds the energy source a relationship element names: the site of the
// owner's building, by GlobalId; null when there is none.
CEnergySourceImpl* SiteEnergySource(CRootImpl* building, const std::string& globalId);
// The owner's building's site energy sources (null without a building).
CEnergySourceCollection* SiteEnergySources(CRootImpl* building);

template <class Derived>
class CConsumptionRelationships {
 public:
  using Relationship = CEnergySourceConsumptionRelationship;
  using List = CEnergySourceConsumptionRelationshipCollection;

  // The list is needed by the writer: the owner is not made without it.
  HRESULT createRelationships() { return relationships_.Create(); }
  void releaseRelationships() {
    if (relationships_) ReleaseItems<Relationship>(*relationships_);
    relationships_.reset();
  }
  List* relationships() const { return relationships_.get(); }

  HRESULT getRelationships(IZelEnergySourceConsumptionRelationshipCollection** pVal) {
    return relationships_.HandOut(pVal);
  }

  // A relationship to the energy source of the owner's site that has the
  // GlobalId of pEnergySource.
  HRESULT newRelationship(IZelEnergySource* pEnergySource, IZelEnergySourceConsumptionRelationship** pVal) {
    constexpr const char* method = "NewEnergySourceConsumptionRelationship";
    return Derived::Guard(method, [&]() -> HRESULT {
      if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
      if (pEnergySource == nullptr) return Derived::ReportFailure(method, "invalid energy source pointer!");
      BSTR id = nullptr;
      if (HRESULT h = pEnergySource->get_GlobalId(&id); FAILED(h)) return h;
      const std::string text = com::BstrToUtf8(id);
      SysFreeString(id);
      CEnergySourceImpl* source = SiteEnergySource(sourceBuilding(), text);
      if (source == nullptr) return Derived::ReportFailure(method, "unknown energy source pointer!");
      Relationship* relationship = Relationship::make(source);
      if (relationship == nullptr || !relationships_) return E_OUTOFMEMORY;
      relationships_->push_back(relationship);
      return HandOut(relationship, pVal);
    });
  }

  HRESULT deleteRelationship(IZelEnergySourceConsumptionRelationship* pRelationship, VARIANT* IsDeleted) {
    constexpr const char* method = "DeleteEnergySourceConsumptionRelationship";
    return Derived::Guard(method, [&]() -> HRESULT {
      if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
      if (pRelationship == nullptr)
        return Derived::ReportFailure(method, "invalid energy source consumption relationship pointer!");
      BSTR id = nullptr;
      if (HRESULT h = pRelationship->get_GlobalId(&id); FAILED(h)) return h;
      const std::string text = com::BstrToUtf8(id);
      SysFreeString(id);
      CEnergySourceConsumptionRelationshipImpl* found = relationships_ ? relationships_->withGlobalId(text) : nullptr;
      if (found == nullptr)
        return Derived::ReportFailure(method, "unknown energy source consumption relationship pointer!");
      relationships_->remove(found);
      ReleaseItem<Relationship>(found);
      SetBool(IsDeleted, true);
      return S_OK;
    });
  }

  // The reader of one "ENERGYSOURCECONSUMPTIONRELATIONSHIP" element: a new
  // relationship to the site's source named by REFERENCE; an unknown
  // source or a failed creation drops the element silently.
  zel::CXmlHandler* readRelationship(const zel::StartElementEvent& event) {
    CEnergySourceImpl* source = SiteEnergySource(sourceBuilding(), CRootImpl::referenceOf(event));
    if (source != nullptr && relationships_) {
      if (Relationship* relationship = Relationship::make(source)) {
        relationship->readConsumption(event);
        relationships_->push_back(relationship);
      }
    }
    return zel::gSwallowTagSet;
  }
  static bool isRelationshipTag(const std::string& tag) { return tag == "ENERGYSOURCECONSUMPTIONRELATIONSHIP"sv; }

  // One line per relationship: REFERENCE, then the consumption's
  // CHANNELID, SINGLEVALUE and TYPE.
  bool writeRelationships(std::ostream& out, int depth) const;

  // Copies of the source's relationships (consumption owned by building),
  // each linked to mapSource(its source's energy source), appended here.
  template <class Map>
  bool copyRelationships(const CConsumptionRelationships& source, CRootImpl* building, Map&& mapSource) {
    if (!relationships_ || !source.relationships_) return false;
    for (CEnergySourceConsumptionRelationshipImpl* item : source.relationships_->items()) {
      Relationship* copy = Relationship::clone(*item, building);
      if (copy == nullptr) return false;
      copy->setEnergySource(mapSource(item->energySource()));
      relationships_->push_back(copy);
    }
    return true;
  }

 private:
  Derived* owner() { return static_cast<Derived*>(this); }
  // The building whose site has the sources: the owner's owner object,
  // unless the owner class names it (consumerBuilding(); a plant device
  // reaches its building through its system).
  CRootImpl* sourceBuilding() {
    if constexpr (requires(Derived& d) { d.consumerBuilding(); })
      return owner()->consumerBuilding();
    else
      return owner()->get_Owner();
  }
  Owned<List> relationships_;
};

// One relationship's line.
bool WriteRelationship(std::ostream& out, int depth, const CEnergySourceConsumptionRelationshipImpl& relationship);

template <class Derived>
bool CConsumptionRelationships<Derived>::writeRelationships(std::ostream& out, int depth) const {
  if (!relationships_) return true;
  for (CEnergySourceConsumptionRelationshipImpl* item : relationships_->items())
    if (!WriteRelationship(out, depth, *item)) return false;
  return true;
}

}  // namespace quadrel

// The three automation members of a consumer class.
#define QUADREL_CONSUMPTION_RELATIONSHIP_MEMBERS                                                              \
  HRESULT get_EnergySourceConsumptionRelationships(IZelEnergySourceConsumptionRelationshipCollection** pVal) \
      override {                                                                                              \
    return this->getRelationships(pVal);                                                                      \
  }                                                                                                           \
  HRESULT NewEnergySourceConsumptionRelationship(IZelEnergySource* pEnergySource,                             \
                                                 IZelEnergySourceConsumptionRelationship** pVal) override {   \
    return this->newRelationship(pEnergySource, pVal);                                                        \
  }                                                                                                           \
  HRESULT DeleteEnergySourceConsumptionRelationship(                                                          \
      IZelEnergySourceConsumptionRelationship* pEnergySourceConsumptionRelationship, VARIANT* IsDeleted)      \
      override {                                                                                              \
    return this->deleteRelationship(pEnergySourceConsumptionRelationship, IsDeleted);                         \
  }
