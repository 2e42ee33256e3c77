/*
 * Edits a wall, ceiling or roof structure made of one main page of layers and optional further
 * pages for sections with a different build-up. Tab 0 is the main page throughout, and the tabs
 * after it correspond to the structure's sublayers in order. A change to layers, usage or the flat
 * side leads to CalcUValue, which recomputes shares, U-value and error and redraws the diagram.
 * The model is written in accept, after its checks have passed. The usage and its surface
 * resistances serve the calculation and are not stored.
 */
#include "layers/CWallStructureConfigDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

#include "guikit/CPatternEdit.h"
#include "hmqt/ControlHost.h"
#include "hmqt/Runners.h"
#include "layers/CUValuesDlg.h"
#include "layers/ComValues.h"
#include "layers/UValueCheck.h"
#include "layers/WallDiagram.h"
#include "physics/CCalc6946.h"
#include "presetto.h"
#include "tabulo.h"
#include "guikit/CPromptDlg.h"
#include "guikit/CRegAccess.h"
#include "guikit/CXTabCtrl.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"

using guikit::CInputTextDlg;
using guikit::CPatternEdit;
using guikit::CRegAccess;
using guikit::CResizeDialog;
using guikit::CSelectListDlg;
using guikit::CXTabCtrl;
using guikit::CZelComboBox;
using guikit::LoadString;

using merulin::Check;
using merulin::GetText;
using merulin::GetValue;
using merulin::Log;
using merulin::ModelError;

namespace {

constexpr const char* kDiagramClsid = "{B455F186-DF7F-4D2E-B697-EE69ACE0CD27}";

// Creates a number field that carries its control id as object name and belongs to the parent
// widget.
CPatternEdit* Field(QWidget* parent, int id, int type, int decimals, bool readOnly) {
  auto* field = new CPatternEdit(parent);
  field->setObjectName(QString::number(id));
  field->SetType(type, decimals);
  field->setAlignment(Qt::AlignRight);
  field->setReadOnly(readOnly);
  return field;
}

// An unknown type gives an empty text, and OnInitDialog then keeps the general window title.
QString TypeCaption(const QString& type) {
  if (type == "wall") return LoadString(61497);
  if (type == "ceiling") return LoadString(61498);
  if (type == "roof") return LoadString(61499);
  return {};
}

// A cell of a page's list as a VARIANT.
com::Variant Cell(IDispatch* list, long row, long column) {
  // Throws ModelError if the row cannot be fetched or lacks the row interface, so callers need a
  // surrounding try.
  com::ComPtr<IDispatch> at;
  Check(_DTabuloClient(list).GetRow(row, at.GetAddressOf()));
  com::ComPtr<ITabuRow> r;
  if (!at || at.As(r) != S_OK) throw ModelError(E_FAIL);
  com::Variant value;
  Check(r->get_Value(column, &value));
  return value;
}

QString CellText(IDispatch* list, long row, long column) {
  const com::Variant value = Cell(list, row, column);
  // An unset cell counts as empty text; converting a null variant to a string would fail and abort
  // the whole list.
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return {};
  com::Variant text;
  Check(VariantChangeType(&text, &value, 0, VT_BSTR));
  return QString::fromStdString(text.str());
}

// Empties combo keeping its key and adds the text of every entry of the
// type (compared without regard to case), in catalogue order; the kept key
// again, else the first entry.
template <class C, class T>
void FillByType(CZelComboBox* combo, C* collection, const QString& type, HRESULT (T::*getType)(BSTR*),
                HRESULT (T::*getText)(BSTR*)) {
  combo->ResetContent(true);
  const LONG n = merulin::CountOf(collection);
  for (LONG i = 0; i < n; ++i) {
    com::ComPtr<T> item;
    Check(collection->GetAt(com::Variant(i), &item));
    // The whole collection is walked and filtered here, so an index in the combo does not match an
    // index in the catalogue. Later lookups go by text instead.
    if (QString::fromStdString(GetText(item.get(), getType)).compare(type, Qt::CaseInsensitive) != 0) continue;
    combo->AddString(QString::fromStdString(GetText(item.get(), getText)));
  }
  if (!combo->RestoreSelection() && combo->count() > 0) combo->setCurrentIndex(0);
}

}  // namespace

