// "Auswahl Ansicht": the three viewing angles of the 3D view typed by hand
// (X 1039, Y 1038, Z 1040, signed decimals with two places). The caller
// sets the values before and reads them after OK; Cancel keeps them.
#pragma once

#include "ui/CResizeDialog.h"

class CPatternEdit;

namespace merulin {

class CViewSelectDlg : public CResizeDialog {
 public:
  explicit CViewSelectDlg(QWidget* parent = nullptr);
  double m_dX = 0, m_dY = 0, m_dZ = 0;
  CPatternEdit* Field(int id) const;

  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  CPatternEdit* x_;
  CPatternEdit* y_;
  CPatternEdit* z_;
};

}  // namespace merulin
