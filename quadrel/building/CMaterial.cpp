/*
 * Reads, writes, copies and releases the records of a component's build-up. A layer set lists
 * layers and sublayers, a sublayer lists layers, a layer holds one material and a material one
 * acoustic record, while shading holds three value sets in a slot table. On reading, startElement
 * picks out the tags of the children and leaves the rest to the Impl class; on writing, the values
 * go out first and the children follow one depth deeper. Cloning walks down the same chain with
 * one owner, and a copy that fails below fails the level above. Outside shading, parts are used
 * without a null test, so FinalConstruct must have succeeded first.
 */
#include "CMaterial.h"

#include <vector>

#include "physics/MainShare.h"

namespace quadrel {

// The record has no parts and no element base values, so copyValues is the whole copy and nothing
// after the allocation can fail it.
CAcousticProperties* CAcousticProperties::clone(const CAcousticPropertiesImpl& source, CRootImpl* owner) {
  auto* p = NewHeld<CAcousticProperties>();
  if (p == nullptr) return nullptr;
  p->copyValues(source);
  p->set_Owner(owner);
  return p;
}

// ------------------------------------------------------------ shading
const CShadingPropertiesImpl::Slot CShadingPropertiesImpl::kSlots[3] = {
    {"EXTERNALSHADING", &CShadingPropertiesImpl::external_},
    {"INSETSHADING", &CShadingPropertiesImpl::inset_},
    {"INTERNALSHADING", &CShadingPropertiesImpl::internal_},
};

void CShadingPropertiesImpl::reset() {
  // A default-built Impl supplies the start values. Its slots are empty, because the sets are made
  // in CShadingProperties::FinalConstruct, so the existing sets have to be reset one by one below.
  CShadingPropertiesImpl empty;
  copyValues(empty);
  for (const Slot& slot : kSlots)
    if (CDataSourceSet* set = (this->*slot.set).get()) set->reset();
}

// The slot takes over the caller's reference, so the caller must not release the set afterwards.
// Null is accepted and leaves nothing to register with.
void CShadingPropertiesImpl::adoptSet(Owned<CDataSourceSet>& slot, CDataSourceSet* set) {
  slot.Adopt(set);
  if (set != nullptr) set->addDependent(this);
}

HRESULT CShadingProperties::FinalConstruct() {
  // A null set does not fail the construction, which is why the code using a slot tests it first.
  for (const Slot& slot : kSlots) adoptSet(this->*slot.set, NewHeld<CDataSourceSet>());
  return S_OK;
}

void CShadingProperties::FinalRelease() {
  for (const Slot& slot : kSlots) (this->*slot.set).reset();
}

zel::CXmlHandler* CShadingProperties::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  for (const Slot& slot : kSlots) {
    if (tag != slot.tag) continue;
    CDataSourceSet* set = NewHeld<CDataSourceSet>();
    if (set == nullptr) return &zel::gNullHandler;
    // The set is filled while still outside the slot, before this record is registered as its
    // dependant.
    ReadValueWithSource(event, *set, true);
    adoptSet(this->*slot.set, set);
    return zel::gSwallowTagSet;
  }
  return CShadingPropertiesImpl::startElement(event);
}

bool CShadingProperties::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteElementWith(*this, out, tag, depth, [&] {
    // An empty slot writes no line and is no error; a failed write ends the loop and the element.
    for (const Slot& slot : kSlots)
      if (CDataSourceSet* set = (this->*slot.set).get())
        if (!WriteValueWithSource(out, slot.tag, depth + 1, *set, true)) return false;
    return true;
  });
}

CShadingProperties* CShadingProperties::clone(const CShadingPropertiesImpl& source, CRootImpl* owner) {
  return NewHeldWith<CShadingProperties>([&](CShadingProperties& p) {
    p.copyFrom(source);
    p.set_Parent(owner);
    for (const Slot& slot : kSlots) {
      const CDataSourceSet* from = (source.*slot.set).get();
      // An empty source slot is skipped, so the copy keeps the set its own FinalConstruct put
      // there.
      if (from == nullptr) continue;
      CDataSourceSet* copy = CDataSourceSet::clone(*from, owner);
      if (copy == nullptr) return false;
      p.adoptSet(p.*slot.set, copy);
    }
    return true;
  });
}

CGlazingProperties* CGlazingProperties::clone(const CGlazingPropertiesImpl& source, CRootImpl* owner) {
  auto* p = NewHeld<CGlazingProperties>();
  if (p == nullptr) return nullptr;
  p->copyFrom(source);
  p->set_Parent(owner);
  return p;
}

// ------------------------------------------------------------ material
zel::CXmlHandler* CMaterial::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "ACOUSTICPROPERTIES"sv)
    return ReadPartThen(acoustic_, event, [&](CAcousticProperties* p) { p->set_Owner(get_Owner()); });
  return CMaterialImpl::startElement(event);
}

bool CMaterial::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteElementWith(*this, out, tag, depth,
                          [&] { return acoustic_->streamElement(out, "ACOUSTICPROPERTIES", depth + 1); });
}

CMaterial* CMaterial::clone(const CMaterial& source, CRootImpl* owner) {
  return NewHeldWith<CMaterial>([&](CMaterial& p) {
    p.copyFrom(source);
    // The owner goes only to the acoustic copy. Adopt then replaces the record that FinalConstruct
    // made for the new material.
    CAcousticProperties* acoustic = CAcousticProperties::clone(*source.acoustic(), owner);
    if (acoustic != nullptr) p.acoustic_.Adopt(acoustic);
    return acoustic != nullptr;
  });
}

