/*
 * Asks at start whether to begin a new catalogue or open an existing one, and leaves the answer in
 * path_: empty for a new catalogue, else the file to open. The constructor lays out the controls,
 * and OnInitDialog fills the texts and the list from the recent files. OK and a double click both
 * go through accept to OnOK, which closes the dialog only once there is a usable choice. The
 * caller opens the catalogue itself.
 */
#include "app/CStartupDlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <exception>

#include "corelet/CFileUtility.h"
#include "corelet/CMonitor.h"
#include "guikit/AppProfile.h"
#include "guikit/CListCtrlEx.h"
#include "guikit/Pictures.h"
#include "guikit/Strings.h"
#include "hmqt/Runners.h"

using guikit::CListCtrlEx;
using guikit::CResizeDialog;
using guikit::CatalogueFolder;
using guikit::LoadPicture;
using guikit::LoadString;

CStartupDlg::CStartupDlg(QStringList recentFiles, QWidget* parent)
    : CResizeDialog(1501, parent), recent_(std::move(recentFiles)) {
  newButton_ = new QRadioButton(this);
  newButton_->setObjectName("1032");
  openButton_ = new QRadioButton(this);
  openButton_->setObjectName("1033");
  list_ = new CListCtrlEx(this);
  list_->setObjectName("1035");
  list_->setMinimumSize(480, 120);
  auto picture = [this](int id) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(id));
    label->setPixmap(QPixmap::fromImage(LoadPicture(id)));
    return label;
  };
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  ok->setDefault(true);
  buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole)->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* grid = new QGridLayout(this);
  grid->addWidget(picture(969), 0, 0);
  grid->addWidget(newButton_, 0, 1);
  grid->addWidget(picture(970), 1, 0, Qt::AlignTop);
  grid->addWidget(openButton_, 1, 1);
  grid->addWidget(list_, 2, 1);
  grid->addWidget(buttons, 3, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(2, 1);
  // The clicked signal comes from the user's click, not from setChecked, so OnInitDialog has to
  // set the list's enabled state itself.
  connect(newButton_, &QRadioButton::clicked, this, [this] { list_->setEnabled(false); });
  connect(openButton_, &QRadioButton::clicked, this, [this] {
    list_->setEnabled(true);
    list_->SelectRow(0);
    list_->setFocus();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void CStartupDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  newButton_->setText("Neuen Katalog erstellen");
  openButton_->setText("Vorhandenen Katalog öffnen:");
  openButton_->setChecked(true);
  list_->setEnabled(true);
  setWindowTitle(LoadString(57344));
  list_->clear();
  list_->addItem(LoadString(61529));
  for (const QString& file : recent_) {
    if (file.isEmpty()) continue;
    // A recent file that is gone is only left out of the list here; the stored recent files stay
    // as they are.
    if (zel::CFileUtility::existFile(file.toStdString()))
      list_->addItem(file);
    else
      zel::CMonitor::getMonitor()->send(4, "CStartupDlg::OnInitDialog - couldn't add MRU item to combobox.");
  }
  list_->clearSelection();
  // Nothing is selected at first, so OK does nothing until a row is picked or the open button is
  // clicked, which selects row 0. NoUpdate moves the current row without touching the selection.
  list_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

// An exception must not pass into Qt's event loop. One thrown before the base class's accept
// leaves the dialog open.
void CStartupDlg::accept() {
  try {
    OnOK();
  } catch (const std::exception&) {
    zel::CMonitor::getMonitor()->send(3, "CStartupDlg::OnOK - unexpected error");
  }
}

void CStartupDlg::OnOK() {
  if (newButton_->isChecked()) {
    path_.clear();
    // The base class's accept is named outright: a plain accept() would come back into OnOK
    // without end.
    CResizeDialog::accept();
    return;
  }
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return;
  const QString entry = selected.first()->text();
  // Row 0 leads to the file chooser; the text of the other rows is itself the path.
  if (list_->row(selected.first()) == 0 && entry == LoadString(61529)) {
    hmqt::FileChoice choice;
    choice.mode = hmqt::FileChoice::Mode::Open;
    choice.caption = LoadString(57344).toStdString();
    choice.name = "*.vep";
    choice.filter = "Kataloge (*.vep)";
    const auto chosen = hmqt::ChooseFile(parentWidget() ? parentWidget() : this, choice, CatalogueFolder());
    // Giving up the file chooser returns to this dialog, with path_ unchanged.
    if (!chosen || chosen->empty()) return;
    path_ = QFileInfo(QString::fromStdString(*chosen)).absoluteFilePath();
  } else {
    path_ = entry;
  }
  CResizeDialog::accept();
}
