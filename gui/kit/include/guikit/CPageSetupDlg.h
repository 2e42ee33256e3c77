// "Seite einrichten": the top and left page margins (0 ... 300) for a
// print of the wall diagram. Every dialog starts from 115 and 60; nothing
// is stored.
#pragma once

#include "guikit/CResizeDialog.h"

class QSpinBox;

namespace guikit {

class CPageSetupDlg : public CResizeDialog {
 public:
  static constexpr int kMinimum = 0, kMaximum = 300;
  explicit CPageSetupDlg(QWidget* parent = nullptr);

  // Read by the caller after OK.
  int m_nTop = 115;
  int m_nLeft = 60;

  QSpinBox* TopField() const { return top_; }
  QSpinBox* LeftField() const { return left_; }

 protected:
  void OnInitDialog() override;
  void accept() override;

 private:
  QSpinBox* top_;
  QSpinBox* left_;
};

}  // namespace guikit
