/*
 * Builds two dialogs: one derives the beam or bay share of a hatched-beam construction from two
 * lengths, the other shows a moisture verdict above a fixed note. In the first, the constructor
 * creates the widgets and wires their signals, and OnInitDialog then loads the lengths and the
 * choice last stored in the profile. Every edit of a length runs CalcShares, which keeps both
 * percentages in members as well as showing them. accept turns the chosen percentage into a
 * fraction and writes the inputs back, so CalcShares must have run before it. The widgets are
 * reached by number, so the object names set in the constructor must match the ids used elsewhere.
 */
#include "layers/CPercentageAssistantDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "guikit/AppProfile.h"
#include "guikit/CPatternEdit.h"
#include "layers/DialogSupport.h"
#include "layers/DiffusionSettings.h"

using guikit::AppProfile;
using guikit::CPatternEdit;
using guikit::CResizeDialog;

namespace {

// Reading and writing share this section name; changing it makes previously stored inputs fall
// back to the defaults.
constexpr const char* kSection = "PercentageAssistantDlg";

// The object name is the decimal id under which the other methods ask Control for this field.
CPatternEdit* Field(int id, QWidget* parent) {
  auto* field = new CPatternEdit(parent);
  field->setObjectName(QString::number(id));
  field->setMinimumWidth(70);
  return field;
}

// Two hatched beams under a board; s from the left edge of one beam to the
// right edge of the next, b the width of one beam.
QPixmap BeamPicture() {
  QPixmap pixmap(200, 90);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.setBrush(QColor(230, 200, 150));
  p.drawRect(10, 10, 180, 10);
  const int beams[2] = {30, 140};
  for (int x : beams) {
    p.setBrush(QBrush(QColor(150, 100, 50), Qt::BDiagPattern));
    p.drawRect(x, 20, 30, 40);
  }
  // The dimension line runs from x = 30, the left edge of the first beam, to x = 170, the right
  // edge of the second (140 + 30).
  p.drawLine(30, 70, 170, 70);
  p.drawLine(30, 66, 30, 74);
  p.drawLine(170, 66, 170, 74);
  p.drawText(QRect(30, 70, 140, 18), Qt::AlignCenter, "s");
  p.drawText(QRect(140, 20, 30, 40), Qt::AlignCenter, "b");
  return pixmap;
}

// A share as a percentage with the two decimals the layer page's share
// field keeps: 8 cm beams every 70 cm are 11.43 %, not 11 %.
double Percent(double fraction) { return std::round(fraction * 10000.0) / 100.0; }

}  // namespace

CPercentageAssistantDlg::CPercentageAssistantDlg(const QString& name, QWidget* parent)
    : CResizeDialog(1152, parent), m_strName(name) {
  setWindowTitle("Assistent Bauteilaufbauten");
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel("Bezeichnung des Aufbaus:", this));
  auto* nameField = new QLineEdit(this);
  nameField->setObjectName("258");
  nameRow->addWidget(nameField, 1);
  auto* group = new QGroupBox("Ermittlung des Anteils", this);
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel("Sprungmaß (s):", group), 0, 0);
  grid->addWidget(Field(1378, group), 0, 1);
  grid->addWidget(new QLabel("cm", group), 0, 2);
  grid->addWidget(new QLabel("Balkenbreite (b):", group), 1, 0);
  grid->addWidget(Field(1379, group), 1, 1);
  grid->addWidget(new QLabel("cm", group), 1, 2);
  auto* picture = new QLabel(group);
  picture->setObjectName("953");
  picture->setPixmap(BeamPicture());
  // The picture takes the fourth column and spans all four rows, so it stands beside both the
  // inputs and the results.
  grid->addWidget(picture, 0, 3, 4, 1);
  auto* beams = new QRadioButton("Balkenanteil:", group);
  beams->setObjectName("1382");
  auto* bays = new QRadioButton("Gefachanteil:", group);
  bays->setObjectName("1383");
  grid->addWidget(beams, 2, 0);
  grid->addWidget(Field(1381, group), 2, 1);
  grid->addWidget(new QLabel("%", group), 2, 2);
  grid->addWidget(bays, 3, 0);
  grid->addWidget(Field(1380, group), 3, 1);
  grid->addWidget(new QLabel("%", group), 3, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(nameRow);
  layout->addWidget(group);
  layout->addWidget(merulin::OkCancelButtons(this));

  // Keeps m_strName in step with each keystroke, so accept needn't read the name, and blocks OK
  // while the name is empty.
  connect(nameField, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_strName = text;
    if (QPushButton* ok = merulin::OkButton(this)) ok->setEnabled(!text.isEmpty());
  });
  for (int id : {1378, 1379})
    connect(Control<CPatternEdit>(id), &QLineEdit::textChanged, this, [this] { CalcShares(); });
}

