// The base chain of the model's placed things:
//
//   CRootImpl -> CSimulatingUnitImpl (report text)
//             -> CProductImpl (graphic representation, label; one
//                representation item and one placement, and the net pair
//                that only spaces use)
//             -> CSpatialElementImpl (its element relationships)
//             -> CElementImpl (with the configuration mix-in
//                CConfigurableImpl: count, type, category, its space)
//
// Each writes its own values before those of its base and reads its own
// tags first. The representation and the placement are read and written by
// the COM class of each product kind (CProductParts), not here.
#pragma once

#include <string>

#include "CLink.h"
#include "Record.h"
#include "com/unknown.h"

namespace quadrel {

class CGeometricRepresentationItemImpl;
class CPlacementImpl;
class CProductImpl;
class CElementRelationshipImpl;
template <class P>
class CCollectionImpl;

#define QUADREL_SIMULATING_UNIT_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(ReportText, "REPORTTEXT", Text, Plain, 0, 0)

class CSimulatingUnitImpl : public CRecordImpl<CSimulatingUnitImpl> {
  QUADREL_VALUES(QUADREL_SIMULATING_UNIT_VALUES)
 public:
  void copyFrom(const CSimulatingUnitImpl& other) {
    copyValues(other);
    copyNameAndDescription(other);
    set_ExternalId(other.get_ExternalId().get());
  }
};

#define QUADREL_PRODUCT_VALUES(QUADREL_PROPERTY)                               \
  QUADREL_PROPERTY(GraphicRepresentation, "GRAPHICREPRESENTATION", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(Label, "LABEL", Text, Plain, 0, 0)

class CProductImpl : public CRecordImpl<CProductImpl, CSimulatingUnitImpl> {
  QUADREL_VALUES(QUADREL_PRODUCT_VALUES)
 public:
  // The links; each holds one reference of the product's COM class.
  CGeometricRepresentationItemImpl* get_GeometricRepresentation() const { return representation_; }
  void set_GeometricRepresentation(CGeometricRepresentationItemImpl* item) { representation_ = item; }
  CPlacementImpl* get_Placement() const { return placement_; }
  void set_Placement(CPlacementImpl* placement) { placement_ = placement; }
  CGeometricRepresentationItemImpl* get_NetGeometricRepresentation() const { return netRepresentation_; }
  void set_NetGeometricRepresentation(CGeometricRepresentationItemImpl* item) { netRepresentation_ = item; }
  CPlacementImpl* get_NetPlacement() const { return netPlacement_; }
  void set_NetPlacement(CPlacementImpl* placement) { netPlacement_ = placement; }

  // The product kind by its kind name (the product collection's table);
  // null for a product of no kind (a bare product). Each product class
  // answers for itself.
  virtual const char* productKind() const { return nullptr; }
  // The COM identity of the product (null for one that is no COM object).
  virtual IUnknown* unknown() { return nullptr; }

  // GraphicRepresentation and Label, then the simulating unit's values.
  void copyFrom(const CProductImpl& other) {
    copyValues(other);
    CSimulatingUnitImpl::copyFrom(other);
  }

 private:
  CGeometricRepresentationItemImpl* representation_ = nullptr;
  CPlacementImpl* placement_ = nullptr;
  CGeometricRepresentationItemImpl* netRepresentation_ = nullptr;
  CPlacementImpl* netPlacement_ = nullptr;
};

// A product that can hold elements: its relationship list is made by the
// COM class of each owner kind (null until then).
class CSpatialElementImpl : public CProductImpl {
 public:
  using RelationshipList = CCollectionImpl<CElementRelationshipImpl*>;
  RelationshipList* get_ElementRelationships() const { return elementRelationships_; }
  void set_ElementRelationships(RelationshipList* list) { elementRelationships_ = list; }
  void copyFrom(const CSpatialElementImpl& other) { CProductImpl::copyFrom(other); }

 private:
  RelationshipList* elementRelationships_ = nullptr;
};

// The values of an element configuration, in declaration order. Building,
// ObserveChange, ChangePending and the material layer set are not stored.
// ConfigType (CONFIGTYPE, a text) is every element's: each reads and
// writes it. The others only configurations use, and they are kept apart
// (QUADREL_SPARSE_VALUES): before ConfigType the template's group and
// subgroup, after it the rest.
#define QUADREL_CONFIGURABLE_HEAD(QUADREL_PROPERTY)                   \
  QUADREL_PROPERTY(TemplateGroup, "TEMPLATEGROUP", Text, Plain, 0, 0) \
  QUADREL_PROPERTY(TemplateSubgroup, "TEMPLATESUBGROUP", Text, Plain, 0, 0)
#define QUADREL_CONFIGURABLE_TAIL(QUADREL_PROPERTY)                                                    \
  QUADREL_PROPERTY(AdjacentTo, "ADJACENTTO", Text, Plain, 0, 0)                                        \
  QUADREL_PROPERTY(ReportText, "REPORTTEXT", Text, Plain, 0, 0)                                        \
  QUADREL_PROPERTY(IsPreFacade, "ISPREFACADE", Bool, Plain, 0, 0)                                      \
  QUADREL_PROPERTY(HasMuntin, "HASMUNTIN", Bool, Plain, 0, 0)                                          \
  QUADREL_PROPERTY(DefaultArea, "DEFAULTAREA", R8, Plain, 0, 0)                                        \
  QUADREL_PROPERTY(DiffusionSettings, "DIFFUSIONSETTINGS", Text, Plain, 0, 0)                          \
  QUADREL_PROPERTY(ThermalRatingFacade, "THERMALRATINGFACADE", R8, Plain, 0, 0)                        \
  QUADREL_PROPERTY(AbsorptionCoefficient, "ABSORPTIONCOEFFICIENT", R8, Plain, 0, 0)                    \
  QUADREL_PROPERTY(FireResistanceClass, "FIRERESISTANCECLASS", Text, Plain, 0, 0)                      \
  QUADREL_PROPERTY(SoundReductionIndex, "SOUNDREDUCTIONINDEX", R8, Plain, 0, 0)                        \
  QUADREL_PROPERTY(ThermalRating, "THERMALRATING", R8, Plain, 0, 0)                                    \
  QUADREL_PROPERTY(Thickness, "THICKNESS", R8, Plain, 0, 0)                                            \
  QUADREL_PROPERTY(InternalConvectiveSurfaceCoefficient, "INTERNALCONVECTIVESURFACECOEFFICIENT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(InternalTotalSurfaceCoefficient, "INTERNALTOTALSURFACECOEFFICIENT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(ExternalTotalSurfaceCoefficient, "EXTERNALTOTALSURFACECOEFFICIENT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(InternalEmissivity, "INTERNALEMISSIVITY", R8, Plain, 0, 0)                          \
  QUADREL_PROPERTY(ExternalEmissivity, "EXTERNALEMISSIVITY", R8, Plain, 0, 0)
#define QUADREL_CONFIGURABLE_SPARSE(QUADREL_PROPERTY) \
  QUADREL_CONFIGURABLE_HEAD(QUADREL_PROPERTY)         \
  QUADREL_CONFIGURABLE_TAIL(QUADREL_PROPERTY)

struct ConfigKind;

// The configuration mix-in: the values only (the change notification comes
// with the configurations). Objects are destroyed through it too, hence its
// own virtual destructor.
class CConfigurableImpl {
  QUADREL_SPARSE_VALUES(ConfigValues, QUADREL_CONFIGURABLE_SPARSE)
  QUADREL_SPARSE_BLOCK(ConfigValues)

 public:
  zel::CXmlString m_ConfigType;
  zel::CXmlString& value_ConfigType() { return m_ConfigType; }
  const zel::CXmlString& value_ConfigType() const { return m_ConfigType; }

  // The handler of a value's element, null for other tags.
  zel::CXmlHandler* readValue(const std::string& tag) {
    if (tag == std::string_view("CONFIGTYPE")) return &m_ConfigType;
    return readSparse_ConfigValues(tag);
  }
  // The values at depth + 1 in list order; false at the first that fails.
  bool streamValues(std::ostream& out, int depth) {
    ConfigValues& shown = sparseShown();
    QUADREL_CONFIGURABLE_HEAD(QUADREL_SPARSE_WRITE)
    if (!m_ConfigType.streamElement(out, "CONFIGTYPE", depth + 1)) return false;
    QUADREL_CONFIGURABLE_TAIL(QUADREL_SPARSE_WRITE)
    return true;
  }
  void copyValues(const CConfigurableImpl& other) {
    m_ConfigType = other.m_ConfigType;
    copySparseValues(other.sparseValues());
  }

  CConfigurableImpl() = default;
  CConfigurableImpl(const CConfigurableImpl&) = delete;
  CConfigurableImpl& operator=(const CConfigurableImpl&) = delete;
  virtual ~CConfigurableImpl() = default;

  CRootImpl* get_Building() const { return building_.get(); }
  void set_Building(CRootImpl* building) { building_.set(building); }
  bool get_ObserveChange() const { return observeChange_; }
  void set_ObserveChange(bool value) { observeChange_ = value; }
  bool get_ChangePending() const { return changePending_; }
  void set_ChangePending(bool value) { changePending_ = value; }
  CRootImpl* get_MaterialLayerSet() const { return materialLayerSet_; }
  void set_MaterialLayerSet(CRootImpl* set) { materialLayerSet_ = set; }

  void copyFrom(const CConfigurableImpl& other) { copyValues(other); }

  // The kind KindOf found for the configuration and its object's IUnknown
  // (no reference): a configuration's class never changes, so the kinds'
  // type tests run once per object, not at every hand-out and filter.
  const ConfigKind* knownKind() const { return knownKind_; }
  IUnknown* knownUnknown() const { return knownUnknown_; }
  void noteKind(const ConfigKind* kind, IUnknown* unknown) {
    knownKind_ = kind;
    knownUnknown_ = unknown;
  }

 private:
  const ConfigKind* knownKind_ = nullptr;
  IUnknown* knownUnknown_ = nullptr;
  CLink<CRootImpl> building_;
  bool observeChange_ = true;
  bool changePending_ = false;
  CRootImpl* materialLayerSet_ = nullptr;
};

// The base of every placed element.
class CElementImpl : public CSpatialElementImpl, public CConfigurableImpl {
 public:
  CElementImpl() { count_ = 1; }

  CRootImpl* get_Profile() const { return profile_; }
  void set_Profile(CRootImpl* profile) { profile_ = profile; }
  CRootImpl* get_Space() const { return space_.get(); }
  void set_Space(CRootImpl* space) { space_.set(space); }
  int get_Count() const { return count_.get(); }
  void set_Count(int count) { count_ = count; }
  zel::CXmlString& get_Type() { return type_; }
  void set_Type(std::string_view text) { type_ = std::string(text); }
  zel::CXmlString& get_Categorie() { return categorie_; }
  void set_Categorie(std::string_view text) { categorie_ = std::string(text); }
  CRootImpl* get_EnergySourceConsumptionRelationships() const { return consumption_; }
  void set_EnergySourceConsumptionRelationships(CRootImpl* list) { consumption_ = list; }

  // The owner and the configuration mix-in's building together.
  void set_Parent(CRootImpl* owner) {
    set_Owner(owner);
    set_Building(owner);
  }
  // Count, Type, Categorie, the spatial element's values, the mix-in's.
  void copyFrom(const CElementImpl& other) {
    count_ = other.count_.get();
    type_ = other.type_.get();
    categorie_ = other.categorie_.get();
    CSpatialElementImpl::copyFrom(other);
    CConfigurableImpl::copyFrom(other);
  }
  // The element's kind among the envelope elements ("Door", "Covering",
  // ...), which decides which configuration kind it blocks from deletion;
  // null for every other element. Each envelope class answers for itself.
  virtual const char* elementKind() const { return nullptr; }
  // An object the element may refer to is removed: the element leaves its
  // space, whatever the object.
  virtual void removeReference(CRootImpl* /*object*/) { space_.set(nullptr); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // TYPE, COUNT, CONFIGTYPE, CATEGORIE, then the product's values.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

 private:
  CRootImpl* profile_ = nullptr;
  CLink<CRootImpl> space_;
  zel::CXmlInteger count_;
  zel::CXmlString type_;
  zel::CXmlString categorie_;
  CRootImpl* consumption_ = nullptr;
};

}  // namespace quadrel
