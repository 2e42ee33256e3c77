/*
 * Implements one wall build-up and the catalogue that holds such build-ups. A structure stores its
 * group by name and looks it up through the owning catalogue when it needs the group's image, its
 * interface or its kind of element. The U-value is the stored number, or, when that is 0, one
 * worked out afresh from the layers and sublayers. The catalogue passes the elements of its
 * groups, usages and parts to those nested collections on reading, and writes them ahead of the
 * structures.
 */
#include "envelope/WallStructure.h"

#include <ostream>
#include <vector>

#include "catalogues/FamilyTable.h"
#include "corelet/CMonitor.h"
#include "physics/CCalc6946.h"
#include "physics/MainShare.h"
#include "corelet/CStringUtility.h"

namespace presetto {

namespace {
// Surface resistances of the catalogue's U-value, m²K/W.
constexpr double kRsi = 0.13;
// Both resistances go into the calculation unchanged for walls, roofs and ceilings.
constexpr double kRse = 0.04;

}  // namespace

// ------------------------------------------------------------ structure
CWallStructure::CWallStructure() {
  KeepIdentity();
  // A new structure's main layers cover the whole area. CalculateUValue does not read this field;
  // it derives the main share from the sublayers.
  layerPart_ = 1.0;
  AddField("WALLSTRUCTUREGROUP", group_);
  // Called between the group and the image so that DEFAULT keeps its place in the element order
  // given in the header. The layer lists are added later, in FinalConstruct, because they do not
  // exist yet.
  KeepDefault();
  AddField("IMAGE", image_);
  AddField("LAYERNAME", layerName_);
  AddField("LAYERPART", layerPart_);
  AddField("REPORTTEXT", reportText_);
  AddField("UVALUE", uValue_);
  AddField("ISINSIDEFLAT", insideFlat_);
  AddField("FIRERESISTANCECLASS", fireResistance_);
  AddField("SOUNDREDUCTIONINDEX", soundReduction_);
  AddField("INTERNALCONVECTIVESURFACECOEFFICIENT", internalConvective_);
  AddField("INTERNALTOTALSURFACECOEFFICIENT", internalTotal_);
  AddField("EXTERNALTOTALSURFACECOEFFICIENT", externalTotal_);
  AddField("INTERNALEMISSIVITY", internalEmissivity_);
  AddField("EXTERNALEMISSIVITY", externalEmissivity_);
  AddField("ABSORPTIONCOEFFICIENT", absorption_);
}

CWallStructureCollection* CWallStructure::owner() const {
  // Null both for an entry without a collection and for one held by a collection of another class,
  // so callers have to test the result.
  return dynamic_cast<CWallStructureCollection*>(collection());
}

CWallStructureGroup* CWallStructure::FindGroup() const {
  CWallStructureCollection* catalogue = owner();
  if (catalogue == nullptr || catalogue->groups() == nullptr) return nullptr;
  // The lookup runs on each call, so a changed group name takes effect at once. A null from Find
  // stays null through the cast.
  return static_cast<CWallStructureGroup*>(catalogue->groups()->Find(group_.get()));
}

HRESULT CWallStructure::get_WallStructureGroup(IZelWallStructureGroup** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  CWallStructureGroup* group = FindGroup();
  if (group == nullptr) return E_FAIL;
  return group->EntryUnknown()->QueryInterface(IZelWallStructureGroup::iid,
                                               reinterpret_cast<void**>(pVal));
}

HRESULT CWallStructure::put_WallStructureGroup(IZelWallStructureGroup* newVal) {
  std::string name;
  HRESULT h = NameOfEntry(newVal, &name);
  // Just the name is kept, not the object; when the name cannot be had, the old group stays.
  if (SUCCEEDED(h)) group_ = name;
  return h;
}

HRESULT CWallStructure::get_Image(BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  // The structure's own image wins; without one the group's image is handed out, and a missing
  // group is then an error.
  if (!image_.get().empty()) return GetValue(image_, pVal);
  CWallStructureGroup* group = FindGroup();
  if (group == nullptr) return E_FAIL;
  *pVal = com::AllocBstr(group->image());
  return *pVal == nullptr ? E_OUTOFMEMORY : S_OK;
}

double CWallStructure::CalculateUValue() const {
  // Without main layers the result is 0, even if there are sublayers.
  if (layers_->Count() == 0) return 0.0;
  try {
    // Caught below, so a structure outside a catalogue is logged and gives 0.
    if (owner() == nullptr) throw E_FAIL;
    CWallStructureGroup* group = FindGroup();
    if (group == nullptr) {
      Log(zel::LEVEL_ERROR, "CWallStructure::get_UValue - failed to get group");
      return 0.0;
    }
    // The kind of element decides the air-layer rule: walls horizontal,
    // roofs upward, ceilings (floors on ground, cellar ceilings) downward.
    using Flow = physics::CCalc6946::HeatFlow;
    // Stays in force for each group type other than roof and ceiling, including an unknown or
    // empty one.
    Flow flow = Flow::Horizontal;
    if (zel::CStringUtility::equalsNoCase(group->type(), "roof"))
      flow = Flow::Upward;
    else if (zel::CStringUtility::equalsNoCase(group->type(), "ceiling"))
      flow = Flow::Downward;
    physics::CCalc6946 calc(flow, kRsi, kRse, insideFlat_.get() ? 1 : 0);
    // Turns one layer list into one section of the calculation, covering the given share of the
    // area. The layers are added in list order.
    auto addSection = [&calc](const CWallLayerCollection& layers, double share) {
      physics::CCalc6946Item* item = calc.addItem(share);
      for (long i = 0; i < layers.Count(); ++i) {
        const auto* layer = static_cast<const CWallLayer*>(layers.ItemAt(i));
        // Thickness is stored in centimetres and calculated in metres: 24 goes in as 0.24.
        item->addLayer(layer->thickness() * 0.01, layer->lambda(), layer->displayType());
      }
    };
    // The main layers get what the sublayers leave, as the pages give it.
    std::vector<double> shares;
    // The shares are gathered first because the main section, added before the sublayers, depends
    // on all of them.
    for (long j = 0; j < sublayers_->Count(); ++j)
      shares.push_back(static_cast<const CWallSublayer*>(sublayers_->ItemAt(j))->sublayerPart());
    addSection(*layers_, physics::MainShare(shares));
    for (long j = 0; j < sublayers_->Count(); ++j) {
      const auto* sublayer = static_cast<const CWallSublayer*>(sublayers_->ItemAt(j));
      addSection(*sublayer->wallLayers(), sublayer->sublayerPart());
    }
    return calc.calcUValue();
  } catch (...) {
    // Every exception ends here, which lets get_UValue return S_OK whatever happens in the
    // calculation.
    Log(zel::LEVEL_ERROR, "CWallStructure::get_UValue - unexpected error");
    return 0.0;
  }
}

HRESULT CWallStructure::get_UValue(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  pVal->vt = VT_R8;
  // A stored 0 means that no value was given. The calculated value is not stored, so a later
  // change of the layers shows in the next call.
  pVal->dblVal = uValue_.get() != 0.0 ? uValue_.get() : CalculateUValue();
  return S_OK;
}

HRESULT CWallStructure::Copy(VARIANT vName, IZelWallStructure** pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = nullptr;
  // Both pointers are declared outside the try block because the handler needs them to remove an
  // unfinished copy.
  CZelCollectionImpl* catalogue = collection();
  CWallStructure* copy = nullptr;
  try {
    if (catalogue == nullptr) throw E_FAIL;
    const std::string name = FreeCopyName(*catalogue, CopyBaseName(vName, this->name()));
    copy = static_cast<CWallStructure*>(catalogue->CreateItem(name, false));
    if (copy == nullptr) throw E_FAIL;
    // The copy is the user's own entry, so a save without the with-default flag still writes it.
    copy->setDefault(false);
    copy->layerPart_ = layerPart_.get();
    copy->layerName_ = layerName_.get();
    copy->reportText_ = reportText_.get();
    copy->uValue_ = uValue_.get();
    copy->group_ = group_.get();
    copy->insideFlat_ = insideFlat_.get();
    copy->fireResistance_ = fireResistance_.get();
    copy->soundReduction_ = soundReduction_.get();
    copy->internalConvective_ = internalConvective_.get();
    copy->internalTotal_ = internalTotal_.get();
    copy->externalTotal_ = externalTotal_.get();
    copy->internalEmissivity_ = internalEmissivity_.get();
    copy->externalEmissivity_ = externalEmissivity_.get();
    copy->absorption_ = absorption_.get();
    // Layers and sublayers are copied entry by entry into the lists the new structure owns; one
    // failure discards the whole copy.
    if (!CopyLayers(*layers_, *copy->layers_)) throw E_FAIL;
    for (long j = 0; j < sublayers_->Count(); ++j) {
      const auto* sublayer = static_cast<const CWallSublayer*>(sublayers_->ItemAt(j));
      auto* target =
          static_cast<CWallSublayer*>(copy->sublayers_->CreateItem(sublayer->name(), false));
      if (target == nullptr || !sublayer->CopyValues(*target)) throw E_FAIL;
    }
    return copy->EntryUnknown()->QueryInterface(IZelWallStructure::iid,
                                                reinterpret_cast<void**>(pVal));
  } catch (...) {
    // A half-made copy does not stay in the catalogue.
    if (copy != nullptr) catalogue->RemoveName(copy->name());
    Log(zel::LEVEL_ERROR, "CWallStructure::Copy - unexpected error");
    return E_FAIL;
  }
}

// ------------------------------------------------------------ collection
HRESULT CWallStructureCollection::FinalConstruct() {
  HRESULT h = OwnAll({groups_.Create(), usages_.Create(), parts_.Create()});
  // The parts learn their owner once all three collections exist; FinalRelease takes it away
  // again.
  if (SUCCEEDED(h)) parts_->SetOwner(GetControllingUnknown());
  return h;
}

void CWallStructureCollection::FinalRelease() {
  // A client may keep the part collection beyond this catalogue's end.
  if (parts_) parts_->SetOwner(nullptr);
}

HRESULT CWallStructureCollection::CountForGroup(BSTR GroupName, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  // Compared as UTF-8 and with case, so "Roof" does not count for "roof".
  const std::string group = ToUtf8(GroupName);
  long count = 0;
  for (long i = 0; i < Count(); ++i)
    if (static_cast<const CWallStructure*>(ItemAt(i))->groupName() == group) ++count;
  pVal->vt = VT_I4;
  pVal->lVal = count;
  return S_OK;
}

// Picks the nested collection that reads the element's content. Other elements go to a shared
// handler rather than to a null pointer.
zel::CXmlHandler* CWallStructureCollection::startOtherElement(const zel::StartElementEvent& event) {
  const std::string& element = getString(event);
  if (element == "WALLSTRUCTUREGROUPS") return groups_.get();
  if (element == "WALLUSAGES") return usages_.get();
  if (element == "WALLPARTS") return parts_.get();
  return zel::gSwallowTagSet;
}

bool CWallStructureCollection::streamBeforeEntries(std::ostream& out, int depth) {
  // The nested collections have a with-default flag of their own, so it is set from the
  // catalogue's before they write.
  groups_->setWithDefault(withDefault());
  if (!groups_->streamElement(out, "WALLSTRUCTUREGROUPS", depth)) return false;
  // Without the flag the usages are skipped and the write goes on; with it, a failed write of the
  // usages ends the whole save.
  if (withDefault() && !usages_->streamElement(out, "WALLUSAGES", depth)) return false;
  parts_->setWithDefault(withDefault());
  return parts_->streamElement(out, "WALLPARTS", depth);
}

}  // namespace presetto
