// The window of the book of the user's contacts (the server's "main form"):
// how many persons the book holds and when it was last updated, whether the
// default contacts folder is used or which vCard file or folder, the update
// with its progress bar and status line, and OK, which stores the choice
// under "InterfaceSettings". Close and Escape store nothing; an update that
// ran stays in effect either way.
#pragma once

#include <QDialog>

#include <string>

#include "CPersonCollection.h"
#include "guikit/CRegAccess.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace guikit {
class CBlinkStatic;
}  // namespace guikit
class CGradientBar;

namespace postelle {

class COutlookManager;

class CMainFormDlg : public QDialog {
 public:
  static constexpr LONG kHelpContext = 0x20000 + 201;

  CMainFormDlg(addressbook::CPersonCollection* book, COutlookManager* manager, QWidget* parent = nullptr);

  // "...": a vCard file or folder.
  void OnSelectFolder();
  // "&Aktualisieren".
  void OnUpdate();
  // The path typed into the folder field becomes the chosen location.
  void TakeTypedFolder();
  // "&OK".
  void OnOK();
  void OnDefaultFolderClicked();

  QCheckBox* DefaultFolderBox() const { return defaultBox_; }
  QLineEdit* FolderEdit() const { return folderEdit_; }
  QLineEdit* CountEdit() const { return countEdit_; }
  QLineEdit* LastUpdateEdit() const { return lastUpdateEdit_; }
  CGradientBar* Progress() const { return progress_; }
  guikit::CBlinkStatic* Status() const { return status_; }
  QPushButton* Button(int id) const;

  // The OLE date as LastUpdate keeps it: "%f" in the C locale.
  static std::string DateText(double date);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowStatistics();
  void EnableFolderControls();

  addressbook::CPersonCollection* book_;
  COutlookManager* manager_;
  guikit::CRegAccess settings_{"Halvemark", "Postelle"};
  int defaultFolder_ = 1;
  std::string folderName_, folderId_;
  QLineEdit* countEdit_;
  QLineEdit* lastUpdateEdit_;
  QCheckBox* defaultBox_;
  QLabel* folderLabel_;
  QLineEdit* folderEdit_;
  CGradientBar* progress_;
  guikit::CBlinkStatic* status_;
};

}  // namespace postelle
