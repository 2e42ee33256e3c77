/*
 * Switches the C and C++ global locales together for a test; Restore puts both back, and does
 * nothing while switched_ is false.
 */
#include "testsupport/Locale.h"

#include <clocale>
#include <cstdlib>

namespace testsupport {

void LocaleSwitch::Enter(const std::string& name) {
  Restore();
  oldC_ = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, name.c_str()) == nullptr) {
    if (std::getenv("CI") != nullptr) FAIL() << "locale " << name << " is missing on CI (scripts/install-deps makes it)";
    GTEST_SKIP() << "locale " << name << " is not installed";
  }
  oldCpp_ = std::locale::global(std::locale(name));
  switched_ = true;
  if (name.rfind("de_DE", 0) == 0) {
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
}

void LocaleSwitch::Restore() {
  if (!switched_) return;
  std::locale::global(oldCpp_);
  // Setting a named C++ locale changes the C locale too, so the saved C locale goes last.
  std::setlocale(LC_ALL, oldC_.c_str());
  switched_ = false;
}

}  // namespace testsupport
