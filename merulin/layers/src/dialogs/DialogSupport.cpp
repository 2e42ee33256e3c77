/*
 * Builds the OK, cancel and help buttons that dialogs share, and offers small helpers for logging,
 * column widths and number text. Both button builders tie OK to the dialog's accept and cancel to
 * its reject, and mark the OK button with the object name "1", by which OkButton finds it again.
 */
#include "layers/DialogSupport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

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

QHBoxLayout* OkCancelHelpRow(QDialog* dialog) {
  auto* ok = new QPushButton("&OK", dialog);
  ok->setObjectName("1");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Abbrechen", dialog);
  cancel->setObjectName("2");
  auto* help = new QPushButton("&Hilfe", dialog);
  // No slot is connected to the help button here, so the caller has to give it one.
  help->setObjectName("9");
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(help);
  return row;
}

void Log(int level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text); }

// The sign of width survives and only its size grows. With a title 70 pixels wide 90 are needed:
// 60 becomes 90, -60 becomes -90 and -120 stays.
long ColumnWidth(const QWidget* widget, const QString& title, long width) {
  const long needed = QFontMetrics(widget->font()).horizontalAdvance(title) + 20;
  return width < 0 ? -std::max(-width, needed) : std::max(width, needed);
}

QString Fixed2(double value) { return QString::fromStdString(DiffusionSettings::formatReal(value)); }

}  // namespace merulin
