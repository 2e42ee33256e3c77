// "Kennzahlen Anlage": the stored final energy, primary energy and CO2
// factors, read-only with two decimals; OK closes it.
#pragma once

#include <QDialog>

class CPlantFactorsDlg : public QDialog {
 public:
  CPlantFactorsDlg(double primary, double final, double co2, QWidget* parent = nullptr);
};
