// Helpers of the project tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CProject.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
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

// An object's GlobalId.
template <class I>
std::string Id(I* p) {
  BSTR b = nullptr;
  EXPECT_EQ(p->get_GlobalId(&b), S_OK);
  return TakeText(b);
}

// The project as saved to text.
inline std::string Saved(IZelProject* p) {
  BSTR text = nullptr;
  EXPECT_EQ(p->SaveToString(&text), S_OK);
  return TakeText(text);
}

// Whether the project says it is modified.
inline bool Modified(IZelProject* p) {
  com::Variant v;
  EXPECT_EQ(p->get_IsModified(&v), S_OK);
  return v.boolVal != VARIANT_FALSE;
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