// A null structure means a new one is being created. The constructor only builds and connects the
// controls; the model data is filled in by OnInitDialog.
CWallStructureConfigDlg::CWallStructureConfigDlg(IZelWallStructureCollection* structures,
                                                 IZelWallStructure* structure, QWidget* parent)
    : CResizeDialog(1058, parent), structures_(structures), structure_(structure), new_(structure == nullptr) {
  editable_ = true;
  try {
    // A structure marked as default is shown read-only. If the flag cannot be read, the dialog
    // stays editable.
    if (structure) editable_ = !merulin::ToFlag(GetValue(structure, &IZelWallStructure::get_Default));
  } catch (const ModelError&) {
  }
  setWindowTitle("Verwaltung Wand-, Decken- und Dachaufbau");

  groups_ = new CZelComboBox(this);
  groups_->setObjectName("310");
  groups_->setEditable(true);
  groups_->SetSorted(true);
  name_ = new QLineEdit(this);
  name_->setObjectName("335");
  auto* placing = new QGroupBox("Einordnung", this);
  auto* placingGrid = new QGridLayout(placing);
  placingGrid->addWidget(new QLabel("Gruppe:", placing), 0, 0);
  placingGrid->addWidget(groups_, 0, 1);
  placingGrid->addWidget(new QLabel("Aufbau:", placing), 1, 0);
  placingGrid->addWidget(name_, 1, 1);
  placingGrid->setColumnStretch(1, 1);

  fire_ = new CZelComboBox(this);
  fire_->setObjectName("1013");
  fire_->setEditable(true);
  fire_->SetSorted(true);
  rw_ = Field(this, 1014, 4, 2, false);
  auto* parameters = new QGroupBox("Parameter", this);
  auto* parameterGrid = new QGridLayout(parameters);
  parameterGrid->addWidget(new QLabel("Feuer:", parameters), 0, 0);
  parameterGrid->addWidget(fire_, 0, 1, 1, 2);
  parameterGrid->addWidget(new QLabel("Rw:", parameters), 1, 0);
  parameterGrid->addWidget(rw_, 1, 1);
  parameterGrid->addWidget(new QLabel("dB", parameters), 1, 2);
  parameterGrid->setColumnStretch(1, 1);

  usages_ = new CZelComboBox(this);
  usages_->setObjectName("334");
  usages_->SetSorted(true);
  usages_->setMinimumWidth(220);
  // As wide as the longest usage text.
  usages_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  codeField_ = new QLineEdit(this);
  codeField_->setObjectName("595");
  codeField_->setReadOnly(true);
  codeField_->setMaximumWidth(60);
  rsiField_ = Field(this, 598, 4, 2, true);
  rseField_ = Field(this, 600, 4, 2, true);
  auto* check = new QPushButton("U-Wert:", this);
  check->setObjectName("1260");
  uField_ = Field(this, 314, 4, 3, true);
  auto* usage = new QGroupBox("Verwendung (wird nicht gespeichert)", this);
  auto* usageGrid = new QGridLayout(usage);
  usageGrid->addWidget(new QLabel("Verwendung:", usage), 0, 0);
  usageGrid->addWidget(usages_, 0, 1, 1, 4);
  usageGrid->addWidget(new QLabel("Kürzel:", usage), 1, 0);
  usageGrid->addWidget(codeField_, 1, 1);
  usageGrid->addWidget(new QLabel("Rsi / Rse:", usage), 2, 0);
  usageGrid->addWidget(rsiField_, 2, 1);
  usageGrid->addWidget(new QLabel("/", usage), 2, 2);
  usageGrid->addWidget(rseField_, 2, 3);
  usageGrid->addWidget(new QLabel("(m²K)/W", usage), 2, 4);
  usageGrid->addWidget(check, 3, 0);
  usageGrid->addWidget(uField_, 3, 1);
  usageGrid->addWidget(new QLabel("W/m²K", usage), 3, 2, 1, 3);
  usageGrid->setColumnStretch(4, 1);

  diagram_ = new hmqt::ControlHost(this);
  diagram_->setObjectName("982");
  diagram_->setMinimumSize(420, 280);

  tabs_ = new CXTabCtrl(this);
  tabs_->setObjectName("1022");
  tabs_->setMinimumSize(1120, 280);
  newPage_ = new QPushButton("Neuer Aufbau", this);
  newPage_->setObjectName("941");
  copyPage_ = new QPushButton("Kopiere Aufbau", this);
  copyPage_->setObjectName("945");
  deletePage_ = new QPushButton("Lösche Aufbau", this);
  deletePage_->setObjectName("942");
  flatLabel_ = new QLabel("Ebene Fläche ist ...", this);
  flatLabel_->setObjectName("1539");
  outsideButton_ = new QRadioButton("... Aussenseite (z.B. Heizkörpernische)", this);
  outsideButton_->setObjectName("1538");
  insideButton_ = new QRadioButton("... Innenseite", this);
  insideButton_->setObjectName("1540");
  // Neither button is checked until the user clicks one.
  outsideButton_->setAutoExclusive(false);
  insideButton_->setAutoExclusive(false);
  errorLabel_ = new QLabel("Maximaler (relativer) Fehler:\n(nach DIN EN ISO 6946)", this);
  errorLabel_->setObjectName("1541");
  error_ = Field(this, 1542, 2, 0, true);
  error_->setMaximumWidth(50);
  percentLabel_ = new QLabel("%", this);
  percentLabel_->setObjectName("1543");
  auto* pageRow = new QHBoxLayout;
  for (QPushButton* b : {newPage_, copyPage_, deletePage_}) pageRow->addWidget(b);
  pageRow->addSpacing(16);
  pageRow->addWidget(flatLabel_);
  pageRow->addWidget(outsideButton_);
  pageRow->addWidget(insideButton_);
  pageRow->addStretch(1);
  pageRow->addWidget(errorLabel_);
  pageRow->addWidget(error_);
  pageRow->addWidget(percentLabel_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addLayout(merulin::OkCancelHelpRow(this));

  auto* left = new QVBoxLayout;
  left->addWidget(placing);
  auto* middle = new QHBoxLayout;
  middle->addWidget(parameters, 1);
  middle->addWidget(usage, 2);
  left->addLayout(middle);
  left->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addWidget(diagram_);
  // Everything but OK, Abbrechen and Hilfe scrolls: on a small screen the
  // dialog is made to fit it (OnInitDialog) and those buttons stay in reach.
  auto* body = new QWidget;
  body->setObjectName("body");
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->addLayout(top);
  bodyLayout->addWidget(tabs_, 1);
  bodyLayout->addLayout(pageRow);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // The body grows with the dialog as long as there is room; scroll bars appear once it would fall
  // below its minimum size.
  scroll->setWidgetResizable(true);
  scroll->setWidget(body);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll, 1);
  layout->addLayout(buttons);
  resize(1180, 840);
  // The pages fill the tab control's page area whenever it changes size
  // (the control itself only moves them below its rows).
  tabs_->installEventFilter(this);

  // The activated signal comes from a choice by the user, not from filling the list in code. That
  // is why FillUsageList calls the handler itself.
  connect(usages_, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeListusage(); });
  connect(newPage_, &QPushButton::clicked, this, [this] { OnNewLayerPage(); });
  connect(copyPage_, &QPushButton::clicked, this, [this] { OnCopyLayerPage(); });
  connect(deletePage_, &QPushButton::clicked, this, [this] { OnDeleteLayerPage(); });
  connect(check, &QPushButton::clicked, this, [this] { OnCheckRequirements(); });
  connect(insideButton_, &QRadioButton::clicked, this, [this] { OnInsideFlat(); });
  connect(outsideButton_, &QRadioButton::clicked, this, [this] { OnOutsideFlat(); });
}

