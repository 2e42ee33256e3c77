// The storey and the building part with their collections.
//
// A storey is one level of a building: its spaces (listed without
// references: the building's space list holds those), its level number
// (0 upwards above ground, -1 downwards below) and its quantities, which
// fall back to the sum over its spaces while they are 0. Its collection
// answers the level lookups.
//
// A building part groups spaces of one building across storeys; a space
// belongs to at most one part and names it (its BuildingPart link).
// AddSpace and RemoveSpace keep both sides together.
#pragma once

#include <ostream>
#include <string>

#include "CSpace.h"

namespace quadrel {

// VARIANT to double by conversion; false when it cannot be converted.
bool VariantToDouble(const VARIANT& v, double& out);

// The sum of a quantity getter over the interfaces Itf of the items (a
// failing getter or a value that is no number counts 0).
template <class Itf, class Item>
double SumQuantity(const CCollectionImpl<Item*>& items, HRESULT (Itf::*get)(VARIANT*)) {
  double sum = 0.0;
  for (Item* item : items.items()) {
    auto* com = dynamic_cast<Itf*>(item);
    if (com == nullptr) continue;
    VARIANT v;
    VariantInit(&v);
    double value = 0.0;
    if (SUCCEEDED((com->*get)(&v)) && VariantToDouble(v, value)) sum += value;
    VariantClear(&v);
  }
  return sum;
}

// ------------------------------------------------------------ storey
#define QUADREL_STOREY_VALUES(QUADREL_PROPERTY)                  \
  QUADREL_PROPERTY(TotalHeight, "TOTALHEIGHT", R8, Plain, 0, 0)  \
  QUADREL_PROPERTY(TotalArea, "TOTALAREA", R8, Fallback, 0, 0)   \
  QUADREL_PROPERTY(GrossArea, "GROSSAREA", R8, Fallback, 0, 0)   \
  QUADREL_PROPERTY(TotalExtent, "TOTALEXTENT", R8, Plain, 0, 0)  \
  QUADREL_PROPERTY(TotalVolume, "TOTALVOLUME", R8, Fallback, 0, 0) \
  QUADREL_PROPERTY(GrossVolume, "GROSSVOLUME", R8, Fallback, 0, 0) \
  QUADREL_PROPERTY(Level, "LEVEL", I4, ReadOnly, 0, 0)

// The texts of the bases with their events (dispids of the storey events).
#define QUADREL_STOREY_ROOT(QUADREL_PROPERTY)                                    \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                              \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 1, 1)                          \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Plain, 1, 2)                \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Notifying, 1, 5)              \
  QUADREL_PROPERTY(GraphicRepresentation, "GRAPHICREPRESENTATION", Text, Plain, 0, 0)

class CBuildingStoreyImpl : public CRecordImpl<CBuildingStoreyImpl, CProductImpl> {
  QUADREL_VALUES(QUADREL_STOREY_VALUES)
 public:
  int get_Level() const { return m_Level.get(); }
  void set_Level(int level) { m_Level = level; }
  CSpaceCollection* spaces() const { return spaces_; }

 protected:
  CSpaceCollection* spaces_ = nullptr;
};

class CBuildingStorey : public com::ComObjectRoot,
                        public com::ComCoClass<CBuildingStorey, ZelBuildingStorey::clsid>,
                        public CBuildingStoreyImpl,
                        public CProxy__IZelBuildingStoreyEvents,
                        public com::ConnectionPointContainerImpl<CBuildingStorey, CProxy__IZelBuildingStoreyEvents>,
                        public CAttributeHolder<CBuildingStorey, com::DispatchImpl<IZelBuildingStorey>>,
                        public CProductParts<CBuildingStorey>,
                        public CModelClass<CBuildingStorey> {
 public:
  using Impl_ = CBuildingStoreyImpl;
  static constexpr const char* kClassName = "CBuildingStorey";
  using Interfaces = com::InterfaceMap<IZelBuildingStorey, IConnectionPointContainer>;
  using CModelClass<CBuildingStorey>::Guard;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_STOREY_ROOT)
  QUADREL_PROPERTIES(QUADREL_STOREY_VALUES)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  using CBuildingStoreyImpl::get_Level;
  QUADREL_PRODUCT_MEMBERS(CBuildingStorey)
  QUADREL_PRODUCT_DELETE_MEMBER(CBuildingStorey)

