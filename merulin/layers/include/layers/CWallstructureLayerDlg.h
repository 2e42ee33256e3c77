// The layer page: the layers of one section of a component's build-up (the
// main layer or one sublayer) in a list control (control 304), with the
// section's name (258), its area share in percent (419, with the share
// assistant "%" 1377), the U-value (314) and R-value (315) of the page
// alone and the "Einfügen" drop-down button (1278).
//
// A host window (the element main page, the zoom dialog, the single-
// structure dialog) holds its pages in the tabs of a CXTabCtrl, the first
// being the main-layer page, and implements CLayerPageHost:
//   OnLayersChanged(true)  rows, share or visibility of a page changed:
//                          recalculate (the page always passes true)
//   GetHeatFlow()          the heat flow through the edited component's
//                          air layers (its usage's); the page's U-value
//                          calculation takes its air-layer rule from it
//   GetBuildingCfg()       the document's building configuration with a
//                          reference for the caller, or null (catalogue
//                          hosts); "Schichtaufbau kopieren ..." copies from
//                          its building
//   UpdateView()           the host's own refresh (the page never calls it)
//   ClearMainLayers(page)  ClearMainLayer() on every page but page: at most
//                          one row of all pages is the main layer
//
// A page is built empty, over a layer collection (IZelMaterialLayerCollection
// of the model, thicknesses in metres, or IZelWallLayerCollection of the
// catalogue, in centimetres; the page keeps a reference) or over another
// page whose rows it copies when it is shown first. Rows are kept only in
// the list; nothing reaches a model or catalogue object until the host
// stores the pages (ILayerPageStore: Prepare on every page, then
// StoreMainLayer on the first and StoreLayer with a new sublayer on each
// further one). Storing replaces the target's layers by the rows; it reads
// and converts all rows before it deletes anything, and a page whose rows
// could not all be read from its source refuses (false, target untouched).
// Into a catalogue structure a row of a catalogue layer the page was made
// over (or copied from such a page) stays that layer: its name, specific
// heat capacity, acoustic values and every value the row did not change are
// kept, and a target still holding those layers in the rows' order gets
// only the changed values; a new row becomes a layer "LAYER_<n>".
//
// A thickness or λ of 0 or below, typed or pasted, is refused with a
// message and the row keeps its value; rows that already hold one (an old
// file) are marked, and the page's U- and R-value show a dash. A λ, µ or ρ
// the one material value check refuses (LayerValues.h) is refused alike,
// typed or pasted; the hosts run that check over every row before they
// store the pages (CheckValues), as rows never typed into hold 0s.
//
// Thicknesses show in the unit of "WallstructureUnitsDlg"/"UnitThickness"
// (1 m, 10 dm, 100 cm, 1000 mm; default 1000). The context menu comes from
// "<program folder>system/config/buildingelementsmenu.cfg", section
// "WALLSTRUCTURELAYER"; without a readable file the page works without it.
//
// What the page needs of the application (the catalogue root, the program
// folder, the document's textures, the material and copy dialogs) it takes
// from merulin::LayerEnvironment(), which the application fills.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "com/ComPtr.h"
#include "com/oleauto.h"
#include "com/types.h"
#include "guikit/CResizeDialog.h"
#include "guikit/CZelPopupMenu.h"
#include "guikit/ILayerPageStore.h"
#include "layers/LayerValues.h"
#include "layers/UValueCheck.h"
#include "physics/CCalc6946.h"

struct IDispatch;
struct IUnknown;
struct IZelBuilding;
struct IZelBuildingCfg;
struct IZelConfigManager;
struct IZelWallLayerCollection;
namespace guikit {
class CDropMenuButton;
class CPatternEdit;
class CStateImageButton;
}  // namespace guikit
class CWallstructureLayerDlg;
class QLabel;
namespace hmqt {
class ControlHost;
}
namespace zel {
class CSortStringArray;
}

class CLayerPageHost {
 public:
  virtual ~CLayerPageHost() = default;
  virtual void OnLayersChanged(bool recalc) = 0;
  virtual physics::CCalc6946::HeatFlow GetHeatFlow() = 0;
  virtual IZelBuildingCfg* GetBuildingCfg() = 0;
  virtual void UpdateView() = 0;
  virtual void ClearMainLayers(CWallstructureLayerDlg* page) = 0;
};

