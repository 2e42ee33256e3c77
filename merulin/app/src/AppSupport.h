// What the application's and the document's sources share: the log line,
// the error a failed model or catalogue call raises for its operation's
// catch, and VARIANT results taken as a boolean or a 4-byte integer.
#pragma once

#include <unistd.h>

#include <string>

#include "com/oleauto.h"
#include "corelet/CMonitor.h"

namespace merulin_app {

inline void Log(int level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text); }

struct ComError {
  HRESULT hr = E_FAIL;
};
inline void Check(HRESULT hr) {
  if (FAILED(hr)) throw ComError{hr};
}
template <class T>
T* Need(T* p) {
  if (!p) throw ComError{E_POINTER};
  return p;
}

// A VARIANT boolean directly, any other type converted (false when it
// cannot be).
inline bool Flag(VARIANT& v) {
  if (v.vt != VT_BOOL && FAILED(VariantChangeType(&v, &v, 0, VT_BOOL))) return false;
  return v.boolVal != VARIANT_FALSE;
}

// A 4-byte integer (0 when it cannot be converted).
inline LONG Long(VARIANT& v) {
  if (v.vt != VT_I4 && FAILED(VariantChangeType(&v, &v, 0, VT_I4))) return 0;
  return v.lVal;
}

// This machine's name; "" when the system gives none.
inline std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace merulin_app
