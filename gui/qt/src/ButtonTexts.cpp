/*
 * Keeps one process-wide map of button texts, which a ScopedButtonTexts overlays while it lives
 * and ButtonText reads, giving an empty string for a button without an entry.
 */
#include "hmqt/ButtonTexts.h"

namespace hmqt {

namespace {
std::map<QMessageBox::StandardButton, std::string>& Texts() {
  static std::map<QMessageBox::StandardButton, std::string> texts;
  return texts;
}
}  // namespace

ScopedButtonTexts::ScopedButtonTexts(const std::map<QMessageBox::StandardButton, std::string>& texts)
    : saved_(Texts()) {
  for (const auto& [button, text] : texts) Texts()[button] = text;
}

// Puts the whole map back, so nested scopes must end in reverse order.
ScopedButtonTexts::~ScopedButtonTexts() { Texts() = saved_; }

const std::map<QMessageBox::StandardButton, std::string>& CurrentButtonTexts() { return Texts(); }

std::string ButtonText(QMessageBox::StandardButton button) {
  const auto found = Texts().find(button);
  return found == Texts().end() ? std::string() : found->second;
}

}  // namespace hmqt
