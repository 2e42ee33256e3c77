/*
 * Edits the surface resistances, the resistance Ru of unheated rooms and the U-value addition dU,
 * and shows the calculation's description and error below them. Widgets carry numeric ids as
 * object names, and the methods reach them by id. The handlers for the surface values, the Ru
 * table and the flat side end in ShowCalculation, which reruns the optional calculation object
 * with the Ru on screen. Surface values change only through the small sub-dialog, while dU and Ru
 * can be typed or taken from the example tables. The results stay in members for the caller.
 */
#include "layers/CExtendedSettingsDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "guikit/CPatternEdit.h"
#include "hmqt/Runners.h"
#include "layers/CExampleTableDlg.h"
#include "layers/DialogSupport.h"
#include "layers/UValueCheck.h"
#include "physics/CCalc6946.h"
#include "guikit/CStateImageButton.h"
#include "guikit/Strings.h"

using guikit::CPatternEdit;
using guikit::CResizeDialog;
using guikit::CStateImageButton;
using physics::CCalc6946;

namespace {

// The id becomes the object name by which the field is found again later, so an id must not be
// used twice within one dialog.
CPatternEdit* DecimalField(int id, QWidget* parent) {
  auto* field = new CPatternEdit(parent);
  field->setObjectName(QString::number(id));
  field->setMinimumWidth(70);
  return field;
}

// Decimal with sign, 2 places, showing value.
void ShowDecimal(CPatternEdit* field, double value) {
  field->SetType(4, 2);
  // The field holds the rounded text, so a later GetDouble returns what is displayed and not the
  // full value passed in.
  field->SetText(merulin::Fixed2(value).toStdString());
}

// The picture of the example buttons: a small list sheet.
QImage ExampleIcon() {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // Pixels 2 to 13 across and 1 to 14 down form the sheet, the rest stays transparent. Inside the
  // grey frame the rows 3, 6, 9 and 12 carry a blue line from x = 4 to 11: (5, 6) is blue, (5, 7)
  // white.
  for (int y = 1; y < 15; ++y)
    for (int x = 2; x < 14; ++x)
      image.setPixel(x, y, (x == 2 || x == 13 || y == 1 || y == 14) ? 0xFF404040
                           : (y % 3 == 0 && x > 3 && x < 12) ? 0xFF2060C0
                                                              : 0xFFFFFFFF);
  return image;
}

}  // namespace

CSurfaceResistanceDlg::CSurfaceResistanceDlg(double rsi, double rse, QWidget* parent)
    : CResizeDialog(1499, parent), m_dRsi(rsi), m_dRse(rse) {
  setWindowTitle("Benutzerdefinierte Wärmeübergangswiderstände");
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Rsi / Rse:", this));
  row->addWidget(DecimalField(1525, this));
  row->addWidget(new QLabel("/", this));
  row->addWidget(DecimalField(1526, this));
  row->addWidget(new QLabel("(m²K)/W", this));
  row->addStretch();
  auto* warning = new QHBoxLayout;
  auto* mark = new QLabel("!", this);
  mark->setObjectName("312");
  mark->setStyleSheet("color: #d00000; font-weight: bold; font-size: 20pt;");
  auto* text = new QLabel(
      "Eine benutzerdefinierte Änderung der vorgeschlagenen Wärmeübergangswiderstände ist nur "
      "zulässig, wenn besondere Angaben über die Randbedingungen vorliegen.",
      this);
  text->setWordWrap(true);
  warning->addWidget(mark, 0, Qt::AlignTop);
  warning->addWidget(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(warning);
  layout->addWidget(merulin::OkCancelButtons(this));
  resize(420, 170);
}

CPatternEdit* CSurfaceResistanceDlg::Field(int id) const { return findChild<CPatternEdit*>(QString::number(id)); }

void CSurfaceResistanceDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  ShowDecimal(Field(1525), m_dRsi);
  ShowDecimal(Field(1526), m_dRse);
}

// Reads both fields back before closing, so a caller that sees Accepted finds the new values in
// m_dRsi and m_dRse; on Cancel these keep what the constructor got.
void CSurfaceResistanceDlg::accept() {
  m_dRsi = Field(1525)->GetDouble();
  m_dRse = Field(1526)->GetDouble();
  CResizeDialog::accept();
}

