// What the material and the structure master data share: the keyword
// search through the catalogue part's entries ("Stichwortsuche:" 1254,
// "&Suche" 1255, "&Weiter" 1256; Return in the field searches, on
// "&Weiter" goes on; 61471 when nothing matches, 61472 when nothing more
// does), OK writing the part when anything changed, and Cancel after a
// change asking (61476) and reading the part again from its files
// (CataloguePart.h). Only the dialogs' own changes of the part mark them
// changed (SetModified): selecting, searching or filtering is looking.
#pragma once

#include <QString>

#include <string>

#include "guikit/CResizeDialog.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace merulin {

class CMasterDataDlg : public guikit::CResizeDialog {
 public:
  // part: the catalogue part; who: the class name in the log lines.
  CMasterDataDlg(int templateId, const char* part, const char* who, QWidget* parent);

  void OnSearch();
  void OnNext();
  void OnChangeKeyword();

  void accept() override;
  void reject() override;

 protected:
  // The keyword row (label, field, both buttons), to be put in the layout.
  QHBoxLayout* SearchRow();
  // Disables both buttons (the initialisation).
  void ResetSearch();
  // The part's entries in catalogue order; the entry at index is selected
  // when it matches the upper-cased keyword (true then).
  virtual int EntryCount() = 0;
  virtual bool SelectIfMatches(int index, const QString& keyword) = 0;
  // Runs on OK before the part is written (pending edits, grid settings);
  // false when pending edits could not be taken (the reason said): the
  // dialog then stays open with them and nothing is written.
  virtual bool BeforeSave() { return true; }
  // Runs on a confirmed Cancel before the part is read again.
  virtual void BeforeRestore() {}
  // The collection's Open.
  virtual bool OpenPart(const std::string& path, bool reset) = 0;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QLineEdit* keyword_;
  QPushButton* searchButton_;
  QPushButton* nextButton_;

 private:
  void Search(int from, bool next);
  const char* part_;
  const char* who_;
  int searchPos_ = -1;
};

}  // namespace merulin
