// Helpers of the envelope catalogue tests: objects made as the server makes
// them, part files, flags, and the monitor lines a test caused.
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
#include "envelope/EnvelopeFamilies.h"
#include "testsupport/Environment.h"

namespace envtest {

using com::Bstr;
using com::ComPtr;
using com::Variant;

inline const std::string kHeader =
    "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>\n";

// An object of class T with one reference held by the holder; raw() is the
// class, itf() its default interface.
template <class T>
class Made {
 public:
  Made() {
    com::ComObject<T>* p = nullptr;
    EXPECT_EQ(com::ComObject<T>::CreateInstance(&p), S_OK);
    p->AddRef();
    p_ = p;
    unknown_ = com::detail::DefaultUnknown(static_cast<T*>(p));
  }
  ~Made() { reset(); }
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;
  void reset() {
    p_ = nullptr;
    if (unknown_ != nullptr) std::exchange(unknown_, nullptr)->Release();
  }
  T* raw() const { return p_; }
  T* operator->() const { return p_; }
  template <class Q>
  ComPtr<Q> as() const {
    ComPtr<Q> q;
    EXPECT_EQ(p_->QueryInterface(Q::iid, reinterpret_cast<void**>(&q)), S_OK);
    return q;
  }

 private:
  T* p_ = nullptr;
  IUnknown* unknown_ = nullptr;
};

using testsupport::ReadFile;
using testsupport::WriteFile;
// A fresh folder for the running test.
inline std::string TestDir() { return testsupport::CurrentTestDir(); }
inline bool IsTrue(const VARIANT& v) { return v.vt == VT_BOOL && v.boolVal == VARIANT_TRUE; }
inline bool IsFalse(const VARIANT& v) { return v.vt == VT_BOOL && v.boolVal == VARIANT_FALSE; }
inline Variant Flag(bool value) {
  Variant v;
  presetto::SetFlag(&v, value);
  return v;
}
inline double R8(const VARIANT& v) {
  EXPECT_EQ(v.vt, VT_R8);
  return v.dblVal;
}
inline long I4(const VARIANT& v) {
  EXPECT_EQ(v.vt, VT_I4);
  return v.lVal;
}
inline std::string Str(BSTR b) {
  std::string s = b ? com::BstrToUtf8(b) : std::string();
  SysFreeString(b);
  return s;
}

// Catches the monitor lines sent while it lives (their text after the
// date, time and level columns, with the level word in front).
class LogCapture {
 public:
  LogCapture() : receiver_("Envelope Test") {
    zel::CRegistryKey::FullPath(std::string(kKey) + "\\Monitoring").set("WindowName", "Envelope Test");
    zel::CMonitor::getMonitor()->initialize(kKey);
  }
  ~LogCapture() { zel::CMonitor::getMonitor()->cleanup(); }
  // Lines of the given level ("ERROR", "WARNING", ...) sent so far.
  std::vector<std::string> lines(const std::string& level) {
    for (std::string& line : receiver_.receiveSent()) all_.push_back(line);
    std::vector<std::string> found;
    for (const std::string& line : all_)
      if (line.size() > 30 && line.compare(20, level.size() + 1, level + ":") == 0)
        found.push_back(line.substr(30));
    return found;
  }

 private:
  static constexpr const char* kKey = "SOFTWARE\\Halvemark\\Presetto";
  zel::CMonitorReceiver receiver_;
  std::vector<std::string> all_;
};

}  // namespace envtest
