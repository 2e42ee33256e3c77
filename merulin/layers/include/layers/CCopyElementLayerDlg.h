// "Kopiere Schichtaufbau": a wall, slab-floor or roof component ("Bauteil:")
// of the current catalogue's building or of the first building of another
// catalogue file ("..."), one part of its layer set ("Schichtaufbau:", the
// main layer or a sublayer), its layers in a read-only preview. The preview
// opens with all its rows chosen; the user narrows the choice by selecting
// rows (Ctrl and Shift add to it). OK only while at least one row is
// chosen; the dialog changes nothing itself, the caller takes
// GetMaterialLayers and copies the rows GetChosenRows names. Another file is
// opened into a private project that is never saved.
#pragma once

#include <vector>

#include "com/ComPtr.h"
#include "guikit/CResizeDialog.h"

struct IZelBuilding;
struct IZelMaterialLayerCollection;
struct IZelMaterialLayerSet;
struct IZelProject;
namespace guikit {
class CZelComboBox;
}  // namespace guikit
namespace hmqt {
class ControlHost;
}

class CCopyElementLayerDlg : public guikit::CResizeDialog {
 public:
  explicit CCopyElementLayerDlg(IZelBuilding* building, QWidget* parent = nullptr);
  ~CCopyElementLayerDlg() override;

  // The chosen part's layers with a reference, or null.
  IZelMaterialLayerCollection* GetMaterialLayers();
  // The positions in that collection of the rows chosen on OK, ascending.
  const std::vector<long>& GetChosenRows() const { return chosenRows_; }

  void OnSelectproject();
  void OnSelchangeListbuilding();
  void OnSelchangeListelement();
  void OnSelchangeListpart();
  // The preview's selection changed: OK follows whether a row is chosen.
  void OnSelchangePreview();

  guikit::CZelComboBox* ComponentList() const { return components_; }
  guikit::CZelComboBox* PartList() const { return parts_; }
  hmqt::ControlHost* Preview() const { return list_; }

 protected:
  void OnInitDialog() override;
  void OnFirstPaint() override;
  void accept() override;

 private:
  class Sink;
  void ClearChoice();
  std::vector<long> SelectedRows();
  std::vector<long> chosenRows_;
  com::ComPtr<Sink> sink_;
  long unit_ = 1;
  com::ComPtr<IZelMaterialLayerSet> layerSet_;
  com::ComPtr<IZelBuilding> building_;
  com::ComPtr<IZelProject> project_;
  com::ComPtr<IZelMaterialLayerCollection> chosen_;
  guikit::CZelComboBox* parts_;
  guikit::CZelComboBox* components_;
  hmqt::ControlHost* list_;
};
