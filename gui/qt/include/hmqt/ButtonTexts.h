// Own texts on the standard buttons of a question: "Speichern unter …" on
// QMessageBox::Save, say. The questions go through the runners
// (hmqt/Runners.h), which know buttons by their standard value only; the
// default question runner shows the texts in force, and a test's runner
// reads them with ButtonText.
#pragma once

#include <QtWidgets/QMessageBox>

#include <map>
#include <string>

namespace hmqt {

// The texts in force for the questions asked while it lives; the previous
// ones come back at the end of the scope.
class ScopedButtonTexts {
 public:
  explicit ScopedButtonTexts(const std::map<QMessageBox::StandardButton, std::string>& texts);
  ~ScopedButtonTexts();
  ScopedButtonTexts(const ScopedButtonTexts&) = delete;
  ScopedButtonTexts& operator=(const ScopedButtonTexts&) = delete;

 private:
  std::map<QMessageBox::StandardButton, std::string> saved_;
};

// All texts in force.
const std::map<QMessageBox::StandardButton, std::string>& CurrentButtonTexts();
// The text a question asked now shows on the button; "" for Qt's own.
std::string ButtonText(QMessageBox::StandardButton button);

}  // namespace hmqt
