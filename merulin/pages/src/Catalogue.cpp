/*
 * Reads wall structures out of the catalogue's COM collections into plain structs for the page,
 * and runs the new-element dialog over the same collection. Structures fetches that collection
 * from the context; the readers then walk it by index or look a structure up by name, passing
 * results through Check and pointers through Need, which throw CatalogueError. CatalogueStructures
 * catches failures per item and RunNewElementDialog does without the collection, while the other
 * two let failures reach the caller. No state is kept between calls.
 */
#include "Catalogue.h"

#include "com/Bstr.h"
#include "com/Variant.h"
#include "hmqt/Runners.h"
#include "layers/CWallstructureNewDlg.h"
#include "layers/DialogSupport.h"
#include "layers/StructureCheck.h"
#include "pages/ElementView.h"
#include "pages/PageContext.h"
#include "presetto.h"

namespace merulin {

namespace {

struct CatalogueError {};
// Success codes other than S_OK pass too, so a call that can succeed with a null pointer still
// needs Need on its result.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw CatalogueError{};
}
template <class T>
T* Need(T* p) {
  if (!p) throw CatalogueError{};
  return p;
}
// Takes over the BSTR and frees it, so the caller must neither read nor free it afterwards.
std::string Text(BSTR text) {
  std::string out = com::BstrToUtf8(text);
  SysFreeString(text);
  return out;
}
com::Variant Index(long i) { return com::Variant(static_cast<LONG>(i)); }

com::ComPtr<IZelWallStructureCollection> Structures(const PageContext& context) {
  com::ComPtr<IZelConfigManager> root;
  // Attach takes over the reference Catalogue() returns instead of adding one; it is released when
  // this function ends, while the returned collection holds its own.
  root.Attach(context.Catalogue());
  com::ComPtr<IZelWallStructureCollection> structures;
  Check(Need(root.get())->get_WallStructures(structures.GetAddressOf()));
  Need(structures.get());
  return structures;
}

}  // namespace

std::vector<CatalogueGroup> CatalogueGroups(const PageContext& context) {
  std::vector<CatalogueGroup> out;
  com::ComPtr<IZelWallStructureCollection> structures = Structures(context);
  com::ComPtr<IZelWallStructureGroupCollection> groups;
  Check(structures->get_WallStructureGroups(groups.GetAddressOf()));
  com::Variant count;
  Check(Need(groups.get())->get_Count(&count));
  // The count is read once. AsLong gives 0 for a count it cannot convert, and the loop then does
  // not run.
  for (long i = 0, n = AsLong(count); i < n; ++i) {
    com::ComPtr<IZelWallStructureGroup> group;
    Check(groups->GetAt(Index(i), group.GetAddressOf()));
    BSTR type = nullptr, name = nullptr;
    Check(Need(group.get())->get_Type(&type));
    Check(group->get_Name(&name));
    std::string typeText = Text(type);
    out.push_back({typeText, Text(name)});
  }
  return out;
}

std::vector<CatalogueStructure> CatalogueStructures(const PageContext& context) {
  std::vector<CatalogueStructure> out;
  com::ComPtr<IZelWallStructureCollection> structures = Structures(context);
  com::Variant count;
  Check(structures->get_Count(&count));
  for (long i = 0, n = AsLong(count); i < n; ++i) {
    // The try sits inside the loop so that a bad structure costs only its own entry; failing to
    // get the collection or its count still raises.
    try {
      com::ComPtr<IZelWallStructure> structure;
      Check(structures->GetAt(Index(i), structure.GetAddressOf()));
      com::ComPtr<IZelWallStructureGroup> owner;
      Check(Need(structure.get())->get_WallStructureGroup(owner.GetAddressOf()));
      BSTR groupName = nullptr, name = nullptr;
      Check(Need(owner.get())->get_Name(&groupName));
      Check(structure->get_Name(&name));
      com::Variant u;
      Check(structure->get_UValue(&u));
      std::string group = Text(groupName);
      out.push_back({group, Text(name), AsDouble(u), CheckStructure(structure.get()).Brief()});
    } catch (...) {
      Log(3, "CVokFormMainDlg::OnUpdateListstructures - unexpected error getting group.");
    }
  }
  return out;
}

StructurePages CatalogueStructurePages(const PageContext& context, const std::string& name) {
  StructurePages out;
  com::ComPtr<IZelWallStructure> structure;
  Check(Structures(context)->GetWithName(com::Bstr(name).get(), structure.GetAddressOf()));
  // A lookup may report success and still yield no structure, so the pointer is tested apart from
  // the HRESULT.
  Need(structure.get());
  BSTR layerName = nullptr, fire = nullptr;
  com::Variant flat, part, rw;
  Check(structure->get_LayerName(&layerName));
  Check(structure->get_IsInsideFlat(&flat));
  Check(structure->get_LayerPart(&part));
  Check(structure->get_SoundReductionIndex(&rw));
  Check(structure->get_FireResistanceClass(&fire));
  // Compared with 0 and not with 1, because a true VARIANT_BOOL converts to -1.
  out.insideFlat = AsLong(flat) != 0;
  out.rw = AsDouble(rw);
  out.fireClass = Text(fire);
  com::ComPtr<IZelWallLayerCollection> own;
  Check(structure->get_WallLayers(own.GetAddressOf()));
  // The structure's own layers go in before the sublayer loop, which gives them index 0. Shares
  // are passed on as the model stores them.
  out.pages.push_back({Text(layerName), AsDouble(part), com::ComPtr<IUnknown>(own.get())});
  com::ComPtr<IZelWallSublayerCollection> subs;
  Check(structure->get_WallSublayers(subs.GetAddressOf()));
  com::Variant count;
  Check(Need(subs.get())->get_Count(&count));
  for (long i = 0, n = AsLong(count); i < n; ++i) {
    com::ComPtr<IZelWallSublayer> sub;
    Check(subs->GetAt(Index(i), sub.GetAddressOf()));
    com::ComPtr<IZelWallLayerCollection> layers;
    BSTR subName = nullptr;
    com::Variant share;
    Check(Need(sub.get())->get_WallLayers(layers.GetAddressOf()));
    Check(sub->get_SublayerPart(&share));
    Check(sub->get_Name(&subName));
    out.pages.push_back({Text(subName), AsDouble(share), com::ComPtr<IUnknown>(layers.get())});
  }
  return out;
}

bool RunNewElementDialog(const PageContext& context, IZelBuildingCfg* buildingCfg, QWidget* parent,
                         NewElementChoice& choice) {
  com::ComPtr<IZelWallStructureCollection> structures;
  try {
    structures = Structures(context);
  } catch (...) {
    // Without a readable catalogue the dialog still opens, with a null collection.
    structures = nullptr;
  }
  CWallstructureNewDlg dlg(structures.get(), buildingCfg, parent);
  // Cancelling leaves choice untouched; its fields are written only after OK.
  if (hmqt::CurrentRunners().execDialog(dlg) != QDialog::Accepted) return false;
  choice.kind = dlg.m_strKind.toStdString();
  choice.usage = dlg.m_strUsageName.toStdString();
  choice.code = dlg.m_strCode.toStdString();
  choice.rsi = dlg.m_dRsi;
  choice.rse = dlg.m_dRse;
  return true;
}

}  // namespace merulin
