#include "layers/DialogSupport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "corelet/CMonitor.h"
#include "layers/DiffusionSettings.h"

namespace merulin {

QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool withCancel) {
  auto* buttons = new QDialogButtonBox(dialog);
  auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  ok->setDefault(true);
  if (withCancel) buttons->addButton("&Abbrechen", QDialogButtonBox::RejectRole)->setObjectName("2");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QPushButton* OkButton(QDialog* dialog) { return dialog->findChild<QPushButton*>("1"); }

void Log(int level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text); }

QString Fixed2(double value) { return QString::fromStdString(DiffusionSettings::formatReal(value)); }

}  // namespace merulin