  // The stored quantity, or while it is 0 the sum over the spaces.
  HRESULT get_TotalArea(VARIANT* pVal) override { return quantity(&IZelSpace::get_TotalArea, m_TotalArea, pVal); }
  HRESULT get_GrossArea(VARIANT* pVal) override { return quantity(&IZelSpace::get_GrossArea, m_GrossArea, pVal); }
  HRESULT get_TotalVolume(VARIANT* pVal) override {
    return quantity(&IZelSpace::get_TotalVolume, m_TotalVolume, pVal);
  }
  HRESULT get_GrossVolume(VARIANT* pVal) override {
    return quantity(&IZelSpace::get_GrossVolume, m_GrossVolume, pVal);
  }
  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_Spaces(IZelSpaceCollection** pVal) override;
  HRESULT IsManaged(VARIANT* pVal) override;
  HRESULT get_AdministrationEntity(IZelAdministrationEntity** pVal) override;
  HRESULT get_SpacesWithoutBuildingPart(IZelSpaceCollection** pVal) override;

  IUnknown* unknown() override { return static_cast<IZelBuildingStorey*>(this); }
  const char* productKind() const override { return "BuildingStorey"; }
  void fireValueEvent(int dispid);
  void markModified(int n) override { MarkBuildingModified(get_Owner(), n); }
  // The building becomes the owner of the storey and of its space list.
  void set_Parent(CRootImpl* building);
  // Puts space on this storey (the space's storey link and the list).
  void addSpace(CSpace* space);
  // 1 TotalArea, 2 GrossArea, 3 GrossVolume, 4 TotalVolume through the
  // getters; 0.0 with "CBuildingStorey::calcParam - param not supported."
  // for another number or a failing getter.
  double calcParam(int param);
  // A copy with the product's values, the quantities, the level, the
  // attributes, placement and representation; no owner, no spaces (one
  // reference for the caller), or null.
  CBuildingStorey* clone();

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // The values, ADDITIONALATTRIBUTE, PLACEMENT, GEOMETRICREPRESENTATION,
  // then each space as SPACE.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  HRESULT quantity(HRESULT (IZelSpace::*get)(VARIANT*), const zel::CXmlDouble& stored,
                   VARIANT* pVal);
  // The open flags and storey id of the read under way say whether this
  // storey reads its spaces.
  bool readsSpaces() const;
  Owned<CSpaceCollection> spaceList_;
};

// The storeys of a building (or a new list made for a question); holds no
// references.
class CBuildingStoreyCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CBuildingStoreyCollection, ZelBuildingStoreyCollection::clsid>,
      public CCollection<CBuildingStoreyCollection, IZelBuildingStoreyCollection, CBuildingStorey,
                         IZelBuildingStorey, CBuildingStoreyImpl> {
 public:
  static constexpr const char* kClassName = "CBuildingStoreyCollection";
  static constexpr CollectionPolicy kPolicy = kQuietCollection;
  using Interfaces = com::InterfaceMap<IZelBuildingStoreyCollection>;

  HRESULT GetWithExternalId(BSTR GlobalId, IZelBuildingStorey** pVal) override {
    return Guard("GetWithExternalId", [&] { return ItemWithExternalId(*this, GlobalId, pVal); });
  }
  HRESULT GetBottommost(IZelBuildingStorey** pVal) override;
  HRESULT GetTopmost(IZelBuildingStorey** pVal) override;
  HRESULT GetNext(IZelBuildingStorey* baseStorey, IZelBuildingStorey** pVal) override;
  HRESULT GetPrev(IZelBuildingStorey* baseStorey, IZelBuildingStorey** pVal) override;
  HRESULT GetWithLevel(VARIANT vLevel, IZelBuildingStorey** pVal) override;

  // The first storey of that level, of the lowest (sign -1) or highest
  // (sign 1) level; null when none.
  CBuildingStorey* withLevel(int level) const;
  CBuildingStorey* extreme(int sign) const;

 private:
  HRESULT neighbour(std::string_view method, IZelBuildingStorey* base, int step, IZelBuildingStorey** pVal);
  HRESULT handOut(CBuildingStorey* storey, IZelBuildingStorey** pVal) const;
};