namespace merulin {

// What the layer pages take from the application. Members left empty stand
// for "not available" (a page then offers no groups, textures, materials or
// copy source).
struct LayerPageEnvironment {
  // The program folder, ending in "/".
  std::function<std::string()> programFolder;
  // The catalogue root with a reference for the caller, or null.
  std::function<IZelConfigManager*()> configManager;
  // The document's texture list (fourteen defaults, then the files), or
  // null without a document.
  std::function<const zel::CSortStringArray*()> textures;
  // The material master data opened with page as the target; true on OK.
  std::function<bool(CWallstructureLayerDlg& page)> materialList;
  // Replaces the copy dialog (CCopyElementLayerDlg) over building (may be
  // null): on OK the chosen layer collection with a reference and in rows
  // the positions of the chosen layers in it (empty: all), else null.
  std::function<IUnknown*(IZelBuilding* building, QWidget* parent, std::vector<long>& rows)> chooseLayers;
  // "SimCountry" with its default ("GERMANY" when missing).
  std::function<std::string()> simCountry;
  // Whether a catalogue part was loaded so that it may be written back
  // (empty: taken as loaded).
  std::function<bool(const std::string& part)> partLoaded;
  // The part was read again whole from both its files (a master-data
  // dialog's Cancel): the application counts it as loaded from now on and
  // answers "", or why it still may not be written (told with the read's
  // problems). Empty: nothing to note.
  std::function<std::string(const std::string& part)> partReadAgain;
};
LayerPageEnvironment& LayerEnvironment();

}  // namespace merulin

class CWallstructureLayerDlg : public guikit::CPageDialog, public guikit::ILayerPageStore {
 public:
  enum Column {
    kNr = 0, kGroup, kMaterial, kThickness, kLambda, kMue1, kMue2, kDensity, kSd, kHatch, kTexture, kMain, kR,
    kColumnCount
  };
  static constexpr int kFirstCommand = 22000, kLastCommand = 23000;
  static constexpr const char* kProfileSection = "WallstructureLayerDlg";

  // An empty page.
  CWallstructureLayerDlg(CLayerPageHost* host, bool mainLayer, const QString& name, bool editable);
  // A page over a layer collection (source may be null); share a fraction.
  CWallstructureLayerDlg(CLayerPageHost* host, bool mainLayer, IUnknown* source, double share, const QString& name,
                         bool editable);
  // A page copying mirror's share, main flag, name, unit now and its rows
  // when first shown.
  CWallstructureLayerDlg(CLayerPageHost* host, CWallstructureLayerDlg* mirror, bool editable);
  ~CWallstructureLayerDlg() override;

  // Makes the page's window content (menu, unit, fields, columns, option
  // lists, rows) once: the host calls it right after it added the page to
  // its tab control, so that a page in a hidden tab holds its rows too.
  // The first show runs it as well when the host did not.
  void Create();

  // ---- filling
  // The rows of source's layers; with only, of the layers at those
  // positions (ascending) alone.
  bool FillLayerList(IUnknown* source, const std::vector<long>* only = nullptr);
  bool CopyFromMirror(CWallstructureLayerDlg* mirror);
  bool FillTypeList();
  bool FillTextureList();

  // ---- editing (the list's events and the fields)
  void OnItemEditBeginListmaterials(long row, long column, const VARIANT& value, BOOL* result);
  void OnItemEditEndListmaterials(long row, long column, const VARIANT& value, BOOL* result);
  void OnEntryChanged(long row, BOOL* result);
  void OnChangeName();
  void OnChangeLayerPart();
  void SetLayerPart(double share);
  double GetLayerPart();
  void ClearMainLayer();
  // A material handed from the master data: a new last row, or, while it
  // was opened by a double click on a row, that row's material replaced.
  bool AddMaterial(const QString& name) override;
  void OnPercentButton();

  // ---- storing (ILayerPageStore) and the hosts' questions
  bool Prepare() override;
  bool StoreMainLayer(IUnknown* target) override;
  bool StoreLayer(IUnknown* target) override;
  std::string GetLayerName() override { return name_.toStdString(); }
  bool CopyLayers(CWallstructureLayerDlg* other);
  int GetLayerCount();
  bool GetLayerValue(int row, double& thickness, double& lambda, int& displayType);
  // Shows in a row's Sd cell the sd the Glaser check used: for a layer
  // given by its diffusion factors only (an Sd of its own counts only
  // without factors, and is left as entered).
  void ShowUsedSd(int row, double sd);

