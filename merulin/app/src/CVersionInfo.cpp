/*
 * Supplies the running program's version from numbers compiled in, and turns system error codes
 * into text. Load must succeed before the getters answer anything; a failed Load also drops what
 * an earlier one set.
 */
#include "app/CVersionInfo.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "com/types.h"

#ifndef HM_VERSION_MAJOR
#error "the project version is compiled in"
#endif

bool CVersionInfo::Load(const std::string& path) {
  *this = CVersionInfo();
  std::error_code ec;
  const auto self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return false;
  const auto file = std::filesystem::canonical(path, ec);
  // Both paths are canonical, so a link to the program counts as the program.
  if (ec || file != self) return false;
  // Two 16-bit halves per word: 3.2 becomes 0x00030002, which GetProductVersion splits again.
  const std::uint32_t ms = (std::uint32_t{HM_VERSION_MAJOR} << 16) | HM_VERSION_MINOR;
  const std::uint32_t ls = (std::uint32_t{HM_VERSION_PATCH} << 16) | HM_VERSION_TWEAK;
  info_ = VS_FIXEDFILEINFO{0xFEEF04BD, 0x00010000, ms, ls, ms, ls, 0x3F, 0, 0x40004, 1, 0, 0, 0};
  translation_ = (0x0407u << 16) | 1252u;  // German, Windows-1252
  loaded_ = true;
  return true;
}

bool CVersionInfo::GetFixedFileInfo(VS_FIXEDFILEINFO& info) const {
  if (!loaded_) return false;
  info = info_;
  return true;
}

std::string CVersionInfo::GetProductVersion() const {
  VS_FIXEDFILEINFO info;
  if (!GetFixedFileInfo(info)) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", info.dwProductVersionMS >> 16, info.dwProductVersionMS & 0xFFFF,
                info.dwProductVersionLS >> 16, info.dwProductVersionLS & 0xFFFF);
  return text;
}

// Tries the HRESULT text first, then the errno text for codes 1 to 4095, and ends with a fixed
// text when neither knows the code.
std::string GetSystemErrorMessage(long code) {
  const std::string hresult = HResultText(static_cast<HRESULT>(code));
  if (hresult.rfind("Unknown error", 0) != 0) return hresult;
  if (code > 0 && code < 4096) {
    char buffer[256];
    // The GNU form answers a pointer to the text (a static one for known
    // codes, "Unknown error N" built in buffer for the others).
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    if (text && std::strncmp(text, "Unknown error", 13) != 0) return text;
  }
  return "FormatMessage Netive Error";
}
