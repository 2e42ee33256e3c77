// For tests: a sink of the address manager's events that records each
// OnHtmlHelp as (context, command), both of which must be VT_I4.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kontakta.h"

namespace addressbook {

class HelpRecorder : public _IZelAddressManagerEventsSink {
 public:
  std::vector<std::pair<LONG, LONG>> calls;
  HRESULT OnHtmlHelp(VARIANT data, VARIANT cmd) override {
    EXPECT_EQ(data.vt, VT_I4);
    EXPECT_EQ(cmd.vt, VT_I4);
    calls.emplace_back(data.lVal, cmd.lVal);
    return S_OK;
  }
};

}  // namespace addressbook
