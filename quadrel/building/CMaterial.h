// The build-up of a component: the acoustic record, materials, material
// layers and sublayers with their lists, the material layer set, and the
// two records of an opening (glazing and, in its least form, shading).
//
// Materials, layers, sublayers, sets, glazing and shading are elements
// (CElementImpl): their own values come first in their element, then the
// element base's, then the children they own. Each owns its parts with one
// reference (Owned<>); an owner whose part cannot be made is not made
// either (E_OUTOFMEMORY), so no part is ever missing.
#pragma once

#include <ostream>
#include <string>

#include "CChildObject.h"
#include "CDataSourceSet.h"
#include "CModelObject.h"
#include "CProductImpl.h"
#include "Children.h"
#include "Record.h"
#include "quadrel.h"

namespace quadrel {

// Reading an owned part (ReadOwnedPart) and then giving it its owner.
template <class Com, class F>
zel::CXmlHandler* ReadPartThen(Owned<Com>& part, const zel::StartElementEvent& event, F&& then) {
  zel::CXmlHandler* h = ReadOwnedPart(part, event);
  if (part && h == static_cast<zel::CXmlHandler*>(part.get())) then(part.get());
  return h;
}

// The element of an element-based object: its record (values, element
// base, root values) and then what children() writes.
template <class Self, class F>
bool WriteElementWith(Self& self, std::ostream& out, const std::string& tag, int depth, F&& children) {
  return WriteObjectElement(out, tag, depth, self,
                            [&] { return self.Self::Impl_::streamElement(out, tag, depth) && children(); });
}

#define QUADREL_NAMED_ROOT(QUADREL_PROPERTY) \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)          \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)
// GlobalId and a Name put that stores without comparing.
#define QUADREL_NAMED_ROOT_MEMBERS        \
  QUADREL_PROPERTIES(QUADREL_NAMED_ROOT)  \
  using CRootImpl::get_GlobalId;          \
  using CRootImpl::get_Name;

// An element with a value table of its own: its values before the base's
// (the element base or a record over it), and a copy of both (the GlobalId
// stays).
template <class Derived, class Base = CElementImpl>
class CElementRecord : public CRecordImpl<Derived, Base> {
 public:
  void copyFrom(const Derived& other) {
    Base::copyFrom(other);
    static_cast<Derived*>(this)->copyValues(other);
  }
};

// ------------------------------------------------------------ acoustic record
#define QUADREL_ACOUSTIC_VALUES(QUADREL_PROPERTY)            \
  QUADREL_PROPERTY(A125Hz, "A125HZ", R8, Plain, 0, 0)        \
  QUADREL_PROPERTY(A250Hz, "A250HZ", R8, Plain, 0, 0)        \
  QUADREL_PROPERTY(A500Hz, "A500HZ", R8, Plain, 0, 0)        \
  QUADREL_PROPERTY(A1000Hz, "A1000HZ", R8, Plain, 0, 0)      \
  QUADREL_PROPERTY(A2000Hz, "A2000HZ", R8, Plain, 0, 0)      \
  QUADREL_PROPERTY(A4000Hz, "A4000HZ", R8, Plain, 0, 0)      \
  QUADREL_PROPERTY(AW, "AW", R8, Plain, 0, 0)

// Seven absorption values; of the root only the GlobalId is kept.
class CAcousticPropertiesImpl : public CValueElementImpl<CAcousticPropertiesImpl> {
  QUADREL_VALUES(QUADREL_ACOUSTIC_VALUES)
};

class CAcousticProperties : public CModelObject<CAcousticProperties, CAcousticPropertiesImpl,
                                                ZelAcousticProperties, IZelAcousticProperties> {
 public:
  static constexpr const char* kClassName = "CAcousticProperties";
  QUADREL_PROPERTIES(QUADREL_ACOUSTIC_VALUES)

  // A new record with the source's seven values, owned by owner; one
  // reference for the caller, null when it cannot be made.
  static CAcousticProperties* clone(const CAcousticPropertiesImpl& source, CRootImpl* owner);
};

// ------------------------------------------------------------ shading
// How a window or door is shaded: coefficients as numbers and texts, the
// distances and projections of lateral and top shading, the angles (the
// names keep their "Angel" spelling, as the files do), a type and three
// texts, and three values with source (external, inset, internal).
// Numbers and Type mark the owning building 2, texts 1, each only on a
// change; nothing fires. The values are listed in writing order.
#define QUADREL_SHADING_VALUES(QUADREL_PROPERTY)                                                              \
  QUADREL_PROPERTY(DistanceToLateralShadingLeft, "DISTANCETOLATERALSHADINGLEFT", R8, Exact, 2, 0)             \
  QUADREL_PROPERTY(DistanceToLateralShadingRight, "DISTANCETOLATERALSHADINGRIGHT", R8, Exact, 2, 0)           \
  QUADREL_PROPERTY(DistanceToTopShading, "DISTANCETOTOPSHADING", R8, Exact, 2, 0)                             \
  QUADREL_PROPERTY(ExternalShadingCoefficient, "EXTERNALSHADINGCOEFFICIENT", R8, Exact, 2, 0)                 \
  QUADREL_PROPERTY(InsetShadingCoefficient, "INSETSHADINGCOEFFICIENT", R8, Exact, 2, 0)                       \
  QUADREL_PROPERTY(InternalShadingCoefficient, "INTERNALSHADINGCOEFFICIENT", R8, Exact, 2, 0)                 \
  QUADREL_PROPERTY(ProjectionOfLateralShading, "PROJECTIONOFLATERALSHADING", R8, Exact, 2, 0)                 \
  QUADREL_PROPERTY(ProjectionOfTopShading, "PROJECTIONOFTOPSHADING", R8, Exact, 2, 0)                         \
  QUADREL_PROPERTY(ExternalShadingCoefficientText, "EXTERNALSHADINGCOEFFICIENTTEXT", Text, Marked, 1, 0)      \
  QUADREL_PROPERTY(InsetShadingCoefficientText, "INSETSHADINGCOEFFICIENTTEXT", Text, Marked, 1, 0)            \
  QUADREL_PROPERTY(InternalShadingCoefficientText, "INTERNALSHADINGCOEFFICIENTTEXT", Text, Marked, 1, 0)      \
  QUADREL_PROPERTY(HorizontShadingAngel, "HORIZONTSHADINGANGEL", R8, Exact, 2, 0)                             \
  QUADREL_PROPERTY(TopShadingAngel, "TOPSHADINGANGEL", R8, Exact, 2, 0)                                       \
  QUADREL_PROPERTY(SideShadingAngel, "SIDESHADINGANGEL", R8, Exact, 2, 0)                                     \
  QUADREL_PROPERTY(SideShadingAngelRight, "SIDESHADINGANGELRIGHT", R8, Exact, 2, 0)                           \
  QUADREL_PROPERTY(Type, "TYPE", I4, Marked, 2, 0)                                                            \
  QUADREL_PROPERTY(TypeSolarProtection, "TYPESOLARPROTECTION", Text, Marked, 1, 0)                            \
  QUADREL_PROPERTY(ControlShadingDevice, "CONTROLSHADINGDEVICE", Text, Marked, 1, 0)                          \
  QUADREL_PROPERTY(CalculationShadingByBuildings, "CALCULATIONSHADINGBYBUILDINGS", Text, Marked, 1, 0)

// The record: the values before the element base's (whose own TYPE, the
// empty element type text, follows as a second "TYPE": the reader gives
// both to Type, and an empty one keeps the value), then the three sets as
// value-with-source lines with their monthly values.
class CShadingPropertiesImpl : public CElementRecord<CShadingPropertiesImpl> {
  QUADREL_VALUES(QUADREL_SHADING_VALUES)
 public:
  // Every value back to 0 or empty and each set reset; id, name, the
  // element base's values and the owner stay. Nothing marked or told.
  void reset();

