/*
 * Registers a layer's fields in file order and deep-copies layer lists. A sublayer copies its area
 * share, then passes its list to CopyLayers, which creates each layer in the target by name and
 * fills it through CWallLayer::CopyValues.
 */
#include "envelope/WallLayer.h"

namespace presetto {

CWallLayer::CWallLayer() {
  AddField("MATERIAL", material_);
  AddField("TYPE", type_);
  AddField("TEXTURE", texture_);
  AddField("THICKNESS", thickness_);
  AddField("LAMBDA", lambda_);
  AddField("MUE", mue_);
  AddField("MUE2", mue2_);
  AddField("DISPLAYTYPE", displayType_);
  AddField("RO", ro_);
  AddField("SPECIFICHEATCAPACITY", heatCapacity_);
  AddField("SD", sd_);
}

void CWallLayer::CopyValues(CWallLayer& target) const {
  target.material_ = material_.get();
  target.thickness_ = thickness_.get();
  target.lambda_ = lambda_.get();
  target.mue_ = mue_.get();
  target.mue2_ = mue2_.get();
  target.displayType_ = displayType_.get();
  target.ro_ = ro_.get();
  target.heatCapacity_ = heatCapacity_.get();
  target.sd_ = sd_.get();
  target.type_ = type_.get();
  target.texture_ = texture_.get();
  // The acoustic record is a separate embedded object made after the constructor, so either side
  // may still be null; the other values are copied regardless.
  if (acousticProperties() != nullptr && target.acousticProperties() != nullptr)
    acousticProperties()->CopyValues(*target.acousticProperties());
}

bool CopyLayers(const CWallLayerCollection& source, CWallLayerCollection& target) {
  for (long i = 0; i < source.Count(); ++i) {
    const auto* layer = static_cast<const CWallLayer*>(source.ItemAt(i));
    auto* copy = static_cast<CWallLayer*>(target.CreateItem(layer->name(), false));
    // Stops at the first refusal: if the second of three layers fails, target keeps one new layer.
    if (copy == nullptr) return false;
    layer->CopyValues(*copy);
  }
  return true;
}

bool CWallSublayer::CopyValues(CWallSublayer& target) const {
  target.part_ = part_.get();
  // The share is already overwritten when this returns false, so the caller must discard a failed
  // target.
  return CopyLayers(*layers_, *target.layers_);
}

double CWallSublayerCollection::GetSublayerPartSum() const {
  double sum = 0.0;
  for (long i = 0; i < Count(); ++i) sum += static_cast<const CWallSublayer*>(ItemAt(i))->sublayerPart();
  return sum;
}

}  // namespace presetto
