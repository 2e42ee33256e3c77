// "Katalogdaten": the project's name, number and description, the
// building's renovation state and year of construction, and the customer
// chosen from the address book, kept as the project team's first member
// with twelve texts as its additional attributes and the person's id as
// its ConfigType. The chosen person's notes are shown under "Bemerkungen:"
// as the book holds them, never stored with the customer.
//
// OK first reads everything it needs (the fields, the chosen person from
// the address book) and only then writes to the model; when a read fails
// nothing is written, the failure is logged and the dialog stays open.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <utility>

#include "com/ComPtr.h"
#include "com/types.h"
#include "guikit/CResizeDialog.h"

namespace guikit {
class CPatternEdit;
class CZelComboBox;
}  // namespace guikit
class QLineEdit;
class QPlainTextEdit;

class CProjectPropertiesDlg : public guikit::CResizeDialog {
 public:
  // project and building of the document (IZelProject, IZelBuilding) and
  // its address manager (may be null: no customers to choose).
  CProjectPropertiesDlg(IDispatch* project, IDispatch* building, IDispatch* addressManager,
                        QWidget* parent = nullptr);

  // The customer attributes: the ten fields' texts in this order, then
  // LASTNAME and ADDRESS.
  static const char* const kAttributes[12];
  static const int kFieldIds[10];
  static constexpr const char* kUnknown = "UNKNOWN";

  void accept() override;
  // After OK: whether it wrote a value that differs from the stored one
  // (the catalogue changed).
  bool Changed() const { return changed_; }
  // What the address book's help ("?", "Hilfe zu Adressbuch") runs while
  // its window is open (empty: the book's help goes nowhere).
  void SetAddressBookHelp(std::function<void()> help) { addressBookHelp_ = std::move(help); }
  // The button "Name:": the address book's window, then its last selected
  // person becomes the chosen customer.
  void OnAddressbook();

 protected:
  void OnInitDialog() override;

 private:
  void OnSelchangeBuildingType();
  void FillCustomerList();
  void LoadCustomer();
  void OnSelchangeCustomername();
  com::ComPtr<IDispatch> FirstTeamMember(bool create);
  com::ComPtr<IDispatch> Persons();
  QLineEdit* Field(int id) const;

  com::ComPtr<IDispatch> project_, building_, addressManager_;
  std::function<void()> addressBookHelp_;
  bool changed_ = false;
  QString texts_[12];
  QLineEdit* name_ = nullptr;
  QLineEdit* number_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  guikit::CZelComboBox* types_ = nullptr;
  guikit::CPatternEdit* year_ = nullptr;
  guikit::CZelComboBox* customers_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
};
