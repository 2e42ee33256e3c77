/*
 * Lets the user pick a wall, slab or roof of a building project and choose which of its layers to
 * copy. The choices form a cascade: project, building, component, part, layer preview. The handler
 * of each stage clears what depends on it, loads the new data and calls the next stage itself.
 * Shared state is building_, layerSet_ (the component's layer set) and chosen_ (the layers on
 * display); OK depends on chosen_ and the selected rows. OnInitDialog has to run before
 * OnFirstPaint, because it creates the preview control and sets project_ and unit_. Failed model
 * calls become a ModelError, which ends the stage and is logged there.
 */
#include "layers/CCopyElementLayerDlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "com/Bstr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "guikit/AppProfile.h"
#include "guikit/CRegAccess.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"
#include "hmqt/ControlHost.h"
#include "hmqt/FileErrors.h"
#include "hmqt/Runners.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/DialogSupport.h"
#include "layers/LayerValues.h"
#include "quadrel.h"
#include "tabulo.h"

using guikit::CRegAccess;
using guikit::CResizeDialog;
using guikit::CZelComboBox;
using guikit::CatalogueFolder;
using guikit::LoadString;

namespace {

using merulin::Log;

// Lets a handler stop at the first failing call. Success codes other than S_OK pass as well, so
// where an object may be absent the callers also test the pointer.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw merulin::ModelError(hr);
}

// Takes over the BSTR and frees it on return, so the caller must not free or read it afterwards.
// The same variable can then serve for the next getter, as text does in OnSelchangeListpart.
std::string Str(BSTR value) {
  com::Bstr owned;
  owned.Attach(value);
  return owned.str();
}

// Converts into a second variant, so the source keeps its type. An integer 1400 comes back as
// 1400.0; a value that cannot be converted throws.
double Real(const VARIANT& value) {
  com::Variant real;
  Check(VariantChangeType(&real, &value, 0, VT_R8));
  return real.dblVal;
}

// These ids are the keys of both combo boxes, and GetWithGlobalId later finds the object again by
// them.
template <class T>
std::string GlobalIdOf(T* object) {
  BSTR id = nullptr;
  Check(object->get_GlobalId(&id));
  return Str(id);
}

}  // namespace

// Hands the preview's selection changes to the dialog.
class CCopyElementLayerDlg::Sink : public _DTabuloEventsSink {
 public:
  // The pointer does not own the dialog. The dialog's destructor sets it to null, so a sink that
  // is still referenced after that does nothing.
  explicit Sink(CCopyElementLayerDlg* dialog) : dialog_(dialog) {}
  // The row passed in is ignored: OnSelchangePreview reads the whole selection anew, so several
  // selected rows need no bookkeeping here.
  HRESULT SelectionChanged(LONG, BOOL*) override {
    if (dialog_) dialog_->OnSelchangePreview();
    return S_OK;
  }
  CCopyElementLayerDlg* dialog_;
};

CCopyElementLayerDlg::CCopyElementLayerDlg(IZelBuilding* building, QWidget* parent)
    : CResizeDialog(1054, parent), building_(building) {
  setWindowTitle("Kopiere Schichtaufbau");
  auto* grid = new QGridLayout;
  components_ = new CZelComboBox(this);
  components_->setObjectName("1274");
  components_->SetSorted(true);
  parts_ = new CZelComboBox(this);
  parts_->setObjectName("1276");
  auto* other = new QPushButton("...", this);
  other->setObjectName("1279");
  other->setFixedWidth(32);
  grid->addWidget(new QLabel("Bauteil:", this), 0, 0);
  grid->addWidget(components_, 0, 1);
  grid->addWidget(other, 0, 2);
  grid->addWidget(new QLabel("Schichtaufbau:", this), 1, 0);
  grid->addWidget(parts_, 1, 1);
  grid->setColumnStretch(1, 1);
  list_ = new hmqt::ControlHost(this);
  list_->setObjectName("304");
  list_->setMinimumHeight(180);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(list_, 1);
  layout->addWidget(merulin::OkCancelButtons(this));
  setFixedSize(880, 360);
  connect(other, &QPushButton::clicked, this, [this] { OnSelectproject(); });
  // QComboBox emits activated for a user's choice but not for setCurrentIndex. Code that selects
  // an entry itself must therefore call the handler too.
  connect(components_, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeListelement(); });
  connect(parts_, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeListpart(); });
}

// The sink is cut off before the control is destroyed, so a selection event raised during teardown
// cannot reach a half-destroyed dialog. sink_ is empty if the control could not be created.
CCopyElementLayerDlg::~CCopyElementLayerDlg() {
  if (sink_) sink_->dialog_ = nullptr;
  list_->Destroy();
}

