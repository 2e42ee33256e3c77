// Bstr: owns one BSTR. Made from UTF-8 text or from an OLE string; str()
// gives UTF-8 back. Copies are deep; `&b` frees the text held and gives the
// slot for an out parameter; Detach hands the BSTR to the caller.
#pragma once

#include <string>
#include <string_view>
#include <memory>
#include <utility>

#include "com/oleauto.h"

namespace com {

class Bstr {
 public:
  Bstr() noexcept = default;
  explicit Bstr(std::string_view utf8) : b_(AllocBstr(utf8)) {}
  explicit Bstr(const char* utf8) : Bstr(std::string_view(utf8 ? utf8 : "")) {}
  // A copy of a zero-terminated OLE string (null gives the null BSTR).
  explicit Bstr(const OLECHAR* text) : b_(SysAllocString(text)) {}
  Bstr(const Bstr& other) : b_(copyOf(other.b_)) {}
  Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
  ~Bstr() { SysFreeString(b_); }

  Bstr& operator=(const Bstr& other) {
    if (this != std::addressof(other)) Attach(copyOf(other.b_));
    return *this;
  }
  Bstr& operator=(Bstr&& other) noexcept {
    if (this != std::addressof(other)) Attach(std::exchange(other.b_, nullptr));
    return *this;
  }

  BSTR get() const noexcept { return b_; }
  // Passes the text as an [in] BSTR argument.
  operator BSTR() const noexcept { return b_; }
  UINT length() const noexcept { return SysStringLen(b_); }
  bool empty() const noexcept { return length() == 0; }
  std::u16string_view view() const noexcept { return BstrView(b_); }
  // The text as UTF-8 (embedded zeros included).
  std::string str() const { return Utf16ToUtf8(view()); }

  // Adopts a BSTR the caller owns, freeing the one held.
  void Attach(BSTR b) noexcept {
    BSTR old = std::exchange(b_, b);
    SysFreeString(old);
  }
  [[nodiscard]] BSTR Detach() noexcept { return std::exchange(b_, nullptr); }
  void reset() noexcept { Attach(nullptr); }

  // For out parameters: frees the text held first.
  BSTR* operator&() noexcept {
    reset();
    return &b_;
  }

 private:
  static BSTR copyOf(BSTR b) {
    return b ? SysAllocStringByteLen(reinterpret_cast<const char*>(b), SysStringByteLen(b)) : nullptr;
  }
  BSTR b_ = nullptr;
};

}  // namespace com