CWallStructureConfigDlg::~CWallStructureConfigDlg() {
  // Hidden while still whole: hiding moves the focus, and an editable combo
  // losing it reports a change to this dialog.
  hide();
  // The pages call back into this dialog while they go.
  delete tabs_;
  tabs_ = nullptr;
}

// Adds a reference for the caller, who has to release it. The result is null for a new structure
// that has not been stored.
IZelWallStructure* CWallStructureConfigDlg::GetWallStructure() {
  if (structure_) structure_->AddRef();
  return structure_.get();
}

// Gives null when the control is gone or the tab's window is not a layer page; callers skip such a
// tab or treat it as a failure.
CWallstructureLayerDlg* CWallStructureConfigDlg::PageAt(int index) const {
  return tabs_ ? dynamic_cast<CWallstructureLayerDlg*>(tabs_->GetTabWnd(index)) : nullptr;
}

IDispatch* CWallStructureConfigDlg::Diagram() const { return diagram_->dispatch(); }

// The element type has to be known before the usage and group lists are filled, because both are
// filtered by it. ShowStructure follows the lists since it overwrites the group text they
// preselect. The pages of an existing structure are created here, the first page of a new one in
// OnFirstPaint.
void CWallStructureConfigDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  try {
    uField_->SetDoubleRange(0.0, 10.0);
    rsiField_->SetDouble(rsi_);
    rseField_->SetDouble(rse_);
    rw_->SetDouble(0.0);
    // A missing diagram control is logged and does not stop the dialog; the editing and the
    // calculation work without it.
    if (diagram_->Create(kDiagramClsid) == S_OK)
      merulin::ResetDiagram(diagram_->dispatch());
    else
      Log(3, "CWallStructureConfigDlg::OnInitDialog - wall diagram not available");
    if (new_) {
      CSelectListDlg select(LoadString(61496), "", "", 0, this);
      select.AddItem(LoadString(61497), "wall");
      select.AddItem(LoadString(61498), "ceiling");
      select.AddItem(LoadString(61499), "roof");
      if (hmqt::ExecDialog(select) == QDialog::Accepted) {
        elementType_ = select.GetSelection();
      } else {
        // The dialog is still being initialised, so closing is left to a zero timer that fires
        // once the event loop runs. The flag keeps OnFirstPaint from asking for a page name in the
        // meantime.
        cancelled_ = true;
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
      }
    } else {
      com::ComPtr<IZelWallStructureGroup> group;
      Check(structure_->get_WallStructureGroup(&group));
      elementType_ = QString::fromStdString(GetText(group.get(), &IZelWallStructureGroup::get_Type));
    }
    const QString caption = TypeCaption(elementType_);
    if (!caption.isEmpty()) setWindowTitle(caption);
    FillUsageList();
    FillGroupList();
    fire_->LoadLastUsed("WallStructureConfigDlg", "FireList", 50);
    // Usual fire classes are added unless the remembered list already has them, which avoids
    // duplicates.
    for (const char* f : {"F30-A", "F30-B", "F60-AB", "F90-A", "F90-B", "F90-AB"})
      if (fire_->FindKey(f) < 0) fire_->AddString(f);
    // Nothing is preselected, so a new structure gets no fire class by accident; ShowStructure
    // enters the stored one.
    fire_->setCurrentIndex(-1);
    if (structure_) ShowStructure();
    if (!editable_) {
      groups_->setEnabled(false);
      name_->setReadOnly(true);
      rw_->setReadOnly(true);
      // Disabled rather than read-only, as these controls would otherwise still react to clicks.
      for (QWidget* w : std::initializer_list<QWidget*>{newPage_, copyPage_, deletePage_, fire_}) w->setEnabled(false);
    }
    CalcUValue();
  } catch (const ModelError&) {
    Log(3, "CWallStructureConfigDlg::OnInitDialog - unexpected error");
  }
  // Placed after the try block so that the dialog is fitted to the screen even if loading failed.
  FitScreenArea();
}

// A new structure has no page yet, so its main page is asked for as soon as the dialog is visible.
// If the user cancels the name, the dialog stays open without a page and the button for a new one
// can be used.
void CWallStructureConfigDlg::OnFirstPaint() {
  if (!cancelled_ && tabs_->GetItemCount() == 0) OnNewLayerPage();
}

bool CWallStructureConfigDlg::FillUsageList() {
  com::ComPtr<IZelWallUsageCollection> usages;
  Check(structures_->get_WallUsages(&usages));
  FillByType(usages_, usages.get(), elementType_, &IZelWallUsage::get_WallStructureGroupType, &IZelWallUsage::get_Text);
  OnSelchangeListusage();
  return true;
}

