/*
 * Shows the thermal limits that apply to a building element, for existing and for new buildings,
 * and optionally the text of its U-value calculation. The base class builds the controls and the
 * shared texts; the German and Austrian classes decide in their radio handlers which requirement
 * is shown. Such a handler sets the heading first, lets ShowBothSidesHeated deal with elements
 * that have no requirement, and otherwise fills limit and paragraphs and calls ShowTexts. The
 * usage is looked up afresh from country, usage name and code whenever it is needed.
 */
#include "layers/CUValuesDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "layers/DialogSupport.h"
#include "layers/Usages.h"
#include "physics/CCalc6946.h"

using guikit::CResizeDialog;
using physics::CCalc6946;

namespace {

constexpr const char* kAustriaHeading = "Anforderungen an wärmeübertragende Bauteile nach OIB-Richtlinie 6:";

}  // namespace

// The first two characters of the code are kept and used for the usage lookup; a shorter code is
// kept whole. The surface resistances come from the calculation, and without one they keep their
// initial values. The dialog stores the pointer and reads it again in OnInitDialog, so the
// calculation must outlive the dialog.
CUValuesDlg::CUValuesDlg(int existing, int newBuilding, const std::string& code, const std::string& usage,
                         CCalc6946* calc, QWidget* parent)
    : CResizeDialog(1047, parent), m_nExisting(existing), m_nNewBuilding(newBuilding),
      m_strCode(code.substr(0, 2)), m_strUsage(usage), calc_(calc) {
  if (calc != nullptr) {
    m_dRsi = calc->getRsi();
    m_dRse = calc->getRse();
  }
  Build();
}

// For callers that have surface resistances but no calculation; OnInitDialog then hides the
// calculation group.
CUValuesDlg::CUValuesDlg(int existing, int newBuilding, const std::string& code, const std::string& usage,
                         double rsi, double rse, QWidget* parent)
    : CResizeDialog(1047, parent), m_nExisting(existing), m_nNewBuilding(newBuilding),
      m_strCode(code.substr(0, 2)), m_strUsage(usage), m_dRsi(rsi), m_dRse(rse) {
  Build();
}

void CUValuesDlg::Build() {
  setWindowTitle("U-Werte");
  auto* limits = new QGroupBox("Grenzwerte für", this);
  auto* l = new QVBoxLayout(limits);
  auto* buttons = new QHBoxLayout;
  auto* existing = new QRadioButton("Bestand", limits);
  existing->setObjectName("1289");
  // Qt would refuse to uncheck the checked button of an exclusive pair. Without that, ShowTexts
  // can set both states itself, and a click that toggles a checked button off is put right by the
  // same call.
  existing->setAutoExclusive(false);
  auto* fresh = new QRadioButton("Neubau", limits);
  fresh->setObjectName("1290");
  fresh->setAutoExclusive(false);
  buttons->addWidget(existing);
  buttons->addWidget(fresh);
  buttons->addStretch();
  l->addLayout(buttons);
  auto* headingRow = new QHBoxLayout;
  auto* heading = new QLabel(limits);
  heading->setObjectName("909");
  auto* limit = new QLineEdit(limits);
  limit->setObjectName("1261");
  limit->setReadOnly(true);
  limit->setMinimumWidth(240);
  headingRow->addWidget(heading, 1);
  headingRow->addWidget(limit);
  l->addLayout(headingRow);
  auto* paragraphs = new QPlainTextEdit(limits);
  paragraphs->setObjectName("244");
  paragraphs->setReadOnly(true);
  paragraphs->setMinimumHeight(130);
  l->addWidget(paragraphs);
  auto* calculation = new QGroupBox("Berechnung (DIN EN ISO 6946)", this);
  calculation->setObjectName("1524");
  auto* c = new QVBoxLayout(calculation);
  auto* text = new QPlainTextEdit(calculation);
  text->setObjectName("246");
  text->setReadOnly(true);
  text->setMinimumHeight(110);
  c->addWidget(text);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(limits);
  layout->addWidget(calculation);
  layout->addWidget(merulin::OkCancelButtons(this, false));
  connect(existing, &QRadioButton::clicked, this, [this] { OnRadioBestand(); });
  connect(fresh, &QRadioButton::clicked, this, [this] { OnRadioNeubau(); });
  resize(560, calc_ != nullptr ? 480 : 330);
}

double CUValuesDlg::UFromR(double r) const { return merulin::UFromResistance(r, m_dRsi, m_dRse); }

// The result may be null when nothing matches, so callers test it before reading a requirement.
const merulin::Usage* CUValuesDlg::ElementUsage() const {
  return merulin::UsageOf(Country(), m_strUsage, m_strCode);
}

