// BSTR allocation, task memory and the UTF-8 <-> UTF-16 conversions used at
// every interface boundary.
//
// A BSTR is one heap block: a 32-bit byte count, the UTF-16 text, and two
// zero bytes. The BSTR itself points just past the count, so it can be read
// as a zero-terminated OLECHAR string; the count allows embedded zeros and
// odd byte lengths (SysAllocStringByteLen).
#include <cstdlib>
#include <cstring>
#include <limits>

#include "com/oleauto.h"
#include "com/utf8.h"

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// Largest byte count whose block (prefix + text + terminator) still has a
// 32-bit size, as the prefix demands.
constexpr std::uint32_t kMaxBytes =
    std::numeric_limits<std::uint32_t>::max() - kPrefix - sizeof(OLECHAR);

unsigned char* blockOf(BSTR b) { return reinterpret_cast<unsigned char*>(b) - kPrefix; }

// A new BSTR of `bytes` bytes copied from `src` (zero-filled when src is
// null); null when out of memory or too long.
BSTR allocBytes(const void* src, std::size_t bytes) {
  if (bytes > kMaxBytes) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  const auto count = static_cast<std::uint32_t>(bytes);
  std::memcpy(block, &count, kPrefix);
  if (src)
    std::memcpy(block + kPrefix, src, bytes);
  else
    std::memset(block + kPrefix, 0, bytes);
  block[kPrefix + bytes] = 0;
  block[kPrefix + bytes + 1] = 0;
  return reinterpret_cast<BSTR>(block + kPrefix);
}

std::size_t olestrLen(const OLECHAR* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  return allocBytes(psz, olestrLen(psz) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch) {
  if (cch > kMaxBytes / sizeof(OLECHAR)) return nullptr;
  return allocBytes(pch, std::size_t{cch} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* psz, UINT len) { return allocBytes(psz, len); }

BOOL SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT cch) {
  if (!pbstr) return FALSE;
  // The new text is copied before the old one is freed: psz may point into it.
  BSTR fresh = SysAllocStringLen(psz, cch);
  if (!fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}

BOOL SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  const auto n = psz ? olestrLen(psz) : 0;
  if (n > std::numeric_limits<UINT>::max()) return FALSE;
  return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(n));
}

void SysFreeString(BSTR bstr) {
  if (bstr) std::free(blockOf(bstr));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  std::uint32_t count;
  std::memcpy(&count, blockOf(bstr), kPrefix);
  return count;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

void* CoTaskMemAlloc(std::size_t cb) { return std::malloc(cb ? cb : 1); }

void CoTaskMemFree(void* pv) { std::free(pv); }

namespace com {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}
}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  // A surrogate and a value above U+10FFFF have no UTF-8 form: written,
  // their bytes would be ill-formed, which the decoder reads as U+FFFD.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes well-formed UTF-8 only: overlong forms, encoded surrogates, code
// points above U+10FFFF and truncated sequences each give one U+FFFD per
// maximal ill-formed part, so no byte is ever silently dropped or merged.
std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      cp = c & 0x0F;
      if (c == 0xE0) lo = 0xA0;  // no overlong forms
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;  // no overlong forms
      if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      out.push_back(static_cast<char16_t>(kReplacement));
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int got = 0;
    while (got < need && j < n) {
      const auto t = static_cast<unsigned char>(utf8[j]);
      if (t < lo || t > hi) break;
      cp = (cp << 6) | (t & 0x3F);
      lo = 0x80;
      hi = 0xBF;
      ++j;
      ++got;
    }
    appendUtf16(out, got == need ? cp : kReplacement);
    i = j;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  const std::size_t n = utf16.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // unpaired surrogate
    }
    AppendUtf8(out, c);
  }
  return out;
}

BSTR AllocBstr(std::string_view utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  if (text.size() > std::numeric_limits<UINT>::max()) return nullptr;
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::u16string_view BstrView(BSTR bstr) {
  if (!bstr) return {};
  return {bstr, SysStringLen(bstr)};
}

// Reads up to the terminating zero rather than the length prefix: callers
// also hand plain zero-terminated OLE strings (LPCOLESTR) here, which have
// no prefix to read.
std::string BstrToUtf8(const OLECHAR* bstr) {
  if (!bstr) return {};
  return Utf16ToUtf8(std::u16string_view(bstr, olestrLen(bstr)));
}

}  // namespace com
