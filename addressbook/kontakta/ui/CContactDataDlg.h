// The dialog "Kontaktdaten": one contact note's date, kind and text. The
// empty date (-700000) leaves the picker at the time the dialog opened.
#pragma once

#include <string>

#include "corelet/CDateTime.h"
#include "guikit/CResizeDialog.h"

class QDateTimeEdit;
class QPlainTextEdit;
namespace guikit {
class CZelComboBox;
}  // namespace guikit

namespace kontakta {

class CContactDataDlg : public guikit::CResizeDialog {
 public:
  static constexpr double kEmptyDate = -700000.0;

  CContactDataDlg(const zel::CDateTime& timestamp, int kind, const std::string& text, QWidget* parent = nullptr);

  std::string GetText() const { return text; }
  QDateTimeEdit* DatePicker() const { return date_; }
  guikit::CZelComboBox* KindBox() const { return kindBox_; }
  QPlainTextEdit* TextEdit() const { return edit_; }

  // Read back after OK.
  std::string text;
  zel::CDateTime timestamp;
  int kind;

  // OLE date and Qt date-time, both local.
  static QDateTime ToQt(double date);
  static double FromQt(const QDateTime& when);

 private:
  void OnOK();
  QDateTimeEdit* date_;
  guikit::CZelComboBox* kindBox_;
  QPlainTextEdit* edit_;
};

}  // namespace kontakta