// The added reference belongs to the caller, who has to release it. The result is null while no
// part is chosen.
IZelMaterialLayerCollection* CCopyElementLayerDlg::GetMaterialLayers() {
  if (chosen_) chosen_->AddRef();
  return chosen_.get();
}

void CCopyElementLayerDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  // Without a building project_ stays null, which makes OnFirstPaint ask for a catalogue file.
  if (building_) building_->get_Project(&project_);
  const CRegAccess profile("Halvemark", QCoreApplication::applicationName().toStdString());
  // The one stored unit supplies both the factor for the thickness values and the title of their
  // column, so the two cannot disagree.
  const merulin::ThicknessUnit unit(profile.GetProfileInt("WallstructureUnitsDlg", "UnitThickness", 1000));
  unit_ = unit.Value();
  merulin::OkButton(this)->setEnabled(false);
  // Without the control the dialog still opens, but OK stays off: the later methods test
  // hasControl, and OnSelchangeListpart leaves chosen_ empty.
  if (list_->Create("TABULO.TabuloCtrl.1") != S_OK) {
    Log(3, "CCopyElementLayerDlg::OnInitDialog - list control not available");
    return;
  }
  sink_ = new Sink(this);
  list_->Advise(static_cast<IDispatch*>(sink_.get()), DIID__DTabuloEvents);
  _DTabuloClient list(list_->dispatch());
  struct Column {
    QString title;
    long width;
    DataType type;
    ColumnType kind;
  };
  // The order here is the column index used by put_Value in OnSelchangeListpart, 0 to 9. Moving or
  // inserting an entry means changing those indexes and the check for column 4 below.
  const Column columns[] = {
      {"id", 0, DataType_BStr, ColumnType_Fixedwidth},
      {LoadString(61479), 110, DataType_BStr, ColumnType_Required},
      {LoadString(61452), 140, DataType_BStr, ColumnType_Required},
      {QString::fromStdString(unit.ColumnTitle()), 75, DataType_R8, ColumnType_Required},
      {LoadString(61453), 95, DataType_R8, ColumnType_Required},
      {LoadString(61454), 40, DataType_I4, ColumnType_Required},
      {LoadString(61455), 40, DataType_I4, static_cast<ColumnType>(0)},
      {LoadString(61456), 95, DataType_I4, ColumnType_Required},
      {LoadString(61457), 95, DataType_R8, ColumnType_Required},
      {LoadString(61481), 110, DataType_BStr, ColumnType_Required},
  };
  for (const Column& c : columns) {
    com::ComPtr<IDispatch> added;
    // A width of 0 is passed on unchanged, while other widths go through ColumnWidth together with
    // the title.
    list.AddColumn(com::Bstr(c.title.toStdString()), c.width == 0 ? 0 : merulin::ColumnWidth(this, c.title, c.width),
                   c.type, c.kind, added.GetAddressOf());
    com::ComPtr<ITabuColumn> column;
    // The address comparison picks out entry 4, the thermal conductivity, for three decimals. It
    // works because the loop variable is a reference into the array; a copy would never match.
    if (&c == &columns[4] && added && added.As(column) == S_OK) column->put_DecimalPlace(3);
  }
  list.put_ReadOnly(TRUE);
  list.put_EditRow(FALSE);
  // The profile name must be the one accept stores under, or the saved list layout is not found
  // again.
  list.RestoreProfile(com::Bstr("CopyElementLayerDlg"));
}

// Chooses the starting point: the given building if there is a project, otherwise the file choice.
// OnSelchangeListbuilding handles ModelError itself, so the catch here is for other exceptions,
// after which the user can still pick a file.
void CCopyElementLayerDlg::OnFirstPaint() {
  if (!project_) {
    OnSelectproject();
    return;
  }
  try {
    OnSelchangeListbuilding();
  } catch (...) {
    Log(3, "CCopyElementLayerDlg::OnFirstPaint - unexpected error");
    OnSelectproject();
  }
}

// Resets everything below the component list: parts, preview, chosen_, layerSet_ and OK.
// components_ is left alone because OnSelchangeListelement reads its current key right after this
// call.
void CCopyElementLayerDlg::ClearChoice() {
  // Nothing of an earlier choice stays behind a list that no longer shows it.
  parts_->ResetContent();
  if (list_->hasControl()) _DTabuloClient(list_->dispatch()).DeleteAll();
  chosen_.reset();
  layerSet_.reset();
  merulin::OkButton(this)->setEnabled(false);
}