// The list holds usage texts, so the chosen entry is searched for again in the catalogue by its
// text. The match supplies name, surface resistances and code. Without a match the previous values
// remain, and the U-value is recalculated in either case.
void CWallStructureConfigDlg::OnSelchangeListusage() {
  try {
    QString key;
    usages_->GetCurKey(key);
    com::ComPtr<IZelWallUsageCollection> usages;
    Check(structures_->get_WallUsages(&usages));
    const LONG n = merulin::CountOf(usages.get());
    for (LONG i = 0; i < n; ++i) {
      com::ComPtr<IZelWallUsage> u;
      Check(usages->GetAt(com::Variant(i), &u));
      if (QString::fromStdString(GetText(u.get(), &IZelWallUsage::get_Text)) != key) continue;
      usageName_ = QString::fromStdString(GetText(u.get(), &IZelWallUsage::get_Name));
      rsi_ = merulin::ToReal(GetValue(u.get(), &IZelWallUsage::get_Ri));
      rse_ = merulin::ToReal(GetValue(u.get(), &IZelWallUsage::get_Ra));
      rsiField_->SetDouble(rsi_);
      rseField_->SetDouble(rse_);
      code_ = QString::fromStdString(GetText(u.get(), &IZelWallUsage::get_Prefix));
      codeField_->setText(code_);
      break;
    }
  } catch (const ModelError&) {
    Log(3, "CWallStructureConfigDlg::OnSelchangeListusage - selected usage not found");
  }
  CalcUValue();
}

// Offers the groups of the current element type. The combo is editable, so after a logged failure
// a group name can still be typed.
bool CWallStructureConfigDlg::FillGroupList() {
  try {
    com::ComPtr<IZelWallStructureGroupCollection> groups;
    Check(structures_->get_WallStructureGroups(&groups));
    FillByType(groups_, groups.get(), elementType_, &IZelWallStructureGroup::get_Type,
               &IZelWallStructureGroup::get_Name);
  } catch (const ModelError&) {
    Log(3, "CWallStructureConfigDlg::FillGroupList - unexpected error");
  }
  return true;
}

// The page joins the tab control before it is created and is then given its size. The tab control
// takes the page over, and deleting the control in the destructor removes its pages too.
CWallstructureLayerDlg* CWallStructureConfigDlg::AddPage(CWallstructureLayerDlg* page, const QString& caption) {
  tabs_->AddTab(page, caption);
  page->Create();
  PlacePages();
  return page;
}

void CWallStructureConfigDlg::PlacePages() {
  if (!tabs_) return;
  const QPoint offset = tabs_->GetPageOffset();
  // Leaves the same margin on both sides and 4 pixels at the bottom. With an offset of (4, 26) in
  // a control of 1120 x 280 the page becomes 1112 wide and 250 high.
  const QRect area(offset.x(), offset.y(), tabs_->width() - 2 * offset.x(), tabs_->height() - offset.y() - 4);
  for (int i = 0; i < tabs_->GetItemCount(); ++i)
    if (QWidget* page = tabs_->GetTabWnd(i)) page->setGeometry(area);
}

bool CWallStructureConfigDlg::eventFilter(QObject* watched, QEvent* event) {
  // After the tab control has placed its rows for the new size.
  if (watched == tabs_ && event->type() == QEvent::Resize)
    QMetaObject::invokeMethod(this, [this] { PlacePages(); }, Qt::QueuedConnection);
  return CResizeDialog::eventFilter(watched, event);
}

// Keeps captions unique, which also keeps the sublayer names unique among the tabs at the time of
// asking.
QString CWallStructureConfigDlg::FreeCaption(const QString& name) const {
  auto taken = [this](const QString& caption) {
    for (int i = 0; i < tabs_->GetItemCount(); ++i)
      if (tabs_->GetTabText(i) == caption) return true;
    return false;
  };
  QString caption = name;
  // If "Dach" is taken the result is "Dach (1)", and if that is taken too, "Dach (2)". The number
  // is appended to the original name, so suffixes do not pile up.
  for (int counter = 1; taken(caption); ++counter) caption = QString("%1 (%2)").arg(name).arg(counter);
  return caption;
}

// Rebuilds fields and tabs from the model. The main page must be added first, because the other
// methods take tab 0 for it.
void CWallStructureConfigDlg::ShowStructure() {
  while (tabs_->GetItemCount() > 0) tabs_->DeleteTab(tabs_->GetItemCount() - 1);
  IZelWallStructure* s = structure_.get();
  com::ComPtr<IZelWallStructureGroup> group;
  Check(s->get_WallStructureGroup(&group));
  groups_->setEditText(QString::fromStdString(GetText(group.get(), &IZelWallStructureGroup::get_Name)));
  name_->setText(QString::fromStdString(GetText(s, &IZelWallStructure::get_Name)));
  fire_->setEditText(QString::fromStdString(GetText(s, &IZelWallStructure::get_FireResistanceClass)));
  rw_->SetDouble(merulin::ToReal(GetValue(s, &IZelWallStructure::get_SoundReductionIndex)));
  // Read back from the filled fields rather than from the model. accept compares the same fields
  // with these values, so a number that the field displays rounded does not look like an edit.
  shown_ = {groups_->currentText().toStdString(), name_->text().toStdString(), fire_->currentText().toStdString(),
            rw_->text()};
  // Held as 1 for a flat inside and 0 for a flat outside, the form in which the calculation takes
  // it.
  insideFlat_ = merulin::ToFlag(GetValue(s, &IZelWallStructure::get_IsInsideFlat)) ? 1 : 0;
  insideButton_->setChecked(insideFlat_ == 1);
  outsideButton_->setChecked(insideFlat_ == 0);
  QString mainName = QString::fromStdString(GetText(s, &IZelWallStructure::get_LayerName));
  // Structures without a name for their main layer get a standard caption from the resources.
  if (mainName.isEmpty()) mainName = LoadString(61490);
  com::ComPtr<IZelWallLayerCollection> layers;
  Check(s->get_WallLayers(&layers));
  const double share = merulin::ToReal(GetValue(s, &IZelWallStructure::get_LayerPart));
  AddPage(new CWallstructureLayerDlg(this, true, layers.get(), share, mainName, editable_), mainName);
  com::ComPtr<IZelWallSublayerCollection> sublayers;
  Check(s->get_WallSublayers(&sublayers));
  const LONG n = merulin::CountOf(sublayers.get());
  // Sublayer i becomes tab i + 1. StoreWallStructureSet writes them back in the same order.
  for (LONG i = 0; i < n; ++i) {
    com::ComPtr<IZelWallSublayer> sub;
    Check(sublayers->GetAt(com::Variant(i), &sub));
    com::ComPtr<IZelWallLayerCollection> subLayers;
    Check(sub->get_WallLayers(&subLayers));
    const QString name = QString::fromStdString(GetText(sub.get(), &IZelWallSublayer::get_Name));
    const double part = merulin::ToReal(GetValue(sub.get(), &IZelWallSublayer::get_SublayerPart));
    AddPage(new CWallstructureLayerDlg(this, false, subLayers.get(), part, name, editable_), name);
  }
  tabs_->SelectTab(0);
}

