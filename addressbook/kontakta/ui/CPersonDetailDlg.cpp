/*
 * Builds a dialog over one person and passes it to two tab pages that do the actual editing. The
 * constructor lays out the tab control, buttons and legend; the pages come only in OnInitDialog,
 * so OnOK must not run before it. OnOK lets the pages store in tab order and closes once both
 * agree, while reject() asks first if either page reports changes.
 */
#include "CPersonDetailDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "CAddressManager.h"
#include "CDetailBaseDlg.h"
#include "CDetailContactDlg.h"
#include "DialogUnits.h"
#include "KontaktaStrings.h"
#include "guikit/CXTabCtrl.h"
#include "hmqt/Runners.h"

using guikit::CResizeDialog;
using guikit::CXTabCtrl;

namespace kontakta {

using addressbook::Dlu;

CPersonDetailDlg::CPersonDetailDlg(addressbook::CPerson* person, addressbook::CAddressManager* manager,
                                   QWidget* parent)
    : CResizeDialog(205, parent), person_(person), manager_(manager), tabs_(new CXTabCtrl(this)) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  setFont(addressbook::DialogFont());
  setFixedSize(addressbook::DluSize(409, 319));
  tabs_->setObjectName("1004");
  // In dialog units the tabs end at x = 7 + 395 = 402, leaving a margin of 7 in the width of 409;
  // the last button ends there too, at 352 + 50.
  tabs_->setGeometry(Dlu(7, 7, 395, 282));
  struct Button {
    const char* id;
    const char* text;
    int x;
  };
  for (const Button& b : {Button{"1", "OK", 244}, Button{"2", "Abbrechen", 298}, Button{"9", "Hilfe", 352}}) {
    auto* button = new QPushButton(QString::fromUtf8(b.text), this);
    // The connects below find the buttons by this name, so an id changed here must change there as
    // well.
    button->setObjectName(b.id);
    button->setGeometry(Dlu(b.x, 298, 50, 14));
    button->setAutoDefault(false);
    if (b.id[0] == '1') button->setDefault(true);
  }
  connect(findChild<QPushButton*>("1"), &QPushButton::clicked, this, [this] { OnOK(); });
  connect(findChild<QPushButton*>("2"), &QPushButton::clicked, this, [this] { reject(); });
  connect(findChild<QPushButton*>("9"), &QPushButton::clicked, this, [this] { OnHelp(); });
  // The legend of the fields' markers.
  const struct {
    bool required;
    const char* text;
    int x;
  } legend[] = {{true, "Pflichtfelder", 7}, {false, "empfohlene Felder", 60}};
  for (const auto& l : legend) {
    MakeFieldMarker(l.required, this)->move(addressbook::DluX(l.x), addressbook::DluY(301) + 4);
    auto* text = new QLabel(QString::fromUtf8(l.text), this);
    text->setGeometry(Dlu(l.x + 7, 299, 85, 12));
  }
}

void CPersonDetailDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  // The order of the AddTab calls fixes the page indexes, base 0 and contacts 1, which OnOK uses
  // to show a page that refuses.
  base_ = new CDetailBaseDlg(person_);
  tabs_->AddTab(base_, Text(IDS_TAB_BASE), 0);
  base_->Initialise();
  contacts_ = new CDetailContactDlg(person_);
  tabs_->AddTab(contacts_, Text(IDS_TAB_CONTACTS), 0);
  contacts_->Initialise();
  setWindowTitle(QString::fromStdString(person_->GetName()));
}

// The null checks make this answer false while the pages don't exist yet.
bool CPersonDetailDlg::IsModified() const {
  return (base_ != nullptr && base_->IsModified()) || (contacts_ != nullptr && contacts_->IsModified());
}

void CPersonDetailDlg::OnOK() {
  if (!base_->SaveData()) {
    tabs_->SelectTab(0);
    return;
  }
  if (!contacts_->SaveData()) {
    tabs_->SelectTab(1);
    return;
  }
  // Ends the dialog with result 1 (QDialog::Accepted) without passing through reject(), so no
  // question about lost changes appears.
  done(1);
}

// Only an explicit Yes leaves with changes pending; No, the preset answer, keeps the window open.
void CPersonDetailDlg::reject() {
  if (IsModified() &&
      hmqt::AskQuestion(this, Text(IDS_CAPTION).toStdString(), Text(IDS_CANCEL_LOSES).toStdString(),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  QDialog::reject();
}

void CPersonDetailDlg::OnHelp() {
  // The window's help request: its context, the context command (1).
  if (manager_ != nullptr) manager_->FireHtmlHelp(kHelpContext, 1);
}

void CPersonDetailDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OnHelp();
    return;
  }
  CResizeDialog::keyPressEvent(event);
}

}  // namespace kontakta
