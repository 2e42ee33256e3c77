// The single-structure dialog ("Verwaltung Wand-, Decken- und Dachaufbau",
// dialog 1058): one catalogue structure's group, name, fire class and Rw,
// the flat face, and its layer pages (main layer and sublayers) in a tab
// control; a usage (not stored) gives Rsi, Rse and the element code. On
// every change the structure's U-value (EN ISO 6946 over all pages with
// their shares) and the relative error are computed, and the current
// page's layers are drawn in the wall diagram control (982).
//
// Opened without a structure it asks for the structure type first
// (cancelled: the dialog ends and makes nothing) and makes the structure
// on OK. Nothing reaches the catalogue before OK. OK refuses, in this
// order: a structure the element pages would not store (a layer's
// thickness or λ, or a section's share, not above 0: the element page's
// message naming the layer or section), U not above 0 (61502), group or
// name empty (61503), a group name
// of another type (61504), a name taken (61477). A catalogue error during
// OK keeps the dialog open (61620) and removes a structure this OK made;
// a shipped structure (read-only) is not written: OK only closes.
#pragma once

#include <QString>

#include <string>

#include "com/ComPtr.h"
#include "guikit/CResizeDialog.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/Usages.h"

struct IDispatch;
struct IZelWallStructure;
struct IZelWallStructureCollection;
namespace guikit {
class CPatternEdit;
class CXTabCtrl;
class CZelComboBox;
}  // namespace guikit
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace hmqt {
class ControlHost;
}

class CWallStructureConfigDlg : public guikit::CResizeDialog, public CLayerPageHost {
 public:
  // structure null: a new structure.
  CWallStructureConfigDlg(IZelWallStructureCollection* structures, IZelWallStructure* structure,
                          QWidget* parent = nullptr);
  ~CWallStructureConfigDlg() override;

  // The edited or new structure with a reference, or null.
  IZelWallStructure* GetWallStructure();

  // CLayerPageHost
  void OnLayersChanged(bool recalc) override;
  physics::CCalc6946::HeatFlow GetHeatFlow() override;
  IZelBuildingCfg* GetBuildingCfg() override { return nullptr; }
  void UpdateView() override {}
  void ClearMainLayers(CWallstructureLayerDlg* page) override;

  void OnSelchangeListusage();
  void OnNewLayerPage();
  void OnCopyLayerPage();
  void OnDeleteLayerPage();
  void OnInsideFlat();
  void OnOutsideFlat();
  void OnCheckRequirements();
  void CalcUValue();
  void UpdateDiagram();
  // The pages as the element pages check them (every section with its
  // share, the main layer's what the others leave).
  merulin::UValueCheck CheckPages() const;

  guikit::CXTabCtrl* Tabs() const { return tabs_; }
  CWallstructureLayerDlg* PageAt(int index) const;
  IDispatch* Diagram() const;
  QString ElementType() const { return elementType_; }
  double Rsi() const { return rsi_; }
  double Rse() const { return rse_; }

  void accept() override;

 protected:
  void OnInitDialog() override;
  void OnFirstPaint() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FillUsageList();
  // The usage chosen (its name, else the code field), null when none.
  const merulin::Usage* ChosenUsage();
  bool FillGroupList();
  void ShowStructure();
  bool StoreWallStructureSet(IZelWallStructure* structure);
  // Whether the edited structure's sections, their layers and the flat
  // side are as it holds them (no page edited, added or deleted).
  bool LayersUnchanged();
  CWallstructureLayerDlg* AddPage(CWallstructureLayerDlg* page, const QString& caption);
  // Every page over the tab control's page area.
  void PlacePages();
  QString FreeCaption(const QString& name) const;
  // The name prompt of a new page; the name made unique among the tabs.
  bool AskPageName(QString& caption);

  com::ComPtr<IZelWallStructureCollection> structures_;
  com::ComPtr<IZelWallStructure> structure_;
  double rsi_ = 0.0, rse_ = 0.0;
  QString code_;
  int insideFlat_ = 0;
  QString elementType_ = "wall";
  QString usageName_;
  bool new_;
  bool editable_;
  bool cancelled_ = false;
  // The edited structure's texts as the fields first showed them.
  struct Shown {
    std::string group, name, fire;
    QString rw;
  } shown_;

  guikit::CZelComboBox* fire_;
  guikit::CPatternEdit* rw_;
  guikit::CPatternEdit* error_;
  QLineEdit* name_;
  QLineEdit* codeField_;
  guikit::CXTabCtrl* tabs_;
  guikit::CPatternEdit* rsiField_;
  guikit::CPatternEdit* rseField_;
  guikit::CZelComboBox* usages_;
  guikit::CPatternEdit* uField_;
  guikit::CZelComboBox* groups_;
  hmqt::ControlHost* diagram_;
  QPushButton* newPage_;
  QPushButton* copyPage_;
  QPushButton* deletePage_;
  QRadioButton* outsideButton_;
  QRadioButton* insideButton_;
  QLabel* flatLabel_;
  QLabel* errorLabel_;
  QLabel* percentLabel_;
};
