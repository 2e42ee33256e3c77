// The counter class of the test server, in a header of its own so that
// the creation benchmark can also make it directly.
#pragma once

#include "TestServer.h"
#include "com/object.h"

namespace hmtest {

class CCounter : public com::ComObjectRoot,
                 public com::ComCoClass<CCounter, CLSID_TestCounter>,
                 public ICounter,
                 public INamed {
 public:
  using Interfaces = com::InterfaceMap<ICounter, INamed>;
  HRESULT Increment() override {
    ++value_;
    return S_OK;
  }
  HRESULT get_Value(LONG* value) override {
    if (value == nullptr) return E_POINTER;
    *value = value_;
    return S_OK;
  }
  HRESULT get_Kind(LONG* kind) override {
    if (kind == nullptr) return E_POINTER;
    *kind = kCounterKind;
    return S_OK;
  }

 private:
  LONG value_ = 0;
};

}  // namespace hmtest
