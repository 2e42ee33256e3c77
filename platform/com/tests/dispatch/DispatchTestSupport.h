// Helpers of the dispatch tests: creating the test server's objects through
// its class factory and calling members by name through IDispatch::Invoke.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "DispatchTest.h"
#include "com/ComPtr.h"
#include "com/Variant.h"

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
extern "C" HRESULT DllRegisterServer();
extern "C" HRESULT DllUnregisterServer();

namespace dispatchtest {

template <class I>
com::ComPtr<I> Create(const CLSID& clsid) {
  com::ComPtr<IClassFactory> factory;
  EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  com::ComPtr<I> object;
  if (factory) {
    EXPECT_EQ(factory->CreateInstance(nullptr, I::iid, reinterpret_cast<void**>(&object)), S_OK);
  }
  return object;
}

inline DISPID IdOf(IDispatch* d, const std::string& name) {
  std::u16string n = com::Utf8ToUtf16(name);
  LPOLESTR names[] = {n.data()};
  DISPID id = DISPID_UNKNOWN;
  EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
  return id;
}

struct CallResult {
  HRESULT hr = S_OK;
  com::Variant value;
  UINT argErr = 0xFFFF;
  std::string source, description;
};

// Invokes the member `name` (looked up by GetIDsOfNames) with the
// arguments in declared order; a put passes the last one as the named
// DISPID_PROPERTYPUT argument.
inline CallResult Call(IDispatch* d, const std::string& name, WORD flags, std::vector<VARIANT> args = {}) {
  CallResult r;
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS dp{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    dp.rgdispidNamedArgs = &put;
    dp.cNamedArgs = 1;
  }
  EXCEPINFO ei{};
  r.hr = d->Invoke(IdOf(d, name), IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, &r.value, &ei, &r.argErr);
  r.source = com::BstrToUtf8(ei.bstrSource);
  r.description = com::BstrToUtf8(ei.bstrDescription);
  SysFreeString(ei.bstrSource);
  SysFreeString(ei.bstrDescription);
  SysFreeString(ei.bstrHelpFile);
  return r;
}

inline CallResult Get(IDispatch* d, const std::string& name, std::vector<VARIANT> args = {}) {
  return Call(d, name, DISPATCH_PROPERTYGET, std::move(args));
}
inline CallResult Put(IDispatch* d, const std::string& name, std::vector<VARIANT> args) {
  return Call(d, name, DISPATCH_PROPERTYPUT, std::move(args));
}
inline CallResult Method(IDispatch* d, const std::string& name, std::vector<VARIANT> args = {}) {
  return Call(d, name, DISPATCH_METHOD, std::move(args));
}

// VARIANTs that borrow (no ownership) for argument lists.
inline VARIANT I4(LONG v) {
  VARIANT x{};
  x.vt = VT_I4;
  x.lVal = v;
  return x;
}
inline VARIANT I2(SHORT v) {
  VARIANT x{};
  x.vt = VT_I2;
  x.iVal = v;
  return x;
}
inline VARIANT R8(double v) {
  VARIANT x{};
  x.vt = VT_R8;
  x.dblVal = v;
  return x;
}
inline VARIANT Ref(VARTYPE vt, void* p) {
  VARIANT x{};
  x.vt = static_cast<VARTYPE>(VT_BYREF | vt);
  x.byref = p;
  return x;
}

// Text of a BSTR result, which is freed.
inline std::string Take(BSTR b) {
  std::string s = com::BstrToUtf8(b);
  SysFreeString(b);
  return s;
}

}  // namespace dispatchtest
