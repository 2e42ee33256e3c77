// "Ausschnittsvergrößerung": the element of the main page in a large,
// resizable view with copies of its layer pages, an editor of its
// boundary conditions and the U-value, condensate and corner results:
// every section judged, the least favourable named as on the main page,
// whichever tab is open; over the drawing the section it shows. OK hands
// the conditions back and, in edit mode, the pages; Cancel discards both.
// The main page takes them after the dialog ended (Conditions, Tabs).
// In edit mode, Cancel, Esc and the window's close button after a change
// of the pages or the conditions ask first whether the changes are taken
// over: Ja ends the dialog as OK does, Nein as Cancel does, Abbrechen
// keeps it open as it is.
#pragma once

#include <memory>
#include <string>

#include "guikit/CResizeDialog.h"
#include "pages/ElementView.h"
#include "pages/LayerPages.h"

namespace guikit {
class CBlinkStatic;
}  // namespace guikit
class CVokDoc;
namespace guikit {
class CXTabCtrl;
}  // namespace guikit
class QTextEdit;

namespace merulin {

class CZoomDlg : public guikit::CResizeDialog, public CLayerPageHost {
 public:
  // What the dialog reads of the main page when it is made.
  struct Source {
    CVokDoc* document = nullptr;
    std::string country = "GERMANY";
    std::string useCode = "FGT82";
    ElementInput element;
    std::string kind;  // "wall", "ceiling", "roof"
    std::string fireClass;
    double rw = 0;
    bool editMode = false;
    std::string diffusionSettings;
    short viewType = 1;
    const guikit::CXTabCtrl* pages = nullptr;  // the main page's layer pages
    std::string programFolder;
  };
  explicit CZoomDlg(Source source, QWidget* parent = nullptr);
  ~CZoomDlg() override;

  // The conditions text as the user left it.
  const std::string& Conditions() const { return conditions_; }
  guikit::CXTabCtrl* Tabs() const { return tabs_; }
  short ViewType() const { return viewType_; }
  ElementHost& Host() { return *host_; }
  // The element as the main page gave it, with the build of the dialog's
  // own pages.
  ElementInput Element() const;

  void SetView(int kind);
  void OnViewMenu();
  void OnStandardConditions();
  void OnConditionsChanged();
  void ShowTable(bool show);
  void ShowConditions(bool show);
  void OnToggleTable();
  void OnToggleConditions();
  void DrawInfo();
  void Recalculate();
  void SetUValue(double u);
  // Without a U-value: the dash, the defect, the reason as tip.
  void SetNoUValue(const UValueCheck& check);
  void SetMoisture(short state, double condensate);
  // The corner verdict as the main page shows it; "..." beside it says it
  // whole.
  void SetCorner(const CornerResult& corner);
  void OnCornerDetails();
  // Judges every section with its corner (the relaxation takes a while:
  // DrawInfo has it done once the drawings of its round are done).
  void JudgeCorner();
  // "..." beside the U-value: the country's requirement dialog over the
  // dialog's own pages; "..." beside the condensate: the verdict on the
  // dialog's wall diagram.
  void OnUValueDetails();
  void OnMoistureDetails();
  void OnCamera(Camera camera);
  void OnNewStructure(bool copy);
  void OnDeleteStructure();
  void OnSaveBitmap();
  void OnCopy();
  void OnPrint();
  void accept() override;
  void reject() override;
  // Whether the pages or the conditions differ from those the dialog was
  // opened with.
  bool Changed() const;

  // CLayerPageHost
  void OnLayersChanged(bool recalculate) override;
  physics::CCalc6946::HeatFlow GetHeatFlow() override { return HeatFlowOf(source_.element.usage); }
  IZelBuildingCfg* GetBuildingCfg() override;
  void UpdateView() override { DrawInfo(); }
  void ClearMainLayers(CWallstructureLayerDlg* page) override;

  template <class W>
  W* Control(int id) const {
    return findChild<W*>(QString::number(id));
  }

 protected:
  void OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CopyLayerPages();
  void PlacePages();
  // Names over the drawing the section it shows (every section in 3D).
  void ShowDrawnSection(bool diagramDrawn);

  Source source_;
  std::string conditions_;
  std::string pagesMade_;
  short viewType_ = 1;
  bool tableShown_ = false, conditionsShown_ = false;
  bool initialising_ = true;
  double uShown_ = 0, condensateShown_ = 0;
  // Every section's verdicts; the fields show the least favourable.
  ElementVerdicts verdicts_;
  CornerResult corner_;  // the corner verdict shown
  bool cornerQueued_ = false;
  std::string noU_, noUBrief_;  // why no U-value is shown, its brief defect; "" with one
  QTextEdit* placeholder_;
  guikit::CXTabCtrl* tabs_;
  std::unique_ptr<ElementHost> host_;
};

}  // namespace merulin
