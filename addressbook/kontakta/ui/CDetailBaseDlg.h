// The page "Basisdaten" of the person detail window: the person's names,
// salutation, company texts, e-mail, notes, the main address and four
// numbers (business, mobile and private phone, business fax). Edits stay in
// the controls until the frame's OK asks the page to store them.
//
// Automatic naming: while it is on (a new entry, whose name is the new-entry
// text), "Speichern als" follows the last and first name; typing a
// different text there ends it. "Speichern als" is also the frame's caption.
#pragma once

#include <map>

#include "CPerson.h"
#include "corelet/CUniqueId.h"
#include "guikit/CResizeDialog.h"

class QLineEdit;
class QPlainTextEdit;
namespace guikit {
class CZelComboBox;
}  // namespace guikit

namespace kontakta {

// The marker of a required or recommended field (and of the frame's legend).
QWidget* MakeFieldMarker(bool required, QWidget* parent);

class CDetailBaseDlg : public guikit::CResizeDialog {
 public:
  explicit CDetailBaseDlg(addressbook::CPerson* person, QWidget* parent = nullptr);

  // Moves the fields into the controls; the page is clean afterwards.
  void Initialise();
  // Refuses an empty "Speichern als" (message, focus there); otherwise
  // writes the fields into the person and its records, making the number
  // or main address a typed value needs.
  bool SaveData();
  bool AutomaticNaming() const { return !autoNamingOff_; }

  QLineEdit* Edit(int id) const;
  guikit::CZelComboBox* Salutation() const { return salutation_; }
  QPlainTextEdit* NotesEdit() const { return notes_; }

 private:
  // The name the first and last name give: "Last, First", or one of them.
  QString AutomaticName() const;
  void OnNameUpdate();
  void OnSaveAsUpdate();
  QString Field(int id) const;
  void SetField(int id, const QString& text);

  addressbook::CPerson* person_;
  std::map<int, QString> members_;
  std::map<int, QLineEdit*> edits_;
  guikit::CZelComboBox* salutation_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  bool autoNamingOff_ = true;
  zel::CUniqueId ids_{0.2};
};

}  // namespace kontakta
