// "Auswahl Ansicht": the three viewing angles of the 3D view typed by hand
// (X 1039, Y 1038, Z 1040, signed decimals with two places). The caller
// sets the values before and reads them after OK; Cancel keeps them.
#pragma once

#include "guikit/CResizeDialog.h"

namespace guikit {
class CPatternEdit;
}  // namespace guikit

namespace merulin {

class CViewSelectDlg : public guikit::CResizeDialog {
 public:
  explicit CViewSelectDlg(QWidget* parent = nullptr);
  double m_dX = 0, m_dY = 0, m_dZ = 0;
  guikit::CPatternEdit* Field(int id) const;

  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  guikit::CPatternEdit* x_;
  guikit::CPatternEdit* y_;
  guikit::CPatternEdit* z_;
};

}  // namespace merulin
