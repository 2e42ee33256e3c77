/*
 * Lets the user choose a kind of building element and one of its usages from the catalogue, and
 * derives the values for a new structure from that choice. Control runs down a chain: OnInitDialog
 * fills the kinds and calls OnSelchangeListtype, which fills the usages and calls
 * OnSelchangeListusage, which puts the usage's name, resistances and a free code into the members.
 * While a list is being refilled, filling_ keeps its signals from starting the chain early. On OK,
 * accept looks the code up in the building once more.
 */
#include <algorithm>

#include "layers/CWallstructureNewDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "com/Bstr.h"
#include "com/Variant.h"
#include "guikit/CPatternEdit.h"
#include "guikit/CZelComboBox.h"
#include "guikit/Strings.h"
#include "layers/DialogSupport.h"
#include "presetto.h"
#include "quadrel.h"

using guikit::CPatternEdit;
using guikit::CResizeDialog;
using guikit::CZelComboBox;
using guikit::LoadString;

namespace {

// Turns a failed HRESULT into an exception, so a failing call leaves the whole step and ends in
// the catch block of the method that started it.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw merulin::ModelError(hr);
}

std::string Text(IZelWallUsage* usage, HRESULT (IZelWallUsage::*get)(BSTR*)) {
  com::Bstr value;
  Check((usage->*get)(&value));
  return value.str();
}

// The getter delivers a VARIANT whose type may vary; dblVal may only be read after the conversion
// to VT_R8. A value that cannot be converted throws.
double Real(IZelWallUsage* usage, HRESULT (IZelWallUsage::*get)(VARIANT*)) {
  com::Variant value, real;
  Check((usage->*get)(&value));
  Check(VariantChangeType(&real, &value, 0, VT_R8));
  return real.dblVal;
}

bool SameIgnoringCase(const std::string& a, const QString& b) {
  return QString::fromStdString(a).compare(b, Qt::CaseInsensitive) == 0;
}

// The usages of the catalogue, in catalogue order.
template <class F>
void ForEachUsage(IZelWallStructureCollection* catalogue, F&& f) {
  // The callback returns true to stop the walk and false to go on. Null entries are skipped, and a
  // failing call throws out of the walk.
  com::ComPtr<IZelWallUsageCollection> usages;
  Check(catalogue->get_WallUsages(usages.GetAddressOf()));
  com::Variant count;
  Check(usages->get_Count(&count));
  com::Variant n;
  Check(VariantChangeType(&n, &count, 0, VT_I4));
  for (LONG i = 0; i < n.lVal; ++i) {
    com::ComPtr<IZelWallUsage> usage;
    Check(usages->GetAt(com::Variant(i), usage.GetAddressOf()));
    if (usage && f(usage.get())) return;
  }
}

}  // namespace

CWallstructureNewDlg::CWallstructureNewDlg(IZelWallStructureCollection* catalogue, IZelBuildingCfg* building,
                                           QWidget* parent)
    : CResizeDialog(1156, parent) {
  catalogue_ = catalogue;
  building_ = building;
  setWindowTitle("Neues Bauteil");
  auto* grid = new QGridLayout;
  // The field spans columns 1 to 3, because the Rsi / Rse row puts its two fields and the slash
  // into these same columns.
  auto addRow = [&](int row, const char* label, QWidget* w) {
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(w, row, 1, 1, 3);
  };
  auto* kinds = new CZelComboBox(this);
  // The object names are the control numbers by which KindList, UsageList and Field find the
  // widgets again; a name changed here must be changed there too, or findChild returns null.
  kinds->setObjectName("1005");
  auto* usages = new CZelComboBox(this);
  usages->setObjectName("1006");
  usages->setMinimumWidth(260);
  // The usages' texts are long ("Decke gegen Dachraum (durchlüftet oder
  // ungedämmt)"): the list is as wide as its longest entry.
  for (CZelComboBox* list : {kinds, usages}) list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* code = new CPatternEdit(this);
  code->setObjectName("595");
  code->setReadOnly(true);
  addRow(0, "Bauteiltyp:", kinds);
  addRow(1, "Verwendung:", usages);
  addRow(2, "Kürzel:", code);
  grid->addWidget(new QLabel("Rsi / Rse:", this), 3, 0);
  auto* rsi = new CPatternEdit(this);
  rsi->setObjectName("598");
  auto* rse = new CPatternEdit(this);
  rse->setObjectName("600");
  for (CPatternEdit* f : {rsi, rse}) f->setReadOnly(true);
  grid->addWidget(rsi, 3, 1);
  grid->addWidget(new QLabel("/", this), 3, 2);
  grid->addWidget(rse, 3, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addWidget(merulin::OkCancelButtons(this));
  connect(kinds, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) OnSelchangeListtype();
  });
  connect(usages, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) OnSelchangeListusage();
  });
}

CWallstructureNewDlg::~CWallstructureNewDlg() = default;

CZelComboBox* CWallstructureNewDlg::KindList() const { return findChild<CZelComboBox*>("1005"); }
CZelComboBox* CWallstructureNewDlg::UsageList() const { return findChild<CZelComboBox*>("1006"); }
CPatternEdit* CWallstructureNewDlg::Field(int id) const { return findChild<CPatternEdit*>(QString::number(id)); }

void CWallstructureNewDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  for (int id : {598, 600}) Field(id)->SetType(4, 2);
  // The first item added to an empty combo box becomes current and emits currentIndexChanged,
  // which would run the handler before the list is complete.
  filling_ = true;
  KindList()->ResetContent();
  // The number selects the displayed text; the key is what OnSelchangeListtype compares with a
  // usage's group type, ignoring case, so "wall" also matches "WALL".
  const std::pair<int, const char*> kinds[] = {{61497, "wall"}, {61498, "ceiling"}, {61499, "roof"}};
  for (const auto& [text, key] : kinds) KindList()->AddItem(LoadString(text), key);
  KindList()->setCurrentIndex(0);
  filling_ = false;
  // OK stays disabled until OnSelchangeListusage has a code to offer.
  merulin::OkButton(this)->setEnabled(false);
  OnSelchangeListtype();
}

void CWallstructureNewDlg::OnSelchangeListtype() {
  KindList()->GetCurKey(m_strKind);
  filling_ = true;
  UsageList()->ResetContent(true);
  try {
    if (catalogue_)
      ForEachUsage(catalogue_.get(), [this](IZelWallUsage* usage) {
        if (SameIgnoringCase(Text(usage, &IZelWallUsage::get_WallStructureGroupType), m_strKind))
          UsageList()->AddString(QString::fromStdString(Text(usage, &IZelWallUsage::get_Text)));
        // Never stops early, since every usage of the kind belongs in the list.
        return false;
      });
  } catch (...) {
    // Handled here so that the lines below still run: if filling_ stayed true, later selections
    // would be ignored. Usages added before the error remain in the list.
    merulin::Log(3, "CWallstructureNewDlg::OnSelchangeListtype - unexpected error");
  }
  UsageList()->RestoreSelection();
  filling_ = false;
  // The dialog widens to the longest usage of the kind (never narrows).
  UsageList()->setMinimumWidth(std::max(260, UsageList()->sizeHint().width()));
  // The layout must take in the new minimum width first, otherwise minimumSizeHint could still
  // give the old one.
  if (layout()) layout()->activate();
  if (width() < minimumSizeHint().width()) resize(minimumSizeHint().width(), height());
  // Called directly because the signals were held back during the fill; without it the fields
  // would still show the usage of the previous kind.
  OnSelchangeListusage();
}

void CWallstructureNewDlg::OnSelchangeListusage() {
  try {
    QString key;
    if (!UsageList()->GetCurKey(key) || !catalogue_) return;
    com::ComPtr<IZelWallUsage> found;
    ForEachUsage(catalogue_.get(), [&](IZelWallUsage* usage) {
      // The list was filled with texts alone, so the usage is found again by its exact text; of
      // several with the same text, the first in catalogue order is taken.
      if (QString::fromStdString(Text(usage, &IZelWallUsage::get_Text)) != key) return false;
      found = usage;
      return true;
    });
    if (!found) return;
    m_strUsageName = QString::fromStdString(Text(found.get(), &IZelWallUsage::get_Name));
    m_dRsi = Real(found.get(), &IZelWallUsage::get_Ri);
    m_dRse = Real(found.get(), &IZelWallUsage::get_Ra);
    // The fields show the Fixed2 form, while the members keep the values as the catalogue gave
    // them.
    Field(598)->SetText(merulin::Fixed2(m_dRsi).toStdString());
    Field(600)->SetText(merulin::Fixed2(m_dRse).toStdString());
    const std::string prefix = Text(found.get(), &IZelWallUsage::get_Prefix);
    com::ComPtr<IZelConfigurationCollection> configurations;
    Check(building_->get_Configurables(configurations.GetAddressOf()));
    // Finds the lowest free number. With prefix "AW" and AW1 and AW3 in use, n = 1 is taken and n
    // = 2 gives AW2, so gaps are filled again. A failing lookup throws and ends the loop.
    for (int n = 1;; ++n) {
      const std::string code = prefix + std::to_string(n);
      com::ComPtr<IUnknown> existing;
      Check(configurations->GetWithConfigType(com::Bstr(code), existing.GetAddressOf()));
      if (!existing) {
        m_strCode = QString::fromStdString(code);
        break;
      }
    }
    Field(595)->SetText(m_strCode.toStdString());
  } catch (...) {
    merulin::Log(3, "CWallstructureNewDlg::OnSelchangeListusage - selected usage not found");
  }
  merulin::OkButton(this)->setEnabled(!m_strCode.isEmpty());
}

void CWallstructureNewDlg::accept() {
  bool taken = false;
  try {
    // Without a building there is nothing to compare with, and the code is accepted as it is.
    if (building_) {
      com::ComPtr<IZelConfigurationCollection> configurations;
      Check(building_->get_Configurables(configurations.GetAddressOf()));
      com::ComPtr<IUnknown> existing;
      Check(configurations->GetWithConfigType(com::Bstr(m_strCode.toStdString()), existing.GetAddressOf()));
      taken = existing != nullptr;
    }
  } catch (...) {
    // The document's own check refuses a taken name as well.
    merulin::Log(3, "CWallstructureNewDlg::OnOK - unexpected error");
  }
  if (!taken) {
    CResizeDialog::accept();
    return;
  }
  MessageBox(LoadString(61477));
  // The dialog stays open and the search runs again: if AW2 is now taken and AW3 too, the field
  // offers AW4 for the next OK.
  OnSelchangeListusage();
}