  CDataSourceSet* externalShading() const { return external_.get(); }
  CDataSourceSet* insetShading() const { return inset_.get(); }
  CDataSourceSet* internalShading() const { return internal_.get(); }

 protected:
  // The three slots with their tags, in writing order.
  struct Slot {
    const char* tag;
    Owned<CDataSourceSet> CShadingPropertiesImpl::*set;
  };
  static const Slot kSlots[3];
  // A set put into slot: the old one released, this record its dependant.
  void adoptSet(Owned<CDataSourceSet>& slot, CDataSourceSet* set);

  Owned<CDataSourceSet> external_;
  Owned<CDataSourceSet> inset_;
  Owned<CDataSourceSet> internal_;
};

#define QUADREL_SHADING_NAME(QUADREL_PROPERTY) \
  QUADREL_ROOT_ID(QUADREL_PROPERTY)            \
  QUADREL_PROPERTY(Name, "NAME", Text, Plain, 0, 0)

class CShadingProperties : public CModelObject<CShadingProperties, CShadingPropertiesImpl, ZelShadingProperties,
                                               IZelShadingProperties> {
 public:
  static constexpr const char* kClassName = "CShadingProperties";

  // The three sets; one that cannot be made leaves its slot empty.
  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_SHADING_NAME)
  QUADREL_PROPERTIES(QUADREL_SHADING_VALUES)
  using CRootImpl::get_GlobalId;
  using CRootImpl::get_Name;
  // E_POINTER when the slot is empty.
  HRESULT get_ExternalShading(IZelDataSourceSet** pVal) override { return handOutSet(external_, pVal); }
  HRESULT get_InsetShading(IZelDataSourceSet** pVal) override { return handOutSet(inset_, pVal); }
  HRESULT get_InternalShading(IZelDataSourceSet** pVal) override { return handOutSet(internal_, pVal); }

