// "Assistent Bauteilaufbauten": the area share of an additional layer page
// from the spacing s and the width b of the beams of a regular
// construction, as the percentage of beams or bays with two decimals (as
// the page's share field keeps it), and the page's name.
// The last s, b and choice are kept in the profile section
// "PercentageAssistantDlg" (S and B written "%.2f" in the C locale).
//
// "Feuchteschutz" (CMoistureInfoDlg): the condensation verdict of the
// component with the fixed note on DIN 4108-3.
#pragma once

#include <QString>

#include "guikit/CResizeDialog.h"

namespace guikit {
class CPatternEdit;
}  // namespace guikit
class QLineEdit;
class QRadioButton;

class CPercentageAssistantDlg : public guikit::CResizeDialog {
 public:
  explicit CPercentageAssistantDlg(const QString& name, QWidget* parent = nullptr);

  QString GetLayerName() const { return m_strName; }
  // The chosen share as a fraction (the percentage shown × 0.01); read
  // after OK.
  double m_dShare = 0.0;

  template <class W>
  W* Control(int id) const {
    return findChild<W*>(QString::number(id));
  }
  // Recomputes both shares from the two measures.
  void CalcShares();

 protected:
  void OnInitDialog() override;
  void accept() override;

 private:
  QString m_strName;
  // The shares last computed, in percent with two decimals.
  double beamsPercent_ = 0, baysPercent_ = 0;
};

class CMoistureInfoDlg : public guikit::CResizeDialog {
 public:
  explicit CMoistureInfoDlg(const QString& text, QWidget* parent = nullptr);
};
