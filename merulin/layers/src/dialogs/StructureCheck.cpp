/*
 * Reads a wall structure through its COM interfaces and feeds the sections and layers into a
 * UValueCheck. Section 0 is the main layer and the parts follow from 1. CheckStructure makes two
 * passes: it first collects the parts with their shares, since the main share depends on all of
 * them, and then adds each section followed by its layers. A ModelError raised on the way ends in
 * a log entry and a default-constructed check.
 */
#include "layers/StructureCheck.h"

#include <string>
#include <vector>

#include "layers/CWallstructureLayerDlg.h"
#include "layers/ComValues.h"
#include "presetto.h"

namespace merulin {

namespace {

// The λ of a catalogue material, or 0 when it cannot be found.
double MaterialLambda(const std::string& name) {
  const auto& provide = LayerEnvironment().configManager;
  com::ComPtr<IZelConfigManager> root;
  if (provide) root.Attach(provide());
  if (!root) return 0;
  com::ComPtr<IZelWallMaterialCollection> materials;
  Check(root->get_WallMaterials(&materials));
  // The name is looked up before GetWithName is called, so an unknown material yields 0 here
  // without that call.
  if (!materials || IndexOf(materials.get(), name) < 0) return 0;
  com::ComPtr<IZelWallMaterial> material;
  Check(materials->GetWithName(com::Bstr(name), &material));
  return material ? ToReal(GetValue(material.get(), &IZelWallMaterial::get_Lambda)) : 0;
}

void AddLayers(UValueCheck& check, int section, const std::string& name, IZelWallLayerCollection* layers) {
  const LONG n = CountOf(layers);
  for (LONG i = 0; i < n; ++i) {
    com::ComPtr<IZelWallLayer> layer;
    Check(layers->GetAt(com::Variant(i), &layer));
    // A missing layer ends the whole reading, because CheckStructure catches this error outside
    // its loops.
    if (!layer) throw ModelError(E_POINTER);
    const std::string material = GetText(layer.get(), &IZelWallLayer::get_Material);
    double lambda = ToReal(GetValue(layer.get(), &IZelWallLayer::get_Lambda));
    // As the layer page reads it: a layer without values of its own
    // stands for the catalogue material of its name.
    if (lambda == 0 && ToReal(GetValue(layer.get(), &IZelWallLayer::get_Mue)) == 0 &&
        ToReal(GetValue(layer.get(), &IZelWallLayer::get_Mue2)) == 0 &&
        ToReal(GetValue(layer.get(), &IZelWallLayer::get_Ro)) == 0)
      lambda = MaterialLambda(material);
    const double thickness = ToReal(GetValue(layer.get(), &IZelWallLayer::get_Thickness));
    // The row is passed on counted from 0, in the order of the collection.
    check.AddLayer(section, name, static_cast<int>(i), material, thickness, lambda);
  }
}

}  // namespace

UValueCheck CheckStructure(IZelWallStructure* structure) {
  try {
    // No structure is not treated as an error: the result is the same default check, but nothing
    // is logged.
    if (!structure) return UValueCheck();
    UValueCheck check(UValueCheck::Scope::Element);
    com::ComPtr<IZelWallSublayerCollection> subs;
    Check(structure->get_WallSublayers(&subs));
    // Keeps what the first pass reads of a part, including a reference to its layer collection,
    // until the main section has been added.
    struct Part {
      std::string name;
      double share;
      com::ComPtr<IZelWallLayerCollection> layers;
    };
    std::vector<Part> parts;
    std::vector<double> shares;
    for (LONG i = 0, n = subs ? CountOf(subs.get()) : 0; i < n; ++i) {
      com::ComPtr<IZelWallSublayer> sub;
      Check(subs->GetAt(com::Variant(i), &sub));
      if (!sub) throw ModelError(E_POINTER);
      Part part{GetText(sub.get(), &IZelWallSublayer::get_Name),
                ToReal(GetValue(sub.get(), &IZelWallSublayer::get_SublayerPart)), nullptr};
      Check(sub->get_WallLayers(&part.layers));
      shares.push_back(part.share);
      parts.push_back(part);
    }
    com::ComPtr<IZelWallLayerCollection> own;
    Check(structure->get_WallLayers(&own));
    // What the parts leave, as the pages give it to the main layer, named
    // as its page is.
    const std::string mainName = GetText(structure, &IZelWallStructure::get_LayerName);
    // By now shares must hold every part, or the main section would be given too much.
    check.AddSection(0, mainName, MainShare(shares));
    AddLayers(check, 0, mainName, own.get());
    int index = 0;
    for (const Part& part : parts) {
      // Incremented before use, because index 0 already belongs to the main section.
      check.AddSection(++index, part.name, part.share);
      AddLayers(check, index, part.name, part.layers.get());
    }
    return check;
  } catch (const ModelError&) {
    Log(3, "CheckStructure - unexpected error reading a structure");
    // The sections read so far are lost with the local check, so the caller never receives a
    // half-filled one.
    return UValueCheck();
  }
}

}  // namespace merulin
