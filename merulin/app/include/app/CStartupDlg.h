// The start dialog (1501): begin a new catalogue or pick an existing one,
// a recent file or another file through the file chooser. An empty path
// after OK means a new catalogue.
#pragma once

#include <QString>
#include <QStringList>

#include "guikit/CResizeDialog.h"

class QRadioButton;
namespace guikit {
class CListCtrlEx;
}  // namespace guikit

class CStartupDlg : public guikit::CResizeDialog {
 public:
  // recentFiles: the recent-file list, most recent first.
  explicit CStartupDlg(QStringList recentFiles, QWidget* parent = nullptr);
  QString GetPath() const { return path_; }

  QRadioButton* NewButton() const { return newButton_; }
  QRadioButton* OpenButton() const { return openButton_; }
  guikit::CListCtrlEx* List() const { return list_; }

  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  void OnOK();
  QStringList recent_;
  QString path_;
  QRadioButton* newButton_;
  QRadioButton* openButton_;
  guikit::CListCtrlEx* list_;
};