  // The sets' elements replace the slot's set (a set that cannot be made
  // skips the element and the old one stays); the rest as the record.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A copy of the source's values and of its sets, owned by owner (also
  // the sets' building); one reference for the caller, null when none.
  static CShadingProperties* clone(const CShadingPropertiesImpl& source, CRootImpl* owner);

 private:
  static HRESULT handOutSet(const Owned<CDataSourceSet>& slot, IZelDataSourceSet** pVal) {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    return slot ? slot.HandOut(pVal) : E_POINTER;
  }
};

// ------------------------------------------------------------ material
#define QUADREL_MATERIAL_VALUES(QUADREL_PROPERTY)                                                   \
  QUADREL_PROPERTY(LowerMoistureResistenceValue, "LOWERMOISTURERESISTENCEVALUE", R8, Plain, 0, 0)   \
  QUADREL_PROPERTY(UpperMoistureResistenceValue, "UPPERMOISTURERESISTENCEVALUE", R8, Plain, 0, 0)   \
  QUADREL_PROPERTY(MassDensity, "MASSDENSITY", R8, Plain, 0, 0)                                     \
  QUADREL_PROPERTY(SpecificHeatCapacity, "SPECIFICHEATCAPACITY", R8, Plain, 0, 0)                   \
  QUADREL_PROPERTY(ThermalConductivityCoefficient, "THERMALCONDUCTIVITYCOEFFICIENT", R8, Plain, 0, 0) \
  QUADREL_PROPERTY(Sd, "SD", R8, Plain, 0, 0)                                                       \
  QUADREL_PROPERTY(DisplayType, "DISPLAYTYPE", I4, Plain, 0, 0)                                     \
  QUADREL_PROPERTY(Texture, "TEXTURE", Text, Plain, 0, 0)

class CMaterialImpl : public CElementRecord<CMaterialImpl> {
  QUADREL_VALUES(QUADREL_MATERIAL_VALUES)
 public:
  // The older files' STEAMCONDUCTIVITYCOEFFICIENT is read into the lower
  // resistance value (never written).
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (getString(event) == "STEAMCONDUCTIVITYCOEFFICIENT"sv) return &m_LowerMoistureResistenceValue;
    return CRecordImpl::startElement(event);
  }
};

