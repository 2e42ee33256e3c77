// The export dialog of the header menu: the sheet title, a new workbook or
// the active one, all rows or only the selected ones. It starts with the
// title "Title", a new workbook and all rows.
#pragma once

#include <QtWidgets/QDialog>

#include <string>

class QCheckBox;
class QLineEdit;

namespace tabulo {

class CTabuloExportDialog : public QDialog {
 public:
  explicit CTabuloExportDialog(QWidget* parent);

  std::string Title() const;
  bool NewWorkbook() const;
  bool OnlySelected() const;

 private:
  QLineEdit* title_;
  QCheckBox* newWorkbook_;
  QCheckBox* onlySelected_;
};

}  // namespace tabulo
