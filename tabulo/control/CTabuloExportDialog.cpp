/*
 * Builds the form once in the constructor and keeps no copy of the answers: the three getters read
 * the widgets on each call, so the dialog object must still exist when they are asked. OK and
 * Abbrechen only set the dialog's result. The getters answer alike after either, so a caller has
 * to check that result first.
 */
#include "CTabuloExportDialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tabulo {

CTabuloExportDialog::CTabuloExportDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("Export nach Excel ..."));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QString::fromUtf8("Titel:"), this), 0, 0);
  title_ = new QLineEdit(QStringLiteral("Title"), this);
  title_->setObjectName("219");
  grid->addWidget(title_, 0, 1);
  newWorkbook_ = new QCheckBox(QString::fromUtf8("Export in neue Arbeitsmappe"), this);
  newWorkbook_->setObjectName("215");
  newWorkbook_->setChecked(true);
  grid->addWidget(newWorkbook_, 1, 0, 1, 2);
  onlySelected_ = new QCheckBox(QString::fromUtf8("nur ausgewählte Zeilen exportieren "), this);
  onlySelected_->setObjectName("217");
  grid->addWidget(onlySelected_, 2, 0, 1, 2);
  // Created without a parent because addLayout hands it to the grid, where it takes column 2
  // across all three rows; the stretch keeps both buttons at the top.
  auto* buttons = new QVBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8("Abbrechen"), this);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 2, 3, 1);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string CTabuloExportDialog::Title() const { return title_->text().toStdString(); }
bool CTabuloExportDialog::NewWorkbook() const { return newWorkbook_->isChecked(); }
bool CTabuloExportDialog::OnlySelected() const { return onlySelected_->isChecked(); }

}  // namespace tabulo
