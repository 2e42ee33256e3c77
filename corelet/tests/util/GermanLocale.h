// Fixture that runs a test under the German locale, whose decimal separator
// is a comma, for both the C library and the C++ streams. Where the locale
// is not installed the test is skipped, except on CI, where the install step
// makes it and its absence is a failure.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>

class CoreletGermanLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    oldC_ = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
      if (std::getenv("CI")) FAIL() << "locale de_DE.UTF-8 is missing on CI";
      GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    }
    oldCpp_ = std::locale::global(std::locale("de_DE.UTF-8"));
    switched_ = true;
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
  void TearDown() override {
    if (!switched_) return;
    std::locale::global(oldCpp_);
    std::setlocale(LC_ALL, oldC_.c_str());
  }

 private:
  std::string oldC_;
  std::locale oldCpp_;
  bool switched_ = false;
};