// ------------------------------------------------------------ layer
zel::CXmlHandler* CMaterialLayer::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "MATERIAL"sv) return ReadOwnedPart(material_, event);
  return CMaterialLayerImpl::startElement(event);
}

bool CMaterialLayer::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteElementWith(*this, out, tag, depth,
                          [&] { return material_->streamElement(out, "MATERIAL", depth + 1); });
}

CMaterialLayer* CMaterialLayer::clone(const CMaterialLayer& source, CRootImpl* owner) {
  return NewHeldWith<CMaterialLayer>([&](CMaterialLayer& p) {
    p.copyFrom(source);
    p.set_Parent(owner);
    // The material passes this owner on to its acoustic record and takes none itself.
    CMaterial* material = CMaterial::clone(*source.material(), owner);
    if (material != nullptr) p.material_.Adopt(material);
    return material != nullptr;
  });
}

// ------------------------------------------------------------ sublayer
void CMaterialSublayer::FinalRelease() {
  // The items are released while the list still exists to be walked. The test covers a list that
  // Create could not make.
  if (layers_) ReleaseItems<CMaterialLayer>(*layers_);
  layers_.reset();
}

zel::CXmlHandler* CMaterialSublayer::startElement(const zel::StartElementEvent& event) {
  if (getString(event) == "MATERIALLAYER"sv) return ReadNewChild<CMaterialLayer>(nullptr, event, *layers_);
  return CMaterialSublayerImpl::startElement(event);
}

bool CMaterialSublayer::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteElementWith(*this, out, tag, depth,
                          [&] { return StreamItems(*layers_, out, "MATERIALLAYER", depth + 1); });
}

// Appends to target a copy (of class Com) of every item of source, owned by
// owner; false when one cannot be made (the copies made so far stay).
template <class Com, class List>
static bool CloneItems(const List& source, List& target, CRootImpl* owner) {
  for (auto* item : source) {
    // The list hands out its items as Impl pointers, so the cast relies on each being a Com, as
    // the reading code and NewListItem add them. The reference clone returns passes to the list,
    // for ReleaseItems to give back.
    Com* copy = Com::clone(static_cast<const Com&>(*item), owner);
    if (copy == nullptr) return false;
    target.push_back(copy);
  }
  return true;
}

CMaterialSublayer* CMaterialSublayer::clone(const CMaterialSublayer& source, CRootImpl* owner) {
  return NewHeldWith<CMaterialSublayer>([&](CMaterialSublayer& p) {
    p.copyFrom(source);
    p.set_Parent(owner);
    return CloneItems<CMaterialLayer>(*source.layers_, *p.layers_, owner);
  });
}

// ------------------------------------------------------------ layer set
HRESULT CMaterialLayerSet::FinalConstruct() {
  // If this first list fails, sublayers_ is never created, so FinalRelease tests each list
  // separately.
  if (HRESULT h = layers_.Create(); FAILED(h)) return h;
  return sublayers_.Create();
}

void CMaterialLayerSet::FinalRelease() {
  if (layers_) ReleaseItems<CMaterialLayer>(*layers_);
  layers_.reset();
  if (sublayers_) ReleaseItems<CMaterialSublayer>(*sublayers_);
  sublayers_.reset();
}

HRESULT CMaterialLayerSet::get_LayerPart(VARIANT* pVal) {
  return Guard("get_LayerPart", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
    // What the sublayers leave, as the pages give it to the main layer.
    std::vector<double> shares;
    // Shares of 0.1 and 0.25 leave 0.65 for the main layer, no sublayers leave 1, and 0.7 with 0.6
    // gives -0.3.
    for (CMaterialSublayerImpl* sublayer : *sublayers_) shares.push_back(sublayer->sublayerPart());
    values::R8::Put(pVal, physics::MainShare(shares));
    return S_OK;
  });
}

double CMaterialLayerSet::layerThickness() const {
  double sum = 0.0;
  for (CMaterialLayerImpl* layer : *layers_) sum += layer->thickness();
  return sum;
}

zel::CXmlHandler* CMaterialLayerSet::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  // Sublayers use the same MATERIALLAYER tag for their own layers, which
  // CMaterialSublayer::startElement takes; here it means a layer of the set itself.
  if (tag == "MATERIALLAYER"sv) return ReadNewChild<CMaterialLayer>(nullptr, event, *layers_);
  if (tag == "MATERIALSUBLAYER"sv) return ReadNewChild<CMaterialSublayer>(nullptr, event, *sublayers_);
  return CMaterialLayerSetImpl::startElement(event);
}

bool CMaterialLayerSet::streamElement(std::ostream& out, const std::string& tag, int depth) {
  return WriteElementWith(*this, out, tag, depth, [&] {
    // A layer that cannot be written stops the output before the sublayers.
    return StreamItems(*layers_, out, "MATERIALLAYER", depth + 1) &&
           StreamItems(*sublayers_, out, "MATERIALSUBLAYER", depth + 1);
  });
}

CMaterialLayerSet* CMaterialLayerSet::clone(const CMaterialLayerSet& source, CRootImpl* owner) {
  return NewHeldWith<CMaterialLayerSet>([&](CMaterialLayerSet& p) {
    p.copyFrom(source);
    p.set_Parent(owner);
    // Both target lists are still empty here, so the copies keep the source's order. Each sublayer
    // copies its own layers in turn.
    return CloneItems<CMaterialLayer>(*source.layers_, *p.layers_, owner) &&
           CloneItems<CMaterialSublayer>(*source.sublayers_, *p.sublayers_, owner);
  });
}

}  // namespace quadrel
