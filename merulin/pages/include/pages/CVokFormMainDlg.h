// The main page ("Bauteilbearbeitung"): the element lists of the
// catalogue, the shown element with its catalogue group and structure,
// its layer pages and results, the element commands and the element view.
//
// Modes: 0 no element, 1 view, 2 edit. The page keeps a working copy of
// the element (pages, Rsi, Rse, Ru, dU, inside-flat flag, fire class, Rw,
// DiffusionSettings); the model is written only by "Speichern". Every way
// of leaving or reloading an edited element (another element chosen in its
// list, the catalogue left by New, Open, a recent file or closing the
// window, another country, the updater) first asks QueryLeaveElement,
// through CVokDoc::QueryLeaveElement where the page is not the caller; a
// reload that comes without it (a country change the page was not asked
// about) keeps the edit. Choosing another "Gruppe" or "Aufbau" while the
// layer pages hold the user's edits asks before the pages are replaced
// (QueryReplaceLayers). While editing, the other kinds' list tabs and the
// view's other tabs stay disabled; the edited element's list row shows the
// U-value of the edit, and the model's again once the element is left.
//
// The page speaks of the element it shows, not of the document's current
// one (a single click in a list makes another current without showing
// it): the Info box, "..." and the zoom dialog take its name and kind.
// Another catalogue replaces a shown element by the new catalogue's current
// one, or by nothing, with the Info box empty and "..." off.
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "corelet/CSortStringArray.h"
#include "pages/ElementView.h"
#include "pages/LayerPages.h"
#include "pages/PageContext.h"
#include "guikit/CDialogLayout.h"

namespace guikit {
class CXTabCtrl;
}  // namespace guikit
class QTextEdit;

namespace merulin {

class CTabKatalogDlg;
struct StructurePages;
class CVokView;

class CVokFormMainDlg : public QWidget, public IVokPage, public CLayerPageHost {
 public:
  CVokFormMainDlg(const PageContext& context, CVokView* view, QWidget* parent = nullptr);
  ~CVokFormMainDlg() override;

  // IVokPage
  void OnUpdateDialog(int hint) override;
  void Recalculate() override;

  void ShowElement(const std::string& name, int mode);
  void SetMode(int mode);
  void RefreshMode() { SetMode(mode_); }
  std::string GetSelectedKind() const;
  void OnUpdateListgroups();
  void OnSelchangeListgroups();
  void OnUpdateListstructures(const std::string& group);
  void OnSelchangeListstructures();
  // The pages of a catalogue structure (its name) or of a layer set.
  void CreatePagesFromLayerSet(IUnknown* layerSet);
  void SetCurrentValues();

  void SetUValue(double u);
  // The Info box without a U-value: the dash, the defect, the reason as tip.
  void SetNoUValue(const UValueCheck& check);
  // The U-value field without an element: empty.
  void ClearUValue();
  void SetMoisture(short state, double condensate);
  // The corner field: the corner check's factor and temperature in its
  // verdict's colour, the conditions as tip; empty without a result.
  void SetCorner(const CornerResult& corner);
  void SetSoundReduction(double rw);
  void SetFireClass(const std::string& fireClass);
  void OnUValueDetails();
  void OnMoistureDetails();
  void OnCornerDetails();
  // Says why the element shown has no moisture or corner verdict (no
  // U-value, both sides heated); false where it has them.
  bool ToldWhyNotJudged();
  void OnExtended();
  void OnNewStructure(bool copy);
  void OnDeleteStructure();
  void UpdateTable(const guikit::CXTabCtrl& source);

  void OnNewElement();
  void OnCopyElement();
  void OnDeleteElement();
  void OnEditSave();
  void OnShowCancel();
  // In mode 2 with the element changed (ElementEdited): "Bauteil
  // speichern?" with Ja, Nein and Abbrechen. Ja stores the element as
  // "Speichern" does, Nein drops the edit ("Abbrechen" of the page); both
  // end in mode 1 and give true. Abbrechen, or a store the document
  // refused, keeps the edit as it is and gives false. An element not
  // changed since the edit began is left for mode 1 without a question
  // (true). In the other modes true without a question. dropped (may be
  // null) gets the element's name after Nein.
  bool QueryLeaveElement(std::string* dropped = nullptr);
  // In mode 2: whether the working copy (layer pages, group, structure,
  // description, Rsi, Rse, Ru, dU, inside-flat flag, Rw, fire class,
  // climate) differs from what it was when the edit began.
  bool ElementEdited() const;
  // While editing, the user chose another element in the list (its row
  // selected, not yet current): QueryLeaveElement, then the chosen element
  // is current and shown in mode 1 (true). False keeps the edited one.
  bool OnChooseElement(CTabKatalogDlg& list, const std::string& chosen);
  // The user chose in "Gruppe" (310) or "Aufbau" (307): the lists and the
  // pages follow, unless the pages would be replaced and the user keeps
  // them (QueryReplaceLayers), which puts the previous choice back.
  void OnChooseTemplate(int id);
  // In mode 2 with layers that differ from the pages the chosen structure
  // (or the free entry) makes, by an edit or as the element was stored:
  // "Die bearbeiteten Schichten ...
  // ersetzen?" with Ja (true: replace) and Nein (false: keep them). True
  // without a question otherwise.
  bool QueryReplaceLayers();
  // Whether the layer pages hold layers that differ from the pages the
  // chosen structure makes.
  bool LayersEdited() const;
  void OnChangeDescription();

