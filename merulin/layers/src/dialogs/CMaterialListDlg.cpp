/*
 * Manages the wall materials: a grouped grid lists them, the fields below edit the selected one,
 * and a small dialog makes new ones. Selecting a row runs through the grid's OnSelection to
 * ShowMaterial, which fills the fields and keeps the material in current_; typing marks it edited,
 * and OnCommit writes the fields back. The flags showing_, edited_ and keeping_ tell changes by
 * the program from those by the user and stop repeated entry. Changes stay in the configuration's
 * collection until the base dialog saves or restores the part, calling BeforeSave, BeforeRestore
 * and OpenPart.
 */
#include "layers/CMaterialListDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <functional>
#include <vector>

#include "guikit/CPatternEdit.h"
#include "corelet/CMathUtility.h"
#include "hmqt/Runners.h"
#include "layers/CataloguePart.h"
#include "layers/ComValues.h"
#include "layers/CWallstructureLayerDlg.h"
#include "layers/LayerValues.h"
#include "layers/MaterialTexts.h"
#include "layers/UValueCheck.h"
#include "presetto.h"
#include "guikit/CRegAccess.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"

using guikit::CPageDialog;
using guikit::CPatternEdit;
using guikit::CRegAccess;
using guikit::CResizeDialog;
using guikit::CTreeListNode;
using guikit::CZelComboBox;
using guikit::LoadString;

using merulin::Check;
using merulin::GetText;
using merulin::GetValue;
using merulin::Log;
using merulin::ModelError;
using merulin::ToReal;

namespace {

struct MaterialValues {
  std::string type, subtype, text, name, source;
  double lambda, mue, mue2, ro, sd, c;
  bool shipped;
};

// Reads one material into plain values, so that the grid works on a snapshot instead of asking the
// COM object for each text. Type and subtype are trimmed, so "Holz" and "Holz " end up under the
// same group. The text, built from number and name, is what FindMaterial later recognizes the row
// by.
MaterialValues Read(IZelWallMaterial* m) {
  MaterialValues v;
  v.type = merulin::Trimmed(GetText(m, &IZelWallMaterial::get_Type));
  v.subtype = merulin::Trimmed(GetText(m, &IZelWallMaterial::get_SubType));
  v.name = GetText(m, &IZelWallMaterial::get_Name);
  v.text = merulin::MaterialText(GetText(m, &IZelWallMaterial::get_Number), v.name);
  v.source = GetText(m, &IZelWallMaterial::get_Source);
  v.lambda = ToReal(GetValue(m, &IZelWallMaterial::get_Lambda));
  v.mue = ToReal(GetValue(m, &IZelWallMaterial::get_Mue));
  v.mue2 = ToReal(GetValue(m, &IZelWallMaterial::get_Mue2));
  v.ro = ToReal(GetValue(m, &IZelWallMaterial::get_Ro));
  v.sd = ToReal(GetValue(m, &IZelWallMaterial::get_Sd));
  v.c = ToReal(GetValue(m, &IZelWallMaterial::get_SpecificHeatCapacity));
  v.shipped = merulin::ToFlag(GetValue(m, &IZelWallMaterial::get_Default));
  return v;
}

// The cast to int drops whatever RoundValue leaves behind the decimal point, so the grid shows
// whole numbers for density and both µ values, while the edit fields show their decimals through
// ShowNumber.
std::string Rounded(double value) {
  return std::to_string(static_cast<int>(zel::CMathUtility::RoundValue(static_cast<float>(value))));
}

// Columns 1 to 6 of a material row.
std::vector<std::string> ValueTexts(const MaterialValues& v) {
  // The order must match the grid's columns from Lambda to C, because the texts are assigned by
  // position. A lambda of 0.0354 becomes "0.035".
  return {QString::asprintf("%.3f", v.lambda).toStdString(), Rounded(v.mue), Rounded(v.mue2), Rounded(v.ro),
          merulin::Fixed2(v.sd).toStdString(), merulin::Fixed2(v.c).toStdString()};
}

bool IsShipped(IZelWallMaterial* m) { return merulin::ToFlag(GetValue(m, &IZelWallMaterial::get_Default)); }

// A whole value without decimals ("15"), another with the digits it has
// ("0.5"), in the C locale.
void ShowNumber(CPatternEdit* field, const VARIANT& value) {
  const double v = ToReal(value);
  char buffer[64];
  // to_chars writes the shortest text that reads back as the same double. The comparison with 0
  // also catches negative zero, which would otherwise appear as "-0". The 64 bytes are enough for
  // a double in this form, so the error code is not looked at.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v == 0 ? 0.0 : v).ptr;
  field->SetText(std::string(buffer, end));
}

CPatternEdit* ValueField(QWidget* parent, int id, int type, int decimals) {
  auto* field = new CPatternEdit(parent);
  field->setObjectName(QString::number(id));
  field->SetType(type, decimals);
  field->setAlignment(Qt::AlignRight);
  return field;
}

}  // namespace

// ---- the grid

CMaterialGrid::CMaterialGrid(QWidget* parent)
    : CCatalogueGrid("MaterialListDlg", "MaterialList",
                     {{61452, "Material", 300, false},
                      {61453, "Lambda", 100, true},
                      {61454, "Mue", 80, true},
                      {61455, "Mue2", 80, true},
                      {61456, "Ro", 100, true},
                      {61457, "Sd", 100, true},
                      {61458, "C", 100, true},
                      {61567, "Source", 150, false}},
                     parent) {}

void CMaterialGrid::Initialize(CMaterialListDlg* owner) {
  owner_ = owner;
  CCatalogueGrid::Initialize();
  SetSelectionHandler([this](CTreeListNode* node) { OnSelection(node); });
}

// Returns the node a material belongs under: the root for its type or the subgroup below it, each
// made when it does not exist yet. A material without a type goes under the placeholder text
// 61459, one without a subtype directly under the root. The result is null when the subgroup could
// not be added, so callers test it.
CTreeListNode* CMaterialGrid::FindOrInsertGroup(const std::string& type, const std::string& subtype) {
  const std::string group = type.empty() ? LoadString(61459).toStdString() : type;
  CTreeListNode* node = FindRoot(group);
  if (!node) node = AddRoot(MakeRecord(group, group));
  if (subtype.empty()) return node;
  // A subgroup is a direct child without a record image of its own.
  for (const auto& child : node->Children())
    if (child->Data()->text == subtype && child->Data()->image == -1) return child.get();
  try {
    return AddChild(node, MakeRecord(subtype, subtype));
  } catch (...) {
    Log(3, "CMaterialGrid::InsertSubgroup - unexpected error adding subgroup");
    return nullptr;
  }
}

