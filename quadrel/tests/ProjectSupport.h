// Helpers of the project tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A building's marks (OnModified) and OnTrueNorthChange, in order.
class BuildingSink : public _IZelBuildingEventsSink {
 public:
  std::vector<std::string> seen;
  HRESULT OnModified(IZelBuilding*, VARIANT mark) override {
    seen.push_back("mark " + std::to_string(mark.lVal));
    return S_OK;
  }
  HRESULT OnTrueNorthChange(IZelBuilding*) override {
    seen.push_back("north");
    return S_OK;
  }
};

}  // namespace qt