// The acoustic record and the text-typed element Type of an owner.
#define QUADREL_ELEMENT_TYPE_MEMBER                                                       \
  HRESULT get_Type(BSTR* pVal) override { return values::GetText(CElementImpl::get_Type(), pVal); } \
  HRESULT put_Type(BSTR newVal) override {                                                \
    CElementImpl::set_Type(com::BstrToUtf8(newVal));                                      \
    return S_OK;                                                                          \
  }

class CMaterial : public CModelObject<CMaterial, CMaterialImpl, ZelMaterial, IZelMaterial> {
 public:
  static constexpr const char* kClassName = "CMaterial";

  HRESULT FinalConstruct() { return acoustic_.Create(); }
  void FinalRelease() { acoustic_.reset(); }

  QUADREL_NAMED_ROOT_MEMBERS
  QUADREL_PROPERTIES(QUADREL_MATERIAL_VALUES)
  QUADREL_ELEMENT_TYPE_MEMBER
  HRESULT get_AcousticProperties(IZelAcousticProperties** pVal) override { return acoustic_.HandOut(pVal); }

  CAcousticProperties* acoustic() const { return acoustic_.get(); }

  // ACOUSTICPROPERTIES replaces the record (owned like the material); the
  // rest goes to the values and the element base.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // The values, the element base's, then ACOUSTICPROPERTIES.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A new material with the source's values and a copy of its acoustic
  // record owned by owner; the material itself has no owner.
  static CMaterial* clone(const CMaterial& source, CRootImpl* owner);

 private:
  Owned<CAcousticProperties> acoustic_;
};

// ------------------------------------------------------------ layers
#define QUADREL_LAYER_VALUES(QUADREL_PROPERTY)                 \
  QUADREL_PROPERTY(Thickness, "THICKNESS", R8, Plain, 0, 0)     \
  QUADREL_PROPERTY(Main, "MAIN", Bool, Plain, 0, 0)

class CMaterialLayerImpl : public CElementRecord<CMaterialLayerImpl> {
  QUADREL_VALUES(QUADREL_LAYER_VALUES)
 public:
  double thickness() const { return m_Thickness.get(); }
};

class CMaterialLayer : public CModelObject<CMaterialLayer, CMaterialLayerImpl, ZelMaterialLayer, IZelMaterialLayer> {
 public:
  static constexpr const char* kClassName = "CMaterialLayer";

  HRESULT FinalConstruct() { return material_.Create(); }
  void FinalRelease() { material_.reset(); }

  QUADREL_NAMED_ROOT_MEMBERS
  QUADREL_PROPERTIES(QUADREL_LAYER_VALUES)
  HRESULT get_Material(IZelMaterial** pVal) override { return material_.HandOut(pVal); }

  CMaterial* material() const { return material_.get(); }

  // MATERIAL replaces the material (which stays without owner).
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // THICKNESS, MAIN, the element base's values, then MATERIAL.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A copy owned by owner with a copy of the material.
  static CMaterialLayer* clone(const CMaterialLayer& source, CRootImpl* owner);

 private:
  Owned<CMaterial> material_;
};

QUADREL_COLLECTION(CMaterialLayerCollection, ZelMaterialLayerCollection, IZelMaterialLayerCollection, CMaterialLayer,
                   IZelMaterialLayer, kQuietNullCheckedCollection);

