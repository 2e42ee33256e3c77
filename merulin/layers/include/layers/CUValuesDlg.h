// "U-Werte": the U-value requirement of an element's usage in its country
// (merulin::UsageOf: the usage the element stores, else its code's
// letters), as a verdict (CheckUValue) and as a dialog explaining it: the
// limit values, the paragraphs of the rule and, with a calculator at hand,
// the EN ISO 6946 calculation text (without one the "Berechnung" group is
// left out and the dialog is shorter).
//
// CUValuesGERMANYDlg: "Bestand" the ZoDI maximum values, "Neubau" the
// minimum thermal protection of DIN 4108-2 (limits from R and the dialog's
// Rsi and Rse); the verdict follows the new-building flag.
// CUValuesAUSTRIADlg: the usage's line of OIB-Richtlinie 6 for both buttons
// and the verdict. An element with both sides heated and no requirement
// (Germany's) has the dialog say why; the verdict is kNoRequirement.
#pragma once

#include <QString>

#include <memory>
#include <string>

#include "guikit/CResizeDialog.h"
#include "layers/Usages.h"

namespace physics {
class CCalc6946;
}
class QPlainTextEdit;
class QRadioButton;

class CUValuesDlg : public guikit::CResizeDialog {
 public:
  // Verdicts of CheckUValue.
  static constexpr int kMet = 0, kBand = 1, kExceeded = 2, kNoRequirement = -1;

  // code: the element's short name; usage: the usage it stores ("" none).
  // With a calculation: Rsi and Rse are the calculator's.
  CUValuesDlg(int existing, int newBuilding, const std::string& code, const std::string& usage,
              physics::CCalc6946* calc, QWidget* parent = nullptr);
  // Without a calculation.
  CUValuesDlg(int existing, int newBuilding, const std::string& code, const std::string& usage, double rsi,
              double rse, QWidget* parent = nullptr);

  virtual int CheckUValue(double u) = 0;
  virtual void OnRadioBestand() = 0;
  virtual void OnRadioNeubau() = 0;

  // 1 / (Rsi + Rse + R); 0 when the sum is 0.
  double UFromR(double r) const;

  // The dialog of the country ("GERMANY", "AUSTRIA"), null for any other.
  static std::unique_ptr<CUValuesDlg> ForCountry(const std::string& country, int existing, int newBuilding,
                                                 const std::string& code, const std::string& usage,
                                                 physics::CCalc6946* calc, QWidget* parent = nullptr);
  static std::unique_ptr<CUValuesDlg> ForCountry(const std::string& country, int existing, int newBuilding,
                                                 const std::string& code, const std::string& usage, double rsi,
                                                 double rse);

  // The element's build: "Neubau" holds a light or framed element to
  // DIN 4108-2's rule for them (merulin::NewBuildingRuleOf); without it the
  // usage's own R.
  void SetBuild(const merulin::ElementBuild& build) { m_build = build; }
  // What the caller found of the usage where it passes the usage it
  // resolved rather than the one stored: "Verwendung aus dem Kurznamen
  // angenommen: …" ("" none), said before the paragraphs.
  void SetUsageNote(const std::string& note) { m_strUsageNote = note; }
  // The correction dU the element's U-value carries: the calculation's text
  // ends with the U it gives, the figure the page shows.
  void SetCorrection(double du) { m_dDu = du; }

  const std::string& Code() const { return m_strCode; }
  // The usage the dialog judges by; null when none.
  const merulin::Usage* ElementUsage() const;
  QString m_strLimit, m_strParagraphs, m_strHeading, m_strCalculation;

  template <class W>
  W* Control(int id) const {
    return findChild<W*>(QString::number(id));
  }

 protected:
  void OnInitDialog() override;
  // Shows the four texts; the button of the handler checked, the other
  // cleared.
  void ShowTexts(bool existingButton);
  virtual const char* Country() const = 0;
  // Where the usage sets no requirement for the button: the limit field
  // says kBothSidesHeated (both sides heated) or "keine Anforderung" (the
  // other country's usage without a counterpart here) and the text why
  // (true); false, nothing shown, for any other element.
  bool ShowBothSidesHeated(bool existingButton);
  // The paragraphs, after the note that the usage was assumed from the
  // short name where it was.
  QString WithAssumedUsage(const std::string& paragraphs) const;

  int m_nExisting, m_nNewBuilding;
  std::string m_strCode, m_strUsage;
  physics::CCalc6946* calc_ = nullptr;
  double m_dDu = 0;
  double m_dRsi = 0, m_dRse = 0;
  merulin::ElementBuild m_build;
  std::string m_strUsageNote;

 private:
  void Build();
};

class CUValuesGERMANYDlg : public CUValuesDlg {
 public:
  using CUValuesDlg::CUValuesDlg;
  int CheckUValue(double u) override;
  void OnRadioBestand() override;
  void OnRadioNeubau() override;

 protected:
  const char* Country() const override { return "GERMANY"; }
};

class CUValuesAUSTRIADlg : public CUValuesDlg {
 public:
  using CUValuesDlg::CUValuesDlg;
  int CheckUValue(double u) override;
  void OnRadioBestand() override;
  void OnRadioNeubau() override;

 protected:
  const char* Country() const override { return "AUSTRIA"; }

 private:
  void ShowRequirement(bool existingButton);
};