// ------------------------------------------------------------ building part
#define QUADREL_PART_ROOT(QUADREL_PROPERTY)                           \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)                                   \
  QUADREL_PROPERTY(ExternalId, "EXTERNALID", Text, Notifying, 1, 5)   \
  QUADREL_PROPERTY(Name, "NAME", Text, Notifying, 1, 1)               \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Notifying, 1, 2)

class CBuildingPartImpl : public CProductImpl {
 public:
  CSpaceCollection* spaces() const { return spaces_; }

 protected:
  CSpaceCollection* spaces_ = nullptr;
};

class CBuildingPart : public com::ComObjectRoot,
                      public com::ComCoClass<CBuildingPart, ZelBuildingPart::clsid>,
                      public CBuildingPartImpl,
                      public CProxy__IZelBuildingPartEvents,
                      public com::ConnectionPointContainerImpl<CBuildingPart, CProxy__IZelBuildingPartEvents>,
                      public CAttributeHolder<CBuildingPart, com::DispatchImpl<IZelBuildingPart>>,
                      public CModelClass<CBuildingPart> {
 public:
  using Impl_ = CBuildingPartImpl;
  static constexpr const char* kClassName = "CBuildingPart";
  using Interfaces = com::InterfaceMap<IZelBuildingPart, IConnectionPointContainer>;
  using CModelClass<CBuildingPart>::Guard;

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_PART_ROOT)
  using CRootImpl::get_Description;
  using CRootImpl::get_ExternalId;
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;

  HRESULT get_Building(IZelBuilding** pVal) override;
  HRESULT get_Spaces(IZelSpaceCollection** pVal) override;
  HRESULT AddSpace(IZelSpace* pVal, VARIANT* Successful) override;
  HRESULT RemoveSpace(IZelSpace* pVal, VARIANT* Successful) override;
  HRESULT get_BuildingStoreys(IZelBuildingStoreyCollection** pVal) override;

  IUnknown* unknown() override { return static_cast<IZelBuildingPart*>(this); }
  void fireValueEvent(int dispid);
  void markModified(int n) override { MarkBuildingModified(get_Owner(), n); }
  // The building becomes the owner of the part and of its space list.
  void set_Parent(CRootImpl* building);
  // Puts space into this part (the space's part link and the list);
  // removeSpace clears both; removeAllSpaces clears every space's link and
  // empties the list. None fires or marks.
  void addSpace(CSpace* space);
  void removeSpace(CSpace* space);
  void removeAllSpaces();
  // A copy with the product's values and the attributes; no owner, no
  // spaces (one reference for the caller), or null.
  CBuildingPart* clone();

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // The product's values, ADDITIONALATTRIBUTE, a SPACE REFERENCE line per
  // space.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  Owned<CSpaceCollection> spaceList_;
};

// The building parts of a building. Out of range GetAt logs "index out of
// range" and answers null with S_OK; an index that is no number logs and
// fails.
class CBuildingPartCollection
    : public com::ComObjectRoot,
      public com::ComCoClass<CBuildingPartCollection, ZelBuildingPartCollection::clsid>,
      public CCollection<CBuildingPartCollection, IZelBuildingPartCollection, CBuildingPart, IZelBuildingPart,
                         CBuildingPartImpl> {
 public:
  static constexpr const char* kClassName = "CBuildingPartCollection";
  static constexpr CollectionPolicy kPolicy = kLoggingRangeCollection;
  using Interfaces = com::InterfaceMap<IZelBuildingPartCollection>;

  HRESULT GetWithExternalId(BSTR GlobalId, IZelBuildingPart** pVal) override {
    return Guard("GetWithExternalId", [&] { return ItemWithExternalId(*this, GlobalId, pVal); });
  }
};

}  // namespace quadrel
