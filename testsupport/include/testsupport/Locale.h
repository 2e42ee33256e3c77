// Running a test under another process locale. The German locale writes a
// decimal comma, which is what shows that numbers in files, texts and
// conversions never follow the process locale. Where a locale is not
// installed the test is skipped, except on CI (the environment variable CI
// is set), where the install step makes it and its absence is a failure.
#pragma once

#include <gtest/gtest.h>

#include <locale>
#include <string>

namespace testsupport {

// Switches the C library's and the C++ streams' locale until Restore or the
// end of its life.
class LocaleSwitch {
 public:
  LocaleSwitch() = default;
  LocaleSwitch(const LocaleSwitch&) = delete;
  LocaleSwitch& operator=(const LocaleSwitch&) = delete;
  ~LocaleSwitch() { Restore(); }

  // Enters the locale; a missing one skips the running test (fails it on CI).
  void Enter(const std::string& name);
  void Restore();

 private:
  std::string oldC_;
  std::locale oldCpp_;
  bool switched_ = false;
};

// A fixture whose tests run under de_DE.UTF-8.
class GermanLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override { locale_.Enter("de_DE.UTF-8"); }
  void TearDown() override { locale_.Restore(); }

 private:
  LocaleSwitch locale_;
};

}  // namespace testsupport
