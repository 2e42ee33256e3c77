/*
 * Builds the about box, with the constructor doing all the work. The version number comes from
 * CVersionInfo, which knows only the running program, and is put into a bold label. VersionLine
 * reads that label back, so it answers exactly the text on display.
 */
#include "app/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/CVersionInfo.h"
#include "guikit/Pictures.h"
#include "guikit/Strings.h"

using guikit::LoadPicture;
using guikit::LoadString;

CAboutDlg::CAboutDlg(QWidget* parent, const QString& programFile) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("Info über Merulin"));
  auto* icon = new QLabel(this);
  icon->setPixmap(QPixmap::fromImage(LoadPicture(128)));
  icon->setAlignment(Qt::AlignTop);
  CVersionInfo info;
  // With no programFile the process's own executable is asked. Load refuses a path that leads to
  // another file; GetProductVersion is then "" and the label ends after the word "Version" and its
  // blank.
  info.Load(programFile.isEmpty() ? std::string("/proc/self/exe") : programFile.toStdString());
  version_ = new QLabel(QString("%1 Version %2").arg(LoadString(57344), QString::fromStdString(info.GetProductVersion())),
                        this);
  version_->setObjectName("version");
  QFont bold = version_->font();
  bold.setBold(true);
  version_->setFont(bold);
  auto* maker = new QLabel(QString::fromUtf8("Halvemark Bauphysik\n"
                                             "Bauteilkatalog, U-Werte nach DIN EN ISO 6946, Tauwasser nach DIN 4108-3\n"
                                             "Alle Rechte vorbehalten."),
                           this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(10);
  grid->setContentsMargins(16, 16, 16, 12);
  grid->addWidget(icon, 0, 0, 2, 1);
  grid->addWidget(version_, 0, 1);
  grid->addWidget(maker, 1, 1);
  grid->addWidget(buttons, 2, 0, 1, 2);
}

QString CAboutDlg::VersionLine() const { return version_->text(); }