// Reads m_dDu here and, through the radio handler, the usage note and m_build; values for them
// must be set before the dialog is initialised.
void CUValuesDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  if (calc_ != nullptr) {
    std::string text;
    calc_->getDescription(text);
    // The calculation keeps the Ru it was given; the correction dU comes on
    // top of its U, as the page adds it.
    if (m_dDu != 0 && !text.empty()) {
      // For a U of 0.240 and a correction of 0.010 the added sentence names ΔU = 0.010 and U =
      // 0.250.
      const double u = calc_->calcUValue(calc_->getRu());
      text += QString::asprintf("\r\nMit der Korrektur ΔU = %.3f W/m²K ergibt sich U = %.3f W/m²K.", m_dDu, u + m_dDu)
                  .toStdString();
    }
    m_strCalculation = QString::fromStdString(text);
    Control<QPlainTextEdit>(246)->setPlainText(m_strCalculation);
  } else {
    // No calculation: no "Berechnung" group; the dialog is shorter by it.
    auto* group = Control<QGroupBox>(1524);
    const int height = group->sizeHint().height();
    group->hide();
    // The minimum size is asked for after the group is hidden, so it no longer includes it. It is
    // the lower bound if subtracting the group's height would make the dialog too small.
    resize(width(), std::max(minimumSizeHint().height(), this->height() - height));
  }
  if (m_nExisting != 0)
    OnRadioBestand();
  else
    OnRadioNeubau();
  // A button whose flag is 0 cannot be clicked. The texts for existing buildings come first when
  // both are possible.
  Control<QRadioButton>(1290)->setEnabled(m_nNewBuilding != 0);
  Control<QRadioButton>(1289)->setEnabled(m_nExisting != 0);
}

// Expects heading, limit and paragraphs to be set already and copies them to the controls;
// existingButton decides which of the two buttons is checked.
void CUValuesDlg::ShowTexts(bool existingButton) {
  Control<QRadioButton>(1289)->setChecked(existingButton);
  Control<QRadioButton>(1290)->setChecked(!existingButton);
  Control<QLabel>(909)->setText(m_strHeading);
  // The limit whole in its field ("Gefach R ≥ 1,75 m²K/W, Mittel R ≥ 1,00
  // m²K/W"): the field is as wide as its text, the dialog with it.
  auto* limit = Control<QLineEdit>(1261);
  limit->setText(m_strLimit);
  limit->setCursorPosition(0);
  const QMargins margins = limit->textMargins() + limit->contentsMargins();
  // The 12 pixels are room beyond the text itself. A text of 300 pixels without margins needs 312;
  // a short one still gets 240.
  const int needed = limit->fontMetrics().horizontalAdvance(m_strLimit) + margins.left() + margins.right() + 12;
  limit->setMinimumWidth(std::max(240, needed));
  // The dialog widens for a long limit but does not shrink again for a shorter one.
  if (minimumSizeHint().width() > width()) resize(minimumSizeHint().width(), height());
  Control<QPlainTextEdit>(244)->setPlainText(m_strParagraphs);
}

// Handles an element that has no requirement for the chosen button. True means the texts are
// already on screen and the caller must stop; false means the caller has to supply them. The
// heading must be set before the call, because ShowTexts displays it.
bool CUValuesDlg::ShowBothSidesHeated(bool existingButton) {
  const merulin::Usage* usage = ElementUsage();
  if (usage == nullptr || merulin::HasRequirement(usage, !existingButton)) return false;
  // A specific reason takes precedence over the general statement that both sides are heated.
  const std::string reason = merulin::NoCounterpartReason(usage);
  if (!reason.empty()) {
    m_strLimit = QString::fromUtf8("keine Anforderung");
    m_strParagraphs = WithAssumedUsage("Keine Anforderung: " + reason + ".");
  } else if (merulin::BothSidesHeated(usage)) {
    m_strLimit = QString::fromUtf8(merulin::kBothSidesHeated);
    m_strParagraphs = WithAssumedUsage(
        QString::fromUtf8("Keine Anforderung: %1 (Bauteil innerhalb der wärmeübertragenden Umfassungsfläche).")
            .arg(QString::fromUtf8(merulin::kBothSidesHeated))
            .toStdString());
  } else {
    return false;
  }
  ShowTexts(existingButton);
  return true;
}

// Puts the note about an assumed usage in front of the paragraphs. A note set on the dialog wins
// over the one looked up. Empty paragraphs stay empty, so the note does not appear on its own.
QString CUValuesDlg::WithAssumedUsage(const std::string& paragraphs) const {
  const std::string note =
      !m_strUsageNote.empty() ? m_strUsageNote : merulin::AssumedUsageNote(Country(), m_strUsage, m_strCode);
  if (note.empty() || paragraphs.empty()) return QString::fromStdString(paragraphs);
  return QString::fromStdString(note + ".\r\n\r\n" + paragraphs);
}