  // ---- commands, clipboard, export, U-value
  void OnItemRightClick(long row, long column, long x, long y, BOOL* result);
  void OnItemDblClick(long row, long column, BOOL* result);
  void OnMenuCommand(int commandId);
  void OnInsertButton();
  void OnInsertRow();
  void OnInsertMaterial();
  void OnCopyList();
  void OnCopyLayers();
  void OnCopyLayer();
  void OnInsertLayer();
  void OnExportExcel();
  void OnCopyClipboard();
  void OnCopyClipboardAll();
  // The page's own U-value (314) and R-value (315) with those surface
  // resistances; with a layer whose thickness or λ is not above 0 both show
  // a dash and the reason as their tip.
  void CalcUValue(double rsi, double rse);
  // Adds the page's rows to check as the given section.
  void CheckLayers(merulin::UValueCheck& check, int section);
  // Adds the page's rows to the one material value check as the given
  // section.
  void CheckValues(merulin::LayerValuesCheck& check, int section);

  // ---- what the hosts and tests read
  bool IsMainLayer() const { return mainLayer_; }
  bool IsEditable() const { return editable_; }
  long ThicknessUnit() const { return unit_.Value(); }
  // False when the rows could not all be read from the source: storing
  // such a page would lose the target's other layers.
  bool IsStorable() const { return storable_; }
  // Whether the page still holds the catalogue layers it was made over as
  // it first showed them: the same rows in the same order, no value
  // edited, its name and share as shown. False for a page made empty or
  // copied, and for one over model layers.
  bool IsUnchanged();
  bool HasContextMenu() const { return menuOk_; }
  int ClickedRow() const { return clickedRow_; }
  void SetClickedRow(int row) { clickedRow_ = row; }
  hmqt::ControlHost* ListHost() const { return list_; }
  IDispatch* List() const;
  guikit::CPatternEdit* Field(int id) const;
  // The layer clipboard line of a row and the list's HTML table.
  std::string LayerClipboardLine(int row);
  std::string ListTable();

 protected:
  void OnInitDialog() override;
  void showEvent(QShowEvent* event) override;

 private:
  class Sink;
  struct RowValues;
  struct LayerRecord;
  void Construct();
  void AddColumns();
  bool initDone_ = false;
  void StoreProfileOnce();
  bool ReadRow(int row, RowValues& values);
  bool PrepareRows(std::vector<RowValues>& rows);
  // The rows Prepare() read, or, without a Prepare() before, the rows read now.
  bool TakeRows(std::vector<RowValues>& rows);
  void WriteModelLayers(IUnknown* layers, IUnknown* owner, const std::vector<RowValues>& rows, bool isSet);
  void WriteCatalogueLayers(IUnknown* layers, const std::vector<RowValues>& rows);
  void SetMaterialValues(IDispatch* row, IDispatch* material, bool clearTexture);
  void PutClipboardText(const std::string& text);
  void ReadHiddenNames();
  void Tell();
  IDispatch* RowAt(long row) const;

  CLayerPageHost* host_;
  bool mainLayer_;
  QString name_;
  bool editable_;
  double share_ = 0.0;
  com::ComPtr<IUnknown> source_;
  CWallstructureLayerDlg* mirror_ = nullptr;
  merulin::ThicknessUnit unit_{1000};
  std::vector<std::string> hidden_;
  std::unique_ptr<zel::CSortStringArray> options_;
  guikit::CZelPopupMenu menu_;
  bool menuOk_ = false;
  int clickedRow_ = -1;
  // While the material master data runs for a double-clicked row: that
  // row, whose material a chosen one replaces; else -1 (appended).
  int replaceRow_ = -1;
  bool storable_ = true;
  bool profileStored_ = false;
  bool prepared_ = false;
  std::vector<RowValues> preparedRows_;
  // The catalogue layers the page was made over, each with every value its
  // file holds (also the specific heat capacity, the acoustic values and
  // the layer's own name, which the page does not show) and the row it
  // showed first: a stored row of such a layer keeps every value it did
  // not edit. Empty for a page made empty, copied or over model layers.
  std::vector<LayerRecord> records_;
  bool recorded_ = false;
  QString shownName_, shownShare_;
  double recordedShare_ = 0.0;
  const LayerRecord* RecordOf(const std::string& id) const;
  bool RowsUnchanged(const std::vector<RowValues>& rows) const;
  void RecordSource(IZelWallLayerCollection* layers);

  guikit::CStateImageButton* percent_;
  guikit::CDropMenuButton* insert_;
  guikit::CPatternEdit* nameField_;
  guikit::CPatternEdit* shareField_;
  guikit::CPatternEdit* uField_;
  guikit::CPatternEdit* rField_;
  QLabel* shareLabel_;
  QLabel* uLabel_;
  QLabel* uUnit_;
  hmqt::ControlHost* list_;
  com::ComPtr<Sink> sink_;
};