bool CMaterialGrid::InsertMaterial(IZelWallMaterial* material) {
  try {
    const MaterialValues v = Read(material);
    CTreeListNode* parent = FindOrInsertGroup(v.type, v.subtype);
    if (!parent) return false;
    merulin::CatalogueRecord* record = MakeRecord(v.text, v.name);
    // The record is filled before AddChild puts it into the tree. The six value texts come first
    // and the source text last, which makes seven columns; UpdateMaterial depends on that layout.
    record->columns = ValueTexts(v);
    record->columns.push_back(merulin::SourceText(v.source));
    // The image also tells the kinds of rows apart: a subgroup is recognized by -1, and
    // FindMaterial and OnSelection take a row as a material only with another value.
    record->image = merulin::MaterialImage(v.shipped, v.source);
    AddChild(parent, record);
    return true;
  } catch (...) {
    Log(3, "CMaterialGrid::InsertMaterial - unexpected error adding material");
    return false;
  }
}

// Finds the row from the material's present type, subtype, number and name, so it works only while
// these match what was inserted; take the row out before changing one of them. The group lookup is
// FindOrInsertGroup, which creates a missing group on the way. Null means that there is no such
// row, for example because the source filter left the material out.
CTreeListNode* CMaterialGrid::FindMaterial(IZelWallMaterial* material) {
  const MaterialValues v = Read(material);
  CTreeListNode* parent = FindOrInsertGroup(v.type, v.subtype);
  if (!parent) return nullptr;
  for (const auto& child : parent->Children())
    if (child->Data()->text == v.text && child->Data()->image != -1) return child.get();
  return nullptr;
}

bool CMaterialGrid::RemoveMaterial(IZelWallMaterial* material) {
  CTreeListNode* node = FindMaterial(material);
  if (!node) return false;
  RemoveNode(node);
  return true;
}

bool CMaterialGrid::UpdateMaterial(IZelWallMaterial* material) {
  CTreeListNode* node = FindMaterial(material);
  if (!node) return false;
  const std::vector<std::string> texts = ValueTexts(Read(material));
  // Overwrites the first six columns only. The seventh, the source, is not among these texts and
  // stays. The record must already have at least six columns, as InsertMaterial gives it.
  std::copy(texts.begin(), texts.end(), node->Data()->columns.begin());
  // The row keeps its place and the selection stays where the user put it.
  viewport()->update();
  return true;
}

bool CMaterialGrid::SelectMaterial(IZelWallMaterial* material) {
  CTreeListNode* node = FindMaterial(material);
  if (!node) return false;
  SelectNode(node);
  return true;
}

int CMaterialGrid::SortChildren(CTreeListNode* node, bool recursive) {
  if (!node) return 0;
  // The children are ordered through a sorted copy of their texts' order.
  std::vector<CTreeListNode*> order;
  for (const auto& child : node->Children()) order.push_back(child.get());
  std::stable_sort(order.begin(), order.end(), [](const CTreeListNode* a, const CTreeListNode* b) {
    return merulin::CompareMaterialTexts(a->Data()->text, b->Data()->text) < 0;
  });
  auto& children = const_cast<std::vector<std::unique_ptr<CTreeListNode>>&>(node->Children());
  std::vector<std::unique_ptr<CTreeListNode>> sorted;
  // Each owner is looked up by address and moved over; a moved-from entry is null and matches no
  // later node. With children C, A, B and the order A, B, C the loop takes entry 1, then 2, then
  // 0.
  for (CTreeListNode* n : order)
    for (auto& c : children)
      if (c.get() == n) sorted.push_back(std::move(c));
  children = std::move(sorted);
  if (recursive)
    for (const auto& child : node->Children()) SortChildren(child.get(), true);
  return 0;
}

// Translates a grid row into a material for the dialog. Groups, subgroups and an empty selection
// clear the fields by passing null. For a material row the object is fetched again by the name in
// the record, and a name that is no longer in the collection also ends with null.
void CMaterialGrid::OnSelection(CTreeListNode* node) {
  if (!owner_) return;
  const merulin::CatalogueRecord* record = Record(node);
  if (!node || !record || !node->Children().empty() || record->image == -1) {
    owner_->ShowMaterial(nullptr);
    return;
  }
  com::ComPtr<IZelWallMaterialCollection> materials = CMaterialListDlg::Materials();
  com::ComPtr<IZelWallMaterial> material;
  try {
    if (materials && merulin::IndexOf(materials.get(), record->name) >= 0)
      Check(materials->GetWithName(com::Bstr(record->name), &material));
  } catch (const ModelError&) {
    material.reset();
  }
  owner_->ShowMaterial(material.get());
}

// ---- the dialog

