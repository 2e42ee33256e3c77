// "Erweiterte Einstellungen": Rsi, Rse, the resistance Ru of an unheated
// space, the supplement dU and the flat face of an inhomogeneous
// component, with the calculator's description and relative error. In the
// page's view mode nothing can be changed. "Benutzerdefinierte
// Wärmeübergangswiderstände" (CSurfaceResistanceDlg) edits Rsi and Rse.
//
// The description and the error are computed with the Ru the dialog
// shows (the calculator handed over has not been calculated and would
// describe the component without Ru).
#pragma once

#include <string>

#include "guikit/CResizeDialog.h"

namespace physics {
class CCalc6946;
}
namespace guikit {
class CPatternEdit;
class CStateImageButton;
}  // namespace guikit
class QPlainTextEdit;
class QRadioButton;

class CSurfaceResistanceDlg : public guikit::CResizeDialog {
 public:
  CSurfaceResistanceDlg(double rsi, double rse, QWidget* parent = nullptr);
  double m_dRsi, m_dRse;
  guikit::CPatternEdit* Field(int id) const;

 protected:
  void OnInitDialog() override;
  void accept() override;
};

class CExtendedSettingsDlg : public guikit::CResizeDialog {
 public:
  CExtendedSettingsDlg(double rsi, double rse, double ru, double du, physics::CCalc6946* calc, bool readOnly,
                       QWidget* parent = nullptr);

  // In and out values; read by the caller after OK.
  double m_dRsi, m_dRse, m_dRu, m_dU;
  int m_bInsideFlat = 0;
  // Why the element's layers allow no U-value ("" when they do), set before
  // the dialog is shown: then the description gives the reason and the
  // error field the dash, never a figure.
  std::string noU;

  template <class W>
  W* Control(int id) const {
    return findChild<W*>(QString::number(id));
  }
  // The commands (buttons 1339, 1068, 1069 and the radio buttons).
  void OnSurfaceResistances();
  void OnDUTable();
  void OnRuTable();
  void OnInsideFlat(bool inside);

  // The dialogs the commands open run through the dialog runner in force.

 protected:
  void OnInitDialog() override;
  void accept() override;

 private:
  void ShowCalculation();
  physics::CCalc6946* calc_;
  bool readOnly_;
};
