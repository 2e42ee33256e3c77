// Variant: a VARIANT that owns its value, so `&v` or `v` itself passes
// wherever a VARIANT* is asked for. Constructors from int (VT_I4), double
// (VT_R8), bool (VT_BOOL, -1 / 0), UTF-8 text (VT_BSTR) and interfaces
// (AddRef'd). Copies use VariantCopy, destruction VariantClear.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <memory>
#include <utility>

#include "com/oleauto.h"
#include "com/unknown.h"

namespace com {

class Variant : public VARIANT {
 public:
  Variant() noexcept { VariantInit(this); }
  Variant(LONG v) noexcept : Variant() {
    vt = VT_I4;
    lVal = v;
  }
  Variant(double v) noexcept : Variant() {
    vt = VT_R8;
    dblVal = v;
  }
  // Exactly bool: pointers and other types must not slip in through the
  // implicit conversion to bool.
  template <std::same_as<bool> B>
  Variant(B v) noexcept : Variant() {
    vt = VT_BOOL;
    boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  }
  Variant(std::string_view utf8) : Variant() {
    vt = VT_BSTR;
    bstrVal = AllocBstr(utf8);
  }
  // Without this, a string literal would pick the bool constructor.
  Variant(const char* utf8) : Variant(std::string_view(utf8 ? utf8 : "")) {}
  Variant(const std::string& utf8) : Variant(std::string_view(utf8)) {}
  Variant(IDispatch* p) noexcept : Variant() {
    vt = VT_DISPATCH;
    pdispVal = p;
    if (p) p->AddRef();
  }
  Variant(IUnknown* p) noexcept : Variant() {
    vt = VT_UNKNOWN;
    punkVal = p;
    if (p) p->AddRef();
  }
  // Copies of another VARIANT are deep (a failed copy leaves VT_EMPTY).
  Variant(const VARIANT& other) : Variant() { VariantCopy(this, &other); }
  Variant(const Variant& other) : Variant() { VariantCopy(this, &other); }
  Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
  ~Variant() { VariantClear(this); }

  Variant& operator=(const VARIANT& other) {
    VariantCopy(this, &other);
    return *this;
  }
  Variant& operator=(const Variant& other) {
    VariantCopy(this, &other);
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != std::addressof(other)) {
      VariantClear(this);
      static_cast<VARIANT&>(*this) = other;
      VariantInit(&other);
    }
    return *this;
  }

  HRESULT Clear() noexcept { return VariantClear(this); }
  // Converts the value in place; on failure it stays as it was.
  HRESULT ChangeType(VARTYPE type, USHORT flags = 0) noexcept {
    return VariantChangeType(this, this, flags, type);
  }
  // Holds `src` converted to `type`; on failure this value stays.
  HRESULT ChangeType(VARTYPE type, const VARIANT* src, USHORT flags = 0) noexcept {
    return VariantChangeType(this, src, flags, type);
  }
  // Moves the value into *dest (whatever dest held is cleared first) and
  // leaves this empty.
  HRESULT Detach(VARIANT* dest) noexcept {
    if (!dest) return E_POINTER;
    const HRESULT h = VariantClear(dest);
    if (FAILED(h)) return h;
    *dest = *this;
    VariantInit(this);
    return S_OK;
  }
  // Adopts the value of *src, which is left VT_EMPTY (no copy).
  HRESULT Attach(VARIANT* src) noexcept {
    if (!src) return E_POINTER;
    const HRESULT h = VariantClear(this);
    if (FAILED(h)) return h;
    static_cast<VARIANT&>(*this) = *src;
    VariantInit(src);
    return S_OK;
  }

  // The text of a VT_BSTR as UTF-8 ("" for any other type).
  std::string str() const { return vt == VT_BSTR ? Utf16ToUtf8(BstrView(bstrVal)) : std::string(); }
};

}  // namespace com