// Replaces the source project with a catalogue file. Cancelling, a failed creation or a failed
// opening returns before project_ and building_ are touched, so the previous choice remains
// usable.
void CCopyElementLayerDlg::OnSelectproject() {
  hmqt::FileChoice choice;
  choice.mode = hmqt::FileChoice::Mode::Open;
  choice.filter = "Kataloge (*.vep)";
  const std::optional<std::string> chosen = hmqt::ChooseFile(this, choice, CatalogueFolder());
  if (!chosen) return;
  com::ComPtr<IZelProject> project;
  if (FAILED(CoCreateInstance(CLSID_ZelProject, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IZelProject::iid, reinterpret_cast<void**>(project.GetAddressOf()))) ||
      !project) {
    Log(2, "CCopyElementLayerDlg::OnSelectproject - creation of ZelProject failed.");
    hmqt::ShowMessage(this, QCoreApplication::applicationName().toStdString(), LoadString(61482).toStdString(),
                      QMessageBox::Critical);
    return;
  }
  com::Variant opened;
  // Opening reports in two ways, and both must agree: the call has to succeed and the returned
  // value has to be a true boolean.
  if (FAILED(project->Open(com::Bstr(*chosen), &opened)) || opened.vt != VT_BOOL || opened.boolVal == VARIANT_FALSE) {
    Log(3, "CCopyElementLayerDlg::OnSelectproject - opening failed: " + *chosen);
    // The file and what is wrong with it, as far as it can be told.
    std::string reason = hmqt::XmlFileProblem(*chosen, "PROJECT");
    if (reason.empty()) reason = hmqt::LastXmlReadFailureReason(*chosen);
    if (reason.empty()) reason = "die Datei ist kein lesbarer Katalog";
    MessageBox(LoadString(61483) + QString::fromStdString("\n\n\"" + *chosen + "\":\n" + reason + "."));
    return;
  }
  project_ = project;
  // The old building belongs to the previous project and must go before the new one is read. If
  // the new project has no building or reading fails, building_ stays null and the call below
  // merely empties the lists.
  building_.reset();
  try {
    com::ComPtr<IZelBuildingCollection> buildings;
    Check(project_->get_Buildings(&buildings));
    com::Variant count;
    Check(buildings->get_Count(&count));
    VariantChangeType(&count, &count, 0, VT_I4);
    // The first building of the file is taken; there is no choice between several.
    if (count.lVal > 0) Check(buildings->GetAt(com::Variant(static_cast<LONG>(0)), &building_));
  } catch (const merulin::ModelError&) {
    Log(3, "CCopyElementLayerDlg::OnSelectproject - unexpected error");
  }
  OnSelchangeListbuilding();
}

// Refills the component list from building_ and passes on to the first entry. The lists are
// emptied before the null test, so a missing building leaves nothing of the old one on display.
void CCopyElementLayerDlg::OnSelchangeListbuilding() {
  components_->ResetContent();
  ClearChoice();
  if (!building_) return;
  try {
    com::ComPtr<IZelBuildingCfg> cfg;
    Check(building_->get_BuildingCfg(&cfg));
    com::ComPtr<IZelConfigurationCollection> all;
    Check(cfg->get_Configurables(&all));
    // One filtered collection is read for each kind, so configurables of other kinds do not appear
    // in the list.
    for (const char* kind : {"WallCfg", "SlabFloorCfg", "RoofCfg"}) {
      com::ComPtr<IZelConfigurationCollection> ofKind;
      Check(all->GetConfigurationAs(com::Bstr(kind), &ofKind));
      com::Variant count;
      Check(ofKind->get_Count(&count));
      Check(VariantChangeType(&count, &count, 0, VT_I4));
      for (LONG i = 0; i < count.lVal; ++i) {
        com::ComPtr<IUnknown> item;
        Check(ofKind->GetAt(com::Variant(i), &item));
        com::ComPtr<IZelElementCfg> element;
        Check(item.As(element));
        BSTR type = nullptr, description = nullptr;
        Check(element->get_ConfigType(&type));
        const std::string code = Str(type);
        Check(element->get_Description(&description));
        // A type "AW1" with the description "Nord" is shown as "AW1: Nord". Components with equal
        // texts stay distinct because the key is the global id.
        components_->AddItem(QString::fromStdString(code + ": " + Str(description)),
                             QString::fromStdString(GlobalIdOf(element.get())));
      }
    }
    if (components_->count() == 0) return;
    components_->setCurrentIndex(0);
    OnSelchangeListelement();
  } catch (const merulin::ModelError&) {
    Log(3, "CCopyElementLayerDlg::OnSelchangeListbuilding - unexpected error");
  }
}