// Returns false if the user cancels or the dialog delivers something other than a string; caption
// is then left unchanged. A valid name is made unique before it is handed back.
bool CWallStructureConfigDlg::AskPageName(QString& caption) {
  VARIANT value;
  VariantInit(&value);
  CInputTextDlg input(LoadString(61500), LoadString(61501), 65535, &value, this);
  // Evaluated before Attach hands the value over, since value should not be relied on afterwards.
  const bool ok = hmqt::ExecDialog(input) == QDialog::Accepted && value.vt == VT_BSTR;
  com::Variant owned;
  // From here owned releases the string, whether the name is used or not.
  owned.Attach(&value);
  if (ok) caption = FreeCaption(QString::fromStdString(owned.str()));
  return ok;
}

void CWallStructureConfigDlg::OnNewLayerPage() {
  QString name;
  if (!AskPageName(name)) return;
  // The first page becomes the main page and later ones become sections.
  AddPage(new CWallstructureLayerDlg(this, tabs_->GetItemCount() == 0, name, true), name);
  OnLayersChanged(true);
  tabs_->SelectTab(tabs_->GetItemCount() - 1);
}

// Copies the selected page into a new section. The source is fetched before the new tab is added,
// so a change of selection cannot replace it.
void CWallStructureConfigDlg::OnCopyLayerPage() {
  CWallstructureLayerDlg* source = PageAt(tabs_->GetCurSel());
  QString name;
  if (!source || !AskPageName(name)) return;
  // A copy is created as a section even when its source is the main page, because a structure has
  // one main page.
  CWallstructureLayerDlg* page = AddPage(new CWallstructureLayerDlg(this, false, name, true), name);
  OnLayersChanged(true);
  page->CopyLayers(source);
  tabs_->SelectTab(tabs_->GetItemCount() - 1);
}