// The list operations a sublayer and a set share: a new item named name
// appended at the end (E_OUTOFMEMORY when none can be made, the interface
// request's error when it cannot be handed out: then nothing is appended),
// and the removal of the first item with the given item's GlobalId
// (E_POINTER for null; IsDeleted FALSE when none has it).
template <class ItemCom, class ItemItf, class List>
HRESULT NewListItem(List& list, BSTR name, ItemItf** pVal) {
  if (HRESULT h = NullOut(pVal); FAILED(h)) return h;
  com::ComObject<ItemCom>* item = NewHeld<ItemCom>();
  if (item == nullptr) return E_OUTOFMEMORY;
  item->set_Name(com::BstrToUtf8(name));
  if (HRESULT h = HandOut(static_cast<ItemCom*>(item), pVal); FAILED(h)) {
    com::detail::DefaultUnknown(item)->Release();
    return h;
  }
  list.push_back(item);
  return S_OK;
}
template <class ItemCom, class ItemItf, class List>
HRESULT DeleteListItem(List& list, ItemItf* item, VARIANT* IsDeleted) {
  if (HRESULT h = InitOut(IsDeleted); FAILED(h)) return h;
  if (item == nullptr) return E_POINTER;
  BSTR id = nullptr;
  if (HRESULT h = item->get_GlobalId(&id); FAILED(h)) return h;
  const std::string text = com::BstrToUtf8(id);
  SysFreeString(id);
  auto* found = list.withGlobalId(text);
  if (found != nullptr) {
    list.remove(found);
    ReleaseItem<ItemCom>(found);
  }
  SetBool(IsDeleted, found != nullptr);
  return S_OK;
}

#define QUADREL_SUBLAYER_VALUES(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(SublayerPart, "SUBLAYERPART", R8, Plain, 0, 0)

class CMaterialSublayerImpl : public CElementRecord<CMaterialSublayerImpl> {
  QUADREL_VALUES(QUADREL_SUBLAYER_VALUES)
 public:
  double sublayerPart() const { return m_SublayerPart.get(); }
};

class CMaterialSublayer
    : public CModelObject<CMaterialSublayer, CMaterialSublayerImpl, MaterialSublayer, IZelMaterialSublayer> {
 public:
  static constexpr const char* kClassName = "CMaterialSublayer";

  HRESULT FinalConstruct() { return layers_.Create(); }
  void FinalRelease();

  QUADREL_NAMED_ROOT_MEMBERS
  QUADREL_PROPERTIES(QUADREL_SUBLAYER_VALUES)
  HRESULT get_MaterialLayers(IZelMaterialLayerCollection** pVal) override { return layers_.HandOut(pVal); }
  HRESULT NewMaterialLayer(BSTR Name, IZelMaterialLayer** pVal) override {
    return Guard("NewMaterialLayer", [&] { return NewListItem<CMaterialLayer>(*layers_, Name, pVal); });
  }
  HRESULT DeleteMaterialLayer(IZelMaterialLayer* MaterialLayer, VARIANT* IsDeleted) override {
    return Guard("DeleteMaterialLayer",
                 [&] { return DeleteListItem<CMaterialLayer>(*layers_, MaterialLayer, IsDeleted); });
  }

  CMaterialLayerCollection& layers() const { return *layers_; }

  // MATERIALLAYER appends a layer (file order after those held).
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // SUBLAYERPART, the element base's values, then every layer.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  static CMaterialSublayer* clone(const CMaterialSublayer& source, CRootImpl* owner);

 private:
  Owned<CMaterialLayerCollection> layers_;
};

QUADREL_COLLECTION(CMaterialSublayerCollection, MaterialSublayerCollection, IZelMaterialSublayerCollection,
                   CMaterialSublayer, IZelMaterialSublayer, kReportingCollection);