// Loads the layer set of the selected component and offers its parts. If the component or its
// layer set is not there, the part list stays empty and OK stays off.
void CCopyElementLayerDlg::OnSelchangeListelement() {
  ClearChoice();
  QString key;
  if (!building_ || !components_->GetCurKey(key)) return;
  try {
    com::ComPtr<IZelBuildingCfg> cfg;
    Check(building_->get_BuildingCfg(&cfg));
    com::ComPtr<IZelConfigurationCollection> all;
    Check(cfg->get_Configurables(&all));
    com::ComPtr<IUnknown> item;
    // The search runs over all configurables, since the key does not tell which kind the component
    // came from.
    Check(all->GetWithGlobalId(com::Bstr(key.toStdString()), &item));
    com::ComPtr<IZelElementCfg> element;
    if (!item || item.As(element) != S_OK) return;
    Check(element->get_MaterialLayerSet(&layerSet_));
    if (!layerSet_) return;
    BSTR name = nullptr;
    Check(layerSet_->get_LayerName(&name));
    // The layer set itself is the first entry and stands for the whole structure; its sublayers
    // follow. Index 0, selected below, is therefore the whole structure.
    parts_->AddItem(QString::fromStdString(Str(name)), QString::fromStdString(GlobalIdOf(layerSet_.get())));
    com::ComPtr<IZelMaterialSublayerCollection> sublayers;
    Check(layerSet_->get_MaterialSublayers(&sublayers));
    com::Variant count;
    Check(sublayers->get_Count(&count));
    Check(VariantChangeType(&count, &count, 0, VT_I4));
    for (LONG i = 0; i < count.lVal; ++i) {
      com::ComPtr<IZelMaterialSublayer> sublayer;
      Check(sublayers->GetAt(com::Variant(i), &sublayer));
      BSTR sublayerName = nullptr;
      Check(sublayer->get_Name(&sublayerName));
      parts_->AddItem(QString::fromStdString(Str(sublayerName)), QString::fromStdString(GlobalIdOf(sublayer.get())));
    }
    parts_->setCurrentIndex(0);
    OnSelchangeListpart();
  } catch (const merulin::ModelError&) {
    Log(3, "CCopyElementLayerDlg::OnSelchangeListelement - unexpected error");
  }
}

