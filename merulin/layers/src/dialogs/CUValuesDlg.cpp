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
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "layers/BothSidesHeated.h"
#include "layers/DialogSupport.h"
#include "physics/CCalc6946.h"

using guikit::CResizeDialog;
using physics::CCalc6946;

namespace {

// A paragraph: its pieces, appended one after the other with a blank.
using Paragraph = std::vector<const char*>;

// One row of a requirement table: the codes it serves, the limit text,
// the paragraphs, and the test "2 above upper, 1 above lower" (a lower
// value of 0 or less: no band).
struct Requirement {
  std::vector<const char*> codes;
  const char* limit;
  std::vector<const Paragraph*> paragraphs;
  double upper, lower;
};

// Austria: OIB-Richtlinie 6.
const Paragraph O1{"Es gilt der Wert 0,35 W/m²K für WÄNDE gegen Außenluft."};
const Paragraph O2{
    "Es gilt der Wert 0,70 W/m²K für kleinflächige WÄNDE gegen Außenluft (z.B. bei Gaupen), die 2% der "
    "Wände des gesamten Gebäudes gegen Außenluft nicht überschreiten, sofern die ÖNORM B 8110-2 "
    "(Kondensatfreiheit) eingehalten wird."};
const Paragraph O3{
    "Es gilt der Wert 0,20 W/m²K für DECKEN gegen Außenluft, gegen Dachräume (durchlüftet oder ungedämmt) "
    "und über Durchfahrten sowie DACHSCHRÄGEN gegen Außenluft."};
const Paragraph O4{"Es gilt der Wert 0,40 W/m²K für ERDBERÜHRTE WÄNDE UND FUSSBÖDEN."};
const Paragraph O5{"Es gilt der Wert 0,40 W/m²K für INNENDECKEN gegen unbeheizte Gebäudeteile."};
const Paragraph O6{"Es gilt der Wert 0,90 W/m²K für INNENDECKEN gegen getrennte Wohn- und Betriebseinheiten."};
const Paragraph O7{"Es gilt der Wert 0,35 W/m²K für WÄNDE gegen unbeheizte oder nicht ausgebaute Dachräume."};
const Paragraph O8{"Es gilt der Wert 0,50 W/m²K für WÄNDE gegen andere Bauwerke an Grundstücks- bzw. Bauplatzgrenzen."};
const Paragraph O9{
    "Es gilt der Wert 0,60 W/m²K für WÄNDE gegen unbeheizte, frostfrei zu haltende Gebäudeteile "
    "(ausgenommen Dachräume)."};
const Paragraph O10{"Es gilt der Wert 0,90 W/m²K für TRENNWÄNDE zwischen Wohn- oder Betriebseinheiten."};
const Paragraph O11{
    "Es gilt der Wert 1,40 W/m²K für FENSTER und FENSTERTÜREN in Wohngebäuden gegen Außenluft (bezogen auf "
    "Prüfnormmaß)."};
const Paragraph O12{
    "Es gilt der Wert 1,70 W/m²K für Sonstige FENSTER, FENSTERTÜREN und vertikale TRANSPARENTE BAUTEILE "
    "gegen Außenluft, VERGLASTE oder UNVERGLASTE AUSSENTÜREN (bezogen auf Prüfnormmaß)."};
const Paragraph O13{"Es gilt der Wert 1,70 W/m²K für DACHFLÄCHENFENSTER gegen Außenluft."};
const Paragraph O14{
    "Es gilt der Wert 2,00 W/m²K für sonstige TRANSPARENTE BAUTEILE horizontal oder in Schrägen gegen "
    "Außenluft."};
const Paragraph O15{
    "Es gilt der Wert 2,50 W/m²K für FENSTER, FENSTERTÜREN, VERGLASTE oder UNVERGLASTE TÜREN (bezogen auf "
    "Prüfnormmaß) und sonstige vertikale TRANSPARENTE BAUTEILE gegen unbeheizte Gebäudeteile."};

const std::vector<Requirement> kAustria{
    {{"AW"}, "0,35 - 0,70 W/m²K", {&O1, &O2}, 0.70, 0.35},
    {{"FA"}, "0,20 W/m²K", {&O3}, 0.20, 0},
    {{"AE"}, "0,40 W/m²K", {&O4}, 0.40, 0},
    {{"FB"}, "0,40 W/m²K", {&O4}, 0.40, 0},
    {{"DE"}, "0,40 - 0,90 W/m²K", {&O5, &O6}, 0.90, 0.40},
    {{"DK"}, "0,20 - 0,40 W/m²K", {&O3, &O5}, 0.40, 0.20},
    {{"DA"}, "0,20 W/m²K", {&O3}, 0.20, 0},
    {{"IW"}, "0,35 - 0,90 W/m²K", {&O7, &O8, &O9, &O10}, 0.90, 0.35},
    {{"AF"}, "1,40 - 2,00 W/m²K", {&O11, &O12, &O13, &O14}, 2.00, 1.40},
    {{"AT"}, "1,40 - 1,70 W/m²K", {&O11, &O12}, 1.70, 1.40},
    {{"IF", "IT"}, "2,50 W/m²K", {&O15}, 2.50, 0}};

// Germany, existing buildings: ZoDI.
const Paragraph E1{"Es gilt der Wert 0,35 W/m²K, soweit bei beheizten Räumen Außenwände gegen die Außenluft",
                   "in der Weise erneuert werden, dass Bekleidungen in Form von Platten oder plattenartigen",
                   "Bauteilen oder Verschalungen sowie Mauerwerks-Vorsatzschalen angebracht werden,",
                   "Dämmschichten eingebaut werden oder bei einer bestehenden Wand mit einem",
                   "Wärmedurchgangskoeffizienten größer 0,9 W/m²K der Außenputz erneuert wird."};
const Paragraph E2{"Es gilt der Wert 0,45 W/m²K, soweit bei beheizten Räumen Außenwände gegen die Außenluft",
                   "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass auf der Innenseite",
                   "Bekleidungen oder Verschalungen aufgebracht werden oder neue Ausfachungen in",
                   "Fachwerkwände eingesetzt werden."};
const Paragraph E3{
    "Es gilt der Wert 0,40 W/m²K, soweit bei beheizten Räumen Außenwände gegen Erdreich in der Weise "
    "erneuert werden, dass außenseitige Bekleidungen oder Verschalungen, Feuchtigkeitssperren oder Drainagen "
    "angebracht oder erneuert werden."};
const Paragraph E4{
    "Es gilt der Wert 0,50 W/m²K, soweit bei beheizten Räumen Außenwänden gegen Erdreich ersetzt, erstmalig "
    "eingebaut oder in einer Weise erneuert werden, dass innenseitige Bekleidungen oder Verschalungen an "
    "Wänden angebracht werden."};
const Paragraph E5{
    "Es gilt der Wert 0,50 W/m²K, soweit bei beheizten Räumen Decken, die an unbeheizte Räume oder an "
    "Erdreich grenzen,",
    "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass auf der beheizten Seite "
    "Fußbodenaufbauten aufgebaut oder Dämmschichten eingebaut werden."};
const Paragraph E6{
    "Es gilt der Wert 0,30 W/m²K, soweit bei beheizten Räumen Decken unter nicht ausgebauten Dachräumen",
    "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass Dämmschichten eingebaut werden."};
const Paragraph E7{
    "Es gilt der Wert 0,40 W/m²K, soweit bei beheizten Räumen Decken, die an unbeheizte Räume grenzen, in "
    "der Weise erneuert werden, dass Deckenbekleidungen an der Kaltseite angebracht werden."};
const Paragraph E8{"Es gilt der Wert 0,25 W/m²K, soweit bei beheizten Räumen Flachdächer",
                   "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass die Dachhaut ersetzt "
                   "oder Dämmschichten eingebaut werden."};
const Paragraph E9{"Es gilt der Wert 0,30 W/m²K, soweit bei beheizten Räumen Steildächer (einschließlich Dachschrägen)",
                   "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass die Dachhaut, "
                   "Bekleidungen oder Verschalungen ersetzt oder Dämmschichten eingebaut werden."};
const Paragraph E10{"Es gilt der Wert 0,5 W/m²K soweit bei beheizten Räumen Wände, die an unbeheizte Räume grenzen,",
                    "ersetzt, erstmalig eingebaut oder in der Weise erneuert werden, dass Bekleidungen oder "
                    "Verschalungen angebracht oder Dämmschichten eingebaut werden."};
const Paragraph E11{
    "Es gilt der Wert 1,5 W/m²K, soweit bei beheizten Räumen außen liegende Fenster, Fenstertüren oder "
    "Dachflächenfenster in der Weise erneuert werden, dass",
    "die Verglasung ersetzt wird."};
const Paragraph E12{
    "Es gilt der Wert 1,7 W/m²K, soweit bei beheizten Räumen außen liegende Fenster, Fenstertüren oder "
    "Dachflächenfenster in der Weise erneuert werden, dass",
    "das gesamte Bauteil ersetzt oder erstmalig eingebaut wird oder",
    "zusätzliche Vor- oder Innenfenster eingebaut werden."};
const Paragraph E13{"Es gilt der Wert 2,9 W/m²K für die Türfläche ohne Berücksichtigung des Türrahmens,",
                    "soweit bei beheizten Räumen außen liegende Türen in der Weise erneuert werden, dass",
                    "das gesamte Bauteil ersetzt oder erstmalig eingebaut wird."};

const std::vector<Requirement> kGermanyExisting{
    {{"AW", "FA"}, "0,35 - 0,45 W/m²K", {&E1, &E2}, 0.45, 0.35},
    {{"AE"}, "0,4 - 0,5 W/m²K", {&E3, &E4}, 0.5, 0.4},
    {{"FB"}, "0,5 W/m²K", {&E5}, 0.5, 0},
    {{"DE"}, "0,3", {&E6}, 0.3, 0},
    {{"DK"}, "0,4 - 0,5 W/m²K", {&E7, &E5}, 0.5, 0.4},
    {{"DA"}, "0,25 - 0,3 W/m²K", {&E8, &E9}, 0.3, 0.25},
    // Walls against unheated rooms, a staircase's too.
    {{"IW", "TR"}, "0,5 W/m²K", {&E10}, 0.5, 0},
    {{"AF"}, "1,5 - 1,7 W/m²K", {&E11, &E12}, 1.7, 1.5},
    {{"AT"}, "2,9 W/m²K", {&E13}, 2.9, 0}};

// Germany, new buildings: DIN 4108-2. The limits are the U-values of the
// resistances R (upper) and, for a band, R2 (lower resistance, higher U).
const Paragraph D1{
    "Es gilt der R-Wert 1,2 m²K/W (U-Wert zzgl. Rsi, Rse) für Außenwände, Wände von Aufenthaltsräumen gegen "
    "Bodenräume, Durchfahrten, offene Hausflure, Garagen, Erdreich."};
const Paragraph D2{"Die Empfehlung für den Neubau sind U-Werte zwischen 0,20 - 0,30 W/m²K."};
const Paragraph D3{
    "Der Mindestwärmeschutz muss an jeder Stelle vorhanden sein.",
    "Das gilt auch für Nischen unter Fenstern, Brüstungen, Fensterstürze, Wandbereiche hinter Heizkörpern "
    "und Rohrkanäle."};
const Paragraph D4{
    "Es gilt der R-Wert 0,25 m²K/W (U-Wert zzgl. Rsi, Rse) für Treppenraumwände zu Treppenräumen mit "
    "wesentlich niedrigeren Innentemperaturen <= 10°C, aber mindestens frostfrei."};
const Paragraph D5{"Es gilt der R-Wert 0,07 m²K/W für Treppenraumwände zu Treppenräumen mit Innentemperaturen > 10°C."};
const Paragraph D6{"Es gilt der R-Wert 0,90 m²K/W (U-Wert zzgl. Rsi, Rse) für"};
const Paragraph D7{"Unterer Abschluss nicht unterkellerter Aufenthaltsräume,",
                   "Decken unter nicht ausgebauten Dachräumen u.ä. sowie",
                   "Kellerdecken und Decken gegen abgeschlossene, nicht beheizte Hausflure u.ä.."};
const Paragraph D8{
    "Bei Gebäuden mit nicht ausgebauten Dachräumen, bei denen die oberste Geschossdecke den "
    "Mindestwärmeschutz erhält, ist zur Erfüllung der Mindestanforderungen ein Wärmeschutz der Dächer nicht "
    "erforderlich."};
const Paragraph D9{
    "Für Bauteile, die an das Erdreich grenzen, wird der Mindestwärmeschutz aus den raumseitigen Schichten "
    "zur Abdichtung berechnet. Bei einer Perimeterdämmung geht ergänzend die Wärmedämmschicht außerhalb der "
    "Abdichtung in die Berechnung ein."};
const Paragraph D10{"Die Empfehlung für den Neubau sind U-Werte zwischen 0,20 - 0,35 W/m²K."};
const Paragraph D11{
    "Es gilt der R-Wert 1,75 m²K/W (U-Wert zzgl. Rsi, Rse) für Decken nach unten, die Aufenthaltsräume gegen "
    "die Ausssenluft abgrenzen."};
const Paragraph D12{
    "Es gilt der R-Wert 1,2 m²K/W (U-Wert zzgl. Rsi, Rse) für Decken und Dächer nach oben, die "
    "Aufenthaltsräume gegen die Ausssenluft abgrenzen."};
const Paragraph D13{"Die Empfehlung für den Neubau sind U-Werte zwischen 0,15 - 0,20 W/m²K."};
const Paragraph D14{
    "Außen liegende Fenster und Türen von beheizten Räumen sind mindestens mit Isolier- oder "
    "Doppelverglasung auszuführen."};

// r: the resistance of the limit (0: no limit, "---"); r2 the band's
// second resistance (0: none).
struct NewRequirement {
  std::vector<const char*> codes;
  double r, r2;
  std::vector<const Paragraph*> paragraphs;
};
// A wall against unheated rooms (IW) is held to the walls' R 1,2; the
// staircase rows only to a wall against a staircase (TR). The codes of
// elements with both sides heated (ZD, ZW) have no row: no verdict.
const std::vector<NewRequirement> kGermanyNew{{{"AE", "AW", "IW"}, 1.2, 0, {&D1, &D2, &D3}},
                                              {{"TR", "IT"}, 0.25, 0.07, {&D4, &D5}},
                                              {{"FB", "DK", "DE"}, 0.9, 0, {&D6, &D7, &D8, &D9, &D10}},
                                              {{"FA"}, 1.75, 0, {&D11, &D10}},
                                              {{"DA"}, 1.2, 0, {&D12, &D13}},
                                              {{"AF", "AT"}, 0, 0, {&D14}}};

bool SameCode(const std::string& a, const char* b) {
  const std::string other(b);
  return a.size() == other.size() &&
         std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

template <class Row>
const Row* Find(const std::vector<Row>& table, const std::string& code) {
  for (const Row& row : table)
    for (const char* c : row.codes)
      if (SameCode(code, c)) return &row;
  return nullptr;
}

QString Paragraphs(const std::vector<const Paragraph*>& paragraphs) {
  QString text;
  for (const Paragraph* p : paragraphs) {
    if (!text.isEmpty()) text += "\r\n\r\n";
    QString joined;
    for (const char* piece : *p) {
      if (!joined.isEmpty()) joined += ' ';
      joined += QString::fromUtf8(piece);
    }
    text += joined;
  }
  return text;
}

int Above(double u, double upper, double lower) {
  if (u > upper) return CUValuesDlg::kExceeded;
  if (lower > 0 && u > lower) return CUValuesDlg::kBand;
  return CUValuesDlg::kMet;
}

// A limit in W/m²K: one value or a band, "%.2f" in the C locale.
QString Limit(double a) { return merulin::Fixed2(a) + " W/m²K"; }
QString Limit(double a, double b) { return merulin::Fixed2(a) + " - " + merulin::Fixed2(b) + " W/m²K"; }

constexpr const char* kAustriaHeading = "Anforderungen an wärmeübertragende Bauteile nach OIB-Richtlinie 6:";

}  // namespace

CUValuesDlg::CUValuesDlg(int existing, int newBuilding, const std::string& code, CCalc6946* calc, QWidget* parent)
    : CResizeDialog(1047, parent), m_nExisting(existing), m_nNewBuilding(newBuilding),
      m_strCode(code.substr(0, 2)), calc_(calc) {
  if (calc != nullptr) {
    m_dRsi = calc->getRsi();
    m_dRse = calc->getRse();
  }
  Build();
}

CUValuesDlg::CUValuesDlg(int existing, int newBuilding, const std::string& code, double rsi, double rse,
                         QWidget* parent)
    : CResizeDialog(1047, parent), m_nExisting(existing), m_nNewBuilding(newBuilding),
      m_strCode(code.substr(0, 2)), m_dRsi(rsi), m_dRse(rse) {
  Build();
}

void CUValuesDlg::Build() {
  setWindowTitle("U-Werte");
  auto* limits = new QGroupBox("Grenzwerte für", this);
  auto* l = new QVBoxLayout(limits);
  auto* buttons = new QHBoxLayout;
  auto* existing = new QRadioButton("Bestand", limits);
  existing->setObjectName("1289");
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
  limit->setMinimumWidth(150);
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

double CUValuesDlg::UFromR(double r) const {
  const double sum = m_dRsi + m_dRse + r;
  if (sum == 0) return 0;
  return 1.0 / sum;
}

void CUValuesDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  if (calc_ != nullptr) {
    std::string text;
    calc_->getDescription(text);
    m_strCalculation = QString::fromStdString(text);
    Control<QPlainTextEdit>(246)->setPlainText(m_strCalculation);
  } else {
    // No calculation: no "Berechnung" group; the dialog is shorter by it.
    auto* group = Control<QGroupBox>(1524);
    const int height = group->sizeHint().height();
    group->hide();
    resize(width(), std::max(minimumSizeHint().height(), this->height() - height));
  }
  if (m_nExisting != 0)
    OnRadioBestand();
  else
    OnRadioNeubau();
  Control<QRadioButton>(1290)->setEnabled(m_nNewBuilding != 0);
  Control<QRadioButton>(1289)->setEnabled(m_nExisting != 0);
}

void CUValuesDlg::ShowTexts(bool existingButton) {
  Control<QRadioButton>(1289)->setChecked(existingButton);
  Control<QRadioButton>(1290)->setChecked(!existingButton);
  Control<QLabel>(909)->setText(m_strHeading);
  Control<QLineEdit>(1261)->setText(m_strLimit);
  Control<QPlainTextEdit>(244)->setPlainText(m_strParagraphs);
}

bool CUValuesDlg::ShowBothSidesHeated(bool existingButton) {
  if (!merulin::BothSidesHeated(m_strCode)) return false;
  m_strLimit = QString::fromUtf8(merulin::kBothSidesHeated);
  m_strParagraphs =
      QString::fromUtf8("Keine Anforderung: %1 (Bauteil innerhalb der wärmeübertragenden Umfassungsfläche).")
          .arg(QString::fromUtf8(merulin::kBothSidesHeated));
  ShowTexts(existingButton);
  return true;
}

std::unique_ptr<CUValuesDlg> CUValuesDlg::ForCountry(const std::string& country, int existing, int newBuilding,
                                                     const std::string& code, CCalc6946* calc, QWidget* parent) {
  if (country == "GERMANY") return std::make_unique<CUValuesGERMANYDlg>(existing, newBuilding, code, calc, parent);
  if (country == "AUSTRIA") return std::make_unique<CUValuesAUSTRIADlg>(existing, newBuilding, code, calc, parent);
  return nullptr;
}

std::unique_ptr<CUValuesDlg> CUValuesDlg::ForCountry(const std::string& country, int existing, int newBuilding,
                                                     const std::string& code, double rsi, double rse) {
  if (country == "GERMANY") return std::make_unique<CUValuesGERMANYDlg>(existing, newBuilding, code, rsi, rse);
  if (country == "AUSTRIA") return std::make_unique<CUValuesAUSTRIADlg>(existing, newBuilding, code, rsi, rse);
  return nullptr;
}

int CUValuesGERMANYDlg::CheckUValue(double u) {
  if (merulin::BothSidesHeated(m_strCode)) return kNoRequirement;
  if (m_nNewBuilding == 0) {
    const Requirement* row = Find(kGermanyExisting, m_strCode);
    return row == nullptr ? kNoRequirement : Above(u, row->upper, row->lower);
  }
  const NewRequirement* row = Find(kGermanyNew, m_strCode);
  if (row == nullptr) return kNoRequirement;
  if (row->r == 0) return kBand;
  if (u <= UFromR(row->r)) return kMet;
  if (row->r2 > 0 && u <= UFromR(row->r2)) return kBand;
  return kExceeded;
}

void CUValuesGERMANYDlg::OnRadioBestand() {
  merulin::Log(6, "CUValuesGERMANYDlg::OnRadioAltbau - prefix " + m_strCode);
  const Requirement* row = Find(kGermanyExisting, m_strCode);
  m_strHeading = "Höchstwerte der Wärmedurchgangskoeffizienten nach ZoDI:";
  if (ShowBothSidesHeated(true)) return;
  m_strLimit = row != nullptr ? QString::fromUtf8(row->limit) : QString();
  m_strParagraphs = row != nullptr ? Paragraphs(row->paragraphs) : QString();
  ShowTexts(true);
}

void CUValuesGERMANYDlg::OnRadioNeubau() {
  merulin::Log(6, "CUValuesGERMANYDlg::OnRadioNeubau - prefix " + m_strCode);
  const NewRequirement* row = Find(kGermanyNew, m_strCode);
  m_strHeading = "Mindestwärmeschutz nach DIN 4108-2:";
  if (ShowBothSidesHeated(false)) return;
  m_strLimit.clear();
  m_strParagraphs.clear();
  if (row != nullptr) {
    if (row->r == 0)
      m_strLimit = "---";
    else if (row->r2 > 0)
      m_strLimit = Limit(UFromR(row->r), UFromR(row->r2));
    else
      m_strLimit = Limit(UFromR(row->r));
    m_strParagraphs = Paragraphs(row->paragraphs);
  }
  ShowTexts(false);
}

int CUValuesAUSTRIADlg::CheckUValue(double u) {
  if (merulin::BothSidesHeated(m_strCode)) return kNoRequirement;
  const Requirement* row = Find(kAustria, m_strCode);
  return row == nullptr ? kNoRequirement : Above(u, row->upper, row->lower);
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

void CUValuesAUSTRIADlg::ShowRequirement(bool existingButton) {
  const Requirement* row = Find(kAustria, m_strCode);
  m_strHeading = kAustriaHeading;
  if (ShowBothSidesHeated(existingButton)) return;
  m_strLimit = row != nullptr ? QString::fromUtf8(row->limit) : QString();
  m_strParagraphs = row != nullptr ? Paragraphs(row->paragraphs) : QString();
  ShowTexts(existingButton);
}
