/*
 * Shows three plant factors, formatted by Fixed2, in read-only fields, with an OK button that
 * closes the dialog.
 */
#include "reports/CPlantFactorsDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "guikit/CPatternEdit.h"
#include "layers/DialogSupport.h"

using guikit::CPatternEdit;

CPlantFactorsDlg::CPlantFactorsDlg(double primary, double final, double co2, QWidget* parent) : QDialog(parent) {
  setObjectName("1508");
  setWindowTitle("Kennzahlen Anlage");
  auto* grid = new QGridLayout(this);
  // The fields show the final energy factor first, while the constructor takes the primary factor
  // first. Both are doubles, so the compiler would not notice a swap.
  const struct {
    int id;
    const char* label;
    double value;
  } rows[] = {{1064, "Endenergiefaktor:", final}, {1065, "Primärenergiefaktor:", primary}, {1066, "CO2-Faktor:", co2}};
  // Advanced once per pass, in the second addWidget, so it is 3 afterwards and the button lands
  // below the fields.
  int row = 0;
  for (const auto& r : rows) {
    auto* edit = new CPatternEdit(this);
    edit->setObjectName(QString::number(r.id));
    edit->SetType(128, 2);
    edit->setText(merulin::Fixed2(r.value));
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(80);
    grid->addWidget(new QLabel(QString::fromUtf8(r.label), this), row, 0);
    grid->addWidget(edit, row++, 1);
  }
  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("1");
  ok->setDefault(true);
  grid->addWidget(ok, row, 0, 1, 2, Qt::AlignHCenter);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