// Country names are compared exactly. Any other country gives null, which the caller has to check
// before using the dialog.
std::unique_ptr<CUValuesDlg> CUValuesDlg::ForCountry(const std::string& country, int existing, int newBuilding,
                                                     const std::string& code, const std::string& usage,
                                                     CCalc6946* calc, QWidget* parent) {
  if (country == "GERMANY")
    return std::make_unique<CUValuesGERMANYDlg>(existing, newBuilding, code, usage, calc, parent);
  if (country == "AUSTRIA")
    return std::make_unique<CUValuesAUSTRIADlg>(existing, newBuilding, code, usage, calc, parent);
  return nullptr;
}

std::unique_ptr<CUValuesDlg> CUValuesDlg::ForCountry(const std::string& country, int existing, int newBuilding,
                                                     const std::string& code, const std::string& usage, double rsi,
                                                     double rse) {
  if (country == "GERMANY")
    return std::make_unique<CUValuesGERMANYDlg>(existing, newBuilding, code, usage, rsi, rse);
  if (country == "AUSTRIA")
    return std::make_unique<CUValuesAUSTRIADlg>(existing, newBuilding, code, usage, rsi, rse);
  return nullptr;
}

// Judges by the new-building flag given at construction, not by the radio button currently
// checked.
int CUValuesGERMANYDlg::CheckUValue(double u) {
  return merulin::JudgeByUsage(ElementUsage(), m_nNewBuilding != 0, u, m_dRsi, m_dRse, m_build);
}

void CUValuesGERMANYDlg::OnRadioBestand() {
  merulin::Log(6, "CUValuesGERMANYDlg::OnRadioAltbau - prefix " + m_strCode);
  const merulin::Usage* usage = ElementUsage();
  m_strHeading = "Höchstwerte der Wärmedurchgangskoeffizienten nach ZoDI:";
  if (ShowBothSidesHeated(true)) return;
  // An element without a usage or without a limit for existing buildings gets an empty limit
  // field, and null is passed on for the paragraphs.
  const bool held = usage != nullptr && usage->existing != nullptr;
  m_strLimit = held ? QString::fromUtf8(usage->existing->limit) : QString();
  m_strParagraphs = WithAssumedUsage(merulin::RequirementParagraphs(held ? usage : nullptr, false));
  ShowTexts(true);
}

void CUValuesGERMANYDlg::OnRadioNeubau() {
  merulin::Log(6, "CUValuesGERMANYDlg::OnRadioNeubau - prefix " + m_strCode);
  const merulin::Usage* usage = ElementUsage();
  m_strHeading = "Mindestwärmeschutz nach DIN 4108-2:";
  if (ShowBothSidesHeated(false)) return;
  // Cleared first so that an element without a rule for new buildings does not keep the texts of
  // the other button.
  m_strLimit.clear();
  m_strParagraphs.clear();
  if (usage != nullptr && usage->newBuilding != nullptr) {
    // The rule that holds the element, as the R it asks for (DIN 4108-2
    // sets R, and R is judged): the usage's R, or for a light or framed
    // element the rule for them (the bay and the whole element's mean for
    // a framed one).
    m_strLimit = QString::fromStdString(merulin::NewBuildingLimitText(usage, m_build));
    // The R judged (the layers', without Ru and dU; a framed element's
    // bay and mean), before the rule.
    std::string paragraphs = merulin::RequirementParagraphs(usage, true, m_build);
    const std::string judged = merulin::JudgedResistanceText(usage, m_build);
    if (!judged.empty() && !paragraphs.empty())
      paragraphs = "Beurteilt (Schichten ohne Ru und ΔU): " + judged + ".\r\n\r\n" + paragraphs;
    m_strParagraphs = WithAssumedUsage(paragraphs);
  }
  ShowTexts(false);
}

// The new-building flag is fixed to false, matching ShowRequirement, which takes its limit from
// the usage's entry for existing buildings whichever button is pressed.
int CUValuesAUSTRIADlg::CheckUValue(double u) {
  return merulin::JudgeByUsage(ElementUsage(), false, u, m_dRsi, m_dRse);
}

// Both buttons show the same texts.
void CUValuesAUSTRIADlg::OnRadioBestand() {
  merulin::Log(6, "CUValuesAUSTRIADlg::OnRadioAltbau - prefix " + m_strCode);
  ShowRequirement(true);
}

void CUValuesAUSTRIADlg::OnRadioNeubau() {
  merulin::Log(6, "CUValuesAUSTRIADlg::OnRadioNeubau - prefix " + m_strCode);
  ShowRequirement(false);
}

// The button affects which one is checked and which case ShowBothSidesHeated tests; limit and
// paragraphs come from the same entry either way.
void CUValuesAUSTRIADlg::ShowRequirement(bool existingButton) {
  const merulin::Usage* usage = ElementUsage();
  m_strHeading = kAustriaHeading;
  if (ShowBothSidesHeated(existingButton)) return;
  const bool held = usage != nullptr && usage->existing != nullptr;
  m_strLimit = held ? QString::fromUtf8(usage->existing->limit) : QString();
  m_strParagraphs = WithAssumedUsage(merulin::RequirementParagraphs(held ? usage : nullptr, false));
  ShowTexts(existingButton);
}