// calc may be null, so the methods test it before each use. It is kept as a plain pointer and must
// outlive the dialog.
CExtendedSettingsDlg::CExtendedSettingsDlg(double rsi, double rse, double ru, double du, CCalc6946* calc,
                                           bool readOnly, QWidget* parent)
    : CResizeDialog(1153, parent), m_dRsi(rsi), m_dRse(rse), m_dRu(ru), m_dU(du), calc_(calc),
      readOnly_(readOnly) {
  setWindowTitle("Erweiterte Einstellungen");
  auto* general = new QGroupBox("Allgemein", this);
  auto* g = new QHBoxLayout(general);
  auto* surface = new QPushButton("Rsi / Rse:", general);
  surface->setObjectName("1339");
  g->addWidget(surface);
  g->addWidget(DecimalField(598, general));
  g->addWidget(new QLabel("/", general));
  g->addWidget(DecimalField(600, general));
  g->addWidget(new QLabel("(m²K)/W", general));
  g->addStretch();

  // The two value groups: label, field, unit, example button.
  struct ValueGroup {
    const char* title;
    int label;
    const char* labelText;
    int field;
    const char* unit;
    int button;
  };
  const ValueGroup groups[2] = {
      {"Wärmedurchlasswiderstand unbeheizter Räume", 1545, "Wärmedurchlasswiderstand Ru:", 601, "(m²K)/W", 1069},
      {"U-Wert Zuschlag (z.B. bei Umkehrdächern)", 1544, "Zuschlagswert dU:", 599, "W/(m²K)", 1068}};
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(general);
  for (const ValueGroup& v : groups) {
    auto* box = new QGroupBox(v.title, this);
    auto* row = new QHBoxLayout(box);
    auto* label = new QLabel(v.labelText, box);
    label->setObjectName(QString::number(v.label));
    label->setMinimumWidth(190);
    row->addWidget(label);
    row->addWidget(DecimalField(v.field, box));
    row->addWidget(new QLabel(v.unit, box));
    row->addStretch();
    auto* button = new CStateImageButton(box);
    button->setObjectName(QString::number(v.button));
    row->addWidget(button);
    layout->addWidget(box);
  }
  auto* inhomogeneous = new QGroupBox("Inhomogene Bauteile", this);
  auto* grid = new QGridLayout(inhomogeneous);
  auto* flatLabel = new QLabel("Ebene Fläche ist ...", inhomogeneous);
  flatLabel->setObjectName("1539");
  auto* outside = new QRadioButton("... Aussenseite (z.B. Heizkörpernische)", inhomogeneous);
  outside->setObjectName("1538");
  auto* inside = new QRadioButton("... Innenseite", inhomogeneous);
  inside->setObjectName("1540");
  auto* description = new QPlainTextEdit(inhomogeneous);
  description->setObjectName("246");
  description->setReadOnly(true);
  description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  description->setMinimumSize(420, 150);
  auto* errorLabel = new QLabel("Maximaler (relativer) Fehler:\n(nach DIN EN ISO 6946)", inhomogeneous);
  errorLabel->setObjectName("1541");
  auto* percent = new QLabel("%", inhomogeneous);
  percent->setObjectName("1543");
  grid->addWidget(flatLabel, 0, 0);
  grid->addWidget(outside, 0, 1, 1, 3);
  grid->addWidget(inside, 1, 1, 1, 3);
  grid->addWidget(description, 2, 0, 1, 4);
  grid->addWidget(errorLabel, 3, 0, 1, 2);
  grid->addWidget(DecimalField(1542, inhomogeneous), 3, 2);
  // DecimalField already set a minimum width of 70, so this maximum fixes the width at 70.
  Control<QWidget>(1542)->setMaximumWidth(70);
  grid->addWidget(percent, 3, 3);
  layout->addWidget(inhomogeneous, 1);
  layout->addWidget(merulin::OkCancelButtons(this));

  connect(surface, &QPushButton::clicked, this, [this] { OnSurfaceResistances(); });
  connect(Control<QPushButton>(1068), &QPushButton::clicked, this, [this] { OnDUTable(); });
  connect(Control<QPushButton>(1069), &QPushButton::clicked, this, [this] { OnRuTable(); });
  // clicked is sent for user clicks and not for setChecked, so OnInsideFlat can set both buttons
  // without being called again. The outside button passes its state negated: choosing it calls
  // OnInsideFlat(false).
  connect(inside, &QRadioButton::clicked, this, [this] { OnInsideFlat(Control<QRadioButton>(1540)->isChecked()); });
  connect(outside, &QRadioButton::clicked, this,
          [this] { OnInsideFlat(!Control<QRadioButton>(1538)->isChecked()); });
}

void CExtendedSettingsDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  // The surface values are display only in this dialog; button 1339 opens the one that changes
  // them.
  for (int id : {598, 600}) Control<CPatternEdit>(id)->setReadOnly(true);
  Control<CPatternEdit>(1542)->setReadOnly(true);
  ShowDecimal(Control<CPatternEdit>(598), m_dRsi);
  ShowDecimal(Control<CPatternEdit>(600), m_dRse);
  ShowDecimal(Control<CPatternEdit>(599), m_dU);
  // Field 601 must be filled before ShowCalculation, which reads Ru from it.
  ShowDecimal(Control<CPatternEdit>(601), m_dRu);
  ShowCalculation();
  const QImage icon = ExampleIcon();
  for (auto [id, tip] : {std::pair{1068, 61544}, std::pair{1069, 61569}}) {
    auto* button = Control<CStateImageButton>(id);
    button->SetImages(icon);
    button->SetFlat(false);
    button->SetTooltipText(tip);
  }
  // The flat side and the error need a count of at least 2; with a count of 1 or no calculation at
  // all their controls are disabled.
  const bool sections = calc_ != nullptr && calc_->getCount() >= 2;
  for (int id : {1539, 1538, 1540, 1541, 1542, 1543}) Control<QWidget>(id)->setEnabled(sections);
  m_bInsideFlat = calc_ != nullptr ? calc_->getInsideFlat() : 0;
  Control<QRadioButton>(1540)->setChecked(m_bInsideFlat != 0);
  Control<QRadioButton>(1538)->setChecked(m_bInsideFlat == 0);
  // Read-only mode closes the ways to change a value: the push buttons and radio buttons are
  // disabled and the two fields that can be typed in are locked.
  if (readOnly_) {
    for (int id : {1339, 1068, 1069, 1538, 1540}) Control<QWidget>(id)->setEnabled(false);
    for (int id : {599, 601}) Control<CPatternEdit>(id)->setReadOnly(true);
  }
}

// The description and the rounded error, computed with the Ru shown.
void CExtendedSettingsDlg::ShowCalculation() {
  std::string text;
  long error = 0;
  if (calc_ != nullptr) {
    // calcUValue has to run first, since the description and the error are fetched from the same
    // object afterwards. Without a calculation the text stays empty and the error 0.
    calc_->calcUValue(Control<CPatternEdit>(601)->GetDouble());
    calc_->getDescription(text);
    error = calc_->getRoundedError();
  }
  auto* field = Control<CPatternEdit>(1542);
  field->SetType(1);
  if (!noU.empty()) {
    Control<QPlainTextEdit>(246)->setPlainText(QString::fromStdString(merulin::NoUValueSentence(noU)));
    field->setText(QString::fromUtf8(merulin::kNoUValue));
    return;
  }
  Control<QPlainTextEdit>(246)->setPlainText(QString::fromStdString(text));
  field->SetInt(static_cast<int>(error));
}

void CExtendedSettingsDlg::OnSurfaceResistances() {
  CSurfaceResistanceDlg dlg(m_dRsi, m_dRse, this);
  if (hmqt::CurrentRunners().execDialog(dlg) != QDialog::Accepted) return;
  m_dRsi = dlg.m_dRsi;
  m_dRse = dlg.m_dRse;
  ShowDecimal(Control<CPatternEdit>(598), m_dRsi);
  ShowDecimal(Control<CPatternEdit>(600), m_dRse);
  // The calculation object gets the new resistances at once and not on OK, because ShowCalculation
  // computes with them.
  if (calc_ != nullptr) calc_->setSurfaceResistances(m_dRsi, m_dRse);
  ShowCalculation();
}

// Only the field changes: dU is not passed to calcUValue, so nothing is recomputed, and m_dU
// follows in accept.
void CExtendedSettingsDlg::OnDUTable() {
  DUTableDlg dlg(this);
  if (hmqt::CurrentRunners().execDialog(dlg) == QDialog::Accepted)
    ShowDecimal(Control<CPatternEdit>(599), dlg.m_dValue);
}

void CExtendedSettingsDlg::OnRuTable() {
  CUnheatedRoomsDlg dlg(this);
  if (hmqt::CurrentRunners().execDialog(dlg) != QDialog::Accepted) return;
  // ShowCalculation takes Ru from the field, so the chosen value is shown before the rerun:
  // picking the row with 0.2 computes with Ru = 0.2.
  ShowDecimal(Control<CPatternEdit>(601), dlg.m_dValue);
  ShowCalculation();
}

void CExtendedSettingsDlg::OnInsideFlat(bool inside) {
  // Sets both buttons explicitly, so that they agree whichever of them was clicked, and passes the
  // side on as 1 or 0.
  m_bInsideFlat = inside ? 1 : 0;
  Control<QRadioButton>(1540)->setChecked(inside);
  Control<QRadioButton>(1538)->setChecked(!inside);
  if (calc_ != nullptr) calc_->setInsideFlat(m_bInsideFlat);
  ShowCalculation();
}

void CExtendedSettingsDlg::accept() {
  // Only the two values that can be typed are read here; the surface values and the flat side were
  // already stored by their handlers.
  m_dU = Control<CPatternEdit>(599)->GetDouble();
  m_dRu = Control<CPatternEdit>(601)->GetDouble();
  CResizeDialog::accept();
}