  void OnViewMenu();
  void SetView(int kind);
  void ResetView();
  void DrawElementView();
  void OnCamera(Camera camera);
  void OnBoundaryConditions();
  void OnZoom();
  void OnSaveBitmap();
  void OnCopyToClipboard();
  void OnPrint();

  // CLayerPageHost
  void OnLayersChanged(bool recalculate) override;
  physics::CCalc6946::HeatFlow GetHeatFlow() override;
  IZelBuildingCfg* GetBuildingCfg() override;
  void UpdateView() override { DrawElementView(); }
  void ClearMainLayers(CWallstructureLayerDlg* page) override;

  int Mode() const { return mode_; }
  short ViewKind() const { return viewKind_; }
  double UValue() const { return u_; }
  const std::string& Diffusion() const { return diffusion_; }
  // Whether the page shows the element under a climate it does not store
  // ("Randbedingungen ..." or the zoom in show mode): the moisture field
  // and the drawing say so, with the climate used.
  bool ClimateAssumed() const;
  const ElementVerdicts& Verdicts() const { return verdicts_; }
  ElementInput Element() const;
  guikit::CXTabCtrl* LayerTabs() const { return layerTabs_; }
  guikit::CXTabCtrl* ListTabs() const { return listTabs_; }
  CTabKatalogDlg* List(int index) const;
  ElementHost& Host() { return *host_; }
  template <class W>
  W* Control(int id) const {
    return findChild<W*>(QString::number(id));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreatePages(const StructurePages& pages);
  void DeletePages();
  void AddPage(ILayerPage* page, const std::string& caption);
  std::string UseCode();
  CTabKatalogDlg* SelectedList() const;
  void PlacePages();
  // Shows or hides the mark of an assumed climate (ClimateAssumed).
  void ShowClimateAssumed();
  // Judges every section of the pages (the corner too with withCorner) and
  // shows the least favourable; the drawn section's state and condensate
  // where no section could be judged.
  void JudgeElement(bool withCorner, short drawnState, double drawnCondensate);
  // The pages as made, and the lists' choices as shown: the yardsticks of
  // LayersEdited and of the choice put back.
  void RememberPages();
  void RememberChoices();
  // The edited element's row in its list shows u_.
  void ShowUValueInList(const ElementU& u);
  // The row of name shows the U-value of the element in the model.
  void ShowModelUValueInList(const std::string& name);

  PageContext context_;
  CVokView* view_;
  int mode_ = 0;
  std::string name_, kind_;
  // The element whose values the page shows (name_ follows the
  // document's current configuration at once).
  std::string shown_;
  // The usage the shown element's layer set stores ("" none).
  std::string storedUsage_;
  std::string pagesMade_;
  // The working copy as the edit began (EditedState); ElementEdited
  // compares with it.
  std::string EditedState() const;
  std::string editBegun_;
  QString groupShown_, structureShown_;
  // Inside OnChooseTemplate: whether the pages may be replaced unasked,
  // and whether the user kept them.
  bool askBeforeReplacing_ = false, replaceRefused_ = false;
  zel::CSortStringArray hidden_;
  double rsi_ = 0.13, rse_ = 0.04, du_ = 0, ru_ = 0;
  int insideFlat_ = 0;
  std::string fireClass_;
  double rw_ = 0, u_ = 0, condensate_ = 0;
  // "Dargestellter Bereich: „…“" where the wall diagram draws one section
  // of several; "" else. Said below the drawing with the assumed climate.
  QString drawnSection_;
  CornerResult corner_;  // the corner check of the element shown
  // Every section's moisture and corner verdicts; the fields show the
  // least favourable section's.
  ElementVerdicts verdicts_;
  bool cornerQueued_ = false;  // a reading of the corner waits for the event loop
  std::string noU_;       // why no U-value is shown; "" with one
  std::string noUBrief_;  // its brief defect
  std::string diffusion_;
  // The climate the shown element stores: "Randbedingungen ..." in show
  // mode judges under another one without changing the element.
  std::string storedDiffusion_;
  short viewKind_ = 1;
  bool viewShown_ = false;
  guikit::CXTabCtrl* listTabs_;
  guikit::CXTabCtrl* layerTabs_;
  QTextEdit* placeholder_;
  std::unique_ptr<ElementHost> host_;
  guikit::CDialogLayout layout_;
};

}  // namespace merulin