// Loads the layers of the selected part into chosen_ and shows one row for each, in collection
// order. That order makes a row position also the index of its layer in chosen_.
void CCopyElementLayerDlg::OnSelchangeListpart() {
  merulin::OkButton(this)->setEnabled(false);
  // Dropped before the key is looked up, so an early return cannot leave the layers of the
  // previous part behind.
  chosen_.reset();
  if (!list_->hasControl() || !layerSet_) return;
  _DTabuloClient list(list_->dispatch());
  list.DeleteAll();
  QString key;
  if (!parts_->GetCurKey(key)) return;
  try {
    // The key tells the two cases apart: the id of the layer set means the whole structure, any
    // other id is looked up among the sublayers.
    if (key.toStdString() == GlobalIdOf(layerSet_.get())) {
      Check(layerSet_->get_MaterialLayers(&chosen_));
    } else {
      com::ComPtr<IZelMaterialSublayerCollection> sublayers;
      Check(layerSet_->get_MaterialSublayers(&sublayers));
      com::ComPtr<IZelMaterialSublayer> sublayer;
      Check(sublayers->GetWithGlobalId(com::Bstr(key.toStdString()), &sublayer));
      if (sublayer) Check(sublayer->get_MaterialLayers(&chosen_));
    }
    if (!chosen_) return;
    com::Variant count;
    Check(chosen_->get_Count(&count));
    Check(VariantChangeType(&count, &count, 0, VT_I4));
    // An error variant with DISP_E_PARAMNOTFOUND is COM's way of leaving out an optional argument;
    // here it stands for both optional arguments of AddRow.
    com::Variant missing;
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    for (LONG i = 0; i < count.lVal; ++i) {
      com::ComPtr<IZelMaterialLayer> layer;
      Check(chosen_->GetAt(com::Variant(i), &layer));
      com::ComPtr<IZelMaterial> material;
      Check(layer->get_Material(&material));
      com::ComPtr<IDispatch> added;
      list.AddRow(missing, missing, added.GetAddressOf());
      com::ComPtr<ITabuRow> row;
      Check(added.As(row));
      BSTR text = nullptr;
      Check(layer->get_Name(&text));
      row->put_Value(0, com::Variant(Str(text)));
      com::Variant v;
      Check(material->get_DisplayType(&v));
      Check(VariantChangeType(&v, &v, 0, VT_I4));
      const QString hatch = GetDisplayTypeText(v.lVal);
      Check(material->get_Type(&text));
      std::string type = Str(text);
      // A material without a type text shows its display type here instead, the same text as in
      // column 9.
      row->put_Value(1, com::Variant(type.empty() ? hatch.toStdString() : type));
      Check(material->get_Name(&text));
      row->put_Value(2, com::Variant(Str(text)));
      // The getter writes over the variant without freeing its content, so it is cleared before
      // each reuse.
      v.Clear();
      Check(layer->get_Thickness(&v));
      // The factor turns the model's value into the displayed unit: with unit_ at 1000, a
      // thickness of 0.24 is shown as 240.
      row->put_Value(3, com::Variant(Real(v) * unit_));
      v.Clear();
      Check(material->get_ThermalConductivityCoefficient(&v));
      row->put_Value(4, com::Variant(Real(v)));
      // These three fill columns 5, 6 and 7 in this order, rounded to whole numbers because the
      // columns are of type I4.
      com::Variant wholes[3];
      Check(material->get_LowerMoistureResistenceValue(&wholes[0]));
      Check(material->get_UpperMoistureResistenceValue(&wholes[1]));
      Check(material->get_MassDensity(&wholes[2]));
      for (int k = 0; k < 3; ++k)
        row->put_Value(5 + k, com::Variant(static_cast<LONG>(merulin::RoundedWhole(Real(wholes[k])))));
      v.Clear();
      Check(material->get_Sd(&v));
      row->put_Value(8, com::Variant(Real(v)));
      row->put_Value(9, com::Variant(hatch.toStdString()));
    }
    LONG rows = 0;
    list.get_RowCount(&rows);
    if (rows < 1) return;
    // All rows chosen: OK alone copies the whole part, as before a choice.
    SAFEARRAYBOUND bound{static_cast<ULONG>(rows), 0};
    com::Variant all;
    all.parray = SafeArrayCreate(VT_I4, 1, &bound);
    if (all.parray != nullptr) {
      // The type is set only once the array exists. From then on the variant owns the array and
      // frees it.
      all.vt = VT_ARRAY | VT_I4;
      // Index and value are the same: three rows give 0, 1, 2.
      for (LONG i = 0; i < rows; ++i) SafeArrayPutElement(all.parray, &i, &i);
      list.put_SelectedRows(all);
    }
    // Called directly, so the state of OK does not depend on the control raising an event for a
    // selection made by code.
    OnSelchangePreview();
  } catch (const merulin::ModelError&) {
    Log(3, "CCopyElementLayerDlg::OnSelchangeListpart - unexpected error");
  }
}

// Returns the selected row positions in ascending order without duplicates. A missing control or a
// result that is not an array of 32-bit integers gives an empty list.
std::vector<long> CCopyElementLayerDlg::SelectedRows() {
  std::vector<long> positions;
  if (!list_->hasControl()) return positions;
  com::Variant rows;
  _DTabuloClient(list_->dispatch()).get_SelectedRows(&rows);
  if (rows.vt != (VT_ARRAY | VT_I4) || rows.parray == nullptr) return positions;
  // These start values describe an empty range, so the loop does not run if the bounds cannot be
  // read.
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(rows.parray, 1, &lo);
  SafeArrayGetUBound(rows.parray, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    LONG position = -1;
    if (SUCCEEDED(SafeArrayGetElement(rows.parray, &i, &position)) && position >= 0) positions.push_back(position);
  }
  // A selection reported as 4, 1, 4 becomes 1, 4, so each layer counts once and in the order of
  // the structure.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

void CCopyElementLayerDlg::OnSelchangePreview() {
  merulin::OkButton(this)->setEnabled(chosen_ && !SelectedRows().empty());
}

// Keeps the selected rows in chosenRows_ for after the dialog closes. If there is nothing to copy,
// it returns without calling the base class, so the dialog stays open.
void CCopyElementLayerDlg::accept() {
  chosenRows_ = SelectedRows();
  // Nothing chosen, nothing to copy: OK is off then, and Enter does not
  // pass it.
  if (!chosen_ || chosenRows_.empty()) return;
  if (list_->hasControl()) _DTabuloClient(list_->dispatch()).StoreProfile(com::Bstr("CopyElementLayerDlg"));
  CResizeDialog::accept();
}