// ------------------------------------------------------------ layer set
#define QUADREL_LAYER_SET_VALUES(QUADREL_PROPERTY)                                                    \
  QUADREL_PROPERTY(IsVentilated, "ISVENTILATED", Bool, Plain, 0, 0)                                   \
  QUADREL_PROPERTY(InternalThermalResistance, "INTERNALTHERMALRESISTANCE", R8, Plain, 0, 0)           \
  QUADREL_PROPERTY(ExternalThermalResistance, "EXTERNALTHERMALRESISTANCE", R8, Plain, 0, 0)           \
  QUADREL_PROPERTY(UnheatedThermalResistance, "UNHEATEDTHERMALRESISTANCE", R8, Plain, 0, 0)           \
  QUADREL_PROPERTY(LayerName, "LAYERNAME", Text, Plain, 0, 0)                                         \
  QUADREL_PROPERTY(UsageType, "USAGETYPE", Text, Plain, 0, 0)                                         \
  QUADREL_PROPERTY(IsInsideFlat, "ISINSIDEFLAT", Bool, Plain, 0, 0)                                   \
  QUADREL_PROPERTY(AbsorptionTimediff, "ABSORPTIONTIMEDIFF", I4, Plain, 0, 0)                         \
  QUADREL_PROPERTY(AbsorptionCategory, "ABSORPTIONCATEGORY", I4, Plain, 0, 0)                         \
  QUADREL_PROPERTY(IntegratedHeatingXi, "INTEGRATEDHEATINGXI", R8, Plain, 0, 0)                       \
  QUADREL_PROPERTY(IntegratedHeatingRi, "INTEGRATEDHEATINGRI", R8, Plain, 0, 0)                       \
  QUADREL_PROPERTY(IntegratedHeatingRe, "INTEGRATEDHEATINGRE", R8, Plain, 0, 0)                       \
  QUADREL_PROPERTY(IntegratedHeatingLayer, "INTEGRATEDHEATINGLAYER", I4, Plain, 0, 0)                 \
  QUADREL_PROPERTY(PerimeterInsolationType, "PERIMETERINSOLATIONTYPE", Text, Plain, 0, 0)             \
  QUADREL_PROPERTY(PerimeterInsolationThickness, "PERIMETERINSOLATIONTHICKNESS", R8, Plain, 0, 0)     \
  QUADREL_PROPERTY(PerimeterInsolationLength, "PERIMETERINSOLATIONLENGTH", R8, Plain, 0, 0)           \
  QUADREL_PROPERTY(PerimeterInsolationResistance, "PERIMETERINSOLATIONRESISTANCE", R8, Plain, 0, 0)

class CMaterialLayerSetImpl : public CElementRecord<CMaterialLayerSetImpl> {
  QUADREL_VALUES(QUADREL_LAYER_SET_VALUES)
 public:
};

class CMaterialLayerSet
    : public CModelObject<CMaterialLayerSet, CMaterialLayerSetImpl, ZelMaterialLayerSet, IZelMaterialLayerSet> {
 public:
  static constexpr const char* kClassName = "CMaterialLayerSet";

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_NAMED_ROOT_MEMBERS
  QUADREL_PROPERTIES(QUADREL_LAYER_SET_VALUES)
  HRESULT get_MaterialLayers(IZelMaterialLayerCollection** pVal) override { return layers_.HandOut(pVal); }
  HRESULT get_MaterialSublayers(IZelMaterialSublayerCollection** pVal) override {
    return sublayers_.HandOut(pVal);
  }
  HRESULT NewMaterialLayer(BSTR Name, IZelMaterialLayer** pVal) override {
    return Guard("NewMaterialLayer", [&] { return NewListItem<CMaterialLayer>(*layers_, Name, pVal); });
  }
  HRESULT DeleteMaterialLayer(IZelMaterialLayer* MaterialLayer, VARIANT* IsDeleted) override {
    return Guard("DeleteMaterialLayer",
                 [&] { return DeleteListItem<CMaterialLayer>(*layers_, MaterialLayer, IsDeleted); });
  }
  HRESULT NewMaterialSublayer(BSTR Name, IZelMaterialSublayer** pVal) override {
    return Guard("NewMaterialSublayer", [&] { return NewListItem<CMaterialSublayer>(*sublayers_, Name, pVal); });
  }
  HRESULT DeleteMaterialSublayer(IZelMaterialSublayer* MaterialLayer, VARIANT* IsDeleted) override {
    return Guard("DeleteMaterialSublayer",
                 [&] { return DeleteListItem<CMaterialSublayer>(*sublayers_, MaterialLayer, IsDeleted); });
  }
  // 1 minus the sum of the sublayers' shares, unclamped.
  HRESULT get_LayerPart(VARIANT* pVal) override;

  CMaterialLayerCollection& layers() const { return *layers_; }
  CMaterialSublayerCollection& sublayers() const { return *sublayers_; }
  // The sum of the main layers' thicknesses, in list order.
  double layerThickness() const;

  // MATERIALLAYER and MATERIALSUBLAYER append to their lists (no owner).
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // The values, the element base's, every layer, every sublayer.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  // A copy owned by owner (layers and sublayers copied under it too).
  static CMaterialLayerSet* clone(const CMaterialLayerSet& source, CRootImpl* owner);

 private:
  Owned<CMaterialLayerCollection> layers_;
  Owned<CMaterialSublayerCollection> sublayers_;
};

