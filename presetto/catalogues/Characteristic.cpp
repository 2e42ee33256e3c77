/*
 * Converts a characteristic's value between its stored text and a typed VARIANT. Reading and
 * writing both look up the current type name first, so the type decides the conversion at each
 * call and only text is kept. Writing brings the argument to that type before it is turned into
 * text, while reading takes what it can from text that does not fit the type.
 */
#include "catalogues/Characteristic.h"

#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <sstream>

#include "corelet/CStringUtility.h"

namespace presetto {

namespace {

enum class ValueType { Double, Integer, Bool, String };

ValueType TypeOf(const std::string& name) {
  using zel::CStringUtility;
  if (CStringUtility::equalsNoCase(name, "DOUBLE")) return ValueType::Double;
  if (CStringUtility::equalsNoCase(name, "INTEGER")) return ValueType::Integer;
  if (CStringUtility::equalsNoCase(name, "BOOL")) return ValueType::Bool;
  return ValueType::String;
}

locale_t CLocale() {
  // Made once, on first use, and then shared by the later parses; it is not freed.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return locale;
}

// strtod and atoi as the C library does them in the C locale: leading
// blanks skipped, the number ends at the first character that does not
// fit, no number gives 0. Integers out of range saturate.
double TextToDouble(const std::string& text) { return strtod_l(text.c_str(), nullptr, CLocale()); }
int TextToInt(const std::string& text) {
  // Parsing into 64 bits lets a number beyond int be noticed before the cast: "3000000000" comes
  // out as 2147483647.
  const long long value = strtoll_l(text.c_str(), nullptr, 10, CLocale());
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The argument as a VARIANT of type vt: unchanged when it is one already.
HRESULT As(const VARIANT& value, VARTYPE vt, VARIANT* out) {
  VariantInit(out);
  return VariantChangeType(out, &value, 0, vt);
}

}  // namespace

HRESULT CCharacteristic::get_Value(VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  HRESULT h = VariantClear(pVal);
  if (FAILED(h)) return h;
  const std::string& text = Value_.get();
  switch (TypeOf(Type_.get())) {
    case ValueType::Double:
      pVal->vt = VT_R8;
      pVal->dblVal = TextToDouble(text);
      return S_OK;
    case ValueType::Integer:
      pVal->vt = VT_I4;
      pVal->lVal = TextToInt(text);
      return S_OK;
    case ValueType::Bool:
      // Text other than TRUE, such as "1" or "yes", reads as false without an error.
      SetFlag(pVal, zel::CStringUtility::equalsNoCase(text, "TRUE"));
      return S_OK;
    case ValueType::String:
      break;
  }
  pVal->bstrVal = com::AllocBstr(text);
  if (pVal->bstrVal == nullptr) return E_OUTOFMEMORY;
  // The tag is set only once the string exists, so a failed allocation leaves the VARIANT empty.
  pVal->vt = VT_BSTR;
  return S_OK;
}

HRESULT CCharacteristic::put_Value(VARIANT newVal) {
  const ValueType type = TypeOf(Type_.get());
  const VARTYPE vt = type == ValueType::Double    ? VT_R8
                     : type == ValueType::Integer ? VT_I4
                     : type == ValueType::Bool    ? VT_BOOL
                                                  : VT_BSTR;
  VARIANT converted;
  HRESULT h = As(newVal, vt, &converted);
  // An argument that cannot be converted ends here, before Value_ is touched, so the old text
  // stays.
  if (FAILED(h)) return h;
  std::string text;
  if (type == ValueType::Double) {
    std::ostringstream out;  // "%f" in the C locale
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(6);
    // Digits past the sixth decimal are rounded away: 0.1234567 is kept as "0.123457".
    out << converted.dblVal;
    text = out.str();
  } else if (type == ValueType::Integer) {
    text = std::to_string(converted.lVal);
  } else if (type == ValueType::Bool) {
    text = converted.boolVal != VARIANT_FALSE ? "TRUE" : "FALSE";
  } else {
    text = ToUtf8(converted.bstrVal);
  }
  VariantClear(&converted);
  Value_ = text;
  return S_OK;
}

}  // namespace presetto
