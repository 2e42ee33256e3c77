// Reading and writing catalogue properties in the master-data dialogs: a
// failing call becomes merulin::ModelError, VARIANTs are converted as the
// catalogue's callers do (empty: 0, false, "").
#pragma once

#include <string>

#include "com/Bstr.h"
#include "com/Variant.h"
#include "com/oleauto.h"
#include "layers/DialogSupport.h"

namespace merulin {

inline void Check(HRESULT hr) {
  if (FAILED(hr)) throw ModelError(hr);
}

inline double ToReal(const VARIANT& value) {
  if (value.vt == VT_EMPTY) return 0.0;
  com::Variant real;
  Check(VariantChangeType(&real, &value, 0, VT_R8));
  return real.dblVal;
}

inline LONG ToWhole(const VARIANT& value) {
  if (value.vt == VT_EMPTY) return 0;
  com::Variant whole;
  Check(VariantChangeType(&whole, &value, 0, VT_I4));
  return whole.lVal;
}

inline bool ToFlag(const VARIANT& value) {
  if (value.vt == VT_EMPTY) return false;
  com::Variant flag;
  Check(VariantChangeType(&flag, &value, 0, VT_BOOL));
  return flag.boolVal != VARIANT_FALSE;
}

// A BSTR property.
template <class T>
std::string GetText(T* object, HRESULT (T::*get)(BSTR*)) {
  if (!object) throw ModelError(E_POINTER);
  BSTR raw = nullptr;
  Check((object->*get)(&raw));
  com::Bstr owned;
  owned.Attach(raw);
  return owned.str();
}

// A VARIANT property.
template <class T>
com::Variant GetValue(T* object, HRESULT (T::*get)(VARIANT*)) {
  if (!object) throw ModelError(E_POINTER);
  com::Variant value;
  Check((object->*get)(&value));
  return value;
}

// Count and GetAt of a catalogue collection.
template <class C>
LONG CountOf(C* collection) {
  if (!collection) throw ModelError(E_POINTER);
  com::Variant count;
  Check(collection->get_Count(&count));
  return ToWhole(count);
}

// FindWithName's index (negative: none).
template <class C>
LONG IndexOf(C* collection, const std::string& name) {
  if (!collection) throw ModelError(E_POINTER);
  com::Variant index;
  Check(collection->FindWithName(com::Bstr(name), &index));
  return ToWhole(index);
}

// Trimmed of leading and trailing blanks.
inline std::string Trimmed(const std::string& text) {
  const auto b = text.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

}  // namespace merulin