// ------------------------------------------------------------ glazing
// The changes marked 2 compare exactly (a value that is not a number is
// no change); the three others store without comparing.
#define QUADREL_GLAZING_VALUES(QUADREL_PROPERTY)                                                         \
  QUADREL_PROPERTY(GlazingAreaFraction, "GLAZINGAREAFRACTION", R8, Exact, 2, 0)                          \
  QUADREL_PROPERTY(NumberOfGlasses, "NUMBEROFGLASSES", I4, Exact, 2, 0)                                  \
  QUADREL_PROPERTY(BeamRadiationTransmittance, "BEAMRADIATIONTRANSMITTANCE", R8, Exact, 2, 0)            \
  QUADREL_PROPERTY(Exponent, "EXPONENT", R8, Exact, 2, 0)                                                \
  QUADREL_PROPERTY(GlazingTranslucence, "GLASINGTRANSLUCENCE", R8, Exact, 2, 0)                          \
  QUADREL_PROPERTY(Type, "TYPE", Text, Exact, 2, 0)                                                      \
  QUADREL_PROPERTY(ThermalTransmittanceCoefficient, "THERMALTRANSMITTANCECOEFFICIENT", R8, Exact, 2, 0)  \
  QUADREL_PROPERTY(ConnectType, "CONNECTTYPE", Text, Exact, 2, 0)                                        \
  QUADREL_PROPERTY(BeamRadiationTransmittanceD65, "BEAMRADIATIONTRANSMITTANCED65", R8, Plain, 0, 0)      \
  QUADREL_PROPERTY(DirtOnGlazingFactor, "DIRTONGLAZINGFACTOR", R8, Plain, 0, 0)                          \
  QUADREL_PROPERTY(LightIncidenceFactor, "LIGHTINCIDENCEFACTOR", R8, Plain, 0, 0)                        \
  QUADREL_PROPERTY(ConvectiveFraction, "CONVECTIVEFRACTION", R8, Exact, 2, 0)

class CGlazingPropertiesImpl : public CElementRecord<CGlazingPropertiesImpl> {
  QUADREL_VALUES(QUADREL_GLAZING_VALUES)
 public:
  CGlazingPropertiesImpl() { m_GlazingTranslucence = 1.0; }
  double glazingAreaFraction() const { return m_GlazingAreaFraction.get(); }

  // The element carries two TYPE children: the glazing's Type among its
  // values and the element base's (empty) one after them. The first read
  // is the glazing's Type; a later one goes to the element base, so the
  // type survives a save and an open.
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (getString(event) == "TYPE"sv) {
      if (typeRead_) return &CElementImpl::get_Type();
      typeRead_ = true;
      return &m_Type;
    }
    return CRecordImpl::startElement(event);
  }

 private:
  bool typeRead_ = false;
};

class CGlazingProperties : public CModelObject<CGlazingProperties, CGlazingPropertiesImpl, ZelGlazingProperties,
                                               IZelGlazingProperties> {
 public:
  static constexpr const char* kClassName = "CGlazingProperties";

  QUADREL_NAMED_ROOT_MEMBERS
  QUADREL_PROPERTIES(QUADREL_GLAZING_VALUES)

  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return WriteElementWith(*this, out, tag, depth, [] { return true; });
  }
  // A copy owned by owner (also the building of its configuration part).
  static CGlazingProperties* clone(const CGlazingPropertiesImpl& source, CRootImpl* owner);
};

}  // namespace quadrel
