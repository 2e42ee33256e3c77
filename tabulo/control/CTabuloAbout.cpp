/*
 * Builds the about dialog from localized text patterns and runs it. The dialog owns the widgets
 * and layouts made here, so nothing is deleted by hand.
 */
#include "CTabuloAbout.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <string>

#include "CTabuloStrings.h"
#include "hmqt/Runners.h"

namespace tabulo {

namespace {
// pattern with its first "%s" replaced by value.
std::string Fill(std::string pattern, const std::string& value) {
  // A pattern without "%s" comes back unchanged, so the value is then simply left out.
  const std::size_t at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}
}  // namespace

void FillAboutBox(QDialog& dialog, const CTabuloStrings& strings) {
  const std::string name = strings.Get(IDS_TABULO);
  dialog.setWindowTitle(QString::fromStdString(Fill(strings.Get(IDS_ABOUT_CAPTION), name)));
  auto* icon = new QLabel(&dialog);
  icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
  // The inner call uses up the first "%s", so the outer one finds the second: "%s, %s" with name
  // "T" becomes "T, %s", then "T, 1.1".
  auto* version = new QLabel(
      QString::fromStdString(Fill(Fill(strings.Get(IDS_ABOUT_VERSION), name), kTabuloVersion)), &dialog);
  version->setObjectName("name");
  auto* copyright = new QLabel(QString::fromStdString(strings.Get(IDS_ABOUT_COPYRIGHT)), &dialog);
  copyright->setObjectName("copyright");
  // Has no parent until addLayout places it in the dialog's row below.
  auto* lines = new QVBoxLayout;
  lines->addWidget(version);
  lines->addWidget(copyright);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  auto* row = new QHBoxLayout(&dialog);
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(lines, 1);
  row->addWidget(buttons, 0, Qt::AlignTop);
}

void ShowAboutBox(QWidget* parent, const CTabuloStrings& strings) {
  // Lives on the stack, so its child widgets go with it once ExecDialog returns.
  QDialog dialog(parent);
  FillAboutBox(dialog, strings);
  hmqt::ExecDialog(dialog);
}

}  // namespace tabulo
