// Helpers of the catalogue server's tests: objects made by the internal
// creation, files, flags and a monitor receiver for log lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "corelet/CMonitor.h"
#include "corelet/CMonitorReceiver.h"
#include "corelet/CRegistryKey.h"
#include "corelet/CXmlTreeBuilder.h"
#include "framework/Catalogue.h"
#include "testsupport/Environment.h"

namespace ptest {

using com::Bstr;
using com::ComPtr;
using com::Variant;

// The header line every part file starts with.
inline const std::string kHeader =
    "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>\n";

using testsupport::ReadFile;
using testsupport::WriteFile;
inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A fresh folder for the running test.
inline std::string TestDir() { return testsupport::CurrentTestDir(); }

// A part file of entries given as their XML lines (without the header).
inline std::string Part(const std::string& root, const std::string& body) {
  return kHeader + "<" + root + ">\n" + body + "</" + root + ">\n";
}

// A collection written as a whole part file (with the header), and a part
// of the given entry lines read into it.
inline std::string WritePart(presetto::CZelCollectionImpl& c) {
  std::string text;
  EXPECT_TRUE(zel::CXmlTreeBuilder(&c, "1.0").WriteDataString(text, c.tags().rootTag));
  return text;
}
inline bool ReadPart(presetto::CZelCollectionImpl& c, const std::string& body) {
  return zel::CXmlTreeBuilder(&c, "1.0").ReadDataString(Part(c.tags().rootTag, body));
}

inline bool IsTrue(const VARIANT& v) { return v.vt == VT_BOOL && v.boolVal == VARIANT_TRUE; }
inline bool IsFalse(const VARIANT& v) { return v.vt == VT_BOOL && v.boolVal == VARIANT_FALSE; }
inline VARIANT Flag(bool value) {
  VARIANT v;
  presetto::SetFlag(&v, value);
  return v;
}
inline VARIANT Empty() {
  VARIANT v;
  VariantInit(&v);
  return v;
}
inline VARIANT Missing() { return com::Missing(); }

// The text of a BSTR, which is freed.
inline std::string Take(BSTR b) {
  std::string s = b ? com::BstrToUtf8(b) : std::string();
  SysFreeString(b);
  return s;
}

// The dispid GetIDsOfNames gives a member, DISPID_UNKNOWN when none.
inline DISPID DispidOf(IDispatch* object, const char* member) {
  Bstr name(member);
  LPOLESTR names[] = {name.get()};
  DISPID dispid = DISPID_UNKNOWN;
  if (object->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid) != S_OK) return DISPID_UNKNOWN;
  return dispid;
}

// A new object of class C as its class factory makes it without an outer
// object. Made here with the factory's own steps rather than through it:
// the factory's path would also compile every class's aggregation forms
// into each test file that names the class, which the tests of the class
// objects (through the server) cover once.
template <class C>
ComPtr<IDispatch> NewDispatch() {
  ComPtr<IDispatch> object;
  com::ComObject<C>* p = nullptr;
  EXPECT_EQ(com::ComObject<C>::CreateInstance(&p), S_OK);
  if (p == nullptr) return object;
  IUnknown* unknown = com::detail::DefaultUnknown(static_cast<C*>(p));
  unknown->AddRef();
  EXPECT_EQ(unknown->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&object)), S_OK);
  unknown->Release();
  return object;
}

// An object of class T made as the server makes its own (count 0, then
// one reference held here).
template <class T>
class Made {
 public:
  Made() { EXPECT_EQ(owned_.Create(), S_OK); }
  T* operator->() const { return owned_.get(); }
  T* get() const { return owned_.get(); }
  template <class Q>
  ComPtr<Q> As() const {
    ComPtr<Q> q;
    owned_.HandOut(&q);
    return q;
  }
  // The generic collection or entry part.
  template <class B>
  B& Base() const {
    return *static_cast<B*>(owned_.get());
  }

 private:
  presetto::Owned<T> owned_;
};

// The monitor of the process bound to a test key whose lines reach a
// receiver; cleaned up at the end.
class LogCapture {
 public:
  LogCapture() : receiver_(kWindow) {
    zel::CRegistryKey::FullPath(std::string(kKey) + "\\Monitoring").set("WindowName", kWindow);
    zel::CMonitor::getMonitor()->initialize(kKey);
  }
  ~LogCapture() { zel::CMonitor::getMonitor()->cleanup(); }
  // The lines that arrived, without their time stamp.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const std::string& line : receiver_.receiveSent()) lines.push_back(line.substr(20));
    return lines;
  }

 private:
  static constexpr const char* kKey = "SOFTWARE\\Halvemark\\PresettoTest";
  static constexpr const char* kWindow = "Presetto Test";
  zel::CMonitorReceiver receiver_;
};

}  // namespace ptest
