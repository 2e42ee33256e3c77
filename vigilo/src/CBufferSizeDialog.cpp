/*
 * Asks for one whole number and takes it over only once the document's own range check has passed.
 * OK runs through accept(), which stores the number and closes, or reports the limits and keeps
 * the dialog open.
 */
#include "CBufferSizeDialog.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <string>

#include "hmqt/Runners.h"
#include "vigilo/core/CVigiloDoc.h"

namespace vigilo {

CBufferSizeDialog::CBufferSizeDialog(int size, QWidget* parent) : QDialog(parent), value_(size) {
  setWindowTitle("Puffergoesse");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Größe des Datenpuffers für eingehende Nachrichten.", this));
  size_ = new QLineEdit(QString::number(size), this);
  size_->setObjectName("1000");
  layout->addWidget(size_);
  layout->addWidget(new QLabel("(50 - 1.000.000)", this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText("Abbrechen");
  layout->addWidget(buttons);
  // accept() is virtual, so naming the base slot still runs the check in this class.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CBufferSizeDialog::accept() {
  bool ok = false;
  // Empty text, letters or overflow clear ok; the wide type lets 3000000000 reach the range check
  // unwrapped.
  const long long entered = size_->text().trimmed().toLongLong(&ok);
  if (!ok || !CVigiloDoc::IsValidBufferSize(entered)) {
    hmqt::ShowMessage(this, "Vigilo",
                      "Geben Sie eine ganze Zahl zwischen " + std::to_string(CVigiloDoc::MinBufferSize) + " und " +
                          std::to_string(CVigiloDoc::MaxBufferSize) + " ein.",
                      QMessageBox::Warning);
    size_->setFocus();
    size_->selectAll();
    return;
  }
  // Reached only with a checked number; after Cancel, Size() still returns the constructor's size.
  value_ = static_cast<int>(entered);
  QDialog::accept();
}

}  // namespace vigilo
