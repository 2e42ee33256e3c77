// Helpers of the project tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CProject.h"
#include "com/ComPtr.h"
#include "com/oleauto.h"

namespace qt {

// A new, empty project (one reference for the caller).
inline com::ComPtr<IZelProject> NewProject() {
  com::ComPtr<IZelProject> p;
  EXPECT_EQ(quadrel::CProject::CreateInstance(&p), S_OK);
  return p;
}

// The text of a BSTR, which is freed.
inline std::string TakeText(BSTR b) {
  std::string s = com::BstrToUtf8(b);
  SysFreeString(b);
  return s;
}

}  // namespace qt