// Restores the last confirmed inputs; the name comes from the caller instead and isn't kept in the
// profile.
void CPercentageAssistantDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  const hmqt::Profile profile = AppProfile();
  const std::string b = profile.GetString(kSection, "B", "0.0");
  const std::string s = profile.GetString(kSection, "S", "0.0");
  const std::uint32_t selection = profile.GetDword(kSection, "Selection", 0);
  auto* spacing = Control<CPatternEdit>(1378);
  auto* width = Control<CPatternEdit>(1379);
  spacing->SetType(4, 2);
  // The two ranges are independent, so a width larger than the spacing can still be entered;
  // CalcShares deals with that case.
  spacing->SetDoubleRange(0, 1000);
  width->SetType(4, 2);
  width->SetDoubleRange(0, 100);
  for (int id : {1380, 1381}) {
    Control<CPatternEdit>(id)->SetType(4, 2);
    Control<CPatternEdit>(id)->setReadOnly(true);
  }
  spacing->SetDouble(merulin::DiffusionSettings::toDouble(s));
  width->SetDouble(merulin::DiffusionSettings::toDouble(b));
  // Replacing the empty text fires textChanged, so the default name also reaches m_strName without
  // further typing.
  Control<QLineEdit>(258)->setText(m_strName.isEmpty() ? QString("Nebenschicht") : m_strName);
  merulin::OkButton(this)->setEnabled(!Control<QLineEdit>(258)->text().isEmpty());
  // Zero selects the beam share and any other stored number the bay share, matching what accept
  // writes.
  Control<QRadioButton>(selection == 0 ? 1382 : 1383)->setChecked(true);
  // textChanged fires only when the text really changes, so this call makes sure the percentages
  // are set whatever was loaded.
  CalcShares();
}

// With s = 70 and b = 8, beams is 0.1143 and bays 0.8857, giving 11.43 and 88.57 percent.
void CPercentageAssistantDlg::CalcShares() {
  const double s = Control<CPatternEdit>(1378)->GetDouble();
  const double b = Control<CPatternEdit>(1379)->GetDouble();
  double beams = 0, bays = 0;
  // A zero spacing would divide by zero, and a width equal to or above the spacing leaves no bay;
  // in both cases the two shares stay 0.
  if (s != 0 && b < s) {
    beams = b / s;
    bays = 1 - b / s;
  }
  beamsPercent_ = Percent(beams);
  baysPercent_ = Percent(bays);
  Control<CPatternEdit>(1381)->SetDouble(beamsPercent_);
  Control<CPatternEdit>(1380)->SetDouble(baysPercent_);
}

void CPercentageAssistantDlg::accept() {
  // The result is a fraction, not a percentage: 11.43 in the member becomes 0.1143 in m_dShare.
  const bool beams = Control<QRadioButton>(1382)->isChecked();
  // The share as computed (to the two decimals of the percentage shown),
  // not as read back from the field.
  m_dShare = (beams ? beamsPercent_ : baysPercent_) * 0.01;
  hmqt::Profile profile = AppProfile();
  profile.SetString(kSection, "S", merulin::Fixed2(Control<CPatternEdit>(1378)->GetDouble()).toStdString());
  profile.SetString(kSection, "B", merulin::Fixed2(Control<CPatternEdit>(1379)->GetDouble()).toStdString());
  profile.SetDword(kSection, "Selection", beams ? 0 : 1);
  CResizeDialog::accept();
}

// Takes the finished verdict text from the caller and only displays it; nothing is computed or
// stored here.
CMoistureInfoDlg::CMoistureInfoDlg(const QString& text, QWidget* parent) : CResizeDialog(1511, parent) {
  setWindowTitle("Feuchteschutz");
  auto* verdict = new QPlainTextEdit(text, this);
  verdict->setObjectName("244");
  verdict->setReadOnly(true);
  auto* note = new QLabel(
      "Bei Regelkonstruktionen (für Außenwände, Dächer) nach DIN 4108-3:2001-07 Pkt. 4.3 ist kein "
      "rechnerischer Nachweis des Tauwasserausfalls erforderlich. Der Mindestwärmeschutzes nach DIN "
      "4108-2 und die luftdichte Ausführung nach DIN 4108-7 sind einzuhalten.",
      this);
  note->setObjectName("1071");
  note->setWordWrap(true);
  // The layout gives a wrapped text no more height as the dialog narrows:
  // the note keeps a width at which its lines are known to fit.
  note->setMinimumWidth(360);
  // Word wrap must already be on, since heightForWidth depends on it, and the width asked for must
  // equal the minimum width above. A wider note needs no more lines, so this height still
  // suffices.
  note->setMinimumHeight(note->heightForWidth(360));
  auto* layout = new QVBoxLayout(this);
  // The stretch factor gives extra height to the verdict, while the note stays near the height it
  // needs.
  layout->addWidget(verdict, 1);
  layout->addWidget(note);
  layout->addWidget(merulin::OkCancelButtons(this, false));
  resize(460, 300);
}