CMaterialListDlg::CMaterialListDlg(CPageDialog* page, QWidget* parent)
    : CMasterDataDlg(384, "WallMaterials", "CMaterialListDlg", parent), page_(page) {
  setWindowTitle("Verwaltung: Materialien");
  grid_ = new CMaterialGrid(this);
  grid_->Initialize(this);
  grid_->setMinimumSize(760, 300);

  filterSwitch_ = new QCheckBox("Filter:", this);
  filterSwitch_->setObjectName("1072");
  filterCombo_ = new CZelComboBox(this);
  filterCombo_->setObjectName("1258");
  filterCombo_->SetSorted(true);
  filterCombo_->setMinimumWidth(220);
  filterCombo_->setMaximumWidth(360);
  auto* top = new QHBoxLayout;
  top->addWidget(filterSwitch_);
  top->addWidget(filterCombo_);
  top->addSpacing(16);
  top->addLayout(SearchRow(), 1);

  // λ, ρ, µ1 and µ2 take a sign and decimals while typed: the one value
  // check refuses what no material has ("-1" for λ, "0,5" for µ) with a
  // message, where a field that drops the minus or the comma would store
  // another value than the one typed without a word.
  lambda_ = ValueField(this, 444, 4, 3);
  ro_ = ValueField(this, 446, 4, 2);
  mue_ = ValueField(this, 448, 4, 2);
  mue2_ = ValueField(this, 450, 4, 2);
  sd_ = ValueField(this, 452, 4, 2);
  c_ = ValueField(this, 454, 4, 2);
  hatch_ = new CZelComboBox(this);
  hatch_->setObjectName("1257");
  description_ = new QPlainTextEdit(this);
  description_->setObjectName("244");
  description_->setMaximumHeight(64);
  auto* data = new QGroupBox("Materialdaten", this);
  auto* fields = new QGridLayout(data);
  const struct {
    const char* label;
    CPatternEdit* field;
    const char* unit;
  } rows[] = {{"Lambda:", lambda_, "W/mK"}, {"Ro:", ro_, "kg/m³"}, {"µ1:", mue_, ""},
              {"µ2:", mue2_, ""},         {"Sd:", sd_, "m"},       {"C:", c_, "J/kgK"}};
  // Fills two blocks of three rows, each block a label, a field and a unit wide. For i = 4 (Sd)
  // the row is 1 and the column 3, so its widgets take columns 3, 4 and 5; the hatching follows
  // from column 6.
  for (int i = 0; i < 6; ++i) {
    const int r = i % 3, col = (i / 3) * 3;
    fields->addWidget(new QLabel(rows[i].label, data), r, col);
    fields->addWidget(rows[i].field, r, col + 1);
    fields->addWidget(new QLabel(rows[i].unit, data), r, col + 2);
  }
  fields->addWidget(new QLabel("Schraffur:", data), 0, 6);
  fields->addWidget(hatch_, 0, 7);
  fields->addWidget(description_, 1, 6, 2, 2);
  fields->setColumnStretch(7, 1);

  // The legend of the origin images.
  auto* legend = new QHBoxLayout;
  const struct {
    int image;
    const char* text;
  } legendRows[] = {{2, "Normdaten (z.B. DIN 4108-4)"},
                    {5, "Altbaudaten (MASEA)"},
                    {4, "Herstellerdaten, Sonstiges"},
                    {3, "Benutzerdefiniert"}};
  for (const auto& l : legendRows) {
    auto* picture = new QLabel(this);
    picture->setPixmap(merulin::CCatalogueGrid::Images()[l.image]);
    legend->addWidget(picture);
    legend->addWidget(new QLabel(l.text, this));
    legend->addSpacing(12);
  }
  legend->addStretch(1);

  newButton_ = new QPushButton("&Neu", this);
  newButton_->setObjectName("1291");
  deleteButton_ = new QPushButton("&Löschen", this);
  deleteButton_->setObjectName("1292");
  commitButton_ = new QPushButton("&Übernehmen", this);
  commitButton_->setObjectName("6");
  transferButton_ = new QPushButton("&Auswahl übernehmen", this);
  transferButton_->setObjectName("3");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(newButton_);
  buttons->addWidget(deleteButton_);
  buttons->addWidget(commitButton_);
  buttons->addWidget(transferButton_);
  buttons->addStretch(1);
  buttons->addLayout(merulin::OkCancelHelpRow(this));
  okButton_ = merulin::OkButton(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  layout->addLayout(legend);
  layout->addWidget(data);
  layout->addLayout(buttons);
  resize(1120, 660);

  connect(newButton_, &QPushButton::clicked, this, [this] { OnNew(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(commitButton_, &QPushButton::clicked, this, [this] { OnCommit(); });
  connect(transferButton_, &QPushButton::clicked, this, [this] { OnTransfer(); });
  connect(filterSwitch_, &QCheckBox::clicked, this, [this] { OnFilter(); });
  connect(filterCombo_, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeFilter(); });
  // textChanged also fires when the code fills a field, not just when the user types, which is why
  // OnChangeValue looks at showing_.
  for (CPatternEdit* field : {lambda_, ro_, mue_, mue2_, sd_, c_})
    connect(field, &QLineEdit::textChanged, this, [this] { OnChangeValue(); });
  connect(description_, &QPlainTextEdit::textChanged, this, [this] { OnChangeValue(); });
  // The hatching alone is an edit as well (it is written with the values).
  connect(hatch_, qOverload<int>(&QComboBox::activated), this, [this] { OnChangeValue(); });
}

CMaterialListDlg::~CMaterialListDlg() = default;

// Fetches the collection anew from the layer environment on each call. The result is null when no
// provider is set, when it returns nothing or when the part cannot be got, so callers test it
// before use. Attach takes over the reference the provider returns without adding another.
com::ComPtr<IZelWallMaterialCollection> CMaterialListDlg::Materials() {
  com::ComPtr<IZelWallMaterialCollection> materials;
  const auto& provide = merulin::LayerEnvironment().configManager;
  com::ComPtr<IZelConfigManager> root;
  if (provide) root.Attach(provide());
  if (root) root->get_WallMaterials(&materials);
  return materials;
}

CPatternEdit* CMaterialListDlg::Field(int id) const { return findChild<CPatternEdit*>(QString::number(id)); }

void CMaterialListDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  // What another program saved since this one read or wrote the part is
  // shown too.
  ReadCataloguePartChanges(this, "WallMaterials", "CMaterialListDlg::OnInitDialog");
  // The ranges reach below zero for lambda, density and both µ values, so that a negative entry
  // arrives at MaterialValueRule as typed. Sd and C are not among the values OnCommit checks by
  // rule, and their ranges start at 0.
  lambda_->SetDoubleRange(-1000.0, 1000.0);
  ro_->SetDoubleRange(-100000.0, 100000.0);
  mue_->SetDoubleRange(-1000000.0, 1000000.0);
  mue2_->SetDoubleRange(-1000000.0, 1000000.0);
  sd_->SetDoubleRange(0.0, 100000.0);
  c_->SetDoubleRange(0.0, 100000.0);
  // The keys are the numbers 0 to 13 as text. ShowMaterial selects by the material's display type
  // written the same way, and OnCommit turns the key back into a number.
  for (int i = 0; i < 14; ++i) hatch_->AddItem(GetDisplayTypeText(i), QString::number(i));
  hatch_->setEnabled(false);
  // Taking a material over needs a page to receive it, so without one the button is hidden.
  transferButton_->setVisible(page_ != nullptr);
  if (page_) okButton_->setText(LoadString(61470));
  commitButton_->setEnabled(false);
  ResetSearch();
  const CRegAccess profile("Halvemark", QCoreApplication::applicationName().toStdString());
  const bool filtered = profile.GetProfileInt("ConfigManager", "MaterialFilterChecked", 0) != 0;
  // The stored text counts only if the filter was switched on when the settings were last written;
  // otherwise the list starts with the materials of all sources.
  if (filtered) filter_ = QString::fromStdString(profile.GetProfileString("ConfigManager", "MaterialFilterText"));
  filterSwitch_->setChecked(filtered);
  filterCombo_->setEnabled(filtered);
  FillList(filter_);
  ShowMaterial(nullptr);
}

// The first fill leaves the rows in the collection's order, so they are sorted here. The modified
// flag is cleared last: what the set-up did is no change of the user's, and Cancel must not ask
// about it.
void CMaterialListDlg::OnFirstPaint() {
  grid_->SortAll();
  keyword_->setFocus();
  SetModified(false);
}

// Rebuilds the grid and the filter's list of sources in one pass. A read error ends the loop and
// is logged; the rows inserted until then stay. Rows come in the order of the collection, so
// SortAll has to follow, as it does in OnFirstPaint and OnSelchangeFilter.
void CMaterialListDlg::FillList(const QString& filter) {
  grid_->DeleteAllItems();
  filterCombo_->clear();
  com::ComPtr<IZelWallMaterialCollection> materials = Materials();
  try {
    const LONG n = materials ? merulin::CountOf(materials.get()) : 0;
    for (LONG i = 0; i < n; ++i) {
      com::ComPtr<IZelWallMaterial> m;
      Check(materials->GetAt(com::Variant(i), &m));
      const QString source = QString::fromStdString(GetText(m.get(), &IZelWallMaterial::get_Source));
      // The source is collected before the filter test, so the combo offers the sources of all
      // materials even while the grid shows only one of them. FindKey keeps a source from being
      // added twice.
      if (filterCombo_->FindKey(source) < 0)
        filterCombo_->AddItem(QString::fromStdString(merulin::SourceText(source.toStdString())), source);
      if (!filter.isEmpty() && source.compare(filter, Qt::CaseInsensitive) != 0) continue;
      grid_->InsertMaterial(m.get());
    }
  } catch (const ModelError&) {
    Log(3, "CMaterialListDlg::FillList - unexpected error");
  }
  // If the filter's key is not in the list, the combo shows its first entry; filter_ itself is not
  // changed by that.
  if (!filterCombo_->SelectKey(filter) && filterCombo_->count() > 0) filterCombo_->setCurrentIndex(0);
}

// Makes the material the current one and fills the fields from it; null empties them. If the
// material being left is the user's own and has uncommitted edits, the user is asked first: OK
// commits them, Cancel drops them. A refused commit keeps the old material current.
void CMaterialListDlg::ShowMaterial(IZelWallMaterial* material) {
  // Set while the refused material is selected again below, which can call back into this method
  // through the grid. Without the return the fields would be filled from the material and the
  // user's values lost.
  if (keeping_) return;
  if (current_ && edited_ && material != current_.get()) {
    bool own = false;
    try {
      own = !IsShipped(current_.get());
    } catch (const ModelError&) {
    }
    if (own && MessageBox(LoadString(61473), QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok &&
        !OnCommit()) {
      // The commit was refused (and said why): the material stays shown
      // with the user's values, selected again in the grid.
      keeping_ = true;
      grid_->SelectMaterial(current_.get());
      keeping_ = false;
      return;
    }
  }
  current_ = material;
  // Filling the fields fires textChanged. The flag makes OnChangeValue ignore it, or the material
  // would count as edited as soon as it is shown.
  showing_ = true;
  // Taken as shipped until read otherwise, so a material whose origin cannot be read stays
  // read-only.
  bool shipped = true;
  CPatternEdit* fields[] = {lambda_, ro_, mue_, mue2_, sd_, c_};
  try {
    if (!material) {
      for (CPatternEdit* f : fields) f->clear();
      description_->clear();
      hatch_->SelectKey("0");
    } else {
      shipped = IsShipped(material);
      sd_->SetDouble(ToReal(GetValue(material, &IZelWallMaterial::get_Sd)));
      lambda_->SetDouble(ToReal(GetValue(material, &IZelWallMaterial::get_Lambda)));
      c_->SetDouble(ToReal(GetValue(material, &IZelWallMaterial::get_SpecificHeatCapacity)));
      ShowNumber(ro_, GetValue(material, &IZelWallMaterial::get_Ro));
      ShowNumber(mue2_, GetValue(material, &IZelWallMaterial::get_Mue2));
      ShowNumber(mue_, GetValue(material, &IZelWallMaterial::get_Mue));
      hatch_->SelectKey(QString::number(merulin::ToWhole(GetValue(material, &IZelWallMaterial::get_DisplayType))));
      description_->setPlainText(QString::fromStdString(GetText(material, &IZelWallMaterial::get_Description)));
    }
  } catch (const ModelError&) {
    Log(3, "CMaterialListDlg::ShowMaterial - unexpected error");
  }
  // Only the user's own materials can be changed or deleted, but a shipped one can still be taken
  // over to the page.
  const bool editable = material && !shipped;
  for (CPatternEdit* f : fields) f->setReadOnly(!editable);
  description_->setReadOnly(!editable);
  hatch_->setEnabled(editable);
  deleteButton_->setEnabled(editable);
  transferButton_->setEnabled(material != nullptr);
  showing_ = false;
  edited_ = false;
  commitButton_->setEnabled(false);
}

// Runs for each change of a value field, the description or the hatching. Only a material of the
// user's own enables the commit button and marks the dialog modified; for a shipped one just
// edited_ is set, and ShowMaterial asks no question about it.
void CMaterialListDlg::OnChangeValue() {
  if (showing_) return;
  edited_ = true;
  try {
    if (current_ && !IsShipped(current_.get())) {
      commitButton_->setEnabled(true);
      // A typed value not yet taken over is a change Cancel asks about.
      SetModified(true);
    }
  } catch (const ModelError&) {
  }
}

// Writes the fields into the current material and returns whether that worked. The four values
// with a rule are checked first, then the old values are read, then all are written; if one is
// refused, those already taken are set back. On false the user has been told why, and ShowMaterial
// keeps the selection and BeforeSave the dialog.
bool CMaterialListDlg::OnCommit() {
  // Off during the attempt; each way out that returns false switches it on again, so that the user
  // can try once more.
  commitButton_->setEnabled(false);
  std::string name;
  try {
    if (!current_) throw ModelError(E_POINTER);
    IZelWallMaterial* m = current_.get();
    // Read first, so that the messages, also the one in the handler at the end, can name the
    // material. If this read fails, name stays empty and the message does without it.
    name = GetText(m, &IZelWallMaterial::get_Name);
    // No material has a value the one check refuses: nothing is taken,
    // the refused field shows the material's value again and the other
    // edits wait for a commit.
    const struct {
      merulin::MaterialValue which;
      CPatternEdit* field;
      HRESULT (IZelWallMaterial::*get)(VARIANT*);
    } checked[] = {{merulin::MaterialValue::Lambda, lambda_, &IZelWallMaterial::get_Lambda},
                   {merulin::MaterialValue::Mue1, mue_, &IZelWallMaterial::get_Mue},
                   {merulin::MaterialValue::Mue2, mue2_, &IZelWallMaterial::get_Mue2},
                   {merulin::MaterialValue::Density, ro_, &IZelWallMaterial::get_Ro}};
    // Stops at the first refusal, so one attempt brings one message. An empty rule text means that
    // the value is accepted.
    for (const auto& c : checked) {
      const std::string rule = merulin::MaterialValueRule(c.which, c.field->GetDouble());
      if (rule.empty()) continue;
      WarningBox(QString::fromStdString(merulin::RefusedValueText(rule)));
      showing_ = true;
      if (c.which == merulin::MaterialValue::Lambda)
        lambda_->SetDouble(ToReal(GetValue(m, c.get)));
      else
        ShowNumber(c.field, GetValue(m, c.get));
      showing_ = false;
      c.field->setFocus();
      commitButton_->setEnabled(true);
      return false;
    }
    // Each value with its field's name, the text typed, how it goes into
    // the material, how the material's value before goes back, and how the
    // field shows that value again.
    struct Value {
      const char* label;
      QString typed;
      std::function<HRESULT()> put, restore;
      std::function<void()> showBefore;
    };
    const auto number = [m](const char* label, const QString& typed, HRESULT (IZelWallMaterial::*get)(VARIANT*),
                            HRESULT (IZelWallMaterial::*put)(VARIANT), const com::Variant& value,
                            std::function<void(const VARIANT&)> show) {
      // The old value is read while the list is being built, before anything is written. If it
      // cannot be read, the exception leaves the material untouched.
      const com::Variant before = GetValue(m, get);
      return Value{label, typed, [m, put, value] { return (m->*put)(value); },
                   [m, put, before] { return (m->*put)(before); }, [show, before] { show(before); }};
    };
    QString key;
    hatch_->GetCurKey(key);
    const std::string description = description_->toPlainText().toStdString();
    const std::string descriptionBefore = GetText(m, &IZelWallMaterial::get_Description);
    std::vector<Value> values;
    values.push_back(number("Sd", sd_->text(), &IZelWallMaterial::get_Sd, &IZelWallMaterial::put_Sd,
                            com::Variant(sd_->GetDouble()), [this](const VARIANT& v) { sd_->SetDouble(ToReal(v)); }));
    values.push_back(number("Ro", ro_->text(), &IZelWallMaterial::get_Ro, &IZelWallMaterial::put_Ro,
                            com::Variant(ro_->GetDouble()), [this](const VARIANT& v) { ShowNumber(ro_, v); }));
    values.push_back(number("µ1", mue_->text(), &IZelWallMaterial::get_Mue, &IZelWallMaterial::put_Mue,
                            com::Variant(mue_->GetDouble()), [this](const VARIANT& v) { ShowNumber(mue_, v); }));
    values.push_back(number("µ2", mue2_->text(), &IZelWallMaterial::get_Mue2, &IZelWallMaterial::put_Mue2,
                            com::Variant(mue2_->GetDouble()), [this](const VARIANT& v) { ShowNumber(mue2_, v); }));
    values.push_back(number("Lambda", lambda_->text(), &IZelWallMaterial::get_Lambda, &IZelWallMaterial::put_Lambda,
                            com::Variant(lambda_->GetDouble()),
                            [this](const VARIANT& v) { lambda_->SetDouble(ToReal(v)); }));
    values.push_back(number("C", c_->text(), &IZelWallMaterial::get_SpecificHeatCapacity,
                            &IZelWallMaterial::put_SpecificHeatCapacity, com::Variant(c_->GetDouble()),
                            [this](const VARIANT& v) { c_->SetDouble(ToReal(v)); }));
    values.push_back(number("Schraffur", hatch_->currentText(), &IZelWallMaterial::get_DisplayType,
                            &IZelWallMaterial::put_DisplayType, com::Variant(static_cast<LONG>(key.toInt())),
                            [this](const VARIANT& v) { hatch_->SelectKey(QString::number(merulin::ToWhole(v))); }));
    values.push_back(Value{"Beschreibung", QString::fromStdString(description),
                           [m, description] { return m->put_Description(com::Bstr(description)); },
                           [m, descriptionBefore] { return m->put_Description(com::Bstr(descriptionBefore)); },
                           [this, descriptionBefore] {
                             description_->setPlainText(QString::fromStdString(descriptionBefore));
                           }});
    // All values or none: a material half of whose values were taken
    // would be neither the user's nor the one before.
    std::vector<const Value*> taken, refused;
    // The remaining values are tried even after a refusal, so that one message can name all the
    // refused ones. The pointers refer into values, which must not grow from here on.
    for (const Value& v : values) (SUCCEEDED(v.put()) ? taken : refused).push_back(&v);
    if (!refused.empty()) {
      // With µ1 refused and the other seven values taken, those seven are set back in the material
      // and only the µ1 field is refilled. The other fields keep what was typed, and edited_ stays
      // set for the next attempt.
      for (const Value* v : taken)
        if (FAILED(v->restore()))
          Log(3, "CMaterialListDlg::OnCommit - a value of " + name + " could not be set back: " + v->label);
      std::string list;
      showing_ = true;
      for (const Value* v : refused) {
        list += std::string("\n") + v->label + ": \"" + v->typed.toStdString() + "\"";
        v->showBefore();
      }
      showing_ = false;
      WarningBox(QString::fromStdString(
          "Das Material \"" + name + "\" hat " +
          (refused.size() == 1 ? "diesen eingegebenen Wert" : "diese eingegebenen Werte") + " nicht angenommen:\n" +
          list +
          "\n\nKeiner der Werte wurde übernommen; " +
          (refused.size() == 1 ? "das Feld zeigt" : "die Felder zeigen") +
          " wieder den bisherigen Wert. Ihre übrigen Eingaben bleiben in den Feldern, bis Sie sie übernehmen."));
      commitButton_->setEnabled(true);
      return false;
    }
    edited_ = false;
    // The row is refreshed only now, because UpdateMaterial reads its texts from the material and
    // not from the fields.
    grid_->UpdateMaterial(m);
  } catch (const ModelError&) {
    // The material could not be read: nothing is claimed as taken.
    Log(3, "CMaterialListDlg::OnCommit - problems saving WallMaterials");
    WarningBox(QString::fromStdString(
        (name.empty() ? std::string("Die eingegebenen Werte") : "Die eingegebenen Werte des Materials \"" + name + "\"") +
        " konnten nicht übernommen werden."));
    commitButton_->setEnabled(true);
    return false;
  }
  // So far the values are only in the collection; the flag makes accept save the part and makes
  // Cancel ask before it is restored.
  SetModified(true);
  return true;
}

void CMaterialListDlg::OnNew() {
  try {
    com::ComPtr<IZelWallMaterialCollection> materials = Materials();
    if (!materials) throw ModelError(E_POINTER);
    CNewMaterialDlg dlg(materials.get(), this);
    // It starts in the group (and subgroup) of the selected row.
    QString group, subgroup;
    std::vector<const CTreeListNode*> path;
    // Walks from the selected row up to its root and puts each node in front, so path[0] is the
    // group and path[1], if there is one, a subgroup or a material directly below the group. With
    // an empty path both start texts stay empty.
    for (const CTreeListNode* n = grid_->GetItemAt(grid_->GetSelectedRow()); n; n = n->Parent()) path.insert(path.begin(), n);
    if (!path.empty()) {
      const merulin::CatalogueRecord* root = CMaterialGrid::Record(path[0]);
      if (root && root->text != LoadString(61459).toStdString()) group = QString::fromStdString(root->text);
      const merulin::CatalogueRecord* second = path.size() > 1 ? CMaterialGrid::Record(path[1]) : nullptr;
      // Only an image of -1 marks a subgroup; without this test a material directly under its
      // group would lend its text to the subgroup field.
      if (second && second->image == -1) subgroup = QString::fromStdString(second->text);
    }
    dlg.SetStart(group, subgroup);
    if (hmqt::ExecDialog(dlg) != QDialog::Accepted) return;
    com::ComPtr<IZelWallMaterial> m;
    Check(materials->NewItem(com::Bstr(dlg.GetName().toStdString()), &m));
    if (!m) throw ModelError(E_POINTER);
    Check(m->put_Type(com::Bstr(dlg.GetGroup().toStdString())));
    Check(m->put_SubType(com::Bstr(dlg.GetSubgroup().toStdString())));
    // The source and the cleared default flag make it a material of the user's own: IsShipped then
    // answers false, and the fields become editable when it is selected.
    Check(m->put_Source(com::Bstr("USERDEFINED")));
    Check(m->put_Default(com::Variant(false)));
    Check(m->put_Lambda(com::Variant(dlg.GetLambda())));
    Check(m->put_Mue(com::Variant(dlg.GetMue1())));
    Check(m->put_Mue2(com::Variant(dlg.GetMue2())));
    Check(m->put_Ro(com::Variant(dlg.GetDensity())));
    // Type, subtype and values are set before this call, because InsertMaterial reads them to
    // choose the group and to build the texts of the row.
    grid_->InsertMaterial(m.get());
    if (grid_->SelectMaterial(m.get())) lambda_->setFocus();
    SetModified(true);
  } catch (const ModelError&) {
    Log(3, "CMaterialListDlg::OnNew - unexpected error");
  }
}

void CMaterialListDlg::OnDelete() {
  try {
    if (!current_) throw ModelError(E_POINTER);
    if (IsShipped(current_.get())) {
      Log(4, "CMaterialListDlg::OnDelete - try to delete default material");
      return;
    }
    if (MessageBox(LoadString(61475), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
      return;
    // The local reference keeps the material alive for the two removals. current_ and edited_ are
    // cleared before the row goes, because removing it can change the selection, and ShowMaterial
    // would then ask about edits of the material being deleted.
    com::ComPtr<IZelWallMaterial> m = current_;
    current_.reset();
    edited_ = false;
    grid_->RemoveMaterial(m.get());
    com::ComPtr<IZelWallMaterialCollection> materials = Materials();
    com::Variant removed;
    if (materials) materials->Remove(m.get(), &removed);
    SetModified(true);
  } catch (const ModelError&) {
    Log(3, "CMaterialListDlg::OnDelete - unexpected error");
  }
}

void CMaterialListDlg::OnTransfer() {
  if (!page_ || !current_) return;
  try {
    // The page gets the material's name, not the object, and the dialog stays open.
    page_->AddMaterial(QString::fromStdString(GetText(current_.get(), &IZelWallMaterial::get_Name)));
  } catch (const ModelError&) {
    Log(3, "CMaterialListDlg::OnTransfer");
  }
}

// Together with SelectIfMatches this serves the search in the base dialog, whose positions are
// indexes into the collection and not rows of the grid. A missing collection counts as empty.
int CMaterialListDlg::EntryCount() {
  com::ComPtr<IZelWallMaterialCollection> materials = Materials();
  return materials ? merulin::CountOf(materials.get()) : 0;
}

bool CMaterialListDlg::SelectIfMatches(int index, const QString& keyword) {
  com::ComPtr<IZelWallMaterialCollection> materials = Materials();
  if (!materials) throw ModelError(E_POINTER);
  com::ComPtr<IZelWallMaterial> m;
  Check(materials->GetAt(com::Variant(static_cast<LONG>(index)), &m));
  // Materials kept out by the filter have no row to select, so they must not count as hits.
  if (!filter_.isEmpty() && QString::fromStdString(GetText(m.get(), &IZelWallMaterial::get_Source)) != filter_)
    return false;
  if (!merulin::MatchesKeyword(QString::fromStdString(GetText(m.get(), &IZelWallMaterial::get_Name)), keyword))
    return false;
  grid_->SelectMaterial(m.get());
  return true;
}

void CMaterialListDlg::OnFilter() {
  filterCombo_->setEnabled(filterSwitch_->isChecked());
  CRegAccess("Halvemark", QCoreApplication::applicationName().toStdString())
      .WriteProfileInt("ConfigManager", "MaterialFilterChecked", filterSwitch_->isChecked() ? 1 : 0);
  // Needed for switching off as well: OnSelchangeFilter then finds the box unchecked, empties the
  // filter and shows everything again.
  OnSelchangeFilter();
}

void CMaterialListDlg::OnSelchangeFilter() {
  QString key;
  // Without a check mark or a selected key the filter is empty, which FillList takes as no filter.
  // The result is stored at once, and OnInitDialog reads it the next time the dialog opens.
  filter_ = filterSwitch_->isChecked() && filterCombo_->GetCurKey(key) ? key : QString();
  CRegAccess("Halvemark", QCoreApplication::applicationName().toStdString())
      .WriteProfileString("ConfigManager", "MaterialFilterText", filter_.toStdString().c_str());
  FillList(filter_);
  grid_->SortAll();
}

// The base dialog's accept calls this before it looks at IsModified, so a commit made here still
// leads to saving. False keeps the dialog open, and the user has been told the reason.
bool CMaterialListDlg::BeforeSave() {
  if (edited_ && !OnCommit()) return false;
  grid_->SaveSettings();
  if (!IsModified()) return true;
  // What is written holds no material of the user's that the one material
  // value check refuses, however it came into the master data (made here,
  // an older file, another program): the first such material is selected,
  // named with the value, its field to type. The shipped materials are
  // written as they were read. After a user file that could not be read
  // nothing is written, and what was read of it is no material as the
  // user saved it: that is said first (SaveCataloguePart).
  if (merulin::CataloguePartUserFileUnread("WallMaterials")) return true;
  try {
    com::ComPtr<IZelWallMaterialCollection> materials = Materials();
    const LONG n = materials ? merulin::CountOf(materials.get()) : 0;
    for (LONG i = 0; i < n; ++i) {
      com::ComPtr<IZelWallMaterial> m;
      Check(materials->GetAt(com::Variant(i), &m));
      if (!m || IsShipped(m.get())) continue;
      merulin::MaterialValue which = merulin::MaterialValue::Lambda;
      double value = 0;
      if (!merulin::FirstRefusedValue(ToReal(GetValue(m.get(), &IZelWallMaterial::get_Lambda)),
                                      ToReal(GetValue(m.get(), &IZelWallMaterial::get_Mue)),
                                      ToReal(GetValue(m.get(), &IZelWallMaterial::get_Mue2)),
                                      ToReal(GetValue(m.get(), &IZelWallMaterial::get_Ro)), which, value))
        continue;
      grid_->SelectMaterial(m.get());
      WarningBox(QString::fromStdString("Das Material \"" + GetText(m.get(), &IZelWallMaterial::get_Name) +
                                        "\" wird so nicht gespeichert: es hat " +
                                        merulin::MaterialValueStated(which, value) + ". " +
                                        merulin::MaterialValueRule(which, value) +
                                        " Geben Sie den Wert ein und übernehmen Sie ihn, oder löschen Sie das "
                                        "Material."));
      // which serves as the index, so the array has to keep the order of the MaterialValue
      // enumerators; with an index of 2 the focus goes to the µ2 field.
      CPatternEdit* const fields[] = {lambda_, mue_, mue2_, ro_};
      fields[static_cast<int>(which)]->setFocus();
      return false;
    }
  } catch (const ModelError&) {
    Log(3, "CMaterialListDlg::BeforeSave - unexpected error reading the materials");
  }
  return true;
}

// The restore reads the part anew. The dialog lets go of its material first, so that it does not
// hold on to an object of the state being given up.
void CMaterialListDlg::BeforeRestore() { current_.reset(); }

// Success needs three things: a collection, a call that did not fail and a true result in opened.
// Each other outcome goes back to the restore as false.
bool CMaterialListDlg::OpenPart(const std::string& path, bool reset) {
  com::ComPtr<IZelWallMaterialCollection> materials = Materials();
  com::Variant opened;
  return materials && SUCCEEDED(materials->Open(com::Bstr(path), com::Variant(reset), &opened)) &&
         merulin::ToFlag(opened);
}

// ---- the new material

CNewMaterialDlg::CNewMaterialDlg(IZelWallMaterialCollection* materials, QWidget* parent)
    : CResizeDialog(1039, parent), materials_(materials) {
  setWindowTitle("Neues Material");
  groups_ = new CZelComboBox(this);
  groups_->setObjectName("605");
  subgroups_ = new CZelComboBox(this);
  subgroups_->setObjectName("607");
  // Editable, so that a subgroup which does not exist yet can be typed; the group is chosen from
  // those already in the collection.
  subgroups_->setEditable(true);
  nameField_ = new QLineEdit(this);
  nameField_->setObjectName("258");
  // The values with the ids of the master data's fields; like those they
  // take a sign and decimals, so that what the check refuses is said.
  lambdaField_ = ValueField(this, 444, 4, 3);
  lambdaField_->SetDoubleRange(-1000.0, 1000.0);
  mue1Field_ = ValueField(this, 448, 4, 2);
  mue1Field_->SetDoubleRange(-1000000.0, 1000000.0);
  mue2Field_ = ValueField(this, 450, 4, 2);
  mue2Field_->SetDoubleRange(-1000000.0, 1000000.0);
  densityField_ = ValueField(this, 446, 4, 2);
  densityField_->SetDoubleRange(-100000.0, 100000.0);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Gruppe:", this), 0, 0);
  grid->addWidget(groups_, 0, 1, 1, 2);
  grid->addWidget(new QLabel("Untergruppe:", this), 1, 0);
  grid->addWidget(subgroups_, 1, 1, 1, 2);
  grid->addWidget(new QLabel("Bezeichnung:", this), 2, 0);
  grid->addWidget(nameField_, 2, 1, 1, 2);
  const struct {
    const char* label;
    CPatternEdit* field;
    const char* unit;
  } values[] = {{"Lambda:", lambdaField_, "W/mK"},
                {"µ1:", mue1Field_, ""},
                {"µ2:", mue2Field_, "(0: wie µ1)"},
                {"Ro:", densityField_, "kg/m³"}};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(values[i].label, this), 3 + i, 0);
    grid->addWidget(values[i].field, 3 + i, 1);
    grid->addWidget(new QLabel(values[i].unit, this), 3 + i, 2);
  }
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addWidget(merulin::OkCancelButtons(this));
  ok_ = merulin::OkButton(this);
  resize(420, 290);
  connect(groups_, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeGroup(); });
  connect(nameField_, &QLineEdit::textChanged, this, [this] { OnChangeName(); });
}

// Hidden while still whole: the editable subgroup combo reports the focus
// change to this dialog.
CNewMaterialDlg::~CNewMaterialDlg() { hide(); }

// Offers each type present in the collection once, then selects the start group and fills its
// subgroups. SetStart must be called before the dialog runs, since its texts are used here only.
void CNewMaterialDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  // Sets OK for the name field as it starts, because no textChanged has been sent for it yet.
  OnChangeName();
  try {
    const LONG n = merulin::CountOf(materials_.get());
    for (LONG i = 0; i < n; ++i) {
      com::ComPtr<IZelWallMaterial> m;
      Check(materials_->GetAt(com::Variant(i), &m));
      const QString type = QString::fromStdString(GetText(m.get(), &IZelWallMaterial::get_Type));
      if (groups_->FindKey(type) < 0) groups_->AddItem(type, type);
    }
  } catch (const ModelError&) {
    Log(3, "CNewMaterialDlg::OnInitDialog - unexpected error");
  }
  if (groups_->count() > 0) {
    // The group selected in the master data, else the first.
    const int start = startGroup_.isEmpty() ? -1 : groups_->FindKey(startGroup_);
    groups_->setCurrentIndex(start >= 0 ? start : 0);
    OnSelchangeGroup();
    // The start subgroup belongs to the start group, so it is used only when that group was found,
    // not with the fallback to the first entry. It is set after OnSelchangeGroup, which clears the
    // subgroup box.
    if (!startSubgroup_.isEmpty() && start >= 0) subgroups_->setCurrentText(startSubgroup_);
  }
}

void CNewMaterialDlg::SetStart(const QString& group, const QString& subgroup) {
  startGroup_ = group;
  startSubgroup_ = subgroup;
}

// Lists the subgroups that occur with the chosen group, each once, and preselects the first.
// OnInitDialog calls it directly, since setCurrentIndex does not send activated.
void CNewMaterialDlg::OnSelchangeGroup() {
  QString group;
  groups_->GetCurKey(group);
  subgroups_->clear();
  try {
    const LONG n = merulin::CountOf(materials_.get());
    for (LONG i = 0; i < n; ++i) {
      com::ComPtr<IZelWallMaterial> m;
      Check(materials_->GetAt(com::Variant(i), &m));
      // compare returns 0 for equal texts, so a nonzero result skips materials of other groups.
      if (QString::fromStdString(GetText(m.get(), &IZelWallMaterial::get_Type)).compare(group, Qt::CaseInsensitive))
        continue;
      const QString sub = QString::fromStdString(GetText(m.get(), &IZelWallMaterial::get_SubType));
      if (!sub.isEmpty() && subgroups_->FindKey(sub) < 0) subgroups_->AddItem(sub, sub);
    }
  } catch (const ModelError&) {
    Log(3, "CNewMaterialDlg::OnSelchangeGroup - unexpected error");
  }
  if (subgroups_->count() > 0) subgroups_->setCurrentIndex(0);
}

void CNewMaterialDlg::OnChangeName() { ok_->setEnabled(!nameField_->text().isEmpty()); }

void CNewMaterialDlg::accept() {
  // The members are set even if a check below refuses them. OnNew reads them only after Accepted,
  // and the next attempt overwrites them.
  group_.clear();
  groups_->GetCurKey(group_);
  subgroup_ = subgroups_->currentText();
  name_ = nameField_->text();
  lambda_ = lambdaField_->GetDouble();
  mue1_ = mue1Field_->GetDouble();
  mue2_ = mue2Field_->GetDouble();
  density_ = densityField_->GetDouble();
  try {
    // Materials are fetched by name, as in the grid's OnSelection, so a name already in the
    // collection is refused before anything is created.
    if (merulin::IndexOf(materials_.get(), name_.toStdString()) >= 0) {
      WarningBox(LoadString(61477));
      nameField_->setFocus();
      return;
    }
  } catch (const ModelError&) {
    Log(3, "CNewMaterialDlg::OnOK - unexpected error");
    WarningBox(LoadString(61477));
    return;
  }
  // The values the one check refuses: the first one's rule, its field to
  // type in; nothing is made.
  const struct {
    merulin::MaterialValue which;
    double value;
    CPatternEdit* field;
  } checked[] = {{merulin::MaterialValue::Lambda, lambda_, lambdaField_},
                 {merulin::MaterialValue::Mue1, mue1_, mue1Field_},
                 {merulin::MaterialValue::Mue2, mue2_, mue2Field_},
                 {merulin::MaterialValue::Density, density_, densityField_}};
  for (const auto& c : checked) {
    const std::string rule = merulin::MaterialValueRule(c.which, c.value);
    if (rule.empty()) continue;
    // The first refused value ends the attempt; its text is selected, so that typing replaces it.
    WarningBox(QString::fromStdString(rule));
    c.field->setFocus();
    c.field->selectAll();
    return;
  }
  CResizeDialog::accept();
}
