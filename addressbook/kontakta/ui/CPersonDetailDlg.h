// The person detail window: a tab control with the pages "Basisdaten" and
// "Kundenkontakte" and the buttons OK, "Abbrechen" and "Hilfe". OK has the
// pages store their fields (staying open on a page that refuses); cancel
// asks before changes are thrown away. Help goes out as the manager's
// OnHtmlHelp.
#pragma once

#include "CPerson.h"
#include "guikit/CResizeDialog.h"

namespace guikit {
class CXTabCtrl;
}  // namespace guikit

namespace addressbook {
class CAddressManager;
}

namespace kontakta {

class CDetailBaseDlg;
class CDetailContactDlg;

class CPersonDetailDlg : public guikit::CResizeDialog {
 public:
  // The help context of the window's own help request.
  static constexpr LONG kHelpContext = 0x20000 + 205;

  CPersonDetailDlg(addressbook::CPerson* person, addressbook::CAddressManager* manager, QWidget* parent = nullptr);

  bool IsModified() const;
  guikit::CXTabCtrl* Tabs() const { return tabs_; }
  CDetailBaseDlg* BasePage() const { return base_; }
  CDetailContactDlg* ContactPage() const { return contacts_; }

  void OnOK();
  void reject() override;
  void OnHelp();

 protected:
  void OnInitDialog() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  addressbook::CPerson* person_;
  addressbook::CAddressManager* manager_;
  guikit::CXTabCtrl* tabs_;
  CDetailBaseDlg* base_ = nullptr;
  CDetailContactDlg* contacts_ = nullptr;
};

}  // namespace kontakta