void CWallStructureConfigDlg::OnDeleteLayerPage() {
  const int current = tabs_->GetCurSel();
  // Index 0 is the main page, which cannot be deleted, and a negative index means that no tab is
  // selected.
  if (current <= 0) return;
  // Cancel is the default button, so pressing Enter by mistake does not delete the page.
  if (MessageBox(LoadString(61475), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  tabs_->DeleteTab(current);
  OnLayersChanged(true);
}

// Common reaction to a change of layers or pages; the argument is not used. The delete button
// follows the selected tab, because the main page has to stay.
void CWallStructureConfigDlg::OnLayersChanged(bool) {
  if (!tabs_) return;
  deletePage_->setEnabled(editable_ && tabs_->GetCurSel() > 0);
  CalcUValue();
}

// Takes the code from the field into code_ as a side effect, which OnCheckRequirements relies on.
// If no country function is set, the lookup is made with an empty country name.
const merulin::Usage* CWallStructureConfigDlg::ChosenUsage() {
  code_ = codeField_->text();
  const auto& country = merulin::LayerEnvironment().simCountry;
  return merulin::UsageOf(country ? country() : std::string(), usageName_.toStdString(), code_.toStdString());
}

physics::CCalc6946::HeatFlow CWallStructureConfigDlg::GetHeatFlow() { return merulin::HeatFlowOf(ChosenUsage()); }

// Clears the main layer on the other pages and spares the given one.
void CWallStructureConfigDlg::ClearMainLayers(CWallstructureLayerDlg* page) {
  for (int i = 0; i < tabs_->GetItemCount(); ++i)
    if (PageAt(i) && PageAt(i) != page) PageAt(i)->ClearMainLayer();
}

// The two buttons are not exclusive, so the handler sets the other one itself. Clicking the inside
// button while it is checked unchecks it: insideFlat_ becomes 0 and the outside button is checked.
void CWallStructureConfigDlg::OnInsideFlat() {
  insideFlat_ = insideButton_->isChecked() ? 1 : 0;
  outsideButton_->setChecked(!insideButton_->isChecked());
  CalcUValue();
}

void CWallStructureConfigDlg::OnOutsideFlat() {
  insideFlat_ = outsideButton_->isChecked() ? 0 : 1;
  insideButton_->setChecked(!outsideButton_->isChecked());
  CalcUValue();
}

// Recomputes everything that depends on the layers. The main share is derived first, because both
// the pages' own U-values and the calculation of the whole structure need current shares. The
// controls for the flat side and the error are enabled only when there is more than one page.
void CWallStructureConfigDlg::CalcUValue() {
  if (!tabs_) return;
  const int count = tabs_->GetItemCount();
  // Without pages there is nothing to calculate, but the diagram is still redrawn so that it does
  // not show old layers.
  if (count == 0) {
    UpdateDiagram();
    return;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{flatLabel_, outsideButton_, insideButton_, errorLabel_, error_,
                                                    percentLabel_})
    w->setEnabled(count > 1);
  std::vector<double> others;
  for (int i = 1; i < count; ++i)
    if (PageAt(i)) others.push_back(PageAt(i)->GetLayerPart());
  // The main page gets the share the sections leave over. It is not entered by the user, and it
  // becomes 0 when the sections take up everything.
  const double mainShare = merulin::MainShare(others);
  // The user is told here, but the calculation goes on; CheckPages then finds the section without
  // a share and the U-value is shown as a dash.
  if (mainShare == 0) MessageBox(LoadString(61491));
  if (PageAt(0)) PageAt(0)->SetLayerPart(mainShare);
  physics::CCalc6946 calc(GetHeatFlow(), rsi_, rse_, insideFlat_);
  for (int i = 0; i < count; ++i) {
    CWallstructureLayerDlg* page = PageAt(i);
    if (!page) continue;
    page->CalcUValue(rsi_, rse_);
    physics::CCalc6946Item* item = calc.addItem(page->GetLayerPart());
    // A row for which GetLayerValue returns false is left out of the calculation.
    for (int r = 0; r < page->GetLayerCount(); ++r) {
      double d = 0, lambda = 0;
      int type = 0;
      if (page->GetLayerValue(r, d, lambda, type)) item->addLayer(d, lambda, type);
    }
  }
  // The whole structure as the element pages check it: a layer, and a
  // section whose share is not above 0 or that has no layers.
  const merulin::UValueCheck check = CheckPages();
  if (check.Computable()) {
    uField_->SetDouble(calc.calcUValue(0.0));
    // A single section has no upper and lower limit that could differ, so its error is set to 0
    // directly.
    error_->SetInt(count == 1 ? 0 : static_cast<int>(calc.getRoundedError()));
  } else {
    // No U-value (and OK refuses to store the structure): the dash, set
    // past the field's own check, and the reason as tip; no error of a
    // U-value either.
    uField_->setText(QString::fromUtf8(merulin::kNoUValue));
    error_->setText(QString::fromUtf8(merulin::kNoUValue));
  }
  uField_->setToolTip(QString::fromStdString(check.Reason()));
  UpdateDiagram();
}

// Collects the findings of the pages without changing them. CalcUValue and accept both use it, so
// a structure displayed without a U-value is refused for the same reason on OK. The tab index
// serves as section number and ties a layer's finding to its section.
merulin::UValueCheck CWallStructureConfigDlg::CheckPages() const {
  merulin::UValueCheck check(merulin::UValueCheck::Scope::Element);
  for (int i = 0; tabs_ && i < tabs_->GetItemCount(); ++i) {
    CWallstructureLayerDlg* page = PageAt(i);
    if (!page) continue;
    check.AddSection(i, page->GetLayerName(), page->GetLayerPart());
    page->CheckLayers(check, i);
  }
  return check;
}

// Draws the layers of the selected page, not of the whole structure. Errors are logged and end
// here, so a failing diagram does not disturb the calculation that called it.
void CWallStructureConfigDlg::UpdateDiagram() {
  IDispatch* diagram = Diagram();
  if (!diagram) return;
  try {
    const CRegAccess profile("Halvemark", QCoreApplication::applicationName().toStdString());
    // The setting is the number of thickness units in a metre. With 100 units a cell value of 24
    // gives 24 * 1000 / 100 = 240 mm; with the default of 1000 the value is already in mm.
    int unit = profile.GetProfileInt("WallstructureUnitsDlg", "UnitThickness", 1000);
    // A zero or negative setting would divide by zero or turn thicknesses negative further down.
    if (unit <= 0) unit = 1000;
    CWallstructureLayerDlg* page = tabs_ ? PageAt(tabs_->GetCurSel()) : nullptr;
    IDispatch* list = page ? page->List() : nullptr;
    LONG rows = 0;
    if (list) _DTabuloClient(list).get_RowCount(&rows);
    std::vector<merulin::DiagramLayer> layers;
    for (LONG i = 0; i < rows; ++i) {
      merulin::DiagramLayer l;
      l.name = CellText(list, i, CWallstructureLayerDlg::kMaterial).toStdString();
      l.thicknessMm = merulin::ToReal(Cell(list, i, CWallstructureLayerDlg::kThickness)) * 1000.0 / unit;
      l.lambda = merulin::ToReal(Cell(list, i, CWallstructureLayerDlg::kLambda));
      l.mue = merulin::ToReal(Cell(list, i, CWallstructureLayerDlg::kMue1));
      LONG mue2 = merulin::ToWhole(Cell(list, i, CWallstructureLayerDlg::kMue2));
      // A second µ value of 0 counts as not given, and the first one is used for both.
      if (mue2 == 0) mue2 = merulin::ToWhole(Cell(list, i, CWallstructureLayerDlg::kMue1));
      l.mue2 = static_cast<double>(mue2);
      l.sd = merulin::ToReal(Cell(list, i, CWallstructureLayerDlg::kSd));
      // An sd value is passed on as set only if it is above 0.
      l.putSd = l.sd > 0;
      l.kind = static_cast<short>(GetDisplayTypeIndex(CellText(list, i, CWallstructureLayerDlg::kHatch)));
      layers.push_back(std::move(l));
    }
    // The heat flow of the usage's code, as the U-value and the element
    // pages take it.
    merulin::DrawDiagram(diagram, rsi_, rse_, merulin::DiagramDirection(GetHeatFlow()),
                         tabs_ && tabs_->GetItemCount() > 1, layers);
  } catch (const ModelError&) {
    Log(3, "CWallStructureConfigDlg::UpdateDiagram - unexpected error");
  }
}

// Builds a fresh calculation from the current pages and shows it in the dialog for the country.
// The calculation lives on the stack and the dialog keeps a pointer to it; this works because the
// dialog runs modally and ends first.
void CWallStructureConfigDlg::OnCheckRequirements() {
  // GetHeatFlow also refreshes code_ from its field, so the dialogs below receive the current
  // code.
  physics::CCalc6946 calc(GetHeatFlow(), rsi_, rse_, insideFlat_);
  for (int i = 0; i < tabs_->GetItemCount(); ++i) {
    CWallstructureLayerDlg* page = PageAt(i);
    if (!page) continue;
    physics::CCalc6946Item* item = calc.addItem(page->GetLayerPart());
    for (int r = 0; r < page->GetLayerCount(); ++r) {
      double d = 0, lambda = 0;
      int type = 0;
      if (page->GetLayerValue(r, d, lambda, type)) item->addLayer(d, lambda, type);
    }
  }
  const auto& country = merulin::LayerEnvironment().simCountry;
  const std::string c = country ? country() : std::string();
  if (c == "GERMANY") {
    // Both flags are set, so both buttons can be used and the dialog opens with the limits for
    // existing buildings.
    CUValuesGERMANYDlg dlg(TRUE, TRUE, code_.toStdString(), usageName_.toStdString(), &calc, this);
    hmqt::ExecDialog(dlg);
  } else if (c == "AUSTRIA") {
    CUValuesAUSTRIADlg dlg(TRUE, TRUE, code_.toStdString(), usageName_.toStdString(), &calc, this);
    hmqt::ExecDialog(dlg);
  } else {
    // Countries other than these two have no dialog for their limits; the user gets a message
    // instead.
    MessageBox(LoadString(61566));
  }
}

// Tells accept whether layers and U-value can stay as stored. A new structure counts as changed,
// and so does one that cannot be read, so in doubt the layers are written.
bool CWallStructureConfigDlg::LayersUnchanged() {
  if (new_ || !structure_ || !tabs_) return false;
  try {
    com::ComPtr<IZelWallSublayerCollection> sublayers;
    Check(structure_->get_WallSublayers(&sublayers));
    // One tab is the main page and the rest are sublayers: three tabs are unchanged only if the
    // model has two sublayers.
    if (!sublayers || tabs_->GetItemCount() != 1 + merulin::CountOf(sublayers.get())) return false;
    if (insideFlat_ != (merulin::ToFlag(GetValue(structure_.get(), &IZelWallStructure::get_IsInsideFlat)) ? 1 : 0))
      return false;
    for (int i = 0; i < tabs_->GetItemCount(); ++i)
      if (!PageAt(i) || !PageAt(i)->IsUnchanged()) return false;
    return true;
  } catch (const ModelError&) {
    return false;
  }
}

// Replaces the sublayers completely instead of matching them one by one. False means that a page
// refused or the model failed; accept treats both as a failed save.
bool CWallStructureConfigDlg::StoreWallStructureSet(IZelWallStructure* structure) {
  try {
    // Every page's rows are read first: a page that cannot be stored
    // leaves the structure's layers as they are.
    for (int i = 0; i < tabs_->GetItemCount(); ++i)
      if (!PageAt(i) || !PageAt(i)->Prepare()) return false;
    com::ComPtr<IZelWallSublayerCollection> sublayers;
    Check(structure->get_WallSublayers(&sublayers));
    if (!sublayers) throw ModelError(E_POINTER);
    // Must come after the Prepare loop, because the old sublayers are gone from here on.
    Check(sublayers->RemoveAll());
    Check(structure->put_IsInsideFlat(com::Variant(insideFlat_ == 1)));
    if (!PageAt(0)->StoreMainLayer(structure)) return false;
    // New sublayers are created in tab order, which is the order in which ShowStructure reads
    // them.
    for (int i = 1; i < tabs_->GetItemCount(); ++i) {
      com::ComPtr<IZelWallSublayer> sub;
      Check(sublayers->NewItem(com::Bstr(PageAt(i)->GetLayerName()), &sub));
      if (!sub) throw ModelError(E_POINTER);
      PageAt(i)->StoreLayer(sub.get());
    }
    return true;
  } catch (const ModelError&) {
    Log(3, "CWallStructureConfigDlg::StoreWallStructureSet - unexpected error");
    return false;
  }
}

// Checks first and writes afterwards. Sections, layers and material values are tested, then the
// U-value and the names, then conflicts in the catalogue. A refusal at any of these points shows
// its message and leaves the dialog open.
void CWallStructureConfigDlg::accept() {
  // A shipped structure is shown read-only: OK only closes.
  if (!editable_) {
    CResizeDialog::accept();
    return;
  }
  // A layer or a section the element pages would refuse (a share of 0,
  // such as the main layer's when the sublayers take 100 %) is not stored
  // either: named as the element page names it.
  const merulin::UValueCheck check = CheckPages();
  if (check.RefusesStore()) {
    hmqt::ShowMessage(this, LoadString(57344).toStdString(), merulin::RefusedStoreText(check), QMessageBox::Warning);
    return;
  }
  // A structure without layers (or with a section without any) has no
  // U-value: refused with that cause, not as a U-value typed wrong.
  if (!check.Computable()) {
    WarningBox(QString::fromStdString("Der Aufbau wird nicht gespeichert: " + check.Reason() +
                                      ". Fügen Sie Schichten ein, oder löschen Sie einen Bereich ohne Schichten."));
    return;
  }
  // Every row goes through the one material value check, not only the
  // typed cells: a row "+" added or given a free material name holds µ and
  // ρ 0, and one of an older file may too. Named with its value.
  {
    const int sections = tabs_ ? tabs_->GetItemCount() : 0;
    merulin::LayerValuesCheck values(sections);
    for (int i = 0; i < sections; ++i)
      if (CWallstructureLayerDlg* page = PageAt(i)) page->CheckValues(values, i);
    if (values.Refuses()) {
      WarningBox(QString::fromStdString(values.RefusedStoreText()));
      return;
    }
  }
  const double u = uField_->GetDouble();
  const double rw = rw_->GetDouble();
  const std::string fire = fire_->currentText().toStdString();
  const std::string groupName = groups_->currentText().toStdString();
  const std::string name = name_->text().toStdString();
  // Written as a negation so that a value that is not a number is refused as well.
  if (!(u > 0.0)) {
    WarningBox(LoadString(61502));
    return;
  }
  if (groupName.empty() || name.empty()) {
    WarningBox(LoadString(61503));
    return;
  }
  // These remember what this call has created, so that a failure removes exactly those entries and
  // leaves existing ones in the catalogue.
  com::ComPtr<IZelWallStructure> made;
  com::ComPtr<IZelWallStructureGroup> madeGroup;
  try {
    com::ComPtr<IZelWallStructureGroupCollection> groups;
    Check(structures_->get_WallStructureGroups(&groups));
    com::ComPtr<IZelWallStructureGroup> group;
    if (merulin::IndexOf(groups.get(), groupName) >= 0) {
      Check(groups->GetWithName(com::Bstr(groupName), &group));
      // Group names are shared by the element types. A wall cannot be placed in an existing group
      // that belongs to roofs, even under a matching name.
      if (QString::fromStdString(GetText(group.get(), &IZelWallStructureGroup::get_Type)) != elementType_) {
        WarningBox(LoadString(61504));
        return;
      }
    }
    // An existing structure that keeps its name would find itself in the catalogue, so the test
    // for duplicates is made only for new or changed names.
    const bool renamed = new_ || GetText(structure_.get(), &IZelWallStructure::get_Name) != name;
    if (renamed && merulin::IndexOf(structures_.get(), name) >= 0) {
      WarningBox(LoadString(61477));
      return;
    }
    // Only now is anything made: a refused OK leaves the catalogue as it was.
    if (!group) {
      Check(groups->NewItem(com::Bstr(groupName), &group));
      if (!group) throw ModelError(E_POINTER);
      // Noted right after creation, so the group is removed again even if setting its type fails.
      madeGroup = group;
      Check(group->put_Type(com::Bstr(elementType_.toStdString())));
      Check(group->put_Default(com::Variant(false)));
    }
    com::ComPtr<IZelWallStructure> target = structure_;
    if (new_) {
      Check(structures_->NewItem(com::Bstr(name), &made));
      if (!made) throw ModelError(E_POINTER);
      Check(made->put_Default(com::Variant(false)));
      target = made;
    }
    // Only what was edited is written: a structure confirmed without an
    // edit stays as its file holds it (its U-value too, which is written
    // only with the layers it is computed from, and an Rw the field shows
    // rounded).
    const bool layersKept = LayersUnchanged();
    if (new_ || name != shown_.name) Check(target->put_Name(com::Bstr(name)));
    if (new_ || groupName != shown_.group) Check(target->put_WallStructureGroup(group.get()));
    if (!layersKept) Check(target->put_UValue(com::Variant(u)));
    if (new_ || fire != shown_.fire) Check(target->put_FireResistanceClass(com::Bstr(fire)));
    // Compared as field text: a stored 52.346 displayed with two decimals keeps its full value as
    // long as the field is not edited.
    if (new_ || rw_->text() != shown_.rw) Check(target->put_SoundReductionIndex(com::Variant(rw)));
    // A false result is turned into an exception so that it takes the same clean-up path as a
    // failed model call.
    if (!layersKept && !StoreWallStructureSet(target.get())) throw ModelError(E_FAIL);
    // Set once everything has been stored; GetWallStructure does not hand out a new structure
    // whose save failed.
    structure_ = target;
  } catch (const ModelError&) {
    Log(3, "CWallStructureConfigDlg::OnOK - error saving template");
    com::Variant removed;
    // The new structure is removed before the new group it may already belong to.
    if (made) structures_->Remove(made.get(), &removed);
    if (madeGroup) {
      com::ComPtr<IZelWallStructureGroupCollection> groups;
      // The result is tested instead of passed to Check, since an exception thrown here would
      // leave the handler before the user is told.
      if (SUCCEEDED(structures_->get_WallStructureGroups(&groups)) && groups) groups->Remove(madeGroup.get(), &removed);
    }
    WarningBox(LoadString(61620));
    return;
  }
  // The fire class joins the remembered list only after a successful save, so refused input is not
  // offered next time.
  fire_->StoreLastUsed();
  CResizeDialog::accept();
}
